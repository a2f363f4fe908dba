// WM_DIALOG_RESULT: what the view does when one of its modeless dialogs
// ends, and when it asks itself (3003) to open the file named at start-up.
#include <algorithm>
#include <memory>

#include "app/DialogSupport.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudySelectionDlg.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "modes/ConcentrationCalcDlg.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "modes/VariableFlowModeDlg.h"
#include "operations/FluxCalibrationDlg.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"

namespace {

const CGroupRecord& CurrentGroupRecord(const CSystemData& data)
{
    return data.m_groups[data.m_header.HeldCurrentGroup()];
}

// The sender ends here: the window goes at once, the object stays for the
// next set-up.
void Destroy(CDialog* dialog)
{
    if (dialog && dialog->GetSafeHwnd()) dialog->DestroyWindow();
}

// Creates a dialog of the set-up chain, from its template and without a
// parent, unless its window is already open. The call goes to the dialog's
// own Create, which readies a dialog shown before for its next showing.
template <typename Dialog> void CreateUnlessOpen(Dialog* dialog)
{
    if (dialog && !dialog->GetSafeHwnd()) dialog->Create();
}

const char kMarkerOpen[] = "ValidNVF";
const char kMarkerCalibration[] = "Validation";

// The recovery marker read at start-up: which calibration dialog to resume.
void SaveRecoveryMarker(const char* marker)
{
    SystemRecord data = dialogsupport::LoadSystemRecord();
    data->m_registration.m_strRecoveryMarker = marker;
    dialogsupport::SaveRegistration(*data);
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
        if (CurrentGroupRecord(*data).m_nFlowRateMode == 1)
            CreateUnlessOpen(m_pVariableFlowModeDlg);
        else
            CreateUnlessOpen(m_pConstantFlowDlg);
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
            if (group.m_nInfusionMode == 1)
                CreateUnlessOpen(m_pPostRecoveryDlg);
            else
                CreateUnlessOpen(m_pInstantModeDlg);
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
    case 142: {
        m_strRecoveryPumpId = m_pPumpRecognitionDlg->m_strPumpIdText;
        m_strRecoveryCalFactor = m_pPumpRecognitionDlg->m_strCalFactorText;
        Destroy(m_pPumpRecognitionDlg);
        if (lParam == 4) {
            m_bAnimalSetupActive = 1;
            if (!m_pPumpCalibrationDlg->GetSafeHwnd()) {
                m_pPumpCalibrationDlg->m_nActualVolume = 0;
                m_pPumpCalibrationDlg->m_strPresetPumpId = m_strRecoveryPumpId;
                m_pPumpCalibrationDlg->m_pOwner = this;
                m_pPumpCalibrationDlg->Create(this);
            }
            break;
        }
        m_bAnimalSetupActive = 0;
        for (CButton* button : {m_pBackButton, m_pNextButton, m_pCancelButton})
            if (button) button->EnableWindow(TRUE);
        if (CWnd* main = AfxGetMainWnd()) {
            if (CMenu* system = main->GetSystemMenu(FALSE)) system->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
            main->DrawMenuBar();
        }
        if (lParam == 1) {
            data.reset();
            LeaveAnimalsPage();
            BuildAnimalsPage();
        }
        break;
    }
    case 141: {
        m_nRecognitionResult = m_pPumpCalibrationDlg->m_nNewCalFactor;
        Destroy(m_pPumpCalibrationDlg);
        if (lParam == 1 || lParam == 2) {
            m_bAnimalSetupActive = 1;
            CPumpRecognitionDlg* recognition = m_pPumpRecognitionDlg;
            if (recognition->GetSafeHwnd()) break;
            recognition->m_pOwner = this;
            recognition->Create(this);
            recognition->m_strPresetPumpId = m_strRecoveryPumpId;
            if (lParam == 1) {
                recognition->m_strPresetCalFactor.Format("%d", m_nRecognitionResult);
                recognition->m_bFactorInPump = 0;
            } else {
                recognition->m_strPresetCalFactor = m_strRecoveryCalFactor;
                recognition->m_bFactorInPump = 1;
            }
            recognition->RefreshFields();
        } else if (lParam == 3) {
            m_bAnimalSetupActive = 1;
            if (!m_pFluxCalibrationDlg->GetSafeHwnd()) {
                m_pFluxCalibrationDlg->m_pOwner = this;
                m_pFluxCalibrationDlg->Create(this);
                m_pFluxCalibrationDlg->m_strPresetPumpId = m_strRecoveryPumpId;
            }
            SaveRecoveryMarker(kMarkerCalibration);
        } else {
            m_bAnimalSetupActive = 0;
        }
        break;
    }
    case 140: {
        m_nRecognitionResult = m_pFluxCalibrationDlg->m_nMeasuredVolume;
        Destroy(m_pFluxCalibrationDlg);
        if (!m_pPumpCalibrationDlg->GetSafeHwnd()) {
            m_pPumpCalibrationDlg->m_nActualVolume = lParam == 1 ? m_nRecognitionResult : 0;
            m_pPumpCalibrationDlg->m_strPresetPumpId = m_strRecoveryPumpId;
            m_pPumpCalibrationDlg->m_pOwner = this;
            m_pPumpCalibrationDlg->Create(this);
        }
        SaveRecoveryMarker(kMarkerOpen);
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
        // 139 (transfer progress) and any other number: nothing.
        break;
    }
    return 0;
}
