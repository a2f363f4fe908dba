#include <gtest/gtest.h>

#include "SystemData.h"

namespace {

using S = CSystemData;

TEST(LimitsTest, DriveDividerRows)
{
    const struct {
        std::uint32_t a, divider;
    } rows[] = {
        {0, 64},   {1, 42},  {4, 21},   {10, 10},  {11, 9},   {12, 68},  {13, 64},  {29, 32},
        {35, 26},  {36, 25},  // the first "equal to the previous divider" row
        {44, 21},  {74, 12}, {75, 103}, {79, 98},  {99, 79},  {124, 63}, {149, 52}, {150, 52},
        {8200, 0}, {4294967295u, 0},  // held at 0, never wrapping below it
    };
    for (const auto& r : rows) {
        std::uint32_t divider = 12345, code = 12345;
        S::ComputeDriveDivider(r.a, divider, code);
        EXPECT_EQ(divider, r.divider) << r.a;
        EXPECT_EQ(code, r.a + 1) << r.a;
    }
}

TEST(LimitsTest, FlowFloorTable)
{
    const std::uint32_t floors[] = {2, 5, 10, 20, 30, 40, 50};
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(S::LookupStep2To50(i), floors[i]) << i;
    EXPECT_EQ(S::LookupStep2To50(7), 0u);
    EXPECT_EQ(S::LookupStep2To50(4294967295u), 0u);
    EXPECT_EQ(S::NextNumber(150), 151);
}

}  // namespace
