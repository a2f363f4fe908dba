/*
 * Scoped fixtures for tests that depend on local time. One sets TZ and reapplies it with tzset,
 * and the other pins clock_seam's current time to a local moment; each undoes its change on
 * destruction.
 */
#include "tests/support/TimeFixtures.h"

#include <cstdlib>
#include <ctime>

#include "platform/core/Clock.h"

namespace testsupport {

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    if (const char* previous = std::getenv("TZ")) m_previous = previous;
    setenv("TZ", zone, 1);
    // Without tzset, mktime and localtime would keep the rules of the earlier TZ.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        setenv("TZ", m_previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A value of -1 lets mktime decide from the TZ rules whether daylight saving applies. Under
    // kZoneWithDst, 12:00 in July is taken as UTC+2.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

ScopedFixedClock::ScopedFixedClock(int year, int month, int day, int hour, int minute, int second)
{
    // The local time is converted once, under the TZ in force when the object is built.
    clock_seam::SetNowForTest(LocalSeconds(year, month, day, hour, minute, second));
}

ScopedFixedClock::~ScopedFixedClock()
{
    // Clearing the override returns Now() to the real clock.
    clock_seam::SetNowForTest(std::nullopt);
}

} // namespace testsupport
