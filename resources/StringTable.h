// The main program's string table: message texts by number.
#pragma once

#include <cstddef>
#include <span>

namespace resources {

struct StringEntry {
    unsigned id;
    const char* text;
};

// Whether a table's numbers rise strictly, as LookUpString needs; the tables
// check it when they are compiled.
constexpr bool IsSortedTable(std::span<const StringEntry> table)
{
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].id >= table[i].id) return false;
    return true;
}

// The text of `id` in a table sorted by number; nullptr when it is not there.
const char* LookUpString(std::span<const StringEntry> table, unsigned id);

// nullptr when the number is not in the main program's table.
const char* FindString(unsigned id);

} // namespace resources
