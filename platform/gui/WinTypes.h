// Basic types, geometry and the numeric constants of the window layer.
//
// The values are those the application code compares and stores (message
// numbers, notification codes, style bits, virtual-key codes), so that the
// screens read like the rest of the program's code.
#pragma once

#include <cstdint>

using UINT = unsigned;
using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using COLORREF = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;

#ifndef TRUE
// Guarded so that a TRUE or FALSE defined earlier by another header is kept rather than redefined.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Takes the low 16 bits; with HIWORD it unpacks what MAKEWPARAM packs, e.g. a WM_COMMAND wParam of
// 0x03001234 gives id 0x1234 and code 0x0300, which is EN_CHANGE.
constexpr WORD LOWORD(uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v)
{
    // Bits above 31 are dropped, so only bits 16 to 31 of a wider value count.
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high)
{
    // Each half is cut to 16 bits before packing: MAKEWPARAM(70000, 1) keeps 70000 & 0xFFFF =
    // 0x1170 and gives 0x00011170.
    return (low & 0xFFFF) | ((high & 0xFFFF) << 16);
}
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high)
{
    // A negative coordinate keeps only its low 16 bits: x = -1 is stored as 0xFFFF and LOWORD
    // reads it back as 65535, so a signed reading needs a cast to a 16-bit signed type.
    return static_cast<LPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

// Colours are 0x00BBGGRR.
constexpr COLORREF RGB(int r, int g, int b)
{
    // Each component is masked to 8 bits: RGB(0x12, 0x34, 0x56) is 0x00563412, and an out-of-range
    // 256 becomes 0.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    // GetRValue(0x00563412) is 0x12, GetGValue 0x34 and GetBValue 0x56; the top byte is ignored.
    return c & 0xFF;
}
constexpr int GetGValue(COLORREF c)
{
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(COLORREF c)
{
    return (c >> 16) & 0xFF;
}

// A plain value type, compared member by member with the defaulted ==.
struct CPoint {
    int x = 0;
    int y = 0;
    CPoint() = default;
    CPoint(int px, int py) : x(px), y(py) {}
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    CSize() = default;
    CSize(int w, int h) : cx(w), cy(h) {}
    friend bool operator==(const CSize&, const CSize&) = default;
};

// A rectangle with right and bottom exclusive.
struct CRect {
    // The coordinates are not kept ordered: after DeflateRect right may lie left of left, and
    // Width or Height is then negative.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    // True for a zero or negative width or height, e.g. CRect(5, 5, 5, 9) is empty.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // The left and top edges are inside, the right and bottom ones outside: CRect(0, 0, 10, 10)
    // holds (9, 9) but not (10, 0).
    BOOL PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Each side moves in by dx or dy, so the width drops by 2*dx: CRect(0, 0, 10, 10) deflated by
    // 3, 3 is (3, 3, 7, 7), and deflated by 6, 6 it becomes empty.
    void DeflateRect(int dx, int dy)
    {
        left += dx;
        top += dy;
        right -= dx;
        bottom -= dy;
    }
    // Moves the rectangle without resizing it; ClientToScreen and ScreenToClient use it to shift a
    // whole rectangle by the offset of its top-left corner.
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    friend bool operator==(const CRect&, const CRect&) = default;
};

// The message handed to PreTranslateMessage (only key-downs are produced).
struct MSG {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The character the key types (Latin-1), 0 when it types none.
    unsigned text = 0;
};

// ---- messages -----------------------------------------------------------
enum : UINT {
    // These are the numbers WindowProc, the message maps and DefWindowProc match on; a message
    // DefWindowProc does not name returns 0 there.
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_DRAWITEM = 0x002B,
    WM_NCDESTROY = 0x0082,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    // TimerService sends it with the timer id in wParam and 0 in lParam, both on real ticks and
    // from Advance.
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENUPOPUP = 0x0117,
    WM_CTLCOLOR = 0x0019, // one message for every control kind (the kind travels with it)
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    // CWnd::HostEvent sends it with wParam pointing to a drop list on its own stack, so the handle
    // is valid only during that call.
    WM_DROPFILES = 0x0233,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

// Status bar: set the icon of a pane (wParam pane, lParam HICON).
enum : UINT { SB_SETICON = WM_USER + 15 };

// Edit messages the screens send.
enum : UINT { EM_SETSEL = 0x00B1, EM_SCROLLCARET = 0x00B7, EM_LIMITTEXT = 0x00C5, EM_SETREADONLY = 0x00CF };

// ---- notification codes (HIWORD of WM_COMMAND's wParam) -----------------
enum : UINT {
    // Codes are unique only per control kind: BN_CLICKED and STN_CLICKED are both 0, and
    // CBN_SELCHANGE and LBN_SELCHANGE both 1, so a handler is told apart by its control id range.
    BN_CLICKED = 0,
    STN_CLICKED = 0,
    // Code 1 with lParam 0 is also what an accelerator sends; CWnd::OnCommand turns that pair into
    // code 0 before dispatch, so a selection change sent with lParam 0 reaches a code-0 handler.
    CBN_SELCHANGE = 1,
    CBN_DROPDOWN = 7,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
};

// ---- window styles ------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// Style bits are tested with &; WS_OVERLAPPED is 0, so such a test for it is always false, and an
// overlapped window is known only by the absence of WS_POPUP and WS_CHILD.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
// Attach shows the widget only when this bit is set, and ShowWindow keeps the bit in step with the
// widget.
inline constexpr DWORD WS_VISIBLE = 0x10000000;
// Attach disables the widget at creation when this bit is set; EnableWindow sets and clears it.
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// 0x00C00000 is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so a caption is found by
// comparing the masked style with WS_CAPTION, not by testing for any of its bits.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bits as WS_GROUP and WS_TABSTOP; which meaning applies depends on the kind of window
// whose style holds them.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// The union of WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX and WS_MAXIMIZEBOX:
// 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000 = 0x00CF0000.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Dialog template styles.
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_CENTER = 0x0800;

// Static control styles.
inline constexpr DWORD SS_LEFT = 0x00;
// Static kinds are values, not flags: compare (style & SS_TYPEMASK) with one, since SS_ICON (3),
// for instance, holds the bits of SS_CENTER (1) and SS_RIGHT (2).
inline constexpr DWORD SS_CENTER = 0x01;
inline constexpr DWORD SS_RIGHT = 0x02;
inline constexpr DWORD SS_ICON = 0x03;
inline constexpr DWORD SS_BLACKRECT = 0x04;
inline constexpr DWORD SS_GRAYRECT = 0x05;
inline constexpr DWORD SS_WHITERECT = 0x06;
inline constexpr DWORD SS_BLACKFRAME = 0x07;
inline constexpr DWORD SS_GRAYFRAME = 0x08;
inline constexpr DWORD SS_WHITEFRAME = 0x09;
inline constexpr DWORD SS_SIMPLE = 0x0B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
inline constexpr DWORD SS_BITMAP = 0x0E;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
// Flags from 0x80 up lie outside SS_TYPEMASK (0x1F) and combine with any kind.
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_SUNKEN = 0x1000;

// Edit control styles.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x00;
// Button kinds are values under BS_TYPEMASK too: BS_AUTORADIOBUTTON (9) holds the bit of
// BS_DEFPUSHBUTTON (1), so the kind is compared, not bit-tested.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
inline constexpr DWORD BS_CHECKBOX = 0x02;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x03;
inline constexpr DWORD BS_RADIOBUTTON = 0x04;
inline constexpr DWORD BS_3STATE = 0x05;
inline constexpr DWORD BS_AUTO3STATE = 0x06;
inline constexpr DWORD BS_GROUPBOX = 0x07;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
inline constexpr DWORD BS_OWNERDRAW = 0x0B;
inline constexpr DWORD BS_TYPEMASK = 0x0F;
// BS_LEFTTEXT and BS_MULTILINE lie above the 0x0F mask and combine with any kind.
inline constexpr DWORD BS_LEFTTEXT = 0x20;
inline constexpr DWORD BS_MULTILINE = 0x2000;

// Combo box styles.
inline constexpr DWORD CBS_SIMPLE = 0x01;
inline constexpr DWORD CBS_DROPDOWN = 0x02;
// CBS_DROPDOWNLIST (3) holds the bits of both CBS_SIMPLE and CBS_DROPDOWN, so style & CBS_DROPDOWN
// is true for a drop-down list as well; the kind is the low two bits compared as a value.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x03;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x40;
inline constexpr DWORD CBS_SORT = 0x100;
inline constexpr DWORD CBS_HASSTRINGS = 0x200;

// List box styles.
inline constexpr DWORD LBS_NOTIFY = 0x01;
inline constexpr DWORD LBS_SORT = 0x02;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;

// Scroll bar styles, requests and bars.
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
enum : UINT {
    // Scroll requests and scroll-bar selectors reuse small numbers (SB_LINEUP and SB_HORZ are both
    // 0), so a value's meaning depends on the argument it is passed in.
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2 };

// Results of combo and list operations.
enum : int { CB_ERR = -1, LB_ERR = -1 };

// ShowWindow commands.
enum : int {
    // CWnd::ShowWindow treats SW_HIDE alone as hiding; every other command here shows the window
    // and sets WS_VISIBLE.
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNA = 8,
    SW_RESTORE = 9
};

// SetWindowPos flags and insert-after markers.
enum : UINT {
    // SetWindowPos skips the move under SWP_NOMOVE and the resize under SWP_NOSIZE, raises the
    // window unless SWP_NOZORDER is set, and with both show and hide flags shows and then hides,
    // leaving it hidden.
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
};

// System commands.
enum : UINT { SC_CLOSE = 0xF060, SC_MINIMIZE = 0xF020, SC_MOVE = 0xF010 };

// Check states.
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// Mouse and key state flags of mouse messages.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8 };

// Virtual-key codes.
enum : UINT {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,      // ;:
    VK_OEM_PLUS = 0xBB,   // =+
    VK_OEM_COMMA = 0xBC,  // ,<
    VK_OEM_MINUS = 0xBD,  // -_
    VK_OEM_PERIOD = 0xBE, // .>
    VK_OEM_2 = 0xBF,      // /?
    VK_OEM_3 = 0xC0,      // `~
    VK_OEM_4 = 0xDB,      // [{
    VK_OEM_5 = 0xDC,      // \|
    VK_OEM_6 = 0xDD,      // ]}
    VK_OEM_7 = 0xDE,      // '"
};

// Control kinds handed to OnCtlColor.
enum : UINT {
    // CWnd's default WM_CTLCOLOR handling gives CTLCOLOR_EDIT and CTLCOLOR_LISTBOX the window
    // colour and every other kind the face colour.
    CTLCOLOR_MSGBOX = 0,
    CTLCOLOR_EDIT = 1,
    CTLCOLOR_LISTBOX = 2,
    CTLCOLOR_BTN = 3,
    CTLCOLOR_DLG = 4,
    CTLCOLOR_SCROLLBAR = 5,
    CTLCOLOR_STATIC = 6,
};

// Dialog results beyond the message-box ones.
enum : int { IDCLOSE = 8, IDHELP = 9 };

// The framework's fixed identifiers.
enum : UINT { AFX_IDW_STATUS_BAR = 59393, AFX_IDW_PANE_FIRST = 59648 };

// Private message with which the modeless dialogs report their end.
enum : UINT { WM_DIALOG_RESULT = WM_APP + 16 };

// The program's title in its string table: main window caption, message box caption.
enum : UINT { AFX_IDS_APP_TITLE = 57344 };
