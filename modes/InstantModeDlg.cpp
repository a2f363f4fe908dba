/*
 * Asks for the start date and time of the current animal's instant mode and stores it in the
 * protocol file when "Next >>" is pressed. The start text is checked when the focus leaves its
 * edit and again in OnOK; empty text or a future date-time passes. A refused start shows a message
 * and puts the focus back in the edit, and m_bInCheck stops the check from running again while
 * that happens. "Cancel" stores nothing and only reports result 2.
 */
#include "modes/InstantModeDlg.h"

#include "app/DialogSupport.h"
#include "pump/InfusionFormulas.h"
#include "platform/core/Messages.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitle = 1206;
constexpr UINT kAnimalIdLabel = 1976;
constexpr UINT kStartEdit = 1978;
// Longest text the start edit accepts, in characters.
constexpr int kStartMaximum = 15;

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogTemplate kDialog144 = {
    144,
    "Instant Mode",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    175,
    89,
    {
        {ControlClass::Static, kTitle, "Instant Mode", SS_CENTER, 7, 7, 161, 22},
        {ControlClass::Static, 0xFFFF, "Animal ID", kLabel, 7, 37, 55, 8},
        {ControlClass::Static, kAnimalIdLabel, "", kLabel, 110, 36, 58, 8},
        {ControlClass::Static, 0xFFFF, "Start (yy/mm/dd hh:mm)", kLabel, 7, 52, 102, 8},
        {ControlClass::Edit, kStartEdit, "", kEdit, 110, 48, 58, 14},
        {ControlClass::Button, IDOK, "Next >>", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 68, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 118, 68, 50, 14},
    }};

[[maybe_unused]] const bool kListed144 = pf::ListTemplate(kDialog144);

} // namespace

CInstantModeDlg::CInstantModeDlg(CNUVOLEXView* view) : CInfusionModeDialog(kDialog144, view) {}

bool CInstantModeDlg::IsAcceptableStart(const CString& text)
{
    // Empty text is accepted as no start. Any other text must be a date-time in the future.
    return text.IsEmpty() || CSystemData::IsFutureDateTime(text);
}

const MessageMapBase* CInstantModeDlg::GetMessageMap() const
{
    static const auto map = MessageMap<CInstantModeDlg>(CInfusionModeDialog::GetMessageMap())
                                .Notify(EN_KILLFOCUS, kStartEdit, &CInstantModeDlg::OnKillfocusStart);
    return &map;
}

void CInstantModeDlg::DoDataExchange(CDataExchange* dx)
{
    CInfusionModeDialog::DoDataExchange(dx);
    DDX_Text(dx, kStartEdit, m_strStartTime);
    DDX_Text(dx, kAnimalIdLabel, m_strAnimalId);
}

BOOL CInstantModeDlg::OnInitDialog()
{
    SetTitleFont(m_fontTitle, kTitle);
    LimitEdit(kStartEdit, kStartMaximum);
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    // With no current animal, both fields are blank.
    m_strAnimalId = animal >= 0 ? data->m_animals[animal].m_strAnimalId : CString();
    m_strStartTime =
        animal >= 0 ? CSystemData::FormatPackedDateTime(data->m_pumpSettings[animal].m_nStartDateTime) : CString();
    m_bInCheck = FALSE;
    return CInfusionModeDialog::OnInitDialog();
}

bool CInstantModeDlg::CheckStart()
{
    UpdateData(TRUE);
    if (IsAcceptableStart(m_strStartTime)) return true;
    // Guards against re-entry, because the message box and the refocusing make the edit lose the
    // focus again, which would rerun this check.
    m_bInCheck = TRUE;
    AfxMessageBox(msg::kDateTimeRefused);
    FocusControl(kStartEdit);
    m_bInCheck = FALSE;
    return false;
}

void CInstantModeDlg::OnKillfocusStart()
{
    // No check runs while one is already showing its message, or when the focus moved to "Cancel"
    // or out of the dialog.
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL})) return;
    CheckStart();
}

void CInstantModeDlg::OnOK()
{
    // A start refused on leaving the field is refused here too, so that a
    // mistyped date is never stored as "no start".
    if (!CheckStart()) return;
    CInfusionModeDialog::OnOK();
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    if (animal >= 0) {
        // The start is stored by parsing the text that has just been checked.
        data->m_pumpSettings[animal].m_nStartDateTime = CSystemData::ParseDateTime(m_strStartTime);
        CNUVOLEXDoc().SaveProtocolFile(*data);
    }
    // Reported after the record has been saved.
    ReportResult(1);
}

void CInstantModeDlg::OnCancel()
{
    CInfusionModeDialog::OnCancel();
    // Nothing was written, so there is nothing to restore.
    ReportResult(2);
}
