// Steps, programs and repeats: how the repeat codes of a variable-flow
// protocol group its steps into programs.
//
// Repeat codes: 2..250 open a program that runs that many times, 255 closes
// the open program, any other value is a single step (or one more step of
// the open program).
#include "pump/CalcMath.h"
#include "pump/InfusionFormulas.h"
#include "data/SystemData.h"

namespace infusion {

namespace {

constexpr uint32_t kCloseProgram = 255;

bool OpensProgram(uint32_t code)
{
    return code >= 2 && code <= 250;
}

// The last step index that a walk "up to step s" visits.
int LastVisited(int step)
{
    return step < kSteps - 1 ? step : kSteps - 1;
}

// Walks steps 0..last and calls `store(i, n)` with the program number n
// after each step; stops at the first empty step. Constant flow stores
// 1 or 0 at entry 0. Returns the last n.
template <typename Store> int WalkProgramNumbers(const CPumpSettingRecord& r, int last, Store store)
{
    if (U(r.m_nVariableFlow) == 0) {
        const int n = U(r.m_nConstDuration) != 0 ? 1 : 0;
        store(0, n);
        return n;
    }
    int n = 0;
    bool open = false;
    for (int i = 0; i <= last; ++i) {
        if (U(r.m_nStepDuration[i]) == 0) break;
        const uint32_t c = U(r.m_nStepRepeatCode[i]);
        if (OpensProgram(c)) {
            open = true; // a second opening code starts a new program
            ++n;
        } else if (c == kCloseProgram) {
            open = false;
        } else if (!open) {
            ++n;
        }
        store(i, n);
    }
    return n;
}

template <typename Store> int WalkRepeatMarks(const CPumpSettingRecord& r, int last, Store store)
{
    int m = 0;
    bool open = false;
    for (int i = 0; i <= last; ++i) {
        const uint32_t c = U(r.m_nStepRepeatCode[i]);
        if (OpensProgram(c)) {
            m = open ? 0 : static_cast<int>(c);
            open = true;
        } else if (c == kCloseProgram) {
            open = false;
            m = static_cast<int>(kCloseProgram);
        } else {
            m = open ? 0 : 1;
        }
        store(i, m);
    }
    return m;
}

template <typename Store> int WalkRepeatCounts(const CPumpSettingRecord& r, int last, Store store)
{
    int k = 1;
    bool open = false;
    for (int i = 0; i <= last; ++i) {
        const uint32_t c = U(r.m_nStepRepeatCode[i]);
        if (OpensProgram(c)) {
            if (!open) k = static_cast<int>(c);
            open = true;
        } else if (c == kCloseProgram) {
            open = false; // the closing step keeps its program's count
        } else if (!open) {
            k = 1;
        }
        store(i, k);
    }
    return k;
}

constexpr auto kDiscard = [](int, int) {};

} // namespace

int ProgramNumber(const CPumpSettingRecord& record, int step)
{
    return WalkProgramNumbers(record, LastVisited(step), kDiscard);
}

void ProgramNumbers(const CPumpSettingRecord& record, int programs[kSteps])
{
    WalkProgramNumbers(record, kSteps - 1, [&](int i, int n) { programs[i] = n; });
}

int RepeatMark(const CPumpSettingRecord& record, int step)
{
    return WalkRepeatMarks(record, LastVisited(step), kDiscard);
}

void RepeatMarks(const CPumpSettingRecord& record, int marks[kSteps])
{
    WalkRepeatMarks(record, kSteps - 1, [&](int i, int m) { marks[i] = m; });
}

int RepeatCount(const CPumpSettingRecord& record, int step)
{
    return WalkRepeatCounts(record, LastVisited(step), kDiscard);
}

void RepeatCounts(const CPumpSettingRecord& record, int counts[kSteps])
{
    WalkRepeatCounts(record, kSteps - 1, [&](int i, int k) { counts[i] = k; });
}

int ListRepeatBlocks(const CSystemData& data, int firstSteps[kMaxRepeatBlocks], int lastSteps[kMaxRepeatBlocks],
                     int precedingPrograms[kMaxRepeatBlocks])
{
    const int animal = CurrentAnimalIndex(data);
    if (animal < 0) return 0;
    if (U(data.m_groups[data.m_header.m_nCurrentGroup].m_nFlowRateMode) != 1) return 0;
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];

    int programs[kSteps] = {};
    int marks[kSteps] = {};
    ProgramNumbers(r, programs);
    RepeatMarks(r, marks);

    int count = 0;
    int previous = 0;
    // A block is listed only when its first step was written: a closing code
    // with no opening before it lists nothing.
    bool opened = false;
    for (int pos = 0; pos < kSteps && count < kMaxRepeatBlocks; ++pos) {
        if (U(r.m_nStepActive[pos]) == 0) break;
        if (previous < programs[pos]) {
            // The step starts a new program; a later opening replaces one
            // that was never closed.
            if (OpensProgram(U(marks[pos]))) {
                firstSteps[count] = pos;
                precedingPrograms[count] = previous;
                opened = true;
            }
        } else if (opened && (pos == kSteps - 1 || U(marks[pos]) == kCloseProgram)) {
            lastSteps[count] = pos;
            ++count;
            opened = false;
        }
        previous = programs[pos];
    }
    return count;
}

} // namespace infusion
