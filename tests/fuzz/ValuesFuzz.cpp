// The parsers of typed values: dates "yy/mm/dd hh:mm", scaled decimal
// numbers and the quantities read from them, and pump ID texts. The first
// input byte picks the number of decimals and a unit code (an unknown code
// included), the rest is the typed text.
//
// A date that parses prints and parses back to the same value; a number
// that the checked reader calls valid is the exact value of the text; a
// pump ID that parses prints and parses back to the same ID. Every value
// read also goes through the routines that print and convert it.
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "data/SystemData.h"

namespace {

// The value of the number in `text` before its first "(" with `decimals`
// fraction digits, read by the rules the number fields document (digits
// kept, every other character skipped, the fraction truncated and padded),
// computed in 64 bits and held at 10^15 so that it cannot wrap.
uint64_t ExactScaledValue(std::string_view text, int decimals)
{
    text = text.substr(0, text.find('('));
    constexpr uint64_t kCap = 1000000000000000ull;
    uint64_t value = 0;
    int fraction = 0;
    bool inFraction = false;
    auto append = [&](uint64_t digit) { value = value >= kCap ? kCap : value * 10 + digit; };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            append(static_cast<uint64_t>(c - '0'));
            if (inFraction && ++fraction >= decimals) break;
        } else if (c == '.') {
            if (fraction >= decimals) break;
            inFraction = true;
        }
    }
    for (; fraction < decimals; ++fraction)
        append(0);
    return value;
}

void Dates(const CString& text, uint32_t number)
{
    const PackedDateTime packed = CSystemData::ParseDateTime(text);
    CSystemData::FormatDateTimePlusDuration(packed, number);
    CSystemData::FormatEndDateTime(packed, number, number / 7);
    CSystemData::EarlierDateText(text, CString("20/02/29 12:00"));
    CSystemData::IsFutureDateTime(text);
    if (packed == 0) return;
    const CString shown = CSystemData::FormatPackedDateTime(packed);
    FUZZ_CHECK(CSystemData::ParseDateTime(shown) == packed);
    CSystemData::FormatPackedDateTimeLong(packed);
    CSystemData::FormatPackedDateLong(packed);
    // Without hour 24 or minute 60 (which roll over) an instant of the
    // fixed UTC zone packs back to the same value.
    const uint32_t hour = packed / 100 % 100, minute = packed % 100;
    if (hour < 24 && minute < 60)
        FUZZ_CHECK(CSystemData::PackLocalSeconds(CSystemData::LocalSecondsOfPacked(packed)) == packed);
}

uint32_t Numbers(const CString& text, int decimals, uint32_t unit)
{
    const uint32_t plain = CSystemData::ParseScaledDecimal(text, decimals);
    CSystemData::ParseSignedScaledDecimal(text, decimals);
    const uint32_t toParen = CSystemData::ParseScaledDecimalToParen(text, decimals);
    bool valid = false;
    const uint32_t checked = CSystemData::ParseScaledDecimalChecked(valid, text, decimals);
    FUZZ_CHECK(checked == toParen);
    if (valid) FUZZ_CHECK(checked == ExactScaledValue(text.str(), decimals) && checked < 4090000000u);
    if (text.Find('(') < 0) FUZZ_CHECK(plain == toParen);

    const uint32_t clamped = CSystemData::ParseClamped10To300(text);
    FUZZ_CHECK(clamped >= 10 && clamped <= 300);
    const uint32_t concentration = CSystemData::ParseConcentration(text, unit);
    const uint32_t dose = CSystemData::ParseDose(text, unit);
    const uint32_t flow = CSystemData::ParseFlow(text, unit);
    const uint32_t hours = CSystemData::ParseHoursByUnit(text, unit);
    CSystemData::DoseTextToFlow(text, unit, concentration, clamped);
    CSystemData::DoseToFlow(dose, unit, concentration, clamped);
    CSystemData::FlowToDose(flow, unit, concentration, clamped);
    CSystemData::DoseFlowToConcentration(flow, unit, dose, clamped);
    CSystemData::FormatFlowRate(flow);
    CSystemData::FormatFlowByUnit(flow, unit);
    CSystemData::FormatConcentration(concentration, unit);
    CSystemData::FormatDose(dose, unit);
    CSystemData::FormatDoseFromFlow(flow, unit, concentration, clamped);
    CSystemData::FormatHoursByUnit(hours, unit);
    CSystemData::FormatHoursByUnitDown(hours, unit);
    CSystemData::FormatDurationDays(hours);
    return plain;
}

void PumpIds(const CString& text)
{
    const uint32_t id = CSystemData::ParsePumpSerial(text);
    CSystemData::NormalizePumpSerial(id);
    const CString shown = CSystemData::FormatPumpSerial(id);
    if (id != 0 && shown != "#######") FUZZ_CHECK(CSystemData::ParsePumpSerial(shown) == id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Dates are local times: fix the zone, whatever the caller's is.
    setenv("TZ", "UTC0", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int decimals = data[0] % 5;
    const uint32_t unit = (data[0] >> 3) % 5;
    const CString text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    Dates(text, Numbers(text, decimals, unit));
    PumpIds(text);
    return 0;
}
