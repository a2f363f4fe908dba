// "Operator Registration": registers operators into the first free of ten
// slots and deletes them, the later slots moving up. Registered operators
// fill the lowest slots without gaps. The entry fields start empty and no
// password is ever shown. "Reg." (3) is the default button; the button
// labelled "OK" is Cancel (2).
#pragma once

#include "dialogs/ColouredDialog.h"
#include "data/UserRegistration.h"

class COperatorRegistrationDlg : public CColouredDialog {
public:
    static constexpr int kSlots = CUserRegistration::kOperatorSlots;

    explicit COperatorRegistrationDlg(CWnd* parent = nullptr);

    CString m_strNewName;
    CString m_strNewLoginId;
    CString m_strNewPassword;
    CString m_strConfirmation;
    CString m_strSlotName[kSlots];
    CString m_strSlotLoginId[kSlots];
    // 12-point Arial for the title.
    CFont m_fontTitle;

    // A field shorter than `minimum` shows the too-short message (the field
    // keeps its text); one longer than `maximum` shows the too-long message
    // and is cut. 1 when the length is within both.
    int CheckTextLength(CString& field, int minimum, int maximum);
    // Reloads the slots, empties the entry fields and enables the "Delete"
    // buttons of the registered slots.
    void RefreshOperatorList();

    BOOL PreTranslateMessage(MSG* msg) override;
    const MessageMapBase* GetMessageMap() const override;

    // The "Delete" button of slot k (1 to 10).
    static constexpr UINT DeleteButton(int slot) { return 1266 + static_cast<UINT>(slot); }
    // The disabled edits that show slot k's name and login ID.
    static UINT SlotNameEdit(int slot);
    static UINT SlotLoginIdEdit(int slot);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnRegister();
    void OnDelete(UINT buttonId);
};
