/*
 * Derives from one pump's settings the command sequence of a download, with its unit count,
 * lead-in and start mode. It also checks whether the current animal's start time and recovery
 * length fit the pump's time and length fields. Plan returns before marking the plan valid when
 * the flow setting is neither 0 nor 1. CheckFields takes a plan's lead-in to work out the recovery
 * times.
 */
#include "operations/DownloadPlan.h"

#include <algorithm>

#include "data/SystemData.h"
#include "pump/PumpCommands.h"

namespace downloadplan {

namespace {

// A time field carries whole seconds below 2^23, a length field below 2^24.
constexpr std::int64_t kTimeFieldLimit = std::int64_t{1} << 23;
constexpr std::int64_t kLengthFieldLimit = std::int64_t{1} << 24;

// Steps 5 and 8 (entries 4 and 7) each open a further step frame.
constexpr int kSecondSegmentStep = 4;
constexpr int kThirdSegmentStep = 7;

} // namespace

// Counts active steps from the first up to the first inactive one, with a minimum of 1. Flags
// 1,1,0,1 give 2, and no active step still gives 1.
int LeadingStepsInUse(const CPumpSettingRecord& pump)
{
    int k = 0;
    while (k < CPumpSettingRecord::kSteps && pump.m_nStepActive[k] == 1)
        ++k;
    return std::max(k, 1);
}

DownloadPlan Plan(const CPumpSettingRecord& pump, bool marked)
{
    DownloadPlan plan;
    if (pump.m_nVariableFlow != 0 && pump.m_nVariableFlow != 1) return plan;
    const bool variable = pump.m_nVariableFlow == 1;
    const bool recovery = pump.m_nRecoveryMode != 0;
    const int k = LeadingStepsInUse(pump);

    auto& c = plan.commands;
    c = {Byte(PumpCode::kReadPumpId), Byte(PumpCode::kReadBlock),  Byte(PumpCode::kReadRunState),
         Byte(PumpCode::kStop),       Byte(PumpCode::kBeginSetUp), Byte(PumpCode::kSetUpRun)};
    if (recovery) {
        c.push_back(Byte(PumpCode::kRecoverySetting));
        c.push_back(Byte(PumpCode::kRecoveryFlush));
    }
    if (variable) {
        c.push_back(Byte(PumpCode::kStepSegment));
        // The extra segments depend only on the flags of steps 5 and 8, not on the leading count
        // k.
        if (pump.m_nStepActive[kSecondSegmentStep] == 1) c.push_back(Byte(PumpCode::kStepSegment));
        if (pump.m_nStepActive[kThirdSegmentStep] == 1) c.push_back(Byte(PumpCode::kStepSegment));
        c.push_back(Byte(PumpCode::kStartTime));
    } else {
        c.push_back(Byte(PumpCode::kConstantStep));
        c.push_back(Byte(PumpCode::kConstantStartTime));
    }
    c.push_back(Byte(PumpCode::kStart));

    if (!variable)
        plan.units = recovery ? 23 : 15;
    else
        plan.units = 2 * k + (recovery ? 21 : 13);
    // Lead-in applies to recovery only: 6 for constant flow. For variable flow, k = 4 gives 9, k =
    // 5 gives 11 and k = 8 gives 15.
    if (recovery) plan.leadIn = !variable ? 6u : static_cast<unsigned>(k <= 4 ? k + 5 : k <= 7 ? k + 6 : k + 7);
    if (recovery)
        plan.startMode = marked ? 0xD3 : 0xD7;
    else
        plan.startMode = marked ? 0x83 : 0x87;
    plan.valid = true;
    return plan;
}

FieldFit CheckFields(const CSystemData& data, const DownloadPlan& plan, std::int64_t now)
{
    const int k = data.HeldCurrentAnimalIndex();
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];
    // A start time in the past gives a negative difference and passes; 2^23 seconds is about 97
    // days ahead.
    if (CSystemData::LocalSecondsOfPacked(pump.m_nStartDateTime) - now >= kTimeFieldLimit)
        return FieldFit::kStartTooFar;
    if (pump.m_nRecoveryMode == 0) return FieldFit::kFits;
    const pumpframes::RecoveryTimes times = pumpframes::RecoveryTimesOf(data, pump, plan.leadIn, now);
    if (times.untilStart >= kTimeFieldLimit) return FieldFit::kStartTooFar;
    if (times.length >= kLengthFieldLimit) return FieldFit::kRecoveryTooLong;
    return FieldFit::kFits;
}

} // namespace downloadplan
