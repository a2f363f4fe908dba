// WM_DIALOG_RESULT: what the view does when one of its modeless dialogs
// ends, and when it asks itself (3003) to open the file named at start-up.
#include <memory>

#include "app/DialogSupport.h"
#include "monitor/StudySelectionDlg.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"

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
    default:
        // The rows of the set-up and calibration chains: see OperationsStandIns.cpp.
        break;
    }
    return 0;
}
