// The rules of the Animals page on plain values (the page itself is driven in
// tests/gui/AnimalsPageTest.cpp).
#include <gtest/gtest.h>

#include "setup/AnimalRules.h"

namespace {

TEST(AnimalRules, AWeightGoesToTheMaximumFirstThenToTheMinimum)
{
    EXPECT_EQ(animals::ClampedWeight(0, 300, 200), 200u);
    EXPECT_EQ(animals::ClampedWeight(400, 300, 200), 300u);
    EXPECT_EQ(animals::ClampedWeight(250, 300, 200), 250u);
    // A range upside down ends at the minimum.
    EXPECT_EQ(animals::ClampedWeight(250, 100, 200), 200u);
}

TEST(AnimalRules, TheAlarmAndTheRefillingVolumeComeFromTheRemainingVolume)
{
    EXPECT_TRUE(animals::ReservoirAlarmed(50, 4999));
    EXPECT_FALSE(animals::ReservoirAlarmed(50, 5000));
    EXPECT_EQ(animals::RefillingVolume(80000), 10000u);
    EXPECT_EQ(animals::RefillingVolume(95000), 0u);
    EXPECT_EQ(animals::RefillingVolume(-100), 90100u);
}

} // namespace
