// The Infusion Protocol Setup File (parameter files "*.nvf" and the working
// copy protocol.nvf): the protocol header, the groups, the animals and the
// pump-setting records as plain archive strings and 32-bit little-endian
// integers. Thirteen versions are read; the current layout is always
// written.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Archive.h"
#include "platform/core/CString.h"

class CSystemData;

namespace protocolfile {

extern const char kCurrentVersion[]; // "File Version 0.52A"

bool IsAcceptedVersion(const CString& version);

enum class Outcome {
    Read,           // the protocol blocks were taken into the record
    VersionRefused, // only the header's version text was taken
};

// Reads the file in one pass against the layout of its version; a
// truncated file or an impossible length throws archive::ReadError with the
// record unchanged. Groups, animals and fields that an older version does not
// hold keep the record's values. Counts are clamped, older volume and rate
// units converted, and the header's version becomes the current one.
Outcome Read(const std::vector<uint8_t>& bytes, CSystemData& record);

// The current layout: all 50 groups, 2500 animals and 2501 pump-setting
// records whatever the header's counts.
void Write(const CSystemData& record, archive::Writer& out);

} // namespace protocolfile
