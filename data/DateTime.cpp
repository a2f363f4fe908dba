// Packed dates and durations.
#include <ctime>
#include <string>
#include <string_view>

#include "data/Archive.h"
#include "platform/core/Clock.h"
#include "data/SystemData.h"

namespace {

constexpr int kFirstYear = 2006;
constexpr int kFirstTwoDigitYear = 6;
constexpr int kLastTwoDigitYear = 48;

constexpr std::uint32_t kYearWeight = 100000000u;
constexpr std::uint32_t kMonthWeight = 1000000u;
constexpr std::uint32_t kDayWeight = 10000u;
constexpr std::uint32_t kHourWeight = 100u;

constexpr std::uint32_t kTenthsPerDay = 240;

struct DateTimeParts {
    int year; // four digits
    int month;
    int day;
    int hour;
    int minute;
};

PackedDateTime Pack(const DateTimeParts& p)
{
    return static_cast<std::uint32_t>(p.year - kFirstYear) * kYearWeight +
           static_cast<std::uint32_t>(p.month - 1) * kMonthWeight + static_cast<std::uint32_t>(p.day - 1) * kDayWeight +
           static_cast<std::uint32_t>(p.hour) * kHourWeight + static_cast<std::uint32_t>(p.minute);
}

DateTimeParts Unpack(PackedDateTime value)
{
    return {static_cast<int>(value / kYearWeight) + kFirstYear, static_cast<int>(value / kMonthWeight % 100) + 1,
            static_cast<int>(value / kDayWeight % 100) + 1, static_cast<int>(value % kDayWeight / kHourWeight),
            static_cast<int>(value % kHourWeight)};
}

DateTimeParts FromTm(const std::tm& t)
{
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
}

// "yy/mm/dd hh:mm"; the year is shown with its last two digits (three from
// 2100 on, which only a very long duration reaches).
CString FormatShort(const DateTimeParts& p)
{
    return CString::Formatted("%02d/%02d/%02d %02d:%02d", p.year - 2000, p.month, p.day, p.hour, p.minute);
}

// Splits `text` at the first `separator`: the piece before it must not be
// empty. On success `piece` is that piece and `text` what follows it.
bool TakePiece(std::string_view& text, char separator, std::string_view& piece)
{
    size_t pos = text.find(separator);
    if (pos == std::string_view::npos || pos == 0) return false;
    piece = text.substr(0, pos);
    text.remove_prefix(pos + 1);
    return true;
}

// A piece read like the C library's atoi.
int ReadNumber(std::string_view piece)
{
    return archive::ParseNumber(std::string(piece));
}

int DaysInMonth(int twoDigitYear, int month)
{
    switch (month) {
    case 2:
        return twoDigitYear % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

// start + the duration as an exact number of seconds, in local time: the
// components of start may lie beyond their calendar range (hour 24,
// minute 60) and roll over, and a change of daylight saving time on the way
// moves the shown hour.
CString FormatStartPlusTenths(PackedDateTime start, std::uint64_t tenthsOfHours)
{
    if (start == 0) return CString();
    std::int64_t seconds = static_cast<std::int64_t>(tenthsOfHours / kTenthsPerDay) * 86400 +
                           static_cast<std::int64_t>(tenthsOfHours % kTenthsPerDay / 10) * 3600 +
                           static_cast<std::int64_t>(tenthsOfHours % 10) * 360;
    std::time_t sum = static_cast<std::time_t>(CSystemData::LocalSecondsOfPacked(start) + seconds);
    std::tm out{};
    if (!localtime_r(&sum, &out)) return CString();
    return FormatShort(FromTm(out));
}

} // namespace

PackedDateTime CSystemData::ParseDateTime(const CString& text)
{
    std::string_view rest = text.str();
    std::string_view yearPiece, monthPiece, dayPiece, hourPiece;
    if (!TakePiece(rest, '/', yearPiece)) return 0;
    int year = ReadNumber(yearPiece);
    if (year < kFirstTwoDigitYear || year > kLastTwoDigitYear) return 0;
    if (!TakePiece(rest, '/', monthPiece)) return 0;
    int month = ReadNumber(monthPiece);
    if (month < 1 || month > 12) return 0;
    if (!TakePiece(rest, ' ', dayPiece)) return 0;
    int day = ReadNumber(dayPiece);
    if (day < 1 || day > DaysInMonth(year, month)) return 0;
    if (!TakePiece(rest, ':', hourPiece)) return 0;
    int hour = ReadNumber(hourPiece);
    if (hour < 0 || hour > 24) return 0;
    int minute = ReadNumber(rest);
    if (minute < 0 || minute > 60) return 0;
    return Pack({year - kFirstTwoDigitYear + kFirstYear, month, day, hour, minute});
}

PackedDateTime CSystemData::PackedNow()
{
    return PackLocalSeconds(clock_seam::Now());
}

std::int64_t CSystemData::LocalSecondsOfPacked(PackedDateTime value)
{
    const DateTimeParts p = Unpack(value);
    std::tm t{};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

PackedDateTime CSystemData::PackLocalSeconds(std::int64_t seconds)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm t{};
    if (!localtime_r(&instant, &t)) return 0;
    DateTimeParts p = FromTm(t);
    // An instant outside the years that can be packed is held at the
    // nearest end instead of wrapping around.
    if (p.year < kFirstYear) return 1;
    if (p.year > kFirstYear + (kLastTwoDigitYear - kFirstTwoDigitYear))
        return Pack({kFirstYear + (kLastTwoDigitYear - kFirstTwoDigitYear), 12, 31, 23, 59});
    return Pack(p);
}

CString CSystemData::FormatPackedDateTime(PackedDateTime value)
{
    if (value == 0) return CString();
    return FormatShort(Unpack(value));
}

CString CSystemData::FormatPackedDateTimeLong(PackedDateTime value)
{
    if (value == 0) return CString();
    DateTimeParts p = Unpack(value);
    return CString::Formatted("%d/%02d/%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
}

CString CSystemData::FormatPackedDateLong(PackedDateTime value)
{
    if (value == 0) return CString();
    DateTimeParts p = Unpack(value);
    return CString::Formatted("%d/%02d/%02d", p.year, p.month, p.day);
}

CString CSystemData::FormatDurationDays(std::uint32_t tenthsOfHours)
{
    return CString::Formatted(" %u(day)  %02u:%02u", tenthsOfHours / kTenthsPerDay, tenthsOfHours % kTenthsPerDay / 10,
                              tenthsOfHours % 10 * 6);
}

CString CSystemData::FormatDateTimePlusDuration(PackedDateTime start, std::uint32_t tenthsOfHours)
{
    return FormatStartPlusTenths(start, tenthsOfHours);
}

CString CSystemData::FormatEndDateTime(PackedDateTime start, std::uint32_t amount, std::uint32_t rate)
{
    // Worked in 64 bits so that a large amount cannot wrap.
    std::uint64_t divisor = rate <= 10 ? 10 : rate;
    return FormatStartPlusTenths(start, static_cast<std::uint64_t>(amount) * 100 / divisor);
}

CString CSystemData::EarlierDateText(const CString& first, const CString& second)
{
    return ParseDateTime(first) < ParseDateTime(second) ? first : CString();
}

bool CSystemData::IsFutureDateTime(const CString& text)
{
    return ParseDateTime(text) > PackedNow();
}
