// CSystemData: the one record that holds everything the system keeps, and
// the value routines (dates, numbers, units, display texts, limits) that
// every screen, report, frame and export uses.
#pragma once

#include <cstdint>

#include "data/AnimalRecord.h"
#include "platform/core/CString.h"
#include "data/FieldTable.h"
#include "data/FundamentalParams.h"
#include "data/HeapArray.h"
#include "data/PackedDateTime.h"
#include "data/ProtocolRecords.h"
#include "data/PumpSettingRecord.h"
#include "data/UserRegistration.h"

class CSystemData {
public:
    // ===================================================================
    // The record: members, construction, reset to defaults (SystemData.cpp)
    // ===================================================================
    static constexpr int kGroups = 50;
    static constexpr int kAnimalsPerGroup = 50;
    static constexpr int kAnimals = kGroups * kAnimalsPerGroup;

    // Flat index of an animal, shared by its animal record and its pump-setting record.
    static constexpr int AnimalIndex(int group, int animal) { return group * kAnimalsPerGroup + animal; }
    // The records' index of the current animal of the current group, each
    // held in 0..49 whatever a damaged file holds.
    int HeldCurrentAnimalIndex() const
    {
        const int group = m_header.HeldCurrentGroup();
        return AnimalIndex(group, m_groups[group].HeldCurrentAnimal());
    }

    // Every text empty, every integer 0. No operation uses a record before
    // ResetToDefaults. The large blocks live on the heap, so a record held
    // as a local takes little stack. A whole record is never copied.
    CSystemData();
    virtual ~CSystemData();
    CSystemData(const CSystemData&) = delete;
    CSystemData& operator=(const CSystemData&) = delete;

    // Sets every block to its defaults, in this order: registration, header,
    // groups, animals, then the system block, the fundamental parameters and
    // the pump-setting records derived from them. Reads the versions of the
    // data files on disk (CheckFileVersions).
    void ResetToDefaults();
    void SetUserRegistrationDefaults();
    void SetProtocolHeaderDefaults();
    void SetStudyDefaults();
    void SetAnimalDefaults();
    void SetSystemDefaults();
    // Checks the data files' versions, then fills the working record and the
    // per-animal records from the fundamental parameters.
    void DeriveFundamentalDefaults();
    // 1 when the User Registration File on disk reads "File Version 0.35A" and
    // the Fundamental Parameters File's version starts with "File Version 0.35";
    // otherwise 0, and the mismatching version text on disk (or "" for an
    // absent file) is copied into this record's version text of that block.
    int CheckFileVersions();

    // System block, 31 entries.
    std::int32_t m_nSystemValue{};
    CString m_strStartupFile; // parameter file to open at start-up
    CString m_strSystemNames[8];
    std::int32_t m_nComPort{}; // 0..7: "COM1".."COM8"
    std::int32_t m_nSystemOption{};
    CString m_strSystemTexts[16];
    std::int32_t m_nSystemValues[3]{};

    // The system block's 31 entries in the order above.
    static const fieldtable::FieldTable<CSystemData>& SystemBlockFields();

    CUserRegistration m_registration;
    CProtocolHeader m_header;
    CGroupRecord m_groups[kGroups];
    HeapArray<CAnimalRecord, kAnimals> m_animals; // [AnimalIndex(group, animal)]
    CFundamentalParams m_fundamentals;
    CPumpSettingRecord m_working;                           // the current animal's protocol in work
    HeapArray<CPumpSettingRecord, kAnimals> m_pumpSettings; // [AnimalIndex(group, animal)]

    // ===================================================================
    // Packed dates and durations (DateTime.cpp)
    // ===================================================================
    // Durations are unsigned counts of tenths of an hour (10 an hour, 240 a
    // day). Typed dates read "yy/mm/dd hh:mm" with two-digit years 06 to 48.
    // Local time follows the TZ rules of the process; "now" is
    // clock_seam::Now().

    // The packed value of a typed "yy/mm/dd hh:mm", 0 when it is no valid
    // date. Hour 24 and minute 60 are accepted as typed.
    static PackedDateTime ParseDateTime(const CString& text);
    // The current local date and time, seconds dropped.
    static PackedDateTime PackedNow();
    // Seconds since 1970 of the local time a packed value names (seconds 0;
    // hour 24 and minute 60 roll over; daylight saving by the TZ rules).
    static std::int64_t LocalSecondsOfPacked(PackedDateTime value);
    // The local date and time of an instant, packed, seconds dropped; held
    // at the first or last packable minute outside 2006..2048.
    static PackedDateTime PackLocalSeconds(std::int64_t seconds);
    // "yy/mm/dd hh:mm", "yyyy/mm/dd hh:mm" and "yyyy/mm/dd"; "" for 0.
    static CString FormatPackedDateTime(PackedDateTime value);
    static CString FormatPackedDateTimeLong(PackedDateTime value);
    static CString FormatPackedDateLong(PackedDateTime value);
    // " d(day)  hh:mm".
    static CString FormatDurationDays(std::uint32_t tenthsOfHours);
    // "yy/mm/dd hh:mm" of start + duration in local time; "" for start 0.
    static CString FormatDateTimePlusDuration(PackedDateTime start, std::uint32_t tenthsOfHours);
    // The same for the time that amount (ul) takes at rate (0.1 ul/hr);
    // rates of 10 or less count as 10.
    static CString FormatEndDateTime(PackedDateTime start, std::uint32_t amount, std::uint32_t rate);
    // first when it reads as an earlier instant than second, else "".
    static CString EarlierDateText(const CString& first, const CString& second);
    // Whether the text reads as an instant after now.
    static bool IsFutureDateTime(const CString& text);

    // ===================================================================
    // Number parsing and unit conversions (Units.cpp)
    // ===================================================================
    // Quantities are unsigned 32-bit integers in fixed units: flow rate in
    // 0.1 ul/hr, concentration in 0.1 ug/ml, dose in 0.01 ug/kg/hr, weight
    // in grams, durations in tenths of an hour. Unit codes:
    //   flow 0 ul/hr, 1 ul/day; dose 0 ug/kg/hr, 1 mg/kg/hr, 2 ug/kg/day,
    //   3 mg/kg/day; concentration 0 ug/ml, 1 mg/ml, 2 g/ml;
    //   time 0 hours, 1 days, 2 weeks. Other codes act as code 0.
    // A dose "in a unit" is in hundredths of that unit, a concentration "in
    // a unit" in tenths of it.

    // The number of the text x 10^decimals: digits kept, every other
    // character skipped, the fraction truncated to `decimals` digits.
    static std::uint32_t ParseScaledDecimal(const CString& text, int decimals);
    // The same, keeping a "-" met before the decimal point (atoi rules then
    // decide: a leading "-" negates, a later one ends the number).
    static std::int32_t ParseSignedScaledDecimal(const CString& text, int decimals);
    // ParseScaledDecimal of the text before its first "(".
    static std::uint32_t ParseScaledDecimalToParen(const CString& text, int decimals);
    // As ParseScaledDecimalToParen; `valid` tells whether the number fits
    // (below 4 090 000 000). Without it the result means nothing.
    static std::uint32_t ParseScaledDecimalChecked(bool& valid, const CString& text, int decimals);
    // Tenths, forced into 10..300.
    static std::uint32_t ParseClamped10To300(const CString& text);
    static std::uint32_t ParseConcentration(const CString& text, std::uint32_t concentrationUnit);
    static std::uint32_t ParseDose(const CString& text, std::uint32_t doseUnit);
    static std::uint32_t ParseFlow(const CString& text, std::uint32_t flowUnit);
    static std::uint32_t ParseHoursByUnit(const CString& text, std::uint32_t timeUnit);
    static std::uint32_t DoseTextToFlow(const CString& text, std::uint32_t doseUnit, std::uint32_t concentration,
                                        std::uint32_t weight);

    // flow = dose x weight / concentration, rounded half up.
    static std::uint32_t DoseToFlow(std::uint32_t dose, std::uint32_t doseUnit, std::uint32_t concentration,
                                    std::uint32_t weight);
    static std::uint32_t FlowToDose(std::uint32_t flow, std::uint32_t doseUnit, std::uint32_t concentration,
                                    std::uint32_t weight);
    // A dose in 0.01 ug/kg/hr expressed in `doseUnit`.
    static std::uint32_t ConvertDoseUnit(std::uint32_t dose, std::uint32_t doseUnit);
    // dose x weight / flow in tenths of `concentrationUnit`; 0 for a weight
    // or a flow of 0.
    static std::uint32_t DoseFlowToConcentration(std::uint32_t flow, std::uint32_t concentrationUnit,
                                                 std::uint32_t dose, std::uint32_t weight);
    static std::uint32_t FlowPerDayToPerHour(std::uint32_t flow, std::uint32_t flowUnit);
    // The largest dose a dose field accepts (1 700 000 ug/kg/hr) in `doseUnit`.
    static std::uint32_t DoseUpperLimit(std::uint32_t doseUnit);

    static CString FormatFlowRate(std::uint32_t flow);
    static CString FormatTenths(std::uint32_t value);
    static CString FormatFlowByUnit(std::uint32_t flow, std::uint32_t flowUnit);
    static CString FormatConcentration(std::uint32_t concentration, std::uint32_t concentrationUnit);
    static CString FormatDose(std::uint32_t dose, std::uint32_t doseUnit);
    static CString FormatDoseFromFlow(std::uint32_t flow, std::uint32_t doseUnit, std::uint32_t concentration,
                                      std::uint32_t weight);
    static CString FormatHoursByUnit(std::uint32_t tenthsOfHours, std::uint32_t timeUnit);
    // Rounded down to one decimal, so that the shown number never exceeds
    // the value (1.0 hour shows as 0.9): screens use it as a cap.
    static CString FormatHoursByUnitDown(std::uint32_t tenthsOfHours, std::uint32_t timeUnit);

    // ===================================================================
    // Display texts, pick-list lookups, pump IDs, status flags (DisplayTexts.cpp)
    // ===================================================================
    // Code-to-text tables. Codes are compared unsigned: a code outside the
    // table (a negative one included) gives the table's fallback entry.
    static CString AutoManualText(std::uint32_t code);           // "Auto"
    static CString ComPortText(std::uint32_t code);              // "COM1".."COM8", else "COM3"
    static CString MinHrDayUnitText(std::uint32_t code);         // "(Min(s))"
    static CString HrDayWeekUnitText(std::uint32_t code);        // time units, "(Hr(s))"
    static CString DayWeekMonthUnitText(std::uint32_t code);     // "(Day(s))"
    static CString NoneDayWeekMonthUnitText(std::uint32_t code); // "(-)"
    static CString FlowUnitText(std::uint32_t code);             // "(ul/hr)"
    static CString DoseUnitText(std::uint32_t code);             // "(ug/kg/hr)"
    static CString ConcentrationUnitText(std::uint32_t code);    // "(ug/ml)"
    static CString PickListCaption(std::uint32_t code);          // "Section Name"
    static CString StudyCaption(std::uint32_t code);             // "Study Name"
    static CString FlowRateModeText(std::uint32_t code);         // 1 "Variable", else "Constant"
    static CString InfusionModeText(std::uint32_t code);         // 1 "RCV", else "Instant"
    static CString SexText(std::uint32_t code);                  // "-", "F", "M"
    // The seven choices of cam rotations of the pump calibration, by index
    // 0..6: the shown text, rotations x 100, and the pump's code (four times
    // the rotations minus one). Other indexes give the first choice.
    static CString StepValueText(std::uint32_t index);
    static std::uint32_t LookupScale25To500(std::uint32_t index);
    static std::uint32_t LookupCode1To19(std::uint32_t index);
    // The index of a cam-rotation code 1, 3, 7, 11, 15 or 19; 0 for others.
    static std::uint32_t CodeToIndex1To19(std::uint32_t code);

    // Pick-list and operator lookups on the User Registration File as last
    // saved: every call reads the file afresh into a record of its own (the
    // defaults where it is missing), so what a caller changed and has not
    // saved is not seen. A file that cannot be read ends the program as
    // every load does. Comparisons are exact and case-sensitive.
    // The n-th non-empty operator name in slot order (n from 0), "" when
    // there are fewer.
    static CString OperatorNameAt(int n);
    // The position of the name among the non-empty operator names; 0 when
    // absent (the same as for the first name).
    static int OperatorIndexOf(const CString& name);
    // Entry n of a pick list (n from 1), "-" when n is 0 or beyond the list.
    static CString SectionNameAt(std::uint32_t n);
    static CString AnimalSpeciesAt(std::uint32_t n);
    static CString AnimalStrainAt(std::uint32_t n);
    static CString AdministrationRouteAt(std::uint32_t n);
    // The position (from 1) of the first entry equal to the text, 0 when none.
    static int SectionNameIndexOf(const CString& text);
    static int AnimalSpeciesIndexOf(const CString& text);
    static int AnimalStrainIndexOf(const CString& text);
    static int AdministrationRouteIndexOf(const CString& text);

    // Pump IDs: year digits (06..42), month digits (1..12), re-use digits
    // (0..39 first use, 40..79 re-used once, 80..99 twice) and a sequence of
    // four digits, shown as "yyMssss" with month 10..12 as X, Y, Z and "-1"
    // or "-2" for a re-used pump. "#######" stands for no valid ID.
    static CString FormatPumpSerial(std::uint32_t id);
    static CString FormatPumpSerialText(std::uint32_t id) { return FormatPumpSerial(id); }
    // Whether `id` lies in the range of pump IDs a pump can report
    // (611000001 .. 4212319999: year digits 06 to 42).
    static bool IsValidPumpId(std::uint32_t id);
    // The ID of a pump ID text, 0 when the text is none. "-1" and "-2" both
    // read as re-used once.
    static std::uint32_t ParsePumpSerial(const CString& text);
    // The ID marked as re-used (once when it was not), 0 when out of range.
    static std::uint32_t NormalizePumpSerial(std::uint32_t id);

    // The pump's state from the status byte and byte 10 of its ID reply,
    // byte 1 of the 0xE4 read and whether the ID reply's counter is non-zero:
    // 0 usable, 1 low battery, 2 activated before.
    static int PumpStateFromFlags(unsigned status, unsigned byte10, unsigned e4Byte1, bool counterNonZero);
    // Whether the pump holds a program, from the same bytes and byte 1 of
    // the 0xE6 read: 0 none, 1 a program to overwrite, 2 busy (try later),
    // 3 a finished run that needs an upload first.
    static int PumpStatusFromFlags(unsigned status, unsigned byte10, unsigned e4Byte1, unsigned e6Byte1);
    // "Low battery", "Stop demand", "Time progress" or "".
    static CString StopReasonText(unsigned status);
    // "%d", or "" for 0.
    static CString NumberOrEmptyText(int n);
    // "%d", or "---" for 0 and 255.
    static CString NumberOrDashesText(int n);

    // ===================================================================
    // Limits from the fundamental parameters (Limits.cpp)
    // ===================================================================
    // These read the fundamental parameters of this record (indexes compared
    // unsigned); the caller loads the data files first.
    // The flow-rate ceiling in whole ul/hr: index + 1 below 50, else 1000.
    std::uint32_t CountPlusOneOr1000() const;
    // The duration ceiling in whole hours: 744, 2232, 4464, 8928, else 9 999 990.
    std::uint32_t LimitHoursByIndex() const;
    // The flow-rate floor in 0.1 ul/hr: LookupStep2To50 of the floor index.
    std::uint32_t StepByIndex() const;
    // The flow-rate floor in 0.1 ul/hr of a floor index: 2, 5, 10, 20, 30,
    // 40, 50 for 0..6, 0 (no floor) beyond.
    static std::uint32_t LookupStep2To50(std::uint32_t index);
    // Whole days from the pump's manufacturing date (yymmdd, local time) to
    // now; 0 when the day is 00 (no date). A date after today gives a
    // negative count read as unsigned, that is a very large number.
    static std::uint32_t DaysSinceManufacture(const CPumpSettingRecord& record);
    // The battery capacity left in the pump, in the unit of the nominal
    // capacity: usable capacity less what was used and what storage drained
    // since manufacture, never below 0.
    double ComputeRemainingRatio(const CPumpSettingRecord& record) const;
    static int NextNumber(int n) { return n + 1; }
    // The two bytes of a drive code a in the pump's drive settings: the
    // divider (base / (a + offset), one less when that equals the divider of
    // the offset before) and the code number a + 1.
    static void ComputeDriveDivider(std::uint32_t a, std::uint32_t& divider, std::uint32_t& codeNumber);
};
