// The input of the pump link's fuzz target, shared with the seed writer.
//
//   byte 0  the command waiting for its reply: an index into kLinkCommands
//           (taken modulo its size)
//   byte 1  bit 0: the command is the closing one of an upload (index 3,
//           after an 0xE4 read at index 2); bit 1: the owner is quiet (the
//           USB status probe has the port: nothing may be shown)
//   then    chunks, each a length byte and that many bytes (fewer at the
//           end of the input): one chunk arrives at the port before each
//           poll; after the last one the polls go on with nothing new until
//           the command ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "pump/PumpCommands.h"

namespace linkfuzz {

// The status request of the USB status probe, then every code the link
// builds a frame for. The order is part of the input format: the stored
// seeds index it.
using enum PumpCode;
inline constexpr PumpCode kLinkCommands[] = {kStatusRequest,
                                             kBeginSetUp,
                                             kStart,
                                             kStop,
                                             kWriteIdentity,
                                             kActivationWindow,
                                             kConstantStep,
                                             kStepSegment,
                                             kCalibrationDriveOff,
                                             kSetUpRun,
                                             kReuseCheckRun,
                                             kConstantStartTime,
                                             kActivate,
                                             kStartTime,
                                             kStopForUpload,
                                             kRecoveryFlush,
                                             kRecoverySetting,
                                             kFluxDriveOff,
                                             kFluxCalibration,
                                             kReadPumpId,
                                             kReadBlock,
                                             kReadProgramState,
                                             kReadRunState};
inline constexpr size_t kLinkCommandCount = std::size(kLinkCommands);

enum Flags : uint8_t { kUploadStop = 1, kQuietOwner = 2 };

} // namespace linkfuzz
