// The standard controls: static, edit, button (push, check, radio, group),
// combo box, list box, scroll bar and progress bar.
//
// Rectangles are (left, top, right, bottom) in the parent's client pixels.
// Notifications go to the parent as WM_COMMAND (BN_CLICKED, EN_KILLFOCUS,
// CBN_SELCHANGE, STN_CLICKED, ...) or WM_VSCROLL/WM_HSCROLL. A list box with
// LBS_NOTIFY reports LBN_SELCHANGE and LBN_DBLCLK (a double-click on a line).
#pragma once

#include "platform/gui/Gdi.h"
#include "platform/gui/Wnd.h"

class QString;

// Text statics paint their whole background with the brush their parent's
// OnCtlColor gives (a pattern brush aligned to the parent's client origin)
// and their text in its colours. Frames (SS_BLACKFRAME ...) draw only their
// frame and pictures (SS_BITMAP) only their picture, so what the parent or a
// DC drew into them stays. A picture static made from a template with the
// text "#n" shows bitmap or icon n. Statics without SS_NOTIFY let the mouse
// through to their parent.
class CStatic : public CWnd {
public:
    CStatic() { MarkAsControl(); }
    ~CStatic() override;
    BOOL Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0xFFFF);

    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }
    HICON SetIcon(HICON icon);
    HICON GetIcon() const { return m_hIcon; }

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool HostEvent(QEvent* event) override;

private:
    void Paint(CDC& dc);
    void FillBackground(CDC& dc, const CRect& rect, HBRUSH brush);
    HBITMAP m_hBitmap = nullptr;
    HICON m_hIcon = nullptr;
    HGDIOBJ m_hOwnedPicture = nullptr;
};

// A single-line edit, or a multi-line one with ES_MULTILINE. The text limit
// applies to typing and pasting only: text set by code is never cut.
class CEdit : public CWnd {
public:
    CEdit() { MarkAsControl(); }
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void LimitText(int maxChars = 0);
    int GetLimitText() const { return m_nLimit; }
    // Selects from start to end (end -1: to the end; start -1: no selection).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // Whether the user changed the text since code last set it or cleared the flag.
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);

protected:
    void WriteText(const CString& text) override;
    CString ReadText() const override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool HostEvent(QEvent* event) override;
    void HostPaint(QPaintEvent* event) override;

private:
    friend class PlainEditHost;
    bool IsMultiLine() const { return (m_dwStyle & ES_MULTILINE) != 0; }
    // Inserts typed or pasted text within the limit; false when nothing fits.
    bool InsertLimited(const QString& text);
    int m_nLimit = 0;
};

// Push buttons, check boxes, radio buttons and group boxes by style. A push
// button with BS_MULTILINE breaks its text into lines at blanks to fit.
// Check boxes and radio buttons that are not automatic never toggle
// themselves: their marks come from SetCheck only. Push buttons ask their
// parent's OnCtlColor as buttons; check boxes, radio buttons and group boxes
// ask as statics and take the brush and colours; owner-drawn buttons
// (BS_OWNERDRAW) are drawn by the parent's OnDrawItem. WS_DLGFRAME puts a
// raised frame round a check box.
class CButton : public CWnd {
public:
    CButton() { MarkAsControl(); }
    BOOL Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void SetCheck(int check);
    int GetCheck() const;
    UINT GetButtonStyle() const { return m_dwStyle & BS_TYPEMASK; }

protected:
    void WriteText(const CString& text) override;
    CString ReadText() const override;
    bool HostEvent(QEvent* event) override;
    void HostPaint(QPaintEvent* event) override;

private:
    friend class CheckHost;
    void PaintCheck(CDC& dc);
    void PaintGroupBox(CDC& dc);
    friend class RadioHost;
    // What a click does to the mark of an automatic check box or radio button.
    void AutoCheck();
    // Puts the text on the widget (broken into lines for a multi-line push button).
    void ShowText();
};

// Drop-down list (CBS_DROPDOWNLIST) or drop-down with an edit (CBS_DROPDOWN).
// The rectangle's height includes the drop-down list. CBN_SELCHANGE comes
// only from the user, never from code that sets the selection.
class CComboBox : public CWnd {
public:
    CComboBox() { MarkAsControl(); }
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // Returns the index, or CB_ERR (and no selection) when out of range.
    int SetCurSel(int index);
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindStringExact(int startAfter, const char* text) const;
    // The rectangle (screen pixels) the box and its open list cover together.
    void GetDroppedControlRect(CRect* rect) const;
    // Whether the list is dropped down (open); opens or closes it.
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL show = TRUE);

    // The height of the selection field; the rest of the rectangle is the list.
    static constexpr int kFieldHeight = 22;

protected:
    // A move or a size keeps the field's height: the height given is the
    // height of the box with its open list.
    int PlacedHeight(int height) override;
    void WriteText(const CString& text) override;
    CString ReadText() const override;
    void HostPaint(QPaintEvent* event) override;

private:
    friend class ComboHost;
    int SortedPosition(const char* text) const;
    // Fits the open list to a rectangle `height` pixels high, the field included.
    void SetDroppedHeight(int height);
    bool m_bByCode = false;
    int m_nDroppedHeight = 0;
};

class CListBox : public CWnd {
public:
    CListBox() { MarkAsControl(); }
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int FindStringExact(int startAfter, const char* text) const;
    // The first line after `startAfter` (-1: from the top, wrapping round)
    // that begins with `text`, case-insensitively; LB_ERR when none does.
    int FindString(int startAfter, const char* text) const;

protected:
    void HostPaint(QPaintEvent* event) override;

private:
    bool m_bByCode = false;
};

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
enum : UINT { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };

// A scroll bar control only reports: its thumb moves when the handler sets
// the position (a dragged thumb returns to it when released).
class CScrollBar : public CWnd {
public:
    CScrollBar() { MarkAsControl(); }
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const { return m_nPos; }
    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;

protected:
    bool HostEvent(QEvent* event) override;
    void HostPaint(QPaintEvent* event) override;

private:
    void Notify(UINT code, int pos);
    void SyncWidget();
    int MaxPosition() const;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPage = 0;
    int m_nPos = 0;
    bool m_bDragged = false;
    bool m_bActed = false;
};

class CProgressCtrl : public CWnd {
public:
    CProgressCtrl() { MarkAsControl(); }
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const { return m_nPos; }
    int OffsetPos(int delta) { return SetPos(m_nPos + delta); }
    int SetStep(int step);
    // Advances by the step; past the upper end it starts again from the lower one.
    int StepIt();

protected:
    void HostPaint(QPaintEvent* event) override;

private:
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 10;
};
