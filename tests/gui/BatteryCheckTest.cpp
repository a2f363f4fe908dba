// The battery check of the current group: which animals are checked, the
// trial of a constant and of a variable protocol, what a pass keeps and a
// failure undoes, the message, and the scroll to the failing animal when the
// Animals page is left. With the default pump constants a new pump runs
// 4808 hours at 1.0 ul/hr.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup/BatteryRules.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

// The longest constant infusion at 1.0 ul/hr a new pump carries, in tenths of hours.
constexpr int kFullDuration = 48080;

CString ShortMessage(const char* id)
{
    return CString("Insufficient battery life to complete programmed protocol for <") + id +
           ">.\n\nPlease modify protocol by reducing repeat times and/or duration of the least important part of your "
           "infusion protocol.\n\nPlease consider to recommended method especially when trying to obtain maximum "
           "infusion duration.";
}

// Animal a of group 0 with a constant protocol of 1.0 ul/hr for `duration`.
void Constant(CSystemData& d, int a, int duration)
{
    CPumpSettingRecord& p = d.m_pumpSettings[a];
    p.m_nVariableFlow = 0;
    p.m_nConstFlowRate = 10;
    p.m_nConstDuration = duration;
}

// Animal a of group 0 with `steps` steps of `duration` each at the dose of
// `dose` (0.01 ug/kg/hr; 400 gives 1.0 ul/hr at 250 g).
void Variable(CSystemData& d, int a, int steps, int duration, int dose = 400)
{
    CPumpSettingRecord& p = d.m_pumpSettings[a];
    p.m_nVariableFlow = 1;
    for (int s = 0; s < steps; ++s) {
        p.m_nStepActive[s] = 1;
        p.m_nStepFlowRate[s] = 10;
        p.m_nStepDuration[s] = duration;
        d.m_animals[a].m_nStepDose[s] = dose;
        d.m_animals[a].m_nWeight[s] = 250;
    }
}

class BatteryCheckTest : public MainViewTest {
protected:
    // One group of `animals` animals of 250 g ("A1"...), entered as doses,
    // each a short constant protocol and ready for its download, group 0's current animal the last;
    // changed by `edit`. The baseline is taken: no animal counts as changed.
    void Store(int animals, const Edit& edit = {})
    {
        auto d = studyrecords::NewStudy(1, animals);
        d->m_groups[0].m_strGroupId = "G1";
        d->m_groups[0].m_nCurrentAnimal = animals - 1;
        // The group's dose gives 1.0 ul/hr at 250 g; the animals are ready
        // for their download, so that the Animals page may be left.
        d->m_groups[0].m_nGroupDose = 400;
        for (int a = 0; a < animals; ++a) {
            d->m_animals[a].m_strAnimalId.Format("A%d", a + 1);
            d->m_animals[a].m_nWeight[0] = 250;
            d->m_animals[a].m_nSetupState = 3;
            Constant(*d, a, 10);
        }
        studyrecords::Store(*d, edit);
        view->SnapshotGroupValues();
    }

    // Animal a's weight counts as changed since the last check.
    void Changed(int a) { view->m_nBatteryBaseline[a] = 240; }

    std::vector<uint8_t> ProtocolBytes() const { return folder.Get("protocol.nvf"); }

    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

// ---- which animals are checked ------------------------------------------------------------

TEST_F(BatteryCheckTest, OnlyAnimalsWhoseWeightChangedAreCheckedAndOnlyWhenEnteredAsDoses)
{
    Store(3, [](CSystemData& d) { Constant(d, 1, kFullDuration + 10); });
    std::vector<uint8_t> before = ProtocolBytes();
    // Animal 1 would fail, but its weight is as last checked.
    EXPECT_EQ(view->CheckBatteryForGroup(), 3);
    EXPECT_TRUE(ProtocolBytes() == before);

    // Entered as flow rates, nothing depends on the weight.
    Store(3, [](CSystemData& d) {
        Constant(d, 1, kFullDuration + 10);
        d.m_header.m_nGroupEntryMode = 1;
    });
    Changed(1);
    before = ProtocolBytes();
    EXPECT_EQ(view->CheckBatteryForGroup(), 3);
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
    EXPECT_EQ(view->m_nBatteryBaseline[1], 240);
    EXPECT_TRUE(ProtocolBytes() == before);
}

// ---- the trial of one animal --------------------------------------------------------------

struct TrialCase {
    const char* name;
    Edit protocol; // of animal 1
    bool sufficient;
};

class BatteryTrialTest : public BatteryCheckTest, public ::testing::WithParamInterface<TrialCase> {};

TEST_P(BatteryTrialTest, APassKeepsTheRecalculatedProtocolAndAFailureUndoesItByteForByte)
{
    const TrialCase& c = GetParam();
    Store(3, [&c](CSystemData& d) {
        c.protocol(d);
        d.m_animals[1].m_strAnimalId = "R%s%d"; // shown as typed
    });
    Changed(1);
    const std::vector<uint8_t> before = ProtocolBytes();
    if (!c.sufficient) ExpectMessageBox(0, IDOK, ShortMessage("R%s%d").GetString());

    EXPECT_EQ(view->CheckBatteryForGroup(), c.sufficient ? 3 : 1);

    const Record d = Stored();
    EXPECT_EQ(d->m_groups[0].m_nCurrentAnimal, 2);
    EXPECT_FALSE(folder.Has("protocol.$pf"));
    if (c.sufficient) {
        EXPECT_EQ(view->m_nBatteryBaseline[1], 250);
        // The recalculated limits stay with the animal.
        EXPECT_EQ(d->m_pumpSettings[1].m_nConstMaxFlowRate, 17);
        // Checked once, not again.
        EXPECT_EQ(view->CheckBatteryForGroup(), 3);
    } else {
        EXPECT_EQ(view->m_nBatteryBaseline[1], 240);
        EXPECT_TRUE(ProtocolBytes() == before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, BatteryTrialTest,
    ::testing::Values(
        TrialCase{"ConstantShort", [](CSystemData& d) { Constant(d, 1, 10); }, true},
        TrialCase{"ConstantUpToTheBattery", [](CSystemData& d) { Constant(d, 1, kFullDuration); }, true},
        TrialCase{"ConstantBeyondTheBattery", [](CSystemData& d) { Constant(d, 1, kFullDuration + 10); }, false},
        TrialCase{"VariableShort", [](CSystemData& d) { Variable(d, 1, 3, 10); }, true},
        TrialCase{"VariableTwiceTheBattery", [](CSystemData& d) { Variable(d, 1, 2, kFullDuration); }, false},
        TrialCase{"VariableWithoutSteps",
                  [](CSystemData& d) {
                      Variable(d, 1, 2, kFullDuration);
                      d.m_pumpSettings[1].m_nStepActive[0] = 0;
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatteryCheckTest, AnimalsPassedBeforeAFailureKeepTheirNormalisedStepsAndBaseline)
{
    // Animal 0: one step worth 0.3 ul/hr, brought to 0.2 ul/hr; animal 1
    // fails; animal 2 is not reached.
    Store(3, [](CSystemData& d) {
        Variable(d, 0, 1, 10, 120);
        d.m_pumpSettings[0].m_nStepFlowRate[0] = 3;
        Constant(d, 1, kFullDuration + 10);
        Constant(d, 2, kFullDuration + 10);
    });
    for (int a = 0; a < 3; ++a)
        Changed(a);
    ExpectMessageBox(0, IDOK, ShortMessage("A2").GetString());
    EXPECT_EQ(view->CheckBatteryForGroup(), 1);
    const Record d = Stored();
    EXPECT_EQ(d->m_animals[0].m_nStepDose[0], 80);
    EXPECT_EQ(d->m_pumpSettings[0].m_nStepFlowRate[0], 2);
    EXPECT_EQ(d->m_pumpSettings[1].m_nConstDuration, kFullDuration + 10);
    EXPECT_EQ(d->m_groups[0].m_nCurrentAnimal, 2);
    EXPECT_EQ(view->m_nBatteryBaseline[0], 250);
    EXPECT_EQ(view->m_nBatteryBaseline[1], 240);
    EXPECT_EQ(view->m_nBatteryBaseline[2], 240);
}

TEST_F(BatteryCheckTest, TheTrialOfOneAnimalSavesOnlyWhatPassed)
{
    Store(3, [](CSystemData& d) {
        Variable(d, 0, 2, kFullDuration);
        Variable(d, 1, 1, 10, 280); // worth 0.7 ul/hr: 0.5 ul/hr
    });
    const std::vector<uint8_t> before = ProtocolBytes();
    EXPECT_EQ(view->CheckBatteryProgramMode(0), 0);
    EXPECT_TRUE(ProtocolBytes() == before);
    EXPECT_EQ(view->CheckBatteryProgramMode(1), 1);
    const Record d = Stored();
    EXPECT_EQ(d->m_animals[1].m_nStepDose[0], 200);
    EXPECT_EQ(d->m_pumpSettings[1].m_nStepFlowRate[0], 5);
    // The working record holds the protocol of the animal that passed.
    EXPECT_EQ(d->m_working.m_nStepFlowRate[0], 5);
    EXPECT_EQ(d->m_groups[0].m_nCurrentAnimal, 2);
    EXPECT_EQ(view->CheckBatterySimpleMode(2), 1);
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
}

TEST_F(BatteryCheckTest, TheEstimateIsTheDurationLeftForTheLastStep)
{
    // 100 hours at 1.0 ul/hr used of 4808.
    Store(3, [](CSystemData& d) { Variable(d, 2, 1, 1000); });
    EXPECT_EQ(view->EstimateProgramBattery(), 47080);
    // Without a step in use there is nothing to estimate.
    Store(3, [](CSystemData& d) {
        Variable(d, 2, 1, 1000);
        d.m_pumpSettings[2].m_nStepActive[0] = 0;
    });
    EXPECT_EQ(view->EstimateProgramBattery(), 0);
}

// ---- leaving the Animals page with a failing animal ---------------------------------------

struct ScrollCase {
    const char* name;
    int top;     // the first row shown
    int failing; // the animal that fails
    int newTop;
};

class BatteryScrollTest : public BatteryCheckTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(BatteryScrollTest, TheGridShowsTheFailingAnimalWithItsWeightFocused)
{
    const ScrollCase& c = GetParam();
    Store(30, [&c](CSystemData& d) {
        d.m_groups[0].m_nAnimalTopRow = c.top;
        Constant(d, c.failing, kFullDuration + 10);
    });
    view->HideStartPage();
    view->BuildAnimalsPage();
    Changed(c.failing);
    for (UINT button : {2161u, 2160u}) {
        CString id;
        id.Format("A%d", c.failing + 1);
        ExpectMessageBox(0, IDOK, ShortMessage(id.GetString()).GetString());
        ui.Click(button);
        EXPECT_EQ(view->m_nCurrentPage, 3) << button;
        EXPECT_EQ(Stored()->m_groups[0].m_nAnimalTopRow, c.newTop) << button;
        EXPECT_EQ(ui.Focused(), static_cast<UINT>(2179 + c.failing - c.newTop)) << button;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, BatteryScrollTest,
                         ::testing::Values(ScrollCase{"Inside", 0, 5, 0}, ScrollCase{"Above", 10, 3, 3},
                                           ScrollCase{"Below", 0, 15, 15}, ScrollCase{"NearTheEnd", 0, 25, 18},
                                           ScrollCase{"LastRowShown", 18, 29, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatteryCheckTest, SavingFromTheAnimalsPageStopsAtAFailingAnimal)
{
    const std::string path = folder.Root() + "/study.nvf";
    Store(30, [&path](CSystemData& d) {
        d.m_registration.m_strCurrentFile = path.c_str();
        Constant(d, 20, kFullDuration + 10);
    });
    view->HideStartPage();
    view->BuildAnimalsPage();
    Changed(20);
    ExpectMessageBox(0, IDOK, ShortMessage("A21").GetString());
    view->OnFileSave();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Stored()->m_groups[0].m_nAnimalTopRow, 18);
    EXPECT_EQ(ui.Focused(), 2179u + 2);
}

// ---- the rules on plain values ------------------------------------------------------------

struct SnapCase {
    const char* name;
    std::uint32_t concentration;
    std::uint32_t weight;
    std::uint32_t dose;
    std::uint32_t expectedDose;
    std::uint32_t expectedRate;
};

class StepDoseSnapTest : public ::testing::TestWithParam<SnapCase> {};

// Lowest continuous rate 1.0 ul/hr, highest 17.0 ul/hr, heaviest animal 300 g.
// At 1000 ug/ml and 250 g: 0.2 ul/hr = 0.80, 0.5 ul/hr = 2.00, 1.0 ul/hr =
// 4.00 ug/kg/hr; the highest dose shown is 56.67 ug/kg/hr.
TEST_P(StepDoseSnapTest, ADoseIsBroughtIntoThePumpsRange)
{
    const SnapCase& c = GetParam();
    const battery::StepDoseRange range{10, 170, c.concentration, 300, 0};
    const varflow::DoseAndRate step = battery::NormalisedStepDose(c.dose, c.weight, range);
    EXPECT_EQ(step.dose, c.expectedDose);
    EXPECT_EQ(step.rate, c.expectedRate);
}

INSTANTIATE_TEST_SUITE_P(Doses, StepDoseSnapTest,
                         ::testing::Values(SnapCase{"Nothing", 10000, 250, 0, 0, 0},
                                           SnapCase{"WorthPoint3", 10000, 250, 120, 80, 2},
                                           SnapCase{"ExactlyPoint2", 10000, 250, 80, 80, 2},
                                           SnapCase{"ExactlyPoint5", 10000, 250, 200, 200, 5},
                                           SnapCase{"WorthPoint7", 10000, 250, 280, 200, 5},
                                           SnapCase{"ExactlyTheLowestRate", 10000, 250, 400, 400, 10},
                                           SnapCase{"AboveTheHighestDose", 10000, 250, 99999, 5667, 142},
                                           // Heavier than the estimated heaviest: the pump's rate at most.
                                           SnapCase{"HeavierAnimal", 10000, 400, 99999, 4250, 170},
                                           // 0.57 ug/kg/hr shown for 0.5667: its rate would be 17.1 ul/hr.
                                           SnapCase{"RoundedHighestDose", 100, 300, 99999, 57, 170}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatteryRulesTest, TheMessageTakesTheIdAsTyped)
{
    EXPECT_EQ(battery::InsufficientBatteryMessage("%s%n"), ShortMessage("%s%n"));
}

} // namespace
