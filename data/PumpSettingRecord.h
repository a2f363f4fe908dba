// Everything programmed into or read back from one animal's pump: the
// constant and ten-step protocols with their limits, post-recovery and
// validation settings, the pump's identity and calibration, upload results.
// 124 words; words 1, 94, 95 and 96 are texts. Copies are full value copies.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/PackedDateTime.h"
#include "data/FieldTable.h"

// Every member has a default initialiser, so a value-initialised record holds zeros and empty
// texts; protocolfile builds its prototype record that way.
class CPumpSettingRecord {
public:
    // Length of each per-step array; the eight arrays make 80 of the 124 words.
    static constexpr int kSteps = 10;

    std::int32_t m_nFundamentalsRef{};
    CString m_strFundamentalsName;
    // Limits are coarser than the values they bound: a limit of 12 here is 120 in
    // m_nConstFlowRate's 0.1 ul/h, a 5 h duration limit is 50 in m_nConstDuration, and one 0.1 ul
    // step of the volume limit is ten steps of m_nConstVolume.
    std::int32_t m_nConstMaxFlowRate{}; // whole ul/h
    std::int32_t m_nConstFlowRate{};    // 0.1 ul/h
    std::int32_t m_nConstMaxDuration{}; // whole hours
    std::int32_t m_nConstMaxVolume{};   // 0.1 ul
    std::int32_t m_nConstDuration{};    // 0.1 h
    std::int32_t m_nConstVolume{};      // 0.01 ul
    std::int32_t m_nStepActive[kSteps]{};
    std::int32_t m_nTotalDuration{};           // 0.1 h, repeats included
    std::int32_t m_nTotalVolume{};             // 0.01 ul, repeats included
    // Each array is indexed by step 0..9 with the same units as the constant fields; in word order
    // m_nStepMaxFlowRate starts at word 20, so m_nStepFlowRate[3] is word 33.
    std::int32_t m_nStepMaxFlowRate[kSteps]{}; // whole ul/h
    std::int32_t m_nStepFlowRate[kSteps]{};    // 0.1 ul/h
    std::int32_t m_nStepMaxDuration[kSteps]{}; // whole hours
    std::int32_t m_nStepMaxVolume[kSteps]{};   // 0.1 ul
    std::int32_t m_nStepDuration[kSteps]{};    // 0.1 h
    std::int32_t m_nStepVolume[kSteps]{};      // 0.01 ul
    // protocolfile reads this and m_nStepRepeatCode only from versions 0.50 on; an older file
    // leaves the record's values.
    std::int32_t m_nRepeatEnabled{};
    std::int32_t m_nStepRepeatCode[kSteps]{};
    std::int32_t m_nStopReason{};
    std::int32_t m_nDriveTime{};
    std::int32_t m_nDeliveredVolume{};
    CString m_strStartText;
    CString m_strEmptyText;
    CString m_strEndText;
    std::int32_t m_nVariableFlow{}; // 1 steps, 0 constant flow
    std::int32_t m_nConstTransferred{};
    std::int32_t m_nStepsTransferred{};
    std::int32_t m_nRunning{};
    std::int32_t m_nDeliveryInfoRead{};
    std::uint32_t m_nPumpId{};
    std::int32_t m_nManufactureDate{};
    // Older protocol files store whole ul here; protocolfile multiplies by 100 on reading, so 25
    // becomes 2500.
    std::int32_t m_nCurrentVolume{}; // 0.01 ul
    std::int32_t m_nInitialVolume{}; // whole ul
    std::int32_t m_nUsedCapacity{};
    // One day later adds 10 000 to the packed value, one hour 100, one minute 1.
    PackedDateTime m_nStartDateTime{}; // packed date and time
    std::int32_t m_nRecoveryMode{};
    std::int32_t m_nExchangeWindow{};
    PackedDateTime m_nRcvStartDateTime{}; // packed date and time
    // Protocol files before version 0.51 store a rate index; protocolfile turns index i into (i +
    // 1) x 10, so 4 becomes 50, that is 5.0 ul/h.
    std::int32_t m_nRcvFlowRate{};        // 0.1 ul/h
    std::int32_t m_nDeadVolume{};         // 0.001 ul
    // Converted from an index like m_nRcvFlowRate.
    std::int32_t m_nDeadVolumeFlowRate{}; // 0.1 ul/h
    std::int32_t m_nValidationRotationCode{};
    std::int32_t m_nValidationDriveCode{};
    PackedDateTime m_nValidationStartDateTime{}; // packed date and time
    std::int32_t m_nValidationDone{};
    std::int32_t m_nPreDriveCode{};
    std::int32_t m_nPreDriveTime{};
    std::int32_t m_nCheckWaitTime{};
    std::int32_t m_nCheckDriveTime{};
    std::int32_t m_nReadAddress{};
    std::int32_t m_nCalibrationFactor{};

    // The members above in declaration order.
    static const fieldtable::FieldTable<CPumpSettingRecord>& Fields();
};

// 52 runs give 124 fields because each array member is one run covering its ten elements: 44
// scalar runs plus 8 x 10.
inline const fieldtable::FieldTable<CPumpSettingRecord>& CPumpSettingRecord::Fields()
{
    using R = CPumpSettingRecord;
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_nFundamentalsRef),
        NUVOLEX_FIELD(R, m_strFundamentalsName),
        NUVOLEX_FIELD(R, m_nConstMaxFlowRate),
        NUVOLEX_FIELD(R, m_nConstFlowRate),
        NUVOLEX_FIELD(R, m_nConstMaxDuration),
        NUVOLEX_FIELD(R, m_nConstMaxVolume),
        NUVOLEX_FIELD(R, m_nConstDuration),
        NUVOLEX_FIELD(R, m_nConstVolume),
        NUVOLEX_FIELD(R, m_nStepActive),
        NUVOLEX_FIELD(R, m_nTotalDuration),
        NUVOLEX_FIELD(R, m_nTotalVolume),
        NUVOLEX_FIELD(R, m_nStepMaxFlowRate),
        NUVOLEX_FIELD(R, m_nStepFlowRate),
        NUVOLEX_FIELD(R, m_nStepMaxDuration),
        NUVOLEX_FIELD(R, m_nStepMaxVolume),
        NUVOLEX_FIELD(R, m_nStepDuration),
        NUVOLEX_FIELD(R, m_nStepVolume),
        NUVOLEX_FIELD(R, m_nRepeatEnabled),
        NUVOLEX_FIELD(R, m_nStepRepeatCode),
        NUVOLEX_FIELD(R, m_nStopReason),
        NUVOLEX_FIELD(R, m_nDriveTime),
        NUVOLEX_FIELD(R, m_nDeliveredVolume),
        NUVOLEX_FIELD(R, m_strStartText),
        NUVOLEX_FIELD(R, m_strEmptyText),
        NUVOLEX_FIELD(R, m_strEndText),
        NUVOLEX_FIELD(R, m_nVariableFlow),
        NUVOLEX_FIELD(R, m_nConstTransferred),
        NUVOLEX_FIELD(R, m_nStepsTransferred),
        NUVOLEX_FIELD(R, m_nRunning),
        NUVOLEX_FIELD(R, m_nDeliveryInfoRead),
        NUVOLEX_FIELD(R, m_nPumpId),
        NUVOLEX_FIELD(R, m_nManufactureDate),
        NUVOLEX_FIELD(R, m_nCurrentVolume),
        NUVOLEX_FIELD(R, m_nInitialVolume),
        NUVOLEX_FIELD(R, m_nUsedCapacity),
        NUVOLEX_FIELD(R, m_nStartDateTime),
        NUVOLEX_FIELD(R, m_nRecoveryMode),
        NUVOLEX_FIELD(R, m_nExchangeWindow),
        NUVOLEX_FIELD(R, m_nRcvStartDateTime),
        NUVOLEX_FIELD(R, m_nRcvFlowRate),
        NUVOLEX_FIELD(R, m_nDeadVolume),
        NUVOLEX_FIELD(R, m_nDeadVolumeFlowRate),
        NUVOLEX_FIELD(R, m_nValidationRotationCode),
        NUVOLEX_FIELD(R, m_nValidationDriveCode),
        NUVOLEX_FIELD(R, m_nValidationStartDateTime),
        NUVOLEX_FIELD(R, m_nValidationDone),
        NUVOLEX_FIELD(R, m_nPreDriveCode),
        NUVOLEX_FIELD(R, m_nPreDriveTime),
        NUVOLEX_FIELD(R, m_nCheckWaitTime),
        NUVOLEX_FIELD(R, m_nCheckDriveTime),
        NUVOLEX_FIELD(R, m_nReadAddress),
        NUVOLEX_FIELD(R, m_nCalibrationFactor),
    };
    // Compile-time table shared by every caller.
    static constexpr fieldtable::FieldTable<R> table{runs};
    // A new member needs its run above and this count raised, or compilation stops.
    static_assert(table.Count() == 124);
    return table;
}
