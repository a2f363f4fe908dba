// The arithmetic of the variable-flow steps, on plain values: the pump's
// rate range, the duration cap, totals, repeat codes and the columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/SystemData.h"
#include "modes/VariableFlowSteps.h"

namespace {

using namespace varflow;

// Rmin 1.0 ul/hr, the pump's maximum 17.0 ul/hr.
constexpr PumpRange kFlowRange{10, 170, 170};

Texts TextsOf(const std::vector<const char*>& first)
{
    Texts texts;
    for (size_t i = 0; i < first.size(); ++i)
        texts[i] = first[i];
    return texts;
}

Values ValuesOf(const std::vector<std::uint32_t>& first)
{
    Values values{};
    for (size_t i = 0; i < first.size(); ++i)
        values[i] = first[i];
    return values;
}

std::vector<std::string> Strings(const Texts& texts)
{
    std::vector<std::string> out;
    for (const CString& t : texts)
        out.push_back(t.str());
    return out;
}

TEST(VariableFlowStepsTest, RatesSnapIntoThePumpRange)
{
    struct Case {
        std::uint32_t typed, minimum, maximum, expected;
    };
    const Case cases[] = {
        {0, 10, 300, 0},
        {1, 10, 300, 2},
        {4, 10, 300, 2},
        {5, 10, 300, 5},
        {6, 10, 300, 5},
        {9, 10, 300, 5},
        {10, 10, 300, 10},
        {300, 10, 300, 300},
        {310, 10, 300, 300},
        // A maximum below the minimum: cut to the maximum, then raised to the minimum.
        {10, 10, 8, 10},
        // The lowest minimum, 0.2 ul/hr: 0.3 and 0.4 still become 0.2, 0.6 stays.
        {3, 2, 300, 2},
        {6, 2, 300, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToPumpRange(c.typed, kLowRate, kMidRate, c.minimum, c.maximum), c.expected)
            << c.typed << " in " << c.minimum << ".." << c.maximum;
}

TEST(VariableFlowStepsTest, FlowEntryGivesTheDoseAtTheStepsWeight)
{
    // 100.0 ug/ml at 250 g: 1.0 ul/hr is 0.40 ug/kg/hr.
    const DoseAndRate r = LimitFlowEntry(7, kFlowRange, 1000, 250);
    EXPECT_EQ(r.rate, 5u);
    EXPECT_EQ(r.dose, 20u);
    EXPECT_EQ(LimitFlowEntry(400, kFlowRange, 1000, 0).dose, 0u);
}

TEST(VariableFlowStepsTest, DosesSnapIntoTheDosesOfThePumpRange)
{
    struct Case {
        std::uint32_t dose, concentration, weight, shownMax;
        DoseAndRate expected;
    };
    // 100.0 ug/ml, estimates 200..300 g: the maximum label reads 5.67 ug/kg/hr.
    // At 250 g, 0.2, 0.5 and 1.0 ul/hr are the doses 8, 20 and 40.
    const Case cases[] = {
        {0, 1000, 250, 567, {0, 0}},
        {5, 1000, 250, 567, {8, 2}},
        {19, 1000, 250, 567, {8, 2}},
        {20, 1000, 250, 567, {20, 5}},
        {30, 1000, 250, 567, {20, 5}},
        {40, 1000, 250, 567, {40, 10}},
        {1000, 1000, 250, 567, {567, 142}},
        // Heavier than the heaviest estimate: the rate is cut to the maximum
        // and the dose follows for the animal's weight.
        {567, 1000, 400, 567, {425, 170}},
        // A maximum dose rounded up in a coarse unit (0.0567 shown as 0.06
        // mg/kg/hr) never lets the rate pass the pump's maximum.
        {10000, 10000, 300, 6000, {5667, 170}},
        // No concentration: nothing flows and no dose is given.
        {300, 0, 250, 0, {0, 0}},
        // No weight: no rate; the dose stays as typed within the maximum.
        {300, 1000, 0, 567, {300, 0}},
        {1000, 1000, 0, 567, {567, 0}},
    };
    for (const Case& c : cases) {
        const PumpRange range{10, 170, c.shownMax};
        const DoseAndRate r = LimitDoseEntry(c.dose, range, c.concentration, c.weight, 300);
        EXPECT_EQ(r.dose, c.expected.dose) << c.dose << " at " << c.weight << " g";
        EXPECT_EQ(r.rate, c.expected.rate) << c.dose << " at " << c.weight << " g";
    }
}

TEST(VariableFlowStepsTest, RangeLabels)
{
    struct Case {
        bool dose;
        std::uint32_t unit;
        const char *minimum, *maximum;
    };
    const Case cases[] = {
        {false, 0, "1.0  ~", "17.0(ul/hr)"},
        {false, 1, "24.0  ~", "408.0(ul/day)"},
        // Doses at the lightest (200 g) and heaviest (300 g) estimate.
        {true, 0, "0.50  ~", "5.67(ug/kg/hr)"},
        {true, 2, "12.00  ~", "136.00(ug/kg/day)"},
    };
    for (const Case& c : cases) {
        const RangeLabels labels = MakeRangeLabels(c.dose, c.unit, c.unit, kFlowRange, 1000, 200, 300);
        EXPECT_EQ(labels.minimum, c.minimum);
        EXPECT_EQ(labels.maximum, c.maximum);
    }
}

TEST(VariableFlowStepsTest, DurationCapIsTheMaximumAsShown)
{
    struct Case {
        std::uint32_t maximum, unit;
        const char* text;
        std::uint32_t cap;
    };
    const Case cases[] = {
        {1234, 0, "123.3(Hr(s))", 1233}, // rounded down: the cap lies below the maximum
        {1234, 1, "5.1(Day(s))", 1224},  {1234, 2, "0.7(Week(s))", 1176},
        {11, 1, "0.0(Day(s))", 0}, // under 0.05 of the display unit: nothing may run
        {0, 0, "0.0(Hr(s))", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaxDurationText(c.maximum, c.unit), c.text) << c.maximum;
        EXPECT_EQ(DurationCap(c.maximum, c.unit), c.cap) << c.maximum;
    }
}

TEST(VariableFlowStepsTest, TotalsCountTheStepsInUseWithTheirRuns)
{
    struct Case {
        std::vector<std::uint32_t> durations, rates;
        std::vector<int> counts;
        StepTotals expected;
    };
    const Case cases[] = {
        {{10, 20}, {100, 50}, {1, 1}, {2, 30, 2000}},
        // The list ends at the first step without a duration.
        {{10, 20, 0, 40}, {100, 50, 70, 10}, {1, 1, 1, 1}, {2, 30, 2000}},
        // Programs 1, 2, 2, 3 with program 2 run three times.
        {{10, 20, 30, 40}, {10, 20, 30, 40}, {1, 3, 3, 1}, {4, 200, 5600}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {10, 10, 10}},
        {{}, {}, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        int counts[kSteps] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        for (size_t i = 0; i < c.counts.size(); ++i)
            counts[i] = c.counts[i];
        const StepTotals t = TotalOfSteps(ValuesOf(c.durations), ValuesOf(c.rates), counts);
        EXPECT_EQ(t.stepsInUse, c.expected.stepsInUse);
        EXPECT_EQ(t.time, c.expected.time);
        EXPECT_EQ(t.volume, c.expected.volume);
    }
}

TEST(VariableFlowStepsTest, RepeatCodesFromTheProgramTexts)
{
    struct Case {
        std::vector<const char*> programs, times;
        std::vector<int> codes;
    };
    const Case cases[] = {
        // A program of several steps opens with its count and closes with 255.
        {{"1", "2", "2", "3"}, {"1", "3", "---", "1"}, {0, 3, 255, 0}},
        {{"1", "1", "1"}, {"4", "---", "---"}, {4, 0, 255}},
        {{"1", "2", "2", "2"}, {"1", "5", "---", "---"}, {0, 5, 0, 255}},
        // All ten steps in one program: step 10 closes it.
        {{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, {"7"}, {7, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
        // Programs of one step never repeat.
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, {}},
        // Only 2..250 runs open a program.
        {{"1", "1"}, {"251", "---"}, {0, 255}},
        // Repeat off: no numbers, no codes.
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        const Values programs = ProgramNumbersOf(TextsOf(c.programs));
        const Texts times = TextsOf(c.times);
        for (int step = 0; step < kSteps; ++step) {
            const int expected = step < static_cast<int>(c.codes.size()) ? c.codes[step] : 0;
            EXPECT_EQ(RepeatCodeOf(programs, CSystemData::ParseScaledDecimal(times[step], 0), step), expected)
                << "step " << step + 1 << " of " << c.programs.size();
        }
    }
}

TEST(VariableFlowStepsTest, ProgramNumbersCloseEveryGap)
{
    struct Case {
        std::vector<const char*> typed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"1", "1", "4", "5"}, {"1", "1", "2", "3"}},
        {{"1", "2", "1"}, {"1", "2", "3"}},
        {{"1", "5", "2"}, {"1", "2", "3"}},
        {{"3", "3", "4"}, {"1", "1", "2"}},
        {{"1", "", "2"}, {"1", "", "2"}},
    };
    for (const Case& c : cases) {
        Texts programs = TextsOf(c.typed);
        CloseProgramGaps(programs);
        std::vector<std::string> expected = c.expected;
        expected.resize(kSteps);
        EXPECT_EQ(Strings(programs), expected);
    }
}

class VariableFlowColumnsTest : public ::testing::Test {
protected:
    const PackedDateTime start = CSystemData::ParseDateTime("13/05/07 09:00");
    Texts programs, times, starts, ends;
    CString endText = "stale";

    void Rebuild(const std::vector<std::uint32_t>& durations, bool repeatOn)
    {
        RebuildColumns(ValuesOf(durations), repeatOn, start, programs, times, starts, ends, endText);
    }
    static std::vector<std::string> Padded(std::vector<std::string> first)
    {
        first.resize(kSteps);
        return first;
    }
};

TEST_F(VariableFlowColumnsTest, RepeatedProgramShowsItsStartAndItsEndAfterEveryRun)
{
    // Durations 1, 2, 3 and 4 hours; program 2 runs three times.
    programs = TextsOf({"1", "2", "2", "3"});
    times = TextsOf({"1", "3", "---", "1"});
    Rebuild({10, 20, 30, 40}, true);
    EXPECT_EQ(Strings(programs), Padded({"1", "2", "2", "3"}));
    EXPECT_EQ(Strings(times), Padded({"1", "3", "---", "1"}));
    EXPECT_EQ(Strings(starts), Padded({"13/05/07 09:00", "13/05/07 10:00", kNoDate, "13/05/08 01:00"}));
    EXPECT_EQ(Strings(ends), Padded({"13/05/07 10:00", kNoDate, "13/05/08 01:00", "13/05/08 05:00"}));
    EXPECT_EQ(endText, "13/05/08 05:00");

    // The same protocol as stored: program numbers and repeat marks.
    const int storedPrograms[kSteps] = {1, 2, 2, 3};
    const int marks[kSteps] = {1, 3, 255, 1};
    Texts storedProgramNo, storedTimes, storedStarts, storedEnds;
    CString storedEnd;
    ColumnsFromStoredSteps(ValuesOf({10, 20, 30, 40}), true, start, storedPrograms, marks, storedProgramNo, storedTimes,
                           storedStarts, storedEnds, storedEnd);
    EXPECT_EQ(Strings(storedProgramNo), Strings(programs));
    EXPECT_EQ(Strings(storedTimes), Strings(times));
    EXPECT_EQ(Strings(storedStarts), Strings(starts));
    EXPECT_EQ(Strings(storedEnds), Strings(ends));
    EXPECT_EQ(storedEnd, endText);
}

TEST_F(VariableFlowColumnsTest, TimesArePutInOrder)
{
    struct Case {
        std::vector<const char*> programs, times;
        std::vector<std::uint32_t> durations;
        std::vector<std::string> expectedPrograms, expectedTimes;
        std::uint32_t end; // tenths of hours from the start
    };
    const Case cases[] = {
        // The first row of a program of several rows runs 2..250 times.
        {{"1", "1"}, {"1", "---"}, {10, 10}, {"1", "1"}, {"2", "---"}, 40},
        {{"1", "1"}, {"251", ""}, {10, 10}, {"1", "1"}, {"2", "---"}, 40},
        {{"1", "1"}, {"7", ""}, {10, 10}, {"1", "1"}, {"7", "---"}, 140},
        // A single row runs once; step 1 always has a number.
        {{"", "2"}, {"9", "4"}, {10, 10}, {"1", "2"}, {"1", "1"}, 20},
        // A program cut short by a row without a duration ends on its last row in use.
        {{"1", "1", "1"}, {"3", "---", "---"}, {10, 10}, {"1", "1"}, {"3", "---"}, 60},
        // A row in use without a number starts a program of its own.
        {{"1", "2", ""}, {"1", "1", ""}, {10, 10, 10}, {"1", "2", "3"}, {"1", "1", "1"}, 30},
    };
    for (const Case& c : cases) {
        programs = TextsOf(c.programs);
        times = TextsOf(c.times);
        Rebuild(c.durations, true);
        EXPECT_EQ(Strings(programs), Padded(c.expectedPrograms));
        EXPECT_EQ(Strings(times), Padded(c.expectedTimes));
        EXPECT_EQ(endText, CSystemData::FormatDateTimePlusDuration(start, c.end)) << c.end;
    }
}

TEST_F(VariableFlowColumnsTest, RowsFromTheFirstWithoutDurationAreEmptied)
{
    programs = TextsOf({"1", "2", "3", "4"});
    times = TextsOf({"1", "1", "1", "1"});
    Rebuild({10, 20, 0, 40}, true);
    EXPECT_EQ(Strings(programs), Padded({"1", "2"}));
    EXPECT_EQ(Strings(starts), Padded({"13/05/07 09:00", "13/05/07 10:00"}));
    EXPECT_EQ(endText, "13/05/07 12:00");

    // Repeat off: no numbers; each row follows the one before.
    Rebuild({10, 20, 30}, false);
    EXPECT_EQ(Strings(programs), Padded({}));
    EXPECT_EQ(Strings(times), Padded({}));
    EXPECT_EQ(Strings(starts), Padded({"13/05/07 09:00", "13/05/07 10:00", "13/05/07 12:00"}));
    EXPECT_EQ(Strings(ends), Padded({"13/05/07 10:00", "13/05/07 12:00", "13/05/07 15:00"}));

    // Nothing in use: no end.
    Rebuild({}, false);
    EXPECT_EQ(endText, "");
}

TEST(VariableFlowStepsTest, EditableRepeatFields)
{
    struct Case {
        std::vector<std::uint32_t> durations, programs;
        bool repeatOn;
        std::vector<int> program, times; // 1 editable
    };
    const Case cases[] = {
        {{10, 10, 10, 10}, {1, 2, 2, 3}, true, {0, 1, 1, 1}, {0, 1, 0, 0}},
        // Step 1's number never; its times when steps 1 and 2 form a program.
        {{10, 10}, {1, 1}, true, {0, 1}, {1, 0}},
        // Step 10: its number with a duration, never its times.
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 9},
         true,
         {0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {{10, 10, 10}, {0, 0, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        const EditableFields e = EditableRepeatFields(ValuesOf(c.durations), ValuesOf(c.programs), c.repeatOn);
        for (int i = 0; i < kSteps; ++i) {
            const bool program = i < static_cast<int>(c.program.size()) && c.program[i];
            const bool times = i < static_cast<int>(c.times.size()) && c.times[i];
            EXPECT_EQ(e.program[i], program) << "program " << i + 1;
            EXPECT_EQ(e.times[i], times) << "times " << i + 1;
        }
    }
}

} // namespace
