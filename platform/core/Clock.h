// The one source of "now" for the whole program. Tests fix it.
#pragma once

#include <cstdint>
#include <optional>

namespace clock_seam {

// Seconds since 1970-01-01 00:00 UTC.
int64_t Now();

// Fixes the clock at `seconds` (std::nullopt returns to the system clock).
void SetNowForTest(std::optional<int64_t> seconds);

} // namespace clock_seam
