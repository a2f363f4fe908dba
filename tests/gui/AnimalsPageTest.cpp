// The "Animals" page: the two layouts and how each row shows its animal's
// set-up state, saving and checking the page, the ID and weight fields,
// "Set" and "Detect", and the group selector of pages 3 to 6.
#include <functional>
#include <string>

#include <QColor>
#include <QImage>

#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "resources/MessageIds.h"
#include "setup/BatteryRules.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

// A pixel as "r,g,b", so that a mismatch reads well.
std::string Rgb(int r, int g, int b)
{
    // Joins the three channels with commas, so 255, 0, 0 becomes "255,0,0", the form in which the
    // state and alarm colour expectations are written.
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

// Reads one pixel of a grabbed page image and returns it in the same "r,g,b" form, so a colour
// check compares two strings and a mismatch prints both readably.
std::string At(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return Rgb(c.red(), c.green(), c.blue());
}

// Tests build the Animals page themselves through Build, or through Store and a page builder when
// another page is under test; the time-zone and clock members keep the shown dates the same on any
// host.
class AnimalsPageTest : public MainViewTest {
protected:
    AnimalsPageTest() : MainViewTest(StartPage::Left) {}

    // `groups` groups ("G1"...) of `animals` animals ("A<g>-<a>", 250 g),
    // entered as doses of 4.00 ug/kg/hr (1.0 ul/hr at 250 g), changed by `edit`.
    static void Store(int groups, int animals, const Edit& edit = {})
    {
        // Creates the study; NamedGroups with 400 gives the groups the 4.00 ug/kg/hr dose of the
        // comment above, and Store applies `edit` before saving, so each test changes only what it
        // names.
        auto d = studyrecords::NewStudy(groups, animals);
        studyrecords::NamedGroups(*d, 400);
        studyrecords::Store(*d, edit);
    }

    // Stores first and builds second, so the page reads the edited record; the group values are
    // snapshotted only after building, as the selector test also does before it switches groups.
    void Build(int groups, int animals, const Edit& edit = {})
    {
        Store(groups, animals, edit);
        view->BuildAnimalsPage();
        view->SnapshotGroupValues();
    }

    // Both members are built with the fixture and released after the test, so refill times and
    // empty moments come out the same whatever the host's zone and clock.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

// Sets the set-up state of animals 0 to animals - 1 of `group`, using AnimalIndex to address the
// flat per-animal array group by group.
void AllInState(CSystemData& d, int group, int animals, int state)
{
    for (int a = 0; a < animals; ++a)
        d.m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState = state;
}

// ---- the set-up state of a row --------------------------------------------------------------

struct StateCase {
    // The state written into row 1's animal; `filled` is its text right after building, `painted`
    // its text after a grab, `locked` whether that row's edit fields are off.
    int state;
    const char* filled;
    const char* painted;
    const char* colour; // of the state cell
    bool locked;
};

class AnimalStateTest : public AnimalsPageTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(AnimalStateTest, EachRowShowsItsAnimalsStateAndIsLockedOnceDownloaded)
{
    const StateCase& c = GetParam();
    // Row 1 holds the animal; another one keeps the set-up layout.
    Build(2, 3, [&c](CSystemData& d) { d.m_animals[1].m_nSetupState = c.state; });
    // Only animal 1 changes state and the others keep theirs, so the page never counts as all
    // downloaded, even for state 7.
    EXPECT_EQ(view->m_bAllDownloaded, 0);
    EXPECT_EQ(ui.Text(2287 + 1), c.filled);
    EXPECT_EQ(view->m_nAnimalRowState[1], c.state);

    // The grab must come before the second text check: state 5 reads "Initial" after building and
    // "Mode Set" only once the page has painted.
    const QImage shot = ui.Grab(); // painted
    EXPECT_EQ(ui.Text(2287 + 1), c.painted);
    EXPECT_EQ(At(shot, 837, 270 + 24 + 2), c.colour);

    // For states 4 to 7 the five per-row controls are disabled, "E" (3140) turns on and "C" (3160)
    // turns off; for states 0 to 3 it is the reverse.
    for (UINT id : {2167u, 2179u, 2191u, 2203u, 2239u})
        EXPECT_EQ(ui.Enabled(id + 1), !c.locked) << id;
    EXPECT_EQ(ui.Enabled(3140 + 1), c.locked);
    EXPECT_EQ(ui.Enabled(3160 + 1), !c.locked);
}

// States 0, 2, 4 and 6 show "Initial" on white; only 1, 3 and 7 have their own text and colour,
// and every state from 4 up locks the row.
INSTANTIATE_TEST_SUITE_P(States, AnimalStateTest,
                         ::testing::Values(StateCase{0, "Initial", "Initial", "255,255,255", false},
                                           StateCase{1, "Mode Set", "Mode Set", "0,255,255", false},
                                           StateCase{2, "Initial", "Initial", "255,255,255", false},
                                           StateCase{3, "Recognized", "Recognized", "0,0,255", false},
                                           StateCase{4, "Initial", "Initial", "255,255,255", true},
                                           StateCase{5, "Initial", "Mode Set", "255,255,255", true},
                                           StateCase{6, "Initial", "Initial", "255,255,255", true},
                                           StateCase{7, "Download", "Download", "0,255,0", true}),
                         [](const auto& info) { return "State" + std::to_string(info.param.state); });

// ---- building ---------------------------------------------------------------------------------

TEST_F(AnimalsPageTest, ASmallGroupShowsItsRowsOnlyAndNoScrollBar)
{
    // Group 1 of three is current with five animals; its third animal gets sex 2 and calibration
    // factor 1012, so row 2 can show both.
    Build(3, 5, [](CSystemData& d) {
        d.m_header.m_nCurrentGroup = 1;
        d.m_animals[CSystemData::AnimalIndex(1, 2)].m_nSex = 2;
        d.m_pumpSettings[CSystemData::AnimalIndex(1, 2)].m_nCalibrationFactor = 1012;
    });
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(view->m_bBuildingPage, 0);
    // Of the twelve grid rows only the first five (r < 5) have visible fields and existing
    // buttons; the 2440 column stays hidden in each row, no animal being downloaded.
    for (int r = 0; r < 12; ++r) {
        const bool shown = r < 5;
        for (UINT first : {2167u, 2179u, 2191u, 2215u, 2227u, 2251u, 2263u, 2287u})
            EXPECT_EQ(ui.Visible(first + r), shown) << first + r;
        for (UINT button : {3140u, 3160u, 2203u, 2239u, 2630u})
            EXPECT_EQ(ui.Exists(button + r), shown) << button + r;
        EXPECT_FALSE(ui.Visible(2440 + r));
    }
    // Five animals fit in twelve rows, so the scroll bar is not created at all.
    EXPECT_FALSE(ui.Exists(3181));
    EXPECT_EQ(ui.Text(2630 + 4), "5");
    EXPECT_EQ(ui.Text(2167 + 2), "A2-3");
    EXPECT_EQ(ui.Text(2179 + 2), "250");
    EXPECT_EQ(ui.Text(2263 + 2), "1012");
    // Row 2's sex list shows selection 2, the stored value; the group selector holds the three
    // groups with group 1 selected.
    EXPECT_EQ(view->m_nSel2191[2], 2);
    EXPECT_EQ(view->m_pCombo2191[0]->GetCount(), 3);
    EXPECT_EQ(view->m_pCombo2163->GetCount(), 3);
    EXPECT_EQ(view->m_nSel2163, 1);
    EXPECT_EQ(ui.Text(2706), "5");
    EXPECT_EQ(ui.Text(2709), "Instant");
    EXPECT_EQ(ui.Text(2708), "Constant");
    EXPECT_EQ(ui.Text(2642), "All pump settings made in the \"Animal\" screen will not be resident in the pump until "
                             "downloaded from the \"Pump\" screen.");
    // The group's first animal has none to be copied from.
    EXPECT_FALSE(ui.Enabled(3160));
    // Row 1 can copy from the animal above it, while row 0, the group's first animal, cannot; "E"
    // stays off on row 0 since state 0 does not lock it.
    EXPECT_TRUE(ui.Enabled(3160 + 1));
    EXPECT_FALSE(ui.Enabled(3140));
}

TEST_F(AnimalsPageTest, ABigGroupScrolledShowsInEachRowTheCellsOfItsOwnAnimal)
{
    // Thirty downloaded animals in one group; the stored top row of 40 lies past the last full
    // window and has to be held down.
    Build(1, 30, [](CSystemData& d) {
        AllInState(d, 0, 30, 7);
        d.m_groups[0].m_nAnimalTopRow = 40; // beyond the last full window
        for (int a = 0; a < 30; ++a) {
            d.m_pumpSettings[a].m_nConstFlowRate = 10 + a;
            d.m_pumpSettings[a].m_nCurrentVolume = 80000;
            d.m_animals[a].m_nAlarmSetting = a == 20 ? 900 : 50;
        }
    });
    EXPECT_EQ(view->m_bAllDownloaded, 1);
    ASSERT_TRUE(ui.Exists(3181));
    // With 30 animals and 12 rows the highest top row is 30 - 12 = 18, so 40 is held to 18 and
    // grid row r shows animal 18 + r.
    EXPECT_EQ(view->m_pScrollBar3181->GetScrollPos(), 18);
    CRect bar;
    view->m_pScrollBar3181->GetWindowRect(&bar);
    // 264 pixels is twelve rows at the 22-pixel pitch that the alarm pixel checks below also use.
    EXPECT_EQ(bar.Height(), 264);
    for (int r = 0; r < 12; ++r) {
        const int a = 18 + r;
        EXPECT_EQ(ui.Text(2630 + r), CString(std::to_string(a + 1)));
        EXPECT_EQ(ui.Text(2167 + r), CString(("A1-" + std::to_string(a + 1)).c_str()));
        CString rate;
        // Rates are stored in tenths: animal 18 has 28 and shows "2.8", animal 29 has 39 and shows
        // "3.9".
        rate.Format("%.1f", (10 + a) / 10.0);
        EXPECT_EQ(ui.Text(2488 + r), rate) << r;
        EXPECT_EQ(ui.Text(2512 + r), "100.00(ul)");
        // Only animal 20 has alarm setting 900; with top row 18 it sits in grid row 2, so only
        // m_bAnimalRowAlarm[2] is set.
        EXPECT_EQ(view->m_bAnimalRowAlarm[r], a == 20 ? 1 : 0) << r;
        EXPECT_TRUE(ui.Visible(2440 + r));
        EXPECT_FALSE(ui.Exists(2203 + r));
        // Locked: only "E" is on.
        EXPECT_FALSE(ui.Enabled(2167 + r));
        EXPECT_TRUE(ui.Enabled(3140 + r));
    }
    // Called here with animal indices rather than rows: 20 is the alarmed animal, 21 its
    // neighbour.
    EXPECT_EQ(view->IsAnimalRowAlarmed(20), 1);
    EXPECT_EQ(view->IsAnimalRowAlarmed(21), 0);
    const QImage shot = ui.Grab();
    // At x 880 row 2 (animal 20) is painted red and row 3 white, each sampled at y = 300 + 22 *
    // row + 5.
    EXPECT_EQ(At(shot, 880, 300 + 22 * 2 + 5), Rgb(255, 0, 0));
    EXPECT_EQ(At(shot, 880, 300 + 22 * 3 + 5), Rgb(255, 255, 255));
}

struct RefillCase {
    const char* name;
    int infusionMode; // 1 RCV
    int flowMode;     // 1 Variable
};

class AnimalsRefillTest : public AnimalsPageTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(AnimalsRefillTest, ADownloadedGroupShowsItsRefills)
{
    const RefillCase& c = GetParam();
    // Every case writes the refill moment and volume into animal 1; whether they show depends only
    // on the group's infusion mode.
    const PackedDateTime when = CSystemData::ParseDateTime("13/05/08 10:30");
    Build(1, 3, [&](CSystemData& d) {
        AllInState(d, 0, 3, 7);
        d.m_groups[0].m_nInfusionMode = c.infusionMode;
        d.m_groups[0].m_nFlowRateMode = c.flowMode;
        d.m_animals[1].m_nRefillDateTime = when;
        d.m_animals[1].m_nRefillExtraVolume = 35;
        d.m_pumpSettings[1].m_nConstFlowRate = 12;
        d.m_pumpSettings[1].m_nStepFlowRate[0] = 34;
        d.m_pumpSettings[1].m_nCurrentVolume = 95000; // fuller than a reservoir
    });
    const bool rcv = c.infusionMode == 1;
    // An RCV group shows the stored refill time and its 35 ul; any other group shows "No Data" and
    // disables both that field and the 2612 control.
    EXPECT_EQ(ui.Text(2440 + 1), rcv ? "13/05/08 10:30" : "No Data");
    EXPECT_EQ(ui.Text(2452 + 1), rcv ? "35(ul)" : "No Data");
    EXPECT_EQ(ui.Enabled(2440 + 1), rcv);
    EXPECT_EQ(ui.Enabled(2612), rcv);
    // A Variable group shows the first step rate (34 tenths, "3.4"), a constant one the constant
    // rate (12 tenths, "1.2").
    EXPECT_EQ(ui.Text(2488 + 1), c.flowMode == 1 ? "3.4" : "1.2");
    EXPECT_EQ(ui.Text(2512 + 1), "0.00(ul)");
    EXPECT_EQ(ui.Text(2500 + 1), "");
    EXPECT_EQ(ui.Text(2801), "ALM");
}

// The scheduled refill of a downloaded animal: when its reservoir runs
// empty, 200 ul at 10.0 ul/hr into a protocol of 500 ul over 50 hours.
TEST_F(AnimalsPageTest, ADownloadedGroupShowsWhenEachReservoirRunsEmpty)
{
    const PackedDateTime start = CSystemData::ParseDateTime("13/05/08 00:00");
    Build(1, 3, [&](CSystemData& d) {
        AllInState(d, 0, 3, 7);
        CPumpSettingRecord& pump = d.m_pumpSettings[1];
        pump.m_nStartDateTime = start;
        pump.m_nConstFlowRate = 100;
        pump.m_nConstDuration = 500;
        pump.m_nConstVolume = 50000;
        pump.m_nInitialVolume = 200;
    });
    // The moment is read back from the page's own text, so a blank or unreadable text parses to 0
    // and stops the test with that text printed.
    const PackedDateTime empty = CSystemData::ParseDateTime(ui.Text(2500 + 1));
    ASSERT_NE(empty, 0u) << ui.Text(2500 + 1);
    // 200 ul at 10.0 ul/hr lasts 200 / 10 = 20 hours after the start; the accepted window of 18 to
    // 21 hours leaves room around that figure.
    const std::int64_t hours =
        (CSystemData::LocalSecondsOfPacked(empty) - CSystemData::LocalSecondsOfPacked(start)) / 3600;
    EXPECT_GE(hours, 18);
    EXPECT_LE(hours, 21);
    EXPECT_EQ(ui.Text(2500 + 0), ""); // no start: no moment
}

INSTANTIATE_TEST_SUITE_P(Groups, AnimalsRefillTest,
                         ::testing::Values(RefillCase{"RcvConstant", 1, 0}, RefillCase{"InstantVariable", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimalsPageTest, ACurrentGroupOrFirstRowOutOfRangeInTheFileIsHeldInRange)
{
    // Current group 77 and a top row of -5 are both out of range; the page is expected to show
    // group 49 from its first row, "Last" marking that group's first animal.
    Build(2, 20, [](CSystemData& d) {
        d.m_header.m_nCurrentGroup = 77;
        d.m_groups[49].m_nAnimalTopRow = -5;
        d.m_animals[CSystemData::AnimalIndex(49, 0)].m_strAnimalId = "Last";
    });
    EXPECT_EQ(ui.Text(2167), "Last");
    // The negative top row is held to 0.
    EXPECT_EQ(view->m_pScrollBar3181->GetScrollPos(), 0);
}

// ---- saving and the page check --------------------------------------------------------------

struct WeightCase {
    const char* typed;
    int stored;
};

class AnimalWeightTest : public AnimalsPageTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(AnimalWeightTest, AWeightIsHeldToTheStudysRangeWhenLeftAndSaved)
{
    const WeightCase& c = GetParam();
    Build(1, 3);
    // Leaving the field corrects only its text: "0" becomes 200, "450" becomes 300, "250g" keeps
    // its digits as 250, "220" stays.
    ui.Type(2179 + 1, c.typed);
    ui.Focus(2167 + 2);
    EXPECT_EQ(ui.Text(2179 + 1), CString(std::to_string(c.stored)));
    EXPECT_EQ(Stored()->m_animals[1].m_nWeight[0], 250); // leaving stores nothing

    // The typed text is set again because the focus change already rewrote it, so the save has to
    // clamp on its own.
    ui.SetText(2179 + 1, c.typed);
    view->SaveAnimalsPage();
    const Record s = Stored();
    for (int w : s->m_animals[1].m_nWeight)
        EXPECT_EQ(w, c.stored);
    // The group's dose at the stored weight.
    EXPECT_EQ(s->m_animals[1].m_nDose, 400);
    // The dose stays at the group's 400 and the constant flow is recomputed from it at the clamped
    // weight, unit 0 and concentration 10000; the first step takes that same rate.
    EXPECT_EQ(s->m_pumpSettings[1].m_nConstFlowRate, CSystemData::DoseToFlow(400, 0, 10000, c.stored));
    EXPECT_EQ(s->m_pumpSettings[1].m_nStepFlowRate[0], s->m_pumpSettings[1].m_nConstFlowRate);
}

INSTANTIATE_TEST_SUITE_P(Weights, AnimalWeightTest,
                         ::testing::Values(WeightCase{"0", 200}, WeightCase{"450", 300}, WeightCase{"250g", 250},
                                           WeightCase{"220", 220}),
                         [](const auto& info) { return "Typed" + std::to_string(info.index); });

TEST_F(AnimalsPageTest, SavingStoresIdSexAndTheFlowOfAFlowEnteredStudy)
{
    // Group entry mode 1 enters the group by flow: the group flow 15 becomes each animal's
    // constant flow and the dose is derived back from it.
    Build(1, 3, [](CSystemData& d) {
        d.m_header.m_nGroupEntryMode = 1;
        d.m_groups[0].m_nGroupFlowRate = 15;
        d.m_pumpSettings[2].m_nStepDuration[0] = 10;
        d.m_pumpSettings[2].m_nStepFlowRate[0] = 99;
    });
    ui.SetText(2167 + 2, "Rat-7");
    // Selection 1 of row 2's sex list is stored as sex 1.
    view->m_pCombo2191[2]->SetCurSel(1);
    view->SaveAnimalsPage();
    const Record s = Stored();
    EXPECT_EQ(s->m_animals[2].m_strAnimalId, "Rat-7");
    EXPECT_EQ(s->m_animals[2].m_nSex, 1);
    EXPECT_EQ(s->m_pumpSettings[2].m_nConstFlowRate, 15);
    EXPECT_EQ(s->m_animals[2].m_nDose, CSystemData::FlowToDose(15, 0, 10000, 250));
    EXPECT_EQ(s->m_pumpSettings[2].m_nStepFlowRate[0], 99); // a first step planned keeps its rate
    // Animal 1 has no planned first step, so that step takes the group flow of 15.
    EXPECT_EQ(s->m_pumpSettings[1].m_nStepFlowRate[0], 15);
}

struct CheckCase {
    const char* name;
    Edit edit;
    int result;
    UINT focus; // 0: the focus stays
    const char* message;
};

class AnimalsCheckTest : public AnimalsPageTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(AnimalsCheckTest, FindsAMissingFieldOrNoAnimalReady)
{
    const CheckCase& c = GetParam();
    // Twenty animals on a 12-row grid, so animal 15 lies below the visible rows; the focus starts
    // on the group selector so that any move of it shows.
    Build(1, 20, c.edit);
    ui.Focus(2163);
    if (c.message) ExpectMessageBox(0, IDOK, c.message);
    // The expected box is registered before the check, so it is answered with IDOK when it
    // appears.
    EXPECT_EQ(view->CheckAnimalsPage(), c.result);
    EXPECT_EQ(ui.Focused(), c.focus ? c.focus : 2163);
}

// The box text for an empty ID, shown both by the page check and when an ID field is left empty.
const char kTooFew[] = "There are too few characters. The number of the minimum characters is 1 characters.";

// Results: 0 when some animal is recognized or all are downloaded; 1 when none is ready or a
// weight is zero; 2, with the too-few-characters box, when an ID is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimalsCheckTest,
    ::testing::Values(CheckCase{"OneReady", [](CSystemData& d) { d.m_animals[4].m_nSetupState = 3; }, 0, 0, nullptr},
                      CheckCase{"AllDownloaded", [](CSystemData& d) { AllInState(d, 0, 20, 7); }, 0, 0, nullptr},
                      CheckCase{"FilledButNoneReady", [](CSystemData& d) { AllInState(d, 0, 20, 1); }, 1, 0, nullptr},
                      CheckCase{"NoWeight",
                                [](CSystemData& d) {
                                    d.m_animals[4].m_nSetupState = 3;
                                    d.m_animals[2].m_nWeight[0] = 0;
                                },
                                1, 2179 + 2, nullptr},
                      CheckCase{"NoWeightOffScreen",
                                [](CSystemData& d) {
                                    // A zero weight on an animal outside the visible rows still
                                    // fails with 1, but the focus stays put since no row shows
                                    // that animal's field.
                                    d.m_animals[4].m_nSetupState = 3;
                                    d.m_animals[15].m_nWeight[0] = 0;
                                },
                                1, 0, nullptr},
                      CheckCase{"NoId",
                                [](CSystemData& d) {
                                    d.m_animals[4].m_nSetupState = 3;
                                    // An empty ID on row 3 fails with 2 and moves the focus to
                                    // that row's ID field.
                                    d.m_animals[3].m_strAnimalId = "";
                                },
                                2, 2167 + 3, kTooFew}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the ID field ---------------------------------------------------------------------------

struct IdCase {
    const char* name;
    const char* typed;
    UINT leaveTo;
    unsigned messageId;
    const char* message;
    UINT focusAfter;
};

class AnimalIdTest : public AnimalsPageTest, public ::testing::WithParamInterface<IdCase> {};

// Group 1 (current) of 20 animals; group 0 holds "A1-5", the current group
// "A2-15" off screen.
TEST_P(AnimalIdTest, ALeftIdIsCheckedForItsLengthAndAgainstEveryAnimalOfTheStudy)
{
    const IdCase& c = GetParam();
    // Group 1 is current, so row 1 holds "A2-2" and typing "A2-3" collides with row 2 of the same
    // grid.
    Build(2, 20, [](CSystemData& d) { d.m_header.m_nCurrentGroup = 1; });
    ui.Focus(2167 + 1);
    ui.SetText(2167 + 1, c.typed);
    if (c.messageId || c.message) ExpectMessageBox(c.messageId, IDOK, c.message);
    ui.Focus(c.leaveTo);
    // A duplicate sends the focus back to row 1's ID field; otherwise it reaches the control it
    // was sent to.
    EXPECT_EQ(ui.Focused(), c.focusAfter);
    EXPECT_EQ(ui.Text(2167 + 1), c.typed); // the text is kept
    EXPECT_EQ(view->m_bInFieldCheck, 0);
    EXPECT_EQ(view->m_bInDuplicateCheck, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimalIdTest,
    ::testing::Values(IdCase{"Unique", "New", 2263, 0, nullptr, 2263}, IdCase{"Emptied", "", 2263, 0, kTooFew, 2263},
                      IdCase{"EmptiedTowardsCancel", "", 2162, 0, nullptr, 2162},
                      IdCase{"SameAsAnotherRow", "A2-3", 2263, msg::kSameAnimalId, nullptr, 2167 + 1},
                      IdCase{"SameAsAnotherGroupsAnimal", "A1-5", 2263, msg::kSameAnimalId, nullptr, 2167 + 1},
                      IdCase{"SameAsAnAnimalOffScreen", "A2-15", 2263, msg::kSameAnimalId, nullptr, 2167 + 1},
                      IdCase{"SameTowardsTheRowsCopy", "A2-3", 3160 + 1, 0, nullptr, 3160 + 1},
                      IdCase{"CaseDiffers", "a2-3", 2263, 0, nullptr, 2263}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "Set" and "Detect" ----------------------------------------------------------------------

struct SetupCase {
    const char* name;
    UINT button; // of row 1
    bool busy;
    const char* id;
    const char* weight;
    unsigned message; // 0: the set-up opens
};

class AnimalSetupTest : public AnimalsPageTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(AnimalSetupTest, SetAndDetectRefuseAnAnimalNotReadyForIt)
{
    const SetupCase& c = GetParam();
    Build(2, 3);
    // Setting the flag directly stands in for another animal's set-up window being open.
    view->m_bAnimalSetupActive = c.busy;
    ui.SetText(2167 + 1, c.id);
    ui.SetText(2179 + 1, c.weight);
    if (c.message) ExpectMessageBox(c.message, IDOK);
    // The click saves the page first, so the typed ID reaches the record even when the click is
    // refused.
    ui.Click(c.button + 1);
    EXPECT_EQ(view->m_bModified, 1);
    EXPECT_EQ(Stored()->m_animals[1].m_strAnimalId, CString(c.id)); // the page was saved
    // Set (2203) opens the instant-mode dialog and Detect (2239) the recognition dialog, only when
    // no message is expected; only then does row 1's animal become the group's current animal.
    EXPECT_EQ(view->m_pInstantModeDlg->GetSafeHwnd() != nullptr, c.message == 0 && c.button == 2203);
    EXPECT_EQ(view->m_pPumpRecognitionDlg->GetSafeHwnd() != nullptr, c.message == 0 && c.button == 2239);
    EXPECT_EQ(Stored()->m_groups[0].m_nCurrentAnimal, c.message == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimalSetupTest,
    ::testing::Values(SetupCase{"SetOpens", 2203, false, "A", "250", 0},
                      SetupCase{"DetectOpens", 2239, false, "A", "250", 0},
                      SetupCase{"SetWhileAnotherIsOpen", 2203, true, "", "0", msg::kOtherAnimalUnderSetup},
                      SetupCase{"DetectWithoutId", 2239, false, "", "0", msg::kSetUpAnimalIdFirst},
                      SetupCase{"SetWithoutWeight", 2203, false, "A", "0", msg::kSetUpWeightFirst},
                      SetupCase{"DetectWithoutWeight", 2239, false, "A", "", msg::kSetUpWeightFirst}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimalsPageTest, SetOpensPostRecoveryForAnRcvGroupAndNeverASecondWindow)
{
    // Infusion mode 1 (RCV) makes Set open the post-recovery dialog instead of the instant-mode
    // one.
    Build(2, 3, [](CSystemData& d) { d.m_groups[0].m_nInfusionMode = 1; });
    ui.Click(2203 + 2);
    ASSERT_NE(view->m_pPostRecoveryDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_pInstantModeDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
    EXPECT_EQ(Stored()->m_groups[0].m_nCurrentAnimal, 2);
    void* const window = view->m_pPostRecoveryDlg->GetSafeHwnd();
    // The dialog-result workflow would clear the flag when the chain ends.
    view->m_bAnimalSetupActive = 0;
    // With the flag cleared a second click reuses the open window: its handle does not change.
    ui.Click(2203 + 2);
    EXPECT_EQ(view->m_pPostRecoveryDlg->GetSafeHwnd(), window);
}

TEST_F(AnimalsPageTest, InAScrolledGridARowsButtonsAndFieldsBelongToItsAnimal)
{
    // With top row 10, grid row 3 shows animal 13, named "A1-14".
    Build(1, 30, [](CSystemData& d) { d.m_groups[0].m_nAnimalTopRow = 10; });
    EXPECT_EQ(ui.Text(2167 + 3), "A1-14");
    ui.SetText(2179 + 3, "280");
    ui.Click(2203 + 3);
    const Record s = Stored();
    // Row 3's button acts on animal 13 (10 + 3), and the weight typed in row 3 is saved to animal
    // 13, not to animal 3.
    EXPECT_EQ(s->m_groups[0].m_nCurrentAnimal, 13);
    EXPECT_EQ(s->m_animals[13].m_nWeight[0], 280);
    EXPECT_EQ(s->m_animals[3].m_nWeight[0], 250);
    // Saving fills every weight slot, as the weight test checks, so a zero in animal 9's slot 9
    // shows that the row was not written.
    EXPECT_EQ(s->m_animals[9].m_nWeight[9], 0); // above the grid: not saved
    // "C" is on for every open row but the group's first animal.
    EXPECT_TRUE(ui.Enabled(3160));
}

TEST_F(AnimalsPageTest, DetectHoldsThePageButtonsWhileTheRecognitionIsOpen)
{
    Build(2, 3);
    // Detect on row 0 opens the recognition dialog with the factor-in-pump flag set and the view
    // as its link owner.
    ui.Click(2239);
    ASSERT_NE(view->m_pPumpRecognitionDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_pPumpRecognitionDlg->m_bFactorInPump, 1);
    EXPECT_EQ(view->m_pPumpRecognitionDlg->m_pLinkOwner, view);
    for (UINT id : {2160u, 2161u, 2162u})
        EXPECT_FALSE(ui.Enabled(id)) << id;
    EXPECT_EQ(view->m_bAnimalSetupActive, 1);
}

// ---- the group selector ---------------------------------------------------------------------

struct SelectorCase {
    const char* name;
    int page;
    Edit edit; // group 1 is chosen
    int pageAfter;
    int currentAnimal; // of group 1 afterwards
};

class GroupSelectorTest : public AnimalsPageTest, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(GroupSelectorTest, SwitchingGroupsOpensThePageThatFitsTheNewGroup)
{
    const SelectorCase& c = GetParam();
    // Only stores: the page under test comes from BuildPage, and for pages 4 to 6 the test fills
    // the group selector itself.
    Store(3, 3, c.edit);
    mainview::BuildPage(*view, c.page);
    if (c.page != 3) {
        // The group selector as the page would fill it.
        view->m_pCombo2163->ResetContent();
        for (const char* id : {"G1", "G2", "G3"})
            view->m_pCombo2163->AddString(id);
        view->m_pCombo2163->SetCurSel(0);
        // Starting at -1, m_nSel2324 can match the expected current animal only if the switch set
        // it.
        view->m_nSel2324 = -1;
    }
    view->SnapshotGroupValues();
    // Picking index 1 switches to group 1, stores it as current and marks the view modified.
    ui.Select(2163, 1);
    EXPECT_EQ(view->m_nCurrentPage, c.pageAfter);
    const Record s = Stored();
    EXPECT_EQ(s->m_header.m_nCurrentGroup, 1);
    EXPECT_EQ(s->m_groups[1].m_nCurrentAnimal, c.currentAnimal);
    EXPECT_EQ(view->m_bModified, 1);
    EXPECT_EQ(view->m_pCombo2324->GetCount(), 3);
    EXPECT_EQ(view->m_nSel2324, c.currentAnimal);
    if (c.pageAfter == 3) {
        EXPECT_EQ(ui.Text(2167), "A2-1");
    }
}

// Writes the given states into group 1's animals in order, the first state into animal 0.
void Group1States(CSystemData& d, std::initializer_list<int> states)
{
    int a = 0;
    for (int state : states)
        d.m_animals[CSystemData::AnimalIndex(1, a++)].m_nSetupState = state;
}

// From pages 4 to 6 the new page follows group 1's states: all 7 gives page 5 from the pump page
// but keeps page 6; all 3 gives page 4; an animal in state 0 or 1 gives page 3; the current animal
// ends at 0 even where the file held 2 or 1.
INSTANTIATE_TEST_SUITE_P(Pages, GroupSelectorTest,
                         ::testing::Values(SelectorCase{"FromAnimals", 3, {}, 3, 0},
                                           SelectorCase{"FromPumpToDownloaded", 4,
                                                        [](CSystemData& d) {
                                                            Group1States(d, {7, 7, 7});
                                                        },
                                                        5, 0},
                                           SelectorCase{"FromPumpToReady", 4,
                                                        [](CSystemData& d) {
                                                            Group1States(d, {3, 3, 3});
                                                            d.m_groups[1].m_nCurrentAnimal = 2;
                                                        },
                                                        4, 0},
                                           SelectorCase{"FromPumpToOpen", 4,
                                                        [](CSystemData& d) {
                                                            Group1States(d, {3, 1, 3});
                                                        },
                                                        3, 0},
                                           SelectorCase{"FromListToReady", 5,
                                                        [](CSystemData& d) {
                                                            Group1States(d, {3, 3, 3});
                                                            d.m_groups[1].m_nCurrentAnimal = 1;
                                                        },
                                                        4, 0},
                                           SelectorCase{"FromGraphToOpen", 6,
                                                        [](CSystemData& d) {
                                                            Group1States(d, {0, 3, 3});
                                                        },
                                                        3, 0},
                                           SelectorCase{"FromGraphToDownloaded", 6,
                                                        [](CSystemData& d) {
                                                            Group1States(d, {7, 7, 7});
                                                        },
                                                        6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimalsPageTest, AFailingBatteryKeepsTheGroupAndFocusesTheFailingWeight)
{
    // Animal 2 runs at constant flow for 48090, more than a new pump's battery lasts at the 1.0
    // ul/hr of the fixture's dose.
    Build(2, 3, [](CSystemData& d) {
        CPumpSettingRecord& p = d.m_pumpSettings[2];
        p.m_nVariableFlow = 0;
        p.m_nConstDuration = 48090; // longer than a new pump's battery at 1.0 ul/hr
    });
    // A baseline of 240 differs from the stored weight of 250.
    view->m_nBatteryBaseline[2] = 240; // its weight changed
    ExpectMessageBox(0, IDOK, battery::InsufficientBatteryMessage("A1-3").GetString());
    // The failed battery check keeps group 0 current and selected and page 3 open, and moves the
    // focus to row 2's weight field.
    ui.Select(2163, 1);
    EXPECT_EQ(Stored()->m_header.m_nCurrentGroup, 0);
    EXPECT_EQ(view->m_nSel2163, 0);
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(ui.Focused(), 2179u + 2);
}

} // namespace
