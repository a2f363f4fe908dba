// Limits from the fundamental parameters and the drive-code bytes.
#include <ctime>

#include "platform/core/Clock.h"
#include "data/SystemData.h"

namespace {

std::uint32_t Unsigned(std::int32_t field)
{
    return static_cast<std::uint32_t>(field);
}

} // namespace

std::uint32_t CSystemData::CountPlusOneOr1000() const
{
    std::uint32_t index = Unsigned(m_fundamentals.m_nMaxFlowRateIndex);
    return index < 50 ? index + 1 : 1000;
}

std::uint32_t CSystemData::LimitHoursByIndex() const
{
    static const std::uint32_t ceilings[] = {744, 2232, 4464, 8928};
    std::uint32_t index = Unsigned(m_fundamentals.m_nMaxDurationIndex);
    return index < sizeof(ceilings) / sizeof(ceilings[0]) ? ceilings[index] : 9999990;
}

std::uint32_t CSystemData::StepByIndex() const
{
    return LookupStep2To50(Unsigned(m_fundamentals.m_nMinFlowRateIndex));
}

std::uint32_t CSystemData::LookupStep2To50(std::uint32_t index)
{
    static const std::uint32_t floors[] = {2, 5, 10, 20, 30, 40, 50};
    return index < sizeof(floors) / sizeof(floors[0]) ? floors[index] : 0;
}

std::uint32_t CSystemData::DaysSinceManufacture(const CPumpSettingRecord& record)
{
    std::uint32_t date = Unsigned(record.m_nManufactureDate);
    if (date % 100 == 0) return 0;
    std::time_t now = static_cast<std::time_t>(clock_seam::Now());
    std::tm t{};
    localtime_r(&now, &t);
    // The manufacturing day at the current time of day; a month or day
    // beyond the calendar rolls over.
    t.tm_year = static_cast<int>(date / 10000 + 2000 - 1900);
    t.tm_mon = static_cast<int>(date / 100 % 100) - 1;
    t.tm_mday = static_cast<int>(date % 100);
    t.tm_isdst = -1;
    std::int64_t days = (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(std::mktime(&t))) / 86400;
    return static_cast<std::uint32_t>(days);
}

double CSystemData::ComputeRemainingRatio(const CPumpSettingRecord& record) const
{
    double percent = Unsigned(m_fundamentals.m_nUsableCapacityPercent);
    // No usable share means no capacity (rather than 0 / 0).
    if (percent == 0) return 0;
    double usable = Unsigned(m_fundamentals.m_nBatteryCapacity) * percent / 100 - Unsigned(record.m_nUsedCapacity);
    double drain =
        static_cast<double>(DaysSinceManufacture(record)) * 24 * Unsigned(m_fundamentals.m_nStorageDrain) * 10 / 10000;
    double left = usable - drain;
    if (left < 0) left = 0;
    return left * 100 / percent;
}

void CSystemData::ComputeDriveDivider(std::uint32_t a, std::uint32_t& divider, std::uint32_t& codeNumber)
{
    std::uint32_t base, offset;
    if (a < 12) {
        base = 128;
        offset = 2;
    } else if (a < 75) {
        base = 1024;
        offset = 3;
    } else {
        base = 8192;
        offset = 4;
    }
    // Worked in 64 bits: a + offset cannot wrap to 0 for any 32-bit code.
    std::uint64_t next = static_cast<std::uint64_t>(a) + offset;
    divider = static_cast<std::uint32_t>(base / next);
    // Far beyond the drive codes in use both quotients are 0: the divider
    // stays 0 rather than wrapping below it.
    if (divider > 0 && divider == base / (next - 1)) --divider;
    codeNumber = a + 1;
}
