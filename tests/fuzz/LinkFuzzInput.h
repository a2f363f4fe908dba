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

namespace linkfuzz {

// The status request of the USB status probe, then every code the link
// builds a frame for.
inline constexpr uint8_t kLinkCommands[] = {0x12, 0x42, 0x43, 0x44, 0x49, 0x5D, 0x6A, 0x72, 0x82, 0x8E, 0x8F, 0x9B,
                                            0xA2, 0xAB, 0xB2, 0xCD, 0xCE, 0xD2, 0xDE, 0xE2, 0xE4, 0xE5, 0xE6};
inline constexpr size_t kLinkCommandCount = sizeof kLinkCommands;
inline constexpr uint8_t kStatusRequest = 0x12;

enum Flags : uint8_t { kUploadStop = 1, kQuietOwner = 2 };

} // namespace linkfuzz
