// The shell dialogs: the splash and the start hint that close themselves on
// their timers, the save prompt, About and Factory Setup.
#include "app/AboutDlg.h"
#include "platform/gui/Controls.h"
#include "tests/support/DataFileFixtures.h"
#include "app/FactorySetupDlg.h"
#include "app/SaveChangesDlg.h"
#include "app/SplashDlg.h"
#include "app/StartHintDlg.h"
#include "platform/gui/Timers.h"
#include "tests/gui/UserFilesFixture.h"

using pf::test::AdvanceTimers;
using pf::test::ExpectDialog;
using pf::test::Ui;

namespace {

// Adds nothing to UserFilesTest; the tests use its StoreUsers and folder to set up the
// registration record and the data files the dialogs read.
class ShellDialogsTest : public UserFilesTest {};

// GetWindowRect gives the outer frame in screen coordinates, so the result can be compared with a
// centred position on the offscreen screen.
CRect ScreenRectOf(CWnd* window)
{
    CRect r;
    window->GetWindowRect(&r);
    return r;
}

const char* const kUsbHint =
    "*USB Interface Configuration can be reset by choosing the \"I/O(USB) Setup\" option under System Config Menu.";
const char* const kStartHint = "Select \"New\" or \"Open\" at the \"File\" Menu to Start.";

} // namespace

TEST_F(ShellDialogsTest, TheSplashFillsFiveHundredPixelsInTheMiddleAndClosesAfterTwoSeconds)
{
    CSplashDlg splash;
    ExpectDialog(164, [&splash](Ui& ui) {
        // The offscreen screen is 800 x 600.
        EXPECT_EQ(ScreenRectOf(ui.Window()), CRect(150, 50, 650, 550));
        EXPECT_EQ(pf::TimerService::Instance().Period(ui.Window(), 8), 2000u);
        EXPECT_EQ(splash.m_nTimer, 8u);
        // 1999 ms leaves the splash open and the next 1 ms closes it, so the timer fires at
        // exactly 2000 ms and not one tick early.
        AdvanceTimers(1999);
        EXPECT_TRUE(ui.IsOpen());
        AdvanceTimers(1);
        EXPECT_FALSE(ui.IsOpen());
        // The dialog clears its timer id when the timer ends it, so a second DoModal on the same
        // object starts from zero.
        EXPECT_EQ(splash.m_nTimer, 0u);
    });
    EXPECT_EQ(splash.DoModal(), IDOK);

    // Esc ends it at once, and its timer goes with the window.
    ExpectDialog(164, [](Ui& ui) { ui.Escape(); });
    EXPECT_EQ(splash.DoModal(), IDCANCEL);
    // The timer is checked on the dialog object after DoModal has returned, so ending by Esc
    // leaves no timer behind for the destroyed window.
    EXPECT_FALSE(pf::TimerService::Instance().IsRunning(&splash, 8));
}

TEST_F(ShellDialogsTest, TheHintTellsTheNextStepByTheSetupStatus)
{
    // An empty status and the two earlier set-up stages give the USB hint; USBSetupNG and a
    // date-like value both give the start hint.
    const std::pair<const char*, const char*> cases[] = {
        {"", kUsbHint},
        {"1stStepOK", kUsbHint},
        {"OperatorOK", kUsbHint},
        {"USBSetupNG", kStartHint},
        {"2024/05/06 07:08:09", kStartHint},
    };
    for (const auto& [status, hint] : cases) {
        SCOPED_TRACE(status);
        // The structured bindings are copied into init-captures because C++17 lambdas cannot
        // capture them directly.
        StoreUsers([status = status](CUserRegistration& u) { u.m_strSetupStatus = status; });
        CStartHintDlg dlg;
        ExpectDialog(193, [hint = hint](Ui& ui) {
            EXPECT_EQ(ui.Text(1270), hint);
            ui.Escape();
        });
        dlg.DoModal();
        // m_strHint keeps its value after the window is gone, so the choice can be checked outside
        // the dialog as well.
        EXPECT_EQ(dlg.m_strHint, hint);
    }
}

TEST_F(ShellDialogsTest, TheHintClosesAfterFourSecondsOrWhenItsTextIsClicked)
{
    StoreUsers([](CUserRegistration& u) { u.m_strSetupStatus = "USBSetupNG"; });
    CStartHintDlg dlg;
    ExpectDialog(193, [](Ui& ui) {
        CRect client;
        ui.Window()->GetClientRect(&client);
        EXPECT_EQ(client, CRect(0, 0, 210, 72));
        // The client area is 210 x 72 and the window rect is the same size, so it has no frame:
        // (800 - 210) / 2 = 295 and (600 - 72) / 2 = 264.
        EXPECT_EQ(ScreenRectOf(ui.Window()), CRect(295, 264, 505, 336));
        AdvanceTimers(3999);
        EXPECT_TRUE(ui.IsOpen());
        AdvanceTimers(1);
        EXPECT_FALSE(ui.IsOpen());
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    ExpectDialog(193, [&dlg](Ui& ui) {
        // One second in, well before the four-second timer, the click alone must close the dialog,
        // kill the timer and clear m_nTimer.
        AdvanceTimers(1000);
        ui.Click(1270);
        EXPECT_FALSE(ui.IsOpen());
        EXPECT_EQ(dlg.m_nTimer, 0u);
        EXPECT_FALSE(pf::TimerService::Instance().IsRunning(ui.Window(), 8));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(ShellDialogsTest, TheSavePromptGivesOkOnlyForYes)
{
    struct Case {
        const char* what;
        std::function<void(Ui&)> act;
        int result;
    };
    // Only Yes and Enter return IDOK; No, Esc and the close box all give IDCANCEL.
    const Case cases[] = {
        {"Yes", [](Ui& ui) { ui.Click(IDOK); }, IDOK},           {"Enter", [](Ui& ui) { ui.Enter(); }, IDOK},
        {"No", [](Ui& ui) { ui.Click(IDCANCEL); }, IDCANCEL},    {"Esc", [](Ui& ui) { ui.Escape(); }, IDCANCEL},
        {"the close box", [](Ui& ui) { ui.Close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSaveChangesDlg dlg;
        ExpectDialog(188, [&c](Ui& ui) {
            EXPECT_EQ(ui.Window()->GetWindowText(), "Nuvolex Vevevezava System ");
            EXPECT_EQ(ui.Text(1264), "Caution!");
            c.act(ui);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
}

TEST_F(ShellDialogsTest, AboutShowsTheProductAndTheFileVersionsWithoutTheWordFile)
{
    StoreUsers([](CUserRegistration&) {});
    folder.Put("protocol.nvf", testsupport::NvfFixture("File Version 0.52A").bytes());
    // The FDF fixture is built with 107 zero values; only its version line matters to this test.
    std::array<int32_t, 107> values{};
    folder.Put("micropump.fdf", testsupport::FdfFixture("File Version 0.35\n", values).bytes());
    CAboutDlg dlg;
    ExpectDialog(100, [](Ui& ui) {
        EXPECT_EQ(ui.Window()->GetWindowText(), "About Nuvolex Vevevezava System");
        EXPECT_EQ(ui.Text(1272), "Nuvolex Vevevezava System  Version 1.3 Rev. 532A");
        EXPECT_EQ(ui.Text(1167), "Version 0.35A");
        EXPECT_EQ(ui.Text(1165), "Version 0.52A");
        EXPECT_EQ(ui.Text(1166), "Version 0.35");
        ui.Enter();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(ShellDialogsTest, FactorySetupStoresNothingAndCloses)
{
    CFactorySetupDlg dlg;
    ExpectDialog(135, [](Ui& ui) {
        EXPECT_EQ(ui.Window()->GetWindowText(), "Factory Setup");
        EXPECT_EQ(ui.Text(1000), "");
        EXPECT_EQ(static_cast<CComboBox*>(ui.Find(1901))->GetCount(), 0);
        ui.Type(1000, "factory");
        // Clicking 1908 after typing must leave the dialog open; only OK or Esc ends it.
        ui.Click(1908);
        EXPECT_TRUE(ui.IsOpen());
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ExpectDialog(135, [](Ui& ui) { ui.Escape(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Neither OK nor Cancel writes micropump.sys to the data folder.
    EXPECT_FALSE(folder.Has("micropump.sys"));
}
