// The Fundamental Parameters File (micropump.fdf): the 107 fundamental
// parameters as scrambled archive strings, each followed by a line feed:
// the version text, and every other value as "%10d". Records 2..24 hold the
// limit calibration through the activation seconds, record 25 the default
// calibration factor, and the rest follow in the record's order.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Archive.h"
#include "platform/core/CString.h"

class CSystemData;

namespace fundamentalsfile {

// A version is accepted when its first 17 characters read "File Version 0.35".
bool IsAcceptedVersion(const CString& version);

enum class Outcome {
    Read,           // every parameter was taken into the record
    VersionRefused, // only word 0 and the version text were taken
};

// Checks the whole file first, so a truncated file or an impossible length
// throws archive::ReadError with the record unchanged. The version is kept
// without its line feed.
Outcome Read(const std::vector<uint8_t>& bytes, CSystemData& record);

// The same checks, taking nothing into a record; `version` receives the
// version text Read would take. Throws archive::ReadError like Read.
Outcome Check(const std::vector<uint8_t>& bytes, CString& version);

void Write(const CSystemData& record, archive::Writer& out);

} // namespace fundamentalsfile
