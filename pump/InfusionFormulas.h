// The formulas of the calculation engine over a data set in memory.
//
// CInfusionCalc loads its data set from the data files on every call and
// hands it to these functions; they read only what they are given and load
// nothing, so tests drive them with records built in memory.
//
// Units: flow rates in 0.1 ul/hr, durations in tenths of hours, volumes as
// the fields state them. Record fields are read as unsigned 32-bit values.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/PackedDateTime.h"

class CSystemData;
class CPumpSettingRecord;

namespace infusion {

constexpr int kSteps = 10;
// Callers keep five entries for each list of repeat blocks.
constexpr int kMaxRepeatBlocks = 5;

// ---------------------------------------------------------------------
// The current animal
// ---------------------------------------------------------------------

// Flat index of the current animal (the header's current group, that
// group's current animal), or -1 when either index lies outside 0..49: the
// indexes come from the protocol file and are not trusted.
int CurrentAnimalIndex(const CSystemData& data);
// Whether a flat animal index lies within 0..2499, a group index within 0..49.
bool IsAnimalIndex(int animal);
bool IsGroupIndex(int group);
// The pump-setting record of the current animal, or of flat index
// `animal`; an empty record (every field 0) when the index is out of range.
const CPumpSettingRecord& CurrentPumpSettings(const CSystemData& data);
const CPumpSettingRecord& PumpSettingsAt(const CSystemData& data, int animal);

// ---------------------------------------------------------------------
// Drive codes and rate limits
// ---------------------------------------------------------------------

// The highest flow rate (0.1 ul/hr) that drive code `code` delivers at
// calibration factor `k`, truncated.
uint32_t DriveCapacity(const CSystemData& data, uint32_t code, uint32_t k);
// The drive code 1..150 for a rate, with the 80 % margin; the working
// record's calibration factor.
int SelectDriveCode(const CSystemData& data, uint32_t rate);
// The largest enabled drive code, 1..150.
int MaxDriveCode(const CSystemData& data);
// Correction percent of the drive-code band that holds the rate, 100 when
// none does.
int DriveCodeCorrection(const CSystemData& data, uint32_t rate);
// Correction percent of the rate band; 50 above 50.0 ul/hr.
int RateCorrection(const CSystemData& data, uint32_t rate);
// The largest flow rate a protocol may use, whole ul/hr.
int MaxFlowRate(const CSystemData& data);

// ---------------------------------------------------------------------
// Battery capacity and duration limits
// ---------------------------------------------------------------------

// Battery capacity left for the current animal's protocol, a whole number
// of capacity units (may be negative). 0 when the current animal is not a
// valid index, and 0 when the deductions are not finite (a calibration
// factor, scale or flushing rate of 0): such a protocol does not fit.
double RemainingCapacity(const CSystemData& data);
// Whole hours at `rate` on all of the remaining capacity; 0 for rate 0.
int MaxStepDuration(const CSystemData& data, uint32_t rate);
// Consumption of the working record's protocol, hundredths of a capacity unit.
double ProtocolConsumption(const CSystemData& data);
// Tenths of hours at `rate` on what the capacity leaves after the working
// protocol, 0 or more.
int MaxDurationForRate(const CSystemData& data, uint32_t rate);
// The same for one step, divided among the runs of its program.
int MaxDurationForStep(const CSystemData& data, uint32_t rate, int step);

// ---------------------------------------------------------------------
// The working record
// ---------------------------------------------------------------------

// Copies every field but m_nValidationDone, which each record keeps.
void CopyPumpSettings(CPumpSettingRecord& to, const CPumpSettingRecord& from);
// Brings the working record's limits up to date and cuts its rates and
// durations to them (the constant-flow rate itself is not cut).
void RecalculateWorking(CSystemData& data);

// ---------------------------------------------------------------------
// Steps, programs and repeats of one pump-setting record
// ---------------------------------------------------------------------

// 1-based program number of step s; in constant flow 1 with a duration, else 0.
int ProgramNumber(const CPumpSettingRecord& record, int step);
// The program number of each step up to the last non-empty one (constant
// flow: entry 0 only); the other entries are left as they are.
void ProgramNumbers(const CPumpSettingRecord& record, int programs[kSteps]);
// The opening code at a program's first step, 0 inside, 255 at its closing
// step, 1 at a single step.
int RepeatMark(const CPumpSettingRecord& record, int step);
void RepeatMarks(const CPumpSettingRecord& record, int marks[kSteps]);
// How often the step runs: its program's opening code, 1 for a single step.
int RepeatCount(const CPumpSettingRecord& record, int step);
void RepeatCounts(const CPumpSettingRecord& record, int counts[kSteps]);
// The repeated programs of two or more steps of the current animal, at most
// kMaxRepeatBlocks; 0 unless the current group runs variable flow.
int ListRepeatBlocks(const CSystemData& data, int firstSteps[kMaxRepeatBlocks], int lastSteps[kMaxRepeatBlocks],
                     int precedingPrograms[kMaxRepeatBlocks]);

// ---------------------------------------------------------------------
// Elapsed time, infused volume and reservoir time ("now" is the clock seam)
// ---------------------------------------------------------------------

// Tenths of hours from the start of animal `animal` to now. 0 without a
// start; when the start lies a whole minute or more ahead, 0 and *started
// is set to 0 (a start less than a minute ahead leaves it alone).
uint32_t ElapsedSinceStart(const CSystemData& data, int animal, int* started);
// Volume infused in the first `elapsed` tenths of hours, 0.01 ul.
uint32_t InfusedVolumeUntil(const CSystemData& data, int animal, uint32_t elapsed);
uint32_t InfusedVolumeNow(const CSystemData& data, int animal);
// Tenths of hours from the start at which a reservoir filled with `volume`
// ul has delivered its usable volume, or the protocol's duration when it
// lasts; the minute within the hour of that moment goes to *minutes.
uint32_t AccountSteps(const CSystemData& data, int group, int animal, int* minutes, uint32_t volume);
// The step of the current animal running now; the run of its repeated
// program (from 0) goes to *run.
int CurrentStepNow(const CSystemData& data, int* run);

// ---------------------------------------------------------------------
// Protocol date texts and the start-time check
// ---------------------------------------------------------------------

// Minutes to flush a dead volume (0.001 ul, plus the pump's own) at a rate
// (0.1 ul/hr); a rate of 1.0 ul/hr or less counts as 1.0 ul/hr.
int64_t FlushingMinutes(const CSystemData& data, int64_t deadVolume, int64_t rate);
// A packed time less `seconds`, in local time, packed again.
PackedDateTime PackedMinusSeconds(PackedDateTime time, int64_t seconds);

CString FormatProtocolEnd(const CSystemData& data, int animal, PackedDateTime start);
CString FormatReservoirEndTime(const CSystemData& data, int group, int animal, uint32_t volume);
// The latest exchange time of a post-recovery set-up typed as texts: the
// administration start less the flushing time; 0 when the start is no date.
PackedDateTime LatestExchangeFromTexts(const CSystemData& data, const CString& start, const CString& deadVolume,
                                       const CString& flushRate);
// The opening of the scheduled exchange window: the latest exchange less
// the working record's window; 0 when the start is no date.
PackedDateTime ExchangeWindowOpen(const CSystemData& data, const CString& start, const CString& deadVolume,
                                  const CString& flushRate);
// The latest exchange time of animal `animal` for a start; 0 for start 0.
PackedDateTime LatestExchangeOfRecord(const CSystemData& data, PackedDateTime start, int animal);
// The span between two typed dates as "d(days) h:mm".
CString FormatDuration(const CString& from, const CString& to);
// 0 the start lies far enough ahead for a download, 1 no start, 2 too late.
int CheckStartTime(const CSystemData& data);
CString FormatActivationFrom(const CSystemData& data);
CString FormatActivationTo(const CSystemData& data);

} // namespace infusion
