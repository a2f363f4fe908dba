// The protocol's date texts and the start-time check before a download.
#include <gtest/gtest.h>

#include "tests/pump/CalcFixture.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "tests/support/TimeFixtures.h"

namespace {

using calctest::CalcFixture;

// Dates in the cases are year/month/day with a two-digit year, then hours and minutes; the long
// format near the end of the records test prints the same date with the century.
PackedDateTime Packed(const char* text)
{
    return CSystemData::ParseDateTime(text);
}

// Where a case expects an empty text, the function under test produced a value that this formats
// as empty.
CString Text(PackedDateTime value)
{
    return CSystemData::FormatPackedDateTime(value);
}

class ProtocolDatesTest : public CalcFixture {};

// Dead volume texts are read in thousandths of a microlitre and flush rates in tenths of a
// microlitre per hour, so "10.000" and "5.0" become 10000 and 50, and a unit suffix in brackets is
// ignored. The latest exchange is the start less the flushing minutes, and the window opens the
// exchange window's 30 minutes before that.
TEST_F(ProtocolDatesTest, ExchangeWindowFromTexts)
{
    data->m_working.m_nExchangeWindow = 2; // 30 minutes
    struct Case {
        const char* start;
        const char* deadVolume;
        const char* flushRate;
        const char* latest;
        const char* windowOpen;
    };
    const Case cases[] = {
        // 10000 x 600 / (50 x 1000) + 2 = 122 minutes before the start.
        {"09/05/10 12:00", "10.000", "5.0", "09/05/10 09:58", "09/05/10 09:28"},
        {"09/05/10 12:00", "10.000(ul)", "5.0(ul/hr)", "09/05/10 09:58", "09/05/10 09:28"},
        // 1.0 ul/hr or less flushes as 1.0 ul/hr: 602 minutes.
        {"09/05/10 12:00", "10.000", "0.5", "09/05/10 01:58", "09/05/10 01:28"},
        {"09/05/10 12:00", "10.000", "0.0", "09/05/10 01:58", "09/05/10 01:28"},
        {"09/05/10 12:00", "10.000", "1.0", "09/05/10 01:58", "09/05/10 01:28"},
        {"09/05/10 12:00", "10.000", "1.1", "09/05/10 02:53", "09/05/10 02:23"}, // 547 minutes
        // Back over midnight.
        {"09/05/10 01:00", "10.000", "5.0", "09/05/09 22:58", "09/05/09 22:28"},
        // No dead volume: the 2 minutes remain.
        {"09/05/10 12:00", "0", "5.0", "09/05/10 11:58", "09/05/10 11:28"},
        // No date: no texts.
        {"", "10.000", "5.0", "", ""},
        {"09/05/10", "10.000", "5.0", "", ""},
        {"2009/05/10 12:00", "10.000", "5.0", "", ""},
    };
    // Both outputs come from the same flushing time, so each row checks them together; the 1.1 row
    // traces as trunc(10000 x 600 / (11 x 1000)) = 545, plus 2 gives 547 minutes, and 12:00 less
    // 9:07 is 02:53.
    for (const Case& c : cases) {
        EXPECT_EQ(Text(infusion::LatestExchangeFromTexts(*data, c.start, c.deadVolume, c.flushRate)), c.latest)
            << c.start << " " << c.flushRate;
        EXPECT_EQ(Text(infusion::ExchangeWindowOpen(*data, c.start, c.deadVolume, c.flushRate)), c.windowOpen)
            << c.start << " " << c.flushRate;
    }

    // The pump's own dead volume adds to the set-up's.
    Fundamentals().m_nFundamentalDeadVolume = 5000; // 15 ul in all: 182 minutes
    // 5000 from the fundamentals plus 10000 from the text: 15000 x 600 / (50 x 1000) + 2 = 182
    // minutes, 3:02 before noon.
    EXPECT_EQ(Text(infusion::LatestExchangeFromTexts(*data, "09/05/10 12:00", "10.000", "5.0")), "09/05/10 08:58");
}

// The second call traces 2000000000 x 600 / (10 x 1000) = 120000000, plus the 2 minutes, with the
// volume in thousandths of a microlitre and the rate in tenths per hour as in the text forms.
TEST_F(ProtocolDatesTest, FlushingTimeOfLargeDeadVolumesDoesNotOverflow)
{
    // 3.6 ml at 300.0 ul/hr: 3 600 000 x 600 exceeds 32 bits; 722 minutes.
    EXPECT_EQ(infusion::FlushingMinutes(*data, 3600000, 3000), 722);
    // 720 + 2 = 722 minutes, 12 hours 2 minutes before noon, lands on the previous day.
    EXPECT_EQ(Text(infusion::LatestExchangeFromTexts(*data, "09/05/10 12:00", "3600.000", "300.0")), "09/05/09 23:58");
    EXPECT_EQ(infusion::FlushingMinutes(*data, 2000000000, 10), 120000002);
}

// The record forms take the dead volume and flush rate from the pump setting at the given index
// instead of from texts.
TEST_F(ProtocolDatesTest, LatestExchangeOfRecords)
{
    Current().m_nDeadVolume = 10000;
    Current().m_nDeadVolumeFlowRate = 50;
    data->m_pumpSettings[kIndex + 1].m_nDeadVolume = 10000;
    data->m_pumpSettings[kIndex + 1].m_nDeadVolumeFlowRate = 5;
    const PackedDateTime start = Packed("09/05/10 12:00");
    EXPECT_EQ(Text(infusion::LatestExchangeOfRecord(*data, start, kIndex)), "09/05/10 09:58");
    // Rate 5 is 0.5 ul/hr and is flushed as 1.0: 602 minutes, the same as the 0.5 text case.
    EXPECT_EQ(Text(infusion::LatestExchangeOfRecord(*data, start, kIndex + 1)), "09/05/10 01:58");
    // A zero start and an index beyond the table both give 0 rather than a date.
    EXPECT_EQ(infusion::LatestExchangeOfRecord(*data, 0, kIndex), 0u);
    EXPECT_EQ(infusion::LatestExchangeOfRecord(*data, start, 2500), 0u);

    // The calc object reads the protocol from the files, so the settings made above reach it only
    // after this save.
    SaveToFiles();
    CInfusionCalc calc;
    // Without an index the current record is used, which SetUp made kIndex; the long form prints
    // the four-digit year.
    EXPECT_EQ(calc.FormatLatestExchange(start), "09/05/10 09:58");
    EXPECT_EQ(calc.FormatLatestExchangeLong(start), "2009/05/10 09:58");
    EXPECT_EQ(calc.FormatLatestExchangeOfRecord(start, kIndex + 1), "09/05/10 01:58");
    EXPECT_EQ(calc.FormatLatestExchange(0), "");
    EXPECT_EQ(calc.FormatLatestExchangeOfRecord(start, -1), "");
    // The texts form reads the working record's window from the files.
    EXPECT_EQ(calc.FormatLatestExchangeFromTexts("09/05/10 12:00", "10.000", "5.0"), "09/05/10 09:58");
    EXPECT_EQ(calc.FormatExchangeWindowOpen("09/05/10 12:00", "10.000", "5.0"), "09/05/10 09:28");
    // Index 0 is 10 minutes; a second save is needed because the calc object reads the window from
    // the files, not from the data in memory.
    data->m_working.m_nExchangeWindow = 0; // 10 minutes
    SaveToFiles();
    EXPECT_EQ(calc.FormatExchangeWindowOpen("09/05/10 12:00", "10.000", "5.0"), "09/05/10 09:48");
}

// Durations print as days, then hours and two-digit minutes; a negative span or a text that does
// not parse gives the zero duration.
TEST_F(ProtocolDatesTest, FormatDuration)
{
    const struct {
        const char* from;
        const char* to;
        const char* text;
    } cases[] = {
        {"09/05/10 08:00", "09/05/11 09:05", "1(days) 1:05"},
        {"09/05/10 08:00", "09/05/10 08:45", "0(days) 0:45"},
        {"09/05/10 08:00", "09/05/10 08:10", "0(days) 0:10"},
        {"09/05/10 08:00", "09/05/10 08:00", "0(days) 0:00"},
        {"09/05/10 08:00", "09/05/14 07:59", "3(days) 23:59"},
        {"09/05/11 09:05", "09/05/10 08:00", "0(days) 0:00"},
        {"09/05/10 08:00", "", "0(days) 0:00"},
        {"bad", "09/05/10 08:00", "0(days) 0:00"},
        {"09/05/10 24:00", "09/05/11 01:00", "0(days) 1:00"}, // hour 24 rolls over
    };
    for (const auto& c : cases)
        EXPECT_EQ(infusion::FormatDuration(c.from, c.to), c.text) << c.from << " -> " << c.to;
    EXPECT_EQ(CInfusionCalc().FormatDuration("09/05/10 08:00", "09/05/11 09:05"), "1(days) 1:05");
}

// Spans are measured between absolute instants, so in a zone with daylight saving the spring day
// across the change lasts 23 hours and the autumn one 25, shown as 1 day 1 hour.
TEST_F(ProtocolDatesTest, FormatDurationAcrossTheChangesOfDaylightSavingTime)
{
    testsupport::ScopedTimeZone zone(testsupport::kZoneWithDst);
    EXPECT_EQ(infusion::FormatDuration("10/03/27 12:00", "10/03/28 12:00"), "0(days) 23:00");
    EXPECT_EQ(infusion::FormatDuration("10/10/30 12:00", "10/10/31 12:00"), "1(days) 1:00");
}

// Durations are in tenths of an hour: the variable flow's total of 70 is 7 hours, 22:00 to 05:00
// the next day, and the constant 240 is 24 hours; the flag chooses which one counts.
TEST_F(ProtocolDatesTest, ProtocolEnd)
{
    CPumpSettingRecord& r = Current();
    r.m_nVariableFlow = 1;
    r.m_nTotalDuration = 70;
    r.m_nConstDuration = 240;
    const PackedDateTime start = Packed("09/05/10 22:00");
    EXPECT_EQ(infusion::FormatProtocolEnd(*data, kIndex, start), "09/05/11 05:00");
    r.m_nVariableFlow = 0;
    EXPECT_EQ(infusion::FormatProtocolEnd(*data, kIndex, start), "09/05/11 22:00");
    EXPECT_EQ(infusion::FormatProtocolEnd(*data, kIndex, 0), "");
    EXPECT_EQ(CInfusionCalc().FormatProtocolEnd(*data, kIndex, start), "09/05/11 22:00");
}

// The plain form uses the record's initial volume of 100, 10 hours after 12:00; the For form takes
// that value as an argument, and 150 gives 15 hours.
TEST_F(ProtocolDatesTest, ReservoirEndTime)
{
    CPumpSettingRecord& r = Current();
    r.m_nVariableFlow = 0;
    r.m_nConstFlowRate = 100;
    r.m_nConstDuration = 240;
    r.m_nConstVolume = 24000;
    r.m_nStartDateTime = static_cast<int32_t>(Packed("09/05/10 12:00"));
    r.m_nInitialVolume = 100;
    CInfusionCalc calc;
    EXPECT_EQ(calc.FormatReservoirEndTime(*data, kGroup, kIndex), "09/05/10 22:00");
    EXPECT_EQ(calc.FormatReservoirEndTimeFor(*data, kGroup, kIndex, 150), "09/05/11 03:00");
    // A reservoir that lasts the protocol gives no date.
    EXPECT_EQ(calc.FormatReservoirEndTimeFor(*data, kGroup, kIndex, 300), "");
    // 240 lasts exactly the 24 hours of the constant duration and still gives no date, so the
    // reservoir must run out strictly before the end.
    EXPECT_EQ(calc.FormatReservoirEndTimeFor(*data, kGroup, kIndex, 240), "");
    // Variable flow is held against the total duration.
    calctest::SetSteps(r, {0, 0});
    // The variable protocol lasts 2 hours; 15 gives 1.5 hours, 13:30, and 20 reaches the end and
    // gives none.
    r.m_nTotalDuration = 20;
    r.m_nTotalVolume = 2000;
    EXPECT_EQ(calc.FormatReservoirEndTimeFor(*data, kGroup, kIndex, 15), "09/05/10 13:30");
    EXPECT_EQ(calc.FormatReservoirEndTimeFor(*data, kGroup, kIndex, 20), "");
    r.m_nStartDateTime = 0;
    EXPECT_EQ(calc.FormatReservoirEndTimeFor(*data, kGroup, kIndex, 15), "");
}

// Check returns 0 when the start is far enough ahead, 2 when it is too close or already past, and
// 1 when there is no start; SetUp puts the start at the fixed clock's own instant.
class StartTimeTest : public CalcFixture {
protected:
    void SetUp() override
    {
        CalcFixture::SetUp();
        Current().m_nStartDateTime = static_cast<int32_t>(Packed("10/05/10 12:00"));
    }
    // Now is `seconds` before the start.
    void AheadBy(int seconds) { clock_seam::SetNowForTest(testsupport::LocalSeconds(2010, 5, 10, 12, 0) - seconds); }
    int Check() { return infusion::CheckStartTime(*data); }
};

// The default needs 360 + 30 = 390 seconds: 390 passes and 389 is refused, any time after the
// start is refused too, and a day ahead still passes.
TEST_F(StartTimeTest, LeadAndMarginBeforeTheStart)
{
    // With the defaults the lead is 180 + 110 + 70 = 360 seconds, the margin 30.
    const std::pair<int, int> cases[] = {
        {7 * 60, 0}, {390, 0}, {389, 2}, {6 * 60 + 20, 2}, {0, 2}, {-3600, 2}, {24 * 3600, 0},
    };
    for (const auto& [ahead, result] : cases) {
        AheadBy(ahead);
        EXPECT_EQ(Check(), result) << ahead;
    }

    // An activation lead of 7 minutes: 420 + 180 seconds, and the margin.
    Fundamentals().m_nActivationToCode = 5;
    // Code 5 is a 7-minute lead that replaces the default 180 seconds: 420 + 180 + 30 = 630
    // seconds.
    AheadBy(630);
    EXPECT_EQ(Check(), 0);
    AheadBy(629);
    EXPECT_EQ(Check(), 2);
    // No activation lead at all: 180 seconds and the margin.
    Fundamentals().m_nActivationToCode = 29;
    AheadBy(210);
    EXPECT_EQ(Check(), 0);
    AheadBy(209);
    EXPECT_EQ(Check(), 2);
}

// A calibration flag on the current animal drops the lead and leaves only the 30-second margin.
TEST_F(StartTimeTest, PumpUnderCalibrationNeedsOnlyTheMargin)
{
    CurrentAnimal().m_nCalibrationFlags = 1;
    const std::pair<int, int> cases[] = {{40, 0}, {30, 0}, {29, 2}, {20, 2}};
    for (const auto& [ahead, result] : cases) {
        AheadBy(ahead);
        EXPECT_EQ(Check(), result) << ahead;
    }
}

TEST_F(StartTimeTest, NoStart)
{
    Current().m_nStartDateTime = 0;
    EXPECT_EQ(Check(), 1);
    // A post-recovery group goes by the RCV start, even with the administration start set.
    Current().m_nStartDateTime = static_cast<int32_t>(Packed("10/05/10 12:00"));
    // Infusion mode 1 makes the check read the RCV start instead of the administration start,
    // which stays set.
    CurrentGroup().m_nInfusionMode = 1;
    Current().m_nRcvStartDateTime = 0;
    EXPECT_EQ(Check(), 1);
    Current().m_nRcvStartDateTime = static_cast<int32_t>(Packed("10/05/10 11:00"));
    // The RCV start is an hour before the administration start, so 3600 + 400 puts now 400 seconds
    // before it, beyond the 390 needed; 300 is too close.
    AheadBy(3600 + 400); // 400 seconds before the RCV start
    EXPECT_EQ(Check(), 0);
    AheadBy(3600 + 300);
    EXPECT_EQ(Check(), 2);
    // Out-of-range current indexes: no start.
    data->m_header.m_nCurrentGroup = 50;
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(CInfusionCalc().CheckStartTime(*data), 1);
}

TEST_F(StartTimeTest, ActivationWindowTexts)
{
    CInfusionCalc calc;
    // Defaults: no earliest time; the latest 3 minutes before the start.
    EXPECT_EQ(calc.FormatActivationFrom(*data), "");
    EXPECT_EQ(calc.FormatActivationTo(*data), "10/05/10 11:57");

    Fundamentals().m_nActivationFromCode = 20; // 30 minutes before
    EXPECT_EQ(calc.FormatActivationFrom(*data), "10/05/10 11:30");
    Fundamentals().m_nActivationFromCode = 590; // 600 minutes before
    EXPECT_EQ(calc.FormatActivationFrom(*data), "10/05/10 02:00");

    Fundamentals().m_nActivationToCode = 5; // the larger of 7 minutes and 180 seconds
    EXPECT_EQ(calc.FormatActivationTo(*data), "10/05/10 11:53");
    Fundamentals().m_nActivationToCode = 29; // no lead: 110 + 70 seconds
    EXPECT_EQ(calc.FormatActivationTo(*data), "10/05/10 11:57");
    Fundamentals().m_nActivationSeconds = 115; // 185 seconds: 11:56:55, seconds dropped
    EXPECT_EQ(calc.FormatActivationTo(*data), "10/05/10 11:56");

    // A post-recovery group goes by the RCV start.
    CurrentGroup().m_nInfusionMode = 1;
    Current().m_nRcvStartDateTime = static_cast<int32_t>(Packed("10/05/09 23:00"));
    // The RCV start, 23:00 on the ninth, less 600 minutes is 13:00; the latest time, with code 29
    // and 115 seconds still set, is 185 seconds earlier, 22:56:55.
    EXPECT_EQ(calc.FormatActivationFrom(*data), "10/05/09 13:00");
    EXPECT_EQ(calc.FormatActivationTo(*data), "10/05/09 22:56");
    // Without an RCV start both texts are empty, even though the administration start is still
    // set.
    Current().m_nRcvStartDateTime = 0;
    EXPECT_EQ(calc.FormatActivationFrom(*data), "");
    EXPECT_EQ(calc.FormatActivationTo(*data), "");
}

} // namespace
