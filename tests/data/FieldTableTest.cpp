// The field tables every data-file format reads and writes through: their
// layout against lists kept here, and that each word reaches its member.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/FieldSequence.h"
#include "data/SystemData.h"

namespace {

using fieldtable::Kind;
// One-letter aliases keep the expected layout lists readable.
constexpr Kind I = Kind::Integer;
constexpr Kind T = Kind::Text;

// One run of consecutive words that share a name and a kind, as the table reports it. count is the
// number of words the run covers, so an array of ten ints is one run of count 10.
struct ExpectedRun {
    std::string name;
    Kind kind;
    int count;
};

// Checks a table against an expected list in three steps. The list's own counts must add up to
// words, the table must hold that many words, and its runs must match the list one for one in
// name, kind and count. The ASSERT on the run count stops the loop before Runs() could be indexed
// past its end.
template <class Record>
void ExpectLayout(const fieldtable::FieldTable<Record>& table, const std::vector<ExpectedRun>& expected, int words)
{
    int total = 0;
    for (const ExpectedRun& run : expected)
        total += run.count;
    ASSERT_EQ(total, words) << "the expected list itself";
    EXPECT_EQ(table.Count(), words);
    ASSERT_EQ(table.Runs().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& run = table.Runs()[i];
        EXPECT_EQ(std::string(run.name), expected[i].name) << "run " << i;
        EXPECT_EQ(run.kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(run.count, expected[i].count) << expected[i].name;
    }
}

TEST(FieldTableLayout, SystemBlock)
{
    // 31 words: 1 + 1 + 8 + 1 + 1 + 16 + 3.
    ExpectLayout(CSystemData::SystemBlockFields(),
                 {{"m_nSystemValue", I, 1},
                  {"m_strStartupFile", T, 1},
                  {"m_strSystemNames", T, 8},
                  {"m_nComPort", I, 1},
                  {"m_nSystemOption", I, 1},
                  {"m_strSystemTexts", T, 16},
                  {"m_nSystemValues", I, 3}},
                 31);
}

TEST(FieldTableLayout, UserRegistration)
{
    // The 30-word operator run covers three ten-element members under one name. The access test
    // shows them interleaved per operator: name, id, password. The 5000 study group ids are 100
    // studies of 50 groups each.
    ExpectLayout(CUserRegistration::Fields(),
                 {{"m_strFileVersion", T, 1},
                  {"m_strSetupStatus", T, 1},
                  {"m_strRecoveryMarker", T, 1},
                  {"m_strInstitution", T, 1},
                  {"m_strDepartment", T, 1},
                  {"m_strDirectorName", T, 1},
                  {"m_strDirectorId", T, 1},
                  {"m_strDirectorPassword", T, 1},
                  {"m_strOperatorName/m_strOperatorId/m_strOperatorPassword", T, 30},
                  {"m_strLoginId", T, 1},
                  {"m_strCurrentFile", T, 1},
                  {"m_nSectionNameCount", I, 1},
                  {"m_strSectionName", T, 50},
                  {"m_nAnimalSpeciesCount", I, 1},
                  {"m_strAnimalSpecies", T, 50},
                  {"m_nAnimalStrainCount", I, 1},
                  {"m_strAnimalStrain", T, 50},
                  {"m_nAdministrationRouteCount", I, 1},
                  {"m_strAdministrationRoute", T, 50},
                  {"m_nStandardTimeUnit", I, 1},
                  {"m_nStandardDoseUnit", I, 1},
                  {"m_nStandardFlowUnit", I, 1},
                  {"m_nStudyCount", I, 1},
                  {"m_strStudyFile", T, 100},
                  {"m_strStudyName", T, 100},
                  {"m_strStudyNumber", T, 100},
                  {"m_strStudyCompound", T, 100},
                  {"m_strStudyGroupId", T, 5000}},
                 5648);
}

TEST(FieldTableLayout, ProtocolHeaderAndGroup)
{
    // 29 single-word runs, texts and integers mixed in file order.
    ExpectLayout(CProtocolHeader::Fields(), {{"m_strFileVersion", T, 1},        {"m_strStudyName", T, 1},
                                             {"m_strStudyNumber", T, 1},        {"m_strSectionName", T, 1},
                                             {"m_strStudyDate", T, 1},          {"m_strHeaderNote", T, 1},
                                             {"m_strOperator", T, 1},           {"m_strAnimalSpecies", T, 1},
                                             {"m_strAnimalStrain", T, 1},       {"m_nAnimalAge", I, 1},
                                             {"m_nAnimalAgeUnit", I, 1},        {"m_strAdministrationRoute", T, 1},
                                             {"m_strExperimentDuration", T, 1}, {"m_nExperimentDurationUnit", I, 1},
                                             {"m_strCompound", T, 1},           {"m_nConcentration", I, 1},
                                             {"m_nConcentrationUnit", I, 1},    {"m_strBuffer", T, 1},
                                             {"m_nGroupCount", I, 1},           {"m_nAnimalsPerGroup", I, 1},
                                             {"m_nTotalAnimals", I, 1},         {"m_strRemark", T, 1},
                                             {"m_nMaxAnimalWeight", I, 1},      {"m_nMinAnimalWeight", I, 1},
                                             {"m_nGroupEntryMode", I, 1},       {"m_nGroupDoseUnit", I, 1},
                                             {"m_nGroupFlowUnit", I, 1},        {"m_nCurrentGroup", I, 1},
                                             {"m_nGroupTopRow", I, 1}},
                 29);
    ExpectLayout(CGroupRecord::Fields(),
                 {{"m_strGroupId", T, 1},
                  {"m_nFlowRateMode", I, 1},
                  {"m_nInfusionMode", I, 1},
                  {"m_nGroupDose", I, 1},
                  {"m_nGroupFlowRate", I, 1},
                  {"m_strGroupRemark", T, 1},
                  {"m_nGroupState", I, 1},
                  {"m_nCurrentAnimal", I, 1},
                  {"m_nAnimalTopRow", I, 1}},
                 9);
}

TEST(FieldTableLayout, AnimalRecord)
{
    // 146 words; each array member, such as the ten weights or the thirty-entry refill log, is a
    // single run.
    ExpectLayout(CAnimalRecord::Fields(),
                 {{"m_strAnimalId", T, 1},
                  {"m_nWeight", I, 10},
                  {"m_nSex", I, 1},
                  {"m_nAnimalFlags", I, 2},
                  {"m_nSetupState", I, 1},
                  {"m_nTimeUnit", I, 1},
                  {"m_nFlowUnit", I, 1},
                  {"m_nDoseUnit", I, 1},
                  {"m_nConcentrationValue", I, 1},
                  {"m_nRefillBufferVolume", I, 1},
                  {"m_nRefillExtraVolume", I, 1},
                  {"m_nRefillDateTime", I, 1},
                  {"m_nExchangeFromDateTime", I, 1},
                  {"m_nRemainTubeLength", I, 1},
                  {"m_nDeadVolumeChoice", I, 1},
                  {"m_nCatheterDiameter", I, 1},
                  {"m_nCatheterLength", I, 1},
                  {"m_nMeasuredDeadVolume", I, 1},
                  {"m_nInitialVolumeSetting", I, 1},
                  {"m_nScheduleDateTime", I, 1},
                  {"m_nEndDateTime", I, 1},
                  {"m_nAlarmSetting", I, 1},
                  {"m_nRefillCount", I, 1},
                  {"m_nRefillLogDateTime", I, 30},
                  {"m_nRefillLogVolume", I, 30},
                  {"m_strRefillLogRemark", T, 30},
                  {"m_nDose", I, 1},
                  {"m_nStepDose", I, 10},
                  {"m_nPlannedRefill", I, 9},
                  {"m_nCalibrationFlags", I, 1},
                  {"m_nUploadState", I, 1},
                  {"m_strUploadRemark", T, 1}},
                 146);
}

TEST(FieldTableLayout, FundamentalParams)
{
    // Five leading runs cover 12 words. The loop adds 36 single integers, making 48, and the two
    // trailing arrays of 8 and 51 bring the total to 107.
    std::vector<ExpectedRun> runs = {{"m_nFundamentalsNumber", I, 1},
                                     {"m_strFileVersion", T, 1},
                                     {"m_nDefaultCalibration", I, 1},
                                     {"m_nLimitCalibration", I, 1},
                                     {"m_nDriveCode", I, 8}};
    for (const char* name : {"m_nDriveCodeMask",
                             "m_nCalibrationScale",
                             "m_nAuxParam14",
                             "m_nTimeBase",
                             "m_nBatteryCapacity",
                             "m_nUsableCapacityPercent",
                             "m_nDriveConsumption",
                             "m_nIdleConsumption",
                             "m_nStorageDrain",
                             "m_nAuxParam21",
                             "m_nAuxParam22",
                             "m_nAuxParam23",
                             "m_nAuxParam24",
                             "m_nActivationSeconds",
                             "m_nMaxFlowRateIndex",
                             "m_nMaxDurationIndex",
                             "m_nMinFlowRateIndex",
                             "m_nReservoirVolume",
                             "m_nReserveVolume",
                             "m_nAuxParam31",
                             "m_nRateCorrectionFine",
                             "m_nRateCorrection",
                             "m_nDefaultPreDriveCode",
                             "m_nIntervalType",
                             "m_nDefaultRotationCode",
                             "m_nDefaultValidationDriveCode",
                             "m_nDefaultExchangeWindow",
                             "m_nFundamentalDeadVolume",
                             "m_nDefaultFlushRateIndex",
                             "m_nActivationFromCode",
                             "m_nActivationToCode",
                             "m_nAuxParam43",
                             "m_nCheckDriveCode",
                             "m_nAuxParam45",
                             "m_nDefaultCheckDriveTime",
                             "m_nDriveCodeByFormula"}) {
        runs.push_back({name, I, 1});
    }
    runs.push_back({"m_nDriveCodeCorrection", I, 8});
    runs.push_back({"m_nRateBucketCorrection", I, 51});
    // The words reached through the access test agree: the reservoir volume is word 12 + 17 = 29,
    // and the last rate-bucket entry is 48 + 8 + 50 = 106.
    ExpectLayout(CFundamentalParams::Fields(), runs, 107);
}

TEST(FieldTableLayout, PumpSettingRecord)
{
    // This list covers 97 words, with eight ten-word step arrays among them. The loop below adds
    // 27 single integers for a total of 124.
    std::vector<ExpectedRun> runs = {
        {"m_nFundamentalsRef", I, 1}, {"m_strFundamentalsName", T, 1}, {"m_nConstMaxFlowRate", I, 1},
        {"m_nConstFlowRate", I, 1},   {"m_nConstMaxDuration", I, 1},   {"m_nConstMaxVolume", I, 1},
        {"m_nConstDuration", I, 1},   {"m_nConstVolume", I, 1},        {"m_nStepActive", I, 10},
        {"m_nTotalDuration", I, 1},   {"m_nTotalVolume", I, 1},        {"m_nStepMaxFlowRate", I, 10},
        {"m_nStepFlowRate", I, 10},   {"m_nStepMaxDuration", I, 10},   {"m_nStepMaxVolume", I, 10},
        {"m_nStepDuration", I, 10},   {"m_nStepVolume", I, 10},        {"m_nRepeatEnabled", I, 1},
        {"m_nStepRepeatCode", I, 10}, {"m_nStopReason", I, 1},         {"m_nDriveTime", I, 1},
        {"m_nDeliveredVolume", I, 1}, {"m_strStartText", T, 1},        {"m_strEmptyText", T, 1},
        {"m_strEndText", T, 1}};
    for (const char* name : {"m_nVariableFlow",        "m_nConstTransferred",
                             "m_nStepsTransferred",    "m_nRunning",
                             "m_nDeliveryInfoRead",    "m_nPumpId",
                             "m_nManufactureDate",     "m_nCurrentVolume",
                             "m_nInitialVolume",       "m_nUsedCapacity",
                             "m_nStartDateTime",       "m_nRecoveryMode",
                             "m_nExchangeWindow",      "m_nRcvStartDateTime",
                             "m_nRcvFlowRate",         "m_nDeadVolume",
                             "m_nDeadVolumeFlowRate",  "m_nValidationRotationCode",
                             "m_nValidationDriveCode", "m_nValidationStartDateTime",
                             "m_nValidationDone",      "m_nPreDriveCode",
                             "m_nPreDriveTime",        "m_nCheckWaitTime",
                             "m_nCheckDriveTime",      "m_nReadAddress",
                             "m_nCalibrationFactor"}) {
        runs.push_back({name, I, 1});
    }
    // Word positions line up with the access test: the start text follows 94 earlier words, and
    // the calibration factor is word 97 + 26 = 123.
    ExpectLayout(CPumpSettingRecord::Fields(), runs, 124);
}

// Writes each word's number into it (texts as "w<n>") through the table.
template <class Record> void NumberEveryWord(Record& record)
{
    // ForEach hands the visitor each word's index and a reference to its member. if constexpr
    // splits on the member's type, so texts get "w<n>" and integers get n, and every word's value
    // then reveals its index.
    Record::Fields().ForEach(record, [](int word, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, CString>)
            field = "w" + std::to_string(word);
        else
            field = word;
    });
}

// Spot checks at run boundaries, where an off-by-one in any earlier count would shift every later
// word: first and last elements of arrays and the singles right after them.
TEST(FieldTableAccess, WordsReachTheirMembers)
{
    auto registration = std::make_unique<CUserRegistration>();
    NumberEveryWord(*registration);
    // Operator k starts at word 8 + 3k, so password 9 is 8 + 27 + 2 = 37.
    EXPECT_EQ(registration->m_strOperatorName[0], "w8");
    EXPECT_EQ(registration->m_strOperatorId[0], "w9");
    EXPECT_EQ(registration->m_strOperatorPassword[9], "w37");
    EXPECT_EQ(registration->m_strLoginId, "w38");
    EXPECT_EQ(registration->m_nSectionNameCount, 40);
    EXPECT_EQ(registration->m_strAdministrationRoute[49], "w243");
    EXPECT_EQ(registration->m_nStudyCount, 247);
    EXPECT_EQ(registration->m_strStudyFile[0], "w248");
    EXPECT_EQ(registration->m_strStudyCompound[99], "w647");
    // StudyGroupId is indexed [study][group] with 50 groups per study: [1][0] is 648 + 50 = 698,
    // and [99][49] is 648 + 99 * 50 + 49 = 5647, the last word.
    EXPECT_EQ(registration->m_strStudyGroupId[0][0], "w648");
    EXPECT_EQ(registration->m_strStudyGroupId[1][0], "w698");
    EXPECT_EQ(registration->m_strStudyGroupId[99][49], "w5647");

    CAnimalRecord animal;
    NumberEveryWord(animal);
    EXPECT_EQ(animal.m_nWeight[0], 1);
    EXPECT_EQ(animal.m_nSex, 11);
    EXPECT_EQ(animal.m_nSetupState, 14);
    EXPECT_EQ(animal.m_nTimeUnit, 15);
    EXPECT_EQ(animal.m_nAlarmSetting, 31);
    EXPECT_EQ(animal.m_nRefillLogDateTime[0], 33);
    EXPECT_EQ(animal.m_nRefillLogVolume[0], 63);
    EXPECT_EQ(animal.m_strRefillLogRemark[29], "w122");
    EXPECT_EQ(animal.m_nPlannedRefill[0], 134);
    EXPECT_EQ(animal.m_strUploadRemark, "w145");

    CPumpSettingRecord pump;
    NumberEveryWord(pump);
    EXPECT_EQ(pump.m_nRepeatEnabled, 80);
    EXPECT_EQ(pump.m_nStepRepeatCode[9], 90);
    EXPECT_EQ(pump.m_strStartText, "w94");
    EXPECT_EQ(pump.m_nRcvFlowRate, 111);
    EXPECT_EQ(pump.m_nCalibrationFactor, 123);

    CFundamentalParams fundamentals;
    NumberEveryWord(fundamentals);
    EXPECT_EQ(fundamentals.m_strFileVersion, "w1");
    EXPECT_EQ(fundamentals.m_nDefaultCalibration, 2);
    EXPECT_EQ(fundamentals.m_nReservoirVolume, 29);
    EXPECT_EQ(fundamentals.m_nDefaultCheckDriveTime, 46);
    EXPECT_EQ(fundamentals.m_nRateBucketCorrection[50], 106);

    CProtocolHeader header;
    NumberEveryWord(header);
    EXPECT_EQ(header.m_nMinAnimalWeight, 23);
    EXPECT_EQ(header.m_nGroupTopRow, 28);
    CGroupRecord group;
    NumberEveryWord(group);
    EXPECT_EQ(group.m_nAnimalTopRow, 8);

    auto data = std::make_unique<CSystemData>();
    // SystemBlockFields visits members of the whole CSystemData rather than a Fields() of the
    // record type, so NumberEveryWord cannot be used and the lambda is written out here.
    CSystemData::SystemBlockFields().ForEach(*data, [](int word, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, CString>)
            field = "w" + std::to_string(word);
        else
            field = word;
    });
    EXPECT_EQ(data->m_strStartupFile, "w1");
    EXPECT_EQ(data->m_nComPort, 10);
    EXPECT_EQ(data->m_nSystemOption, 11);
    // The 16 texts start at word 12, so the last is word 27; the three values follow as words 28
    // to 30.
    EXPECT_EQ(data->m_strSystemTexts[15], "w27");
    EXPECT_EQ(data->m_nSystemValues[2], 30);
}

TEST(FieldTableAccess, RandomAccessAndPartialVisitsAgreeWithTheFullVisit)
{
    CAnimalRecord animal;
    NumberEveryWord(animal);
    const auto& table = CAnimalRecord::Fields();
    // At reads one word by index, here through the const overload chosen by std::as_const. It must
    // report the same kind as KindAt and the value the full visit wrote.
    for (int w = 0; w < table.Count(); ++w) {
        auto field = table.At(std::as_const(animal), w);
        EXPECT_EQ(field.GetKind(), table.KindAt(w)) << w;
        if (field.IsText())
            EXPECT_EQ(field.Text(), "w" + std::to_string(w));
        else
            EXPECT_EQ(field.Int(), w);
    }

    // A reader of a shorter record version visits a prefix, or a middle range.
    std::vector<int> visited;
    // A ranged ForEach visits words from its start up to, but not including, its end, and it
    // passes absolute word indices, not offsets into the range.
    table.ForEach(std::as_const(animal), 0, 3, [&](int word, const auto&) { visited.push_back(word); });
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
    visited.clear();
    // Words 61 to 63 straddle the end of the refill log times (33 to 62) and the start of the
    // volumes, so this range crosses a run boundary.
    table.ForEach(std::as_const(animal), 61, 64, [&](int word, const auto&) { visited.push_back(word); });
    EXPECT_EQ(visited, (std::vector<int>{61, 62, 63}));
}

TEST(FieldTableMarks, PasswordsAreTheDirectorsAndEachOperatorsPassword)
{
    auto registration = std::make_unique<CUserRegistration>();
    std::vector<const CString*> marked;
    const auto& table = CUserRegistration::Fields();
    // Addresses are collected rather than texts, so the test proves the marks point at those very
    // members and not merely at equal values. The order must be the director's password first,
    // then the ten operator passwords.
    for (int w = 0; w < table.Count(); ++w)
        if (table.At(*registration, w).IsPassword()) marked.push_back(&table.At(*registration, w).Text());
    std::vector<const CString*> expected{&registration->m_strDirectorPassword};
    for (const CString& password : registration->m_strOperatorPassword)
        expected.push_back(&password);
    EXPECT_EQ(marked, expected);
}

TEST(FieldSequenceMembers, MembersResolveToTheirWordsInTheOrderGiven)
{
    using R = CUserRegistration;
    auto prototype = std::make_unique<R>();
    FieldSequence<R> s(R::Fields(), prototype.get());
    // Words are appended in call order. Element takes a flat index into an array member. Members
    // takes a first and a last member and covers every word between them, whole arrays included.
    s.Member(&R::m_strDirectorPassword)
        .Element(&R::m_strOperatorId, 2)
        .Element(&R::m_strOperatorPassword, 2)
        .Members(&R::m_nStandardFlowUnit, &R::m_strStudyFile)
        .Element(&R::m_strStudyGroupId, 1 * R::kStudyGroups + 3);

    auto record = std::make_unique<R>();
    NumberEveryWord(*record);
    std::vector<int> words;
    std::vector<bool> passwords;
    s.Visit(*record, [&](int word, fieldtable::FieldRef field) {
        words.push_back(word);
        passwords.push_back(field.IsPassword());
        // The word handed on is the field's own.
        if (field.IsText())
            EXPECT_EQ(field.Text(), "w" + std::to_string(word));
        else
            EXPECT_EQ(field.Int(), word);
    });
    // Director password 7, operator id 2 at 8 + 6 + 1 = 15, and operator password 2 at 16. Members
    // from the flow unit to the study files spans 246 and 247 and then the 100 study files, 248 to
    // 347.
    std::vector<int> expected{7, 15, 16, 246, 247};
    for (int i = 0; i < 100; ++i)
        expected.push_back(248 + i);
    // Flat element 53 is study 1, group 3, at 648 + 53.
    expected.push_back(648 + 53);
    EXPECT_EQ(words, expected);
    ASSERT_EQ(passwords.size(), expected.size());
    // Only the two password words carry the mark; the count check rules out any other marked word.
    EXPECT_TRUE(passwords[0]);
    EXPECT_FALSE(passwords[1]);
    EXPECT_TRUE(passwords[2]);
    EXPECT_EQ(std::count(passwords.begin(), passwords.end(), true), 2);
}

// Each misuse throws while the sequence is being built, before any Visit. Members given with the
// later member first throws logic_error (word 28 before word 1). Member on a sequence built
// without a prototype throws logic_error. An element index past the weight array throws
// out_of_range.
TEST(FieldSequenceMembers, MisuseIsRefusedWhenTheSequenceIsBuilt)
{
    using H = CProtocolHeader;
    H prototype;
    FieldSequence<H> withPrototype(H::Fields(), &prototype);
    EXPECT_THROW(withPrototype.Members(&H::m_nGroupTopRow, &H::m_strStudyName), std::logic_error);
    FieldSequence<H> withoutPrototype(H::Fields());
    EXPECT_THROW(withoutPrototype.Member(&H::m_strStudyName), std::logic_error);
    using A = CAnimalRecord;
    A animal;
    FieldSequence<A> animals(A::Fields(), &animal);
    EXPECT_THROW(animals.Element(&A::m_nWeight, A::kSteps), std::out_of_range);
}

} // namespace
