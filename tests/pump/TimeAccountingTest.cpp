// Elapsed time, infused volume, the reservoir-empty time and the step
// running now.
#include <gtest/gtest.h>

#include "tests/pump/CalcFixture.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "tests/support/TimeFixtures.h"

namespace {

using calctest::CalcFixture;

int32_t Packed(const char* text)
{
    return static_cast<int32_t>(CSystemData::ParseDateTime(text));
}

void SetNow(int year, int month, int day, int hour, int minute, int second = 0)
{
    clock_seam::SetNowForTest(testsupport::LocalSeconds(year, month, day, hour, minute, second));
}

class TimeAccountingTest : public CalcFixture {
protected:
    // Constant flow of 10.0 ul/hr for 24 hours.
    void ConstantDay()
    {
        CPumpSettingRecord& r = Current();
        r.m_nVariableFlow = 0;
        r.m_nConstFlowRate = 100;
        r.m_nConstDuration = 240;
        r.m_nConstVolume = 24000;
    }
    // Step 0 (1 hour at 10.0 ul/hr), then a program of steps 1 and 2 (1 hour
    // each at 5.0 and 15.0 ul/hr) run 3 times: 7 hours, 70.00 ul.
    void StepsWithProgram()
    {
        CPumpSettingRecord& r = Current();
        calctest::SetSteps(r, {0, 3, 255});
        r.m_nStepFlowRate[1] = 50;
        r.m_nStepFlowRate[2] = 150;
        r.m_nTotalDuration = 70;
        r.m_nTotalVolume = 7000;
    }
    uint32_t Volume(uint32_t elapsed) { return infusion::InfusedVolumeUntil(*data, kIndex, elapsed); }
    uint32_t Account(uint32_t volume, int* minutes)
    {
        return infusion::AccountSteps(*data, kGroup, kIndex, minutes, volume);
    }
};

TEST_F(TimeAccountingTest, ElapsedSinceStart)
{
    Current().m_nStartDateTime = Packed("10/05/10 12:00");
    struct Case {
        int hour, minute, second;
        uint32_t elapsed;
        int started;
    };
    const Case cases[] = {
        {14, 35, 0, 25, 1},                      // 2 h 35 min
        {14, 35, 59, 25, 1},                     // seconds do not count
        {12, 0, 0, 0, 1},    {11, 59, 30, 0, 1}, // 30 seconds ahead: not a whole minute
        {11, 59, 1, 0, 1},   {11, 59, 0, 0, 0},  // a whole minute ahead
        {11, 58, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetNow(2010, 5, 10, c.hour, c.minute, c.second);
        int started = 1;
        EXPECT_EQ(infusion::ElapsedSinceStart(*data, kIndex, &started), c.elapsed) << c.hour << ":" << c.minute;
        EXPECT_EQ(started, c.started) << c.hour << ":" << c.minute << ":" << c.second;
    }
    SetNow(2010, 5, 12, 12, 0);
    EXPECT_EQ(infusion::ElapsedSinceStart(*data, kIndex, nullptr), 480u);

    // No start: 0, the flag untouched; an animal index out of range likewise.
    Current().m_nStartDateTime = 0;
    int started = 7;
    EXPECT_EQ(infusion::ElapsedSinceStart(*data, kIndex, &started), 0u);
    EXPECT_EQ(infusion::ElapsedSinceStart(*data, 2500, &started), 0u);
    EXPECT_EQ(started, 7);
}

TEST_F(TimeAccountingTest, ElapsedAcrossTheChangeToSummerTime)
{
    testsupport::ScopedTimeZone zone(testsupport::kZoneWithDst);
    Current().m_nStartDateTime = Packed("10/03/28 00:00"); // clocks go forward at 02:00
    SetNow(2010, 3, 28, 12, 0);
    int started = 1;
    EXPECT_EQ(infusion::ElapsedSinceStart(*data, kIndex, &started), 110u); // 11 real hours
}

TEST_F(TimeAccountingTest, InfusedVolumeOfAConstantProtocol)
{
    ConstantDay();
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {1, 100}, {120, 12000}, {239, 23900}, {240, 24000}, {10000, 24000},
    };
    for (const auto& [elapsed, volume] : cases)
        EXPECT_EQ(Volume(elapsed), volume) << elapsed;

    // The correction applies to every segment but the whole protocol.
    Fundamentals().m_nRateCorrection = 1;
    EXPECT_EQ(Volume(10), 1010u);
    EXPECT_EQ(Volume(240), 24000u);
    Fundamentals().m_nRateCorrection = 0;
    Fundamentals().m_nRateCorrectionFine = 5;
    EXPECT_EQ(Volume(3), 301u); // 3 x 1005 / 10 = 301.5

    // Now: 12 hours after the start.
    Fundamentals().m_nRateCorrectionFine = 0;
    Current().m_nStartDateTime = Packed("10/05/10 00:00");
    EXPECT_EQ(infusion::InfusedVolumeNow(*data, kIndex), 12000u);
    Current().m_nStartDateTime = 0;
    EXPECT_EQ(infusion::InfusedVolumeNow(*data, kIndex), 0u);
}

TEST_F(TimeAccountingTest, InfusedVolumeWalksStepsAndRuns)
{
    StepsWithProgram();
    const std::pair<uint32_t, uint32_t> cases[] = {
        {5, 500},                // half of step 0
        {10, 1000},              // step 0 exactly
        {25, 2250},              // step 0, step 1, half of step 2
        {35, 3250},              // step 0 + first run + half of step 1 in the second run
        {69, 6850},  {70, 7000}, // the stored total from the end on
        {500, 7000},
    };
    for (const auto& [elapsed, volume] : cases)
        EXPECT_EQ(Volume(elapsed), volume) << elapsed;

    // Each segment is truncated by itself: three steps of 0.1 hour at 1.5 ul/hr
    // with a fine correction of 0.05 ul/hr give 15 + 15 + 15, not 46.
    CPumpSettingRecord& r = Current();
    calctest::SetSteps(r, {0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        r.m_nStepDuration[i] = 1;
        r.m_nStepFlowRate[i] = 15;
    }
    r.m_nTotalDuration = 100;
    Fundamentals().m_nRateCorrectionFine = 5;
    EXPECT_EQ(Volume(3), 45u);
}

TEST_F(TimeAccountingTest, ReservoirOfAConstantProtocol)
{
    ConstantDay();
    struct Case {
        uint32_t volume;
        int infusionMode, deadVolume, reserve;
        uint32_t tenths;
        int minutes;
    };
    const Case cases[] = {
        {100, 0, 0, 0, 100, 0},                               // 10000 < 24000: 600 minutes
        {105, 0, 0, 0, 105, 30},                              // 630 minutes
        {300, 0, 0, 0, 240, 0},                               // lasts the whole protocol
        {240, 0, 0, 0, 240, 0},      {120, 0, 0, 20, 100, 0}, // 20 ul reserve
        {152, 1, 50000, 0, 100, 0},                           // post-recovery: 50 ul + 2 ul held back
        {152, 0, 50000, 0, 152, 12},                          // the dead volume counts only in RCV groups: 912 minutes
        {10, 0, 0, 20, 0, 0},                                 // nothing usable
    };
    for (const Case& c : cases) {
        CurrentGroup().m_nInfusionMode = c.infusionMode;
        Current().m_nDeadVolume = c.deadVolume;
        Fundamentals().m_nReserveVolume = c.reserve;
        int minutes = -1;
        EXPECT_EQ(Account(c.volume, &minutes), c.tenths) << c.volume << " " << c.infusionMode;
        EXPECT_EQ(minutes, c.minutes) << c.volume << " " << c.infusionMode;
    }
    // Duration minutes when it lasts: 245 tenths end 6 minutes after 24 h 30.
    Current().m_nConstDuration = 245;
    int minutes = -1;
    EXPECT_EQ(Account(300, &minutes), 245u);
    EXPECT_EQ(minutes, 30);

    // No volume to deliver, or a flow of 0 with a stale volume: 0.
    Current().m_nConstVolume = 0;
    EXPECT_EQ(Account(10, &minutes), 0u);
    Current().m_nConstVolume = 100000;
    Current().m_nConstFlowRate = 0;
    EXPECT_EQ(Account(10, &minutes), 0u);
    EXPECT_EQ(minutes, 0);

    // The record's own fill through the engine's member.
    Current().m_nConstFlowRate = 100;
    Current().m_nConstVolume = 24000;
    Current().m_nConstDuration = 240;
    Current().m_nInitialVolume = 100;
    CurrentGroup().m_nInfusionMode = 0;
    Fundamentals().m_nReserveVolume = 0;
    EXPECT_EQ(CInfusionCalc().AccountSteps(*data, kGroup, kIndex, &minutes), 100u);
    EXPECT_EQ(CInfusionCalc().AccountSteps(*data, 50, kIndex, &minutes), 0u);
}

TEST_F(TimeAccountingTest, ReservoirOfAVariableProtocol)
{
    StepsWithProgram(); // step 0: 60 min, 10.00 ul; each run: 120 min, 20.00 ul
    struct Case {
        uint32_t volume;
        uint32_t tenths;
        int minutes;
    };
    const Case cases[] = {
        {5, 5, 30},                 // runs out half-way through step 0
        {10, 10, 0},                // at the end of step 0: a step fits only while volume is left after it
        {30, 30, 0},                // one whole run uses it up exactly: the end of that run
        {50, 50, 0},                // two whole runs, exactly
        {40, 43, 20},               // one whole run, step 1, then 5.00 ul of step 2 at 15.0 ul/hr: 20 minutes
        {45, 46, 40}, {69, 69, 56}, // two whole runs (at most n - 1), step 1, then 14.00 ul of step 2
        {70, 70, 0},                // lasts
    };
    for (const Case& c : cases) {
        int minutes = -1;
        EXPECT_EQ(Account(c.volume, &minutes), c.tenths) << c.volume;
        EXPECT_EQ(minutes, c.minutes) << c.volume;
    }
}

TEST_F(TimeAccountingTest, ReservoirRunsOfAProgramAreCappedBelowItsCount)
{
    // A program of steps 0 and 1 (1 hour each at 10.0 ul/hr) run 3 times,
    // then 10 hours at 20.0 ul/hr. With 90 ul the program's three runs use
    // 60 ul; the last step empties the rest in 90 minutes.
    CPumpSettingRecord& r = Current();
    calctest::SetSteps(r, {3, 255, 0});
    r.m_nStepDuration[2] = 100;
    r.m_nStepFlowRate[2] = 200;
    r.m_nTotalDuration = 160;
    r.m_nTotalVolume = 26000;
    int minutes = -1;
    EXPECT_EQ(Account(90, &minutes), 75u);
    EXPECT_EQ(minutes, 30);
}

TEST_F(TimeAccountingTest, ReservoirWithNothingDeliveredNeverDividesByZero)
{
    // A program whose steps flow at 0 (2 x 1 hour, 3 runs), then 1 hour at
    // 10.0 ul/hr: the program takes its 6 hours, the step empties 5 ul in 30 minutes.
    CPumpSettingRecord& r = Current();
    calctest::SetSteps(r, {3, 255, 0});
    r.m_nStepFlowRate[0] = 0;
    r.m_nStepFlowRate[1] = 0;
    r.m_nTotalDuration = 70;
    r.m_nTotalVolume = 1000;
    int minutes = -1;
    EXPECT_EQ(Account(5, &minutes), 65u);
    EXPECT_EQ(minutes, 30);

    // Nothing usable left when the empty program comes: the walk stops there.
    Fundamentals().m_nReserveVolume = 5;
    EXPECT_EQ(Account(5, &minutes), 0u);
    EXPECT_EQ(minutes, 0);

    // A single step at 0 with the usable volume already gone: no time added.
    calctest::SetSteps(r, {0, 0});
    r.m_nStepFlowRate[0] = 0;
    r.m_nTotalDuration = 20;
    r.m_nTotalVolume = 1000;
    Fundamentals().m_nReserveVolume = 1000;
    EXPECT_EQ(Account(900, &minutes), 0u);
}

TEST_F(TimeAccountingTest, CurrentStepNow)
{
    StepsWithProgram();
    CurrentGroup().m_nFlowRateMode = 1;
    Current().m_nStartDateTime = Packed("10/05/10 08:00");
    struct Case {
        int hour, minute;
        int step, run;
    };
    const Case cases[] = {
        {8, 30, 0, 0},  {9, 0, 1, 0},  // step 0 ends exactly now: step 1 runs
        {11, 30, 1, 1},                // 3.5 hours: second run, step 1
        {13, 59, 1, 2},                // 59 tenths: third run, step 1
        {14, 5, 2, 2},  {20, 0, 2, 0}, // beyond the end: the last step in use (a zero duration after it)
    };
    for (const Case& c : cases) {
        SetNow(2010, 5, 10, c.hour, c.minute);
        SaveToFiles();
        int run = -1;
        EXPECT_EQ(CInfusionCalc().CurrentStepNow(&run), c.step) << c.hour << ":" << c.minute;
        EXPECT_EQ(run, c.run) << c.hour << ":" << c.minute;
    }

    // Ten steps in use and a start long ago: step 9.
    calctest::SetSteps(Current(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    SaveToFiles();
    int run = -1;
    EXPECT_EQ(CInfusionCalc().CurrentStepNow(&run), 9);

    // A constant-flow group: 0.
    CurrentGroup().m_nFlowRateMode = 0;
    SaveToFiles();
    EXPECT_EQ(CInfusionCalc().CurrentStepNow(&run), 0);
    EXPECT_EQ(run, 0);
}

} // namespace
