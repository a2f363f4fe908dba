/*
 * Wraps each step of a pump command sequence. Every call builds a CPumpComm from the caller's
 * PumpLinkState, runs one link operation and copies the link's state back. SetCommands loads the
 * list, then SendCurrent, Poll on each tick, and HasNext with Advance move to the next code.
 */
#include "pump/PumpSequence.h"

#include <algorithm>

#include "pump/PumpCommands.h"

namespace pumpsequence {

namespace {

// Index of the closing command of an upload; Poll also requires a read-block code at the index
// before it.
constexpr int kUploadStopIndex = 3;

bool IsPumpStateReply(const PumpLinkState& state)
{
    return state.m_nRxCount > 0 && (state.m_rxBuffer[0] & 0xF0) == 0x30;
}

} // namespace

void SetCommands(PumpLinkState& state, std::span<const uint8_t> codes)
{
    state.m_commandList.fill(0);
    // At most kCommandListSize - 1 codes are copied, so the list always ends in a 0 that HasNext
    // reads as its end.
    std::copy_n(codes.begin(), std::min<size_t>(codes.size(), kCommandListSize - 1), state.m_commandList.begin());
    state.m_nCommandIndex = 0;
}

void SetCommands(PumpLinkState& state, std::span<const PumpCode> codes)
{
    state.m_commandList.fill(0);
    std::transform(codes.begin(), codes.begin() + std::min<size_t>(codes.size(), kCommandListSize - 1),
                   state.m_commandList.begin(), Byte);
    state.m_nCommandIndex = 0;
}

SendResult SendCurrent(IPumpLinkOwner& owner, PumpLinkState& state)
{
    CPumpComm link(owner, state);
    link.m_bCommandActive = 1;
    int started = link.SendCurrentCommand();
    // Copied back even when nothing started, so flags the link changed are kept.
    state = link.State();
    if (!started) return SendResult::kPortHeld;
    return state.m_pPort ? SendResult::kSent : SendResult::kFailed;
}

PollResult Poll(IPumpLinkOwner& owner, PumpLinkState& state)
{
    CPumpComm link(owner, state);
    int ended = link.PollReply();
    state = link.State();
    if (!ended) return PollResult::kWaiting;
    if (!state.m_bReplyError) return PollResult::kPassed;
    // An error reply whose first byte is not 0x30..0x3F is a failure, not a refusal.
    if (!IsPumpStateReply(state)) return PollResult::kFailed;
    if (state.m_nCommandIndex == kUploadStopIndex &&
        state.m_commandList[kUploadStopIndex - 1] == Byte(PumpCode::kReadBlock)) {
        state.m_bReplyError = 0;
        return PollResult::kPassed;
    }
    return PollResult::kRefused;
}

bool HasNext(const PumpLinkState& state)
{
    int next = state.m_nCommandIndex + 1;
    // A 0 code marks the end of the list, as SetCommands leaves it.
    return next >= 0 && next < kCommandListSize && state.m_commandList[next] != 0;
}

void Advance(IPumpLinkOwner& owner, PumpLinkState& state)
{
    CPumpComm link(owner, state);
    link.Reset();
    ++link.m_nCommandIndex;
    state = link.State();
}

} // namespace pumpsequence
