// STAND-INS of the protocol graph and the monitoring dialogs.
//
// Until they are built:
//  - page 4's graph view and step table only move, show and hide the graph
//    panes, the program buttons and the step rows, and page 4's "Graph
//    Screen" does nothing;
//  - drawing the protocol graph and the program buttons do nothing; the
//    schedule counts no programs, so page 6 shows no program button;
//  - the flow-pattern pop-up and the status legend are objects with their
//    template number, caption and owning view; their templates carry no
//    controls; the mouse creates the legend's window.
// "Other Study" runs the Monitor command. The Status Manager pages
// (StatusPages.cpp), preparing the graph panes' drawing surfaces
// (GraphPanes.cpp), the CSV export of a study (StudyCsvExport.cpp), Study
// Selection (StudySelectionDlg.cpp) and the report printer
// (ReportPrinter.cpp) are finished.
#include "monitor/MonitorDialogStandIns.h"

#include "platform/gui/App.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"

namespace {

const DialogTemplate kDialog194 = {194, "", WS_POPUP | DS_MODALFRAME | WS_VISIBLE, "MS Sans Serif", 20, 187, 93, {}};
const DialogTemplate kDialog185 = {185, "", WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT, "MS Sans Serif", 8, 114,
                                   122, {}};

} // namespace

CFlowPatternDlg::CFlowPatternDlg(CNUVOLEXView* view) : CDialog(kDialog194, view) {}
CStatusIndicatorDlg::CStatusIndicatorDlg(CNUVOLEXView* view) : CDialog(kDialog185, view) {}

void CStatusIndicatorDlg::MoveNearCursor(int x, int y)
{
    CRect rect;
    GetWindowRect(&rect);
    const int right = x + (GetSystemMetrics(SM_CXSCREEN) - 960) / 2;
    const int bottom = y + (GetSystemMetrics(SM_CYSCREEN) - 707) / 2;
    MoveWindow(right - rect.Width(), bottom - rect.Height(), rect.Width(), rect.Height());
}

void CNUVOLEXView::ShowPumpGraph()
{
    auto place = [](CWnd* control, int x, int y, int width, int height) {
        if (!control) return;
        control->MoveWindow(x, y, width, height);
        control->ShowWindow(SW_SHOW);
    };
    place(m_pStatic3001, 70, 340, 460, 220);
    place(m_pStatic3002, 530, 300, 100, 260);
    place(m_pStatic3005, 70, 300, 460, 40);
    for (int r = 0; r < 10; ++r)
        place(m_pButton3310[r], 131 + 39 * r, 300, 20, 14);
}

void CNUVOLEXView::ShowPumpStepTable()
{
    auto hide = [](CWnd* control) {
        if (control) control->ShowWindow(SW_HIDE);
    };
    hide(m_pStatic3001);
    hide(m_pStatic3002);
    hide(m_pStatic3005);
    for (CButton* button : m_pButton3310)
        hide(button);
    ShowRows(10, m_pEdit2333, m_pEdit2343, m_pEdit2353, m_pEdit2363, m_pStatic3300, m_pEdit2373);
}

void CNUVOLEXView::DrawProtocolGraph() {}

int CNUVOLEXView::CountUsedPrograms()
{
    return 0;
}

void CNUVOLEXView::SwitchPumpGraph() {}

void CNUVOLEXView::OnMonitorButton()
{
    OnMonitor();
}

void CNUVOLEXView::OnProgramButton(UINT) {}
