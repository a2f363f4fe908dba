/*
 * Returns the system clock's seconds, or the value a test fixed, held in one file-wide optional.
 */
#include "platform/core/Clock.h"

#include <ctime>

namespace clock_seam {

namespace {
std::optional<int64_t> g_fixed;
}

int64_t Now()
{
    if (g_fixed) return *g_fixed;
    return static_cast<int64_t>(std::time(nullptr));
}

void SetNowForTest(std::optional<int64_t> seconds)
{
    g_fixed = seconds;
}

} // namespace clock_seam
