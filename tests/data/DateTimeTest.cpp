/*
 * Checks how CSystemData handles its packed date-times: parsing typed "yy/mm/dd hh:mm" text,
 * formatting it back in short and long forms, adding durations counted in tenths of an hour, and
 * converting to and from local seconds. ScopedTimeZone sets the zone for each block, and
 * ScopedFixedClock or clock_seam fixes the current time, so every result follows from the table
 * data alone. A sweep compares the local-seconds conversion with mktime around each change of
 * offset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/core/Clock.h"
#include "data/SystemData.h"
#include "tests/support/TimeFixtures.h"

using testsupport::kZoneWithDst;
using testsupport::ScopedFixedClock;
using testsupport::ScopedTimeZone;

namespace {

struct ParseCase {
    std::string text;
    PackedDateTime expected;
};

TEST(DateTimeTest, ParseDateTimeReadsTypedDates)
{
    // The expected values read as decimal fields: years since 2006, zero-based month and day, then
    // hour and minute. So 10/03/05 09:07 packs as 4,02,04,09,07 = 402040907, and 06/01/01 00:01
    // packs to 1. Values from 2030 on need more than signed 32 bits, and 0 is what a refused text
    // gives.
    const ParseCase cases[] = {
        {"10/03/05 09:07", 402040907},
        {" 10/3/5 9:7", 402040907}, // leading blank, single digits
        {"06/01/01 00:01", 1},
        {"12/02/29 10:00", 601281000}, // leap year
        {"10/02/29 10:00", 0},         // 2010 is no leap year
        {"10/02/28 10:00", 401271000},
        {"10/04/31 08:00", 0},
        {"10/04/30 08:00", 403290800},
        {"10/12/31 23:59", 411302359},
        {"10/13/01 00:00", 0},
        {"10/00/01 00:00", 0},
        {"10/01/00 00:00", 0},
        {"10/03/05 24:60", 402042460}, // hour 24 and minute 60 kept as typed
        {"10/03/05 25:00", 0},
        {"10/03/05 00:61", 0},
        {"10/03/05 -1:00", 0},
        {"10/03/05 09:", 402040900}, // nothing after the colon reads 0
        {"10/03/05 ab:cd", 402040000},
        {"10/03/05", 0},
        {"10/03/05 0930", 0},
        {"/03/05 09:07", 0},
        {"10//05 09:07", 0},
        {"10/03/ 09:07", 0},
        {"10/03/05 :07", 0},
        {"", 0},
        {"2010/03/05 09:07", 0}, // four-digit year
        {"05/12/31 23:59", 0},
        {"21/01/01 00:00", 1500000000}, // years after 2020 are accepted
        {"30/06/15 12:30", 2405141230}, // beyond the signed 32-bit range
        {"48/02/29 00:00", 4201280000},
        {"48/12/31 24:60", 4211302460}, // the largest packed date
        {"49/01/01 00:00", 0},
        {std::string(100, ' ') + "10/03/05 09:07", 402040907}, // long piece
        {"10/03/05 09:" + std::string(100, '0') + "7", 402040907},
        // A number past the 32-bit range is refused, not read modulo 2^32
        // into another valid date.
        {"10/03/05 4294967305:07", 0},
        {"4294967306/03/05 09:07", 0},
        {"10/4294967299/05 09:07", 0},
        {"10/03/4294967301 09:07", 0},
        {"10/03/05 09:4294967303", 0},
        {"10/03/05 09:-4294967289", 0},
        {"10/03/05 09:99999999999999999999999999999999999999", 0},
        {"10/03/05 -99999999999999999999999999999999999999:07", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSystemData::ParseDateTime(c.text.c_str()), c.expected) << '"' << c.text << '"';
}

struct FormatCase {
    PackedDateTime value;
    const char* shortText;
    const char* longText;
    const char* dateLong;
};

TEST(DateTimeTest, FormatsPackedDates)
{
    // 0 formats as empty text in all three forms. Hour 24 and minute 60 print as stored rather
    // than rolling over.
    const FormatCase cases[] = {
        {0, "", "", ""},
        {1, "06/01/01 00:01", "2006/01/01 00:01", "2006/01/01"},
        {402040907, "10/03/05 09:07", "2010/03/05 09:07", "2010/03/05"},
        {211302359, "08/12/31 23:59", "2008/12/31 23:59", "2008/12/31"},
        {402042460, "10/03/05 24:60", "2010/03/05 24:60", "2010/03/05"},
        {2405141230, "30/06/15 12:30", "2030/06/15 12:30", "2030/06/15"},
        {4211302460, "48/12/31 24:60", "2048/12/31 24:60", "2048/12/31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSystemData::FormatPackedDateTime(c.value), c.shortText) << c.value;
        EXPECT_EQ(CSystemData::FormatPackedDateTimeLong(c.value), c.longText) << c.value;
        EXPECT_EQ(CSystemData::FormatPackedDateLong(c.value), c.dateLong) << c.value;
    }
}

TEST(DateTimeTest, FormatsDurationsInDaysHoursMinutes)
{
    // Durations are tenths of an hour: 9 is 54 minutes, and 250 is 25 hours, shown as 1 day 01:00.
    // The largest uint32 gives 17895697 days and 1.5 hours.
    const struct {
        std::uint32_t tenths;
        const char* text;
    } cases[] = {
        {0, " 0(day)  00:00"},    {9, " 0(day)  00:54"},   {250, " 1(day)  01:00"},
        {1680, " 7(day)  00:00"}, {239, " 0(day)  23:54"}, {4294967295u, " 17895697(day)  01:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSystemData::FormatDurationDays(c.tenths), c.text) << c.tenths;
}

struct PlusCase {
    const char* zone;
    const char* start;
    std::uint32_t tenths;
    const char* expected;
};

TEST(DateTimeTest, AddsDurationsInLocalTime)
{
    // Adding even a zero duration rolls hour 24 and minute 60 over: 05 24:60 becomes 06 01:00. A
    // day added across a change of clock lands an hour off on the wall clock.
    const PlusCase cases[] = {
        {"UTC0", "10/03/05 24:60", 0, "10/03/06 01:00"}, // components roll over
        {"UTC0", "10/03/05 09:07", 9, "10/03/05 10:01"},
        {"UTC0", "10/03/05 09:07", 250, "10/03/06 10:07"},
        {"UTC0", "10/02/28 23:30", 10, "10/03/01 00:30"},
        {"UTC0", "12/02/28 23:30", 10, "12/02/29 00:30"},
        {"UTC0", "10/03/27 12:00", 240, "10/03/28 12:00"},
        {"UTC0", "47/06/01 12:00", 1680, "47/06/08 12:00"},
        {"UTC0", "48/12/31 23:00", 20, "49/01/01 01:00"}, // shown past the last packed year
        // A day across the change to summer time shows one hour later, across
        // the change back one hour earlier.
        {kZoneWithDst, "10/03/27 12:00", 240, "10/03/28 13:00"},
        {kZoneWithDst, "10/10/30 12:00", 240, "10/10/31 11:00"},
        {kZoneWithDst, "10/03/27 12:00", 10, "10/03/27 13:00"},
        {kZoneWithDst, "40/03/24 12:00", 240, "40/03/25 13:00"}, // 64-bit time
        {kZoneWithDst, "40/06/01 12:00", 240, "40/06/02 12:00"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        PackedDateTime start = CSystemData::ParseDateTime(c.start);
        // A start that failed to parse would be 0, which formats as empty and would hide the case.
        ASSERT_NE(start, 0u) << c.start;
        EXPECT_EQ(CSystemData::FormatDateTimePlusDuration(start, c.tenths), c.expected)
            << c.zone << ' ' << c.start << " + " << c.tenths;
    }
    // A zero start gives empty text whatever the duration.
    EXPECT_EQ(CSystemData::FormatDateTimePlusDuration(0, 240), "");
}

TEST(DateTimeTest, EndDateTakesTheAmountAtTheRate)
{
    ScopedTimeZone zone("UTC0");
    PackedDateTime start = CSystemData::ParseDateTime("10/01/01 00:00");
    // The duration is amount x 100 / rate tenths with integer division, and rates up to 10 count
    // as 10. So 24 at 20 is 120 tenths, or 12 hours. 43000000 at 1000 is 4300000 tenths, which
    // needs the product formed wider than 32 bits.
    const struct {
        std::uint32_t amount, rate;
        const char* expected;
    } cases[] = {
        {24, 0, "10/01/02 00:00"}, // rates of 10 or less count as 10
        {24, 5, "10/01/02 00:00"},          {24, 10, "10/01/02 00:00"},
        {24, 20, "10/01/01 12:00"},         {1, 30, "10/01/01 00:18"}, // 100 / 30 = 3 tenths
        {43000000, 1000, "59/01/20 16:00"},                            // amount x 100 does not wrap
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSystemData::FormatEndDateTime(start, c.amount, c.rate), c.expected) << c.amount << " at " << c.rate;
    EXPECT_EQ(CSystemData::FormatEndDateTime(0, 24, 10), "");
}

TEST(DateTimeTest, EarlierDateTextComparesUnsigned)
{
    // Only a first text that packs to a strictly smaller value than the second is returned;
    // otherwise the result is empty. An unparsable text reads as 0, so as a first it is earlier
    // than any valid second.
    const struct {
        const char* first;
        const char* second;
        const char* expected;
    } cases[] = {
        {"10/03/05 09:07", "10/03/05 09:08", "10/03/05 09:07"},
        {"10/03/05 09:08", "10/03/05 09:07", ""},
        {"10/03/05 09:07", "10/03/05 09:07", ""},
        {"20/01/01 00:00", "30/01/01 00:00", "20/01/01 00:00"}, // second above 2^31
        {"30/01/01 00:00", "20/01/01 00:00", ""},
        {"garbage", "10/03/05 09:07", "garbage"}, // an unparsable first reads as 0
        {"10/03/05 09:07", "garbage", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSystemData::EarlierDateText(c.first, c.second), c.expected) << c.first << " vs " << c.second;
}

TEST(DateTimeTest, NowIsTheClockSeamInLocalTime)
{
    // The same instant is read as 10:00 under UTC0 and as 12:00 in the summer-time zone two hours
    // ahead.
    const std::int64_t utc20100701At1000 = 1277978400;
    clock_seam::SetNowForTest(utc20100701At1000);
    {
        ScopedTimeZone zone("UTC0");
        EXPECT_EQ(CSystemData::FormatPackedDateTime(CSystemData::PackedNow()), "10/07/01 10:00");
    }
    {
        ScopedTimeZone zone(kZoneWithDst); // summer time: UTC+2
        EXPECT_EQ(CSystemData::FormatPackedDateTime(CSystemData::PackedNow()), "10/07/01 12:00");
    }
    {
        ScopedTimeZone zone("UTC0");
        clock_seam::SetNowForTest(utc20100701At1000 + 59); // seconds are dropped
        EXPECT_EQ(CSystemData::FormatPackedDateTime(CSystemData::PackedNow()), "10/07/01 10:00");
    }
    // Clears the override so it does not outlast this block of checks.
    clock_seam::SetNowForTest(std::nullopt);

    {
        ScopedFixedClock clock(2005, 12, 31, 23, 59); // before the first year: held at the start
        // The clock is held at 1, which formats as 06/01/01 00:01, and not at 0, which formats as
        // empty text.
        EXPECT_EQ(CSystemData::PackedNow(), 1u);
    }
    {
        ScopedFixedClock clock(2049, 1, 1, 0, 0); // after the last year: held at the end
        // The end it is held at is 23:59, not the 24:60 that parsing accepts.
        EXPECT_EQ(CSystemData::FormatPackedDateTime(CSystemData::PackedNow()), "48/12/31 23:59");
    }
}

TEST(DateTimeTest, PackedTimesAsLocalInstants)
{
    {
        ScopedTimeZone zone("UTC0");
        const PackedDateTime t = CSystemData::ParseDateTime("10/07/01 10:00");
        // Under UTC0 the local seconds are the Unix time itself.
        EXPECT_EQ(CSystemData::LocalSecondsOfPacked(t), 1277978400);
        EXPECT_EQ(CSystemData::PackLocalSeconds(1277978400 + 59), t); // seconds are dropped
        // Hour 24 and minute 60 roll over.
        EXPECT_EQ(CSystemData::LocalSecondsOfPacked(CSystemData::ParseDateTime("10/06/30 24:00")), 1277942400);
        // Minute 60 of hour 9 rolls over to 10:00, the same instant as t.
        EXPECT_EQ(CSystemData::LocalSecondsOfPacked(CSystemData::ParseDateTime("10/07/01 09:60")), 1277978400);
    }
    {
        ScopedTimeZone zone(kZoneWithDst); // summer time: UTC+2
        const PackedDateTime t = CSystemData::ParseDateTime("10/07/01 12:00");
        EXPECT_EQ(CSystemData::LocalSecondsOfPacked(t), 1277978400);
        EXPECT_EQ(CSystemData::PackLocalSeconds(1277978400), t);
        // The night the clocks go forward has an hour less.
        EXPECT_EQ(CSystemData::LocalSecondsOfPacked(CSystemData::ParseDateTime("10/03/28 12:00")) -
                      CSystemData::LocalSecondsOfPacked(CSystemData::ParseDateTime("10/03/28 00:00")),
                  11 * 3600);
    }
    ScopedTimeZone zone("UTC0");
    // Outside the packable years: held at either end.
    EXPECT_EQ(CSystemData::PackLocalSeconds(0), 1u);
    EXPECT_EQ(CSystemData::FormatPackedDateTime(CSystemData::PackLocalSeconds(2524608000)), "48/12/31 23:59");
}

// The instant of a packed time is what the C library's mktime gives, also on
// the nights the clocks change, in zones east and west and with half hours,
// and for the hour 24 and minute 60 that roll over.
TEST(DateTimeTest, PackedTimesMatchTheCLibraryAroundEveryChangeOfOffset)
{
    const char* zones[] = {"UTC0", kZoneWithDst, "EST5EDT,M3.2.0,M11.1.0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                           "<-0330>3:30"};
    for (const char* name : zones) {
        ScopedTimeZone zone(name);
        int mismatches = 0;
        for (int year : {10, 26, 47}) {
            for (int month = 1; month <= 12; ++month) {
                // Days step by 1 in March, April, October and November, where the tested zones
                // change offset, and by 9 elsewhere (1, 10, 19, 28). Days a month lacks parse to 0
                // and are skipped.
                for (int day = 1; day <= 31; day += (month == 3 || month == 4 || month == 10 || month == 11) ? 1 : 9) {
                    for (int hour = 0; hour <= 24; ++hour) {
                        for (int minute : {0, 30, 59, 60}) {
                            const PackedDateTime packed = CSystemData::ParseDateTime(
                                CString::Formatted("%02d/%02d/%02d %02d:%02d", year, month, day, hour, minute));
                            if (packed == 0) continue;
                            // Value-initialising the tm leaves its seconds at zero, matching
                            // packed times, which hold none.
                            std::tm t{};
                            t.tm_year = 2000 + year - 1900;
                            t.tm_mon = month - 1;
                            t.tm_mday = day;
                            t.tm_hour = hour;
                            t.tm_min = minute;
                            // With tm_isdst at -1, mktime decides whether summer time applies, as
                            // the packed conversion must also do.
                            t.tm_isdst = -1;
                            const auto expected = static_cast<std::int64_t>(std::mktime(&t));
                            // Only the first five mismatches are reported, but every one is
                            // counted.
                            if (CSystemData::LocalSecondsOfPacked(packed) != expected && ++mismatches <= 5)
                                ADD_FAILURE() << name << " " << year << "/" << month << "/" << day << " " << hour << ":"
                                              << minute;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST(DateTimeTest, FutureDatesCompareWithNow)
{
    // The clock sits 30 seconds into 12:00 and seconds are dropped, so 12:00 counts as now and is
    // not in the future. Only a later minute counts as future, and "26/02/30" parses to 0, so it
    // does not.
    ScopedFixedClock clock(2026, 5, 10, 12, 0, 30);
    const struct {
        const char* text;
        bool future;
    } cases[] = {
        {"26/05/10 12:01", true},  {"26/05/10 12:00", false}, {"26/05/10 11:59", false},
        {"30/01/01 00:00", true}, // beyond the signed range
        {"48/12/31 23:59", true},  {"10/01/01 00:00", false}, {"", false},
        {"26/02/30 12:00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSystemData::IsFutureDateTime(c.text), c.future) << c.text;
}

} // namespace
