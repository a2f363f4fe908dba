// "Registration Information": institution, department, director and the
// names of the ten operator slots, read-only.
#pragma once

#include "dialogs/ColouredDialog.h"
#include "data/UserRegistration.h"

class CRegistrationInfoDlg : public CColouredDialog {
public:
    explicit CRegistrationInfoDlg(CWnd* parent = nullptr);

    CString m_strInstitution;
    CString m_strDepartment;
    CString m_strDirectorName;
    CString m_strOperatorName[CUserRegistration::kOperatorSlots];
    // 12-point Arial for the title.
    CFont m_fontTitle;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
