// "Pump Recognition" against the simulated pump published as COM3: "Detect"
// by the pump's state, "Enter" with and without writing the pump, re-use of
// a pump that ran before, and the checks of the two fields.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/NuvolexView.h"
#include "data/DataFolder.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/FluxCalibrationDlg.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"
#include "platform/core/SerialPort.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StatusBar.h"
#include "pump/PumpCommands.h"
#include "resources/MessageIds.h"
#include "tests/gui/SimulatedPumpFixture.h"
#include "tests/support/PumpSimulator.h"
#include "tests/support/TimeFixtures.h"
#include "tests/support/NamedCases.h"

using pf::test::AdvanceTimers;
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

// Control id of the Detect button, clicked by Detect() and among the buttons that ExpectIdle
// requires to be enabled again.
constexpr UINT kDetect = 3;

class PumpRecognitionTest : public SimulatedPumpTest {
protected:
    PumpRecognitionTest() : SimulatedPumpTest(Probe::Resting, CommErrors::Recorded) {}

    // Two groups of three animals with distinct pump IDs and factor 1000;
    // animal 1-1 is the current one.
    static void Store(const Edit& edit = {})
    {
        SystemRecord d = dialogsupport::LoadSystemRecord();
        CProtocolHeader& h = d->m_header;
        h.m_strStudyName = "Study";
        h.m_nGroupCount = 2;
        h.m_nAnimalsPerGroup = 3;
        h.m_nTotalAnimals = 6;
        for (int g = 0; g < 2; ++g) {
            d->m_groups[g].m_strGroupId.Format("G%d", g + 1);
            for (int a = 0; a < 3; ++a) {
                // AnimalIndex maps a group and an animal to the flat record index, and PumpIdOf
                // gives each index its own pump id, which the HeldByAnother case relies on for
                // animal 1's id.
                const int k = CSystemData::AnimalIndex(g, a);
                d->m_animals[k].m_strAnimalId.Format("A%d-%d", g + 1, a + 1);
                // Setup state 1 on every animal is the start that an accepted Enter moves to 3.
                d->m_animals[k].m_nSetupState = 1;
                d->m_pumpSettings[k].m_nPumpId = PumpIdOf(k);
                d->m_pumpSettings[k].m_nCalibrationFactor = 1000;
            }
        }
        if (edit) edit(*d);
        // The working pump settings are copied from animal 0 after the edit, so an edit to that
        // animal's pump also reaches what the dialogs work on.
        d->m_working = d->m_pumpSettings[0];
        d->m_registration.m_strCurrentFile = "untitle.nvf";
        // Both the registration file and the protocol file are written; the tests read them back
        // to see what a dialog stored.
        CNUVOLEXDoc().SaveRegistrationFile(*d);
        CNUVOLEXDoc().SaveProtocolFile(*d);
    }
    // Reloads the record through the loader, so checks see what reached the files and not a
    // dialog's in-memory copy.
    static SystemRecord Protocol() { return dialogsupport::LoadSystemRecord(true); }

    // The dialog as the Animals page's "Detect" opens it.
    CPumpRecognitionDlg* Open(const Edit& edit = {})
    {
        Store(edit);
        dlg = view->m_pPumpRecognitionDlg;
        // With 1 the factor counts as read from the pump and Enter only stores the fields; tests
        // that want Enter to offer writing the factor set it to 0.
        dlg->m_bFactorInPump = 1;
        dlg->m_pLinkOwner = view;
        EXPECT_TRUE(dlg->Create(view));
        return dlg;
    }
    void Pump(uint32_t id, SimProfile profile = SimProfile::Fresh, uint16_t factor = 1012)
    {
        // The profile is set first and the id and factor are overwritten after it, so every
        // profile reports the given pump; 1012 differs from the stored 1000, so a factor read from
        // the pump can be seen.
        sim->SetProfile(profile);
        auto s = sim->State();
        s.pumpId = id;
        s.calibrationFactor = factor;
        sim->SetState(s);
    }

    bool Running() const { return LinkRunning(*dlg); }
    void Poll() { PollLink(*dlg); }
    void RunToEnd() { RunLinkToEnd(*dlg); }
    std::vector<unsigned> Boxes() const
    {
        // Ids of every message box shown so far, in the order they appeared.
        std::vector<unsigned> ids;
        for (const auto& b : MessageBoxesShown())
            ids.push_back(b.id);
        return ids;
    }
    void ExpectIdle()
    {
        // After any sequence the port is closed, no command is active, the view is not busy, the
        // progress window is gone and the four buttons work again.
        EXPECT_FALSE(Running());
        EXPECT_EQ(dlg->m_linkState.m_pPort, nullptr);
        EXPECT_EQ(dlg->m_linkState.m_bCommandActive, 0);
        EXPECT_EQ(view->m_bCommInProgress, 0);
        EXPECT_EQ(dlg->m_pProgress->GetSafeHwnd(), nullptr);
        // The buttons are checked only while the dialog exists, since Enter closes it.
        if (dlg->GetSafeHwnd()) {
            Ui ui(dlg);
            for (UINT id : {3u, 4u, 1u, 2u})
                EXPECT_TRUE(ui.Enabled(id)) << id;
        }
    }
    void Detect()
    {
        Ui(dlg).Click(kDetect);
        RunToEnd();
    }

    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
    CPumpRecognitionDlg* dlg = nullptr;
};

// ---- Detect ---------------------------------------------------------------------------------------

TEST_F(PumpRecognitionTest, OpensWithTheAnimalsPumpAndItsLook)
{
    Open();
    Ui ui(dlg);
    EXPECT_EQ(ui.Text(1073), CSystemData::FormatPumpSerial(PumpIdOf(0)));
    EXPECT_EQ(ui.Text(1074), "1000");
    EXPECT_EQ(ui.Text(1162), "Pump ID (SER No.)");
    EXPECT_EQ(ui.Text(3), "Detect");
    EXPECT_EQ(ui.Text(4), "Calibration");
    EXPECT_EQ(ui.Text(1), "Enter");
    EXPECT_EQ(ui.Text(2), "Cancel");
    EXPECT_EQ(dlg->m_bReusePending, 0);
}

TEST_F(PumpRecognitionTest, DetectOfAFreshPumpReadsItsIdAndStoredFactor)
{
    Open();
    Pump(PumpIdOf(4));
    Ui ui(dlg);
    ui.Click(kDetect);
    ASSERT_TRUE(Running());
    // The value checked is 7 × 500 + 1500 = 5000, with the same seven as the progress window's
    // unit count.
    EXPECT_EQ(dlg->m_nTimeoutTimer, 7u * 500 + 1500);
    ASSERT_NE(dlg->m_pProgress->GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg->m_pProgress->m_nMode, 1);
    EXPECT_EQ(dlg->m_pProgress->m_nUnits, 7);
    // Enter stays disabled while the sequence runs.
    EXPECT_FALSE(ui.Enabled(1));
    // The working record's read address reaches the file before the frames go out.
    EXPECT_EQ(Protocol()->m_working.m_nReadAddress, 308);
    RunToEnd();

    // A plain Detect sends four frames, with the last code repeated three times.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0xE4, 0xE4}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ui.Text(1073), CSystemData::FormatPumpSerial(PumpIdOf(4)));
    EXPECT_EQ(ui.Text(1074), "1012");
    EXPECT_EQ(dlg->m_bFactorInPump, 1);
    // Detect stores nothing with the animal.
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nPumpId, PumpIdOf(0));
    EXPECT_TRUE(view->commErrors.empty());
    ExpectIdle();
}

struct DetectCase {
    const char* name;
    SimProfile profile;
    // Value given to the view's probe hold flag before Detect.
    bool probeHold;
    std::vector<std::pair<unsigned, int>> answers; // the boxes and their answers
    // Whether the pump's id replaces the animal's own id in the id field.
    bool fieldsRead;
};

class DetectStateTest : public PumpRecognitionTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(DetectStateTest, TheDialogAnswersThePumpsState)
{
    const DetectCase& c = GetParam();
    Open();
    Pump(PumpIdOf(4), c.profile);
    view->m_bProbeHold = c.probeHold;
    // Each box is queued with its answer before the click, in the order the boxes must appear.
    for (const auto& [id, answer] : c.answers)
        ExpectMessageBox(id, answer);
    Detect();

    std::vector<unsigned> expected;
    for (const auto& a : c.answers)
        expected.push_back(a.first);
    EXPECT_EQ(Boxes(), expected);
    Ui ui(dlg);
    EXPECT_EQ(ui.Text(1073),
              c.fieldsRead ? CSystemData::FormatPumpSerial(PumpIdOf(4)) : CSystemData::FormatPumpSerial(PumpIdOf(0)));
    EXPECT_EQ(Codes().size(), 4u); // no re-use frames
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nPumpId, PumpIdOf(0));
    ExpectIdle();
}

// A programmed pump asks before its fields are taken; a running pump is refused, with the re-use
// message when probe hold is set; low battery warns but the fields are still read; a used pump
// that is refused for re-use still shows its id.
INSTANTIATE_TEST_SUITE_P(
    Profiles, DetectStateTest,
    ::testing::Values(
        DetectCase{"ProgrammedNo", SimProfile::Programmed, false, {{msg::kAskOverwritePump, IDNO}}, false},
        DetectCase{"ProgrammedYes", SimProfile::Programmed, false, {{msg::kAskOverwritePump, IDYES}}, true},
        DetectCase{"Running", SimProfile::Running, false, {{msg::kAlreadyDownloaded, IDOK}}, false},
        DetectCase{"RunningWithinReuse", SimProfile::Running, true, {{msg::kPumpSetForReuse, IDOK}}, false},
        DetectCase{"LowBattery", SimProfile::LowBattery, false, {{msg::kLowBattery, IDOK}}, true},
        DetectCase{"UsedRefused", SimProfile::Used, false, {{msg::kAskReusePump, IDNO}}, true}),
    testsupport::CaseName());

TEST_F(PumpRecognitionTest, AUsedPumpIsPreparedForReuse)
{
    // Calibration flag 1 lets the test see the re-use clear it.
    Open([](CSystemData& d) { d.m_animals[0].m_nCalibrationFlags = 1; });
    const uint32_t id = PumpIdOf(4);
    Pump(id, SimProfile::Used);
    // The re-use gives the pump the normalised serial; the assert makes sure it differs from the
    // id, so the change can be seen.
    const uint32_t reused = CSystemData::NormalizePumpSerial(id);
    ASSERT_NE(reused, id);
    ExpectMessageBox(msg::kAskReusePump, IDYES);
    Ui(dlg).Click(kDetect);
    // The tick that ends Detect starts the re-use once the link is idle.
    auto reusing = [&] { return Running() && dlg->m_linkState.m_commandList[0] == 0x49; };
    // Up to 400 polls, stopping as soon as the running link's first queued command is the re-use
    // one.
    for (int i = 0; i < 400 && !reusing(); ++i)
        Poll();
    ASSERT_TRUE(reusing());
    // ID and factor are stored before the re-use frames go out.
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nPumpId, reused);
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nCalibrationFactor, 1012);
    EXPECT_EQ(Ui(dlg).Text(1073), CSystemData::FormatPumpSerial(reused));
    EXPECT_EQ(dlg->m_bReusePending, 0);
    EXPECT_EQ(dlg->m_pProgress->m_nMode, 0);
    // 8 × 500 + 1500 = 5500, one unit more than Detect's 5000.
    EXPECT_EQ(dlg->m_nTimeoutTimer, 8u * 500 + 1500);
    EXPECT_EQ(dlg->m_linkState.m_nPreDriveVariant, 3);
    EXPECT_EQ(dlg->m_linkState.m_nStartMode, 7);
    RunToEnd();

    const std::vector<uint8_t> codes = Codes();
    ASSERT_EQ(codes.size(), 8u);
    // The re-use frames follow Detect's four.
    EXPECT_EQ((std::vector<uint8_t>(codes.begin() + 4, codes.end())), (std::vector<uint8_t>{0x49, 0x42, 0x8E, 0x43}));
    EXPECT_EQ(sim->State().pumpId, reused);
    EXPECT_EQ(Protocol()->m_animals[0].m_nCalibrationFlags, 0);
    // After the re-use the view holds the probe with its tick count at 0;
    // TheReuseWindowEndsAfterSevenProbeTicks shows how long that lasts.
    EXPECT_EQ(view->m_bProbeHold, 1);
    EXPECT_EQ(view->m_nProbeHoldTicks, 0);
    EXPECT_TRUE(view->commErrors.empty());
    ExpectIdle();
}

TEST_F(PumpRecognitionTest, AUsedPumpWhoseIdDoesNotFormatIsNotReused)
{
    Open();
    Pump(1313000100u, SimProfile::Used); // month 13: no serial text
    ExpectMessageBox(msg::kAskReusePump, IDYES);
    Detect();
    // One more tick, since the re-use of a formatted id starts on the tick after Detect; here
    // nothing is sent on it.
    AdvanceTimers(500);
    EXPECT_EQ(Ui(dlg).Text(1073), "#######");
    EXPECT_EQ(dlg->m_bReusePending, 0);
    EXPECT_EQ(Codes().size(), 4u);
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nPumpId, PumpIdOf(0));
}

TEST_F(PumpRecognitionTest, PumpIdsOutsideTheValidRangeShowNoId)
{
    // The first id is still read and the second shows the no-id text; each pass destroys the
    // dialog and clears the frames, so the next pass starts afresh.
    for (const uint32_t id : {4212319999u, 4212320000u}) {
        Open();
        Pump(id);
        Detect();
        EXPECT_EQ(Ui(dlg).Text(1073) == "#######", id == 4212320000u) << id;
        dlg->DestroyWindow();
        sim->ClearFrames();
    }
}

TEST_F(PumpRecognitionTest, DetectNeedsTheDeviceAndAnIdleLink)
{
    Open();
    auto* bar = dynamic_cast<CStatusBar*>(app.m_pMainWnd->GetDescendantWindow(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    // The problem text in status pane 1 makes Detect stop before the port opens: error 1 is
    // recorded and no frame goes out.
    bar->SetPaneText(1, "USB COM : Problem", TRUE);
    Ui(dlg).Click(kDetect);
    EXPECT_EQ(view->commErrors, std::vector<int>{1});
    EXPECT_FALSE(Running());
    EXPECT_TRUE(Codes().empty());
}

TEST_F(PumpRecognitionTest, APumpNotSeatedEndsWithTheCommunicationError)
{
    Open();
    sim->Inject(SimFault{SimFaultKind::PumpNotSeated, 0, 0, -1});
    ExpectMessageBox(msg::kCommError, IDOK);
    Ui(dlg).Click(kDetect);
    // Up to 80 steps of 100 ms for the sequence to end on the fault.
    for (int i = 0; i < 80 && Running(); ++i)
        AdvanceTimers(100);
    EXPECT_FALSE(Running());
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kPumpNotSeated});
    ExpectIdle();
}

TEST_F(PumpRecognitionTest, TheResponseTimeOutEndsWithTheTimeOutMessage)
{
    Open();
    Pump(PumpIdOf(4));
    // The pump holds back its reply, so the link is still running when the time-out fires.
    sim->Inject(SimFault{SimFaultKind::Hold, 0, 0, -1});
    Ui(dlg).Click(kDetect);
    AdvanceTimers(500);
    ASSERT_TRUE(Running());
    ASSERT_EQ(dlg->m_nTimeoutTimer, 7u * 500 + 1500);
    // The 28 s are up while the pump still holds its reply.
    ExpectMessageBox(msg::kCommTimeOut, IDOK);
    // Sending WM_TIMER with m_nTimeoutTimer as the id fires the time-out at once instead of
    // waiting it out.
    dlg->SendMessage(WM_TIMER, dlg->m_nTimeoutTimer, 0);
    EXPECT_FALSE(Running());
    // This time-out records no comm error, unlike the flux dialog's, which records
    // kDeviceNotConnected.
    EXPECT_TRUE(view->commErrors.empty());
    EXPECT_EQ(Boxes(), std::vector<unsigned>{msg::kCommTimeOut});
    // Releasing the held reply lets the simulator finish before the idle checks.
    sim->Release();
    ExpectIdle();
}

// ---- Enter ----------------------------------------------------------------------------------------

TEST_F(PumpRecognitionTest, EnterAfterDetectStoresWithoutWritingThePump)
{
    // Id 0 on the animal means the id stored by Enter can only come from Detect.
    Open([](CSystemData& d) { d.m_pumpSettings[0].m_nPumpId = 0; });
    Pump(PumpIdOf(4));
    Detect();
    // Clearing the frames leaves only what Enter sends, which must be nothing.
    sim->ClearFrames();
    Ui(dlg).Click(IDOK);

    EXPECT_TRUE(Boxes().empty()); // no 61629
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
    const SystemRecord d = Protocol();
    EXPECT_EQ(d->m_pumpSettings[0].m_nPumpId, PumpIdOf(4));
    EXPECT_EQ(d->m_pumpSettings[0].m_nCalibrationFactor, 1012);
    EXPECT_EQ(d->m_animals[0].m_nSetupState, 3);
}

TEST_F(PumpRecognitionTest, EnterAfterACalibrationWritesTheNewFactor)
{
    Open();
    Pump(PumpIdOf(0));
    dlg->m_bFactorInPump = 0;
    // The preset texts, put into the fields by RefreshFields, give a factor of 1100 that is not in
    // the pump.
    dlg->m_strPresetPumpId = CSystemData::FormatPumpSerial(PumpIdOf(0));
    dlg->m_strPresetCalFactor = "1100";
    dlg->RefreshFields();
    ExpectMessageBox(msg::kAskNewFactorDownload, IDYES);
    Ui(dlg).Click(IDOK);
    ASSERT_TRUE(Running());
    // Stored before the pump is written.
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nCalibrationFactor, 1100);
    // 3 × 500 + 1500 = 3000.
    EXPECT_EQ(dlg->m_nTimeoutTimer, 3u * 500 + 1500);
    RunToEnd();

    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0x49}));
    // The pump now holds 1100 in place of 1012.
    EXPECT_EQ(sim->State().calibrationFactor, 1100);
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(view->commErrors.empty());
}

TEST_F(PumpRecognitionTest, EnterWritesOnlyIntoTheRecognisedPump)
{
    Open();
    // The pump in the holder has the id of record 5, not the id of the current animal's record 0.
    Pump(PumpIdOf(5));
    dlg->m_bFactorInPump = 0;
    dlg->m_strPresetPumpId = CSystemData::FormatPumpSerial(PumpIdOf(0));
    dlg->m_strPresetCalFactor = "1100";
    dlg->RefreshFields();
    ExpectMessageBox(msg::kAskNewFactorDownload, IDYES);
    ExpectMessageBox(msg::kPumpIdMismatch, IDOK);
    Ui(dlg).Click(IDOK);
    RunToEnd();

    // Only the first frame goes out: the mismatch stops the write, the dialog stays open and the
    // pump keeps 1012.
    EXPECT_EQ(Codes(), std::vector<uint8_t>{0xE2});
    EXPECT_NE(dlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(sim->State().calibrationFactor, 1012);
    EXPECT_EQ(Protocol()->m_pumpSettings[0].m_nCalibrationFactor, 1100); // stored already
    ExpectIdle();
}

struct EnterCase {
    const char* name;
    uint32_t id; // 0: no pump ID ("#######")
    const char* factor;
    // Setup state the animal has before Enter.
    int startState;
    unsigned refusal; // 0: accepted
    // Setup state expected after an accepted Enter.
    int storedState;
};

class EnterFieldsTest : public PumpRecognitionTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterFieldsTest, EnterChecksAndStoresTheFields)
{
    const EnterCase& c = GetParam();
    Open([&](CSystemData& d) { d.m_animals[0].m_nSetupState = c.startState; });
    // An id of 0 puts the no-id text into the field.
    dlg->m_strPresetPumpId = c.id ? CSystemData::FormatPumpSerial(c.id) : CString("#######");
    dlg->m_strPresetCalFactor = c.factor;
    dlg->RefreshFields();
    if (c.refusal) ExpectMessageBox(c.refusal, IDOK);
    Ui(dlg).Click(IDOK);

    const SystemRecord d = Protocol();
    // A refused Enter leaves the dialog open and changes neither the stored id nor the setup
    // state.
    if (c.refusal) {
        EXPECT_EQ(Boxes(), std::vector<unsigned>{c.refusal});
        EXPECT_NE(dlg->GetSafeHwnd(), nullptr);
        EXPECT_EQ(d->m_pumpSettings[0].m_nPumpId, PumpIdOf(0));
        EXPECT_EQ(d->m_animals[0].m_nSetupState, c.startState);
        return;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(d->m_pumpSettings[0].m_nPumpId, c.id);
    EXPECT_EQ(d->m_pumpSettings[0].m_nCalibrationFactor, atoi(c.factor));
    EXPECT_EQ(d->m_animals[0].m_nSetupState, c.storedState);
    EXPECT_TRUE(Codes().empty());
}

// Without an id, state 3 drops to 1 and state 0 stays 0; with an id, state 1 becomes 3; a factor
// of 1500 passes while 1501 and 949 are refused; the year-42 id is accepted; animal 1's id is
// refused as already held.
INSTANTIATE_TEST_SUITE_P(
    Fields, EnterFieldsTest,
    ::testing::Values(EnterCase{"NoIdModeSet", 0, "1000", 3, 0, 1}, EnterCase{"NoIdNothingSet", 0, "1000", 0, 0, 0},
                      EnterCase{"Factor1500", 1310001201u, "1500", 1, 0, 3},
                      EnterCase{"Factor1501", 1310001201u, "1501", 1, msg::kCalFactorInvalid, 0},
                      EnterCase{"FactorBelowMinimum", 1310001201u, "949", 1, msg::kCalFactorInvalid, 0},
                      EnterCase{"Year42", 4212001201u, "1000", 1, 0, 3},
                      EnterCase{"HeldByAnother", PumpIdOf(1), "1000", 1, msg::kSamePumpId, 0}),
    testsupport::CaseName());

// ---- Cancel and Calibration --------------------------------------------------------------------------

TEST_F(PumpRecognitionTest, CancelAndCalibrationAskFirst)
{
    Open();
    // Cancel asks first, and No keeps the dialog open.
    ExpectMessageBox(msg::kAskLeaveNotUpdated, IDNO);
    Ui(dlg).Click(IDCANCEL);
    EXPECT_NE(dlg->GetSafeHwnd(), nullptr);
    // Calibration asks the same way, and No leaves the dialog open too.
    ExpectMessageBox(msg::kAskCalibrationWindow, IDNO);
    Ui(dlg).Click(4);
    EXPECT_NE(dlg->GetSafeHwnd(), nullptr);
    ExpectMessageBox(msg::kAskLeaveNotUpdated, IDYES);
    Ui(dlg).Click(IDCANCEL);
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
}

// ---- Perform Pump Calibration ------------------------------------------------------------------------

struct CalculationCase {
    const char* name;
    int64_t timeBase;
    uint32_t rotations;
    int64_t speed;
    int64_t perRotation;
    uint64_t actual;
    uint64_t seconds;
    uint64_t volume;
    std::optional<uint64_t> factor;
};

class CalibrationArithmeticTest : public ::testing::TestWithParam<CalculationCase> {};

TEST_P(CalibrationArithmeticTest, DurationVolumeAndFactor)
{
    const CalculationCase& c = GetParam();
    // The cases give 10 800 s for 25 rotations at speed 0 and 216 000 s for 500 rotations, twenty
    // times as many; speed 44 shortens 25 rotations to 240 s.
    EXPECT_EQ(CPumpCalibrationDlg::DurationSeconds(c.timeBase, c.rotations, c.speed), c.seconds);
    // In these cases the volume is rotations × per-rotation / 100: 25 × 5000 / 100 = 1250 and 500
    // × 5000 / 100 = 25000; a per-rotation of zero gives 0.
    EXPECT_EQ(CPumpCalibrationDlg::CalculatedVolume(c.rotations, c.perRotation), c.volume);
    // The factor is actual × 1000 / volume: 1250 × 1000 / 1250 = 1000, and 4 294 968 × 1000 / 1250
    // = 3 435 974 with the fraction dropped; a zero volume gives no factor.
    EXPECT_EQ(CPumpCalibrationDlg::NewFactor(c.actual, c.volume), c.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CalibrationArithmeticTest,
    ::testing::Values(CalculationCase{"Speed0Rotations25", 21600, 25, 0, 5000, 1250, 10800, 1250, 1000},
                      CalculationCase{"DefaultSpeed44RoundsUp", 21600, 25, 44, 5000, 1250, 240, 1250, 1000},
                      CalculationCase{"Rotations500Speed0", 21600, 500, 0, 5000, 25000, 216000, 25000, 1000},
                      CalculationCase{"NoVolumePerRotation", 21600, 25, 0, 0, 1250, 10800, 0, std::nullopt},
                      // 4 294.968 ul would wrap a 32-bit product into 963.
                      CalculationCase{"LargeVolumeDoesNotWrap", 21600, 25, 0, 5000, 4294968, 10800, 1250, 3435974}),
    testsupport::CaseName());

class PumpCalibrationTest : public PumpRecognitionTest {
protected:
    // The dialog as "Calibration" in Pump Recognition opens it, with speed code 0.
    CPumpCalibrationDlg* OpenCalibration(int actualVolume = 0, const Edit& edit = {})
    {
        Store([&](CSystemData& d) {
            // With both codes at 0 the dialog opens on 180 and 1.250, which the second rotation
            // entry doubles to 360 and 2.500.
            d.m_pumpSettings[0].m_nValidationDriveCode = 0;
            d.m_pumpSettings[0].m_nValidationRotationCode = 0;
            if (edit) edit(d);
        });
        cal = view->m_pPumpCalibrationDlg;
        // The actual volume is in thousandths of a microlitre: 1250 shows as 1.250, and the
        // default 0 as 0.000(ul).
        cal->m_nActualVolume = actualVolume;
        cal->m_strPresetPumpId = CSystemData::FormatPumpSerial(PumpIdOf(0));
        cal->m_pOwner = view;
        EXPECT_TRUE(cal->Create(view));
        return cal;
    }
    bool CalRunning() const { return LinkRunning(*cal); }
    void CalRunToEnd() { RunLinkToEnd(*cal); }
    // Types the actual volume and leaves the field for "Accept"'s neighbour.
    void TypeActualVolume(const char* text)
    {
        Ui ui(cal);
        ui.SetText(1080, text);
        // Focusing the field and then button 3 makes the field lose the focus, so its check runs
        // and the factor is recomputed.
        cal->GotoDlgCtrl(cal->GetDlgItem(1080));
        cal->GotoDlgCtrl(cal->GetDlgItem(3));
    }
    CPumpCalibrationDlg* cal = nullptr;
};

TEST_F(PumpCalibrationTest, OpensWithDurationVolumeAndFactor)
{
    OpenCalibration();
    Ui ui(cal);
    EXPECT_EQ(ui.Text(1075), "A1-1");
    EXPECT_EQ(ui.Text(1076), CSystemData::FormatPumpSerial(PumpIdOf(0)));
    EXPECT_EQ(ui.Text(1077), "180");
    EXPECT_EQ(ui.Text(1078), "1.250");
    EXPECT_EQ(ui.Text(1079), "1000");
    EXPECT_EQ(ui.Text(1080), "0.000(ul)");
    EXPECT_EQ(ui.Text(1081), "0");
    EXPECT_EQ(ui.Text(1171), "Perform Pump Calibration");
    EXPECT_EQ(ui.Text(1172), "Calibration Setup");
    EXPECT_EQ(ui.Text(4), "Pump ON");
    EXPECT_EQ(ui.Text(1), "Accept");
}

TEST_F(PumpCalibrationTest, TheMeasuredVolumeGivesTheNewFactor)
{
    OpenCalibration();
    TypeActualVolume("1.25");
    Ui ui(cal);
    // A measured 1.250 ul against the calculated 1.250 gives 1000.
    EXPECT_EQ(ui.Text(1081), "1000");
    EXPECT_EQ(ui.Text(1080), "1.250(ul)");
    // Another rotation count recomputes duration and volume, not the factor.
    ui.Select(1925, 1);
    EXPECT_EQ(ui.Text(1077), "360");
    EXPECT_EQ(ui.Text(1078), "2.500");
    EXPECT_EQ(ui.Text(1081), "1000");
}

struct AcceptCase {
    const char* name;
    const char* actual;
    int perRotation;
    bool accepted;
};

class CalibrationAcceptTest : public PumpCalibrationTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(CalibrationAcceptTest, AcceptTakesOnlyAFactorStrictlyInsideTheLimits)
{
    const AcceptCase& c = GetParam();
    OpenCalibration();
    {
        // The fundamentals file is rewritten with the case's per-rotation scale, so a scale of 0
        // leaves no calculated volume.
        SystemRecord d = dialogsupport::LoadSystemRecord();
        d->m_fundamentals.m_nCalibrationScale = c.perRotation;
        const std::string path = datafolder::DataFilePath(datafolder::kFundamentalsFile);
        ASSERT_TRUE(CNUVOLEXDoc().SaveRecordToFile(CString(path.c_str()), *d));
    }
    Ui(cal).SetText(1080, c.actual);
    if (c.accepted) {
        ExpectMessageBox(msg::kAskReplaceFactor, IDYES);
    } else {
        ExpectMessageBox(msg::kWrongParameter, IDOK);
    }
    Ui(cal).Click(IDOK);
    // An accepted factor closes this dialog and returns to the recognition dialog, which is still
    // open.
    EXPECT_EQ(cal->GetSafeHwnd() == nullptr, c.accepted);
    if (c.accepted) {
        EXPECT_NE(view->m_pPumpRecognitionDlg->GetSafeHwnd(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, CalibrationAcceptTest,
                         ::testing::Values(AcceptCase{"Factor1000", "1.25", 5000, true},
                                           AcceptCase{"Factor1499", "1.874", 5000, true},
                                           AcceptCase{"Factor1500", "1.875", 5000, false},
                                           AcceptCase{"FactorAtTheMinimum", "1.188", 5000, false},
                                           AcceptCase{"NoCalculatedVolume", "1.25", 0, false},
                                           AcceptCase{"AVolumeThatWouldWrap", "4294.968", 5000, false},
                                           AcceptCase{"ATextThatWouldWrap", "4294968.5", 5000, false}),
                         testsupport::CaseName());

TEST_F(PumpCalibrationTest, PumpOnRunsTheCalibrationDriveAndPumpOffStopsIt)
{
    OpenCalibration();
    Pump(PumpIdOf(0));
    TypeActualVolume("1.25");
    // Pump ON asks before it starts and then reports the start.
    ExpectMessageBox(msg::kAskActivatePump, IDYES);
    ExpectMessageBox(msg::kOperationStarted, IDOK);
    Ui ui(cal);
    ui.Click(4);
    EXPECT_EQ(cal->m_nTimeoutTimer, 7u * 500 + 1500);
    CalRunToEnd();
    // Six frames drive the pump; afterwards only this button, now reading Pump OFF, stays enabled,
    // and the animal's calibration flag is 1.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0x43, 0x42, 0x8E, 0x43}));
    EXPECT_EQ(ui.Text(4), "Pump OFF");
    EXPECT_TRUE(ui.Enabled(4));
    for (UINT id : {3u, 1u, 2u})
        EXPECT_FALSE(ui.Enabled(id)) << id;
    EXPECT_EQ(Protocol()->m_animals[0].m_nCalibrationFlags, 1);

    sim->ClearFrames();
    ExpectMessageBox(msg::kAskDeactivatePump, IDYES);
    ExpectMessageBox(msg::kOperationStopped, IDOK);
    ui.Click(4);
    CalRunToEnd();
    // Pump OFF sends three frames and gives all four buttons back.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0x82}));
    EXPECT_EQ(ui.Text(4), "Pump ON");
    for (UINT id : {4u, 3u, 1u, 2u})
        EXPECT_TRUE(ui.Enabled(id)) << id;
    EXPECT_TRUE(view->commErrors.empty());
}

TEST_F(PumpCalibrationTest, TheDriveStaysOffForAnotherOrUnusablePump)
{
    struct Case {
        uint32_t id;
        SimProfile profile;
        unsigned message;
    };
    // Another pump gets the mismatch message, and a low-battery pump and a used pump both get the
    // low-battery message; each stops after the two reading frames and leaves the flag at 0.
    for (const Case& c : {Case{PumpIdOf(3), SimProfile::Fresh, msg::kPumpIdMismatch},
                          Case{PumpIdOf(0), SimProfile::LowBattery, msg::kLowBattery},
                          Case{PumpIdOf(0), SimProfile::Used, msg::kLowBattery}}) {
        OpenCalibration();
        Pump(c.id, c.profile);
        sim->ClearFrames();
        ExpectMessageBox(msg::kAskActivatePump, IDYES);
        ExpectMessageBox(c.message, IDOK);
        Ui ui(cal);
        ui.Click(4);
        CalRunToEnd();
        EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4}));
        EXPECT_EQ(ui.Text(4), "Pump ON");
        for (UINT id : {4u, 3u, 1u, 2u})
            EXPECT_TRUE(ui.Enabled(id)) << id;
        EXPECT_EQ(Protocol()->m_animals[0].m_nCalibrationFlags, 0);
        // Destroying the dialog lets the next pass create it again.
        cal->DestroyWindow();
    }
}

TEST_F(PumpCalibrationTest, StartStoresTheRotationAndLeadsToTheFlux)
{
    OpenCalibration();
    // Rotation entry index 2 is stored as code 3 in both the animal's and the working pump
    // settings, and Start sets the recovery marker.
    Ui(cal).Select(1925, 2);
    Ui(cal).Click(3);
    EXPECT_EQ(cal->GetSafeHwnd(), nullptr);
    const SystemRecord d = Protocol();
    EXPECT_EQ(d->m_pumpSettings[0].m_nValidationRotationCode, 3);
    EXPECT_EQ(d->m_working.m_nValidationRotationCode, 3);
    EXPECT_EQ(d->m_registration.m_strRecoveryMarker, CString("Validation"));
}

TEST_F(PumpCalibrationTest, CancelReturnsNoFactor)
{
    OpenCalibration();
    // A factor set before Cancel does not travel back: the view's result stays 0 and the
    // recognition dialog stays open.
    cal->m_nNewCalFactor = 1100;
    Ui(cal).Click(IDCANCEL);
    EXPECT_EQ(cal->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_nRecognitionResult, 0);
    EXPECT_NE(view->m_pPumpRecognitionDlg->GetSafeHwnd(), nullptr);
}

TEST_F(PumpRecognitionTest, TheReuseWindowEndsAfterSevenProbeTicks)
{
    Open();
    Pump(PumpIdOf(4), SimProfile::Running);
    view->m_bProbeHold = 1;
    view->m_nProbeHoldTicks = 0;
    ExpectMessageBox(msg::kPumpSetForReuse, IDOK);
    Detect();
    // Every tick of the status probe's timer ages the re-use mark, whether
    // a probe goes out or not (here a sequence holds the link).
    view->m_bCommInProgress = 1;
    view->m_nProbeTimer = static_cast<UINT>(view->SetTimer(10, 3000));
    // Six ticks keep the hold, and the seventh clears it.
    AdvanceTimers(6 * 3000);
    EXPECT_EQ(view->m_bProbeHold, 1);
    AdvanceTimers(3000);
    EXPECT_EQ(view->m_bProbeHold, 0);
    EXPECT_EQ(Codes().size(), 4u); // no probe went out
    view->m_bCommInProgress = 0;
    view->KillTimer(10);
    view->m_nProbeTimer = 0;
    // With the hold gone, the running pump now gets kAlreadyDownloaded.
    ExpectMessageBox(msg::kAlreadyDownloaded, IDOK);
    Detect();
    EXPECT_EQ(Boxes(), (std::vector<unsigned>{msg::kPumpSetForReuse, msg::kAlreadyDownloaded}));
    ExpectIdle();
}

TEST_F(PumpRecognitionTest, LeavingThePumpIdFieldChecksItsRange)
{
    Open();
    Ui ui(dlg);
    // 4212320000 is the first id that the Detect test showed as out of range; leaving the field
    // for the factor reports it.
    ui.SetText(1073, "4212320000");
    dlg->GotoDlgCtrl(dlg->GetDlgItem(1073));
    ExpectMessageBox(msg::kPumpIdInvalid, IDOK);
    dlg->GotoDlgCtrl(dlg->GetDlgItem(1074));
    // Not when the user goes for Cancel or Detect.
    dlg->GotoDlgCtrl(dlg->GetDlgItem(1073));
    dlg->GotoDlgCtrl(dlg->GetDlgItem(IDCANCEL));
    dlg->GotoDlgCtrl(dlg->GetDlgItem(1073));
    dlg->GotoDlgCtrl(dlg->GetDlgItem(kDetect));
    EXPECT_EQ(Boxes(), std::vector<unsigned>{msg::kPumpIdInvalid});
}

TEST_F(PumpCalibrationTest, AFailedPumpOffLeavesTheDriveRunning)
{
    OpenCalibration();
    Pump(PumpIdOf(0));
    TypeActualVolume("1.25");
    ExpectMessageBox(msg::kAskActivatePump, IDYES);
    ExpectMessageBox(msg::kOperationStarted, IDOK);
    Ui ui(cal);
    ui.Click(4);
    CalRunToEnd();
    ASSERT_EQ(ui.Text(4), "Pump OFF");
    // The fault answers the 0x82 frame with an error, so Pump OFF fails.
    sim->Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, 0x82});
    ExpectMessageBox(msg::kAskDeactivatePump, IDYES);
    ExpectMessageBox(msg::kOperationFailed, IDOK);
    ui.Click(4);
    CalRunToEnd();
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kPumpNotSeated});
    EXPECT_EQ(ui.Text(4), "Pump OFF");
    // The dialog still counts the drive as on and keeps Pump OFF, while all buttons work again.
    EXPECT_EQ(cal->m_bPumpOn, 1);
    for (UINT id : {4u, 3u, 1u, 2u})
        EXPECT_TRUE(ui.Enabled(id)) << id;
    EXPECT_EQ(view->m_bCommInProgress, 0);
}

TEST_F(PumpCalibrationTest, ASendHeldByTheProbeIsRetried)
{
    OpenCalibration();
    Pump(PumpIdOf(0));
    TypeActualVolume("1.25");
    // The quiet flag holds the first send back: the retry state becomes 1, no poll timer runs and
    // no frame goes out.
    view->m_bQuietComm = 1;
    ExpectMessageBox(msg::kAskActivatePump, IDYES);
    Ui ui(cal);
    ui.Click(4);
    EXPECT_EQ(cal->m_nRetryState, 1);
    EXPECT_EQ(cal->m_nPollTimer, 0u);
    EXPECT_TRUE(Codes().empty());
    view->m_bQuietComm = 0;
    // The probe's end cleared the busy flag meanwhile; the retry claims the link again.
    cal->m_linkState.m_bCommandActive = 0;
    AdvanceTimers(200);
    EXPECT_EQ(cal->m_linkState.m_bCommandActive, 1);
    EXPECT_NE(cal->m_nPollTimer, 0u);
    // A later command held off is sent again by itself.
    for (int i = 0; i < 400 && CalRunning() && Codes().size() < 2; ++i) {
        if (cal->m_linkState.m_bAwaitingReply) {
            // A CPumpComm over the dialog's link state gives the expected reply length, and the
            // loop waits up to 2 s for the simulator to queue that many bytes.
            CPumpComm link(*view, cal->m_linkState);
            sim->WaitForQueuedInput(static_cast<size_t>(link.ExpectedReplyLength()), 2s);
        }
        view->m_bQuietComm = Codes().size() == 1 && !cal->m_linkState.m_bAwaitingReply;
        AdvanceTimers(100);
    }
    view->m_bQuietComm = 0;
    ExpectMessageBox(msg::kOperationStarted, IDOK);
    CalRunToEnd();
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0x43, 0x42, 0x8E, 0x43}));
    EXPECT_EQ(ui.Text(4), "Pump OFF");
    EXPECT_TRUE(view->commErrors.empty());
}

// ---- Calibration of Pump flux ---------------------------------------------------------------------

struct FluxTimeCase {
    const char* name;
    int64_t timeBase;
    int64_t rotationCode;
    int64_t speed;
    uint64_t seconds;
};

class FluxTimeTest : public ::testing::TestWithParam<FluxTimeCase> {};

TEST_P(FluxTimeTest, TheDriveLastsTheCalibrationTime)
{
    const FluxTimeCase& c = GetParam();
    EXPECT_EQ(CFluxCalibrationDlg::CalibrationSeconds(c.timeBase, c.rotationCode, c.speed), c.seconds);
}

// At speed 0, code 0 gives 10 800 s and code 19 gives 216 000 s; speed 44 gives 240 s; a negative
// code counts as code 0.
INSTANTIATE_TEST_SUITE_P(Examples, FluxTimeTest,
                         ::testing::Values(FluxTimeCase{"Code0Speed0", 21600, 0, 0, 10800},
                                           FluxTimeCase{"Code19Speed0", 21600, 19, 0, 216000},
                                           FluxTimeCase{"DefaultSpeed44", 21600, 0, 44, 240},
                                           FluxTimeCase{"NegativeCodeIsTheFirst", 21600, -3, 0, 10800}),
                         testsupport::CaseName());

class FluxCalibrationTest : public PumpCalibrationTest {
protected:
    // The dialog as "Start" in Perform Pump Calibration opens it, with speed
    // code 0 and the current animal's pump in the holder unless told.
    CFluxCalibrationDlg* OpenFlux(int rotationCode = 0)
    {
        Store([&](CSystemData& d) {
            d.m_pumpSettings[0].m_nValidationDriveCode = 0;
            d.m_pumpSettings[0].m_nValidationRotationCode = rotationCode;
        });
        flux = view->m_pFluxCalibrationDlg;
        flux->m_strPresetPumpId = CSystemData::FormatPumpSerial(PumpIdOf(0));
        flux->m_pOwner = view;
        EXPECT_TRUE(flux->Create(view));
        return flux;
    }
    bool FluxRunning() const { return LinkRunning(*flux); }
    void FluxRunToEnd() { RunLinkToEnd(*flux); }
    // The drive started on opening and is running.
    void StartedDrive(int rotationCode = 0)
    {
        // Readies the pump, opens the dialog and runs the drive's frames to the end, then clears
        // the frames and notes how many boxes were shown.
        Pump(PumpIdOf(0));
        ExpectMessageBox(msg::kCalibrationStarted, IDOK);
        OpenFlux(rotationCode);
        FluxRunToEnd();
        ASSERT_EQ(Ui(flux).Text(1920), "Pump OFF");
        sim->ClearFrames();
        MessageBoxesShownBefore = MessageBoxesShown().size();
    }
    std::pair<int, int> BarRange() const
    {
        // Both bounds start at -1, so a range that GetRange leaves unfilled shows up.
        int lower = -1;
        int upper = -1;
        static_cast<CProgressCtrl*>(flux->GetDlgItem(1916))->GetRange(lower, upper);
        return {lower, upper};
    }
    int BarPos() const { return static_cast<CProgressCtrl*>(flux->GetDlgItem(1916))->GetPos(); }
    void ExpectButtons(bool drive, bool ok, bool cancel)
    {
        Ui ui(flux);
        EXPECT_EQ(ui.Enabled(1920), drive);
        EXPECT_EQ(ui.Enabled(IDOK), ok);
        EXPECT_EQ(ui.Enabled(IDCANCEL), cancel);
    }
    // The recovery marker as the registration file now holds it.
    CString Marker() const { return dialogsupport::LoadSystemRecord()->m_registration.m_strRecoveryMarker; }
    int Mark() const { return Protocol()->m_animals[0].m_nCalibrationFlags; }

    CFluxCalibrationDlg* flux = nullptr;
    size_t MessageBoxesShownBefore = 0;
};

TEST_F(FluxCalibrationTest, OpeningStartsTheDriveAndTheBarRunsForTheCalibrationTime)
{
    Pump(PumpIdOf(0));
    ExpectMessageBox(msg::kCalibrationStarted, IDOK);
    OpenFlux();
    Ui ui(flux);
    EXPECT_EQ(ui.Text(1113), "0.000(ul)");
    // No check of the pane or the link on opening: the drive goes out at once.
    ASSERT_TRUE(FluxRunning());
    EXPECT_EQ(flux->m_nTimeoutTimer, 7u * 500 + 1500);
    ExpectButtons(false, false, false);
    FluxRunToEnd();

    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0x43, 0x42, 0xDE, 0x43}));
    EXPECT_EQ(sim->Frames().back().bytes[1], 9); // the start mode of the flux drive
    EXPECT_TRUE(sim->State().driving);
    EXPECT_EQ(ui.Text(1920), "Pump OFF");
    ExpectButtons(true, false, false);
    // The flux drive sets the calibration flag to 2, where Pump ON in the calibration dialog sets
    // 1.
    EXPECT_EQ(Mark(), 2);
    EXPECT_EQ(flux->m_nCalibrationSeconds, 10800u);
    EXPECT_EQ(BarRange(), std::make_pair(0, 10800));
    EXPECT_EQ(BarPos(), 0);
    EXPECT_EQ(view->m_bCommInProgress, 0);

    // One bar unit a second, for 2 x T half-second ticks.
    AdvanceTimers(500 * (2 * 10800 - 1));
    // 2 × 10 800 − 1 half-second ticks leave the bar at 10 799; the next tick reaches 10 800,
    // stops the drive and turns the button to Retry.
    EXPECT_EQ(BarPos(), 10799);
    EXPECT_EQ(ui.Text(1920), "Pump OFF");
    AdvanceTimers(500);
    EXPECT_EQ(BarPos(), 10800);
    EXPECT_EQ(ui.Text(1920), "Retry");
    EXPECT_EQ(flux->m_bDriveRunning, 0);
    EXPECT_EQ(flux->m_nProgressTimer, 0u);
    ExpectButtons(true, true, true);
    EXPECT_TRUE(view->commErrors.empty());
}

TEST_F(FluxCalibrationTest, ALongCalibrationKeepsItsWholeBarRange)
{
    StartedDrive(19); // 500 rotations at speed 0: 216 000 s
    EXPECT_EQ(BarRange(), std::make_pair(0, 216000));
    // After 70 000 seconds the bar stands at 70 000, which is above 65 535, so the position is not
    // cut to 16 bits.
    AdvanceTimers(500 * 2 * 70000);
    EXPECT_EQ(BarPos(), 70000);
}

TEST_F(FluxCalibrationTest, PumpOffStopsTheDriveAndRetryRunsItAgain)
{
    StartedDrive();
    // Five seconds move the bar five units.
    AdvanceTimers(5000);
    EXPECT_EQ(BarPos(), 5);
    ExpectMessageBox(msg::kOperationStopped, IDOK);
    Ui ui(flux);
    ui.Click(1920);
    // 2 × 500 + 1500 = 2500 for the stop.
    EXPECT_EQ(flux->m_nTimeoutTimer, 2u * 500 + 1500);
    ExpectButtons(false, false, false);
    FluxRunToEnd();
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0xD2}));
    EXPECT_FALSE(sim->State().driving);
    EXPECT_EQ(ui.Text(1920), "Retry");
    EXPECT_EQ(flux->m_nProgressTimer, 0u);
    ExpectButtons(true, true, true);

    sim->ClearFrames();
    ExpectMessageBox(msg::kCalibrationStarted, IDOK);
    ui.Click(1920);
    // Retry puts the bar back to 0 before the drive starts again.
    EXPECT_EQ(BarPos(), 0);
    FluxRunToEnd();
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4, 0x43, 0x42, 0xDE, 0x43}));
    EXPECT_EQ(ui.Text(1920), "Pump OFF");
    EXPECT_TRUE(view->commErrors.empty());
}

TEST_F(FluxCalibrationTest, RetryNeedsTheDeviceAndAnIdleLink)
{
    StartedDrive();
    auto* bar = dynamic_cast<CStatusBar*>(app.m_pMainWnd->GetDescendantWindow(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    bar->SetPaneText(1, "USB COM : Problem", TRUE);
    Ui(flux).Click(1920);
    EXPECT_EQ(view->commErrors, std::vector<int>{1});
    EXPECT_FALSE(FluxRunning());
    EXPECT_TRUE(Codes().empty());
    // Nothing went out, so the button still reads Pump OFF.
    EXPECT_EQ(Ui(flux).Text(1920), "Pump OFF");
}

struct FluxErrorCase {
    const char* name;
    bool driveOff;    // the error comes while the drive is switched off
    uint8_t failed;   // the frame answered with an error code
    const char* text; // 1920 afterwards
    bool okEnabled;
    int mark;
};

class FluxReplyErrorTest : public FluxCalibrationTest, public ::testing::WithParamInterface<FluxErrorCase> {};

TEST_P(FluxReplyErrorTest, AReplyErrorLeavesTheDriveAsTheFailedFrameTells)
{
    const FluxErrorCase& c = GetParam();
    // The error hits either the stop sent by the button or the flux run sent on opening.
    if (c.driveOff) {
        StartedDrive();
    } else {
        Pump(PumpIdOf(0));
    }
    sim->Inject(SimFault{SimFaultKind::ErrorReply, 0x31, 0, 1, c.failed});
    ExpectMessageBox(msg::kOperationFailed, IDOK);
    if (c.driveOff) {
        Ui(flux).Click(1920);
    } else {
        OpenFlux();
    }
    FluxRunToEnd();

    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kPumpNotSeated});
    // The last frame out is the one the fault answered.
    EXPECT_EQ(Codes().back(), c.failed);
    EXPECT_EQ(Ui(flux).Text(1920), c.text);
    // The drive button and Cancel work again after the error, and OK follows the case.
    ExpectButtons(true, c.okEnabled, true);
    EXPECT_EQ(Mark(), c.mark);
    EXPECT_EQ(view->m_bCommInProgress, 0);
    EXPECT_EQ(flux->m_linkState.m_pPort, nullptr);
}

// Both cases leave Pump OFF with OK disabled; the mark stays 0 when the run is refused and 2 when
// the stop is refused.
INSTANTIATE_TEST_SUITE_P(Frames, FluxReplyErrorTest,
                         ::testing::Values(
                             // The command before the failed one is not the flux run: the drive counts as running.
                             FluxErrorCase{"FluxRunRefused", false, 0xDE, "Pump OFF", false, 0},
                             FluxErrorCase{"DriveOffRefused", true, 0xD2, "Pump OFF", false, 2}),
                         testsupport::CaseName());

TEST_F(FluxCalibrationTest, AnotherPumpIsNotDriven)
{
    // Another pump in the holder stops the sequence after the two reading frames, so nothing is
    // driven and OK is usable.
    Pump(PumpIdOf(3));
    ExpectMessageBox(msg::kPumpIdMismatch, IDOK);
    OpenFlux();
    FluxRunToEnd();
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0xE4}));
    EXPECT_FALSE(sim->State().driving);
    EXPECT_EQ(Ui(flux).Text(1920), "Retry");
    ExpectButtons(true, true, true);
    EXPECT_EQ(Mark(), 0);
}

TEST_F(FluxCalibrationTest, AResponseTimeOutGivesTheButtonsBack)
{
    Pump(PumpIdOf(0));
    sim->Inject(SimFault{SimFaultKind::Hold, 0, 0, -1});
    OpenFlux();
    AdvanceTimers(500);
    ASSERT_TRUE(FluxRunning());
    flux->SendMessage(WM_TIMER, flux->m_nTimeoutTimer, 0);
    EXPECT_FALSE(FluxRunning());
    EXPECT_EQ(view->commErrors, std::vector<int>{IPumpLinkOwner::kDeviceNotConnected});
    ExpectButtons(true, true, true);
    sim->Release();
    EXPECT_EQ(view->m_bCommInProgress, 0);
}

TEST_F(FluxCalibrationTest, ASendHeldByTheProbeIsRetried)
{
    Pump(PumpIdOf(0));
    view->m_bQuietComm = 1;
    OpenFlux();
    // The held send leaves the retry timer at 13, as asserted, and no poll timer.
    EXPECT_EQ(flux->m_nRetryTimer, 13u);
    EXPECT_EQ(flux->m_nPollTimer, 0u);
    EXPECT_TRUE(Codes().empty());
    view->m_bQuietComm = 0;
    // The probe's end cleared the busy flag meanwhile; the retry claims the link again.
    flux->m_linkState.m_bCommandActive = 0;
    ExpectMessageBox(msg::kCalibrationStarted, IDOK);
    AdvanceTimers(200);
    EXPECT_EQ(flux->m_linkState.m_bCommandActive, 1);
    EXPECT_NE(flux->m_nPollTimer, 0u);
    FluxRunToEnd();
    EXPECT_EQ(Ui(flux).Text(1920), "Pump OFF");
    EXPECT_TRUE(view->commErrors.empty());
}

struct FluxOkCase {
    const char* name;
    const char* text;
    bool accepted;
    int volume;
};

class FluxOkTest : public FluxCalibrationTest, public ::testing::WithParamInterface<FluxOkCase> {};

TEST_P(FluxOkTest, OkPassesTheMeasuredVolume)
{
    const FluxOkCase& c = GetParam();
    Pump(PumpIdOf(3)); // the drive does not start: OK is usable at once
    ExpectMessageBox(msg::kPumpIdMismatch, IDOK);
    OpenFlux();
    FluxRunToEnd();
    Ui(flux).SetText(1113, c.text);
    if (!c.accepted) ExpectMessageBox(msg::kWrongParameter, IDOK);
    Ui(flux).Click(IDOK);
    EXPECT_EQ(flux->GetSafeHwnd() == nullptr, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(view->m_nRecognitionResult, c.volume);
        EXPECT_EQ(view->m_pPumpCalibrationDlg->m_nActualVolume, c.volume);
    }
}

// The text is read in thousandths: 1.25 gives 1250, 9999 gives 9 999 000 with no range check, and
// an empty field gives 0; 2147484 × 1000 = 2 147 484 000 lies just above the largest int, 2 147
// 483 647, and is refused.
INSTANTIATE_TEST_SUITE_P(Texts, FluxOkTest,
                         ::testing::Values(FluxOkCase{"Typed", "1.25", true, 1250}, FluxOkCase{"Empty", "", true, 0},
                                           FluxOkCase{"NoRangeCheck", "9999", true, 9999000},
                                           FluxOkCase{"TooLargeForTheVolume", "2147484", false, 0},
                                           FluxOkCase{"ATextThatWouldWrap", "4294968.5", false, 0}),
                         testsupport::CaseName());

// Pump Recognition -> Perform Pump Calibration -> the flux drive -> back,
// with the recovery marker and the calibration mark in the files after each step.
TEST_F(FluxCalibrationTest, TheCalibrationChainKeepsMarkerAndMark)
{
    Open([](CSystemData& d) {
        d.m_pumpSettings[0].m_nValidationDriveCode = 0;
        d.m_pumpSettings[0].m_nValidationRotationCode = 0;
    });
    Pump(PumpIdOf(0));
    // Yes to Calibration opens the calibration dialog on the current animal's pump, with no marker
    // and no mark yet.
    ExpectMessageBox(msg::kAskCalibrationWindow, IDYES);
    Ui(dlg).Click(4);
    cal = view->m_pPumpCalibrationDlg;
    ASSERT_NE(cal->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Ui(cal).Text(1076), CSystemData::FormatPumpSerial(PumpIdOf(0)));
    EXPECT_EQ(Marker(), "");
    EXPECT_EQ(Mark(), 0);

    // 141 -> 140: the drive starts at once.
    ExpectMessageBox(msg::kCalibrationStarted, IDOK);
    Ui(cal).Click(3);
    flux = view->m_pFluxCalibrationDlg;
    ASSERT_NE(flux->GetSafeHwnd(), nullptr);
    EXPECT_EQ(flux->m_strPresetPumpId, CSystemData::FormatPumpSerial(PumpIdOf(0)));
    // Start writes the "Validation" marker before the drive's frames go out.
    EXPECT_EQ(Marker(), "Validation");
    FluxRunToEnd();
    EXPECT_EQ(Mark(), 2);
    EXPECT_EQ(Marker(), "Validation");

    ExpectMessageBox(msg::kOperationStopped, IDOK);
    Ui(flux).Click(1920);
    FluxRunToEnd();
    // 140 -> 141 with the measured volume.
    Ui(flux).SetText(1113, "1.25");
    Ui(flux).Click(IDOK);
    EXPECT_EQ(flux->GetSafeHwnd(), nullptr);
    ASSERT_NE(cal->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Ui(cal).Text(1080), "1.250(ul)");
    EXPECT_EQ(Ui(cal).Text(1081), "1000");
    // OK passes 1.25 back, which gives factor 1000, and the marker becomes "ValidNVF", while the
    // flux drive's mark 2 stays.
    EXPECT_EQ(Marker(), "ValidNVF");
    EXPECT_EQ(Mark(), 2);

    // 141 -> 142 with the new factor, written into the pump by "Enter".
    ExpectMessageBox(msg::kAskReplaceFactor, IDYES);
    Ui(cal).Click(IDOK);
    ASSERT_NE(dlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Ui(dlg).Text(1074), "1000");
    // The accepted factor reaches the recognition field marked as not in the pump, so Enter asks
    // to download it and sends two frames.
    EXPECT_EQ(dlg->m_bFactorInPump, 0);
    EXPECT_EQ(Marker(), "ValidNVF");
    EXPECT_EQ(Mark(), 2);
    sim->ClearFrames();
    ExpectMessageBox(msg::kAskNewFactorDownload, IDYES);
    Ui(dlg).Click(IDOK);
    RunToEnd();
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{0xE2, 0x49}));
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Marker(), "ValidNVF");
    EXPECT_EQ(Mark(), 2);
    EXPECT_TRUE(view->commErrors.empty());
}

TEST_F(FluxCalibrationTest, CancelLeadsBackWithNoVolume)
{
    Pump(PumpIdOf(3));
    ExpectMessageBox(msg::kPumpIdMismatch, IDOK);
    OpenFlux();
    FluxRunToEnd();
    // A volume set in both the member and the field does not travel back on Cancel: the
    // calibration dialog keeps 0.000 and factor 0, and the mark is 0 because the other pump was
    // never driven.
    flux->m_nMeasuredVolume = 2500;
    Ui(flux).SetText(1113, "2.5");
    Ui(flux).Click(IDCANCEL);
    EXPECT_EQ(flux->GetSafeHwnd(), nullptr);
    cal = view->m_pPumpCalibrationDlg;
    ASSERT_NE(cal->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Ui(cal).Text(1080), "0.000(ul)");
    EXPECT_EQ(Ui(cal).Text(1081), "0");
    EXPECT_EQ(Marker(), "ValidNVF");
    EXPECT_EQ(Mark(), 0);
}

// ---- The focus through the sequences -----------------------------------------------------------

// Each sequence by clicks: the button that starts it is disabled while it
// runs and keeps the focus, so no other control takes it and no field's
// check runs on the next click ("Actual Volume" at its default would refuse
// with 61656; the detected pump, another animal's, would show 61663).
enum class Sequence { CalibrationPumpOn, CalibrationPumpOff, CalibrationStart, FluxPumpOff, RecognitionDetect };

struct FocusCase {
    const char* name;
    Sequence sequence;
    // Control ids the sequence clicks; the last one is expected to hold the focus at the end.
    std::vector<UINT> clicked; // in order
};

class SequenceFocusTest : public FluxCalibrationTest, public ::testing::WithParamInterface<FocusCase> {
protected:
    // Pump ON in the calibration dialog, answered yes and run to the end.
    void PumpOn()
    {
        ExpectMessageBox(msg::kAskActivatePump, IDYES);
        ExpectMessageBox(msg::kOperationStarted, IDOK);
        Ui(cal).Click(4);
        CalRunToEnd();
    }
    void PumpOff()
    {
        ExpectMessageBox(msg::kAskDeactivatePump, IDYES);
        ExpectMessageBox(msg::kOperationStopped, IDOK);
        Ui(cal).Click(4);
        CalRunToEnd();
    }
    // The dialog, brought by clicks to where the sequence starts.
    CWnd* Start(Sequence sequence)
    {
        switch (sequence) {
        case Sequence::RecognitionDetect:
            Open();
            Pump(PumpIdOf(4));
            return dlg;
        case Sequence::FluxPumpOff:
            StartedDrive();
            return flux;
        default:
            OpenCalibration();
            Pump(PumpIdOf(0));
            // Pump OFF needs a Pump ON before it, and Start needs Pump ON and then Pump OFF.
            if (sequence != Sequence::CalibrationPumpOn) PumpOn();
            if (sequence == Sequence::CalibrationStart) PumpOff();
            return cal;
        }
    }
    // Runs the sequence; the frames it sends, where they tell.
    std::optional<std::vector<uint8_t>> Run(Sequence sequence)
    {
        // Each case returns the frames it expects; Start returns none, since its frames are not
        // compared.
        switch (sequence) {
        case Sequence::CalibrationPumpOn:
            PumpOn();
            EXPECT_EQ(Ui(cal).Text(4), "Pump OFF");
            return std::vector<uint8_t>{0xE2, 0xE4, 0x43, 0x42, 0x8E, 0x43};
        case Sequence::CalibrationPumpOff:
            PumpOff();
            EXPECT_EQ(Ui(cal).Text(4), "Pump ON");
            return std::vector<uint8_t>{0xE2, 0xE4, 0x82};
        case Sequence::CalibrationStart:
            Ui(cal).Click(3);
            EXPECT_EQ(cal->GetSafeHwnd(), nullptr);
            EXPECT_NE(view->m_pFluxCalibrationDlg->GetSafeHwnd(), nullptr);
            return std::nullopt;
        case Sequence::FluxPumpOff:
            ExpectMessageBox(msg::kOperationStopped, IDOK);
            Ui(flux).Click(1920);
            FluxRunToEnd();
            return std::vector<uint8_t>{0xE2, 0xE4, 0xD2};
        case Sequence::RecognitionDetect:
            Detect();
            // The progress window is gone: a click into the dialog activates it first.
            Ui(dlg).Activate();
            ExpectMessageBox(msg::kAskCalibrationWindow, IDNO);
            Ui(dlg).Click(4);
            return std::vector<uint8_t>{0xE2, 0xE4, 0xE4, 0xE4};
        }
        return std::nullopt;
    }
};

TEST_P(SequenceFocusTest, NoOtherControlTakesTheFocus)
{
    const FocusCase& c = GetParam();
    CWnd* window = Start(c.sequence);
    sim->ClearFrames();
    // The log records each control that takes the focus in the window from here on.
    pf::test::FocusLog log(window);
    const std::optional<std::vector<uint8_t>> frames = Run(c.sequence);
    if (frames) {
        EXPECT_EQ(Codes(), *frames);
    }
    // Every control that took the focus must be one that the sequence clicked.
    for (UINT id : log.Taken())
        EXPECT_NE(std::find(c.clicked.begin(), c.clicked.end(), id), c.clicked.end()) << "taken by " << id;
    // Where the window still exists, the last clicked control must hold the focus.
    if (window->GetSafeHwnd()) {
        EXPECT_EQ(Ui(window).Focused(), c.clicked.back());
    }
    EXPECT_TRUE(view->commErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceFocusTest,
    ::testing::Values(FocusCase{"CalibrationPumpOn", Sequence::CalibrationPumpOn, {4}},
                      FocusCase{"CalibrationPumpOffAfterPumpOn", Sequence::CalibrationPumpOff, {4}},
                      FocusCase{"CalibrationStartAfterPumpOnAndOff", Sequence::CalibrationStart, {3}},
                      FocusCase{"FluxPumpOff", Sequence::FluxPumpOff, {1920}},
                      FocusCase{"RecognitionDetectThenCalibration", Sequence::RecognitionDetect, {kDetect, 4}}),
    testsupport::CaseName());

} // namespace
