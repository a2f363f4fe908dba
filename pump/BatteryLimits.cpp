// Battery capacity and the duration limits that follow from it.
//
// The hourly consumption at a rate is in thousandths of a capacity unit per
// hour, the protocol consumption in hundredths of a capacity unit, and the
// remaining capacity in capacity units.
#include "pump/CalcMath.h"
#include "pump/InfusionFormulas.h"
#include "data/SystemData.h"

namespace infusion {

namespace {

// Delivery factor P of a calibration factor.
double DeliveryFactor(const CFundamentalParams& f, uint32_t calibrationFactor)
{
    return calibrationFactor * static_cast<double>(U(f.m_nCalibrationScale)) / 1000.0;
}

double LimitDeliveryFactor(const CFundamentalParams& f)
{
    return DeliveryFactor(f, U(f.m_nLimitCalibration));
}

// Hourly consumption at a corrected flow x (0.01 ul/hr), unrounded.
double ConsumptionAtFlow(const CFundamentalParams& f, double x, double p)
{
    return 2.0 * U(f.m_nDriveConsumption) * x * U(f.m_nTimeBase) * 1000.0 / 100.0 / (3600.0 * p) +
           U(f.m_nIdleConsumption) + 1.0;
}

// Hourly consumption H at a rate (0.1 ul/hr), unrounded.
double HourlyConsumption(const CFundamentalParams& f, uint32_t rate, double p)
{
    return ConsumptionAtFlow(f, rate * 10.0 + U(f.m_nRateCorrectionFine), p);
}

// Capacity that `tenths` of running at consumption `h` take, over
// `divisor` (correction percent x usable percent). No running takes nothing.
double Deduction(double tenths, double h, double divisor)
{
    return tenths == 0.0 ? 0.0 : tenths * h / divisor;
}

// Tenths of hours from the RCV start to the scheduled exchange, local
// time, seconds dropped; 0 unless both are set and the span is positive.
double RcvPhaseTenths(const CPumpSettingRecord& r, const CAnimalRecord& a)
{
    const PackedDateTime rcvStart = U(r.m_nRcvStartDateTime);
    const PackedDateTime exchange = U(a.m_nExchangeFromDateTime);
    if (rcvStart == 0 || exchange == 0) return 0.0;
    const int64_t span = CSystemData::LocalSecondsOfPacked(exchange) - CSystemData::LocalSecondsOfPacked(rcvStart);
    if (span <= 0) return 0.0;
    const int64_t days = span / 86400;
    const int64_t hours = span % 86400 / 3600;
    const int64_t minutes = span % 3600 / 60;
    return static_cast<double>(days * 240 + hours * 10 + minutes / 6);
}

// Whole hours or tenths r = floor(numerator / denominator), with the
// explicit round-down of a truncated quotient that is too large.
double RoundDownQuotient(double numerator, double denominator)
{
    double r = std::trunc(numerator / denominator);
    if (numerator < r * denominator) r -= 1.0;
    return r;
}

// The capacity, in hundredths of a unit, that correction and usable
// fraction leave at `rate` after the working protocol.
double CapacityLeftAfterProtocol(const CSystemData& data, uint32_t rate)
{
    const double k = U(DriveCodeCorrection(data, rate));
    return k * RemainingCapacity(data) * U(data.m_fundamentals.m_nUsableCapacityPercent) / 100.0 -
           ProtocolConsumption(data);
}

// A duration limit in tenths: cut to the ceiling, never below 0.
int ClampTenths(const CSystemData& data, double r)
{
    const double ceiling = data.LimitHoursByIndex() * 10.0;
    if (r > ceiling) r = ceiling;
    if (r < 0.0) r = 0.0;
    return TruncToInt(r);
}

} // namespace

double RemainingCapacity(const CSystemData& data)
{
    const int animal = CurrentAnimalIndex(data);
    if (animal < 0) return 0.0;
    const CFundamentalParams& f = data.m_fundamentals;
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    const CAnimalRecord& a = data.m_animals[animal];
    const double usable = U(f.m_nUsableCapacityPercent);
    const double p = DeliveryFactor(f, U(r.m_nCalibrationFactor));

    double cap = data.ComputeRemainingRatio(data.m_working);

    if (U(data.m_groups[data.m_header.m_nCurrentGroup].m_nInfusionMode) == 1) {
        // The RCV phase at the RCV rate, unrounded consumption.
        const uint32_t q = U(r.m_nRcvFlowRate);
        cap -= Deduction(RcvPhaseTenths(r, a), HourlyConsumption(f, q, p), U(DriveCodeCorrection(data, q)) * usable);
        // Flushing the dead volume, plus one tenth.
        const uint32_t flush = U(r.m_nDeadVolumeFlowRate);
        const double h2 = std::trunc(HourlyConsumption(f, flush, p));
        const double t2 =
            (static_cast<double>(U(r.m_nDeadVolume)) + U(f.m_nFundamentalDeadVolume)) * 10.0 / (flush * 100.0) + 1.0;
        cap -= Deduction(t2, h2, U(DriveCodeCorrection(data, flush)) * usable);
    }

    if (U(a.m_nCalibrationFlags) & 2u) {
        // A started flux-calibration run: the flushing rate taken unscaled
        // as the corrected flow, without a drive-code correction.
        const double h3 =
            ConsumptionAtFlow(f, static_cast<double>(U(r.m_nDeadVolumeFlowRate)) + U(f.m_nRateCorrectionFine), p);
        const double v = CSystemData::LookupScale25To500(CSystemData::CodeToIndex1To19(U(r.m_nValidationRotationCode)));
        const double t3 = v * 2.0 * U(f.m_nTimeBase) / ((U(r.m_nValidationDriveCode) + 1.0) * 360.0 * 100.0);
        cap -= Deduction(t3, h3, 100.0 * usable);
    }

    return TruncFinite(cap);
}

int MaxStepDuration(const CSystemData& data, uint32_t rate)
{
    const CFundamentalParams& f = data.m_fundamentals;
    double r = 0.0;
    if (rate != 0) {
        const double d = std::trunc(HourlyConsumption(f, rate, LimitDeliveryFactor(f)));
        const double k = U(DriveCodeCorrection(data, rate));
        r = RoundDownQuotient(k * RemainingCapacity(data) * 1000.0 * U(f.m_nUsableCapacityPercent), d * 100.0 * 100.0);
        if (r < 0.0) r = 0.0;
    }
    const double ceiling = data.LimitHoursByIndex();
    if (r > ceiling) r = ceiling;
    return TruncToInt(r);
}

double ProtocolConsumption(const CSystemData& data)
{
    const CFundamentalParams& f = data.m_fundamentals;
    const CPumpSettingRecord& w = data.m_working;
    const double p = LimitDeliveryFactor(f);
    if (U(w.m_nVariableFlow) == 0) {
        const double d = std::trunc(HourlyConsumption(f, U(w.m_nConstFlowRate), p));
        return std::trunc(d * U(w.m_nConstDuration) / 100.0 + 1.0);
    }
    int counts[kSteps];
    RepeatCounts(CurrentPumpSettings(data), counts);
    double sum = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        if (U(w.m_nStepActive[i]) != 1) continue; // a step not in use adds nothing
        const double d = std::trunc(HourlyConsumption(f, U(w.m_nStepFlowRate[i]), p));
        sum += d * U(w.m_nStepDuration[i]) * U(counts[i]);
    }
    return std::trunc(sum / 100.0 + 1.0);
}

int MaxDurationForRate(const CSystemData& data, uint32_t rate)
{
    const CFundamentalParams& f = data.m_fundamentals;
    double r = 0.0;
    if (rate != 0) {
        const double d = std::trunc(HourlyConsumption(f, rate, LimitDeliveryFactor(f)));
        r = RoundDownQuotient(CapacityLeftAfterProtocol(data, rate) * 100.0, d);
    }
    return ClampTenths(data, r);
}

int MaxDurationForStep(const CSystemData& data, uint32_t rate, int step)
{
    const CFundamentalParams& f = data.m_fundamentals;
    const double d = std::trunc(HourlyConsumption(f, rate, LimitDeliveryFactor(f)));
    uint32_t n = U(RepeatCount(CurrentPumpSettings(data), step));
    if (n < 1) n = 1;
    if (n > 250) n = 250;
    return ClampTenths(data, RoundDownQuotient(CapacityLeftAfterProtocol(data, rate) * 100.0, d * n));
}

} // namespace infusion
