/*
 * Turns the pump's flow limits, the concentration and the weights into the Groups page's dose
 * texts and numeric bounds, which are then used to clamp, format and read the page's values.
 * CalculateGroupDoseLimits computes the range, and BoundGroupValue applies it to a typed text.
 * Concentration texts are scaled to 0.1 ug/ml according to their unit.
 */
#include "setup/GroupDoseLimits.h"

#include <algorithm>

#include "data/SystemData.h"

GroupDoseLimits CalculateGroupDoseLimits(std::uint32_t pumpMaxFlow, std::uint32_t pumpMinFlow,
                                         std::uint32_t concentration, std::uint32_t textUnit, std::uint32_t columnUnit,
                                         std::uint32_t maxWeight, std::uint32_t minWeight)
{
    GroupDoseLimits limits;
    const CString unitText = CSystemData::DoseUnitText(textUnit);
    limits.maxDoseText = CSystemData::FormatDoseFromFlow(pumpMaxFlow, textUnit, concentration, maxWeight) + unitText;
    limits.minDoseText = CSystemData::FormatDoseFromFlow(pumpMinFlow, textUnit, concentration, minWeight) + unitText;

    // The flow bounds as the column shows them: in tenths of its unit.
    limits.maxFlow = CSystemData::ParseScaledDecimal(CSystemData::FormatFlowByUnit(pumpMaxFlow, columnUnit), 1);
    // Formatting in the column's flow unit and reading back with one decimal makes each bound
    // exactly what the column would show.
    limits.minFlow = CSystemData::ParseScaledDecimal(CSystemData::FormatFlowByUnit(pumpMinFlow, columnUnit), 1);

    const std::uint32_t ceiling = CSystemData::DoseUpperLimit(columnUnit);
    auto dose = [ceiling](const CString& text) {
        bool valid = false;
        const std::uint32_t v = CSystemData::ParseScaledDecimalChecked(valid, text, 2);
        // An unreadable or too-large text gives the ceiling, so the bound falls back to the
        // largest dose the column's unit allows.
        return valid && v <= ceiling ? v : ceiling;
    };
    limits.maxDose = dose(limits.maxDoseText);
    if (limits.maxDose == 0) limits.maxDose = ceiling;
    // Capping the minimum at the maximum keeps lower no higher than upper in BoundGroupValue.
    limits.minDose = std::min(dose(limits.minDoseText), limits.maxDose);
    return limits;
}

std::uint32_t BoundGroupValue(const CString& text, int entryMode, const GroupDoseLimits& limits)
{
    const bool flow = entryMode == 1;
    const std::uint32_t upper = flow ? limits.maxFlow : limits.maxDose;
    const std::uint32_t lower = flow ? limits.minFlow : limits.minDose;
    bool valid = false;
    std::uint32_t v = CSystemData::ParseScaledDecimalChecked(valid, text, flow ? 1 : 2);
    // Example with dose bounds 20 to 500 hundredths: "10.00" reads as 1000 and becomes 500, "0.05"
    // reads as 5 and becomes 20, and "0" stays 0.
    if (!valid || v > upper) v = upper;
    if (v != 0 && v < lower) v = lower;
    return v;
}

CString GroupValueText(std::uint32_t value, int entryMode)
{
    if (value == 0) return "-";
    // A value of 1234 shows as "123.4" for a flow rate and as "12.34" for a dose.
    CString text;
    if (entryMode == 1)
        text.Format("%.1f", value / 10.0);
    else
        text.Format("%.2f", value / 100.0);
    return text;
}

std::uint32_t TypedConcentrationOf(const CString& text, std::uint32_t concentrationUnit)
{
    bool valid = false;
    const std::uint64_t tenths = CSystemData::ParseScaledDecimalChecked(valid, text, 1);
    std::uint64_t factor = 1;
    if (concentrationUnit == 1) factor = 1000;
    // Unit 1 scales by 1000 and unit 2 by 1000000, while any other unit keeps the tenths as read:
    // "2.5" in unit 1 gives 25 x 1000 = 25000.
    if (concentrationUnit == 2) factor = 1000000;
    if (!valid || tenths * factor > kMaxConcentration) return kMaxConcentration + 1;
    return static_cast<std::uint32_t>(tenths * factor);
}

std::uint32_t ConcentrationOfText(const CString& text, std::uint32_t concentrationUnit)
{
    // The over-range marker kMaxConcentration + 1 returned by TypedConcentrationOf is clamped back
    // to the maximum.
    return std::min(TypedConcentrationOf(text, concentrationUnit), kMaxConcentration);
}
