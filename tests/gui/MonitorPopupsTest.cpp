// The flow-pattern pop-up of the program buttons and the status legend of
// the row indicators, read from their windows' kept surfaces and through a
// recording of their drawing. The offscreen screen is 800 x 600 pixels.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "tests/gui/driver/GuiDriver.h"
#include "tests/gui/driver/RecordingDC.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeFixtures.h"

using pf::test::RecordingDC;
using pf::test::Ui;

namespace {

using Edit = std::function<void(CSystemData&)>;

// Fill colour of the flow-pattern bars. Bars() picks recorded rectangles by this background, and
// the pixel checks expect it inside every bar.
constexpr COLORREF kBarColour = RGB(255, 255, 204);
// Fill of the plot area. The test samples it 3 pixels in from the plot's top-right corner, where
// no bar of these cases is expected to reach.
constexpr COLORREF kPlotColour = RGB(240, 240, 240);

// One group of three animals, every one downloaded; animal 0 is current and
// runs a constant 10.0 ul/hr for 50 hours.
void Store(const Edit& edit)
{
    // Starts from the defaults, so the only fields that differ are the ones set here and by the
    // edit.
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    d->m_registration.m_strFileVersion = "File Version 0.35A";
    d->m_registration.m_strSetupStatus = "USBSetupNG";
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Study";
    h.m_nGroupCount = 1;
    h.m_nAnimalsPerGroup = 3;
    h.m_nTotalAnimals = 3;
    d->m_groups[0].m_strGroupId = "G1";
    d->m_groups[0].m_nGroupState = 7;
    for (int a = 0; a < 3; ++a) {
        d->m_animals[a].m_strAnimalId.Format("A%d", a + 1);
        d->m_animals[a].m_nSetupState = 7;
        // 100 and 500 give the "ConstantProgramOne" case its rate axis of 0 to 10 and its time
        // labels of 10 to 60.
        d->m_pumpSettings[a].m_nConstFlowRate = 100;
        d->m_pumpSettings[a].m_nConstDuration = 500;
    }
    // The edit runs after the base setup, so it can override any field above. An empty Edit leaves
    // the plain constant-flow record.
    if (edit) edit(*d);
    CNUVOLEXDoc doc;
    // Both the registration and the protocol file are written, through a short-lived document,
    // before the test presses any button.
    doc.SaveRegistrationFile(*d);
    doc.SaveProtocolFile(*d);
}

// Program 1: step 1 alone; program 2: steps 2-4 run five times (step 3 with a
// code outside 2..255); program 3: step 5 alone, 3.1 hours.
void ThreePrograms(CSystemData& d)
{
    // Group mode 1, together with variable flow and repeat on animal 0, makes the cases built on
    // this edit chart these steps. The cases with no edit chart the constant rate instead.
    d.m_groups[0].m_nFlowRateMode = 1;
    CPumpSettingRecord& pump = d.m_pumpSettings[0];
    pump.m_nVariableFlow = 1;
    pump.m_nRepeatEnabled = 1;
    // Parallel arrays indexed by step. Step s runs durations[s] tenths of an hour at rates[s]
    // tenths of ul/hr. For example, step 2 runs 25.5 ul/hr for 1.0 hour.
    const int durations[5] = {20, 10, 10, 10, 31};
    const int rates[5] = {100, 255, 50, 120, 30};
    const int codes[5] = {1, 5, 7, 255, 1};
    for (int s = 0; s < 5; ++s) {
        pump.m_nStepActive[s] = 1;
        pump.m_nStepDuration[s] = durations[s];
        pump.m_nStepFlowRate[s] = rates[s];
        pump.m_nStepRepeatCode[s] = codes[s];
    }
}

class MonitorPopupsTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        // The host is 950 x 640 and the view fills it as the pane child. The pop-ups under test
        // belong to the view.
        GuiTest::SetUp();
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
        view = new CNUVOLEXView;
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
    }
    void TearDown() override
    {
        // The view goes before the host, because it is the host's child window.
        view->DestroyWindow();
        host.DestroyWindow();
        GuiTest::TearDown();
    }

    // These are references to dialog objects the view holds. They stay usable while the view
    // lives, whether or not the dialog's window exists.
    CFlowPatternDlg& Pattern() const { return *view->m_pFlowPatternDlg; }
    CStatusIndicatorDlg& Legend() const { return *view->m_pStatusIndicatorDlg; }

    static COLORREF SurfacePixel(CWnd* wnd, int x, int y)
    {
        // Reads the window's own DC, so it checks what stays on the window rather than what the
        // recording captured.
        CDC* dc = wnd->GetDC();
        const COLORREF colour = dc->GetPixel(x, y);
        wnd->ReleaseDC(dc);
        return colour;
    }
    // The bars drawn: the rectangles filled with the bar colour.
    static std::vector<const pf::DrawCall*> Bars(const RecordingDC& rec)
    {
        std::vector<const pf::DrawCall*> bars;
        // Keeps the recording order. The chart test walks these bars left to right and expects
        // each one to start where the last one ended.
        for (const pf::DrawCall* call : rec.Of(RecordingDC::Kind::Rectangle))
            if (call->background == kBarColour) bars.push_back(call);
        return bars;
    }
    // The tick labels below the plot (time) and left of it (rate), in order.
    std::vector<std::string> TimeLabels(const RecordingDC& rec) const
    {
        std::vector<std::string> labels;
        // A time label is any text drawn with its y on the plot's bottom edge.
        for (const pf::DrawCall* call : rec.Of(RecordingDC::Kind::Text))
            if (call->y == Pattern().m_rcPlot.bottom) labels.push_back(call->text.str());
        return labels;
    }
    std::vector<std::string> RateLabels(const RecordingDC& rec) const
    {
        std::vector<std::string> labels;
        for (const pf::DrawCall* call : rec.Of(RecordingDC::Kind::Text)) {
            // A rate label is unrotated text (this skips the vertical rate title), off the
            // time-label row, and left of the plot. The "Flow" prefix test drops the two axis
            // titles.
            if (call->font.lfEscapement == 0 && call->y != Pattern().m_rcPlot.bottom &&
                call->x < Pattern().m_rcPlot.left && call->text.str().rfind("Flow", 0) != 0)
                labels.push_back(call->text.str());
        }
        return labels;
    }

    // The data folder, UTC time zone and fixed clock keep the stored files and any time-dependent
    // drawing the same on every run. They are declared before host and view, so they are destroyed
    // after them.
    testsupport::TempDataFolder folder;
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
    CWnd host;
    CNUVOLEXView* view = nullptr;
    // Drives mouse input on the main window, where the row indicators lie.
    Ui ui{&host};
};

// ---- the flow-pattern pop-up ---------------------------------------------------------------------

struct PatternCase {
    const char* name;
    Edit edit;
    // The program button pressed. The test expects m_nProgram to be button minus 3310, so 3310
    // asks for program 1 at index 0.
    UINT button;
    const char* caption;
    // How many bar-coloured rectangles are drawn. The number of rate labels and the first and last
    // label are checked after them.
    int bars;
    std::vector<std::string> timeLabels;
    std::string firstRate, lastRate;
    int rateLabels;
};

std::ostream& operator<<(std::ostream& out, const PatternCase& c)
{
    // Gives gtest the case name in failure messages instead of a byte dump of the struct.
    return out << c.name;
}

// Program 4 has no steps in ThreePrograms, and constant mode charts only program 1. Both therefore
// draw no bars and fall back to a 0-to-1 rate axis with tenths on the time axis.
const PatternCase kPatternCases[] = {
    {"SingleStep", ThreePrograms, 3310, "Program1", 1, {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}, "0", "10", 11},
    // Three steps of 10 tenths: 30 tenths in all, an axis in tenths; largest rate 25.5 ul/hr.
    {"RepeatedProgram",
     ThreePrograms,
     3311,
     "Program2 Times(5)",
     3,
     {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"},
     "0",
     "30",
     16},
    {"ThirtyOneTenths",
     ThreePrograms,
     3312,
     "Program3",
     1,
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     "0",
     "10",
     11},
    {"BeyondTheLastProgram",
     ThreePrograms,
     3313,
     "Program4",
     0,
     {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"},
     "0",
     "1",
     2},
    {"ConstantProgramOne", {}, 3310, "Program1", 1, {"10", "20", "30", "40", "50", "60"}, "0", "10", 11},
    {"ConstantAskedForProgramTwo",
     {},
     3311,
     "Program2",
     0,
     {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"},
     "0",
     "1",
     2},
};

class PatternCases : public MonitorPopupsTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternCases, ChartsTheProgram)
{
    const PatternCase& c = GetParam();
    Store(c.edit);
    // The recorder is made before the button press, so it captures all of the pop-up's first
    // painting.
    RecordingDC rec;
    view->OnProgramButton(c.button);
    CFlowPatternDlg& dlg = Pattern();
    ASSERT_NE(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_nProgram, static_cast<int>(c.button - 3310));

    // 320 x 240 in the middle of the screen.
    CRect window;
    dlg.GetWindowRect(&window);
    // A 320 x 240 window centred on 800 x 600: (800 - 320) / 2 = 240 and (600 - 240) / 2 = 180.
    EXPECT_EQ(window, CRect(240, 180, 560, 420));

    EXPECT_NE(rec.FindText(c.caption), nullptr);
    EXPECT_NE(rec.FindText("Flow pattern / Times (Hr(s))"), nullptr);
    const pf::DrawCall* rateTitle = rec.FindText("Flow Rate (ul/hr)");
    ASSERT_NE(rateTitle, nullptr);
    // LOGFONT escapement is in tenths of a degree, so 900 is text turned a quarter turn to run
    // vertically.
    EXPECT_EQ(rateTitle->font.lfEscapement, 900);
    EXPECT_EQ(TimeLabels(rec), c.timeLabels);
    const std::vector<std::string> rates = RateLabels(rec);
    // This is ASSERT, not EXPECT, so front() and back() below never run on an empty list.
    ASSERT_EQ(static_cast<int>(rates.size()), c.rateLabels);
    EXPECT_EQ(rates.front(), c.firstRate);
    EXPECT_EQ(rates.back(), c.lastRate);

    // The bars stand side by side on the plot's bottom, and show on the window.
    const std::vector<const pf::DrawCall*> bars = Bars(rec);
    ASSERT_EQ(static_cast<int>(bars.size()), c.bars);
    const CRect& plot = dlg.m_rcPlot;
    // The first bar must start at the plot's left edge. Each later bar starts at the previous
    // bar's right edge, so the bars leave no gaps and do not overlap.
    int left = plot.left;
    for (const pf::DrawCall* bar : bars) {
        EXPECT_EQ(bar->x, left);
        EXPECT_EQ(bar->y2, plot.bottom);
        EXPECT_EQ(bar->color, 0u); // outlined black
        left = bar->x2;
        // 3 pixels above the bottom, the middle of a bar holds the fill while its left edge holds
        // the black outline.
        EXPECT_EQ(SurfacePixel(&dlg, (bar->x + bar->x2) / 2, bar->y2 - 3), kBarColour);
        EXPECT_EQ(SurfacePixel(&dlg, bar->x, bar->y2 - 3), 0u);
    }
    EXPECT_EQ(SurfacePixel(&dlg, plot.right - 3, plot.top + 3), kPlotColour);
    // Window background near the top-left corner: RGB(204,255,255), the COLORREF value 0xFFFFCC.
    EXPECT_EQ(SurfacePixel(&dlg, 2, 2), RGB(204, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Programs, PatternCases, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorPopupsTest, RateAndTimeTicksFollowTheirTables)
{
    // A maximum rate of 0 still gives a unit of 1, so the tick step is never zero.
    EXPECT_EQ(CFlowPatternDlg::RateTickUnit(0), 1);
    EXPECT_EQ(CFlowPatternDlg::RateTickUnit(30), 2);
    EXPECT_EQ(CFlowPatternDlg::RateTickUnit(15000), 1000);
    // Beyond the table the series goes on: never 0, few ticks.
    EXPECT_EQ(CFlowPatternDlg::RateTickUnit(15010), 2000);
    EXPECT_EQ(CFlowPatternDlg::RateTickUnit(75010), 10000);
    EXPECT_EQ(CFlowPatternDlg::TimeTickUnit(40), 5);
    // A negative time gets the largest unit the test checks, 1000.
    EXPECT_EQ(CFlowPatternDlg::TimeTickUnit(-1), 1000);
}

TEST_F(MonitorPopupsTest, AnotherProgramButtonReplacesTheOpenPopUp)
{
    Store(ThreePrograms);
    view->OnProgramButton(3311);
    // QPointer turns null when its widget is destroyed. The check after the second press therefore
    // shows the first window is gone, not reused.
    QPointer<QWidget> first = Pattern().GetWidget();
    ASSERT_FALSE(first.isNull());
    // The recorder is made after the first pop-up has drawn, so finding "Program4" proves the
    // second pop-up painted.
    RecordingDC rec;
    view->OnProgramButton(3313);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(Pattern().GetSafeHwnd(), nullptr);
    EXPECT_EQ(Pattern().m_nProgram, 3);
    EXPECT_NE(rec.FindText("Program4"), nullptr);
    int shown = 0;
    // Counts visible top-level widgets that map back to the pattern dialog. Exactly one means no
    // stale copy is left showing.
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->isVisible() && CWnd::FromWidget(top) == &Pattern();
    EXPECT_EQ(shown, 1);
}

TEST_F(MonitorPopupsTest, AClickClosesThePopUpForGood)
{
    Store(ThreePrograms);
    view->OnProgramButton(3310);
    ASSERT_NE(Pattern().GetSafeHwnd(), nullptr);
    // A click inside the pop-up destroys its window.
    Ui(&Pattern()).ClickAt(100, 100);
    EXPECT_EQ(Pattern().GetSafeHwnd(), nullptr);
    // Closing by click does not stop a later button press from opening the pop-up again.
    view->OnProgramButton(3311);
    EXPECT_NE(Pattern().GetSafeHwnd(), nullptr);
}

TEST_F(MonitorPopupsTest, ChartSurvivesBeingCovered)
{
    Store(ThreePrograms);
    RecordingDC rec;
    view->OnProgramButton(3311);
    const std::vector<const pf::DrawCall*> bars = Bars(rec);
    ASSERT_EQ(bars.size(), 3u);
    // This point lies inside the first bar, 3 pixels above the plot's bottom edge.
    const int x = (bars[0]->x + bars[0]->x2) / 2;
    const int y = bars[0]->y2 - 3;
    // Covered and uncovered: the window is erased and painted again.
    Pattern().Invalidate(TRUE);
    const QImage shot = Ui(&Pattern()).Grab();
    const QColor inBar = shot.pixelColor(x, y);
    EXPECT_EQ(RGB(inBar.red(), inBar.green(), inBar.blue()), kBarColour);
    EXPECT_EQ(SurfacePixel(&Pattern(), x, y), kBarColour);
}

// ---- the status legend ------------------------------------------------------------------------------

TEST_F(MonitorPopupsTest, LegendCornerLiesNextToThePointer)
{
    const struct {
        int width, height, x, y;
        CPoint corner;
    } kCases[] = {
        {1280, 1024, 890, 300, CPoint(1050, 458)},
        {1920, 1080, 10, 20, CPoint(490, 206)},
        // Smaller than the main window: negative offsets, truncated toward zero.
        {800, 600, 500, 300, CPoint(420, 247)},
        {959, 706, 100, 100, CPoint(100, 100)},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CStatusIndicatorDlg::CornerNearCursor(c.x, c.y, c.width, c.height), c.corner) << c.width;

    Legend().Create(view);
    // On the 800 x 600 offscreen screen this must match the third case: the bottom-right corner
    // lands at (420, 247).
    Legend().MoveNearCursor(500, 300);
    CRect rect;
    Legend().GetWindowRect(&rect);
    EXPECT_EQ(CPoint(rect.right, rect.bottom), CPoint(420, 247));
    Legend().DestroyWindow();
}

TEST_F(MonitorPopupsTest, LegendShowsTheFiveStatusColours)
{
    Legend().Create(view);
    ASSERT_NE(Legend().GetSafeHwnd(), nullptr);
    const QImage shot = Ui(&Legend()).Grab();
    for (int i = 0; i < 5; ++i) {
        // Swatch controls use ids 1001 to 1005, in the same order as kSwatchColours.
        CWnd* swatch = Legend().GetDlgItem(1001 + i);
        ASSERT_NE(swatch, nullptr);
        CRect rect;
        swatch->GetWindowRect(&rect);
        // The swatch rectangle is turned into legend client coordinates so it can index the
        // legend's grab.
        Legend().ScreenToClient(&rect);
        const QColor centre = shot.pixelColor((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        EXPECT_EQ(RGB(centre.red(), centre.green(), centre.blue()), CStatusIndicatorDlg::kSwatchColours[i]) << i;
        const QColor edge = shot.pixelColor(rect.left, (rect.top + rect.bottom) / 2);
        // The left edge of each swatch is drawn black.
        EXPECT_EQ(RGB(edge.red(), edge.green(), edge.blue()), 0u) << i;
        // SurfacePixel works in the swatch's own client coordinates, hence half its width and
        // height.
        EXPECT_EQ(SurfacePixel(swatch, rect.Width() / 2, rect.Height() / 2), CStatusIndicatorDlg::kSwatchColours[i]);
    }
    EXPECT_EQ(Ui(&Legend()).Text(1001), "");
    const QColor background = shot.pixelColor(3, shot.height() - 3);
    // The legend background near the bottom-left corner is white.
    EXPECT_EQ(RGB(background.red(), background.green(), background.blue()), 0xFFFFFFu);
    Legend().DestroyWindow();
}

TEST_F(MonitorPopupsTest, LegendThatCannotMakeASwatchBrushSaysSoAndEnds)
{
    pf::test::ExpectMessageBox(61631, IDOK); // "A new brush was not able to be acquired."
    // Makes GDI object creation fail, so the swatch brush cannot be made.
    pf::InjectGdiFailures(1, 0);
    try {
        // Creation ends through the test's fatal-exit hook, which throws. Reaching the next line
        // means the legend carried on.
        Legend().Create(view);
        ADD_FAILURE() << "the legend went on";
    } catch (const testsupport::FatalExitCalled& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    // Turns injected failures off before cleanup and before later tests.
    pf::InjectGdiFailures(0, 0);
    // The window may or may not exist after the aborted creation, so it is destroyed only if it
    // does.
    if (Legend().GetSafeHwnd()) Legend().DestroyWindow();
}

TEST_F(MonitorPopupsTest, HoverOverRowIndicatorsShowsMovesAndRemovesTheLegend)
{
    Store({});
    // The row indicators respond only on this page.
    view->m_nCurrentPage = 3;
    ui.MouseMove(880, 305); // row 0's indicator
    ASSERT_NE(Legend().GetSafeHwnd(), nullptr);
    QPointer<QWidget> window = Legend().GetWidget();
    CRect rect;
    Legend().GetWindowRect(&rect);
    EXPECT_EQ(CPoint(rect.right, rect.bottom), CStatusIndicatorDlg::CornerNearCursor(880, 305, 800, 600));

    ui.MouseMove(880, 327); // row 1's: the same window, moved
    // The same widget means the legend was moved for row 1, not rebuilt.
    EXPECT_EQ(Legend().GetWidget(), window.data());
    Legend().GetWindowRect(&rect);
    EXPECT_EQ(CPoint(rect.right, rect.bottom), CStatusIndicatorDlg::CornerNearCursor(880, 327, 800, 600));

    ui.MouseMove(700, 327); // off the indicators
    // Leaving the indicators destroys the legend window, and returning creates it again.
    EXPECT_EQ(Legend().GetSafeHwnd(), nullptr);
    ui.MouseMove(885, 310);
    EXPECT_NE(Legend().GetSafeHwnd(), nullptr);
}

} // namespace
