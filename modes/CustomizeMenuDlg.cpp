/*
 * Edits the pick lists and the standard units in a modal dialog, built from a template and
 * coloured in two bands. OnInitDialog backs up the registration file, fills the four fixed-text
 * combos from kFixedTexts and shows the chosen pick list in the list box. Add and Delete each load
 * the system record, change the chosen list, save the registration at once and refresh the list
 * box. "Next >>" stores the three unit choices and drops the backup. "Cancel" restores the backup,
 * which undoes every list edit made during the run.
 */
#include "modes/CustomizeMenuDlg.h"

#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "data/NuvolexDoc.h"
#include "modes/PickLists.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitle = 1205;
constexpr UINT kListCombo = 1970;
constexpr UINT kItemList = 1969;
constexpr UINT kNewItemEdit = 1971;
constexpr UINT kDeleteButton = 3;
constexpr UINT kAddButton = 1975;
constexpr UINT kTimeUnitCombo = 1972;
constexpr UINT kFlowUnitCombo = 1973;
constexpr UINT kDoseUnitCombo = 1974;

constexpr COLORREF kListBand = RGB(204, 255, 255);
constexpr COLORREF kUnitBand = RGB(204, 255, 204);

constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kDefaultStyle = BS_DEFPUSHBUTTON | WS_TABSTOP;

// Builds a static label, left-aligned unless another style is passed.
DialogItem Label(UINT id, const char* text, int x, int y, int cx, int cy, DWORD style = SS_LEFT)
{
    return {ControlClass::Static, id, text, style, x, y, cx, cy};
}

DialogItem Combo(UINT id, int x, int y, int cx)
{
    // In a dialog template the height of a drop-down-list combo covers its open list, so 53 is the
    // height when dropped.
    return {ControlClass::ComboBox, id, "", kCombo, x, y, cx, 53};
}

DialogItem Button(UINT id, const char* text, DWORD style, int x, int y)
{
    // Every button built here is 50 by 14 dialog units.
    return {ControlClass::Button, id, text, style, x, y, 50, 14};
}

// "Delete" sends command id 3. "Add" and "Delete" are only pressed by Enter when they have the
// focus; see PreTranslateMessage.
const DialogTemplate kDialog136 = {
    136,
    "Customization for Pull Down Menu",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    229,
    267,
    {
        Label(kTitle, "Customization for Pull Down Menu", 7, 7, 215, 21, SS_CENTER),
        Label(1196, "List Selections", 7, 37, 215, 8),
        Label(1197, "Registration of a list", 7, 55, 73, 8),
        Combo(kListCombo, 87, 54, 135),
        Label(1198, "Pull Down List of Menu", 7, 71, 75, 8),
        {ControlClass::ListBox, kItemList, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
         87, 70, 135, 56},
        Label(1199, "Add Pull Down Item", 7, 133, 72, 8),
        {ControlClass::Edit, kNewItemEdit, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 87, 128, 135, 14},
        Button(kDeleteButton, "Delete", kDefaultStyle, 7, 148),
        Button(kAddButton, "Add", kDefaultStyle, 172, 148),
        Label(1200, "Please select standard unit.", 7, 176, 215, 8),
        Label(1201, "Time unit", 7, 194, 72, 8),
        Combo(kTimeUnitCombo, 87, 192, 85),
        Label(1202, "Flow Rate unit", 7, 211, 72, 8),
        Combo(kFlowUnitCombo, 87, 208, 85),
        Label(1203, "Dose unit", 7, 226, 73, 8),
        Combo(kDoseUnitCombo, 87, 224, 85),
        Button(IDOK, "Next >>", BS_PUSHBUTTON | WS_TABSTOP, 7, 246),
        Button(IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 172, 246),
    }};

[[maybe_unused]] const bool kListed136 = pf::ListTemplate(kDialog136);

// The fixed texts of the four combo boxes.
struct FixedTexts {
    UINT comboId;
    // Returns the display text for each index from 0 to count - 1.
    CString (*text)(std::uint32_t);
    int count;
};
// These counts must agree with the bounds OnInitDialog passes to ChoiceOf, because stored
// selections are checked against those bounds separately.
constexpr FixedTexts kFixedTexts[] = {
    {kListCombo, &CSystemData::PickListCaption, picklists::kLists},
    {kTimeUnitCombo, &CSystemData::HrDayWeekUnitText, 3},
    {kFlowUnitCombo, &CSystemData::FlowUnitText, 2},
    {kDoseUnitCombo, &CSystemData::DoseUnitText, 4},
};

// A stored index when it names one of `count` choices, else the first choice.
int ChoiceOf(int index, int count)
{
    // For example, a stored dose unit of 7 with a count of 4 shows choice 0. Negative values also
    // fall back to 0.
    return index >= 0 && index < count ? index : 0;
}

} // namespace

CCustomizeMenuDlg::CCustomizeMenuDlg(CWnd* parent) : CColouredDialog(kDialog136, parent)
{
    // One band lies behind the pick-list controls and one behind the unit combos. The labels in
    // each id range take their band's colour.
    AddBand(32, 167, 267, kListBand);
    AddBand(171, 241, 267, kUnitBand);
    SetLabelColour(1196, 1199, kListBand);
    SetLabelColour(1200, 1203, kUnitBand);
}

const MessageMapBase* CCustomizeMenuDlg::GetMessageMap() const
{
    using D = CCustomizeMenuDlg;
    // Each combo's dropdown goes to one handler that receives the control id. Each range covers a
    // single id.
    static const auto map = MessageMap<D>(CColouredDialog::GetMessageMap())
                                .NotifyRange(CBN_DROPDOWN, kListCombo, kListCombo, &D::OnDropdownFixedTexts)
                                .Notify(CBN_SELCHANGE, kListCombo, &D::OnSelchangeList)
                                .Command(kDeleteButton, &D::OnDelete)
                                .Command(kAddButton, &D::OnAdd)
                                .NotifyRange(CBN_DROPDOWN, kTimeUnitCombo, kTimeUnitCombo, &D::OnDropdownFixedTexts)
                                .NotifyRange(CBN_DROPDOWN, kFlowUnitCombo, kFlowUnitCombo, &D::OnDropdownFixedTexts)
                                .NotifyRange(CBN_DROPDOWN, kDoseUnitCombo, kDoseUnitCombo, &D::OnDropdownFixedTexts);
    return &map;
}

void CCustomizeMenuDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, kListCombo, m_nListSel);
    // The list box selection is exchanged by hand, with -1 meaning no entry is selected.
    auto* items = static_cast<CListBox*>(GetDlgItem(kItemList));
    if (dx->m_bSaveAndValidate)
        m_nItemSel = items->GetCurSel();
    else
        items->SetCurSel(m_nItemSel);
    DDX_Text(dx, kNewItemEdit, m_strNewItem);
    DDX_CBIndex(dx, kTimeUnitCombo, m_nTimeUnitSel);
    DDX_CBIndex(dx, kFlowUnitCombo, m_nFlowUnitSel);
    DDX_CBIndex(dx, kDoseUnitCombo, m_nDoseUnitSel);
}

BOOL CCustomizeMenuDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    // The font is made for each window, since callers run the same object again.
    SetTitleFont(m_fontTitle, kTitle);
    const auto data = dialogsupport::LoadSystemRecord();
    // A backup left from an earlier run is dropped first, so that "Cancel"
    // can only ever put back the file as it was when this run began.
    CNUVOLEXDoc doc;
    doc.RemoveRegistrationBackup();
    doc.BackupRegistrationFile();

    const CUserRegistration& r = data->m_registration;
    // An invalid initial list or stored unit falls back to the first choice.
    m_nListSel = ChoiceOf(m_nInitialList, picklists::kLists);
    m_nTimeUnitSel = ChoiceOf(r.m_nStandardTimeUnit, 3);
    m_nFlowUnitSel = ChoiceOf(r.m_nStandardFlowUnit, 2);
    m_nDoseUnitSel = ChoiceOf(r.m_nStandardDoseUnit, 4);
    // The combos are filled before UpdateData(FALSE), so the selection indices have items to
    // select.
    for (const FixedTexts& combo : kFixedTexts)
        OnDropdownFixedTexts(combo.comboId);
    static_cast<CEdit*>(GetDlgItem(kNewItemEdit))->LimitText(kMaxEntryLength);
    UpdateData(FALSE);
    // The list is filled after UpdateData(FALSE), and FillItemList sets -1, so the list box opens
    // with nothing selected.
    FillItemList();
    // TRUE lets the dialog give the focus to its first tab stop.
    return TRUE;
}

// Enter presses the push button that has the focus and nothing else: it
// never adds, deletes or closes the dialog by default.
BOOL CCustomizeMenuDlg::PreTranslateMessage(MSG* msg)
{
    // When the focus is on a control that is not a button, such as an edit, combo or list box,
    // Enter is swallowed. On a button, Enter goes on to the normal dialog handling.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && !dynamic_cast<CButton*>(GetFocus())) return TRUE;
    return CColouredDialog::PreTranslateMessage(msg);
}

void CCustomizeMenuDlg::OnDropdownFixedTexts(UINT comboId)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
    for (const FixedTexts& fixed : kFixedTexts) {
        // An id that is not in kFixedTexts leaves the combo untouched.
        if (fixed.comboId != comboId) continue;
        const int selected = combo->GetCurSel();
        combo->ResetContent();
        for (int i = 0; i < fixed.count; ++i)
            combo->AddString(fixed.text(static_cast<std::uint32_t>(i)));
        // The index is restored after the reset, so opening the list never loses the choice.
        combo->SetCurSel(selected);
    }
}

void CCustomizeMenuDlg::FillItemList()
{
    // The list is read from a freshly loaded record, so it reflects the last save.
    const auto data = dialogsupport::LoadSystemRecord();
    const picklists::PickList list = picklists::Of(data->m_registration, m_nListSel);
    auto* items = static_cast<CListBox*>(GetDlgItem(kItemList));
    items->ResetContent();
    for (int n = 0; n < list.Size(); ++n)
        items->AddString(list.entries[n]);
    // The old index is dropped because it may point past the end of the new list.
    m_nItemSel = -1;
}

void CCustomizeMenuDlg::OnSelchangeList()
{
    // Reads the new list choice into m_nListSel before refilling.
    UpdateData(TRUE);
    FillItemList();
}

void CCustomizeMenuDlg::OnAdd()
{
    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    // An empty entry is refused with a message.
    if (m_strNewItem.IsEmpty()) {
        AfxMessageBox(msg::kValueNotSetUp);
        return;
    }
    // A list index out of range returns without a message.
    if (m_nListSel < 0 || m_nListSel >= picklists::kLists) return;
    const picklists::PickList list = picklists::Of(data->m_registration, m_nListSel);
    const int size = list.Size();
    // A list that already holds kMaxEntries refuses the addition.
    if (size == picklists::kMaxEntries) {
        AfxMessageBox(msg::kRegistrationsFull);
        return;
    }
    // The entry is appended at the end. For example, with three entries the new one goes into slot
    // 3 and the count becomes 4.
    list.entries[size] = m_strNewItem;
    list.count = size + 1;

    m_strNewItem.Empty();
    UpdateData(FALSE);
    dialogsupport::SaveRegistration(*data);
    // Only the new string is added, with no full refill, so the current selection in the unsorted
    // list box is kept.
    static_cast<CListBox*>(GetDlgItem(kItemList))->AddString(list.entries[size]);
}

void CCustomizeMenuDlg::OnDelete()
{
    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    // No selection is reported with a message, and so is a selection past the end of the list.
    if (m_nItemSel < 0) {
        AfxMessageBox(msg::kChooseFromList);
        return;
    }
    if (m_nListSel < 0 || m_nListSel >= picklists::kLists) return;
    const picklists::PickList list = picklists::Of(data->m_registration, m_nListSel);
    const int size = list.Size();
    if (m_nItemSel >= size) {
        AfxMessageBox(msg::kChooseFromList);
        return;
    }
    // Entries after the selected one move down one place. For example, deleting index 0 of three
    // moves entries 1 and 2 into slots 0 and 1, empties slot 2 and sets the count to 2.
    for (int n = m_nItemSel; n + 1 < size; ++n)
        list.entries[n] = list.entries[n + 1];
    list.entries[size - 1].Empty();
    list.count = size - 1;

    m_strNewItem.Empty();
    UpdateData(FALSE);
    dialogsupport::SaveRegistration(*data);
    // The full refill also clears the selection.
    FillItemList();
}

void CCustomizeMenuDlg::OnOK()
{
    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    CUserRegistration& r = data->m_registration;
    // The units are written only here; list edits were saved as they were made.
    r.m_nStandardTimeUnit = m_nTimeUnitSel;
    r.m_nStandardFlowUnit = m_nFlowUnitSel;
    r.m_nStandardDoseUnit = m_nDoseUnitSel;
    dialogsupport::SaveRegistration(*data);
    // The backup is dropped after the save, so the file on disk is the accepted one.
    CNUVOLEXDoc().RemoveRegistrationBackup();
    EndDialog(IDOK);
}

void CCustomizeMenuDlg::OnCancel()
{
    // Restores the file as it was backed up on opening, which undoes every add and delete. The
    // units stay as they were stored.
    CNUVOLEXDoc().RestoreRegistrationFile();
    EndDialog(IDCANCEL);
}
