// Page 1 "Header": building and filling it from the working protocol, its
// checks, saving, the concentration and count handlers, the pick lists with
// their customisation, and the default start dates.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Dialog.h"
#include "tests/gui/MainViewFixture.h"
#include "pump/InfusionCalc.h"
#include "modes/CustomizeMenuDlg.h"
#include "modes/PullDownListDlg.h"
#include "tests/support/TimeFixtures.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

// A registration with operators in slots 1 and 3 (slot 0 empty), the four
// pick lists filled, and a protocol of 4 groups of 3 animals.
void StoreFiles(const Edit& edit)
{
    // The registration and header are built in one fresh record and stored with `edit` applied, so
    // every test starts from the same files and each case changes only what its edit touches.
    auto record = studyrecords::NewRecord();
    CUserRegistration& r = record->m_registration;
    r.m_strInstitution = "Institute";
    r.m_strDepartment = "Pharmacology";
    r.m_strDirectorName = "Dr. Director";
    r.m_strOperatorName[1] = "Ann";
    r.m_strOperatorName[3] = "Bob";
    // Each count tells how many leading entries of its pick list are in use; the combo shows only
    // those entries, between "-" and "Add new option...".
    r.m_nSectionNameCount = 2;
    r.m_strSectionName[0] = "Lab A";
    r.m_strSectionName[1] = "Lab B";
    r.m_nAnimalSpeciesCount = 1;
    r.m_strAnimalSpecies[0] = "Rat";
    r.m_nAnimalStrainCount = 2;
    r.m_strAnimalStrain[0] = "Wistar";
    r.m_strAnimalStrain[1] = "SD";
    r.m_nAdministrationRouteCount = 1;
    r.m_strAdministrationRoute[0] = "i.v.";
    CProtocolHeader& h = record->m_header;
    // The three counts agree (4 x 3 = 12), so a check or a save that recomputes the total sees no
    // conflict unless a test changes one of them.
    h.m_nGroupCount = 4;
    h.m_nAnimalsPerGroup = 3;
    h.m_nTotalAnimals = 12;
    studyrecords::Store(*record, edit);
}

// A header that passes every check.
void CompleteHeader(CSystemData& d)
{
    CProtocolHeader& h = d.m_header;
    h.m_strStudyName = "Study";
    h.m_strStudyNumber = "S-1";
    h.m_strSectionName = "Lab B";
    h.m_strStudyDate = "10/05/12";
    h.m_strOperator = "Bob";
    h.m_strAnimalSpecies = "Rat";
    h.m_strAnimalStrain = "SD";
    h.m_nAnimalAge = 8;
    h.m_nAnimalAgeUnit = 2;
    h.m_strAdministrationRoute = "i.v.";
    h.m_strCompound = "Cmp";
    // Concentrations are held in tenths of a ug/ml, so 1.5 mg/ml is 1.5 x 10000 = 15000 and the
    // page shows it as "1.5" in unit 1 (mg/ml).
    h.m_nConcentration = 15000; // 1.5 mg/ml
    h.m_nConcentrationUnit = 1;
    h.m_strBuffer = "Saline";
    h.m_strRemark = "Remark";
}

// Reads the protocol back from the files, so assertions see only what a handler has actually
// stored and not what the page merely shows.
Record StoredProtocol()
{
    return dialogsupport::LoadSystemRecord(true);
}

class HeaderPageTest : public MainViewTest {
protected:
    // Stores the files (the complete header, changed by `edit`) and shows the page.
    void Build(const Edit& edit = [](CSystemData&) {})
    {
        // CompleteHeader runs first, so the test's edit overrides any header field it touches.
        StoreFiles([&edit](CSystemData& d) {
            CompleteHeader(d);
            edit(d);
        });
        view->BuildHeaderPage();
    }

    // The cast is unchecked: callers pass only ids of combo boxes.
    CComboBox* Combo(UINT id) const { return static_cast<CComboBox*>(view->GetDlgItem(id)); }
    std::vector<std::string> Items(UINT id) const
    {
        std::vector<std::string> items;
        for (int i = 0; i < Combo(id)->GetCount(); ++i) {
            CString text;
            Combo(id)->GetLBText(i, text);
            items.push_back(text.str());
        }
        return items;
    }
    CString Selected(UINT id) const
    {
        CString text;
        // With no selection (index -1) an empty text is returned, which lets tests compare against
        // "" or a row's text alike.
        if (Combo(id)->GetCurSel() >= 0) Combo(id)->GetLBText(Combo(id)->GetCurSel(), text);
        return text;
    }
    CRect RectOf(UINT id) const
    {
        CRect rect;
        view->GetDlgItem(id)->GetWindowRect(&rect);
        // The window rectangle is in screen coordinates; converting it to the view's client area
        // lets the test compare it with the page layout.
        view->ScreenToClient(&rect);
        return rect;
    }

    // The time zone and the clock are fixed for every test, so "now" in the default start dates
    // (PackedNow) is the same on each run.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

TEST_F(HeaderPageTest, BuildsItsLabelsAndInputsFilledFromTheWorkingProtocol)
{
    Build();
    EXPECT_EQ(view->m_nCurrentPage, 1);
    // The building flag must be cleared once the page is up, or later change handlers would take
    // their input for the page's own filling.
    EXPECT_EQ(view->m_bBuildingPage, 0);

    const struct {
        UINT id;
        const char* text;
        CFont* font;
    } labels[] = {{2600, "Infusion Protocol Setup", &view->m_fontArial20},
                  {2601, "Institute", &view->m_fontArial11},
                  {2700, "Pharmacology", &view->m_fontArial11},
                  {2701, "Dr. Director", &view->m_fontArial11},
                  {2605, "Study Date (yyyy/mm/dd) (*)", &view->m_fontSmall},
                  {2617, "Number of Animal in the Group (*)", &view->m_fontSmall},
                  {2620, "(*) is a required field.", &view->m_fontSmall},
                  {1035, "Next >>", &view->m_fontSmall},
                  {1036, "Cancel", &view->m_fontSmall}};
    for (const auto& label : labels) {
        EXPECT_EQ(ui.Text(label.id), label.text) << label.id;
        EXPECT_EQ(view->GetDlgItem(label.id)->GetFont(), label.font) << label.id;
    }
    EXPECT_EQ(RectOf(2618), CRect(400, 460, 550, 474));
    EXPECT_EQ(RectOf(1051), CRect(530, 365, 630, 387));
    EXPECT_EQ(RectOf(1052).TopLeft(), CPoint(630, 365));
    EXPECT_EQ(RectOf(1052).Width(), 80);
    for (UINT id : {1038u, 1039u, 1040u, 1041u, 1043u, 1044u, 1045u, 1046u, 1047u, 1048u, 1050u, 1051u, 1052u, 1053u,
                    1054u, 1055u, 1056u, 1057u, 3000u}) {
        EXPECT_TRUE(ui.Visible(id)) << id;
        // Control 3000 is checked only for being visible, not for its font.
        if (id != 3000) {
            EXPECT_EQ(view->GetDlgItem(id)->GetFont(), &view->m_fontTimes10) << id;
        }
    }
    EXPECT_FALSE(ui.Visible(1049));
    EXPECT_FALSE(ui.Visible(1804));

    const struct {
        UINT id;
        const char* text;
    } fields[] = {{1038, "Study"},  {1039, "S-1"}, {1041, "10/05/12"}, {1046, "8"},  {1050, "Cmp"},    {1051, "1.5"},
                  {1053, "Saline"}, {1054, "4"},   {1055, "3"},        {1056, "12"}, {1057, "Remark"}, {1049, "-"}};
    for (const auto& field : fields)
        EXPECT_EQ(ui.Text(field.id), field.text) << field.id;
    EXPECT_EQ(Items(1040), (std::vector<std::string>{"-", "Lab A", "Lab B", "Add new option..."}));
    // The operator list shows only the filled slots 1 and 3, with no "-" row and no "Add new
    // option..." row, unlike the other pick lists.
    EXPECT_EQ(Items(1043), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(Items(1045), (std::vector<std::string>{"-", "Wistar", "SD", "Add new option..."}));
    EXPECT_EQ(Items(1047), (std::vector<std::string>{"(Day(s))", "(Week(s))", "(Month(s))"}));
    EXPECT_EQ(Items(1804), (std::vector<std::string>{"(-)", "(Day(s))", "(Week(s))", "(Month(s))"}));
    EXPECT_EQ(Items(1052), (std::vector<std::string>{"(ug/ml)", "(mg/ml)", "(g/ml)"}));
    const struct {
        UINT id;
        const char* selected;
    } selections[] = {{1040, "Lab B"}, {1043, "Bob"},        {1044, "Rat"},     {1045, "SD"},
                      {1048, "i.v."},  {1047, "(Month(s))"}, {1052, "(mg/ml)"}, {1804, "(-)"}};
    for (const auto& s : selections)
        EXPECT_EQ(Selected(s.id), s.selected) << s.id;
    for (UINT id : {1051u, 1052u, 1054u, 1055u, 1056u})
        EXPECT_TRUE(ui.Enabled(id)) << id;
}

TEST_F(HeaderPageTest, ANewProtocolShowsTheDefaultsAndUnknownTextsSelectTheFirstItem)
{
    StoreFiles([](CSystemData& d) {
        // All three counts at zero stand for a protocol that has not been set up yet.
        d.m_header.m_nGroupCount = d.m_header.m_nAnimalsPerGroup = d.m_header.m_nTotalAnimals = 0;
        d.m_header.m_strOperator = "Retired"; // no longer registered
    });
    view->BuildHeaderPage();
    for (UINT id : {1054u, 1055u, 1056u})
        EXPECT_EQ(ui.Text(id), "0") << id;
    EXPECT_EQ(ui.Text(1046), "-");
    EXPECT_EQ(Selected(1047), "(Week(s))");
    for (UINT id : {1040u, 1044u, 1045u, 1048u})
        EXPECT_EQ(Selected(id), "-") << id;
    EXPECT_EQ(Selected(1043), "Ann");
    // With no group every group is downloaded.
    EXPECT_EQ(view->m_bAllDownloaded, 1);

    view->SaveHeaderPage();
    EXPECT_EQ(StoredProtocol()->m_header.m_strOperator, "Ann");
}

TEST_F(HeaderPageTest, ADownloadedAnimalLocksTheConcentrationAndTheCounts)
{
    const struct {
        int group;
        int animal;
        int state;
        // The lock needs a downloaded state on an animal inside the counts: states 4 and 7 lock,
        // state 3 does not, and animals in group 4 or at index 3 lie beyond the 4 x 3 protocol and
        // are ignored.
        bool locked;
    } cases[] = {{3, 2, 4, true}, {1, 0, 7, true}, {0, 0, 3, false}, {4, 0, 7, false}, {0, 3, 7, false}};
    for (const auto& c : cases) {
        Build(
            [&c](CSystemData& d) { d.m_animals[CSystemData::AnimalIndex(c.group, c.animal)].m_nSetupState = c.state; });
        for (UINT id : {1051u, 1052u, 1054u, 1055u, 1056u})
            EXPECT_EQ(ui.Enabled(id), !c.locked) << c.group << "/" << c.animal << " " << id;
        // The page is left before each new build, so the controls are created again and pick up
        // the next stored state.
        view->LeaveHeaderPage();
    }
    Build([](CSystemData& d) {
        for (int g = 0; g < 4; ++g)
            d.m_groups[g].m_nGroupState = 7;
    });
    // With all 4 groups in state 7 the flag is set; with only 3 of the 4 it stays clear, so every
    // group inside the count must be downloaded.
    EXPECT_EQ(view->m_bAllDownloaded, 1);
    Build([](CSystemData& d) {
        for (int g = 0; g < 3; ++g)
            d.m_groups[g].m_nGroupState = 7;
    });
    EXPECT_EQ(view->m_bAllDownloaded, 0);
}

// ---- the check ------------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    UINT id;          // the field changed, and focused on failure
    const char* text; // its text (edits)
    int selection;    // its selection (combos)
    int result;
};

class HeaderCheckTest : public HeaderPageTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(HeaderCheckTest, TheFirstBadFieldIsFocusedAndNoMessageIsShown)
{
    const CheckCase c = GetParam();
    // Clearing strain entry 1 leaves an empty text in combo row 2, after "-" and "Wistar", which
    // the EmptyStrainEntry case selects.
    Build([](CSystemData& d) { d.m_registration.m_strAnimalStrain[1] = ""; }); // an empty entry at 2
    // The strain stored ("SD") is not in the list any more: "-".
    Combo(1045)->SetCurSel(1);
    // Focus is put on the remark field so that a passing check can be seen to leave it there.
    ui.Focus(1057);
    ASSERT_EQ(view->CheckHeaderPage(), 0);

    // Combos are changed through their selection and edits through their text; the case's unused
    // member is ignored.
    const bool combo = dynamic_cast<CComboBox*>(view->GetDlgItem(c.id)) != nullptr;
    const CString before = ui.Text(c.id);
    if (combo)
        Combo(c.id)->SetCurSel(c.selection);
    else
        ui.SetText(c.id, c.text);
    EXPECT_EQ(view->CheckHeaderPage(), c.result);
    // On failure the check moves the focus to the field that failed; on success the focus stays on
    // 1057.
    EXPECT_EQ(ui.Focused(), c.result ? c.id : 1057u);
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
    // The check stores nothing.
    EXPECT_EQ(StoredProtocol()->m_header.m_strStudyName, "Study");
    // Leaving a count lowered to 0 would ask about it.
    if (!combo) ui.SetText(c.id, before.str());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderCheckTest,
    ::testing::Values(CheckCase{"NoStudyName", 1038, "", 0, 1}, CheckCase{"NoStudyNumber", 1039, "", 0, 1},
                      CheckCase{"NoStudyDate", 1041, "", 0, 1}, CheckCase{"AgeZero", 1046, "0", 0, 1},
                      CheckCase{"AgeEmpty", 1046, "", 0, 1}, CheckCase{"AgeDash", 1046, "-", 0, 0},
                      CheckCase{"NoCompound", 1050, "", 0, 1}, CheckCase{"ConcentrationZero", 1051, "0.0", 0, 1},
                      CheckCase{"NoGroups", 1054, "0", 0, 1}, CheckCase{"NoAnimals", 1055, "", 0, 1},
                      CheckCase{"NoTotal", 1056, "0", 0, 1}, CheckCase{"NoOperator", 1043, "", -1, 1},
                      CheckCase{"EmptyStrainEntry", 1045, "", 2, 1}, CheckCase{"SectionDash", 1040, "", 0, 0},
                      CheckCase{"SectionAddRow", 1040, "", 3, 0}, CheckCase{"RouteNone", 1048, "", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeaderPageTest, TheChecksRunInTheirOrder)
{
    Build([](CSystemData& d) {
        d.m_header.m_strStudyNumber = "";
        d.m_header.m_strCompound = "";
        d.m_header.m_strOperator = "";
    });
    // With no operator selected, three checks fail at once, so each check can only report the
    // first failure in its order.
    Combo(1043)->SetCurSel(-1);
    const UINT order[] = {1039, 1050, 1043};
    for (UINT id : order) {
        EXPECT_EQ(view->CheckHeaderPage(), 1);
        EXPECT_EQ(ui.Focused(), id);
        // Each failing field is repaired in turn; the next call must then stop at the next field,
        // and once all three are fixed the check passes.
        if (id == 1043)
            Combo(1043)->SetCurSel(0);
        else
            ui.SetText(id, "x");
    }
    EXPECT_EQ(view->CheckHeaderPage(), 0);
}

// ---- saving -------------------------------------------------------------------------------------

TEST_F(HeaderPageTest, SavedFieldsComeBackWhenThePageIsBuiltAgain)
{
    Build();
    const struct {
        UINT id;
        const char* text;
    } typed[] = {{1038, "New name"}, {1039, "N-2"}, {1041, "11/01/02"}, {1046, "12"},
                 {1050, "Drug"},     {1051, "2.5"}, {1053, "PBS"},      {1054, "2"},
                 {1055, "5"},        {1056, "10"},  {1057, "Note"},     {1049, "3 weeks"}};
    for (const auto& t : typed)
        ui.SetText(t.id, t.text);
    const struct {
        UINT id;
        int selection;
    } chosen[] = {{1040, 1}, {1043, 0}, {1044, 0}, {1045, 2}, {1048, 2 /* "Add new option..." */},
                  {1047, 0}, {1804, 3}, {1052, 2}};
    for (const auto& s : chosen)
        Combo(s.id)->SetCurSel(s.selection);

    view->SaveHeaderPage();
    const Record stored = StoredProtocol();
    const CProtocolHeader& h = stored->m_header;
    EXPECT_EQ(h.m_strStudyName, "New name");
    EXPECT_EQ(h.m_nAnimalAge, 12);
    // Unit 2 is g/ml, so 2.5 g/ml is stored as 2.5 x 10^7 tenths of a ug/ml = 25000000.
    EXPECT_EQ(h.m_nConcentration, 25000000); // 2.5 g/ml
    EXPECT_EQ(h.m_nConcentrationUnit, 2);
    EXPECT_EQ(h.m_nGroupCount, 2);
    EXPECT_EQ(h.m_nTotalAnimals, 10);
    EXPECT_EQ(h.m_strSectionName, "Lab A");
    EXPECT_EQ(h.m_strOperator, "Ann");
    EXPECT_EQ(h.m_strAnimalSpecies, "-");
    EXPECT_EQ(h.m_strAnimalStrain, "SD");
    EXPECT_EQ(h.m_strAdministrationRoute, "-");
    EXPECT_EQ(h.m_nAnimalAgeUnit, 0);
    EXPECT_EQ(h.m_strExperimentDuration, "3 weeks");
    // Duration unit row 3, "(Month(s))", is stored as 3, and the page built again selects it.
    EXPECT_EQ(h.m_nExperimentDurationUnit, 3);

    view->LeaveHeaderPage();
    view->BuildHeaderPage();
    for (const auto& t : typed)
        EXPECT_EQ(ui.Text(t.id), t.text) << t.id;
    EXPECT_EQ(Selected(1040), "Lab A");
    EXPECT_EQ(Selected(1048), "-");
    EXPECT_EQ(Selected(1804), "(Month(s))");
}

TEST_F(HeaderPageTest, SavingReadsTheAgeAsAWholeNumberAndKeepsValuesInTheirRange)
{
    Build();
    const struct {
        UINT id;
        const char* text;
        int unit; // of 1052
        // A pointer to a member lets one table check the age, the concentration and the group
        // count, each read back from the stored header.
        std::int32_t CProtocolHeader::*field;
        std::int32_t stored;
    } cases[] = {
        {1046, "-", 0, &CProtocolHeader::m_nAnimalAge, 65365},
        {1046, "12w", 0, &CProtocolHeader::m_nAnimalAge, 12},
        {1046, "12.5", 0, &CProtocolHeader::m_nAnimalAge, 12},
        {1046, "", 0, &CProtocolHeader::m_nAnimalAge, 0},
        {1051, "1.25", 1, &CProtocolHeader::m_nConcentration, 12000},
        // 4295 g/ml would wrap to 327040 in 32 bits: the limit is stored.
        {1051, "4295", 2, &CProtocolHeader::m_nConcentration, 300000000},
        {1051, "9999999999", 0, &CProtocolHeader::m_nConcentration, 300000000},
        // A count typed but not yet left is held to what the records hold.
        {1054, "99", 1, &CProtocolHeader::m_nGroupCount, 50},
    };
    for (const auto& c : cases) {
        ui.SetText(c.id, c.text);
        // The unit is set before each save because the stored concentration depends on it; for the
        // age cases unit 0 only changes how the untouched "1.5" is stored.
        Combo(1052)->SetCurSel(c.unit);
        view->SaveHeaderPage();
        EXPECT_EQ(StoredProtocol()->m_header.*c.field, c.stored) << c.id << " " << c.text;
    }
    // The total is recomputed on save from the clamped counts: 50 groups x 3 animals = 150.
    EXPECT_EQ(StoredProtocol()->m_header.m_nTotalAnimals, 150);
}

// ---- the concentration --------------------------------------------------------------------------

TEST_F(HeaderPageTest, AConcentrationAboveThirtyGramsPerMillilitreIsSetBackToTheLimit)
{
    Build();
    const struct {
        const char* text;
        int unit;
        bool refused;
        const char* shown;
    } cases[] = {{"31", 2, true, "30.0"},       {"4295", 2, true, "30.0"},
                 {"30001", 1, true, "30000.0"}, {"30000000.1", 0, true, "30000000.0"},
                 {"30.0", 2, false, "30.0"},    {"0.5", 1, false, "0.5"}};
    for (const auto& c : cases) {
        // Focus starts on another field, so that typing into 1051 and then moving to 1039 runs the
        // concentration's focus-loss handler.
        ui.Focus(1038);
        Combo(1052)->SetCurSel(c.unit);
        ui.Type(1051, c.text);
        // A refused value is replaced by the limit in the selected unit (30 g/ml, 30000 mg/ml or
        // 30000000 ug/ml) and the focus goes back to 1051; exactly 30.0 g/ml is accepted.
        if (c.refused) ExpectMessageBox(msg::kWrongParameter, IDOK);
        ui.Focus(1039); // leaving the field
        EXPECT_EQ(ui.Text(1051), c.shown) << c.text;
        EXPECT_EQ(ui.Focused(), c.refused ? 1051u : 1039u) << c.text;
    }
    EXPECT_EQ(view->m_bModified, 1);
    // Nothing of it is stored before the page is saved.
    EXPECT_EQ(StoredProtocol()->m_header.m_nConcentration, 15000);
}

TEST_F(HeaderPageTest, TheConcentrationSetsTheCalculatedDosesAndBoundsTheGroupsDoseColumn)
{
    Build([](CSystemData& d) {
        // With the stored maximum flow at 0, the handler has to derive the pump's range itself
        // instead of reading a stale one.
        d.m_working.m_nConstMaxFlowRate = 0; // not yet derived in the stored working record
        d.m_header.m_nGroupCount = 5;
    });
    // The pump's range: its highest rate and the lowest continuous one (1.0 ul/hr by default).
    const std::uint32_t maxFlow = 10u * static_cast<std::uint32_t>(CInfusionCalc().MaxFlowRate());
    // The maximum must be above the minimum flow of 10 tenths (1.0 ul/hr), so the upper and lower
    // clamps give different results.
    ASSERT_GT(maxFlow, 10u);
    view->m_pCombo2145->ResetContent();
    for (std::uint32_t unit = 0; unit < 4; ++unit)
        view->m_pCombo2145->AddString(CSystemData::DoseUnitText(unit));
    view->UpdateData(TRUE);
    view->m_nRadio2149 = 0; // "Dose"
    view->m_nSel2145 = 0;   // (ug/kg/hr)
    view->m_strText2146 = "250";
    view->m_strText3004 = "200";
    const char* typed[] = {"100000", "0.01", "0", "7", "99999999999"};
    for (int r = 0; r < 5; ++r)
        view->m_strText2109[r] = typed[r];
    view->m_strText2109[5] = "100000"; // beyond the count: left alone
    view->UpdateData(FALSE);

    ui.SetText(1051, "1.0");
    Combo(1052)->SetCurSel(1); // 1.0 mg/ml = 10000 x 0.1 ug/ml
    view->OnKillfocusConcentration();

    // Max: the highest flow for 250 g; min: 1.0 ul/hr for 200 g.
    const CString maxDose = CString::Formatted("%.2f", maxFlow * 10000.0 / (250 * 100));
    EXPECT_EQ(ui.Text(2147), maxDose + "(ug/kg/hr)");
    EXPECT_EQ(ui.Text(2148), "5.00(ug/kg/hr)");
    // Row by row: 100000 is above the maximum, 0.01 is raised to 5.00, 0 becomes "-", 7 is
    // formatted as 7.00, the huge value is cut to the maximum, and row 5 lies beyond the 5 groups
    // and keeps its text.
    const CString expected[] = {maxDose, "5.00", "-", "7.00", maxDose, "100000"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(view->m_strText2109[r], expected[r]) << r;

    // Flow Rate mode bounds the flows by the pump's range in the chosen flow unit.
    view->m_pCombo2145->ResetContent();
    for (std::uint32_t unit = 0; unit < 2; ++unit)
        view->m_pCombo2145->AddString(CSystemData::FlowUnitText(unit));
    view->UpdateData(TRUE);
    view->m_nRadio2149 = 1;
    view->m_nSel2145 = 0;
    const char* flows[] = {"1000", "0.5", "0", "5", "-"};
    for (int r = 0; r < 5; ++r)
        view->m_strText2109[r] = flows[r];
    view->UpdateData(FALSE);
    view->OnKillfocusConcentration();
    const CString maxText = CSystemData::FormatTenths(maxFlow);
    // In flow mode the same clamps apply to flows in tenths: 1000 is cut to the pump's maximum,
    // 0.5 is raised to 1.0, 0 and "-" show "-", and 5 becomes 5.0.
    const CString expectedFlows[] = {maxText, "1.0", "-", "5.0", "-"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(view->m_strText2109[r], expectedFlows[r]) << r;
    // Out of Dose mode the calculated doses are in the stored dose unit.
    EXPECT_EQ(ui.Text(2148), "5.00(ug/kg/hr)");
}

TEST_F(HeaderPageTest, ChangingTheConcentrationUnitChecksTheConcentrationAgain)
{
    Build();
    // SetText runs no focus-loss handler, so only the unit change that follows checks the 31.
    ui.SetText(1051, "31");
    ExpectMessageBox(msg::kWrongParameter, IDOK);
    // Selecting g/ml makes 31 g/ml exceed the limit, so the message box appears, the text is set
    // back to 30.0 and the focus returns to the concentration.
    ui.Select(1052, 2);
    EXPECT_EQ(ui.Text(1051), "30.0");
    EXPECT_EQ(ui.Focused(), 1051u);
}

// ---- the counts ---------------------------------------------------------------------------------

TEST_F(HeaderPageTest, LeavingACountConfirmsFewerLimitsToFiftyAndRestartsTheGrids)
{
    const struct {
        UINT id;
        const char* typed;
        UINT message; // 0: none
        int answer;
        const char* shown;
        const char* total;
        bool reset;
    } cases[] = {
        {1054, "60", msg::kTooManyGroups, IDOK, "50", "150", true},
        {1054, "2", msg::kAskFewerGroups, IDNO, "4", "12", false},
        {1054, "2", msg::kAskFewerGroups, IDYES, "2", "6", true},
        {1054, "5", 0, 0, "5", "15", true},
        {1055, "99", msg::kTooManyAnimals, IDOK, "50", "200", true},
        {1055, "1", msg::kAskFewerAnimals, IDNO, "3", "12", false},
        {1055, "1", msg::kAskFewerAnimals, IDYES, "1", "4", true},
    };
    for (const auto& c : cases) {
        // Non-zero current rows and top rows in the header and in every group record let the test
        // see which of them a count change resets.
        Build([](CSystemData& d) {
            d.m_header.m_nCurrentGroup = 2;
            d.m_header.m_nGroupTopRow = 1;
            for (CGroupRecord& group : d.m_groups) {
                group.m_nCurrentAnimal = 2;
                group.m_nAnimalTopRow = 1;
            }
        });
        ui.Type(c.id, c.typed);
        if (c.message) ExpectMessageBox(c.message, c.answer);
        ui.Focus(1038);
        EXPECT_EQ(ui.Text(c.id), c.shown) << c.id << " " << c.typed;
        EXPECT_EQ(ui.Text(1056), c.total) << c.id << " " << c.typed;

        const Record stored = StoredProtocol();
        const bool groups = c.id == 1054;
        // The reset is written to the files at once: a group change zeroes the header's current
        // group and top row, while an animal change zeroes each group's current animal and top
        // row, including group 49 beyond the count.
        EXPECT_EQ(stored->m_header.m_nCurrentGroup, groups && c.reset ? 0 : 2) << c.typed;
        EXPECT_EQ(stored->m_header.m_nGroupTopRow, groups && c.reset ? 0 : 1) << c.typed;
        for (int g : {0, 49}) {
            EXPECT_EQ(stored->m_groups[g].m_nCurrentAnimal, !groups && c.reset ? 0 : 2) << c.typed;
            EXPECT_EQ(stored->m_groups[g].m_nAnimalTopRow, !groups && c.reset ? 0 : 1) << c.typed;
        }
        // The count itself is stored with the page.
        EXPECT_EQ(stored->m_header.m_nGroupCount, 4);
        view->LeaveHeaderPage();
    }
}

// ---- the pick lists ----------------------------------------------------------------------------

// Adds `entry` to pick list `list` (0 Section .. 3 Route) as the customisation dialog would.
void AddPickListEntry(int list, const char* entry)
{
    Record record = dialogsupport::LoadSystemRecord();
    CUserRegistration& r = record->m_registration;
    std::int32_t* counts[] = {&r.m_nSectionNameCount, &r.m_nAnimalSpeciesCount, &r.m_nAnimalStrainCount,
                              &r.m_nAdministrationRouteCount};
    CString* entries[] = {r.m_strSectionName, r.m_strAnimalSpecies, r.m_strAnimalStrain, r.m_strAdministrationRoute};
    // The entry is written at the index given by the list's count, and then the count is raised,
    // as when the customisation dialog appends an entry.
    entries[list][(*counts[list])++] = entry;
    dialogsupport::SaveRegistration(*record);
}

void EndWith(Ui& ui, int result)
{
    // Ending the modal dialog with `result` returns control to the handler that opened it, which
    // then acts on that result.
    static_cast<CDialog*>(ui.Window())->EndDialog(result);
}

TEST_F(HeaderPageTest, AddNewOptionRunsTheCustomisationOnThatListAndSelectsTheNewEntry)
{
    Build();
    ui.SetText(1038, "Typed before"); // stored before the dialogs
    int opened = 0;
    // The customisation dialog on the Species list adds an entry; the list
    // overview asks for one more round, in which nothing is added.
    ExpectDialog(136, [&opened](Ui& dlg) {
        EXPECT_EQ(static_cast<CCustomizeMenuDlg*>(dlg.Window())->m_nInitialList, 1);
        ++opened;
        AddPickListEntry(1, "Mouse");
        EndWith(dlg, IDOK);
    });
    ExpectDialog(137, [](Ui& dlg) { EndWith(dlg, IDOK); });
    ExpectDialog(136, [&opened](Ui& dlg) {
        ++opened;
        EndWith(dlg, IDCANCEL);
    });
    ExpectDialog(137, [](Ui& dlg) { EndWith(dlg, IDCANCEL); });
    // Row 2 of the Species combo is "Add new option...", after "-" and "Rat".
    ui.Select(1044, 2); // "Add new option..." after the one entry
    EXPECT_EQ(opened, 2);

    // The refilled list places the new entry before the "Add new option..." row, and that entry
    // becomes the selection.
    EXPECT_EQ(Items(1044), (std::vector<std::string>{"-", "Rat", "Mouse", "Add new option..."}));
    EXPECT_EQ(Selected(1044), "Mouse");
    EXPECT_EQ(StoredProtocol()->m_header.m_strStudyName, "Typed before");
    EXPECT_EQ(view->m_bModified, 1);
    // The choice is stored with the page.
    view->SaveHeaderPage();
    EXPECT_EQ(StoredProtocol()->m_header.m_strAnimalSpecies, "Mouse");
}

TEST_F(HeaderPageTest, AddNewOptionWithNothingAddedKeepsTheChoiceHeldBefore)
{
    Build();
    ui.Select(1040, 1); // "Lab A"
    ExpectDialog(136, [](Ui& dlg) {
        EXPECT_EQ(static_cast<CCustomizeMenuDlg*>(dlg.Window())->m_nInitialList, 0);
        EndWith(dlg, IDCANCEL);
    });
    ExpectDialog(137, [](Ui& dlg) { EndWith(dlg, IDCANCEL); });
    // Row 3 is "Add new option..."; when nothing is added, the selection returns to the row held
    // before, "Lab A", and not to the row just picked.
    ui.Select(1040, 3);
    EXPECT_EQ(Selected(1040), "Lab A");
    view->SaveHeaderPage();
    EXPECT_EQ(StoredProtocol()->m_header.m_strSectionName, "Lab A");
}

TEST_F(HeaderPageTest, RefillingTheCombosKeepsWhatTheFieldsShowAndRenewsTheRegistrationTexts)
{
    Build();
    ui.SetText(1039, "typed, not saved");
    // The files change under the open page, and refilling must take the new registration texts
    // while keeping the unsaved text typed in the edits.
    StoreFiles([](CSystemData& d) {
        CompleteHeader(d);
        d.m_registration.m_strInstitution = "New Institute";
        d.m_registration.m_strSectionName[1] = "Lab C";
        d.m_header.m_strSectionName = "Lab C";
    });
    view->FillPullDownCombos();
    EXPECT_EQ(ui.Text(1039), "typed, not saved");
    EXPECT_EQ(ui.Text(2601), "New Institute");
    EXPECT_EQ(view->GetDlgItem(2601)->GetFont(), &view->m_fontArial11);
    EXPECT_EQ(Items(1040), (std::vector<std::string>{"-", "Lab A", "Lab C", "Add new option..."}));
    // The selection follows the section stored in the header, which now names the renamed entry
    // "Lab C".
    EXPECT_EQ(Selected(1040), "Lab C");

    // On the start page nothing happens.
    view->LeaveHeaderPage();
    // Off the header page the refill does nothing, so the combo keeps its 4 rows.
    view->m_nCurrentPage = 0;
    view->FillPullDownCombos();
    EXPECT_EQ(Combo(1040)->GetCount(), 4);
}

// ---- default start dates -------------------------------------------------------------------------

TEST_F(HeaderPageTest, UnsetDatesOfTheStudyTakeTheStudyDateOrNow)
{
    // kUnset is the value the dates are set to for the test, and kSet marks a date that must not
    // be replaced.
    constexpr PackedDateTime kUnset = 10000000;
    constexpr PackedDateTime kSet = 412345678;
    const struct {
        const char* studyDate;
        PackedDateTime expected;
    } cases[] = {{"10/05/12", CSystemData::ParseDateTime("10/05/12 00:00")},
                 {"2010/05/12", CSystemData::PackedNow()},
                 {"", CSystemData::PackedNow()},
                 // Two-digit years after 20 name the years up to 2048.
                 {"35/01/02", CSystemData::ParseDateTime("35/01/02 00:00")},
                 {"48/12/31", CSystemData::ParseDateTime("48/12/31 00:00")}};
    for (const auto& c : cases) {
        StoreFiles([&c](CSystemData& d) {
            d.m_header.m_strStudyDate = c.studyDate;
            d.m_animals[CSystemData::AnimalIndex(0, 1)].m_nScheduleDateTime = kSet;
            d.m_pumpSettings[CSystemData::AnimalIndex(3, 2)].m_nRcvStartDateTime = kSet;
            d.m_working.m_nStartDateTime = kUnset;
        });
        // Only dates equal to the unset value are filled, in the animal and pump records inside
        // the 4 x 3 counts and in the working record.
        view->ApplyDefaultStartDates();
        const Record d = StoredProtocol();
        // Animal (3, 2) is the last one inside 4 groups of 3, so its dates show that the fill
        // reaches the end of the counts.
        const CAnimalRecord& last = d->m_animals[CSystemData::AnimalIndex(3, 2)];
        const CPumpSettingRecord& lastPump = d->m_pumpSettings[CSystemData::AnimalIndex(3, 2)];
        for (PackedDateTime date :
             {last.m_nRefillDateTime, last.m_nExchangeFromDateTime, last.m_nScheduleDateTime, last.m_nEndDateTime,
              lastPump.m_nStartDateTime, lastPump.m_nValidationStartDateTime, d->m_working.m_nStartDateTime,
              d->m_working.m_nRcvStartDateTime, d->m_working.m_nValidationStartDateTime})
            EXPECT_EQ(date, c.expected) << c.studyDate;
        // Dates already set stay; animals beyond the counts are left alone.
        EXPECT_EQ(d->m_animals[CSystemData::AnimalIndex(0, 1)].m_nScheduleDateTime, kSet);
        EXPECT_EQ(lastPump.m_nRcvStartDateTime, kSet);
        // Animal index 3 of group 0 and group 4 lie beyond the counts and keep the unset value.
        EXPECT_EQ(d->m_animals[CSystemData::AnimalIndex(0, 3)].m_nEndDateTime, kUnset);
        EXPECT_EQ(d->m_animals[CSystemData::AnimalIndex(4, 0)].m_nEndDateTime, kUnset);
    }
    // The packed value is compared with a sum written out by hand, so that ParseDateTime and the
    // handler cannot agree on a wrong value.
    EXPECT_EQ(cases[0].expected, 400000000u + 4000000u + 110000u); // 2010/05/12 00:00
    EXPECT_EQ(CSystemData::FormatPackedDateTimeLong(cases[3].expected), "2035/01/02 00:00");
    EXPECT_EQ(CSystemData::FormatPackedDateTimeLong(cases[4].expected), "2048/12/31 00:00");
}

} // namespace
