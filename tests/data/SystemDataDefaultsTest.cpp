// Defaults of the system data record after a reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Value = std::variant<long long, std::string>;

// One check: a label, the field's value and its expected default, each held as a number or a text,
// so fields of any type share one list.
struct Expectation {
    std::string what;
    Value actual;
    Value expected;
};

// Widens a 32-bit number. Plain int literals given to ROW also go through this overload.
Value V(std::int32_t n)
{
    return static_cast<long long>(n);
}
// Compares a CString by its std::string text.
Value V(const CString& s)
{
    return s.str();
}
// Lets ROW take a string literal as the expected text.
Value V(const char* s)
{
    return std::string(s);
}

// Builds an Expectation whose label is the field expression as written, turned into text by the
// preprocessor, e.g. "d.m_nComPort".
#define ROW(field, expected)                                                                                           \
    Expectation                                                                                                        \
    {                                                                                                                  \
#field, V(field), V(expected)                                                                                  \
    }

// Goes on past a mismatch, so one run lists every wrong default, each printed with both values
// through gtest's printer.
void CheckAll(const std::vector<Expectation>& rows)
{
    for (const Expectation& row : rows) {
        // The variant compares type and value, so a text never equals a number.
        if (row.actual != row.expected) {
            ADD_FAILURE() << row.what << ": got "
                          << std::visit([](auto& v) { return ::testing::PrintToString(v); }, row.actual)
                          << ", expected "
                          << std::visit([](auto& v) { return ::testing::PrintToString(v); }, row.expected);
        }
    }
}

class ResetDefaults : public ::testing::Test {
protected:
    // Each test starts from a record reset in an empty data folder.
    void SetUp() override { data->ResetToDefaults(); }

    testsupport::TempDataFolder folder; // an empty data folder
    std::unique_ptr<CSystemData> data = std::make_unique<CSystemData>();
};

// The system block after a reset.
TEST_F(ResetDefaults, SystemBlock)
{
    const CSystemData& d = *data;
    std::vector<Expectation> rows = {
        ROW(d.m_nSystemValue, 0),  ROW(d.m_strStartupFile, "Telvar"),     ROW(d.m_nComPort, 2),
        ROW(d.m_nSystemOption, 1), ROW(d.m_strSystemTexts[0], "DEFAULT"),
    };
    // Eight names; the sixth and eighth are empty.
    const char* names[8] = {"Admin", "Operator", "FAdmin", "FOperator", "DIVare", "", "FDIVare", ""};
    for (int i = 0; i < 8; ++i)
        rows.push_back({"m_strSystemNames[" + std::to_string(i) + "]", V(d.m_strSystemNames[i]), V(names[i])});
    // Texts 1..15 are empty; text 0 holds "DEFAULT", which is checked above.
    for (int i = 1; i < 16; ++i)
        rows.push_back({"m_strSystemTexts[" + std::to_string(i) + "]", V(d.m_strSystemTexts[i]), V("")});
    for (int i = 0; i < 3; ++i)
        rows.push_back({"m_nSystemValues[" + std::to_string(i) + "]", V(d.m_nSystemValues[i]), V(0)});
    CheckAll(rows);
}

// The registration record after a reset. The director and login IDs are "Admin", and the four
// counts match the pick lists below.
TEST_F(ResetDefaults, UserRegistration)
{
    const CUserRegistration& r = data->m_registration;
    std::vector<Expectation> rows = {
        ROW(r.m_strSetupStatus, ""),
        ROW(r.m_strRecoveryMarker, ""),
        ROW(r.m_strInstitution, ""),
        ROW(r.m_strDepartment, ""),
        ROW(r.m_strDirectorName, ""),
        ROW(r.m_strDirectorId, "Admin"),
        ROW(r.m_strDirectorPassword, ""),
        ROW(r.m_strLoginId, "Admin"),
        ROW(r.m_strCurrentFile, ""),
        ROW(r.m_nSectionNameCount, 6),
        ROW(r.m_nAnimalSpeciesCount, 5),
        ROW(r.m_nAnimalStrainCount, 4),
        ROW(r.m_nAdministrationRouteCount, 4),
        ROW(r.m_nStandardTimeUnit, 0),
        ROW(r.m_nStandardDoseUnit, 0),
        ROW(r.m_nStandardFlowUnit, 0),
        ROW(r.m_nStudyCount, 0),
    };
    // Ten operator slots, each with name, ID and password, all empty.
    for (int i = 0; i < 10; ++i) {
        rows.push_back(ROW(r.m_strOperatorName[i], ""));
        rows.push_back(ROW(r.m_strOperatorId[i], ""));
        rows.push_back(ROW(r.m_strOperatorPassword[i], ""));
    }
    // A pick list holds 50 entries: the first take the given texts and the rest are empty. The
    // counts above match the texts: 6 sections, 5 species, 4 strains, 4 routes.
    struct PickList {
        const char* name;
        const CString* entries;
        std::vector<const char*> texts;
    };
    const PickList lists[] = {
        {"section",
         r.m_strSectionName,
         {"Toxicology 1", "Toxicology 2", "Pharmacology 1", "Pharmacology 2", "Cancer 1", "Cancer 2"}},
        {"species", r.m_strAnimalSpecies, {"Rat", "Rabbit", "Guinea Pig", "Ferret", "Marmoset"}},
        {"strain", r.m_strAnimalStrain, {"Sprague Dawley", "Wistar", "NZW", "Hartley"}},
        {"route", r.m_strAdministrationRoute, {"Subcutaneous", "Intra Venous", "Intra Peritoneal", "Intra Cerebral"}},
    };
    for (const PickList& list : lists) {
        for (int i = 0; i < 50; ++i) {
            // Index i takes the list's i-th text while i is below the text count; for example
            // section index 6 expects "".
            const char* expected = i < static_cast<int>(list.texts.size()) ? list.texts[i] : "";
            rows.push_back({std::string(list.name) + "[" + std::to_string(i) + "]", V(list.entries[i]), V(expected)});
        }
    }
    // Each of the 100 studies has four empty texts and 50 empty group IDs, the 54 strings a study
    // takes in the file.
    for (int s = 0; s < 100; ++s) {
        for (const CString* text :
             {&r.m_strStudyFile[s], &r.m_strStudyName[s], &r.m_strStudyNumber[s], &r.m_strStudyCompound[s]}) {
            rows.push_back({"study " + std::to_string(s), V(*text), V("")});
        }
        for (int g = 0; g < 50; ++g)
            rows.push_back({"study group id " + std::to_string(s), V(r.m_strStudyGroupId[s][g]), V("")});
    }
    CheckAll(rows);
}

// The protocol header after a reset. Its version text is "File Version 0.52A", which differs from
// the registration version.
TEST_F(ResetDefaults, ProtocolHeaderAndGroups)
{
    const CProtocolHeader& h = data->m_header;
    CheckAll({
        ROW(h.m_strFileVersion, "File Version 0.52A"),
        ROW(h.m_strStudyName, ""),
        ROW(h.m_strStudyNumber, ""),
        ROW(h.m_strSectionName, "-"),
        ROW(h.m_strStudyDate, ""),
        ROW(h.m_strHeaderNote, ""),
        ROW(h.m_strOperator, ""),
        ROW(h.m_strAnimalSpecies, "-"),
        ROW(h.m_strAnimalStrain, "-"),
        ROW(h.m_nAnimalAge, 65365),
        ROW(h.m_nAnimalAgeUnit, 1),
        ROW(h.m_strAdministrationRoute, "-"),
        ROW(h.m_strExperimentDuration, "-"),
        ROW(h.m_nExperimentDurationUnit, 0),
        ROW(h.m_strCompound, ""),
        ROW(h.m_nConcentration, 0),
        ROW(h.m_nConcentrationUnit, 0),
        ROW(h.m_strBuffer, ""),
        ROW(h.m_nGroupCount, 0),
        ROW(h.m_nAnimalsPerGroup, 0),
        ROW(h.m_nTotalAnimals, 0),
        ROW(h.m_strRemark, ""),
        ROW(h.m_nMaxAnimalWeight, 0),
        ROW(h.m_nMinAnimalWeight, 0),
        ROW(h.m_nGroupEntryMode, 0),
        ROW(h.m_nGroupDoseUnit, 0),
        ROW(h.m_nGroupFlowUnit, 0),
        ROW(h.m_nCurrentGroup, 0),
        ROW(h.m_nGroupTopRow, 0),
    });
    // Groups 0 and 49 are checked; SCOPED_TRACE tags any failure with the group.
    for (int g : {0, 49}) {
        SCOPED_TRACE(g);
        const CGroupRecord& gr = data->m_groups[g];
        CheckAll({
            ROW(gr.m_strGroupId, ""),
            ROW(gr.m_nFlowRateMode, 0),
            ROW(gr.m_nInfusionMode, 0),
            ROW(gr.m_nGroupDose, 0),
            ROW(gr.m_nGroupFlowRate, 0),
            ROW(gr.m_strGroupRemark, ""),
            ROW(gr.m_nGroupState, 0),
            ROW(gr.m_nCurrentAnimal, 0),
            ROW(gr.m_nAnimalTopRow, 0),
        });
    }
}

// Fundamental parameters start at fixed numbers.
TEST_F(ResetDefaults, FundamentalParameters)
{
    const CFundamentalParams& f = data->m_fundamentals;
    std::vector<Expectation> rows = {
        ROW(f.m_nFundamentalsNumber, 0),
        ROW(f.m_nDefaultCalibration, 1000),
        ROW(f.m_nLimitCalibration, 950),
        ROW(f.m_nDriveCodeMask, 16),
        ROW(f.m_nCalibrationScale, 5000),
        ROW(f.m_nAuxParam14, 18),
        ROW(f.m_nTimeBase, 21600),
        ROW(f.m_nBatteryCapacity, 390),
        ROW(f.m_nUsableCapacityPercent, 90),
        ROW(f.m_nDriveConsumption, 22),
        ROW(f.m_nIdleConsumption, 17),
        ROW(f.m_nStorageDrain, 6),
        ROW(f.m_nAuxParam21, 1),
        ROW(f.m_nAuxParam22, 2),
        ROW(f.m_nAuxParam23, 2),
        ROW(f.m_nAuxParam24, 4),
        ROW(f.m_nActivationSeconds, 110),
        ROW(f.m_nMaxFlowRateIndex, 29),
        ROW(f.m_nMaxDurationIndex, 4),
        ROW(f.m_nMinFlowRateIndex, 2),
        ROW(f.m_nReservoirVolume, 900),
        ROW(f.m_nReserveVolume, 0),
        ROW(f.m_nAuxParam31, 0),
        ROW(f.m_nRateCorrectionFine, 0),
        ROW(f.m_nRateCorrection, 0),
        ROW(f.m_nDefaultPreDriveCode, 44),
        ROW(f.m_nIntervalType, 0),
        ROW(f.m_nDefaultRotationCode, 3),
        ROW(f.m_nDefaultValidationDriveCode, 44),
        ROW(f.m_nDefaultExchangeWindow, 2),
        ROW(f.m_nFundamentalDeadVolume, 0),
        ROW(f.m_nDefaultFlushRateIndex, 29),
        ROW(f.m_nActivationFromCode, 591),
        ROW(f.m_nActivationToCode, 1),
        ROW(f.m_nAuxParam43, 0),
        ROW(f.m_nCheckDriveCode, 44),
        ROW(f.m_nAuxParam45, 0),
        ROW(f.m_nDefaultCheckDriveTime, 89),
        ROW(f.m_nDriveCodeByFormula, 0),
    };
    // Eight drive codes, each with a correction of 100.
    const int driveCodes[8] = {4, 9, 14, 29, 44, 79, 99, 124};
    for (int i = 0; i < 8; ++i) {
        rows.push_back(ROW(f.m_nDriveCode[i], driveCodes[i]));
        rows.push_back(ROW(f.m_nDriveCodeCorrection[i], 100));
    }
    // 51 rate buckets, each corrected by 50.
    for (int i = 0; i < 51; ++i)
        rows.push_back(ROW(f.m_nRateBucketCorrection[i], 50));
    CheckAll(rows);
}

// Runs the animal tests once for each animal index given below.
class AnimalDefaults : public ResetDefaults, public ::testing::WithParamInterface<int> {};

// Every date-time field and all 30 refill-log times start at 10000000; the refill buffer and
// initial volume start at 900, and the alarm at 100.
TEST_P(AnimalDefaults, AnimalRecord)
{
    const CAnimalRecord& a = data->m_animals[GetParam()];
    std::vector<Expectation> rows = {
        ROW(a.m_strAnimalId, ""),
        ROW(a.m_nSex, 0),
        ROW(a.m_nAnimalFlags[0], 0),
        ROW(a.m_nAnimalFlags[1], 0),
        ROW(a.m_nSetupState, 0),
        ROW(a.m_nTimeUnit, 0),
        ROW(a.m_nFlowUnit, 0),
        ROW(a.m_nDoseUnit, 0),
        ROW(a.m_nConcentrationValue, 0),
        ROW(a.m_nRefillBufferVolume, 900),
        ROW(a.m_nRefillExtraVolume, 0),
        ROW(a.m_nRefillDateTime, 10000000),
        ROW(a.m_nExchangeFromDateTime, 10000000),
        ROW(a.m_nRemainTubeLength, 0),
        ROW(a.m_nDeadVolumeChoice, 0),
        ROW(a.m_nCatheterDiameter, 0),
        ROW(a.m_nCatheterLength, 0),
        ROW(a.m_nMeasuredDeadVolume, 0),
        ROW(a.m_nInitialVolumeSetting, 900),
        ROW(a.m_nScheduleDateTime, 10000000),
        ROW(a.m_nEndDateTime, 10000000),
        ROW(a.m_nAlarmSetting, 100),
        ROW(a.m_nRefillCount, 0),
        ROW(a.m_nDose, 0),
        ROW(a.m_nCalibrationFlags, 0),
        ROW(a.m_nUploadState, 0),
        ROW(a.m_strUploadRemark, ""),
    };
    // Ten weights and step doses, nine planned refills and 30 refill-log entries, all at their
    // reset values.
    for (int i = 0; i < 10; ++i) {
        rows.push_back(ROW(a.m_nWeight[i], 0));
        rows.push_back(ROW(a.m_nStepDose[i], 0));
    }
    for (int i = 0; i < 9; ++i)
        rows.push_back(ROW(a.m_nPlannedRefill[i], 0));
    for (int i = 0; i < 30; ++i) {
        rows.push_back(ROW(a.m_nRefillLogDateTime[i], 10000000));
        rows.push_back(ROW(a.m_nRefillLogVolume[i], 0));
        rows.push_back(ROW(a.m_strRefillLogRemark[i], ""));
    }
    CheckAll(rows);
}

// Defaults of a pump-setting record: the working record and the per-animal
// records differ only in the post-recovery rate.
std::vector<Expectation> PumpSettingRows(const CPumpSettingRecord& p, int rcvFlowRate)
{
    // Both kinds of record share these rows; only m_nRcvFlowRate comes from the caller.
    std::vector<Expectation> rows = {
        ROW(p.m_nFundamentalsRef, 0),
        ROW(p.m_strFundamentalsName, "File Version 0.35"),
        ROW(p.m_nConstMaxFlowRate, 0),
        ROW(p.m_nConstFlowRate, 0),
        ROW(p.m_nConstMaxDuration, 0),
        ROW(p.m_nConstMaxVolume, 0),
        ROW(p.m_nConstDuration, 0),
        ROW(p.m_nConstVolume, 0),
        ROW(p.m_nTotalDuration, 0),
        ROW(p.m_nTotalVolume, 0),
        ROW(p.m_nRepeatEnabled, 0),
        ROW(p.m_nStopReason, 0),
        ROW(p.m_nDriveTime, 0),
        ROW(p.m_nDeliveredVolume, 0),
        ROW(p.m_strStartText, ""),
        ROW(p.m_strEmptyText, ""),
        ROW(p.m_strEndText, ""),
        ROW(p.m_nVariableFlow, 0),
        ROW(p.m_nConstTransferred, 0),
        ROW(p.m_nStepsTransferred, 0),
        ROW(p.m_nRunning, 0),
        ROW(p.m_nDeliveryInfoRead, 0),
        ROW(p.m_nPumpId, 0),
        ROW(p.m_nManufactureDate, 1000),
        ROW(p.m_nCurrentVolume, 90000),
        ROW(p.m_nInitialVolume, 900),
        ROW(p.m_nUsedCapacity, 0),
        ROW(p.m_nStartDateTime, 10000000),
        ROW(p.m_nRecoveryMode, 0),
        ROW(p.m_nExchangeWindow, 2),
        ROW(p.m_nRcvStartDateTime, 10000000),
        ROW(p.m_nRcvFlowRate, rcvFlowRate),
        ROW(p.m_nDeadVolume, 0),
        ROW(p.m_nDeadVolumeFlowRate, 300),
        ROW(p.m_nValidationRotationCode, 3),
        ROW(p.m_nValidationDriveCode, 44),
        ROW(p.m_nValidationStartDateTime, 10000000),
        ROW(p.m_nValidationDone, 0),
        ROW(p.m_nPreDriveCode, 44),
        ROW(p.m_nPreDriveTime, 110),
        ROW(p.m_nCheckWaitTime, 0),
        ROW(p.m_nCheckDriveTime, 90),
        ROW(p.m_nReadAddress, 0),
        ROW(p.m_nCalibrationFactor, 1000),
    };
    // Ten steps of eight numbers each, all zero, labelled by step only.
    for (int i = 0; i < 10; ++i) {
        for (const std::int32_t* step :
             {&p.m_nStepActive[i], &p.m_nStepMaxFlowRate[i], &p.m_nStepFlowRate[i], &p.m_nStepMaxDuration[i],
              &p.m_nStepMaxVolume[i], &p.m_nStepDuration[i], &p.m_nStepVolume[i], &p.m_nStepRepeatCode[i]}) {
            rows.push_back({"step " + std::to_string(i), V(*step), V(0)});
        }
    }
    return rows;
}

// Per-animal pump settings use a post-recovery rate of 30.
TEST_P(AnimalDefaults, PerAnimalPumpSetting)
{
    CheckAll(PumpSettingRows(data->m_pumpSettings[GetParam()], 30));
}

// Animal indexes 0 and 2499.
INSTANTIATE_TEST_SUITE_P(FirstAndLast, AnimalDefaults, ::testing::Values(0, 2499));

// The working pump setting uses a post-recovery rate of 10.
TEST_F(ResetDefaults, WorkingPumpSetting)
{
    CheckAll(PumpSettingRows(data->m_working, 10));
}

// Checks four fields of every animal and pump-setting record, where the row tests cover only
// indexes 0 and 2499; ASSERT stops at the first bad index.
TEST_F(ResetDefaults, EveryAnimalAndPumpSettingIsReset)
{
    for (int k = 0; k < CSystemData::kAnimals; ++k) {
        const CAnimalRecord& a = data->m_animals[k];
        const CPumpSettingRecord& p = data->m_pumpSettings[k];
        ASSERT_EQ(a.m_nRefillLogDateTime[29], 10000000) << k;
        ASSERT_EQ(a.m_nAlarmSetting, 100) << k;
        ASSERT_EQ(p.m_nRcvFlowRate, 30) << k;
        ASSERT_EQ(p.m_nCalibrationFactor, 1000) << k;
    }
}

// Puts a value other than its default into every field of a record.
template <class Record> void Scribble(Record& record)
{
    // The word number makes each value different: texts get "x" plus the word, numbers get -1 -
    // word, so word 0 gets -1.
    Record::Fields().ForEach(record, [](int word, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, CString>)
            field = "x" + std::to_string(word);
        else
            field = -1 - word;
    });
}

// Compares two records field by field through their field tables.
template <class Record> void ExpectSameFields(const Record& actual, const Record& expected, const std::string& what)
{
    // Walks the field table by word index. At gives a view that tells a text from a number.
    const auto& table = Record::Fields();
    for (int w = 0; w < table.Count(); ++w) {
        auto a = table.At(actual, w);
        auto e = table.At(expected, w);
        if (a.IsText())
            EXPECT_EQ(a.Text(), e.Text()) << what << " word " << w;
        else
            EXPECT_EQ(a.Int(), e.Int()) << what << " word " << w;
    }
}

// A record filled with non-default values and then reset must equal a record reset once in SetUp,
// so the reset must write every field itself.
TEST_F(ResetDefaults, ResetOverwritesEveryFieldOfAUsedRecord)
{
    auto used = std::make_unique<CSystemData>();
    used->ResetToDefaults();
    // The system block lives directly in CSystemData, so it is scribbled through its own table.
    CSystemData::SystemBlockFields().ForEach(*used, [](int word, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, CString>)
            field = "x";
        else
            field = -1 - word;
    });
    Scribble(used->m_registration);
    Scribble(used->m_header);
    for (CGroupRecord& g : used->m_groups)
        Scribble(g);
    for (CAnimalRecord& a : used->m_animals)
        Scribble(a);
    Scribble(used->m_fundamentals);
    Scribble(used->m_working);
    for (CPumpSettingRecord& p : used->m_pumpSettings)
        Scribble(p);

    // The second reset of the used record.
    used->ResetToDefaults();

    // The 31 system-block entries, read through the const At overload that std::as_const selects.
    for (int w = 0; w < 31; ++w) {
        auto a = CSystemData::SystemBlockFields().At(std::as_const(*used), w);
        auto e = CSystemData::SystemBlockFields().At(std::as_const(*data), w);
        if (a.IsText())
            EXPECT_EQ(a.Text(), e.Text()) << "system entry " << w;
        else
            EXPECT_EQ(a.Int(), e.Int()) << "system entry " << w;
    }
    ExpectSameFields(used->m_registration, data->m_registration, "registration");
    ExpectSameFields(used->m_header, data->m_header, "header");
    ExpectSameFields(used->m_fundamentals, data->m_fundamentals, "fundamentals");
    ExpectSameFields(used->m_working, data->m_working, "working");
    // Animal and pump-setting records are sampled at the first, a middle and the last index.
    for (int k : {0, 1234, 2499}) {
        ExpectSameFields(used->m_animals[k], data->m_animals[k], "animal " + std::to_string(k));
        ExpectSameFields(used->m_pumpSettings[k], data->m_pumpSettings[k], "pump " + std::to_string(k));
    }
    for (int g : {0, 49})
        ExpectSameFields(used->m_groups[g], data->m_groups[g], "group " + std::to_string(g));
}

TEST(PumpSettingRecordCopy, IsIndependentOfItsSource)
{
    CPumpSettingRecord source;
    source.m_strStartText = "24/01/02 03:04";
    source.m_nStepFlowRate[9] = 55;
    source.m_nCalibrationFactor = 987;

    // The copy is taken before the source changes, so equal values afterwards show the copy holds
    // its own.
    CPumpSettingRecord copy = source;
    source.m_strStartText = "changed";
    source.m_nStepFlowRate[9] = 1;
    source.m_nCalibrationFactor = 2;

    EXPECT_EQ(copy.m_strStartText, "24/01/02 03:04");
    EXPECT_EQ(copy.m_nStepFlowRate[9], 55);
    EXPECT_EQ(copy.m_nCalibrationFactor, 987);

    // Assignment into an existing record is checked apart from copy construction.
    CPumpSettingRecord assigned;
    assigned = copy;
    // Changing the copy afterwards must not reach the record assigned from it.
    copy.m_strEndText = "end";
    EXPECT_EQ(assigned.m_strEndText, "");
    EXPECT_EQ(assigned.m_nStepFlowRate[9], 55);
}

// The study file and group-ID arrays are copied as well, not shared with the source.
TEST(UserRegistrationCopy, OwnsItsOwnStudyRegistry)
{
    CUserRegistration source;
    source.m_strStudyFile[99] = "a.nvf";
    source.m_strStudyGroupId[3][49] = "G50";
    CUserRegistration copy = source;
    source.m_strStudyFile[99] = "b.nvf";
    source.m_strStudyGroupId[3][49] = "changed";
    EXPECT_EQ(copy.m_strStudyFile[99], "a.nvf");
    EXPECT_EQ(copy.m_strStudyGroupId[3][49], "G50");
}

// sizeof counts only the storage inside the object, so staying under 64 KiB means the large record
// arrays are held outside it.
TEST(SystemDataStorage, LargeBlocksAreOffTheStack)
{
    // Two or three records are alive at once in many operations.
    EXPECT_LT(sizeof(CSystemData), 64u * 1024u);
}

} // namespace
