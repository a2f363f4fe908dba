// The open protocol's study header and its group records.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/FieldTable.h"

// Study header of the open protocol, with the page state the protocol
// carries (current group, Groups grid scroll position). 29 words.
class CProtocolHeader {
public:
    // protocolfile::Read sets this to the current version after a read, or to the refused text
    // when the version is not accepted.
    CString m_strFileVersion;
    CString m_strStudyName;
    CString m_strStudyNumber;
    CString m_strSectionName;
    CString m_strStudyDate;
    CString m_strHeaderNote;
    CString m_strOperator;
    CString m_strAnimalSpecies;
    CString m_strAnimalStrain;
    std::int32_t m_nAnimalAge{}; // 65365: no age given
    std::int32_t m_nAnimalAgeUnit{};
    CString m_strAdministrationRoute;
    CString m_strExperimentDuration;
    std::int32_t m_nExperimentDurationUnit{};
    CString m_strCompound;
    std::int32_t m_nConcentration{}; // 0.1 ug/ml
    std::int32_t m_nConcentrationUnit{};
    CString m_strBuffer;
    // protocolfile::Read clamps the two counts to 0..50 as unsigned values, so -1 becomes 50, then
    // caps the total at their product: 4 groups of 6 animals hold a total of at most 24.
    std::int32_t m_nGroupCount{};
    std::int32_t m_nAnimalsPerGroup{};
    std::int32_t m_nTotalAnimals{};
    CString m_strRemark;
    std::int32_t m_nMaxAnimalWeight{};
    // Absent from protocol files before version 0.35; reading one of those leaves the record's
    // value.
    std::int32_t m_nMinAnimalWeight{};
    std::int32_t m_nGroupEntryMode{};
    std::int32_t m_nGroupDoseUnit{};
    std::int32_t m_nGroupFlowUnit{};
    // Taken from the file without a bound; index records only through HeldCurrentGroup.
    std::int32_t m_nCurrentGroup{};
    // Like m_nAnimalTopRow, held only by protocol files from version 0.32 on.
    std::int32_t m_nGroupTopRow{};

    // The counts and the current group held in range (0..50 groups and
    // animals, group 0..49), whatever a damaged file holds: use these
    // wherever they count or index records.
    int HeldGroupCount() const { return Held(m_nGroupCount, 0, 50); }
    // A count may reach 50, one past the highest index: Held(m_nAnimalsPerGroup, 0, 50) turns 73
    // into 50 and -2 into 0.
    int HeldAnimalCount() const { return Held(m_nAnimalsPerGroup, 0, 50); }
    int HeldCurrentGroup() const { return Held(m_nCurrentGroup, 0, 49); }

    // Describes the 29 members above for field-by-field reading and writing.
    static const fieldtable::FieldTable<CProtocolHeader>& Fields();

    // Clamps by comparing with low first: Held(60, 0, 49) is 49, Held(-1, 0, 49) is 0, Held(7, 0,
    // 49) is 7; CGroupRecord shares it.
    static int Held(std::int32_t value, int low, int high) { return value < low ? low : value > high ? high : value; }
};

// One group of the study. 9 words.
class CGroupRecord {
public:
    CString m_strGroupId;
    std::int32_t m_nFlowRateMode{};  // 0 constant, 1 variable
    std::int32_t m_nInfusionMode{};  // 0 instant, 1 post-recovery
    std::int32_t m_nGroupDose{};     // 0.01 ug/kg/h
    std::int32_t m_nGroupFlowRate{}; // 0.1 ul/h
    CString m_strGroupRemark;
    std::int32_t m_nGroupState{};
    // Taken from the file without a bound; use HeldCurrentAnimal to index an animal.
    std::int32_t m_nCurrentAnimal{};
    std::int32_t m_nAnimalTopRow{};

    // The current animal held in 0..49.
    int HeldCurrentAnimal() const { return CProtocolHeader::Held(m_nCurrentAnimal, 0, 49); }

    static const fieldtable::FieldTable<CGroupRecord>& Fields();
};

inline const fieldtable::FieldTable<CProtocolHeader>& CProtocolHeader::Fields()
{
    using R = CProtocolHeader;
    // Listed in declaration order, one run per member.
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_strFileVersion),        NUVOLEX_FIELD(R, m_strStudyName),
        NUVOLEX_FIELD(R, m_strStudyNumber),        NUVOLEX_FIELD(R, m_strSectionName),
        NUVOLEX_FIELD(R, m_strStudyDate),          NUVOLEX_FIELD(R, m_strHeaderNote),
        NUVOLEX_FIELD(R, m_strOperator),           NUVOLEX_FIELD(R, m_strAnimalSpecies),
        NUVOLEX_FIELD(R, m_strAnimalStrain),       NUVOLEX_FIELD(R, m_nAnimalAge),
        NUVOLEX_FIELD(R, m_nAnimalAgeUnit),        NUVOLEX_FIELD(R, m_strAdministrationRoute),
        NUVOLEX_FIELD(R, m_strExperimentDuration), NUVOLEX_FIELD(R, m_nExperimentDurationUnit),
        NUVOLEX_FIELD(R, m_strCompound),           NUVOLEX_FIELD(R, m_nConcentration),
        NUVOLEX_FIELD(R, m_nConcentrationUnit),    NUVOLEX_FIELD(R, m_strBuffer),
        NUVOLEX_FIELD(R, m_nGroupCount),           NUVOLEX_FIELD(R, m_nAnimalsPerGroup),
        NUVOLEX_FIELD(R, m_nTotalAnimals),         NUVOLEX_FIELD(R, m_strRemark),
        NUVOLEX_FIELD(R, m_nMaxAnimalWeight),      NUVOLEX_FIELD(R, m_nMinAnimalWeight),
        NUVOLEX_FIELD(R, m_nGroupEntryMode),       NUVOLEX_FIELD(R, m_nGroupDoseUnit),
        NUVOLEX_FIELD(R, m_nGroupFlowUnit),        NUVOLEX_FIELD(R, m_nCurrentGroup),
        NUVOLEX_FIELD(R, m_nGroupTopRow),
    };
    // Built at compile time and returned by reference, so every caller shares this one table.
    static constexpr fieldtable::FieldTable<R> table{runs};
    // Compilation stops unless the runs give 29 fields; a new member needs its run here and this
    // count raised.
    static_assert(table.Count() == 29);
    return table;
}

inline const fieldtable::FieldTable<CGroupRecord>& CGroupRecord::Fields()
{
    using R = CGroupRecord;
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_strGroupId),  NUVOLEX_FIELD(R, m_nFlowRateMode),  NUVOLEX_FIELD(R, m_nInfusionMode),
        NUVOLEX_FIELD(R, m_nGroupDose),  NUVOLEX_FIELD(R, m_nGroupFlowRate), NUVOLEX_FIELD(R, m_strGroupRemark),
        NUVOLEX_FIELD(R, m_nGroupState), NUVOLEX_FIELD(R, m_nCurrentAnimal), NUVOLEX_FIELD(R, m_nAnimalTopRow),
    };
    static constexpr fieldtable::FieldTable<R> table{runs};
    // The same guard for the 9 group members.
    static_assert(table.Count() == 9);
    return table;
}
