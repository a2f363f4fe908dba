/*
 * Exercises CSystemData's limit calculations: the drive divider, the flow floor table, the
 * index-driven ceilings, the storage age of a pump, and the remaining capacity ratio. The static
 * functions are driven by tables of boundary rows. The index tables are read through a record that
 * has been reset to defaults, whose indexes the tests then overwrite. The date tests fix both the
 * clock and the time zone, so the results do not depend on when or where the tests run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeFixtures.h"

namespace {

using S = CSystemData;

// Both outputs are preset to 12345, so a path that left either one unwritten would fail. The
// divider does not fall steadily: 11 gives 9 while 12 gives 68, and 74 gives 12 while 75 gives
// 103. From 8200 upward it is held at 0.
TEST(LimitsTest, DriveDividerRows)
{
    const struct {
        std::uint32_t a, divider;
    } rows[] = {
        {0, 64},   {1, 42},   {4, 21},   {10, 10},  {11, 9},
        {12, 68},  {13, 64},  {29, 32},  {35, 26},  {36, 25}, // the first "equal to the previous divider" row
        {44, 21},  {74, 12},  {75, 103}, {79, 98},  {99, 79},
        {124, 63}, {149, 52}, {150, 52}, {8200, 0}, {4294967295u, 0}, // held at 0, never wrapping below it
    };
    for (const auto& r : rows) {
        std::uint32_t divider = 12345, code = 12345;
        S::ComputeDriveDivider(r.a, divider, code);
        EXPECT_EQ(divider, r.divider) << r.a;
        // The code is always a + 1 in unsigned arithmetic, so for 4294967295 it wraps to 0.
        EXPECT_EQ(code, r.a + 1) << r.a;
    }
}

TEST(LimitsTest, FlowFloorTable)
{
    // Indexes 0 to 6 map to these floors. Any index from 7 up, including a negative index cast to
    // unsigned, yields 0.
    const std::uint32_t floors[] = {2, 5, 10, 20, 30, 40, 50};
    for (std::uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(S::LookupStep2To50(i), floors[i]) << i;
    EXPECT_EQ(S::LookupStep2To50(7), 0u);
    EXPECT_EQ(S::LookupStep2To50(4294967295u), 0u);
    EXPECT_EQ(S::NextNumber(150), 151);
}

// Each test starts from a record reset inside its own temporary data folder.
class FundamentalLimits : public ::testing::Test {
protected:
    void SetUp() override { data->ResetToDefaults(); }

    CFundamentalParams& F() { return data->m_fundamentals; }

    testsupport::TempDataFolder folder;
    std::unique_ptr<CSystemData> data = std::make_unique<CSystemData>();
};

// The defaults give a ceiling of 30 (max flow index 29), the top hours value, and a floor of 10
// (min flow index 2).
TEST_F(FundamentalLimits, IndexTablesWithTheDefaults)
{
    EXPECT_EQ(data->CountPlusOneOr1000(), 30u);
    EXPECT_EQ(data->LimitHoursByIndex(), 9999990u);
    EXPECT_EQ(data->StepByIndex(), 10u);
}

// An index is compared as unsigned, so -1 becomes 4294967295. It therefore takes the same branch
// as 50: a ceiling of 1000, the top hours value, and a floor of 0. The hours step through 744,
// 2232, 4464 and 8928 for indexes 0 to 3, and 9999990 from 4.
TEST_F(FundamentalLimits, IndexTablesCompareUnsigned)
{
    const struct {
        std::int32_t index;
        std::uint32_t ceiling, hours, floor;
    } rows[] = {
        {0, 1, 744, 2},      {1, 2, 2232, 5},    {2, 3, 4464, 10},     {3, 4, 8928, 20},       {4, 5, 9999990, 30},
        {6, 7, 9999990, 50}, {7, 8, 9999990, 0}, {49, 50, 9999990, 0}, {50, 1000, 9999990, 0}, {-1, 1000, 9999990, 0},
    };
    for (const auto& r : rows) {
        F().m_nMaxFlowRateIndex = r.index;
        F().m_nMaxDurationIndex = r.index;
        F().m_nMinFlowRateIndex = r.index;
        EXPECT_EQ(data->CountPlusOneOr1000(), r.ceiling) << r.index;
        EXPECT_EQ(data->LimitHoursByIndex(), r.hours) << r.index;
        EXPECT_EQ(data->StepByIndex(), r.floor) << r.index;
        EXPECT_EQ(S::LookupStep2To50(static_cast<std::uint32_t>(r.index)), r.floor) << r.index;
    }
}

// Dates are YYMMDD, counted against 2026-05-10 12:00 UTC. For example, 240229 is 2024-02-29, which
// is 801 days earlier.
TEST_F(FundamentalLimits, DaysSinceManufactureInLocalTime)
{
    testsupport::ScopedTimeZone zone("UTC0");
    testsupport::ScopedFixedClock clock(2026, 5, 10, 12, 0, 0);
    const struct {
        std::int32_t date;
        std::uint32_t days;
    } rows[] = {
        {260510, 0},   {260509, 1},           {250510, 365},
        {240229, 801}, {251331, 99},          // month 13 rolls over into 2026/01/31
        {1000, 0},                            // day 00: no date
        {260500, 0},   {260511, 4294967295u}, // tomorrow: -1 read as unsigned
    };
    // A copy of the working record is used so that only the manufacture date changes between rows.
    CPumpSettingRecord pump = data->m_working;
    for (const auto& r : rows) {
        pump.m_nManufactureDate = r.date;
        EXPECT_EQ(S::DaysSinceManufacture(pump), r.days) << r.date;
    }
}

TEST_F(FundamentalLimits, DaysSinceManufactureAcrossDaylightSaving)
{
    // From 1 March (winter time) to 1 April 12:00 (summer time) is 31 days
    // less one hour: 30 whole days.
    testsupport::ScopedTimeZone zone(testsupport::kZoneWithDst);
    testsupport::ScopedFixedClock clock(2010, 4, 1, 12, 0, 0);
    CPumpSettingRecord pump = data->m_working;
    pump.m_nManufactureDate = 100301;
    EXPECT_EQ(S::DaysSinceManufacture(pump), 30u);
    // A day later gives one whole day fewer.
    pump.m_nManufactureDate = 100302;
    EXPECT_EQ(S::DaysSinceManufacture(pump), 29u);
}

// A manufacture date with day 00 counts as no date, so no storage loss applies. From 2026-01-30 to
// 2026-05-10 is 100 days, which takes 16 from 390, leaving 374. Using more capacity than remains
// gives 0 rather than a negative ratio.
TEST_F(FundamentalLimits, RemainingRatioWithTheClockFixed)
{
    testsupport::ScopedTimeZone zone("UTC0");
    testsupport::ScopedFixedClock clock(2026, 5, 10, 8, 30, 0);
    const struct {
        std::int32_t manufactured, used, percent;
        double ratio;
        const char* what;
    } rows[] = {
        {1000, 0, 90, 390.0, "no manufacturing date: the full capacity"},
        {260509, 0, 90, 389.84, "one day of storage takes 0.16"},
        {260130, 0, 90, 374.0, "100 days"},
        {1000, 51, 90, 333.33333333333331, "used capacity"},
        {1000, 352, 90, 0.0, "more used than usable: 0, never negative"},
        {260511, 0, 90, 0.0, "manufactured in the future"},
        {1000, 0, 100, 390.0, "all of it usable"},
        {1000, 0, 0, 0.0, "no usable share"},
    };
    // Each row sets the manufacture date, used capacity and usable share on a copy of the working
    // record.
    CPumpSettingRecord pump = data->m_working;
    for (const auto& r : rows) {
        pump.m_nManufactureDate = r.manufactured;
        pump.m_nUsedCapacity = r.used;
        F().m_nUsableCapacityPercent = r.percent;
        EXPECT_NEAR(data->ComputeRemainingRatio(pump), r.ratio, 1e-9) << r.what;
    }
}

} // namespace
