// The "Groups" page: building and filling it from a working protocol, its
// field and page checks, the dose range, saving, and the scrolling of the
// Groups and Animals grids.
#include <functional>
#include <string>

#include "setup/GroupDoseLimits.h"
#include "tests/gui/MainViewFixture.h"
#include "platform/gui/Timers.h"
#include "resources/MessageIds.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;

const char kTooFew[] = "There are too few characters. The number of the minimum characters is 1 characters.";
const char kTooMany[] = "There are too many characters. The number of the maximum characters is 16 characters.";

// With the default pump constants: highest rate 17.0 ul/hr, lowest 1.0 ul/hr.
// Concentration 1000 ug/ml, animals of 300 g and 200 g: 56.67 and 5.00 ug/kg/hr.
class GroupsPageTest : public MainViewTest {
protected:
    // Every test starts from 15 groups of 3 animals, so the grid opens with 12 of its 15 rows
    // shown and a scroll bar beside them.
    void StoreBeforeOpening() override { Store(15, 3); }

    // A working protocol of `groups` groups ("G1"...) of `animals` animals
    // (250 g each), group g with the dose g + 5 ug/kg/hr, changed by `edit`.
    static void Store(int groups, int animals, const std::function<void(CSystemData&)>& edit = {})
    {
        // The edit runs only after the defaults below are set, so a case can overwrite any name,
        // dose or weight before the protocol is stored.
        auto d = studyrecords::NewStudy(groups, animals);
        for (int g = 0; g < groups; ++g) {
            d->m_groups[g].m_strGroupId.Format("G%d", g + 1);
            d->m_groups[g].m_strGroupRemark.Format("R%d", g + 1);
            // Doses are kept in 0.01 ug/kg/hr, so group 0 gets 500 (5.00) and group 1 gets 600,
            // which row 1 shows as "6.00".
            d->m_groups[g].m_nGroupDose = (g + 5) * 100;
            // AnimalIndex maps a group and an animal number to the flat animal array, and the
            // weight goes into the animal's first weight slot.
            for (int a = 0; a < animals; ++a)
                d->m_animals[CSystemData::AnimalIndex(g, a)].m_nWeight[0] = 250;
        }
        studyrecords::Store(*d, edit);
    }

    // Storing comes before building, so the page reads the edited protocol and not the one stored
    // before the view opened.
    void Build(int groups, int animals, const std::function<void(CSystemData&)>& edit = {})
    {
        Store(groups, animals, edit);
        view->BuildGroupsPage();
    }

    void Scroll(UINT code, UINT thumb = 0)
    {
        // The bar 3180 is passed as lParam, so the view handles the message as a request from the
        // Groups grid bar.
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(view->m_pScrollBar3180));
    }
};

// ---- building and filling ---------------------------------------------------------------

struct BuildCase {
    int groups;
    // How many of the 12 grid rows are expected to be visible.
    int rows;
    // Whether the Groups scroll bar 3180 exists: the cases expect it for 15 groups but not for 12
    // or 5.
    bool scrollBar;
};

class GroupsPageBuildTest : public GroupsPageTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(GroupsPageBuildTest, ShowsUpToTwelveRowsFilledFromTheProtocol)
{
    const BuildCase c = GetParam();
    Build(c.groups, 3);
    // Page 2 is the Groups page, and building must leave m_bBuildingPage cleared.
    EXPECT_EQ(view->m_nCurrentPage, 2);
    EXPECT_EQ(view->m_bBuildingPage, 0);
    for (int r = 0; r < 12; ++r) {
        const bool shown = r < c.rows;
        // Each column takes 12 consecutive control IDs starting at these values, so row r of a
        // column is its first ID plus r.
        for (UINT first : {2073u, 2085u, 2097u, 2109u, 2121u})
            EXPECT_EQ(ui.Visible(first + r), shown) << first + r;
        // The row buttons 3100.. and row numbers 2630.. are created only for rows in use, not
        // merely hidden.
        EXPECT_EQ(view->GetDlgItem(3100 + r) != nullptr, shown) << r;
        EXPECT_EQ(view->GetDlgItem(2630 + r) != nullptr, shown) << r;
    }
    EXPECT_EQ(view->GetDlgItem(3180) != nullptr, c.scrollBar);
    EXPECT_FALSE(ui.Visible(2133)); // the alarm column waits for the whole study's download

    EXPECT_EQ(ui.Text(2073 + 1), "G2");
    // Group 1 was stored with 600, shown as 6.00 in the default ug/kg/hr unit.
    EXPECT_EQ(ui.Text(2109 + 1), "6.00");
    EXPECT_EQ(ui.Text(2121 + 1), "R2");
    // Row numbers are 1-based and follow the top row, which is 0 here.
    EXPECT_EQ(ui.Text(2630 + 1), "2");
    EXPECT_EQ(ui.Text(2705), CString(std::to_string(c.groups)));
    EXPECT_EQ(ui.Text(2700), "Study");
    EXPECT_EQ(ui.Text(1051), "1000.0");
    EXPECT_EQ(ui.Text(2146), "300");
    // The dose range comes from the fixture values: the highest dose uses the 300 g animal and the
    // lowest uses the 200 g one.
    EXPECT_EQ(ui.Text(2147), "56.67(ug/kg/hr)");
    EXPECT_EQ(ui.Text(2148), "5.00(ug/kg/hr)");
    EXPECT_EQ(ui.Check(2149), 1);
    EXPECT_TRUE(ui.Visible(2150));
    // Dose entry mode offers four dose units; switching to flow mode cuts the list to two.
    EXPECT_EQ(view->m_pCombo2145->GetCount(), 4);
    EXPECT_EQ(view->m_pCombo2097[0]->GetCount(), 2);
    // Open rows: "E" off, "C" on except for the study's first group.
    EXPECT_FALSE(ui.Enabled(3100));
    EXPECT_FALSE(ui.Enabled(3120));
    // Only the study's first group has its "C" button off; row 1 already has it on.
    EXPECT_TRUE(ui.Enabled(3120 + 1));
    EXPECT_TRUE(ui.Enabled(2146));
    // The page starts the alarm blinking and the remaining-volume refresh, once.
    auto& timers = pf::TimerService::Instance();
    // Timer 6 ticks every second for the blinking and timer 9 every minute for the remaining
    // volumes.
    EXPECT_EQ(timers.Period(view, 6), 1000u);
    EXPECT_EQ(timers.Period(view, 9), 60000u);
    const UINT blink = view->m_nBlinkTimer;
    // Leaving and building again must reuse the running blink timer rather than start a second
    // one, so its ID does not change.
    view->LeaveGroupsPage();
    view->BuildGroupsPage();
    EXPECT_EQ(view->m_nBlinkTimer, blink);
    if (c.scrollBar) {
        SCROLLINFO info;
        view->m_pScrollBar3180->GetScrollInfo(&info);
        // A range of 0..groups-1 with a 12-row page lets the thumb reach groups-12 at most, which
        // is 3 for 15 groups.
        EXPECT_EQ(info.nMax, c.groups - 1);
        EXPECT_EQ(info.nPage, 12u);
    }
}

// Twelve groups fill the grid exactly and need no bar; fifteen do. Test names come out as
// Groups15, Groups5 and Groups12.
INSTANTIATE_TEST_SUITE_P(Counts, GroupsPageBuildTest,
                         ::testing::Values(BuildCase{15, 12, true}, BuildCase{5, 5, false}, BuildCase{12, 12, false}),
                         [](const auto& info) { return "Groups" + std::to_string(info.param.groups); });

TEST_F(GroupsPageTest, AGroupWithADownloadedAnimalIsLockedAndLocksTheStudyValues)
{
    // m_nSetupState 4 on animal 2 of group 1 locks that group's row and the study-wide values,
    // while the other rows stay editable.
    Build(15, 3, [](CSystemData& d) { d.m_animals[CSystemData::AnimalIndex(1, 2)].m_nSetupState = 4; });
    for (UINT id :
         {2073u + 1, 2085u + 1, 2097u + 1, 2109u + 1, 3120u + 1, 1051u, 1052u, 2146u, 3004u, 2149u, 2150u, 2145u})
        EXPECT_FALSE(ui.Enabled(id)) << id;
    // The locked row's "E" button stays usable.
    EXPECT_TRUE(ui.Enabled(3100 + 1));
    EXPECT_TRUE(ui.Enabled(2073 + 2));
    EXPECT_TRUE(ui.Enabled(3120 + 2));
}

struct AlarmCase {
    int remaining; // 0.01 ul
    bool alarmed;
};

class GroupsPageAlarmTest : public GroupsPageTest, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(GroupsPageAlarmTest, ADownloadedStudyShowsTheAlarmColumn)
{
    const AlarmCase c = GetParam();
    Build(3, 2, [&c](CSystemData& d) {
        for (int g = 0; g < 3; ++g) {
            // Setting state 7 on every group and animal is what makes m_bAllDownloaded 1 here,
            // which shows the alarm column and hides radio 2149.
            d.m_groups[g].m_nGroupState = 7;
            for (int a = 0; a < 2; ++a) {
                const int k = CSystemData::AnimalIndex(g, a);
                d.m_animals[k].m_nSetupState = 7;
                d.m_animals[k].m_nAlarmSetting = 50;
                // Only animal 1 of group 1 gets the case volume; every other animal holds 90000,
                // far from the alarm level.
                d.m_pumpSettings[k].m_nCurrentVolume = g == 1 && a == 1 ? c.remaining : 90000;
            }
        }
    });
    EXPECT_EQ(view->m_bAllDownloaded, 1);
    EXPECT_TRUE(ui.Visible(2133 + 1));
    EXPECT_FALSE(ui.Visible(2149));
    EXPECT_NE(view->GetDlgItem(2801), nullptr);
    CRect remark;
    view->m_pEdit2121[0]->GetWindowRect(&remark);
    // With the alarm column shown, the remark edit narrows to 410.
    EXPECT_EQ(remark.Width(), 410);
    // One alarmed animal is enough to mark its group row; row 0 has none.
    EXPECT_EQ(view->m_bGroupRowAlarm[1], c.alarmed);
    EXPECT_EQ(view->IsGroupRowAlarmed(1), c.alarmed ? 1 : 0);
    EXPECT_EQ(view->m_bGroupRowAlarm[0], 0);
}

// With m_nAlarmSetting 50, a remaining volume of 4999 alarms and 5000 does not, so the boundary is
// strict.
INSTANTIATE_TEST_SUITE_P(Remaining, GroupsPageAlarmTest,
                         ::testing::Values(AlarmCase{4999, true}, AlarmCase{5000, false}),
                         [](const auto& info) { return "Remaining" + std::to_string(info.param.remaining); });

// ---- the page check -----------------------------------------------------------------------

struct PageCheckCase {
    const char* name;
    std::function<void(CSystemData&)> edit; // of the stored protocol
    UINT typeInto;                          // 0: nothing typed
    const char* text;
    // 0 when all is good; 1 for a missing value, with the focus moved to it; 2 for a bad ID,
    // reported in a message box.
    int result;
    UINT focus; // 0: the focus stays where it was
    const char* message = nullptr;
};

class GroupsPageCheckTest : public GroupsPageTest, public ::testing::WithParamInterface<PageCheckCase> {};

TEST_P(GroupsPageCheckTest, FindsTheFirstMissingOrBadValue)
{
    const PageCheckCase& c = GetParam();
    Build(15, 3, c.edit);
    if (c.typeInto) ui.SetText(c.typeInto, c.text);
    // The focus is parked on a remark first, so a check that moves no focus can be told apart from
    // one that does.
    ui.Focus(2121 + 5);
    if (c.message) ExpectMessageBox(0, IDOK, c.message);
    EXPECT_EQ(view->CheckGroupsPage(), c.result);
    EXPECT_EQ(ui.Focused(), c.focus ? c.focus : 2121 + 5);
    // The flag stays set only on result 1, while the focus waits on the missing field.
    EXPECT_EQ(view->m_bInFieldCheck, c.result == 1 ? 1 : 0);
}

// A typed "0" counts as a missing max weight. A zero dose is missing unless m_nFlowRateMode is 1.
// An off-screen group fails the check but moves no focus, because no row shows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupsPageCheckTest,
    ::testing::Values(
        PageCheckCase{"AllGood", {}, 0, "", 0, 0}, PageCheckCase{"NoConcentration", {}, 1051, "", 1, 1051},
        PageCheckCase{"NoMaxWeight", {}, 2146, "0", 1, 2146}, PageCheckCase{"NoMinWeight", {}, 3004, "", 1, 3004},
        PageCheckCase{"GroupWithoutDose", [](CSystemData& d) { d.m_groups[2].m_nGroupDose = 0; }, 0, "", 1, 2109 + 2},
        PageCheckCase{"VariableGroupNeedsNoDose",
                      [](CSystemData& d) {
                          d.m_groups[2].m_nGroupDose = 0;
                          // Flow rate mode 1 frees the group from needing a dose.
                          d.m_groups[2].m_nFlowRateMode = 1;
                      },
                      0, "", 0, 0},
        PageCheckCase{"OffScreenGroupWithoutDose", [](CSystemData& d) { d.m_groups[13].m_nGroupDose = 0; }, 0, "", 1,
                      0},
        PageCheckCase{"FlowModeGroupWithoutFlow",
                      [](CSystemData& d) {
                          // Entry mode 1 makes the check look at flow rates instead of doses, so
                          // group 4's zero flow is the one reported.
                          d.m_header.m_nGroupEntryMode = 1;
                          for (int g = 0; g < 15; ++g)
                              d.m_groups[g].m_nGroupFlowRate = g == 4 ? 0 : 50;
                      },
                      0, "", 1, 2109 + 4},
        PageCheckCase{"EmptyId", [](CSystemData& d) { d.m_groups[3].m_strGroupId = ""; }, 0, "", 2, 2073 + 3, kTooFew},
        PageCheckCase{"LongId", [](CSystemData& d) { d.m_groups[0].m_strGroupId = "ABCDEFGHIJKLMNOPQ"; }, 0, "", 2,
                      2073, kTooMany}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the field checks ------------------------------------------------------------------

struct IdCase {
    const char* name;
    UINT row;
    const char* typed;
    // The control the focus goes to, which decides whether the ID check runs at all.
    UINT leaveTo;
    unsigned messageId; // 0 with a text: a formatted message; 0 without: none
    const char* message;
    UINT focusAfter;
};

class GroupIdFieldTest : public GroupsPageTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(GroupIdFieldTest, LeavingAnIdChecksItsLengthAndThatItIsUnique)
{
    const IdCase& c = GetParam();
    Build(15, 3);
    // The focus enters the field before typing, so moving it away afterwards counts as leaving the
    // field.
    ui.Focus(2073 + c.row);
    ui.SetText(2073 + c.row, c.typed);
    if (c.messageId || c.message) ExpectMessageBox(c.messageId, IDOK, c.message);
    // Moving the focus to leaveTo is what runs the check and any message box.
    ui.Focus(c.leaveTo);
    EXPECT_EQ(ui.Focused(), c.focusAfter);
    EXPECT_EQ(view->m_bInFieldCheck, 0);
    // Nothing is stored by leaving an ID.
    EXPECT_EQ(Stored()->m_groups[c.row].m_strGroupId, CString(std::to_string(c.row + 1).insert(0, "G")));
}

// Leaving toward 2072 or toward the row's own 3120 button skips the check. A duplicate is found
// even in a group scrolled off screen, and it returns the focus to the ID. "g3" passes, so the
// comparison is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupIdFieldTest,
    ::testing::Values(IdCase{"Unique", 0, "New", 2121, 0, nullptr, 2121},
                      IdCase{"Emptied", 1, "", 2121, 0, kTooFew, 2121},
                      IdCase{"EmptiedTowardsCancel", 1, "", 2072, 0, nullptr, 2072},
                      IdCase{"EmptiedTowardsTheRowsCopy", 1, "", 3120 + 1, 0, nullptr, 3120 + 1},
                      IdCase{"SameAsAnotherRow", 0, "G3", 2121, msg::kSameGroupNumber, nullptr, 2073},
                      IdCase{"SameAsAGroupOffScreen", 0, "G14", 2121, msg::kSameGroupNumber, nullptr, 2073},
                      IdCase{"CaseDiffers", 0, "g3", 2121, 0, nullptr, 2121}),
    [](const auto& info) { return std::string(info.param.name); });

struct DoseCase {
    const char* name;
    int mode; // 0 dose, 1 flow rate
    const char* typed;
    const char* shown;
    int dose; // stored, 0.01 ug/kg/hr
    int flow; // stored, 0.1 ul/hr
};

class GroupDoseFieldTest : public GroupsPageTest, public ::testing::WithParamInterface<DoseCase> {};

TEST_P(GroupDoseFieldTest, ALeftValueIsBroughtIntoTheCalculatedRangeAndStored)
{
    const DoseCase& c = GetParam();
    // The entry mode is set before building, so the column opens as doses (0) or flow rates (1).
    Build(15, 3, [&c](CSystemData& d) { d.m_header.m_nGroupEntryMode = c.mode; });
    ui.Type(2109, c.typed);
    // Leaving the field for the remark clamps the value, reformats it and stores it straight away.
    ui.Focus(2121);
    EXPECT_EQ(ui.Text(2109), c.shown);
    const Record stored = Stored();
    // At 300 g and 1000 ug/ml, 10 ug/kg/hr needs 3.0 ul/hr, stored as 30. In flow mode, 3.5 ul/hr
    // gives 3.5 / 0.3 = 11.67 ug/kg/hr, stored as 1167. A flow of 0.5 is raised to the pump's 1.0,
    // giving 333, below the dose-mode minimum.
    EXPECT_EQ(stored->m_groups[0].m_nGroupDose, c.dose);
    EXPECT_EQ(stored->m_groups[0].m_nGroupFlowRate, c.flow);
}

// The flow of a dose is the one that gives it to the heaviest animal (300 g).
INSTANTIATE_TEST_SUITE_P(Cases, GroupDoseFieldTest,
                         ::testing::Values(DoseCase{"InRange", 0, "10", "10.00", 1000, 30},
                                           DoseCase{"AboveTheMaximum", 0, "100", "56.67", 5667, 170},
                                           DoseCase{"BelowTheMinimum", 0, "1", "5.00", 500, 15},
                                           DoseCase{"Zero", 0, "0", "-", 0, 0},
                                           DoseCase{"TooLongToRead", 0, "9999999999", "56.67", 5667, 170},
                                           DoseCase{"FlowInRange", 1, "3.5", "3.5", 1167, 35},
                                           DoseCase{"FlowAboveThePump", 1, "50", "17.0", 5667, 170},
                                           DoseCase{"FlowBelowThePump", 1, "0.5", "1.0", 333, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WeightCase {
    const char* name;
    int storedMax;
    int storedMin;
    UINT typeInto;
    const char* typed;
    // Where the focus goes next; the other weight field and 2072 skip the check.
    UINT leaveTo;
    unsigned message; // 0: none
    UINT focusAfter;
};

class GroupWeightTest : public GroupsPageTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(GroupWeightTest, LeavingAWeightChecksTheWeightsAndTheRange)
{
    const WeightCase& c = GetParam();
    Build(15, 3, [&c](CSystemData& d) {
        d.m_header.m_nMaxAnimalWeight = c.storedMax;
        d.m_header.m_nMinAnimalWeight = c.storedMin;
    });
    ui.Type(c.typeInto, c.typed);
    if (c.message) ExpectMessageBox(c.message, IDOK);
    ui.Focus(c.leaveTo);
    EXPECT_EQ(ui.Focused(), c.focusAfter);
    EXPECT_EQ(view->m_bInFieldCheck, 0);
}

// A refused value returns the focus to the field typed into. The exception is a min typed while no
// max is stored, which sends the focus to the max field. RangeUpsideDown stores max 5000 and min
// 1, and retyping 5000 is still refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupWeightTest,
    ::testing::Values(WeightCase{"MaxFine", 300, 200, 2146, "350", 2073, 0, 2073},
                      WeightCase{"MaxBelowMin", 300, 200, 2146, "100", 2073, msg::kWrongMaxWeight, 2146},
                      WeightCase{"MaxZero", 300, 200, 2146, "0", 2073, msg::kWrongMaxWeight, 2146},
                      WeightCase{"MaxTowardsMin", 300, 200, 2146, "100", 3004, 0, 3004},
                      WeightCase{"MaxTowardsCancel", 300, 200, 2146, "100", 2072, 0, 2072},
                      WeightCase{"RangeUpsideDown", 5000, 1, 2146, "5000", 2073, msg::kWrongMaxWeight, 2146},
                      WeightCase{"MinAboveMax", 300, 200, 3004, "400", 2073, msg::kWrongMinWeight, 3004},
                      WeightCase{"MinZero", 300, 200, 3004, "0", 2073, msg::kWrongMinWeight, 3004},
                      WeightCase{"MinWhileMaxMissing", 0, 200, 3004, "100", 2073, msg::kMaxWeightFirst, 2146},
                      WeightCase{"MinTowardsMax", 300, 200, 3004, "400", 2146, 0, 2146}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- units and entry mode ------------------------------------------------------------

TEST_F(GroupsPageTest, SwitchingToFlowRatesAndBackConvertsTheColumn)
{
    Build(15, 3, [](CSystemData& d) { d.m_groups[1].m_nGroupFlowRate = 42; });
    // Clicking radio 2150 converts the column, trims the unit list and stores entry mode 1 at
    // once.
    ui.Click(2150);
    EXPECT_EQ(ui.Check(2150), 1);
    EXPECT_EQ(view->m_pCombo2145->GetCount(), 2);
    EXPECT_EQ(ui.Text(2109 + 1), "4.2"); // the stored flow
    // 5.00 ug/kg/hr x 0.3 kg / 1000 ug/ml = 1.5 ul/hr.
    EXPECT_EQ(ui.Text(2109 + 0), "1.5"); // no stored flow: the flow of the dose 5.00 at 300 g
    EXPECT_EQ(Stored()->m_header.m_nGroupEntryMode, 1);

    ui.Click(2149);
    EXPECT_EQ(ui.Check(2149), 1);
    EXPECT_EQ(view->m_pCombo2145->GetCount(), 4);
    EXPECT_EQ(ui.Text(2109 + 1), "6.00");
    EXPECT_EQ(Stored()->m_header.m_nGroupEntryMode, 0);
    // Switching the mode marks the protocol modified.
    EXPECT_EQ(view->m_bModified, 1);
}

TEST_F(GroupsPageTest, AnotherDoseUnitShowsTheDosesInItAndIsStored)
{
    Build(15, 3);
    // 6.00 ug/kg/hr x 24 = 144.00 ug/kg/day.
    ui.Select(2145, 2); // (ug/kg/day)
    EXPECT_EQ(ui.Text(2109 + 1), "144.00");
    EXPECT_EQ(Stored()->m_header.m_nGroupDoseUnit, 2);
    // Saving reads the column in the new unit: the stored dose does not change.
    view->SaveGroupsPage();
    // Saving converts 144.00 per day back to 600 per hour in 0.01 units.
    EXPECT_EQ(Stored()->m_groups[1].m_nGroupDose, 600);
}

// ---- saving --------------------------------------------------------------------------

TEST_F(GroupsPageTest, SavingStoresTheVisibleGroupsAndHandsTheirValuesToTheAnimals)
{
    Build(15, 3, [](CSystemData& d) {
        // Top row 3 puts group 4 in row 1 and keeps groups 0 to 2 out of view, so saving must not
        // touch them.
        d.m_header.m_nGroupTopRow = 3;
        // Index 20 lies past the 15 groups in use.
        d.m_groups[20].m_nGroupDose = 777; // beyond the count
        d.m_pumpSettings[CSystemData::AnimalIndex(4, 1)].m_nStepDuration[0] = 10;
        d.m_pumpSettings[CSystemData::AnimalIndex(4, 1)].m_nStepFlowRate[0] = 99;
    });
    ui.SetText(2073 + 1, "Renamed");
    ui.SetText(2121 + 1, "Remark");
    // Selection 1 in both row combos ends up as flow rate mode 1 and infusion mode 1 on the group.
    view->m_pCombo2085[1]->SetCurSel(1);
    view->m_pCombo2097[1]->SetCurSel(1);
    view->SaveGroupsPage();

    const Record s = Stored();
    EXPECT_EQ(s->m_groups[0].m_strGroupId, "G1"); // scrolled away: untouched
    const CGroupRecord& g = s->m_groups[4];       // row 1
    EXPECT_EQ(g.m_strGroupId, "Renamed");
    EXPECT_EQ(g.m_strGroupRemark, "Remark");
    EXPECT_EQ(g.m_nFlowRateMode, 1);
    EXPECT_EQ(g.m_nInfusionMode, 1);
    EXPECT_EQ(g.m_nGroupDose, 900);
    // Saving clears the dose of a group beyond the count.
    EXPECT_EQ(s->m_groups[20].m_nGroupDose, 0);
    for (int a = 0; a < 3; ++a) {
        const int k = CSystemData::AnimalIndex(4, a);
        // The group's dose, and the flow derived from it, go to each of its 3 animals.
        EXPECT_EQ(s->m_animals[k].m_nDose, 900);
        const int flow = CSystemData::DoseToFlow(900, 0, 10000, 250); // 9 ug/kg/hr x 250 g / 1000 ug/ml
        EXPECT_EQ(s->m_pumpSettings[k].m_nConstFlowRate, flow);
        EXPECT_EQ(s->m_pumpSettings[k].m_nVariableFlow, 1);
        EXPECT_EQ(s->m_pumpSettings[k].m_nRecoveryMode, 1);
        // A first step already planned keeps its rate.
        EXPECT_EQ(s->m_pumpSettings[k].m_nStepFlowRate[0], a == 1 ? 99 : flow) << a;
    }
    EXPECT_EQ(s->m_animals[CSystemData::AnimalIndex(4, 3)].m_nDose, 0); // beyond the animals per group

    // Built again, the page shows what was saved, at the stored scroll position.
    view->LeaveGroupsPage();
    view->BuildGroupsPage();
    EXPECT_EQ(ui.Text(2073 + 1), "Renamed");
    // Row number "4" shows that the stored top row 3 was used again.
    EXPECT_EQ(ui.Text(2630), "4");
}

TEST_F(GroupsPageTest, SavingNeverStoresAWrappedOrUncheckedValue)
{
    Build(15, 3);
    // 5000.0 is read in the g/ml unit chosen next; the stored value is held at 300000000 instead
    // of wrapping.
    ui.SetText(1051, "5000.0");
    view->m_pCombo1052->SetCurSel(2); // g/ml
    ui.SetText(2109, "9999999999");   // typed, its field not left
    view->SaveGroupsPage();
    const Record s = Stored();
    // Taken as 30000000.0 ug/ml, 17 ul/hr at 300 g gives 1,700,000 ug/kg/hr, which is 170000000 in
    // 0.01 units.
    EXPECT_EQ(s->m_header.m_nConcentration, 300000000);
    // The typed dose is read as too large, so it is the highest dose of the range.
    EXPECT_EQ(s->m_groups[0].m_nGroupDose, 170000000);
}

TEST_F(GroupsPageTest, AMissingWeightDoesNotWipeTheDoses)
{
    // With no max weight no range can be computed, so the dose shows 6.00 unclamped and saving
    // keeps 600.
    Build(15, 3, [](CSystemData& d) { d.m_header.m_nMaxAnimalWeight = 0; });
    EXPECT_EQ(ui.Text(2109 + 1), "6.00");
    view->SaveGroupsPage();
    EXPECT_EQ(Stored()->m_groups[1].m_nGroupDose, 600);
}

TEST_F(GroupsPageTest, AFirstRowBeyondTheListIsHeldToTheLastWindow)
{
    // Top row 45 lies past the last window start, 15 − 12 = 3, so G4 comes first and the bar sits
    // at 3.
    Build(15, 3, [](CSystemData& d) { d.m_header.m_nGroupTopRow = 45; });
    EXPECT_EQ(ui.Text(2073), "G4");
    EXPECT_EQ(view->m_pScrollBar3180->GetScrollPos(), 3);
}

// ---- scrolling -----------------------------------------------------------------------

struct ScrollCase {
    const char* name;
    int groups;
    // m_nGroupTopRow stored before the page is built.
    int startRow;
    std::vector<std::pair<UINT, UINT>> requests; // code, thumb position
    int firstRow;                                // stored afterwards
};

class GroupsScrollTest : public GroupsPageTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(GroupsScrollTest, MovesTheWindowAndStoresItsFirstRow)
{
    const ScrollCase& c = GetParam();
    Build(c.groups, 2, [&c](CSystemData& d) { d.m_header.m_nGroupTopRow = c.startRow; });
    for (auto [code, thumb] : c.requests)
        Scroll(code, thumb);
    const Record s = Stored();
    // Each request stores the window's first row, and the bar and labels must agree with it.
    EXPECT_EQ(s->m_header.m_nGroupTopRow, c.firstRow);
    EXPECT_EQ(view->m_pScrollBar3180->GetScrollPos(), c.firstRow);
    EXPECT_EQ(ui.Text(2073), CString("G" + std::to_string(c.firstRow + 1)));
    // The 12th row number is firstRow+12, for example 13 after one line down.
    EXPECT_EQ(ui.Text(2630 + 11), CString(std::to_string(c.firstRow + 12)));
    EXPECT_EQ(view->m_bInScroll, 0);
    // Even a request that moves nothing marks the protocol modified.
    EXPECT_EQ(view->m_bModified, 1);
}

// Moves stop at 0 and at groups − 12 (3 for 15, 18 for 30). A page is 12 rows, so two pages down
// from 0 of 30 would reach 24 and are held to 18. A released thumb jumps to its position, also
// held to 18, while a drag alone moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupsScrollTest,
    ::testing::Values(ScrollCase{"LineDown", 15, 0, {{SB_LINEDOWN, 0}}, 1},
                      ScrollCase{"LineUpAtTheTop", 15, 0, {{SB_LINEUP, 0}}, 0},
                      ScrollCase{"LineDownAtTheEnd", 15, 3, {{SB_LINEDOWN, 0}}, 3},
                      ScrollCase{"PageDownToTheEnd", 15, 0, {{SB_PAGEDOWN, 0}}, 3},
                      ScrollCase{"PageUpToTheTop", 15, 2, {{SB_PAGEUP, 0}}, 0},
                      ScrollCase{"TwoPagesDownOfThirty", 30, 0, {{SB_PAGEDOWN, 0}, {SB_PAGEDOWN, 0}}, 18},
                      ScrollCase{"OnePageDownOfThirty", 30, 0, {{SB_PAGEDOWN, 0}}, 12},
                      ScrollCase{"ThumbReleased", 30, 0, {{SB_THUMBPOSITION, 7}}, 7},
                      ScrollCase{"ThumbReleasedBeyondTheEnd", 30, 0, {{SB_THUMBPOSITION, 40}}, 18},
                      ScrollCase{"ThumbDraggedMovesNothing", 30, 4, {{SB_THUMBTRACK, 9}, {SB_ENDSCROLL, 0}}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupsPageTest, ScrollingKeepsWhatWasTypedIntoTheRowsItMovesAway)
{
    Build(15, 3);
    ui.SetText(2121, "typed");
    // At the top nothing moves, yet the typed remark is still stored.
    Scroll(SB_LINEUP); // moves nothing, saves all the same
    EXPECT_EQ(Stored()->m_groups[0].m_strGroupRemark, "typed");
    ui.SetText(2121, "again");
    Scroll(SB_LINEDOWN);
    EXPECT_EQ(Stored()->m_groups[0].m_strGroupRemark, "again");
    // After one line down, row 0 shows group 1's remark.
    EXPECT_EQ(ui.Text(2121), "R2");
}

TEST_F(GroupsPageTest, ScrollingTheAnimalsGridStoresTheCurrentGroupsFirstRow)
{
    // Group 1 is current, so the Animals grid and its bar 3181 show its 20 animals.
    Store(3, 20, [](CSystemData& d) { d.m_header.m_nCurrentGroup = 1; });
    view->BuildAnimalsPage();
    ASSERT_NE(view->m_pScrollBar3181, nullptr);
    // A click on the bar below its thumb: the page is left and built anew (the
    // bar disposed of) while the bar still reports the click.
    ui.ClickAt(920, 530);
    // Only the current group's animal top row moves, to 8; group 0 keeps 0.
    EXPECT_EQ(Stored()->m_groups[1].m_nAnimalTopRow, 8);
    EXPECT_EQ(Stored()->m_groups[0].m_nAnimalTopRow, 0);
    // The page was left and built again.
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_NE(view->m_pBackButton, nullptr);
}

} // namespace
