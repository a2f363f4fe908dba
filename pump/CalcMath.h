// Numeric helpers of the calculation engine: record fields are signed 32-bit
// words that the formulas read as unsigned values, and every real result is
// truncated toward zero before it becomes an integer again.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace infusion {

// A record field read as the unsigned 32-bit value the formulas use.
template <typename T> constexpr uint32_t U(T field)
{
    return static_cast<uint32_t>(field);
}

// trunc(x) as an unsigned 32-bit value. A value that is not a number gives
// 0; a value beyond the range is held at its end, so no conversion is ever
// undefined.
inline uint32_t TruncToU32(double x)
{
    if (!(x > 0.0)) return 0; // also NaN
    if (x >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(x);
}

// trunc(x) as a signed 32-bit value with the same rules.
inline int TruncToInt(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

// trunc(x) kept as a real; a value that is not finite counts as 0.
inline double TruncFinite(double x)
{
    return std::isfinite(x) ? std::trunc(x) : 0.0;
}

} // namespace infusion
