// The main program's string table: message texts by number.
#pragma once

#include <span>

namespace resources {

struct StringEntry {
    unsigned id;
    const char* text;
};

// The text of `id` in a table sorted by number; nullptr when it is not there.
const char* LookUpString(std::span<const StringEntry> table, unsigned id);

// nullptr when the number is not in the main program's table.
const char* FindString(unsigned id);

} // namespace resources
