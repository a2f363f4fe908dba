// Dialogs from templates, dialog keys, data exchange, modal focus rules and
// message boxes.
#include <QAbstractButton>
#include <QWidget>
#include <gtest/gtest-spi.h>

#include "platform/gui/Modal.h"
#include "tests/gui/TestWindows.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

// Main test template, in dialog units: an 8-point dialog maps 4 x 8 units onto 6 x 13 pixels, so
// the 187 x 79 frame becomes a client area of 281 x 128. The static has no WS_TABSTOP, so Tab
// skips it, and the OK button's BS_DEFPUSHBUTTON makes it the target of Enter in the edit.
const DialogTemplate kDemo = {
    9001,
    "Demo",
    DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    187,
    79,
    {
        {ControlClass::Static, 0xFFFF, "Name", SS_LEFT, 7, 9, 40, 8},
        {ControlClass::Edit, 1000, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 100, 14},
        {ControlClass::ComboBox, 1001, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 25, 100, 60},
        {ControlClass::Button, 1002, "Check", WS_TABSTOP | BS_AUTOCHECKBOX, 7, 42, 60, 10},
        {ControlClass::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 58, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 130, 58, 50, 14},
    }};

// Caption-less, no Cancel button.
const DialogTemplate kBare = {9002,
                              "",
                              WS_POPUP,
                              "Arial",
                              8,
                              100,
                              40,
                              {
                                  {ControlClass::Edit, 1000, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 90, 14},
                              }};

// Dialog whose members are exchanged with the edit, combo and check box; it also works with kBare,
// which has only the edit.
class DemoDlg : public CDialog {
public:
    explicit DemoDlg(const DialogTemplate& t = kDemo, CWnd* parent = nullptr) : CDialog(t, parent) {}
    CString m_name;
    int m_sel = 0;
    int m_check = 0;
    // When set, PreTranslateMessage turns Enter into Tab.
    bool enterAsTab = false;

    BOOL OnInitDialog() override
    {
        // The items are added before the base call. The base call pushes the members into the
        // controls, so m_sel must have an item to select by then.
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(1001))) {
            for (const char* s : {"zero", "one", "two"})
                combo->AddString(s);
        }
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        // Under kBare only control 1000 exists, so only the name is exchanged.
        if (!GetDlgItem(1001)) {
            DDX_Text(dx, 1000, m_name);
            return;
        }
        DDX_Text(dx, 1000, m_name);
        DDX_CBIndex(dx, 1001, m_sel);
        DDX_Check(dx, 1002, m_check);
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // The key is rewritten before the base call, so the base's dialog-key handling sees a Tab
        // and moves the focus instead of pressing the default button.
        if (enterAsTab && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
        return CDialog::PreTranslateMessage(msg);
    }
};

// Returns a control's rectangle in the dialog's client coordinates: the screen-space window rect
// converted back through the dialog.
CRect ClientRectOf(CWnd* dialog, UINT id)
{
    CRect r;
    dialog->GetDescendantWindow(id)->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

class DialogTest : public GuiTest {};

} // namespace

TEST_F(DialogTest, TemplateControlsStandAtTheirPixels)
{
    // 8-point dialogs map 4 x 8 dialog units onto 6 x 13 pixels.
    DemoDlg dlg;
    ExpectDialog(9001, [](Ui& ui) {
        CWnd* d = ui.Window();
        CRect client;
        d->GetClientRect(&client);
        // Worked example: width 187 * 6 / 4 = 280.5 becomes 281, and height 79 * 13 / 8 = 128.375
        // becomes 128, so halves round up.
        EXPECT_EQ(client, CRect(0, 0, 281, 128));
        // Edit at (50, 7) of size 100 x 14: x = 50 * 1.5 = 75, y = 7 * 13 / 8 = 11.375 gives 11,
        // right = 150 * 1.5 = 225, bottom = 21 * 13 / 8 = 34.125 gives 34.
        EXPECT_EQ(ClientRectOf(d, 1000), CRect(75, 11, 225, 34));
        // The combo's expected height is 22 pixels, not the template's 60 units scaled.
        EXPECT_EQ(ClientRectOf(d, 1001), CRect(75, 41, 225, 63));
        EXPECT_EQ(ClientRectOf(d, IDOK), CRect(11, 94, 86, 117));
        EXPECT_EQ(ClientRectOf(d, IDCANCEL), CRect(195, 94, 270, 117));
        EXPECT_EQ(ui.Grab().size(), QSize(281, 128));
        EXPECT_EQ(d->GetWindowText(), "Demo");
        // The first tab stop has the focus.
        EXPECT_EQ(ui.Focused(), 1000u);
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Once DoModal returns, the dialog no longer has a window.
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, DataExchangeMovesMembersBothWays)
{
    DemoDlg dlg;
    dlg.m_name = "abc";
    dlg.m_sel = 1;
    dlg.m_check = 1;
    ExpectDialog(9001, [](Ui& ui) {
        EXPECT_EQ(ui.Text(1000), "abc");
        EXPECT_EQ(static_cast<CComboBox*>(ui.Find(1001))->GetCurSel(), 1);
        EXPECT_EQ(ui.Check(1002), 1);
        ui.Type(1000, "xyz");
        ui.Select(1001, 2);
        ui.Click(1002);
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, "xyz");
    EXPECT_EQ(dlg.m_sel, 2);
    // The click toggled the check box from 1 to 0.
    EXPECT_EQ(dlg.m_check, 0);

    // Cancel leaves the members as they were.
    ExpectDialog(9001, [](Ui& ui) {
        ui.Type(1000, "changed");
        ui.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_name, "xyz");
}

TEST_F(DialogTest, EnterEscAndTheCloseBoxEndTheDialog)
{
    struct Case {
        const char* what;
        std::function<void(Ui&)> keys;
        int result;
    };
    // Each case gets a fresh DemoDlg, and its script presses one key or the close box and must end
    // the dialog with the listed result.
    const Case cases[] = {
        {"Enter in an edit presses the default button",
         [](Ui& ui) {
             ui.Focus(1000);
             ui.Enter();
         },
         IDOK},
        {"Enter on a push button presses it",
         [](Ui& ui) {
             // With focus on a push button, Enter presses that button rather than the default OK.
             ui.Focus(IDCANCEL);
             ui.Enter();
         },
         IDCANCEL},
        {"Esc cancels",
         [](Ui& ui) {
             ui.Focus(1000);
             ui.Escape();
         },
         IDCANCEL},
        {"the close box cancels", [](Ui& ui) { ui.Close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        DemoDlg dlg;
        ExpectDialog(9001, c.keys);
        EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
    }
    // Esc cancels a dialog that has no Cancel button.
    DemoDlg bare(kBare);
    ExpectDialog(9002, [](Ui& ui) { ui.Escape(); });
    EXPECT_EQ(bare.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, TabWalksTheTabStopsInCreationOrder)
{
    DemoDlg dlg;
    dlg.m_name = "selected";
    ExpectDialog(9001, [](Ui& ui) {
        std::vector<UINT> order;
        for (int i = 0; i < 5; ++i) {
            ui.Tab();
            order.push_back(ui.Focused());
        }
        // Creation order without the static; after Cancel the walk wraps back to the edit.
        EXPECT_EQ(order, (std::vector<UINT>{1001, 1002, IDOK, IDCANCEL, 1000}));
        // An edit reached by Tab has its whole text selected.
        int start = -1, end = -1;
        static_cast<CEdit*>(ui.Find(1000))->GetSel(start, end);
        EXPECT_EQ(start, 0);
        // The end is 8, the length of "selected" set before DoModal.
        EXPECT_EQ(end, 8);
        // Back-Tab from the edit wraps to the last tab stop.
        ui.BackTab();
        EXPECT_EQ(ui.Focused(), UINT(IDCANCEL));
        ui.Click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogTest, PreTranslationRunsBeforeTheDialogKeys)
{
    DemoDlg dlg;
    dlg.enterAsTab = true;
    ExpectDialog(9001, [](Ui& ui) {
        ui.Focus(1000);
        ui.Enter();
        // The Enter became a Tab, so OK was not pressed and the dialog stays open.
        EXPECT_TRUE(ui.IsOpen());
        EXPECT_EQ(ui.Focused(), 1001u);
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

namespace {

// A field check on kill-focus that shows a message and takes the focus back,
// as the registration dialogs do.
class CheckingDlg : public CDialog {
public:
    static const DialogTemplate kTemplate;
    CheckingDlg() : CDialog(kTemplate) {}
    std::vector<UINT> focusDuringCheck;
    int registered = 0;

    const MessageMapBase* GetMessageMap() const override
    {
        // Built once and chained to CDialog's map, so the base dialog handling still applies.
        static const auto map = MessageMap<CheckingDlg>(CDialog::GetMessageMap())
                                    .Notify(EN_KILLFOCUS, 1060, &CheckingDlg::OnKillfocusLogin)
                                    .Command(3, &CheckingDlg::OnRegister);
        return &map;
    }
    void OnKillfocusLogin()
    {
        // At kill-focus time the focus already sits on the control that took it, so this records
        // the new holder, not 1060.
        CWnd* focus = GetFocus();
        focusDuringCheck.push_back(focus ? focus->GetDlgCtrlID() : 0);
        // Fewer than three characters shows the box and moves the focus back to the login edit.
        if (GetDlgItemText(1060).GetLength() < 3) {
            AfxMessageBox("There are too few characters.");
            GotoDlgCtrl(GetDlgItem(1060));
        }
    }
    void OnRegister() { ++registered; }
};

// Control 3 is the default button "Reg.", and control 2, captioned "OK", has id 2, which is why
// the test's final click makes DoModal return IDCANCEL.
const DialogTemplate CheckingDlg::kTemplate = {
    9003,
    "Operator Registration",
    DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    200,
    60,
    {
        {ControlClass::Edit, 1060, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 100, 14},
        {ControlClass::Button, 3, "Reg.", WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 30, 50, 14},
        {ControlClass::Button, 2, "OK", WS_TABSTOP | BS_PUSHBUTTON, 100, 30, 50, 14},
    }};

} // namespace

TEST_F(DialogTest, KillFocusSeesTheNewFocusAndAClickThatOpenedABoxIsDropped)
{
    CheckingDlg dlg;
    ExpectDialog(9003, [&dlg](Ui& ui) {
        // Id 0 with a text matches a box raised from a free string.
        ExpectMessageBox(0, IDOK, "There are too few characters.");
        ui.Type(1060, "ab");
        ui.Click(3);
        EXPECT_EQ(dlg.focusDuringCheck, std::vector<UINT>{3});
        // The box opened while the button was pressed, so the release does not count as a click
        // and OnRegister does not run.
        EXPECT_EQ(dlg.registered, 0); // the press opened a box: no click
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(ui.Find(3)->GetWidget())->isDown());
        EXPECT_EQ(ui.Focused(), 1060u); // the check took the focus back
        EXPECT_EQ(pf::test::MessageBoxesShown().size(), 1u);

        ui.Type(1060, "abc");
        // With three characters the check passes silently, so the same click now registers.
        ui.Click(3);
        EXPECT_EQ(dlg.registered, 1);
        ui.Click(2);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

namespace {

class TickingWindow : public RecordingWindow {
public:
    int answer = 0;
    std::vector<bool> killFocusInModal;
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<TickingWindow>(RecordingWindow::GetMessageMap())
                                    .Timer(&TickingWindow::OnTick)
                                    .Notify(EN_KILLFOCUS, 700, &TickingWindow::OnKill);
        return &map;
    }
    void OnTick(UINT_PTR id)
    {
        // The timer is killed before the box opens, so the box's modal loop does not deliver the
        // same timer again.
        KillTimer(id);
        answer = AfxMessageBox(msg::kAskSure, MB_YESNO);
    }
    // Records whether each kill-focus arrives while a modal loop is running.
    void OnKill() { killFocusInModal.push_back(pf::InModalLoop()); }
};

} // namespace

TEST_F(DialogTest, FocusLeavesForAModalAndComesBackAfterIt)
{
    TickingWindow wnd;
    CEdit edit;
    edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 32), &wnd, 700);
    // First EN_SETFOCUS for the edit.
    Ui(&wnd).Focus(700);
    wnd.SetTimer(5, 100);
    ExpectMessageBox(msg::kAskSure, IDYES);
    // Firing the 100 ms timer opens the box, which the earlier expectation answers with Yes.
    pf::test::AdvanceTimers(100);
    EXPECT_EQ(wnd.answer, IDYES);
    // The kill-focus ran once, when the box opened, before it was answered.
    EXPECT_EQ(wnd.killFocusInModal, std::vector<bool>{true});
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    // Two set-focus notifications: the initial focus and the restore after the box closed.
    EXPECT_EQ(wnd.Count(700, EN_SETFOCUS), 2u);
}

TEST_F(DialogTest, MessageBoxesComeFromTheStringTableWithTheProgramTitle)
{
    ExpectMessageBox(msg::kAskSure, IDNO);
    EXPECT_EQ(AfxMessageBox(msg::kAskSure, MB_YESNO | MB_ICONQUESTION), IDNO);
    ExpectMessageBox(0, IDOK, "A free text");
    EXPECT_EQ(AfxMessageBox(CString("A free text")), IDOK);
    const auto& shown = pf::test::MessageBoxesShown();
    ASSERT_EQ(shown.size(), 2u);
    // The text is looked up in the string table from the id passed in.
    EXPECT_EQ(shown[0].text, "Are you sure?");
    EXPECT_EQ(shown[0].caption, "Nuvolex Vevevezava System");
    EXPECT_EQ(shown[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    // A box given a plain string is recorded with id 0.
    EXPECT_EQ(shown[1].id, 0u);
}

TEST_F(DialogTest, AnUnexpectedModalFailsTheTestAndIsClosed)
{
    // These are static because the statement inside EXPECT_NONFATAL_FAILURE may not refer to
    // non-static locals.
    static int answer;
    EXPECT_NONFATAL_FAILURE(answer = AfxMessageBox(msg::kAskSure, MB_YESNO), "Unexpected message box 61624");
    // An unexpected Yes/No box is answered No.
    EXPECT_EQ(answer, IDNO);
    static INT_PTR result;
    static DemoDlg* dlg;
    DemoDlg demo;
    dlg = &demo;
    EXPECT_NONFATAL_FAILURE(result = dlg->DoModal(), "Unexpected dialog 9001");
    // An unexpected dialog is ended with IDCANCEL.
    EXPECT_EQ(result, IDCANCEL);
    // A script that leaves its dialog open fails too, and the dialog is closed.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectDialog(9001, [](Ui&) {});
            result = dlg->DoModal();
        },
        "left open");
    EXPECT_EQ(result, IDCANCEL);
}

namespace {

class ModelessDlg : public CDialog {
public:
    static const DialogTemplate kTemplate;
    explicit ModelessDlg(CWnd* owner) : CDialog(kTemplate, owner) {}
    // Calls the base first, which hides the dialog, then reports the template id 142 and 1 to the
    // owner by a synchronous SendMessage.
    void OnOK() override
    {
        CDialog::OnOK();
        m_pParentWnd->SendMessage(WM_DIALOG_RESULT, 142, 1);
    }
};

// WS_VISIBLE makes the dialog visible as soon as Create returns.
const DialogTemplate ModelessDlg::kTemplate = {
    142,
    "Pump Recognition",
    DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    "MS Sans Serif",
    8,
    120,
    40,
    {
        {ControlClass::Button, IDOK, "Enter", WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 20, 50, 14},
    }};

class Owner : public RecordingWindow {
public:
    std::vector<std::pair<WPARAM, LPARAM>> results;
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map =
            MessageMap<Owner>(RecordingWindow::GetMessageMap()).Message(WM_DIALOG_RESULT, &Owner::OnDialogResult);
        return &map;
    }
    // Keeps each reported pair in arrival order.
    LRESULT OnDialogResult(WPARAM w, LPARAM l)
    {
        results.emplace_back(w, l);
        return 0;
    }
};

} // namespace

TEST_F(DialogTest, ModelessDialogsLiveBesideTheirOwnerAndReportBack)
{
    Owner owner;
    ModelessDlg dlg(&owner);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetParent(), &owner);
    Ui(&dlg).Click(IDOK);
    EXPECT_EQ(owner.results, (std::vector<std::pair<WPARAM, LPARAM>>{{142, 1}}));
    // Ending a modeless dialog hides it; its window exists until destroyed.
    EXPECT_NE(dlg.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    // After DestroyWindow the same object can create its window again, with its controls.
    ASSERT_TRUE(dlg.Create());
    EXPECT_NE(dlg.GetDlgItem(IDOK), nullptr);
    dlg.DestroyWindow();
}
