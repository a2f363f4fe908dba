/*
 * Implements the application, frame, view, document template, wait cursor and profile parts of a
 * document-view framework over Qt widgets. AfxWinMain makes the QApplication and runs
 * InitInstance, then Run enters the Qt loop while a main window exists; the loop ends when the
 * main frame's PostNcDestroy calls quit. A document opens through CSingleDocTemplate, which makes
 * the single document and, once, the main frame, whose WM_CREATE builds the view. Commands go
 * through the view, document, frame and application in turn, and the menu update pass grays items
 * none of them handles. Shell commands from the channel are queued and run one at a time outside
 * modal loops.
 */
#include "platform/gui/App.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/InstanceLock.h"
#include "platform/core/ShellChannel.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/GdiPrivate.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Print.h"
#include "platform/gui/ShellOpen.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/WidgetHost.h"

namespace {

// The current application object; CWinApp's constructor sets it and its destructor puts back the
// enclosing one.
CWinApp* g_app = nullptr;
// Depth of nested wait-cursor showings: the override cursor is set on the step from 0 to 1 and
// removed on the step from 1 to 0.
int g_waitDepth = 0;

// The program's own file.
std::string ExecutablePath()
{
    char buffer[4096];
    // readlink does not end the text with a NUL, so its returned length is used; a failure gives
    // an empty path.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

CString ExecutableBaseName()
{
    // completeBaseName drops only the last suffix, so /opt/x/tool.v2.bin gives "tool.v2".
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(ExecutablePath())));
    return CString(QFile::encodeName(info.completeBaseName()).toStdString());
}

// A document is a regular file this user may read. Anything else (a pipe,
// a device, a folder) is refused unopened where it shows as such, and the
// open never waits: a pipe would hold the program in open() for good, before
// any window.
bool IsReadable(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // O_NONBLOCK keeps the open from waiting should the name now lead to a pipe.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // What was opened is checked again: the name may have changed since.
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

// The path of the shell's command `[verb("path")]`, surrounding blanks
// allowed; false when `text` is no such command.
bool ParseShellCommand(CString text, const char* verb, CString& path)
{
    // For example ' [open("/tmp/a b.txt")] ' trims to the bracketed form and gives /tmp/a b.txt,
    // taken verbatim with no unescaping. '[open("")]' gives an empty path and true.
    text.Trim();
    const CString head = CString("[") + verb + "(\"";
    const CString tail("\")]");
    if (text.GetLength() < head.GetLength() + tail.GetLength() || text.Left(head.GetLength()) != head ||
        text.Right(tail.GetLength()) != tail)
        return false;
    path = text.Mid(head.GetLength(), text.GetLength() - head.GetLength() - tail.GetLength());
    return true;
}

// The first line of a command's string: its prompt in the status bar.
QString PromptOf(UINT id)
{
    const CString text = LoadStringResource(id);
    // A string without a newline is used whole.
    const int end = text.Find('\n');
    return pf::ToQt(end < 0 ? text : text.Left(end));
}

} // namespace

namespace pf {

void ForgetMainWnd(CWnd* wnd)
{
    // Clears the pointer only if it names this window; forgetting any other window leaves it set.
    if (g_app && g_app->m_pMainWnd == wnd) g_app->m_pMainWnd = nullptr;
}

int WaitCursorDepth()
{
    return g_waitDepth;
}

} // namespace pf

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

int GetSystemMetrics(int index)
{
    // Screen sizes come from the primary screen, 0 without one. The other metrics are fixed
    // values, and an index not listed gives 0.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    switch (index) {
    case SM_CXSCREEN:
        return screen.width();
    case SM_CYSCREEN:
        return screen.height();
    case SM_CYCAPTION:
        return 22;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

// ---- wait cursor ------------------------------------------------------------------

namespace {

// 1 shows, -1 takes back one showing (never below zero), 0 shows again after something took it.
void WaitCursor(int code)
{
    // Nested CWaitCursor objects share one override cursor. Code 0 puts it back when the depth is
    // positive but no override is present.
    if (code > 0) {
        if (g_waitDepth++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (code < 0) {
        // A take-back at depth 0 does nothing, so an extra DoWaitCursor(-1) cannot drive the depth
        // negative.
        if (g_waitDepth > 0 && --g_waitDepth == 0) QGuiApplication::restoreOverrideCursor();
    } else if (g_waitDepth > 0 && QGuiApplication::overrideCursor() == nullptr) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

} // namespace

CWaitCursor::CWaitCursor()
{
    WaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    WaitCursor(-1);
}

void CWaitCursor::Restore()
{
    WaitCursor(0);
}

void CWinApp::DoWaitCursor(int code)
{
    WaitCursor(code);
}

// ---- document and view ----------------------------------------------------------------

CView::CView()
{
    // The class background of a view: the window colour.
    SetClassBackground(pf::SysColorBrush(COLOR_WINDOW));
}

CView::~CView() = default;

CFrameWnd* CView::GetParentFrame() const
{
    return m_pFrame;
}

void CView::OnInitialUpdate()
{
    Invalidate();
}

void CView::OnDraw(CDC*) {}

BOOL CView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    // Without a dialog, or when it is cancelled, printing does not start.
    return info && info->m_pPD && info->m_pPD->DoModal() == IDOK;
}

// Prints one page, the view's OnDraw on the printer DC. OnEndPrinting runs even when StartDoc
// fails, but not when preparation or the printer DC fails.
void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info)) return;
    CDC dc;
    if (!dc.Attach(info.m_pPD->GetPrinterDC())) return;
    OnBeginPrinting(&dc, &info);
    // The document title names the print job; without a document the name is empty.
    if (dc.StartDoc(m_pDocument ? m_pDocument->GetTitle().GetString() : "") > 0) {
        dc.StartPage();
        OnDraw(&dc);
        dc.EndPage();
        dc.EndDoc();
    }
    OnEndPrinting(&dc, &info);
}

CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE))
{
}

CPrintInfo::~CPrintInfo() = default;

BOOL CView::OnCmdMsg(UINT id, UINT code, LPARAM lParam)
{
    // Commands the view does not handle go to its document, and a document that is no command
    // target is skipped.
    if (CWnd::OnCmdMsg(id, code, lParam)) return TRUE;
    auto* document = dynamic_cast<CCmdTarget*>(m_pDocument);
    return document && document->OnCmdMsg(id, code, lParam);
}

BOOL CView::HasCommandHandler(UINT id) const
{
    auto* document = dynamic_cast<const CCmdTarget*>(m_pDocument);
    // Follows the same route as OnCmdMsg, so the update pass enables what would be handled.
    return CWnd::HasCommandHandler(id) || (document && document->HasCommandHandler(id));
}

LRESULT CView::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        CPaintDC dc(this);
        OnDraw(&dc);
        return 0;
    }
    // A close request on the view becomes WM_CLOSE on its frame; a view without a frame gets the
    // default handling.
    case WM_SYSCOMMAND:
        // The framework's close of a view closes its frame.
        if ((wParam & 0xFFF0) == SC_CLOSE && m_pFrame) {
            m_pFrame->SendMessage(WM_CLOSE);
            return 0;
        }
        return CWnd::DefWindowProc(msg, wParam, lParam);
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

void CView::PostNcDestroy()
{
    // Only a frame pointer to this view is cleared, so the frame does not route to a deleted view.
    if (m_pFrame && m_pFrame->m_pView == this) m_pFrame->m_pView = nullptr;
    delete this;
}

// ---- frame ------------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

// The default size is three quarters of the primary screen, centred; with no screen an 800x600
// area gives 600x450 at (100,75). PreCreateWindow may change any field, and the window is built
// from what it leaves.
BOOL CFrameWnd::LoadFrame(const MenuTemplate* menu, const AcceleratorTemplate* accelerators, const CString& title,
                          std::function<CView*()> view, CDocument* document)
{
    CREATESTRUCT cs;
    cs.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
    cs.cx = screen.width() * 3 / 4;
    cs.cy = screen.height() * 3 / 4;
    cs.x = (screen.width() - cs.cx) / 2;
    cs.y = (screen.height() - cs.cy) / 2;
    cs.lpszName = title;
    if (!PreCreateWindow(cs)) {
        // No window was made: the frame goes as its window would have.
        delete this;
        return FALSE;
    }
    m_viewFactory = std::move(view);
    m_pDocument = document;
    m_pAccelerators = accelerators;
    m_strText = cs.lpszName;

    // With CustomizeWindowHint, Qt shows only the buttons added here: close with WS_SYSMENU,
    // minimize with WS_MINIMIZEBOX, maximize only with both WS_MAXIMIZEBOX and WS_THICKFRAME.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (cs.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (cs.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if ((cs.style & WS_MAXIMIZEBOX) && (cs.style & WS_THICKFRAME)) flags |= Qt::WindowMaximizeButtonHint;
    auto* widget = new pf::HostWidget<QWidget>(nullptr, flags);
    widget->setWindowTitle(pf::ToQt(cs.lpszName));

    // Each popup gets a CMenu owned by the bar's CMenu, and an item without text becomes a
    // separator. Triggering an item sends WM_COMMAND with its id, and opening a popup runs the
    // update pass with its position.
    if (menu) {
        auto* bar = new QMenuBar(widget);
        m_menu = std::make_unique<CMenu>();
        m_menu->m_bar = bar;
        UINT index = 0;
        for (const MenuPopupTemplate& popupTemplate : menu->popups) {
            QMenu* popup = bar->addMenu(pf::ToQt(popupTemplate.text));
            auto sub = std::make_unique<CMenu>();
            sub->m_popup = popup;
            for (const MenuItemTemplate& item : popupTemplate.items) {
                if (!item.text) {
                    popup->addSeparator();
                    continue;
                }
                QAction* action = popup->addAction(pf::ToQt(item.text));
                action->setData(item.id);
                action->setStatusTip(PromptOf(item.id));
                const UINT id = item.id;
                QObject::connect(action, &QAction::triggered, widget, [this, id] { SendMessage(WM_COMMAND, id, 0); });
            }
            CMenu* subMenu = sub.get();
            QObject::connect(popup, &QMenu::aboutToShow, widget,
                             [this, subMenu, index] { InitMenuPopup(subMenu, index); });
            m_menu->m_subMenus.push_back(std::move(sub));
            ++index;
        }
    }

    m_dwStyle = cs.style;
    // Attach gets the style without WS_VISIBLE, so the window stays hidden until shown below or by
    // InitialUpdateFrame.
    if (!Attach(widget, widget, cs.style & ~WS_VISIBLE, CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy), nullptr, 0))
        return FALSE;
    // Without a sizing border the user cannot resize the frame.
    if (!(cs.style & WS_THICKFRAME)) widget->setFixedSize(cs.cx, cs.cy);
    m_dwStyle = cs.style;
    // Lays out the children for the first size before the frame is shown.
    RecalcLayout();
    // A frame with a view appears once the view's first update has run (its
    // dialogs come first, on their own); InitialUpdateFrame shows it.
    if ((cs.style & WS_VISIBLE) && !m_viewFactory) ShowWindow(SW_SHOW);
    return TRUE;
}

int CFrameWnd::NonClientTop() const
{
    // The client area starts below the menu bar, whose height is its size hint; 0 without a menu.
    return m_menu && m_menu->m_bar ? m_menu->m_bar->sizeHint().height() : 0;
}

// The menu bar goes on top and a visible status bar at the bottom, and the view gets the rest. A
// 600-pixel frame with a 24-pixel menu bar and a status bar h high gives the view 576 - h pixels,
// never below 0.
void CFrameWnd::RecalcLayout()
{
    if (!m_pWidget) return;
    const int width = m_pWidget->width();
    const int top = NonClientTop();
    int bottom = m_pWidget->height();
    if (m_menu && m_menu->m_bar) m_menu->m_bar->setGeometry(0, 0, width, top);
    if (CWnd* bar = GetDlgItem(AFX_IDW_STATUS_BAR); bar && bar->GetWidget() && !bar->GetWidget()->isHidden()) {
        bar->GetWidget()->setGeometry(0, bottom - CStatusBar::kHeight, width, CStatusBar::kHeight);
        bottom -= CStatusBar::kHeight;
    }
    if (m_pView && m_pView->GetWidget()) m_pView->GetWidget()->setGeometry(0, top, width, std::max(0, bottom - top));
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    if (m_pView && m_pView->GetSafeHwnd()) m_pView->OnInitialUpdate();
    if (makeVisible && GetSafeHwnd()) {
        ShowWindow(SW_SHOW);
        m_pWidget->activateWindow();
        // Focus goes to the view only if nothing has focus yet, so a control focused during
        // OnInitialUpdate keeps it.
        if (m_pView && m_pView->GetSafeHwnd() && !CWnd::GetFocus()) m_pView->SetFocus();
    }
}

CMenu* CFrameWnd::GetSystemMenu(BOOL revert)
{
    // TRUE re-enables Close and returns nullptr; otherwise one CMenu tied to this frame is made on
    // the first call and returned each time.
    if (revert) {
        SetCloseEnabled(true);
        return nullptr;
    }
    if (!m_systemMenu) {
        m_systemMenu = std::make_unique<CMenu>();
        m_systemMenu->m_systemOf = this;
    }
    return m_systemMenu.get();
}

void CFrameWnd::DrawMenuBar()
{
    if (m_menu && m_menu->m_bar) m_menu->m_bar->update();
}

void CFrameWnd::SetCloseEnabled(bool enabled)
{
    m_bCloseEnabled = enabled;
}

CMenu* CFrameWnd::PopupOf(UINT id, UINT* index)
{
    if (!m_menu) return nullptr;
    for (int i = 0; i < m_menu->GetMenuItemCount(); ++i) {
        CMenu* popup = m_menu->GetSubMenu(i);
        // GetMenuState gives -1 for an id the popup does not hold, so the first popup holding the
        // command wins; `index` gets its position for the update pass.
        if (popup && popup->GetMenuState(id, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
            if (index) *index = static_cast<UINT>(i);
            return popup;
        }
    }
    return nullptr;
}

void CFrameWnd::InitMenuPopup(CMenu* popup, UINT index)
{
    SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Accelerators are tried only on key-down, for a live, enabled frame that has a table.
    if (msg->message == WM_KEYDOWN && m_pAccelerators && GetSafeHwnd() && IsWindowEnabled())
        return TranslateAccelerator(msg);
    return FALSE;
}

BOOL CFrameWnd::TranslateAccelerator(MSG* msg)
{
    // Modifiers must match exactly, so Ctrl+Shift+S does not trigger an entry for Ctrl+S; the high
    // bit of a key state means the key is down.
    BYTE modifiers = 0;
    if (pf::GetKeyStateOf(VK_SHIFT) & 0x8000) modifiers |= FSHIFT;
    if (pf::GetKeyStateOf(VK_CONTROL) & 0x8000) modifiers |= FCONTROL;
    if (pf::GetKeyStateOf(VK_MENU) & 0x8000) modifiers |= FALT;
    for (const AccelEntry& entry : m_pAccelerators->entries) {
        if (entry.key != msg->wParam || (entry.flags & (FSHIFT | FCONTROL | FALT)) != modifiers) continue;
        // The popup of the item gets its update pass first; a grayed item eats the key.
        UINT index = 0;
        if (CMenu* popup = PopupOf(entry.cmd, &index)) {
            InitMenuPopup(popup, index);
            if (popup->GetMenuState(entry.cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return TRUE;
        }
        SendMessage(WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, UINT code, LPARAM lParam)
{
    // The first handler to return TRUE stops the route; the application comes last.
    if (m_pView && m_pView->GetSafeHwnd() && m_pView->OnCmdMsg(id, code, lParam)) return TRUE;
    if (CWnd::OnCmdMsg(id, code, lParam)) return TRUE;
    return g_app && g_app->OnCmdMsg(id, code, lParam);
}

BOOL CFrameWnd::HasCommandHandler(UINT id) const
{
    if (m_pView && m_pView->GetSafeHwnd() && m_pView->HasCommandHandler(id)) return TRUE;
    return CWnd::HasCommandHandler(id) || (g_app && g_app->HasCommandHandler(id));
}

LRESULT CFrameWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        // The framework's part of the frame's creation: its view.
        if (!m_viewFactory) return 0;
        CView* view = m_viewFactory();
        view->m_pDocument = m_pDocument;
        view->m_pFrame = this;
        CREATESTRUCT cs;
        cs.style = WS_CHILD | WS_VISIBLE;
        CRect client;
        GetClientRect(&client);
        cs.cx = client.Width();
        cs.cy = client.Height();
        if (!view->PreCreateWindow(cs) ||
            !view->Create(cs.lpszName, cs.style, CRect(0, 0, cs.cx, cs.cy), this, AFX_IDW_PANE_FIRST)) {
            delete view;
            // Returning -1 reports a failed creation; the view object is deleted first.
            return -1;
        }
        // The view takes focus by click or SetFocus, not by Tab.
        view->GetWidget()->setFocusPolicy(Qt::ClickFocus);
        m_pView = view;
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // Every close request goes through the view; none while Close is grayed.
            if (!m_bCloseEnabled) return 0;
            if (m_pView && m_pView->GetSafeHwnd())
                m_pView->SendMessage(WM_SYSCOMMAND, wParam, lParam);
            else
                SendMessage(WM_CLOSE);
            return 0;
        }
        return CWnd::DefWindowProc(msg, wParam, lParam);
    case WM_INITMENUPOPUP: {
        // The update pass: items with a handler along the route are enabled, the others grayed.
        auto* popup = reinterpret_cast<CMenu*>(wParam);
        if (!popup) return 0;
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            const UINT id = popup->GetMenuItemID(i);
            // Items with id 0 or -1 keep their state; every other item is enabled or grayed by
            // HasCommandHandler.
            if (id == 0 || id == static_cast<UINT>(-1)) continue;
            popup->EnableMenuItem(static_cast<UINT>(i),
                                  MF_BYPOSITION | (HasCommandHandler(id) ? MF_ENABLED : MF_GRAYED));
        }
        return 0;
    }
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

bool CFrameWnd::HostEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
        RecalcLayout();
        break;
    // A hovered menu item's status tip goes to pane 0, and an empty tip puts back the idle
    // message. The event is consumed even without a status bar.
    case QEvent::StatusTip:
        if (auto* bar = dynamic_cast<CStatusBar*>(GetDlgItem(AFX_IDW_STATUS_BAR))) {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            bar->SetPaneText(0, tip.isEmpty() ? LoadStringResource(AFX_IDS_IDLEMESSAGE) : pf::FromQt(tip));
        }
        return true;
    default:
        break;
    }
    return CWnd::HostEvent(event);
}

void CFrameWnd::PostNcDestroy()
{
    // The application's main window gone, the message loop ends (after this teardown).
    if (g_app && g_app->m_pMainWnd == this) {
        g_app->m_pMainWnd = nullptr;
        // quit only asks the loop to end, so the delete below still runs before exec returns in
        // Run.
        QCoreApplication::quit();
    }
    delete this;
}

// ---- document template ------------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT id, const MenuTemplate* menu, const AcceleratorTemplate* accelerators,
                                       std::function<CDocument*()> document, std::function<CFrameWnd*()> frame,
                                       std::function<CView*()> view)
    : m_nID(id), m_pMenu(menu), m_pAccelerators(accelerators), m_makeDocument(std::move(document)),
      m_makeFrame(std::move(frame)), m_makeView(std::move(view))
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The template owns the single document and deletes it with itself.
    delete m_pDocument;
}

// The template string holds fields separated by newlines, and `index` counts from 0. An index past
// the last field gives "", so "A\nB" with index 2 gives an empty string.
CString CSingleDocTemplate::GetDocString(int index) const
{
    CString text = LoadStringResource(m_nID);
    for (int i = 0; i < index; ++i) {
        const int end = text.Find('\n');
        if (end < 0) return CString();
        text = text.Mid(end + 1);
    }
    const int end = text.Find('\n');
    return end < 0 ? text : text.Left(end);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path)
{
    // A file that cannot be read is refused before any window is made.
    if (path && !IsReadable(path)) {
        AfxMessageBox(CString("Failed to open the document."), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // The one document and the main frame are each made only on first use, and a new frame becomes
    // m_pMainWnd.
    if (!m_pDocument) m_pDocument = m_makeDocument();
    auto* frame = dynamic_cast<CFrameWnd*>(g_app ? g_app->m_pMainWnd : nullptr);
    if (!frame) {
        frame = m_makeFrame();
        // A frame that fails to load has gone with its window.
        if (!frame->LoadFrame(m_pMenu, m_pAccelerators, GetDocString(0), m_makeView, m_pDocument)) return nullptr;
        if (g_app) g_app->m_pMainWnd = frame;
    }
    // The title is reset to field 2 before the document loads or starts anew.
    m_pDocument->SetTitle(GetDocString(2));
    // A null path makes a new document; otherwise the file is loaded, its path set and it goes to
    // the front of the recent list.
    if (path) {
        if (!m_pDocument->OnOpenDocument(path)) return nullptr;
        m_pDocument->SetPathName(path);
        if (g_app) g_app->AddToRecentFileList(path);
    } else if (!m_pDocument->OnNewDocument()) {
        return nullptr;
    }
    // The frame is shown and the view updated only after a successful load or new document.
    frame->InitialUpdateFrame(m_pDocument, TRUE);
    return m_pDocument;
}

// ---- application ------------------------------------------------------------------------------

CWinApp::CWinApp()
    : m_pszExeName(ExecutableBaseName()), m_pszAppName(LoadStringResource(AFX_IDS_APP_TITLE)), m_pPreviousApp(g_app)
{
    // A program without a title string goes by the name of its file.
    if (m_pszAppName.IsEmpty()) m_pszAppName = m_pszExeName;
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Application objects live one inside the other; the enclosing one is current again.
    if (g_app == this) g_app = m_pPreviousApp;
}

const MessageMapBase* CWinApp::GetMessageMap() const
{
    return CCmdTarget::GetMessageMap();
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // Without a key from SetRegistryKey there is no profile path, so nothing is saved.
    if (!m_registryKey.empty()) SaveStdProfileSettings();
    return 0;
}

int CWinApp::Run()
{
    // Without a live main window the loop is skipped and ExitInstance runs at once.
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) QApplication::exec();
    return ExitInstance();
}

// Tries open, then print; the first verb whose form matches decides. A print opens the file first
// and then sends command 57608 to the main window; a failed open returns FALSE before that. Text
// matching neither verb gives FALSE.
BOOL CWinApp::OnDDECommand(const CString& command)
{
    for (const char* verb : {"open", "print"}) {
        CString path;
        if (!ParseShellCommand(command, verb, path)) continue;
        if (!OpenDocumentFile(path)) return FALSE;
        if (std::string(verb) == "print" && m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, 57608, 0);
        // The window the file opened in comes to the front.
        if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) {
            m_pMainWnd->ShowWindow(SW_SHOW);
            m_pMainWnd->GetWidget()->raise();
            m_pMainWnd->GetWidget()->activateWindow();
        }
        return TRUE;
    }
    return FALSE;
}

CDocument* CWinApp::OpenDocumentFile(const char* path)
{
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(path) : nullptr;
}

std::string CWinApp::ProfilePath() const
{
    if (m_registryKey.empty()) return {};
    // The profile is <generic config folder>/<key>/<exe name>.ini; key "Lab" and program "tool"
    // give ~/.config/Lab/tool.ini on a usual Linux setup.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = QDir(folder).filePath(QString::fromStdString(m_registryKey) + QLatin1Char('/') +
                                               pf::ToQt(m_pszExeName) + QStringLiteral(".ini"));
    return QFile::encodeName(file).toStdString();
}

namespace {

QString ProfileKey(const char* section, const char* entry)
{
    // QSettings reads "section/entry" as key entry in group section of the ini file.
    return pf::ToQt(section) + QLatin1Char('/') + pf::ToQt(entry);
}

} // namespace

void CWinApp::SetRegistryKey(const char* key)
{
    m_registryKey = key ? key : "";
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    if (m_registryKey.empty()) return defaultValue;
    // Each call opens the ini file afresh; without a key the default comes back unread.
    QSettings settings(QFile::decodeName(QByteArray::fromStdString(ProfilePath())), QSettings::IniFormat);
    return pf::FromQt(settings.value(ProfileKey(section, entry), pf::ToQt(defaultValue)).toString());
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (m_registryKey.empty()) return FALSE;
    QSettings settings(QFile::decodeName(QByteArray::fromStdString(ProfilePath())), QSettings::IniFormat);
    // A null value removes the entry, and sync writes at once so status can report a failed write.
    if (value)
        settings.setValue(ProfileKey(section, entry), pf::ToQt(value));
    else
        settings.remove(ProfileKey(section, entry));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    bool ok = false;
    // A missing or non-numeric entry gives the default, and a negative value wraps in the cast to
    // UINT.
    const int value = pf::ToQt(GetProfileString(section, entry, "")).toInt(&ok);
    return static_cast<UINT>(ok ? value : defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    return WriteProfileString(section, entry, CString::Formatted("%d", value));
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles)
{
    m_nMaxRecentFiles = maxRecentFiles;
    m_recentFiles.clear();
    // File1..FileN are read in order and empty ones dropped, so with only File1 and File3 present
    // the list has two paths.
    for (UINT i = 1; i <= maxRecentFiles; ++i) {
        const CString path = GetProfileString("Recent File List", CString::Formatted("File%u", i));
        if (!path.IsEmpty()) m_recentFiles.push_back(path);
    }
}

void CWinApp::SaveStdProfileSettings()
{
    // Every slot up to the maximum is written, and slots past the list's end are removed, so a
    // shorter list leaves no old entries.
    for (UINT i = 1; i <= m_nMaxRecentFiles; ++i) {
        const CString entry = CString::Formatted("File%u", i);
        WriteProfileString("Recent File List", entry,
                           i <= m_recentFiles.size() ? m_recentFiles[i - 1].GetString() : nullptr);
    }
}

void CWinApp::AddToRecentFileList(const CString& path)
{
    // With a maximum of 0, as before LoadStdProfileSettings runs, nothing is kept. Otherwise an
    // equal earlier copy is removed, the path goes to the front and the list is cut to the
    // maximum.
    if (m_nMaxRecentFiles == 0) return;
    std::erase(m_recentFiles, path);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > m_nMaxRecentFiles) m_recentFiles.resize(m_nMaxRecentFiles);
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate)
{
    // The application owns the template; a second one replaces and deletes the first.
    m_pDocTemplate.reset(docTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    // The framework's switches; anything else beginning with '/' is an absolute path.
    static const std::vector<std::string> kSwitches = {"/dde",        "/p",          "/pt",         "/Embedding",
                                                       "/Automation", "/Unregister", "/Unregserver"};
    // m_args from AfxWinMain wins over Qt's argument list, and argument 0, the program, is
    // skipped.
    std::vector<std::string> args = m_args;
    if (args.empty()) {
        for (const QString& arg : QCoreApplication::arguments())
            args.push_back(QFile::encodeName(arg).toStdString());
    }
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    // Dash arguments and the listed switches are skipped, /dde or -dde selects FileDDE, and the
    // first other argument is the file, unwrapped if it is an open command. Later files are
    // ignored, but a later /dde still switches to FileDDE.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "/dde" || arg == "-dde") {
            info.m_nShellCommand = CCommandLineInfo::FileDDE;
        } else if (arg.empty() || arg[0] == '-' ||
                   std::find(kSwitches.begin(), kSwitches.end(), arg) != kSwitches.end()) {
            continue;
        } else if (info.m_strFileName.IsEmpty()) {
            CString path;
            info.m_strFileName = ParseShellCommand(CString(arg), "open", path) ? path : CString(arg);
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
        }
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    // New and DDE starts both make the first document. If OnCmdMsg finds no handler for command
    // 57600, OnFileNew runs instead; success means a main window exists afterwards.
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileDDE:
        // A start by the shell makes the first document and the main window
        // as any start does; its commands follow on the shell's channel.
        if (!OnCmdMsg(57600, 0)) OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        // A file given on the command line opens straight away.
        return m_pDocTemplate && m_pDocTemplate->OpenDocumentFile(info.m_strFileName) != nullptr;
    default:
        return TRUE;
    }
}

void CWinApp::EnableShellOpen()
{
    m_bShellOpen = true;
    // The server is made only when a channel is already open, so OpenShellChannel must come first.
    // OpenShellChannel drops any server, and a later call here makes a new one.
    if (m_shellChannel && !m_shellServer) {
        m_shellServer = std::make_unique<pf::ShellCommandServer>(
            *m_shellChannel, [this](std::string command) { TakeShellCommand(command); });
    }
}

void CWinApp::OpenShellChannel(const pf::InstanceLock& lock)
{
    // Only the holder of the instance lock listens; a channel that cannot be opened is dropped,
    // and the program runs without one.
    if (!lock.IsHeld()) return;
    m_shellServer.reset();
    m_shellChannel = std::make_unique<pf::ShellChannelListener>(pf::ShellChannelPath(lock.Path()));
    if (!m_shellChannel->IsOpen()) m_shellChannel.reset();
}

CString CWinApp::ShellOpenCommand(const CString& path)
{
    // The path goes in as is, in the form ParseShellCommand takes apart.
    return "[open(\"" + path + "\")]";
}

BOOL CWinApp::HandOverShellCommand(const pf::InstanceLock& lock)
{
    CCommandLineInfo info;
    ParseCommandLine(info);
    // Hands over only when a file was named and the lock reports that it already existed.
    if (info.m_strFileName.IsEmpty() || !lock.AlreadyExisted()) return FALSE;
    // The running program may have another working folder.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(info.m_strFileName.str(), error);
    if (error) return FALSE;
    return pf::SendShellCommand(pf::ShellChannelPath(lock.Path()), ShellOpenCommand(CString(path.string())).str());
}

void CWinApp::TakeShellCommand(const std::string& command)
{
    // The command is queued, and a queued call runs the queue later from the event loop rather
    // than inside the server's callback.
    m_shellCommands.emplace_back(command);
    QMetaObject::invokeMethod(
        m_shellServer.get(), [this] { RunShellCommands(); }, Qt::QueuedConnection);
}

void CWinApp::RunShellCommands()
{
    // One command at a time: one that is running takes the next ones in turn.
    if (m_bRunningShellCommands) return;
    // While a modal loop runs the commands wait, and they run once none is running.
    if (pf::InModalLoop()) {
        pf::WhenNoModalLoop(m_shellServer.get(), [this] { RunShellCommands(); });
        return;
    }
    m_bRunningShellCommands = true;
    // Commands arriving meanwhile are picked up by this loop; without a live main window the queue
    // stays as it is.
    while (!m_shellCommands.empty() && m_pMainWnd && m_pMainWnd->GetSafeHwnd()) {
        const CString command = m_shellCommands.front();
        m_shellCommands.pop_front();
        OnDDECommand(command);
    }
    m_bRunningShellCommands = false;
}

void CWinApp::RegisterShellFileTypes(BOOL)
{
    if (!m_pDocTemplate) return;
    // Field 5 of the template string is the document type; without a template or that field
    // nothing is registered.
    const CString type = m_pDocTemplate->GetDocString(5);
    if (type.IsEmpty()) return;

    // The entries an earlier version kept in the profile, where no desktop reads them.
    const QString profile = QFile::decodeName(QByteArray::fromStdString(ProfilePath()));
    if (!profile.isEmpty() && QFile::exists(profile)) {
        QSettings settings(profile, QSettings::IniFormat);
        if (settings.childGroups().contains(QStringLiteral("Document Types"))) {
            settings.remove(QStringLiteral("Document Types"));
            settings.sync();
        }
    }

    pf::DesktopApplication application;
    application.name = m_pszExeName.str();
    application.title = m_pszAppName.str();
    application.program = ExecutablePath();
    // The icon comes from the template's resource id, so id 128 gives ":/icons/128.png".
    application.iconResource = ":/icons/" + std::to_string(m_pDocTemplate->GetResourceId()) + ".png";
    application.documentType = type.str();
    application.documentName = m_pDocTemplate->GetDocString(6).str();
    // The open command is added only after EnableShellOpen, with %f for the file the desktop
    // passes.
    if (m_bShellOpen) application.openCommand = ShellOpenCommand("%f").str();
    pf::RegisterDesktopApplication(pf::DataHome(), application);
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return LoadIconImage(id, 32, 32);
}

void CWinApp::OnFileNew()
{
    if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
    // A cancelled dialog opens nothing.
    if (dialog.DoModal() == IDOK && m_pDocTemplate) m_pDocTemplate->OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dialog(TRUE);
    dialog.DoModal();
}

int AfxWinMain(CWinApp& app, int argc, char** argv)
{
    // QApplication keeps a reference to argc, so the copy must outlive it, hence static.
    static int s_argc = argc;
    std::unique_ptr<QApplication> qt;
    // An existing Qt application instance is reused.
    if (!QCoreApplication::instance()) qt = std::make_unique<QApplication>(s_argc, argv);
    // The program ends when its main window is gone, after its teardown.
    QApplication::setQuitOnLastWindowClosed(false);
    SetMessageSink(pf::GuiMessageSink());
    app.SetCommandLine(std::vector<std::string>(argv, argv + argc));
    // A failed InitInstance destroys any main window it made and skips the loop.
    if (!app.InitInstance()) {
        if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd()) app.m_pMainWnd->DestroyWindow();
        return app.ExitInstance();
    }
    return app.Run();
}
