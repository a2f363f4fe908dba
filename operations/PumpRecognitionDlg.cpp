/*
 * Runs the Pump Recognition dialog: it shows the current animal's stored pump ID and factor, and
 * its buttons start one of three command sequences on the dialog's own link state. StartSequence
 * prepares the working record, clears the kept replies and sends the first command. OnTimer then
 * drives the runner, which calls back into SequenceStarted, CommandEnded, ResponseTimeoutTick or
 * RetryFailed. CommandEnded keeps each reply in m_e2, m_e5, m_e6 or m_e4 and, after the last one,
 * finishes Enter, checks a detected pump in CheckPumpState or records a finished re-use.
 * CheckPumpState may set m_bReusePending, and OnTimer starts the re-use sequence later.
 */
#include "operations/PumpRecognitionDlg.h"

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

constexpr UINT kTitle = 1209;
constexpr UINT kPumpIdLabel = 1162;
constexpr UINT kPumpIdEdit = CPumpRecognitionDlg::kPumpIdEdit;
constexpr UINT kCalFactorEdit = CPumpRecognitionDlg::kCalFactorEdit;
constexpr UINT kDetectButton = CPumpRecognitionDlg::kDetectButton;
constexpr UINT kCalibrationButton = CPumpRecognitionDlg::kCalibrationButton;
// The buttons EnableButtons greys out while a sequence runs and restores when it ends or fails.
constexpr UINT kButtons[] = {kDetectButton, kCalibrationButton, IDOK, IDCANCEL};
// Edit limits: 9 characters for the pump ID, the same length CheckPumpState demands of a
// normalised serial before storing it, and 4 for the factor.
constexpr int kPumpIdMaximum = 9;
constexpr int kCalFactorMaximum = 4;
// Inclusive upper bound of an accepted factor; the lower bound is the study's m_nLimitCalibration.
constexpr int kMaxCalFactor = 1500;
constexpr COLORREF kRed = RGB(255, 0, 0);
// Shown instead of an ID when no animal is current or the pump's ID is invalid; OnOK treats this
// exact text as no pump.
const char kNoPumpText[] = "#######";

constexpr int kFactorBlockSelector = 308; // the block that holds the stored factor

// What timer 13 retries.
constexpr int kRetryEnter = 1;
constexpr int kRetryDetect = 2;
constexpr int kRetryNext = 3;
constexpr int kRetryReuse = 4;

// Progress window texts.
constexpr int kDownloadMode = 0;
constexpr int kUploadMode = 1;

// Detect's replies land in m_e2, m_e5, m_e6 and m_e4 in this order; the block read is the one
// kFactorBlockSelector chooses.
constexpr PumpCode kDetectList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadRunState,
                                    PumpCode::kReadBlock};
// The ID is read first so CommandEnded can refuse to write into a different pump.
constexpr PumpCode kEnterList[] = {PumpCode::kReadPumpId, PumpCode::kWriteIdentity};
// The re-use list ends with kStart, whose reply CommandEnded treats as the end of a re-use.
constexpr PumpCode kReuseList[] = {PumpCode::kWriteIdentity, PumpCode::kBeginSetUp, PumpCode::kReuseCheckRun,
                                   PumpCode::kStart};

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kReadOnlyEdit = ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogTemplate kDialog142 = {
    CPumpRecognitionDlg::kTemplateId,
    "Pump Recognition",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    200,
    112,
    {
        {ControlClass::Static, kTitle, "Pump Recognition", SS_CENTER, 7, 7, 186, 18},
        {ControlClass::Static, 0xFFFF, "Please set pump on communication device.", kLabel, 7, 30, 186, 8},
        {ControlClass::Static, kPumpIdLabel, "Pump ID (SER No.)", kLabel, 7, 48, 90, 8},
        {ControlClass::Edit, kPumpIdEdit, "", kReadOnlyEdit, 110, 45, 83, 14},
        {ControlClass::Static, 0xFFFF, "Default Cal. Factor", kLabel, 7, 66, 90, 8},
        {ControlClass::Edit, kCalFactorEdit, "", kReadOnlyEdit, 110, 63, 83, 14},
        {ControlClass::Button, kDetectButton, "Detect", kButton, 7, 88, 42, 14},
        {ControlClass::Button, kCalibrationButton, "Calibration", kButton, 53, 88, 46, 14},
        {ControlClass::Button, IDOK, "Enter", BS_DEFPUSHBUTTON | WS_TABSTOP, 103, 88, 42, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", kButton, 151, 88, 42, 14},
    }};

// Hands the template to pf::ListTemplate during static initialisation; the bool only forces that
// call.
[[maybe_unused]] const bool kListed142 = pf::ListTemplate(kDialog142);

} // namespace

// The runner starts in kRetryNext; the progress window is built here with this dialog as its CWnd
// but only opened by OpenProgressWindow.
CPumpRecognitionDlg::CPumpRecognitionDlg(CNUVOLEXView* view)
    : CInfusionModeDialog(kDialog142, view), CPumpDialogRunner(*this, view, kRetryNext),
      m_pProgress(std::make_unique<CTransferProgressDlg>(static_cast<CWnd*>(this)))
{
    SetLabelTextColour(kPumpIdLabel, kRed);
}

const MessageMapBase* CPumpRecognitionDlg::GetMessageMap() const
{
    static const auto map = MessageMap<CPumpRecognitionDlg>(CInfusionModeDialog::GetMessageMap())
                                .Command(kDetectButton, &CPumpRecognitionDlg::OnDetect)
                                .Command(kCalibrationButton, &CPumpRecognitionDlg::OnCalibration)
                                .Notify(EN_KILLFOCUS, kPumpIdEdit, &CPumpRecognitionDlg::OnKillfocusPumpId)
                                .Notify(EN_KILLFOCUS, kCalFactorEdit, &CPumpRecognitionDlg::OnKillfocusCalFactor)
                                .Timer(&CPumpRecognitionDlg::OnTimer);
    return &map;
}

void CPumpRecognitionDlg::DoDataExchange(CDataExchange* dx)
{
    CInfusionModeDialog::DoDataExchange(dx);
    DDX_Text(dx, kPumpIdEdit, m_strPumpIdText);
    DDX_Text(dx, kCalFactorEdit, m_strCalFactorText);
}

BOOL CPumpRecognitionDlg::OnInitDialog()
{
    SetTitleFont(m_fontTitle, kTitle);
    LimitEdit(kPumpIdEdit, kPumpIdMaximum);
    LimitEdit(kCalFactorEdit, kCalFactorMaximum);
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int animal = infusion::CurrentAnimalIndex(*data);
    m_strPumpIdText =
        animal >= 0 ? CSystemData::FormatPumpSerial(data->m_pumpSettings[animal].m_nPumpId) : CString(kNoPumpText);
    m_strCalFactorText.Format("%d", animal >= 0 ? data->m_pumpSettings[animal].m_nCalibrationFactor : 0);
    // The flags and the sequence are cleared because the object outlives its window, so a previous
    // window may have left a re-use pending or a sequence half done.
    m_bReusePending = 0;
    m_bInCheck = 0;
    ResetSequence();
    CInfusionModeDialog::OnInitDialog();
    // The fields are read-only: the dialog starts on "Detect".
    GotoDlgCtrl(GetDlgItem(kDetectButton));
    // FALSE because focus was set explicitly; TRUE would let the framework move it to the first
    // tab stop.
    return FALSE;
}

void CPumpRecognitionDlg::RefreshFields()
{
    m_strPumpIdText = m_strPresetPumpId;
    m_strCalFactorText = m_strPresetCalFactor;
    // Without a window only the strings change, since UpdateData needs the controls.
    if (GetSafeHwnd()) UpdateData(FALSE);
}

bool CPumpRecognitionDlg::IsHeldByOtherAnimal(uint32_t id) const
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int current = infusion::CurrentAnimalIndex(*data);
    // Both counts are clamped to the array sizes so a damaged header cannot index past
    // m_pumpSettings.
    const int groups = std::clamp<int>(data->m_header.m_nGroupCount, 0, CSystemData::kGroups);
    const int animals = std::clamp<int>(data->m_header.m_nAnimalsPerGroup, 0, CSystemData::kAnimalsPerGroup);
    for (int g = 0; g < groups; ++g) {
        for (int a = 0; a < animals; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            // The current animal is skipped, so re-entering its own pump passes; if k 3 is current
            // and k 7 also holds the ID, the answer is true.
            if (k != current && data->m_pumpSettings[k].m_nPumpId == id) return true;
        }
    }
    return false;
}

// ---- the buttons -------------------------------------------------------------------------------

void CPumpRecognitionDlg::OnDetect()
{
    StartSequence(Sequence::kDetect);
}

void CPumpRecognitionDlg::OnOK()
{
    UpdateData(TRUE);
    const uint32_t id = CSystemData::ParsePumpSerial(m_strPumpIdText);
    // An ID of 0 skips the duplicate check.
    if (id != 0 && IsHeldByOtherAnimal(id)) {
        // m_bInCheck keeps the kill-focus handlers, which the message box and FocusControl can
        // trigger, from showing a second message.
        m_bInCheck = 1;
        AfxMessageBox(msg::kSamePumpId);
        FocusControl(kPumpIdEdit);
        m_bInCheck = 0;
        return;
    }
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int minimum = data->m_fundamentals.m_nLimitCalibration;
    const uint32_t factor = CSystemData::ParseScaledDecimal(m_strCalFactorText, 0);
    // The minimum is clamped at 0 before the unsigned comparison so a negative limit cannot wrap;
    // with minimum 900, 850 and 1501 are refused while 900 and 1500 pass.
    if (factor < static_cast<uint32_t>(std::max(minimum, 0)) || factor > kMaxCalFactor) {
        m_bInCheck = 1;
        AfxMessageBox(msg::kCalFactorInvalid);
        FocusControl(kCalFactorEdit);
        m_bInCheck = 0;
        return;
    }
    const bool inRange = m_strPumpIdText != kNoPumpText && CSystemData::IsValidPumpId(id);
    const int animal = infusion::CurrentAnimalIndex(*data);
    if (animal >= 0) {
        data->m_pumpSettings[animal].m_nPumpId = id;
        data->m_pumpSettings[animal].m_nCalibrationFactor = static_cast<int32_t>(factor);
        int32_t& state = data->m_animals[animal].m_nSetupState;
        // A valid pump adds bit 0x02 to the set-up state; otherwise any non-zero state collapses
        // to 1 (0x06 becomes 1) and 0 stays 0.
        if (inRange)
            state |= 0x02;
        else
            state = state != 0 ? 1 : 0;
        CNUVOLEXDoc().SaveProtocolFile(*data);
    }
    // The record is released here, before StartSequence loads it again.
    data.reset();
    // During Enter, CommandEnded compares the ID read from the pump against this preset.
    m_strPresetPumpId = m_strPumpIdText;

    // Nothing is written into the pump when the ID is not in range, when the factor came from the
    // pump, or when the user declines; the dialog then closes at once. Otherwise FinishEnter
    // follows the kWriteIdentity reply.
    if (!inRange || m_bFactorInPump || AfxMessageBox(msg::kAskNewFactorDownload, MB_YESNO) != IDYES) {
        FinishEnter();
        return;
    }
    StartSequence(Sequence::kEnter);
}

// Shared end of Enter, reached from OnOK directly or from CommandEnded after the pump write;
// reports (142, 1).
void CPumpRecognitionDlg::FinishEnter()
{
    CloseLink();
    KillSequenceTimers();
    CInfusionModeDialog::OnOK();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 1);
}

void CPumpRecognitionDlg::OnCancel()
{
    // Nothing changes unless the user confirms leaving without an update.
    if (AfxMessageBox(msg::kAskLeaveNotUpdated, MB_YESNO) != IDYES) return;
    CloseLink();
    KillSequenceTimers();
    CloseProgressWindow();
    CInfusionModeDialog::OnCancel();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 2);
}

void CPumpRecognitionDlg::OnCalibration()
{
    if (AfxMessageBox(msg::kAskCalibrationWindow, MB_YESNO) != IDYES) return;
    // The typed texts are kept in the members before the window closes through the Cancel path;
    // the view receives code 4, not 2.
    UpdateData(TRUE);
    CloseLink();
    KillSequenceTimers();
    CloseProgressWindow();
    CInfusionModeDialog::OnCancel();
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 4);
}

void CPumpRecognitionDlg::OnKillfocusPumpId()
{
    // The check is skipped while a message is already up and when FocusStaysInDialog, given Cancel
    // and Detect, returns false; m_bInCheck is held across both message boxes.
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL, kDetectButton})) return;
    UpdateData(TRUE);
    const uint32_t id = CSystemData::ParsePumpSerial(m_strPumpIdText);
    m_bInCheck = 1;
    if (!CSystemData::IsValidPumpId(id))
        AfxMessageBox(msg::kPumpIdInvalid);
    else if (IsHeldByOtherAnimal(id))
        AfxMessageBox(msg::kSamePumpId);
    m_bInCheck = 0;
}

void CPumpRecognitionDlg::OnKillfocusCalFactor()
{
    // Same range test as OnOK, but focus is left where the user moved it.
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL, kDetectButton})) return;
    UpdateData(TRUE);
    const int minimum = dialogsupport::LoadSystemRecord()->m_fundamentals.m_nLimitCalibration;
    const uint32_t factor = CSystemData::ParseScaledDecimal(m_strCalFactorText, 0);
    if (factor < static_cast<uint32_t>(std::max(minimum, 0)) || factor > kMaxCalFactor) {
        m_bInCheck = 1;
        AfxMessageBox(msg::kCalFactorInvalid);
        m_bInCheck = 0;
    }
}

// ---- the sequences ---------------------------------------------------------------------------------

void CPumpRecognitionDlg::StartSequence(Sequence sequence)
{
    // When SequenceCanStart refuses, nothing is changed.
    if (!SequenceCanStart()) return;
    {
        CWaitCursor wait;
        // Detect stores kFactorBlockSelector as the working read address for its kReadBlock
        // command; Enter and re-use copy the current animal into the working record instead.
        if (sequence == Sequence::kDetect) {
            SystemRecord data = dialogsupport::LoadSystemRecord(true);
            data->m_working.m_nReadAddress = kFactorBlockSelector;
            CNUVOLEXDoc().SaveProtocolFile(*data);
        } else {
            CInfusionCalc().LoadAnimalToWorking();
        }
    }
    // Replies of an earlier sequence are cleared so CheckPumpState and the ID check never read
    // stale bytes.
    m_e2 = {};
    m_e5 = {};
    m_e6 = {};
    m_e4 = {};
    PumpLinkState& link = m_linkState;
    PrepareSequence(link);
    // The retry state tells timer 13 what to resend, and SequenceStarted picks the upload texts
    // only for kRetryDetect.
    int retryState = kRetryDetect;
    switch (sequence) {
    case Sequence::kDetect:
        pumpsequence::SetCommands(link, kDetectList);
        // OpenProgressWindow also passes m_nResponseTimeoutBase to the progress window as its
        // units.
        m_nResponseTimeoutBase = 7;
        break;
    case Sequence::kEnter:
        pumpsequence::SetCommands(link, kEnterList);
        link.m_nFrameFlag = 1;
        m_nResponseTimeoutBase = 3;
        retryState = kRetryEnter;
        break;
    case Sequence::kReuse:
        pumpsequence::SetCommands(link, kReuseList);
        link.m_nFrameFlag = 1;
        link.m_nPreDriveVariant = 3;
        link.m_nStartMode = 7;
        m_nResponseTimeoutBase = 8;
        retryState = kRetryReuse;
        break;
    }
    // Marked active before the first send; OnTimer waits on this flag before starting a pending
    // re-use.
    link.m_bCommandActive = 1;
    SendFirstCommand(retryState);
}

void CPumpRecognitionDlg::StartReuse()
{
    // Cleared first so OnTimer cannot start the re-use twice.
    m_bReusePending = 0;
    StartSequence(Sequence::kReuse);
}

void CPumpRecognitionDlg::SequenceStarted(CPumpComm&, int retryState)
{
    OpenProgressWindow(retryState == kRetryDetect ? kUploadMode : kDownloadMode);
    EnableButtons(FALSE);
}

void CPumpRecognitionDlg::EnableButtons(BOOL enable)
{
    for (UINT id : kButtons)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

void CPumpRecognitionDlg::OpenProgressWindow(int mode)
{
    CTransferProgressDlg* dlg = m_pProgress.get();
    // Already open: mode and units stay as they are.
    if (dlg->GetSafeHwnd()) return;
    dlg->Create();
    // Mode and units are set between Create and Start.
    dlg->m_nMode = mode;
    dlg->m_nUnits = m_nResponseTimeoutBase;
    dlg->Start();
}

void CPumpRecognitionDlg::CloseProgressWindow()
{
    CloseTransferProgress(m_pProgress.get());
}

// ---- the timers ------------------------------------------------------------------------------------

void CPumpRecognitionDlg::OnTimer(UINT_PTR id)
{
    CNUVOLEXView* owner = LinkOwner();
    // Without a link owner the tick is dropped.
    if (!owner) return;
    {
        PumpLinkScope scope(*owner, m_linkState);
        SequenceTick(scope.link, id);
    }
    // "Enter" may have ended the dialog.
    if (!GetSafeHwnd()) return;
    // A re-use queued by CheckPumpState starts here, on a tick once the finished sequence has no
    // active command.
    if (m_bReusePending && !m_linkState.m_bCommandActive) StartReuse();
}

void CPumpRecognitionDlg::CommandEnded(CPumpComm& link)
{
    // The code of the command this reply answers.
    const uint8_t answered = link.m_commandList[link.m_nCommandIndex];
    // A reply error ends the whole sequence with the pump-not-seated message; no reply is kept.
    if (link.m_bReplyError) {
        StopSequenceTimers(link);
        CloseProgressWindow();
        LinkOwner()->ShowCommError(IPumpLinkOwner::kPumpNotSeated);
        link.Reset();
        EnableButtons(TRUE);
        return;
    }

    // Copies the first `length` bytes of the reply, 12 for E2 and 10 for the others; the rest
    // stays zero from StartSequence.
    auto keep = [&](std::array<uint8_t, kLinkBufferSize>& block, int length) {
        std::copy_n(link.m_rxBuffer.begin(), length, block.begin());
    };
    switch (static_cast<PumpCode>(answered)) {
    case PumpCode::kReadPumpId:
        keep(m_e2, 12);
        break;
    case PumpCode::kReadProgramState:
        keep(m_e5, 10);
        break;
    case PumpCode::kReadRunState:
        keep(m_e6, 10);
        break;
    case PumpCode::kReadBlock:
        keep(m_e4, 10);
        break;
    default:
        break;
    }

    if (pumpsequence::HasNext(link)) {
        link.Reset();
        ++link.m_nCommandIndex;
        // "Enter" writes only into the pump it recognised.
        if (link.m_commandList[link.m_nCommandIndex] == Byte(PumpCode::kWriteIdentity) &&
            answered == Byte(PumpCode::kReadPumpId) &&
            ReplyPumpId(m_e2) != CSystemData::ParsePumpSerial(m_strPresetPumpId)) {
            // Only the Enter list has kReadPumpId followed by kWriteIdentity; a different ID stops
            // it before anything is written.
            StopSequenceTimers(link);
            link.Reset();
            CloseProgressWindow();
            AfxMessageBox(msg::kPumpIdMismatch);
            EnableButtons(TRUE);
            return;
        }
        SendNextCommand(link);
        return;
    }

    // The last reply: the sequence is complete.
    StopSequenceTimers(link);
    link.Reset();
    EnableButtons(TRUE);
    CloseProgressWindow();
    switch (static_cast<PumpCode>(answered)) {
    case PumpCode::kWriteIdentity:
        // The link's state goes back into the dialog's own copy before FinishEnter closes the
        // link.
        m_linkState = link.State();
        FinishEnter();
        break;
    case PumpCode::kReadBlock:
        // kReadBlock ends Detect.
        CheckPumpState();
        break;
    // kStart ends re-use: the animal's calibration flags are cleared and the view's probe hold
    // starts at zero ticks; CheckPumpState reads that hold to pick its status-2 message.
    case PumpCode::kStart: {
        SystemRecord data = dialogsupport::LoadSystemRecord(true);
        const int animal = infusion::CurrentAnimalIndex(*data);
        if (animal >= 0) {
            data->m_animals[animal].m_nCalibrationFlags = 0;
            CNUVOLEXDoc().SaveProtocolFile(*data);
        }
        if (CNUVOLEXView* owner = LinkOwner()) {
            owner->m_bProbeHold = 1;
            owner->m_nProbeHoldTicks = 0;
        }
        break;
    }
    default:
        break;
    }
}

void CPumpRecognitionDlg::CheckPumpState()
{
    const int status = CSystemData::PumpStatusFromFlags(m_e2[6], m_e2[10], m_e5[1], m_e6[1]);
    // Status 2 refuses the pump outright; status 1 needs consent to overwrite.
    if (status == 2) {
        const CNUVOLEXView* owner = LinkOwner();
        AfxMessageBox(owner && owner->m_bProbeHold ? msg::kPumpSetForReuse : msg::kAlreadyDownloaded);
        return;
    }
    if (status == 1 && AfxMessageBox(msg::kAskOverwritePump, MB_YESNO) != IDYES) return;

    uint32_t id = ReplyPumpId(m_e2);
    m_strPumpIdText = CSystemData::IsValidPumpId(id) ? CSystemData::FormatPumpSerial(id) : CString(kNoPumpText);
    // Bytes 6 and 7 of the block reply, low byte first: 0xDC, 0x03 gives 988.
    const int factor = m_e4[6] | m_e4[7] << 8;
    m_strCalFactorText.Format("%d", factor);
    UpdateData(FALSE);
    // Marks the factor as the pump's own, so Enter won't offer to write it back.
    m_bFactorInPump = 1;

    const bool counter = (m_e2[7] | m_e2[8] | m_e2[9]) != 0;
    const int state = CSystemData::PumpStateFromFlags(m_e2[6], m_e2[10], m_e5[1], counter);
    // State 1 only warns about the battery; state 2 offers re-use, which stores the new ID and
    // factor and queues the re-use only when the normalised serial formats to all 9 characters and
    // an animal is current.
    if (state == 1) {
        AfxMessageBox(msg::kLowBattery);
    } else if (state == 2 && AfxMessageBox(msg::kAskReusePump, MB_YESNO) == IDYES) {
        id = CSystemData::NormalizePumpSerial(id);
        m_strPumpIdText = CSystemData::FormatPumpSerial(id);
        UpdateData(FALSE);
        if (m_strPumpIdText.GetLength() == kPumpIdMaximum) {
            SystemRecord data = dialogsupport::LoadSystemRecord(true);
            const int animal = infusion::CurrentAnimalIndex(*data);
            if (animal >= 0) {
                data->m_pumpSettings[animal].m_nPumpId = id;
                data->m_pumpSettings[animal].m_nCalibrationFactor = factor;
                CNUVOLEXDoc().SaveProtocolFile(*data);
                m_bReusePending = 1;
            }
        }
    }
}

// A time-out ends the sequence with the buttons usable again.
void CPumpRecognitionDlg::ResponseTimeoutTick(CPumpComm& link)
{
    link.Reset();
    StopSequenceTimers(link);
    CloseProgressWindow();
    AfxMessageBox(msg::kCommTimeOut);
    EnableButtons(TRUE);
}

void CPumpRecognitionDlg::RetryFailed(CPumpComm& link, int sent)
{
    // The runner's own handling first, then the buttons come back.
    CPumpSequenceRunner::RetryFailed(link, sent);
    EnableButtons(TRUE);
}
