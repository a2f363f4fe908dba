/*
 * Checks the static CSystemData helpers that turn decimal text into scaled unsigned integers,
 * convert values between units, and format values back into text. Each test feeds a table of
 * inputs and traces the expected result through the helper's rules. For parsing, those rules are:
 * digits are kept, the fraction is cut to the given number of decimals, and other characters are
 * skipped. For unit conversion, a unit code picks a factor such as ×24, ÷24, ×1000 or ×168, and an
 * unknown code falls back to the base unit. Parsers that stop at "(" are also checked, and long
 * durations are held at the 32-bit maximum instead of wrapping.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/SystemData.h"

namespace {

using S = CSystemData;

// One row of the unsigned parser table: the input text, how many fraction digits are kept, and the
// value that results. The value is the digits read as a whole number, so "12.34" with 2 decimals
// is 1234.
struct ParseCase {
    std::string text;
    int decimals;
    std::uint32_t expected;
};

TEST(UnitsTest, ScaledDecimalsKeepDigitsAndTruncateTheFraction)
{
    // Worked rows: in "1,234.5" the comma is skipped, giving 12345. In "1.2.3" with 2 decimals the
    // second point is skipped, so "3" becomes the second fraction digit and the result is 123.
    // "0.05" with 1 decimal keeps only "0" and gives 0. The 200-nines row gives 4294967295 because
    // 2^32 divides 10^200, so 10^200 - 1 leaves remainder 2^32 - 1.
    const ParseCase cases[] = {
        {"12.34", 1, 123},
        {"12.39", 1, 123}, // truncated, not rounded
        {"12", 2, 1200},
        {"-3.5", 1, 35}, // the sign is skipped
        {"1.2.3", 2, 123},
        {"", 1, 0},
        {"---", 1, 0},
        {"abc", 2, 0},
        {"1,234.5", 1, 12345},
        {" 7 ", 0, 7},
        {"12.5", 0, 12}, // no decimals: the point ends the number
        {"0.05", 1, 0},
        {"4080000000", 0, 4080000000u},          // above the signed range
        {"4294967296", 0, 0},                    // past 32 bits: modulo 2^32
        {std::string(200, '9'), 0, 4294967295u}, // 10^200 - 1 modulo 2^32
        {std::string(300, ' ') + "1.5", 1, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::ParseScaledDecimal(c.text.c_str(), c.decimals), c.expected)
            << '"' << c.text << "\" n=" << c.decimals;
}

// Unlike the unsigned parser, a leading "-" negates the result, even when a space follows it. A
// second "-" before any digit makes the result 0.
TEST(UnitsTest, SignedScaledDecimalsFollowAtoiRules)
{
    const struct {
        const char* text;
        int decimals;
        std::int32_t expected;
    } cases[] = {
        {"-3.5", 1, -35}, {"- 3.5", 1, -35}, {"5-3", 0, 5}, // a later "-" ends the number
        {"3.-5", 1, 35},                                    // after the point a "-" is skipped
        {"--5", 0, 0},    {"12.34", 1, 123},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::ParseSignedScaledDecimal(c.text, c.decimals), c.expected) << c.text;
}

// The ToParen form reads only the text before "(", so digits inside the unit never reach the
// number. "(5)" therefore gives 0.
TEST(UnitsTest, ParsersStopAtTheParenthesis)
{
    EXPECT_EQ(S::ParseScaledDecimalToParen("12.5(ul/hr)", 1), 125u);
    EXPECT_EQ(S::ParseScaledDecimalToParen("1.250(ul)", 3), 1250u);
    EXPECT_EQ(S::ParseScaledDecimalToParen("(5)", 1), 0u);
    EXPECT_EQ(S::ParseScaledDecimal("12.5(ul/hr)", 1), 125u); // no cut: the unit's letters are skipped
    EXPECT_EQ(S::ParseFlow("12.5(24.0)", 0), 125u);
}

// Besides the value, the checked form reports through its bool argument whether the kept text
// fits. The table puts the limit between 4089999999 and 4090000000, and it rejects eleven kept
// characters even when they are leading zeros.
TEST(UnitsTest, CheckedFormFlagsNumbersThatDoNotFit)
{
    const struct {
        const char* text;
        int decimals;
        bool valid;
        std::uint32_t value; // compared only when valid
    } cases[] = {
        {"40899999.99", 2, true, 4089999999u},
        {"40900000.00", 2, false, 0},
        {"123456789.00", 2, false, 0}, // eleven kept characters
        {"00000000.01", 2, true, 1},   // ten kept, the first three 000
        {"99999999", 0, true, 99999999},
        {"1700000.00(ug/kg/hr)", 2, true, 170000000},
        {"4089999999(x)", 0, true, 4089999999u},
        {"4090000000", 0, false, 0},
        {"", 2, true, 0},
    };
    for (const auto& c : cases) {
        // The flag starts at the opposite of the expected answer, so a row passes only if the
        // parser actually writes the flag.
        bool valid = !c.valid;
        std::uint32_t value = S::ParseScaledDecimalChecked(valid, c.text, c.decimals);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The text is read as tenths and then held between 10 and 300. For example, "0.5" becomes 5 and is
// raised to 10, while "45.0" becomes 450 and is lowered to 300.
TEST(UnitsTest, ClampedParserStaysWithin10To300)
{
    const struct {
        const char* text;
        std::uint32_t expected;
    } cases[] = {{"0.5", 10}, {"", 10}, {"1.0", 10}, {"12.3", 123}, {"30.0", 300}, {"45.0", 300}, {"12.3(x)", 123}};
    for (const auto& c : cases)
        EXPECT_EQ(S::ParseClamped10To300(c.text), c.expected) << c.text;
}

struct UnitCase {
    const char* text;
    std::uint32_t unit;
    std::uint32_t expected;
};

TEST(UnitsTest, UnitParsersScaleByUnit)
{
    // Flow unit 1 divides the tenths by 24 and truncates: "24.0" is 240/24 = 10, "1.1" is 11/24 =
    // 0, and "3.6" is 36/24 = 1. Units 0, 7 and 0xFFFFFFFF leave the value as it is.
    const UnitCase flow[] = {
        {"24.0", 1, 10},         {"1.1", 1, 0},    {"3.6", 1, 1},
        {"12.5(ul/hr)", 0, 125}, {"12.5", 7, 125}, {"12.5", 0xFFFFFFFFu, 125},
    };
    for (const auto& c : flow)
        EXPECT_EQ(S::ParseFlow(c.text, c.unit), c.expected) << c.text << ' ' << c.unit;

    // Doses are hundredths. Unit 1 multiplies by 1000, unit 2 divides by 24, and unit 3 does both.
    // For example, "1.00" in unit 3 is 100 × 1000 / 24 = 4166.67, which gives 4167.
    const UnitCase dose[] = {
        {"12.34", 0, 1234},      {"1.00", 1, 100000},       {"24.00", 2, 100}, {"1.00", 2, 4},
        {"1.00", 3, 4167},       {"251659.31", 2, 1048581}, // single precision before the truncation
        {"1006.64", 3, 4194334}, {"12.34(x)", 9, 1234},
    };
    for (const auto& c : dose)
        EXPECT_EQ(S::ParseDose(c.text, c.unit), c.expected) << c.text << ' ' << c.unit;

    // Concentrations are tenths. Unit 1 multiplies by 1000 and unit 2 by 1000000, while unit 3
    // gives the same result as unit 0.
    const UnitCase concentration[] = {
        {"1.5", 0, 15},
        {"1.5", 1, 15000},
        {"1.5", 2, 15000000},
        {"1.5", 3, 15},
    };
    for (const auto& c : concentration)
        EXPECT_EQ(S::ParseConcentration(c.text, c.unit), c.expected) << c.text << ' ' << c.unit;

    // Durations too long for 32 bits are held at the largest value, never wrapped to a short one.
    const UnitCase hours[] = {{"2.5", 0, 25},
                              {"1.5", 1, 360},
                              {"2", 2, 3360},
                              {"2", 3, 20},
                              {"17895697.0", 1, 4294967280u},
                              {"17895697.1", 1, 0xFFFFFFFFu},
                              {"2556528.2", 2, 0xFFFFFFFFu},
                              {"429496729.7", 0, 0xFFFFFFFFu}};
    // Unit 1 multiplies the tenths by 24 and unit 2 by 168. For example, 178956970 × 24 =
    // 4294967280 fits in 32 bits, but 178956971 × 24 = 4294967304 does not and is held at
    // 0xFFFFFFFF. Likewise, 25565282 × 168 = 4294967376 is held.
    for (const auto& c : hours)
        EXPECT_EQ(S::ParseHoursByUnit(c.text, c.unit), c.expected) << c.text << ' ' << c.unit;

    // Unit 1 turns a per-day flow into per-hour by dividing by 24, so 240 becomes 10. Unit 0
    // passes the value through unchanged.
    EXPECT_EQ(S::FlowPerDayToPerHour(240, 1), 10u);
    EXPECT_EQ(S::FlowPerDayToPerHour(240, 0), 240u);
}

struct ConversionCase {
    std::uint32_t a, unit, b, c; // in the order of the operation's arguments
    std::uint32_t expected;
};

// The first row is the base case. Dose unit 1 is read 1000 times larger than unit 0, so dose 1 in
// unit 1 matches dose 1000 in unit 0. Dose unit 2 is divided by 24 first, so 2400 acts as 100 and
// gives 2.5, which rounds up to 3. A concentration of 0 gives 0.
TEST(UnitsTest, DoseAndFlowConvertThroughWeightAndConcentration)
{
    // dose, dose unit, concentration, weight
    const ConversionCase toFlow[] = {
        {1000, 0, 10000, 250, 25}, // 10.00 ug/kg/hr, 250 g, 1000 ug/ml: 2.5 ul/hr
        {1000, 0, 0, 250, 0},      {1, 1, 10000, 250, 25}, {2400, 2, 10000, 250, 3}, // 2.5 rounded half up
        {0, 2, 10000, 250, 0},     {7, 2, 7, 300, 12}, // the per-hour dose is single precision
        {1000, 4, 10000, 250, 25},
    };
    for (const auto& c : toFlow)
        EXPECT_EQ(S::DoseToFlow(c.a, c.unit, c.b, c.c), c.expected) << c.a << ' ' << c.unit;
    // The text is read as hundredths up to "(", so "10.00" becomes 1000 and the result matches the
    // first row of the toFlow table.
    EXPECT_EQ(S::DoseTextToFlow("10.00(ug/kg/hr)", 0, 10000, 250), 25u);

    // flow, dose unit, concentration, weight
    const ConversionCase toDose[] = {
        {25, 0, 10000, 250, 1000}, {25, 1, 10000, 250, 1},       {25, 2, 10000, 250, 24000}, {25, 3, 10000, 250, 24},
        {25, 0, 10000, 0, 0},      {1196, 0, 12345, 7, 2109232}, // base rounded to single precision first
    };
    // This is the inverse of DoseToFlow. Flow 25 gives dose 1000 in unit 0, 1 in unit 1 (÷1000),
    // 24000 in unit 2 (×24) and 24 in unit 3. A weight of 0 gives 0.
    for (const auto& c : toDose)
        EXPECT_EQ(S::FlowToDose(c.a, c.unit, c.b, c.c), c.expected) << c.a << ' ' << c.unit;

    // flow, concentration unit, dose, weight
    const ConversionCase toConcentration[] = {
        {25, 0, 1000, 250, 10000},   {25, 1, 1000, 250, 10}, {25, 2, 1000, 250, 0},
        {25, 0, 1000, 0, 0},         {0, 0, 1000, 250, 0}, // flow 0: no division by zero
        {7, 0, 48934, 300, 2097172},
    };
    // Flow 25 with dose 1000 and weight 250 gives 10000 in unit 0. Unit 1 divides by 1000, giving
    // 10, and unit 2 divides by 1000000, which truncates to 0.
    for (const auto& c : toConcentration)
        EXPECT_EQ(S::DoseFlowToConcentration(c.a, c.unit, c.b, c.c), c.expected) << c.a << ' ' << c.unit;
}

// Unit 1 divides the dose by 1000 (12345 gives 12), unit 2 multiplies it by 24 (296280), and unit
// 3 does both (296.28 truncates to 296). The value 16777217 is 2^24 + 1, which single precision
// cannot hold, so it becomes 2^24.
TEST(UnitsTest, ConvertDoseUnitAndTheUpperLimit)
{
    const struct {
        std::uint32_t dose, unit, expected;
    } cases[] = {
        {12345, 0, 12345},           {12345, 1, 12}, {12345, 2, 296280}, {12345, 3, 296},
        {16777217, 0, 16777216}, // held in single precision
        {12345, 0xFFFFFFFFu, 12345},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::ConvertDoseUnit(c.dose, c.unit), c.expected) << c.dose << ' ' << c.unit;

    // The limit for unit 0 is scaled in the same way as ConvertDoseUnit. For unit 2, 170000000 ×
    // 24 = 4080000000, which fits in an unsigned 32-bit value but not in a signed one. Units 4 and
    // 0xFFFFFFFF fall back to the unit 0 limit.
    EXPECT_EQ(S::DoseUpperLimit(0), 170000000u);
    EXPECT_EQ(S::DoseUpperLimit(1), 170000u);
    EXPECT_EQ(S::DoseUpperLimit(2), 4080000000u);
    EXPECT_EQ(S::DoseUpperLimit(3), 4080000u);
    EXPECT_EQ(S::DoseUpperLimit(4), 170000000u);
    EXPECT_EQ(S::DoseUpperLimit(0xFFFFFFFFu), 170000000u);
}

TEST(UnitsTest, NumericTexts)
{
    EXPECT_EQ(S::FormatFlowRate(25), "2.5(ul/hr)");
    EXPECT_EQ(S::FormatTenths(123), "12.3");
    EXPECT_EQ(S::FormatTenths(4294967295u), "429496729.5");
    EXPECT_EQ(S::FormatFlowByUnit(25, 0), "2.5");
    // Unit 1 multiplies the tenths by 24: 25 × 24 = 600, printed as "60.0". Unknown units print
    // the value unchanged.
    EXPECT_EQ(S::FormatFlowByUnit(25, 1), "60.0");
    EXPECT_EQ(S::FormatFlowByUnit(25, 5), "2.5");
    EXPECT_EQ(S::FormatConcentration(12345, 0), "1234.5");
    // Concentrations in units 1 and 2 are divided by 1000 and 1000000 and printed with one
    // decimal. For example, 1234.5 / 1000 = 1.2345, which prints as "1.2".
    EXPECT_EQ(S::FormatConcentration(12345, 1), "1.2");
    EXPECT_EQ(S::FormatConcentration(123456789, 2), "12.3");
    EXPECT_EQ(S::FormatConcentration(12345, 3), "1234.5");

    const struct {
        std::uint32_t dose, unit;
        const char* text;
    } doses[] = {
        {12345, 0, "123.45"}, {12345, 1, "0.12"},   {12345, 2, "2962.80"},
        {12345, 3, "2.96"},   {12345, 9, "123.45"}, {170000001, 0, "1700000.00"}, // dose / 100 in single precision
    };
    for (const auto& c : doses)
        EXPECT_EQ(S::FormatDose(c.dose, c.unit), c.text) << c.dose << ' ' << c.unit;

    EXPECT_EQ(S::FormatDoseFromFlow(25, 0, 10000, 250), "10.00");
    EXPECT_EQ(S::FormatDoseFromFlow(25, 2, 10000, 250), "240.00");
    EXPECT_EQ(S::FormatDoseFromFlow(25, 0, 10000, 0), "0.00");
}

// The Down form's expected texts match taking 0.05 off and printing one decimal in single
// precision. For example, 1.0 becomes 0.95, which is stored just below 0.95 and prints "0.9".
// Likewise, 2.6 becomes 2.55, which prints "2.5", and 2.5 becomes 2.45, which is stored just above
// 2.45 and prints "2.5". Units 1 and 2 divide by 24 and 168 first.
TEST(UnitsTest, HoursByUnitAndRoundedDown)
{
    const struct {
        std::uint32_t tenths, unit;
        const char* text;
        const char* down;
    } cases[] = {
        {26, 0, "2.6", "2.5"},       {25, 0, "2.5", "2.5"},
        {10, 0, "1.0", "0.9"}, // deliberately below the value
        {1234, 0, "123.4", "123.3"}, {240, 1, "1.0", "0.9"},
        {480, 1, "2.0", "2.0"}, // 1.95 rounded to single precision
        {1, 1, "0.0", "0.0"},   // negative after the subtraction
        {0, 0, "0.0", "0.0"},        {1680, 2, "1.0", "0.9"},
        {25, 7, "2.5", "2.5"},
    };
    // Both forms are checked on the same row, so each row also shows how far the Down form may lag
    // behind the plain one.
    for (const auto& c : cases) {
        EXPECT_EQ(S::FormatHoursByUnit(c.tenths, c.unit), c.text) << c.tenths << ' ' << c.unit;
        EXPECT_EQ(S::FormatHoursByUnitDown(c.tenths, c.unit), c.down) << c.tenths << ' ' << c.unit;
    }
}

} // namespace
