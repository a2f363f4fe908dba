// The user registration block: installation, users, setup progress, the
// Header page's pick lists, the standard units and the registry of saved
// studies. Stored, scrambled, as the first part of the User Registration File.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/CString.h"
#include "data/FieldTable.h"
#include "data/HeapArray.h"

class CUserRegistration {
public:
    static constexpr int kOperatorSlots = 10;
    static constexpr int kPickListSize = 50;
    static constexpr int kMaxStudies = 100;
    static constexpr int kStudyGroups = 50;

    CString m_strFileVersion;
    CString m_strSetupStatus;
    CString m_strRecoveryMarker;
    CString m_strInstitution;
    CString m_strDepartment;
    CString m_strDirectorName;
    CString m_strDirectorId;
    CString m_strDirectorPassword;
    // Slot i is free when its name is empty. Stored slot by slot: name, ID, password.
    CString m_strOperatorName[kOperatorSlots];
    CString m_strOperatorId[kOperatorSlots];
    CString m_strOperatorPassword[kOperatorSlots];
    CString m_strLoginId;
    CString m_strCurrentFile;
    // Pick lists: Count entries in positions 0..Count-1, "" beyond.
    std::int32_t m_nSectionNameCount{};
    CString m_strSectionName[kPickListSize];
    std::int32_t m_nAnimalSpeciesCount{};
    CString m_strAnimalSpecies[kPickListSize];
    std::int32_t m_nAnimalStrainCount{};
    CString m_strAnimalStrain[kPickListSize];
    std::int32_t m_nAdministrationRouteCount{};
    CString m_strAdministrationRoute[kPickListSize];
    std::int32_t m_nStandardTimeUnit{};
    std::int32_t m_nStandardDoseUnit{};
    std::int32_t m_nStandardFlowUnit{};
    // Study registry: m_nStudyCount entries in positions 0..count-1.
    std::int32_t m_nStudyCount{};
    HeapArray<CString, kMaxStudies> m_strStudyFile;
    HeapArray<CString, kMaxStudies> m_strStudyName;
    HeapArray<CString, kMaxStudies> m_strStudyNumber;
    HeapArray<CString, kMaxStudies> m_strStudyCompound;
    HeapArray<std::array<CString, kStudyGroups>, kMaxStudies> m_strStudyGroupId; // [study][group]

    // 5648 words: the members above in declaration order, except that the
    // operator slots alternate name, ID, password per slot (words 8..37).
    // The director's and the operators' passwords are marked as such.
    // The registry's words are column by column (248 + study for the files,
    // 348 + study for the names, ..., 648 + 50 x study + group for the group
    // IDs); a format that stores the registry study by study picks them by word.
    static const fieldtable::FieldTable<CUserRegistration>& Fields();
};

inline const fieldtable::FieldTable<CUserRegistration>& CUserRegistration::Fields()
{
    using R = CUserRegistration;
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_strFileVersion),
        NUVOLEX_FIELD(R, m_strSetupStatus),
        NUVOLEX_FIELD(R, m_strRecoveryMarker),
        NUVOLEX_FIELD(R, m_strInstitution),
        NUVOLEX_FIELD(R, m_strDepartment),
        NUVOLEX_FIELD(R, m_strDirectorName),
        NUVOLEX_FIELD(R, m_strDirectorId),
        NUVOLEX_PASSWORD_FIELD(R, m_strDirectorPassword),
        {"m_strOperatorName/m_strOperatorId/m_strOperatorPassword", fieldtable::Kind::Text, 3 * kOperatorSlots,
         [](R& r, int i) -> fieldtable::FieldRef {
             CString* slotField[] = {r.m_strOperatorName, r.m_strOperatorId, r.m_strOperatorPassword};
             constexpr bool slotPassword[] = {false, false, true};
             return fieldtable::FieldRef(slotField[i % 3][i / 3]).MarkPassword(slotPassword[i % 3]);
         }},
        NUVOLEX_FIELD(R, m_strLoginId),
        NUVOLEX_FIELD(R, m_strCurrentFile),
        NUVOLEX_FIELD(R, m_nSectionNameCount),
        NUVOLEX_FIELD(R, m_strSectionName),
        NUVOLEX_FIELD(R, m_nAnimalSpeciesCount),
        NUVOLEX_FIELD(R, m_strAnimalSpecies),
        NUVOLEX_FIELD(R, m_nAnimalStrainCount),
        NUVOLEX_FIELD(R, m_strAnimalStrain),
        NUVOLEX_FIELD(R, m_nAdministrationRouteCount),
        NUVOLEX_FIELD(R, m_strAdministrationRoute),
        NUVOLEX_FIELD(R, m_nStandardTimeUnit),
        NUVOLEX_FIELD(R, m_nStandardDoseUnit),
        NUVOLEX_FIELD(R, m_nStandardFlowUnit),
        NUVOLEX_FIELD(R, m_nStudyCount),
        NUVOLEX_FIELD(R, m_strStudyFile),
        NUVOLEX_FIELD(R, m_strStudyName),
        NUVOLEX_FIELD(R, m_strStudyNumber),
        NUVOLEX_FIELD(R, m_strStudyCompound),
        NUVOLEX_FIELD(R, m_strStudyGroupId),
    };
    static constexpr fieldtable::FieldTable<R> table{runs};
    static_assert(table.Count() == 5648);
    return table;
}
