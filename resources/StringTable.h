// The main program's string table: message texts by number.
#pragma once

namespace resources {

// nullptr when the number is not in the table.
const char* FindString(unsigned id);

}  // namespace resources
