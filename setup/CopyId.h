// The ID a row copy gives the group or animal it fills, derived from the ID
// of the one copied.
#pragma once

#include <string>
#include <string_view>

namespace copyid {

// The longest ID a group or animal may hold.
inline constexpr std::size_t kMaxIdLength = 16;

// The trailing decimal digits of `id` replaced by the decimal form of their
// value plus `offset` (leading zeros dropped; any length, no overflow); an
// ID without trailing digits gets `copyNumber` appended (an empty ID becomes
// that number alone). `ok` tells whether the result has at most 16
// characters. Negative offsets and copy numbers count as 0.
std::string MakeCopyId(std::string_view id, int offset, int copyNumber, bool& ok);

} // namespace copyid
