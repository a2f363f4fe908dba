// The current animal and the working pump-setting record.
#include "pump/CalcMath.h"
#include "pump/InfusionFormulas.h"
#include "data/SystemData.h"

namespace infusion {

bool IsGroupIndex(int group)
{
    return group >= 0 && group < CSystemData::kGroups;
}

bool IsAnimalIndex(int animal)
{
    return animal >= 0 && animal < CSystemData::kAnimals;
}

int CurrentAnimalIndex(const CSystemData& data)
{
    const int group = data.m_header.m_nCurrentGroup;
    if (!IsGroupIndex(group)) return -1;
    const int animal = data.m_groups[group].m_nCurrentAnimal;
    if (animal < 0 || animal >= CSystemData::kAnimalsPerGroup) return -1;
    return CSystemData::AnimalIndex(group, animal);
}

namespace {

const CPumpSettingRecord& EmptyPumpSettings()
{
    static const CPumpSettingRecord empty;
    return empty;
}

} // namespace

const CPumpSettingRecord& PumpSettingsAt(const CSystemData& data, int animal)
{
    return IsAnimalIndex(animal) ? data.m_pumpSettings[animal] : EmptyPumpSettings();
}

const CPumpSettingRecord& CurrentPumpSettings(const CSystemData& data)
{
    return PumpSettingsAt(data, CurrentAnimalIndex(data));
}

void CopyPumpSettings(CPumpSettingRecord& to, const CPumpSettingRecord& from)
{
    const std::int32_t validationDone = to.m_nValidationDone;
    to = from;
    to.m_nValidationDone = validationDone;
}

namespace {

// A 32-bit unsigned product stored back into a field.
std::int32_t Product32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(U(a) * U(b));
}

// The step's or constant part's duration cut to the longest duration the
// battery allows; a rate of 0 keeps its duration.
void CutDuration(std::int32_t rate, std::int32_t maxHours, std::int32_t& duration)
{
    if (U(rate) != 0 && U(maxHours) * 10u < U(duration)) duration = static_cast<std::int32_t>(U(maxHours) * 10u);
}

} // namespace

void RecalculateWorking(CSystemData& data)
{
    CPumpSettingRecord& w = data.m_working;
    // Neither limit depends on a field cut below: the largest rate reads the
    // fundamentals, the longest duration the rate passed and the capacity
    // left, which the cuts leave alone.
    const int maxFlow = MaxFlowRate(data);

    w.m_nConstMaxFlowRate = maxFlow;
    w.m_nConstMaxDuration = MaxStepDuration(data, U(w.m_nConstFlowRate));
    CutDuration(w.m_nConstFlowRate, w.m_nConstMaxDuration, w.m_nConstDuration);
    w.m_nConstMaxVolume = Product32(w.m_nConstFlowRate, w.m_nConstMaxDuration);
    w.m_nConstVolume = Product32(w.m_nConstFlowRate, w.m_nConstDuration);

    for (int i = 0; i < kSteps; ++i) { // every step, in use or not
        w.m_nStepMaxFlowRate[i] = maxFlow;
        if (U(maxFlow) * 10u < U(w.m_nStepFlowRate[i]))
            w.m_nStepFlowRate[i] = static_cast<std::int32_t>(U(maxFlow) * 10u);
        w.m_nStepMaxDuration[i] = MaxStepDuration(data, U(w.m_nStepFlowRate[i]));
        CutDuration(w.m_nStepFlowRate[i], w.m_nStepMaxDuration[i], w.m_nStepDuration[i]);
        w.m_nStepMaxVolume[i] = Product32(w.m_nStepFlowRate[i], w.m_nStepMaxDuration[i]);
        w.m_nStepVolume[i] = Product32(w.m_nStepFlowRate[i], w.m_nStepDuration[i]);
    }
}

} // namespace infusion
