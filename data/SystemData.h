// CSystemData: the one record that holds everything the system keeps, and
// the value routines (dates, numbers, units, display texts, limits) that
// every screen, report, frame and export uses.
#pragma once

#include <cstdint>

#include "AnimalRecord.h"
#include "CString.h"
#include "FieldTable.h"
#include "FundamentalParams.h"
#include "HeapArray.h"
#include "ProtocolRecords.h"
#include "PumpSettingRecord.h"
#include "UserRegistration.h"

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
    CString m_strStartupFile;  // parameter file to open at start-up
    CString m_strSystemNames[8];
    std::int32_t m_nComPort{};  // 0..7: "COM1".."COM8"
    std::int32_t m_nSystemOption{};
    CString m_strSystemTexts[16];
    std::int32_t m_nSystemValues[3]{};

    // The system block's 31 entries in the order above.
    static const fieldtable::FieldTable<CSystemData>& SystemBlockFields();

    CUserRegistration m_registration;
    CProtocolHeader m_header;
    CGroupRecord m_groups[kGroups];
    HeapArray<CAnimalRecord, kAnimals> m_animals;  // [AnimalIndex(group, animal)]
    CFundamentalParams m_fundamentals;
    CPumpSettingRecord m_working;  // the current animal's protocol in work
    HeapArray<CPumpSettingRecord, kAnimals> m_pumpSettings;  // [AnimalIndex(group, animal)]





    // ===================================================================
    // Packed dates and durations (DateTime.cpp)
    // ===================================================================





    // ===================================================================
    // Number parsing and unit conversions (Units.cpp)
    // ===================================================================





    // ===================================================================
    // Display texts, pick-list lookups, pump IDs, status flags (DisplayTexts.cpp)
    // ===================================================================





    // ===================================================================
    // Limits from the fundamental parameters (Limits.cpp)
    // ===================================================================





};
