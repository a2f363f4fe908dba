/*
 * Runs the pump's flux calibration drive, shows its progress and takes the volume the user
 * measured afterwards. OnInitDialog works out the drive's length from the current animal's stored
 * rotation and drive codes and starts the drive-on sequence at once. Each pump reply arrives in
 * CommandEnded, which keeps the pump-id and program-state replies, checks them with
 * CPumpCalibrationDlg::DriveRefusal before the drive is commanded, and, once the drive is running,
 * starts the half-second progress timer and marks the animal. OnTimer sends the progress timer to
 * ProgressTick and every other timer to the link ticks of the shared runner.
 */
#include "operations/FluxCalibrationDlg.h"

#include <algorithm>
#include <climits>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/PumpCalibrationDlg.h"
#include "platform/core/Messages.h"
#include "platform/gui/Controls.h"
#include "pump/InfusionFormulas.h"
#include "pump/PumpCommands.h"
#include "pump/PumpSequence.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kProgressBar = CFluxCalibrationDlg::kProgressBar;
constexpr UINT kMeasuredEdit = CFluxCalibrationDlg::kMeasuredEdit;
constexpr UINT kDriveButton = CFluxCalibrationDlg::kDriveButton;
// Character limit of the measured-volume edit.
constexpr int kMeasuredMaximum = 10;
constexpr COLORREF kReadOnlyText = RGB(128, 128, 128);
const char kNoVolumeText[] = "0.000(ul)";

// The progress timer fires every kProgressMs, so ProgressTick counts two ticks per calibration
// second.
constexpr UINT_PTR kProgressTimerId = CFluxCalibrationDlg::kProgressTimerId;
constexpr UINT kProgressMs = 500;
constexpr int kCalibrationRunning = 2; // the animal's calibration mark while the flux drive ran

// What timer 13 retries.
constexpr int kRetryFirst = 1;
constexpr int kRetryNext = 2;

// The order matters: CommandEnded checks the replies at indexes 0 and 1 before kStop is sent,
// SequenceStarted looks for kFluxCalibration at index 4, and completion is recognised by
// kFluxCalibration being the command before the last one.
constexpr PumpCode kDriveOnList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kStop,
                                     PumpCode::kBeginSetUp, PumpCode::kFluxCalibration,  PumpCode::kStart};
// CommandEnded recognises a finished drive-off by kFluxDriveOff being the last command answered.
constexpr PumpCode kDriveOffList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kFluxDriveOff};

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogTemplate kDialog140 = {
    CFluxCalibrationDlg::kTemplateId,
    "Calibration of Pump flux",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    220,
    132,
    {
        {ControlClass::Static, 0xFFFF, "Calibration of Pump flux is performed.", kLabel, 10, 8, 200, 8},
        {ControlClass::Progress, kProgressBar, "", WS_BORDER, 10, 22, 200, 12},
        {ControlClass::Static, 0xFFFF, "Pump calibration is complete.", kLabel, 10, 42, 200, 8},
        {ControlClass::Static, 0xFFFF, "Quantity is measured and value is input", kLabel, 10, 56, 200, 8},
        {ControlClass::Static, 0xFFFF, "Measurement value input", kLabel, 10, 76, 100, 8},
        {ControlClass::Edit, kMeasuredEdit, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 115, 74, 95, 12},
        {ControlClass::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 106, 60, 14},
        {ControlClass::Button, kDriveButton, "Retry", kButton, 80, 106, 60, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", kButton, 150, 106, 60, 14},
    }};

// Registers the template at static initialisation; the stored result is not read.
[[maybe_unused]] const bool kListed140 = pf::ListTemplate(kDialog140);

// Progress ranges and positions take an int, so larger values stop at INT_MAX; 3 000 000 000 gives
// 2 147 483 647.
int BarUnits(uint64_t value)
{
    return static_cast<int>(std::min<uint64_t>(value, INT_MAX));
}

} // namespace

// Clamps the code so that code x 25 + 25 cannot pass UINT32_MAX: the largest code kept is 171 798
// 690, giving 4 294 967 275 rotations, and a negative code counts as 0, giving 25 rotations.
uint64_t CFluxCalibrationDlg::CalibrationSeconds(int64_t timeBase, int64_t rotationCode, int64_t speedCode)
{
    constexpr int64_t kLargestCode = (UINT32_MAX - 25) / 25;
    const auto rotations = static_cast<uint32_t>(std::clamp<int64_t>(rotationCode, 0, kLargestCode) * 25 + 25);
    return CPumpCalibrationDlg::DurationSeconds(timeBase, rotations, speedCode);
}

// The runner gets this dialog, the owning view and the retry state used after the first command.
CFluxCalibrationDlg::CFluxCalibrationDlg(CNUVOLEXView* view)
    : CColouredDialog(kDialog140, view), CPumpDialogRunner(*this, view, kRetryNext)
{
}

// Built once and chained to the base map; the drive button serves both "Retry" and "Pump OFF", and
// OnRetry decides which.
const MessageMapBase* CFluxCalibrationDlg::GetMessageMap() const
{
    static const auto map = MessageMap<CFluxCalibrationDlg>(CColouredDialog::GetMessageMap())
                                .Command(kDriveButton, &CFluxCalibrationDlg::OnRetry)
                                .CtlColor(&CFluxCalibrationDlg::OnCtlColor)
                                .Destroy(&CFluxCalibrationDlg::OnDestroy)
                                .Timer(&CFluxCalibrationDlg::OnTimer);
    return &map;
}

BOOL CFluxCalibrationDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

void CFluxCalibrationDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kMeasuredEdit, m_strMeasuredText);
}

HBRUSH CFluxCalibrationDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CColouredDialog::OnCtlColor(dc, control, kind);
    // Read-only edits get grey text on the dialog's white background instead of the base colours.
    if (kind == CTLCOLOR_STATIC && dynamic_cast<CEdit*>(control) && (control->GetStyle() & ES_READONLY)) {
        dc->SetTextColor(kReadOnlyText);
        dc->SetBkColor(kDialogWhite);
        return SolidBrush(kDialogWhite);
    }
    return brush;
}

BOOL CFluxCalibrationDlg::OnInitDialog()
{
    // Null if the control is not a progress control; every later use checks for that.
    m_pProgressBar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kProgressBar));
    static_cast<CEdit*>(GetDlgItem(kMeasuredEdit))->LimitText(kMeasuredMaximum);
    {
        const auto data = dialogsupport::LoadSystemRecord(true);
        const int animal = infusion::CurrentAnimalIndex(*data);
        // With no current animal both codes are 0, so the drive counts as 25 rotations at speed
        // code 0.
        const int rotationCode = animal >= 0 ? data->m_pumpSettings[animal].m_nValidationRotationCode : 0;
        const int speed = animal >= 0 ? data->m_pumpSettings[animal].m_nValidationDriveCode : 0;
        m_nCalibrationSeconds = CalibrationSeconds(data->m_fundamentals.m_nTimeBase, rotationCode, speed);
    }
    m_nMeasuredVolume = 0;
    m_bDriveRunning = 0;
    m_nProgressTicks = 0;
    m_strMeasuredText = kNoVolumeText;
    ResetSequence();
    m_nProgressTimer = 0;
    const BOOL result = CColouredDialog::OnInitDialog();
    // The user pressed "Start" to come here: the drive starts at once.
    StartDrive(true);
    return result;
}

// ---- the buttons -------------------------------------------------------------------------------

void CFluxCalibrationDlg::OnRetry()
{
    // Each press toggles: a running drive gets the drive-off list and a stopped one the drive-on
    // list.
    if (!SequenceCanStart()) return;
    StartDrive(!m_bDriveRunning);
}

void CFluxCalibrationDlg::OnOK()
{
    UpdateData(TRUE);
    bool fits = false;
    // The text is read with three decimals into thousandths of a microlitre, the unit
    // m_nMeasuredVolume keeps.
    const uint32_t volume = CSystemData::ParseScaledDecimalChecked(fits, m_strMeasuredText, 3);
    // A value that does not parse or does not fit an int keeps the dialog open.
    if (!fits || volume > static_cast<uint32_t>(INT_MAX)) {
        AfxMessageBox(msg::kWrongParameter);
        return;
    }
    // The port and every timer are released before the window closes, then the owner gets (140,
    // 1).
    CloseLink();
    KillSequenceTimers();
    if (m_nProgressTimer) KillTimer(kProgressTimerId);
    m_nProgressTimer = 0;
    m_nMeasuredVolume = static_cast<int>(volume);
    CColouredDialog::OnOK();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 1);
}

void CFluxCalibrationDlg::OnCancel()
{
    // Same release as OK; m_nMeasuredVolume keeps its earlier value and the owner gets (140, 2).
    CloseLink();
    KillSequenceTimers();
    if (m_nProgressTimer) KillTimer(kProgressTimerId);
    m_nProgressTimer = 0;
    CColouredDialog::OnCancel();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 2);
}

void CFluxCalibrationDlg::OnDestroy()
{
    // A window closed in the middle of a sequence gives the port back.
    CloseLink();
    // The window's timers end with it; the ids are cleared so the next window created for this
    // object starts with none recorded.
    m_nPollTimer = m_nTimeoutTimer = m_nProgressTimer = m_nRetryTimer = 0;
    CColouredDialog::OnDestroy();
}

// ---- the drive ---------------------------------------------------------------------------------

void CFluxCalibrationDlg::StartDrive(bool on)
{
    // Clears earlier replies so that DriveRefusal checks only this run's answers.
    m_e2 = {};
    m_e5 = {};
    PumpLinkState& link = m_linkState;
    PrepareSequence(link);
    link.m_nFrameFlag = 1;
    if (on) {
        pumpsequence::SetCommands(link, kDriveOnList);
        link.m_nStartMode = 9;
        m_nResponseTimeoutBase = 7;
        // A new drive counts its progress from zero.
        m_nProgressTicks = 0;
        if (m_pProgressBar) m_pProgressBar->SetPos(0);
    } else {
        pumpsequence::SetCommands(link, kDriveOffList);
        link.m_nStartMode = 0;
        m_nResponseTimeoutBase = 2;
    }
    // Marked busy before the first send; OnTimer and ProgressTick read this flag to know a
    // sequence is under way.
    link.m_bCommandActive = 1;
    SendFirstCommand(kRetryFirst);
}

void CFluxCalibrationDlg::SequenceStarted(CPumpComm& link, int)
{
    // All three buttons stay off until the sequence ends, fails or times out.
    EnableButtons(FALSE, FALSE, FALSE);
    // Only the drive-on list holds kFluxCalibration at index 4, so the bar is set up only for a
    // drive-on.
    if (link.m_commandList[4] == Byte(PumpCode::kFluxCalibration)) ResetBar();
}

void CFluxCalibrationDlg::ResetBar()
{
    if (!m_pProgressBar) return;
    // The whole calibration time: a long drive (up to 216 000 s) does not
    // fit the 16 bits of a plain range.
    m_pProgressBar->SetRange32(0, BarUnits(m_nCalibrationSeconds));
    // ProgressTick moves the position in whole seconds (ticks / 2) against this range.
    m_pProgressBar->SetPos(0);
}

void CFluxCalibrationDlg::EnableButtons(BOOL drive, BOOL ok, BOOL cancel)
{
    if (CWnd* button = GetDlgItem(kDriveButton)) button->EnableWindow(drive);
    if (CWnd* button = GetDlgItem(IDOK)) button->EnableWindow(ok);
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->EnableWindow(cancel);
}

void CFluxCalibrationDlg::ShowDrive(BOOL running)
{
    // OnRetry reads this flag to choose between the drive-on and drive-off lists.
    m_bDriveRunning = running;
    SetDlgItemText(kDriveButton, running ? "Pump OFF" : "Retry");
}

// ---- the timers --------------------------------------------------------------------------------

void CFluxCalibrationDlg::OnTimer(UINT_PTR id)
{
    // The progress timer is handled without the link; the other timers need the owning view.
    if (id == kProgressTimerId) {
        ProgressTick();
        return;
    }
    CNUVOLEXView* owner = LinkOwner();
    if (!owner) return;
    PumpLinkScope scope(*owner, m_linkState);
    CPumpComm& link = scope.link;
    // EndOfTickCheck compares this with the state after the retry tick.
    const int busyAtStart = link.m_bCommandActive;
    if (id == kPollTimerId) {
        ReplyPollTick(link);
        // A link left idle ends the sequence's timers; the dialog stays usable.
        if (!link.m_bCommandActive && (m_nPollTimer || m_nTimeoutTimer)) {
            KillSequenceTimers();
            EnableButtons(TRUE, TRUE, TRUE);
        }
    } else if (m_nTimeoutTimer && id == m_nTimeoutTimer) {
        ResponseTimeoutTick(link);
    } else if (id == kRetryTimerId) {
        RetryTick(link);
        EndOfTickCheck(link, busyAtStart);
    }
}

void CFluxCalibrationDlg::ResponseTimeoutTick(CPumpComm& link)
{
    // Ends the sequence after a missing reply; the drive button's label stays as it was.
    link.Reset();
    StopSequenceTimers(link);
    LinkOwner()->ShowCommError(IPumpLinkOwner::kDeviceNotConnected);
    EnableButtons(TRUE, TRUE, TRUE);
}

void CFluxCalibrationDlg::CommandEnded(CPumpComm& link)
{
    const int index = link.m_nCommandIndex;
    // answered is the command whose reply just arrived; before is the one sent ahead of it, 0 for
    // the first.
    const uint8_t answered = link.m_commandList[index];
    const uint8_t before = index > 0 ? link.m_commandList[index - 1] : 0;
    if (link.m_bReplyError) {
        StopSequenceTimers(link);
        LinkOwner()->ShowCommError(IPumpLinkOwner::kPumpNotSeated);
        AfxMessageBox(msg::kOperationFailed);
        link.Reset();
        // A failure of kStart, the command after kFluxCalibration, leaves the drive stopped with
        // every button usable.
        if (before == Byte(PumpCode::kFluxCalibration)) {
            ShowDrive(FALSE);
            EnableButtons(TRUE, TRUE, TRUE);
        } else {
            ShowDrive(TRUE);
            EnableButtons(TRUE, FALSE, TRUE);
        }
        return;
    }
    // DriveRefusal reads bytes 6 to 10 of the pump-id reply and byte 1 of the program-state reply.
    if (answered == Byte(PumpCode::kReadPumpId)) std::copy_n(link.m_rxBuffer.begin(), 12, m_e2.begin());
    if (answered == Byte(PumpCode::kReadProgramState)) std::copy_n(link.m_rxBuffer.begin(), 10, m_e5.begin());

    if (pumpsequence::HasNext(link)) {
        link.Reset();
        ++link.m_nCommandIndex;
        // Index 1 just answered, so both replies are in hand before kStop goes out.
        if (index == 1 && link.m_commandList[0] == Byte(PumpCode::kReadPumpId)) {
            // Only the pump the calibration is for, and only a usable one.
            if (const unsigned refusal = CPumpCalibrationDlg::DriveRefusal(m_strPresetPumpId, m_e2, m_e5)) {
                StopSequenceTimers(link);
                link.Reset();
                // refusal is the message id of the reason; the sequence ends without a further
                // command.
                AfxMessageBox(refusal);
                EnableButtons(TRUE, TRUE, TRUE);
                return;
            }
        }
        SendNextCommand(link);
        return;
    }

    // The last reply: the sequence is complete.
    StopSequenceTimers(link);
    link.Reset();
    // The drive is running: progress restarts from zero, the timer is set only if it is not
    // already, and only "Pump OFF" stays usable.
    if (before == Byte(PumpCode::kFluxCalibration)) {
        AfxMessageBox(msg::kCalibrationStarted);
        ShowDrive(TRUE);
        m_nProgressTicks = 0;
        ResetBar();
        // SetTimer gives 0 on failure, which leaves m_nProgressTimer unset.
        if (!m_nProgressTimer) m_nProgressTimer = static_cast<UINT>(SetTimer(kProgressTimerId, kProgressMs));
        EnableButtons(TRUE, FALSE, FALSE);
        SystemRecord data = dialogsupport::LoadSystemRecord(true);
        const int animal = infusion::CurrentAnimalIndex(*data);
        if (animal >= 0) {
            // The animal's calibration mark is overwritten with kCalibrationRunning and the
            // protocol file saved.
            data->m_animals[animal].m_nCalibrationFlags = kCalibrationRunning;
            CNUVOLEXDoc().SaveProtocolFile(*data);
        }
        return;
    }
    if (answered == Byte(PumpCode::kFluxDriveOff)) {
        AfxMessageBox(msg::kOperationStopped);
        ShowDrive(FALSE);
        if (m_nProgressTimer) KillTimer(kProgressTimerId);
        m_nProgressTimer = 0;
    }
    EnableButtons(TRUE, TRUE, TRUE);
}

void CFluxCalibrationDlg::RetryFailed(CPumpComm& link, int sent)
{
    // The sequence's timers go first, then the runner's own failure handling runs.
    KillSequenceTimers();
    CPumpSequenceRunner::RetryFailed(link, sent);
    EnableButtons(TRUE, TRUE, TRUE);
}

void CFluxCalibrationDlg::ProgressTick()
{
    // Example: T = 120 s gives end = 240 ticks, that is 120 s at 500 ms, and the bar reaches
    // position 120.
    const uint64_t end = 2 * m_nCalibrationSeconds;
    if (m_nProgressTicks < end) {
        ++m_nProgressTicks;
        if (m_pProgressBar) m_pProgressBar->SetPos(BarUnits(m_nProgressTicks / 2));
    }
    // Once end is reached the timer stops and the drive is shown stopped, also when the tick came
    // in at end already.
    if (m_nProgressTicks < end) return;
    KillTimer(kProgressTimerId);
    m_nProgressTimer = 0;
    ShowDrive(FALSE);
    // A "Pump OFF" under way gives the buttons back when it ends.
    if (!m_linkState.m_bCommandActive) EnableButtons(TRUE, TRUE, TRUE);
}
