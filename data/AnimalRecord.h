// One animal of the study: ID, weights, setup state, units, post-recovery
// set-up, schedule dates, refill log, doses and upload result. 146 words.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/PackedDateTime.h"
#include "data/FieldTable.h"

class CAnimalRecord {
public:
    static constexpr int kSteps = 10;
    static constexpr int kRefillLogSize = 30;

    CString m_strAnimalId;
    std::int32_t m_nWeight[kSteps]{}; // grams per step; [0] is the animal's weight
    std::int32_t m_nSex{};            // 0 "-", 1 "F", 2 "M"
    std::int32_t m_nAnimalFlags[2]{};
    std::int32_t m_nSetupState{}; // bit 0 mode set, bit 1 pump recognised, bit 2 downloaded
    std::int32_t m_nTimeUnit{};
    std::int32_t m_nFlowUnit{};
    std::int32_t m_nDoseUnit{};
    std::int32_t m_nConcentrationValue{};
    std::int32_t m_nRefillBufferVolume{};
    std::int32_t m_nRefillExtraVolume{};
    PackedDateTime m_nRefillDateTime{};       // packed date and time
    PackedDateTime m_nExchangeFromDateTime{}; // packed date and time
    std::int32_t m_nRemainTubeLength{};       // 0.1 mm
    std::int32_t m_nDeadVolumeChoice{};
    std::int32_t m_nCatheterDiameter{}; // 0.1 mm
    std::int32_t m_nCatheterLength{};   // 0.1 mm
    std::int32_t m_nMeasuredDeadVolume{};
    std::int32_t m_nInitialVolumeSetting{}; // whole ul
    PackedDateTime m_nScheduleDateTime{};   // packed date and time
    PackedDateTime m_nEndDateTime{};        // packed date and time
    std::int32_t m_nAlarmSetting{};
    // Refill log: m_nRefillCount entries in positions 0..count-1, oldest first.
    std::int32_t m_nRefillCount{};
    PackedDateTime m_nRefillLogDateTime[kRefillLogSize]{};
    std::int32_t m_nRefillLogVolume[kRefillLogSize]{};
    CString m_strRefillLogRemark[kRefillLogSize];
    std::int32_t m_nDose{};             // 0.01 ug/kg/h
    std::int32_t m_nStepDose[kSteps]{}; // 0.01 ug/kg/h
    std::int32_t m_nPlannedRefill[9]{}; // ul, 0 = none
    std::int32_t m_nCalibrationFlags{};
    std::int32_t m_nUploadState{};
    CString m_strUploadRemark;

    // The members above in declaration order.
    static const fieldtable::FieldTable<CAnimalRecord>& Fields();
};

inline const fieldtable::FieldTable<CAnimalRecord>& CAnimalRecord::Fields()
{
    using R = CAnimalRecord;
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_strAnimalId),
        NUVOLEX_FIELD(R, m_nWeight),
        NUVOLEX_FIELD(R, m_nSex),
        NUVOLEX_FIELD(R, m_nAnimalFlags),
        NUVOLEX_FIELD(R, m_nSetupState),
        NUVOLEX_FIELD(R, m_nTimeUnit),
        NUVOLEX_FIELD(R, m_nFlowUnit),
        NUVOLEX_FIELD(R, m_nDoseUnit),
        NUVOLEX_FIELD(R, m_nConcentrationValue),
        NUVOLEX_FIELD(R, m_nRefillBufferVolume),
        NUVOLEX_FIELD(R, m_nRefillExtraVolume),
        NUVOLEX_FIELD(R, m_nRefillDateTime),
        NUVOLEX_FIELD(R, m_nExchangeFromDateTime),
        NUVOLEX_FIELD(R, m_nRemainTubeLength),
        NUVOLEX_FIELD(R, m_nDeadVolumeChoice),
        NUVOLEX_FIELD(R, m_nCatheterDiameter),
        NUVOLEX_FIELD(R, m_nCatheterLength),
        NUVOLEX_FIELD(R, m_nMeasuredDeadVolume),
        NUVOLEX_FIELD(R, m_nInitialVolumeSetting),
        NUVOLEX_FIELD(R, m_nScheduleDateTime),
        NUVOLEX_FIELD(R, m_nEndDateTime),
        NUVOLEX_FIELD(R, m_nAlarmSetting),
        NUVOLEX_FIELD(R, m_nRefillCount),
        NUVOLEX_FIELD(R, m_nRefillLogDateTime),
        NUVOLEX_FIELD(R, m_nRefillLogVolume),
        NUVOLEX_FIELD(R, m_strRefillLogRemark),
        NUVOLEX_FIELD(R, m_nDose),
        NUVOLEX_FIELD(R, m_nStepDose),
        NUVOLEX_FIELD(R, m_nPlannedRefill),
        NUVOLEX_FIELD(R, m_nCalibrationFlags),
        NUVOLEX_FIELD(R, m_nUploadState),
        NUVOLEX_FIELD(R, m_strUploadRemark),
    };
    static constexpr fieldtable::FieldTable<R> table{runs};
    static_assert(table.Count() == 146);
    return table;
}
