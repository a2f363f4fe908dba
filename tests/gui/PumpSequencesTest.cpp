// The main view's pump sequences against the simulated pump published as
// COM3: "Program Pump" on the pump schedule page, "Upload" with "Result of
// Upload" and "Activate" on the Status Manager pages, with the link's
// faults, and where the view goes after a download.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/NuvolexView.h"
#include "data/DataFolder.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/DownloadPlan.h"
#include "operations/TransferProgressDlg.h"
#include "operations/UploadResultDlg.h"
#include "platform/core/SerialPort.h"
#include "platform/gui/StatusBar.h"
#include "pump/PumpCommands.h"
#include "resources/MessageIds.h"
#include "tests/gui/SimulatedPumpFixture.h"
#include "tests/gui/StudyRecords.h"
#include "tests/support/PumpSimulator.h"
#include "tests/support/TimeFixtures.h"
#include "tests/support/NamedCases.h"

using pf::test::AdvanceTimers;
using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::MessageBoxesShown;
using pf::test::Ui;
using testsupport::PumpSimulator;
using testsupport::SimFault;
using testsupport::SimFaultKind;
using testsupport::SimProfile;

namespace {

using testsupport::PrintTo;

using namespace std::chrono_literals;
using Edit = std::function<void(CSystemData&)>;

// Parses two-digit year/month/day and hour:minute text. With the fixture's clock at 2013-05-07
// 09:00, "13/05/07 11:00" lies two hours ahead and "13/05/07 09:00" is exactly now.
PackedDateTime Date(const char* text)
{
    return CSystemData::ParseDateTime(text);
}

// Drives the real view against the simulator on COM3. CommErrors::Recorded lets each test compare
// view->commErrors with the Communication Error modes it expects. Store writes every protocol to
// disk before any page is built.
class PumpSequenceTest : public SimulatedPumpTest {
protected:
    // Tests that need a probe on the link start one themselves with view->OnTimer(10), as the two
    // probe tests do.
    PumpSequenceTest() : SimulatedPumpTest(Probe::Resting, CommErrors::Recorded) {}

    // Two groups of three animals in state 3 with distinct pump IDs, each
    // running a constant 10.0 ul/hr for 50 hours from 2 hours ahead; the
    // working record is animal 1-1's as a download leaves it.
    static void Store(const Edit& edit = {})
    {
        // The loaded defaults are rebuilt as a constant study of 2 groups by 3 animals starting at
        // 13/05/07 11:00. The loops then give the same single active step to each of the six pump
        // records.
        SystemRecord d = dialogsupport::LoadSystemRecord();
        studyrecords::ConstantStudy(*d, 2, 3, Date("13/05/07 11:00"));
        for (int g = 0; g < 2; ++g) {
            for (int a = 0; a < 3; ++a) {
                // AnimalIndex flattens group and animal into the index shared by m_animals and
                // m_pumpSettings; the upload tests name index 51 as group 1, animal 1.
                const int k = CSystemData::AnimalIndex(g, a);
                CPumpSettingRecord& pump = d->m_pumpSettings[k];
                pump.m_nStepActive[0] = 1;
                pump.m_nStepFlowRate[0] = 100;
                pump.m_nStepDuration[0] = 500;
                // Each animal gets its own PumpIdOf(k), so PumpOf(k) can make the simulated pump
                // belong to exactly one animal, which the ID checks of download and upload rely
                // on.
                pump.m_nPumpId = PumpIdOf(k);
            }
        }
        // The edit runs after the defaults and before m_working is copied, so an edit of the
        // current animal's pump record also reaches the working record the view downloads.
        if (edit) edit(*d);
        // The working record is a copy of the pump record picked by the header's current group and
        // that group's current animal.
        const CProtocolHeader& h = d->m_header;
        d->m_working = d->m_pumpSettings[CSystemData::AnimalIndex(h.m_nCurrentGroup,
                                                                  d->m_groups[h.m_nCurrentGroup].m_nCurrentAnimal)];
        // The constant test reads 78 back from the stored working record once the download has
        // started, so this value must survive the view's own saves.
        d->m_working.m_nReadAddress = 78;
        // With this name, the AdvanceTest save cases are answered through a file dialog that picks
        // savedPath.
        d->m_registration.m_strCurrentFile = "untitle.nvf"; // a new protocol
        // Both files are written before any page is built, so the view opens on this state and a
        // later ProtocolBytes() snapshot is the baseline a refused sequence must leave untouched.
        CNUVOLEXDoc().SaveRegistrationFile(*d);
        CNUVOLEXDoc().SaveProtocolFile(*d);
    }
    // Each call loads the record anew, so checks made after a sequence see the state the view left
    // rather than the record Store built.
    static SystemRecord Protocol() { return dialogsupport::LoadSystemRecord(true); }
    // Raw bytes of the stored protocol file; the failure, gate and activate tests compare two
    // snapshots to prove nothing was recorded.
    std::vector<uint8_t> ProtocolBytes() const { return folder.Get(datafolder::kProtocolFile); }

    // The pump schedule page of the current animal.
    void OpenPumpPage(const Edit& edit = {})
    {
        // The page is built from the files Store just wrote, after the start page is hidden.
        Store(edit);
        view->HideStartPage();
        view->BuildPumpPage();
        // An ASSERT inside this void helper only returns from the helper, so the calling test goes
        // on even if page 4 was not reached.
        ASSERT_EQ(view->m_nCurrentPage, 4);
    }
    // Page 5 builds the status list page and any other value builds the graph page; the tests ask
    // for the graph page as 6 and later find m_nCurrentPage at 6.
    void OpenStatusPage(int page, const Edit& edit = {})
    {
        Store(edit);
        view->HideStartPage();
        if (page == 5)
            view->BuildStatusListPage();
        else
            view->BuildStatusGraphPage();
    }
    // The pump in the device: `profile` with the ID of animal k.
    void PumpOf(int k, SimProfile profile = SimProfile::Fresh)
    {
        // The state is copied, changed and written back whole, so every other field of the
        // simulated pump keeps its value; the profile is set afterwards.
        auto s = sim->State();
        s.pumpId = PumpIdOf(k);
        sim->SetState(s);
        sim->SetProfile(profile);
    }

    // One period of timer 1: when a frame is on its way and its reply is
    // coming, first waits until the reply waits in the port.
    void Poll(bool replyComing = true) { PollLink(*view, replyComing); }
    bool Running() const { return LinkRunning(*view); }
    // Polls until the sequence has ended.
    void RunToEnd(bool replies = true, int limit = 400) { RunLinkToEnd(*view, replies, limit); }
    // Every end: idle, the port free, the page's buttons enabled.
    void ExpectIdle(std::initializer_list<UINT> buttons)
    {
        // After every sequence the view must hold no port, no active command, no pending reply and
        // no transfer in progress, and the progress dialog's window must be gone.
        EXPECT_FALSE(Running());
        EXPECT_EQ(view->m_linkState.m_pPort, nullptr);
        EXPECT_EQ(view->m_linkState.m_bCommandActive, 0);
        EXPECT_EQ(view->m_linkState.m_bAwaitingReply, 0);
        EXPECT_EQ(view->m_bCommInProgress, 0);
        EXPECT_EQ(view->m_pTransferProgressDlg->GetSafeHwnd(), nullptr);
        // COM3 is opened and closed again here to show the view has let the port go; closing at
        // once leaves it free for the next sequence or test.
        const serial::Handle port = serial::Open("COM3");
        EXPECT_NE(port, serial::kInvalidHandle);
        serial::Close(port);
        // Each listed button of the current page must be enabled again; the id goes into the
        // failure message to tell which one was not.
        Ui ui(app.m_pMainWnd);
        for (UINT id : buttons)
            EXPECT_TRUE(ui.Enabled(id)) << id;
    }

    // Both members live for the whole test. The Date texts, the "too late" gates and the 2^23 s
    // limit are all measured against this UTC clock at 2013-05-07 09:00.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

// The buttons page 4 disables while a sequence runs and enables at its end; 2321 is the one the
// download tests click.
constexpr std::initializer_list<UINT> kPage4Buttons = {2320, 2321, 2322, 2422, 2323};
// Pages 5 and 6 share six of their eight buttons, among them 2431 (upload) and 2541 (activate).
// Only page 5 has 2420 and 2422, and only page 6 has 2432 and 2434.
constexpr std::initializer_list<UINT> kPage5Buttons = {2424, 2425, 2421, 2423, 2420, 2422, 2431, 2541};
constexpr std::initializer_list<UINT> kPage6Buttons = {2424, 2425, 2421, 2423, 2432, 2434, 2431, 2541};

// ---- the download plan ---------------------------------------------------------------------------------

struct PlanCase {
    const char* name;
    std::function<void(CPumpSettingRecord&)> edit;
    bool marked;
    std::vector<uint8_t> commands;
    int units;
    unsigned leadIn;
    uint8_t startMode;
};

class DownloadPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DownloadPlanTest, ListUnitsLeadInAndStartMode)
{
    const PlanCase& c = GetParam();
    // Each case starts from a default-constructed record and changes only what its edit sets.
    CPumpSettingRecord pump;
    c.edit(pump);
    const DownloadPlan plan = downloadplan::Plan(pump, c.marked);
    // Every listed case must give a valid plan; the invalid flow mode is tested on its own below.
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.commands, c.commands);
    EXPECT_EQ(plan.units, c.units);
    EXPECT_EQ(plan.leadIn, c.leadIn);
    EXPECT_EQ(plan.startMode, c.startMode);
}

// Step numbers are 1-based, so step s marks slot s-1. Only the active flags are set here, not
// rates or durations.
void Steps(CPumpSettingRecord& p, std::initializer_list<int> steps)
{
    p.m_nVariableFlow = 1;
    for (int s : steps)
        p.m_nStepActive[s - 1] = 1;
}

// The six codes every listed plan starts with; With() appends a case's own codes after them.
const std::vector<uint8_t> kHead = {0xE2, 0xE4, 0xE6, 0x44, 0x42, 0x8E};
std::vector<uint8_t> With(std::initializer_list<uint8_t> tail)
{
    std::vector<uint8_t> v = kHead;
    v.insert(v.end(), tail);
    return v;
}

// Read case by case: marked changes only startMode, 0x87 to 0x83 and 0xD7 to 0xD3. Recovery puts
// 0xCE 0xCD before the flow codes, turns 0x87 into 0xD7 and gives a nonzero leadIn. For the
// constant and no-step plans it adds 8 units (15 to 23). Every case without recovery has leadIn 0.
INSTANTIATE_TEST_SUITE_P(
    Protocols, DownloadPlanTest,
    ::testing::
        Values(PlanCase{"Constant", [](CPumpSettingRecord&) {}, false, With({0x6A, 0x9B, 0x43}), 15, 0, 0x87},
               PlanCase{"ConstantMarked", [](CPumpSettingRecord&) {}, true, With({0x6A, 0x9B, 0x43}), 15, 0, 0x83},
               PlanCase{"ConstantRcv", [](CPumpSettingRecord& p) { p.m_nRecoveryMode = 1; }, false,
                        With({0xCE, 0xCD, 0x6A, 0x9B, 0x43}), 23, 6, 0xD7},
               PlanCase{"ConstantRcvMarked", [](CPumpSettingRecord& p) { p.m_nRecoveryMode = 1; }, true,
                        With({0xCE, 0xCD, 0x6A, 0x9B, 0x43}), 23, 6, 0xD3},
               PlanCase{"Steps1To3And5",
                        [](CPumpSettingRecord& p) {
                            // Steps 1-3 and 5 give two 0x72 step codes and 19 units, four more
                            // than the constant plan's 15.
                            Steps(p, {1, 2, 3, 5});
                        },
                        false, With({0x72, 0x72, 0xAB, 0x43}), 19, 0, 0x87},
               PlanCase{"Steps1To6Rcv",
                        [](CPumpSettingRecord& p) {
                            // Six steps with recovery give two step codes, 33 units and a leadIn
                            // of 12.
                            Steps(p, {1, 2, 3, 4, 5, 6});
                            p.m_nRecoveryMode = 1;
                        },
                        false, With({0xCE, 0xCD, 0x72, 0x72, 0xAB, 0x43}), 33, 12, 0xD7},
               PlanCase{"Steps1To4Rcv",
                        [](CPumpSettingRecord& p) {
                            // Four steps with recovery give one step code, one fewer than six
                            // steps, with 29 units and a leadIn of 9.
                            Steps(p, {1, 2, 3, 4});
                            p.m_nRecoveryMode = 1;
                        },
                        false, With({0xCE, 0xCD, 0x72, 0xAB, 0x43}), 29, 9, 0xD7},
               PlanCase{"AllStepsRcv",
                        [](CPumpSettingRecord& p) {
                            // All ten steps with recovery give three step codes, 41 units and a
                            // leadIn of 17, the largest in the list.
                            Steps(p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
                            p.m_nRecoveryMode = 1;
                        },
                        false, With({0xCE, 0xCD, 0x72, 0x72, 0x72, 0xAB, 0x43}), 41, 17, 0xD7},
               PlanCase{"Step5UnusedStep8Used",
                        [](CPumpSettingRecord& p) {
                            // An unused step 5 below a used step 8 still gives two step codes, as
                            // steps 1-3 and 5 do, but 17 units instead of 19.
                            Steps(p, {1, 2, 8});
                        },
                        false,
                        With(
                            {0x72, 0x72, 0xAB, 0x43}),
                        17,
                        0, 0x87},
               PlanCase{"NoStepInUse",
                        [](CPumpSettingRecord& p) { p.m_nVariableFlow = 1; }, false, With({0x72, 0xAB, 0x43}), 15,
                        0, 0x87},
               PlanCase{
                   "NoStepInUseRcv",
                   [](CPumpSettingRecord& p) {
                       // With no step active, a variable plan still lists one step code. Recovery
                       // adds 0xCE 0xCD, 8 units and a leadIn of 6, as it does for the constant
                       // plan.
                       p.m_nVariableFlow = 1;
                       p.m_nRecoveryMode = 1;
                   },
                   false, With({0xCE, 0xCD, 0x72, 0xAB, 0x43}), 23, 6, 0xD7}),
    testsupport::CaseName());

TEST(DownloadPlanTest, AnotherFlowModeSendsNothing)
{
    CPumpSettingRecord pump;
    pump.m_nVariableFlow = 2;
    // A flow mode of 2, neither the default of the constant cases nor the 1 of the variable cases,
    // gives an invalid plan.
    EXPECT_FALSE(downloadplan::Plan(pump, false).valid);
}

// ---- Download ------------------------------------------------------------------------------------------------

TEST_F(PumpSequenceTest, ConstantDownloadProgramsThePumpAndMovesToTheNextAnimal)
{
    // Animal 0's constant rate is set to 120 before the download so the stored working record can
    // be checked for it below.
    OpenPumpPage([](CSystemData& d) { d.m_pumpSettings[0].m_nConstFlowRate = 120; });
    PumpOf(0);
    ExpectMessageBox(0, IDYES); // the activation window
    Ui ui(app.m_pMainWnd);
    // The click starts the sequence at once: the link runs, the progress dialog opens in mode 0
    // and every page 4 button is disabled before any poll.
    ui.Click(2321);

    ASSERT_TRUE(Running());
    // The response timeout base matches the 15 units of the Constant plan, and the timeout timer
    // follows as 15 × 500 + 1500 = 9000.
    EXPECT_EQ(view->m_nResponseTimeoutBase, 15);
    EXPECT_EQ(view->m_nTimeoutTimer, 15u * 500 + 1500);
    ASSERT_NE(view->m_pTransferProgressDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_pTransferProgressDlg->m_nMode, 0);
    EXPECT_EQ(view->m_pTransferProgressDlg->m_nUnits, 15);
    for (UINT id : kPage4Buttons)
        EXPECT_FALSE(ui.Enabled(id)) << id;
    // Unmarked, the sequence takes the Constant plan's start mode 0x87 and frame flag 0; the
    // marked test below gets 0x83 and 1.
    EXPECT_EQ(view->m_linkState.m_nStartMode, 0x87);
    EXPECT_EQ(view->m_linkState.m_nFrameFlag, 0);
    {
        // Before the first poll, the stored protocol already carries the working record with the
        // read address, the edited rate and animal 0's pump ID.
        const SystemRecord d = Protocol();
        EXPECT_EQ(d->m_working.m_nReadAddress, 78);
        EXPECT_EQ(d->m_working.m_nConstFlowRate, 120);
        EXPECT_EQ(d->m_working.m_nPumpId, PumpIdOf(0));
    }

    // Up to the last command the animal is not yet downloaded.
    for (int i = 0; i < 400 && view->m_linkState.m_nCommandIndex < 8; ++i)
        Poll();
    // The loop above stops when the command index reaches 8, the ninth and last of the codes
    // checked below, or after 400 polls. Setup state 3 is still what Store left.
    EXPECT_EQ(Protocol()->m_animals[0].m_nSetupState, 3);
    RunToEnd();

    // Nine codes reach the pump. They are not the DownloadPlan list itself: 0xE4 0x43 stand where
    // the plan has 0xE6 0x44, and 0x73 where it has 0x6A 0x9B.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0x73, 0xAB, 0x43}));
    const SystemRecord d = Protocol();
    // Only after the last reply is animal 0 recorded as downloaded (setup state 7) and the group
    // moved on to animal 1. The view stays on page 4, as in NextRecognizedAnimal.
    EXPECT_EQ(d->m_animals[0].m_nSetupState, 7);
    EXPECT_EQ(d->m_groups[0].m_nCurrentAnimal, 1);
    EXPECT_EQ(view->m_nCurrentPage, 4);
    EXPECT_EQ(sim->State().status & 0x20, 0x20); // armed
    EXPECT_TRUE(view->commErrors.empty());
    ExpectIdle(kPage4Buttons);
}

TEST_F(PumpSequenceTest, VariableDownloadsSendTheirStepFrames)
{
    // One variable or recovery download and the codes it must put on the wire.
    struct Case {
        const char* name;
        Edit edit;
        std::vector<uint8_t> wire;
    };
    const Case cases[] = {
        {"steps 1-3 and 5",
         [](CSystemData& d) {
             auto& p = d.m_pumpSettings[0];
             p.m_nVariableFlow = 1;
             // Slots 0, 1, 2 and 4 are steps 1-3 and 5, each at rate 100 for duration 50.
             for (int s : {0, 1, 2, 4}) {
                 p.m_nStepActive[s] = 1;
                 p.m_nStepFlowRate[s] = 100;
                 p.m_nStepDuration[s] = 50;
             }
         },
         {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0x72, 0x72, 0xAB, 0x43}},
        {"no step in use",
         [](CSystemData& d) {
             d.m_pumpSettings[0].m_nVariableFlow = 1;
             // Store made slot 0 active, so it is cleared to leave no step in use.
             d.m_pumpSettings[0].m_nStepActive[0] = 0;
         },
         {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0x72, 0xAB, 0x43}},
        {"step 5 unused, step 8 used",
         [](CSystemData& d) {
             auto& p = d.m_pumpSettings[0];
             p.m_nVariableFlow = 1;
             // Slots 0, 1 and 7 are steps 1, 2 and 8, leaving step 5 between them unused.
             for (int s : {0, 1, 7}) {
                 p.m_nStepActive[s] = 1;
                 p.m_nStepFlowRate[s] = 100;
                 p.m_nStepDuration[s] = 50;
             }
         },
         {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0x72, 0x72, 0xAB, 0x43}},
        {"constant with post-recovery",
         [](CSystemData& d) {
             // Group 0's infusion mode 1 is set together with the pump's recovery mode, as in the
             // recovery gates. Recovery starts at 11:00 today and the main protocol a day later.
             d.m_groups[0].m_nInfusionMode = 1;
             auto& p = d.m_pumpSettings[0];
             p.m_nRecoveryMode = 1;
             p.m_nRcvStartDateTime = Date("13/05/07 11:00");
             p.m_nRcvFlowRate = 100;
             p.m_nStartDateTime = Date("13/05/08 11:00");
         },
         {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0xCE, 0xCD, 0x73, 0xAB, 0x43}},
        {"steps 1-6 with post-recovery",
         [](CSystemData& d) {
             d.m_groups[0].m_nInfusionMode = 1;
             auto& p = d.m_pumpSettings[0];
             p.m_nVariableFlow = 1;
             for (int s = 0; s < 6; ++s) {
                 p.m_nStepActive[s] = 1;
                 p.m_nStepFlowRate[s] = 100;
                 p.m_nStepDuration[s] = 50;
             }
             // The same recovery settings as the constant case, on top of six active steps.
             p.m_nRecoveryMode = 1;
             p.m_nRcvStartDateTime = Date("13/05/07 11:00");
             p.m_nRcvFlowRate = 100;
             p.m_nStartDateTime = Date("13/05/08 11:00");
         },
         {0xE2, 0xE4, 0xE4, 0x43, 0x42, 0x8E, 0xCE, 0xCD, 0x72, 0x72, 0xAB, 0x43}},
    };
    // Each case reuses the same view and simulator. OpenPumpPage rewrites the files, and
    // ClearFrames drops the earlier case's frames so they do not count here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPumpPage(c.edit);
        PumpOf(0);
        sim->ClearFrames();
        ExpectMessageBox(0, IDYES);
        Ui(app.m_pMainWnd).Click(2321);
        RunToEnd();
        const std::vector<uint8_t> wire = Codes();
        // The ASSERT stops the case before the loop could index past the shorter list.
        ASSERT_EQ(wire.size(), c.wire.size());
        for (size_t i = 0; i < wire.size(); ++i) {
            // A step frame's first byte tells its number of step slots.
            if (c.wire[i] == 0x72)
                EXPECT_TRUE(wire[i] >= 0x72 && wire[i] <= 0x76) << i;
            else
                EXPECT_EQ(wire[i], c.wire[i]) << i;
        }
        // Each case must also end recorded, error-free and idle, so the next case starts from a
        // free link.
        EXPECT_EQ(Protocol()->m_animals[0].m_nSetupState, 7);
        EXPECT_TRUE(view->commErrors.empty());
        ExpectIdle(kPage4Buttons);
    }
}

TEST_F(PumpSequenceTest, MarkedAnimalIsAskedAreYouSureAndStartsWithTheSecondMode)
{
    // Calibration flags 1 is what makes animal 0 the marked case here.
    OpenPumpPage([](CSystemData& d) { d.m_animals[0].m_nCalibrationFlags = 1; });
    PumpOf(0);
    // A marked animal gets kAskSure instead of the activation-window box, answered yes.
    ExpectMessageBox(msg::kAskSure, IDYES);
    Ui(app.m_pMainWnd).Click(2321);
    // Marked, the sequence takes the ConstantMarked start mode 0x83 and frame flag 1.
    EXPECT_EQ(view->m_linkState.m_nStartMode, 0x83);
    EXPECT_EQ(view->m_linkState.m_nFrameFlag, 1);
    RunToEnd();
    // The start mode travels as the second byte of the last frame the simulator received.
    EXPECT_EQ(sim->Frames().back().bytes[1], 0x83);
    EXPECT_EQ(Protocol()->m_animals[0].m_nSetupState, 7);
}

// ---- Download refused or failed: nothing recorded, the link free -----------------------------------------

struct FailureCase {
    const char* name;
    // Changes the simulator and the view after PumpOf(0) has given the pump animal 0's ID.
    std::function<void(PumpSimulator&, PortView&)> arrange;
    unsigned message;                   // the message box shown (0: none)
    std::vector<int> commErrors;        // the Communication Error dialog's modes
    bool replies = true;                // replies come to wait for
    std::vector<unsigned> linkMsg = {}; // the link's messages before
};

class DownloadFailureTest : public PumpSequenceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, EndsIdleWithNothingRecorded)
{
    const FailureCase& c = GetParam();
    OpenPumpPage();
    PumpOf(0);
    // arrange runs after PumpOf(0), so it can override the pump's ID, profile or faults.
    c.arrange(*sim, *view);
    // Snapshot taken before the click; afterwards the protocol file must be byte-for-byte the
    // same.
    const std::vector<uint8_t> before = ProtocolBytes();
    ExpectMessageBox(0, IDYES);
    // Boxes are queued in the order listed: the activation window, the link's own messages, then
    // the case's message.
    for (unsigned m : c.linkMsg)
        ExpectMessageBox(m, IDOK);
    if (c.message) ExpectMessageBox(c.message, IDOK);
    Ui(app.m_pMainWnd).Click(2321);
    // With replies false, RunToEnd does not wait for replies that will not come, as in Silent.
    RunToEnd(c.replies);
    sim->Release();
    EXPECT_EQ(view->commErrors, c.commErrors);
    EXPECT_EQ(ProtocolBytes(), before);
    // A failed download leaves the view on page 4 without advancing.
    EXPECT_EQ(view->m_nCurrentPage, 4);
    ExpectIdle(kPage4Buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Pump, DownloadFailureTest,
    ::testing::Values(FailureCase{"WrongPump",
                                  [](PumpSimulator& s, PortView&) {
                                      // The pump answers with animal 4's ID instead of animal 0's,
                                      // which gives kPumpIdMismatch.
                                      auto st = s.State();
                                      st.pumpId = PumpIdOf(4);
                                      s.SetState(st);
                                  },
                                  msg::kPumpIdMismatch,
                                  {}},
                      FailureCase{"Running",
                                  [](PumpSimulator& s, PortView&) { s.SetProfile(SimProfile::Running); },
                                  msg::kAlreadyDownloaded,
                                  {}},
                      FailureCase{"RunningWhileReused",
                                  [](PumpSimulator& s, PortView& v) {
                                      // With m_bProbeHold set, the same running pump is reported
                                      // as kPumpSetForReuse rather than kAlreadyDownloaded.
                                      s.SetProfile(SimProfile::Running);
                                      v.m_bProbeHold = 1;
                                  },
                                  msg::kPumpSetForReuse,
                                  {}},
                      FailureCase{"LowBattery",
                                  [](PumpSimulator& s, PortView&) { s.SetProfile(SimProfile::LowBattery); },
                                  msg::kLowBattery,
                                  {}},
                      FailureCase{"RefusedSetUp",
                                  [](PumpSimulator& s, PortView&) {
                                      // An error reply ends the download with no message box,
                                      // recorded only as the Communication Error mode
                                      // kPumpNotSeated.
                                      s.Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, 0x8E});
                                  },
                                  0,
                                  {IPumpLinkOwner::kPumpNotSeated}},
                      FailureCase{"CorruptedEcho",
                                  [](PumpSimulator& s, PortView&) {
                                      // A corrupted byte first shows kTransferFailed and then
                                      // records kPumpNotSeated.
                                      s.Inject(SimFault{SimFaultKind::CorruptByte, 1, 0, 1, 0x42});
                                  },
                                  0,
                                  {IPumpLinkOwner::kPumpNotSeated},
                                  true,
                                  {msg::kTransferFailed}},
                      FailureCase{"Silent",
                                  [](PumpSimulator& s, PortView&) {
                                      // A pump that never answers shows kCommError; replies is
                                      // false because no reply will arrive.
                                      s.Inject(SimFault{SimFaultKind::PumpNotSeated, 0, 0, -1});
                                  },
                                  0,
                                  {IPumpLinkOwner::kPumpNotSeated},
                                  false,
                                  {msg::kCommError}}),
    testsupport::CaseName());

TEST_F(PumpSequenceTest, ASilentPumpEndsAfterEightyPolls)
{
    OpenPumpPage();
    // No PumpOf is needed here, since the injected fault keeps replies away.
    sim->Inject(SimFault{SimFaultKind::PumpNotSeated, 0, 0, -1});
    ExpectMessageBox(0, IDYES);
    ExpectMessageBox(msg::kCommError, IDOK);
    Ui(app.m_pMainWnd).Click(2321);
    // 79 polls leave the link running; the 80th ends it with kPumpNotSeated.
    for (int i = 0; i < 79; ++i)
        Poll(false);
    EXPECT_TRUE(Running());
    Poll(false);
    EXPECT_FALSE(Running());
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kPumpNotSeated});
}

TEST_F(PumpSequenceTest, ASlowPumpEndsTwentyEightSecondsAfterTheFirstCommand)
{
    OpenPumpPage();
    PumpOf(0);
    ExpectMessageBox(0, IDYES);
    Ui(app.m_pMainWnd).Click(2321);
    // Every reply comes at the last poll its command allows.
    sim->Inject(SimFault{SimFaultKind::Hold, 0, 0, -1});
    // Each pass counts 100 ms. Either a held reply is let go at the last poll its command allows
    // (PollLimit of the frame's first byte, minus one), or the timers advance 100 ms.
    for (int elapsed = 0; elapsed < 27900 && Running(); elapsed += 100) {
        const PumpLinkState& l = view->m_linkState;
        if (l.m_bAwaitingReply && l.m_nPollCount == CPumpComm::PollLimit(l.m_txBuffer[0]) - 1) {
            // Waiting for frame index + 1 makes sure the current command's frame has reached the
            // simulator before its held reply is let go.
            ASSERT_TRUE(sim->WaitForFrames(static_cast<size_t>(l.m_nCommandIndex) + 1, 2s));
            sim->Release();
            Poll();
        } else {
            AdvanceTimers(100);
        }
    }
    // At 27900 ms the sequence still runs with no error. The next 100 ms makes 28000 ms, and it
    // ends with kDeviceNotConnected, though no command overran its own poll limit.
    EXPECT_TRUE(Running());
    EXPECT_TRUE(view->commErrors.empty());
    AdvanceTimers(100);
    EXPECT_FALSE(Running());
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kDeviceNotConnected});
    sim->Release();
}

TEST_F(PumpSequenceTest, AnUnsetStartConfirmedDownloadsWithoutTheActivationWindow)
{
    // A start of 0 counts as unset.
    OpenPumpPage([](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = 0; });
    PumpOf(0);
    // Answered yes, the download goes ahead without the activation window, so this is the only box
    // shown.
    ExpectMessageBox(msg::kAskNoStartDownload, IDYES);
    Ui(app.m_pMainWnd).Click(2321);
    RunToEnd();
    EXPECT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_TRUE(view->commErrors.empty());
    EXPECT_EQ(Protocol()->m_animals[0].m_nSetupState, 7);
    ExpectIdle(kPage4Buttons);
}

TEST_F(PumpSequenceTest, ASequenceThatLostItsBusyLinkEndsAtTheNextTick)
{
    OpenPumpPage();
    PumpOf(0);
    // A held reply keeps the sequence waiting when its busy flag is cleared below.
    sim->Inject(SimFault{SimFaultKind::Hold, 0, 0, 1, 0xE2});
    ExpectMessageBox(0, IDYES);
    Ui(app.m_pMainWnd).Click(2321);
    ASSERT_TRUE(Running());
    // m_bCommandActive is cleared behind the running sequence; the next 100 ms tick ends it with
    // kPumpNotSeated.
    view->m_linkState.m_bCommandActive = 0;
    AdvanceTimers(100);
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kPumpNotSeated});
    sim->Release();
    // Animal 0 stays at setup state 3, the state Store left.
    EXPECT_EQ(Protocol()->m_animals[0].m_nSetupState, 3);
    ExpectIdle(kPage4Buttons);
}

TEST_F(PumpSequenceTest, ASecondRefusalOfTheFirstSendShowsTheCommunicationError)
{
    OpenPumpPage();
    PumpOf(0);
    // A held reply keeps the probe started by timer 10 on the port.
    sim->Inject(SimFault{SimFaultKind::Hold, 0, 0, 1, 0x12});
    view->OnTimer(10); // a probe goes out and keeps the port
    ExpectMessageBox(0, IDYES);
    Ui(app.m_pMainWnd).Click(2321);
    // The click finds the port taken and sets retry state 2 instead of starting.
    EXPECT_EQ(view->m_nRetryState, 2);
    AdvanceTimers(200); // the probe still waits: refused again
    // After the second refusal the retry timer is 0, no sequence runs, kPumpNotSeated is recorded
    // and the download button is usable again.
    EXPECT_EQ(view->m_nRetryTimer, 0u);
    EXPECT_FALSE(Running());
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kPumpNotSeated});
    EXPECT_EQ(view->m_linkState.m_bCommandActive, 0);
    EXPECT_EQ(view->m_bCommInProgress, 0);
    EXPECT_TRUE(Ui(app.m_pMainWnd).Enabled(2321));
    sim->Release();
}

// ---- the gates before anything is sent ---------------------------------------------------------------------

struct GateCase {
    const char* name;
    // edit goes into Store; arrange sets view state after the page is built; message is the
    // expected box (0: none); commErrors the modes recorded.
    Edit edit;
    std::function<void(PortView&)> arrange;
    unsigned message;
    std::vector<int> commErrors;
};

class DownloadGateTest : public PumpSequenceTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(DownloadGateTest, RefusesBeforeAnyFrame)
{
    const GateCase& c = GetParam();
    OpenPumpPage(c.edit);
    if (c.arrange) c.arrange(*view);
    const std::vector<uint8_t> before = ProtocolBytes();
    // kAskNoStartDownload is answered no so that the download is refused; every other gate message
    // is answered OK.
    if (c.message) ExpectMessageBox(c.message, c.message == msg::kAskNoStartDownload ? IDNO : IDOK);
    Ui(app.m_pMainWnd).Click(2321);
    EXPECT_FALSE(Running());
    // A gate refuses before any frame, so the simulator has seen nothing.
    EXPECT_TRUE(sim->Frames().empty());
    EXPECT_EQ(view->commErrors, c.commErrors);
    EXPECT_EQ(ProtocolBytes(), before);
    // LinkBusy set m_bCommandActive by hand; clearing it lets ExpectIdle check only what the gate
    // left.
    view->m_linkState.m_bCommandActive = 0;
    ExpectIdle(kPage4Buttons);
}

// Writes "USB COM : Problem" into status bar pane 1; the PaneNotOk gate then refuses with
// kDeviceNotConnected and no box.
void SetPane(PortView&)
{
    auto* bar = dynamic_cast<CStatusBar*>(AfxGetMainWnd()->GetDescendantWindow(AFX_IDW_STATUS_BAR));
    bar->SetPaneText(1, "USB COM : Problem", TRUE);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, DownloadGateTest,
    ::testing::Values(
        GateCase{"PaneNotOk", {}, SetPane, 0, {IPumpLinkOwner::kDeviceNotConnected}},
        GateCase{
            "LinkBusy", {}, [](PortView& v) { v.m_linkState.m_bCommandActive = 1; }, msg::kDeviceBeingVerified, {}},
        GateCase{"RcvStartUnset",
                 [](CSystemData& d) {
                     // Recovery with an unset (0) recovery start gives kRcvStartNotSet.
                     d.m_groups[0].m_nInfusionMode = 1;
                     d.m_pumpSettings[0].m_nRecoveryMode = 1;
                     d.m_pumpSettings[0].m_nRcvStartDateTime = 0;
                 },
                 {},
                 msg::kRcvStartNotSet,
                 {}},
        GateCase{"MarkedStartUnset",
                 [](CSystemData& d) {
                     // A marked animal without a start gets kAdministrationStartNotSet instead of
                     // the question an unmarked one is asked.
                     d.m_animals[0].m_nCalibrationFlags = 1;
                     d.m_pumpSettings[0].m_nStartDateTime = 0;
                 },
                 {},
                 msg::kAdministrationStartNotSet,
                 {}},
        GateCase{"StartUnsetAnsweredNo",
                 [](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = 0; },
                 {},
                 msg::kAskNoStartDownload,
                 {}},
        GateCase{"TooLate",
                 [](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = Date("13/05/07 09:00"); },
                 {},
                 msg::kDownloadTooLate,
                 {}},
        GateCase{"RcvTooLate",
                 [](CSystemData& d) {
                     // A recovery start at 09:00 is exactly now while the main start a day later
                     // is still ahead, which gives kRcvStartPassed.
                     d.m_groups[0].m_nInfusionMode = 1;
                     d.m_pumpSettings[0].m_nRecoveryMode = 1;
                     d.m_pumpSettings[0].m_nRcvStartDateTime = Date("13/05/07 09:00");
                     d.m_pumpSettings[0].m_nStartDateTime = Date("13/05/08 09:00");
                 },
                 {},
                 msg::kRcvStartPassed,
                 {}},
        // 2^23 s after 13/05/07 09:00 is 13/08/12 11:10:08.
        GateCase{"StartBeyondTheTimeField",
                 [](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = Date("13/08/12 11:11"); },
                 {},
                 msg::kStartTooFar,
                 {}},
        GateCase{"RcvProtocolStartBeyondTheTimeField",
                 [](CSystemData& d) {
                     // The recovery start fits, but the main start on 14/01/01 lies far beyond
                     // 2^23 s, so this recovery protocol is refused as kStartTooFar too.
                     d.m_groups[0].m_nInfusionMode = 1;
                     auto& p = d.m_pumpSettings[0];
                     p.m_nRecoveryMode = 1;
                     p.m_nRcvStartDateTime = Date("13/05/07 11:00");
                     p.m_nStartDateTime = Date("14/01/01 00:00");
                 },
                 {},
                 msg::kStartTooFar,
                 {}}),
    testsupport::CaseName());

TEST(DownloadFieldsTest, TimesUpToTheFieldLimitFit)
{
    // Runs without the fixture, so it sets its own UTC zone and passes now in seconds instead of
    // using a clock.
    testsupport::ScopedTimeZone zone{"UTC0"};
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    auto& p = d->m_pumpSettings[0];
    const int64_t now = testsupport::LocalSeconds(2013, 5, 7, 9, 0);
    p.m_nStartDateTime = Date("13/08/12 11:10"); // 8 s short of 2^23 s
    EXPECT_EQ(downloadplan::CheckFields(*d, downloadplan::Plan(p, false), now), downloadplan::FieldFit::kFits);
    // A recovery start two hours ahead keeps both times within the field.
    p.m_nRecoveryMode = 1;
    p.m_nRcvStartDateTime = Date("13/05/07 11:00");
    EXPECT_EQ(downloadplan::CheckFields(*d, downloadplan::Plan(p, false), now), downloadplan::FieldFit::kFits);
    // 11:11 is 52 s past the limit of 11:10:08.
    p.m_nStartDateTime = Date("13/08/12 11:11");
    EXPECT_EQ(downloadplan::CheckFields(*d, downloadplan::Plan(p, false), now), downloadplan::FieldFit::kStartTooFar);
    p.m_nStartDateTime = 0; // no start: the frames carry the passed marker
    p.m_nRcvStartDateTime = Date("13/08/12 11:11");
    // With no main start, the recovery start alone is held against the limit.
    EXPECT_EQ(downloadplan::CheckFields(*d, downloadplan::Plan(p, false), now), downloadplan::FieldFit::kStartTooFar);
}

// ---- the probe holds the port when "Program Pump" is pressed ---------------------------------------

TEST_F(PumpSequenceTest, ADownloadPressedWhileTheProbeWaitsStartsAfterTheRetry)
{
    OpenPumpPage();
    PumpOf(0);
    // A held reply keeps the probe's sequence on the port when the download button is clicked.
    sim->Inject(SimFault{SimFaultKind::Hold, 0, 0, 1, 0x12});
    view->OnTimer(10); // a probe goes out, its reply held
    ASSERT_EQ(view->m_bProbeRunning, 1);
    ASSERT_TRUE(sim->WaitForFrames(1, 2s));
    ExpectMessageBox(0, IDYES);
    Ui(app.m_pMainWnd).Click(2321);
    // The click only arms the retry (m_nRetryTimer 13, retry state 2); no download starts yet.
    EXPECT_EQ(view->m_nRetryTimer, 13u);
    EXPECT_EQ(view->m_nRetryState, 2);
    sim->Release();
    // The released reply must be waiting in the port before the next tick so that the probe's poll
    // can finish.
    ASSERT_TRUE(sim->WaitForQueuedInput(2, 2s));
    AdvanceTimers(100); // the probe's poll ends it (and clears busy)
    EXPECT_EQ(view->m_bProbeRunning, 0);
    AdvanceTimers(100); // the retry starts the download
    // A running poll timer shows the retry has started the download.
    EXPECT_NE(view->m_nPollTimer, 0u);
    RunToEnd();
    EXPECT_TRUE(view->commErrors.empty());
    EXPECT_EQ(Protocol()->m_animals[0].m_nSetupState, 7);
    ExpectIdle(kPage4Buttons);
}

// ---- where a download leads -------------------------------------------------------------------------------

struct AdvanceCase {
    const char* name;
    Edit edit;
    // boxes are the expected boxes with their answers, in order; page, group and animal are where
    // the view must end; groupState0 is group 0's state afterwards.
    std::vector<std::pair<unsigned, int>> boxes;
    int page;
    int group;
    int animal;
    int groupState0;
};

class AdvanceTest : public PumpSequenceTest, public ::testing::WithParamInterface<AdvanceCase> {
protected:
    // The Save As target inside the data folder; whether it exists afterwards tells whether saving
    // happened.
    std::string savedPath = folder.Root() + "/Study.nvf";
};

TEST_P(AdvanceTest, AfterTheDownloadOfAnimalOneOne)
{
    const AdvanceCase& c = GetParam();
    OpenPumpPage(c.edit);
    // A yes to kAskSaveNow also queues the file dialog that picks savedPath.
    for (const auto& [id, answer] : c.boxes) {
        if (id == msg::kAskSaveNow && answer == IDYES) {
            ExpectMessageBox(id, answer);
            pf::test::ExpectFileDialog(savedPath);
        } else {
            ExpectMessageBox(id, answer);
        }
    }
    // The edit holds 150 before advancing; the value must be stored for animal 0 and not carried
    // to the next animal.
    view->m_pEdit2384->SetWindowText("150"); // the downloaded animal's page
    // Called directly, as the end of a download would call it, with no link traffic.
    view->AdvanceAfterDownload();
    const SystemRecord d = Protocol();
    EXPECT_EQ(view->m_nCurrentPage, c.page);
    EXPECT_EQ(d->m_header.m_nCurrentGroup, c.group);
    EXPECT_EQ(d->m_groups[c.group].m_nCurrentAnimal, c.animal);
    EXPECT_EQ(d->m_groups[0].m_nGroupState, c.groupState0);
    // The page's values stay with the downloaded animal.
    EXPECT_EQ(d->m_animals[0].m_nInitialVolumeSetting, 150);
    // When the view moves to another animal, that animal keeps 200.
    if (c.group != 0 || c.animal != 0) {
        EXPECT_EQ(d->m_animals[CSystemData::AnimalIndex(c.group, c.animal)].m_nInitialVolumeSetting, 200);
    }
    // The file must exist only when a case answers the save question yes.
    const bool saved =
        std::find(c.boxes.begin(), c.boxes.end(), std::pair<unsigned, int>(msg::kAskSaveNow, IDYES)) != c.boxes.end();
    EXPECT_EQ(std::filesystem::exists(savedPath), saved);
}

// Marks the listed animal indices as downloaded (setup state 7) without any link sequence.
void Downloaded(CSystemData& d, std::initializer_list<int> ks)
{
    for (int k : ks)
        d.m_animals[k].m_nSetupState = 7;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AdvanceTest,
    ::testing::Values(AdvanceCase{"NextRecognizedAnimal", [](CSystemData& d) { Downloaded(d, {0}); }, {}, 4, 0, 1, 0},
                      AdvanceCase{"AnimalNotYetRecognized",
                                  [](CSystemData& d) {
                                      // Animal 2 at setup state 1 sends the view to page 3 for
                                      // that animal instead of the pump page.
                                      Downloaded(d, {0, 1});
                                      d.m_animals[2].m_nSetupState = 1;
                                  },
                                  {},
                                  3,
                                  0,
                                  2,
                                  0},
                      AdvanceCase{"NextGroup",
                                  [](CSystemData& d) {
                                      // With group 0 done the view asks about the other groups.
                                      // Yes moves to group 1, animal 0, on page 4, and group 0's
                                      // state becomes 7.
                                      Downloaded(d, {0, 1, 2});
                                  },
                                  {{msg::kAskOtherGroups, IDYES}},
                                  4,
                                  1,
                                  0,
                                  7},
                      AdvanceCase{"NextGroupDeclined",
                                  [](CSystemData& d) {
                                      // Declining leads to the save question and to page 6, with
                                      // group 0 still current.
                                      Downloaded(d, {0, 1, 2});
                                  },
                                  {{msg::kAskOtherGroups, IDNO}, {msg::kAskSaveNow, IDNO}},
                                  6,
                                  0,
                                  0,
                                  7},
                      AdvanceCase{"LastGroupSaveAs",
                                  [](CSystemData& d) {
                                      Downloaded(d, {0, 1, 2});
                                      // With group 1 already at state 7, only the save question is
                                      // asked; yes opens the file dialog and writes savedPath.
                                      d.m_groups[1].m_nGroupState = 7;
                                  },
                                  {{msg::kAskSaveNow, IDYES}},
                                  6,
                                  0,
                                  0,
                                  7},
                      AdvanceCase{"LastGroupNoSave",
                                  [](CSystemData& d) {
                                      // Answering no also ends on page 6, with no file written.
                                      Downloaded(d, {0, 1, 2});
                                      d.m_groups[1].m_nGroupState = 7;
                                  },
                                  {{msg::kAskSaveNow, IDNO}},
                                  6,
                                  0,
                                  0,
                                  7}),
    testsupport::CaseName());

// ---- Upload and "Result of Upload" ---------------------------------------------------------------------------

// Closes "Result of Upload" with its "OK" after checking what it shows.
std::function<void(Ui&)> CloseResult(CString pumpId, CString reason, bool* seen)
{
    // The lambda copies both texts and the pointer, so seen must outlive the dialog. IDCANCEL
    // closes without printing, while IDOK is the print button, as the remark test shows.
    return [=](Ui& ui) {
        *seen = true;
        EXPECT_EQ(ui.Text(1259), pumpId);
        EXPECT_EQ(ui.Text(1260), reason);
        ui.Click(IDCANCEL);
    };
}

TEST_F(PumpSequenceTest, UploadOfAnotherAnimalsRunningPumpRecordsItsStop)
{
    OpenStatusPage(5);
    PumpOf(51, SimProfile::Running); // group 2, animal 2
    bool seen = false;
    ExpectMessageBox(msg::kAskUpload, IDYES);
    // The result dialog must show the pump's serial text and "Stop demand"; seen proves it
    // appeared.
    ExpectDialog(CUploadResultDlg::kTemplateId,
                 CloseResult(CSystemData::FormatPumpSerialText(PumpIdOf(51)), "Stop demand", &seen));
    Ui(app.m_pMainWnd).Click(2431);
    // Upload opens the progress dialog in mode 1 with response base 5 and disables every page 5
    // button.
    EXPECT_EQ(view->m_pTransferProgressDlg->m_nMode, 1);
    EXPECT_EQ(view->m_nResponseTimeoutBase, 5);
    for (UINT id : kPage5Buttons)
        EXPECT_FALSE(Ui(app.m_pMainWnd).Enabled(id)) << id;
    RunToEnd();
    EXPECT_TRUE(seen);
    // Four codes reach the pump for this upload.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0xE4, 0xB2}));
    const SystemRecord d = Protocol();
    // The upload moves the current group and animal to the pump's owner, group 1 animal 1. It
    // stores upload state 2, stop reason 0x02 and drive time 245 for index 51, and stays on page
    // 5.
    EXPECT_EQ(d->m_header.m_nCurrentGroup, 1);
    EXPECT_EQ(d->m_groups[1].m_nCurrentAnimal, 1);
    EXPECT_EQ(d->m_animals[51].m_nUploadState, 2);
    EXPECT_EQ(d->m_pumpSettings[51].m_nStopReason, 0x02);
    EXPECT_EQ(d->m_pumpSettings[51].m_nDriveTime, 245);
    EXPECT_EQ(view->m_nCurrentPage, 5);
    EXPECT_TRUE(view->commErrors.empty());
    ExpectIdle(kPage5Buttons);
}

struct UploadCase {
    const char* name;
    // status, counter and n1 set the simulated pump's state; stopReason, driveTime and reason are
    // what the upload must store and show.
    uint8_t status;
    uint32_t counter;
    uint8_t n1; // 'N' byte 1 (E4 reply byte 2)
    int stopReason;
    int driveTime;
    const char* reason;
};

class UploadRecordTest : public PumpSequenceTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadRecordTest, StoresFlagsAndCounter)
{
    const UploadCase& c = GetParam();
    OpenStatusPage(6);
    PumpOf(1);
    // The three fields are set on the state copied after PumpOf(1), so it keeps animal 1's ID.
    auto s = sim->State();
    s.status = c.status;
    s.counter = c.counter;
    s.blockN[1] = c.n1;
    sim->SetState(s);
    bool seen = false;
    ExpectMessageBox(msg::kAskUpload, IDYES);
    ExpectDialog(CUploadResultDlg::kTemplateId,
                 CloseResult(CSystemData::FormatPumpSerialText(PumpIdOf(1)), c.reason, &seen));
    Ui(app.m_pMainWnd).Click(2431);
    RunToEnd();
    EXPECT_TRUE(seen);
    const SystemRecord d = Protocol();
    EXPECT_EQ(d->m_pumpSettings[1].m_nStopReason, c.stopReason);
    EXPECT_EQ(d->m_pumpSettings[1].m_nDriveTime, c.driveTime);
    EXPECT_EQ(view->m_nCurrentPage, 6);
    ExpectIdle(kPage6Buttons);
}

// Read case by case: drive time equals the counter except when n1 is 0x08, where it is 0. Reasons
// 0x81 and 0x85 are stored as reported; 0x01 with counter 0 becomes 0x02, 0x81 with n1 0x08
// becomes 0x82, and 0x80 becomes 0x82, each shown as "Stop demand".
INSTANTIATE_TEST_SUITE_P(Stops, UploadRecordTest,
                         ::testing::Values(UploadCase{"TimeProgress", 0x81, 500, 0, 0x81, 500, "Time progress"},
                                           UploadCase{"TimeProgressCounterZero", 0x01, 0, 0, 0x02, 0, "Stop demand"},
                                           UploadCase{"CounterInvalid", 0x81, 500, 0x08, 0x82, 0, "Stop demand"},
                                           UploadCase{"LowBatteryAndTime", 0x85, 70, 0, 0x85, 70, "Low battery"},
                                           UploadCase{"NothingReported", 0x80, 12, 0, 0x82, 12, "Stop demand"}),
                         testsupport::CaseName());

TEST_F(PumpSequenceTest, ASecondUploadKeepsTheFirstRecordButShowsTheResultAgain)
{
    // Animal 1 already holds an upload (state 2, reason 0x01, drive time 33).
    OpenStatusPage(5, [](CSystemData& d) {
        d.m_animals[1].m_nUploadState = 2;
        d.m_pumpSettings[1].m_nStopReason = 0x01;
        d.m_pumpSettings[1].m_nDriveTime = 33;
    });
    PumpOf(1, SimProfile::Running);
    bool seen = false;
    ExpectMessageBox(msg::kAskUpload, IDYES);
    ExpectDialog(CUploadResultDlg::kTemplateId,
                 CloseResult(CSystemData::FormatPumpSerialText(PumpIdOf(1)), "Time progress", &seen));
    Ui(app.m_pMainWnd).Click(2431);
    RunToEnd();
    EXPECT_TRUE(seen);
    // The stored drive time stays 33, though the result dialog shows the running pump's "Time
    // progress".
    EXPECT_EQ(Protocol()->m_pumpSettings[1].m_nDriveTime, 33);
}

TEST_F(PumpSequenceTest, UploadOfAPumpWithoutProgramTakesTheDownloadBack)
{
    // Animal 2 is recorded as downloaded and group 0 as done before the upload.
    OpenStatusPage(5, [](CSystemData& d) {
        d.m_animals[2].m_nSetupState = 7;
        d.m_groups[0].m_nGroupState = 7;
    });
    PumpOf(2, SimProfile::NoProgram);
    ExpectMessageBox(msg::kAskUpload, IDYES);
    Ui(app.m_pMainWnd).Click(2431);
    RunToEnd();
    const SystemRecord d = Protocol();
    // A pump without a program takes the download back: animal 2 and group 0 return to state 3,
    // upload state is 0, and the view opens page 3 on animal 2.
    EXPECT_EQ(d->m_animals[2].m_nSetupState, 3);
    EXPECT_EQ(d->m_groups[0].m_nGroupState, 3);
    EXPECT_EQ(d->m_animals[2].m_nUploadState, 0);
    EXPECT_EQ(d->m_groups[0].m_nCurrentAnimal, 2);
    EXPECT_EQ(view->m_nCurrentPage, 3);
}

TEST_F(PumpSequenceTest, UploadOfAPumpOfNoAnimalStopsBeforeTheStop)
{
    OpenStatusPage(5);
    auto s = sim->State();
    // An ID that Store gave to no animal.
    s.pumpId = 1301009999;
    sim->SetState(s);
    const std::vector<uint8_t> before = ProtocolBytes();
    ExpectMessageBox(msg::kAskUpload, IDYES);
    ExpectMessageBox(msg::kPumpIdMismatch, IDOK);
    Ui(app.m_pMainWnd).Click(2431);
    RunToEnd();
    // The mismatch box ends the sequence after its first two codes.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4}));
    EXPECT_EQ(view->m_nUploadGroup, 50);
    ExpectIdle(kPage5Buttons);
}

TEST_F(PumpSequenceTest, UploadOfAnIdOutsideTheRangeIsInvalid)
{
    // Only a stored ID outside the range can own such a pump.
    OpenStatusPage(5, [](CSystemData& d) { d.m_pumpSettings[1].m_nPumpId = 600000000; });
    auto s = sim->State();
    s.pumpId = 600000000;
    // With this ID and blockDollar[0] at 0x04, the upload shows kPumpIdInvalid, records nothing
    // and stays on page 5.
    s.blockDollar[0] = 0x04;
    sim->SetState(s);
    ExpectMessageBox(msg::kAskUpload, IDYES);
    ExpectMessageBox(msg::kPumpIdInvalid, IDOK);
    Ui(app.m_pMainWnd).Click(2431);
    RunToEnd();
    EXPECT_EQ(Protocol()->m_animals[1].m_nUploadState, 0);
    EXPECT_EQ(view->m_nCurrentPage, 5);
    ExpectIdle(kPage5Buttons);
}

TEST_F(PumpSequenceTest, AStopAnsweredWithThePumpsStateCompletesTheUpload)
{
    OpenStatusPage(5);
    PumpOf(1, SimProfile::Running);
    // The stop is answered with an error reply; the upload still completes with state 2, the
    // result dialog and no Communication Error.
    sim->Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, 0xB2});
    bool seen = false;
    ExpectMessageBox(msg::kAskUpload, IDYES);
    ExpectDialog(CUploadResultDlg::kTemplateId,
                 CloseResult(CSystemData::FormatPumpSerialText(PumpIdOf(1)), "Stop demand", &seen));
    Ui(app.m_pMainWnd).Click(2431);
    RunToEnd();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(view->commErrors.empty());
    EXPECT_EQ(Protocol()->m_animals[1].m_nUploadState, 2);
}

TEST_F(PumpSequenceTest, ResultOfUploadStoresTheRemarkByEitherButtonAndPrintsOnlyByPrint)
{
    OpenStatusPage(5, [](CSystemData& d) {
        d.m_animals[1].m_strUploadRemark = "old";
        d.m_pumpSettings[1].m_nStopReason = 0x05;
    });
    // Selecting group 0, animal 1 and saving it makes the dialog below show animal 1's record.
    auto edit = [](CSystemData& d) {
        d.m_header.m_nCurrentGroup = 0;
        d.m_groups[0].m_nCurrentAnimal = 1;
    };
    {
        SystemRecord d = Protocol();
        edit(*d);
        CNUVOLEXDoc().SaveProtocolFile(*d);
    }
    // OK runs first, then Print. Print starts from the remark OK stored, which shows OK stores it
    // too.
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "Print" : "OK");
        ExpectDialog(CUploadResultDlg::kTemplateId, [print](Ui& ui) {
            EXPECT_EQ(ui.Text(1260), "Low battery");
            EXPECT_EQ(ui.Text(1258), print ? "abcdefghijklmnopqrst" : "old");
            // 21 characters are typed and only 20 are kept.
            ui.Type(1258, "abcdefghijklmnopqrstu"); // 21 characters
            EXPECT_EQ(ui.Text(1258), "abcdefghijklmnopqrst");
            ui.Enter(); // moves on, closes nothing
            EXPECT_TRUE(ui.IsOpen());
            // Only Print expects the print dialog.
            if (print) pf::test::ExpectPrintDialog(std::nullopt);
            ui.Click(print ? IDOK : IDCANCEL);
        });
        // The dialog is opened directly on the view, with no upload before it.
        CUploadResultDlg dlg(view);
        dlg.DoModal();
        // Either button leaves the 20-character remark stored for animal 1.
        EXPECT_EQ(Protocol()->m_animals[1].m_strUploadRemark, "abcdefghijklmnopqrst");
    }
}

// ---- Activate -------------------------------------------------------------------------------------------------

struct ActivateCase {
    const char* name;
    // profile and arrange set up the pump; message is the box shown after the question; a2Sent
    // tells whether the last code is 0xA2.
    SimProfile profile;
    std::function<void(PumpSimulator&)> arrange;
    unsigned message;
    bool a2Sent;
};

class ActivateTest : public PumpSequenceTest, public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(ActivateTest, ByProfile)
{
    const ActivateCase& c = GetParam();
    OpenStatusPage(6);
    PumpOf(0, c.profile);
    // arrange runs after PumpOf, so it can change state and inject faults.
    if (c.arrange) c.arrange(*sim);
    const std::vector<uint8_t> before = ProtocolBytes();
    ExpectMessageBox(msg::kAskActivate, IDYES);
    ExpectMessageBox(c.message, IDOK);
    Ui(app.m_pMainWnd).Click(2541);
    RunToEnd();
    const std::vector<uint8_t> codes = Codes();
    // An empty code list counts as 0xA2 not sent.
    EXPECT_EQ(!codes.empty() && codes.back() == 0xA2, c.a2Sent);
    // Activation leaves the protocol file unchanged but marks the view modified.
    EXPECT_EQ(ProtocolBytes(), before);
    EXPECT_EQ(view->m_bModified, 1);
    EXPECT_TRUE(view->commErrors.empty());
    ExpectIdle(kPage6Buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ActivateTest,
    ::testing::Values(ActivateCase{"Programmed", SimProfile::Programmed, {}, msg::kPumpActivated, true},
                      ActivateCase{"Running", SimProfile::Running, {}, msg::kPumpAlreadyRunning, false},
                      ActivateCase{"Fresh", SimProfile::Fresh, {}, msg::kPumpNotActivated, false},
                      ActivateCase{"RefusedAsRunning", SimProfile::Programmed,
                                   [](PumpSimulator& s) {
                                       auto st = s.State();
                                       // With status 0x21 and blockN[0] at 0, a 0x31 refusal of
                                       // 0xA2 gives kPumpAlreadyRunning.
                                       st.status = 0x21;
                                       st.blockN[0] = 0;
                                       s.SetState(st);
                                       s.Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, 0xA2});
                                   },
                                   msg::kPumpAlreadyRunning, true},
                      ActivateCase{"RefusedAsEmpty", SimProfile::Programmed,
                                   [](PumpSimulator& s) {
                                       // A 0x32 refusal of 0xA2 gives kPumpNotActivated.
                                       s.Inject(SimFault{SimFaultKind::ErrorReply, 0x32, 0, 1, 0xA2});
                                   },
                                   msg::kPumpNotActivated, true},
                      // An early refusal is judged on this sequence's replies only.
                      ActivateCase{"RefusedAtTheFirstRead", SimProfile::Programmed,
                                   [](PumpSimulator& s) {
                                       // A refusal at the first read ends before 0xA2 is sent and
                                       // reports kPumpNotActivated.
                                       s.Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, 0xE2});
                                   },
                                   msg::kPumpNotActivated, false}),
    testsupport::CaseName());

TEST_F(PumpSequenceTest, AnEarlyRefusalIsNotJudgedOnThePreviousPumpsReplies)
{
    OpenStatusPage(6);
    // A reply block from an earlier pump is left in the view; the early refusal must still give
    // kPumpNotActivated.
    view->m_replyBlocks.m_e6[1] = 0x04; // a running pump read before
    PumpOf(0, SimProfile::Programmed);
    sim->Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, 0xE2});
    ExpectMessageBox(msg::kAskActivate, IDYES);
    ExpectMessageBox(msg::kPumpNotActivated, IDOK);
    Ui(app.m_pMainWnd).Click(2541);
    RunToEnd();
}

TEST_F(PumpSequenceTest, AnsweringNoToTheQuestionsSendsNothing)
{
    OpenStatusPage(5);
    // Each question answered no sends nothing and leaves m_bModified at 0.
    ExpectMessageBox(msg::kAskUpload, IDNO);
    Ui(app.m_pMainWnd).Click(2431);
    ExpectMessageBox(msg::kAskActivate, IDNO);
    Ui(app.m_pMainWnd).Click(2541);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(sim->Frames().empty());
    EXPECT_EQ(view->m_bModified, 0);
}

} // namespace
