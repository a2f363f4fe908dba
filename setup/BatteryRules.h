// The rules of the battery check of the Animals page on plain values: how a
// dose-entered step is brought into the pump's range before its battery
// estimate, the message for an animal whose battery is short, and which
// rows the grid shows to bring a failing animal into view.
//
// Units: flow rates in 0.1 ul/hr, doses in 0.01 ug/kg/hr, concentrations in
// 0.1 ug/ml, weights in grams.
#pragma once

#include <cstdint>

#include "modes/VariableFlowSteps.h"
#include "platform/core/CString.h"

namespace battery {

// What bounds the doses of a study's steps.
struct StepDoseRange {
    std::uint32_t minRate;       // the lowest continuous rate
    std::uint32_t maxRate;       // the pump's highest rate
    std::uint32_t concentration; // of the study
    std::uint32_t maxWeight;     // the estimated heaviest animal
    std::uint32_t doseUnit;      // the study's dose unit
};

// The highest dose of the study as a dose field would show it: the pump's
// highest rate for the heaviest animal, with two decimals of the study's dose
// unit, read back.
std::uint32_t ShownMaxDose(const StepDoseRange& range);

// A step's dose (base unit) at its weight brought into the pump's range, and
// its rate: a dose below that of 0.5 ul/hr becomes that of 0.2 ul/hr, one
// between 0.5 ul/hr and the lowest continuous rate that of 0.5 ul/hr, one
// above the shown maximum that maximum; the rate never exceeds the pump's.
varflow::DoseAndRate NormalisedStepDose(std::uint32_t dose, std::uint32_t weight, const StepDoseRange& range);

// "Insufficient battery life ... for <ID>. ..." The ID is taken as it is.
CString InsufficientBatteryMessage(const CString& animalId);

// The first row of a grid of `count` rows, 12 shown from `top`, that shows
// row `row`: `top` when it shows already, else the row itself at the top, or
// the last full window near the end.
int FirstRowShowing(int row, int top, int count);

} // namespace battery
