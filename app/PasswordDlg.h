// "Password": the login at start-up. Accepts the director's or a registered
// operator's login ID with its password; anything else is refused and the
// dialog stays open. The caller stores the accepted login ID.
#pragma once

#include "dialogs/ColouredDialog.h"

class CUserRegistration;

class CPasswordDlg : public CColouredDialog {
public:
    explicit CPasswordDlg(CWnd* parent = nullptr);

    CString m_strLoginId;
    CString m_strPassword;

    // Whether (login ID, password) is the director's pair or that of one of
    // the ten operator slots, tried in that order. IDs compare exactly; only
    // an entry whose ID matches has its password verified (each verification
    // is deliberately slow).
    static bool Accepts(const CUserRegistration& users, const CString& loginId, const CString& password);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
