// The transfers between the current animal's pump-setting record and the
// working record, and the recalculation of the working record's limits.
#include <gtest/gtest.h>

#include <vector>

#include "tests/pump/CalcFixture.h"
#include "platform/core/FileIo.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"

namespace {

using calctest::CalcFixture;

// The word of m_nValidationDone in the record's field table. After FillDistinct with base 5000 it
// holds 5117.
constexpr int kValidationDoneWord = 117;

// The words in which two pump-setting records differ.
std::vector<int> DifferingWords(const CPumpSettingRecord& a, const CPumpSettingRecord& b)
{
    // Walks every word of the field table, comparing text fields as text and the others as
    // integers. It returns the indexes that differ, in ascending order.
    const auto& table = CPumpSettingRecord::Fields();
    std::vector<int> words;
    for (int w = 0; w < table.Count(); ++w) {
        const auto fa = table.At(a, w);
        const auto fb = table.At(b, w);
        if (fa.IsText() ? fa.Text() != fb.Text() : fa.Int() != fb.Int()) words.push_back(w);
    }
    return words;
}

// Every word of the record distinct: integers base + word, texts "t<base + word>".
void FillDistinct(CPumpSettingRecord& r, int base)
{
    // The if constexpr gives CString fields text and every other field base + word. No two words
    // of a record share a value, and records filled with bases 1000 and 5000 differ in every word.
    CPumpSettingRecord::Fields().ForEach(r, [&](int word, auto& field) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, CString>)
            field = CString::Formatted("t%d", base + word);
        else
            field = base + word;
    });
}

class WorkingRecordTest : public CalcFixture {
protected:
    // Reads the whole protocol file, so that a test can show a call left it unchanged byte for
    // byte.
    std::vector<uint8_t> ProtocolBytes() { return fileio::ReadAll(datafolder::DataFilePath("protocol.nvf")); }
};

TEST_F(WorkingRecordTest, TransfersCopyEveryFieldButTheValidationFlag)
{
    FillDistinct(Current(), 1000);
    FillDistinct(data->m_working, 5000);
    SaveToFiles();
    CInfusionCalc calc;

    // Copies the animal record into the working record. Afterwards only the validation word
    // differs: it keeps the working value 5117, while the end text becomes the animal's "t1096".
    calc.LoadAnimalToWorking();
    auto stored = LoadFromFiles();
    EXPECT_EQ(DifferingWords(stored->m_working, stored->m_pumpSettings[kIndex]), std::vector<int>{kValidationDoneWord});
    EXPECT_EQ(stored->m_working.m_nValidationDone, 5000 + kValidationDoneWord);
    EXPECT_EQ(stored->m_working.m_strEndText, "t1096");

    // Back the other way, after the working record changed.
    stored->m_working.m_nConstFlowRate = 42;
    stored->m_working.m_strStartText = "changed";
    // The changed working record must be written to the file first, because StoreWorkingToAnimal
    // reads the files rather than the object in memory.
    CNUVOLEXDoc().SaveProtocolFile(*stored);
    calc.StoreWorkingToAnimal();
    stored = LoadFromFiles();
    const CPumpSettingRecord& animal = stored->m_pumpSettings[kIndex];
    EXPECT_EQ(animal.m_nConstFlowRate, 42);
    EXPECT_EQ(animal.m_strStartText, "changed");
    EXPECT_EQ(animal.m_nValidationDone, 1000 + kValidationDoneWord);
    EXPECT_EQ(DifferingWords(stored->m_working, animal), std::vector<int>{kValidationDoneWord});
    // No other animal was touched.
    EXPECT_TRUE(DifferingWords(stored->m_pumpSettings[kIndex + 1], data->m_pumpSettings[kIndex + 1]).empty());
}

TEST_F(WorkingRecordTest, RecalcCutsStepsToTheirLimits)
{
    CPumpSettingRecord& r = Current();
    r.m_nConstFlowRate = 200; // above the largest rate of 17.0 ul/hr: kept
    r.m_nConstDuration = 100000;
    struct Step {
        int active, rate, duration;
    };
    const Step steps[] = {
        {1, 200, 50000}, // rate cut to 170, then its duration to 364 hours
        {1, 170, 100},   // within both limits
        {1, 0, 777},     // rate 0 keeps its duration
        {0, 10, 50000},  // not in use, recalculated all the same: 4808 hours
        {1, 10, 48080},  // exactly at its limit
    };
    for (int i = 0; i < 5; ++i) {
        r.m_nStepActive[i] = steps[i].active;
        r.m_nStepFlowRate[i] = steps[i].rate;
        r.m_nStepDuration[i] = steps[i].duration;
    }
    r.m_nValidationDone = 0;
    data->m_working.m_nValidationDone = 1;
    SaveToFiles();

    // Recalculates the limits of the current animal's record. The working record ends equal to it
    // except for the validation word, which stays 1 in working and 0 in the animal.
    CInfusionCalc().RecalcWorkingSteps();
    auto stored = LoadFromFiles();
    const CPumpSettingRecord& a = stored->m_pumpSettings[kIndex];
    const CPumpSettingRecord& w = stored->m_working;

    EXPECT_EQ(a.m_nConstMaxFlowRate, 17);
    EXPECT_EQ(a.m_nConstFlowRate, 200);
    EXPECT_EQ(a.m_nConstMaxDuration, 310); // H(200) = 1129
    // The duration is cut to ten times its limit: 100000 becomes 3100 for a limit of 310. Both
    // volumes are rate × duration.
    EXPECT_EQ(a.m_nConstDuration, 3100);
    EXPECT_EQ(a.m_nConstMaxVolume, 200 * 310);
    EXPECT_EQ(a.m_nConstVolume, 200 * 3100);

    struct Expected {
        int rate, maxDuration, duration;
    };
    const Expected expected[] = {
        {170, 364, 3640}, {170, 364, 100}, {0, 0, 777}, {10, 4808, 48080}, {10, 4808, 48080},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Steps 5 to 9 were never set and come out with rate, limits and volumes of 0. Their
        // maximum flow rate is still 17, like every other step's.
        const Expected e = i < 5 ? expected[i] : Expected{0, 0, 0};
        EXPECT_EQ(a.m_nStepMaxFlowRate[i], 17);
        EXPECT_EQ(a.m_nStepFlowRate[i], e.rate);
        EXPECT_EQ(a.m_nStepMaxDuration[i], e.maxDuration);
        EXPECT_EQ(a.m_nStepDuration[i], e.duration);
        EXPECT_EQ(a.m_nStepMaxVolume[i], e.rate * e.maxDuration);
        EXPECT_EQ(a.m_nStepVolume[i], e.rate * e.duration);
    }

    EXPECT_EQ(w.m_nValidationDone, 1);
    EXPECT_EQ(a.m_nValidationDone, 0);
    EXPECT_EQ(DifferingWords(w, a), std::vector<int>{kValidationDoneWord});
}

TEST_F(WorkingRecordTest, RecalcWithTheBatteryExhaustedZeroesTheLimits)
{
    // Group mode 1 with a dead-volume flow rate of 0 and 50000 of dead volume. The constant limit
    // and the step limit, with both durations, all become 0.
    CurrentGroup().m_nInfusionMode = 1;
    Current().m_nDeadVolumeFlowRate = 0; // the flush never ends: nothing fits
    Current().m_nDeadVolume = 50000;
    Current().m_nConstFlowRate = 10;
    Current().m_nConstDuration = 240;
    Current().m_nStepFlowRate[0] = 10;
    Current().m_nStepDuration[0] = 240;
    SaveToFiles();
    CInfusionCalc().RecalcWorkingSteps();
    auto stored = LoadFromFiles();
    const CPumpSettingRecord& a = stored->m_pumpSettings[kIndex];
    EXPECT_EQ(a.m_nConstMaxDuration, 0);
    EXPECT_EQ(a.m_nConstDuration, 0);
    EXPECT_EQ(a.m_nStepMaxDuration[0], 0);
    EXPECT_EQ(a.m_nStepDuration[0], 0);
}

TEST_F(WorkingRecordTest, CurrentIndexesOutOfRangeChangeNothing)
{
    FillDistinct(Current(), 1000);
    CInfusionCalc calc;
    // For each out-of-range pair (group 50, animal -1, animal 1000), all three calls must leave
    // the protocol file unchanged byte for byte.
    for (const auto& [group, animal] : {std::pair{50, 0}, std::pair{kGroup, -1}, std::pair{kGroup, 1000}}) {
        data->m_header.m_nCurrentGroup = group;
        CurrentGroup().m_nCurrentAnimal = animal;
        SaveToFiles();
        const std::vector<uint8_t> before = ProtocolBytes();
        calc.LoadAnimalToWorking();
        calc.StoreWorkingToAnimal();
        calc.RecalcWorkingSteps();
        EXPECT_EQ(ProtocolBytes(), before) << group << " " << animal;
    }
}

} // namespace
