// The row buttons "E" (reopen a downloaded group or animal) and "C" (copy
// the group or animal above, under a derived ID) of the Groups and Animals
// pages, driven by their numbers with the message boxes answered here.
#include <functional>
#include <string>

#include "resources/MessageIds.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

// Control IDs are per-row bases: the button of row n is the base plus n, so kGroupCopy + 1 acts on
// the second group, index 1, and kAnimalCopy + 2 acts on the animal at index 2.
constexpr UINT kGroupEdit = 3100;
constexpr UINT kGroupCopy = 3120;
constexpr UINT kAnimalEdit = 3140;
constexpr UINT kAnimalCopy = 3160;
constexpr UINT kGroupRemark = 2121;
constexpr UINT kAnimalId = 2167;

class RowEditCopyTest : public MainViewTest {
protected:
    RowEditCopyTest() : MainViewTest(StartPage::Left) {}

    // `groups` groups ("G1"...) of `animals` animals ("A<g>-<a>", 250 g, the
    // pump "<g><a>" with factor 1000 + a), changed by `edit`.
    static void Store(int groups, int animals, const Edit& edit = {})
    {
        // The study starts from NewStudy, so the defaults written here apply before `edit` runs,
        // and each case only has to override the fields it cares about.
        auto d = studyrecords::NewStudy(groups, animals);
        studyrecords::NamedGroups(*d, 400);
        for (int g = 0; g < groups; ++g) {
            d->m_groups[g].m_strGroupRemark.Format("Remark %d", g + 1);
            for (int a = 0; a < animals; ++a) {
                const int k = CSystemData::AnimalIndex(g, a);
                // The pump ID and factor differ per slot, so later checks can tell whether a copy
                // kept the target's own pump or took the source's.
                d->m_pumpSettings[k].m_nPumpId = static_cast<std::uint32_t>(100 * (g + 1) + a);
                d->m_pumpSettings[k].m_nCalibrationFactor = 1000 + a;
            }
        }
        // `edit` goes to Store together with the record, so its changes are part of what the page
        // is built from.
        studyrecords::Store(*d, edit);
    }

    void BuildGroups(int groups, int animals, const Edit& edit = {})
    {
        // The file is stored before the page is built, so the page reads the prepared study.
        Store(groups, animals, edit);
        view->BuildGroupsPage();
    }

    void BuildAnimals(int groups, int animals, const Edit& edit = {})
    {
        Store(groups, animals, edit);
        view->BuildAnimalsPage();
        // The group values are snapshotted once the Animals page is built.
        view->SnapshotGroupValues();
    }

    // The time zone and clock stay fixed for the whole lifetime of each test, since they are
    // fixture members.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

CAnimalRecord& AnimalOf(CSystemData& d, int group, int animal)
{
    return d.m_animals[CSystemData::AnimalIndex(group, animal)];
}

void AllInState(CSystemData& d, int group, int state)
{
    // The loop covers every slot of the group, kAnimalsPerGroup of them, not just the animals the
    // study uses.
    for (int a = 0; a < CSystemData::kAnimalsPerGroup; ++a)
        AnimalOf(d, group, a).m_nSetupState = state;
}

// ---- Copy of a group ------------------------------------------------------------------------

// Group 1 (G1, R001 .. R010, fully downloaded) copied into group 2 of a study
// of 10 animals per group.
void TenAnimalsFromR001(CSystemData& d)
{
    d.m_groups[0].m_strGroupId = "G1";
    // The source group and its animals are in state 7, which the copy must not carry over. The
    // target's animals are in state 3.
    d.m_groups[0].m_nGroupState = 7;
    d.m_groups[0].m_nInfusionMode = 1;
    AllInState(d, 0, 7);
    for (int a = 0; a < 10; ++a) {
        CString id;
        id.Format("R%03d", a + 1);
        AnimalOf(d, 0, a).m_strAnimalId = id;
        AnimalOf(d, 0, a).m_nCalibrationFlags = 1;
        AnimalOf(d, 0, a).m_nUploadState = 2;
        AnimalOf(d, 0, a).m_strUploadRemark = "uploaded";
        // The step repeat code is set only on the source pumps. The copy is expected to carry it
        // to the target, while the pump ID and factor stay the target's.
        d.m_pumpSettings[CSystemData::AnimalIndex(0, a)].m_nStepRepeatCode[3] = 77;
    }
    // "Old" and state 3 mark the target, so the test can see both being overwritten.
    d.m_groups[1].m_strGroupId = "Old";
    AllInState(d, 1, 3);
}

TEST_F(RowEditCopyTest, AGroupCopyRenamesItsAnimalsPastTheSourceGroupAndKeepsItsOwnPumps)
{
    // Three groups of ten animals make the copy from group 1 into group 2 rename R001..R010 to
    // R11..R20. The number goes up by the ten animals per group and loses its zero padding.
    BuildGroups(3, 10, [](CSystemData& d) {
        TenAnimalsFromR001(d);
        // A slot beyond the animals per group: renamed, but never compared.
        AnimalOf(d, 0, 12).m_strAnimalId = "R001";
    });
    // The click copies the row above, group index 0, into group index 1.
    ui.Click(kGroupCopy + 1);

    const Record s = Stored();
    const CGroupRecord& group = s->m_groups[1];
    // G1 becomes G2 by the same increment rule as the animal IDs.
    EXPECT_EQ(group.m_strGroupId, "G2");
    EXPECT_EQ(group.m_strGroupRemark, "Remark 2");
    EXPECT_EQ(group.m_nInfusionMode, 1);
    EXPECT_EQ(group.m_nGroupState, 1); // a downloaded group's copy is not downloaded
    for (int a = 0; a < 10; ++a) {
        const int k = CSystemData::AnimalIndex(1, a);
        CString id;
        // For animal a, the ID is R001 + a + 10, for example a = 0 gives R11 and a = 9 gives R20.
        id.Format("R%d", 11 + a);
        EXPECT_EQ(s->m_animals[k].m_strAnimalId, id) << a;
        EXPECT_EQ(s->m_animals[k].m_nSetupState, 1) << a;
        // The target's own pump and upload report stay.
        EXPECT_EQ(s->m_pumpSettings[k].m_nPumpId, 200u + a);
        // The values 200 + a and 1000 + a are the target's own pump values from Store, not the
        // source's 100 + a.
        EXPECT_EQ(s->m_pumpSettings[k].m_nCalibrationFactor, 1000 + a);
        EXPECT_EQ(s->m_pumpSettings[k].m_nStepRepeatCode[3], 77);
        // The source had calibration flags 1 and an upload state of 2, so these zeros show the
        // target's report is not taken from the source.
        EXPECT_EQ(s->m_animals[k].m_nCalibrationFlags, 0);
        EXPECT_EQ(s->m_animals[k].m_nUploadState, 0);
        EXPECT_EQ(s->m_animals[k].m_strUploadRemark, "");
    }
    // Every one of the 50 slots loses its recognised and downloaded bits.
    for (int a = 10; a < CSystemData::kAnimalsPerGroup; ++a)
        EXPECT_EQ(s->m_animals[CSystemData::AnimalIndex(1, a)].m_nSetupState, 1) << a;
    // Slot 12 held R001 in the source. It takes the same offset and becomes R11, even though it
    // duplicates animal 0's new ID.
    EXPECT_EQ(AnimalOf(*s, 1, 12).m_strAnimalId, "R11");
    // The page is refilled, not rebuilt.
    EXPECT_EQ(ui.Text(2073 + 1), "G2");
    // The source group is left untouched by the copy.
    EXPECT_EQ(s->m_groups[0].m_strGroupId, "G1");
}

TEST_F(RowEditCopyTest, AGroupCopyIsComparedWithTheIdsTheStudyWillHold)
{
    // Group 2 already holds the new IDs, in the other order.
    BuildGroups(2, 10, [](CSystemData& d) {
        // Group 2 already holds R20..R11, the same IDs the copy will write. The copy is still
        // accepted because those slots are themselves overwritten, so no ID in the resulting study
        // clashes.
        TenAnimalsFromR001(d);
        for (int a = 0; a < 10; ++a) {
            CString id;
            id.Format("R%d", 20 - a);
            AnimalOf(d, 1, a).m_strAnimalId = id;
        }
    });
    ui.Click(kGroupCopy + 1);
    const Record s = Stored();
    EXPECT_EQ(s->m_groups[1].m_strGroupId, "G2");
    EXPECT_EQ(AnimalOf(*s, 1, 0).m_strAnimalId, "R11");
    EXPECT_EQ(AnimalOf(*s, 1, 9).m_strAnimalId, "R20");
}

// Each case pairs a test name with an edit that makes the copy of group 1 into group 2 invalid.
struct RefusedGroupCase {
    const char* name;
    Edit edit;
};

class RefusedGroupCopyTest : public RowEditCopyTest, public ::testing::WithParamInterface<RefusedGroupCase> {};

TEST_P(RefusedGroupCopyTest, ARefusedCopyLeavesTheFileAsThePageSaveLeftIt)
{
    // Three groups of four animals. The remark typed into row 1 and saved gives a known file state
    // before the refused copy.
    BuildGroups(3, 4, GetParam().edit);
    ui.SetText(kGroupRemark + 1, "typed");
    view->SaveGroupsPage();
    const std::vector<uint8_t> saved = folder.Get("protocol.nvf");
    // The expected box is arranged before the click because it is shown during the click and
    // answered with OK.
    ExpectMessageBox(msg::kCopyRefused, IDOK);
    ui.Click(kGroupCopy + 1);
    // The refused copy leaves the file byte-identical to the saved one.
    EXPECT_EQ(folder.Get("protocol.nvf"), saved);
    // The remark still reads "typed", so what the page save wrote stays in place.
    EXPECT_EQ(Stored()->m_groups[1].m_strGroupRemark, "typed");
}

// Case GroupIdTaken: the copy would name group index 1 "G2", which group index 2 already holds.
// Case GroupIdTooLong: incrementing the 16-character ID's trailing 99 gives a longer ID.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedGroupCopyTest,
    ::testing::Values(RefusedGroupCase{"GroupIdTaken", [](CSystemData& d) { d.m_groups[2].m_strGroupId = "G2"; }},
                      RefusedGroupCase{"GroupIdTooLong",
                                       [](CSystemData& d) { d.m_groups[0].m_strGroupId = "ABCDEFGHIJKLMN99"; }},
                      RefusedGroupCase{"AnimalIdTaken",
                                       [](CSystemData& d) {
                                           // With four animals per group, R1 in group 1 becomes R5
                                           // for its slot in group 2.
                                           AnimalOf(d, 0, 0).m_strAnimalId = "R1";
                                           AnimalOf(d, 2, 3).m_strAnimalId = "R5"; // R1 + 4 in group 2
                                       }},
                      RefusedGroupCase{"AnimalIdTooLong",
                                       [](CSystemData& d) { AnimalOf(d, 0, 2).m_strAnimalId = "ABCDEFGHIJKLMNOP"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Copy of an animal ----------------------------------------------------------------------

TEST_F(RowEditCopyTest, AnAnimalCopyWithoutANumberTakesItsRunningPositionAndKeepsItsOwnPump)
{
    // The current group is index 1, so the Animals page shows the second group. "Rat" has no
    // number, so its copy takes a number from its position.
    BuildAnimals(3, 5, [](CSystemData& d) {
        d.m_header.m_nCurrentGroup = 1;
        AnimalOf(d, 1, 1).m_strAnimalId = "Rat";
        AnimalOf(d, 1, 1).m_nSetupState = 1;
        AnimalOf(d, 1, 1).m_nWeight[0] = 280;
        AnimalOf(d, 1, 1).m_nDoseUnit = 3;
        AnimalOf(d, 1, 2).m_nSetupState = 2; // recognised: its own pump stays recognised
        AnimalOf(d, 1, 2).m_nUploadState = 5;
    });
    // The click copies animal index 1 into animal index 2 of the current group.
    ui.Click(kAnimalCopy + 2);

    const Record s = Stored();
    const int k = CSystemData::AnimalIndex(1, 2);
    EXPECT_EQ(s->m_animals[k].m_strAnimalId, "Rat7"); // group 1 x 5 + 2
    // The expected 3 combines the source's state 1 with the recognised bit 2 the target already
    // had.
    EXPECT_EQ(s->m_animals[k].m_nSetupState, 3);
    EXPECT_EQ(s->m_animals[k].m_nWeight[0], 280);
    EXPECT_EQ(s->m_animals[k].m_nDoseUnit, 3);
    // The target's own upload state of 5 stays.
    EXPECT_EQ(s->m_animals[k].m_nUploadState, 5);
    // Pump 202 and factor 1002 are the target slot's own values from Store.
    EXPECT_EQ(s->m_pumpSettings[k].m_nPumpId, 202u);
    EXPECT_EQ(s->m_pumpSettings[k].m_nCalibrationFactor, 1002);
    // Rebuilt, and the copy's weight is the battery check's new baseline.
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(ui.Text(kAnimalId + 2), "Rat7");
    // The copied weight of 280 replaces the target's 250 g from Store as the battery baseline of
    // row 2.
    EXPECT_EQ(view->m_nBatteryBaseline[2], 280);
}

TEST_F(RowEditCopyTest, AnAnimalCopyOfADownloadedAnimalIsNotDownloaded)
{
    BuildAnimals(1, 4, [](CSystemData& d) {
        AnimalOf(d, 0, 0).m_strAnimalId = "R009";
        AnimalOf(d, 0, 0).m_nSetupState = 7;
    });
    // The click copies animal index 0 into index 1. R009 plus one gives R10, without zero padding,
    // and state 7 becomes 1.
    ui.Click(kAnimalCopy + 1);
    const Record s = Stored();
    EXPECT_EQ(AnimalOf(*s, 0, 1).m_strAnimalId, "R10");
    EXPECT_EQ(AnimalOf(*s, 0, 1).m_nSetupState, 1);
}

TEST_F(RowEditCopyTest, AnAnimalCopyOverlappingAnotherGroupIsRefusedAndNothingOfItIsSaved)
{
    BuildAnimals(2, 3, [](CSystemData& d) {
        // The copy of R1 into animal index 1 would be R2, which animal index 2 of group 2 already
        // holds.
        AnimalOf(d, 0, 0).m_strAnimalId = "R1";
        AnimalOf(d, 1, 2).m_strAnimalId = "R2";
    });
    // The text typed into row 1 is saved first, so the refused copy can be checked against a known
    // file.
    ui.SetText(kAnimalId + 1, "typed");
    view->SaveAnimalsPage();
    const std::vector<uint8_t> saved = folder.Get("protocol.nvf");
    ExpectMessageBox(msg::kCopyRefused, IDOK);
    ui.Click(kAnimalCopy + 1);
    EXPECT_EQ(folder.Get("protocol.nvf"), saved);
    // Row 1 keeps the saved "typed" ID, so nothing of the refused copy reached the file.
    EXPECT_EQ(AnimalOf(*Stored(), 0, 1).m_strAnimalId, "typed");
}

TEST_F(RowEditCopyTest, TheFirstGroupAndTheFirstAnimalHaveNothingToCopy)
{
    BuildGroups(2, 3);
    const std::vector<uint8_t> before = folder.Get("protocol.nvf");
    // Row 0 has no row above it, so the call is made directly and the file must not change.
    view->CopyGroupRow(0);
    EXPECT_EQ(folder.Get("protocol.nvf"), before);
    // The Groups page is left before the Animals page is built, and the same no-op is checked for
    // animal row 0.
    view->LeaveGroupsPage();
    view->BuildAnimalsPage();
    view->CopyAnimalRow(0);
    EXPECT_EQ(folder.Get("protocol.nvf"), before);
}

// ---- Edit -----------------------------------------------------------------------------------

struct EditCase {
    const char* name;
    bool animalsPage;
    // The answer is given to the confirmation box, IDYES or IDNO.
    int answer;
};

class RowEditTest : public RowEditCopyTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(RowEditTest, OnlyYesReopensTheDownloadedRow)
{
    const EditCase& c = GetParam();
    // Both groups and all their slots are downloaded and uploaded. The current group is index 1,
    // so both pages act on the second group.
    const Edit downloaded = [](CSystemData& d) {
        d.m_header.m_nCurrentGroup = 1;
        for (int g = 0; g < 2; ++g) {
            d.m_groups[g].m_nGroupState = 7;
            AllInState(d, g, 7);
            for (int a = 0; a < CSystemData::kAnimalsPerGroup; ++a) {
                AnimalOf(d, g, a).m_nUploadState = 1;
                AnimalOf(d, g, a).m_strUploadRemark = "done";
            }
        }
    };
    if (c.animalsPage)
        BuildAnimals(2, 3, downloaded);
    else
        BuildGroups(2, 3, downloaded);
    // The file is captured before the click, so a No answer can be checked to leave it unchanged.
    const std::vector<uint8_t> before = folder.Get("protocol.nvf");
    ExpectMessageBox(msg::kAskSure, c.answer);
    const UINT button = (c.animalsPage ? kAnimalEdit : kGroupEdit) + 1;
    // The log records each control that takes the focus during the click.
    pf::test::FocusLog log;
    ui.Click(button);
    // No other control takes the focus: the button keeps it, or, rebuilt
    // with the page, leaves it to the view.
    for (UINT id : log.Taken())
        EXPECT_TRUE(id == button || id == view->GetDlgCtrlID()) << "taken by " << id;

    // Any answer other than Yes must leave the file as it was.
    if (c.answer != IDYES) {
        EXPECT_EQ(folder.Get("protocol.nvf"), before);
        return;
    }
    const Record s = Stored();
    // The Groups page reopens group 2 and all its animals; the Animals page
    // animal 2 of the current group 2.
    EXPECT_EQ(s->m_groups[1].m_nGroupState, 3);
    // Only the clicked group is reopened, and group index 0 keeps its state 7.
    EXPECT_EQ(s->m_groups[0].m_nGroupState, 7);
    for (int a = 0; a < CSystemData::kAnimalsPerGroup; ++a) {
        // On the Groups page every slot of group index 1 is reopened. On the Animals page only
        // animal index 1 is.
        const bool reopened = !c.animalsPage || a == 1;
        const CAnimalRecord& animal = AnimalOf(*s, 1, a);
        EXPECT_EQ(animal.m_nSetupState, reopened ? 3 : 7) << a;
        EXPECT_EQ(animal.m_nUploadState, reopened ? 0 : 1) << a;
        EXPECT_EQ(animal.m_strUploadRemark, reopened ? "" : "done") << a;
        EXPECT_EQ(AnimalOf(*s, 0, a).m_nSetupState, 7) << a;
    }
    // The page is built again with the row open.
    EXPECT_EQ(view->m_nCurrentPage, c.animalsPage ? 3 : 2);
    // After reopening, the row's edit button is disabled and its copy button is enabled.
    EXPECT_EQ(ui.Enabled((c.animalsPage ? kAnimalEdit : kGroupEdit) + 1), false);
    EXPECT_EQ(ui.Enabled((c.animalsPage ? kAnimalCopy : kGroupCopy) + 1), true);
}

// The four cases cover No and Yes on each of the two pages.
INSTANTIATE_TEST_SUITE_P(Pages, RowEditTest,
                         ::testing::Values(EditCase{"GroupsNo", false, IDNO}, EditCase{"GroupsYes", false, IDYES},
                                           EditCase{"AnimalsNo", true, IDNO}, EditCase{"AnimalsYes", true, IDYES}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
