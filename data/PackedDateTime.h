// The packed form of every date and time the system stores, compares or
// sends: (year - 2006) x 100 000 000 + (month - 1) x 1 000 000
// + (day - 1) x 10 000 + hour x 100 + minute, 0 meaning "no date".
//
// The value is unsigned: years up to 2048 (two-digit year 48) fit, and
// comparing two values as unsigned numbers compares the instants. Always
// hold a packed date in this type; never compare it as a signed integer.
#pragma once

#include <cstdint>

using PackedDateTime = std::uint32_t;
