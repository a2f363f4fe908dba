// The flow-pattern pop-up of the program buttons 3310-3319: the program's
// steps are read from the working protocol each time it opens, and the chart
// is drawn once into a bitmap that every paint of the window shows.
#include "monitor/FlowPatternDlg.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Messages.h"
#include "platform/gui/App.h"
#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "monitor/ProtocolGraph.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"

namespace {

// The template's size is not what shows: PlaceOnScreen sizes the window to kWidth by kHeight
// pixels.
const DialogTemplate kDialog194 = {194, "", WS_POPUP | DS_MODALFRAME | WS_VISIBLE, "MS Sans Serif", 20, 187, 93, {}};

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr COLORREF kWindowColour = RGB(204, 255, 255);
constexpr COLORREF kPlotColour = RGB(240, 240, 240);
constexpr COLORREF kBarColour = RGB(255, 255, 204);
constexpr COLORREF kBlack = 0x000000;

using dialogsupport::BrushFailed;
using dialogsupport::PenFailed;
using graph::ScopedFont;

} // namespace

// The view is kept so it can receive WM_DIALOG_RESULT when the pop-up is clicked.
CFlowPatternDlg::CFlowPatternDlg(CNUVOLEXView* view) : CDialog(kDialog194, view), m_pOwnerView(view) {}

CFlowPatternDlg::~CFlowPatternDlg()
{
    m_dcChart.DeleteDC();
    m_bmChart.DeleteObject();
}

const MessageMapBase* CFlowPatternDlg::GetMessageMap() const
{
    using D = CFlowPatternDlg;
    static const auto map = MessageMap<D>(CDialog::GetMessageMap())
                                .Create(&D::OnCreate)
                                .EraseBkgnd(&D::OnEraseBkgnd)
                                .Paint(&D::OnPaint)
                                .CtlColor(&D::OnCtlColor)
                                .LButtonUp(&D::OnLButtonUp);
    return &map;
}

void CFlowPatternDlg::DoDataExchange(CDataExchange*) {}

int CFlowPatternDlg::TimeTickUnit(int maximum)
{
    return CProtocolGraph::XTickUnit(maximum);
}

int CFlowPatternDlg::RateTickUnit(int maximum)
{
    return CProtocolGraph::YTickUnit(std::max(0, maximum));
}

void CFlowPatternDlg::PlaceOnScreen()
{
    // Centres the fixed-size window. On a screen 1024 wide, the left edge is (1024 - 320) / 2 =
    // 352.
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2,
                 kWidth, kHeight, 0);
}

int CFlowPatternDlg::OnCreate(CREATESTRUCT* cs)
{
    if (CDialog::OnCreate(cs) == -1) return -1;
    PlaceOnScreen();
    return 0;
}

BOOL CFlowPatternDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The window layer centres a new dialog over its owner after creating
    // it: the pop-up goes back to the middle of the screen.
    PlaceOnScreen();
    GetClientRect(&m_rcClient);

    // The chart's bitmap, in the window's colour.
    CDC* window = GetDC();
    // Each program button creates the same dialog object again, so an earlier chart's DC and
    // bitmap are released before new ones are made.
    m_dcChart.DeleteDC();
    m_bmChart.DeleteObject();
    m_dcChart.CreateCompatibleDC(window);
    m_bmChart.CreateCompatibleBitmap(window, std::max(1, m_rcClient.Width()), std::max(1, m_rcClient.Height()));
    // The DC's own bitmap is kept so that PostNcDestroy can select it back before deleting.
    m_pOldChartBitmap = m_dcChart.SelectObject(&m_bmChart);
    m_dcChart.FillSolidRect(m_rcClient, kWindowColour);
    // The drawing helpers all draw through m_pDC, which here is the bitmap. It is cleared once the
    // chart is done, so nothing draws into the bitmap later.
    m_pDC = &m_dcChart;

    LoadProgramSteps();
    unsigned largest = 0;
    unsigned sum = 0;
    for (int i = 0; i < m_nStepCount; ++i) {
        largest = std::max(largest, m_nRate[i]);
        sum += m_nDuration[i];
    }
    // The rate axis maximum is the largest rate over 10, rounded up to a multiple of 10: a largest
    // rate of 237 gives 23 and then 30.
    m_nRateMax = static_cast<int>(largest / 10);
    if (m_nRateMax % 10 != 0) m_nRateMax += 10 - m_nRateMax % 10;
    // Totals of 30 or less get an axis in tenths. Their durations are multiplied by 10, so the
    // division by 10 in DrawFlowBars leaves them in tenths, matching the "%.1f" labels. A total of
    // 125 instead gives a maximum of 12.
    const bool tenths = sum <= 30;
    if (tenths) {
        m_nTimeMax = static_cast<int>(sum);
        for (int i = 0; i < m_nStepCount; ++i)
            m_nDuration[i] *= 10;
    } else {
        m_nTimeMax = static_cast<int>(sum / 10);
    }

    const CString timeTitle = LoadStringResource(msg::kPatternTimeLabel);
    // The font depends only on the client height. The titles must be drawn before the frame,
    // because the frame's margins use their sizes.
    SetTitleFont(timeTitle);
    DrawTimeTitle(timeTitle);
    const CString rateTitle = LoadStringResource(msg::kPatternRateLabel);
    SetTitleFont(rateTitle);
    DrawRateTitle(rateTitle);
    DrawPlotFrame();
    // Rounded up past the maximum to the next multiple of 10: 25 gives 30, 30 gives 40, 12 gives
    // 20.
    DrawTimeAxis((m_nTimeMax + 10) / 10 * 10, tenths);
    DrawRateAxis(m_nRateMax / 10 * 10);
    DrawFlowBars();
    CString caption;
    if (m_nTimes <= 1)
        caption.Format("%s%d", "Program", m_nProgram + 1);
    else
        caption.Format("%s%d %s(%d)", "Program", m_nProgram + 1, "Times", m_nTimes);
    SetTitleFont(caption);
    DrawProgramCaption(caption);

    window->BitBlt(0, 0, m_rcClient.Width(), m_rcClient.Height(), &m_dcChart, 0, 0, SRCCOPY);
    ReleaseDC(window);
    m_pDC = nullptr;
    return TRUE;
}

void CFlowPatternDlg::LoadProgramSteps()
{
    // Reset first, so a program that is not found, or no current animal, leaves an empty chart.
    m_nStepCount = 0;
    m_nTimes = 0;
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    if (animal < 0) return;
    const CPumpSettingRecord& pump = data->m_pumpSettings[animal];
    auto collect = [&](int s) {
        if (m_nStepCount >= 10) return;
        m_nDuration[m_nStepCount] = static_cast<std::uint32_t>(pump.m_nStepDuration[s]);
        m_nRate[m_nStepCount] = static_cast<std::uint32_t>(pump.m_nStepFlowRate[s]);
        ++m_nStepCount;
    };
    // With constant flow, only program 0 exists, and it is the one constant step.
    if (pump.m_nVariableFlow == 0) {
        if (m_nProgram == 0) {
            m_nDuration[0] = static_cast<std::uint32_t>(pump.m_nConstDuration);
            m_nRate[0] = static_cast<std::uint32_t>(pump.m_nConstFlowRate);
            m_nStepCount = 1;
        }
        return;
    }
    int p = 0;
    bool inBlock = false;
    for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
        if (static_cast<std::uint32_t>(pump.m_nStepDuration[s]) == 0) break;
        const int r = pump.m_nStepRepeatCode[s];
        // p counts programs. A code 2..250 outside a block opens a repeated program and gives its
        // run count. 255 closes it. A row outside a block is a program of its own, and any other
        // row inside a block joins it. Codes {0, 3, 0, 255, 1} give program 0 as row 0, program 1
        // as rows 1 to 3 run 3 times, and program 2 as row 4.
        if (r >= 2 && r <= 250 && !inBlock) {
            inBlock = true;
            if (p == m_nProgram) {
                m_nStepCount = 0;
                collect(s);
                m_nTimes = r;
            }
        } else if (r == 255) {
            inBlock = false;
            if (p == m_nProgram) collect(s);
            ++p;
        } else if (!inBlock) {
            if (p == m_nProgram) {
                m_nStepCount = 0;
                collect(s);
            }
            ++p;
        } else if (p == m_nProgram) {
            collect(s);
        }
    }
}

void CFlowPatternDlg::SetTitleFont(const char*)
{
    CFont font;
    // CreatePointFont takes tenths of a point. The size is a third of the client height, at least
    // 90 (9 points); a client 300 high gives 10 points.
    font.CreatePointFont(std::max(90, (m_rcClient.bottom - m_rcClient.top) / 3),
                         LoadStringResource(msg::kPrintFontName), m_pDC);
    m_pDC->SetBkMode(TRANSPARENT);
    font.GetLogFont(&m_logFont);
    // Only the face and size are kept. The font itself is deleted, and each draw passes m_logFont
    // to a ScopedFont with its own escapement.
    m_logFont.lfEscapement = 0;
    font.DeleteObject();
}

void CFlowPatternDlg::DrawTimeTitle(const char* text)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    m_strTitle = text;
    m_sizeTitle = m_pDC->GetTextExtent(m_strTitle);
    m_pDC->TextOut(m_rcClient.left + (m_rcClient.right - m_rcClient.left - m_sizeTitle.cx) / 2,
                   m_rcClient.bottom - m_sizeTitle.cy, m_strTitle);
}

void CFlowPatternDlg::DrawRateTitle(const char* text)
{
    // An escapement of 900 tenths of a degree turns the text so it runs upward, beside the plot's
    // left edge.
    ScopedFont font(m_pDC, m_logFont, 900);
    m_strRateTitle = text;
    m_sizeRateTitle = m_pDC->GetTextExtent(m_strRateTitle);
    m_pDC->TextOut(m_rcClient.left,
                   m_rcClient.bottom - (m_rcClient.bottom - m_rcClient.top - m_sizeRateTitle.cy) / 2 +
                       2 * m_sizeRateTitle.cy,
                   m_strRateTitle);
}

CRect CFlowPatternDlg::DrawPlotFrame()
{
    // On the left, two rate-title heights plus 10 are left for the title. Below, two time-title
    // heights plus 10 are left for the tick labels and title, and 25 stay above for the caption.
    m_rcPlot = CRect(m_rcClient.left + 2 * m_sizeRateTitle.cy + 10, m_rcClient.top + 25, m_rcClient.right - 10,
                     m_rcClient.bottom - 2 * m_sizeTitle.cy - 10);
    m_pDC->FillSolidRect(m_rcPlot, kPlotColour);
    graph::DrawFrame(m_pDC, m_rcPlot, BLACK_PEN);
    return m_rcPlot;
}

void CFlowPatternDlg::DrawTimeAxis(int maximum, int tenths)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    m_nTimeUnit = TimeTickUnit(maximum);
    // The width is split into maximum / unit + 1 slots, and the ticks stand on the inner edges.
    // With a unit of 10 and a maximum of 30 there are 4 slots and ticks at 10, 20 and 30, so the
    // right edge is one slot past the last tick.
    const int n = maximum / m_nTimeUnit + 1;
    m_dTimeStep = static_cast<double>(m_rcPlot.right - m_rcPlot.left) / n;
    for (int q = 1; q < n; ++q) {
        const int x = m_rcPlot.left + static_cast<int>(q * m_dTimeStep);
        CString label;
        if (tenths)
            label.Format("%.1f", m_nTimeUnit * q / 10.0);
        else
            label.Format("%d", m_nTimeUnit * q);
        graph::DrawLine(m_pDC, x, m_rcPlot.bottom, x, m_rcPlot.bottom - m_sizeTitle.cy / 10 - 2, 2, kBlack);
        m_pDC->TextOut(x - m_pDC->GetTextExtent(label).cx / 2, m_rcPlot.bottom, label);
    }
}

void CFlowPatternDlg::DrawRateAxis(int maximum)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    m_nRateUnit = RateTickUnit(maximum);
    // There are at least two slots. Ticks start with 0 at the bottom edge, and the top slot stays
    // unlabelled.
    const int n = std::max(2, maximum / m_nRateUnit + 1);
    m_dRateStep = static_cast<double>(m_rcPlot.bottom - m_rcPlot.top) / n;
    for (int b = 0; b < n; ++b) {
        const int y = static_cast<int>(m_rcPlot.top + (n - b) * m_dRateStep);
        CString label;
        label.Format("%d", m_nRateUnit * b);
        graph::DrawLine(m_pDC, m_rcPlot.left, y, m_rcPlot.left + m_sizeRateTitle.cy / 10 + 2, y, 2, kBlack);
        const CSize size = m_pDC->GetTextExtent(label);
        m_pDC->TextOut(m_rcPlot.left - size.cx, y - size.cy / 2, label);
    }
}

void CFlowPatternDlg::DrawFlowBars()
{
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 1, kBlack)) PenFailed();
    CBrush brush;
    if (!brush.CreateSolidBrush(kBarColour)) BrushFailed();
    CPen* oldPen = m_pDC->SelectObject(&pen);
    CBrush* oldBrush = m_pDC->SelectObject(&brush);
    // These are pixels per axis value. The division by 10 in each bar matches the rate maximum,
    // which was taken over 10, and the durations, which were multiplied by 10 for a tenths axis.
    const double kx = m_dTimeStep / m_nTimeUnit;
    const double ky = m_dRateStep / m_nRateUnit;
    int x = m_rcPlot.left;
    for (int i = 0; i < m_nStepCount; ++i) {
        // The bars sit side by side from the left, each starting where the last one ended, and are
        // clipped to the plot's right and top.
        const int right = std::min(m_rcPlot.right, x + static_cast<int>(m_nDuration[i] * kx / 10));
        const int top = std::max(m_rcPlot.top, m_rcPlot.bottom - static_cast<int>(m_nRate[i] * ky / 10));
        m_pDC->Rectangle(x, top, right, m_rcPlot.bottom);
        x = right;
    }
    m_pDC->SelectObject(oldBrush);
    m_pDC->SelectObject(oldPen);
}

void CFlowPatternDlg::DrawProgramCaption(const char* text)
{
    ScopedFont font(m_pDC, m_logFont, 0);
    // Reuses the time title's text and size, which the frame and axes no longer need once they are
    // drawn.
    m_strTitle = text;
    m_sizeTitle = m_pDC->GetTextExtent(m_strTitle);
    m_pDC->TextOut(m_rcPlot.left + (m_rcPlot.right - m_rcPlot.left - m_sizeTitle.cx) / 2,
                   m_rcPlot.top + m_sizeRateTitle.cy - 30, m_strTitle);
}

BOOL CFlowPatternDlg::OnEraseBkgnd(CDC* dc)
{
    return CDialog::OnEraseBkgnd(dc);
}

void CFlowPatternDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_dcChart.GetSafeHdc()) dc.BitBlt(0, 0, m_rcClient.Width(), m_rcClient.Height(), &m_dcChart, 0, 0, SRCCOPY);
}

HBRUSH CFlowPatternDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    if (kind == CTLCOLOR_DLG) {
        // The brush is created once in the window's colour and kept for later calls. PostNcDestroy
        // deletes it, so a window created again makes a new one.
        if (!m_brushBackground.GetSafeHandle() && !m_brushBackground.CreateSolidBrush(kWindowColour)) BrushFailed();
        return m_brushBackground;
    }
    return CDialog::OnCtlColor(dc, control, kind);
}

void CFlowPatternDlg::OnLButtonUp(UINT flags, CPoint point)
{
    CDialog::OnLButtonUp(flags, point);
    // A click anywhere in the window closes it and reports result 1 for template 194.
    EndDialog(IDOK);
    if (m_pOwnerView) m_pOwnerView->SendMessage(WM_DIALOG_RESULT, 194, 1);
}

void CFlowPatternDlg::PostNcDestroy()
{
    // The original bitmap goes back into the DC before the DC and the chart bitmap are deleted.
    if (m_dcChart.GetSafeHdc() && m_pOldChartBitmap) m_dcChart.SelectObject(m_pOldChartBitmap);
    m_pOldChartBitmap = nullptr;
    m_dcChart.DeleteDC();
    m_bmChart.DeleteObject();
    m_brushBackground.DeleteObject();
    CDialog::PostNcDestroy();
}

// ---- the program buttons -------------------------------------------------------------------

void CNUVOLEXView::OnProgramButton(UINT id)
{
    if (id < 3310 || id > 3319) return;
    // An open pop-up is destroyed first; if its window still exists afterwards, no new one is
    // made.
    if (m_pFlowPatternDlg->GetSafeHwnd()) m_pFlowPatternDlg->DestroyWindow();
    if (m_pFlowPatternDlg->GetSafeHwnd()) return;
    // Buttons 3310..3319 choose programs 0..9. The program is set before Create so that
    // LoadProgramSteps reads it.
    m_pFlowPatternDlg->m_nProgram = static_cast<int>(id - 3310);
    m_pFlowPatternDlg->Create();
}
