// Driving the program's windows in tests, offscreen.
//
// Controls are addressed by their numbers. Clicks and keys go through the
// window system like a user's (focus moves, kill-focus runs, pre-translation
// sees the keys). Modals (dialogs, message boxes) are answered from a queue
// of expectations set up before the action that opens them; a modal nobody
// expected fails the test and is closed, so a test never hangs.
#pragma once

#include <QImage>
#include <QMetaObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/Wnd.h"

namespace pf::test {

class Ui;

// Timers never use real time in tests: ticks fire only from AdvanceTimers.
void AdvanceTimers(int ms);

// Answers the next modal, which must be a message box of string `stringId`
// (0 for a free text; then `text`, when given, must match) by pressing the
// button of `answer` (IDOK, IDYES, ...).
void ExpectMessageBox(unsigned stringId, int answer, const char* text = nullptr);
// The next modal must be the dialog of template `templateId`; the script runs
// inside its loop and must end it.
void ExpectDialog(unsigned templateId, std::function<void(Ui&)> script);

// The next modal must be the print dialog: with a path, OK prints to that
// PDF file (at `dpi` printer pixels an inch when given, else the
// platform's own resolution); without one, the dialog is cancelled.
void ExpectPrintDialog(std::optional<std::string> pdfPath, int dpi = 0);

// What a file dialog offered.
struct FileDialogSeen {
    bool open = false;
    std::vector<std::string> filters; // as shown: "name (patterns)"
    std::string defaultSuffix;
    std::string initialName; // the file name preset (no folder)
    std::string folder;      // the folder it opened in
    bool overwritePrompt = false;
};
// The next modal must be a file dialog: with a path, that file is chosen;
// without one, the dialog is cancelled. What it offered lands in `seen`.
void ExpectFileDialog(std::optional<std::string> path, FileDialogSeen* seen = nullptr);

struct ShownBox {
    unsigned id;
    std::string text;
    unsigned type;
    std::string caption;
};
// Every message box shown since the test started, in order.
const std::vector<ShownBox>& MessageBoxesShown();

// Records the windows that take and lose the keyboard focus while it lives,
// by their numbers: windows of the layer only (a message box's own buttons
// are not listed), and with `window` given only those inside it.
class FocusLog {
public:
    explicit FocusLog(const CWnd* window = nullptr);
    ~FocusLog();
    FocusLog(const FocusLog&) = delete;
    FocusLog& operator=(const FocusLog&) = delete;

    const std::vector<UINT>& Taken() const { return m_taken; }
    const std::vector<UINT>& Lost() const { return m_lost; }

private:
    std::vector<UINT> m_taken;
    std::vector<UINT> m_lost;
    QMetaObject::Connection m_connection;
};

// Drives one top-level window (a dialog, or the main window).
class Ui {
public:
    explicit Ui(CWnd* window) : m_window(window) {}

    CWnd* Window() const { return m_window; }
    bool IsOpen() const;
    // The control with this number anywhere in the window (the test fails when there is none).
    CWnd* Find(UINT id) const;
    bool Exists(UINT id) const;
    bool Visible(UINT id) const;
    bool Enabled(UINT id) const;
    CString Text(UINT id) const;
    int Check(UINT id) const;
    // The focused control's number; 0 when the focus is elsewhere.
    UINT Focused() const;

    // A left click at the control's centre (fails on a hidden or disabled control).
    void Click(UINT id);
    // A left click at a point of the window's client area.
    void ClickAt(int x, int y);
    void MouseMove(int x, int y);
    void Focus(UINT id);
    // Focuses the control, selects its text and types `text` key by key.
    void Type(UINT id, std::string_view text);
    // Types into whatever has the focus.
    void TypeKeys(std::string_view text);
    // Sets the text as code would (no keys).
    void SetText(UINT id, std::string_view text);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Tab() { Key(Qt::Key_Tab); }
    void BackTab() { Key(Qt::Key_Backtab, Qt::ShiftModifier); }
    void Enter() { Key(Qt::Key_Return); }
    void Escape() { Key(Qt::Key_Escape); }
    // Chooses a combo-box entry as a user does (CBN_SELCHANGE follows).
    void Select(UINT comboId, int index);
    // A click, or a double-click, on line `line` of a list box as a user
    // makes it (the line is scrolled into view first).
    void ClickLine(UINT listId, int line, bool doubleClick = false);
    // A close request from the window manager.
    void Close();
    // Activates the window as the window manager does (on a click into it,
    // or when another window goes away); the test fails when it stays inactive.
    void Activate();

    // The frame's menu: opens the popup holding `id` (its update pass and
    // OnInitMenuPopup run) and runs the command unless it is grayed; false when grayed.
    bool Command(UINT id);
    struct MenuState {
        bool exists;
        bool enabled;
    };
    // The state of a menu item once its popup has opened.
    MenuState Item(UINT id);
    // A key combination as the user presses it ("Ctrl+S", "Shift+F6").
    void Accelerator(std::string_view keys);
    // Drops files on a control (0: the window) as the user drags them from a file manager.
    void Drop(UINT id, const std::vector<std::string>& paths);
    // The text of a pane of the window's status bar (59393).
    CString Pane(int index) const;
    // The pixels of the window (id 0) or of one control, with its children.
    // The grab paints every window's kept surface as it is: what a window
    // would show, not necessarily what the screen shows.
    QImage Grab(UINT id = 0) const;
    // What the screen shows of the window's top-level window (the
    // platform's backing store), once pending events and paints have run.
    QImage Screen() const;
    // The same after a forced re-expose: every window of the top-level
    // window is marked for a repaint with its background and repainted.
    QImage Reexposed() const;

private:
    CWnd* m_window;
};

// Whether the screen shows the window's current look: Screen() equals
// Reexposed(). The message names the differing area and the windows in it.
::testing::AssertionResult ScreenIsCurrent(const Ui& ui);

// The base of GUI tests: starts with no expectations and checks at the end
// that every expected modal came.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The state of the driver (the GUI test main installs it once). It also
// takes over the immediate process exit: in place of ending the test
// program, an exit throws ProcessExited, so an exit nobody expected fails
// its test instead of ending the program with a passing code.
void InstallDriver();

struct ProcessExited {
    int code;
};

// Runs `action`, which must end the process; the code it ended with, or
// std::nullopt when it returned normally.
std::optional<int> ExitCodeOf(const std::function<void()>& action);

} // namespace pf::test
