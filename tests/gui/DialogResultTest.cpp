// The view's answer to its modeless dialogs: the animal's set-up chain from
// "Set" through the mode dialogs and back to the Animals page, and the
// concentration calculator's result.
#include <array>
#include <functional>
#include <string>

#include "modes/ConcentrationCalcDlg.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "modes/VariableFlowModeDlg.h"
#include "operations/FluxCalibrationDlg.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "resources/MessageIds.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

// kBack is the id clicked on the mode dialogs' "<< Back" button. kRow indexes the battery
// baselines and stored records, and it offsets the page's Set buttons as 2203 + kRow.
constexpr UINT kBack = 3;
constexpr int kRow = 1; // the animal under set-up: row and animal 1 of group 1

// Which of the chain's dialogs has a window.
enum Open : unsigned { kNone = 0, kInstant = 1, kConstant = 2, kPostRecovery = 4, kVariable = 8 };

// The fixture starts the main view on its left page. It stores a study, builds the Animals page,
// and tracks the view's four modeless set-up dialogs.
class DialogResultTest : public MainViewTest {
protected:
    DialogResultTest() : MainViewTest(StartPage::Left) {}

    void TearDown() override
    {
        // Any modeless dialog a test left open is destroyed before the base class tears the view
        // down.
        for (CDialog* d : Chain())
            if (d->GetSafeHwnd()) d->DestroyWindow();
        MainViewTest::TearDown();
    }

    // One group of three animals ("A1".."A3", 250 g) with the given modes;
    // `edit` changes the record before it is stored.
    void Build(int infusionMode, int flowRateMode, const std::function<void(CSystemData&)>& edit = {})
    {
        // NewStudy(1, 3) makes one group of three animals. Only group 0's id, dose and modes are
        // set here.
        auto d = studyrecords::NewStudy(1, 3);
        d->m_groups[0].m_strGroupId = "G1";
        d->m_groups[0].m_nGroupDose = 400;
        d->m_groups[0].m_nInfusionMode = infusionMode;
        d->m_groups[0].m_nFlowRateMode = flowRateMode;
        for (int a = 0; a < 3; ++a) {
            d->m_animals[a].m_strAnimalId.Format("A%d", a + 1);
            d->m_animals[a].m_nWeight[0] = 250;
            d->m_pumpSettings[a].m_nStartDateTime = 0; // no start yet: "Next >>" takes it
        }
        studyrecords::Store(*d, edit);
        // The page is built from the stored file. Later changes to the file reach the page only
        // through a rebuild.
        view->BuildAnimalsPage();
    }

    // Changes the stored protocol behind the page's back, so that a rebuilt
    // page shows it and an untouched one does not.
    static void RenameFirstAnimalInTheFile()
    {
        // Renaming only in the file makes text 2167 a rebuild detector. It shows "Renamed" after
        // the handler rebuilds the page and "A1" otherwise.
        SystemRecord d = dialogsupport::LoadSystemRecord(true);
        d->m_animals[0].m_strAnimalId = "Renamed";
        d->m_groups[0].m_nCurrentAnimal = kRow;
        CNUVOLEXDoc().SaveProtocolFile(*d);
    }

    std::array<CDialog*, 4> Chain() const
    {
        // This order fixes the bit values of Open: instant is 1, constant 2, post-recovery 4 and
        // variable 8.
        return {view->m_pInstantModeDlg, view->m_pConstantFlowDlg, view->m_pPostRecoveryDlg,
                view->m_pVariableFlowModeDlg};
    }
    unsigned OpenNow() const
    {
        // A bit is set for each dialog whose window exists. With only the constant dialog open the
        // result is 2.
        unsigned open = kNone;
        const auto chain = Chain();
        for (unsigned i = 0; i < chain.size(); ++i)
            if (chain[i]->GetSafeHwnd()) open |= 1u << i;
        return open;
    }
    CDialog* Dialog(unsigned which) const
    {
        // This maps a single bit back to its dialog. A mask with no bit, or with several, gives
        // nullptr.
        const auto chain = Chain();
        for (unsigned i = 0; i < chain.size(); ++i)
            if (which == 1u << i) return chain[i];
        return nullptr;
    }

    // The clock stays fixed for the whole test, so the start time that "Next >>" takes is the same
    // on every run.
    testsupport::ScopedFixedClock clock{2026, 3, 10, 12, 0};
};

// ---- one row of the table at a time ------------------------------------------------------

struct RowCase {
    const char* name;
    int infusionMode; // 1: post-recovery group
    int flowRateMode; // 1: variable group
    // `sender` is the dialog that exists before the report, and templateId is the first message
    // parameter the handler uses to tell the dialogs apart.
    unsigned sender;  // the chain's dialog that reports
    UINT templateId;
    // The cases use 1 for Next or Enter, 2 for Cancel, 3 for "<< Back", and 4 as a value no button
    // sends.
    LPARAM result;
    // `alsoOpen` is a dialog created before the report, to check the handler leaves it alone.
    // `openAfter` is the expected bitmask once the handler returns.
    unsigned alsoOpen; // open before the report
    unsigned openAfter;
    int setupActive;
    // `rebuilt` means the page shows "Renamed". `baselineRenewed` means m_nBatteryBaseline[kRow]
    // went from -1 to 250.
    bool rebuilt;
    bool baselineRenewed;
};

class DialogResultRowTest : public DialogResultTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DialogResultRowTest, LeadsOnThroughTheChainOrEndsIt)
{
    const RowCase& c = GetParam();
    Build(c.infusionMode, c.flowRateMode);
    RenameFirstAnimalInTheFile();
    // -1 marks the baseline as unwritten, so any write by the handler shows.
    view->m_nBatteryBaseline[kRow] = -1;
    // The flag starts opposite to the expected value, so every case proves that the handler set
    // it.
    view->m_bAnimalSetupActive = c.setupActive ? 0 : 1; // the handler sets it either way
    CDialog* sender = Dialog(c.sender);
    ASSERT_TRUE(sender->Create(view));
    void* alreadyOpen = nullptr;
    if (c.alsoOpen) {
        ASSERT_TRUE(Dialog(c.alsoOpen)->Create(view));
        // The window handle is kept to prove the already-open dialog is the same window
        // afterwards, not recreated.
        alreadyOpen = Dialog(c.alsoOpen)->GetSafeHwnd();
    }

    // The handler returns 0 whatever the template id or result.
    EXPECT_EQ(view->SendMessage(WM_DIALOG_RESULT, c.templateId, c.result), 0);

    EXPECT_EQ(OpenNow(), c.openAfter);
    if (alreadyOpen) {
        EXPECT_EQ(Dialog(c.alsoOpen)->GetSafeHwnd(), alreadyOpen); // left untouched
    }
    EXPECT_EQ(view->m_bAnimalSetupActive, c.setupActive);
    EXPECT_EQ(ui.Text(2167), c.rebuilt ? "Renamed" : "A1");
    EXPECT_EQ(view->m_nBatteryBaseline[kRow], c.baselineRenewed ? 250 : -1);
}

// The group's modes pick the next dialog. flowRateMode 1 leads on to variable and otherwise to
// constant, and infusionMode 1 sends Back to post-recovery and otherwise to instant. Enter or
// Cancel from the last dialog ends the chain with the flag at 0 and a rebuild, and only Enter
// renews the baseline. Each name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogResultRowTest,
    ::testing::Values(
        RowCase{"InstantNextToConstant", 0, 0, kInstant, 144, 1, kNone, kConstant, 1, false, false},
        RowCase{"InstantNextToVariable", 0, 1, kInstant, 144, 1, kNone, kVariable, 1, false, false},
        RowCase{"InstantCancelEndsTheChain", 0, 0, kInstant, 144, 2, kNone, kNone, 0, false, false},
        RowCase{"PostRecoveryNextToConstant", 1, 0, kPostRecovery, 145, 1, kNone, kConstant, 1, false, false},
        RowCase{"PostRecoveryNextToVariable", 1, 1, kPostRecovery, 145, 1, kNone, kVariable, 1, false, false},
        RowCase{"PostRecoveryCancelEndsTheChain", 1, 1, kPostRecovery, 145, 2, kNone, kNone, 0, false, false},
        RowCase{"InstantNextKeepsAnOpenConstant", 0, 0, kInstant, 144, 1, kConstant, kConstant, 1, false, false},
        RowCase{"ConstantBackToInstant", 0, 0, kConstant, 143, 3, kNone, kInstant, 1, false, false},
        RowCase{"ConstantBackToPostRecovery", 1, 0, kConstant, 143, 3, kNone, kPostRecovery, 1, false, false},
        RowCase{"VariableBackToInstant", 0, 1, kVariable, 146, 3, kNone, kInstant, 1, false, false},
        RowCase{"VariableBackToPostRecovery", 1, 1, kVariable, 146, 3, kNone, kPostRecovery, 1, false, false},
        RowCase{"ConstantBackKeepsAnOpenInstant", 0, 0, kConstant, 143, 3, kInstant, kInstant, 1, false, false},
        RowCase{"ConstantEnterRenewsTheBaseline", 0, 0, kConstant, 143, 1, kNone, kNone, 0, true, true},
        RowCase{"ConstantCancelOnlyRebuilds", 0, 0, kConstant, 143, 2, kNone, kNone, 0, true, false},
        RowCase{"VariableEnterRenewsTheBaseline", 1, 1, kVariable, 146, 1, kNone, kNone, 0, true, true},
        RowCase{"VariableCancelOnlyRebuilds", 1, 1, kVariable, 146, 2, kNone, kNone, 0, true, false},
        RowCase{"PostRecoveryNextKeepsAnOpenVariable", 1, 1, kPostRecovery, 145, 1, kVariable, kVariable, 1, false,
                false},
        RowCase{"VariableBackKeepsAnOpenPostRecovery", 1, 1, kVariable, 146, 3, kPostRecovery, kPostRecovery, 1, false,
                false},
        RowCase{"PostRecoveryNextKeepsAnOpenConstant", 1, 0, kPostRecovery, 145, 1, kConstant, kConstant, 1, false,
                false},
        RowCase{"VariableBackKeepsAnOpenInstant", 0, 1, kVariable, 146, 3, kInstant, kInstant, 1, false, false},
        // Results no button sends: anything but Cancel leads on, anything but
        // "<< Back" and "Enter" ends like Cancel.
        RowCase{"InstantOtherResultLeadsOn", 0, 0, kInstant, 144, 4, kNone, kConstant, 1, false, false},
        RowCase{"ConstantOtherResultOnlyRebuilds", 0, 0, kConstant, 143, 4, kNone, kNone, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogResultTest, OtherNumbersDoNothing)
{
    Build(0, 0);
    view->m_bAnimalSetupActive = 1;
    ASSERT_TRUE(view->m_pInstantModeDlg->Create(view));
    // Template ids outside the chain each return 0 and leave the open dialog and the flag as they
    // were.
    for (UINT id : {139u, 147u, 9999u})
        EXPECT_EQ(view->SendMessage(WM_DIALOG_RESULT, id, 1), 0) << id;
    EXPECT_EQ(OpenNow(), unsigned(kInstant));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
}

// ---- through the real buttons ------------------------------------------------------------

TEST_F(DialogResultTest, SetLeadsThroughInstantAndConstantBackToThePage)
{
    Build(0, 0);
    // Set for row kRow opens the first dialog of the chain and raises the flag.
    ui.Click(2203 + kRow);
    ASSERT_EQ(OpenNow(), unsigned(kInstant));
    Ui(view->m_pInstantModeDlg).Click(IDOK);
    ASSERT_EQ(OpenNow(), unsigned(kConstant));
    // Back from the constant dialog first asks whether the changes were saved. Answering IDNO
    // still returns to the instant dialog with the flag kept at 1.
    ExpectMessageBox(msg::kAskSaved, IDNO);
    Ui(view->m_pConstantFlowDlg).Click(kBack);
    ASSERT_EQ(OpenNow(), unsigned(kInstant));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
    Ui(view->m_pInstantModeDlg).Click(IDOK);
    ASSERT_EQ(OpenNow(), unsigned(kConstant));
    // The rename and the -1 baseline come just before the last OK, so the checks below show the
    // rebuild and the renewed baseline that OK brings.
    RenameFirstAnimalInTheFile();
    view->m_nBatteryBaseline[kRow] = -1;
    Ui(view->m_pConstantFlowDlg).Click(IDOK);

    EXPECT_EQ(OpenNow(), unsigned(kNone));
    EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    // Ending the chain with OK also leaves the view on page 3.
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(ui.Text(2167), "Renamed");
    EXPECT_EQ(view->m_nBatteryBaseline[kRow], 250);
}

TEST_F(DialogResultTest, InstantCancelEndsTheSetupAndSetWorksAgain)
{
    Build(0, 0);
    // Cancel on the first dialog clears the flag. That is why the second Set below opens the chain
    // again.
    ui.Click(2203 + kRow);
    Ui(view->m_pInstantModeDlg).Click(IDCANCEL);
    EXPECT_EQ(OpenNow(), unsigned(kNone));
    EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    ui.Click(2203 + kRow); // no "another animal" message
    EXPECT_EQ(OpenNow(), unsigned(kInstant));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
}

TEST_F(DialogResultTest, ConstantCancelRestoresAndShowsThePage)
{
    Build(0, 0);
    ui.Click(2203 + kRow);
    Ui(view->m_pInstantModeDlg).Click(IDOK);
    ASSERT_EQ(OpenNow(), unsigned(kConstant));
    view->m_nBatteryBaseline[kRow] = -1;
    // Cancel from the constant dialog shows page 3 and ends the set-up, but leaves the baseline at
    // -1.
    Ui(view->m_pConstantFlowDlg).Click(IDCANCEL);
    EXPECT_EQ(OpenNow(), unsigned(kNone));
    EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(view->m_nBatteryBaseline[kRow], -1);
}

// An RCV group on variable flow: the RCV phase from 26/03/11 12:00 at
// 10.0 ul/hr, the administration from 26/03/20 12:00, the flushing at
// 15.0 ul/hr; one step of 1.0 ul/hr for 24 hours.
void RcvVariableProtocol(CSystemData& d)
{
    // Rates and durations are in tenths. 100 gives 10.0 ul/hr, 150 gives 15.0, step rate 10 gives
    // 1.0, and duration 240 gives 24 hours. Only step 0 is active.
    for (int a = 0; a < 3; ++a) {
        CPumpSettingRecord& p = d.m_pumpSettings[a];
        p.m_nRcvStartDateTime = static_cast<std::int32_t>(CSystemData::ParseDateTime("26/03/11 12:00"));
        p.m_nRcvFlowRate = 100;
        p.m_nDeadVolumeFlowRate = 150;
        p.m_nStartDateTime = static_cast<std::int32_t>(CSystemData::ParseDateTime("26/03/20 12:00"));
        p.m_nVariableFlow = 1;
        p.m_nStepFlowRate[0] = 10;
        p.m_nStepDuration[0] = 240;
        p.m_nStepActive[0] = 1;
    }
}

TEST_F(DialogResultTest, SetLeadsThroughPostRecoveryAndVariableFlowBackToThePage)
{
    // In this group both modes are 1, so Set opens post-recovery first and its Next leads to
    // variable flow.
    Build(1, 1, RcvVariableProtocol);
    ui.Click(2203 + kRow);
    ASSERT_EQ(OpenNow(), unsigned(kPostRecovery));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
    Ui(view->m_pPostRecoveryDlg).Click(IDOK);
    ASSERT_EQ(OpenNow(), unsigned(kVariable));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
    ExpectMessageBox(msg::kAskSaved, IDNO);
    Ui(view->m_pVariableFlowModeDlg).Click(kBack);
    ASSERT_EQ(OpenNow(), unsigned(kPostRecovery));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
    // The dialog opens again on what its "Next >>" stored.
    EXPECT_EQ(Ui(view->m_pPostRecoveryDlg).Text(1092), "26/03/20 12:00");
    Ui(view->m_pPostRecoveryDlg).Click(IDOK);
    ASSERT_EQ(OpenNow(), unsigned(kVariable));
    RenameFirstAnimalInTheFile();
    view->m_nBatteryBaseline[kRow] = -1;
    Ui(view->m_pVariableFlowModeDlg).Click(IDOK);

    EXPECT_EQ(OpenNow(), unsigned(kNone));
    EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(ui.Text(2167), "Renamed");
    EXPECT_EQ(view->m_nBatteryBaseline[kRow], 250);
    // The file holds the start time shown in the post-recovery dialog, and bit 0 of the animal's
    // set-up state is set.
    const SystemRecord stored = dialogsupport::LoadSystemRecord(true);
    EXPECT_EQ(stored->m_pumpSettings[kRow].m_nStartDateTime, CSystemData::ParseDateTime("26/03/20 12:00"));
    EXPECT_EQ(stored->m_animals[kRow].m_nSetupState & 1, 1);
}

TEST_F(DialogResultTest, VariableCancelShowsThePageWithoutRenewingTheBaseline)
{
    Build(1, 1, RcvVariableProtocol);
    ui.Click(2203 + kRow);
    Ui(view->m_pPostRecoveryDlg).Click(IDOK);
    ASSERT_EQ(OpenNow(), unsigned(kVariable));
    // Cancel from the variable dialog ends the set-up and shows page 3, but the baseline stays at
    // -1.
    view->m_nBatteryBaseline[kRow] = -1;
    Ui(view->m_pVariableFlowModeDlg).Click(IDCANCEL);
    EXPECT_EQ(OpenNow(), unsigned(kNone));
    EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(view->m_nBatteryBaseline[kRow], -1);
}

TEST_F(DialogResultTest, PostRecoveryCancelEndsTheSetupAndSetWorksAgain)
{
    Build(1, 1, RcvVariableProtocol);
    ui.Click(2203 + kRow);
    // Cancel on post-recovery clears the flag, so the next Set opens post-recovery again.
    Ui(view->m_pPostRecoveryDlg).Click(IDCANCEL);
    EXPECT_EQ(OpenNow(), unsigned(kNone));
    EXPECT_EQ(view->m_bAnimalSetupActive, 0);
    ui.Click(2203 + kRow);
    EXPECT_EQ(OpenNow(), unsigned(kPostRecovery));
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
}

// ---- the pump recognition and calibration chain -----------------------------------------

// Which of the three pump dialogs has a window.
enum PumpOpen : unsigned { kNoPump = 0, kRecognition = 1, kCalibration = 2, kFlux = 4 };

// Besides the chain fields, each case lists what the handler should write into a dialog it opens.
// A null presetFactor skips the factor checks, and `marker` is the recovery marker expected in the
// file.
struct PumpRowCase {
    const char* name;
    unsigned sender;
    UINT templateId;
    LPARAM result;
    unsigned alsoOpen;
    unsigned openAfter;
    int setupActive;
    bool rebuilt;
    int actualVolume;         // of Perform Pump Calibration, when it opened
    const char* presetFactor; // of Pump Recognition, when it opened
    int factorInPump;         // of Pump Recognition, when it opened
    const char* marker;       // the recovery marker afterwards
};

// The three pump dialogs use the same bit-by-position scheme: recognition is 1, calibration 2 and
// flux 4.
class PumpDialogResultTest : public DialogResultTest, public ::testing::WithParamInterface<PumpRowCase> {
protected:
    std::array<CDialog*, 3> Pumps() const
    {
        return {view->m_pPumpRecognitionDlg, view->m_pPumpCalibrationDlg, view->m_pFluxCalibrationDlg};
    }
    unsigned PumpsOpen() const
    {
        unsigned open = kNoPump;
        const auto pumps = Pumps();
        for (unsigned i = 0; i < pumps.size(); ++i)
            if (pumps[i]->GetSafeHwnd()) open |= 1u << i;
        return open;
    }
    CDialog* Pump(unsigned which) const
    {
        const auto pumps = Pumps();
        for (unsigned i = 0; i < pumps.size(); ++i)
            if (which == 1u << i) return pumps[i];
        return nullptr;
    }
    void TearDown() override
    {
        // The pump dialogs are destroyed first, then the chain's dialogs in the base teardown.
        for (CDialog* d : Pumps())
            if (d->GetSafeHwnd()) d->DestroyWindow();
        DialogResultTest::TearDown();
    }
};

TEST_P(PumpDialogResultTest, CarriesThePumpAndLeadsOn)
{
    const PumpRowCase& c = GetParam();
    Build(0, 0);
    RenameFirstAnimalInTheFile();
    // The flux calibration's row leaves the flag as it is; the others set it either way.
    view->m_bAnimalSetupActive = c.templateId == 140 ? c.setupActive : !c.setupActive;
    // Every dialog the handler opens must receive "611000001" as its preset pump id. Cancelling
    // calibration hands "1012" back to recognition as the preset factor.
    view->m_strRecoveryPumpId = "611000001";
    view->m_strRecoveryCalFactor = "1012";
    // Both are sentinels. "untouched" survives only when recognition was already open, and -1
    // shows whether calibration's actual volume was written.
    view->m_pPumpRecognitionDlg->m_strPresetCalFactor = "untouched";
    view->m_pPumpCalibrationDlg->m_nActualVolume = -1;
    for (CButton* b : {view->m_pBackButton, view->m_pNextButton, view->m_pCancelButton})
        if (b) b->EnableWindow(FALSE);
    // The flux calibration starts its drive on opening: the status probe
    // holds the port, so the drive waits for a retry that never comes here.
    view->m_bQuietComm = 1;
    ASSERT_TRUE(Pump(c.sender)->Create(view));
    if (c.alsoOpen) {
        ASSERT_TRUE(Pump(c.alsoOpen)->Create(view));
    }
    // What the flux calibration's OK measured (its window starts at 0).
    view->m_pFluxCalibrationDlg->m_nMeasuredVolume = 2500;
    // What Pump Recognition's fields and the calibration's factor hold when they end.
    view->m_pPumpRecognitionDlg->m_strPumpIdText = "611000001";
    view->m_pPumpRecognitionDlg->m_strCalFactorText = "1012";
    // The new factor is 1100 only for result 1. So the accept row expects "1100", and Cancel
    // expects the earlier "1012" with m_bFactorInPump set to 1.
    view->m_pPumpCalibrationDlg->m_nNewCalFactor = c.result == 1 ? 1100 : 0;

    EXPECT_EQ(view->SendMessage(WM_DIALOG_RESULT, c.templateId, c.result), 0);

    EXPECT_EQ(PumpsOpen(), c.openAfter);
    EXPECT_EQ(view->m_bAnimalSetupActive, c.setupActive);
    EXPECT_EQ(ui.Text(2167), c.rebuilt ? "Renamed" : "A1");
    EXPECT_EQ(view->m_strRecoveryPumpId, CString("611000001"));
    // For recognition reports, control 2160 is left disabled only by result 4, the one that opens
    // calibration.
    if (c.templateId == 142) {
        EXPECT_EQ(ui.Enabled(2160), c.result != 4);
    }
    // A calibration dialog is checked only when the handler opened it. Its actual volume is 2500
    // after flux OK and 0 after flux Cancel.
    if ((c.openAfter & kCalibration) && !(c.alsoOpen & kCalibration)) {
        EXPECT_EQ(view->m_pPumpCalibrationDlg->m_nActualVolume, c.actualVolume);
        EXPECT_EQ(view->m_pPumpCalibrationDlg->m_strPresetPumpId, CString("611000001"));
        EXPECT_EQ(view->m_pPumpCalibrationDlg->m_pOwner, view);
    }
    if (c.presetFactor) {
        EXPECT_EQ(view->m_pPumpRecognitionDlg->m_strPresetCalFactor, CString(c.presetFactor));
        if (!(c.alsoOpen & kRecognition)) {
            EXPECT_EQ(view->m_pPumpRecognitionDlg->m_bFactorInPump, c.factorInPump);
            EXPECT_EQ(view->m_pPumpRecognitionDlg->m_strPresetPumpId, CString("611000001"));
        }
    }
    if ((c.openAfter & kFlux) && !(c.alsoOpen & kFlux)) {
        EXPECT_EQ(view->m_pFluxCalibrationDlg->m_strPresetPumpId, CString("611000001"));
    }
    // The file's marker is "Validation" after calibration result 3 opens flux, "ValidNVF" after
    // any flux report, and empty otherwise.
    EXPECT_EQ(dialogsupport::LoadSystemRecord()->m_registration.m_strRecoveryMarker, CString(c.marker));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PumpDialogResultTest,
    ::testing::Values(
        PumpRowCase{"RecognitionCalibration", kRecognition, 142, 4, kNoPump, kCalibration, 1, false, 0, nullptr, 0, ""},
        PumpRowCase{"RecognitionCalibrationKeepsAnOpenOne", kRecognition, 142, 4, kCalibration, kCalibration, 1, false,
                    0, nullptr, 0, ""},
        PumpRowCase{"RecognitionEnterRebuilds", kRecognition, 142, 1, kNoPump, kNoPump, 0, true, 0, nullptr, 0, ""},
        PumpRowCase{"RecognitionCancel", kRecognition, 142, 2, kNoPump, kNoPump, 0, false, 0, nullptr, 0, ""},
        PumpRowCase{"CalibrationAcceptShowsTheNewFactor", kCalibration, 141, 1, kNoPump, kRecognition, 1, false, 0,
                    "1100", 0, ""},
        PumpRowCase{"CalibrationCancelShowsTheEarlierFactor", kCalibration, 141, 2, kNoPump, kRecognition, 1, false, 0,
                    "1012", 1, ""},
        PumpRowCase{"CalibrationKeepsAnOpenRecognition", kCalibration, 141, 1, kRecognition, kRecognition, 1, false, 0,
                    "untouched", 0, ""},
        PumpRowCase{"CalibrationStartOpensTheFlux", kCalibration, 141, 3, kNoPump, kFlux, 1, false, 0, nullptr, 0,
                    "Validation"},
        PumpRowCase{"CalibrationOther", kCalibration, 141, 5, kNoPump, kNoPump, 0, false, 0, nullptr, 0, ""},
        PumpRowCase{"FluxOkCarriesTheVolume", kFlux, 140, 1, kNoPump, kCalibration, 1, false, 2500, nullptr, 0,
                    "ValidNVF"},
        PumpRowCase{"FluxCancelGivesNoVolume", kFlux, 140, 2, kNoPump, kCalibration, 1, false, 0, nullptr, 0,
                    "ValidNVF"},
        // An open dialog is left as it is; the marker still follows the calibration.
        PumpRowCase{"CalibrationStartKeepsAnOpenFlux", kCalibration, 141, 3, kFlux, kFlux, 1, false, 0, nullptr, 0,
                    "Validation"},
        PumpRowCase{"FluxKeepsAnOpenCalibration", kFlux, 140, 1, kCalibration, kCalibration, 1, false, 0, nullptr, 0,
                    "ValidNVF"},
        PumpRowCase{"CalibrationCancelKeepsAnOpenRecognition", kCalibration, 141, 2, kRecognition, kRecognition, 1,
                    false, 0, "untouched", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the concentration calculator ----------------------------------------------------------

TEST_F(DialogResultTest, CalculatorResultFillsTheWeightAndConcentrationTexts)
{
    Build(0, 0);
    SystemRecord d = dialogsupport::LoadSystemRecord(true);
    // Unit 1 is mg/ml. With it, 25000 shows as 2.5, since 25000 / 10000 = 2.5.
    d->m_header.m_nConcentrationUnit = 1; // mg/ml
    CNUVOLEXDoc().SaveProtocolFile(*d);
    d.reset();
    // Results 1 and 2 both copy the calculator's weight and concentration into the view's texts.
    // The calculator has no window afterwards.
    for (LPARAM result : {1, 2}) {
        view->m_pConcentrationCalcDlg->m_nWeight = 275;
        view->m_pConcentrationCalcDlg->m_nConcentration = 25000; // 2.5 mg/ml
        // The texts are emptied so the checks prove the handler wrote them on each pass.
        view->m_strText3333 = "";
        view->m_strText3334 = "";
        EXPECT_EQ(view->SendMessage(WM_DIALOG_RESULT, 195, result), 0);
        EXPECT_EQ(view->m_strText3333, CString("275")) << result;
        EXPECT_EQ(view->m_strText3334, CString("2.5")) << result;
        EXPECT_EQ(view->m_pConcentrationCalcDlg->GetSafeHwnd(), nullptr);
    }
}

TEST_F(DialogResultTest, CalculatorResultShowsTheTextsAndCloseLeavesTheRemarkAlone)
{
    Build(0, 0);
    SystemRecord d = dialogsupport::LoadSystemRecord(true);
    d->m_header.m_nConcentrationUnit = 1; // mg/ml
    CNUVOLEXDoc().SaveProtocolFile(*d);
    d.reset();
    view->m_strText2540 = "kept";
    ui.SetText(2540, "kept");
    view->m_pConcentrationCalcDlg->m_nWeight = 260;
    view->m_pConcentrationCalcDlg->m_nConcentration = 11000; // 1.1 mg/ml
    ASSERT_TRUE(view->m_pConcentrationCalcDlg->Create());
    Ui calc(view->m_pConcentrationCalcDlg);
    calc.SetText(1286, "275");
    calc.SetText(1287, "2.5");
    calc.Click(IDCANCEL); // "Close": the caller's values come back, the remark stays

    EXPECT_EQ(view->m_pConcentrationCalcDlg->GetSafeHwnd(), nullptr);
    // Close puts back 260 and 1.1 (11000 / 10000), the values held before the dialog opened, not
    // the 275 and 2.5 typed into it.
    EXPECT_EQ(ui.Text(3333), "260");
    EXPECT_EQ(ui.Text(3334), "1.1");
    EXPECT_EQ(view->m_strText2540, CString("kept"));
    EXPECT_EQ(ui.Text(2540), "kept");

    ASSERT_TRUE(view->m_pConcentrationCalcDlg->Create());
    Ui again(view->m_pConcentrationCalcDlg);
    again.SetText(1286, "275");
    again.SetText(1287, "2.5");
    again.Click(1285); // "Remark"
    // Remark closes the calculator and takes the typed 275 and 2.5 into the view.
    EXPECT_EQ(view->m_pConcentrationCalcDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(ui.Text(3333), "275");
    EXPECT_EQ(ui.Text(3334), "2.5");
}

} // namespace
