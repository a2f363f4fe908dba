// Display texts, pick-list lookups, pump IDs and the pump's status flags.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/Archive.h"
#include "data/NuvolexDoc.h"
#include "data/ScratchRecord.h"
#include "data/SystemData.h"

namespace {

// Entry `code` of a table, `other` for any code beyond it.
template <std::size_t N> CString TableText(std::uint32_t code, const char* const (&texts)[N], const char* other)
{
    // A code past the end of the table gives `other`, so an out-of-range value still produces a
    // text.
    return code < N ? texts[code] : other;
}

struct CamRotation {
    const char* text;
    std::uint32_t scale; // rotations x 100
    // For example, 0.25 rotations gives code 0 and 5.0 gives code 19. Because the codes skip
    // values, CodeToIndex1To19 has to search the table.
    std::uint32_t code;  // rotations x 4 - 1
};

const CamRotation kCamRotations[] = {
    {"0.25", 25, 0},  {"0.5", 50, 1},   {"1.0", 100, 3},  {"2.0", 200, 7},
    {"3.0", 300, 11}, {"4.0", 400, 15}, {"5.0", 500, 19},
};
constexpr std::uint32_t kCamRotationCount = sizeof(kCamRotations) / sizeof(kCamRotations[0]);

const CamRotation& CamRotationAt(std::uint32_t index)
{
    // An index past the table falls back to entry 0, the 0.25 rotation.
    return kCamRotations[index < kCamRotationCount ? index : 0];
}

// The registration block as micropump.sys holds it now (its defaults where
// the file is missing or lacks a field). Only what the lookups read is
// loaded: the protocol file plays no part in it.
SystemRecord SavedRegistration()
{
    // Each call reads micropump.sys afresh through a new document, so every lookup sees the file
    // as it is now. The defaults are set first so that fields the file lacks keep them.
    SystemRecord data = scratchrecord::TakeAsIs();
    data->SetUserRegistrationDefaults();
    CNUVOLEXDoc().LoadSystemFiles(*data);
    return data;
}

// The operator names that are not empty, in slot order.
std::vector<CString> SavedOperatorNames()
{
    const auto saved = SavedRegistration();
    std::vector<CString> names;
    // Empty slots are skipped, so a name's position in this list is its index among the named
    // operators, not its slot number.
    for (const CString& name : saved->m_registration.m_strOperatorName)
        if (!name.IsEmpty()) names.push_back(name);
    return names;
}

using PickListCount = std::int32_t CUserRegistration::*;
using PickListEntries = CString (CUserRegistration::*)[CUserRegistration::kPickListSize];

// The entries of a pick list that count: its count read as unsigned, and
// never more than the list holds (a count from a damaged file cannot make a
// lookup read past the list).
std::uint32_t PickListSize(const CUserRegistration& r, PickListCount count)
{
    // The count is read as unsigned, so a negative count such as -1 becomes very large and is then
    // clamped to kPickListSize.
    return std::min(static_cast<std::uint32_t>(r.*count), static_cast<std::uint32_t>(CUserRegistration::kPickListSize));
}

CString PickListEntryAt(PickListCount count, PickListEntries entries, std::uint32_t n)
{
    const auto saved = SavedRegistration();
    const CUserRegistration& r = saved->m_registration;
    // Positions are counted from 1; position 0, or any position past the count, gives "-".
    if (n < 1 || n > PickListSize(r, count)) return "-";
    return (r.*entries)[n - 1];
}

int PickListIndexOf(PickListCount count, PickListEntries entries, const CString& text)
{
    const auto saved = SavedRegistration();
    const CUserRegistration& r = saved->m_registration;
    std::uint32_t size = PickListSize(r, count);
    for (std::uint32_t i = 0; i < size; ++i)
        if ((r.*entries)[i] == text) return static_cast<int>(i) + 1;
    return 0;
}

// Pump IDs outside these bounds are shown as no ID; year digits run from 06
// to 42.
constexpr std::uint32_t kFirstShownPumpId = 611000000u;
// An ID's decimal digits read as yy mm rr ssss: year, month, re-use digits and a four-digit
// sequence.
constexpr std::uint32_t kLastShownPumpId = 4212319999u;
constexpr std::uint32_t kFirstYearDigits = 6;
constexpr std::uint32_t kLastYearDigits = 42;
// Adds 40 to the re-use digits rr.
constexpr std::uint32_t kReusedOnce = 400000u; // re-use digits 40

constexpr const char* kNoPumpId = "#######";

constexpr unsigned kBit0 = 0x01, kBit1 = 0x02, kBit2 = 0x04, kBit5 = 0x20, kBit7 = 0x80;

bool Has(unsigned flags, unsigned bits)
{
    return (flags & bits) == bits;
}

} // namespace

CString CSystemData::AutoManualText(std::uint32_t code)
{
    static const char* const texts[] = {"Auto", "Manual"};
    return TableText(code, texts, "Auto");
}

CString CSystemData::ComPortText(std::uint32_t code)
{
    static const char* const texts[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    return TableText(code, texts, "COM3");
}

CString CSystemData::MinHrDayUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(Min(s))", "(Hr(s))", "(Day(s))"};
    return TableText(code, texts, "(Min(s))");
}

CString CSystemData::HrDayWeekUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(Hr(s))", "(Day(s))", "(Week(s))"};
    return TableText(code, texts, "(Hr(s))");
}

CString CSystemData::DayWeekMonthUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(Day(s))", "(Week(s))", "(Month(s))"};
    return TableText(code, texts, "(Day(s))");
}

CString CSystemData::NoneDayWeekMonthUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(-)", "(Day(s))", "(Week(s))", "(Month(s))"};
    return TableText(code, texts, "(-)");
}

CString CSystemData::FlowUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(ul/hr)", "(ul/day)"};
    return TableText(code, texts, "(ul/hr)");
}

CString CSystemData::DoseUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(ug/kg/hr)", "(mg/kg/hr)", "(ug/kg/day)", "(mg/kg/day)"};
    return TableText(code, texts, "(ug/kg/hr)");
}

CString CSystemData::ConcentrationUnitText(std::uint32_t code)
{
    static const char* const texts[] = {"(ug/ml)", "(mg/ml)", "(g/ml)"};
    return TableText(code, texts, "(ug/ml)");
}

CString CSystemData::PickListCaption(std::uint32_t code)
{
    static const char* const texts[] = {"Section Name", "Animal Species", "Animal Strain", "Administration Route"};
    return TableText(code, texts, "Section Name");
}

CString CSystemData::StudyCaption(std::uint32_t code)
{
    static const char* const texts[] = {"Study Name", "Study Number (ID)", "Compound Number or ID",
                                        "Group Number or ID"};
    return TableText(code, texts, "Study Name");
}

CString CSystemData::FlowRateModeText(std::uint32_t code)
{
    static const char* const texts[] = {"Constant", "Variable"};
    return TableText(code, texts, "Constant");
}

CString CSystemData::InfusionModeText(std::uint32_t code)
{
    static const char* const texts[] = {"Instant", "RCV"};
    return TableText(code, texts, "Instant");
}

CString CSystemData::SexText(std::uint32_t code)
{
    static const char* const texts[] = {"-", "F", "M"};
    return TableText(code, texts, "-");
}

CString CSystemData::StepValueText(std::uint32_t index)
{
    return CamRotationAt(index).text;
}

std::uint32_t CSystemData::LookupScale25To500(std::uint32_t index)
{
    return CamRotationAt(index).scale;
}

std::uint32_t CSystemData::LookupCode1To19(std::uint32_t index)
{
    return CamRotationAt(index).code;
}

std::uint32_t CSystemData::CodeToIndex1To19(std::uint32_t code)
{
    // The search starts at index 1, so code 0 and any code not in the table both give index 0.
    for (std::uint32_t index = 1; index < kCamRotationCount; ++index)
        if (kCamRotations[index].code == code) return index;
    return 0;
}

CString CSystemData::OperatorNameAt(int n)
{
    const std::vector<CString> names = SavedOperatorNames();
    // A negative or too large n gives an empty text.
    return n >= 0 && static_cast<std::size_t>(n) < names.size() ? names[static_cast<std::size_t>(n)] : CString();
}

int CSystemData::OperatorIndexOf(const CString& name)
{
    const std::vector<CString> names = SavedOperatorNames();
    auto found = std::find(names.begin(), names.end(), name);
    // The index is 0-based among the non-empty names; an unknown name also gives 0.
    return found == names.end() ? 0 : static_cast<int>(found - names.begin());
}

CString CSystemData::SectionNameAt(std::uint32_t n)
{
    return PickListEntryAt(&CUserRegistration::m_nSectionNameCount, &CUserRegistration::m_strSectionName, n);
}

CString CSystemData::AnimalSpeciesAt(std::uint32_t n)
{
    return PickListEntryAt(&CUserRegistration::m_nAnimalSpeciesCount, &CUserRegistration::m_strAnimalSpecies, n);
}

CString CSystemData::AnimalStrainAt(std::uint32_t n)
{
    return PickListEntryAt(&CUserRegistration::m_nAnimalStrainCount, &CUserRegistration::m_strAnimalStrain, n);
}

CString CSystemData::AdministrationRouteAt(std::uint32_t n)
{
    return PickListEntryAt(&CUserRegistration::m_nAdministrationRouteCount,
                           &CUserRegistration::m_strAdministrationRoute, n);
}

int CSystemData::SectionNameIndexOf(const CString& text)
{
    return PickListIndexOf(&CUserRegistration::m_nSectionNameCount, &CUserRegistration::m_strSectionName, text);
}

int CSystemData::AnimalSpeciesIndexOf(const CString& text)
{
    return PickListIndexOf(&CUserRegistration::m_nAnimalSpeciesCount, &CUserRegistration::m_strAnimalSpecies, text);
}

int CSystemData::AnimalStrainIndexOf(const CString& text)
{
    return PickListIndexOf(&CUserRegistration::m_nAnimalStrainCount, &CUserRegistration::m_strAnimalStrain, text);
}

int CSystemData::AdministrationRouteIndexOf(const CString& text)
{
    return PickListIndexOf(&CUserRegistration::m_nAdministrationRouteCount,
                           &CUserRegistration::m_strAdministrationRoute, text);
}

CString CSystemData::FormatPumpSerial(std::uint32_t id)
{
    if (id < kFirstShownPumpId || id > kLastShownPumpId) return kNoPumpId;
    // As an example, 1210400123 has year 12, month 10 (shown as 'X'), re-use digits 40 (giving the
    // suffix "-1") and sequence 0123, so it is shown as "12X0123-1".
    std::uint32_t month = id / 1000000 % 100;
    char monthChar;
    if (month <= 9)
        monthChar = static_cast<char>('0' + month);
    else if (month <= 12)
        monthChar = "XYZ"[month - 10];
    else
        return kNoPumpId;
    std::uint32_t reuse = id / 10000 % 100;
    // Re-use digits 00-39 give no suffix, 40-79 give "-1", and 80-99 give "-2".
    const char* suffix = reuse < 40 ? "" : reuse < 80 ? "-1" : "-2";
    return CString::Formatted("%02u%c%04u%s", id / 100000000, monthChar, id % 10000, suffix);
}

bool CSystemData::IsValidPumpId(std::uint32_t id)
{
    return id > kFirstShownPumpId && id <= kLastShownPumpId;
}

std::uint32_t CSystemData::ParsePumpSerial(const CString& text)
{
    const std::string& s = text.str();
    // Only the seven-character form and the nine-character form are accepted. In the longer form
    // only the digit at position 8 is read.
    if (s.size() != 7 && s.size() != 9) return 0;
    std::int32_t year = archive::ParseNumber(s.substr(0, 2));
    if (year < static_cast<std::int32_t>(kFirstYearDigits) || year > static_cast<std::int32_t>(kLastYearDigits))
        return 0;
    std::int32_t month;
    switch (s[2]) {
    case 'X':
        month = 10;
        break;
    case 'Y':
        month = 11;
        break;
    case 'Z':
        month = 12;
        break;
    default:
        month = archive::ParseNumber(s.substr(2, 1));
        if (month < 1 || month > 12) return 0;
        break;
    }
    // The four sequence characters read like atoi; a sign could make the
    // sequence negative and the ID another pump's, so that is refused.
    std::int32_t sequence = archive::ParseNumber(s.substr(3, 4));
    if (sequence < 0) return 0;
    std::uint32_t id = static_cast<std::uint32_t>(year) * 100000000u + static_cast<std::uint32_t>(month) * 1000000u +
                       static_cast<std::uint32_t>(sequence);
    // As an example, "12X0123-1" gives 12*100000000 + 10*1000000 + 123 = 1210000123, and the
    // suffix adds 400000 to make 1210400123. Any suffix digit of 1 or more adds 400000 once, so
    // "-2" reads the same as "-1".
    if (s.size() == 9 && archive::ParseNumber(s.substr(8, 1)) >= 1) id += kReusedOnce;
    return id;
}

std::uint32_t CSystemData::NormalizePumpSerial(std::uint32_t id)
{
    if (id <= kFirstShownPumpId || id > kLastShownPumpId) return 0;
    // Re-use digits below 40 have 40 added; for example, 1210000123 becomes 1210400123. IDs whose
    // digits are already 40 or more are returned unchanged.
    return id / 10000 % 100 < 40 ? id + kReusedOnce : id;
}

int CSystemData::PumpStateFromFlags(unsigned status, unsigned byte10, unsigned e4Byte1, bool counterNonZero)
{
    // The checks run in order and the first match wins. Status bit 2 gives 1 whatever the other
    // bytes hold. For example, status 0x83 with a zero counter returns 0 at the counter check.
    // With a non-zero counter and byte10 at 0x80, it returns 2.
    if (Has(status, kBit2)) return 1;
    if (Has(e4Byte1, kBit5)) return 0;
    if ((status & (kBit0 | kBit1)) == 0) return 0;
    if (!Has(status, kBit7) && !Has(status, kBit1) && Has(status, kBit0)) return 0;
    if (Has(status, kBit7 | kBit1) && !counterNonZero) return 0;
    if (Has(byte10, kBit7)) return 2;
    return 1;
}

int CSystemData::PumpStatusFromFlags(unsigned status, unsigned byte10, unsigned e4Byte1, unsigned e6Byte1)
{
    if (Has(e4Byte1, kBit5)) return 1;
    // The mask 0x6F tests bits 0-3, 5 and 6 of byte10, leaving bits 4 and 7 out.
    if ((byte10 & 0x6F) != 0) return 2;
    if (Has(e6Byte1, kBit2)) return 2;
    // Bits 5 and 0 together give 2. Bits 0-2 without bit 5 give 3. Bit 5 with neither of those
    // cases, for example status 0x22, gives 1.
    if (Has(status, kBit5 | kBit0)) return 2;
    if (!Has(status, kBit5) && (status & (kBit0 | kBit1 | kBit2)) != 0) return 3;
    if (Has(status, kBit5)) return 1;
    return 0;
}

CString CSystemData::StopReasonText(unsigned status)
{
    // When several bits are set, low battery takes precedence over stop demand, and stop demand
    // over time progress.
    if (Has(status, kBit2)) return "Low battery";
    if (Has(status, kBit1)) return "Stop demand";
    if (Has(status, kBit0)) return "Time progress";
    return CString();
}

CString CSystemData::NumberOrEmptyText(int n)
{
    return n == 0 ? CString() : CString::Formatted("%d", n);
}

CString CSystemData::NumberOrDashesText(int n)
{
    // Both 0 and 255 are shown as "---".
    return n == 0 || n == 255 ? CString("---") : CString::Formatted("%d", n);
}
