// The data files an installation delivers: the program does not start
// without a micropump.sys of the current version and a micropump.fdf whose
// version begins with "File Version 0.35". Both are written from a reset
// record with their version texts set explicitly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace factoryfiles {

// Resets a record for them, which reads the versions of the data folder's
// files like every reset does.
struct Contents {
    std::vector<uint8_t> registration; // micropump.sys
    std::vector<uint8_t> fundamentals; // micropump.fdf
};
Contents Build();

// Places the files into the data folder without replacing anything:
// micropump.fdf when it is missing, micropump.sys when neither it nor its
// backup micropump.$ys exists (start-up restores a lab's registrations from
// that backup). Returns what was written. A file that cannot be written
// ends the program like any failed save in the data folder.
struct Installed {
    bool registration = false;
    bool fundamentals = false;
};
Installed InstallIntoDataFolder();

// Writes both files into `folder`, replacing older copies. Throws
// CFileException when they cannot be written.
void WriteInto(const std::string& folder);

} // namespace factoryfiles
