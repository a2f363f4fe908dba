// WM_DIALOG_RESULT: what the view does when one of its modeless dialogs
// ends, and when it asks itself (3003) to open the file named at start-up.
#include <algorithm>
#include <memory>

#include "app/DialogSupport.h"
#include "monitor/MonitorDialogStandIns.h"
#include "monitor/StudySelectionDlg.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "modes/ConcentrationCalcDlg.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "modes/VariableFlowModeDlg.h"

namespace {

const CGroupRecord& CurrentGroupRecord(const CSystemData& data)
{
    return data.m_groups[std::clamp<int>(data.m_header.m_nCurrentGroup, 0, CSystemData::kGroups - 1)];
}

// The sender ends here: the window goes at once, the object stays for the
// next set-up.
void Destroy(CDialog* dialog)
{
    if (dialog && dialog->GetSafeHwnd()) dialog->DestroyWindow();
}

// Creates a dialog of the chain unless its window is already open.
void CreateUnlessOpen(CDialog* dialog, CWnd* owner)
{
    if (dialog && !dialog->GetSafeHwnd()) dialog->Create(owner);
}

} // namespace

LRESULT CNUVOLEXView::OnDialogResult(WPARAM wParam, LPARAM lParam)
{
    const UINT sender = static_cast<UINT>(wParam);
    SystemRecord data = dialogsupport::LoadSystemRecord(sender != 3003);
    switch (sender) {
    case 3003: {
        // The start-up file is opened only when its name ends in exactly ".nvf";
        // either way the entry is used up.
        const CString startupFile = data->m_strStartupFile;
        if (startupFile.Right(4) == ".nvf") OpenProtocolPath(startupFile);
        data = dialogsupport::LoadSystemRecord();
        data->m_strStartupFile = "";
        dialogsupport::SaveRegistration(*data);
        break;
    }
    case 138:
        m_strSelectedStudyPath = m_pStudySelectionDlg->m_strSelectedPath;
        m_pStudySelectionDlg->DestroyWindow();
        if (lParam == 1 && !m_strSelectedStudyPath.IsEmpty()) OpenSelectedStudy();
        break;
    case 144:
    case 145: {
        // Instant Mode / Post Recovery Mode: Cancel ends the set-up, anything
        // else leads on to the group's flow dialog.
        Destroy(sender == 144 ? static_cast<CDialog*>(m_pInstantModeDlg) : static_cast<CDialog*>(m_pPostRecoveryDlg));
        if (lParam == 2) {
            m_bAnimalSetupActive = 0;
            break;
        }
        m_bAnimalSetupActive = 1;
        const bool variable = CurrentGroupRecord(*data).m_nFlowRateMode == 1;
        CreateUnlessOpen(
            variable ? static_cast<CDialog*>(m_pVariableFlowModeDlg) : static_cast<CDialog*>(m_pConstantFlowDlg), this);
        break;
    }
    case 143:
    case 146: {
        // Constant Flow / Variable Flow: "<< Back" (3) returns to the group's
        // first dialog; "Enter" and "Cancel" end the set-up and show the page
        // again, and only "Enter" renews the animal's baseline.
        Destroy(sender == 143 ? static_cast<CDialog*>(m_pConstantFlowDlg)
                              : static_cast<CDialog*>(m_pVariableFlowModeDlg));
        const CGroupRecord& group = CurrentGroupRecord(*data);
        if (lParam == 3) {
            m_bAnimalSetupActive = 1;
            CreateUnlessOpen(group.m_nInfusionMode == 1 ? static_cast<CDialog*>(m_pPostRecoveryDlg)
                                                        : static_cast<CDialog*>(m_pInstantModeDlg),
                             this);
            break;
        }
        const int animal = group.m_nCurrentAnimal;
        data.reset();
        m_bAnimalSetupActive = 0;
        if (lParam == 1) SnapshotAnimalValue(animal);
        LeaveAnimalsPage();
        BuildAnimalsPage();
        break;
    }
    case 194:
        Destroy(m_pFlowPatternDlg);
        break;
    case 195: {
        m_strText3333.Format("%d", m_pConcentrationCalcDlg->m_nWeight);
        m_strText3334 =
            CSystemData::FormatConcentration(static_cast<std::uint32_t>(m_pConcentrationCalcDlg->m_nConcentration),
                                             static_cast<std::uint32_t>(data->m_header.m_nConcentrationUnit));
        Destroy(m_pConcentrationCalcDlg);
        if (lParam == 1) FormatCalcWeightText();
        UpdateData(FALSE);
        break;
    }
    default:
        // 139 (transfer progress) and any other number: nothing. The rows of
        // the pump recognition and calibration chains (140 to 142) come with
        // their dialogs.
        break;
    }
    return 0;
}
