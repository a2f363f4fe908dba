// The values the pump link reads from the data files at the moment it needs
// them: nothing is kept in memory between operations, so each call loads the
// files afresh.
#pragma once

#include <cstdint>
#include <memory>

#include "data/ScratchRecord.h"

class CSystemData;

namespace linkdata {

// The port index (0..7 for "COM1".."COM8") as the User Registration File
// holds it now; the defaults' index when the file is missing.
int StoredComPort();

// A data set with the defaults, then the User Registration File, the
// Fundamental Parameters File and the working protocol file as they are on
// disk now: the working pump-setting record and the fundamentals that a
// frame is built from, and the data set of every calculation that reads
// the files.
SystemRecord LoadWorkingData();

// The pump memory address that the working pump-setting record of the
// working protocol file gives the 0xE4 read.
uint32_t WorkingReadAddress();

} // namespace linkdata
