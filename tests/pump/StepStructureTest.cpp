// Program numbers, repeat marks, repeat counts and the list of repeat blocks.
#include <gtest/gtest.h>

#include <vector>

#include "tests/pump/CalcFixture.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"

namespace {

using calctest::CalcFixture;
using calctest::SetSteps;

// One row per code sequence. SetSteps puts the codes into the first steps, and the three other
// lists give the expected program number, repeat mark and repeat count of each of those steps.
struct CodeRow {
    std::vector<int> codes;
    std::vector<int> programs;
    std::vector<int> marks;
    std::vector<int> counts;
};

// The first steps of a variable record carry the codes; every later step is
// empty and not in use.
const CodeRow kCodeRows[] = {
    {{0, 0, 0}, {1, 2, 3}, {1, 1, 1}, {1, 1, 1}},
    {{3, 0, 255, 0}, {1, 1, 1, 2}, {3, 0, 255, 1}, {3, 3, 3, 1}},
    {{0, 5, 255, 5, 0, 255}, {1, 2, 2, 3, 3, 3}, {1, 5, 255, 5, 0, 255}, {1, 5, 5, 5, 5, 5}},
    {{4, 0, 0}, {1, 1, 1}, {4, 0, 0}, {4, 4, 4}},
    {{2, 7, 255}, {1, 2, 2}, {2, 0, 255}, {2, 2, 2}},
    {{255, 0}, {0, 1}, {255, 1}, {1, 1}},
    {{251, 1}, {1, 2}, {1, 1}, {1, 1}},
};

class StepStructureTest : public CalcFixture {};

// Each row is checked twice, per step through the single-step functions and as arrays through the
// array forms, and the two must agree.
TEST_F(StepStructureTest, CodeTableStepByStepAndAsArrays)
{
    for (const CodeRow& row : kCodeRows) {
        CPumpSettingRecord r;
        SetSteps(r, row.codes);
        int programs[10], marks[10], counts[10];
        // Only programs is prefilled with -7, so the check after the loop can see that
        // ProgramNumbers wrote nothing past the last used step. Marks and counts are written for
        // all ten steps.
        std::fill(std::begin(programs), std::end(programs), -7);
        infusion::ProgramNumbers(r, programs);
        infusion::RepeatMarks(r, marks);
        infusion::RepeatCounts(r, counts);
        for (size_t i = 0; i < row.codes.size(); ++i) {
            const int s = static_cast<int>(i);
            SCOPED_TRACE(testing::Message() << "codes row starting " << row.codes[0] << ", step " << s);
            EXPECT_EQ(infusion::ProgramNumber(r, s), row.programs[i]);
            EXPECT_EQ(infusion::RepeatMark(r, s), row.marks[i]);
            EXPECT_EQ(infusion::RepeatCount(r, s), row.counts[i]);
            EXPECT_EQ(programs[i], row.programs[i]);
            EXPECT_EQ(marks[i], row.marks[i]);
            EXPECT_EQ(counts[i], row.counts[i]);
        }
        // The program numbers stop at the first empty step.
        EXPECT_EQ(programs[row.codes.size()], -7);
    }
    // Marks and counts go on over the empty steps: inside a program never
    // closed they stay 0 and the program's count.
    CPumpSettingRecord r;
    // The 4 opens a program at step 0 that is never closed, so step 9 still reads mark 0 and count
    // 4. In {3, 255} the program closes at step 1, and step 9 is back to mark 1 and count 1.
    SetSteps(r, {4, 0, 0});
    int marks[10], counts[10];
    infusion::RepeatMarks(r, marks);
    infusion::RepeatCounts(r, counts);
    EXPECT_EQ(marks[9], 0);
    EXPECT_EQ(counts[9], 4);
    SetSteps(r, {3, 255});
    infusion::RepeatMarks(r, marks);
    infusion::RepeatCounts(r, counts);
    EXPECT_EQ(marks[9], 1);
    EXPECT_EQ(counts[9], 1);
}

TEST_F(StepStructureTest, StepIndexPastTheLastStepAndConstantRecords)
{
    CPumpSettingRecord r;
    SetSteps(r, {0, 3, 255});
    // With three steps in use, step 9 and step 40 both give the number of step 2. Step -1 gives
    // the neutral values: program 0, mark 0, count 1.
    EXPECT_EQ(infusion::ProgramNumber(r, 9), 2);  // the number of step 2
    EXPECT_EQ(infusion::ProgramNumber(r, 40), 2); // indexes past the ten steps walk all ten
    EXPECT_EQ(infusion::RepeatCount(r, 40), 1);
    EXPECT_EQ(infusion::ProgramNumber(r, -1), 0);
    EXPECT_EQ(infusion::RepeatMark(r, -1), 0);
    EXPECT_EQ(infusion::RepeatCount(r, -1), 1);

    CPumpSettingRecord constant;
    // A constant record has a single program: number 1 while a duration is set and 0 when the
    // duration is 0. Only entry 0 of the array is written.
    constant.m_nVariableFlow = 0;
    constant.m_nConstDuration = 240;
    int programs[10];
    std::fill(std::begin(programs), std::end(programs), -7);
    infusion::ProgramNumbers(constant, programs);
    EXPECT_EQ(programs[0], 1);
    EXPECT_EQ(programs[1], -7);
    for (int s : {0, 5, 9})
        EXPECT_EQ(infusion::ProgramNumber(constant, s), 1);
    constant.m_nConstDuration = 0;
    infusion::ProgramNumbers(constant, programs);
    EXPECT_EQ(programs[0], 0);
    EXPECT_EQ(infusion::ProgramNumber(constant, 3), 0);
}

// Fixture for ListRepeatBlocks on the current animal's record. It sets the group to flow-rate mode
// 1, since mode 0 lists nothing, and presets all three arrays to -1 so that each test can see
// which entries were written.
class RepeatBlocksTest : public CalcFixture {
protected:
    void SetUp() override
    {
        CalcFixture::SetUp();
        CurrentGroup().m_nFlowRateMode = 1;
        std::fill(std::begin(first), std::end(first), -1);
        std::fill(std::begin(last), std::end(last), -1);
        std::fill(std::begin(preceding), std::end(preceding), -1);
    }
    int List() { return infusion::ListRepeatBlocks(*data, first, last, preceding); }

    // Five entries are the lists; the three after them must stay untouched.
    int first[8];
    int last[8];
    int preceding[8];
};

// In every case here, preceding equals the block's program number minus one. In {0,5,255,5,0,255}
// the programs are 1,2,2,3,3,3, so the block at steps 1–2 gets 1 and the block at steps 3–5 gets
// 2.
TEST_F(RepeatBlocksTest, ListsClosedBlocks)
{
    SetSteps(Current(), {0, 5, 255, 5, 0, 255});
    ASSERT_EQ(List(), 2);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(last[0], 2);
    EXPECT_EQ(preceding[0], 1);
    EXPECT_EQ(first[1], 3);
    EXPECT_EQ(last[1], 5);
    EXPECT_EQ(preceding[1], 2);

    SetSteps(Current(), {3, 0, 255, 0});
    ASSERT_EQ(List(), 1);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(last[0], 2);
    EXPECT_EQ(preceding[0], 0);
}

TEST_F(RepeatBlocksTest, OpenBlockIsListedOnlyWhenItReachesTheTenthStep)
{
    // A block opened at step 8 and still open at step 9 is listed with last 9. The same open block
    // ending at step 5 of six steps is not listed.
    SetSteps(Current(), {0, 0, 0, 0, 0, 0, 0, 0, 4, 0});
    ASSERT_EQ(List(), 1);
    EXPECT_EQ(first[0], 8);
    EXPECT_EQ(last[0], 9);
    EXPECT_EQ(preceding[0], 8);

    SetSteps(Current(), {0, 0, 0, 0, 4, 0});
    EXPECT_EQ(List(), 0);
}

TEST_F(RepeatBlocksTest, ConstantGroupListsNothing)
{
    SetSteps(Current(), {3, 0, 255});
    CurrentGroup().m_nFlowRateMode = 0;
    EXPECT_EQ(List(), 0);
    EXPECT_EQ(first[0], -1);
}

TEST_F(RepeatBlocksTest, NeverWritesPastFiveEntries)
{
    // Five two-step blocks fill the lists exactly. In the last case, the extra 255s after the
    // first close open nothing, so entries 5 to 7 must still hold -1.
    SetSteps(Current(), {2, 255, 2, 255, 2, 255, 2, 255, 2, 255});
    ASSERT_EQ(List(), 5);
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(first[b], 2 * b);
        EXPECT_EQ(last[b], 2 * b + 1);
        EXPECT_EQ(preceding[b], b);
    }
    // Closing codes with no opening before them list no block at all.
    SetSteps(Current(), {255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
    EXPECT_EQ(List(), 0);
    SetSteps(Current(), {3, 0, 255, 255, 255, 255, 255, 255, 255, 255});
    ASSERT_EQ(List(), 1);
    EXPECT_EQ(last[0], 2);
    for (int i = 5; i < 8; ++i) {
        EXPECT_EQ(first[i], -1);
        EXPECT_EQ(last[i], -1);
        EXPECT_EQ(preceding[i], -1);
    }
}

TEST_F(RepeatBlocksTest, CurrentIndexOutOfRangeListsNothing)
{
    SetSteps(Current(), {3, 0, 255});
    // Neither an animal index of 77 nor a group index of -3 lists any block.
    CurrentGroup().m_nCurrentAnimal = 77;
    EXPECT_EQ(List(), 0);
    data->m_header.m_nCurrentGroup = -3;
    EXPECT_EQ(List(), 0);
}

// CInfusionCalc reads the data files, so SaveToFiles runs before each query. The per-step forms
// use the current animal's record {0,5,255,5,0,255}, where step 4 is in program 3, step 3 has mark
// 5, and step 0 has count 1.
TEST_F(StepStructureTest, OperationsOfTheCurrentAnimalReadTheFiles)
{
    SetSteps(Current(), {0, 5, 255, 5, 0, 255});
    SetSteps(data->m_pumpSettings[kIndex + 1], {3, 0, 255});
    SaveToFiles();
    CInfusionCalc calc;
    EXPECT_EQ(calc.ProgramNumberOfStep(4), 3);
    EXPECT_EQ(calc.RepeatMarkOfStep(3), 5);
    EXPECT_EQ(calc.RepeatCountOfStep(0), 1);
    int programs[10] = {}, marks[10] = {}, counts[10] = {};
    calc.ProgramNumbersOfSteps(programs);
    calc.RepeatMarksOfSteps(marks);
    calc.RepeatCountsOfSteps(counts);
    EXPECT_EQ(programs[5], 3);
    EXPECT_EQ(marks[5], 255);
    EXPECT_EQ(counts[2], 5);

    // The record forms work on the data set given, any animal.
    EXPECT_EQ(calc.ProgramCountOfRecord(*data, kIndex + 1, 2), 1);
    // The record forms take the data set and an animal index directly. Index kIndex+1 holds
    // {3,0,255}, whose step 1 has count 3. Index 2500 gives 0, and index -1 gives the neutral
    // count 1.
    EXPECT_EQ(calc.RepeatCountOfRecordStep(*data, kIndex + 1, 1), 3);
    EXPECT_EQ(calc.ProgramCountOfRecord(*data, 2500, 2), 0);
    EXPECT_EQ(calc.RepeatCountOfRecordStep(*data, -1, 2), 1);

    // An out-of-range current animal in the file reads as an empty record.
    CurrentGroup().m_nCurrentAnimal = 50;
    SaveToFiles();
    EXPECT_EQ(calc.ProgramNumberOfStep(4), 0);
    EXPECT_EQ(calc.RepeatMarkOfStep(4), 1);
    EXPECT_EQ(calc.RepeatCountOfStep(4), 1);
}

} // namespace
