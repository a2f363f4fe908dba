// Windows: one object per on-screen window, wrapping one widget.
//
// A CWnd is created empty and gets its widget from a Create call; the
// widget goes away with DestroyWindow (or with its parent), the object stays
// until its owner deletes it. Messages reach a window through WindowProc:
// its message map first, then the default behaviour of its kind.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/Messages.h"
#include "platform/gui/MessageMap.h"
#include "platform/gui/WinTypes.h"

class QWidget;
class QEvent;
class QPaintEvent;
class QImage;
class QRect;
class CFont;
class CMenu;
class CDC;
struct CDataExchange;
struct IconData;
using HICON = IconData*;

struct CREATESTRUCT {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    CString lpszName;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    virtual const MessageMapBase* GetMessageMap() const;

    // Runs this object's handler for command `id` with notification `code`;
    // FALSE when it has none. Frames route further (view, document, app).
    virtual BOOL OnCmdMsg(UINT id, UINT code, LPARAM lParam = 0);
    // Whether a command handler for `id` exists along the same route.
    virtual BOOL HasCommandHandler(UINT id) const;
};

namespace pf {
class WidgetHostBase;
struct WndAccess;
} // namespace pf

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // ---- identity and lookup ---------------------------------------------
    // Non-null while the window exists.
    void* GetSafeHwnd() const { return m_pWidget; }
    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT id);
    // The parent of a child window, the owner of a top-level one.
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    // The first direct child with this number.
    CWnd* GetDlgItem(UINT id) const;
    // The first window with this number anywhere below this one.
    CWnd* GetDescendantWindow(UINT id) const;
    // The window of a widget (or of its nearest wrapped ancestor).
    static CWnd* FromWidget(const QWidget* widget);
    QWidget* GetWidget() const { return m_pWidget; }

    // ---- plain child window ------------------------------------------------
    BOOL Create(const char* windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id);

    // ---- window operations ------------------------------------------------
    BOOL ShowWindow(int command);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    virtual BOOL DestroyWindow();
    void CenterWindow(CWnd* alternateOwner = nullptr);

    void SetWindowText(const CString& text) { WriteText(text); }
    CString GetWindowText() const { return ReadText(); }
    void GetWindowText(CString& text) const { text = ReadText(); }
    int GetWindowTextLength() const { return GetWindowText().GetLength(); }
    DWORD GetStyle() const { return m_dwStyle; }

    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const { return m_pFont; }

    // The icon of a top-level window (big: the task switcher's, small: the
    // caption's); returns the previous one. The window does not own it.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const { return bigIcon ? m_hIconBig : m_hIconSmall; }

    CWnd* SetFocus();
    static CWnd* GetFocus();

    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const;
    void ClientToScreen(CPoint* point) const;
    void ClientToScreen(CRect* rect) const;
    void ScreenToClient(CPoint* point) const;
    void ScreenToClient(CRect* rect) const;

    // Marks the window for repainting (with its background when erase).
    void Invalidate(BOOL erase = TRUE);
    // Paints a pending repaint now.
    void UpdateWindow();

    // ---- drawing ---------------------------------------------------------------
    // A DC on the window, valid until ReleaseDC (or the window's object goes).
    // What is drawn shows at once and stays until the window paints over it.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The brush the default background erase fills with; returns the previous one.
    HBRUSH SetClassBackground(HBRUSH brush);
    HBRUSH GetClassBackground() const { return m_hClassBrush; }

    // ---- child helpers ---------------------------------------------------------
    void SetDlgItemText(UINT id, const CString& text);
    CString GetDlgItemText(UINT id) const;
    void GetDlgItemText(UINT id, CString& text) const { text = GetDlgItemText(id); }
    void CheckDlgButton(UINT id, UINT check);
    UINT IsDlgButtonChecked(UINT id) const;

    // ---- menus (frames have them) ---------------------------------------------
    virtual CMenu* GetMenu() { return nullptr; }
    virtual CMenu* GetSystemMenu(BOOL revert) { return nullptr; }
    virtual void DrawMenuBar() {}

    // ---- dropped files ---------------------------------------------------------
    // Files dropped on the window (or on a child that takes none) arrive as
    // WM_DROPFILES.
    void DragAcceptFiles(BOOL accept = TRUE);

    // ---- messages and timers -------------------------------------------------
    // Runs the message through WindowProc now and returns its result.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message; it runs from the event loop if the window still exists.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Starts (or restarts) timer `id`; returns id, 0 without a window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // ---- overridables ----------------------------------------------------------
    // Sees every key-down aimed at this window or a child before it is
    // handled; TRUE swallows it. The walk runs from the focused control up
    // to its top-level window.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called last when the window is destroyed (children first), while
    // every widget of the destroyed tree still exists.
    virtual void PostNcDestroy();
    virtual void DoDataExchange(CDataExchange* dx);
    // Moves data between the members and the controls (save = controls → members).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- default handlers (callable from overrides as the default handling) --
    int OnCreate(CREATESTRUCT* cs);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    void OnTimer(UINT_PTR id);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnDropFiles(HDROP drop);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnClose();
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

protected:
    // The base behaviour of a message.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The base behaviour of the message being handled.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Looks the message up in the message map; TRUE when an entry took it.
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Wraps `widget` (a host widget made by the caller) as this window: child
    // of `parent` at `rect` (parent client pixels) with `style` and `id`.
    // Runs WM_CREATE; shows the widget when the style has WS_VISIBLE.
    BOOL Attach(pf::WidgetHostBase* host, QWidget* widget, DWORD style, const CRect& rect, CWnd* parent, UINT id);

    // Qt side hooks: an event reaching the widget (TRUE: consumed) and its paint.
    virtual bool HostEvent(QEvent* event);
    virtual void HostPaint(QPaintEvent* event);
    // Pixels at the top of the window that are not client area (a frame's menu bar).
    virtual int NonClientTop() const { return 0; }
    // The height the window takes when code moves or sizes it to `height`
    // (a combo box reads it as the height of its open list).
    virtual int PlacedHeight(int height) { return height; }

    // Where a window keeps its text: the stored string, or the widget's own.
    virtual void WriteText(const CString& text);
    virtual CString ReadText() const { return m_strText; }

    // Controls get no mouse or key-down messages of their own (their widget handles them).
    void MarkAsControl() { m_bControl = true; }
    bool IsControl() const { return m_bControl; }

    friend struct pf::WndAccess;

    // The kept surface the window's own painting goes to, the widget's size
    // (created on demand; transparent where nothing was drawn).
    QImage* Surface();
    // Paints the whole look of a window that draws itself anew on every paint
    // (buttons drawn by the layer): `draw` gets a DC on the (cleared) surface,
    // which is then shown.
    void PaintWhole(const std::function<void(CDC&)>& draw);

    QWidget* m_pWidget = nullptr;
    pf::WidgetHostBase* m_pHost = nullptr;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    CString m_strText;
    CFont* m_pFont = nullptr;

private:
    void DetachWidget();
    // A child that appears, goes, moves or changes its size uncovers or
    // covers part of its parent: the parent paints again (a paint draws its
    // window whole, and may draw into the children it shows).
    void RepaintParentUnder();
    // After a child's move or size change from `before`.
    void ChildPlaced(const QRect& before);
    struct CurrentMessage {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    void BeginPaint(CDC* dc);
    void SurfaceDrawn();

    std::vector<CurrentMessage> m_current;
    std::shared_ptr<bool> m_alive;
    bool m_bControl = false;
    std::unique_ptr<QImage> m_pSurface;
    bool m_bPaintPending = true;
    bool m_bErasePending = true;
    bool m_bInPaint = false;
    HBRUSH m_hClassBrush = nullptr;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    bool m_bAcceptFiles = false;
    std::vector<std::unique_ptr<CDC>> m_dcs;
    // GetDlgItem's answers: each number's first direct child, as of the
    // window tree's change count in m_nChildrenSeen.
    mutable std::unordered_map<UINT, CWnd*> m_childById;
    mutable unsigned long m_nChildrenSeen = 0;
};

// The main window of the running application (nullptr before it exists).
CWnd* AfxGetMainWnd();

// The files of a drop (WM_DROPFILES wParam): full local paths, in drop order.
struct DropList {
    std::vector<std::string> paths;
    CPoint point; // client coordinates of the window that takes the drop
};
// Index 0xFFFFFFFF: the number of names. Otherwise the length of name
// `index`; it is copied into `buffer` when it fits whole (`size` counts the
// end mark). A name that does not fit is not copied at all (the result is 0
// and the buffer empty): a cut name could name another file.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// Name `index`, whole.
CString DragQueryFileName(HDROP drop, UINT index);
BOOL DragQueryPoint(HDROP drop, CPoint* point);
// The handler is done with the drop (the platform frees it).
void DragFinish(HDROP drop);

namespace pf {
// Counts the changes that can alter which window is a window's first child
// with a number (a child made, destroyed, renumbered, moved to another
// parent or in the stacking order); GetDlgItem's answers hold until it moves.
void NoteWindowTreeChanged();
// The application forgets a main window that goes away.
void ForgetMainWnd(CWnd* wnd);
// Reports a programming error (a control the code relies on is missing) and ends the program.
[[noreturn]] void ProgrammingError(const char* what, UINT id = 0);
} // namespace pf
