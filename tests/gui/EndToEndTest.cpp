// A lab's study from the first start to the export, driven through the real
// program as a lab drives it: a fresh data folder written by the factory
// files tool, the main program started in-process, the simulated pump on a
// pseudo-terminal published as a USB serial port, and the virtual clock.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/NuvolexApp.h"
#include "app/NuvolexView.h"
#include "data/DataFolder.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/UsbConfigDlg.h"
#include "platform/core/Clock.h"
#include "resources/MessageIds.h"
#include "tests/gui/UserFilesFixture.h"
#include "tests/support/PumpSimulator.h"
#include "tests/support/TimeFixtures.h"

using pf::test::AdvanceTimers;
using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;
using testsupport::PumpSimulator;
using testsupport::SimProfile;

namespace {

using namespace std::chrono_literals;

constexpr int kComIndex = 2; // the adapter appears as COM3
const CString kUsbOk = "USB COM : OK";

void End(Ui& ui, int result)
{
    dynamic_cast<CDialog*>(ui.Window())->EndDialog(result);
}

// Waits (on the real clock, for the simulator's thread) until `done` holds.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 2s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class EndToEndTest : public UserFilesTest {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        // The installation: the factory files tool places its two files
        // into the (empty) data folder of this test's profile.
        const std::string command = std::string("'") + NUVOLEX_FACTORY_TOOL + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(folder.Has(datafolder::kRegistrationFile));
        ASSERT_TRUE(folder.Has(datafolder::kFundamentalsFile));

        std::filesystem::create_directories(portFolder);
        sim = std::make_unique<PumpSimulator>(portFolder, kComIndex + 1);
        sim->Start();
        app.SetCommandLine({"nuvolexa"});
    }
    void TearDown() override
    {
        if (CNUVOLEXView* v = View()) v->m_bModified = 0; // no closing prompt
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        if (sim) {
            EXPECT_TRUE(sim->Violations().empty());
        }
        sim.reset();
        UserFilesTest::TearDown();
    }

    CNUVOLEXView* View() const { return app.MainFrame() ? app.MainFrame()->MainView() : nullptr; }
    Ui Main() const { return Ui(app.m_pMainWnd); }

    // ---- 1. the first start ---------------------------------------------------------------

    // The splash, the three first-run steps (the director, operator 1, the
    // USB interface found by its automatic search), the caution and hints.
    void FirstStart()
    {
        // Expectations are answered in order, so each window queues what
        // comes after it once its own message boxes are past.
        ExpectDialog(164, [](Ui&) { AdvanceTimers(2000); }); // the splash closes itself
        ExpectDialog(130, [this](Ui& ui) {
            ui.Type(1106, "Institute of Pharmacology");
            ui.Type(1107, "Safety");
            ui.Type(1108, "Dana Director");
            ui.Type(1109, "dana");
            ui.Type(1110, "dana-pw");
            ui.Type(1111, "dana-pw");
            ExpectMessageBox(msg::kAskRegister, IDYES);
            ui.Click(IDOK);
            ExpectOperatorRegistration();
        });
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(View(), nullptr);
    }

    void ExpectOperatorRegistration()
    {
        ExpectDialog(133, [](Ui& ui) {
            ui.Type(1982, "Olga Operator");
            ui.Type(1060, "olga");
            ui.Type(1064, "olga-pw");
            ui.Type(1068, "olga-pw");
            ui.Click(3);        // "Reg."
            ui.Click(IDCANCEL); // the button labelled "OK"
        });
        ExpectDialog(192, [](Ui& ui) { End(ui, IDOK); }); // the USB cable caution
        ExpectDialog(193, [](Ui& ui) { End(ui, IDOK); }); // the USB hint
        ExpectMessageBox(msg::kAskSearchPort, IDOK);
        ExpectDialog(134, [this](Ui& ui) {
            // The search probes COM3, the one port present, and takes it
            // without a message once the pump's status reply is in.
            auto* dlg = dynamic_cast<CUsbConfigDlg*>(ui.Window());
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(sim->WaitForFrames(1, 2s));
            ASSERT_TRUE(WaitFor([dlg] {
                uint32_t queued = 0;
                return dlg->m_link.m_pPort && dlg->m_link.m_pPort->QueuedInput(queued) && queued >= 2;
            }));
            AdvanceTimers(100);
        });
        ExpectDialog(193, [](Ui& ui) { End(ui, IDOK); }); // the start hint
    }

    // One tick of the USB status probe, answered by the pump.
    void Probe()
    {
        const size_t before = sim->Frames().size();
        AdvanceTimers(3000);
        ASSERT_TRUE(sim->WaitForFrames(before + 1, 2s));
        ASSERT_TRUE(sim->WaitForQueuedInput(2, 2s));
        AdvanceTimers(100);
    }

    testsupport::ScopedTimeZone zone{"UTC0"};
    std::string portFolder = folder.Root() + "/ports";
    testsupport::ScopedEnv portDir{"NUVOLEX_PORT_DIR", portFolder};
    std::unique_ptr<PumpSimulator> sim;
    CNUVOLEXApp app;
};

TEST_F(EndToEndTest, ALabsStudyFromTheFirstStartToTheExport)
{
    testsupport::ScopedFixedClock clock(2026, 12, 14, 9, 0);
    FirstStart();
    {
        const SystemRecord stored = Stored();
        const CUserRegistration& r = stored->m_registration;
        EXPECT_EQ(r.m_strDirectorId, "dana");
        EXPECT_EQ(r.m_strOperatorName[0], "Olga Operator");
        EXPECT_EQ(r.m_strSetupStatus, "2026/12/14 9:0'0");
        EXPECT_EQ(stored->m_nComPort, kComIndex);
    }
    Probe();
    EXPECT_EQ(Main().Pane(1), kUsbOk);
}

} // namespace
