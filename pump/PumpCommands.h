// The pump command set: every code that appears in a command list or goes out
// as the first byte of a frame, and for each one row of the command table:
// the builder of its frame, the number of empty polls after which a command
// sent with that byte fails, and the reply that ends it.
//
// The link reads the table by two keys. The command at the command index
// picks the builder; the first byte of the frame in the transmit buffer
// picks the poll limit and the reply. Some commands go out under another
// first byte (0x44 as 0x43, 0x6A as 0x73, 0x8F as 0x8E, 0x9B as 0xAB, 0xE5
// and 0xE6 as 0xE4): their rows keep the limit and reply that a frame
// beginning with their own code would get, though none is ever sent.
#pragma once

#include <cstdint>
#include <span>

struct PumpLinkState;

enum class PumpCode : uint8_t {
    kStatusRequest = 0x12,       // the USB status probe
    kBeginSetUp = 0x42,          // 'B'
    kStart = 0x43,               // 'C' with the start mode
    kStop = 0x44,                // 'D': goes out as 0x43 with mode 0
    kWriteIdentity = 0x49,       // 'I': pump ID and calibration factor
    kActivationWindow = 0x5D,    // the activation window
    kConstantStep = 0x6A,        // 'j': goes out as 0x73 with one step slot
    kStepSegment = 0x72,         // 'r': goes out as 0x72 plus its number of step slots
    kStepSlots1 = 0x73,          // a step frame with one slot
    kStepSlots2 = 0x74,          // ... two slots
    kStepSlots3 = 0x75,          // ... three slots
    kStepSlots4 = 0x76,          // ... four slots
    kCalibrationDriveOff = 0x82, // the pump-calibration drive off
    kSetUpRun = 0x8E,            // the set-up frame: a pre-drive or calibration run
    kReuseCheckRun = 0x8F,       // the minimal run of the re-use check: goes out as 0x8E
    kConstantStartTime = 0x9B,   // the start time with sub-code 0: goes out as 0xAB
    kActivate = 0xA2,            // activation
    kStartTime = 0xAB,           // the start time with sub-code 1
    kStopForUpload = 0xB2,       // stop for the upload
    kRecoveryFlush = 0xCD,       // the flush of the dead volume after a recovery
    kRecoverySetting = 0xCE,     // the recovery phase
    kFluxDriveOff = 0xD2,        // the flux-calibration drive off
    kFluxCalibration = 0xDE,     // the flux-calibration run
    kReadPumpId = 0xE2,          // pump ID, status, counter and flag
    kReadBlock = 0xE4,           // a block at the working record's read address
    kReadProgramState = 0xE5,    // the block 'N' (program state): goes out as 0xE4
    kReadRunState = 0xE6,        // the block '$' (run state): goes out as 0xE4
};

constexpr uint8_t Byte(PumpCode code)
{
    return static_cast<uint8_t>(code);
}

// What a reply must be to pass (once its first byte is not 0x30..0x3F,
// which the owner judges).
enum class ReplyRule : uint8_t {
    kEcho,   // the frame itself; bytes beyond the frame must be 0
    kStatus, // first byte `replyCode`, any length from the frame's on
    kFixed,  // first byte `replyCode` and exactly `replyLength` bytes
};

class CSystemData;
class CPumpSettingRecord;

// A builder puts the frame of the command at the command index into the
// transmit buffer: 1, or 0 with nothing written (see PumpFrames.cpp).
using FrameBuilder = int (*)(PumpLinkState& link);

namespace pumpframes {
int BuildSimpleCommand(PumpLinkState& link);
int BuildStart(PumpLinkState& link);
int BuildStop(PumpLinkState& link);
int BuildReadBlock(PumpLinkState& link);
int BuildIdentity(PumpLinkState& link);
int BuildActivationWindow(PumpLinkState& link);
int BuildConstantStep(PumpLinkState& link);
int BuildStepSegment(PumpLinkState& link);
int BuildCalibration(PumpLinkState& link);
int BuildStartTime(PumpLinkState& link);
int BuildRecoveryStart(PumpLinkState& link);
int BuildRecoverySetting(PumpLinkState& link);
int BuildFluxCalibration(PumpLinkState& link);

// The time fields of the 0xCE frame for protocol `w` (with the fundamentals
// of `data`) sent at `now` with `leadIn`: the seconds until the
// post-recovery start (negative when it has passed) and the phase's length.
struct RecoveryTimes {
    int64_t untilStart;
    int64_t length;
};
RecoveryTimes RecoveryTimesOf(const CSystemData& data, const CPumpSettingRecord& w, uint32_t leadIn, int64_t now);
} // namespace pumpframes

struct PumpCommand {
    PumpCode code;
    FrameBuilder build; // nullptr: not a command of a list (BuildFrame refuses it)
    int pollLimit;      // empty polls of a frame sent with this first byte
    ReplyRule reply;
    uint8_t replyCode = 0; // first reply byte of kStatus and kFixed
    int replyLength = 0;   // reply length of kFixed (the others wait for the frame's length)
};

namespace pumpcommands {

constexpr int kShortPolls = 10;
constexpr int kMediumPolls = 25;
constexpr int kLongPolls = 80; // also of every byte the table does not know

using namespace pumpframes;
using enum PumpCode;
using enum ReplyRule;

// The status request is built only by CPumpComm::BuildStatusRequest; the
// step frames with slots only by the 0x6A and 0x72 builders.
inline constexpr PumpCommand kTable[] = {
    {kStatusRequest, nullptr, kShortPolls, kStatus, 0x22},
    {kBeginSetUp, BuildSimpleCommand, kShortPolls, kEcho},
    {kStart, BuildStart, kShortPolls, kEcho},
    {kStop, BuildStop, kLongPolls, kEcho},
    {kWriteIdentity, BuildIdentity, kMediumPolls, kEcho},
    {kActivationWindow, BuildActivationWindow, kMediumPolls, kEcho},
    {kConstantStep, BuildConstantStep, kLongPolls, kEcho},
    {kStepSegment, BuildStepSegment, kLongPolls, kEcho},
    {kStepSlots1, nullptr, kLongPolls, kEcho},
    {kStepSlots2, nullptr, kLongPolls, kEcho},
    {kStepSlots3, nullptr, kLongPolls, kEcho},
    {kStepSlots4, nullptr, kLongPolls, kEcho},
    {kCalibrationDriveOff, BuildSimpleCommand, kShortPolls, kEcho},
    {kSetUpRun, BuildCalibration, kMediumPolls, kEcho},
    {kReuseCheckRun, BuildCalibration, kLongPolls, kEcho},
    {kConstantStartTime, BuildStartTime, kLongPolls, kEcho},
    {kActivate, BuildSimpleCommand, kShortPolls, kEcho},
    {kStartTime, BuildStartTime, kMediumPolls, kEcho},
    {kStopForUpload, BuildSimpleCommand, kShortPolls, kEcho},
    {kRecoveryFlush, BuildRecoveryStart, kMediumPolls, kEcho},
    {kRecoverySetting, BuildRecoverySetting, kMediumPolls, kEcho},
    {kFluxDriveOff, BuildSimpleCommand, kShortPolls, kEcho},
    {kFluxCalibration, BuildFluxCalibration, kMediumPolls, kEcho},
    {kReadPumpId, BuildSimpleCommand, kLongPolls, kFixed, 0xFC, 12},
    {kReadBlock, BuildReadBlock, kLongPolls, kFixed, 0xEA, 10},
    {kReadProgramState, BuildReadBlock, kLongPolls, kFixed, 0xEA, 10},
    {kReadRunState, BuildReadBlock, kLongPolls, kFixed, 0xEA, 10},
};

// The row of a code; nullptr for a byte that is no code of the pump.
constexpr const PumpCommand* Find(uint8_t code)
{
    for (const PumpCommand& row : kTable)
        if (Byte(row.code) == code) return &row;
    return nullptr;
}

constexpr bool EveryCodeOnce()
{
    for (const PumpCommand& row : kTable) {
        int seen = 0;
        for (const PumpCommand& other : kTable)
            seen += other.code == row.code;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(EveryCodeOnce(), "a code with two rows");

} // namespace pumpcommands
