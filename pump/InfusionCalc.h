// CInfusionCalc: the calculation engine. Every number the system derives
// from a protocol and the pump constants, rather than stores, comes from it.
//
// It holds nothing: build it on the stack, call, let it go. An operation
// that is given a CSystemData works on that data set and loads nothing. Any
// other operation reads the data files as they are at the moment of the
// call: it builds its own data set, resets it, loads the User Registration
// File, the Fundamental Parameters File and the working protocol
// "Data/protocol.nvf", computes and drops it. So a caller that changed a
// data set in memory saves the working protocol before it asks such an
// operation. Only the three transfers of the working record write a file.
//
// The current animal is animal m_nCurrentAnimal of group m_nCurrentGroup of
// the protocol; its flat index is group x 50 + animal. An index outside
// 0..49 read from a file makes the transfers do nothing and every limit 0.
//
// Units: flow rates in 0.1 ul/hr, durations in tenths of hours, volumes as
// the record fields state them; rates and durations are unsigned.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/PackedDateTime.h"

class CSystemData;

class CInfusionCalc {
public:
    CInfusionCalc() = default;
    virtual ~CInfusionCalc() = default;

    // --- Drive codes and rate limits (load) ---------------------------

    // The drive code 1..150 for a rate: the first enabled code whose
    // capacity less 20 % covers the rate, or the code computed by formula.
    int SelectDriveCode(std::uint32_t rate);
    // The largest enabled drive code, 1..150.
    int MaxDriveCode();
    // Correction percent of the drive-code band that holds the rate; 100
    // when none does.
    int DriveCodeCorrection(std::uint32_t rate);
    // Correction percent of the rate band; 50 above 50.0 ul/hr.
    int RateCorrection(std::uint32_t rate);
    // The largest flow rate a protocol may use, in whole ul/hr (callers
    // multiply by 10 to compare it with rates).
    int MaxFlowRate();
    // The same from the fundamental parameters of the given data set.
    int MaxFlowRate(const CSystemData& data);
    int MaxFlowRate2() { return MaxFlowRate(); }

    // --- Battery capacity and duration limits -------------------------

    // Capacity units left in the current animal's pump for its protocol,
    // after the post-recovery and flux-calibration deductions; a whole
    // number, possibly negative. Works on the given data set.
    double RemainingCapacity(const CSystemData& data);
    // (load) Whole hours at `rate` on all of the remaining capacity, cut to
    // the duration ceiling; 0 for rate 0.
    int MaxStepDuration(std::uint32_t rate);
    // (load) Consumption of the working protocol, hundredths of a capacity unit.
    int ProtocolConsumption();
    // (load) Tenths of hours a constant flow at `rate` may run on what the
    // capacity leaves after the stored working protocol; 0 = does not fit.
    int MaxDurationForRate(std::uint32_t rate);
    // (load) The same for step `step`, divided among the runs of its
    // program. Every enabled stored step counts, this one included: store
    // it with duration 0 to size it.
    int MaxDurationForStep(std::uint32_t rate, int step);

    // --- The working record (load, then save the working protocol) -----

    // Copies the current animal's pump-setting record into the working
    // record (every field but m_nValidationDone).
    void LoadAnimalToWorking();
    // Copies the working record into the current animal's record.
    void StoreWorkingToAnimal();
    // LoadAnimalToWorking, then the working record's limits brought up to
    // date and its step rates and durations cut to them, then
    // StoreWorkingToAnimal; one load and one save.
    void RecalcWorkingSteps();
    // The same on a data set the caller loaded (the system files and the
    // working protocol, nothing changed since): it is recalculated in place
    // and saved as the working protocol, so the caller goes on with what a
    // new load would give.
    void RecalcWorkingSteps(CSystemData& data);

    // --- Steps, programs and repeats ----------------------------------

    // (load) Of the current animal's record.
    int ProgramNumberOfStep(int step);
    void ProgramNumbersOfSteps(int programs[10]);
    int RepeatMarkOfStep(int step);
    void RepeatMarksOfSteps(int marks[10]);
    int RepeatCountOfStep(int step);
    void RepeatCountsOfSteps(int counts[10]);
    // Of the record of flat index `animal` in the given data set.
    int ProgramCountOfRecord(const CSystemData& data, int animal, int step);
    int RepeatCountOfRecordStep(const CSystemData& data, int animal, int step);
    // The repeated programs of two or more steps of the current animal in
    // the given data set: first step, last step and the program number of
    // the step before each block (0 when it starts at step 0). Returns how
    // many were listed, at most 5; 0 unless the group runs variable flow.
    int ListRepeatBlocks(const CSystemData& data, int firstSteps[5], int lastSteps[5], int precedingPrograms[5]);

    // --- Elapsed time, infused volume and reservoir time ---------------
    // Of the record of flat index `animal` in the given data set; "now" is
    // the clock of the system in local time.

    // Tenths of hours since the record's start; 0 without a start. The
    // caller presets *started to 1; it becomes 0 when the start lies a whole
    // minute or more ahead.
    unsigned ElapsedSinceStart(const CSystemData& data, int animal, int* started);
    // Volume infused from the start until now, or during the first
    // `elapsed` tenths of hours; 0.01 ul, at most the whole protocol.
    unsigned InfusedVolumeNow(const CSystemData& data, int animal);
    unsigned InfusedVolumeUntil(const CSystemData& data, int animal, unsigned elapsed);
    // Tenths of hours from the start at which the reservoir (filled with
    // m_nInitialVolume, or `volume` ul) has delivered its usable volume, or
    // the protocol's duration when it lasts; the minute within the hour of
    // that moment goes to *minutes. `group` gives the infusion mode.
    unsigned AccountSteps(const CSystemData& data, int group, int animal, int* minutes);
    unsigned AccountStepsForVolume(const CSystemData& data, int group, int animal, int* minutes, unsigned volume);
    // (load) The step of the current animal running now; the run of its
    // repeated program, from 0, goes to *run. 0 in a constant-flow group.
    int CurrentStepNow(int* run);

    // --- Protocol date texts ("yy/mm/dd hh:mm" unless named long) ------

    // The end of the protocol of animal `animal` begun at `start`; "" for 0.
    CString FormatProtocolEnd(const CSystemData& data, int animal, PackedDateTime start);
    // When the reservoir's usable volume is used up, if that comes before
    // the protocol ends; else "" (also without a start).
    CString FormatReservoirEndTime(const CSystemData& data, int group, int animal);
    CString FormatReservoirEndTimeFor(const CSystemData& data, int group, int animal, unsigned volume);
    // (load) From the typed administration start, total dead volume (ul,
    // three decimals) and flushing rate (ul/hr) of a post-recovery set-up:
    // the latest exchange time (the start less the flushing time), and the
    // opening of the scheduled exchange window before it. "" when the start
    // is no date.
    CString FormatExchangeWindowOpen(const CString& start, const CString& deadVolume, const CString& flushRate);
    CString FormatLatestExchangeFromTexts(const CString& start, const CString& deadVolume, const CString& flushRate);
    // (load) The latest exchange time for `start` of the current animal, or
    // of animal `animal`; "" for start 0.
    CString FormatLatestExchange(PackedDateTime start);
    CString FormatLatestExchangeLong(PackedDateTime start);
    CString FormatLatestExchangeOfRecord(PackedDateTime start, int animal);
    // The span between two typed dates, "d(days) h:mm"; "0(days) 0:00"
    // when either is no date or the span is negative.
    CString FormatDuration(const CString& from, const CString& to);
    // Before a download: 1 when the current animal has no start (the RCV
    // start in a post-recovery group), 2 when it lies too close ahead, else 0.
    int CheckStartTime(const CSystemData& data);
    // The window within which the pump is to be activated; "" without a
    // start (and without an earliest activation time).
    CString FormatActivationFrom(const CSystemData& data);
    CString FormatActivationTo(const CSystemData& data);
};
