/*
 * Runs the login check at start-up. The two edits are exchanged with m_strLoginId and
 * m_strPassword, and OnOK loads the system record and asks Accepts whether the pair belongs to the
 * director or to an operator slot. Only a match ends the dialog with IDOK. Any other input shows a
 * message, clears the password and keeps the ID for another try.
 */
#include "app/PasswordDlg.h"

#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "data/PasswordHash.h"
#include "data/SystemData.h"
#include "resources/gui/UserAdminTemplates.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kLoginIdEdit = 1163;
constexpr UINT kPasswordEdit = 1001;
constexpr int kFieldLimit = 12;

// The ID test runs first, and && skips the password verification whenever the IDs differ.
bool Matches(const CString& storedId, const CString& storedPassword, const CString& loginId, const CString& password)
{
    return storedId == loginId && password::Verify(storedPassword.str(), password.str());
}

} // namespace

CPasswordDlg::CPasswordDlg(CWnd* parent) : CColouredDialog(resources::kDialog158, parent) {}

void CPasswordDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kLoginIdEdit, m_strLoginId);
    DDX_Text(dx, kPasswordEdit, m_strPassword);
}

BOOL CPasswordDlg::OnInitDialog()
{
    // Both edits take at most 12 characters, the same limit the registration dialog puts on its
    // login ID and password fields.
    for (UINT id : {kLoginIdEdit, kPasswordEdit})
        static_cast<CEdit*>(GetDlgItem(id))->LimitText(kFieldLimit);
    return CColouredDialog::OnInitDialog();
}

bool CPasswordDlg::Accepts(const CUserRegistration& users, const CString& loginId, const CString& password)
{
    // The first match wins. A director ID that also sits in an operator slot still reaches that
    // slot when the director's password fails.
    if (Matches(users.m_strDirectorId, users.m_strDirectorPassword, loginId, password)) return true;
    for (int slot = 0; slot < CUserRegistration::kOperatorSlots; ++slot) {
        if (Matches(users.m_strOperatorId[slot], users.m_strOperatorPassword[slot], loginId, password)) return true;
    }
    return false;
}

void CPasswordDlg::OnOK()
{
    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    // Empty fields are refused without any lookup.
    if (!m_strLoginId.IsEmpty() && !m_strPassword.IsEmpty() &&
        Accepts(data->m_registration, m_strLoginId, m_strPassword)) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox(msg::kWrongIdOrPassword);
    m_strPassword.Empty();
    UpdateData(FALSE);
}
