// The chart of the protocol graph: one object per pane and drawing, built on
// the stack over a memory device context. The view draws the plot, the
// legend and the program row with it (CNUVOLEXView::DrawProtocolGraph).
//
// Axis units: the plot's x axis counts tenths of hours, hours or days, its
// y axis tenths of ul, ul or ml, as the protocol's totals select them
// (ChooseTimeAxis, ChooseVolumeAxis).
#pragma once

#include "platform/gui/Gdi.h"

class CPumpSettingRecord;

class CProtocolGraph {
public:
    // What the legend shows.
    struct LegendValues {
        int uploadState = 0;  // 2: uploaded (two more rows: the reason of stop)
        int flowRateMode = 0; // 1: "Variable"
        int step = 0;         // the running step, from 1
        int program = 0;      // its program number
        int repetition = 0;   // the run of its program, from 1
        int repeatCount = 0;  // how often its program runs
        unsigned elapsed = 0; // tenths of hours
        unsigned volume = 0;  // 0.01 ul
        CString reason;       // the reason of stop
        int state = 0;        // 0 not started, 1 running, 2 ended
    };

    CProtocolGraph() = default;
    virtual ~CProtocolGraph();
    CProtocolGraph(const CProtocolGraph&) = delete;
    CProtocolGraph& operator=(const CProtocolGraph&) = delete;

    // Keeps the DC and the pane rectangle and paints the pane's background
    // of 2-pixel vertical lines: the first cyan, the others green, or with
    // `gradient` a ramp from cyan on the left to green on the right.
    void Attach(CDC* dc, const CRect& pane, int gradient);
    // Selects a point font in `face` of a third of the pane's height (9
    // points at least) and keeps its description for every later text.
    void SetFontHeight(const char* face);
    // The axis titles: the x title centred at the bottom, the y title
    // reading upwards at the left edge.
    void DrawXAxisTitle(const char* text);
    void DrawYAxisTitle(const char* text);
    // The plot rectangle within the titles, framed with the stock pen.
    CRect DrawPlotFrame(int stockPen);
    // Ticks, grid lines and labels over `range` axis units.
    void DrawXAxis(int range, int oneDecimal);
    void DrawYAxis(int range, int oneDecimal, int fromZero);
    // The bands of the repeated programs (the points whose block-end flag is
    // 1) and the 2-pixel flow line through the points; both give the pixels
    // per x unit and per y unit.
    void DrawStepBands(int count, const int* blockEnds, const int* xs, const int* ys, double* xScale, double* yScale);
    void DrawFlowLine(int count, const int* xs, const int* ys, double* xScale, double* yScale);
    void DrawLegend(const LegendValues& values);
    // The cross-hair at (x, y) on `dc` within the plot (left, top, right,
    // bottom); x in x units, y in tenths of a y unit.
    void DrawCursor(CDC* dc, int left, int top, int right, int bottom, double x, double y);
    // "Program No." and, with `withTimes`, "Times" with the repeat count of
    // each program of the schedule.
    void DrawProgramRow(int withTimes);
    // The repeat count of program `program` (from 0) of the schedule given
    // with SetSchedule; 0 beyond the last program.
    int GetRepeatCount(int program) const;
    void SetSchedule(const CPumpSettingRecord* schedule) { m_pSchedule = schedule; }

    // The tick unit of an x axis over `range` units, and of a y axis.
    static int XTickUnit(int range);
    static int YTickUnit(int range);

    // The colours of the chart (COLORREF).
    static COLORREF BackgroundColour(int line, int lines, bool gradient);
    static COLORREF BandColour(int point);

    double XTickStep() const { return m_dXTickStep; }
    double YTickStep() const { return m_dYTickStep; }
    int XUnit() const { return m_nXUnit; }
    int YUnit() const { return m_nYUnit; }

private:
    void Line(int x1, int y1, int x2, int y2, int width, COLORREF colour);

    CDC* m_pDC = nullptr;
    CRect m_rcPane;
    CRect m_rcPlot;
    int m_nLineWidth = 2;
    LOGFONT m_logFont;
    CFont m_font;
    CFont* m_pOldFont = nullptr;
    CString m_strTitle;
    CSize m_sizeXTitle;
    CSize m_sizeYTitle;
    double m_dXTickStep = 0;
    double m_dYTickStep = 0;
    int m_nXUnit = 1;
    int m_nYUnit = 1;
    const CPumpSettingRecord* m_pSchedule = nullptr;
};

namespace graph {

// An axis chosen by a protocol total: the divisor from the stored unit
// (tenths of hours, 0.01 ul) to the axis unit, its title and whether the
// labels show one decimal.
struct AxisChoice {
    unsigned divisor;
    unsigned titleId;
    bool oneDecimal;
};
AxisChoice ChooseTimeAxis(unsigned totalTime);
AxisChoice ChooseVolumeAxis(unsigned totalVolume);
// A range of whole tens above the total: (total + 10) / 10 x 10.
int AxisRange(unsigned total);

// Selects a font made from the template with `escapement` (tenths of a
// degree) for one drawing; the old font is put back and the new one deleted
// at the object's end.
class ScopedFont {
public:
    ScopedFont(CDC* dc, LOGFONT log, int escapement);
    ~ScopedFont();
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    CDC* m_pDC;
    CFont m_font;
    CFont* m_pOld = nullptr;
};

// A line from (x1, y1) to (x2, y2) with a solid pen of `width` and `colour`.
void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, int width, COLORREF colour);
// The outline of `rect` with stock pen `stockPen`.
void DrawFrame(CDC* dc, const CRect& rect, int stockPen);

} // namespace graph
