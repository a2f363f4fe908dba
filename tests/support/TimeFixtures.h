// Pinning the two inputs of local time in a test: the time-zone rules and
// the clock. Both are restored when the object goes out of scope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

// A POSIX rule string with daylight saving time (no time-zone database
// needed): UTC+1, summer time UTC+2 from the last Sunday of March 02:00 to
// the last Sunday of October 03:00.
inline constexpr const char* kZoneWithDst = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets TZ (e.g. "UTC0" or kZoneWithDst) and applies it with tzset.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

// Fixes clock_seam::Now() at the given local time of the current TZ.
class ScopedFixedClock {
public:
    ScopedFixedClock(int year, int month, int day, int hour, int minute, int second = 0);
    ~ScopedFixedClock();
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
};

// Seconds since 1970 of a local time of the current TZ (seconds 0 unless
// given; daylight saving decided by the rules).
std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second = 0);

} // namespace testsupport
