// STAND-INS of the Status Manager pages (pages 5 and 6).
//
// Until they are built:
//  - a page builder makes its page current first, creates the page's
//    buttons and shows the page's inputs where they were created; it
//    creates no labels and fills nothing;
//  - storing the alarm setting, the refill log,
//    refreshing the remaining volumes and every button and field handler of the pages do nothing, except
//    "Other Study", which runs the Monitor command.
// The protocol graph and page 4's graph view (ProtocolGraph.cpp), the
// flow-pattern pop-up (FlowPatternDlg.cpp), the status legend
// (StatusIndicatorDlg.cpp), preparing the graph panes' drawing surfaces
// (GraphPanes.cpp), the CSV export of a study (StudyCsvExport.cpp), Study
// Selection (StudySelectionDlg.cpp) and the report printer
// (ReportPrinter.cpp) are finished.
#include "monitor/MonitorDialogStandIns.h"

#include "platform/gui/App.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"

namespace {

// The buttons and inputs that both Status Manager pages show.
void BuildStatusManagerPage(CNUVOLEXView& v, int page)
{
    v.m_nCurrentPage = page;
    v.CreatePageButton(v.m_pButton2424, "Auto Date", 2424, CRect(545, 610, 615, 632));
    v.CreatePageButton(v.m_pButton2425, "Delete", 2425, CRect(630, 610, 700, 632));
    v.CreatePageButton(v.m_pButton2421, "Enter", 2421, CRect(715, 582, 785, 604));
    if (page == 5)
        v.CreatePageButton(v.m_pButton2422, "Graph Screen", 2422, CRect(795, 582, 875, 604));
    else
        v.CreatePageButton(v.m_pButton2434, "List Screen", 2434, CRect(800, 582, 870, 604));
    v.CreatePageButton(v.m_pButton2423, "Other Study", 2423, CRect(715, 610, 785, 632));
    if (page == 5)
        v.CreatePageButton(v.m_pBackButton, "<< Back", 2420, CRect(795, 610, 875, 632));
    else
        v.CreatePageButton(v.m_pBackButton, "<< Back", 2432, CRect(800, 610, 870, 632));
    v.CreatePageButton(v.m_pButton2431, "Upload", 2431, CRect(882, 610, 942, 632), BS_OWNERDRAW);
    v.CreatePageButton(v.m_pButton3332, "Calculate", 3332, CRect(630, 556, 700, 578));
    v.CreatePageButton(v.m_pButton2541, "Activate", 2541, CRect(882, 582, 942, 604), BS_OWNERDRAW);
    CNUVOLEXView::ShowControls({v.m_pEdit2327, v.m_pEdit2328, v.m_pEdit2329, v.m_pEdit2332, v.m_pEdit2331,
                                v.m_pEdit2330, v.m_pEdit2405, v.m_pEdit2426, v.m_pEdit2427, v.m_pEdit2428,
                                v.m_pEdit2429, v.m_pEdit2430, v.m_pEdit2540, v.m_pEdit3333, v.m_pEdit3334,
                                v.m_pCombo3335, v.m_pCombo2163, v.m_pCombo2324});
    CNUVOLEXView::ShowRows(10, v.m_pEdit2385, v.m_pEdit2395, v.m_pEdit2530);
}

} // namespace

void CNUVOLEXView::BuildStatusListPage()
{
    BuildStatusManagerPage(*this, 5);
    ShowRows(10, m_pEdit2333, m_pEdit2343, m_pEdit2353, m_pEdit2363, m_pStatic3300, m_pEdit2373);
}

void CNUVOLEXView::BuildStatusGraphPage()
{
    BuildStatusManagerPage(*this, 6);
    ShowControls({m_pStatic3001, m_pStatic3002, m_pStatic3005});
    ShowRows(10, m_pButton3310);
}

void CNUVOLEXView::SaveStatusListValue() {}
void CNUVOLEXView::SaveStatusGraphValue() {}
void CNUVOLEXView::AddRefillLogEntry(PackedDateTime, int, const CString&) {}
void CNUVOLEXView::RefreshRemainingVolumes() {}
void CNUVOLEXView::OnPrintGraph() {}
void CNUVOLEXView::OnRefillNow() {}
void CNUVOLEXView::OnDeleteLastRefill() {}
void CNUVOLEXView::OnRefillAt() {}

void CNUVOLEXView::OnMonitorButton()
{
    OnMonitor();
}

void CNUVOLEXView::OnStatusListBack() {}
void CNUVOLEXView::OnStatusGraphBack() {}
void CNUVOLEXView::OnListScreen() {}
void CNUVOLEXView::OnCalculate() {}
void CNUVOLEXView::OnKillfocusRefillLogTime() {}
void CNUVOLEXView::OnKillfocusAlarmSetting() {}
void CNUVOLEXView::OnKillfocusCalcWeight() {}
void CNUVOLEXView::OnKillfocusCalcConcentration() {}
void CNUVOLEXView::FormatCalcWeightText() {}
