// The status bar of a frame: panes from an indicator list, each with a text
// and an optional icon. Pane 0 shows "Ready" (string 57345) and the prompt
// of the highlighted menu item (the first line of the command's string).
// SB_SETICON (wParam pane, lParam HICON) sets a pane's icon too.
#pragma once

#include <vector>

#include "platform/gui/Gdi.h"
#include "platform/gui/Wnd.h"

enum : DWORD { CBRS_BOTTOM = 0x8000 };
enum : UINT { ID_SEPARATOR = 0, ID_INDICATOR_CAPS = 59137, ID_INDICATOR_NUM = 59138, ID_INDICATOR_SCRL = 59139 };
enum : UINT { AFX_IDS_IDLEMESSAGE = 57345 };

class CStatusBar : public CWnd {
public:
    CStatusBar() { MarkAsControl(); }
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per entry: 0 is a separator pane (text set by code), other
    // numbers name the string shown in an indicator pane.
    BOOL SetIndicators(const UINT* ids, int count);
    BOOL SetPaneText(int index, const CString& text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void SetPaneIcon(int index, HICON icon);
    HICON GetPaneIcon(int index) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    void GetItemRect(int index, CRect* rect) const;

    // The height the frame gives the bar.
    static constexpr int kHeight = 22;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Pane {
        UINT id;
        CString text;
        HICON icon;
    };
    void Paint(CDC& dc);
    std::vector<Pane> m_panes;
};
