// The status legend: a small borderless pop-up beside the mouse pointer that
// explains the colours of the row indicators of the Groups and Animals
// pages. The view shows it while the pointer rests on an indicator.
#pragma once

#include "platform/gui/Dialog.h"
#include "platform/gui/Gdi.h"

class CNUVOLEXView;

class CStatusIndicatorDlg : public CDialog {
public:
    explicit CStatusIndicatorDlg(CNUVOLEXView* view);
    ~CStatusIndicatorDlg() override;

    BOOL OnInitDialog() override;
    const MessageMapBase* GetMessageMap() const override;

    // Moves the window so that its bottom-right corner lies next to the
    // pointer at (x, y) in the view's client pixels.
    void MoveNearCursor(int x, int y);
    // That corner on a screen of the given size: the offsets place the view
    // point on the screen when the 960 x 707 main window is centred on it.
    static CPoint CornerNearCursor(int x, int y, int screenWidth, int screenHeight);

    // The swatches (1001-1005) and their colours, in order.
    static constexpr UINT kFirstSwatch = 1001;
    static constexpr COLORREF kSwatchColours[5] = {0xFFFFFF, 0xFFFF00, 0xFF0000, 0x00FF00, 0x0000FF};

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

private:
    void FillSwatches();
    // A filled rectangle with a thin black border over the control.
    static void FillSwatch(CWnd* control, COLORREF colour);

    CNUVOLEXView* m_pOwnerView;
    CBrush m_brushWhite;
};
