/*
 * Turns typed or stored step values into what the dialog shows and stores. Rates and doses go
 * through SnapToPumpRange, once as rates and once as doses at the step's weight. Program numbers
 * are read from their texts, closed up and turned into repeat codes. RebuildColumns and
 * ColumnsFromStoredSteps both hand each row, in order, to a DateColumns, which keeps the time
 * elapsed since the protocol start and writes the dates. Throughout, the rows in use end at the
 * first zero duration, and a run count counts only in 2..250.
 */
#include "modes/VariableFlowSteps.h"

#include <algorithm>

#include "data/SystemData.h"

namespace varflow {

namespace {

// The repeat code of a repeated program's last row: RepeatCodeOf returns it, and a stored mark
// equal to it closes the program in ColumnsFromStoredSteps.
constexpr int kCloseCode = 255;

bool IsRunCount(std::uint32_t times)
{
    // 0, 1 and anything above 250, the close code 255 included, all mean a single run.
    return times >= 2 && times <= 250;
}

std::uint32_t NumberOf(const CString& text)
{
    return CSystemData::ParseScaledDecimal(text, 0);
}

// The rows in use: those before the first row without a duration.
int StepsInUse(const Values& durations)
{
    // With no zero duration the search returns end, so all ten rows count; durations {5, 3, 0,
    // ...} give 2.
    const auto empty = std::find(durations.begin(), durations.end(), 0u);
    return static_cast<int>(empty - durations.begin());
}

// Fills the start and end columns row by row while the time from the start
// of the protocol runs on.
class DateColumns {
public:
    DateColumns(PackedDateTime start, Texts& starts, Texts& ends, CString& endText)
        : m_start(start), m_starts(starts), m_ends(ends), m_endText(endText)
    {
        // Cleared first, then overwritten by each End, so it finishes as the end date of the last
        // row that ends a program.
        m_endText = "";
    }

    // A row that starts a program running `runs` times; a program that does
    // not repeat (runs outside 2..250) ends on this row.
    void StartProgram(int i, std::uint32_t duration, std::uint32_t runs)
    {
        m_starts[i] = Now();
        if (IsRunCount(runs)) {
            m_runs = runs;
            // A repeated program's whole time is added row by row. Rows of 2 and 3 run 3 times add
            // 6 here and 9 in ContinueProgram, so the end written on the last row is start + 15.
            m_elapsed += duration * runs;
            m_ends[i] = kNoDate;
        } else {
            m_runs = 1;
            m_elapsed += duration;
            End(i);
        }
    }

    // A later row of a repeated program; `closes` on its last row.
    void ContinueProgram(int i, std::uint32_t duration, bool closes)
    {
        m_starts[i] = kNoDate;
        m_elapsed += duration * m_runs;
        if (closes)
            End(i);
        else
            m_ends[i] = kNoDate;
    }

    void Empty(int i)
    {
        m_starts[i] = "";
        m_ends[i] = "";
    }

private:
    CString Now() const { return CSystemData::FormatDateTimePlusDuration(m_start, m_elapsed); }
    void End(int i)
    {
        m_ends[i] = Now();
        m_endText = m_ends[i];
    }

    PackedDateTime m_start;
    Texts& m_starts;
    Texts& m_ends;
    CString& m_endText;
    // Tenths of hours since the protocol start, summed over the rows handed in so far.
    std::uint32_t m_elapsed = 0;
    std::uint32_t m_runs = 1;
};

} // namespace

std::uint32_t SnapToPumpRange(std::uint32_t value, std::uint32_t low, std::uint32_t mid, std::uint32_t minimum,
                              std::uint32_t maximum)
{
    // The checks run in this order. With low 2, mid 5, minimum 10 and maximum 1000: 3 becomes 2, 7
    // becomes 5, 1500 becomes 1000, and 0, 2, 5 and 10..1000 stay as they are.
    if (value > 0 && value < mid) value = low;
    if (value > mid && value < minimum) value = mid;
    if (value > maximum) value = maximum;
    if (value != 0 && value != low && value != mid && value < minimum) value = minimum;
    return value;
}

DoseAndRate LimitFlowEntry(std::uint32_t rate, const PumpRange& range, std::uint32_t concentration,
                           std::uint32_t weight)
{
    const std::uint32_t r = SnapToPumpRange(rate, kLowRate, kMidRate, range.minRate, range.shownMax);
    return {CSystemData::FlowToDose(r, 0, concentration, weight), r};
}

DoseAndRate LimitDoseEntry(std::uint32_t dose, const PumpRange& range, std::uint32_t concentration,
                           std::uint32_t weight, std::uint32_t maxWeight)
{
    // The low, mid and minimum rates become doses at this step's weight, so they can be compared
    // with the typed dose; the maximum is already a dose.
    const auto doseOf = [&](std::uint32_t rate) { return CSystemData::FlowToDose(rate, 0, concentration, weight); };
    const std::uint32_t d =
        SnapToPumpRange(dose, doseOf(kLowRate), doseOf(kMidRate), doseOf(range.minRate), range.shownMax);
    const std::uint32_t r = CSystemData::DoseToFlow(d, 0, concentration, weight);
    // The shown maximum dose was made at the heaviest weight, so its rate
    // there is the highest rate; the pump's own maximum holds besides, since
    // the shown dose is rounded to two decimals of its unit.
    const std::uint32_t cap =
        std::min(CSystemData::DoseToFlow(range.shownMax, 0, concentration, maxWeight), range.maxRate);
    if (r > cap) return {doseOf(cap), cap};
    return {d, r};
}

RangeLabels MakeRangeLabels(bool doseEntry, std::uint32_t doseUnit, std::uint32_t flowUnit, const PumpRange& range,
                            std::uint32_t concentration, std::uint32_t minWeight, std::uint32_t maxWeight)
{
    if (doseEntry)
        return {CSystemData::FormatDoseFromFlow(range.minRate, doseUnit, concentration, minWeight) + "  ~",
                CSystemData::FormatDoseFromFlow(range.maxRate, doseUnit, concentration, maxWeight) +
                    CSystemData::DoseUnitText(doseUnit)};
    return {CSystemData::FormatFlowByUnit(range.minRate, flowUnit) + "  ~",
            CSystemData::FormatFlowByUnit(range.maxRate, flowUnit) + CSystemData::FlowUnitText(flowUnit)};
}

CString MaxDurationText(std::uint32_t maxDuration, std::uint32_t timeUnit)
{
    return CSystemData::FormatHoursByUnitDown(maxDuration, timeUnit) + CSystemData::HrDayWeekUnitText(timeUnit);
}

std::uint32_t DurationCap(std::uint32_t maxDuration, std::uint32_t timeUnit)
{
    return CSystemData::ParseHoursByUnit(MaxDurationText(maxDuration, timeUnit), timeUnit);
}

StepTotals TotalOfSteps(const Values& durations, const Values& rates, const int counts[kSteps])
{
    // Rows after the first zero duration are left out, even when they have a rate.
    StepTotals totals{StepsInUse(durations), 0, 0};
    for (int i = 0; i < totals.stepsInUse; ++i) {
        const auto runs = static_cast<std::uint32_t>(counts[i]);
        totals.time += durations[i] * runs;
        // The units multiply to 0.01 ul. For example, 20 (2 hours) at 50 (5 ul/hr) counted 3 times
        // adds 60 to the time and 3000, that is 30 ul, to the volume.
        totals.volume += durations[i] * rates[i] * runs;
    }
    return totals;
}

int RepeatCodeOf(const Values& programs, std::uint32_t times, int step)
{
    const Values& p = programs;
    const int count = IsRunCount(times) ? static_cast<int>(times) : 0;
    if (step == 0) return p[0] == p[1] ? count : 0;
    if (step == kSteps - 1) return p[step] != 0 && p[step - 1] == p[step] ? kCloseCode : 0;
    // For programs {1, 2, 2, 3, 3, 3, 0, ...}: step 1 with times 4 gives 4, step 2 gives 255, step
    // 3 with times 3 gives 3, step 4 gives 0, and step 5 gives 255 because step 6's number
    // differs.
    if (p[step - 1] < p[step] && p[step] == p[step + 1] && count) return count;
    if (p[step - 1] == p[step] && p[step] != p[step + 1]) return kCloseCode;
    return 0;
}

Values ProgramNumbersOf(const Texts& programs)
{
    Values numbers{};
    for (int i = 0; i < kSteps; ++i)
        numbers[i] = NumberOf(programs[i]);
    return numbers;
}

void CloseProgramGaps(Texts& programs)
{
    std::uint32_t lastTyped = 0;
    int lastWritten = 0;
    for (CString& text : programs) {
        const std::uint32_t typed = NumberOf(text);
        if (typed == 0) continue;
        // Only the typed number of the previous numbered row is compared. Typed {3, 3, empty, 7,
        // 5, 5} becomes {1, 1, empty, 2, 3, 3}, and going back to an earlier number, as in 1, 2,
        // 1, starts a new program (1, 2, 3).
        const int number = lastWritten != 0 && typed == lastTyped ? lastWritten : lastWritten + 1;
        text = CSystemData::NumberOrEmptyText(number);
        lastTyped = typed;
        lastWritten = number;
    }
}

void RebuildColumns(const Values& durations, bool repeatOn, PackedDateTime start, Texts& programs, Texts& times,
                    Texts& starts, Texts& ends, CString& endText)
{
    const int inUse = StepsInUse(durations);
    // With repeat on every row in use has a number; a row without one
    // starts a program of its own.
    Values p{};
    for (int i = 0; repeatOn && i < inUse; ++i) {
        p[i] = NumberOf(programs[i]);
        // A missing number follows the row before: {empty, 2, empty, empty} gives 1, 2, 3, 4, and
        // each is written back as text.
        if (p[i] == 0) p[i] = i == 0 ? 1 : p[i - 1] + 1;
        programs[i] = CSystemData::NumberOrEmptyText(static_cast<int>(p[i]));
    }

    DateColumns dates(start, starts, ends, endText);
    std::uint32_t last = 0;
    for (int i = 0; i < kSteps; ++i) {
        // Rows past the last one in use are blanked. With repeat off, each row in use is a program
        // of one run and shows both of its dates.
        if (i >= inUse || !repeatOn) {
            programs[i] = "";
            times[i] = "";
            if (i >= inUse)
                dates.Empty(i);
            else
                dates.StartProgram(i, durations[i], 1);
            continue;
        }
        // Only a number above the previous row's number starts a program; an equal or lower number
        // continues the program that is open.
        const bool startsProgram = p[i] > last;
        // Whether the program of this row ends here.
        const bool closes = i == kSteps - 1 || i + 1 >= inUse || p[i + 1] != p[i];
        // Inner rows show "---". A program of one row shows "1", which StartProgram then ends on
        // the spot. The first of several rows keeps a typed 2..250, otherwise it gets "2".
        if (!startsProgram)
            times[i] = kNoCount;
        else if (closes)
            times[i] = "1";
        else if (!IsRunCount(NumberOf(times[i])))
            times[i] = "2";
        if (startsProgram)
            dates.StartProgram(i, durations[i], NumberOf(times[i]));
        else
            dates.ContinueProgram(i, durations[i], closes);
        last = p[i];
    }
}

void ColumnsFromStoredSteps(const Values& durations, bool repeatOn, PackedDateTime start, const int programs[kSteps],
                            const int marks[kSteps], Texts& programNo, Texts& times, Texts& starts, Texts& ends,
                            CString& endText)
{
    const int inUse = StepsInUse(durations);
    DateColumns dates(start, starts, ends, endText);
    int last = 0;
    for (int i = 0; i < kSteps; ++i) {
        programNo[i] = "";
        times[i] = "";
        if (i >= inUse) {
            dates.Empty(i);
        } else if (!repeatOn) {
            dates.StartProgram(i, durations[i], 1);
        } else {
            programNo[i] = CSystemData::NumberOrEmptyText(programs[i]);
            times[i] = CSystemData::NumberOrDashesText(marks[i]);
            // The marks drive the dates. On a first row, mark 1 ends the program at once and a
            // count opens a repeated program. Inner rows end it on mark 255 or on the tenth row.
            if (programs[i] > last)
                dates.StartProgram(i, durations[i], static_cast<std::uint32_t>(marks[i]));
            else
                dates.ContinueProgram(i, durations[i], i == kSteps - 1 || marks[i] == kCloseCode);
            last = programs[i];
        }
    }
}

EditableFields EditableRepeatFields(const Values& durations, const Values& programs, bool repeatOn)
{
    EditableFields editable;
    if (!repeatOn) return editable;
    const Values& p = programs;
    const auto used = [&](int i) { return durations[i] > 0; };
    editable.times[0] = used(0) && used(1) && p[0] == p[1];
    for (int i = 1; i < kSteps - 1; ++i) {
        if (!used(i)) continue;
        editable.program[i] = true;
        editable.times[i] = used(i + 1) && p[i - 1] < p[i] && p[i] == p[i + 1];
    }
    // The last row can start no program of several rows, since no row follows it, so its times are
    // never editable.
    editable.program[kSteps - 1] = used(kSteps - 1);
    return editable;
}

} // namespace varflow
