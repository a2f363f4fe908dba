// The dates that follow from a protocol (its end, the reservoir running
// empty, the exchange window of a post-recovery set-up, the activation
// window) and the check that a start lies far enough ahead for a download.
// Date arithmetic is in local time; "now" is the clock seam.
#include <algorithm>

#include "pump/CalcMath.h"
#include "platform/core/Clock.h"
#include "pump/InfusionFormulas.h"
#include "data/SystemData.h"

namespace infusion {

namespace {

// Rates of 1.0 ul/hr or less flush as if they were 1.0 ul/hr.
constexpr int64_t kSlowestFlushRate = 10;
// Activation codes at or above these mean "no limit".
constexpr uint32_t kNoEarliestActivation = 591;
constexpr uint32_t kNoActivationLead = 29;
// The margin the start-time check keeps beyond the lead.
constexpr int64_t kStartMarginSeconds = 30;

// The start that the activation window and the start-time check use: the
// RCV start in a post-recovery group, else the administration start, of the
// current animal; 0 when unset or when the current indexes are out of range.
PackedDateTime ActivationStart(const CSystemData& data)
{
    const int animal = CurrentAnimalIndex(data);
    if (animal < 0) return 0;
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    const bool rcv = U(data.m_groups[data.m_header.m_nCurrentGroup].m_nInfusionMode) == 1;
    return U(rcv ? r.m_nRcvStartDateTime : r.m_nStartDateTime);
}

// (m_nActivationToCode + 2) minutes in seconds, 0 when there is no lead.
int64_t ActivationToSeconds(const CFundamentalParams& f)
{
    const uint32_t code = U(f.m_nActivationToCode);
    return code < kNoActivationLead ? (static_cast<int64_t>(code) + 2) * 60 : 0;
}

// The seconds the latest activation keeps before the start: the stored
// seconds (kept less 10) plus 10, and a minute more.
int64_t ActivationKeepSeconds(const CFundamentalParams& f)
{
    return static_cast<int64_t>(U(f.m_nActivationSeconds)) + 10 + 60;
}

CString FormatStartLess(PackedDateTime start, int64_t seconds)
{
    if (start == 0) return CString();
    return CSystemData::FormatPackedDateTime(PackedMinusSeconds(start, seconds));
}

} // namespace

int64_t FlushingMinutes(const CSystemData& data, int64_t deadVolume, int64_t rate)
{
    const int64_t volume = deadVolume + data.m_fundamentals.m_nFundamentalDeadVolume;
    if (rate <= kSlowestFlushRate) rate = kSlowestFlushRate;
    return volume * 600 / (rate * 1000) + 2;
}

PackedDateTime PackedMinusSeconds(PackedDateTime time, int64_t seconds)
{
    return CSystemData::PackLocalSeconds(CSystemData::LocalSecondsOfPacked(time) - seconds);
}

CString FormatProtocolEnd(const CSystemData& data, int animal, PackedDateTime start)
{
    if (start == 0 || !IsAnimalIndex(animal)) return CString();
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    const uint32_t duration = U(U(r.m_nVariableFlow) == 1 ? r.m_nTotalDuration : r.m_nConstDuration);
    return CSystemData::FormatDateTimePlusDuration(start, duration);
}

CString FormatReservoirEndTime(const CSystemData& data, int group, int animal, uint32_t volume)
{
    if (!IsGroupIndex(group) || !IsAnimalIndex(animal)) return CString();
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    const PackedDateTime start = U(r.m_nStartDateTime);
    if (start == 0) return CString();
    int minutes = 0;
    const uint32_t empty = AccountSteps(data, group, animal, &minutes, volume);
    const uint32_t end = U(U(r.m_nVariableFlow) != 0 ? r.m_nTotalDuration : r.m_nConstDuration);
    return empty < end ? CSystemData::FormatDateTimePlusDuration(start, empty) : CString();
}

PackedDateTime LatestExchangeFromTexts(const CSystemData& data, const CString& start, const CString& deadVolume,
                                       const CString& flushRate)
{
    const PackedDateTime administrationStart = CSystemData::ParseDateTime(start);
    if (administrationStart == 0) return 0;
    const int64_t minutes = FlushingMinutes(data, CSystemData::ParseScaledDecimalToParen(deadVolume, 3),
                                            CSystemData::ParseFlow(flushRate, 0));
    return PackedMinusSeconds(administrationStart, minutes * 60);
}

PackedDateTime ExchangeWindowOpen(const CSystemData& data, const CString& start, const CString& deadVolume,
                                  const CString& flushRate)
{
    const PackedDateTime latest = LatestExchangeFromTexts(data, start, deadVolume, flushRate);
    if (latest == 0) return 0;
    const int64_t windowMinutes = static_cast<int64_t>(U(data.m_working.m_nExchangeWindow)) * 10 + 10;
    return PackedMinusSeconds(latest, windowMinutes * 60);
}

PackedDateTime LatestExchangeOfRecord(const CSystemData& data, PackedDateTime start, int animal)
{
    if (start == 0 || !IsAnimalIndex(animal)) return 0;
    const CPumpSettingRecord& r = data.m_pumpSettings[animal];
    return PackedMinusSeconds(start, FlushingMinutes(data, r.m_nDeadVolume, r.m_nDeadVolumeFlowRate) * 60);
}

CString FormatDuration(const CString& from, const CString& to)
{
    const CString none("0(days) 0:00");
    const PackedDateTime first = CSystemData::ParseDateTime(from);
    const PackedDateTime second = CSystemData::ParseDateTime(to);
    if (first == 0 || second == 0) return none;
    const int64_t span = CSystemData::LocalSecondsOfPacked(second) - CSystemData::LocalSecondsOfPacked(first);
    if (span / 60 < 0) return none;
    const int64_t days = span / 86400;
    const int64_t hours = span / 3600 - days * 24;
    const int64_t minutes = span / 60 - span / 3600 * 60;
    return CString::Formatted(minutes < 10 ? "%lld(days) %lld:0%lld" : "%lld(days) %lld:%lld",
                              static_cast<long long>(days), static_cast<long long>(hours),
                              static_cast<long long>(minutes));
}

int CheckStartTime(const CSystemData& data)
{
    const PackedDateTime start = ActivationStart(data);
    if (start == 0) return 1;
    const CFundamentalParams& f = data.m_fundamentals;
    // A pump under calibration needs no activation lead.
    const bool calibrating = U(data.m_animals[CurrentAnimalIndex(data)].m_nCalibrationFlags) != 0;
    const int64_t lead = calibrating ? 0 : ActivationToSeconds(f) + ActivationKeepSeconds(f);
    const int64_t span = CSystemData::LocalSecondsOfPacked(start) - lead - clock_seam::Now();
    return span < kStartMarginSeconds ? 2 : 0;
}

CString FormatActivationFrom(const CSystemData& data)
{
    const uint32_t code = U(data.m_fundamentals.m_nActivationFromCode);
    if (code >= kNoEarliestActivation) return CString();
    return FormatStartLess(ActivationStart(data), (static_cast<int64_t>(code) + 10) * 60);
}

CString FormatActivationTo(const CSystemData& data)
{
    // The larger of the activation lead and the seconds kept before the start.
    const CFundamentalParams& f = data.m_fundamentals;
    return FormatStartLess(ActivationStart(data), std::max(ActivationToSeconds(f), ActivationKeepSeconds(f)));
}

} // namespace infusion
