// The timers with which a window works off a pump sequence on its own link
// state: the main view for Program Pump, Upload and Activate, and each pump
// dialog for its own sequences.
//
// The window puts a command list into m_linkState and sends the first
// command; from then on its timers drive it. Timer 1 polls each reply every
// 100 ms and, when a command has ended, hands it to the window, which checks
// it and sends the next one. The response time-out (its id grows with the
// sequence's length, its period is 28 s) ends a sequence that has not
// finished in time, and timer 13 sends again what the USB status probe held
// off. What the window shows and checks stays the window's: it answers the
// hooks below.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gui/Wnd.h"
#include "pump/PumpComm.h"

class CNUVOLEXView;
class CTransferProgressDlg;

// Runs a step on a link object loaded with `state`, then keeps what it left.
class PumpLinkScope {
public:
    PumpLinkScope(IPumpLinkOwner& owner, PumpLinkState& state) : m_state(state), link(owner)
    {
        static_cast<PumpLinkState&>(link) = state;
    }
    ~PumpLinkScope() { m_state = link.State(); }
    PumpLinkScope(const PumpLinkScope&) = delete;
    PumpLinkScope& operator=(const PumpLinkScope&) = delete;

private:
    PumpLinkState& m_state;

public:
    CPumpComm link;
};

class CPumpSequenceRunner {
public:
    // Timer 1 polls the reply.
    static constexpr UINT_PTR kPollTimerId = 1;
    static constexpr UINT kPollMs = 100;
    // The response time-out's period; its id is 1500 + 500 per step of the sequence.
    static constexpr UINT kTimeoutMs = 28000;
    // Timer 13 sends again what the USB status probe held off.
    static constexpr UINT_PTR kRetryTimerId = 13;
    static constexpr UINT kRetryMs = 200;

    // The pump ID in an E2 reply (bytes 1 to 4, low byte first).
    static uint32_t ReplyPumpId(const std::array<uint8_t, kLinkBufferSize>& e2);
    // Fresh command words for a new sequence; a port the USB status probe
    // holds and its reply stay as they are.
    static void PrepareSequence(PumpLinkState& link);
    // Ends the transfer progress window, when it is open.
    static void CloseTransferProgress(CTransferProgressDlg* dlg);

    PumpLinkState m_linkState;
    // The sequence's length in 500 ms steps: it sizes the progress window
    // and numbers the response time-out.
    int m_nResponseTimeoutBase = 0;
    // A timer member is non-zero while its timer runs.
    UINT m_nPollTimer = 0;    // timer 1, 100 ms
    UINT m_nTimeoutTimer = 0; // response time-out, 28000 ms
    UINT m_nRetryTimer = 0;   // timer 13, 200 ms
    BOOL m_bInReplyPoll = 0;
    // What timer 13 sends again: `retryNext` of the constructor for the next
    // command of a sequence, else the window's number for its first command.
    int m_nRetryState = 0;

protected:
    // `window` runs the timers.
    CPumpSequenceRunner(CWnd& window, int retryNext) : m_window(window), m_nRetryNext(retryNext) {}
    virtual ~CPumpSequenceRunner() = default;
    CPumpSequenceRunner(const CPumpSequenceRunner&) = delete;
    CPumpSequenceRunner& operator=(const CPumpSequenceRunner&) = delete;

    // ---- what the window supplies ----
    // The owner the link reports to; none while the window has none.
    virtual IPumpLinkOwner* SequenceLinkOwner() = 0;
    // The first command of a sequence went out (`retryState` tells which).
    virtual void SequenceStarted(CPumpComm& link, int retryState) = 0;
    // A command ended: its reply is complete, or m_bReplyError tells it failed.
    virtual void CommandEnded(CPumpComm& link) = 0;
    virtual void ResponseTimeoutTick(CPumpComm& link) = 0;
    // The check after a tick of the sequence's timers: a sequence that lost
    // its link ends as one that timed out.
    virtual void EndOfTickCheck(CPumpComm& link, int busyAtStart);
    // A send of timer 13 did not go out (`sent` 0: the probe still held it):
    // the link is given up and a refused send reported.
    virtual void RetryFailed(CPumpComm& link, int sent);

    // ---- the machinery ----
    // The USB pane says OK and no command is under way; else their message and false.
    bool SequenceCanStart();
    // A newly opened window's state: an idle link, no timer recorded.
    void ResetSequence();
    // Sends the first command of the list in m_linkState.
    void SendFirstCommand(int retryState);
    // Claims the link and sends the command at the index.
    void SendNextCommand(CPumpComm& link);
    // Timer 1 and, when it does not run, the response time-out.
    void StartSequenceTimers();
    // Kills timer 1, the response time-out and timer 13 (nothing while the
    // window has gone).
    void KillSequenceTimers();
    // The timers killed; clears busy and the command-in-progress flag.
    void StopSequenceTimers(CPumpComm& link);
    // The sequence's timers run, but its link was idle when the tick began
    // and is idle still.
    bool LostItsLink(const CPumpComm& link, int busyAtStart) const;
    // Gives a claimed link or an open port back.
    void CloseLink();
    // A tick of timer 1, the response time-out or timer 13, then, unless the
    // window has gone meanwhile, the check after it.
    void SequenceTick(CPumpComm& link, UINT_PTR id);
    void ReplyPollTick(CPumpComm& link);
    void RetryTick(CPumpComm& link);

private:
    CWnd& m_window;
    const int m_nRetryNext;
};

// The runner of a pump dialog: its sequences report to the main view's link.
class CPumpDialogRunner : public CPumpSequenceRunner {
public:
    // The view: told how the dialog ended.
    CNUVOLEXView* m_pOwner = nullptr;
    // The view whose pump link the dialog's sequences report to.
    CNUVOLEXView* m_pLinkOwner = nullptr;

protected:
    CPumpDialogRunner(CWnd& window, CNUVOLEXView* view, int retryNext)
        : CPumpSequenceRunner(window, retryNext), m_pOwner(view), m_pLinkOwner(view)
    {
    }

    // The link's view, else the one the dialog reports to.
    CNUVOLEXView* LinkOwner() const { return m_pLinkOwner ? m_pLinkOwner : m_pOwner; }
    IPumpLinkOwner* SequenceLinkOwner() override;
};
