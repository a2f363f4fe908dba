// Drive codes, their correction percents and the largest flow rate.
#include "pump/CalcMath.h"
#include "pump/InfusionFormulas.h"
#include "data/SystemData.h"

namespace infusion {

namespace {

// Used when no enabled table entry gives a code: in SelectDriveCode without the formula when the
// walk never assigns one, and in MaxDriveCode when no entry is enabled.
constexpr uint32_t kDefaultDriveCode = 44;
constexpr uint32_t kLowestDriveCode = 1;
constexpr uint32_t kHighestDriveCode = 150;

// Keeps every returned code within 1..150: a code of 0, such as the formula gives for a small
// enough rate, becomes 1, and anything above 150 becomes 150.
uint32_t ClampDriveCode(uint32_t code)
{
    if (code == 0) return kLowestDriveCode;
    return code > kHighestDriveCode ? kHighestDriveCode : code;
}

// Bit i of the mask enables table entry i.
bool DriveCodeEnabled(const CFundamentalParams& f, int i)
{
    return (U(f.m_nDriveCodeMask) >> i) & 1u;
}

// The walk over the enabled drive codes: for each enabled entry i in turn,
// `visit(i, previous, current)` with the capacities (or margined
// capacities) of the enabled entry before it and of entry i; a visit that
// returns true ends the walk.
template <typename Visit> void WalkEnabledCodes(const CSystemData& data, bool margined, Visit visit)
{
    const CFundamentalParams& f = data.m_fundamentals;
    // The working record's calibration factor, not the current animal's, sizes every band.
    const uint32_t k = U(data.m_working.m_nCalibrationFactor);
    uint64_t previous = 0;
    uint64_t current = 0;
    for (int i = 0; i < CFundamentalParams::kDriveCodes; ++i) {
        if (!DriveCodeEnabled(f, i)) continue;
        // The first enabled entry sees previous 0, so its band is 1..current.
        previous = current;
        current = DriveCapacity(data, U(f.m_nDriveCode[i]), k);
        // Integer arithmetic keeps 80 % rounded down: a capacity of 1003 becomes 802.
        if (margined) current = current * 4 / 5;
        if (visit(i, previous, current)) return;
    }
}

} // namespace

uint32_t DriveCapacity(const CSystemData& data, uint32_t code, uint32_t k)
{
    const CFundamentalParams& f = data.m_fundamentals;
    // Capacity grows linearly with code + 1. TruncToU32 turns a NaN quotient into 0 and an
    // overflowing one into the largest value.
    return TruncToU32(U(f.m_nCalibrationScale) * 1800.0 * k * (static_cast<double>(code) + 1.0) * 10.0 /
                      (U(f.m_nTimeBase) * 1000.0 * 1000.0));
}

int SelectDriveCode(const CSystemData& data, uint32_t rate)
{
    const CFundamentalParams& f = data.m_fundamentals;
    uint32_t code = kDefaultDriveCode;
    // Formula mode works the capacity formula backwards from the rate without the 20 % margin,
    // truncating, and consults no table.
    if (U(f.m_nDriveCodeByFormula) == 1) {
        const double k = U(data.m_working.m_nCalibrationFactor);
        code = TruncToU32(static_cast<double>(rate) * U(f.m_nTimeBase) * 1000.0 * 1000.0 /
                          (U(f.m_nCalibrationScale) * 1800.0 * k * 10.0));
    } else {
        // An entry whose previous margined capacity already covers the rate is skipped. Otherwise
        // its code is taken, and the walk stops once its own capacity covers the rate, so past the
        // last band the last entry taken stands. Rate 0 is never above previous and keeps 44.
        WalkEnabledCodes(data, true, [&](int i, uint64_t previous, uint64_t current) {
            if (rate <= previous) return false;
            code = U(f.m_nDriveCode[i]);
            return rate <= current;
        });
    }
    return static_cast<int>(ClampDriveCode(code));
}

int MaxDriveCode(const CSystemData& data)
{
    const CFundamentalParams& f = data.m_fundamentals;
    // Formula mode reports 150 whatever the table holds.
    if (U(f.m_nDriveCodeByFormula) == 1) return static_cast<int>(kHighestDriveCode);
    uint32_t code = kDefaultDriveCode;
    // The code of the last enabled entry in table order, not the numerically largest.
    for (int i = 0; i < CFundamentalParams::kDriveCodes; ++i)
        if (DriveCodeEnabled(f, i)) code = U(f.m_nDriveCode[i]);
    return static_cast<int>(ClampDriveCode(code));
}

int DriveCodeCorrection(const CSystemData& data, uint32_t rate)
{
    int correction = 100;
    // Unmargined capacities here: the band is (previous, current], the first match wins, and rate
    // 0 matches none, so it gets 100.
    WalkEnabledCodes(data, false, [&](int i, uint64_t previous, uint64_t current) {
        if (previous < rate && rate <= current) {
            correction = data.m_fundamentals.m_nDriveCodeCorrection[i];
            return true;
        }
        return false;
    });
    return correction;
}

int RateCorrection(const CSystemData& data, uint32_t rate)
{
    // Rates above 500 skip the table.
    if (rate > 500) return 50;
    // Band 0 holds 0..5, band 1 holds 6..10, band b holds (b-1)*10+1 .. b*10.
    const uint32_t band = rate <= 5 ? 0 : (rate + 9) / 10;
    // The table holds offsets over 50.
    return static_cast<int>(U(data.m_fundamentals.m_nRateBucketCorrection[band]) + 50u);
}

int MaxFlowRate(const CSystemData& data)
{
    const CFundamentalParams& f = data.m_fundamentals;
    const double fine = U(f.m_nRateCorrectionFine);
    const double p = U(f.m_nLimitCalibration) * static_cast<double>(U(f.m_nCalibrationScale)) / 1000.0;
    const double n = static_cast<double>(MaxDriveCode(data)) + 1.0;
    // Capacity of the largest code at the limit calibration, 0.01 ul/hr.
    const double capacity = n * 1800.0 * p * 100.0 / (U(f.m_nTimeBase) * 1000.0);
    // The fine correction is removed, then the result is truncated to whole ul/hr.
    double r = std::trunc((capacity - fine) / 100.0);

    const double ceiling = data.CountPlusOneOr1000() * 100.0 - fine;
    // The upper bound lowers r first; the lower bound below raises it afterwards, so the lower
    // bound wins when the two cross.
    if (ceiling < r * 100.0) r = std::trunc(ceiling / 100.0);
    const double floor = data.StepByIndex() * 100.0 / 10.0 - fine;
    if (floor > r * 100.0) r = std::trunc(floor / 100.0);
    return TruncToInt(r);
}

} // namespace infusion
