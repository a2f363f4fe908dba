// The protocol graph: the chart class and the view's drawing of the current
// animal's protocol into the three graph panes (plot, legend, program row),
// the count of its programs and the graph view of the pump schedule page.
#include "monitor/ProtocolGraph.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Messages.h"
#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kFirstLine = 0xFFFF00;
constexpr COLORREF kRampEnd = 0x0BFF00;
constexpr COLORREF kGrid = 0xFF6464;
constexpr COLORREF kCrossHair = 0x00FFFF;
// BandColour takes the point index modulo 10, so these ten entries repeat: point 12 gets entry 2.
constexpr COLORREF kBands[10] = {0xFFC0C0, 0xFF80FF, 0xFFFF80, 0xFF80C0, 0xFFC080,
                                 0xFF8080, 0xFF8040, 0xFF4080, 0xFF8000, 0xFF0080};

using dialogsupport::BrushFailed;
using dialogsupport::PenFailed;

// The programs of a variable schedule as the graph counts them: the steps
// from step 0 while their duration is not 0; a code 2..250 opens a block
// (once), 255 closes it, any other code outside a block is a single step.
// `each` gets the repeat count of every program in order and returns false
// to stop.
template <class Each> void WalkPrograms(const CPumpSettingRecord& pump, Each each)
{
    // True between a code that opens a block and the 255 that closes it. Steps inside a block
    // report nothing, so the whole block counts as one program.
    bool inBlock = false;
    for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
        // A step whose duration is 0 ends the schedule. No later step is looked at, even one with
        // a non-zero duration.
        if (static_cast<std::uint32_t>(pump.m_nStepDuration[s]) == 0) return;
        const int code = pump.m_nStepRepeatCode[s];
        if (code >= 2 && code <= 250) {
            // A second opening code inside a block is skipped, so a block's repeat count is always
            // taken from its first opening code.
            if (inBlock) continue;
            inBlock = true;
            if (!each(code, false)) return;
        } else if (code == 255) {
            // The close reports 0 for a block that was already reported when it opened. Callers
            // that count at the opening skip it; callers that count at the close use the `true`
            // flag.
            const bool opened = inBlock;
            inBlock = false;
            // A closing code without an opened block stands for a single step.
            if (!each(opened ? 0 : 1, true)) return;
        } else if (!inBlock) {
            // Codes 0, 1 and 251..254 outside a block are single steps with repeat 1. Inside a
            // block they add nothing.
            if (!each(1, false)) return;
        }
    }
}

} // namespace

// ---- axes ------------------------------------------------------------------------------------

namespace graph {

// Picks a divisor that turns a total into axis units, plus the axis title. For example, 3000 gets
// divisor 10 and becomes 300 units. The third value is true only for the smallest band, at most
// 240.
AxisChoice ChooseTimeAxis(unsigned totalTime)
{
    if (totalTime <= 240) return {1, msg::kTimeHoursLabel, true};
    if (totalTime <= 4800) return {10, msg::kTimeHoursLabel, false};
    return {240, msg::kTimeDaysLabel, false};
}

// Works the same way for volume. For example, 1500 stays in the first band (divisor 10, 150
// units), and 2 000 001 gets divisor 100 000 and the other title.
AxisChoice ChooseVolumeAxis(unsigned totalVolume)
{
    if (totalVolume <= 2000) return {10, msg::kVolumeMicrolitreLabel, true};
    if (totalVolume <= 1000000) return {100, msg::kVolumeMicrolitreLabel, false};
    return {100000, msg::kVolumeMillilitreLabel, false};
}

// Rounds up to the next multiple of 10 strictly above the total: 37 gives 40, and 40 gives 50. The
// sum is taken in 64 bits so that adding 10 to a large unsigned value cannot wrap.
int AxisRange(unsigned total)
{
    return static_cast<int>((static_cast<std::int64_t>(total) + 10) / 10 * 10);
}

// ---- drawing tools -----------------------------------------------------------------------------

ScopedFont::ScopedFont(CDC* dc, LOGFONT log, int escapement) : m_pDC(dc)
{
    // Escapement and orientation are both in tenths of a degree and are set together, so 900 draws
    // the text upright (turned 90°) and 0 draws it flat.
    log.lfEscapement = escapement;
    log.lfOrientation = escapement;
    m_font.CreateFontIndirect(&log);
    // The previous font is kept so the destructor can restore it before the new font is deleted.
    m_pOld = m_pDC->SelectObject(&m_font);
}

ScopedFont::~ScopedFont()
{
    // The font is deselected before DeleteObject, because GDI does not delete an object that is
    // still selected into a DC.
    m_pDC->SelectObject(m_pOld);
    m_font.DeleteObject();
}

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, int width, COLORREF colour)
{
    // The pen is created for each line and released by its destructor, after the old pen has been
    // put back.
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, width, colour)) dialogsupport::PenFailed();
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(old);
}

void DrawFrame(CDC* dc, const CRect& rect, int stockPen)
{
    // Polyline through five points, ending where it started, outlines the rectangle without
    // filling it, so the background lines stay visible inside.
    CGdiObject* old = dc->SelectStockObject(stockPen);
    const CPoint corners[5] = {{rect.left, rect.top},
                               {rect.right, rect.top},
                               {rect.right, rect.bottom},
                               {rect.left, rect.bottom},
                               {rect.left, rect.top}};
    dc->Polyline(corners, 5);
    // The previous object is selected back only if it is a pen.
    if (auto* pen = dynamic_cast<CPen*>(old)) dc->SelectObject(pen);
}

} // namespace graph

using graph::ScopedFont;

// Returns the unit of the first row whose bound lies above the range. For example, 37 is not below
// 30 but is below 60, so the unit is 5. Ranges of 5000 or more, and negative ones, get 1000.
int CProtocolGraph::XTickUnit(int range)
{
    if (range < 0) return 1000;
    static const struct {
        int below;
        int unit;
    } kTable[] = {{15, 1},   {30, 2},   {60, 5},   {100, 10},   {200, 20},  {300, 30},
                  {400, 40}, {500, 50}, {600, 60}, {1000, 100}, {5000, 500}};
    for (const auto& row : kTable) {
        if (range < row.below) return row.unit;
    }
    return 1000;
}

int CProtocolGraph::YTickUnit(int range)
{
    // 1, 2, 5 times a power of ten, up to 15, 30 and 75 times it; the series
    // goes on above 15 000 so that the unit is never 0.
    for (std::int64_t base = 1;; base *= 10) {
        // For example, 40 is above 15 and 30 but not above 75, so the unit is 5. A range of 150
        // passes base 1 and stops at base 10 with unit 10.
        if (range <= 15 * base) return static_cast<int>(base);
        if (range <= 30 * base) return static_cast<int>(2 * base);
        if (range <= 75 * base) return static_cast<int>(5 * base);
    }
}

COLORREF CProtocolGraph::BackgroundColour(int line, int lines, bool gradient)
{
    if (line == 0) return kFirstLine;
    // A line count of 0 or less returns here, before the division below.
    if (!gradient || lines <= 0) return kRampEnd;
    const int blue = 255 - line * 244 / lines;
    return RGB(0, 255, blue);
}

COLORREF CProtocolGraph::BandColour(int point)
{
    return kBands[point % 10];
}

// ---- the chart --------------------------------------------------------------------------------

CProtocolGraph::~CProtocolGraph()
{
    // m_pOldFont is the font that was in the DC before the first SetFontHeight, so the DC is left
    // as it was found.
    if (m_pDC && m_pOldFont) m_pDC->SelectObject(m_pOldFont);
    m_font.DeleteObject();
}

void CProtocolGraph::Line(int x1, int y1, int x2, int y2, int width, COLORREF colour)
{
    graph::DrawLine(m_pDC, x1, y1, x2, y2, width, colour);
}

void CProtocolGraph::Attach(CDC* dc, const CRect& pane, int gradient)
{
    // SetFontHeight and every Draw call use m_pDC and m_rcPane, so Attach has to come first.
    m_pDC = dc;
    m_rcPane = pane;
    const int lines = (pane.right - pane.left) / 2;
    for (int i = 0; i <= lines; ++i) {
        const int x = pane.left + m_nLineWidth * i;
        Line(x, pane.top, x, pane.bottom, m_nLineWidth, BackgroundColour(i, lines, gradient != 0));
    }
}

void CProtocolGraph::SetFontHeight(const char* face)
{
    // The height is in tenths of a point, at least 9 pt. A 220-pixel pane gives 73, so 90 is used;
    // a 300-pixel pane gives 100.
    const int tenths = std::max(90, (m_rcPane.bottom - m_rcPane.top) / 3);
    m_font.DeleteObject();
    m_font.CreatePointFont(tenths, face, m_pDC);
    // The LOGFONT is kept so that ScopedFont can make flat or turned copies of the same face and
    // size.
    m_font.GetLogFont(&m_logFont);
    m_logFont.lfEscapement = 0;
    CFont* old = m_pDC->SelectObject(&m_font);
    // Only the first replaced font is kept, so calling SetFontHeight twice still restores the
    // original.
    if (!m_pOldFont) m_pOldFont = old;
    // Transparent mode keeps text from painting boxes over the background lines.
    m_pDC->SetBkMode(TRANSPARENT);
}

void CProtocolGraph::DrawXAxisTitle(const char* text)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    m_strTitle = text;
    // The title sizes are stored for DrawPlotFrame and the axis methods, so both titles must be
    // drawn before the frame.
    m_sizeXTitle = m_pDC->GetTextExtent(m_strTitle);
    m_pDC->TextOut(m_rcPane.left + (m_rcPane.Width() - m_sizeXTitle.cx) / 2, m_rcPane.bottom - m_sizeXTitle.cy,
                   m_strTitle);
}

void CProtocolGraph::DrawYAxisTitle(const char* text)
{
    ScopedFont font(m_pDC, m_logFont, 900);
    m_strTitle = text;
    m_sizeYTitle = m_pDC->GetTextExtent(m_strTitle);
    m_pDC->TextOut(m_rcPane.left, m_rcPane.bottom + 2 * m_sizeYTitle.cy - (m_rcPane.Height() - m_sizeYTitle.cy) / 2,
                   m_strTitle);
}

CRect CProtocolGraph::DrawPlotFrame(int stockPen)
{
    // The margins leave room for the titles and tick labels. Left is twice the turned title's
    // height plus 15; bottom is twice the flat title's height plus 1. With a text height of 15,
    // the plot starts 45 pixels in.
    m_rcPlot = CRect(m_rcPane.left + 2 * m_sizeYTitle.cy + 15, m_rcPane.top + 5, m_rcPane.right - 5,
                     m_rcPane.bottom - 2 * m_sizeXTitle.cy - 1);
    graph::DrawFrame(m_pDC, m_rcPlot, stockPen);
    return m_rcPlot;
}

void CProtocolGraph::DrawXAxis(int range, int oneDecimal)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    m_nXUnit = XTickUnit(range);
    // The width is split into range/unit + 1 intervals, and ticks are drawn at 1..n−1. With range
    // 40 and unit 5, n is 9 and the labels run 5..40 (or 0.5..4.0 with one decimal).
    const int n = range / m_nXUnit + 1;
    m_dXTickStep = static_cast<double>(m_rcPlot.Width()) / n;
    // The black tick runs from the frame's bottom up to tickTop, and the grid line continues from
    // there to the top.
    const int tickTop = m_rcPlot.bottom - m_sizeXTitle.cy / 10 - 2;
    for (int i = 1; i < n; ++i) {
        const int x = m_rcPlot.left + static_cast<int>(i * m_dXTickStep);
        Line(x, m_rcPlot.bottom, x, tickTop, 2, kBlack);
        Line(x, tickTop, x, m_rcPlot.top, 1, kGrid);
        CString label;
        if (oneDecimal)
            label.Format("%.1f", m_nXUnit * i / 10.0);
        else
            label.Format("%d", m_nXUnit * i);
        m_pDC->TextOut(x - m_pDC->GetTextExtent(label).cx / 2, m_rcPlot.bottom, label);
    }
}

void CProtocolGraph::DrawYAxis(int range, int oneDecimal, int fromZero)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    m_nYUnit = YTickUnit(range);
    // One interval more than the X axis leaves headroom above the largest label. With range 160
    // the unit is 20, so n is 10.
    const int n = range / m_nYUnit + 2;
    m_dYTickStep = static_cast<double>(m_rcPlot.Height()) / n;
    const int tickEnd = m_rcPlot.left + m_sizeYTitle.cy / 10 + 2;
    // fromZero also draws the row at i = 0: the baseline grid line and its "0" label.
    for (int i = fromZero ? 0 : 1; i < n; ++i) {
        // Rows are counted up from the bottom, so i = 0 falls about on m_rcPlot.bottom.
        const int y = m_rcPlot.top + static_cast<int>((n - i) * m_dYTickStep);
        Line(m_rcPlot.left, y, tickEnd, y, 2, kBlack);
        Line(tickEnd, y, m_rcPlot.right, y, 1, kGrid);
        CString label;
        if (oneDecimal)
            label.Format("%.1f", m_nYUnit * i / 10.0);
        else
            label.Format("%d", m_nYUnit * i);
        const CSize size = m_pDC->GetTextExtent(label);
        m_pDC->TextOut(m_rcPlot.left - size.cx, y - size.cy / 2, label);
    }
}

void CProtocolGraph::DrawStepBands(int count, const int* blockEnds, const int* xs, const int*, double* xScale,
                                   double* yScale)
{
    *xScale = m_dXTickStep / m_nXUnit;
    *yScale = m_dYTickStep / m_nYUnit;
    for (int i = 0; i < count; ++i) {
        // Only block ends (flag 1) get a band. It spans from the previous point's x to this
        // point's x, and the band colour follows the point's index.
        if (blockEnds[i] != 1) continue;
        // The first point has no predecessor, so its band starts at the plot's left edge.
        const int left = i == 0 ? m_rcPlot.left : m_rcPlot.left + static_cast<int>(xs[i - 1] * *xScale);
        const int right = m_rcPlot.left + static_cast<int>(xs[i] * *xScale);
        CBrush brush;
        if (!brush.CreateSolidBrush(BandColour(i))) BrushFailed();
        m_pDC->FillRect(CRect(left, m_rcPlot.top + 1, right, m_rcPlot.bottom), &brush);
    }
}

void CProtocolGraph::DrawFlowLine(int count, const int* xs, const int* ys, double* xScale, double* yScale)
{
    *xScale = m_dXTickStep / m_nXUnit;
    *yScale = m_dYTickStep / m_nYUnit;
    std::vector<CPoint> points;
    points.reserve(count + 1);
    // The line starts at the plot's origin and joins the points in order. The points are running
    // totals, so it climbs from left to right.
    points.emplace_back(m_rcPlot.left, m_rcPlot.bottom);
    for (int i = 0; i < count; ++i) {
        points.emplace_back(m_rcPlot.left + static_cast<int>(xs[i] * *xScale),
                            m_rcPlot.bottom - static_cast<int>(ys[i] * *yScale));
    }
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 2, kBlack)) PenFailed();
    CPen* old = m_pDC->SelectObject(&pen);
    m_pDC->Polyline(points.data(), static_cast<int>(points.size()));
    m_pDC->SelectObject(old);
}

void CProtocolGraph::DrawLegend(const LegendValues& v)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    // Twelve slots are laid out in every case. Even rows hold captions and odd rows hold white
    // value boxes. Rows 10 and 11 (caption and reason) appear only for upload state 2.
    const int rows = v.uploadState == 2 ? 12 : 10;
    const int h = m_pDC->GetTextExtent(LoadStringResource(msg::kTimeHoursLabel)).cy;
    // The gap splits the space left over after twelve text heights into 13 parts. A 260-pixel pane
    // with h 16 gives (260 − 192)/13 = 5.
    const int gap = (m_rcPane.Height() - 12 * h) / 13;
    auto rowTop = [&](int k) { return m_rcPane.top + h / 2 + k * (gap + h); };
    for (int k = 0; k < rows; ++k) {
        if (k % 2 == 0) {
            // Caption k/2 is the string that many ids after kFlowRateModeLabel.
            CString caption = LoadStringResource(msg::kFlowRateModeLabel + k / 2);
            if (k / 2 == 3) caption += " (hr)";
            if (k / 2 == 4) caption += " (ul)";
            // Caption 2 takes two lines in its slot: the caption sits a little higher, with the
            // times label under it and indented by 30.
            if (k / 2 == 2) {
                m_pDC->TextOut(m_rcPane.left + 5, m_rcPane.top + h / 8 + 4 * (gap + h), caption);
                m_pDC->TextOut(m_rcPane.left + 30, m_rcPane.top + 7 * h / 8 + 4 * (gap + h),
                               LoadStringResource(msg::kTimesLabel));
            } else {
                m_pDC->TextOut(m_rcPane.left + 5, rowTop(k), caption);
            }
            continue;
        }
        const int top = rowTop(k);
        const CRect box(m_rcPane.left + m_rcPane.Width() / 24, top, m_rcPane.right - 3, top + h);
        m_pDC->FillSolidRect(box, kWhite);
        CString value;
        switch (k) {
        case 1:
            value = v.flowRateMode == 1 ? "Variable" : "Constant";
            break;
        case 3:
            // State 0 shows "---" and state 2 shows "end". While running, only variable mode shows
            // the step number; constant mode leaves the box blank.
            if (v.state == 0)
                value = "---";
            else if (v.state == 2)
                value = "end";
            else if (v.flowRateMode == 1)
                value.Format("%d", v.step);
            break;
        case 5:
            if (v.state == 0)
                value = "---";
            else if (v.state == 2)
                value = "end";
            else if (v.flowRateMode == 1)
                value.Format("%d (%d / %d)", v.program, v.repetition, v.repeatCount);
            break;
        case 7:
            // Elapsed time is shown divided by 10 with one decimal, and volume divided by 100 with
            // two decimals.
            value.Format("%.1f", v.elapsed / 10.0);
            break;
        case 9:
            value.Format("%.2f", v.volume / 100.0);
            break;
        // Only odd rows reach the switch, so this branch is only row 11, the stop reason shown for
        // upload state 2.
        default:
            value = v.reason;
            break;
        }
        // Values are right-aligned 5 pixels inside their box.
        m_pDC->TextOut(box.right - 5 - m_pDC->GetTextExtent(value).cx, top, value);
    }
}

void CProtocolGraph::DrawCursor(CDC* dc, int left, int top, int right, int bottom, double x, double y)
{
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 1, kCrossHair)) PenFailed();
    CPen* old = dc->SelectObject(&pen);
    // The scale is the tick step and unit left by DrawXAxis and DrawYAxis on this same object. The
    // 0.5 rounds to the nearest pixel.
    const int cx = static_cast<int>(left + x * (m_dXTickStep / m_nXUnit) + 0.5);
    // y arrives in tenths of an axis unit, so the unit is multiplied by 10 here.
    const int cy = static_cast<int>(bottom - y * (m_dYTickStep / (m_nYUnit * 10.0)) + 0.5);
    dc->MoveTo(cx, top);
    dc->LineTo(cx, bottom);
    dc->MoveTo(left, cy);
    dc->LineTo(right, cy);
    dc->SelectObject(old);
}

void CProtocolGraph::DrawProgramRow(int withTimes)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    const CString title = LoadStringResource(msg::kProgramNoLabel);
    m_pDC->TextOut(m_rcPane.left, m_rcPane.top, title);
    if (!withTimes) return;
    const int h = m_pDC->GetTextExtent(title).cy;
    // The "Times" row sits one and a half text heights below the title.
    const int y = m_rcPane.top + 3 * h / 2;
    m_pDC->TextOut(m_rcPane.left, y, "Times");
    for (int i = 0; i < 10; ++i) {
        const int count = GetRepeatCount(i);
        // A count of 0 means no program exists at this index, so no later one does either.
        if (count == 0) break;
        CString text;
        text.Format("%d", count);
        // Column i starts 65 + 39·i pixels into the pane. This follows the 39-pixel pitch that
        // ShowPumpGraph uses for the program buttons.
        m_pDC->TextOut(m_rcPane.left + 65 + 39 * i, y, text);
    }
}

int CProtocolGraph::GetRepeatCount(int program) const
{
    // With no schedule set, or a negative index, the result is 0.
    if (!m_pSchedule || program < 0) return 0;
    int p = 0;
    int result = 0;
    // A block counts here at its opening, even if it never closes. For single, block ×3, single,
    // programs 0..2 return 1, 3, 1.
    WalkPrograms(*m_pSchedule, [&](int count, bool) {
        if (count == 0) return true; // the close of a block counted at its opening
        if (p++ == program) {
            result = count;
            return false;
        }
        return true;
    });
    return result;
}

// ---- the view -----------------------------------------------------------------------------------

namespace {

// The points of the flow line, one per program: a single step's end (flag 0)
// and a repeated block's end with all its runs (flag 1). Times and volumes
// in axis units.
struct GraphPoints {
    // There are at most kSteps points, because each step adds at most one.
    int count = 0;
    int blockEnds[CPumpSettingRecord::kSteps] = {};
    int xs[CPumpSettingRecord::kSteps] = {};
    int ys[CPumpSettingRecord::kSteps] = {};
};

GraphPoints VariablePoints(const CPumpSettingRecord& pump, unsigned timeDivisor, unsigned volumeDivisor)
{
    GraphPoints points;
    // Times and volumes add up in 64 bits, so duration × repeat cannot wrap before the divisor is
    // applied.
    std::uint64_t t = 0;
    std::uint64_t v = 0;
    int previous = 0;
    std::uint64_t n = 1;
    auto add = [&](int flag) {
        points.blockEnds[points.count] = flag;
        // The running total is divided by the axis divisor and capped at INT32_MAX so it fits the
        // int arrays.
        points.xs[points.count] = static_cast<int>(std::min<std::uint64_t>(t / timeDivisor, INT32_MAX));
        points.ys[points.count] = static_cast<int>(std::min<std::uint64_t>(v / volumeDivisor, INT32_MAX));
        ++points.count;
    };
    // The walk stops at the first step that is not active.
    for (int s = 0; s < CPumpSettingRecord::kSteps && pump.m_nStepActive[s] != 0; ++s) {
        const int program = infusion::ProgramNumber(pump, s);
        const int mark = infusion::RepeatMark(pump, s);
        const std::uint64_t duration = static_cast<std::uint32_t>(pump.m_nStepDuration[s]);
        const std::uint64_t volume = static_cast<std::uint32_t>(pump.m_nStepVolume[s]);
        // A higher program number starts a program. A repeat mark of 2..250 opens a block; its
        // first step is multiplied by the repeat and adds no point yet.
        if (program > previous) {
            if (mark >= 2 && mark <= 250) {
                n = static_cast<std::uint64_t>(mark);
                t += duration * n;
                v += volume * n;
            } else {
                t += duration;
                v += volume;
                // Trace with divisors 1: step 0 is single, duration 10 and volume 5, giving point
                // (10, 5) with flag 0.
                add(0);
            }
        } else {
            t += duration * n;
            v += volume * n;
            // Continuing the trace: a block ×3 with steps of 4 and 6 reaches t = 10 + 12 + 18 =
            // 40. The point is added at mark 255, or at the last step if the block is still open
            // there.
            if (s == CPumpSettingRecord::kSteps - 1 || mark == 255) add(1);
        }
        previous = program;
    }
    return points;
}

// The labels of page 4's step table: its caption, the column heads and the step names.
bool IsStepTableLabel(UINT id)
{
    // Ids 2627..2629 and 2640 are outside these ranges, so the layout switches leave those labels
    // as they are.
    return (id >= 2621 && id <= 2626) || (id >= 2630 && id <= 2639) || id == 2641;
}

// Where page 4 shows the panes (x, y, width, height).
constexpr int kPage4Panes[3][4] = {{70, 340, 460, 220}, {530, 300, 100, 260}, {70, 300, 460, 40}};
// These have the same sizes as kPage4Panes, moved 60 pixels to the left. ShowPumpStepTable parks
// the hidden panes here.
constexpr int kPage6Panes[3][4] = {{10, 340, 460, 220}, {470, 300, 100, 260}, {10, 300, 460, 40}};

} // namespace

void CNUVOLEXView::DrawProtocolGraph()
{
    // Nothing is drawn until CreateGraphPaneDCs has made all three surfaces.
    if (!m_dcGraph[0].GetSafeHdc() || !m_dcGraph[1].GetSafeHdc() || !m_dcGraph[2].GetSafeHdc()) return;
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    // With no current animal, nothing is drawn and the surfaces keep what they had.
    if (animal < 0) return;
    const int group = data->m_header.m_nCurrentGroup;
    const CGroupRecord& groupRecord = data->m_groups[group];
    CPumpSettingRecord& pump = data->m_pumpSettings[animal];
    const CAnimalRecord& animalRecord = data->m_animals[animal];
    // The constant volume is rate × duration, multiplied as 32-bit unsigned values, and it is set
    // before the totals below read it.
    pump.m_nConstVolume = static_cast<std::int32_t>(static_cast<std::uint32_t>(pump.m_nConstFlowRate) *
                                                    static_cast<std::uint32_t>(pump.m_nConstDuration));
    const bool variableGroup = groupRecord.m_nFlowRateMode == 1;
    // The group's mode chooses the points and axes. The schedule's own flag chooses the end time,
    // the program row and the cursor units, and the two can differ.
    const bool variableSchedule = pump.m_nVariableFlow != 0;
    const auto constDuration = static_cast<std::uint32_t>(pump.m_nConstDuration);
    const auto constVolume = static_cast<std::uint32_t>(pump.m_nConstVolume);

    // 1. The points, and the totals that choose the axes.
    const std::uint32_t totalTime = variableGroup ? static_cast<std::uint32_t>(pump.m_nTotalDuration) : constDuration;
    const std::uint32_t totalVolume = variableGroup ? static_cast<std::uint32_t>(pump.m_nTotalVolume) : constVolume;
    const graph::AxisChoice timeAxis = graph::ChooseTimeAxis(totalTime);
    const graph::AxisChoice volumeAxis = graph::ChooseVolumeAxis(totalVolume);
    GraphPoints points;
    if (variableGroup) {
        points = VariablePoints(pump, timeAxis.divisor, volumeAxis.divisor);
    } else {
        points.count = 1;
        // In constant mode totalTime equals constDuration, so the same divisors as the axes are
        // chosen. The single point is the whole run.
        points.xs[0] = static_cast<int>(constDuration / graph::ChooseTimeAxis(constDuration).divisor);
        points.ys[0] = static_cast<int>(constVolume / graph::ChooseVolumeAxis(constVolume).divisor);
    }

    // 2. The three charts.
    CProtocolGraph plot;
    CProtocolGraph legend;
    CProtocolGraph programs;
    plot.Attach(&m_dcGraph[0], m_rcGraphPane[0], 1);
    // Slots 2 and 3 are where CreateGraphPaneDCs stores panes 3002 and 3005 (kPaneRectSlot {0, 2,
    // 3}).
    legend.Attach(&m_dcGraph[1], m_rcGraphPane[2], 0);
    programs.Attach(&m_dcGraph[2], m_rcGraphPane[3], 1);
    const CString face = LoadStringResource(msg::kPrintFontName);
    for (CProtocolGraph* chart : {&plot, &legend, &programs})
        chart->SetFontHeight(face);

    // 3.-6. Titles, frame, axes, bands and the flow line.
    m_nGraphTimeDivisor = static_cast<int>(totalTime / timeAxis.divisor);
    plot.DrawXAxisTitle(LoadStringResource(timeAxis.titleId));
    m_nGraphVolumeDivisor = static_cast<int>(totalVolume / volumeAxis.divisor);
    plot.DrawYAxisTitle(LoadStringResource(volumeAxis.titleId));
    m_rcPlot = plot.DrawPlotFrame(BLACK_PEN);
    // 300 rounds up to 310, so XTickUnit gives 40 and DrawXAxis makes 310/40 + 1 = 8 intervals.
    const int timeRange = graph::AxisRange(static_cast<unsigned>(m_nGraphTimeDivisor));
    const int volumeRange = graph::AxisRange(static_cast<unsigned>(m_nGraphVolumeDivisor));
    auto axes = [&] {
        // One decimal is used only in the smallest bands, where the divisor is 1 (time) or 10
        // (volume).
        plot.DrawXAxis(timeRange, totalTime <= 240);
        plot.DrawYAxis(volumeRange, totalVolume <= 2000, 1);
    };
    // The first pass sets the tick steps that DrawStepBands scales by. The second redraws grid and
    // labels on top of the bands.
    axes();
    plot.DrawStepBands(points.count, points.blockEnds, points.xs, points.ys, &m_dTimeScale, &m_dVolumeScale);
    axes();
    plot.DrawFlowLine(points.count, points.xs, points.ys, &m_dTimeScale, &m_dVolumeScale);

    // 7.-8. The legend: where the protocol stands now, or where the pump
    // stopped for an uploaded animal.
    CProtocolGraph::LegendValues values;
    int started = 1;
    // ElapsedSinceStart clears `started` for a protocol not yet begun, which gives state 0
    // ("---").
    unsigned elapsed = infusion::ElapsedSinceStart(*data, animal, &started);
    int state = started ? 1 : 0;
    const std::uint32_t end = variableSchedule ? static_cast<std::uint32_t>(pump.m_nTotalDuration) : constDuration;
    // Once the time reaches the schedule's end, it is held there and the legend shows "end".
    if (elapsed >= end) {
        elapsed = end;
        state = 2;
    }
    unsigned volume = infusion::InfusedVolumeNow(*data, animal);
    int run = 0;
    const int step = infusion::CurrentStepNow(*data, &run);
    // For an uploaded animal this overrides the clamp: the pump's drive time and the volume up to
    // it are shown instead.
    if (animalRecord.m_nUploadState == 2) {
        elapsed = static_cast<std::uint32_t>(pump.m_nDriveTime);
        volume = infusion::InfusedVolumeUntil(*data, animal, elapsed);
        state = 2;
    }
    values.uploadState = animalRecord.m_nUploadState;
    values.flowRateMode = groupRecord.m_nFlowRateMode;
    // Step and repetition are shown counting from 1.
    values.step = step + 1;
    values.program = infusion::ProgramNumber(pump, step);
    values.repetition = run + 1;
    values.repeatCount = infusion::RepeatCount(pump, step);
    values.elapsed = elapsed;
    values.volume = volume;
    values.reason = CSystemData::StopReasonText(static_cast<std::uint32_t>(pump.m_nStopReason));
    values.state = state;
    legend.DrawLegend(values);

    // 9. The program row of a schedule of steps.
    if (variableSchedule) {
        programs.SetSchedule(&pump);
        programs.DrawProgramRow(1);
    }

    // 10. The cross-hair, in the units that the schedule's own totals select.
    const std::uint32_t cursorTime =
        variableSchedule ? static_cast<std::uint32_t>(pump.m_nTotalDuration) : constDuration;
    const std::uint32_t cursorVolume = variableSchedule ? static_cast<std::uint32_t>(pump.m_nTotalVolume) : constVolume;
    const double x = static_cast<double>(elapsed) / graph::ChooseTimeAxis(cursorTime).divisor;
    // The factor 10 matches DrawCursor's division by ten times the unit.
    const double y = 10.0 * volume / graph::ChooseVolumeAxis(cursorVolume).divisor;
    plot.DrawCursor(&m_dcGraph[0], m_rcPlot.left, m_rcPlot.top, m_rcPlot.right, m_rcPlot.bottom, x, y);
}

int CNUVOLEXView::CountUsedPrograms()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    return CountUsedPrograms(*data);
}

int CNUVOLEXView::CountUsedPrograms(const CSystemData& data)
{
    const int animal = infusion::CurrentAnimalIndex(data);
    if (animal < 0) return 0;
    const CPumpSettingRecord& pump = data.m_pumpSettings[animal];
    // Constant schedules have no programs.
    if (pump.m_nVariableFlow == 0) return 0;
    int count = 0;
    // Single steps and closed blocks are counted. Single, closed block, unclosed block gives 2,
    // while GetRepeatCount would still return a count for the third.
    WalkPrograms(pump, [&](int repeat, bool closing) {
        // A block counts when it closes; an unclosed block is not counted.
        if (closing || repeat == 1) ++count;
        return true;
    });
    return count;
}

void CNUVOLEXView::ShowPumpGraph()
{
    // The step table goes: its labels and every row.
    for (UINT id = 2621; id <= 2641; ++id) {
        // Only step-table ids get hidden; other labels in 2621..2641 stay as they are.
        if (CStatic* label = m_pLabel2600[id - 2600]; label && IsStepTableLabel(id)) label->ShowWindow(SW_HIDE);
    }
    auto hide = [](CWnd* control) {
        if (control) control->ShowWindow(SW_HIDE);
    };
    for (int s = 0; s < 10; ++s) {
        for (CWnd* control : {static_cast<CWnd*>(m_pEdit2333[s]), static_cast<CWnd*>(m_pEdit2343[s]),
                              static_cast<CWnd*>(m_pEdit2353[s]), static_cast<CWnd*>(m_pEdit2363[s]),
                              static_cast<CWnd*>(m_pEdit2373[s]), static_cast<CWnd*>(m_pStatic3300[s])})
            hide(control);
    }
    CStatic* panes[3] = {m_pStatic3001, m_pStatic3002, m_pStatic3005};
    for (CStatic* pane : panes)
        hide(pane);
    for (CButton* button : m_pButton3310)
        hide(button);

    // Fresh drawing surfaces make the next paint draw the graph.
    DeleteGraphPaneDCs();
    // CreateGraphPaneDCs returns early while the first surface exists, so deleting first is what
    // makes it recreate them. The client sizes it reads match either layout, since both tables use
    // the same widths and heights.
    CreateGraphPaneDCs();
    for (int i = 0; i < 3; ++i) {
        if (!panes[i]) continue;
        panes[i]->MoveWindow(kPage4Panes[i][0], kPage4Panes[i][1], kPage4Panes[i][2], kPage4Panes[i][3]);
        panes[i]->ShowWindow(SW_SHOW);
    }
    // One button is shown for each counted program, up to ten. The rest are hidden.
    const int used = CountUsedPrograms();
    for (int i = 0; i < 10; ++i) {
        CButton* button = m_pButton3310[i];
        if (!button) continue;
        if (i < used) {
            button->MoveWindow(131 + 39 * i, 300, 20, 14);
            button->ShowWindow(SW_SHOW);
        } else {
            button->ShowWindow(SW_HIDE);
        }
    }
    // The view's paint draws the graph and copies it onto the panes.
    Invalidate(FALSE);
}

void CNUVOLEXView::ShowPumpStepTable()
{
    CStatic* panes[3] = {m_pStatic3001, m_pStatic3002, m_pStatic3005};
    for (int i = 0; i < 3; ++i) {
        if (!panes[i]) continue;
        // Each pane is hidden before it is moved, so it is never seen at its page 6 position.
        panes[i]->ShowWindow(SW_HIDE);
        panes[i]->MoveWindow(kPage6Panes[i][0], kPage6Panes[i][1], kPage6Panes[i][2], kPage6Panes[i][3]);
    }
    for (CButton* button : m_pButton3310) {
        if (button) button->ShowWindow(SW_HIDE);
    }
    for (UINT id = 2621; id <= 2641; ++id) {
        if (CStatic* label = m_pLabel2600[id - 2600]; label && IsStepTableLabel(id)) label->ShowWindow(SW_SHOW);
    }
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    // With no current animal, labels come back but no row is shown.
    if (animal < 0) return;
    const bool variable = data->m_groups[data->m_header.m_nCurrentGroup].m_nFlowRateMode == 1;
    const CPumpSettingRecord& pump = data->m_pumpSettings[animal];
    for (int s = 0; s < 10; ++s) {
        // Variable mode shows the rows whose step is active. Constant mode shows only row 0, and
        // the program column is shown only in variable mode.
        if (variable ? pump.m_nStepActive[s] != 1 : s != 0) continue;
        ShowControls({m_pEdit2333[s], m_pEdit2343[s], m_pEdit2353[s], m_pEdit2363[s], m_pEdit2373[s]});
        if (variable) ShowControls({m_pStatic3300[s]});
    }
}

// Page 4's "Graph Screen" / "List Screen": the graph in place of the step
// table, and back.
void CNUVOLEXView::SwitchPumpGraph()
{
    // m_bPumpGraphShown tells which layout is showing. The button text names the other layout, the
    // one a click will switch to.
    if (m_bPumpGraphShown) {
        m_bPumpGraphShown = 0;
        if (m_pButton2422) m_pButton2422->SetWindowText("Graph Screen");
        ShowPumpStepTable();
    } else {
        m_bPumpGraphShown = 1;
        if (m_pButton2422) m_pButton2422->SetWindowText("List Screen");
        ShowPumpGraph();
    }
}
