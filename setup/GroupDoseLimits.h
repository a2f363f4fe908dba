// The calculated dose range of the Groups page and the bounds it puts on the
// page's dose column: the heaviest animal at the pump's highest flow rate
// gives the highest dose, the lightest animal at the lowest continuous rate
// the lowest. Group doses and flow rates outside the range are brought to
// its nearest end, never refused.
//
// Nothing here reads files or controls: the callers pass what the page shows.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"

struct GroupDoseLimits {
    CString maxDoseText;       // "Calculated Max Dose": "%.2f" and the unit text
    CString minDoseText;       // "Calculated Min Dose"
    std::uint32_t maxDose = 0; // bounds of a dose, hundredths of the column's dose unit
    std::uint32_t minDose = 0;
    std::uint32_t maxFlow = 0; // bounds of a flow rate, tenths of the column's flow unit
    std::uint32_t minFlow = 0;
};

// The range from the pump's highest and lowest flow rate (0.1 ul/hr), the
// concentration (0.1 ug/ml) and the estimated heaviest and lightest weight
// (g). The two texts are in dose unit `textUnit`; the bounds in the unit
// chosen for the column, `columnUnit` (a dose unit while doses are entered,
// a flow unit while flow rates are). Without a usable highest dose (no
// weight or no concentration yet) a dose is bounded only by the largest
// dose a field accepts, so a missing weight does not wipe the doses shown.
GroupDoseLimits CalculateGroupDoseLimits(std::uint32_t pumpMaxFlow, std::uint32_t pumpMinFlow,
                                         std::uint32_t concentration, std::uint32_t textUnit, std::uint32_t columnUnit,
                                         std::uint32_t maxWeight, std::uint32_t minWeight);

// The value of a dose-column text brought into the bounds: entry mode 1 reads
// a flow rate (one decimal), any other a dose (two decimals). 0 stays 0 (no
// value); a number too long to read counts as above the range.
std::uint32_t BoundGroupValue(const CString& text, int entryMode, const GroupDoseLimits& limits);

// A dose-column value as shown: "%.2f" of a dose, "%.1f" of a flow rate
// (entry mode 1), "-" for 0.
CString GroupValueText(std::uint32_t value, int entryMode);

// The largest concentration a protocol holds, 0.1 ug/ml.
constexpr std::uint32_t kMaxConcentration = 300000000;

// The concentration of a typed text in unit `concentrationUnit`, in 0.1
// ug/ml. The product is taken in 64 bits, so a large number in mg/ml or g/ml
// cannot wrap round to a small one: any value above kMaxConcentration,
// however large (also a number too long to read), gives kMaxConcentration + 1.
std::uint32_t TypedConcentrationOf(const CString& text, std::uint32_t concentrationUnit);

// The same, never above 30 g/ml (kMaxConcentration).
std::uint32_t ConcentrationOfText(const CString& text, std::uint32_t concentrationUnit);
