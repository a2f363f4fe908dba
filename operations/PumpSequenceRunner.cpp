/*
 * Runs a window's pump command sequence from its timers on a saved link state. Each step copies
 * m_linkState into a temporary CPumpComm through PumpLinkScope and writes the result back when the
 * scope ends. SendFirstCommand and RetryTick start timer 1 and the response time-out, and
 * SequenceTick routes each tick to the poll, time-out or retry handler. The window supplies the
 * owner, start, end-of-command and time-out hooks, and any tick that finds the link idle before
 * and after ends the sequence as a time-out.
 */
#include "operations/PumpSequenceRunner.h"

#include "app/NuvolexView.h"
#include "operations/TransferProgressDlg.h"
#include "platform/gui/StatusBar.h"
#include "resources/MessageIds.h"

namespace {

constexpr int kUsbPane = 1;

// Returns an empty string when there is no main window or no status bar, so the USB check in
// SequenceCanStart then fails.
CString UsbPaneText()
{
    CWnd* main = AfxGetMainWnd();
    auto* bar = main ? dynamic_cast<CStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR)) : nullptr;
    return bar ? bar->GetPaneText(kUsbPane) : CString();
}

} // namespace

// Assembles the ID little-endian from bytes 1 to 4. For example, bytes 0x78, 0x56, 0x34 and 0x12
// give 0x12345678.
uint32_t CPumpSequenceRunner::ReplyPumpId(const std::array<uint8_t, kLinkBufferSize>& e2)
{
    return uint32_t{e2[1]} | uint32_t{e2[2]} << 8 | uint32_t{e2[3]} << 16 | uint32_t{e2[4]} << 24;
}

// Clears only the index and the per-sequence words. The port and any reply buffer are left as they
// are.
void CPumpSequenceRunner::PrepareSequence(PumpLinkState& link)
{
    link.m_nCommandIndex = 0;
    link.m_bReplyError = 0;
    link.m_nFrameFlag = 0;
    link.m_nPreDriveVariant = 0;
    link.m_nSegmentIndex = 0;
    link.m_nLeadInSeconds = 0;
    link.m_nStartMode = 0;
}

// Enables the buttons before Finish fills the bar and kills the dialog's timer, then destroys the
// window. A dialog that was never created or is already gone is skipped.
void CPumpSequenceRunner::CloseTransferProgress(CTransferProgressDlg* dlg)
{
    if (!dlg || !dlg->GetSafeHwnd()) return;
    dlg->EnableButtons();
    dlg->Finish();
    dlg->DestroyWindow();
}

IPumpLinkOwner* CPumpDialogRunner::SequenceLinkOwner()
{
    return LinkOwner();
}

// Clears busy and the owner's in-progress flag in every case, but reports an error only when
// nothing was sent. A send that went out without an open port is not reported here.
void CPumpSequenceRunner::RetryFailed(CPumpComm& link, int sent)
{
    link.m_bCommandActive = 0;
    IPumpLinkOwner* owner = SequenceLinkOwner();
    if (!owner) return;
    owner->SetCommInProgress(0);
    if (!sent) owner->ShowCommError(IPumpLinkOwner::kPumpNotSeated);
}

void CPumpSequenceRunner::EndOfTickCheck(CPumpComm& link, int busyAtStart)
{
    if (LostItsLink(link, busyAtStart)) ResponseTimeoutTick(link);
}

bool CPumpSequenceRunner::SequenceCanStart()
{
    IPumpLinkOwner* owner = SequenceLinkOwner();
    if (!owner) return false;
    // Compares the text of status pane 1 with the resource string. Any other text, including an
    // empty pane, refuses the start.
    if (UsbPaneText() != LoadStringResource(msg::kUsbOk)) {
        owner->ShowCommError(IPumpLinkOwner::kDeviceNotConnected);
        return false;
    }
    if (m_linkState.m_bCommandActive) {
        AfxMessageBox(msg::kDeviceBeingVerified);
        return false;
    }
    return true;
}

void CPumpSequenceRunner::ResetSequence()
{
    m_linkState = PumpLinkState{};
    m_nResponseTimeoutBase = 0;
    m_nPollTimer = m_nTimeoutTimer = m_nRetryTimer = 0;
    m_bInReplyPoll = 0;
    m_nRetryState = 0;
}

void CPumpSequenceRunner::SendFirstCommand(int retryState)
{
    IPumpLinkOwner* owner = SequenceLinkOwner();
    if (!owner) return;
    // Changes made through scope.link, including those by SequenceStarted, reach m_linkState only
    // when the scope is destroyed at the end of this method.
    PumpLinkScope scope(*owner, m_linkState);
    CPumpComm& link = scope.link;
    const int sent = link.SendCurrentCommand();
    if (!sent) {
        // Records the window's own retry state, which differs from m_nRetryNext, so RetryTick
        // treats the later send as a first command and opens the sequence then.
        m_nRetryTimer = static_cast<UINT>(m_window.SetTimer(kRetryTimerId, kRetryMs));
        m_nRetryState = retryState;
    } else if (link.m_pPort) {
        m_nPollTimer = static_cast<UINT>(m_window.SetTimer(kPollTimerId, kPollMs));
        StartSequenceTimers();
        m_bInReplyPoll = 0;
        SequenceStarted(link, retryState);
    }
    // A send that failed has been reported by the link, which cleared its flags.
}

void CPumpSequenceRunner::SendNextCommand(CPumpComm& link)
{
    link.m_bCommandActive = 1;
    const int sent = link.SendCurrentCommand();
    if (!sent) {
        m_nRetryTimer = static_cast<UINT>(m_window.SetTimer(kRetryTimerId, kRetryMs));
        // m_nRetryNext marks this as a mid-sequence send, so RetryTick does not call
        // SequenceStarted again.
        m_nRetryState = m_nRetryNext;
    } else if (link.m_pPort) {
        StartSequenceTimers();
    }
}

// The time-out's id comes from the sequence length. A base of 5 gives 5 × 500 + 1500 = 4000, which
// never equals timer 1 or 13. The id is set once per sequence, until KillSequenceTimers zeroes it.
void CPumpSequenceRunner::StartSequenceTimers()
{
    if (!m_nPollTimer) m_nPollTimer = static_cast<UINT>(m_window.SetTimer(kPollTimerId, kPollMs));
    // One time-out covers the whole sequence.
    if (!m_nTimeoutTimer)
        m_nTimeoutTimer = static_cast<UINT>(
            m_window.SetTimer(static_cast<UINT_PTR>(m_nResponseTimeoutBase) * 500 + 1500, kTimeoutMs));
}

void CPumpSequenceRunner::KillSequenceTimers()
{
    // When the window is gone, the members keep their values too.
    if (!m_window.GetSafeHwnd()) return;
    if (m_nPollTimer) m_window.KillTimer(m_nPollTimer);
    if (m_nTimeoutTimer) m_window.KillTimer(m_nTimeoutTimer);
    if (m_nRetryTimer) m_window.KillTimer(m_nRetryTimer);
    m_nPollTimer = 0;
    m_nTimeoutTimer = 0;
    m_nRetryTimer = 0;
}

void CPumpSequenceRunner::StopSequenceTimers(CPumpComm& link)
{
    KillSequenceTimers();
    link.m_bCommandActive = 0;
    if (IPumpLinkOwner* owner = SequenceLinkOwner()) owner->SetCommInProgress(0);
}

bool CPumpSequenceRunner::LostItsLink(const CPumpComm& link, int busyAtStart) const
{
    // busyAtStart must be read before the tick's handler runs, as SequenceTick does.
    return !busyAtStart && !link.m_bCommandActive && (m_nPollTimer || m_nTimeoutTimer);
}

void CPumpSequenceRunner::CloseLink()
{
    // Returns early when there is no port and no claim. Otherwise the reset is written back to
    // m_linkState through the scope.
    if (!m_linkState.m_pPort && !m_linkState.m_bCommandActive) return;
    if (IPumpLinkOwner* owner = SequenceLinkOwner()) {
        PumpLinkScope scope(*owner, m_linkState);
        scope.link.Reset();
        scope.link.m_bCommandActive = 0;
        owner->SetCommInProgress(0);
    }
}

void CPumpSequenceRunner::SequenceTick(CPumpComm& link, UINT_PTR id)
{
    // Busy is captured before dispatch so that EndOfTickCheck can tell a link that was idle all
    // along. The time-out is compared only while its member is non-zero, so a zero id never
    // matches.
    const int busyAtStart = link.m_bCommandActive;
    if (id == kPollTimerId)
        ReplyPollTick(link);
    else if (m_nTimeoutTimer && id == m_nTimeoutTimer)
        ResponseTimeoutTick(link);
    else if (id == kRetryTimerId)
        RetryTick(link);
    // A reply may have ended the window (a dialog's last step).
    if (m_window.GetSafeHwnd()) EndOfTickCheck(link, busyAtStart);
}

void CPumpSequenceRunner::ReplyPollTick(CPumpComm& link)
{
    // Blocks re-entry, since a message box shown from CommandEnded runs a message loop that can
    // deliver timer 1 again. The guard clears the flag on every exit.
    if (m_bInReplyPoll) return;
    m_bInReplyPoll = 1;
    struct PollGuard {
        BOOL& flag;
        ~PollGuard() { flag = 0; }
    } guard{m_bInReplyPoll};

    if (link.PollReply()) CommandEnded(link);
}

void CPumpSequenceRunner::RetryTick(CPumpComm& link)
{
    m_window.KillTimer(kRetryTimerId);
    m_nRetryTimer = 0;
    const int state = m_nRetryState;
    // Tells a held-off first command from a held-off next command by the state saved when the send
    // failed.
    const bool first = state != m_nRetryNext;
    // The probe's finished poll may have cleared busy meanwhile: the
    // sequence claims the link again before it starts.
    if (first) link.m_bCommandActive = 1;
    const int sent = link.SendCurrentCommand();
    if (sent && link.m_pPort) {
        if (first) m_nPollTimer = static_cast<UINT>(m_window.SetTimer(kPollTimerId, kPollMs));
        StartSequenceTimers();
        if (first) {
            m_bInReplyPoll = 0;
            SequenceStarted(link, state);
        }
        return;
    }
    // Reached when nothing went out, or when the send went out but left no open port.
    RetryFailed(link, sent);
}
