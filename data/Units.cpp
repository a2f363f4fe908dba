// Number parsing and unit conversions.
//
// Where a value passes through single precision (a float) it is named
// below; everything else is computed in double precision from the unsigned
// 32-bit values, and products that stay integer are unsigned 32-bit.
#include <cmath>
#include <string>
#include <string_view>

#include "data/Archive.h"
#include "data/SystemData.h"

namespace {

enum DoseUnit : std::uint32_t { kUgPerKgHr = 0, kMgPerKgHr = 1, kUgPerKgDay = 2, kMgPerKgDay = 3 };
enum ConcentrationUnit : std::uint32_t { kUgPerMl = 0, kMgPerMl = 1, kGPerMl = 2 };
constexpr std::uint32_t kPerDay = 1; // flow unit ul/day, time unit days
constexpr std::uint32_t kWeeks = 2;  // time unit weeks

// The characters of `text` that make up its number, scaled to `decimals`
// fraction digits: digits (and, when `keepMinus`, a "-" before the decimal
// point), the fraction truncated, zeros appended for missing fraction
// digits. The text may be of any length: no fixed buffer is involved.
std::string KeptCharacters(std::string_view text, int decimals, bool keepMinus)
{
    std::string kept;
    int fractionDigits = 0;
    bool inFraction = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            kept += c;
            if (inFraction && ++fractionDigits >= decimals) break;
        } else if (c == '.') {
            if (fractionDigits >= decimals) break;
            inFraction = true;
        } else if (c == '-' && keepMinus && !inFraction) {
            kept += c;
        }
    }
    for (; fractionDigits < decimals; ++fractionDigits)
        kept += '0';
    return kept;
}

// The kept characters read like the C library's atoi, as a 32-bit pattern.
std::uint32_t ReadKept(const std::string& kept)
{
    return static_cast<std::uint32_t>(archive::ParseNumber(kept));
}

std::string_view BeforeParen(const CString& text)
{
    std::string_view s = text.str();
    return s.substr(0, s.find('('));
}

std::uint32_t ParseKept(std::string_view text, int decimals)
{
    return ReadKept(KeptCharacters(text, decimals, false));
}

// Truncation toward zero of a non-negative double into 32 bits; values past
// the 32-bit range are held at its largest value instead of being undefined.
std::uint32_t Truncate(double value)
{
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t RoundHalfUp(double value)
{
    return Truncate(value + 0.5);
}

// A per-day flow value expressed per hour, rounded half up.
std::uint32_t PerDayToPerHour(std::uint32_t value, std::uint32_t flowUnit)
{
    return flowUnit == kPerDay ? (value * 10 + 5) / 240 : value;
}

CString FormatOneDecimal(double value)
{
    return CString::Formatted("%.1f", value);
}

// Prints a dose in ug/kg/hr, held in single precision, in `doseUnit`.
CString FormatSingleDose(float ugPerKgHr, std::uint32_t doseUnit)
{
    double dose = ugPerKgHr;
    switch (doseUnit) {
    case kMgPerKgHr:
        dose = dose / 1000;
        break;
    case kUgPerKgDay:
        dose = dose * 24;
        break;
    case kMgPerKgDay:
        dose = dose * 24 / 1000;
        break;
    default:
        break;
    }
    return CString::Formatted("%.2f", dose);
}

double HoursDivisor(std::uint32_t timeUnit)
{
    switch (timeUnit) {
    case kPerDay:
        return 240;
    case kWeeks:
        return 1680;
    default:
        return 10;
    }
}

} // namespace

std::uint32_t CSystemData::ParseScaledDecimal(const CString& text, int decimals)
{
    return ParseKept(text.str(), decimals);
}

std::int32_t CSystemData::ParseSignedScaledDecimal(const CString& text, int decimals)
{
    return archive::ParseNumber(KeptCharacters(text.str(), decimals, true));
}

std::uint32_t CSystemData::ParseScaledDecimalToParen(const CString& text, int decimals)
{
    return ParseKept(BeforeParen(text), decimals);
}

std::uint32_t CSystemData::ParseScaledDecimalChecked(bool& valid, const CString& text, int decimals)
{
    std::string kept = KeptCharacters(BeforeParen(text), decimals, false);
    // Ten digits fit 32 bits when the first three are at most 408.
    valid = kept.size() < 10 || (kept.size() == 10 && ReadKept(kept.substr(0, 3)) <= 408);
    return ReadKept(kept);
}

std::uint32_t CSystemData::ParseClamped10To300(const CString& text)
{
    std::uint32_t v = ParseScaledDecimalToParen(text, 1);
    if (v < 10) return 10;
    if (v > 300) return 300;
    return v;
}

std::uint32_t CSystemData::ParseConcentration(const CString& text, std::uint32_t concentrationUnit)
{
    std::uint32_t v = ParseScaledDecimalToParen(text, 1);
    switch (concentrationUnit) {
    case kMgPerMl:
        return v * 1000;
    case kGPerMl:
        return v * 1000000;
    default:
        return v;
    }
}

std::uint32_t CSystemData::ParseDose(const CString& text, std::uint32_t doseUnit)
{
    std::uint32_t v = ParseScaledDecimalToParen(text, 2);
    switch (doseUnit) {
    case kMgPerKgHr:
        return v * 1000;
    case kUgPerKgDay:
        return Truncate(static_cast<float>(v / 24.0 + 0.5));
    case kMgPerKgDay:
        return Truncate(static_cast<float>(v * 1000 / 24.0 + 0.5));
    default:
        return v;
    }
}

std::uint32_t CSystemData::ParseFlow(const CString& text, std::uint32_t flowUnit)
{
    return PerDayToPerHour(ParseScaledDecimalToParen(text, 1), flowUnit);
}

std::uint32_t CSystemData::ParseHoursByUnit(const CString& text, std::uint32_t timeUnit)
{
    // A number too large for the result is held at the largest value rather
    // than wrapped round to a short duration, so that limits still apply.
    bool fits = false;
    const std::uint64_t v = ParseScaledDecimalChecked(fits, text, 1);
    if (!fits) return 0xFFFFFFFFu;
    std::uint64_t hours = v;
    switch (timeUnit) {
    case kPerDay:
        hours = v * 24;
        break;
    case kWeeks:
        hours = v * 168;
        break;
    default:
        break;
    }
    return hours > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(hours);
}

std::uint32_t CSystemData::DoseTextToFlow(const CString& text, std::uint32_t doseUnit, std::uint32_t concentration,
                                          std::uint32_t weight)
{
    return DoseToFlow(ParseScaledDecimalToParen(text, 2), doseUnit, concentration, weight);
}

std::uint32_t CSystemData::DoseToFlow(std::uint32_t dose, std::uint32_t doseUnit, std::uint32_t concentration,
                                      std::uint32_t weight)
{
    if (concentration == 0) return 0;
    double perHour;
    switch (doseUnit) {
    case kMgPerKgHr:
        perHour = dose * 1000;
        break;
    case kUgPerKgDay:
        perHour = static_cast<float>(dose / 24.0);
        break;
    case kMgPerKgDay:
        perHour = static_cast<float>(dose * 1000 / 24.0);
        break;
    default:
        perHour = dose;
        break;
    }
    return RoundHalfUp(perHour * weight / concentration);
}

std::uint32_t CSystemData::FlowToDose(std::uint32_t flow, std::uint32_t doseUnit, std::uint32_t concentration,
                                      std::uint32_t weight)
{
    if (weight == 0) return 0;
    double base = static_cast<float>(static_cast<double>(flow) * concentration / weight);
    switch (doseUnit) {
    case kMgPerKgHr:
        return RoundHalfUp(base / 1000);
    case kUgPerKgDay:
        return RoundHalfUp(base * 24);
    case kMgPerKgDay:
        return RoundHalfUp(base * 24 / 1000);
    default:
        return RoundHalfUp(base);
    }
}

std::uint32_t CSystemData::ConvertDoseUnit(std::uint32_t dose, std::uint32_t doseUnit)
{
    double base = static_cast<float>(dose);
    switch (doseUnit) {
    case kMgPerKgHr:
        return RoundHalfUp(base / 1000);
    case kUgPerKgDay:
        return Truncate(base * 24);
    case kMgPerKgDay:
        return RoundHalfUp(base * 24 / 1000);
    default:
        return Truncate(base);
    }
}

std::uint32_t CSystemData::DoseFlowToConcentration(std::uint32_t flow, std::uint32_t concentrationUnit,
                                                   std::uint32_t dose, std::uint32_t weight)
{
    if (weight == 0 || flow == 0) return 0;
    double base = static_cast<float>(static_cast<double>(dose) * weight / flow);
    switch (concentrationUnit) {
    case kMgPerMl:
        return RoundHalfUp(base / 1000);
    case kGPerMl:
        return RoundHalfUp(base / 1000000);
    default:
        return RoundHalfUp(base);
    }
}

std::uint32_t CSystemData::FlowPerDayToPerHour(std::uint32_t flow, std::uint32_t flowUnit)
{
    return PerDayToPerHour(flow, flowUnit);
}

std::uint32_t CSystemData::DoseUpperLimit(std::uint32_t doseUnit)
{
    switch (doseUnit) {
    case kMgPerKgHr:
        return 170000;
    case kUgPerKgDay:
        return 4080000000u;
    case kMgPerKgDay:
        return 4080000;
    default:
        return 170000000;
    }
}

CString CSystemData::FormatFlowRate(std::uint32_t flow)
{
    return CString::Formatted("%.1f(ul/hr)", flow / 10.0);
}

CString CSystemData::FormatTenths(std::uint32_t value)
{
    return FormatOneDecimal(value / 10.0);
}

CString CSystemData::FormatFlowByUnit(std::uint32_t flow, std::uint32_t flowUnit)
{
    return FormatOneDecimal((flowUnit == kPerDay ? flow * 24 : flow) / 10.0);
}

CString CSystemData::FormatConcentration(std::uint32_t concentration, std::uint32_t concentrationUnit)
{
    switch (concentrationUnit) {
    case kMgPerMl:
        return FormatOneDecimal(concentration / 10000.0);
    case kGPerMl:
        return FormatOneDecimal(concentration / 10000000.0);
    default:
        return FormatOneDecimal(concentration / 10.0);
    }
}

CString CSystemData::FormatDose(std::uint32_t dose, std::uint32_t doseUnit)
{
    return FormatSingleDose(static_cast<float>(dose / 100.0), doseUnit);
}

CString CSystemData::FormatDoseFromFlow(std::uint32_t flow, std::uint32_t doseUnit, std::uint32_t concentration,
                                        std::uint32_t weight)
{
    if (weight == 0) return "0.00";
    return FormatSingleDose(static_cast<float>(static_cast<double>(flow) * concentration / (weight * 100.0)), doseUnit);
}

CString CSystemData::FormatHoursByUnit(std::uint32_t tenthsOfHours, std::uint32_t timeUnit)
{
    return FormatOneDecimal(tenthsOfHours / HoursDivisor(timeUnit));
}

CString CSystemData::FormatHoursByUnitDown(std::uint32_t tenthsOfHours, std::uint32_t timeUnit)
{
    if (tenthsOfHours == 0) return FormatOneDecimal(0);
    float x = static_cast<float>(tenthsOfHours / HoursDivisor(timeUnit) - 0.05);
    return FormatOneDecimal(x < 0 ? 0.0 : x);
}
