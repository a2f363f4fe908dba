// The main view's menu commands besides the File commands: printing and
// exporting the open study, the registration dialogs, the pick-list
// customisation, the study monitor, help, the factory command, and the
// framework's printing hooks.
#include <memory>

#include "modes/CustomizeMenuDlg.h"
#include "app/DialogSupport.h"
#include "app/FactorySetupDlg.h"
#include "platform/gui/FileDialog.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/ReportPrinter.h"
#include "monitor/StudySelectionDlg.h"
#include "app/NuvolexView.h"
#include "app/OperatorRegistrationDlg.h"
#include "modes/PullDownListDlg.h"
#include "app/RegistrationInfoDlg.h"
#include "data/SystemData.h"
#include "app/UserRegistrationDlg.h"

namespace {

// User Info and Operator are the director's: when a director's login ID and
// password are registered, an operator's login gets neither (the menu grays
// them as well).
bool DirectorCommandsAllowed()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;
    return users.m_strDirectorId.IsEmpty() || users.m_strDirectorPassword.IsEmpty() ||
           users.m_strLoginId == users.m_strDirectorId;
}

} // namespace

void CNUVOLEXView::OnFilePrint()
{
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    CReportPrinter printer;
    printer.PrintStudy(*data);
}

void CNUVOLEXView::OnFileExport()
{
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    CFileDialog saveAs(FALSE, "csv", SuggestedFileName(data->m_header.m_strStudyName, ".csv"),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Nuvolex Infusion Protocol Setup File(*.csv) |*.csv||");
    if (saveAs.DoModal() != IDOK) return;
    CStudySelectionDlg exporter(this);
    exporter.ExportStudyCsv(saveAs.GetPathName(), *data);
}

void CNUVOLEXView::OnUserInfo()
{
    if (!DirectorCommandsAllowed()) return;
    CUserRegistrationDlg dialog;
    dialog.DoModal();
    FillPullDownCombos();
}

void CNUVOLEXView::OnOperator()
{
    if (!DirectorCommandsAllowed()) return;
    SaveCurrentPage();
    COperatorRegistrationDlg dialog;
    dialog.DoModal();
    FillPullDownCombos();
}

void CNUVOLEXView::OnInformation()
{
    CRegistrationInfoDlg dialog;
    dialog.DoModal();
}

void CNUVOLEXView::OnFactorySetup()
{
    CFactorySetupDlg dialog;
    dialog.DoModal();
}

void CNUVOLEXView::OnNewRegistration()
{
    SaveCurrentPage();
    CPullDownListDlg lists(this);
    CCustomizeMenuDlg customize(this);
    while (lists.DoModal() == IDOK) {
        customize.m_nInitialList = 0;
        customize.DoModal();
    }
    FillPullDownCombos();
}

void CNUVOLEXView::OnMonitor()
{
    // Study Selection has no parent window: the view stays usable beside it.
    if (!m_pStudySelectionDlg->GetSafeHwnd()) m_pStudySelectionDlg->Create();
}

// Help offers nothing.
void CNUVOLEXView::OnHelp() {}

BOOL CNUVOLEXView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}

void CNUVOLEXView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CNUVOLEXView::OnEndPrinting(CDC*, CPrintInfo*) {}
