/*
 * Checks the static display-text and pump-code helpers of CSystemData against tables kept in the
 * test. The areas covered are code-to-text lookups and their fallback, the cam-rotation lookups
 * and their reverse, the pump serial text in both directions, its normalization and valid range,
 * the ordered flag rules that give a pump state and a pump status, and the stop-reason and number
 * texts. Each row pairs inputs with the value the helper must return. The text streamed into each
 * expectation names the row, so a failure points at it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/SystemData.h"

namespace {

using S = CSystemData;

// One code-to-text helper under test: entry n is the text for code n, and other is the text
// expected for any code past the list.
struct TextTable {
    const char* name;
    // Every helper in the table shares this signature, so one loop can drive them all.
    CString (*text)(std::uint32_t);
    std::vector<const char*> entries;
    const char* other;
};

TEST(DisplayTextsTest, CodeToTextTablesFallBackForOtherCodes)
{
    const TextTable tables[] = {
        {"AutoManual", S::AutoManualText, {"Auto", "Manual"}, "Auto"},
        {"ComPort", S::ComPortText, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}, "COM3"},
        {"MinHrDay", S::MinHrDayUnitText, {"(Min(s))", "(Hr(s))", "(Day(s))"}, "(Min(s))"},
        {"HrDayWeek", S::HrDayWeekUnitText, {"(Hr(s))", "(Day(s))", "(Week(s))"}, "(Hr(s))"},
        {"DayWeekMonth", S::DayWeekMonthUnitText, {"(Day(s))", "(Week(s))", "(Month(s))"}, "(Day(s))"},
        {"NoneDayWeekMonth", S::NoneDayWeekMonthUnitText, {"(-)", "(Day(s))", "(Week(s))", "(Month(s))"}, "(-)"},
        {"FlowUnit", S::FlowUnitText, {"(ul/hr)", "(ul/day)"}, "(ul/hr)"},
        {"DoseUnit", S::DoseUnitText, {"(ug/kg/hr)", "(mg/kg/hr)", "(ug/kg/day)", "(mg/kg/day)"}, "(ug/kg/hr)"},
        {"ConcentrationUnit", S::ConcentrationUnitText, {"(ug/ml)", "(mg/ml)", "(g/ml)"}, "(ug/ml)"},
        {"PickListCaption",
         S::PickListCaption,
         {"Section Name", "Animal Species", "Animal Strain", "Administration Route"},
         "Section Name"},
        {"StudyCaption",
         S::StudyCaption,
         {"Study Name", "Study Number (ID)", "Compound Number or ID", "Group Number or ID"},
         "Study Name"},
        {"FlowRateMode", S::FlowRateModeText, {"Constant", "Variable"}, "Constant"},
        {"InfusionMode", S::InfusionModeText, {"Instant", "RCV"}, "Instant"},
        {"Sex", S::SexText, {"-", "F", "M"}, "-"},
        {"StepValue", S::StepValueText, {"0.25", "0.5", "1.0", "2.0", "3.0", "4.0", "5.0"}, "0.25"},
    };
    // For each table, every listed code is checked, then the first code past the end, then the
    // largest unsigned value; the last two must both give the fallback. The fallback is the first
    // entry in every row except ComPort, whose fallback is COM3.
    for (const auto& t : tables) {
        for (std::uint32_t code = 0; code < t.entries.size(); ++code)
            EXPECT_EQ(t.text(code), t.entries[code]) << t.name << ' ' << code;
        EXPECT_EQ(t.text(static_cast<std::uint32_t>(t.entries.size())), t.other) << t.name;
        // Casting -1 gives the top of the 32-bit range, 4294967295.
        EXPECT_EQ(t.text(static_cast<std::uint32_t>(-1)), t.other) << t.name << " -1";
    }
}

// Index 7 and the largest unsigned index fall back to scale 25 and code 0, the same values as
// index 0.
TEST(DisplayTextsTest, CamRotationTables)
{
    const struct {
        std::uint32_t index, scale, code;
    } rows[] = {
        {0, 25, 0},   {1, 50, 1},   {2, 100, 3},
        {3, 200, 7},  {4, 300, 11}, {5, 400, 15},
        {6, 500, 19}, {7, 25, 0},   {static_cast<std::uint32_t>(-1), 25, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(S::LookupScale25To500(r.index), r.scale) << r.index;
        EXPECT_EQ(S::LookupCode1To19(r.index), r.code) << r.index;
    }
    // Builds the reverse lookup by brute force: for codes 0 to 20 the expected index is the last
    // index in 1..6 whose code matches, else 0. For example, code 3 gives 2 and code 2 gives 0;
    // index 0 is not searched, so code 0 also gives 0.
    for (std::uint32_t code = 0; code <= 20; ++code) {
        std::uint32_t expected = 0;
        for (std::uint32_t index = 1; index <= 6; ++index)
            if (S::LookupCode1To19(index) == code) expected = index;
        EXPECT_EQ(S::CodeToIndex1To19(code), expected) << code;
    }
    EXPECT_EQ(S::CodeToIndex1To19(19), 6u);
    EXPECT_EQ(S::CodeToIndex1To19(0), 0u);
}

// Each id reads as year, month, re-use pair and four-digit sequence. For example, 1010003456 is
// year 10, month 10, re-use 00 and sequence 3456, shown as "10X3456"; month 11 shows as Y, 12 as Z
// and 01 as its single digit. 611000000 round-trips here even though IsValidPumpId rejects it
// below.
TEST(DisplayTextsTest, PumpIdTextsBothWays)
{
    // IDs whose text reads back as the same ID.
    const struct {
        std::uint32_t id;
        const char* text;
    } roundTrips[] = {
        {611000000, "06Y0000"},  {611000001, "06Y0001"},  {1001003456, "1013456"},
        {1010003456, "10X3456"}, {1912009999, "19Z9999"}, {2001001234, "2011234"}, // made after 2019
        {2111000001, "21Y0001"}, {4212009999, "42Z9999"},
    };
    for (const auto& r : roundTrips) {
        EXPECT_EQ(S::FormatPumpSerial(r.id), r.text) << r.id;
        EXPECT_EQ(S::ParsePumpSerial(r.text), r.id) << r.text;
    }

    // A re-use pair of 40 or more adds a suffix (52 gives "-1", 92 gives "-2"); a pair below 40
    // adds nothing. Month 13 and ids outside the valid span show as "#######".
    const struct {
        std::uint32_t id;
        const char* text;
    } shown[] = {
        {700001234, "0701234"},  // month digits 0 are shown ...
        {1010123456, "10X3456"}, // re-use digits below 40 add nothing
        {1010523456, "10X3456-1"}, {1010923456, "10X3456-2"}, {1912319999, "19Z9999"}, {1912320000, "19Z0000"},
        {4212319999, "42Z9999"},   {1013000001, "#######"}, // month digits 13
        {610999999, "#######"},    {4212320000u, "#######"},  {0, "#######"},          {4294967295u, "#######"},
    };
    for (const auto& r : shown) {
        EXPECT_EQ(S::FormatPumpSerial(r.id), r.text) << r.id;
        // FormatPumpSerialText must agree with FormatPumpSerial on every row.
        EXPECT_EQ(S::FormatPumpSerialText(r.id), r.text) << r.id;
    }

    // Both suffixes parse to re-use pair 40. Lowercase, unknown month letters, the wrong length
    // and years 05 and 43 give 0; a space inside the sequence still parses, as 123.
    const struct {
        const char* text;
        std::uint32_t id;
    } parsed[] = {
        {"0701234", 0}, // ... but do not read back
        {"10X3456-1", 1010403456},
        {"10X3456-2", 1010403456}, // both suffixes read as re-used once
        {"10X3456-0", 1010003456},
        {"10x3456", 0}, // capitals only
        {"20A0001", 0},
        {"10X3456-", 0}, // 8 characters
        {"10X345", 0},
        {"", 0},
        {"05Z0001", 0},
        {"43Z0001", 0},
        {"10X-123", 0}, // a signed sequence is no sequence
        {"10X 123", 1010000123},
    };
    for (const auto& r : parsed)
        EXPECT_EQ(S::ParsePumpSerial(r.text), r.id) << r.text;
}

// A re-use pair below 40 gains 40 (0611000001 becomes 0611400001, and pair 12 becomes 52); a pair
// already at 40 or above stays. Ids outside the valid span give 0.
TEST(DisplayTextsTest, NormalizePumpSerialMarksReuse)
{
    const struct {
        std::uint32_t id, expected;
    } cases[] = {
        {611000000, 0},
        {611000001, 611400001},
        {1010123456, 1010523456},
        {1010523456, 1010523456},
        {1010923456, 1010923456},
        {1912320000, 1912720000}, // beyond the year 2019
        {4212319999u, 4212719999u},
        {4212320000u, 0},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::NormalizePumpSerial(c.id), c.expected) << c.id;
}

// The rows pin both ends of the valid span, 611000001 and 4212319999, together with the neighbour
// just outside each end and 0.
TEST(DisplayTextsTest, ValidPumpIdsRunFromYear06ToYear42)
{
    const struct {
        std::uint32_t id;
        bool valid;
    } rows[] = {
        {0, false}, {611000000, false}, {611000001, true}, {1912319999, true}, {4212319999, true}, {4212320000, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CSystemData::IsValidPumpId(r.id), r.valid) << r.id;
}

TEST(DisplayTextsTest, PumpStateRulesApplyInOrder)
{
    const struct {
        // The three flag bytes under test; counter is false when the rule text speaks of the
        // counter at zero.
        unsigned status, byte10, e4;
        bool counter;
        int expected;
        const char* rule;
    } cases[] = {
        {0x04, 0x80, 0x20, true, 1, "low battery before everything"},
        {0x83, 0x80, 0x20, true, 0, "0xE4 bit 5"},
        {0x80, 0x80, 0x00, true, 0, "neither stop bit"},
        {0x01, 0x80, 0x00, true, 0, "bit 0 alone without bit 7"},
        {0x82, 0x80, 0x00, false, 0, "bits 7 and 1 with the counter at zero"},
        {0x82, 0x80, 0x00, true, 2, "byte 10 bit 7: activated before"},
        {0x02, 0x80, 0x00, false, 2, "bit 1 without bit 7 ignores the counter"},
        {0x82, 0x00, 0x00, true, 1, "otherwise"},
        {0x81, 0x00, 0x00, false, 1, "bits 7 and 0"},
    };
    // Row one also sets 0xE4 bit 5, which yields 0 on its own, yet it gives 1: the low-battery bit
    // is tried first.
    for (const auto& c : cases)
        EXPECT_EQ(S::PumpStateFromFlags(c.status, c.byte10, c.e4, c.counter), c.expected) << c.rule;
}

// Row one sets every later trigger too, so 0xE4 bit 5 wins. Byte 10 counts only through mask 0x6F,
// so 0x90 gives 0. Status 0x26 gives 1, so bit 5 outranks bits 1 and 2.
TEST(DisplayTextsTest, PumpStatusRulesApplyInOrder)
{
    const struct {
        unsigned status, byte10, e4, e6;
        int expected;
        const char* rule;
    } cases[] = {
        {0x25, 0x6F, 0x20, 0x04, 1, "0xE4 bit 5 first"},
        {0x00, 0x01, 0x00, 0x00, 2, "byte 10 & 0x6F"},
        {0x00, 0x40, 0x00, 0x00, 2, "byte 10 bit 6"},
        {0x00, 0x90, 0x00, 0x00, 0, "byte 10 bits 7 and 4 do not count"},
        {0x00, 0x00, 0x00, 0x04, 2, "0xE6 bit 2"},
        {0x21, 0x00, 0x00, 0x00, 2, "bits 5 and 0"},
        {0x04, 0x00, 0x00, 0x00, 3, "a run has ended"},
        {0x02, 0x00, 0x00, 0x00, 3, "stop demanded"},
        {0x20, 0x00, 0x00, 0x00, 1, "bit 5 alone"},
        {0x26, 0x00, 0x00, 0x00, 1, "bit 5 with bits 1 and 2"},
        {0x00, 0x00, 0x00, 0x00, 0, "otherwise"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::PumpStatusFromFlags(c.status, c.byte10, c.e4, c.e6), c.expected) << c.rule;
}

TEST(DisplayTextsTest, StopReasonAndNumberTexts)
{
    EXPECT_EQ(S::StopReasonText(7), "Low battery");
    EXPECT_EQ(S::StopReasonText(3), "Stop demand");
    EXPECT_EQ(S::StopReasonText(1), "Time progress");
    // A reason code without a text gives an empty string.
    EXPECT_EQ(S::StopReasonText(0xF8), "");

    // Zero gives an empty text, and every other value, negatives included, gives its decimal form.
    EXPECT_EQ(S::NumberOrEmptyText(0), "");
    EXPECT_EQ(S::NumberOrEmptyText(-1), "-1");
    EXPECT_EQ(S::NumberOrEmptyText(255), "255");
    // Both 0 and 255 give dashes; 254 and negative values give their decimal form.
    EXPECT_EQ(S::NumberOrDashesText(0), "---");
    EXPECT_EQ(S::NumberOrDashesText(255), "---");
    EXPECT_EQ(S::NumberOrDashesText(254), "254");
    EXPECT_EQ(S::NumberOrDashesText(-1), "-1");
}

} // namespace
