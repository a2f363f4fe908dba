// Drive codes, correction percents and the largest flow rate.
#include <gtest/gtest.h>

#include "tests/pump/CalcFixture.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"

namespace {

using calctest::CalcFixture;

class DriveCodeTest : public CalcFixture {
protected:
    void SetMode(int mask, int byFormula = 0)
    {
        Fundamentals().m_nDriveCodeMask = mask;
        Fundamentals().m_nDriveCodeByFormula = byFormula;
    }
    int Select(uint32_t rate) { return infusion::SelectDriveCode(*data, rate); }
};

TEST_F(DriveCodeTest, CapacitiesOfTheEightDefaultCodes)
{
    const uint32_t expected[8] = {20, 41, 62, 125, 187, 333, 416, 520};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(infusion::DriveCapacity(*data, Fundamentals().m_nDriveCode[i], 1000), expected[i]) << i;
}

TEST_F(DriveCodeTest, SelectDriveCodeInTableAndFormulaMode)
{
    struct Case {
        int mask;
        int byFormula;
        uint32_t rate;
        int code;
    };
    const Case cases[] = {
        // Defaults: only 44 enabled (margined capacity 149); above it the last enabled code.
        {16, 0, 1, 44},
        {16, 0, 149, 44},
        {16, 0, 150, 44},
        {16, 0, 100000, 44},
        // Rate 0 is never above "previous": 44 whatever the mask.
        {16, 0, 0, 44},
        {255, 0, 0, 44},
        {1, 0, 0, 44},
        // All enabled: margined capacities 16, 32, 49, 100, 149, 266, 332, 416.
        {255, 0, 1, 4},
        {255, 0, 16, 4},
        {255, 0, 17, 9},
        {255, 0, 100, 29},
        {255, 0, 101, 44},
        {255, 0, 417, 124},
        // The margin is taken of the truncated capacity, in integers: 41 * 4 / 5 = 32,
        // so 33 needs code 14 (it would fit code 9 at 41.67 x 0.8 = 33.3).
        {255, 0, 32, 9},
        {255, 0, 33, 14},
        // "Previous" moves only on enabled entries: with codes 4 and 44 enabled,
        // 17 lies above 4's margined 16 and within 44's 149.
        {0x11, 0, 17, 44},
        {0x11, 0, 16, 4},
        // Nothing enabled.
        {0, 0, 100, 44},
        // By formula: trunc(rate x 21600e6 / (5000 x 1800 x 1000 x 10)); 0 becomes 1, above 150 is 150.
        {16, 1, 100, 24},
        {16, 1, 10, 2},
        {16, 1, 1, 1},
        {16, 1, 0, 1},
        {16, 1, 100000, 150},
    };
    for (const Case& c : cases) {
        SetMode(c.mask, c.byFormula);
        EXPECT_EQ(Select(c.rate), c.code) << "mask " << c.mask << " formula " << c.byFormula << " rate " << c.rate;
    }
}

TEST_F(DriveCodeTest, SelectDriveCodeUsesTheWorkingRecordsCalibrationFactor)
{
    SetMode(255);
    data->m_working.m_nCalibrationFactor = 2000; // capacities 41, 83, ...: margined 32, 66, ...
    Current().m_nCalibrationFactor = 1;
    EXPECT_EQ(Select(32), 4);
    EXPECT_EQ(Select(33), 9);
}

TEST_F(DriveCodeTest, MaxDriveCode)
{
    struct Case {
        int mask;
        int byFormula;
        int code4; // the value of drive code entry 4
        int expected;
    };
    const Case cases[] = {
        {16, 0, 44, 44},  {255, 0, 44, 124}, {0x0F, 0, 44, 29}, {0, 0, 44, 44},
        {16, 1, 44, 150}, {16, 0, 200, 150}, {16, 0, 0, 1},     {16, 0, -1, 150},
    };
    for (const Case& c : cases) {
        SetMode(c.mask, c.byFormula);
        Fundamentals().m_nDriveCode[4] = c.code4;
        EXPECT_EQ(infusion::MaxDriveCode(*data), c.expected) << c.mask << " " << c.byFormula << " " << c.code4;
    }
}

TEST_F(DriveCodeTest, DriveCodeCorrectionHasNoMarginAndIgnoresFormulaMode)
{
    for (int i = 0; i < 8; ++i)
        Fundamentals().m_nDriveCodeCorrection[i] = 101 + i;
    struct Case {
        int mask;
        int byFormula;
        uint32_t rate;
        int correction;
    };
    const Case cases[] = {
        {16, 0, 1, 105},    {16, 0, 150, 105},  {16, 0, 187, 105}, {16, 0, 188, 100},
        {16, 0, 0, 100},    {16, 1, 100, 105},  {255, 0, 20, 101}, {255, 0, 21, 102},
        {255, 0, 520, 108}, {255, 0, 521, 100}, {0, 0, 10, 100},
    };
    for (const Case& c : cases) {
        SetMode(c.mask, c.byFormula);
        EXPECT_EQ(infusion::DriveCodeCorrection(*data, c.rate), c.correction)
            << c.mask << " " << c.byFormula << " " << c.rate;
    }
    SetMode(16);
    for (int i = 0; i < 8; ++i)
        Fundamentals().m_nDriveCodeCorrection[i] = 100;
    for (uint32_t rate : {0u, 1u, 187u, 188u, 5000u})
        EXPECT_EQ(infusion::DriveCodeCorrection(*data, rate), 100) << rate;
}

TEST_F(DriveCodeTest, RateCorrectionBands)
{
    for (int b = 0; b < 51; ++b)
        Fundamentals().m_nRateBucketCorrection[b] = b; // band b gives b + 50
    const std::pair<uint32_t, int> cases[] = {
        {0, 50},  {5, 50},    {6, 51},    {10, 51},  {11, 52},          {20, 52},
        {21, 53}, {491, 100}, {500, 100}, {501, 50}, {4294967295u, 50},
    };
    for (const auto& [rate, correction] : cases)
        EXPECT_EQ(infusion::RateCorrection(*data, rate), correction) << rate;

    auto defaults = calctest::NewDataSet();
    EXPECT_EQ(infusion::RateCorrection(*defaults, 250), 100);
    EXPECT_EQ(infusion::RateCorrection(*defaults, 501), 50);
}

TEST_F(DriveCodeTest, MaxFlowRateWithCeilingAndFloor)
{
    EXPECT_EQ(infusion::MaxFlowRate(*data), 17); // 1781.25 hundredths of ul/hr

    Fundamentals().m_nRateCorrectionFine = 100;
    EXPECT_EQ(infusion::MaxFlowRate(*data), 16); // trunc(16.8125)
    Fundamentals().m_nRateCorrectionFine = 0;

    // By formula the largest code is 150: 59 ul/hr, cut to the ceiling of 30.
    Fundamentals().m_nDriveCodeByFormula = 1;
    EXPECT_EQ(infusion::MaxFlowRate(*data), 30);
    Fundamentals().m_nMaxFlowRateIndex = 9; // ceiling 10 ul/hr
    EXPECT_EQ(infusion::MaxFlowRate(*data), 10);
    Fundamentals().m_nMaxFlowRateIndex = 50; // no ceiling
    EXPECT_EQ(infusion::MaxFlowRate(*data), 59);
    Fundamentals().m_nDriveCodeByFormula = 0;
    Fundamentals().m_nMaxFlowRateIndex = 29;

    // The floor raises a tiny capacity: 1.875 hundredths gives 0, raised to 1 (floor 1.0 ul/hr)
    // or 5 (floor index 6, 5.0 ul/hr).
    Fundamentals().m_nLimitCalibration = 1;
    EXPECT_EQ(infusion::MaxFlowRate(*data), 1);
    Fundamentals().m_nMinFlowRateIndex = 6;
    EXPECT_EQ(infusion::MaxFlowRate(*data), 5);
    Fundamentals().m_nMinFlowRateIndex = 7; // no floor
    EXPECT_EQ(infusion::MaxFlowRate(*data), 0);
}

TEST_F(DriveCodeTest, MaxFlowRateWithZeroConstantsStaysDefined)
{
    Fundamentals().m_nTimeBase = 0; // an infinite capacity: the ceiling holds
    EXPECT_EQ(infusion::MaxFlowRate(*data), 30);
    Fundamentals().m_nLimitCalibration = 0; // 0 / 0: no rate at all
    EXPECT_EQ(infusion::MaxFlowRate(*data), 0);
    Fundamentals().m_nTimeBase = 21600;
    EXPECT_EQ(infusion::MaxFlowRate(*data), 1); // capacity 0, raised to the floor
}

TEST_F(DriveCodeTest, OperationsReadTheFilesAsSaved)
{
    CInfusionCalc calc;
    EXPECT_EQ(calc.SelectDriveCode(17), 44);
    EXPECT_EQ(calc.MaxDriveCode(), 44);
    EXPECT_EQ(calc.MaxFlowRate(), 17);
    EXPECT_EQ(calc.MaxFlowRate2(), 17);

    SetMode(255);
    Fundamentals().m_nDriveCodeCorrection[1] = 77;
    Fundamentals().m_nRateBucketCorrection[2] = 10;
    data->m_working.m_nCalibrationFactor = 2000;
    SaveToFiles();
    EXPECT_EQ(calc.SelectDriveCode(17), 4); // margined 32 at factor 2000
    EXPECT_EQ(calc.MaxDriveCode(), 124);
    EXPECT_EQ(calc.DriveCodeCorrection(50), 77); // code 9 holds 42..83 at factor 2000
    EXPECT_EQ(calc.RateCorrection(15), 60);
    EXPECT_EQ(calc.MaxFlowRate(), 30); // code 124: 49.2 ul/hr, cut to the ceiling
}

} // namespace
