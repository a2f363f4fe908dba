/*
 * Plain-value helpers for the battery check, none of which keeps state: the displayed maximum dose
 * and the step-dose limiting built on it, the warning text for an animal whose battery falls
 * short, and the arithmetic that picks the grid's first row.
 */
#include "setup/BatteryRules.h"

#include <algorithm>

#include "data/SystemData.h"

namespace battery {

namespace {

constexpr int kShownRows = 12;

} // namespace

std::uint32_t ShownMaxDose(const StepDoseRange& range)
{
    // Formatting the maximum as dose text and parsing it back rounds it to the two decimals the
    // dose field displays.
    return CSystemData::ParseDose(
        CSystemData::FormatDoseFromFlow(range.maxRate, range.doseUnit, range.concentration, range.maxWeight),
        range.doseUnit);
}

varflow::DoseAndRate NormalisedStepDose(std::uint32_t dose, std::uint32_t weight, const StepDoseRange& range)
{
    const varflow::PumpRange pump{range.minRate, range.maxRate, ShownMaxDose(range)};
    return varflow::LimitDoseEntry(dose, pump, range.concentration, weight, range.maxWeight);
}

CString InsufficientBatteryMessage(const CString& animalId)
{
    CString text = "Insufficient battery life to complete programmed protocol for <";
    text += animalId;
    text += ">.\n\nPlease modify protocol by reducing repeat times and/or duration of the least important part of "
            "your infusion protocol.";
    text += "\n\nPlease consider to recommended method especially when trying to obtain maximum infusion duration.";
    return text;
}

int FirstRowShowing(int row, int top, int count)
{
    if (row >= top && row < top + kShownRows) return top;
    if (row < top) return row;
    // Example with 30 rows: row 20 from top 0 gives max(30 - 12, 0) = 18, showing rows 18 to 29,
    // while row 5 from top 10 gives 5.
    if (row + kShownRows > count) return std::max(count - kShownRows, 0);
    return row;
}

} // namespace battery
