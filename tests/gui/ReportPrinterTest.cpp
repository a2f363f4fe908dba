// The printed reports: the study's "Schedule List" pages and the upload
// page of one animal. Geometry and page structure are read from a recording
// print target with every position derived from the page formulas; the
// print jobs themselves go through the print dialog into PDF files that
// poppler's tools read back (pages, title, words and their boxes, pixels).
#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/SystemData.h"
#include "monitor/ReportPrinter.h"
#include "platform/core/Clock.h"
#include "platform/gui/Print.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"
#include "tests/gui/driver/GuiDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/gui/driver/RecordingPrintTarget.h"

namespace {

using pf::test::PrintOp;
using pf::test::RecordingPrintTarget;
using Study = std::unique_ptr<CSystemData>;

// Parses the two-digit-year "yy/mm/dd hh:mm" text that this file also expects the report to print,
// as in "13/05/08 09:58".
PackedDateTime At(const char* text)
{
    return CSystemData::ParseDateTime(text);
}

// The page quantities as the report defines them, for a printable area H x V.
struct Geometry {
    // The size band comes from H alone, 2000 and 3500 being its upper bounds. Each font size is V
    // divided by that band's divisor, rounded down to whole tens. With kH x kV: band 2, s0 = 6814
    // / 60 * 10 = 1130, s2 = 520, s3 = 420, X = 1136, P = 83, Y0 = 293 and W = (4760 - 1136 - 200)
    // / 6 = 570.
    Geometry(int h, int v) : H(h), V(v)
    {
        const int column = H <= 2000 ? 0 : (H <= 3500 ? 1 : 2);
        const int d0[] = {70, 60, 60}, d2[] = {150, 140, 130}, d3[] = {180, 170, 160};
        s0 = V / d0[column] * 10;
        s2 = V / d2[column] * 10;
        s3 = V / d3[column] * 10;
        X = s2 * 18 / 10 + 200;
        P = s2 * 16 / 100;
        Y0 = s0 * 3 / 20 + 124;
        W = (H - X - 200) / 6;
    }
    // A column's text starts 10 pixels right of its left border. Column 0 of the kH x kV page is
    // at 1136 + 10 = 1146.
    int ColumnX(int c) const { return X + c * W + 10; }
    // The "Remark(G)" row: 20 header rows, three pitches, four group rows.
    int TableTop() const { return Y0 + 19 * P + 3 * P + 3 * P; }
    // H and V are the printable area in device pixels. s0, s2 and s3 are the font sizes of kinds
    // 0, 2 and 3: title, captions and remarks. X is the left border of the first value column, P
    // the row pitch, Y0 the first header row and W the width of one animal column.
    int H, V, s0 = 0, s2 = 0, s3 = 0, X = 0, P = 0, Y0 = 0, W = 0;
};

// A printable area about that of an A4 page at 600 dpi.
constexpr int kH = 4760;
// At this size every value in Geometry uses the widest band, the one the font test checks as 520,
// 420 and 1130.
constexpr int kV = 6814;

// A study of `groups` groups of `animals` animals: constant flow, instant,
// not downloaded, no uploads, no planned refills, no refill log.
Study MakeStudy(int groups, int animals)
{
    // Resetting first gives every field this function leaves alone a known default, so the tests
    // depend only on what is set below.
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    d->m_registration.m_strInstitution = "Inst";
    d->m_registration.m_strDirectorName = "Dr. Boss";
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Study Q";
    // Set only so that the first-page test can check that this note never reaches the paper.
    h.m_strHeaderNote = "not printed";
    // The first-page test expects this age to print as "-".
    h.m_nAnimalAge = 65365;
    h.m_nAnimalAgeUnit = 0;
    h.m_nConcentration = 1000;
    h.m_nConcentrationUnit = 0;
    h.m_nGroupCount = groups;
    h.m_nAnimalsPerGroup = animals;
    // The total must agree with groups times animals, since the report is paged from these counts.
    h.m_nTotalAnimals = groups * animals;
    for (int g = 0; g < groups; ++g) {
        CGroupRecord& group = d->m_groups[g];
        group.m_strGroupId = CString::Formatted("G%d", g + 1);
        group.m_nFlowRateMode = 0;
        group.m_nInfusionMode = 0;
        group.m_nGroupState = 0;
        for (int a = 0; a < animals; ++a) {
            // One flat index serves both the animal record and the pump setting of the same
            // animal.
            const int k = CSystemData::AnimalIndex(g, a);
            CAnimalRecord& animal = d->m_animals[k];
            CPumpSettingRecord& pump = d->m_pumpSettings[k];
            animal.m_strAnimalId = CString::Formatted("A%d-%d", g + 1, a + 1);
            // Weights of 200 + a make each column distinct, so a value read from the wrong column
            // shows up as a failure.
            animal.m_nWeight[0] = 200 + a;
            animal.m_nInitialVolumeSetting = 100;
            animal.m_nUploadState = 0;
            animal.m_nRefillCount = 0;
            animal.m_nDose = 150;
            // No planned refills, so a schedule shows only its first refill pair until a test
            // plants one.
            for (int& planned : animal.m_nPlannedRefill)
                planned = 0;
            // The start lies one day after the clock the fixture fixes, so the study has not begun
            // at print time.
            pump.m_nStartDateTime = At("13/05/08 10:00");
            pump.m_nVariableFlow = 0;
            pump.m_nConstFlowRate = 125;
            pump.m_nConstDuration = 480;
            pump.m_nConstVolume = 60000;
            pump.m_nInitialVolume = 200;
            // Every variable step stays off, so a group switched to variable flow prints no step
            // rows until a test turns steps on.
            for (int& active : pump.m_nStepActive)
                active = 0;
        }
    }
    return d;
}

// Prints onto a recording target sized kH x V in place of a printer, so tests inspect every text,
// line and rectangle with its page, position, font and pen.
class ReportPrinterTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fixed clock keeps the time-dependent values, such as infused and remaining volumes,
        // the same on every run.
        clock_seam::SetNowForTest(1367884800 + 9 * 3600); // 2013/05/07 09:00
    }
    void TearDown() override
    {
        // Restoring the forced no-printer state here keeps a test that forces it from affecting
        // the print jobs of later tests.
        pf::ForceNoPrinterDC(false);
        clock_seam::SetNowForTest(std::nullopt);
        GuiTest::TearDown();
    }

    // Renders the whole study, every group with its continuation pages, and returns the recorded
    // operations.
    RecordingPrintTarget PrintStudy(const CSystemData& data, int V = kV)
    {
        RecordingPrintTarget target(kH, V);
        CReportPrinter printer;
        printer.PrintStudyOn(target, data);
        return target;
    }
    // Renders the upload page of the header's current group and that group's current animal.
    RecordingPrintTarget PrintUpload(const CSystemData& data, int V = kV)
    {
        RecordingPrintTarget target(kH, V);
        CReportPrinter printer;
        printer.PrintUploadInfoOn(target, data);
        return target;
    }
    // The texts of the row whose caption is `caption` (the first such
    // caption at or after `from`): the values by column, "" where a column has none.
    static std::vector<std::string> RowValues(const RecordingPrintTarget& t, const Geometry& g,
                                              const std::string& caption, int columns, const PrintOp* from = nullptr)
    {
        // When `from` is given, the search starts there, so a caption used more than once can be
        // read row by row.
        const PrintOp* head = t.FindText(caption, from);
        std::vector<std::string> values;
        if (!head) return values;
        for (int c = 0; c < columns; ++c) {
            const PrintOp* cell = t.TextAt(head->page, g.ColumnX(c), head->y);
            values.push_back(cell ? cell->text : "<none>");
        }
        return values;
    }
};

// ---- geometry, fonts and pages ------------------------------------------------

TEST(ReportPrinterFonts, FontSizesFollowThePrintableArea)
{
    // Each case gives a printable area, a font kind and the expected size.
    struct Case {
        int H, V, kind, size;
    };
    // The pairs 2000/2001 and 3500/3501 sit on the band borders. For 2000 x 2800, kind 0 gives
    // 2800 / 70 * 10 = 400 and kind 3 gives 2800 / 180 * 10 = 150. For 2001 x 4000, kind 0 gives
    // 4000 / 60 * 10 = 660. Kind 1 at full size equals kind 0, 1130.
    const Case cases[] = {
        {2000, 2800, 0, 400}, {2000, 2800, 2, 180},  {2000, 2800, 3, 150}, {2001, 4000, 0, 660}, {3500, 4000, 2, 280},
        {3500, 4000, 3, 230}, {3501, 6814, 0, 1130}, {4760, 6814, 2, 520}, {4760, 6814, 3, 420}, {4760, 6814, 1, 1130},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CReportPrinter::FontSizeForPrinter(c.kind, c.H, c.V), c.size) << c.H << "x" << c.V << " " << c.kind;
}

struct Pagination {
    int groups, animals;
    // Page numbers here count from 1, matching the "Page n" footer.
    std::vector<int> titled; // the pages that carry "Schedule List"
    int pages;
};

// Runs the page-structure test once for each Pagination case listed below.
class ReportPaginationTest : public ReportPrinterTest, public ::testing::WithParamInterface<Pagination> {};

TEST_P(ReportPaginationTest, GroupsGetAFirstPageAndContinuationPagesOfSixAnimals)
{
    const Pagination& p = GetParam();
    const Study study = MakeStudy(p.groups, p.animals);
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    // StartPage and EndPage must pair up, one of each per page.
    ASSERT_EQ(t.Count(PrintOp::Kind::StartPage), p.pages);
    EXPECT_EQ(t.Count(PrintOp::Kind::EndPage), p.pages);
    EXPECT_EQ(t.Ops().front().kind, PrintOp::Kind::StartDoc);
    // The document name passed to StartDoc is the study name, which becomes the PDF title in the
    // print-job test.
    EXPECT_EQ(t.Ops().front().text, "Study Q");
    EXPECT_EQ(t.Ops().back().kind, PrintOp::Kind::EndDoc);
    for (int page = 1; page <= p.pages; ++page) {
        bool titled = false, numbered = false;
        for (const PrintOp* op : t.Texts(page)) {
            titled |= op->text == "Schedule List";
            if (op->text == "Page " + std::to_string(page)) {
                numbered = true;
                // The page number sits s2 from the right edge and a fifth of s2 down: 4760 - 520 =
                // 4240 and 104 on the kH x kV page.
                EXPECT_EQ(op->x, g.H - g.s2);
                EXPECT_EQ(op->y, g.s2 * 2 / 10);
            }
        }
        EXPECT_EQ(titled, std::find(p.titled.begin(), p.titled.end(), page) != p.titled.end()) << "page " << page;
        EXPECT_TRUE(numbered) << "page " << page;
        // Every page's animal table starts at the first page's height.
        const PrintOp* id = t.FindText("Animal ID", t.Texts(page).front());
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->page, page);
        // Continuation pages repeat no header, yet their table starts at the first page's height,
        // 2451 here.
        EXPECT_EQ(id->y, g.TableTop() + g.P);
    }
}

// One group of 7 needs a second page, since six animals fit on a page, and 13 need a third. Two
// groups of 12 take four pages, with titles on 1 and 3. A group of no animals still gets its own
// titled page.
INSTANTIATE_TEST_SUITE_P(Cases, ReportPaginationTest,
                         ::testing::Values(Pagination{1, 3, {1}, 1}, Pagination{1, 6, {1}, 1}, Pagination{1, 7, {1}, 2},
                                           Pagination{1, 12, {1}, 2}, Pagination{1, 13, {1}, 3},
                                           Pagination{2, 12, {1, 3}, 4}, Pagination{2, 0, {1, 2}, 2}));

TEST_F(ReportPrinterTest, AStudyWithoutGroupsIsADocumentWithoutAPage)
{
    const Study study = MakeStudy(0, 5);
    const RecordingPrintTarget t = PrintStudy(*study);
    // With no groups there is nothing to page, so the document opens and closes without a
    // StartPage.
    ASSERT_EQ(t.Ops().size(), 2u);
    EXPECT_EQ(t.Ops()[0].kind, PrintOp::Kind::StartDoc);
    EXPECT_EQ(t.Ops()[1].kind, PrintOp::Kind::EndDoc);
}

TEST_F(ReportPrinterTest, TheFirstPageHasTitleHeaderAndGroupRowsInPlace)
{
    Study study = MakeStudy(1, 2);
    study->m_header.m_nAnimalAge = 65365;
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);

    const PrintOp* title = t.FindText("Schedule List");
    ASSERT_NE(title, nullptr);
    // The title is centred by an estimate of its width: 2380 - 1130 * 9 / 20 = 2380 - 508 = 1872.
    EXPECT_EQ(title->x, g.H / 2 - g.s0 * 9 / 20);
    EXPECT_EQ(title->y, 100);
    EXPECT_EQ(title->font, g.s0);
    // The two pen-3 lines are the title's double underline, running from 2380 - 565 to 2380 + 565
    // at y = 169 + 100 and 169 + 112.
    int rules = 0;
    for (const PrintOp& op : t.Ops())
        if (op.kind == PrintOp::Kind::Line && op.penWidth == 3) {
            EXPECT_EQ(op.x, g.H / 2 - g.s0 * 10 / 20);
            EXPECT_EQ(op.x2, g.H / 2 + g.s0 * 10 / 20);
            EXPECT_TRUE(op.y == g.s0 * 3 / 20 + 100 || op.y == g.s0 * 3 / 20 + 112) << op.y;
            ++rules;
        }
    EXPECT_EQ(rules, 2);

    struct Row {
        std::string caption;
        int index; // header row from 0
        std::string value;
    };
    // Each header caption sits at Y0 plus its row index times P, so "Number of Animals" is at 293
    // + 17 * 83 = 1704. Units are part of the caption text, not of the value.
    const Row rows[] = {
        {"Institution Name", 0, "Inst"},
        {"Study Name", 2, "Study Q"},
        {"Study Manager", 6, "Dr. Boss"},
        {("Animal Age" + CSystemData::DayWeekMonthUnitText(0)).GetString(), 10, "-"},
        {("Concentration" + CSystemData::ConcentrationUnitText(0)).GetString(), 14,
         CSystemData::FormatConcentration(1000, 0).GetString()},
        {"Number of Animals", 17, "2"},
    };
    for (const Row& r : rows) {
        const PrintOp* caption = t.FindText(r.caption);
        ASSERT_NE(caption, nullptr) << r.caption;
        EXPECT_EQ(caption->x, 200);
        EXPECT_EQ(caption->y, g.Y0 + r.index * g.P) << r.caption;
        EXPECT_EQ(caption->font, g.s2);
        // The value of a header row is drawn at X, on the caption's line.
        const PrintOp* value = t.TextAt(1, g.X, caption->y);
        ASSERT_NE(value, nullptr) << r.caption;
        EXPECT_EQ(value->text, r.value);
    }
    EXPECT_EQ(t.FindText("not printed"), nullptr);
    EXPECT_EQ(t.FindText("Remark(G)")->y, g.TableTop());
    // Animal IDs and weights fill the columns in animal order.
    EXPECT_EQ(RowValues(t, g, "Animal ID", 2), (std::vector<std::string>{"A1-1", "A1-2"}));
    EXPECT_EQ(RowValues(t, g, "Weight(g)", 2), (std::vector<std::string>{"200", "201"}));
}

TEST_F(ReportPrinterTest, GridsUseTheFramePenForTheirFirstRowsAndDottedRulesBelow)
{
    const Study study = MakeStudy(1, 2);
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    // The grid of two animals ends after two columns: 1136 + 2 * 570 = 2276.
    const int R = g.X + 2 * g.W;
    const int top = g.TableTop() + g.P; // the animal grid's first row
    // Finds a horizontal rule spanning the full grid width, from 190 to R, at exactly height y.
    auto rule = [&](int y) -> const PrintOp* {
        for (const PrintOp& op : t.Ops())
            if (op.kind == PrintOp::Kind::Line && op.y == y && op.y2 == y && op.x == 190 && op.x2 == R) return &op;
        return nullptr;
    };
    for (int r = 0; r <= 7; ++r) {
        const PrintOp* line = rule(top + r * g.P);
        ASSERT_NE(line, nullptr) << "row " << r;
        // The rules above and below the first row, and the rule that closes the animal grid, use
        // the solid 7-pixel frame pen. The rows between them are split by 1-pixel dotted rules.
        const bool framed = r <= 1 || r == 7;
        EXPECT_EQ(line->penStyle, framed ? PS_SOLID : PS_DOT) << "row " << r;
        EXPECT_EQ(line->penWidth, framed ? 7 : 1) << "row " << r;
    }
    // Vertical frame lines at 190 and at each column border.
    for (int x : {190, g.X, g.X + g.W, g.X + 2 * g.W}) {
        bool found = false;
        for (const PrintOp& op : t.Ops())
            found |= op.kind == PrintOp::Kind::Line && op.x == x && op.x2 == x && op.y == top && op.y2 == top + g.P &&
                     op.penWidth == 7;
        EXPECT_TRUE(found) << x;
    }
    // The administration band below the grid, across the two columns.
    const PrintOp* band = nullptr;
    // The first rectangle drawn on the page is taken to be the administration band.
    for (const PrintOp& op : t.Ops())
        if (op.kind == PrintOp::Kind::Rectangle && !band) band = &op;
    ASSERT_NE(band, nullptr);
    // The band is filled with the light green that its heading text also carries.
    EXPECT_EQ(band->color, RGB(204, 255, 204));
    // The band follows the seven-row animal grid directly, with no gap.
    EXPECT_EQ(band->y, top + 7 * g.P);
    EXPECT_EQ(band->x2, R);
    const PrintOp* heading = t.FindText("Administration");
    EXPECT_EQ(heading->y, band->y);
    EXPECT_EQ(heading->color, RGB(204, 255, 204));
    // The band's rows begin one pitch below it.
    EXPECT_EQ(t.FindText("Flow Rate(ul/hr)")->y, band->y + g.P);
}

TEST_F(ReportPrinterTest, NoAnimalsGiveGridsThatEndAtTheValueColumn)
{
    const Study study = MakeStudy(1, 0);
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    int rules = 0;
    for (const PrintOp& op : t.Ops())
        if (op.kind == PrintOp::Kind::Line && op.y == op.y2 && op.penWidth != 3) {
            EXPECT_EQ(op.x, 190);
            EXPECT_EQ(op.x2, g.X);
            ++rules;
        }
    // More than eight such rules shows that the grids are still drawn, with only the caption
    // column.
    EXPECT_GT(rules, 8);
    EXPECT_NE(t.FindText("Animal ID"), nullptr);
}

TEST_F(ReportPrinterTest, ABandCanEndAPageWhileItsRowsMoveToTheNext)
{
    // The "Next Refill" band of the constant group lies at table top + 13 P;
    // choose a page height where the band fits but its rows do not.
    Study study = MakeStudy(1, 1);
    // Scans heights upward for the first one at which the band fits on page 1 but the band plus
    // its rows and the 200-pixel bottom margin do not. At that height the rows' block, started at
    // 400 on the next page, must fit.
    for (int V = 200; V < 9000; ++V) {
        const Geometry g(kH, V);
        const int band = g.TableTop() + 13 * g.P;
        if (!(band + 3 * g.P + 200 > V && band + g.P <= V && 400 + 3 * g.P + 200 <= V)) continue;
        const RecordingPrintTarget t = PrintStudy(*study, V);
        const PrintOp* heading = t.FindText("Next Refill");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->page, 1);
        EXPECT_EQ(heading->y, band);
        const PrintOp* row = t.FindText("Refill Volume(ul)");
        EXPECT_EQ(row->page, 2);
        // On the continuation page the rows resume one pitch below 400, the band having stayed
        // behind.
        EXPECT_EQ(row->y, 400 + g.P);
        EXPECT_NE(t.FindText("Page 2"), nullptr);
        return;
    }
    // Reached only when no height in the scanned range meets all three conditions.
    FAIL() << "no page height puts the band last on its page";
}

// ---- blocks -----------------------------------------------------------------------

TEST_F(ReportPrinterTest, VariableStepsUseTheLongestProtocolOfTheGroupAndStoredDoses)
{
    Study study = MakeStudy(1, 2);
    // Mode 1 switches the group to variable flow, which prints step rows in place of a single
    // constant rate.
    study->m_groups[0].m_nFlowRateMode = 1;
    CPumpSettingRecord& p0 = study->m_pumpSettings[0];
    CPumpSettingRecord& p1 = study->m_pumpSettings[1];
    p0.m_nStepActive[0] = 1;
    // Animal 0 uses one step and animal 1 two, so the group prints two steps, the longer protocol.
    p1.m_nStepActive[0] = p1.m_nStepActive[1] = 1;
    p0.m_nStepFlowRate[1] = 77; // not in use for animal 1, printed all the same
    p1.m_nStepFlowRate[1] = 250;
    // The dose is the stored value, printed through FormatDose, not one worked out from flow and
    // weight.
    study->m_animals[1].m_nStepDose[1] = 1234;
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    EXPECT_NE(t.FindText("Step 1:Flow Rate(ul/hr)"), nullptr);
    EXPECT_EQ(RowValues(t, g, "Step 2:Flow Rate(ul/hr)", 2),
              (std::vector<std::string>{CSystemData::FormatFlowByUnit(77, 0).GetString(),
                                        CSystemData::FormatFlowByUnit(250, 0).GetString()}));
    EXPECT_EQ(t.FindText("Step 3:Flow Rate(ul/hr)"), nullptr);
    const PrintOp* second = t.FindText("Step 2:Flow Rate(ul/hr)");
    // Searching from the second step's caption reads the dose row of step 2, not that of step 1.
    EXPECT_EQ(RowValues(t, g, "      :Doses(ug/kg/hr)", 2, second)[1], CSystemData::FormatDose(1234, 0).GetString());
    EXPECT_NE(t.FindText("      :Duration"), nullptr);
    // Adding 1 to the first match starts the search at the next op, so the values come from the
    // second "Program No. / Times(n)" row.
    EXPECT_EQ(RowValues(t, g, "Program No. / Times(n)", 2, t.FindText("Program No. / Times(n)") + 1),
              (std::vector<std::string>{"2(1)", "2(1)"}));

    // No step in use anywhere: the band and no step rows.
    for (int k : {0, 1})
        for (int& active : study->m_pumpSettings[k].m_nStepActive)
            active = 0;
    // With every step off, the administration band still prints but carries no step rows.
    const RecordingPrintTarget none = PrintStudy(*study);
    EXPECT_NE(none.FindText("Administration"), nullptr);
    EXPECT_EQ(none.FindText("Program No. / Times(n)"), nullptr);
}

TEST_F(ReportPrinterTest, UploadRowsLeaveAnimalsThatWereNotUploadedEmpty)
{
    Study study = MakeStudy(1, 2);
    // Upload state 2 makes animal 1 count as uploaded, while animal 0 keeps state 0.
    study->m_animals[1].m_nUploadState = 2;
    study->m_animals[1].m_strUploadRemark = "ok";
    study->m_pumpSettings[1].m_nDriveTime = 125;
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    // The drive time is printed in tenths: 125 gives "12.5". The animal that was not uploaded gets
    // an empty text, not a missing cell.
    EXPECT_EQ(RowValues(t, g, "Total Time(hr)", 2), (std::vector<std::string>{"", "12.5"}));
    // Starting at "Total Time(hr)" lands on the upload block's own Remark row.
    EXPECT_EQ(RowValues(t, g, "Remark", 2, t.FindText("Total Time(hr)")), (std::vector<std::string>{"", "ok"}));
    const PrintOp* remark = t.FindText("ok");
    // Remark values use the smaller kind-3 font, while their caption keeps the kind-2 caption
    // font.
    EXPECT_EQ(remark->font, g.s3);
    EXPECT_EQ(t.FindText("Remark", t.FindText("Total Time(hr)"))->font, g.s2);
}

TEST_F(ReportPrinterTest, RefillLogsRunToTheLongestLogWithEmptyCellsBeyondShorterOnes)
{
    Study study = MakeStudy(1, 2);
    for (int k : {0, 1}) {
        CAnimalRecord& animal = study->m_animals[k];
        // The two logs differ in length, 3 and 5 entries, with volumes of 10, 20, 30, 40 and 50
        // for entries 1 to 5.
        animal.m_nRefillCount = k == 0 ? 3 : 5;
        for (int j = 0; j < 5; ++j) {
            animal.m_nRefillLogDateTime[j] = At("13/05/09 08:00");
            animal.m_nRefillLogVolume[j] = 10 * (j + 1);
            animal.m_strRefillLogRemark[j] = "r";
        }
    }
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    // Every log row lies after the "Refill" band heading, so all searches start there.
    const PrintOp* from = t.FindText("Refill");
    ASSERT_NE(from, nullptr);
    std::vector<std::vector<std::string>> volumes;
    for (int j = 0; j < 5; ++j) {
        const PrintOp* row = t.FindText("Refill Volume(ul)", from);
        volumes.push_back(RowValues(t, g, "Refill Volume(ul)", 2, from));
        // The next search begins just past this row's caption, stepping through the logs one entry
        // at a time.
        from = row + 1;
    }
    EXPECT_EQ(volumes[2], (std::vector<std::string>{"30", "30"}));
    // Past the shorter log's three entries its column stays empty while the longer log goes on.
    EXPECT_EQ(volumes[3], (std::vector<std::string>{"", "40"}));
    EXPECT_EQ(volumes[4], (std::vector<std::string>{"", "50"}));
    // No sixth row: the rows stop at the longest log.
    EXPECT_EQ(t.FindText("Refill Volume(ul)", from), nullptr);
}

TEST_F(ReportPrinterTest, ARefillCountBeyondTheLogIsHeldToItsThirtyEntries)
{
    Study study = MakeStudy(1, 1);
    // A count far beyond the log's size prints 30 entry rows in the schedule.
    study->m_animals[0].m_nRefillCount = 5000;
    const RecordingPrintTarget t = PrintStudy(*study);
    int rows = 0;
    for (const PrintOp* op : t.Texts())
        rows += op->text == "Refill Remark";
    EXPECT_EQ(rows, 30);

    study->m_animals[0].m_nUploadState = 0;
    const RecordingPrintTarget upload = PrintUpload(*study);
    int numbers = 0;
    for (const PrintOp* op : upload.Texts())
        numbers += op->text == "Refill No.";
    // The upload page shows those 30 entries in tables of five, 30 / 5 = 6, each with its own
    // "Refill No." row.
    EXPECT_EQ(numbers, 6);
}

TEST_F(ReportPrinterTest, ARemainingVolumeBelowZeroPrintsZero)
{
    Study study = MakeStudy(1, 2);
    // In this group state the schedule prints a "Scheduled Refill" block with remaining volumes.
    study->m_groups[0].m_nGroupState = 7;
    study->m_pumpSettings[0].m_nInitialVolume = 0; // nothing loaded
    // A start two days before the clock, with nothing loaded, means the infused volume already
    // exceeds the volume in the pump.
    study->m_pumpSettings[0].m_nStartDateTime = At("13/05/06 09:00");
    CInfusionCalc calc;
    // This guards the premise: unless something has been infused, the remaining volume would not
    // go below zero.
    ASSERT_GT(calc.InfusedVolumeNow(*study, 0), 0u);
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    EXPECT_NE(t.FindText("Scheduled Refill"), nullptr);
    const std::vector<std::string> remaining = RowValues(t, g, "Remaining Volume(ul)", 2);
    EXPECT_EQ(remaining[0], "0");
    // Animal 1 keeps its full 200 because its start still lies a day ahead of the clock.
    EXPECT_EQ(remaining[1], "200");
}

TEST_F(ReportPrinterTest, EachColumnsExchangeTimeComesFromItsOwnRecord)
{
    Study study = MakeStudy(1, 2);
    // Mode 1 adds the exchange and post-recovery rows.
    study->m_groups[0].m_nInfusionMode = 1;
    for (int k : {0, 1}) {
        // Only the dead volume differs between the two records, so their different exchange times
        // can come only from each column using its own record.
        study->m_pumpSettings[k].m_nDeadVolume = k == 0 ? 0 : 100000;
        study->m_pumpSettings[k].m_nDeadVolumeFlowRate = 100;
    }
    study->m_pumpSettings[0].m_nRcvFlowRate = 15;
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    const std::vector<std::string> to = RowValues(t, g, "Exchange Data / Time (To)", 2);
    EXPECT_EQ(to, (std::vector<std::string>{"13/05/08 09:58", "13/05/07 23:58"}));
    // The recovery rate is printed in tenths, read from the first column.
    EXPECT_EQ(RowValues(t, g, "RCV Rate(ul/hr)", 1)[0], CSystemData::FormatTenths(15).GetString());
    const PrintOp* band = t.FindText("Post Recovery");
    // The recovery start row follows one pitch below its band.
    EXPECT_EQ(t.FindText("RCV Start Date/Time")->y, band->y + g.P);
}

TEST_F(ReportPrinterTest, AConstantInstantGroupNotYetDownloadedPrintsTheFirstRefillPairOnly)
{
    Study study = MakeStudy(1, 2);
    const RecordingPrintTarget t = PrintStudy(*study);
    const Geometry g(kH, kV);
    // A group of constant flow, instant mode and state 0, with no uploads and no log, prints none
    // of these blocks.
    for (const char* absent : {"Upload Information", "Post Recovery", "Refill", "Scheduled Refill"})
        EXPECT_EQ(t.FindText(absent), nullptr) << absent;
    ASSERT_NE(t.FindText("Next Refill"), nullptr);
    int pairs = 0;
    for (const PrintOp* op : t.Texts())
        pairs += op->text == "Refill Volume(ul)";
    EXPECT_EQ(pairs, 1);
    // Both columns show 100, the value that MakeStudy stores as m_nInitialVolumeSetting.
    EXPECT_EQ(RowValues(t, g, "Refill Volume(ul)", 2), (std::vector<std::string>{"100", "100"}));

    // Planned refills add pairs, empty where an animal plans none.
    study->m_animals[1].m_nPlannedRefill[1] = 40;
    const RecordingPrintTarget planned = PrintStudy(*study);
    const PrintOp* first = planned.FindText("Refill Volume(ul)");
    // Each search starts one op past the previous match, walking the pairs in print order.
    const PrintOp* second = planned.FindText("Refill Volume(ul)", first + 1);
    const PrintOp* third = planned.FindText("Refill Volume(ul)", second + 1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(RowValues(planned, g, "Refill Volume(ul)", 2, second), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(RowValues(planned, g, "Refill Volume(ul)", 2, third), (std::vector<std::string>{"", "40"}));
}

// ---- the upload page --------------------------------------------------------------

TEST_F(ReportPrinterTest, UploadPageOfTheCurrentAnimal)
{
    Study study = MakeStudy(2, 3);
    // Group 1, animal 2 is the third animal of the second group, "A2-3", whose ID also names the
    // document.
    study->m_header.m_nCurrentGroup = 1;
    study->m_groups[1].m_nCurrentAnimal = 2;
    const int k = CSystemData::AnimalIndex(1, 2);
    const RecordingPrintTarget t = PrintUpload(*study);
    const Geometry g(kH, kV);
    EXPECT_EQ(t.Ops().front().text, "A2-3");
    EXPECT_EQ(t.Count(PrintOp::Kind::StartPage), 1);
    EXPECT_NE(t.FindText("Schedule List"), nullptr);
    EXPECT_NE(t.FindText("Page 1"), nullptr);
    // On the upload page the unit follows the value in the cell, not the caption.
    const PrintOp* concentration = t.FindText("Concentration");
    ASSERT_NE(concentration, nullptr);
    EXPECT_EQ(concentration->y, g.Y0 + 14 * g.P);
    EXPECT_EQ(t.TextAt(1, g.X, concentration->y)->text,
              (CSystemData::FormatConcentration(1000, 0) + CSystemData::ConcentrationUnitText(0)).GetString());
    const PrintOp* id = t.FindText("Animal ID");
    EXPECT_EQ(id->y, g.TableTop() + g.P);
    EXPECT_EQ(t.TextAt(1, g.X, id->y)->text, "A2-3");
    // Constant flow: one column at X + 10 with a grid of one column.
    const PrintOp* flow = t.FindText("Flow Rate(ul/hr)");
    // The constant flow row sits seven pitches below the "Animal ID" row.
    EXPECT_EQ(flow->y, id->y + 7 * g.P);
    EXPECT_EQ(t.TextAt(1, g.X + 10, flow->y)->text,
              CSystemData::FormatFlowByUnit(study->m_pumpSettings[k].m_nConstFlowRate, 0).GetString());
    // Every grid rule, title underline aside, stops at the right edge of the single column.
    for (const PrintOp& op : t.Ops())
        if (op.kind == PrintOp::Kind::Line && op.y == op.y2 && op.penWidth != 3) {
            EXPECT_EQ(op.x2, g.X + g.W);
        }
    EXPECT_EQ(t.FindText("Reason of Stop"), nullptr); // never uploaded
    EXPECT_EQ(t.Count(PrintOp::Kind::Rectangle), 0);  // no bands
}

TEST_F(ReportPrinterTest, UploadPageStepsAndRefillLogRunInTablesOfFive)
{
    Study study = MakeStudy(1, 1);
    // Seven active steps go onto the upload page in tables of five columns.
    study->m_groups[0].m_nFlowRateMode = 1;
    for (int j = 0; j < 7; ++j)
        study->m_pumpSettings[0].m_nStepActive[j] = 1;
    study->m_animals[0].m_nRefillCount = 11;
    study->m_animals[0].m_nUploadState = 2;
    const RecordingPrintTarget t = PrintUpload(*study);
    const Geometry g(kH, kV);
    const PrintOp* first = t.FindText("Step");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RowValues(t, g, "Step", 5, first), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const PrintOp* second = t.FindText("Step", first + 1);
    ASSERT_NE(second, nullptr);
    // The second table sits five pitches below the first: a step table takes five rows.
    EXPECT_EQ(second->y, first->y + 5 * g.P);
    // Only steps 6 and 7 fill the second table, and no third column is drawn.
    EXPECT_EQ(RowValues(t, g, "Step", 3, second), (std::vector<std::string>{"6", "7", "<none>"}));
    EXPECT_NE(t.FindText("Reason of Stop"), nullptr);

    std::vector<int> entries;
    // Walks every "Refill No." row in order, counting filled columns up to six. Eleven entries
    // give tables of 5, 5 and 1.
    for (const PrintOp* from = t.FindText("Refill No."); from; from = t.FindText("Refill No.", from + 1)) {
        int n = 0;
        while (n < 6 && t.TextAt(from->page, g.ColumnX(n), from->y))
            ++n;
        entries.push_back(n);
    }
    EXPECT_EQ(entries, (std::vector<int>{5, 5, 1}));

    // No step in use: one table of one column.
    for (int& active : study->m_pumpSettings[0].m_nStepActive)
        active = 0;
    const RecordingPrintTarget none = PrintUpload(*study);
    // With no step in use the table still has one column, numbered 1.
    EXPECT_EQ(RowValues(none, g, "Step", 2), (std::vector<std::string>{"1", "<none>"}));
}

TEST_F(ReportPrinterTest, UploadPagePostRecoveryRestartsTwoPitchesBelowTheBreak)
{
    Study study = MakeStudy(1, 1);
    study->m_groups[0].m_nInfusionMode = 1;
    // Constant group: the post-recovery test comes at y = table top + 10 P.
    for (int V = 200; V < 9000; ++V) {
        const Geometry g(kH, V);
        const int y = g.TableTop() + 10 * g.P;
        if (!(y + 8 * g.P + 200 > V)) continue;
        const RecordingPrintTarget t = PrintUpload(*study, V);
        const PrintOp* start = t.FindText("RCV Start Date/Time");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->page, 2);
        // After the break the rows restart at 400 plus two pitches on page 2, and the exchange row
        // follows six pitches later.
        EXPECT_EQ(start->y, 400 + 2 * g.P);
        EXPECT_EQ(t.FindText("Exchange Data / Time (To)")->y, 400 + 8 * g.P);
        EXPECT_NE(t.FindText("Page 2"), nullptr);
        return;
    }
    FAIL() << "no page height breaks before the post-recovery rows";
}

// ---- print jobs into PDF files -------------------------------------------------------

std::string Quote(const QString& path)
{
    // Single quotes keep a temporary path with spaces as one shell argument.
    return "'" + path.toStdString() + "'";
}

// The pixels of a PPM (P6) file.
struct Pixmap {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

// Reads the text header of magic, width, height and maximum value. It then skips the single
// whitespace byte that ends the header and reads three bytes per pixel.
Pixmap ReadPpm(const std::string& path)
{
    Pixmap p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

// Coordinates in points, with y growing downward from the top of the page.
struct Word {
    double xMin, yMin, xMax, yMax;
};

// The boxes of `word` on `page` as pdftotext -bbox gives them, in points.
std::vector<Word> WordBoxes(const QString& pdf, int page, const std::string& word)
{
    // Limits pdftotext to the one page and writes its HTML-like output to standard output for
    // parsing.
    const std::string html = testsupport::CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                                        std::to_string(page) + " " + Quote(pdf) + " -");
    std::vector<Word> boxes;
    const std::regex re(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    // Only words whose text equals `word` exactly are kept, in page order.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
        if ((*it)[5] == word)
            boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return boxes;
}

class ReportPdfTest : public ReportPrinterTest {
protected:
    // The printer the print path sets up when there is none: A4 at 600 dpi.
    static QPrinter& Reference()
    {
        // Built and set up once on the first call, then shared by every test. It is used only to
        // read the printable and paper rectangles.
        static QPrinter printer(QPrinter::HighResolution);
        static bool ready = false;
        if (!ready) {
            printer.setResolution(600);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setOutputFormat(QPrinter::PdfFormat);
            ready = true;
        }
        return printer;
    }
    // Each test writes its PDF and image files here. QTemporaryDir removes them when the fixture
    // is destroyed.
    QTemporaryDir dir;
};

TEST_F(ReportPdfTest, TwoGroupsOfTwelvePrintFourPagesWithTitlesOnTheFirstAndThird)
{
    const Study study = MakeStudy(2, 12);
    const QString pdf = dir.filePath(QStringLiteral("study.pdf"));
    // The expected dialog answers with this file path, so the print job writes a PDF there.
    pf::test::ExpectPrintDialog(pdf.toStdString());
    CReportPrinter printer;
    printer.PrintStudy(*study);

    const std::string info = testsupport::CommandOutput("pdfinfo " + Quote(pdf));
    EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Study Q"), std::string::npos) << info;
    EXPECT_NE(info.find("A4"), std::string::npos) << info;
    for (int page = 1; page <= 4; ++page) {
        const std::string text = testsupport::CommandOutput("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                                            std::to_string(page) + " " + Quote(pdf) + " -");
        EXPECT_EQ(text.find("Schedule List") != std::string::npos, page == 1 || page == 3) << "page " << page;
        EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos) << "page " << page;
        const std::string first = page <= 2 ? "A1-" : "A2-";
        // Six animals fit on a page, so odd pages begin with animal 1 of their group and even
        // pages with animal 7.
        EXPECT_NE(text.find(first + std::to_string(page % 2 == 1 ? 1 : 7)), std::string::npos) << "page " << page;
    }

    // Positions: the printable area and its margin, then words where the formulas put them.
    QPrinter& reference = Reference();
    // The printable rectangle lies inside the paper. The difference of their top-left corners is
    // the margin that must be added before converting to PDF points.
    const QRectF page = reference.pageRect(QPrinter::DevicePixel);
    const QRectF paper = reference.paperRect(QPrinter::DevicePixel);
    const int dpi = reference.resolution();
    ASSERT_EQ(dpi, 600);
    EXPECT_NEAR(paper.width() * 72.0 / dpi, 595.28, 0.5);
    const Geometry g(static_cast<int>(page.width()), static_cast<int>(page.height()));
    const double left = page.left() - paper.left(), top = page.top() - paper.top();
    // Converts a printable-area position to points: (margin + pixels) * 72 / 600. Without margin,
    // x = 200 is 24 points.
    auto pt = [&](double pixels, double margin) { return (margin + pixels) * 72.0 / dpi; };

    const std::vector<Word> institution = WordBoxes(pdf, 1, "Institution");
    ASSERT_EQ(institution.size(), 1u);
    EXPECT_NEAR(institution[0].xMin, pt(200, left), 0.5);
    EXPECT_NEAR(institution[0].yMin, pt(g.Y0, top), 2.5);
    // A kind-2 word is about s2 / 10 points at 96 dpi, not at the printer's resolution.
    const double height = institution[0].yMax - institution[0].yMin;
    // The font height is scaled from 96 dpi, not from the printer's 600. With s2 of 520 that gives
    // 52 * 96 / 72 ≈ 69.3 device pixels, or about 8.3 points.
    const double expected = g.s2 / 10.0 * 96.0 / 72.0 * 72.0 / dpi;
    EXPECT_GT(height, expected * 0.9);
    EXPECT_LT(height, expected * 1.4);

    const std::vector<Word> third = WordBoxes(pdf, 1, "A1-3");
    ASSERT_EQ(third.size(), 1u);
    // The third animal's ID lands at column 2's text x, on the table's first row.
    EXPECT_NEAR(third[0].xMin, pt(g.ColumnX(2), left), 0.5);
    EXPECT_NEAR(third[0].yMin, pt(g.TableTop() + g.P, top), 2.5);

    // Pixels, at the printer's resolution around the administration band:
    // its colour, no white inside it, its black 7-pixel frame.
    const int bandTop = g.TableTop() + 8 * g.P;
    const int R = g.X + 6 * g.W;
    // The crop runs from 30 pixels above the grid's second rule, at bandTop - 6P, to 30 below the
    // band's bottom. It starts 150 pixels into the printable area, so grid rules and band fit with
    // room to spare.
    const int x0 = static_cast<int>(left) + 150, y0 = static_cast<int>(top) + bandTop - 6 * g.P - 30;
    const std::string stem = dir.filePath(QStringLiteral("band")).toStdString();
    // Rendering at 600 dpi makes one image pixel one device pixel, so the report's coordinates
    // apply to the crop directly.
    testsupport::CommandOutput("pdftoppm -r 600 -f 1 -l 1 -x " + std::to_string(x0) + " -y " + std::to_string(y0) +
                               " -W " + std::to_string(R - 150 + 60) + " -H " + std::to_string(7 * g.P + 60) +
                               " -singlefile " + Quote(pdf) + " '" + stem + "'");
    const Pixmap pixmap = ReadPpm(stem + ".ppm");
    ASSERT_EQ(pixmap.width, R - 150 + 60);
    // Page pixel (x, y) of the printable area in the crop.
    auto at = [&](int x, int y) { return pixmap.At(x + static_cast<int>(left) - x0, y + static_cast<int>(top) - y0); };
    int white = 0, other = 0;
    // A 6-pixel inset on every side keeps the frame lines out of the colour count.
    for (int y = bandTop + 6; y <= bandTop + g.P - 6; ++y)
        for (int x = 196; x <= R - 6; ++x) {
            const COLORREF c = at(x, y);
            if (c == RGB(255, 255, 255))
                ++white;
            else if (c != RGB(204, 255, 204))
                ++other;
        }
    EXPECT_EQ(white, 0);
    EXPECT_GT(other, 0); // the heading text
    EXPECT_EQ(at(R - 40, bandTop + g.P / 2), RGB(204, 255, 204));
    // Counts dark pixels in a 25-pixel column centred on y, which measures a horizontal rule's
    // thickness whatever its exact offset.
    auto darkRows = [&](int x, int y) {
        int dark = 0;
        for (int dy = -12; dy <= 12; ++dy) {
            const COLORREF c = at(x, y + dy);
            dark += GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96;
        }
        return dark;
    };
    // Between the captions and the first value column nothing else is
    // drawn: the animal grid's second rule is 7 pixels of the frame pen; the
    // band's rules add to its outline, drawn inside it with the same pen.
    EXPECT_NEAR(darkRows(g.X - 40, bandTop - 6 * g.P), 7, 1);
    EXPECT_NEAR(darkRows(g.X - 40, bandTop), 7 + 3, 1);
    // Both the band's top and its bottom edge show black frame pixels at this x.
    EXPECT_EQ(at(g.X - 40, bandTop), RGB(0, 0, 0));
    EXPECT_EQ(at(g.X - 40, bandTop + g.P), RGB(0, 0, 0));
}

TEST_F(ReportPdfTest, UploadPageIsOnePageNamedAfterTheAnimal)
{
    Study study = MakeStudy(1, 2);
    // The current animal here is the second of group 1, so the document title is "A1-2".
    study->m_groups[0].m_nCurrentAnimal = 1;
    const QString pdf = dir.filePath(QStringLiteral("upload.pdf"));
    pf::test::ExpectPrintDialog(pdf.toStdString());
    CReportPrinter printer;
    printer.PrintUploadInfo(*study);
    const std::string info = testsupport::CommandOutput("pdfinfo " + Quote(pdf));
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           A1-2"), std::string::npos) << info;
    const std::string text = testsupport::CommandOutput("pdftotext -layout " + Quote(pdf) + " -");
    EXPECT_NE(text.find("Schedule List"), std::string::npos);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
}

TEST_F(ReportPdfTest, CancelPrintsNothingAndNoPrinterIsReported)
{
    const Study study = MakeStudy(1, 2);
    const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
    for (bool upload : {false, true}) {
        // No path means the dialog is cancelled, and neither kind of print job may create the
        // file.
        pf::test::ExpectPrintDialog(std::nullopt);
        CReportPrinter printer;
        upload ? printer.PrintUploadInfo(*study) : printer.PrintStudy(*study);
        EXPECT_FALSE(QFile::exists(pdf));

        // Forcing the lack of a printer device context lets the dialog succeed while printing
        // cannot start. The "no printer" message box must then appear, answered with OK, and still
        // no file is written.
        pf::ForceNoPrinterDC(true);
        pf::test::ExpectPrintDialog(pdf.toStdString());
        pf::test::ExpectMessageBox(msg::kNoPrinter, IDOK);
        upload ? printer.PrintUploadInfo(*study) : printer.PrintStudy(*study);
        // Cleared again before the next loop pass, so the cancel case runs with a working print
        // path.
        pf::ForceNoPrinterDC(false);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace
