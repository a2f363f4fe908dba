// Packed dates and durations.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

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

// Writes `value` (0 or more) with at least `width` digits, zero-padded, and
// returns the end. Dates are formatted on every page and in every export, so
// they are written by hand rather than through printf.
char* PutNumber(char* out, unsigned value, int width)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

bool Writable(const DateTimeParts& p, int year)
{
    return year >= 0 && p.month >= 0 && p.day >= 0 && p.hour >= 0 && p.minute >= 0;
}

// "<year>/mm/dd hh:mm" with the year in at least `yearWidth` digits.
CString FormatParts(const DateTimeParts& p, int year, int yearWidth)
{
    char text[64];
    char* end = PutNumber(text, static_cast<unsigned>(year), yearWidth);
    *end++ = '/';
    end = PutNumber(end, static_cast<unsigned>(p.month), 2);
    *end++ = '/';
    end = PutNumber(end, static_cast<unsigned>(p.day), 2);
    *end++ = ' ';
    end = PutNumber(end, static_cast<unsigned>(p.hour), 2);
    *end++ = ':';
    end = PutNumber(end, static_cast<unsigned>(p.minute), 2);
    return CString(std::string_view(text, static_cast<size_t>(end - text)));
}

// "yy/mm/dd hh:mm"; the year is shown with its last two digits (three from
// 2100 on, which only a very long duration reaches).
CString FormatShort(const DateTimeParts& p)
{
    if (!Writable(p, p.year - 2000))
        return CString::Formatted("%02d/%02d/%02d %02d:%02d", p.year - 2000, p.month, p.day, p.hour, p.minute);
    return FormatParts(p, p.year - 2000, 2);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar; the
// day may lie beyond its month (it counts on).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

bool OffsetAt(std::int64_t instant, long& offset)
{
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return false;
    offset = parts.tm_gmtoff;
    return true;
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

// A piece read like the C library's atoi (leading white space, an optional
// sign, digits up to the first other character, no digits reading 0), except
// that a value past the 32-bit range is held at 2147483647 or its negative
// instead of wrapping, so that the range checks of the caller refuse it.
int ReadNumber(std::string_view piece)
{
    constexpr std::int64_t kLargest = 2147483647;
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || (piece[i] >= '\t' && piece[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
        value = std::min(value * 10 + (piece[i] - '0'), kLargest);
    return static_cast<int>(negative ? -value : value);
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
    // Away from any change of the zone's offset (a day either side) the
    // instant is the wall time less the one offset there. Near a change,
    // where a wall time may occur twice or not at all, the C library decides
    // (it reads the zone again on every call, which is why it is not asked
    // every time).
    constexpr std::int64_t kMargin = 26 * 3600;
    const std::int64_t wall =
        DaysFromCivil(p.year, p.month, p.day) * 86400 + std::int64_t{p.hour} * 3600 + std::int64_t{p.minute} * 60;
    long offset = 0, before = 0, at = 0, after = 0;
    if (OffsetAt(wall, offset)) {
        const std::int64_t instant = wall - offset;
        if (OffsetAt(instant, at) && at == offset && OffsetAt(instant - kMargin, before) && before == offset &&
            OffsetAt(instant + kMargin, after) && after == offset)
            return instant;
    }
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
    const DateTimeParts p = Unpack(value);
    return FormatParts(p, p.year, 1);
}

CString CSystemData::FormatPackedDateLong(PackedDateTime value)
{
    if (value == 0) return CString();
    DateTimeParts p = Unpack(value);
    return CString::Formatted("%d/%02d/%02d", p.year, p.month, p.day);
}

CString CSystemData::FormatDurationDays(std::uint32_t tenthsOfHours)
{
    // " <days>(day)  hh:mm"
    char text[32] = " ";
    char* end = PutNumber(text + 1, tenthsOfHours / kTenthsPerDay, 1);
    for (char c : std::string_view("(day)  "))
        *end++ = c;
    end = PutNumber(end, tenthsOfHours % kTenthsPerDay / 10, 2);
    *end++ = ':';
    end = PutNumber(end, tenthsOfHours % 10 * 6, 2);
    return CString(std::string_view(text, static_cast<size_t>(end - text)));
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
