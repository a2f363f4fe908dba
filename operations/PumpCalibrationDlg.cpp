/*
 * Sets up a pump calibration for the current animal: the user picks a cam rotation count, sees the
 * drive's duration and calculated volume, can switch a calibration drive on and off, and types the
 * actual volume that gives the new calibration factor. The static helpers DurationSeconds,
 * CalculatedVolume, NewFactor and DriveRefusal hold the arithmetic and the pre-drive check, and
 * the flux calibration dialog calls them too. Accept confirms and stores the rotation code and
 * reports (141, 1); Start stores the code, loads the animal into the working data and reports
 * (141, 3); Cancel reports (141, 2). Pump sequences run on the dialog's own link state through the
 * shared runner, with CommandEnded handling each reply.
 */
#include "operations/PumpCalibrationDlg.h"

#include <algorithm>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "platform/core/Messages.h"
#include "platform/gui/Controls.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "pump/PumpCommands.h"
#include "pump/PumpSequence.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitle = 1171;
constexpr UINT kHeading = 1172;
constexpr UINT kAnimalIdText = 1075;
constexpr UINT kPumpIdText = 1076;
constexpr UINT kDurationEdit = 1077;
constexpr UINT kCalculatedEdit = 1078;
constexpr UINT kCurrentFactorEdit = 1079;
constexpr UINT kActualVolumeEdit = CPumpCalibrationDlg::kActualVolumeEdit;
constexpr UINT kNewFactorEdit = 1081;
constexpr UINT kRotationCombo = CPumpCalibrationDlg::kRotationCombo;
constexpr UINT kPumpButton = CPumpCalibrationDlg::kPumpButton;
constexpr UINT kStartButton = CPumpCalibrationDlg::kStartButton;
// EnableButtons switches these four together.
constexpr UINT kButtons[] = {kPumpButton, kStartButton, IDOK, IDCANCEL};
// The combo gets this many entries, StepValueText(0) to StepValueText(6).
constexpr int kRotationCount = 7;
constexpr int kActualVolumeMaximum = 10;
// The constructor colours the setup section pink and the actual-volume section yellow.
constexpr COLORREF kPink = RGB(255, 220, 255);
constexpr COLORREF kYellow = RGB(255, 255, 204);

// What timer 13 retries.
constexpr int kRetryFirst = 1;
constexpr int kRetryNext = 2;

// CommandEnded checks the replies at indexes 0 and 1 before kStop, and recognises a started drive
// by kSetUpRun being the command before the last one.
constexpr PumpCode kDriveOnList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kStop,
                                     PumpCode::kBeginSetUp, PumpCode::kSetUpRun,         PumpCode::kStart};
// A reply to kCalibrationDriveOff is recognised both on failure and on completion.
constexpr PumpCode kDriveOffList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState,
                                      PumpCode::kCalibrationDriveOff};

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kReadOnlyEdit = ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogTemplate kDialog141 = {
    CPumpCalibrationDlg::kTemplateId,
    "Performed Pump Calibration",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    220,
    230,
    {
        {ControlClass::Static, kTitle, "Perform Pump Calibration", SS_CENTER, 7, 7, 206, 18},
        {ControlClass::Static, 0xFFFF, "Animal ID", kLabel, 7, 32, 80, 8},
        {ControlClass::Static, kAnimalIdText, "", kLabel, 110, 32, 100, 8},
        {ControlClass::Static, 0xFFFF, "Pump ID", kLabel, 7, 46, 80, 8},
        {ControlClass::Static, kPumpIdText, "", kLabel, 110, 46, 100, 8},
        {ControlClass::Static, kHeading, "Calibration Setup", SS_LEFT, 7, 74, 206, 14},
        {ControlClass::Static, 1173, "Rotation of Cam", kLabel, 7, 94, 96, 8},
        {ControlClass::ComboBox, kRotationCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 110, 92, 60, 80},
        {ControlClass::Static, 1174, "Calibration duration", kLabel, 7, 110, 96, 8},
        {ControlClass::Edit, kDurationEdit, "", kReadOnlyEdit, 110, 108, 60, 12},
        {ControlClass::Static, 1175, "Min", kLabel, 174, 110, 30, 8},
        {ControlClass::Static, 1176, "Calculated Volume", kLabel, 7, 126, 96, 8},
        {ControlClass::Edit, kCalculatedEdit, "", kReadOnlyEdit, 110, 124, 60, 12},
        {ControlClass::Static, 1177, "Current Cal. Factor", kLabel, 7, 142, 96, 8},
        {ControlClass::Edit, kCurrentFactorEdit, "", kReadOnlyEdit, 110, 140, 60, 12},
        {ControlClass::Button, kPumpButton, "Pump ON", kButton, 110, 156, 48, 14},
        {ControlClass::Button, kStartButton, "Start", kButton, 165, 156, 48, 14},
        {ControlClass::Static, 1178, "Actual Volume", kLabel, 7, 172, 96, 8},
        {ControlClass::Edit, kActualVolumeEdit, "", kEdit, 110, 170, 60, 12},
        {ControlClass::Static, 1179, "New Cal. Factor", kLabel, 7, 188, 96, 8},
        {ControlClass::Edit, kNewFactorEdit, "", kReadOnlyEdit, 110, 186, 60, 12},
        {ControlClass::Button, IDOK, "Accept", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 210, 48, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", kButton, 165, 210, 48, 14},
    }};

// Registers the template at static initialisation; the stored result is not read.
[[maybe_unused]] const bool kListed141 = pf::ListTemplate(kDialog141);

// Shows thousandths as a three-decimal number: 1250 with "(ul)" gives "1.250(ul)".
CString Thousandths(uint64_t value, const char* suffix = "")
{
    CString text;
    text.Format("%.3f%s", static_cast<double>(value) / 1000.0, suffix);
    return text;
}

} // namespace

// Rounds timeBase x 2 x rotations / ((speedCode + 1) x 100) up, with negative inputs counted as 0.
// Example: timeBase 301, 25 rotations, speed 2 give 15 050 / 300 = 50 remainder 50, so 51 s;
// timeBase 0 gives 0 s.
uint64_t CPumpCalibrationDlg::DurationSeconds(int64_t timeBase, uint32_t rotations, int64_t speedCode)
{
    const uint64_t top = static_cast<uint64_t>(std::max<int64_t>(timeBase, 0)) * 2 * rotations;
    const uint64_t bottom = static_cast<uint64_t>(std::max<int64_t>(speedCode, 0) + 1) * 100;
    return top / bottom + (top % bottom ? 1 : 0);
}

// Rounds down and counts a negative volume per rotation as 0: 100 rotations at 1234 give 1234,
// shown as "1.234".
uint64_t CPumpCalibrationDlg::CalculatedVolume(uint32_t rotations, int64_t volumePerRotation)
{
    return uint64_t{rotations} * static_cast<uint64_t>(std::max<int64_t>(volumePerRotation, 0)) / 100;
}

// A calculated volume of 0 gives no factor instead of a division by zero; otherwise actual 1250
// over calculated 1000 gives 1250, rounded down.
std::optional<uint64_t> CPumpCalibrationDlg::NewFactor(uint64_t actualVolume, uint64_t calculatedVolume)
{
    if (calculatedVolume == 0) return std::nullopt;
    return actualVolume * 1000 / calculatedVolume;
}

unsigned CPumpCalibrationDlg::DriveRefusal(const CString& pumpId, const std::array<uint8_t, kLinkBufferSize>& e2,
                                           const std::array<uint8_t, kLinkBufferSize>& e5)
{
    // A preset pump id whose serial differs from the id in the reply refuses the drive first.
    if (CSystemData::ParsePumpSerial(pumpId) != ReplyPumpId(e2)) return msg::kPumpIdMismatch;
    // The counter is set when any of bytes 7 to 9 of the pump-id reply is non-zero.
    const bool counter = (e2[7] + e2[8] + e2[9]) != 0;
    // Any non-zero state from PumpStateFromFlags is reported as low battery; 0 lets the drive go
    // on.
    return CSystemData::PumpStateFromFlags(e2[6], e2[10], e5[1], counter) != 0 ? msg::kLowBattery : 0;
}

CPumpCalibrationDlg::CPumpCalibrationDlg(CNUVOLEXView* view)
    : CInfusionModeDialog(kDialog141, view), CPumpDialogRunner(*this, view, kRetryNext)
{
    // The labels 1172 to 1177 take the setup band's pink and 1178 to 1179 the result band's
    // yellow.
    AddBand(70, 159, 230, kPink);
    AddBand(165, 204, 230, kYellow);
    SetLabelColour(1172, 1177, kPink);
    SetLabelColour(1178, 1179, kYellow);
}

const MessageMapBase* CPumpCalibrationDlg::GetMessageMap() const
{
    // Built once and chained to the base map; the cam combo and the actual-volume edit get change
    // and focus handlers.
    static const auto map = MessageMap<CPumpCalibrationDlg>(CInfusionModeDialog::GetMessageMap())
                                .Command(kPumpButton, &CPumpCalibrationDlg::OnPumpOnOff)
                                .Command(kStartButton, &CPumpCalibrationDlg::OnStart)
                                .Notify(CBN_SELCHANGE, kRotationCombo, &CPumpCalibrationDlg::OnCamRotationChange)
                                .Notify(EN_KILLFOCUS, kActualVolumeEdit, &CPumpCalibrationDlg::OnActualVolumeKillFocus)
                                .Timer(&CPumpCalibrationDlg::OnTimer);
    return &map;
}

void CPumpCalibrationDlg::DoDataExchange(CDataExchange* dx)
{
    CInfusionModeDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, kRotationCombo, m_nRotationIndex);
    DDX_Text(dx, kCurrentFactorEdit, m_strCurrentFactorText);
    DDX_Text(dx, kActualVolumeEdit, m_strActualVolumeText);
    DDX_Text(dx, kCalculatedEdit, m_strCalculatedText);
    DDX_Text(dx, kNewFactorEdit, m_strNewFactorText);
    DDX_Text(dx, kDurationEdit, m_strDurationText);
    DDX_Text(dx, kAnimalIdText, m_strAnimalId);
    DDX_Text(dx, kPumpIdText, m_strPumpIdText);
}

BOOL CPumpCalibrationDlg::OnInitDialog()
{
    SetTitleFont(m_fontTitle, kTitle);
    SetTitleFont(m_fontHeading, kHeading);
    LimitEdit(kActualVolumeEdit, kActualVolumeMaximum);
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    m_strAnimalId = animal >= 0 ? data->m_animals[animal].m_strAnimalId : CString();
    m_strPumpIdText = m_strPresetPumpId;
    const int code = animal >= 0 ? data->m_pumpSettings[animal].m_nValidationRotationCode : 0;
    // A negative stored code counts as 0 before it becomes a combo index.
    m_nRotationIndex = static_cast<int>(CSystemData::CodeToIndex1To19(static_cast<uint32_t>(std::max(code, 0))));
    m_strCurrentFactorText.Format("%d", animal >= 0 ? data->m_pumpSettings[animal].m_nCalibrationFactor : 0);
    m_strActualVolumeText = Thousandths(static_cast<uint32_t>(std::max(m_nActualVolume, 0)), "(ul)");
    const uint32_t rotations = CSystemData::LookupScale25To500(static_cast<uint32_t>(m_nRotationIndex));
    const uint64_t volume = CalculatedVolume(rotations, data->m_fundamentals.m_nCalibrationScale);
    const auto factor = NewFactor(static_cast<uint32_t>(std::max(m_nActualVolume, 0)), volume);
    // A missing factor, or one above INT32_MAX, shows as 0.
    m_nNewCalFactor = factor && *factor <= INT32_MAX ? static_cast<int>(*factor) : 0;
    m_strNewFactorText.Format("%d", m_nNewCalFactor);
    m_bPumpOn = 0;
    m_bInCheck = 0;
    ResetSequence();

    // The combo's items are added before the base OnInitDialog runs, and the duration and volume
    // are shown after it.
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kRotationCombo));
    combo->ResetContent();
    for (int i = 0; i < kRotationCount; ++i)
        combo->AddString(CSystemData::StepValueText(static_cast<uint32_t>(i)));
    const BOOL result = CInfusionModeDialog::OnInitDialog();
    ShowDurationAndVolume();
    return result;
}

void CPumpCalibrationDlg::ShowDurationAndVolume()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    const int speed = animal >= 0 ? data->m_pumpSettings[animal].m_nValidationDriveCode : 0;
    const uint32_t rotations = CSystemData::LookupScale25To500(static_cast<uint32_t>(m_nRotationIndex));
    const uint64_t seconds = DurationSeconds(data->m_fundamentals.m_nTimeBase, rotations, speed);
    // Whole minutes, rounded down: 600 s shows "10" and 59 s shows "0".
    m_strDurationText.Format("%llu", static_cast<unsigned long long>(seconds / 60));
    m_strCalculatedText = Thousandths(CalculatedVolume(rotations, data->m_fundamentals.m_nCalibrationScale));
    // Only these two edits are written, so text typed in the other fields is left alone.
    SetDlgItemText(kDurationEdit, m_strDurationText);
    SetDlgItemText(kCalculatedEdit, m_strCalculatedText);
}

void CPumpCalibrationDlg::OnCamRotationChange()
{
    // Reads the new combo index before the duration and volume are worked out again.
    UpdateData(TRUE);
    ShowDurationAndVolume();
}

std::optional<int> CPumpCalibrationDlg::ReadNewFactor()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    bool fits = false;
    const uint32_t actual = CSystemData::ParseScaledDecimalChecked(fits, m_strActualVolumeText, 3);
    const uint32_t rotations = CSystemData::LookupScale25To500(static_cast<uint32_t>(m_nRotationIndex));
    const auto factor = NewFactor(actual, CalculatedVolume(rotations, data->m_fundamentals.m_nCalibrationScale));
    const int64_t minimum = data->m_fundamentals.m_nLimitCalibration;
    // A volume that parses is kept even when the factor is then refused, clamped to INT32_MAX.
    if (fits) m_nActualVolume = static_cast<int>(std::min<uint32_t>(actual, INT32_MAX));
    // The factor must lie strictly above m_nLimitCalibration and below kMaxCalFactor; an unparsed
    // volume or a zero calculated volume also gives none.
    if (!fits || !factor || static_cast<int64_t>(*factor) <= minimum || *factor >= kMaxCalFactor) return std::nullopt;
    return static_cast<int>(*factor);
}

void CPumpCalibrationDlg::OnActualVolumeKillFocus()
{
    // m_bInCheck stops a second check while the error box holds the focus; no check runs either
    // when FocusStaysInDialog returns false for IDCANCEL.
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL})) return;
    UpdateData(TRUE);
    const std::optional<int> factor = ReadNewFactor();
    // The edit is rewritten from m_nActualVolume, so text that does not parse goes back to the
    // last volume that did.
    m_strActualVolumeText = Thousandths(static_cast<uint32_t>(std::max(m_nActualVolume, 0)), "(ul)");
    if (factor) {
        m_nNewCalFactor = *factor;
        m_strNewFactorText.Format("%d", *factor);
    } else {
        m_bInCheck = 1;
        AfxMessageBox(msg::kWrongParameter);
        m_bInCheck = 0;
    }
    UpdateData(FALSE);
}

void CPumpCalibrationDlg::OnOK()
{
    UpdateData(TRUE);
    const std::optional<int> factor = ReadNewFactor();
    if (!factor) {
        m_bInCheck = 1;
        AfxMessageBox(msg::kWrongParameter);
        m_bInCheck = 0;
        return;
    }
    // Kept before the question, so the factor stays set even when the user answers No.
    m_nNewCalFactor = *factor;
    // Answering No keeps the dialog open with nothing stored.
    if (AfxMessageBox(msg::kAskReplaceFactor, MB_YESNO) != IDYES) return;
    StoreRotationCode();
    CloseLink();
    KillSequenceTimers();
    CInfusionModeDialog::OnOK();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 1);
}

void CPumpCalibrationDlg::StoreRotationCode()
{
    // With no current animal nothing is stored.
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    if (animal < 0) return;
    // The flux calibration dialog reads this stored code to work out its drive length.
    data->m_pumpSettings[animal].m_nValidationRotationCode =
        static_cast<int32_t>(CSystemData::LookupCode1To19(static_cast<uint32_t>(m_nRotationIndex)));
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

void CPumpCalibrationDlg::OnCancel()
{
    CloseLink();
    KillSequenceTimers();
    // Cleared so that after Cancel m_nNewCalFactor holds 0.
    m_nNewCalFactor = 0;
    CInfusionModeDialog::OnCancel();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 2);
}

void CPumpCalibrationDlg::OnStart()
{
    // Stores the chosen rotation code without checking the actual volume, then closes with (141,
    // 3).
    UpdateData(TRUE);
    StoreRotationCode();
    CInfusionCalc().LoadAnimalToWorking();
    CloseLink();
    KillSequenceTimers();
    CInfusionModeDialog::OnOK();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 3);
}

// ---- the calibration drive ---------------------------------------------------------------------

void CPumpCalibrationDlg::OnPumpOnOff()
{
    // The user confirms first; a sequence that cannot start then ends the press silently.
    if (AfxMessageBox(m_bPumpOn ? msg::kAskDeactivatePump : msg::kAskActivatePump, MB_YESNO) != IDYES) return;
    if (!SequenceCanStart()) return;
    // Clears earlier replies so that DriveRefusal checks only this run's answers.
    m_e2 = {};
    m_e5 = {};
    PumpLinkState& link = m_linkState;
    PrepareSequence(link);
    link.m_nFrameFlag = 1;
    if (m_bPumpOn) {
        pumpsequence::SetCommands(link, kDriveOffList);
        link.m_nPreDriveVariant = 0;
        link.m_nStartMode = 0;
        m_nResponseTimeoutBase = 2;
    } else {
        pumpsequence::SetCommands(link, kDriveOnList);
        link.m_nPreDriveVariant = 2;
        link.m_nStartMode = 7;
        m_nResponseTimeoutBase = 7;
    }
    // Marked busy before the first send so the runner's ticks treat the sequence as under way.
    link.m_bCommandActive = 1;
    SendFirstCommand(kRetryFirst);
}

void CPumpCalibrationDlg::SequenceStarted(CPumpComm&, int)
{
    // All four buttons stay off until the sequence ends.
    EnableButtons(FALSE);
}

void CPumpCalibrationDlg::EnableButtons(BOOL enable)
{
    for (UINT id : kButtons)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

void CPumpCalibrationDlg::SetPumpButton(BOOL on)
{
    m_bPumpOn = on;
    SetDlgItemText(kPumpButton, on ? "Pump OFF" : "Pump ON");
}

void CPumpCalibrationDlg::OnTimer(UINT_PTR id)
{
    CNUVOLEXView* owner = LinkOwner();
    if (!owner) return;
    PumpLinkScope scope(*owner, m_linkState);
    // This dialog has no timer of its own; every id goes to the runner's SequenceTick.
    SequenceTick(scope.link, id);
}

void CPumpCalibrationDlg::ResponseTimeoutTick(CPumpComm& link)
{
    // Ends the sequence after a missing reply; the pump button's label stays as it was.
    link.Reset();
    StopSequenceTimers(link);
    LinkOwner()->ShowCommError(IPumpLinkOwner::kDeviceNotConnected);
    EnableButtons(TRUE);
}

void CPumpCalibrationDlg::CommandEnded(CPumpComm& link)
{
    const int index = link.m_nCommandIndex;
    const uint8_t answered = link.m_commandList[index];
    if (link.m_bReplyError) {
        StopSequenceTimers(link);
        LinkOwner()->ShowCommError(IPumpLinkOwner::kPumpNotSeated);
        AfxMessageBox(msg::kOperationFailed);
        // A failed kCalibrationDriveOff leaves the label "Pump OFF"; any other failure shows "Pump
        // ON".
        SetPumpButton(answered == Byte(PumpCode::kCalibrationDriveOff));
        link.Reset();
        EnableButtons(TRUE);
        return;
    }
    if (answered == Byte(PumpCode::kReadPumpId)) std::copy_n(link.m_rxBuffer.begin(), 12, m_e2.begin());
    if (answered == Byte(PumpCode::kReadProgramState)) std::copy_n(link.m_rxBuffer.begin(), 10, m_e5.begin());

    if (pumpsequence::HasNext(link)) {
        link.Reset();
        ++link.m_nCommandIndex;
        // Index 1 just answered, so both replies are in hand before kStop goes out.
        if (index == 1 && link.m_commandList[0] == Byte(PumpCode::kReadPumpId)) {
            if (const unsigned refusal = DriveRefusal(m_strPresetPumpId, m_e2, m_e5)) {
                StopSequenceTimers(link);
                link.Reset();
                AfxMessageBox(refusal);
                EnableButtons(TRUE);
                return;
            }
        }
        SendNextCommand(link);
        return;
    }

    // The last reply: the sequence is complete.
    StopSequenceTimers(link);
    link.Reset();
    // The drive is running: bit 1 is added to the animal's calibration flags and saved, and only
    // the pump button stays usable so the drive can be stopped.
    if (index > 0 && link.m_commandList[index - 1] == Byte(PumpCode::kSetUpRun)) {
        AfxMessageBox(msg::kOperationStarted);
        SetPumpButton(TRUE);
        SystemRecord data = dialogsupport::LoadSystemRecord(true);
        const int animal = infusion::CurrentAnimalIndex(*data);
        if (animal >= 0) {
            data->m_animals[animal].m_nCalibrationFlags |= 1;
            CNUVOLEXDoc().SaveProtocolFile(*data);
        }
        EnableButtons(FALSE);
        if (CWnd* button = GetDlgItem(kPumpButton)) button->EnableWindow(TRUE);
        return;
    }
    // A finished drive-off turns the label back to "Pump ON".
    if (answered == Byte(PumpCode::kCalibrationDriveOff)) {
        AfxMessageBox(msg::kOperationStopped);
        SetPumpButton(FALSE);
    }
    EnableButtons(TRUE);
}

void CPumpCalibrationDlg::RetryFailed(CPumpComm& link, int sent)
{
    // The runner's own failure handling runs first, then the buttons come back.
    CPumpSequenceRunner::RetryFailed(link, sent);
    EnableButtons(TRUE);
}
