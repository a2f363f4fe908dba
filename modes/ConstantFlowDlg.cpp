/*
 * Runs the constant-flow duration step for the current animal. On opening it brings the working
 * steps up to date, backs up the protocol file and fills the read-only labels from the animal and
 * pump records. Each change of time unit, and each time the focus leaves the duration edit, goes
 * through CheckDurationField: it caps the duration at the maximum, writes the duration and the
 * derived volume to the protocol file and refreshes the labels. "Enter" and "<< Back" run that
 * check again and stop when it capped the value. Otherwise StoreProtocol completes the record and
 * drops the backup, while "Cancel" or a declined "<< Back" restores the backup.
 */
#include "modes/ConstantFlowDlg.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/gui/App.h"
#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "platform/core/Messages.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitle = 1204;
constexpr UINT kAnimalIdLabel = 1149;
constexpr UINT kWeightLabel = 1150;
constexpr UINT kDoseLabel = 1151;
constexpr UINT kFlowRateLabel = 1152;
constexpr UINT kMaxDurationLabel = 1153;
constexpr UINT kMaxDurationCaption = 1154;
constexpr UINT kTimeUnitCombo = 1965;
constexpr UINT kDurationEdit = 1966;
constexpr UINT kStartEdit = 1967;
constexpr UINT kEndEdit = 1968;
constexpr UINT kBackButton = 3;
// Longest text the duration edit accepts, in characters.
constexpr int kDurationMaximum = 10;
// Number of time units the combo lists, which is also the range TimeUnitOf accepts (indexes 0 to
// 2).
constexpr int kTimeUnits = 3;

constexpr COLORREF kRed = RGB(255, 0, 0);

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The labels with ids are filled through DDX. The start and end edits are read-only, so only the
// time unit and the duration can be changed. "<< Back" sends command id 3.
const DialogTemplate kDialog143 = {
    143,
    "Constant Flow Mode",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    135,
    228,
    {
        {ControlClass::Static, kTitle, "Constant Flow Mode", SS_CENTER, 7, 7, 121, 21},
        {ControlClass::Static, 0xFFFF, "Animal ID", kLabel, 7, 39, 39, 8},
        {ControlClass::Static, kAnimalIdLabel, "", kLabel, 72, 39, 56, 8},
        {ControlClass::Static, 0xFFFF, "Animal Weight", kLabel, 7, 55, 45, 8},
        {ControlClass::Static, kWeightLabel, "", kLabel, 72, 55, 56, 8},
        {ControlClass::Static, 0xFFFF, "Dose", kLabel, 7, 69, 39, 8},
        {ControlClass::Static, kDoseLabel, "", kLabel, 72, 71, 56, 8},
        {ControlClass::Static, 0xFFFF, "Flow Rate", kLabel, 7, 84, 40, 8},
        {ControlClass::Static, kFlowRateLabel, "", kLabel, 72, 84, 56, 8},
        {ControlClass::Static, 0xFFFF, "Time Unit", kLabel, 7, 100, 49, 8},
        {ControlClass::ComboBox, kTimeUnitCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 72, 97, 56, 61},
        {ControlClass::Static, kMaxDurationCaption, "Max Duration", kLabel, 7, 116, 43, 8},
        {ControlClass::Static, kMaxDurationLabel, "", kLabel, 72, 114, 56, 8},
        {ControlClass::Static, 0xFFFF, "Duration", kLabel, 7, 132, 43, 8},
        {ControlClass::Edit, kDurationEdit, "", kEdit, 72, 127, 56, 14},
        {ControlClass::Static, 0xFFFF, "Start Date / Time", kLabel, 7, 150, 63, 8},
        {ControlClass::Edit, kStartEdit, "", kEdit | ES_READONLY, 72, 146, 56, 14},
        {ControlClass::Static, 0xFFFF, "End Date / Time", kLabel, 7, 167, 64, 8},
        {ControlClass::Edit, kEndEdit, "", kEdit | ES_READONLY, 72, 165, 56, 14},
        {ControlClass::Button, IDOK, "Enter", BS_DEFPUSHBUTTON | WS_TABSTOP, 78, 190, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 78, 207, 50, 14},
        {ControlClass::Button, kBackButton, "<< Back", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 207, 50, 14},
    }};

// The value is kept only so that the ListTemplate call runs during static initialisation.
[[maybe_unused]] const bool kListed143 = pf::ListTemplate(kDialog143);

// A time-unit index as stored, read as hours when it names no unit.
std::uint32_t TimeUnitOf(int stored)
{
    // Any stored index outside 0 to 2, negative ones included, falls back to 0, so the formatters
    // always get a unit the combo lists.
    return stored >= 0 && stored < kTimeUnits ? static_cast<std::uint32_t>(stored) : 0;
}

CString MaxDurationText(std::uint32_t maxHours, std::uint32_t timeUnit)
{
    // maxHours is in whole hours, and times ten gives tenths. The product is taken in 64 bits and
    // clamped, so a maximum above about 429 million hours cannot wrap. For example, 48 hours
    // becomes 480 tenths, shown rounded down in the chosen unit with the unit text after it.
    const std::uint64_t tenths = std::min<std::uint64_t>(std::uint64_t{maxHours} * 10, UINT32_MAX);
    return CSystemData::FormatHoursByUnitDown(static_cast<std::uint32_t>(tenths), timeUnit) +
           CSystemData::HrDayWeekUnitText(timeUnit);
}

} // namespace

CConstantFlowDlg::CConstantFlowDlg(CNUVOLEXView* view) : CInfusionModeDialog(kDialog143, view)
{
    // The maximum's value and its caption are both drawn in red.
    SetLabelTextColour(kMaxDurationLabel, kRed);
    SetLabelTextColour(kMaxDurationCaption, kRed);
}

std::uint32_t CConstantFlowDlg::ParseDuration(const CString& text, std::uint32_t timeUnit)
{
    bool valid = false;
    // The number is parsed with a scale of one decimal place. Text that fails to parse returns
    // UINT32_MAX, so a bad entry meets the cap instead of reading as a short duration.
    const std::uint64_t number = CSystemData::ParseScaledDecimalChecked(valid, text, 1);
    if (!valid) return UINT32_MAX;
    // The per-unit factor comes from the same parser the formatters pair with: one unit read in
    // tenths of hours, divided by ten. If one day reads as 240 tenths, "2.5" in days gives 25 × 24
    // = 600 tenths. The product is clamped in 64 bits.
    const std::uint64_t hoursPerUnit = CSystemData::ParseHoursByUnit("1", timeUnit) / 10;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(number * hoursPerUnit, UINT32_MAX));
}

CConstantFlowDlg::DurationCheck CConstantFlowDlg::CheckDuration(const CString& typed, std::uint32_t timeUnit,
                                                                std::uint32_t maxHours)
{
    // The cap is in tenths of hours, widened and clamped as in MaxDurationText, so the check and
    // the maximum's label agree.
    const std::uint32_t cap =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{maxHours} * 10, UINT32_MAX));
    std::uint32_t tenths = ParseDuration(typed, timeUnit);
    const bool cut = tenths > cap;
    if (cut) tenths = cap;
    // At the cap the duration shows rounded down, like the maximum's label,
    // and what is stored is what the user sees.
    const CString text = tenths == cap ? CSystemData::FormatHoursByUnitDown(tenths, timeUnit)
                                       : CSystemData::FormatHoursByUnit(tenths, timeUnit);
    // The stored tenths are re-read from the shown text, not taken from `tenths`, so a value
    // rounded down at the cap can sit below the cap. `cut` is true only when the typed value was
    // above the cap, not when it was equal to it.
    return {text, CSystemData::ParseHoursByUnit(text, timeUnit), cut};
}

const MessageMapBase* CConstantFlowDlg::GetMessageMap() const
{
    // Chains to the base map, which adds the colour handling. The static map is built once and
    // shared by every instance.
    static const auto map = MessageMap<CConstantFlowDlg>(CInfusionModeDialog::GetMessageMap())
                                .Notify(CBN_DROPDOWN, kTimeUnitCombo, &CConstantFlowDlg::OnDropdownTimeUnit)
                                .Notify(CBN_SELCHANGE, kTimeUnitCombo, &CConstantFlowDlg::OnSelchangeTimeUnit)
                                .Notify(EN_KILLFOCUS, kDurationEdit, &CConstantFlowDlg::OnKillfocusDuration)
                                .Command(kBackButton, &CConstantFlowDlg::OnBack);
    return &map;
}

void CConstantFlowDlg::DoDataExchange(CDataExchange* dx)
{
    CInfusionModeDialog::DoDataExchange(dx);
    // The combo index only selects an item once the combo has been filled, which FillTimeUnits
    // does in OnInitDialog.
    DDX_CBIndex(dx, kTimeUnitCombo, m_nTimeUnitSel);
    DDX_Text(dx, kDurationEdit, m_strDuration);
    DDX_Text(dx, kAnimalIdLabel, m_strAnimalId);
    DDX_Text(dx, kWeightLabel, m_strWeight);
    DDX_Text(dx, kDoseLabel, m_strDose);
    DDX_Text(dx, kFlowRateLabel, m_strFlowRate);
    DDX_Text(dx, kMaxDurationLabel, m_strMaxDuration);
    DDX_Text(dx, kEndEdit, m_strEndTime);
    DDX_Text(dx, kStartEdit, m_strStartTime);
}

void CConstantFlowDlg::FillTimeUnits()
{
    // The previous selection index is kept across ResetContent, so opening the list does not clear
    // the choice. Before the first fill, GetCurSel gives -1 and nothing is selected.
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kTimeUnitCombo));
    const int selection = combo->GetCurSel();
    combo->ResetContent();
    for (std::uint32_t unit = 0; unit < kTimeUnits; ++unit)
        combo->AddString(CSystemData::HrDayWeekUnitText(unit));
    combo->SetCurSel(selection);
}

BOOL CConstantFlowDlg::OnInitDialog()
{
    CWaitCursor wait;
    SetTitleFont(m_fontTitle, kTitle);
    LimitEdit(kDurationEdit, kDurationMaximum);
    FillTimeUnits();
    // The animal's limits first, so that the backup holds them.
    CInfusionCalc().RecalcWorkingSteps();
    const auto data = dialogsupport::LoadSystemRecord(true);
    // The backup holds the protocol before any duration check in this run writes to it. "Cancel"
    // and a declined "<< Back" restore it.
    CNUVOLEXDoc().BackupProtocolFile();
    // Both flags are cleared because the view reuses this object for each new window.
    m_bRefused = FALSE;
    m_bEnding = FALSE;

    // With no current animal, the members keep whatever they already hold and only the base
    // initialisation runs.
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k >= 0) {
        const CAnimalRecord& animal = data->m_animals[k];
        const CPumpSettingRecord& pump = data->m_pumpSettings[k];
        const std::uint32_t unit = TimeUnitOf(animal.m_nTimeUnit);
        const auto doseUnit = static_cast<std::uint32_t>(animal.m_nDoseUnit);
        const auto flowUnit = static_cast<std::uint32_t>(animal.m_nFlowUnit);
        const auto maxHours = static_cast<std::uint32_t>(pump.m_nConstMaxDuration);
        const auto duration = static_cast<std::uint32_t>(pump.m_nConstDuration);
        m_strAnimalId = animal.m_strAnimalId;
        // Only the first weight entry is shown, in grams.
        m_strWeight = CString::Formatted("%d(g)", animal.m_nWeight[0]);
        m_strDose = CSystemData::FormatDose(static_cast<std::uint32_t>(animal.m_nDose), doseUnit) +
                    CSystemData::DoseUnitText(doseUnit);
        m_strFlowRate = CSystemData::FormatFlowByUnit(static_cast<std::uint32_t>(pump.m_nConstFlowRate), flowUnit) +
                        CSystemData::FlowUnitText(flowUnit);
        m_nTimeUnitSel = static_cast<int>(unit);
        m_strMaxDuration = MaxDurationText(maxHours, unit);
        // A duration equal to the cap is shown rounded down, the same form CheckDuration produces
        // when it caps, so reopening shows what was stored.
        m_strDuration = std::uint64_t{duration} == std::uint64_t{maxHours} * 10
                            ? CSystemData::FormatHoursByUnitDown(duration, unit)
                            : CSystemData::FormatHoursByUnit(duration, unit);
        m_strStartTime = CSystemData::FormatPackedDateTime(pump.m_nStartDateTime);
        // The end is computed from the saved record, not from the text fields.
        m_strEndTime = CInfusionCalc().FormatProtocolEnd(*data, k, pump.m_nStartDateTime);
    }
    return CInfusionModeDialog::OnInitDialog();
}

void CConstantFlowDlg::OnDropdownTimeUnit()
{
    // The combo is refilled on every dropdown and keeps its current selection.
    FillTimeUnits();
}

void CConstantFlowDlg::OnSelchangeTimeUnit()
{
    // A new unit re-reads the typed number in that unit at once, so "2" in hours becomes "2" in
    // days and is checked against the cap again.
    CheckDurationField();
}

void CConstantFlowDlg::OnKillfocusDuration()
{
    if (m_bEnding) return;
    CheckDurationField();
}

void CConstantFlowDlg::CheckDurationField()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    // Reads the time unit and the duration text from the controls into the members before they are
    // checked.
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    // With no current animal, nothing is stored or refreshed, and m_bRefused keeps the value the
    // caller gave it.
    if (k < 0) return;
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const std::uint32_t unit = TimeUnitOf(m_nTimeUnitSel);
    // The chosen unit is written to the animal record on every check, not only on "Enter".
    animal.m_nTimeUnit = static_cast<std::int32_t>(unit);
    const auto maxHours = static_cast<std::uint32_t>(pump.m_nConstMaxDuration);
    const DurationCheck check = CheckDuration(m_strDuration, unit, maxHours);
    m_strDuration = check.text;
    pump.m_nConstDuration = static_cast<std::int32_t>(check.tenths);
    // The volume is the constant flow rate times the stored tenths, multiplied as unsigned 32-bit
    // values and then stored as signed.
    pump.m_nConstVolume = static_cast<std::int32_t>(static_cast<std::uint32_t>(pump.m_nConstFlowRate) * check.tenths);
    // The record is saved first and then loaded into the working set, so the working copy follows
    // the new duration.
    CNUVOLEXDoc().SaveProtocolFile(*data);
    CInfusionCalc().LoadAnimalToWorking();

    // Shows the maximum in the possibly new unit, and the start and end from the record just
    // written. UpdateData(FALSE) then puts the capped text into the edit.
    m_strMaxDuration = MaxDurationText(maxHours, unit);
    m_strStartTime = CSystemData::FormatPackedDateTime(pump.m_nStartDateTime);
    m_strEndTime = CInfusionCalc().FormatProtocolEnd(*data, k, pump.m_nStartDateTime);
    UpdateData(FALSE);

    CWnd* focus = GetFocus();
    // The warning and the refusal need the focus to be in this program and not on "Cancel", so a
    // click on "Cancel" that caused the kill-focus stays silent. For example, with a 48-hour
    // maximum and 3 typed in days, the value is capped and the message is shown, and OnOK then
    // stops.
    if (check.cut && focus && focus != GetDlgItem(IDCANCEL)) {
        m_bRefused = TRUE;
        AfxMessageBox(msg::kBatteryInsufficient);
    }
}

void CConstantFlowDlg::StoreProtocol()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return;
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const std::uint32_t unit = TimeUnitOf(m_nTimeUnitSel);
    // OnOK and OnBack have just run CheckDurationField, so the text is already capped and is
    // parsed here without a cap.
    const std::uint32_t duration = ParseDuration(m_strDuration, unit);
    animal.m_nTimeUnit = static_cast<std::int32_t>(unit);
    pump.m_nConstDuration = static_cast<std::int32_t>(duration);
    pump.m_nConstVolume = static_cast<std::int32_t>(static_cast<std::uint32_t>(pump.m_nConstFlowRate) * duration);
    // Bit 0 of the set-up state records whether a non-zero constant duration is set.
    if (duration != 0)
        animal.m_nSetupState |= 1;
    else
        animal.m_nSetupState &= 0xFE;
    // The animal's end is parsed back from the end text the dialog shows.
    animal.m_nEndDateTime = CSystemData::ParseDateTime(m_strEndTime);
    CNUVOLEXDoc doc;
    doc.SaveProtocolFile(*data);
    CInfusionCalc calc;
    // The working steps are recalculated from the saved file before being copied to the animal.
    // The backup is removed only after everything has been saved.
    calc.RecalcWorkingSteps();
    calc.StoreWorkingToAnimal();
    doc.RemoveProtocolBackup();
}

void CConstantFlowDlg::Finish(int result)
{
    // Set before EndDialog, because closing the window can move the focus out of the duration
    // edit.
    m_bEnding = TRUE;
    // Result 2 closes as IDCANCEL, and results 1 and 3 both close as IDOK. The view tells 1 and 3
    // apart by the reported result.
    EndDialog(result == 2 ? IDCANCEL : IDOK);
    // The view hears the result after the window has been ended.
    ReportResult(result);
}

void CConstantFlowDlg::OnOK()
{
    // Cleared so that only a cut made by this check stops the accept.
    m_bRefused = FALSE;
    CheckDurationField();
    // After a cap, the capped text reads back at or below the cap, so pressing "Enter" a second
    // time accepts it.
    if (m_bRefused) return;
    StoreProtocol();
    Finish(1);
}

void CConstantFlowDlg::OnCancel()
{
    // Puts back the protocol backed up on opening, which undoes every duration check stored since.
    CNUVOLEXDoc().RestoreProtocolFile();
    Finish(2);
}

void CConstantFlowDlg::OnBack()
{
    m_bRefused = FALSE;
    CheckDurationField();
    if (m_bRefused) return;
    // Yes keeps the checked duration and drops the backup. No restores the backup from opening,
    // which also undoes the check just run.
    if (AfxMessageBox(msg::kAskSaved, MB_YESNO) == IDYES)
        StoreProtocol();
    else
        CNUVOLEXDoc().RestoreProtocolFile();
    Finish(3);
}
