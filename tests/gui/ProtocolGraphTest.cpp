// The protocol graph drawn into the graph panes' memory bitmaps, read back
// pixel by pixel at positions worked out from the plot rectangle and the
// tick arithmetic, and its texts read through a recording of the drawing;
// the graph view of the pump schedule page ("Graph Screen").
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "monitor/FlowPatternDlg.h"
#include "monitor/ProtocolGraph.h"
#include "pump/InfusionFormulas.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/gui/driver/RecordingDC.h"
#include "tests/support/TimeFixtures.h"

using pf::test::RecordingDC;
using pf::test::Ui;

namespace {

using Edit = std::function<void(CSystemData&)>;

PackedDateTime Date(const char* text)
{
    // Turns the tests' date texts into the packed form that the pump settings store.
    return CSystemData::ParseDateTime(text);
}

// The clock stands at 13/05/07 09:00 (UTC).
constexpr const char* kFuture = "13/05/08 00:00";
// kLongPast lies before the fixed clock, and kFuture after it.
constexpr const char* kLongPast = "12/01/01 00:00";

constexpr COLORREF kCrossHair = 0x00FFFF;

// One group of three animals; animal 0 is current and runs a constant
// 10.0 ul/hr for 50 hours from kFuture.
void Store(const Edit& edit)
{
    // Every animal gets setup state 3 and the same constant pump settings. The edit callback is
    // handed to studyrecords::Store with the record.
    auto d = studyrecords::NewRecord();
    d->m_fundamentals.m_nReservoirVolume = 900;
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Study";
    h.m_nGroupCount = 1;
    h.m_nAnimalsPerGroup = 3;
    h.m_nTotalAnimals = 3;
    d->m_groups[0].m_strGroupId = "G1";
    for (int a = 0; a < 3; ++a) {
        CAnimalRecord& animal = d->m_animals[a];
        animal.m_strAnimalId.Format("A%d", a + 1);
        animal.m_nSetupState = 3;
        CPumpSettingRecord& pump = d->m_pumpSettings[a];
        pump.m_nConstFlowRate = 100;
        pump.m_nConstDuration = 500;
        pump.m_nStartDateTime = Date(kFuture);
    }
    studyrecords::Store(*d, edit);
}

// A variable schedule of steps with these durations (tenths of hours),
// volumes (0.01 ul per run) and repeat codes; the totals count every run.
void Steps(CSystemData& d, std::vector<int> durations, std::vector<int> codes, int volumePerTenth = 10)
{
    // Group 0 is switched to variable flow, and pump 0 to variable steps with repeats enabled.
    d.m_groups[0].m_nFlowRateMode = 1;
    CPumpSettingRecord& pump = d.m_pumpSettings[0];
    pump.m_nVariableFlow = 1;
    pump.m_nRepeatEnabled = 1;
    long long time = 0;
    long long volume = 0;
    int runs = 1;
    for (size_t s = 0; s < durations.size(); ++s) {
        pump.m_nStepActive[s] = 1;
        pump.m_nStepDuration[s] = durations[s];
        pump.m_nStepFlowRate[s] = volumePerTenth; // 0.1 ul/hr for 0.1 hr: volumePerTenth x 0.01 ul
        pump.m_nStepVolume[s] = durations[s] * volumePerTenth;
        pump.m_nStepRepeatCode[s] = codes[s];
        // A code from 2 to 250 opens a block that runs that many times. From then on every step
        // counts `runs` times until the step coded 255, which still counts as repeated before runs
        // drops back to 1. For durations {20, 10, 10, 10, 20} and codes {1, 3, 0, 255, 1}: 20 + 3
        // x 30 + 20 = 130.
        if (codes[s] >= 2 && codes[s] <= 250) runs = codes[s];
        time += static_cast<long long>(durations[s]) * runs;
        volume += static_cast<long long>(durations[s]) * volumePerTenth * runs;
        if (codes[s] == 255) runs = 1;
    }
    // The totals are stored as the schedule's duration in tenths of an hour and its volume in 0.01
    // ul.
    pump.m_nTotalDuration = static_cast<int>(time);
    pump.m_nTotalVolume = static_cast<int>(volume);
}

void Constant(CSystemData& d, int rate, int duration)
{
    d.m_pumpSettings[0].m_nConstFlowRate = rate;
    d.m_pumpSettings[0].m_nConstDuration = duration;
}

void StartAt(CSystemData& d, const char* start)
{
    d.m_pumpSettings[0].m_nStartDateTime = Date(start);
}

// The view is built on the left start page. The zone member pins the time zone to UTC, and the
// clock member pins the time to 13/05/07 09:00, so kFuture and kLongPast fall on fixed sides of
// now.
class ProtocolGraphTest : public MainViewTest {
protected:
    ProtocolGraphTest() : MainViewTest(StartPage::Left) {}

    // The pixel is read from pane 0's memory bitmap, not from the screen.
    COLORREF Plot(int x, int y) const { return view->m_dcGraph[0].GetPixel(x, y); }

    // The x of tick i and the pixels per axis unit, as the axis works them out.
    struct Axis {
        int unit;
        int n;
        double step;
    };
    Axis XAxis(int range) const
    {
        // Ticks are range / unit + 1 across the plot width: range 250 with unit 30 gives n = 9 and
        // a step of width / 9 pixels.
        const int unit = CProtocolGraph::XTickUnit(range);
        const int n = range / unit + 1;
        return {unit, n, static_cast<double>(view->m_rcPlot.Width()) / n};
    }
    Axis YAxis(int range) const
    {
        // The y axis has two extra ticks of headroom: range 250 with unit 20 gives n = 14. The
        // tick-unit test checks that n never exceeds 17.
        const int unit = CProtocolGraph::YTickUnit(range);
        const int n = range / unit + 2;
        return {unit, n, static_cast<double>(view->m_rcPlot.Height()) / n};
    }
    // The x labels as drawn by the first pass over the axes.
    std::vector<std::string> XLabels(const RecordingDC& rec) const
    {
        std::vector<std::string> labels;
        // Texts drawn on pane 0 at the plot's bottom y are the x labels.
        for (const pf::DrawCall* call : rec.Of(RecordingDC::Kind::Text, &view->m_dcGraph[0])) {
            if (call->y == view->m_rcPlot.bottom) labels.push_back(call->text.str());
        }
        // resize keeps the first half, the labels of the first of the two passes.
        labels.resize(labels.size() / 2); // the axes are drawn twice (over the bands)
        return labels;
    }
    // The y labels, likewise (every other horizontal text but the x title).
    std::vector<std::string> YLabels(const RecordingDC& rec, const std::string& xTitle) const
    {
        std::vector<std::string> labels;
        for (const pf::DrawCall* call : rec.Of(RecordingDC::Kind::Text, &view->m_dcGraph[0])) {
            // Y labels are horizontal texts (escapement 0) that are neither at the plot's bottom
            // nor the x title.
            if (call->y != view->m_rcPlot.bottom && call->font.lfEscapement == 0 && call->text.str() != xTitle)
                labels.push_back(call->text.str());
        }
        labels.resize(labels.size() / 2);
        return labels;
    }

    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

// ---- the graph, case by case ------------------------------------------------------------------

struct GraphCase {
    // One protocol edit and what its drawing should show; name also names the test.
    const char* name;
    Edit edit;
    int timeTotal;   // m_nGraphTimeDivisor: the total time in axis units
    int volumeTotal; // m_nGraphVolumeDivisor
    std::vector<std::string> xLabels;
    std::string firstYLabel, lastYLabel;
    const char* xTitle;
    const char* yTitle;
    int bandPoint;                   // the point whose band is sampled; -1: no band
    int bandFrom, bandTo;            // its x range in axis units
    int programs;                    // program buttons
    std::vector<std::string> legend; // values expected among the legend's texts
    double cursorAt;                 // where the cross-hair stands, in x units; -1: not checked
};

std::ostream& operator<<(std::ostream& out, const GraphCase& c)
{
    // Only the name is printed, so a failing case is reported by name instead of as raw bytes.
    return out << c.name;
}

void Uploaded(CSystemData& d)
{
    // Step 1 alone, steps 2-4 run three times.
    Steps(d, {20, 10, 10, 10, 20}, {1, 3, 0, 255, 1});
    d.m_groups[0].m_nInfusionMode = 1;
    d.m_animals[0].m_nUploadState = 2;
    d.m_pumpSettings[0].m_nDriveTime = 50;
    d.m_pumpSettings[0].m_nStopReason = 1;
    StartAt(d, kLongPast);
}

const GraphCase kGraphCases[] = {
    // 20 + 3 x 30 + 20 = 130 tenths; volume 1300: 0.1 ul units.
    {"UploadedRcvRepeatedBlock",
     Uploaded,
     130,
     130,
     {"2.0", "4.0", "6.0", "8.0", "10.0", "12.0", "14.0"},
     "0.0",
     "15.0",
     "Time(Hr(s))",
     "Volume(ul)",
     1,
     20,
     110,
     3,
     {"Variable", "end", "5.0", "5.00", "Time progress"},
     50},
    {"BlockOpenAtStepTen",
     [](CSystemData& d) {
         // Code 2 at step 2 is never closed by 255, so steps 2 to 10 all run twice: 10 + 2 x 90 =
         // 190. The band spans 10 to 190.
         Steps(d, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0});
         StartAt(d, kFuture);
     },
     190,
     190,
     {"3.0", "6.0", "9.0", "12.0", "15.0", "18.0"},
     "0.0",
     "22.0",
     "Time(Hr(s))",
     "Volume(ul)",
     1,
     10,
     190,
     1,
     {"Variable", "---", "0.0", "0.00"},
     0},
    {"TenDaysInHours",
     [](CSystemData& d) {
         // 2400 tenths of an hour at rate 10, started in the past, so the legend shows "end".
         Constant(d, 10, 2400);
         StartAt(d, kLongPast);
     },
     240,
     240,
     {"30", "60", "90", "120", "150", "180", "210", "240"},
     "0",
     "260",
     "Time(Hr(s))",
     "Volume(ul)",
     -1,
     0,
     0,
     0,
     {"Constant", "end", "240.0", "240.00"},
     240},
    {"ConstantAtOneDay",
     [](CSystemData& d) { Constant(d, 10, 240); },
     240,
     24,
     {"3.0", "6.0", "9.0", "12.0", "15.0", "18.0", "21.0", "24.0"},
     "0",
     "32",
     "Time(Hr(s))",
     "Volume(ul)",
     -1,
     0,
     0,
     0,
     {"Constant", "---"},
     0},
    {"ConstantJustOverOneDay",
     [](CSystemData& d) { Constant(d, 10, 241); },
     24,
     24,
     {"5", "10", "15", "20", "25", "30"},
     "0",
     "32",
     "Time(Hr(s))",
     "Volume(ul)",
     -1,
     0,
     0,
     0,
     {"Constant"},
     0},
    {"VolumeOfTwentyMicrolitres",
     [](CSystemData& d) { Constant(d, 100, 20); },
     20,
     200,
     {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0"},
     "0.0",
     "22.0",
     "Time(Hr(s))",
     "Volume(ul)",
     -1,
     0,
     0,
     0,
     {"Constant"},
     0},
    {"VolumeJustOverTwentyMicrolitres",
     [](CSystemData& d) { Constant(d, 3, 667); },
     66,
     20,
     {"10", "20", "30", "40", "50", "60", "70"},
     "0",
     "32",
     "Time(Hr(s))",
     "Volume(ul)",
     -1,
     0,
     0,
     0,
     {"Constant"},
     0},
    // 5000 ul/hr for 4000 hours: 20 litres, beyond the last row of the volume table.
    {"VolumeBeyondTheTable",
     [](CSystemData& d) {
         // The cursor stands at the end: 40000 tenths over 240 tenths a day is about 166.7 days,
         // and the time total 166 is that cut to whole days.
         Constant(d, 50000, 40000);
         StartAt(d, kLongPast);
     },
     166,
     20000,
     {"20", "40", "60", "80", "100", "120", "140", "160"},
     "0",
     "22000",
     "Time(Day(s))",
     "Volume(ml)",
     -1,
     0,
     0,
     0,
     {"Constant", "end"},
     40000 / 240.0},
};

class GraphCases : public ProtocolGraphTest, public ::testing::WithParamInterface<GraphCase> {};

TEST_P(GraphCases, DrawsAxesBandsLegendAndCrossHair)
{
    const GraphCase& c = GetParam();
    Store(c.edit);
    RecordingDC rec;
    view->DrawProtocolGraph();

    EXPECT_EQ(view->m_nGraphTimeDivisor, c.timeTotal);
    EXPECT_EQ(view->m_nGraphVolumeDivisor, c.volumeTotal);
    EXPECT_EQ(XLabels(rec), c.xLabels);
    const std::vector<std::string> yLabels = YLabels(rec, c.xTitle);
    ASSERT_FALSE(yLabels.empty());
    EXPECT_EQ(yLabels.front(), c.firstYLabel);
    EXPECT_EQ(yLabels.back(), c.lastYLabel);
    const pf::DrawCall* xTitle = rec.FindText(c.xTitle, &view->m_dcGraph[0]);
    ASSERT_NE(xTitle, nullptr);
    EXPECT_EQ(xTitle->font.lfEscapement, 0);
    const pf::DrawCall* yTitle = rec.FindText(c.yTitle, &view->m_dcGraph[0]);
    ASSERT_NE(yTitle, nullptr);
    EXPECT_EQ(yTitle->font.lfEscapement, 900);

    const CRect& plot = view->m_rcPlot;
    // graph::AxisRange turns each total into the range the tick-unit functions are given.
    const Axis x = XAxis(graph::AxisRange(c.timeTotal));
    const Axis y = YAxis(graph::AxisRange(c.volumeTotal));
    // Both scales are pixels per axis unit: pixels per tick over units per tick.
    EXPECT_DOUBLE_EQ(view->m_dTimeScale, x.step / x.unit);
    EXPECT_DOUBLE_EQ(view->m_dVolumeScale, y.step / y.unit);

    // The background ramp above the plot: 2-pixel lines from cyan to green.
    const int lines = view->m_rcGraphPane[0].Width() / 2;
    // Ramp line i covers pixel columns 2i and 2i + 1, so column 2i shows line i's colour.
    for (int i : {1, lines / 2, lines - 2})
        EXPECT_EQ(Plot(2 * i, 1), CProtocolGraph::BackgroundColour(i, lines, true)) << i;
    EXPECT_EQ(Plot(0, 1), 0xFFFF00u);

    // The cross-hair.
    const pf::DrawCall* cursor = nullptr;
    const pf::DrawCall* cursorRow = nullptr;
    // Vertical cross-hair lines have x == x2 and horizontal ones y == y2; the last match in the
    // recording is kept.
    for (const pf::DrawCall* line : rec.Of(RecordingDC::Kind::Line, &view->m_dcGraph[0])) {
        if (line->color == kCrossHair && line->x == line->x2) cursor = line;
        if (line->color == kCrossHair && line->y == line->y2) cursorRow = line;
    }
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursorRow, nullptr);
    const int cursorX = cursor->x;
    EXPECT_EQ(cursor->penWidth, 1);
    EXPECT_EQ(cursor->y, plot.top);
    EXPECT_EQ(cursor->y2, plot.bottom);
    EXPECT_EQ(cursorRow->x, plot.left);
    EXPECT_EQ(cursorRow->x2, plot.right);
    // The horizontal line is sampled only when it lies above the plot's bottom edge.
    if (cursorRow->y < plot.bottom) {
        EXPECT_EQ(Plot((plot.left + plot.right) / 2 + 1, cursorRow->y), kCrossHair);
    }
    if (c.cursorAt >= 0) {
        // Adding 0.5 before the cast rounds to the nearest pixel: TenDaysInHours expects the
        // cursor 240 units from the left.
        EXPECT_EQ(cursorX, static_cast<int>(plot.left + c.cursorAt * (x.step / x.unit) + 0.5));
    }
    EXPECT_EQ(Plot(cursorX, plot.top + 3), kCrossHair);
    EXPECT_EQ(Plot(cursorX, (plot.top + plot.bottom) / 2 + 1), kCrossHair);

    // The band of a repeated block: from the point before it to its end.
    if (c.bandPoint >= 0) {
        // The band runs from the point before the block to the block's end. In
        // UploadedRcvRepeatedBlock that is 20 to 110 tenths.
        const int from = plot.left + static_cast<int>(c.bandFrom * x.step / x.unit);
        const int to = plot.left + static_cast<int>(c.bandTo * x.step / x.unit);
        int sample = (from + to) / 2;
        for (int i = 1; i < x.n; ++i) {
            // The sample moves one pixel right when it falls on a grid line or the cross-hair,
            // whose colours would hide the band.
            if (sample == plot.left + static_cast<int>(i * x.step) || sample == cursorX) ++sample;
        }
        EXPECT_EQ(Plot(sample, plot.top + 2), CProtocolGraph::BandColour(c.bandPoint));
        // Two pixels left of `from` must be outside the band, `to - 1` inside it, and `to + 1`
        // outside again.
        EXPECT_NE(Plot(from - 2, plot.top + 2), CProtocolGraph::BandColour(c.bandPoint));
        EXPECT_EQ(Plot(to - 1, plot.top + 2), CProtocolGraph::BandColour(c.bandPoint));
        EXPECT_NE(Plot(to + 1, plot.top + 2), CProtocolGraph::BandColour(c.bandPoint));
    } else {
        // No band: the ramp shows through the plot.
        auto onGrid = [&](int column) {
            for (int i = 1; i < x.n; ++i) {
                if (std::abs(column - (plot.left + static_cast<int>(i * x.step))) <= 1) return true;
            }
            return std::abs(column - cursorX) <= 1;
        };
        // & ~1 makes the column even, so it starts a ramp line. Stepping by 2 keeps it even, and
        // sample / 2 is its line index.
        int sample = (plot.left + plot.right) / 2 & ~1;
        while (onGrid(sample))
            sample += 2;
        EXPECT_EQ(Plot(sample, plot.top + 2), CProtocolGraph::BackgroundColour(sample / 2, lines, true));
    }

    // The legend and the program row.
    const std::vector<std::string> legend = rec.Texts(&view->m_dcGraph[1]);
    for (const std::string& value : c.legend)
        EXPECT_NE(std::find(legend.begin(), legend.end(), value), legend.end()) << value;
    EXPECT_EQ(view->CountUsedPrograms(), c.programs);
    const std::vector<std::string> row = rec.Texts(&view->m_dcGraph[2]);
    // The program row gets its two header texts only when there are programs or a band; otherwise
    // nothing is drawn on pane 2.
    if (c.programs > 0 || c.bandPoint >= 0) {
        ASSERT_GE(row.size(), 2u);
        EXPECT_EQ(row[0], "Program No.");
        EXPECT_EQ(row[1], "Times");
    } else {
        EXPECT_TRUE(row.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, GraphCases, ::testing::ValuesIn(kGraphCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- single points of the drawing ----------------------------------------------------------------

TEST_F(ProtocolGraphTest, UploadedAnimalShowsTwelveLegendRowsAndTheCrossHairAtThePumpCounter)
{
    Store(Uploaded);
    RecordingDC rec;
    view->DrawProtocolGraph();
    const CDC* legend = &view->m_dcGraph[1];
    EXPECT_NE(rec.FindText("Reason of Stop", legend), nullptr);
    EXPECT_NE(rec.FindText("Total Time (hr)", legend), nullptr);
    EXPECT_NE(rec.FindText("Total Volume (ul)", legend), nullptr);
    EXPECT_NE(rec.FindText("/ Times(n)", legend), nullptr);
    // Six white value boxes for twelve rows.
    int boxes = 0;
    // The legend's white fills are counted: one value box serves two of the twelve rows.
    for (const pf::DrawCall* fill : rec.Of(RecordingDC::Kind::Fill, legend))
        boxes += fill->color == 0xFFFFFF;
    EXPECT_EQ(boxes, 6);

    // Pump counter 50 tenths: step 1 (20) and one run of the block (30): 500 of 0.01 ul.
    const CRect& plot = view->m_rcPlot;
    const Axis x = XAxis(140);
    const Axis y = YAxis(140);
    const int cx = static_cast<int>(plot.left + 50 * (x.step / x.unit) + 0.5);
    // 500 hundredths of a microlitre are 50 axis units of 0.1 ul; dividing by unit x 10 applies
    // that factor of ten.
    const int cy = static_cast<int>(plot.bottom - 10.0 * 500 / 10 * (y.step / (y.unit * 10.0)) + 0.5);
    EXPECT_EQ(Plot(cx, plot.top + 4), kCrossHair);
    EXPECT_EQ(Plot(plot.left + 3, cy), kCrossHair);
    EXPECT_EQ(Plot(plot.right - 2, cy), kCrossHair);
    // The counts of the program row stand under the program buttons.
    const CDC* row = &view->m_dcGraph[2];
    const pf::DrawCall* three = rec.FindText("3", row);
    ASSERT_NE(three, nullptr);
    // Program 2, the block, ran 3 times. Its count stands one 39-pixel program column right of the
    // first, 65 pixels into pane 3. Programs 1 and 3 each show "1".
    EXPECT_EQ(three->x, view->m_rcGraphPane[3].left + 65 + 39);
    EXPECT_EQ(rec.CountText("1", row), 2);
}

TEST_F(ProtocolGraphTest, RunningVariableAnimalShowsStepProgramAndRun)
{
    Store([](CSystemData& d) {
        Steps(d, {20, 10, 10, 10, 20}, {1, 3, 0, 255, 1});
        StartAt(d, "13/05/07 05:30"); // 35 tenths ago: step 3 in the first run of program 2
    });
    RecordingDC rec;
    view->DrawProtocolGraph();
    const CDC* legend = &view->m_dcGraph[1];
    // Step 3 has run for 3.5 hours, and 35 tenths at 0.1 ul/hr make 3.50 ul.
    EXPECT_NE(rec.FindText("3", legend), nullptr);
    EXPECT_NE(rec.FindText("2 (1 / 3)", legend), nullptr);
    EXPECT_NE(rec.FindText("3.5", legend), nullptr);
    EXPECT_NE(rec.FindText("3.50", legend), nullptr);
    // The animal is still running, so no stop row is drawn.
    EXPECT_EQ(rec.FindText("Reason of Stop", legend), nullptr);
}

TEST_F(ProtocolGraphTest, FlowLineRunsFromTheOriginThroughEveryPoint)
{
    Store(Uploaded);
    RecordingDC rec;
    view->DrawProtocolGraph();
    std::vector<const pf::DrawCall*> flow;
    for (const pf::DrawCall* line : rec.Of(RecordingDC::Kind::Line, &view->m_dcGraph[0])) {
        // Flow segments are black, 2 pixels wide and diagonal, which rules out the axes, the grid
        // lines and the cross-hair.
        if (line->color == 0 && line->penWidth == 2 && line->x != line->x2 && line->y != line->y2) flow.push_back(line);
    }
    // Origin -> end of step 1 -> end of the block -> end of step 5.
    ASSERT_EQ(flow.size(), 3u);
    const CRect& plot = view->m_rcPlot;
    EXPECT_EQ(flow[0]->x, plot.left);
    EXPECT_EQ(flow[0]->y, plot.bottom);
    EXPECT_EQ(flow[0]->x2, plot.left + static_cast<int>(20 * view->m_dTimeScale));
    EXPECT_EQ(flow[0]->y2, plot.bottom - static_cast<int>(20 * view->m_dVolumeScale));
    EXPECT_EQ(flow[1]->x2, plot.left + static_cast<int>(110 * view->m_dTimeScale));
    EXPECT_EQ(flow[2]->x2, plot.left + static_cast<int>(130 * view->m_dTimeScale));
    EXPECT_EQ(flow[2]->y2, plot.bottom - static_cast<int>(130 * view->m_dVolumeScale));
}

TEST_F(ProtocolGraphTest, ACurrentGroupOutsideTheStudyDrawsNothing)
{
    Store([](CSystemData& d) {
        Steps(d, {20, 10}, {1, 1});
        // Group 77 lies outside a study of one group: no drawing call is made, pane 0 keeps its
        // pixels, and no program is counted.
        d.m_header.m_nCurrentGroup = 77;
    });
    const COLORREF before = Plot(5, 5);
    RecordingDC rec;
    view->DrawProtocolGraph();
    EXPECT_TRUE(rec.Calls().empty());
    EXPECT_EQ(Plot(5, 5), before);
    EXPECT_EQ(view->CountUsedPrograms(), 0);
    // The pop-up shows an empty chart.
    view->OnProgramButton(3310);
    ASSERT_NE(view->m_pFlowPatternDlg->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_pFlowPatternDlg->m_nStepCount, 0);
    EXPECT_NE(rec.FindText("Program1"), nullptr);
    view->m_pFlowPatternDlg->DestroyWindow();
}

TEST_F(ProtocolGraphTest, TickUnitsFollowTheTablesAndGoOnBeyondTheVolumeTable)
{
    const struct {
        int range, x, y;
    } kCases[] = {{0, 1, 1},
                  {14, 1, 1},
                  {15, 2, 1},
                  {16, 2, 2},
                  {30, 5, 2},
                  {250, 30, 20},
                  {600, 100, 50},
                  {4999, 500, 500},
                  {5000, 1000, 500},
                  {15000, 1000, 1000},
                  {15001, 1000, 2000},
                  {30001, 1000, 5000},
                  {75001, 1000, 10000},
                  {2000000000, 1000, 200000000}};
    for (const auto& c : kCases) {
        EXPECT_EQ(CProtocolGraph::XTickUnit(c.range), c.x) << c.range;
        EXPECT_EQ(CProtocolGraph::YTickUnit(c.range), c.y) << c.range;
        // Within every listed range, the y axis needs at most 17 ticks.
        EXPECT_LE(c.range / CProtocolGraph::YTickUnit(c.range) + 2, 17) << c.range;
    }
    // A negative range gets the largest x unit, 1000.
    EXPECT_EQ(CProtocolGraph::XTickUnit(-5), 1000);
}

// ---- the graph view of the pump schedule page ---------------------------------------------------

TEST_F(ProtocolGraphTest, GraphScreenTogglesBetweenStepTableAndGraph)
{
    Store([](CSystemData& d) { Steps(d, {20, 10, 10, 10, 20}, {1, 3, 0, 255, 1}); });
    view->BuildPumpPage();
    ASSERT_EQ(view->m_bPumpGraphShown, 0);
    const UINT panes[3] = {3001, 3002, 3005};
    // On the graph screen the three panes stand 60 pixels right of the rectangles they have once
    // the step table is shown again.
    const CRect page4[3] = {CRect(70, 340, 530, 560), CRect(530, 300, 630, 560), CRect(70, 300, 530, 340)};
    const CRect page6[3] = {CRect(10, 340, 470, 560), CRect(470, 300, 570, 560), CRect(10, 300, 470, 340)};
    auto where = [&](UINT id) {
        CRect rect;
        ui.Find(id)->GetWindowRect(&rect);
        view->ScreenToClient(&rect);
        return rect;
    };

    // Two full rounds show that the toggle can be repeated without drift.
    for (int round = 0; round < 2; ++round) {
        ui.Click(2422);
        EXPECT_EQ(view->m_bPumpGraphShown, 1);
        EXPECT_EQ(ui.Text(2422), "List Screen");
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(ui.Visible(panes[i])) << panes[i];
            EXPECT_EQ(where(panes[i]), page4[i]) << panes[i];
        }
        for (int i = 0; i < 10; ++i) {
            // Only the three programs used by this schedule get visible buttons.
            EXPECT_EQ(ui.Visible(3310 + i), i < 3) << i;
            if (i < 3) {
                EXPECT_EQ(where(3310 + i), CRect(131 + 39 * i, 300, 151 + 39 * i, 314)) << i;
            }
        }
        for (UINT id : {2333u, 2343u, 2353u, 2363u, 2373u, 3300u, 2337u})
            EXPECT_FALSE(ui.Visible(id)) << id;
        for (UINT id : {2621u, 2622u, 2626u, 2630u, 2634u, 2641u})
            EXPECT_FALSE(ui.Visible(id)) << id;
        EXPECT_TRUE(ui.Visible(2627));

        // The paint draws the graph once and shows the bitmap on the pane.
        const QImage shot = ui.Grab();
        // Painting clears m_bGraphRedraw once the graph has been drawn.
        EXPECT_EQ(view->m_bGraphRedraw, 0);
        const CRect& plot = view->m_rcPlot;
        for (const CPoint& p : {CPoint(plot.left + 3, plot.top + 2), CPoint(plot.right - 3, plot.bottom - 3),
                                CPoint(plot.left - 5, plot.top + 1)}) {
            // Pane 3001 starts at (70, 340) in the grab, so pixel p of the memory bitmap must
            // appear at (70 + p.x, 340 + p.y).
            const QColor inPane = shot.pixelColor(70 + p.x, 340 + p.y);
            EXPECT_EQ(RGB(inPane.red(), inPane.green(), inPane.blue()), Plot(p.x, p.y)) << p.x << "," << p.y;
        }

        ui.Click(2422);
        EXPECT_EQ(view->m_bPumpGraphShown, 0);
        EXPECT_EQ(ui.Text(2422), "Graph Screen");
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(ui.Visible(panes[i])) << panes[i];
            EXPECT_EQ(where(panes[i]), page6[i]) << panes[i];
        }
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(ui.Visible(3310 + i)) << i;
        for (int s = 0; s < 10; ++s) {
            // The step table shows one row for each of the schedule's five steps.
            EXPECT_EQ(ui.Visible(2333 + s), s < 5) << s;
            EXPECT_EQ(ui.Visible(3300 + s), s < 5) << s;
        }
        for (UINT id : {2621u, 2622u, 2626u, 2630u, 2634u, 2641u})
            EXPECT_TRUE(ui.Visible(id)) << id;
    }
}

TEST_F(ProtocolGraphTest, ConstantGroupGraphShowsNoProgramButtonsAndItsStepTableOneRow)
{
    Store({});
    view->BuildPumpPage();
    ui.Click(2422);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(ui.Visible(3310 + i)) << i;
    ui.Click(2422);
    // A constant schedule shows only the first row of the step table and no step labels.
    EXPECT_TRUE(ui.Visible(2333));
    EXPECT_FALSE(ui.Visible(2334));
    EXPECT_FALSE(ui.Visible(3300));
}

TEST_F(ProtocolGraphTest, PumpPageStartsWithTheStepTable)
{
    Store([](CSystemData& d) { Steps(d, {20, 10}, {1, 1}); });
    view->BuildPumpPage();
    ui.Click(2422);
    ASSERT_EQ(view->m_bPumpGraphShown, 1);
    // Building the pump page again turns the graph view off.
    view->BuildPumpPage();
    EXPECT_EQ(view->m_bPumpGraphShown, 0);
}

} // namespace
