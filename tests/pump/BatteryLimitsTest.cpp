// Battery capacity and duration limits, from the figures of a new pump with
// the default fundamentals: a remaining capacity of 390, hourly consumption
// 18 at rate 0, 73 at 1.0 ul/hr, 573 at 10.0 ul/hr.
#include <gtest/gtest.h>

#include "tests/pump/CalcFixture.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"

namespace {

using calctest::CalcFixture;

class BatteryLimitsTest : public CalcFixture {
protected:
    // A constant protocol of 1.0 ul/hr for 100 hours in the working record.
    void ConstantProtocol()
    {
        data->m_working.m_nVariableFlow = 0;
        data->m_working.m_nConstFlowRate = 10;
        data->m_working.m_nConstDuration = 1000;
    }
    // The current animal's steps 0 and 1 form a program that runs 3 times.
    void ThreeRunProgram() { calctest::SetSteps(Current(), {3, 255}); }
    void RcvGroup() { CurrentGroup().m_nInfusionMode = 1; }

    double Capacity() { return infusion::RemainingCapacity(*data); }
};

TEST_F(BatteryLimitsTest, NewPumpFigures)
{
    EXPECT_EQ(Capacity(), 390.0);
    EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 4808);
    EXPECT_EQ(infusion::MaxStepDuration(*data, 0), 0);

    ConstantProtocol();
    EXPECT_EQ(infusion::ProtocolConsumption(*data), 731.0);
    EXPECT_EQ(infusion::MaxDurationForRate(*data, 10), 47080); // (35100 - 731) x 100 / 73
    EXPECT_EQ(infusion::MaxDurationForRate(*data, 0), 0);

    ThreeRunProgram();
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 10, 0), 15693); // 3436900 / (73 x 3)
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 10, 1), 15693);
    // No special case for rate 0: D = 18.
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 0, 0), 63646); // 3436900 / (18 x 3)
    // A single step outside the program runs once.
    calctest::SetSteps(Current(), {0, 3, 255});
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 10, 0), 47080);
}

TEST_F(BatteryLimitsTest, HourlyConsumptionAtTheLimitCalibration)
{
    // A constant protocol of 100 tenths consumes trunc(H x 100 / 100 + 1):
    // H(0) = 18, H(10) = 73, H(100) = 573, H(170) = 962 after truncation.
    const std::pair<int, double> cases[] = {{0, 19.0}, {10, 74.0}, {100, 574.0}, {170, 963.0}};
    data->m_working.m_nVariableFlow = 0;
    data->m_working.m_nConstDuration = 100;
    for (const auto& [rate, consumption] : cases) {
        data->m_working.m_nConstFlowRate = rate;
        EXPECT_EQ(infusion::ProtocolConsumption(*data), consumption) << rate;
    }
}

TEST_F(BatteryLimitsTest, DurationCeiling)
{
    ConstantProtocol();
    ThreeRunProgram();
    Fundamentals().m_nMaxDurationIndex = 0; // 744 hours
    EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 744);
    EXPECT_EQ(infusion::MaxDurationForRate(*data, 10), 7440);
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 10, 0), 7440);
    Fundamentals().m_nMaxDurationIndex = 3; // 8928 hours
    EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 4808);
}

TEST_F(BatteryLimitsTest, ProtocolConsumptionCountsRepeatsOfTheCurrentAnimal)
{
    CPumpSettingRecord& w = data->m_working;
    calctest::SetSteps(w, {0, 0, 0, 0});
    w.m_nStepFlowRate[0] = 10;
    w.m_nStepDuration[0] = 100;
    w.m_nStepFlowRate[1] = 100;
    w.m_nStepDuration[1] = 50;
    w.m_nStepFlowRate[2] = 0;
    w.m_nStepDuration[2] = 10;
    w.m_nStepActive[3] = 0; // not in use: adds nothing whatever it holds
    w.m_nStepDuration[3] = 1000;
    w.m_nStepFlowRate[3] = 100;
    // The repeat counts come from the current animal's record (3, 3, 1), not the working record's.
    calctest::SetSteps(Current(), {3, 255, 0});
    // trunc((73 x 100 x 3 + 573 x 50 x 3 + 18 x 10 x 1) / 100 + 1)
    EXPECT_EQ(infusion::ProtocolConsumption(*data), 1081.0);
    calctest::SetSteps(Current(), {0, 0, 0});
    EXPECT_EQ(infusion::ProtocolConsumption(*data), 362.0);
}

TEST_F(BatteryLimitsTest, EachFormulaUsesItsCalibrationFactor)
{
    // The limits use the fundamentals' limit calibration: at 1900 the hourly
    // consumption at rate 10 is 45 and 390 units last exactly 7800 hours.
    Current().m_nCalibrationFactor = 500;
    data->m_working.m_nCalibrationFactor = 500;
    Fundamentals().m_nLimitCalibration = 1900;
    EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 7800);

    // The deductions use the current animal's factor (flux term: 120 tenths).
    Fundamentals().m_nLimitCalibration = 950;
    CurrentAnimal().m_nCalibrationFlags = 2;
    Current().m_nValidationRotationCode = 3;
    Current().m_nValidationDriveCode = 0;
    Current().m_nCalibrationFactor = 1000;
    EXPECT_EQ(Capacity(), 387.0); // 390 - 120 x 176.4 / 9000
    Current().m_nCalibrationFactor = 2000;
    EXPECT_EQ(Capacity(), 388.0); // 390 - 120 x 97.2 / 9000
    Fundamentals().m_nLimitCalibration = 1900;
    EXPECT_EQ(Capacity(), 388.0);
}

TEST_F(BatteryLimitsTest, FluxCalibrationTerm)
{
    struct Case {
        int flags;
        int rotationCode;
        int driveCode;
        double capacity;
    };
    const Case cases[] = {
        {1, 3, 44, 390},                  // only the pump calibration: no term
        {0, 3, 44, 390}, {2, 3, 44, 389}, // t3 = 100 x 2 x 21600 / (45 x 36000) = 2.67 tenths
        {3, 3, 0, 387},                   // t3 = 120; the flushing rate 300 counts unscaled: H3 = 176.4
        {2, 19, 0, 378},                  // 500 hundredths of rotations: t3 = 600
        {2, 5, 0, 389},                   // an unknown code counts 25: t3 = 30
    };
    for (const Case& c : cases) {
        CurrentAnimal().m_nCalibrationFlags = c.flags;
        Current().m_nValidationRotationCode = c.rotationCode;
        Current().m_nValidationDriveCode = c.driveCode;
        EXPECT_EQ(Capacity(), c.capacity) << c.flags << " " << c.rotationCode << " " << c.driveCode;
    }
}

TEST_F(BatteryLimitsTest, PostRecoveryTerms)
{
    RcvGroup();
    // No RCV phase (no dates): only the flush of the dead volume, one tenth
    // at H(300) = 1602: 390 - 1602 / 9000.
    Current().m_nRcvStartDateTime = 0;
    EXPECT_EQ(Capacity(), 389.0);

    // The RCV phase from 10/05/01 00:00 to 10/05/04 14:00 (860 tenths) at
    // rate 30, with the hourly consumption unrounded (176.4, not 176).
    Current().m_nRcvStartDateTime = static_cast<int32_t>(CSystemData::ParseDateTime("10/05/01 00:00"));
    CurrentAnimal().m_nExchangeFromDateTime = static_cast<int32_t>(CSystemData::ParseDateTime("10/05/04 14:00"));
    EXPECT_EQ(Capacity(), 372.0);

    // An exchange before the RCV start, or either date unset: no RCV phase.
    CurrentAnimal().m_nExchangeFromDateTime = static_cast<int32_t>(CSystemData::ParseDateTime("10/04/30 14:00"));
    EXPECT_EQ(Capacity(), 389.0);
    CurrentAnimal().m_nExchangeFromDateTime = 0;
    EXPECT_EQ(Capacity(), 389.0);

    // A larger dead volume: 50 ul plus 10 ul of the pump at 30.0 ul/hr is
    // 21 tenths: 390 - 21 x 1602 / 9000.
    Current().m_nDeadVolume = 50000;
    Fundamentals().m_nFundamentalDeadVolume = 10000;
    EXPECT_EQ(Capacity(), 386.0);
}

TEST_F(BatteryLimitsTest, ExhaustedCapacityGivesNoDuration)
{
    ConstantProtocol();
    ThreeRunProgram();
    RcvGroup();
    Current().m_nDeadVolume = 2000000000;
    EXPECT_LT(Capacity(), 0.0);
    EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 0);
    EXPECT_EQ(infusion::MaxDurationForRate(*data, 10), 0);
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 10, 0), 0);
}

TEST_F(BatteryLimitsTest, ZeroDivisorsMakeTheProtocolNotFit)
{
    ConstantProtocol();
    ThreeRunProgram();
    struct Case {
        const char* what;
        void (*apply)(CSystemData&, int index);
    };
    const Case cases[] = {
        {"flushing rate 0",
         [](CSystemData& d, int i) {
             d.m_pumpSettings[i].m_nDeadVolumeFlowRate = 0;
             d.m_pumpSettings[i].m_nDeadVolume = 50000;
         }},
        {"flushing rate 0, no dead volume",
         [](CSystemData& d, int i) {
             d.m_pumpSettings[i].m_nDeadVolumeFlowRate = 0;
             d.m_pumpSettings[i].m_nDeadVolume = 0;
         }},
        {"calibration factor 0", [](CSystemData& d, int i) { d.m_pumpSettings[i].m_nCalibrationFactor = 0; }},
        {"calibration scale 0", [](CSystemData& d, int) { d.m_fundamentals.m_nCalibrationScale = 0; }},
        {"usable percent 0", [](CSystemData& d, int) { d.m_fundamentals.m_nUsableCapacityPercent = 0; }},
    };
    for (const Case& c : cases) {
        auto d = calctest::NewDataSet();
        d->m_header.m_nCurrentGroup = kGroup;
        d->m_groups[kGroup].m_nCurrentAnimal = kAnimal;
        d->m_groups[kGroup].m_nInfusionMode = 1;
        d->m_working = data->m_working;
        d->m_pumpSettings[kIndex] = data->m_pumpSettings[kIndex];
        c.apply(*d, kIndex);
        EXPECT_EQ(infusion::RemainingCapacity(*d), 0.0) << c.what;
        EXPECT_EQ(infusion::MaxStepDuration(*d, 10), 0) << c.what;
        EXPECT_EQ(infusion::MaxDurationForRate(*d, 10), 0) << c.what;
        EXPECT_EQ(infusion::MaxDurationForStep(*d, 10, 0), 0) << c.what;
        EXPECT_EQ(infusion::MaxDurationForStep(*d, 0, 0), 0) << c.what;
    }

    // A limit calibration of 0 makes every consumption infinite.
    Fundamentals().m_nLimitCalibration = 0;
    EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 0);
    EXPECT_EQ(infusion::MaxDurationForRate(*data, 10), 0);
    EXPECT_EQ(infusion::MaxDurationForStep(*data, 0, 0), 0);
}

TEST_F(BatteryLimitsTest, CurrentIndexesOutOfRangeGiveNoDuration)
{
    ConstantProtocol();
    const std::pair<int, int> bad[] = {{50, 0}, {-1, 0}, {kGroup, 50}, {kGroup, -1}};
    for (const auto& [group, animal] : bad) {
        data->m_header.m_nCurrentGroup = group;
        CurrentGroup().m_nCurrentAnimal = animal;
        EXPECT_EQ(Capacity(), 0.0) << group << " " << animal;
        EXPECT_EQ(infusion::MaxStepDuration(*data, 10), 0);
        EXPECT_EQ(infusion::MaxDurationForRate(*data, 10), 0);
        EXPECT_EQ(infusion::MaxDurationForStep(*data, 10, 3), 0);
    }
}

TEST_F(BatteryLimitsTest, OperationsReadTheFilesAsSaved)
{
    CInfusionCalc calc;
    EXPECT_EQ(calc.MaxStepDuration(10), 4808);
    EXPECT_EQ(calc.ProtocolConsumption(), 1); // an empty constant protocol: 18 x 0 / 100 + 1

    ConstantProtocol();
    ThreeRunProgram();
    SaveToFiles();
    EXPECT_EQ(calc.ProtocolConsumption(), 731);
    EXPECT_EQ(calc.MaxDurationForRate(10), 47080);
    EXPECT_EQ(calc.MaxDurationForStep(10, 0), 15693);
    EXPECT_EQ(calc.RemainingCapacity(*data), 390.0);

    Fundamentals().m_nMaxDurationIndex = 0;
    SaveToFiles();
    EXPECT_EQ(calc.MaxStepDuration(10), 744);
}

} // namespace
