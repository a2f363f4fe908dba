// The walk through the setup pages with "Next >>" and "<< Back": the check
// and the save of the page that is left, the page built next, the messages,
// the standard units of a new study, and the weight baseline.
#include <functional>
#include <string>

#include "resources/MessageIds.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudySelectionDlg.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

// The message for a field below its one-character minimum. The group-ID case expects it by text,
// because it gives no string number.
const char kTooFew[] = "There are too few characters. The number of the minimum characters is 1 characters.";

// The registration's standard units: days, mg/kg/hr... as codes.
constexpr int kStdTimeUnit = 1;
constexpr int kStdDoseUnit = 2;
constexpr int kStdFlowUnit = 1;

// A registration with an operator, one entry in each pick list and its
// standard units, and a protocol of 3 named groups of 3 animals (250 g) that
// passes every page check, changed by `edit`.
void StoreFiles(const Edit& edit = {})
{
    // Builds a study of 3 groups of 3 animals, then sets the registration's standard units that
    // HeaderNext copies into a new study.
    auto d = studyrecords::NewStudy(3, 3);
    studyrecords::CheckedHeader(*d);
    CUserRegistration& r = d->m_registration;
    r.m_nStandardTimeUnit = kStdTimeUnit;
    r.m_nStandardDoseUnit = kStdDoseUnit;
    r.m_nStandardFlowUnit = kStdFlowUnit;
    // The study date matches the fixed clock (2013-05-07); the default pump start date "13/05/07
    // 00:00" is derived from it.
    d->m_header.m_strStudyDate = "13/05/07";
    d->m_header.m_strCompound = "Cmp";
    studyrecords::NamedGroups(*d, 500);
    // `edit` runs last, so a case can override any default set above before the files are written.
    studyrecords::Store(*d, edit);
}

class PageFlowTest : public MainViewTest {
protected:
    // Shows page 1 to 4 of the stored protocol.
    void Build(int page)
    {
        // The start page is hidden before a page is built. Page 3 also takes a snapshot of the
        // group values, which BuildPage alone does not do.
        view->HideStartPage();
        mainview::BuildPage(*view, page);
        if (page == 3) view->SnapshotGroupValues();
    }

    // The time zone and the clock are fixed, so the dates the pages derive from "now" are the same
    // on every run.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

// ---- one table: where each button leads ---------------------------------------------------

struct FlowCase {
    const char* name;
    int page;    // the page shown
    UINT button; // the button pressed
    // Applied to the stored files before the page is built.
    Edit edit;   // the protocol, changed
    // Runs against the live view and dialog after Build, to change a field or a view flag before
    // the click.
    std::function<void(CNUVOLEXView&, Ui&)> before;
    int pageAfter;
    UINT box; // 0 none, else the message's string number (a free text: see `text`)
    const char* text;
    // The expected current animal of group 0, read from the stored files after the click.
    int currentAnimal; // of group 0 afterwards
};

class PageFlowTableTest : public PageFlowTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(PageFlowTableTest, EachButtonChecksSavesAndLeadsOn)
{
    const FlowCase& c = GetParam();
    StoreFiles(c.edit);
    Build(c.page);
    // `before` runs after Build, so the fields it empties are already on screen when the button's
    // check reads them.
    if (c.before) c.before(*view, ui);
    // A message is expected either by string number or, when the number is zero, by its text.
    if (c.box != 0 || c.text) ExpectMessageBox(c.box, IDOK, c.text);
    ui.Click(c.button);
    EXPECT_EQ(view->m_nCurrentPage, c.pageAfter);
    // The field-check flag must be cleared again whether the check passed or failed.
    EXPECT_EQ(view->m_bInFieldCheck, 0);
    // The modified flag is checked only when the page changed, since a failed check may leave it
    // as it was.
    if (c.pageAfter != c.page) {
        EXPECT_EQ(view->m_bModified, 1);
    }
    EXPECT_EQ(Stored()->m_groups[0].m_nCurrentAnimal, c.currentAnimal);
    // The page shown has its buttons (made inside the handler of the one pressed).
    const UINT next[] = {0, 1035, 2071, 2161, 2321, 2421, 2421};
    if (c.pageAfter >= 1 && c.pageAfter <= 6) {
        EXPECT_TRUE(ui.Exists(next[c.pageAfter])) << c.pageAfter;
    }
}

// Sets the setup state of group 0's animals in order, starting at animal 0; AnimalIndex maps a
// group and an animal to the flat array.
void SetAnimalStates(CSystemData& d, std::initializer_list<int> states)
{
    int a = 0;
    for (int state : states)
        d.m_animals[CSystemData::AnimalIndex(0, a++)].m_nSetupState = state;
}

// Sets each of the three groups' state to 7.
void AllGroupsDownloaded(CSystemData& d)
{
    for (int g = 0; g < 3; ++g)
        d.m_groups[g].m_nGroupState = 7;
}

// Each case is named after its `name` field, so a failure report names the button and the
// situation.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PageFlowTableTest,
    ::testing::Values(FlowCase{"HeaderNextNamedStudy", 1, 1035, {}, {}, 2, 0, nullptr, 0},
                      FlowCase{"HeaderNextNewStudy",
                               1,
                               1035,
                               [](CSystemData& d) {
                                   // Emptying all three group IDs turns the stored study into a
                                   // new one; Next still leads to page 2.
                                   for (int g = 0; g < 3; ++g)
                                       d.m_groups[g].m_strGroupId = "";
                               },
                               {},
                               2,
                               0,
                               nullptr,
                               0},
                      FlowCase{"HeaderNextMissingField",
                               1,
                               1035,
                               [](CSystemData& d) { d.m_header.m_strCompound = ""; },
                               {},
                               1,
                               msg::kEnterRequiredFields,
                               nullptr,
                               0},
                      FlowCase{"GroupsNext", 2, 2071, {}, {}, 3, 0, nullptr, 0},
                      FlowCase{"GroupsNextMissingWeight",
                               2,
                               2071,
                               {},
                               [](CNUVOLEXView&, Ui& ui) { ui.SetText(2146, ""); },
                               2,
                               msg::kEnterRequiredFields,
                               nullptr,
                               0},
                      FlowCase{"GroupsNextGroupWithoutId",
                               2,
                               2071,
                               {},
                               [](CNUVOLEXView&, Ui& ui) { ui.SetText(2073 + 2, ""); },
                               2,
                               0,
                               kTooFew,
                               0},
                      FlowCase{"GroupsBack", 2, 2070, {}, {}, 1, 0, nullptr, 0},
                      FlowCase{"GroupsBackAllDownloaded", 2, 2070, AllGroupsDownloaded, {}, 2, 0, nullptr, 0},
                      FlowCase{"AnimalsNextFirstNotDownloaded",
                               3,
                               2161,
                               [](CSystemData& d) {
                                   // With states 7, 1 and 3, animal 1 is the first whose state is
                                   // not 7, so Next goes to page 4 and group 0's current animal
                                   // becomes 1.
                                   SetAnimalStates(d, {7, 1, 3});
                               },
                               {},
                               4,
                               0,
                               nullptr,
                               1},
                      FlowCase{"AnimalsNextAllDownloaded",
                               3,
                               2161,
                               [](CSystemData& d) {
                                   // When every animal's state is 7, Next skips to page 6 and the
                                   // current animal stays at the 2 set here.
                                   SetAnimalStates(d, {7, 7, 7});
                                   d.m_groups[0].m_nCurrentAnimal = 2;
                               },
                               {},
                               6,
                               0,
                               nullptr,
                               2},
                      FlowCase{"AnimalsNextSetupOpen", 3, 2161,
                               [](CSystemData& d) {
                                   // With an animal setup marked active, Next stays on page 3 and
                                   // shows the other-animal-under-setup message; Back does the
                                   // same in AnimalsBackSetupOpen.
                                   SetAnimalStates(d, {3, 3, 3});
                               },
                               [](CNUVOLEXView& v, Ui&) { v.m_bAnimalSetupActive = 1; }, 3, msg::kOtherAnimalUnderSetup,
                               nullptr, 0},
                      FlowCase{"AnimalsBack", 3, 2160, {}, {}, 2, 0, nullptr, 0},
                      FlowCase{"AnimalsBackSetupOpen",
                               3,
                               2160,
                               {},
                               [](CNUVOLEXView& v, Ui&) { v.m_bAnimalSetupActive = 1; },
                               3,
                               msg::kOtherAnimalUnderSetup,
                               nullptr,
                               0},
                      FlowCase{"PumpBack", 4, 2320, {}, {}, 3, 0, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the details of single steps ----------------------------------------------------------

TEST_F(PageFlowTest, HeaderNextGivesANewStudyTheStandardUnitsAndANamedOneKeepsItsOwn)
{
    // Runs first as a new study (group IDs emptied) and then as a named one.
    for (const bool named : {false, true}) {
        StoreFiles([named](CSystemData& d) {
            // The header's units are zeroed, so a new study shows the standard units (dose 2, flow
            // 1) while a named one keeps 0.
            d.m_header.m_nGroupDoseUnit = 0;
            d.m_header.m_nGroupFlowUnit = 0;
            for (int g = 0; g < 3; ++g) {
                if (!named) d.m_groups[g].m_strGroupId = "";
            }
            // A group beyond the count does not make the study a named one.
            d.m_groups[5].m_strGroupId = "Old";
        });
        const Record before = Stored();
        Build(1);
        ui.Click(1035);
        ASSERT_EQ(view->m_nCurrentPage, 2);
        const Record d = Stored();
        EXPECT_EQ(d->m_header.m_nGroupDoseUnit, named ? 0 : kStdDoseUnit) << named;
        EXPECT_EQ(d->m_header.m_nGroupFlowUnit, named ? 0 : kStdFlowUnit) << named;
        // Both the first and the last animal of the whole array are checked, so the units reach
        // every animal, not just those in the 3 used groups.
        for (int k : {0, CSystemData::kAnimals - 1}) {
            const CAnimalRecord& animal = d->m_animals[k];
            const CAnimalRecord& old = before->m_animals[k];
            EXPECT_EQ(animal.m_nTimeUnit, named ? old.m_nTimeUnit : kStdTimeUnit) << k;
            EXPECT_EQ(animal.m_nFlowUnit, named ? old.m_nFlowUnit : kStdFlowUnit) << k;
            EXPECT_EQ(animal.m_nDoseUnit, named ? old.m_nDoseUnit : kStdDoseUnit) << k;
        }
        // The default start dates were applied.
        EXPECT_EQ(d->m_pumpSettings[0].m_nStartDateTime, CSystemData::ParseDateTime("13/05/07 00:00"));
        // Page 2 is left before the next pass stores the files again and builds page 1.
        view->LeaveGroupsPage();
    }
}

TEST_F(PageFlowTest, HeaderNextSavesTheFieldsAndNotesWhetherTheStudyIsDownloaded)
{
    // With every group downloaded, HeaderNext both saves the edited study name and sets
    // m_bAllDownloaded.
    StoreFiles(AllGroupsDownloaded);
    Build(1);
    ui.SetText(1038, "Renamed");
    ui.Click(1035);
    EXPECT_EQ(Stored()->m_header.m_strStudyName, "Renamed");
    EXPECT_EQ(view->m_bAllDownloaded, 1);
}

TEST_F(PageFlowTest, AFailedCheckGivesTheFocusBackToTheFieldItFocused)
{
    StoreFiles([](CSystemData& d) { d.m_header.m_strCompound = ""; });
    Build(1);
    ExpectMessageBox(msg::kEnterRequiredFields, IDOK);
    ui.Click(1035);
    EXPECT_EQ(ui.Focused(), 1050u);
    EXPECT_EQ(view->m_nCurrentPage, 1);

    // The files are stored afresh and page 1 is left before page 2 is built; the second half then
    // repeats the focus check on the groups page.
    StoreFiles();
    view->LeaveHeaderPage();
    Build(2);
    ui.SetText(3004, "");
    ExpectMessageBox(msg::kEnterRequiredFields, IDOK);
    ui.Click(2071);
    EXPECT_EQ(ui.Focused(), 3004u);
    // What was typed was saved before the check.
    EXPECT_EQ(Stored()->m_header.m_nMinAnimalWeight, 0);
}

TEST_F(PageFlowTest, GroupsNextAndPumpBackTakeTheWeightBaselineOfTheCurrentGroup)
{
    StoreFiles([](CSystemData& d) {
        // Current group 1 whose third animal weighs 280; the other animals keep 250 g from
        // StoreFiles.
        d.m_header.m_nCurrentGroup = 1;
        d.m_animals[CSystemData::AnimalIndex(1, 2)].m_nWeight[0] = 280;
    });
    Build(2);
    ui.Click(2071);
    ASSERT_EQ(view->m_nCurrentPage, 3);
    // Baseline entries follow the current group's animals: entry 0 is 250, entry 2 is animal 2's
    // 280, and entry 3 is 0 because the group has only 3 animals.
    EXPECT_EQ(view->m_nBatteryBaseline[0], 250);
    EXPECT_EQ(view->m_nBatteryBaseline[2], 280);
    EXPECT_EQ(view->m_nBatteryBaseline[3], 0);

    // Entered as flow rates, the baseline is all zeros.
    StoreFiles([](CSystemData& d) { d.m_header.m_nGroupEntryMode = 1; });
    view->LeaveAnimalsPage();
    Build(4);
    ui.Click(2320);
    ASSERT_EQ(view->m_nCurrentPage, 3);
    for (int baseline : view->m_nBatteryBaseline)
        EXPECT_EQ(baseline, 0);
}

TEST_F(PageFlowTest, GroupsBackOfAWhollyDownloadedStudyOpensStudySelectionOnce)
{
    StoreFiles(AllGroupsDownloaded);
    Build(2);
    // Back on a fully downloaded study stays on page 2 and opens study selection instead of page
    // 1.
    ui.Click(2070);
    EXPECT_EQ(view->m_nCurrentPage, 2);
    ASSERT_NE(view->m_pStudySelectionDlg->GetSafeHwnd(), nullptr);
    void* const selection = view->m_pStudySelectionDlg->GetSafeHwnd();
    // A second Back must find the same window handle, so the selection dialog is not created
    // twice.
    ui.Click(2070);
    EXPECT_EQ(view->m_pStudySelectionDlg->GetSafeHwnd(), selection);
    EXPECT_EQ(view->m_bAllDownloaded, 1);
}

TEST_F(PageFlowTest, TheFourPagesCanBeWalkedForwardAndBack)
{
    // States of 3 keep every animal undownloaded, so Animals Next leads to page 4 and never to
    // page 6.
    StoreFiles([](CSystemData& d) { SetAnimalStates(d, {3, 3, 3}); });
    Build(1);
    // Each pair gives a button and the page it must lead to; the walk ends by going forward from
    // page 1 again, and no message box may appear anywhere along it.
    for (const auto& [button, page] :
         {std::pair{1035u, 2}, {2071u, 3}, {2161u, 4}, {2320u, 3}, {2160u, 2}, {2070u, 1}, {1035u, 2}}) {
        ui.Click(button);
        EXPECT_EQ(view->m_nCurrentPage, page) << button;
    }
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
}

} // namespace
