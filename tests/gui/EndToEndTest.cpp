// A lab's study from the first start to the export, driven through the real
// program as a lab drives it: a fresh data folder written by the factory
// files tool, the main program started in-process, the simulated pump on a
// pseudo-terminal published as a USB serial port, and the virtual clock.
#include <QPointer>
#include <QWidget>
#include <algorithm>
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
#include "data/Archive.h"
#include "data/DataFolder.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "modes/VariableFlowModeDlg.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudyCsvExport.h"
#include "monitor/StudySelectionDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"
#include "operations/UploadResultDlg.h"
#include "operations/UsbConfigDlg.h"
#include "platform/core/FileIo.h"
#include "platform/core/SerialPort.h"
#include "tests/gui/driver/RecordingDC.h"
#include "platform/core/Clock.h"
#include "resources/MessageIds.h"
#include "tests/gui/SimulatedPumpFixture.h" // the COM3 link and the pump IDs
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

void End(Ui& ui, int result)
{
    dynamic_cast<CDialog*>(ui.Window())->EndDialog(result);
}

SystemRecord Working()
{
    return dialogsupport::LoadSystemRecord(true);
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

    // The next USB status probe, answered by the pump: the virtual clock
    // goes on in steps of 100 ms; once a probe waits for its reply, the next
    // step comes only when the reply is in the port.
    void Probe()
    {
        for (int i = 0; i < 40; ++i) {
            const bool waiting = View()->m_bProbeRunning;
            if (waiting) sim->WaitForQueuedInput(2, 2s);
            AdvanceTimers(100);
            if (waiting && !View()->m_bProbeRunning) return;
        }
        FAIL() << "no probe was answered";
    }

    // ---- 2. a new study --------------------------------------------------------------------

    // File > New; the Header page of a study of three groups of two animals.
    void NewStudyHeader()
    {
        Ui ui = Main();
        ASSERT_TRUE(ui.Command(57600));
        ASSERT_EQ(View()->m_nCurrentPage, 1);
        ui.Type(1038, "Infusion study");
        ui.Type(1039, "IS-26-01");
        ui.Type(1050, "Compound X");
        ui.Select(1052, 1); // (mg/ml)
        ui.Type(1051, "1.5");
        ui.Type(1054, "3");
        ui.Type(1055, "2");
        ui.Focus(1038);
        EXPECT_EQ(ui.Text(1056), "6");
        ui.Click(1035); // "Next >>"
        ASSERT_EQ(View()->m_nCurrentPage, 2);
    }

    // The Groups page: weights of 250 to 350 g; "Ctl" constant, "Var"
    // variable, both instant; "Rcv" constant after a recovery period.
    void Groups()
    {
        Ui ui = Main();
        ui.Type(2146, "350");
        ui.Type(3004, "250");
        const struct {
            const char* id;
            int flowMode;
            int infusionMode;
            const char* dose;
        } groups[] = {{"Ctl", 0, 0, "20"}, {"Var", 1, 0, "20"}, {"Rcv", 0, 1, "20"}};
        for (int r = 0; r < 3; ++r) {
            ui.Type(2073 + r, groups[r].id);
            ui.Select(2085 + r, groups[r].flowMode);
            ui.Select(2097 + r, groups[r].infusionMode);
            ui.Type(2109 + r, groups[r].dose);
        }
        ui.Focus(2073);
        ui.Click(2071); // "Next >>"
        ASSERT_EQ(View()->m_nCurrentPage, 3);
    }

    // ---- 3. the animals of a group ------------------------------------------------------------

    // IDs and weights of the current group's two animals.
    void AnimalRows(const char* const ids[2], const char* const weights[2])
    {
        Ui ui = Main();
        ASSERT_EQ(View()->m_nCurrentPage, 3);
        for (int r = 0; r < 2; ++r) {
            ui.Type(2167 + r, ids[r]);
            ui.Type(2179 + r, weights[r]);
        }
        ui.Focus(2167);
    }

    // "Set" of row r of an instant group: Instant Mode with its start, "Next >>".
    void SetInstant(int r, const char* start)
    {
        CNUVOLEXView* view = View();
        Main().Click(2203 + r);
        ASSERT_NE(view->m_pInstantModeDlg->GetSafeHwnd(), nullptr);
        Ui instant(view->m_pInstantModeDlg);
        instant.Type(1978, start);
        instant.Click(IDOK);
        EXPECT_EQ(view->m_pInstantModeDlg->GetSafeHwnd(), nullptr);
    }

    // "Set" of row r of the RCV group: Post Recovery Mode (the recovery phase
    // at 10.0 ul/hr, a catheter of 1.0 x 100.0 mm flushed at 15.0 ul/hr, the
    // administration from `start`), "Next >>".
    void SetRcv(int r, const char* rcvStart, const char* start)
    {
        CNUVOLEXView* view = View();
        Main().Click(2203 + r);
        ASSERT_NE(view->m_pPostRecoveryDlg->GetSafeHwnd(), nullptr);
        Ui rcv(view->m_pPostRecoveryDlg);
        // The fields are checked as they are left and again by "Next >>":
        // filled with the focus on Cancel, only "Next >>" checks them.
        rcv.Focus(IDCANCEL);
        rcv.SetText(1083, rcvStart);
        rcv.SetText(1086, "10");
        rcv.SetText(1088, "1.0");
        rcv.SetText(1089, "100");
        rcv.SetText(1095, "100");
        rcv.SetText(1091, "15");
        rcv.SetText(1092, start);
        rcv.Click(IDOK);
        EXPECT_EQ(view->m_pPostRecoveryDlg->GetSafeHwnd(), nullptr);
    }

    // Constant Flow Mode: the duration in hours, "Enter" ends the set-up.
    void EnterConstant(const char* hours)
    {
        CNUVOLEXView* view = View();
        ASSERT_NE(view->m_pConstantFlowDlg->GetSafeHwnd(), nullptr);
        Ui constant(view->m_pConstantFlowDlg);
        constant.Type(1966, hours);
        constant.Click(IDOK);
        ASSERT_EQ(view->m_pConstantFlowDlg->GetSafeHwnd(), nullptr);
        EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    }

    // Types into a field and moves on with Tab, as the user does.
    static void Enter(Ui& ui, UINT id, const char* text)
    {
        ui.Type(id, text);
        ui.Tab();
    }

    // Variable Flow Mode: three steps of doses 10, 20 and 10 for 4, 4 and 8
    // hours, steps 1 and 2 forming program 1, run three times; "Enter".
    void EnterVariable()
    {
        CNUVOLEXView* view = View();
        ASSERT_NE(view->m_pVariableFlowModeDlg->GetSafeHwnd(), nullptr);
        Ui variable(view->m_pVariableFlowModeDlg);
        const UINT rate[] = {1148, 1907, 1917};
        const UINT duration[] = {1902, 1909, 1921};
        const char* doses[] = {"10", "20", "10"};
        const char* hours[] = {"4", "4", "8"};
        for (int i = 0; i < 3; ++i) {
            Enter(variable, rate[i], doses[i]);
            Enter(variable, duration[i], hours[i]);
        }
        variable.Click(1283);       // repeat programs
        Enter(variable, 1913, "1"); // step 2 joins program 1
        Enter(variable, 1908, "3"); // run three times
        variable.Click(IDOK);
        ASSERT_EQ(view->m_pVariableFlowModeDlg->GetSafeHwnd(), nullptr);
        EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    }

    // ---- the pump link ----------------------------------------------------------------

    // The pump in the device: a fresh one with this ID, or `profile`.
    void PumpIs(uint32_t id, SimProfile profile = SimProfile::Fresh)
    {
        sim->SetProfile(profile);
        auto state = sim->State();
        state.pumpId = id;
        sim->SetState(state);
    }
    // One period of the reply poll of the view (or of `dlg`'s link): when a
    // frame waits for its reply, first until the reply is in the port.
    void Poll(PumpLinkState& state)
    {
        if (state.m_bAwaitingReply) {
            CPumpComm link(*View(), state);
            sim->WaitForQueuedInput(static_cast<size_t>(link.ExpectedReplyLength()), 2s);
        }
        AdvanceTimers(100);
    }
    bool Running() const
    {
        const CNUVOLEXView* v = View();
        return v->m_nPollTimer || v->m_nRetryTimer || v->m_nTimeoutTimer;
    }
    void RunToEnd()
    {
        for (int i = 0; i < 400 && Running(); ++i)
            Poll(View()->m_linkState);
        ASSERT_FALSE(Running());
    }
    // The first bytes of the frames the pump received since the last call.
    std::vector<uint8_t> TakeFrameCodes()
    {
        std::vector<uint8_t> codes;
        for (const auto& frame : sim->Frames())
            codes.push_back(frame.Code());
        sim->ClearFrames();
        return codes;
    }

    // "Detect" of row r: Pump Recognition reads the pump in the device, "Enter" keeps it.
    void Detect(int r, uint32_t pumpId)
    {
        CNUVOLEXView* view = View();
        PumpIs(pumpId);
        Main().Click(2239 + r);
        CPumpRecognitionDlg* dlg = view->m_pPumpRecognitionDlg;
        ASSERT_NE(dlg->GetSafeHwnd(), nullptr);
        Ui recognition(dlg);
        recognition.Click(3); // "Detect"
        for (int i = 0; i < 400 && (dlg->m_nPollTimer || dlg->m_nRetryTimer || dlg->m_nTimeoutTimer); ++i)
            Poll(dlg->m_linkState);
        EXPECT_EQ(recognition.Text(1073), CSystemData::FormatPumpSerial(pumpId));
        recognition.Click(IDOK); // "Enter"
        ASSERT_EQ(dlg->GetSafeHwnd(), nullptr);
        EXPECT_EQ(Main().Text(2287 + r), "Recognized");
        sim->ClearFrames();
    }

    // "Program Pump" of the animal on the pump schedule page; `after` queues
    // what the end of the download asks.
    void ProgramPump(uint32_t pumpId, const std::function<void()>& after = {})
    {
        ASSERT_EQ(View()->m_nCurrentPage, 4);
        PumpIs(pumpId);
        sim->ClearFrames();
        ExpectMessageBox(0, IDYES); // "Activate pump within required timeframe. ..."
        Main().Click(2321);
        if (after) after();
        ASSERT_TRUE(Running());
        RunToEnd();
    }

    // Downloads that fail: the pump unplugged on the way, another pump in
    // the device, a pump with a low battery. Each ends with its message,
    // the port free again, and nothing recorded.
    void FailedDownloads(uint32_t pumpId)
    {
        // The study's records as a parameter file holds them: the working
        // copy the download makes of the animal's protocol left aside.
        const auto records = [] {
            SystemRecord d = Working();
            d->m_working = CPumpSettingRecord{};
            archive::Writer out;
            EXPECT_TRUE(CNUVOLEXDoc().SerializeRecord(CString("records.nvf"), out, *d));
            return out.Bytes();
        };
        std::vector<uint8_t> before;
        const auto expectIdle = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_FALSE(Running());
            EXPECT_EQ(View()->m_linkState.m_pPort, nullptr);
            EXPECT_EQ(View()->m_bCommInProgress, 0);
            EXPECT_EQ(View()->m_nCurrentPage, 4);
            EXPECT_TRUE(Main().Enabled(2321));
            EXPECT_EQ(records(), before);
            const serial::Handle port = serial::Open(CSystemData::ComPortText(kComIndex).str());
            EXPECT_NE(port, serial::kInvalidHandle);
            serial::Close(port);
        };

        // Unplugged after the pump's identification. "Program Pump" first
        // stores the page as it stands.
        PumpIs(pumpId);
        sim->ClearFrames();
        ExpectMessageBox(0, IDYES);
        Main().Click(2321);
        before = records();
        for (int i = 0; i < 100 && sim->Frames().size() < 3; ++i)
            Poll(View()->m_linkState);
        ASSERT_GE(sim->Frames().size(), 3u);
        sim->Unplug();
        ExpectMessageBox(msg::kCommError, IDOK);
        ExpectDialog(186, [](Ui& ui) { End(ui, IDOK); }); // the Communication Error dialog
        RunToEnd();
        sim->Replug();
        expectIdle("unplugged");
        Probe();
        EXPECT_EQ(Main().Pane(1), kUsbOk);

        // Another pump.
        PumpIs(PumpIdOf(49));
        ExpectMessageBox(0, IDYES);
        ExpectMessageBox(msg::kPumpIdMismatch, IDOK);
        Main().Click(2321);
        RunToEnd();
        expectIdle("wrong pump");

        // A low battery.
        PumpIs(pumpId, SimProfile::LowBattery);
        ExpectMessageBox(0, IDYES);
        ExpectMessageBox(msg::kLowBattery, IDOK);
        Main().Click(2321);
        RunToEnd();
        expectIdle("low battery");
        sim->ClearFrames();
    }

    // The study file as Save As wrote it: every animal downloaded with a pump of its own.
    void ExpectSavedStudy(const std::string& path)
    {
        SystemRecord study = dialogsupport::LoadSystemRecord();
        ASSERT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(path), *study));
        const CProtocolHeader& h = study->m_header;
        EXPECT_EQ(h.m_strFileVersion, "File Version 0.52A");
        EXPECT_EQ(h.m_strStudyName, "Infusion study");
        EXPECT_EQ(h.m_nConcentration, 15000);
        EXPECT_EQ(h.m_nGroupCount, 3);
        EXPECT_EQ(h.m_nAnimalsPerGroup, 2);
        const int flowModes[] = {0, 1, 0};
        const int infusionModes[] = {0, 0, 1};
        for (int g = 0; g < 3; ++g) {
            const CGroupRecord& group = study->m_groups[g];
            EXPECT_EQ(group.m_nGroupState, 7) << g;
            EXPECT_EQ(group.m_nGroupDose, 2000) << g;
            EXPECT_EQ(group.m_nFlowRateMode, flowModes[g]) << g;
            EXPECT_EQ(group.m_nInfusionMode, infusionModes[g]) << g;
            for (int r = 0; r < 2; ++r) {
                const int k = CSystemData::AnimalIndex(g, r);
                EXPECT_EQ(study->m_animals[k].m_nSetupState, 7) << k;
                EXPECT_EQ(study->m_pumpSettings[k].m_nPumpId, PumpIdOf(k)) << k;
                EXPECT_EQ(study->m_pumpSettings[k].m_nStartDateTime,
                          CSystemData::ParseDateTime(r == 0 ? "26/12/15 10:00" : "26/12/15 10:30"))
                    << k;
                EXPECT_EQ(study->m_animals[k].m_strRefillLogRemark[0], "Initial Volume") << k;
            }
        }
        // The variable group's program: steps 1 and 2 three times, then step 3.
        const CPumpSettingRecord& steps = study->m_pumpSettings[CSystemData::AnimalIndex(1, 0)];
        EXPECT_EQ((std::vector<int>(steps.m_nStepRepeatCode, steps.m_nStepRepeatCode + 4)),
                  (std::vector<int>{3, 255, 0, 0}));
        EXPECT_EQ(steps.m_nTotalDuration, 3 * (40 + 40) + 80);
        // The recovery group's phase before the administration.
        const CPumpSettingRecord& rcv = study->m_pumpSettings[CSystemData::AnimalIndex(2, 0)];
        EXPECT_EQ(rcv.m_nRcvStartDateTime, CSystemData::ParseDateTime("26/12/14 12:00"));
        EXPECT_EQ(rcv.m_nRcvFlowRate, 100);
    }

    testsupport::ScopedTimeZone zone{"UTC0"};
    std::string portFolder = folder.Root() + "/ports";
    testsupport::ScopedEnv portDir{"NUVOLEX_PORT_DIR", portFolder};
    std::unique_ptr<PumpSimulator> sim;
    CNUVOLEXApp app;
};

// The study is run twice: as planned, and with the faults a lab meets on
// the way at the first download (each failed attempt leaves the records as
// they were, and the download then succeeds).
class EndToEndRunTest : public EndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndToEndRunTest, ALabsStudyFromTheFirstStartToTheExport)
{
    const bool faults = GetParam();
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

    NewStudyHeader();
    Groups();

    // 3./4. Each group: its animals set up and recognised, then programmed.
    const std::string saved = folder.Root() + "/Infusion study.nvf";
    const char* const ids[3][2] = {{"C-01", "C-02"}, {"V-01", "V-02"}, {"R-01", "R-02"}};
    const char* const weights[3][2] = {{"300", "310"}, {"280", "290"}, {"320", "330"}};
    std::vector<uint8_t> frames[3][2];
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        ASSERT_EQ(Working()->m_header.m_nCurrentGroup, g);
        AnimalRows(ids[g], weights[g]);
        for (int r = 0; r < 2; ++r) {
            const char* start = r == 0 ? "26/12/15 10:00" : "26/12/15 10:30";
            if (g == 2) {
                SetRcv(r, r == 0 ? "26/12/14 12:00" : "26/12/14 12:30", start);
            } else {
                SetInstant(r, start);
            }
            if (g == 1) {
                EnterVariable();
            } else {
                EnterConstant(g == 0 ? "48" : "24");
            }
        }
        for (int r = 0; r < 2; ++r)
            Detect(r, PumpIdOf(CSystemData::AnimalIndex(g, r)));
        Main().Click(2161); // "Next >>": the battery check, then the pump schedule page
        for (int r = 0; r < 2; ++r) {
            const int k = CSystemData::AnimalIndex(g, r);
            ASSERT_EQ(Working()->HeldCurrentAnimalIndex(), k);
            if (faults && k == 0) FailedDownloads(PumpIdOf(k));
            ProgramPump(PumpIdOf(k), [&] {
                if (r == 0) return;
                if (g < 2) {
                    ExpectMessageBox(msg::kAskOtherGroups, IDYES);
                } else {
                    ExpectMessageBox(msg::kAskSaveNow, IDYES);
                    pf::test::ExpectFileDialog(saved);
                }
            });
            frames[g][r] = TakeFrameCodes();
            EXPECT_TRUE(sim->State().status & 0x20); // a program loaded
            EXPECT_EQ(Working()->m_animals[k].m_nSetupState, 7);
        }
    }
    // What each pump received: identification, the set-up, the program
    // (a constant rate 0x73, the variable steps 0x75, the recovery phase
    // 0xCE 0xCD before the rate) and the closing echo.
    const std::vector<uint8_t> constant = {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0x73, 0xAB, 0x43};
    const std::vector<uint8_t> variable = {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0x75, 0xAB, 0x43};
    const std::vector<uint8_t> recovery = {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0xCE, 0xCD, 0x73, 0xAB, 0x43};
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(frames[0][r], constant) << r;
        EXPECT_EQ(frames[1][r], variable) << r;
        EXPECT_EQ(frames[2][r], recovery) << r;
    }
    ASSERT_EQ(View()->m_nCurrentPage, 6);
    {
        const SystemRecord reg = Stored();
        const CUserRegistration& r = reg->m_registration;
        ASSERT_EQ(r.m_nStudyCount, 1);
        EXPECT_EQ(r.m_strStudyFile[0], saved);
        EXPECT_EQ(r.m_strStudyName[0], "Infusion study");
        EXPECT_EQ(r.m_strStudyNumber[0], "IS-26-01");
        EXPECT_EQ(r.m_strStudyCompound[0], "Compound X");
        const char* const groupIds[] = {"Ctl", "Var", "Rcv", ""};
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(r.m_strStudyGroupId[0][g], groupIds[g]) << g;
        EXPECT_EQ(r.m_strCurrentFile, saved);
    }
    ExpectSavedStudy(saved);

    // 5. The Status Manager of the last animal programmed.
    CNUVOLEXView* v = View();
    Ui view(v);
    EXPECT_EQ(view.Text(2600), "Status Manager of Pump");
    EXPECT_EQ(view.Text(2700), "Infusion study");
    {
        const QImage shot = view.Grab(); // the paint draws the graph into its panes
        EXPECT_EQ(v->m_bGraphRedraw, 0);
        const CRect& plot = v->m_rcPlot;
        ASSERT_FALSE(plot.IsRectEmpty());
        const QColor inPane = shot.pixelColor(10 + plot.left + 3, 340 + plot.top + 2); // the plot pane 3001
        EXPECT_EQ(RGB(inPane.red(), inPane.green(), inPane.blue()),
                  v->m_dcGraph[0].GetPixel(plot.left + 3, plot.top + 2));
        pf::test::RecordingDC recording;
        v->DrawProtocolGraph();
        EXPECT_NE(recording.FindText("Volume(ul)", &v->m_dcGraph[0]), nullptr);
        const std::vector<std::string> legend = recording.Texts(&v->m_dcGraph[1]);
        EXPECT_NE(std::find(legend.begin(), legend.end(), "Constant"), legend.end());
    }
    view.Click(2434); // "List Screen"
    ASSERT_EQ(v->m_nCurrentPage, 5);
    EXPECT_EQ(view.Text(2607), "Animal Number & ID");

    // A refill entered and deleted again.
    const int rk = CSystemData::AnimalIndex(2, 1);
    ASSERT_EQ(Working()->HeldCurrentAnimalIndex(), rk);
    const SystemRecord beforeRefill = Working();
    const int refills = beforeRefill->m_animals[rk].m_nRefillCount;
    ASSERT_EQ(refills, 1);
    view.Type(2429, "26/12/14 10:30");
    view.Type(2430, "40");
    view.Type(2540, "top-up");
    ExpectMessageBox(msg::kAskSure, IDYES);
    view.Click(2421); // "Enter"
    {
        const SystemRecord d = Working();
        const CAnimalRecord& a = d->m_animals[rk];
        ASSERT_EQ(a.m_nRefillCount, refills + 1);
        EXPECT_EQ(a.m_nRefillLogDateTime[refills], CSystemData::ParseDateTime("26/12/14 10:30"));
        EXPECT_EQ(a.m_nRefillLogVolume[refills], 40);
        EXPECT_EQ(a.m_strRefillLogRemark[refills], "top-up");
        EXPECT_EQ(d->m_pumpSettings[rk].m_nInitialVolume, beforeRefill->m_pumpSettings[rk].m_nInitialVolume + 40);
    }
    EXPECT_EQ(view.Text(2395), "40(ul)");
    EXPECT_EQ(view.Text(2530), "top-up");
    ExpectMessageBox(msg::kAskDeleteLastRefill, IDYES);
    view.Click(2425); // "Delete"
    {
        const SystemRecord d = Working();
        EXPECT_EQ(d->m_animals[rk].m_nRefillCount, refills);
        EXPECT_EQ(d->m_pumpSettings[rk].m_nInitialVolume, beforeRefill->m_pumpSettings[rk].m_nInitialVolume);
        EXPECT_EQ(d->m_pumpSettings[rk].m_nCurrentVolume, beforeRefill->m_pumpSettings[rk].m_nCurrentVolume);
    }
    EXPECT_EQ(view.Text(2530), "Initial Volume");

    // An alarm above the remaining volume: its texts blink with the second timer.
    Probe();
    const CString remaining = view.Text(2426);
    const CString scheduled = view.Text(2428);
    ASSERT_NE(remaining, "");
    view.Type(2427, "950");
    view.Focus(2429);
    EXPECT_EQ(Working()->m_animals[rk].m_nAlarmSetting, 950);
    v->m_bBlinkOn = 0;
    AdvanceTimers(1000);
    EXPECT_EQ(view.Text(2426), "");
    EXPECT_EQ(view.Text(2428), "");
    AdvanceTimers(1000);
    EXPECT_EQ(view.Text(2426), remaining);
    EXPECT_EQ(view.Text(2428), scheduled);
    view.Type(2427, "0");
    view.Focus(2429);

    // The status legend over the Animals page's row indicators.
    view.Click(2422); // "Graph Screen"
    ASSERT_EQ(v->m_nCurrentPage, 6);
    view.Click(2432); // "<< Back"
    ASSERT_EQ(v->m_nCurrentPage, 3);
    CStatusIndicatorDlg& indicator = *v->m_pStatusIndicatorDlg;
    view.MouseMove(880, 305);
    ASSERT_NE(indicator.GetSafeHwnd(), nullptr);
    {
        const QImage shot = Ui(&indicator).Grab();
        CWnd* swatch = indicator.GetDlgItem(1004); // "Download Completed"
        CRect rect;
        swatch->GetWindowRect(&rect);
        indicator.ScreenToClient(&rect);
        const QColor centre = shot.pixelColor((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        EXPECT_EQ(RGB(centre.red(), centre.green(), centre.blue()), CStatusIndicatorDlg::kSwatchColours[3]);
    }
    view.MouseMove(920, 310); // off the indicators
    EXPECT_EQ(indicator.GetSafeHwnd(), nullptr);

    // The variable group's graph and a program's flow pattern.
    Main().Select(2163, 1);
    ASSERT_EQ(Working()->m_header.m_nCurrentGroup, 1);
    view.Click(2161); // "Next >>": a downloaded group shows its graph
    ASSERT_EQ(v->m_nCurrentPage, 6);
    ASSERT_EQ(Working()->HeldCurrentAnimalIndex(), CSystemData::AnimalIndex(1, 1)); // the last one programmed
    view.Grab();
    ASSERT_EQ(v->CountUsedPrograms(), 2);
    {
        pf::test::RecordingDC recording;
        view.Click(3310); // program 1
        CFlowPatternDlg& pattern = *v->m_pFlowPatternDlg;
        ASSERT_NE(pattern.GetSafeHwnd(), nullptr);
        EXPECT_NE(recording.FindText("Program1 Times(3)"), nullptr);
        Ui(&pattern).ClickAt(100, 100);
        EXPECT_EQ(pattern.GetSafeHwnd(), nullptr);
    }

    // 6. The upload of V-02's pump, running for 24.5 hours.
    const int vk = CSystemData::AnimalIndex(1, 1);
    const std::string uploadPdf = folder.Root() + "/upload.pdf";
    Probe();
    EXPECT_EQ(Main().Pane(1), kUsbOk);
    PumpIs(PumpIdOf(vk), SimProfile::Running);
    sim->ClearFrames();
    ExpectMessageBox(msg::kAskUpload, IDYES);
    ExpectDialog(CUploadResultDlg::kTemplateId, [&](Ui& ui) {
        EXPECT_EQ(ui.Text(1259), CSystemData::FormatPumpSerialText(PumpIdOf(vk)));
        EXPECT_EQ(ui.Text(1260), "Stop demand");
        ui.Type(1258, "catheter ok");
        pf::test::ExpectPrintDialog(uploadPdf);
        ui.Click(IDOK); // "Print"
    });
    view.Click(2431); // "Upload"
    RunToEnd();
    EXPECT_EQ(TakeFrameCodes(), (std::vector<uint8_t>{0xE2, 0xE4, 0xE4, 0xB2}));
    {
        const SystemRecord d = Working();
        EXPECT_EQ(d->m_animals[vk].m_nUploadState, 2);
        EXPECT_EQ(d->m_pumpSettings[vk].m_nStopReason, 0x02);
        EXPECT_EQ(d->m_pumpSettings[vk].m_nDriveTime, 245);
        EXPECT_EQ(d->m_animals[vk].m_strUploadRemark, "catheter ok");
    }
    EXPECT_EQ(v->m_nCurrentPage, 6);
    {
        const std::string text = testsupport::CommandOutput("pdftotext -layout '" + uploadPdf + "' -");
        for (const std::string& expected : std::vector<std::string>{
                 "Schedule List", "Infusion study", "V-02", CSystemData::FormatPumpSerialText(PumpIdOf(vk)).str(),
                 "Reason of Stop", "Stop demand", "Total Time(hr)", "24.5", "catheter ok"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }

    // 7. File > Close, saving into the study's file.
    pf::test::FileDialogSeen seenClose;
    ExpectDialog(188, [](Ui& ui) { ui.Click(IDOK); }); // "Yes"
    pf::test::ExpectFileDialog(saved, &seenClose);
    ASSERT_TRUE(Main().Command(57602));
    EXPECT_EQ(seenClose.initialName, "Infusion study.nvf");
    EXPECT_EQ(v->m_nCurrentPage, 0);
    EXPECT_EQ(Working()->m_header.m_strStudyName, "");
    {
        SystemRecord study = dialogsupport::LoadSystemRecord();
        ASSERT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(saved), *study));
        EXPECT_EQ(study->m_animals[vk].m_strUploadRemark, "catheter ok");
        EXPECT_EQ(study->m_pumpSettings[vk].m_nDriveTime, 245);
    }
    EXPECT_EQ(Stored()->m_registration.m_nStudyCount, 1);

    // Monitor: Study Selection prints, exports and loads the study.
    ASSERT_TRUE(Main().Command(32782));
    ASSERT_NE(v->m_pStudySelectionDlg->GetSafeHwnd(), nullptr);
    Ui selection(v->m_pStudySelectionDlg);
    selection.ClickLine(1911, 0);
    const std::string studyPdf = folder.Root() + "/study.pdf";
    pf::test::ExpectPrintDialog(studyPdf);
    selection.Click(3); // "Print"
    {
        const std::string info = testsupport::CommandOutput("pdfinfo '" + studyPdf + "'");
        EXPECT_NE(info.find("Title:           Infusion study"), std::string::npos) << info;
        const std::string text = testsupport::CommandOutput("pdftotext -layout '" + studyPdf + "' -");
        for (const char* expected :
             {"Schedule List", "Institute of Pharmacology", "Infusion study", "IS-26-01", "Compound X", "Ctl", "Var",
              "Rcv", "C-01", "C-02", "V-01", "V-02", "R-01", "R-02", "Stop demand", "catheter ok"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    const std::string csv = folder.Root() + "/study.csv";
    pf::test::ExpectFileDialog(csv);
    selection.Click(5); // "Export"
    {
        const std::vector<uint8_t> written = fileio::ReadAll(csv);
        const std::string text(written.begin(), written.end());
        SystemRecord study = dialogsupport::LoadSystemRecord();
        ASSERT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(saved), *study));
        EXPECT_EQ(text, StudyCsvText(*study));
        for (const std::string& line : std::vector<std::string>{
                 "Nuvolex Infusion Protocol Setup,,,,2026/12/14 09:00\r\nFile Version 0.52A\r\n",
                 "\r\nInstitution Name,Institute of Pharmacology\r\n", "\r\nStudy Name,Infusion study\r\n",
                 "\r\nNumber of Groups,3\r\n", "\r\nGroup Number / ID,Var\r\n", "\r\nAnimal ID,V-01,V-02\r\n",
                 "\r\nPump ID," + CSystemData::FormatPumpSerialText(PumpIdOf(50)).str() + "," +
                     CSystemData::FormatPumpSerialText(PumpIdOf(51)).str() + "\r\n",
                 "\r\nFlow Rate Mode,Variable\r\nInfusion Mode,Instant\r\n", "\r\nInfusion Mode,RCV\r\n",
                 "\r\nReason of Stop,,Stop demand\r\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    selection.Click(IDOK); // "Load"
    EXPECT_EQ(v->m_pStudySelectionDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(v->m_nCurrentPage, 6);
    {
        const SystemRecord d = Working();
        EXPECT_EQ(d->m_registration.m_strCurrentFile, saved);
        EXPECT_EQ(d->m_header.m_strStudyName, "Infusion study");
        EXPECT_EQ(d->m_animals[vk].m_strUploadRemark, "catheter ok");
    }
    EXPECT_EQ(view.Text(2700), "Infusion study");
    EXPECT_EQ(v->m_bModified, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, EndToEndRunTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithFaults" : "AsPlanned"; });

} // namespace
