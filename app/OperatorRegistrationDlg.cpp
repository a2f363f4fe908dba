/*
 * Runs the operator registration dialog over the system record's ten operator slots. Each action
 * loads the record through dialogsupport, edits its CUserRegistration arrays, saves it, then calls
 * RefreshOperatorList. RefreshOperatorList reloads the slots into the member strings and pushes
 * them to the controls with UpdateData(FALSE). DoDataExchange ties the four entry fields and the
 * twenty slot edits to those strings, so OnRegister and OnDelete read the entries with
 * UpdateData(TRUE) before using them. Registration fills only the first empty slot and deletion
 * shifts later slots up, which keeps the filled slots contiguous from slot 1.
 */
#include "app/OperatorRegistrationDlg.h"

#include "app/DialogSupport.h"
#include "data/PasswordHash.h"
#include "data/SystemData.h"
#include "resources/gui/UserAdminTemplates.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitleLabel = 1208;
constexpr UINT kNameEdit = 1982;
constexpr UINT kLoginIdEdit = 1060;
constexpr UINT kPasswordEdit = 1064;
constexpr UINT kConfirmationEdit = 1068;
constexpr UINT kRegisterButton = 3;

} // namespace

COperatorRegistrationDlg::COperatorRegistrationDlg(CWnd* parent) : CColouredDialog(resources::kDialog133, parent)
{
    AddBand(40, 90, 416, RGB(204, 255, 204));
    AddBand(105, 412, 416, RGB(204, 255, 255));
    SetLabelColour(1231, 1235, RGB(204, 255, 204));
    SetLabelColour(1236, 1265, RGB(204, 255, 255));
}

// Slots 1 to 9 map to 1983 to 1991 (slot 4 gives 1986), and any slot of kSlots or more gives 1;
// 1982 itself is the new-name edit.
UINT COperatorRegistrationDlg::SlotNameEdit(int slot)
{
    // Slot 10's name edit carries number 1.
    return slot < kSlots ? 1982 + static_cast<UINT>(slot) : 1;
}

UINT COperatorRegistrationDlg::SlotLoginIdEdit(int slot)
{
    // Indexed by slot - 1, so slot must be 1 to 10; the list skips 1064 and 1068, the password and
    // confirmation edits.
    static constexpr UINT kIds[kSlots] = {1061, 1062, 1063, 1065, 1066, 1067, 1069, 1070, 1071, 1072};
    return kIds[slot - 1];
}

const MessageMapBase* COperatorRegistrationDlg::GetMessageMap() const
{
    // Built once, on the first call; the range entry sends each Delete button, from slot 1's to
    // slot 10's, to OnDelete with the pressed button's id.
    static const auto map =
        MessageMap<COperatorRegistrationDlg>(CColouredDialog::GetMessageMap())
            .Command(kRegisterButton, &COperatorRegistrationDlg::OnRegister)
            .CommandRange(DeleteButton(1), DeleteButton(kSlots), &COperatorRegistrationDlg::OnDelete);
    return &map;
}

void COperatorRegistrationDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kNameEdit, m_strNewName);
    DDX_Text(dx, kLoginIdEdit, m_strNewLoginId);
    DDX_Text(dx, kPasswordEdit, m_strNewPassword);
    DDX_Text(dx, kConfirmationEdit, m_strConfirmation);
    for (int k = 1; k <= kSlots; ++k) {
        DDX_Text(dx, static_cast<int>(SlotNameEdit(k)), m_strSlotName[k - 1]);
        DDX_Text(dx, static_cast<int>(SlotLoginIdEdit(k)), m_strSlotLoginId[k - 1]);
    }
}

BOOL COperatorRegistrationDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    SetTitleFont(m_fontTitle, kTitleLabel);
    // Fills the slot edits and sets the Delete buttons' states before the dialog first shows.
    RefreshOperatorList();
    return TRUE;
}

BOOL COperatorRegistrationDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

void COperatorRegistrationDlg::RefreshOperatorList()
{
    const auto data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;
    m_strNewName.Empty();
    m_strNewLoginId.Empty();
    m_strNewPassword.Empty();
    m_strConfirmation.Empty();
    for (int i = 0; i < kSlots; ++i) {
        m_strSlotName[i] = users.m_strOperatorName[i];
        m_strSlotLoginId[i] = users.m_strOperatorId[i];
    }
    // The controls get the slot names first; then a Delete button is enabled only for a slot whose
    // name is not empty.
    UpdateData(FALSE);
    for (int k = 1; k <= kSlots; ++k)
        GetDlgItem(DeleteButton(k))->EnableWindow(!m_strSlotName[k - 1].IsEmpty());
}

int COperatorRegistrationDlg::CheckTextLength(CString& field, int minimum, int maximum)
{
    return dialogsupport::CheckLength(field, minimum, maximum) ? 1 : 0;
}

void COperatorRegistrationDlg::OnRegister()
{
    const auto data = dialogsupport::LoadSystemRecord();
    CUserRegistration& users = data->m_registration;
    // Slots fill from the front, so a filled last slot means every slot is taken, and the press is
    // ignored without a message.
    if (!users.m_strOperatorName[kSlots - 1].IsEmpty()) return; // all ten slots taken

    UpdateData(TRUE);
    const struct {
        CString* field;
        int minimum;
        int maximum;
        UINT id;
    } lengths[] = {
        {&m_strNewLoginId, 3, 12, kLoginIdEdit},
        {&m_strNewName, 3, 30, kNameEdit},
        {&m_strNewPassword, 3, 12, kPasswordEdit},
        {&m_strConfirmation, 3, 12, kConfirmationEdit},
    };
    // Checked in the order login ID, name, password, confirmation; the first failure writes the
    // fields back, including a cut one, and moves the focus to the failing edit.
    for (const auto& check : lengths) {
        if (!CheckTextLength(*check.field, check.minimum, check.maximum)) {
            UpdateData(FALSE);
            GotoDlgCtrl(GetDlgItem(check.id));
            return;
        }
    }

    // Each slot's name is tested before its ID, so a clash on both reports the name; entries have
    // passed the three-character minimum, so empty slots never match.
    for (int i = 0; i < kSlots; ++i) {
        if (m_strNewName == users.m_strOperatorName[i]) {
            AfxMessageBox(msg::kSameName);
            return;
        }
        if (m_strNewLoginId == users.m_strOperatorId[i]) {
            AfxMessageBox(msg::kSameId);
            return;
        }
    }

    // On a mismatch only the confirmation is cleared; the typed password stays for a second try.
    if (m_strNewPassword != m_strConfirmation || m_strNewPassword.IsEmpty()) {
        AfxMessageBox(msg::kWrongPassword);
        m_strConfirmation.Empty();
        UpdateData(FALSE);
        return;
    }

    // The first empty slot gets the new operator, and only the hash of the password is stored.
    for (int i = 0; i < kSlots; ++i) {
        if (!users.m_strOperatorName[i].IsEmpty()) continue;
        users.m_strOperatorName[i] = m_strNewName;
        users.m_strOperatorId[i] = m_strNewLoginId;
        users.m_strOperatorPassword[i] = password::Hash(m_strNewPassword.str());
        break;
    }
    // Saving comes before refreshing, because RefreshOperatorList reloads the slots from the
    // record and empties the entry fields.
    dialogsupport::SaveRegistration(*data);
    RefreshOperatorList();
}

void COperatorRegistrationDlg::OnDelete(UINT buttonId)
{
    // Asked before anything is loaded, so No leaves the record untouched.
    if (AfxMessageBox(msg::kAskDelete, MB_YESNO) != IDYES) return;
    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    CUserRegistration& users = data->m_registration;
    // Slots k+1 to 10 move up by one; the last slot becomes free.
    for (int i = static_cast<int>(buttonId - DeleteButton(1)); i + 1 < kSlots; ++i) {
        users.m_strOperatorName[i] = users.m_strOperatorName[i + 1];
        users.m_strOperatorId[i] = users.m_strOperatorId[i + 1];
        users.m_strOperatorPassword[i] = users.m_strOperatorPassword[i + 1];
    }
    users.m_strOperatorName[kSlots - 1].Empty();
    users.m_strOperatorId[kSlots - 1].Empty();
    users.m_strOperatorPassword[kSlots - 1].Empty();
    dialogsupport::SaveRegistration(*data);
    RefreshOperatorList();
}
