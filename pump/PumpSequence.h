// A command sequence of the pump link, worked off one step at a time from
// an owner's timers: send a command, poll each tick until it ends, read the
// reply, and go on with the next command of the list.
//
// Every step builds a fresh link object from the owner's PumpLinkState,
// calls it and stores the state back, as the link requires. What the owner
// does between the steps (checking a reply, showing messages, retrying a
// send, its response time-out) stays the owner's.
#pragma once

#include <cstdint>
#include <span>

#include "pump/PumpComm.h"
#include "pump/PumpCommands.h"

namespace pumpsequence {

enum class SendResult {
    kSent,     // the frame went out; poll for its reply
    kPortHeld, // the USB status probe holds the port: try again later
    kFailed,   // the port could not be opened or written, or the frame not
               // built; the link has shown any message and cleared its flags
};

enum class PollResult {
    kWaiting, // no complete reply yet
    kPassed,  // the reply passed; it is in m_rxBuffer (m_nRxCount bytes)
    kRefused, // the pump answered 0x30..0x3F (m_rxBuffer[0]); the owner decides
    kFailed,  // no reply in time, a wrong reply or a closed port; the link has
              // shown its message
};

// Fills the command list (at most 14 codes, then 0) and starts it at index 0.
void SetCommands(PumpLinkState& state, std::span<const PumpCode> codes);
void SetCommands(PumpLinkState& state, std::span<const uint8_t> codes);

// Sets the command-active flag and sends the command at the index.
SendResult SendCurrent(IPumpLinkOwner& owner, PumpLinkState& state);

// One tick of reply polling. The closing B2 of an upload (at index 3, after
// an E4 read at index 2) passes also when the pump answers it with
// 0x30..0x3F: a pump stopped for the upload may answer so.
PollResult Poll(IPumpLinkOwner& owner, PumpLinkState& state);

// Whether a command follows the one at the index.
bool HasNext(const PumpLinkState& state);

// Readies the link for the next command: Reset, then the index advances.
void Advance(IPumpLinkOwner& owner, PumpLinkState& state);

} // namespace pumpsequence
