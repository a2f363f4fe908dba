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

#include "CString.h"
#include "PackedDateTime.h"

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
    // StoreWorkingToAnimal.
    void RecalcWorkingSteps();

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
};
