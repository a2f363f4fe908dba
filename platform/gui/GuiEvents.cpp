// The application-wide event filter: key pre-translation before any widget
// sees a key, and the modal generation of mouse presses.
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include "platform/gui/WidgetHost.h"

namespace pf {

namespace {

// Counts the modal loops opened so far; NoteModalOpened raises it by one, and each mouse press
// stores the value current when it arrived, so a caller can compare PressGeneration with
// ModalGeneration to tell a press made before a modal loop opened from one made after.
unsigned g_modalGeneration = 0;
// Updated only on key presses, so GetKeyStateOf sees a released Shift, Ctrl or Alt as still held
// until the next key press arrives.
Qt::KeyboardModifiers g_lastModifiers;

// What is kept per top-level widget: the generation at its last press, and whether the native
// window already recorded that press before the widget received it.
struct PressRecord {
    unsigned generation = 0;
    bool viaWindow = false;
};
// Keyed by top-level widget (widget->window()), so presses anywhere inside one window share a
// record.
QHash<const QWidget*, PressRecord> g_presses;

// Linear search of the application's top-level widgets for the one backed by `window`; null when
// no widget owns it.
QWidget* TopLevelOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window) return w;
    }
    return nullptr;
}

// Qt reports a shifted digit by the symbol it types on a US layout (Shift+1 comes as Key_Exclam),
// so this returns the digit itself ('1'); any other key gives 0, which VirtualKey passes on as no
// virtual key.
UINT ShiftedDigit(int key)
{
    switch (key) {
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    default:
        return 0;
    }
}

// Walks the pre-translation chain for a key press aimed at `target`; true swallows it.
bool PreTranslateKey(QWidget* target, QKeyEvent* event)
{
    // Keys aimed at a widget with no owning CWnd go to Qt untouched.
    CWnd* start = OwnerOf(target);
    if (!start) return false;
    const UINT vk = VirtualKey(event);
    const QString text = event->text();
    // A single printable character (not a control code below 0x20, not DEL) typed without Ctrl or
    // Alt: Shift+A with text "A" counts, while Ctrl+A, whose text is the control code 0x01, does
    // not.
    const bool typesText = text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // With neither a virtual key nor typed text there is nothing to offer the chain.
    if (vk == 0 && !typesText) return false;
    MSG msg;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    // The repeat count is always 1, and bit 30 (key already down) is set only for auto-repeat; for
    // example, a held key gives 0x40000001.
    msg.lParam = event->isAutoRepeat() ? (1 | (1 << 30)) : 1;
    // QChar::toLatin1 yields 0 for characters outside Latin-1, so those travel with no text.
    msg.text = typesText ? static_cast<unsigned char>(text.at(0).toLatin1()) : 0;

    // Offers the message to the target's CWnd, then to each parent in turn, stopping after the
    // top-level window or at a CWnd with no widget; the first handler that returns true swallows
    // the key.
    for (CWnd* w = start; w;) {
        QWidget* widget = w->GetWidget();
        if (!widget) break;
        const bool isTop = widget->isWindow();
        if (WndAccess::PreTranslate(w, &msg)) return true;
        if (isTop) break;
        w = w->GetParent();
    }
    // Keys of another top-level window get the main window's accelerators
    // as a last chance, unless a modal loop runs.
    CWnd* main = AfxGetMainWnd();
    CWnd* top = start->GetTopLevelParent();
    // The main window must be a different, created window, and no Qt modal widget may be active.
    if (main && top != main && main->GetSafeHwnd() && !QApplication::activeModalWidget() &&
        WndAccess::PreTranslate(main, &msg))
        return true;
    // Tab never walks Qt's own focus chain in a wrapped window.
    return event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
}

// Installed on the application object, so it sees every event before its receiver; it returns true
// only for a key that PreTranslateKey swallows.
class GuiEventFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (object->isWindowType()) {
                // The press reaches its window before any focus change it causes.
                if (QWidget* top = TopLevelOf(static_cast<QWindow*>(object)))
                    g_presses[top] = {g_modalGeneration, true};
            } else if (auto* widget = qobject_cast<QWidget*>(object)) {
                // If the native window already recorded this press, the generation stored then is
                // kept, because a modal loop opened by the focus change in between must not make
                // the press look newer; clearing the flag lets the next press that reaches only a
                // widget record afresh.
                PressRecord& r = g_presses[widget->window()];
                if (!r.viaWindow) r.generation = g_modalGeneration;
                r.viaWindow = false;
            }
            return false;
        case QEvent::WindowActivate:
            if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
                NoteWindowActivating(widget);
            return false;
        case QEvent::FocusIn:
            if (auto* widget = qobject_cast<QWidget*>(object)) NoteFocusIn(widget);
            return false;
        case QEvent::KeyPress: {
            // Recorded for every key-press delivery, including those the check below passes over.
            g_lastModifiers = static_cast<QKeyEvent*>(event)->modifiers();
            auto* widget = qobject_cast<QWidget*>(object);
            if (!widget) return false;
            // Only the first delivery of a key: to the focus widget, or to the
            // active window when nothing has the focus.
            QWidget* focus = QApplication::focusWidget();
            // Without this check, a key that a child ignores and Qt hands on to its parent would
            // be pre-translated once more at each ancestor.
            if (focus ? widget != focus : !widget->isWindow()) return false;
            return PreTranslateKey(widget, static_cast<QKeyEvent*>(event));
        }
        default:
            return false;
        }
    }
};

} // namespace

// Maps a Qt key event to a Windows virtual-key code, or 0 when there is none.
UINT VirtualKey(const QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Qt key codes for A–Z and 0–9 equal their ASCII values, which are also their virtual keys.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
    // Keypad 7, for example, gives VK_NUMPAD0 + 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : static_cast<UINT>(key);
    // F5, for example, gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    // Checked before the main switch, so keypad '+' gives VK_ADD instead of VK_OEM_PLUS.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    // Both characters of a key share its code: Shift+; arrives as Key_Colon and still gives
    // VK_OEM_1.
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return VK_LWIN;
    case Qt::Key_Super_R:
        return VK_RWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    default:
        return ShiftedDigit(key);
    }
}

unsigned ModalGeneration()
{
    return g_modalGeneration;
}

void NoteModalOpened()
{
    ++g_modalGeneration;
}

unsigned PressGeneration(const QWidget* widget)
{
    // A window that was never pressed yields a default record with generation 0.
    return g_presses.value(widget->window()).generation;
}

// Installs the filter at most once per application object; the QPointer turns null when that
// application is destroyed, so a later application gets a new filter. Parenting the filter to the
// application deletes the filter together with it.
void EnsureGuiSetup()
{
    static QPointer<QObject> installedOn;
    static GuiEventFilter* filter = nullptr;
    if (installedOn == QCoreApplication::instance()) return;
    filter = new GuiEventFilter;
    QCoreApplication::instance()->installEventFilter(filter);
    installedOn = QCoreApplication::instance();
    filter->setParent(QCoreApplication::instance());
    // Controls without a font of their own use 8-point MS Sans Serif.
    QApplication::setFont(MakeFont("MS Sans Serif", 80));
}

short GetKeyStateOf(int vk)
{
    Qt::KeyboardModifier modifier;
    switch (vk) {
    case VK_SHIFT:
        modifier = Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        modifier = Qt::ControlModifier;
        break;
    case VK_MENU:
        modifier = Qt::AltModifier;
        break;
    default:
        return 0;
    }
    // The high bit marks a key as down, as with the Win32 key state; keys other than Shift, Ctrl
    // and Alt always read 0.
    return (g_lastModifiers & modifier) ? static_cast<short>(0x8000) : 0;
}

} // namespace pf
