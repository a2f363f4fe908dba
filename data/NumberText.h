// Reading numbers out of typed texts with the rules of the C library's atoi.
#pragma once

#include <cstdint>
#include <string_view>

namespace numbertext {

// Skips leading white space, takes an optional sign, then the digits up to
// the first other character; no digits read as 0. Digits beyond 32 bits
// wrap modulo 2^32 (never undefined, never an exception). The result is the
// 32-bit pattern: cast to int32_t for the signed reading.
std::uint32_t AtoiBits(std::string_view text);

inline std::int32_t Atoi(std::string_view text)
{
    return static_cast<std::int32_t>(AtoiBits(text));
}

}  // namespace numbertext
