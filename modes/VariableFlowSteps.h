// The arithmetic of the "Variable Flow Mode" dialog on plain values: how a
// step's rate or dose is brought into the pump's range, how a battery
// maximum becomes the duration cap the dialog shows, the totals of a step
// list, the repeat code a row's program texts give, and the program, times,
// start and end columns.
//
// Units: flow rates in 0.1 ul/hr, doses in 0.01 ug/kg/hr, concentrations in
// 0.1 ug/ml, weights in grams, durations in tenths of hours.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/CString.h"
#include "data/PackedDateTime.h"

namespace varflow {

constexpr int kSteps = 10;
using Texts = std::array<CString, kSteps>;
using Values = std::array<std::uint32_t, kSteps>;

// The two rates a pump runs below its continuous range: 0.2 and 0.5 ul/hr.
constexpr std::uint32_t kLowRate = 2;
constexpr std::uint32_t kMidRate = 5;

// The placeholders of rows inside a repeated program.
inline constexpr const char* kNoCount = "---";
inline constexpr const char* kNoDate = "--/--/-- --:--";

// A rate or a dose brought into the pump's range: 0, exactly `low`, exactly
// `mid`, or `minimum`..`maximum` (low and mid stand for 0.2 and 0.5 ul/hr
// or their doses). A value below mid becomes low, one between mid and the
// minimum becomes mid, one above the maximum the maximum, and whatever is
// still under the minimum the minimum.
std::uint32_t SnapToPumpRange(std::uint32_t value, std::uint32_t low, std::uint32_t mid, std::uint32_t minimum,
                              std::uint32_t maximum);

struct PumpRange {
    std::uint32_t minRate;  // the lowest continuous rate
    std::uint32_t maxRate;  // the pump's highest rate
    std::uint32_t shownMax; // the maximum as the range label shows it, in the entry's own unit (rate or dose)
};

struct DoseAndRate {
    std::uint32_t dose;
    std::uint32_t rate;
};

// A typed rate in the pump's range, with its dose for the step's weight.
DoseAndRate LimitFlowEntry(std::uint32_t rate, const PumpRange& range, std::uint32_t concentration,
                           std::uint32_t weight);
// A typed dose (base unit) in the range of the doses of the pump's rates at
// the step's weight, and its rate. The rate never exceeds the pump's
// maximum, whatever the rounding of the shown maximum dose; a cut rate gets
// its dose again for the step's weight.
DoseAndRate LimitDoseEntry(std::uint32_t dose, const PumpRange& range, std::uint32_t concentration,
                           std::uint32_t weight, std::uint32_t maxWeight);

// The two range labels: the minimum followed by "  ~", and the maximum
// followed by its unit text. Doses are shown at the lightest (minimum) and
// heaviest (maximum) estimated weight.
struct RangeLabels {
    CString minimum;
    CString maximum;
};
RangeLabels MakeRangeLabels(bool doseEntry, std::uint32_t doseUnit, std::uint32_t flowUnit, const PumpRange& range,
                            std::uint32_t concentration, std::uint32_t minWeight, std::uint32_t maxWeight);

// The battery maximum of a step as the dialog shows it: rounded down to one
// decimal of the time unit, followed by the unit text.
CString MaxDurationText(std::uint32_t maxDuration, std::uint32_t timeUnit);
// The longest duration a step may take: the shown maximum read back, so
// what is applied is what the user sees.
std::uint32_t DurationCap(std::uint32_t maxDuration, std::uint32_t timeUnit);

// The totals of a step list: the steps in use are those before the first
// step without a duration; each counts `counts[i]` times.
struct StepTotals {
    int stepsInUse;
    std::uint32_t time;   // tenths of hours
    std::uint32_t volume; // 0.01 ul
};
StepTotals TotalOfSteps(const Values& durations, const Values& rates, const int counts[kSteps]);

// The repeat code of `step` given the program numbers of all rows and the
// times of that row: the count (2..250) on the first row of a program of
// several rows, 255 on its last row, 0 elsewhere.
int RepeatCodeOf(const Values& programs, std::uint32_t times, int step);
// The integers of the program-number texts ("" and "---" read as 0).
Values ProgramNumbersOf(const Texts& programs);

// Program numbers renumbered so that they start at 1 and rise by at most 1
// from one numbered row to the next: a row keeps the program of the row
// before when it was typed with the same number, otherwise it starts the
// next program. Empty rows stay empty.
void CloseProgramGaps(Texts& programs);

// The program, times, start and end columns from the texts as typed (the
// durations read from the duration texts). Rows from the first one without
// a duration on are emptied. With repeat on, a row in use without a number
// starts a program of its own, the first row of a program holds how often
// it runs ("1" for a single row, 2..250 for several; others become "2"),
// the later rows "---". A repeated program shows its start on its first row
// and its end, after every run, on its last; the rows between show the
// placeholder date. `endText` gets the protocol's end ("" without one).
void RebuildColumns(const Values& durations, bool repeatOn, PackedDateTime start, Texts& programs, Texts& times,
                    Texts& starts, Texts& ends, CString& endText);

// The same columns from a stored protocol: `programs` and `marks` are the
// program number and repeat mark of each stored step (the count on a
// repeated program's first step, 0 inside it, 255 on its last, 1 on a step
// of its own).
void ColumnsFromStoredSteps(const Values& durations, bool repeatOn, PackedDateTime start, const int programs[kSteps],
                            const int marks[kSteps], Texts& programNo, Texts& times, Texts& starts, Texts& ends,
                            CString& endText);

// Which program-number and times fields may be edited: none with repeat
// off; with repeat on, the program number of every row in use but the
// first, and the times of the first row of each program of several rows.
struct EditableFields {
    std::array<bool, kSteps> program{};
    std::array<bool, kSteps> times{};
};
EditableFields EditableRepeatFields(const Values& durations, const Values& programs, bool repeatOn);

} // namespace varflow
