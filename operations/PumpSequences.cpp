// The three pump sequences of the main view: "Program Pump" (page 4) writes
// the current animal's protocol into its pump, "Upload" (pages 5 and 6)
// stops a pump and records why it stopped and how long it ran, "Activate"
// (pages 5 and 6) starts an armed pump.
//
// A button checks, prepares the data, puts its command list into the view's
// link state and sends the first command. From then on the timers drive it:
// timer 1 polls each reply every 100 ms and sends the next command, the
// response time-out ends a sequence that has not finished 28 s after its
// first command, and timer 13 retries a send that the USB status probe held
// off. Every end (completion, refusal, error, time-out) leaves the link
// idle with the port closed, the progress window gone and the page's
// buttons enabled again.
#include <algorithm>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/DownloadPlan.h"
#include "operations/TransferProgressDlg.h"
#include "platform/core/Clock.h"
#include "pump/InfusionCalc.h"
#include "pump/PumpCommands.h"
#include "pump/PumpSequence.h"
#include "resources/MessageIds.h"

namespace {

constexpr int kReadSelector = 78; // 'N': the block the 0xE4 read returns

// Progress window texts.
constexpr int kDownloadMode = 0;
constexpr int kUploadMode = 1;

constexpr int kReadSequenceUnits = 5;

constexpr UINT kPage4Buttons[] = {2320, 2321, 2322, 2422, 2323};
constexpr UINT kPage5Buttons[] = {2424, 2425, 2421, 2423, 2420, 2422, 2431, 2541};
constexpr UINT kPage6Buttons[] = {2424, 2425, 2421, 2423, 2432, 2434, 2431, 2541};

constexpr PumpCode kUploadList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadBlock,
                                    PumpCode::kStopForUpload};
constexpr PumpCode kActivateList[] = {PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadRunState,
                                      PumpCode::kActivate};

// The three lists differ at their fourth command.
bool IsDownloadList(const PumpLinkState& link)
{
    return link.m_commandList[3] == Byte(PumpCode::kStop);
}
bool IsUploadList(const PumpLinkState& link)
{
    return link.m_commandList[3] == Byte(PumpCode::kStopForUpload);
}
bool IsActivateList(const PumpLinkState& link)
{
    return link.m_commandList[3] == Byte(PumpCode::kActivate);
}

// A reply code by which the pump refuses a command or reports its state.
bool IsPumpStateCode(uint8_t code)
{
    return (code & 0xF0) == 0x30;
}

bool Has(uint8_t value, uint8_t bits)
{
    return (value & bits) == bits;
}

// The view's copy of the current animal's protocol in the working record,
// with the read selector 'N', saved.
void LoadCurrentAnimalForReading()
{
    CInfusionCalc().LoadAnimalToWorking();
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    data->m_working.m_nReadAddress = kReadSelector;
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

} // namespace

// ---- the buttons -------------------------------------------------------------------------------

int CNUVOLEXView::CheckPumpLinkReady()
{
    if (!SequenceCanStart()) return 0;
    m_bModified = 1;
    return 1;
}

void CNUVOLEXView::OnDownload()
{
    if (!CheckPumpLinkReady()) return;

    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int group = data->m_header.HeldCurrentGroup();
    const int k = data->HeldCurrentAnimalIndex();
    const bool recoveryGroup = data->m_groups[group].m_nInfusionMode == 1;
    const bool marked = data->m_animals[k].m_nCalibrationFlags != 0;

    CInfusionCalc calc;
    const int start = calc.CheckStartTime(*data);
    if (start == 1) {
        if (recoveryGroup) {
            AfxMessageBox(msg::kRcvStartNotSet);
            return;
        }
        if (marked) {
            AfxMessageBox(msg::kAdministrationStartNotSet);
            return;
        }
        if (AfxMessageBox(msg::kAskNoStartDownload, MB_YESNO) != IDYES) return;
    } else if (start == 2) {
        AfxMessageBox(recoveryGroup ? msg::kRcvStartPassed : msg::kDownloadTooLate);
        return;
    }

    const DownloadPlan plan = downloadplan::Plan(data->m_pumpSettings[k], marked);
    if (!plan.valid) return;
    // The frames carry the times in 24-bit fields: what does not fit is
    // refused here, before the pump is touched.
    switch (downloadplan::CheckFields(*data, plan, clock_seam::Now())) {
    case downloadplan::FieldFit::kStartTooFar:
        AfxMessageBox(msg::kStartTooFar);
        return;
    case downloadplan::FieldFit::kRecoveryTooLong:
        AfxMessageBox(msg::kRecoveryTooLong);
        return;
    case downloadplan::FieldFit::kFits:
        break;
    }

    if (marked) {
        if (AfxMessageBox(msg::kAskSure, MB_YESNO) != IDYES) return;
    } else if (start != 1) {
        const CString text = "Activate pump within required timeframe.  " + calc.FormatActivationFrom(*data) + " ~ " +
                             calc.FormatActivationTo(*data);
        if (AfxMessageBox(text, MB_YESNO) != IDYES) return;
    }
    data.reset();

    {
        CWaitCursor wait;
        LoadCurrentAnimalForReading();
    }
    m_replyBlocks = PumpReplyBlocks{};
    PrepareSequence(m_linkState);
    pumpsequence::SetCommands(m_linkState, plan.commands);
    m_linkState.m_nFrameFlag = marked ? 1 : 0;
    m_linkState.m_nLeadInSeconds = plan.leadIn;
    m_linkState.m_nStartMode = plan.startMode;
    m_nResponseTimeoutBase = plan.units;
    m_linkState.m_bCommandActive = 1;
    SendFirstCommand(kRetryDownload);
}

void CNUVOLEXView::OnUpload()
{
    if (AfxMessageBox(msg::kAskUpload, MB_YESNO) != IDYES) return;
    if (!CheckPumpLinkReady()) return;
    {
        CWaitCursor wait;
        LoadCurrentAnimalForReading();
    }
    m_replyBlocks = PumpReplyBlocks{};
    PrepareSequence(m_linkState);
    pumpsequence::SetCommands(m_linkState, kUploadList);
    m_nResponseTimeoutBase = kReadSequenceUnits;
    m_linkState.m_bCommandActive = 1;
    SendFirstCommand(kRetryUpload);
}

void CNUVOLEXView::OnActivatePump()
{
    if (AfxMessageBox(msg::kAskActivate, MB_YESNO) != IDYES) return;
    if (!CheckPumpLinkReady()) return;
    {
        CWaitCursor wait;
        LoadCurrentAnimalForReading();
    }
    m_replyBlocks = PumpReplyBlocks{};
    PrepareSequence(m_linkState);
    pumpsequence::SetCommands(m_linkState, kActivateList);
    m_nResponseTimeoutBase = kReadSequenceUnits;
    m_linkState.m_bCommandActive = 1;
    SendFirstCommand(kRetryActivate);
}

void CNUVOLEXView::SequenceStarted(CPumpComm&, int retryState)
{
    OpenProgressWindow(retryState == kRetryDownload ? kDownloadMode : kUploadMode);
    EnableSequenceButtons(FALSE);
}

// ---- buttons and the progress window -------------------------------------------------------------------

void CNUVOLEXView::EnableSequenceButtons(BOOL enable)
{
    auto apply = [&](const auto& ids) {
        for (UINT id : ids) {
            if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
        }
    };
    switch (m_nCurrentPage) {
    case 4:
        apply(kPage4Buttons);
        break;
    case 5:
        apply(kPage5Buttons);
        break;
    case 6:
        apply(kPage6Buttons);
        break;
    default:
        break;
    }
}

void CNUVOLEXView::OpenProgressWindow(int mode)
{
    CTransferProgressDlg* dlg = m_pTransferProgressDlg;
    if (!dlg) return;
    if (!dlg->GetSafeHwnd()) dlg->Create();
    dlg->m_nMode = mode;
    dlg->m_nUnits = m_nResponseTimeoutBase;
    dlg->Start();
}

void CNUVOLEXView::CloseProgressWindow()
{
    CloseTransferProgress(m_pTransferProgressDlg);
}

// ---- timer 1: a command ended --------------------------------------------------------------------------

void CNUVOLEXView::CommandEnded(CPumpComm& link)
{
    const int index = link.m_nCommandIndex;
    const uint8_t answered = link.m_commandList[index];
    // The pump may answer the upload's closing stop with its state.
    if (index == 3 && link.m_commandList[2] == Byte(PumpCode::kReadBlock) && IsPumpStateCode(link.m_rxBuffer[0]))
        link.m_bReplyError = 0;

    if (link.m_bReplyError) {
        StopSequenceTimers(link);
        CloseProgressWindow();
        if (IsActivateList(link) && IsPumpStateCode(link.m_rxBuffer[0])) {
            const PumpReplyBlocks& r = m_replyBlocks;
            const bool running = Has(r.m_e6[1], 0x04) || (Has(r.m_e2[6], 0x21) && !Has(r.m_e5[1], 0x20));
            AfxMessageBox(running ? msg::kPumpAlreadyRunning : msg::kPumpNotActivated);
        } else {
            ShowCommError(IPumpLinkOwner::kPumpNotSeated);
        }
        link.Reset();
        EnableSequenceButtons(TRUE);
        return;
    }

    if (pumpsequence::HasNext(link)) {
        switch (static_cast<PumpCode>(answered)) {
        case PumpCode::kReadPumpId:
            std::copy_n(link.m_rxBuffer.begin(), 12, m_replyBlocks.m_e2.begin());
            break;
        case PumpCode::kReadBlock:
            std::copy_n(link.m_rxBuffer.begin(), 10, m_replyBlocks.m_e4.begin());
            break;
        case PumpCode::kReadRunState:
            std::copy_n(link.m_rxBuffer.begin(), 10, m_replyBlocks.m_e6.begin());
            break;
        case PumpCode::kReadProgramState:
            std::copy_n(link.m_rxBuffer.begin(), 10, m_replyBlocks.m_e5.begin());
            break;
        default:
            break;
        }
        link.Reset();
        ++link.m_nCommandIndex;

        // Ends the sequence at a checkpoint: the port is closed already.
        auto endHere = [&] {
            StopSequenceTimers(link);
            link.Reset();
            CloseProgressWindow();
        };
        if (index == 2 && IsDownloadList(link)) {
            const int found = FindUploadedPump(1);
            if (found != 0 || !CheckUploadedBattery()) {
                endHere();
                if (found == 3)
                    AfxMessageBox(m_bProbeHold ? msg::kPumpSetForReuse : msg::kAlreadyDownloaded);
                else if (found == 1)
                    AfxMessageBox(msg::kPumpIdMismatch);
                EnableSequenceButtons(TRUE);
                return;
            }
        } else if (index == 2 && IsActivateList(link)) {
            if (!Has(m_replyBlocks.m_e2[6], 0x20)) {
                endHere();
                AfxMessageBox(Has(m_replyBlocks.m_e6[1], 0x04) ? msg::kPumpAlreadyRunning : msg::kPumpNotActivated);
                EnableSequenceButtons(TRUE);
                return;
            }
        } else if (index == 1 && IsUploadList(link)) {
            if (FindUploadedPump(0) == 1) {
                endHere();
                AfxMessageBox(msg::kPumpIdMismatch);
                EnableSequenceButtons(TRUE);
                return;
            }
        }

        SendNextCommand(link);
        return;
    }

    // The last reply: the sequence is complete.
    StopSequenceTimers(link);
    EnableSequenceButtons(TRUE);
    CloseProgressWindow();
    link.Reset();
    ImportLinkState(link);
    switch (static_cast<PumpCode>(answered)) {
    case PumpCode::kStart: {
        SystemRecord data = dialogsupport::LoadSystemRecord(true);
        data->m_animals[data->HeldCurrentAnimalIndex()].m_nSetupState |= 0x04;
        CNUVOLEXDoc().SaveProtocolFile(*data);
        break;
    }
    case PumpCode::kStopForUpload:
        ProcessUploadResult();
        break;
    case PumpCode::kActivate:
        AfxMessageBox(msg::kPumpActivated);
        break;
    default:
        break;
    }
    if (answered == Byte(PumpCode::kStart) && m_nCurrentPage == 4) AdvanceAfterDownload();
    // What ran meanwhile may have used the link: go on from the view's state.
    ExportLinkState(link);
}

// ---- the response time-out and the check after a tick -------------------------------------------

void CNUVOLEXView::ResponseTimeoutTick(CPumpComm& link)
{
    link.Reset(); // closes the port and clears the reply flag and poll count
    StopSequenceTimers(link);
    CloseProgressWindow();
    ShowCommError(IPumpLinkOwner::kDeviceNotConnected);
    EnableSequenceButtons(TRUE);
}

void CNUVOLEXView::EndOfTickCheck(CPumpComm& link, int busyAtStart)
{
    if (LostItsLink(link, busyAtStart)) {
        link.Reset();
        StopSequenceTimers(link);
        CloseProgressWindow();
        ShowCommError(IPumpLinkOwner::kPumpNotSeated);
        EnableSequenceButtons(TRUE);
    }
    ImportLinkState(link);
}
