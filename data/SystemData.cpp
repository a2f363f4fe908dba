// The system data record: construction and reset to defaults.
#include "data/SystemData.h"

#include <algorithm>

namespace {

// Copied slot for slot into m_strSystemNames by SetSystemDefaults; both arrays hold 8 entries, so
// std::copy fills every slot, the two empty ones included.
const char* const kSystemNames[8] = {"Admin", "Operator", "FAdmin", "FOperator", "DIVare", "", "FDIVare", ""};

// Empties a pick list, then writes its default entries and count.
template <std::size_t N>
void SetPickList(std::int32_t& count, CString (&entries)[CUserRegistration::kPickListSize],
                 const char* const (&texts)[N])
{
    // texts must have no more entries than kPickListSize, since entries[i] is written without a
    // bound check. For example, the five species leave a count of 5 and empty slots from index 5
    // on.
    count = 0;
    for (CString& entry : entries)
        entry.Empty();
    for (std::size_t i = 0; i < N; ++i)
        entries[i] = texts[i];
    count = static_cast<std::int32_t>(N);
}

// Written into every date field of the defaults below, both in the animal record and in the
// derived pump-setting records.
constexpr std::int32_t kNoDate = 10000000;

// The defaults an animal record has beyond those of a value-initialised one
// (every text "", every integer 0).
CAnimalRecord MakeDefaultAnimal()
{
    CAnimalRecord a;
    a.m_nRefillBufferVolume = 900;
    a.m_nRefillDateTime = kNoDate;
    a.m_nExchangeFromDateTime = kNoDate;
    a.m_nInitialVolumeSetting = 900;
    a.m_nScheduleDateTime = kNoDate;
    a.m_nEndDateTime = kNoDate;
    a.m_nAlarmSetting = 100;
    // Every refill-log slot is set, not only the first, so a reset record shows no logged refill
    // date.
    std::fill(std::begin(a.m_nRefillLogDateTime), std::end(a.m_nRefillLogDateTime), kNoDate);
    return a;
}

CFundamentalParams MakeDefaultFundamentals()
{
    CFundamentalParams f;
    f.m_nFundamentalsNumber = 0;
    f.m_strFileVersion = "File Version 0.35";
    f.m_nDefaultCalibration = 1000;
    f.m_nLimitCalibration = 950;
    // An array with fewer initialisers than kDriveCodes would zero-fill the rest, and more would
    // not compile. The eight values here are copied in order into m_nDriveCode.
    const std::int32_t driveCodes[CFundamentalParams::kDriveCodes] = {4, 9, 14, 29, 44, 79, 99, 124};
    std::copy(std::begin(driveCodes), std::end(driveCodes), f.m_nDriveCode);
    f.m_nDriveCodeMask = 16;
    f.m_nCalibrationScale = 5000;
    f.m_nAuxParam14 = 18;
    f.m_nTimeBase = 21600;
    f.m_nBatteryCapacity = 390;
    f.m_nUsableCapacityPercent = 90;
    f.m_nDriveConsumption = 22;
    f.m_nIdleConsumption = 17;
    f.m_nStorageDrain = 6;
    f.m_nAuxParam21 = 1;
    f.m_nAuxParam22 = 2;
    f.m_nAuxParam23 = 2;
    f.m_nAuxParam24 = 4;
    f.m_nActivationSeconds = 110;
    f.m_nMaxFlowRateIndex = 29;
    f.m_nMaxDurationIndex = 4;
    f.m_nMinFlowRateIndex = 2;
    f.m_nReservoirVolume = 900;
    f.m_nReserveVolume = 0;
    f.m_nAuxParam31 = 0;
    f.m_nRateCorrectionFine = 0;
    f.m_nRateCorrection = 0;
    f.m_nDefaultPreDriveCode = 44;
    f.m_nIntervalType = 0;
    f.m_nDefaultRotationCode = 3;
    f.m_nDefaultValidationDriveCode = 44;
    f.m_nDefaultExchangeWindow = 2;
    f.m_nFundamentalDeadVolume = 0;
    f.m_nDefaultFlushRateIndex = 29;
    f.m_nActivationFromCode = 591;
    f.m_nActivationToCode = 1;
    f.m_nAuxParam43 = 0;
    f.m_nCheckDriveCode = 44;
    f.m_nAuxParam45 = 0;
    f.m_nDefaultCheckDriveTime = 89;
    f.m_nDriveCodeByFormula = 0;
    // Every correction slot gets the same default: 100 for each drive code and 50 for each rate
    // bucket.
    std::fill(std::begin(f.m_nDriveCodeCorrection), std::end(f.m_nDriveCodeCorrection), 100);
    std::fill(std::begin(f.m_nRateBucketCorrection), std::end(f.m_nRateBucketCorrection), 50);
    return f;
}

const CAnimalRecord& DefaultAnimal()
{
    // Built once on first use, and the language makes that initialisation thread-safe. Each reset
    // then copies this record instead of rebuilding it.
    static const CAnimalRecord animal = MakeDefaultAnimal();
    return animal;
}

const CFundamentalParams& DefaultFundamentals()
{
    // Same once-built pattern as DefaultAnimal; SetSystemDefaults and DeriveFundamentalDefaults
    // both copy from it.
    static const CFundamentalParams fundamentals = MakeDefaultFundamentals();
    return fundamentals;
}

// A pump-setting record with the defaults that follow from the fundamental
// parameters; the working and the per-animal records differ only in the
// post-recovery rate.
CPumpSettingRecord DerivePumpSetting(const CFundamentalParams& f, std::int32_t rcvFlowRate)
{
    CPumpSettingRecord p; // every other integer 0 (repeats off), every other text ""
    p.m_strFundamentalsName = "File Version 0.35";
    p.m_nManufactureDate = 1000;
    // With the default reservoir volume of 900, the current volume becomes 90000 and the initial
    // volume 900.
    p.m_nCurrentVolume = f.m_nReservoirVolume * 100;
    p.m_nInitialVolume = f.m_nReservoirVolume;
    p.m_nStartDateTime = kNoDate;
    p.m_nExchangeWindow = f.m_nDefaultExchangeWindow;
    p.m_nRcvStartDateTime = kNoDate;
    p.m_nRcvFlowRate = rcvFlowRate;
    // With the default flush-rate index of 29 this gives (29 + 1) * 10 = 300.
    p.m_nDeadVolumeFlowRate = (f.m_nDefaultFlushRateIndex + 1) * 10;
    p.m_nValidationRotationCode = f.m_nDefaultRotationCode;
    p.m_nValidationDriveCode = f.m_nDefaultValidationDriveCode;
    p.m_nValidationStartDateTime = kNoDate;
    p.m_nPreDriveCode = f.m_nDefaultPreDriveCode;
    p.m_nPreDriveTime = f.m_nActivationSeconds;
    // With the default check drive time of 89 this gives 90. The pre-drive time is the activation
    // seconds, 110 by default.
    p.m_nCheckDriveTime = f.m_nDefaultCheckDriveTime + 1;
    p.m_nCalibrationFactor = f.m_nDefaultCalibration;
    return p;
}

// The working record and the per-animal records differ only in this post-recovery rate: 10 for the
// working record, 30 for each animal.
constexpr std::int32_t kWorkingRcvFlowRate = 10;
constexpr std::int32_t kAnimalRcvFlowRate = 30;

} // namespace

// Members keep their in-class initialisers: texts empty and integers zero. ResetToDefaults must
// run before use.
CSystemData::CSystemData() = default;

CSystemData::~CSystemData() = default;

const fieldtable::FieldTable<CSystemData>& CSystemData::SystemBlockFields()
{
    using R = CSystemData;
    static constexpr fieldtable::Run<R> runs[] = {
        NUVOLEX_FIELD(R, m_nSystemValue),  NUVOLEX_FIELD(R, m_strStartupFile), NUVOLEX_FIELD(R, m_strSystemNames),
        NUVOLEX_FIELD(R, m_nComPort),      NUVOLEX_FIELD(R, m_nSystemOption),  NUVOLEX_FIELD(R, m_strSystemTexts),
        NUVOLEX_FIELD(R, m_nSystemValues),
    };
    static constexpr fieldtable::FieldTable<R> table{runs};
    // 1 + 1 + 8 + 1 + 1 + 16 + 3 = 31 entries. Resizing any system array, or adding a run, fails
    // the build until this count is changed.
    static_assert(table.Count() == 31);
    return table;
}

void CSystemData::ResetToDefaults()
{
    // Registration defaults must precede SetSystemDefaults, whose version check may write the
    // version found on disk into this record's registration version text. Setting registration
    // defaults afterwards would overwrite that text.
    SetUserRegistrationDefaults();
    SetProtocolHeaderDefaults();
    SetStudyDefaults();
    SetAnimalDefaults();
    SetSystemDefaults();
}

void CSystemData::SetUserRegistrationDefaults()
{
    CUserRegistration& r = m_registration;
    r.m_strFileVersion = "File Version 0.35A";
    r.m_strSetupStatus = "";
    r.m_strRecoveryMarker = "";
    r.m_strInstitution = "";
    r.m_strDepartment = "";
    r.m_strDirectorName = "";
    r.m_strDirectorId = "Admin";
    r.m_strDirectorPassword = "";
    // Every operator slot is cleared, so no name, ID or password survives from the last user of a
    // reused record.
    for (int i = 0; i < CUserRegistration::kOperatorSlots; ++i) {
        r.m_strOperatorName[i] = "";
        r.m_strOperatorId[i] = "";
        r.m_strOperatorPassword[i] = "";
    }
    r.m_strLoginId = "Admin";
    r.m_strCurrentFile = "";
    static const char* const sections[] = {"Toxicology 1",   "Toxicology 2", "Pharmacology 1",
                                           "Pharmacology 2", "Cancer 1",     "Cancer 2"};
    static const char* const species[] = {"Rat", "Rabbit", "Guinea Pig", "Ferret", "Marmoset"};
    static const char* const strains[] = {"Sprague Dawley", "Wistar", "NZW", "Hartley"};
    static const char* const routes[] = {"Subcutaneous", "Intra Venous", "Intra Peritoneal", "Intra Cerebral"};
    // Each list is emptied first, then filled, so entries beyond the default count from an earlier
    // use are cleared.
    SetPickList(r.m_nSectionNameCount, r.m_strSectionName, sections);
    SetPickList(r.m_nAnimalSpeciesCount, r.m_strAnimalSpecies, species);
    SetPickList(r.m_nAnimalStrainCount, r.m_strAnimalStrain, strains);
    SetPickList(r.m_nAdministrationRouteCount, r.m_strAdministrationRoute, routes);
    r.m_nStandardTimeUnit = 0;
    r.m_nStandardDoseUnit = 0;
    r.m_nStandardFlowUnit = 0;
    r.m_nStudyCount = 0;
    // All kMaxStudies slots are cleared, including every group ID of each study, even though the
    // study count is set to 0.
    for (int i = 0; i < CUserRegistration::kMaxStudies; ++i) {
        r.m_strStudyFile[i] = "";
        r.m_strStudyName[i] = "";
        r.m_strStudyNumber[i] = "";
        r.m_strStudyCompound[i] = "";
        for (CString& groupId : r.m_strStudyGroupId[i])
            groupId = "";
    }
}

void CSystemData::SetProtocolHeaderDefaults()
{
    CProtocolHeader& h = m_header;
    h.m_strFileVersion = "File Version 0.52A";
    h.m_strStudyName = "";
    h.m_strStudyNumber = "";
    // Pick-list fields default to "-", the same text the pick-list lookups give for entry 0.
    h.m_strSectionName = "-";
    h.m_strStudyDate = "";
    h.m_strHeaderNote = "";
    h.m_strOperator = "";
    h.m_strAnimalSpecies = "-";
    h.m_strAnimalStrain = "-";
    h.m_nAnimalAge = 65365;
    h.m_nAnimalAgeUnit = 1;
    h.m_strAdministrationRoute = "-";
    h.m_strExperimentDuration = "-";
    h.m_nExperimentDurationUnit = 0;
    h.m_strCompound = "";
    h.m_nConcentration = 0;
    h.m_nConcentrationUnit = 0;
    h.m_strBuffer = "";
    h.m_nGroupCount = 0;
    h.m_nAnimalsPerGroup = 0;
    h.m_nTotalAnimals = 0;
    h.m_strRemark = "";
    h.m_nMaxAnimalWeight = 0;
    h.m_nMinAnimalWeight = 0;
    h.m_nGroupEntryMode = 0;
    h.m_nGroupDoseUnit = 0;
    h.m_nGroupFlowUnit = 0;
    h.m_nCurrentGroup = 0;
    h.m_nGroupTopRow = 0;
}

void CSystemData::SetStudyDefaults()
{
    // A value-initialised group record is the default: every text "", every integer 0.
    std::fill(std::begin(m_groups), std::end(m_groups), CGroupRecord{});
}

void CSystemData::SetAnimalDefaults()
{
    // Each of the kAnimals records, 50 groups of 50, becomes a copy of the single shared default.
    std::fill(m_animals.begin(), m_animals.end(), DefaultAnimal());
}

void CSystemData::SetSystemDefaults()
{
    m_nSystemValue = 0;
    m_strStartupFile = "Telvar";
    std::copy(std::begin(kSystemNames), std::end(kSystemNames), std::begin(m_strSystemNames));
    m_nComPort = 2;
    m_nSystemOption = 1;
    m_strSystemTexts[0] = "DEFAULT";
    // Only slot 0 gets a text; slots 1 to 15 are emptied.
    std::fill(std::begin(m_strSystemTexts) + 1, std::end(m_strSystemTexts), CString());
    std::fill(std::begin(m_nSystemValues), std::end(m_nSystemValues), 0);

    // The fundamentals must be in place before DeriveFundamentalDefaults, which checks versions
    // against them and derives the pump settings from them.
    m_fundamentals = DefaultFundamentals();
    DeriveFundamentalDefaults();
}

void CSystemData::DeriveFundamentalDefaults()
{
    // On 1 both versions matched, and the fundamentals copied by SetSystemDefaults stay as they
    // are.
    if (CheckFileVersions() == 0) {
        // Every fundamental parameter once more, but the version text, which
        // may now carry the version found on disk.
        CString version = m_fundamentals.m_strFileVersion;
        m_fundamentals = DefaultFundamentals();
        m_fundamentals.m_strFileVersion = version;
    }
    // Derived after the version branch, so the pump records read the final fundamental parameters.
    m_working = DerivePumpSetting(m_fundamentals, kWorkingRcvFlowRate);
    // One per-animal record is built once, then copied into all 2500 slots.
    std::fill(m_pumpSettings.begin(), m_pumpSettings.end(), DerivePumpSetting(m_fundamentals, kAnimalRcvFlowRate));
}
