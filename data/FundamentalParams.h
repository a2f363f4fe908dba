// Constants of the pump model: drive codes, battery and consumption figures,
// limit indexes, correction tables and the defaults of the pump settings.
// 107 words; word 1 is the version text, every other word an integer.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/FieldTable.h"

// Member order is the file's word order as laid out by Fields(). Inserting, removing or reordering
// a member moves every later word and changes what each stored word means.
class CFundamentalParams {
public:
    // Sizes both m_nDriveCode (words 4 to 11) and m_nDriveCodeCorrection (words 48 to 55).
    // Changing it shifts every later word and trips the 107-word static_assert.
    static constexpr int kDriveCodes = 8;
    // Sizes m_nRateBucketCorrection, the final run, which fills words 56 to 106.
    static constexpr int kRateBuckets = 51;

    // Every integer starts at zero through its {} initializer, and the text starts as a
    // default-constructed CString.
    std::int32_t m_nFundamentalsNumber{};
    CString m_strFileVersion;
    std::int32_t m_nDefaultCalibration{};
    std::int32_t m_nLimitCalibration{};
    std::int32_t m_nDriveCode[kDriveCodes]{}; // ascending
    std::int32_t m_nDriveCodeMask{};          // bit i enables drive code i
    std::int32_t m_nCalibrationScale{};
    // The number in each m_nAuxParam name equals that member's word in the table. For example,
    // m_nAuxParam14 is word 14: words 0 to 3 come first, then the eight drive codes at 4 to 11,
    // then the mask and scale at 12 and 13.
    std::int32_t m_nAuxParam14{};
    std::int32_t m_nTimeBase{};
    std::int32_t m_nBatteryCapacity{};
    std::int32_t m_nUsableCapacityPercent{};
    std::int32_t m_nDriveConsumption{};
    std::int32_t m_nIdleConsumption{};
    std::int32_t m_nStorageDrain{};
    std::int32_t m_nAuxParam21{};
    std::int32_t m_nAuxParam22{};
    std::int32_t m_nAuxParam23{};
    std::int32_t m_nAuxParam24{};
    std::int32_t m_nActivationSeconds{};
    std::int32_t m_nMaxFlowRateIndex{};
    std::int32_t m_nMaxDurationIndex{};
    std::int32_t m_nMinFlowRateIndex{};
    std::int32_t m_nReservoirVolume{}; // whole ul
    std::int32_t m_nReserveVolume{};   // ul
    std::int32_t m_nAuxParam31{};
    std::int32_t m_nRateCorrectionFine{}; // 0.01 ul/h
    std::int32_t m_nRateCorrection{};     // 0.1 ul/h
    std::int32_t m_nDefaultPreDriveCode{};
    std::int32_t m_nIntervalType{};
    std::int32_t m_nDefaultRotationCode{};
    std::int32_t m_nDefaultValidationDriveCode{};
    std::int32_t m_nDefaultExchangeWindow{};
    std::int32_t m_nFundamentalDeadVolume{}; // 0.001 ul
    std::int32_t m_nDefaultFlushRateIndex{};
    std::int32_t m_nActivationFromCode{};
    std::int32_t m_nActivationToCode{};
    std::int32_t m_nAuxParam43{};
    std::int32_t m_nCheckDriveCode{};
    std::int32_t m_nAuxParam45{};
    std::int32_t m_nDefaultCheckDriveTime{};
    std::int32_t m_nDriveCodeByFormula{};
    std::int32_t m_nDriveCodeCorrection[kDriveCodes]{};   // percent
    std::int32_t m_nRateBucketCorrection[kRateBuckets]{}; // percent minus 50

    // The members above in declaration order.
    static const fieldtable::FieldTable<CFundamentalParams>& Fields();
};

// Returns the same static table on every call, so a format may keep the reference.
inline const fieldtable::FieldTable<CFundamentalParams>& CFundamentalParams::Fields()
{
    using R = CFundamentalParams;
    // Each run's lambda captures nothing, so it converts to the Run's plain function pointer. The
    // array is static, so the table's span still points at it after Fields returns.
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_nFundamentalsNumber),
        NUVOLEX_FIELD(R, m_strFileVersion),
        NUVOLEX_FIELD(R, m_nDefaultCalibration),
        NUVOLEX_FIELD(R, m_nLimitCalibration),
        NUVOLEX_FIELD(R, m_nDriveCode),
        NUVOLEX_FIELD(R, m_nDriveCodeMask),
        NUVOLEX_FIELD(R, m_nCalibrationScale),
        NUVOLEX_FIELD(R, m_nAuxParam14),
        NUVOLEX_FIELD(R, m_nTimeBase),
        NUVOLEX_FIELD(R, m_nBatteryCapacity),
        NUVOLEX_FIELD(R, m_nUsableCapacityPercent),
        NUVOLEX_FIELD(R, m_nDriveConsumption),
        NUVOLEX_FIELD(R, m_nIdleConsumption),
        NUVOLEX_FIELD(R, m_nStorageDrain),
        NUVOLEX_FIELD(R, m_nAuxParam21),
        NUVOLEX_FIELD(R, m_nAuxParam22),
        NUVOLEX_FIELD(R, m_nAuxParam23),
        NUVOLEX_FIELD(R, m_nAuxParam24),
        NUVOLEX_FIELD(R, m_nActivationSeconds),
        NUVOLEX_FIELD(R, m_nMaxFlowRateIndex),
        NUVOLEX_FIELD(R, m_nMaxDurationIndex),
        NUVOLEX_FIELD(R, m_nMinFlowRateIndex),
        NUVOLEX_FIELD(R, m_nReservoirVolume),
        NUVOLEX_FIELD(R, m_nReserveVolume),
        NUVOLEX_FIELD(R, m_nAuxParam31),
        NUVOLEX_FIELD(R, m_nRateCorrectionFine),
        NUVOLEX_FIELD(R, m_nRateCorrection),
        NUVOLEX_FIELD(R, m_nDefaultPreDriveCode),
        NUVOLEX_FIELD(R, m_nIntervalType),
        NUVOLEX_FIELD(R, m_nDefaultRotationCode),
        NUVOLEX_FIELD(R, m_nDefaultValidationDriveCode),
        NUVOLEX_FIELD(R, m_nDefaultExchangeWindow),
        NUVOLEX_FIELD(R, m_nFundamentalDeadVolume),
        NUVOLEX_FIELD(R, m_nDefaultFlushRateIndex),
        NUVOLEX_FIELD(R, m_nActivationFromCode),
        NUVOLEX_FIELD(R, m_nActivationToCode),
        NUVOLEX_FIELD(R, m_nAuxParam43),
        NUVOLEX_FIELD(R, m_nCheckDriveCode),
        NUVOLEX_FIELD(R, m_nAuxParam45),
        NUVOLEX_FIELD(R, m_nDefaultCheckDriveTime),
        NUVOLEX_FIELD(R, m_nDriveCodeByFormula),
        NUVOLEX_FIELD(R, m_nDriveCodeCorrection),
        NUVOLEX_FIELD(R, m_nRateBucketCorrection),
    };
    // The constexpr constructor sums the run counts at compile time: 4 leading words, 8 drive
    // codes, 36 scalars, 8 corrections and 51 buckets give 107.
    static constexpr fieldtable::FieldTable<R> table{runs};
    static_assert(table.Count() == 107);
    return table;
}
