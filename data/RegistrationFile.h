// The User Registration File (micropump.sys): the registration block and the
// system block as scrambled archive strings, numbers as "%10d" text. Seven
// versions are read; the current layout is always written.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Archive.h"
#include "platform/core/CString.h"

class CSystemData;

namespace registrationfile {

extern const char kCurrentVersion[]; // "File Version 0.35A"

bool IsAcceptedVersion(const CString& version);

enum class Outcome {
    Read,           // the whole file was taken into the record
    VersionRefused, // only the version text was taken
};

// Checks the whole file against the layout of its version first, so a
// truncated file or an impossible length throws archive::ReadError with the
// record unchanged. Reading raises the registration version to the current
// one; part 2 (the system block) is read only from files of the current
// version.
Outcome Read(const std::vector<uint8_t>& bytes, CSystemData& record);

// The same checks, taking nothing into a record: Read when the file is whole
// and of an accepted version. `version` receives what Read would leave in the
// registration version. Throws archive::ReadError like Read.
Outcome Check(const std::vector<uint8_t>& bytes, CString& version);

// The current layout. Passwords are written in their stored (hash) form.
void Write(const CSystemData& record, archive::Writer& out);

} // namespace registrationfile
