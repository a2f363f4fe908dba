/*
 * Drives the GUI tests by answering every modal window the program opens and by giving tests a Ui
 * handle that works a window through real key and mouse events. InstallDriver sets up the hooks: a
 * process exit becomes a ProcessExited exception, timers run on virtual time, and each modal goes
 * to AnswerModal. Tests queue what they expect with the Expect* functions, and AnswerModal takes
 * these entries from the front of g_expected in order. Every message box is also recorded in
 * g_shown. GuiTest::SetUp clears both lists, and TearDown fails the test for any expected modal
 * that never opened. ScreenIsCurrent compares the on-screen picture of a window with a fully
 * repainted one, which finds areas that were left stale.
 */
#include "tests/gui/driver/GuiDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPrintDialog>
#include <QUrl>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/gui/App.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/Modal.h"
#include "platform/core/Process.h"
#include "platform/gui/Timers.h"

namespace pf::test {

namespace {

// One queued modal. Which fields count depends on kind: answer for boxes, script for dialogs,
// pdfPath and pdfDpi for print dialogs, filePath and seen for file dialogs.
struct Expectation {
    Expectation(ModalKind k, unsigned i) : kind(k), id(i) {}
    ModalKind kind;
    unsigned id;
    int answer = 0;
    std::optional<std::string> text;
    std::function<void(Ui&)> script;
    std::optional<std::string> pdfPath;
    int pdfDpi = 0;
    std::optional<std::string> filePath;
    // Owned by the caller and filled in when the file dialog is answered.
    FileDialogSeen* seen = nullptr;
};

// Expectations are consumed from the front in the order they were queued, so modals must open in
// that same order.
std::deque<Expectation> g_expected;
// Every message box that opened, expected or not, in order.
std::vector<ShownBox> g_shown;

const char* KindName(ModalKind kind)
{
    switch (kind) {
    case ModalKind::Dialog:
        return "dialog";
    case ModalKind::MessageBox:
        return "message box";
    case ModalKind::FileDialog:
        return "file dialog";
    case ModalKind::PrintDialog:
        return "print dialog";
    }
    return "modal";
}

std::string Describe(const ModalEvent& e)
{
    std::string s = KindName(e.kind);
    s += " " + std::to_string(e.id);
    if (!e.text.IsEmpty()) s += " \"" + e.text.str() + "\"";
    return s;
}

// The answer that ends a modal nobody expected without doing anything.
int NeutralAnswer(const ModalEvent& e)
{
    // Looks at the button set of a message box: a Yes/No box closes with No, and anything else
    // closes with Cancel.
    return (e.kind == ModalKind::MessageBox && (e.type & 0xF) == MB_YESNO) ? IDNO : IDCANCEL;
}

// An answer not listed gives NoButton, for which the box finds no button, so AnswerModal reports a
// failure.
QMessageBox::StandardButton ButtonOf(int answer)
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
    default:
        return QMessageBox::NoButton;
    }
}

// A real click through the window system at the centre of a widget.
void ClickWidget(QWidget* widget)
{
    // The click is sent to the top-level window handle at the widget's centre in top-level
    // coordinates, so it travels the same path as a user's click.
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    if (!handle) {
        ADD_FAILURE() << "the window of the clicked control is not on screen";
        return;
    }
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
}

void AnswerModal(ModalEvent& e)
{
    // Recorded before matching, so unexpected boxes are counted too.
    if (e.kind == ModalKind::MessageBox)
        g_shown.push_back({e.id, e.text.str(), e.type, e.window->windowTitle().toLatin1().toStdString()});
    // Matches kind and id; the text is compared only when the expectation gives one.
    const bool matches = !g_expected.empty() && g_expected.front().kind == e.kind && (g_expected.front().id == e.id) &&
                         (!g_expected.front().text || *g_expected.front().text == e.text.str());
    if (!matches) {
        ADD_FAILURE() << "Unexpected " << Describe(e)
                      << (g_expected.empty() ? std::string(" (nothing expected)")
                                             : std::string(" (expected ") + KindName(g_expected.front().kind) + " " +
                                                   std::to_string(g_expected.front().id) + ")");
        // The modal is closed neutrally so the test can go on; the expectation stays queued, and
        // TearDown reports it if nothing else uses it.
        e.close(NeutralAnswer(e));
        return;
    }
    Expectation x = std::move(g_expected.front());
    // Popped before answering, so modals opened by a script or a click are matched against the
    // entries queued after this one.
    g_expected.pop_front();
    if (e.kind == ModalKind::MessageBox) {
        auto* box = qobject_cast<QMessageBox*>(e.window);
        QAbstractButton* button = box ? box->button(ButtonOf(x.answer)) : nullptr;
        if (button) {
            ClickWidget(button);
        } else {
            ADD_FAILURE() << Describe(e) << " has no button for answer " << x.answer;
        }
    } else if (e.kind == ModalKind::FileDialog) {
        auto* dialog = qobject_cast<QFileDialog*>(e.window);
        // Filled before any path is typed, so the initial name is the preset file name.
        if (x.seen && dialog) {
            x.seen->open = dialog->acceptMode() == QFileDialog::AcceptOpen;
            x.seen->filters.clear();
            for (const QString& f : dialog->nameFilters())
                x.seen->filters.push_back(f.toStdString());
            x.seen->defaultSuffix = dialog->defaultSuffix().toStdString();
            const QStringList preset = dialog->selectedFiles();
            x.seen->initialName = preset.isEmpty() ? std::string() : QFileInfo(preset.first()).fileName().toStdString();
            x.seen->folder = dialog->directory().absolutePath().toStdString();
            x.seen->overwritePrompt = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        }
        if (x.filePath && dialog) {
            // Typed as a user types it: the folder, then the name in the name field.
            const QFileInfo chosen(QFile::decodeName(QByteArray::fromStdString(*x.filePath)));
            dialog->setDirectory(chosen.absolutePath());
            // Types into the dialog's name field when there is one, and otherwise selects the full
            // path.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(chosen.fileName());
            else
                dialog->selectFile(chosen.absoluteFilePath());
            e.close(IDOK);
        } else {
            // Without a path, or when the window is no QFileDialog, the dialog is cancelled.
            e.close(IDCANCEL);
        }
    } else if (e.kind == ModalKind::PrintDialog) {
        auto* dialog = qobject_cast<QPrintDialog*>(e.window);
        if (x.pdfPath && dialog) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(QString::fromStdString(*x.pdfPath));
            if (x.pdfDpi > 0) dialog->printer()->setResolution(x.pdfDpi);
            e.close(IDOK);
        } else {
            e.close(IDCANCEL);
        }
    } else if (x.script) {
        // The script works the dialog through a Ui and is expected to close it.
        Ui ui(e.wnd);
        x.script(ui);
    }
    // Any modal still visible at this point, whatever its kind, is reported and closed neutrally.
    if (e.window->isVisible()) {
        ADD_FAILURE() << Describe(e) << " was left open by its script";
        e.close(NeutralAnswer(e));
    }
}

QWindow* WindowOf(const CWnd* wnd)
{
    // A null window, or one with no widget, gives no handle.
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    return widget ? widget->window()->windowHandle() : nullptr;
}

} // namespace

namespace {
void ThrowProcessExited(int code)
{
    // Throwing unwinds out of the code that wanted to exit, up to ExitCodeOf.
    throw ProcessExited{code};
}
} // namespace

std::optional<int> ExitCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ProcessExited& exited) {
        return exited.code;
    }
    return std::nullopt;
}

void InstallDriver()
{
    SetExitProcessHook(ThrowProcessExited);
    // With virtual time, timers fire only through AdvanceTimers.
    TimerService::Instance().UseVirtualTime(true);
    SetMessageSink(GuiMessageSink());
    SetModalHook(AnswerModal);
}

void AdvanceTimers(int ms)
{
    TimerService::Instance().Advance(ms);
}

void ExpectMessageBox(unsigned stringId, int answer, const char* text)
{
    Expectation x{ModalKind::MessageBox, stringId};
    x.answer = answer;
    // A null text matches any message text.
    if (text) x.text = text;
    g_expected.push_back(std::move(x));
}

void ExpectDialog(unsigned templateId, std::function<void(Ui&)> script)
{
    Expectation x{ModalKind::Dialog, templateId};
    x.script = std::move(script);
    g_expected.push_back(std::move(x));
}

void ExpectPrintDialog(std::optional<std::string> pdfPath, int dpi)
{
    // Print and file dialogs are queued with id 0, and AnswerModal compares ids for them as well.
    Expectation x{ModalKind::PrintDialog, 0};
    x.pdfPath = std::move(pdfPath);
    x.pdfDpi = dpi;
    g_expected.push_back(std::move(x));
}

void ExpectFileDialog(std::optional<std::string> path, FileDialogSeen* seen)
{
    Expectation x{ModalKind::FileDialog, 0};
    x.filePath = std::move(path);
    x.seen = seen;
    g_expected.push_back(std::move(x));
}

const std::vector<ShownBox>& MessageBoxesShown()
{
    return g_shown;
}

// ---- FocusLog --------------------------------------------------------------------------

FocusLog::FocusLog(const CWnd* window)
{
    // A QPointer becomes null if the window's widget is deleted; a null window means focus changes
    // anywhere are logged.
    QPointer<QWidget> top = window ? window->GetWidget() : nullptr;
    const bool anywhere = window == nullptr;
    auto inside = [top, anywhere](const QWidget* widget) {
        return anywhere || (top && widget && (widget == top || top->isAncestorOf(widget)));
    };
    m_connection = QObject::connect(qApp, &QApplication::focusChanged, [this, inside](QWidget* old, QWidget* now) {
        // Only widgets that belong to a CWnd are logged, by their control id; lost and taken are
        // kept in separate lists.
        if (CWnd* lost = CWnd::FromWidget(old); lost && inside(old)) m_lost.push_back(lost->GetDlgCtrlID());
        if (CWnd* taken = CWnd::FromWidget(now); taken && inside(now)) m_taken.push_back(taken->GetDlgCtrlID());
    });
}

FocusLog::~FocusLog()
{
    // Disconnecting stops the lambda, which captures this, from running after the log is gone.
    QObject::disconnect(m_connection);
}

// ---- Ui ------------------------------------------------------------------------------

bool Ui::IsOpen() const
{
    // Open means the handle exists and the window is visible.
    return m_window && m_window->GetSafeHwnd() && m_window->IsWindowVisible();
}

CWnd* Ui::Find(UINT id) const
{
    // A missing control fails the test but returns null, so the caller can carry on.
    CWnd* control = m_window ? m_window->GetDescendantWindow(id) : nullptr;
    if (!control) ADD_FAILURE() << "no control " << id;
    return control;
}

bool Ui::Exists(UINT id) const
{
    // Unlike Find, a missing control is no failure here.
    return m_window && m_window->GetDescendantWindow(id) != nullptr;
}

bool Ui::Visible(UINT id) const
{
    CWnd* c = Find(id);
    return c && c->IsWindowVisible();
}

bool Ui::Enabled(UINT id) const
{
    CWnd* c = Find(id);
    return c && c->IsWindowEnabled();
}

CString Ui::Text(UINT id) const
{
    CWnd* c = Find(id);
    return c ? c->GetWindowText() : CString();
}

int Ui::Check(UINT id) const
{
    auto* button = dynamic_cast<CButton*>(Find(id));
    if (!button) {
        ADD_FAILURE() << "control " << id << " is no button";
        // -1 marks a control that is not a button.
        return -1;
    }
    return button->GetCheck();
}

UINT Ui::Focused() const
{
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

void Ui::Click(UINT id)
{
    CWnd* c = Find(id);
    if (!c) return;
    QWidget* widget = c->GetWidget();
    // A hidden or disabled control is reported instead of clicked, as a user could not click it
    // either.
    if (!widget->isVisible() || !widget->isEnabled()) {
        ADD_FAILURE() << "control " << id << " cannot be clicked: " << (widget->isVisible() ? "disabled" : "hidden");
        return;
    }
    ClickWidget(widget);
}

void Ui::ClickAt(int x, int y)
{
    QWindow* handle = WindowOf(m_window);
    if (!handle) {
        ADD_FAILURE() << "the window is not on screen";
        return;
    }
    // x and y are relative to the window's own widget and are mapped to the top-level window.
    const QPoint pos = m_window->GetWidget()->mapTo(m_window->GetWidget()->window(), QPoint(x, y));
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, pos);
}

void Ui::MouseMove(int x, int y)
{
    QWindow* handle = WindowOf(m_window);
    if (!handle) {
        ADD_FAILURE() << "the window is not on screen";
        return;
    }
    QTest::mouseMove(handle, m_window->GetWidget()->mapTo(m_window->GetWidget()->window(), QPoint(x, y)));
}

void Ui::Focus(UINT id)
{
    if (CWnd* c = Find(id)) c->SetFocus();
}

void Ui::Type(UINT id, std::string_view text)
{
    CWnd* c = Find(id);
    if (!c) return;
    c->SetFocus();
    // Selecting everything first makes the typed text replace the old contents; other controls
    // take the keys as they are.
    if (auto* edit = dynamic_cast<CEdit*>(c)) edit->SetSel(0, -1);
    TypeKeys(text);
}

void Ui::TypeKeys(std::string_view text)
{
    QWindow* handle = WindowOf(m_window);
    if (!handle) {
        ADD_FAILURE() << "the window is not on screen";
        return;
    }
    // Each character is sent to the window as a key click and reaches whichever control has the
    // focus.
    for (char ch : text)
        QTest::keyClick(handle, ch);
}

void Ui::SetText(UINT id, std::string_view text)
{
    // Sets the text directly, without keys, so an edit's modification flag stays clear.
    if (CWnd* c = Find(id)) c->SetWindowText(CString(text));
}

void Ui::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* handle = WindowOf(m_window);
    if (!handle) {
        ADD_FAILURE() << "the window is not on screen";
        return;
    }
    QTest::keyClick(handle, key, modifiers);
}

void Ui::Select(UINT comboId, int index)
{
    CWnd* c = Find(comboId);
    auto* combo = c ? qobject_cast<QComboBox*>(c->GetWidget()) : nullptr;
    if (!combo) {
        ADD_FAILURE() << "control " << comboId << " is no combo box";
        return;
    }
    // The focus is moved before the index changes, as it would be for a user picking an entry.
    c->SetFocus();
    combo->setCurrentIndex(index);
}

void Ui::ClickLine(UINT listId, int line, bool doubleClick)
{
    CWnd* c = Find(listId);
    auto* list = c ? qobject_cast<QListWidget*>(c->GetWidget()) : nullptr;
    if (!list || line < 0 || line >= list->count()) {
        ADD_FAILURE() << "control " << listId << " is no list box with a line " << line;
        return;
    }
    // Scrolled first, so the item's rectangle is visible and can be clicked.
    list->scrollToItem(list->item(line));
    QWidget* viewport = list->viewport();
    QWidget* top = viewport->window();
    QWindow* handle = top->windowHandle();
    if (!handle) {
        ADD_FAILURE() << "the window of the list is not on screen";
        return;
    }
    const QPoint pos = viewport->mapTo(top, list->visualItemRect(list->item(line)).center());
    if (doubleClick)
        QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, pos);
    else
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, pos);
}

void Ui::Close()
{
    if (m_window && m_window->GetWidget()) m_window->GetWidget()->window()->close();
}

void Ui::Activate()
{
    QWidget* top = m_window && m_window->GetWidget() ? m_window->GetWidget()->window() : nullptr;
    if (!top) {
        ADD_FAILURE() << "the window is not on screen";
        return;
    }
    top->activateWindow();
    QCoreApplication::processEvents();
    // Fails when the window system did not make the window active.
    if (!top->isActiveWindow()) ADD_FAILURE() << "the window was not activated";
}

bool Ui::Command(UINT id)
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_window);
    UINT index = 0;
    CMenu* popup = frame ? frame->PopupOf(id, &index) : nullptr;
    if (!popup) {
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }
    // The popup is initialised first, so update handlers set the grey state before it is read; a
    // disabled item returns false and sends nothing.
    frame->InitMenuPopup(popup, index);
    if (popup->GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return false;
    frame->SendMessage(WM_COMMAND, id, 0);
    return true;
}

Ui::MenuState Ui::Item(UINT id)
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_window);
    UINT index = 0;
    CMenu* popup = frame ? frame->PopupOf(id, &index) : nullptr;
    // The pair is {item exists, item enabled}.
    if (!popup) return {false, false};
    frame->InitMenuPopup(popup, index);
    return {true, !(popup->GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))};
}

void Ui::Accelerator(std::string_view keys)
{
    const QKeySequence sequence(QString::fromLatin1(keys.data(), static_cast<qsizetype>(keys.size())));
    if (sequence.isEmpty()) {
        ADD_FAILURE() << "no key in \"" << std::string(keys) << "\"";
        return;
    }
    // Only the first key combination of the sequence is pressed.
    const QKeyCombination combination = sequence[0];
    Key(combination.key(), combination.keyboardModifiers());
}

void Ui::Drop(UINT id, const std::vector<std::string>& paths)
{
    // Id 0 targets the window itself.
    CWnd* target = id ? Find(id) : m_window;
    // The drop goes to the nearest window that takes files, as on the desktop.
    QWidget* widget = target ? target->GetWidget() : nullptr;
    while (widget && !widget->acceptDrops())
        widget = widget->isWindow() ? nullptr : widget->parentWidget();
    if (!widget) {
        ADD_FAILURE() << "no window takes files at control " << id;
        return;
    }
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    data.setUrls(urls);
    const QPoint at = widget->rect().center();
    // The enter event comes before the drop, so the target can accept the drag first.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

CString Ui::Pane(int index) const
{
    // The status bar is looked up by its standard id among the window's descendants.
    auto* bar = dynamic_cast<CStatusBar*>(m_window ? m_window->GetDescendantWindow(AFX_IDW_STATUS_BAR) : nullptr);
    if (!bar) {
        ADD_FAILURE() << "no status bar";
        return CString();
    }
    return bar->GetPaneText(index);
}

QImage Ui::Grab(UINT id) const
{
    CWnd* target = id ? Find(id) : m_window;
    if (!target || !target->GetWidget()) return {};
    // Renders the widget off screen; Screen reads what the screen holds.
    return target->GetWidget()->grab().toImage();
}

namespace {

// Runs the posted events and the repaints they ask for until none is left
// (a paint may ask for another one: a window drawn into by its parent's paint).
void RunPendingPaints()
{
    // A fixed four passes cover paints that ask for further paints.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QWidget* TopLevelOf(const CWnd* window)
{
    return window && window->GetWidget() ? window->GetWidget()->window() : nullptr;
}

} // namespace

QImage Ui::Screen() const
{
    QWidget* top = TopLevelOf(m_window);
    if (!top) return {};
    // Pending paints are run first, so the picture is what the screen would hold once idle.
    RunPendingPaints();
    QScreen* screen = top->screen();
    return screen ? screen->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage Ui::Reexposed() const
{
    QWidget* top = TopLevelOf(m_window);
    if (!top) return {};
    // Every widget of the same top-level window is invalidated, skipping children that are windows
    // of their own, so the next picture is fully redrawn.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (widget->window() != top) continue;
        CWnd* wnd = CWnd::FromWidget(widget);
        if (wnd && wnd->GetWidget() == widget) wnd->Invalidate(TRUE);
        widget->update();
    }
    return Screen();
}

::testing::AssertionResult ScreenIsCurrent(const Ui& ui)
{
    // Pixels that differ between the current screen and a full repaint were missed by some earlier
    // update.
    const QImage shown = ui.Screen();
    const QImage current = ui.Reexposed();
    if (shown.isNull() || shown.size() != current.size())
        return ::testing::AssertionFailure() << "no screen image of the window";
    QRect differs;
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(current.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (a[x] == b[x]) continue;
            ++count;
            // The bounding box of all differing pixels.
            differs |= QRect(x, y, 1, 1);
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << count << " pixels of the screen are stale in (" << differs.left() << ", " << differs.top() << ") - ("
            << differs.right() << ", " << differs.bottom() << "); windows there:";
    QWidget* top = TopLevelOf(ui.Window());
    // Names the ids of the visible controls that overlap the stale area.
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        CWnd* wnd = CWnd::FromWidget(widget);
        if (!wnd || wnd->GetWidget() != widget || !widget->isVisible() || widget->window() != top) continue;
        const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
        if (area.intersects(differs) && wnd->GetDlgCtrlID() != 0) failure << " " << wnd->GetDlgCtrlID();
    }
    // When the variable names a folder, both pictures are saved there, numbered by a counter so
    // several failures do not overwrite each other.
    if (const char* folder = std::getenv("NUVOLEX_STALE_SCREENS")) {
        // Both pictures, for a look at what differs.
        static int serial = 0;
        const QString stem = QString::fromLocal8Bit(folder) + QStringLiteral("/screen-%1-").arg(++serial);
        shown.save(stem + QStringLiteral("shown.png"));
        current.save(stem + QStringLiteral("current.png"));
        failure << " (saved as " << stem.toStdString() << "*.png)";
    }
    return failure;
}

// ---- fixture -------------------------------------------------------------------------

void GuiTest::SetUp()
{
    // Each test starts with no expected modals, no recorded boxes and virtual time.
    g_expected.clear();
    g_shown.clear();
    TimerService::Instance().UseVirtualTime(true);
}

void GuiTest::TearDown()
{
    // Any expectation still queued means its modal never opened.
    for (const Expectation& x : g_expected)
        ADD_FAILURE() << "expected " << KindName(x.kind) << " " << x.id << " never opened";
    g_expected.clear();
    // Deletes widgets waiting in deleteLater before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pf::test
