// Shared plumbing of the fuzz targets: one temporary data folder for the
// whole run, the fatal path throwing instead of ending the process, and the
// check that turns a broken promise into a finding.
//
// A fatal exit after a read error is an expected outcome of a damaged file;
// a crash, a sanitizer report, a hang, or a failed FUZZ_CHECK is a finding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

class CSystemData;

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : fuzzsupport::Fail(#cond, __FILE__, __LINE__))

namespace fuzzsupport {

[[noreturn]] void Fail(const char* what, const char* file, int line);

// The temporary data folder (ALLUSERSPROFILE points at it) with the throwing
// fatal handler installed; set up on first use, removed at exit.
const testsupport::TempDataFolder& Folder();

// A record as a fresh one stands, restored in place. The targets keep their
// records for the whole run: a new record costs megabytes of new pages,
// which would make every run many times slower.
CSystemData& ClearedRecord(CSystemData& record);

} // namespace fuzzsupport
