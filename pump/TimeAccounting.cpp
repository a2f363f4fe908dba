// Elapsed time, infused volume, the reservoir-empty time and the step
// running now, all counted from a protocol's start in local time.
//
// Times are tenths of hours, rates 0.1 ul/hr, infused volumes 0.01 ul,
// reservoir volumes whole ul, dead volumes 0.001 ul.
#include <algorithm>

#include "pump/CalcMath.h"
#include "platform/core/Clock.h"
#include "pump/InfusionFormulas.h"
#include "data/SystemData.h"

namespace infusion {

namespace {

// The corrected flow X(r) of a rate, 0.01 ul/hr.
double CorrectedFlow(const CFundamentalParams& f, uint32_t rate)
{
    return (static_cast<double>(rate) + U(f.m_nRateCorrection)) * 10.0 + U(f.m_nRateCorrectionFine);
}

// The volume V(t, r) of t tenths of hours at rate r, 0.01 ul, truncated by itself.
uint32_t SegmentVolume(const CFundamentalParams& f, uint64_t tenths, uint32_t rate)
{
    return TruncToU32(static_cast<double>(tenths) * CorrectedFlow(f, rate) / 10.0);
}

// Whether step j belongs to program p and is walked as part of it.
bool InProgram(const CPumpSettingRecord& r, int j, int p)
{
    return U(r.m_nStepActive[j]) == 1 && ProgramNumber(r, j) == p;
}

// Minutes until the reservoir is empty, walking the protocol. The usable
// volume (negative when the reserve and dead part exceed the fill) and what
// is left of it (never below 0) are in 0.01 ul.
class ReservoirWalk {
public:
    ReservoirWalk(const CFundamentalParams& f, const CPumpSettingRecord& r, int64_t usable100, int64_t left100)
        : m_f(f), m_r(r), m_usable100(usable100), m_left100(left100)
    {
    }

    // Minutes of the whole walk of the variable protocol.
    double VariableProtocol()
    {
        int q = 0;
        for (int i = 0; i < kSteps; ++i) {
            if (U(m_r.m_nStepActive[i]) != 1) break;
            const int p = ProgramNumber(m_r, i);
            const int n = RepeatCount(m_r, i);
            if (n <= 1) {
                if (!StepFits(i)) return m_minutes;
                continue;
            }
            if (p <= q) continue;
            q = p;
            if (!ProgramFits(i, p, n)) return m_minutes;
        }
        return m_minutes;
    }

    // Minutes until a flow at `rate` has delivered everything that is left.
    double UntilEmpty(uint32_t rate)
    {
        const double x = CorrectedFlow(m_f, rate);
        // A flow of 0 never empties the reservoir: the walk ends where it is.
        if (x > 0.0) m_minutes += static_cast<double>(m_left100 - m_delivered) * 60.0 / x;
        return m_minutes;
    }

private:
    // Step j runs whole when the usable volume stays above what it has
    // delivered by its end; else the reservoir runs out within it.
    bool StepFits(int j)
    {
        const uint32_t d = U(m_r.m_nStepDuration[j]);
        const uint32_t v = SegmentVolume(m_f, d, U(m_r.m_nStepFlowRate[j]));
        if (m_usable100 > m_delivered + v) {
            m_minutes += d * 6.0;
            m_delivered += v;
            return true;
        }
        UntilEmpty(U(m_r.m_nStepFlowRate[j]));
        return false;
    }

    // The runs of program p starting at step `first`: as many whole runs as
    // the volume left allows (at most n - 1), then one more run step by step.
    bool ProgramFits(int first, int p, int n)
    {
        uint64_t runMinutes = 0;
        int64_t runVolume = 0;
        for (int j = first; j < kSteps && InProgram(m_r, j, p); ++j) {
            const uint32_t d = U(m_r.m_nStepDuration[j]);
            runMinutes += static_cast<uint64_t>(d) * 6;
            runVolume += SegmentVolume(m_f, d, U(m_r.m_nStepFlowRate[j]));
        }
        const int64_t left = std::max<int64_t>(m_usable100 - m_delivered, 0);
        if (runVolume == 0) {
            // A program that delivers nothing takes its time while volume is left.
            if (left <= 0) return false;
            m_minutes += static_cast<double>(n) * runMinutes;
            return true;
        }
        const int64_t runs = std::min<int64_t>(left / runVolume, n - 1);
        m_minutes += static_cast<double>(runs) * runMinutes;
        m_delivered += runs * runVolume;
        if (left == runs * runVolume) return false; // empty exactly at the end of a run
        for (int j = first; j < kSteps && InProgram(m_r, j, p); ++j)
            if (!StepFits(j)) return false;
        return true;
    }

    const CFundamentalParams& m_f;
    const CPumpSettingRecord& m_r;
    const int64_t m_usable100;
    const int64_t m_left100;
    int64_t m_delivered = 0; // 0.01 ul
    double m_minutes = 0.0;
};

} // namespace

uint32_t ElapsedSinceStart(const CSystemData& data, int animal, int* started)
{
    if (!IsAnimalIndex(animal)) return 0;
    const PackedDateTime start = U(data.m_pumpSettings[animal].m_nStartDateTime);
    if (start == 0) return 0;
    const int64_t span = clock_seam::Now() - CSystemData::LocalSecondsOfPacked(start);
    if (span / 60 < 0) {
        if (started) *started = 0;
        return 0;
    }
    return static_cast<uint32_t>(span / 3600 * 10 + span % 3600 / 60 / 6);
}

uint32_t InfusedVolumeUntil(const CSystemData& data, int animal, uint32_t elapsed)
{
    if (elapsed == 0 || !IsAnimalIndex(animal)) return 0;
    const CFundamentalParams& f = data.m_fundamentals;
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    if (U(r.m_nVariableFlow) == 0) {
        if (elapsed >= U(r.m_nConstDuration)) return U(r.m_nConstFlowRate) * U(r.m_nConstDuration);
        return SegmentVolume(f, elapsed, U(r.m_nConstFlowRate));
    }
    if (elapsed >= U(r.m_nTotalDuration)) return U(r.m_nTotalVolume);

    uint32_t sum = 0;
    uint64_t before = 0; // tenths elapsed before the step walked
    // Adds step j; true when the elapsed time ends within it.
    auto endsIn = [&](int j) {
        const uint32_t d = U(r.m_nStepDuration[j]);
        const uint32_t rate = U(r.m_nStepFlowRate[j]);
        if (elapsed > before + d) {
            before += d;
            sum += SegmentVolume(f, d, rate);
            return false;
        }
        sum += SegmentVolume(f, elapsed - before, rate);
        return true;
    };
    int q = 0;
    for (int i = 0; i < kSteps; ++i) {
        if (U(r.m_nStepActive[i]) != 1) break;
        const int p = ProgramNumber(r, i);
        const int n = RepeatCount(r, i);
        if (n <= 1) {
            if (endsIn(i)) return sum;
            continue;
        }
        if (p <= q) continue;
        q = p;
        for (int run = 0; run < n; ++run)
            for (int j = i; j < kSteps && InProgram(r, j, p); ++j)
                if (endsIn(j)) return sum;
    }
    return sum;
}

uint32_t InfusedVolumeNow(const CSystemData& data, int animal)
{
    int started = 1;
    return InfusedVolumeUntil(data, animal, ElapsedSinceStart(data, animal, &started));
}

uint32_t AccountSteps(const CSystemData& data, int group, int animal, int* minutes, uint32_t volume)
{
    if (minutes) *minutes = 0;
    if (!IsGroupIndex(group) || !IsAnimalIndex(animal)) return 0;
    const CFundamentalParams& f = data.m_fundamentals;
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];

    // What is never infused: the reserve, and in a post-recovery group the
    // dead volume of the set-up and of the pump plus 2 ul.
    const int64_t deadPart = U(data.m_groups[group].m_nInfusionMode) == 1
                                 ? (static_cast<int64_t>(U(r.m_nDeadVolume)) + U(f.m_nFundamentalDeadVolume)) / 1000 + 2
                                 : 0;
    const int64_t heldBack = static_cast<int64_t>(U(f.m_nReserveVolume)) + deadPart;
    const int64_t usable100 = (static_cast<int64_t>(volume) - heldBack) * 100;
    const int64_t left100 = std::max<int64_t>(usable100, 0);

    const bool variable = U(r.m_nVariableFlow) != 0;
    const int32_t protocolVolume = variable ? r.m_nTotalVolume : r.m_nConstVolume;
    const uint32_t protocolDuration = U(variable ? r.m_nTotalDuration : r.m_nConstDuration);
    if (usable100 >= protocolVolume) {
        // The reservoir lasts the whole protocol.
        if (minutes) *minutes = static_cast<int>(protocolDuration % 10 * 6);
        return protocolDuration;
    }

    ReservoirWalk walk(f, r, usable100, left100);
    double m = 0.0;
    if (!variable) {
        if (U(r.m_nConstVolume) == 0) return 0;
        m = walk.UntilEmpty(U(r.m_nConstFlowRate));
    } else {
        m = walk.VariableProtocol();
    }
    if (minutes) *minutes = TruncToInt(m - std::trunc(m / 60.0) * 60.0);
    return TruncToU32(m / 6.0);
}

int CurrentStepNow(const CSystemData& data, int* run)
{
    if (run) *run = 0;
    const int animal = CurrentAnimalIndex(data);
    if (animal < 0) return 0;
    int started = 1;
    const uint32_t elapsed = ElapsedSinceStart(data, animal, &started);
    if (U(data.m_groups[data.m_header.m_nCurrentGroup].m_nFlowRateMode) != 1) return 0;

    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    // A step that ends exactly now has ended: the next one runs.
    uint64_t ends = 0;
    int q = 0;
    for (int i = 0; i < kSteps; ++i) {
        if (U(r.m_nStepDuration[i]) == 0) return std::max(i - 1, 0);
        const int p = ProgramNumber(r, i);
        const int n = RepeatCount(r, i);
        if (n <= 1) {
            q = p;
            ends += U(r.m_nStepDuration[i]);
            if (ends > elapsed) return i;
            continue;
        }
        if (p <= q) continue;
        q = p;
        for (int k = 0; k < n; ++k) {
            for (int j = i; j < kSteps && U(r.m_nStepDuration[j]) != 0 && ProgramNumber(r, j) == p; ++j) {
                ends += U(r.m_nStepDuration[j]);
                if (ends > elapsed) {
                    if (run) *run = k;
                    return j;
                }
            }
        }
    }
    return kSteps - 1; // the protocol is over: its last step
}

} // namespace infusion
