// The view's timer handler and the USB status probe. Timer 6 blinks the
// alarms and timer 9 brings the remaining volumes up to date (both are the
// Status Manager's).
//
// Every tick works on the data as stored and on a fresh link object loaded
// with the view's link state; the branches that use the link copy the
// state back before they end.
//
// The probe: every 3 seconds (timer 10) the status request 0x12 0x12 goes
// to the configured port, unless a pump command is under way or a written
// frame still waits for its reply. Its reply is polled every 100 ms
// (timer 11) and given up 500 ms after the write (timer 12). Status pane 1
// shows the result: "USB COM : OK" when the device answered 0x22, else
// "USB COM : Problem". The probe keeps the link quiet meanwhile: it never
// shows a message or the Communication Error dialog and saves nothing.
#include <memory>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "platform/gui/StatusBar.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT_PTR kBlinkTimerId = 6;   // the alarm blink, every second
constexpr UINT_PTR kRefreshTimerId = 9; // the remaining volumes, every minute
constexpr UINT_PTR kProbeTimerId = 10;
constexpr UINT_PTR kProbePollTimerId = 11;
constexpr UINT kProbePollMs = 100;
constexpr UINT_PTR kProbeEndTimerId = 12;
constexpr UINT kProbeEndMs = 500;
constexpr int kProbeHoldTicks = 7; // probe periods the re-use mark lasts (about 21 s)
constexpr int kUsbPane = 1;

// Closes the probe's port and forgets its reply: the link is free again.
void DropProbe(PumpLinkState& link)
{
    if (link.m_pPort) link.m_pPort->Close();
    link.m_pPort.reset();
    link.m_bAwaitingReply = 0;
    link.m_nPollCount = 0;
}

} // namespace

void CNUVOLEXView::OnTimer(UINT_PTR id)
{
    SystemRecord data = dialogsupport::LoadSystemRecord();
    CPumpComm link(*this);
    ExportLinkState(link);

    if (id == kProbeTimerId) {
        ProbeTick(link);
    } else if (id == kProbePollTimerId) {
        ProbePollTick(link);
    } else if (id == kProbeEndTimerId) {
        ProbeEndTick(link);
    } else if (id == kBlinkTimerId) {
        BlinkAlarmFields();
    } else if (id == kRefreshTimerId) {
        // A tick that comes while the last refresh still runs does nothing.
        if (!m_bInRefresh) {
            m_bInRefresh = 1;
            RefreshRemainingVolumes();
            m_bInRefresh = 0;
        }
    } else {
        // Timer 1 (reply poll), the response time-out and timer 13 (retry)
        // drive the pump sequences; after them, and after any timer no
        // branch takes, a sequence left without its busy link is ended.
        SequenceTick(link, id);
    }
    CView::OnTimer(id);
}

void CNUVOLEXView::ProbeTick(CPumpComm& link)
{
    if (!link.m_bAwaitingReply && !m_bCommInProgress) {
        m_bQuietComm = 1;
        if (!link.OpenPort()) {
            m_bQuietComm = 0;
            ShowUsbState(false);
        } else if (!link.BuildStatusRequest() || !link.WriteFrame()) {
            // Nothing reached the device: the pane keeps what it says.
            m_bQuietComm = 0;
            DropProbe(link);
        } else {
            m_nProbePollTimer = static_cast<UINT>(SetTimer(kProbePollTimerId, kProbePollMs));
            m_nProbeEndTimer = static_cast<UINT>(SetTimer(kProbeEndTimerId, kProbeEndMs));
            link.m_nPollCount = 0;
            m_bProbeRunning = 1;
        }
    }
    ImportLinkState(link);

    // The re-use mark of Pump Recognition ages by probe periods, probe or not.
    if (m_bProbeHold) {
        if (++m_nProbeHoldTicks >= kProbeHoldTicks) {
            m_bProbeHold = 0;
            m_nProbeHoldTicks = 0;
        }
    }
}

void CNUVOLEXView::ProbePollTick(CPumpComm& link)
{
    if (!m_bProbeRunning) return; // a tick left over from a probe already ended
    if (!link.PollReply()) {
        ImportLinkState(link);
        return;
    }
    StopProbeTimers();
    link.m_nPollCount = 0;
    ImportLinkState(link);
    ShowUsbState(!link.m_bReplyError);
}

void CNUVOLEXView::ProbeEndTick(CPumpComm& link)
{
    if (!m_bProbeRunning) return;
    DropProbe(link);
    StopProbeTimers();
    ImportLinkState(link);
    ShowUsbState(false);
}

void CNUVOLEXView::StopProbeTimers()
{
    if (m_nProbePollTimer) KillTimer(m_nProbePollTimer);
    if (m_nProbeEndTimer) KillTimer(m_nProbeEndTimer);
    m_nProbePollTimer = 0;
    m_nProbeEndTimer = 0;
    m_bQuietComm = 0;
    m_bProbeRunning = 0;
}

void CNUVOLEXView::EndWaitingProbe()
{
    if (!m_bProbeRunning) return;
    DropProbe(m_linkState);
    StopProbeTimers();
}

void CNUVOLEXView::ShowUsbState(bool ok)
{
    CWnd* main = AfxGetMainWnd();
    auto* bar = main ? dynamic_cast<CStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR)) : nullptr;
    if (!bar) return;
    bar->SetPaneText(kUsbPane, LoadStringResource(ok ? msg::kUsbOk : msg::kUsbProblem), TRUE);
    bar->SendMessage(SB_SETICON, kUsbPane, reinterpret_cast<LPARAM>(ok ? m_hIconUsbOk : m_hIconUsbProblem));
}
