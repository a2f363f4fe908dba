// "User Registration": institution, department and the director's name,
// login ID and password. Access control is on when the director has both a
// login ID and a password.
//
// No stored password is ever shown: when one is stored, the password and
// confirmation fields hold a placeholder. Whether the user changed a field
// is told by the edit's modification flag, not by its text: fields left
// untouched keep the stored password, emptied fields clear it, and new text
// is stored as its hash.
#pragma once

#include "dialogs/ColouredDialog.h"

class CUserRegistrationDlg : public CColouredDialog {
public:
    explicit CUserRegistrationDlg(CWnd* parent = nullptr);

    CString m_strInstitution;
    CString m_strDepartment;
    CString m_strDirectorName;
    CString m_strLoginId;
    CString m_strPassword;
    CString m_strConfirmation;
    // Set while a focus-loss check moves the focus back to its field.
    BOOL m_bInFieldCheck = FALSE;
    // Whether the password or confirmation field holds text of the user's
    // (or was emptied) rather than the placeholder of a stored password.
    BOOL m_bPasswordEdited = TRUE;
    BOOL m_bConfirmationEdited = TRUE;
    // 12-point Arial for the title.
    CFont m_fontTitle;

    // What the password fields show for a stored password.
    static const char* const kStoredPasswordPlaceholder;

    // Checks the fields in order; on the first failure the field gets the
    // focus and the result is 0.
    int CheckFields();
    // A field longer than `maximum` shows the too-long message and is cut (0); otherwise 1.
    int CheckMaxLength(CString& field, int maximum);
    BOOL IsFocusOnCancel() const;

    BOOL PreTranslateMessage(MSG* msg) override;
    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFieldKillFocus(UINT id);

private:
    // Focuses a field and selects its text.
    void FocusField(UINT id);
    // Whether the password and confirmation fields say the same: both left
    // as the placeholder, or both edited to the same text.
    bool PasswordConfirmed() const;
};
