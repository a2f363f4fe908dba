/*
 * Implements the window layer on Qt widgets. Each CWnd owns one host widget, whose events come
 * back through DispatchHostEvent to CWnd::HostEvent; HostEvent turns them into messages sent
 * through WindowProc, OnWndMsg and the message maps, with DefWindowProc as the fallback. Painting
 * goes into a kept per-window image: HostPaint sends WM_PAINT only when Invalidate has marked a
 * paint pending, then copies the image to the widget. A shared alive flag lets code running inside
 * a handler tell whether its window was deleted, and a widget still inside one of its events is
 * deleted later. A global count of window-tree changes tells GetDlgItem when to rebuild its
 * per-window table.
 */
#include "platform/gui/Wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gui/Controls.h"
#include "platform/gui/GdiPrivate.h"
#include "platform/gui/Timers.h"
#include "platform/gui/WidgetHost.h"

// ---- message maps -----------------------------------------------------------

const MessageEntry* MessageMapBase::Find(UINT message, UINT code, UINT id) const
{
    // The own map is searched before its base maps, so a derived class's entry for a message
    // shadows the base's, and the first match in the nearest map wins.
    for (const MessageMapBase* map = this; map; map = map->m_base) {
        for (const MessageEntry& e : map->m_entries) {
            if (e.message != message) continue;
            // Only WM_COMMAND entries are matched on code and id range; for any other message the
            // first entry with that number is taken. Example: a command entry for code 0 and ids
            // 100 to 105 matches id 103, but not id 106 and not code 1.
            if (message == WM_COMMAND && (e.code != code || id < e.firstId || id > e.lastId)) continue;
            return &e;
        }
    }
    return nullptr;
}

bool MessageMapBase::HasCommand(UINT id) const
{
    // Asks only for code 0, the code OnCommand gives menu and accelerator commands, so a handler
    // registered only for another code does not count.
    return Find(WM_COMMAND, 0, id) != nullptr;
}

// ---- command targets ----------------------------------------------------------

CCmdTarget::~CCmdTarget() = default;

const MessageMapBase* CCmdTarget::GetMessageMap() const
{
    // This map has no entries and no base, so Find on it returns null and OnCmdMsg reports the
    // command as unhandled.
    static const MessageMapBase empty(nullptr);
    return &empty;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code, LPARAM lParam)
{
    const MessageEntry* e = GetMessageMap()->Find(WM_COMMAND, code, id);
    if (!e) return FALSE;
    // The handler gets the id and code packed back into one wParam, as the command carried them.
    e->call(this, MAKEWPARAM(id, code), lParam);
    return TRUE;
}

BOOL CCmdTarget::HasCommandHandler(UINT id) const
{
    return GetMessageMap()->HasCommand(id);
}

// ---- the Qt side ----------------------------------------------------------------

namespace pf {

// Starts above the count a new window has seen (0).
unsigned long g_windowTreeChanges = 1;

// Every change that can alter a window's children or their ids bumps the count; GetDlgItem
// compares it with the value it last saw and rebuilds its table when they differ.
void NoteWindowTreeChanged()
{
    ++g_windowTreeChanges;
}

namespace {

// Widgets currently inside DispatchHostEvent or NotifyDuringEvent, innermost last; IsInEvent
// searches it so that a window destroyed from within its own event defers deleting its widget.
std::vector<const QWidget*> g_inEvent;

// While above 0, focus events reach the widgets' own handling only: a focus
// the layer puts back where it was is no focus change to the windows.
int g_quietFocus = 0;
// A disabled widget shown as enabled to Qt's activation of its window, so
// that it gets the focus back; disabled again as soon as it has it.
QPointer<QWidget> g_lifted;

// Whether Qt's rule disables `widget`: disabled itself, or inside a disabled parent.
bool DisabledByItsState(const QWidget* widget)
{
    // A top-level window inherits no disabled state from a parent.
    const QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
    return widget->testAttribute(Qt::WA_ForceDisabled) || (parent && !parent->isEnabled());
}

void LowerLifted()
{
    // g_lifted is cleared before the widget gets its state back from its own flag and its parent,
    // rather than being forced to disabled.
    if (QWidget* widget = g_lifted) {
        g_lifted = nullptr;
        widget->setAttribute(Qt::WA_Disabled, DisabledByItsState(widget));
    }
}

// A message queued with PostMessage.
class PostedMessage : public QEvent {
public:
    static QEvent::Type Kind()
    {
        // Registered once and kept in a function static, so every posted message carries the same
        // event type and HostEvent can recognise it.
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    PostedMessage(UINT m, WPARAM w, LPARAM l) : QEvent(Kind()), msg(m), wParam(w), lParam(l) {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Every wrapped window in and below `widget`, parents before children.
void CollectTree(QWidget* widget, std::vector<CWnd*>& out)
{
    // A window is pushed before its children are visited, which DestroyWindow relies on to send
    // WM_DESTROY parents first and PostNcDestroy children first; widgets without an owner are
    // skipped, but their children are still visited.
    if (auto* host = dynamic_cast<WidgetHostBase*>(widget); host && host->owner) out.push_back(host->owner);
    for (QObject* child : widget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) CollectTree(w, out);
    }
}

} // namespace

bool DispatchHostEvent(WidgetHostBase* host, QWidget* widget, QEvent* event)
{
    bool toWindow = host->owner != nullptr;
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        // A child added, removed, reparented or restacked can change what GetDlgItem should find.
        NoteWindowTreeChanged();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
        // The counter is raised by DisableKeepingFocus while it puts the focus back, so those
        // focus events reach Qt's own handling only.
        if (g_quietFocus > 0) toWindow = false;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A disabled window may hold the focus; it takes no keys (they go on
        // to its parent, after the pre-translation has seen them).
        if (!widget->isEnabled()) toWindow = false;
        break;
    default:
        break;
    }
    // The widget stays on the stack during both the window's handling and Qt's own, so a handler
    // that destroys the window finds the widget in use and its deletion is deferred.
    g_inEvent.push_back(widget);
    // The window sees the event first; Qt's handling runs only when the window declines it or was
    // kept out above.
    bool done = toWindow && WndAccess::HostEvent(host->owner, event);
    if (!done) done = host->NativeEvent(event);
    g_inEvent.pop_back();
    return done;
}

void DispatchHostPaint(WidgetHostBase* host, QPaintEvent* event)
{
    // A widget whose window is gone paints as its Qt class would.
    if (host->owner)
        WndAccess::HostPaint(host->owner, event);
    else
        host->NativePaint(event);
}

void ReleaseOwner(WidgetHostBase* host)
{
    NoteWindowTreeChanged();
    // Clearing the window's pointers keeps the CWnd from touching a widget that Qt is deleting
    // along with its parent.
    if (host->owner) WndAccess::Release(host->owner);
    host->owner = nullptr;
}

QWidget* FocusWithin(QWidget* widget)
{
    // An inactive window's focus is the control it gives the focus to when
    // it is activated again (the window manager may activate it late).
    QWidget* focus = QApplication::focusWidget();
    // When the application's focus is in another top-level window, or nowhere, the focus widget
    // this widget's window remembers is used.
    if (!focus || focus->window() != widget->window()) focus = widget->window()->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus)) ? focus : nullptr;
}

bool KeepsFocusWhileDisabled(const QWidget* widget)
{
    return !widget->isEnabled() && widget->isVisible() && widget->window()->focusWidget() == widget;
}

void FocusEvenIfDisabled(QWidget* widget, Qt::FocusReason reason)
{
    if (widget->isEnabled()) {
        widget->setFocus(reason);
        return;
    }
    // Qt gives no focus to a disabled widget: it is enabled for the moment.
    widget->setAttribute(Qt::WA_Disabled, false);
    widget->setFocus(reason);
    // Puts back the state Qt's own rule gives (its own flag or a disabled parent), so the widget
    // is disabled again right after taking the focus.
    widget->setAttribute(Qt::WA_Disabled, DisabledByItsState(widget));
}

void DisableKeepingFocus(QWidget* widget)
{
    // A widget lifted for an activation first gets its real state back, so the isEnabled test
    // below sees it as it is.
    if (widget == g_lifted) LowerLifted();
    QWidget* top = widget->window();
    QPointer<QWidget> inner = top->focusWidget();
    // No focus needs restoring when nothing in the window has it, when the widget itself has it,
    // when it lies outside the widget, or when the widget was already disabled.
    if (!inner || inner == widget || !widget->isAncestorOf(inner) || !widget->isEnabled()) {
        // The widget itself keeps it (its host declines to pass it on).
        widget->setEnabled(false);
        return;
    }
    // Qt clears the focus of a control inside a disabled window: it is put
    // back, and the windows hear of neither change.
    ++g_quietFocus;
    widget->setEnabled(false);
    // inner is a QPointer, so a control deleted while the widget was being disabled reads as null
    // and is left alone.
    if (inner && top->focusWidget() != inner) FocusEvenIfDisabled(inner, Qt::OtherFocusReason);
    --g_quietFocus;
}

void NoteWindowActivating(QWidget* window)
{
    QWidget* focus = window->focusWidget();
    // Only a focus widget that is disabled and visible needs lifting; otherwise Qt's activation
    // gives it the focus unaided.
    if (!focus || focus->isEnabled() || !focus->isVisible()) return;
    // At most one widget is lifted at a time; an earlier one is lowered first.
    LowerLifted();
    focus->setAttribute(Qt::WA_Disabled, false);
    g_lifted = focus;
    // Should the activation not focus it after all, it is disabled again
    // before anything else happens.
    QTimer::singleShot(0, focus, [] { LowerLifted(); });
}

void NoteFocusIn(QWidget* widget)
{
    // Once the lifted widget has the focus, it is disabled again at once.
    if (widget == g_lifted) LowerLifted();
}

void NotifyDuringEvent(const QWidget* widget, const std::function<void()>& notify)
{
    g_inEvent.push_back(widget);
    notify();
    g_inEvent.pop_back();
}

bool IsInEvent(const QWidget* widget)
{
    // Matches the widget itself or any widget inside it, so destroying a parent while one of its
    // controls handles an event also defers the deletion.
    return std::any_of(g_inEvent.begin(), g_inEvent.end(),
                       [widget](const QWidget* w) { return w == widget || widget->isAncestorOf(w); });
}

QString ToQt(const CString& text)
{
    // The length is passed along, so zero bytes inside the text cross too; FromQt turns the result
    // back into the same bytes.
    return QString::fromLatin1(text.GetString(), text.GetLength());
}

QString ToQt(const char* text)
{
    // A null pointer gives an empty string.
    return QString::fromLatin1(text ? text : "");
}

CString FromQt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return CString(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

CWnd* OwnerOf(const QObject* object)
{
    // The nearest ancestor with a live owner wins; the walk stops at a top-level window, so a
    // dialog's widgets are never credited to the window the dialog belongs to.
    for (; object; object = object->parent()) {
        if (auto* host = dynamic_cast<const WidgetHostBase*>(object); host && host->owner) return host->owner;
        if (auto* w = qobject_cast<const QWidget*>(object); w && w->isWindow()) return nullptr;
    }
    return nullptr;
}

void ProgrammingError(const char* what, UINT id)
{
    // Flushed before abort, so the message is out before the process ends.
    std::fprintf(stderr, "Programming error: %s (%u)\n", what, id);
    std::fflush(stderr);
    std::abort();
}

} // namespace pf

// ---- CWnd ------------------------------------------------------------------------

CWnd::CWnd() : m_alive(std::make_shared<bool>(true)) {}

CWnd::~CWnd()
{
    *m_alive = false;
    pf::ForgetMainWnd(this);
    pf::NoteWindowTreeChanged();
    if (m_pWidget) {
        // The object goes before its window: the window goes with it, silently.
        pf::TimerService::Instance().KillAll(this);
        if (!m_pWidget->isHidden()) RepaintParentUnder();
        QWidget* widget = m_pWidget;
        // The host's owner is cleared before the widget is deleted, so the host's destructor does
        // not reach back into this object through ReleaseOwner.
        m_pHost->owner = nullptr;
        m_pWidget = nullptr;
        m_pHost = nullptr;
        if (pf::IsInEvent(widget))
            widget->deleteLater();
        else
            delete widget;
    }
}

BOOL CWnd::Attach(pf::WidgetHostBase* host, QWidget* widget, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    pf::EnsureGuiSetup();
    // A window that already has a widget aborts the program rather than having it replaced.
    if (m_pWidget) pf::ProgrammingError("window created twice", id);
    host->owner = this;
    m_pHost = host;
    m_pWidget = widget;
    m_nID = id;
    m_dwStyle = style;
    // A parent without a widget leaves the new widget top-level.
    if (parent && parent->m_pWidget) widget->setParent(parent->m_pWidget);
    pf::NoteWindowTreeChanged();
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (style & WS_DISABLED) widget->setEnabled(false);

    CREATESTRUCT cs;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = style;
    cs.lpszName = m_strText;
    // A WM_CREATE handler returning -1 cancels creation: the window is destroyed and Attach
    // returns FALSE.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // The widget is checked again because a WM_CREATE handler may have destroyed the window.
    if (m_pWidget && (style & WS_VISIBLE)) {
        m_pWidget->show();
        RepaintParentUnder();
    } else if (m_pWidget && !m_pWidget->isWindow()) {
        m_pWidget->hide(); // a child without WS_VISIBLE stays hidden when its parent shows
    }
    return m_pWidget != nullptr;
}

BOOL CWnd::Create(const char* windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    auto* widget = new pf::HostWidget<QWidget>();
    // Mouse tracking lets HostEvent see moves with no button held and send them as WM_MOUSEMOVE.
    widget->setMouseTracking(true);
    m_strText = windowName ? windowName : "";
    return Attach(widget, widget, style, rect, parent, id);
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    return pf::OwnerOf(widget);
}

CWnd* CWnd::GetParent() const
{
    if (!m_pWidget) return nullptr;
    // A widget with no parent widget gives null.
    return pf::OwnerOf(m_pWidget->parentWidget());
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_pWidget) return nullptr;
    // window() is the widget itself when it is top-level, so a top-level window returns itself.
    return pf::OwnerOf(m_pWidget->window());
}

CWnd* CWnd::GetDlgItem(UINT id) const
{
    if (!m_pWidget) return nullptr;
    // A page exchanges hundreds of controls by number with a window of
    // hundreds of children: the children are looked over once per change
    // of the window tree, not once per number.
    if (m_nChildrenSeen != pf::g_windowTreeChanges) {
        m_childById.clear();
        for (QObject* child : m_pWidget->children()) {
            auto* host = dynamic_cast<pf::WidgetHostBase*>(child);
            // Only direct children that are not top-level windows are indexed; a control inside
            // another child is found by GetDescendantWindow instead.
            if (host && host->owner && !static_cast<QWidget*>(child)->isWindow())
                m_childById.emplace(host->owner->m_nID, host->owner); // the first one with the number
        }
        m_nChildrenSeen = pf::g_windowTreeChanges;
    }
    const auto found = m_childById.find(id);
    return found == m_childById.end() ? nullptr : found->second;
}

void CWnd::SetDlgCtrlID(UINT id)
{
    m_nID = id;
    // Ids key the GetDlgItem tables, so changing one counts as a tree change.
    pf::NoteWindowTreeChanged();
}

CWnd* CWnd::GetDescendantWindow(UINT id) const
{
    if (!m_pWidget) return nullptr;
    // Direct children are tried first, then each child's subtree in widget order; the first match
    // is returned.
    if (CWnd* direct = GetDlgItem(id)) return direct;
    for (QObject* child : m_pWidget->children()) {
        auto* host = dynamic_cast<pf::WidgetHostBase*>(child);
        if (!host || !host->owner || static_cast<QWidget*>(child)->isWindow()) continue;
        if (CWnd* found = host->owner->GetDescendantWindow(id)) return found;
    }
    return nullptr;
}

void CWnd::RepaintParentUnder()
{
    if (!m_pWidget || m_pWidget->isWindow()) return;
    // The parent is erased and repainted, since hiding, moving or removing a child uncovers part
    // of it.
    if (CWnd* parent = GetParent()) parent->Invalidate(TRUE);
}

BOOL CWnd::ShowWindow(int command)
{
    if (!m_pWidget) return FALSE;
    const BOOL wasVisible = m_pWidget->isVisible();
    // isVisible also depends on the ancestors, while isHidden is the widget's own flag: the return
    // value reports the visibility before the call, and the repaint below follows the own flag.
    const bool wasHidden = m_pWidget->isHidden();
    if (command == SW_HIDE) {
        // The focus goes back to the parent rather than on to another control.
        if (pf::FocusWithin(m_pWidget) && m_pWidget->parentWidget())
            pf::FocusEvenIfDisabled(m_pWidget->parentWidget(), Qt::OtherFocusReason);
        m_pWidget->hide();
        m_dwStyle &= ~WS_VISIBLE;
    } else {
        m_pWidget->show();
        m_dwStyle |= WS_VISIBLE;
    }
    // The widget is checked again because hiding can run handlers; the parent is repainted only
    // when the own hidden flag actually changed.
    if (m_pWidget && m_pWidget->isHidden() != wasHidden) RepaintParentUnder();
    return wasVisible;
}

namespace {

// A window of fixed size (a dialog) takes a new size set by code as its fixed size.
// The size of a top-level window includes its frame, as its window rectangle does.
void ResizeWidget(QWidget* widget, int width, int height)
{
    if (widget->isWindow()) {
        const QRect frame = widget->frameGeometry();
        const QRect inside = widget->geometry();
        // Example: with a frame geometry of 820x630 around a geometry of 800x600, a request of
        // 820x630 sets the inside to 800x600; the result never goes below 0.
        width = std::max(0, width - (frame.width() - inside.width()));
        height = std::max(0, height - (frame.height() - inside.height()));
    }
    // Equal minimum and maximum sizes mark a fixed-size window; resize alone would stay clamped to
    // those limits, so the limits themselves are moved.
    if (widget->minimumSize() == widget->maximumSize())
        widget->setFixedSize(width, height);
    else
        widget->resize(width, height);
}

} // namespace

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    if (!m_pWidget) return;
    if (m_pWidget->isWindow()) {
        m_pWidget->move(x, y);
        ResizeWidget(m_pWidget, width, height);
    } else {
        const QRect before = m_pWidget->geometry();
        m_pWidget->setGeometry(x, y, width, PlacedHeight(height));
        ChildPlaced(before);
    }
}

void CWnd::ChildPlaced(const QRect& before)
{
    // Nothing happens for a hidden widget or a geometry that did not change.
    if (!m_pWidget || m_pWidget->geometry() == before || m_pWidget->isHidden()) return;
    // Its own painting lines up with the parent (pattern brushes) and
    // fills its new size; the parent shows again where it was.
    Invalidate(TRUE);
    RepaintParentUnder();
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_pWidget) return FALSE;
    const QRect before = m_pWidget->geometry();
    // x and y are not read under SWP_NOMOVE, cx and cy not under SWP_NOSIZE.
    if (!(flags & SWP_NOMOVE)) m_pWidget->move(x, y);
    if (!(flags & SWP_NOSIZE)) ResizeWidget(m_pWidget, cx, m_pWidget->isWindow() ? cy : PlacedHeight(cy));
    if (!m_pWidget->isWindow()) ChildPlaced(before);
    if (!(flags & SWP_NOZORDER)) {
        // The window is put above its siblings whatever the insert-after window is.
        m_pWidget->raise();
        pf::NoteWindowTreeChanged();
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
    // With both show and hide flags the window is shown and then hidden, so it ends up hidden.
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_pWidget) return FALSE;
    const BOOL wasDisabled = !m_pWidget->isEnabled();
    if (enable) {
        m_pWidget->setEnabled(true);
        m_dwStyle &= ~WS_DISABLED;
    } else {
        // The focus stays on the window, or on the control inside it that has it, instead of
        // moving on.
        pf::DisableKeepingFocus(m_pWidget);
        m_dwStyle |= WS_DISABLED;
    }
    // A window drawn by the layer shows its state (a label's grey text).
    if (wasDisabled == m_pWidget->isEnabled()) Invalidate(TRUE);
    return wasDisabled;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible();
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget && m_pWidget->isEnabled();
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_pWidget) return;
    QRect area;
    CWnd* owner = alternateOwner ? alternateOwner : GetParent();
    // The owner's area is used only while the owner is visible, otherwise the primary screen's;
    // with neither, the area is empty at 0,0 and the window is centred on that point.
    if (owner && owner->m_pWidget && owner->m_pWidget->isVisible())
        area = QRect(owner->m_pWidget->mapToGlobal(QPoint(0, 0)), owner->m_pWidget->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    const QSize size = m_pWidget->size();
    // Example: an area of 1024x768 at 0,0 and a window of 400x300 put the window at 312,234.
    m_pWidget->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_pWidget) return FALSE;
    QWidget* widget = m_pWidget;
    std::vector<CWnd*> tree;
    // The tree is fixed before any message is sent, so a window a WM_DESTROY handler creates is
    // not part of this destruction.
    pf::CollectTree(widget, tree);

    // The focus goes back to the parent when it was inside the tree.
    if (QWidget* focus = pf::FocusWithin(widget)) {
        if (QWidget* parent = widget->parentWidget(); parent && !widget->isWindow())
            pf::FocusEvenIfDisabled(parent, Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
    if (!widget->isHidden()) RepaintParentUnder();
    widget->hide();

    // The alive flags are copied first because a handler may delete any window of the tree; every
    // later step skips a window whose flag has gone false.
    std::vector<std::shared_ptr<bool>> alive;
    for (CWnd* w : tree)
        alive.push_back(w->m_alive);
    for (size_t i = 0; i < tree.size(); ++i) {
        // Parents hear WM_DESTROY before their children; the widget is checked since an earlier
        // handler may already have destroyed that window.
        if (*alive[i] && tree[i]->m_pWidget) tree[i]->SendMessage(WM_DESTROY);
    }
    for (size_t i = 0; i < tree.size(); ++i) {
        if (!*alive[i]) continue;
        pf::TimerService::Instance().KillAll(tree[i]);
        tree[i]->DetachWidget();
    }
    // Children first; the widgets still exist (a closing prompt may run here).
    for (size_t i = tree.size(); i-- > 0;) {
        // The backward walk runs PostNcDestroy children first.
        if (*alive[i]) tree[i]->PostNcDestroy();
    }
    // The widget is deleted later when it is still inside an event, as in the destructor.
    if (pf::IsInEvent(widget))
        widget->deleteLater();
    else
        delete widget;
    return TRUE;
}

void CWnd::DetachWidget()
{
    pf::NoteWindowTreeChanged();
    // The host no longer names this window, so its events reach only Qt's own handling.
    if (m_pHost) m_pHost->owner = nullptr;
    m_pHost = nullptr;
    m_pWidget = nullptr;
}

void CWnd::WriteText(const CString& text)
{
    // Compared before storing, so setting the same text again leaves a child unpainted.
    const bool changed = text != m_strText;
    m_strText = text;
    if (m_pWidget && m_pWidget->isWindow()) m_pWidget->setWindowTitle(pf::ToQt(text));
    // A child paints its new text (the same text leaves it as it is); a
    // top-level window's text is its caption, which the window manager draws.
    if (changed && m_pWidget && !m_pWidget->isWindow()) Invalidate(TRUE);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    m_pFont = font;
    auto* data = font ? static_cast<FontData*>(font->GetSafeHandle()) : nullptr;
    // The font's handle must be live before its font is read; a null or dead font only records the
    // pointer.
    if (m_pWidget && data && pf::IsLiveHandle(data)) m_pWidget->setFont(data->font);
    if (redraw) Invalidate();
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // Only the chosen slot is replaced, and its previous handle is returned.
    HICON previous = std::exchange(bigIcon ? m_hIconBig : m_hIconSmall, icon);
    if (m_pWidget && m_pWidget->isWindow()) {
        QIcon shown;
        // Both icons go into one QIcon; null or dead handles are skipped, so clearing both leaves
        // the window with an empty icon.
        for (HICON each : {m_hIconBig, m_hIconSmall}) {
            if (pf::IsLiveHandle(each)) shown.addPixmap(QPixmap::fromImage(each->image));
        }
        m_pWidget->setWindowIcon(shown);
    }
    return previous;
}

// ---- drawing --------------------------------------------------------------------

QImage* CWnd::Surface()
{
    if (!m_pWidget) return nullptr;
    // A widget of zero size still gets a 1x1 image.
    const QSize size = m_pWidget->size().expandedTo(QSize(1, 1));
    // A new size discards the old drawing and marks both paint and erase pending, so the next
    // paint redraws the whole window.
    if (!m_pSurface || m_pSurface->size() != size) {
        m_pSurface = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
        m_pSurface->fill(Qt::transparent);
        m_bPaintPending = true;
        m_bErasePending = true;
    }
    return m_pSurface.get();
}

void CWnd::PaintWhole(const std::function<void(CDC&)>& draw)
{
    std::shared_ptr<bool> alive = m_alive;
    m_bInPaint = true;
    // Cleared before drawing, so nothing of the previous paint remains.
    if (QImage* surface = Surface()) surface->fill(Qt::transparent);
    {
        // The DC lives in its own scope and is destroyed before the alive check and the copy to
        // the widget.
        std::unique_ptr<CDC> dc = pf::MakeWindowDC(this);
        draw(*dc);
    }
    // When draw destroyed the window, nothing of it is touched, m_bInPaint included.
    if (!*alive) return;
    m_bInPaint = false;
    m_bPaintPending = false;
    if (QImage* surface = Surface()) {
        QPainter painter(m_pWidget);
        painter.drawImage(0, 0, *surface);
    }
}

void CWnd::SurfaceDrawn()
{
    // Drawn outside the paint: show it. Inside the paint the blit follows anyway.
    if (m_pWidget && !m_bInPaint) m_pWidget->update();
}

void CWnd::BeginPaint(CDC* dc)
{
    m_bPaintPending = false;
    // The erase runs at most once per pending erase, before the paint handler draws.
    if (m_bErasePending) {
        m_bErasePending = false;
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    }
}

CDC* CWnd::GetDC()
{
    if (!m_pWidget) return nullptr;
    // Each call adds a DC the window keeps until ReleaseDC, so several may be open at once.
    m_dcs.push_back(pf::MakeWindowDC(this));
    return m_dcs.back().get();
}

int CWnd::ReleaseDC(CDC* dc)
{
    // Returns 1 when the DC was found and dropped, 0 for one that is not this window's or was
    // already released.
    for (auto it = m_dcs.begin(); it != m_dcs.end(); ++it) {
        if (it->get() == dc) {
            m_dcs.erase(it);
            return 1;
        }
    }
    return 0;
}

HBRUSH CWnd::SetClassBackground(HBRUSH brush)
{
    return std::exchange(m_hClassBrush, brush);
}

CWnd* CWnd::SetFocus()
{
    // The previous focus window is returned even when this window has no widget.
    CWnd* previous = GetFocus();
    if (!m_pWidget) return previous;
    QWidget* top = m_pWidget->window();
    // An inactive visible top-level window is activated first, so the focus set below is the
    // application's, not only remembered.
    if (!top->isActiveWindow() && top->isVisible()) top->activateWindow();
    m_pWidget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus()
{
    return pf::OwnerOf(QApplication::focusWidget());
}

void CWnd::GetClientRect(CRect* rect) const
{
    if (!m_pWidget) {
        *rect = CRect();
        return;
    }
    *rect = CRect(0, 0, m_pWidget->width(), std::max(0, m_pWidget->height() - NonClientTop()));
}

void CWnd::GetWindowRect(CRect* rect) const
{
    if (!m_pWidget) {
        *rect = CRect();
        return;
    }
    // A top-level window's rectangle includes the window manager's frame; a child's is its own
    // size at its screen position.
    const QRect frame = m_pWidget->isWindow() ? m_pWidget->frameGeometry()
                                              : QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
    *rect = CRect(frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height());
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (!m_pWidget) return;
    // Client coordinates start NonClientTop() pixels below the widget's top, so that amount is
    // added going to the screen and subtracted coming back.
    const QPoint p = m_pWidget->mapToGlobal(QPoint(point->x, point->y + NonClientTop()));
    *point = CPoint(p.x(), p.y());
}

void CWnd::ClientToScreen(CRect* rect) const
{
    CPoint tl(rect->left, rect->top);
    ClientToScreen(&tl);
    // Only the top-left corner is mapped; the rectangle moves by the same offset and keeps its
    // size.
    rect->OffsetRect(tl.x - rect->left, tl.y - rect->top);
}

void CWnd::ScreenToClient(CPoint* point) const
{
    if (!m_pWidget) return;
    const QPoint p = m_pWidget->mapFromGlobal(QPoint(point->x, point->y));
    *point = CPoint(p.x(), p.y() - NonClientTop());
}

void CWnd::ScreenToClient(CRect* rect) const
{
    CPoint tl(rect->left, rect->top);
    ScreenToClient(&tl);
    rect->OffsetRect(tl.x - rect->left, tl.y - rect->top);
}

void CWnd::Invalidate(BOOL erase)
{
    // The flags are set even without a widget; with one, update schedules a paint event that
    // HostPaint turns into WM_PAINT.
    m_bPaintPending = true;
    if (erase) m_bErasePending = true;
    if (m_pWidget) m_pWidget->update();
}

void CWnd::UpdateWindow()
{
    // repaint paints at once, unlike the deferred update Invalidate uses.
    if (m_pWidget && m_pWidget->isVisible()) m_pWidget->repaint();
}

void CWnd::SetDlgItemText(UINT id, const CString& text)
{
    CWnd* item = GetDlgItem(id);
    // A missing control aborts the program rather than returning.
    if (!item) pf::ProgrammingError("no control for SetDlgItemText", id);
    item->SetWindowText(text);
}

CString CWnd::GetDlgItemText(UINT id) const
{
    CWnd* item = GetDlgItem(id);
    if (!item) pf::ProgrammingError("no control for GetDlgItemText", id);
    return item->GetWindowText();
}

void CWnd::CheckDlgButton(UINT id, UINT check)
{
    // An id naming a control that is not a button counts as missing and aborts as well.
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    if (!button) pf::ProgrammingError("no button for CheckDlgButton", id);
    button->SetCheck(static_cast<int>(check));
}

UINT CWnd::IsDlgButtonChecked(UINT id) const
{
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    if (!button) pf::ProgrammingError("no button for IsDlgButtonChecked", id);
    return static_cast<UINT>(button->GetCheck());
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    m_bAcceptFiles = accept;
    if (m_pWidget) m_pWidget->setAcceptDrops(accept);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    if (!drop) return 0;
    // Index 0xFFFFFFFF asks for the number of dropped files.
    if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
    // The buffer is emptied first, so every failure below leaves an empty string.
    if (buffer && size) buffer[0] = '\0';
    if (index >= drop->paths.size()) return 0;
    const std::string& path = drop->paths[index];
    // A null buffer asks for the length, terminator not counted.
    if (!buffer) return static_cast<UINT>(path.size());
    // The path must fit with its terminator: "abc" needs a size of 4, and a size of 3 returns 0.
    if (path.size() + 1 > size) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

CString DragQueryFileName(HDROP drop, UINT index)
{
    if (!drop || index >= drop->paths.size()) return CString();
    return CString(drop->paths[index]);
}

BOOL DragQueryPoint(HDROP drop, CPoint* point)
{
    if (!drop) return FALSE;
    *point = drop->point;
    return TRUE;
}

void DragFinish(HDROP) {}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Without a widget no handler runs and the result is 0.
    if (!m_pWidget) return 0;
    return WindowProc(msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!m_pWidget) return FALSE;
    // Queued to the widget; HostEvent's default branch later sends it as if by SendMessage.
    QCoreApplication::postEvent(m_pWidget, new pf::PostedMessage(msg, wParam, lParam));
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*)
{
    return pf::TimerService::Instance().Set(this, id, elapseMs);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return pf::TimerService::Instance().Kill(this, id);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

void CWnd::PostNcDestroy() {}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A handler may destroy and delete this window; nothing of it is touched afterwards then.
    std::shared_ptr<bool> alive = m_alive;
    // Each message pushes its own entry, so Default() inside a nested send reruns the innermost
    // one.
    m_current.push_back({msg, wParam, lParam});
    LRESULT result = 0;
    // DefWindowProc runs only when no handler took the message and the window still exists.
    if (!OnWndMsg(msg, wParam, lParam, &result) && *alive) result = DefWindowProc(msg, wParam, lParam);
    // Popped only while the window exists; once it is deleted, m_current is gone with it.
    if (*alive) m_current.pop_back();
    return result;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg == WM_COMMAND) {
        *result = 0;
        // Commands always go to OnCommand with a result of 0, never to the map lookup below.
        return OnCommand(wParam, lParam);
    }
    // Code and id are passed as 0 because only command entries are matched on them.
    const MessageEntry* e = GetMessageMap()->Find(msg, 0, 0);
    if (!e) return FALSE;
    *result = e->call(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // An accelerator's command (code 1, no control) is handled as a menu command.
    UINT code = HIWORD(wParam);
    // Example: wParam MAKEWPARAM(200, 1) with lParam 0 dispatches as OnCmdMsg(200, 0, 0); the same
    // code with a control's lParam stays 1.
    if (code == 1 && lParam == 0) code = 0;
    return OnCmdMsg(LOWORD(wParam), code, lParam);
}

LRESULT CWnd::Default()
{
    // Outside any message there is nothing to rerun, and the result is 0.
    if (m_current.empty()) return 0;
    const CurrentMessage m = m_current.back();
    return DefWindowProc(m.msg, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        // A paint DC is opened and closed with no drawing.
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        // The class brush fills the client area only when it is live, and 1 then reports the erase
        // done.
        if (!dc || !pf::IsLiveHandle(m_hClassBrush)) return 0;
        CRect client;
        GetClientRect(&client);
        dc->FillRect(client, m_hClassBrush);
        return 1;
    }
    case WM_CTLCOLOR: {
        // The platform's colours: window colours for edits and lists, the
        // face colour for everything else.
        auto* dc = reinterpret_cast<CDC*>(wParam);
        const UINT kind = reinterpret_cast<CtlColorArgs*>(lParam)->kind;
        const bool window = kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX;
        if (dc) {
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        return reinterpret_cast<LRESULT>(pf::SysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so 0xF061 also counts as SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
        return 0;
    case WM_CLOSE:
        // A close request ends, by default, in destroying the window.
        DestroyWindow();
        return 0;
    default:
        return 0;
    }
}

bool CWnd::HostEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // A window that appears paints afresh; a top-level one hears of it
        // (WM_SHOWWINDOW, wParam TRUE) before it is on the screen.
        Invalidate(TRUE);
        // Only top-level windows hear WM_SHOWWINDOW, and always with wParam TRUE.
        if (m_pWidget && m_pWidget->isWindow()) SendMessage(WM_SHOWWINDOW, TRUE, 0);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only drags that carry URLs are accepted, and only with DragAcceptFiles on.
        if (!m_bAcceptFiles || !drag->mimeData()->hasUrls()) return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!m_bAcceptFiles || !drop->mimeData()->hasUrls()) return false;
        DropList list;
        for (const QUrl& url : drop->mimeData()->urls()) {
            // Paths are the file system's bytes, whatever their encoding.
            if (url.isLocalFile()) list.paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
        const QPoint pos = drop->position().toPoint();
        // The drop point is given in client coordinates.
        list.point = CPoint(pos.x(), pos.y() - NonClientTop());
        drop->acceptProposedAction();
        // A drop of only non-local URLs is still accepted but sends nothing; the list lives only
        // for the duration of the send.
        if (!list.paths.empty()) SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
        return true;
    }
    case QEvent::Close:
        // A close request from the window manager becomes the system Close command.
        if (m_pWidget && m_pWidget->isWindow()) {
            // Ignoring the event keeps Qt from closing the window itself; the window decides
            // through its WM_SYSCOMMAND handling, which by default goes on to WM_CLOSE and
            // DestroyWindow.
            event->ignore();
            SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        return false;
    case QEvent::KeyPress:
        // A key-down reaches a plain window only when it has the focus itself.
        if (m_bControl || QApplication::focusWidget() != m_pWidget) return false;
        if (const UINT vk = pf::VirtualKey(static_cast<QKeyEvent*>(event))) {
            SendMessage(WM_KEYDOWN, vk, 1);
            return true;
        }
        return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (m_bControl) return false;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        // Only moves over this window itself (or over mouse-transparent children).
        if (m_pWidget->childAt(pos)) return false;
        UINT flags = 0;
        if (me->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
        if (me->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
        if (me->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
        if (me->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
        const UINT msg = event->type() == QEvent::MouseMove
                             ? WM_MOUSEMOVE
                             : (event->type() == QEvent::MouseButtonPress ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        // Presses and releases of other buttons send nothing, though a move still reports the
        // right button in its flags.
        if (msg != WM_MOUSEMOVE && me->button() != Qt::LeftButton) return false;
        // x goes in the low word and y in the high word: a point at 5,7 gives 0x00070005.
        SendMessage(msg, flags, MAKELPARAM(static_cast<unsigned>(pos.x()), static_cast<unsigned>(pos.y())));
        return true;
    }
    default:
        if (event->type() == pf::PostedMessage::Kind()) {
            auto* posted = static_cast<pf::PostedMessage*>(event);
            SendMessage(posted->msg, posted->wParam, posted->lParam);
            return true;
        }
        return false;
    }
}

void CWnd::HostPaint(QPaintEvent*)
{
    // A pending repaint runs into the kept surface, which is then shown.
    std::shared_ptr<bool> alive = m_alive;
    // While set, SurfaceDrawn skips its update, since the copy below follows anyway.
    m_bInPaint = true;
    // Called first so that a changed size marks a paint pending before the check.
    Surface();
    if (m_bPaintPending) {
        m_bPaintPending = false;
        SendMessage(WM_PAINT);
    }
    // When the WM_PAINT handler destroyed the window, nothing of it is touched.
    if (!*alive) return;
    m_bInPaint = false;
    if (QImage* surface = Surface()) {
        QPainter painter(m_pWidget);
        painter.drawImage(0, 0, *surface);
    }
}

// The default handlers run the base behaviour of the message being handled.
int CWnd::OnCreate(CREATESTRUCT*)
{
    // Default reruns DefWindowProc for the message being handled, so a WM_CREATE reaching here
    // returns 0 and creation goes on.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnPaint()
{
    // The default paint opens and closes a paint DC without drawing.
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    // The default erase returns 1 only when a live class brush filled the client area.
    return static_cast<BOOL>(Default());
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The default brush is the system colour brush DefWindowProc picks for the control kind.
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT*)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    // The default turns SC_CLOSE into WM_CLOSE and ignores any other command.
    Default();
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnClose()
{
    // The default destroys the window.
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
