/*
 * Runs every modal window through one nested loop and turns message box styles into Qt message
 * boxes. RunModal counts open loops in g_depth, hands a ModalEvent to the installed hook once the
 * window is up, and moves the focus off the owner's control before the loop and back after it.
 * When the outermost loop ends it queues the actions that WhenNoModalLoop kept in g_afterModal.
 * BoxSink builds a QMessageBox from the style bits, runs it through RunModal and maps the clicked
 * button back to an ID answer, and its close callback lets a hook answer by clicking a button.
 */
#include "platform/gui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/gui/App.h"
#include "platform/core/Messages.h"
#include "platform/gui/WidgetHost.h"

namespace pf {

namespace {

// Empty unless SetModalHook installed one; read again each time a hook timer fires.
ModalHook g_hook;
// Number of RunModal loops now nested: raised before exec and lowered after it returns, so it is 0
// only outside every modal.
int g_depth = 0;
// What waits for the outermost modal loop to end.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> g_afterModal;

// The caption of every message box: the program's title (string AFX_IDS_APP_TITLE when
// no application object tells its name).
CString MessageBoxCaption()
{
    // The application object's name wins whenever there is one.
    if (const CWinApp* app = AfxGetApp()) return app->m_pszAppName;
    return LoadStringResource(AFX_IDS_APP_TITLE);
}

// An unknown answer gives NoButton, for which box.button() finds no button and close falls back.
QMessageBox::StandardButton ButtonFor(int answer)
{
    switch (answer) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    default:
        return QMessageBox::NoButton;
    }
}

// 0 for any button without an ID answer; Show then uses its fallback answer instead.
int AnswerFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    default:
        return 0;
    }
}

class BoxSink : public MessageSink {
public:
    int Show(const CString& text, unsigned type, unsigned stringId) override
    {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton escape = QMessageBox::NoButton;
        // The low four bits of the style choose the buttons; any other button style gets a single
        // OK.
        switch (type & 0xF) {
        case MB_OKCANCEL:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            escape = QMessageBox::Cancel;
            break;
        case MB_YESNOCANCEL:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            escape = QMessageBox::Cancel;
            break;
        case MB_YESNO:
            // No escape: Esc and the close box do nothing, as the platform's Yes/No boxes.
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        default:
            buttons = QMessageBox::Ok;
            escape = QMessageBox::Ok;
            break;
        }
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The next four bits choose the icon; any other value shows none.
        switch (type & 0xF0) {
        case MB_ICONHAND:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONEXCLAMATION:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
        }
        // The owner is the active modal, else the active window, else the main frame's widget, so
        // a box opened from a dialog is owned by that dialog.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner) owner = QApplication::activeWindow();
        if (!owner && AfxGetMainWnd()) owner = AfxGetMainWnd()->GetWidget();
        QMessageBox box(icon, ToQt(MessageBoxCaption()), ToQt(text), buttons, owner);
        box.setEscapeButton(escape);
        // Yes is the default wherever it is offered, OK otherwise, so a Yes/No/Cancel box defaults
        // to Yes.
        box.setDefaultButton((buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);

        ModalEvent event{ModalKind::MessageBox, stringId, text, type, &box, nullptr, {}};
        const bool yesNo = (type & 0xF) == MB_YESNO;
        // A hook's answer clicks the matching button; an answer the box lacks falls back to No on
        // Yes/No boxes, else Cancel, then OK, so IDRETRY on an OK/Cancel box cancels it.
        event.close = [&box, yesNo](int answer) {
            QAbstractButton* button = box.button(ButtonFor(answer));
            if (!button) button = box.button(yesNo ? QMessageBox::No : QMessageBox::Cancel);
            if (!button) button = box.button(QMessageBox::Ok);
            if (button) button->click();
        };
        RunModal(&box, event);
        QAbstractButton* clicked = box.clickedButton();
        // No clicked button, or one without an ID answer, gives 0.
        const int answer = clicked ? AnswerFor(box.standardButton(clicked)) : 0;
        if (answer) return answer;
        // Then a Yes/No box answers IDNO and every other box IDCANCEL, even an OK-only one.
        return yesNo ? IDNO : IDCANCEL;
    }
};

} // namespace

// Returns the hook it replaces so the caller can put it back afterwards.
ModalHook SetModalHook(ModalHook hook)
{
    ModalHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

bool InModalLoop()
{
    return g_depth > 0;
}

void WhenNoModalLoop(QObject* context, std::function<void()> action)
{
    // Even with no loop open the action is queued, not run at once, so it never runs inside the
    // caller.
    if (g_depth == 0)
        QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
    else
        g_afterModal.emplace_back(context, std::move(action));
}

int RunModal(QDialog* window, ModalEvent event)
{
    EnsureGuiSetup();
    // QPointer turns null if the focused widget is destroyed while the modal runs, which the
    // checks after exec rely on.
    QPointer<QWidget> previousFocus = QApplication::focusWidget();
    NoteModalOpened();
    // Raised before the hook is scheduled and before exec, so InModalLoop is true inside the hook
    // and throughout the loop.
    ++g_depth;
    window->setWindowModality(Qt::ApplicationModal);
    if (g_hook) {
        // The hook runs from inside the loop, once the modal is up.
        QTimer::singleShot(0, window, [event]() mutable {
            // Checked again because the hook may have been removed before the timer fired.
            if (g_hook) g_hook(event);
        });
    }
    window->show();
    window->activateWindow();
    // The focus leaves the owner's control now, not whenever the window
    // system gets round to it, so its kill-focus runs before the modal works.
    if (previousFocus && QApplication::focusWidget() == previousFocus) previousFocus->clearFocus();
    const int result = window->exec();
    --g_depth;
    if (g_depth == 0) {
        // The list is swapped out before the loop, so actions added meanwhile wait for the next
        // outermost close; an action whose context has gone is dropped.
        for (auto& [context, action] : std::exchange(g_afterModal, {})) {
            if (context) QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
        }
    }
    // The focus returns to where it was when the modal opened, to a window
    // disabled meanwhile too.
    if (previousFocus && previousFocus->isVisible()) {
        // The owner's top-level window is activated first, so the focus given back lands in the
        // active window.
        QWidget* top = previousFocus->window();
        if (top && top->isVisible()) top->activateWindow();
        if (previousFocus && QApplication::focusWidget() != previousFocus)
            FocusEvenIfDisabled(previousFocus, Qt::ActiveWindowFocusReason);
    }
    return result;
}

MessageSink* GuiMessageSink()
{
    // One sink for the whole program, made on first call.
    static BoxSink sink;
    return &sink;
}

} // namespace pf
