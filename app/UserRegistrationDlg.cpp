/*
 * Edits the director's registration in the system record. OnInitDialog copies the stored values
 * into the members and shows a placeholder in place of a stored password. DoDataExchange pairs the
 * members with the edits and latches whether either password edit was changed. Leaving the name,
 * login ID, password or confirmation edit runs a length check through OnFieldKillFocus. OnOK runs
 * CheckFields, asks for confirmation, compares the passwords, then writes and saves the record,
 * hashing the password only when it was edited.
 */
#include "app/UserRegistrationDlg.h"

#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "data/PasswordHash.h"
#include "data/SystemData.h"
#include "resources/gui/UserAdminTemplates.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitleLabel = 1213;
constexpr UINT kInstitutionEdit = 1106;
constexpr UINT kDepartmentEdit = 1107;
constexpr UINT kNameEdit = 1108;
constexpr UINT kLoginIdEdit = 1109;
constexpr UINT kPasswordEdit = 1110;
constexpr UINT kConfirmationEdit = 1111;

constexpr int kTextMaximum = 30;
constexpr int kLoginMaximum = 12;

} // namespace

// Eight characters, within the fields' limit of twelve.
const char* const CUserRegistrationDlg::kStoredPasswordPlaceholder = "********";

CUserRegistrationDlg::CUserRegistrationDlg(CWnd* parent) : CColouredDialog(resources::kDialog130, parent)
{
    AddBand(29, 74, 219, RGB(204, 255, 255));
    AddBand(77, 108, 219, RGB(255, 255, 204));
    AddBand(110, 193, 219, RGB(204, 255, 204));
    SetLabelColour(1215, 1216, RGB(204, 255, 255));
    SetLabelColour(1222, 1222, RGB(204, 255, 255));
    SetLabelColour(1271, 1271, RGB(255, 255, 204));
    SetLabelColour(1217, 1221, RGB(204, 255, 204));
}

const MessageMapBase* CUserRegistrationDlg::GetMessageMap() const
{
    // The range covers 1108 to 1111 only, so institution and department get no focus check and are
    // tested for emptiness in CheckFields.
    static const auto map =
        MessageMap<CUserRegistrationDlg>(CColouredDialog::GetMessageMap())
            .NotifyRange(EN_KILLFOCUS, kNameEdit, kConfirmationEdit, &CUserRegistrationDlg::OnFieldKillFocus);
    return &map;
}

void CUserRegistrationDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kInstitutionEdit, m_strInstitution);
    DDX_Text(dx, kDepartmentEdit, m_strDepartment);
    DDX_Text(dx, kNameEdit, m_strDirectorName);
    DDX_Text(dx, kLoginIdEdit, m_strLoginId);
    DDX_Text(dx, kPasswordEdit, m_strPassword);
    DDX_Text(dx, kConfirmationEdit, m_strConfirmation);
    // Both flags only ever turn TRUE here, and only OnInitDialog can set them back, so the
    // placeholder text is never hashed while both password edits stay untouched.
    if (dx->m_bSaveAndValidate) {
        // Showing the fields again clears the edits' flags, so they are kept here.
        if (static_cast<CEdit*>(GetDlgItem(kPasswordEdit))->GetModify()) m_bPasswordEdited = TRUE;
        if (static_cast<CEdit*>(GetDlgItem(kConfirmationEdit))->GetModify()) m_bConfirmationEdited = TRUE;
    }
}

BOOL CUserRegistrationDlg::OnInitDialog()
{
    const auto data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;
    m_strInstitution = users.m_strInstitution;
    m_strDepartment = users.m_strDepartment;
    m_strDirectorName = users.m_strDirectorName;
    m_strLoginId = users.m_strDirectorId;
    // With a stored password, both edits show the placeholder and count as unedited. Without one,
    // they start empty and count as edited, so whatever is typed is hashed on OK.
    const bool stored = !users.m_strDirectorPassword.IsEmpty();
    m_strPassword = stored ? kStoredPasswordPlaceholder : "";
    m_strConfirmation = m_strPassword;
    m_bPasswordEdited = m_bConfirmationEdited = !stored;
    m_bInFieldCheck = FALSE;
    SetTitleFont(m_fontTitle, kTitleLabel);

    const std::pair<UINT, int> limits[] = {{kInstitutionEdit, kTextMaximum}, {kDepartmentEdit, kTextMaximum},
                                           {kNameEdit, kTextMaximum},        {kLoginIdEdit, kLoginMaximum},
                                           {kPasswordEdit, kLoginMaximum},   {kConfirmationEdit, kLoginMaximum}};
    // Text fields take up to 30 characters; the login ID and both password fields take 12.
    for (const auto& [id, limit] : limits)
        static_cast<CEdit*>(GetDlgItem(id))->LimitText(limit);
    return CColouredDialog::OnInitDialog();
}

BOOL CUserRegistrationDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

void CUserRegistrationDlg::FocusField(UINT id)
{
    GotoDlgCtrl(GetDlgItem(id));
}

int CUserRegistrationDlg::CheckMaxLength(CString& field, int maximum)
{
    return dialogsupport::CheckMaximum(field, maximum) ? 1 : 0;
}

// Returns 1 when every field passes and 0 otherwise. Only the first failure is reported, in this
// order: empty institution, empty department, then the lengths of name, login ID, password and
// confirmation. On a failure the members are shown again and focus moves to the failing edit.
int CUserRegistrationDlg::CheckFields()
{
    UpdateData(TRUE);
    UINT failed = 0;
    if (m_strInstitution.IsEmpty()) {
        AfxMessageBox(msg::kNoInstitution);
        failed = kInstitutionEdit;
    } else if (m_strDepartment.IsEmpty()) {
        AfxMessageBox(msg::kNoDepartment);
        failed = kDepartmentEdit;
    } else {
        const std::pair<CString*, std::pair<int, UINT>> maxima[] = {
            {&m_strDirectorName, {kTextMaximum, kNameEdit}},
            {&m_strLoginId, {kLoginMaximum, kLoginIdEdit}},
            {&m_strPassword, {kLoginMaximum, kPasswordEdit}},
            {&m_strConfirmation, {kLoginMaximum, kConfirmationEdit}},
        };
        for (const auto& [field, check] : maxima) {
            if (!CheckMaxLength(*field, check.first)) {
                failed = check.second;
                break;
            }
        }
    }
    if (!failed) return 1;
    UpdateData(FALSE);
    FocusField(failed);
    return 0;
}

bool CUserRegistrationDlg::PasswordConfirmed() const
{
    // Untouched on both sides keeps the stored password, and both edited must be equal. One side
    // edited alone fails, so typing "abc" only in the password edit is refused.
    if (m_bPasswordEdited != m_bConfirmationEdited) return false;
    return !m_bPasswordEdited || m_strPassword == m_strConfirmation;
}

void CUserRegistrationDlg::OnOK()
{
    if (!CheckFields()) return;
    // The record is loaded only after the Yes answer, and UpdateData(TRUE) then reads the edits
    // again.
    if (AfxMessageBox(msg::kAskRegister, MB_YESNO) != IDYES) return;

    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    if (!PasswordConfirmed()) {
        AfxMessageBox(msg::kWrongPassword);
        m_strConfirmation.Empty();
        // With the confirmation marked as edited, the next OK passes only if the password edit has
        // also been changed and matches it.
        m_bConfirmationEdited = TRUE;
        UpdateData(FALSE);
        FocusField(kConfirmationEdit);
        return;
    }
    CUserRegistration& users = data->m_registration;
    users.m_strInstitution = m_strInstitution;
    users.m_strDepartment = m_strDepartment;
    users.m_strDirectorName = m_strDirectorName;
    users.m_strDirectorId = m_strLoginId;
    // Left untouched, the stored password stays; otherwise the new text is
    // stored as its hash (an emptied field clears it).
    if (m_bPasswordEdited) users.m_strDirectorPassword = password::Hash(m_strPassword.str());
    // The director ID is also stored as the record's login ID.
    users.m_strLoginId = m_strLoginId;
    dialogsupport::SaveRegistration(*data);
    EndDialog(IDOK);
}

BOOL CUserRegistrationDlg::IsFocusOnCancel() const
{
    CWnd* focus = GetFocus();
    return focus && focus == GetDlgItem(IDCANCEL);
}

void CUserRegistrationDlg::OnFieldKillFocus(UINT id)
{
    if (m_bInFieldCheck) {
        m_bInFieldCheck = FALSE;
        return;
    }
    // Leaving a field for the Cancel button skips the check, so a length failure never stands
    // between the user and Cancel.
    if (IsFocusOnCancel()) return;
    UpdateData(TRUE);
    // Nothing is checked while all four fields are still empty.
    if (m_strDirectorName.IsEmpty() && m_strLoginId.IsEmpty() && m_strPassword.IsEmpty() && m_strConfirmation.IsEmpty())
        return;

    CString* field = nullptr;
    int maximum = kLoginMaximum;
    switch (id) {
    case kNameEdit:
        field = &m_strDirectorName;
        maximum = kTextMaximum;
        break;
    case kLoginIdEdit:
        field = &m_strLoginId;
        break;
    case kPasswordEdit:
        field = &m_strPassword;
        break;
    // Within the notified range, only the confirmation edit, 1111, reaches this branch.
    default:
        field = &m_strConfirmation;
        break;
    }
    // The flag stays TRUE after a failure. The kill-focus that FocusField causes on the newly
    // focused edit is then swallowed once by the test at the top, so that edit is not checked as
    // well.
    m_bInFieldCheck = TRUE;
    if (!CheckMaxLength(*field, maximum)) {
        UpdateData(FALSE);
        FocusField(id);
        return;
    }
    m_bInFieldCheck = FALSE;
}
