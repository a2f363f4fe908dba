// The battery check of the current group, run before the Animals page is
// left, the group is switched or the protocol is saved from the Animals page.
//
// With a protocol entered as doses, an animal's rates follow from its
// weight; so every animal whose weight changed since it was last checked
// has its protocol recalculated in trial. The trials of a group run on one
// data set loaded once: an animal whose battery suffices keeps its
// recalculated protocol, one whose battery is short gets every record back
// as it was, and the check stops there with a message naming it; what passed
// is saved once. The protocol file never holds a half-done trial, and the
// group's current animal is the trial's subject only in memory.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "platform/core/Messages.h"
#include "pump/InfusionFormulas.h"
#include "setup/BatteryRules.h"

namespace {

using Record = SystemRecord;

std::uint32_t U(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

// The calculation's own operations on the data set held here: the working
// record takes the current animal's protocol, has its limits brought up to
// date and its rates and durations cut to them, and goes back to the animal.
void RecalcWorkingSteps(CSystemData& data, int k)
{
    infusion::CopyPumpSettings(data.m_working, data.m_pumpSettings[k]);
    infusion::RecalculateWorking(data);
    infusion::CopyPumpSettings(data.m_pumpSettings[k], data.m_working);
}

struct Estimate {
    int duration;       // what is left for the last step in use
    bool firstStepUsed; // step 0 is in use
};

// The steps of the current animal brought into the pump's range, then the
// duration the battery leaves for its last step in use.
Estimate EstimateCurrentAnimal(CSystemData& data)
{
    const int k = infusion::CurrentAnimalIndex(data);
    if (k < 0) return {0, false};
    const CProtocolHeader& header = data.m_header;
    CAnimalRecord& animal = data.m_animals[k];
    CPumpSettingRecord& pump = data.m_pumpSettings[k];
    const std::uint32_t minRate = data.StepByIndex();
    const battery::StepDoseRange range{minRate, U(infusion::MaxFlowRate(data)) * 10, U(header.m_nConcentration),
                                       U(header.m_nMaxAnimalWeight), U(header.m_nGroupDoseUnit)};
    int s = 0;
    std::uint32_t lastRate = 0;
    for (; s < CAnimalRecord::kSteps && pump.m_nStepActive[s] == 1; ++s) {
        const std::uint32_t weight = U(animal.m_nWeight[s]);
        const varflow::DoseAndRate step = battery::NormalisedStepDose(U(animal.m_nStepDose[s]), weight, range);
        animal.m_nStepDose[s] = static_cast<std::int32_t>(step.dose);
        pump.m_nStepFlowRate[s] = static_cast<std::int32_t>(step.rate);
        lastRate = step.rate;
    }
    if (s == 0) return {0, false};
    infusion::CopyPumpSettings(data.m_working, pump);
    return {infusion::MaxDurationForRate(data, lastRate != 0 ? lastRate : minRate), true};
}

// Whether the current animal's battery carries its constant infusion: the
// recalculation does not have to shorten it.
bool ConstantFits(CSystemData& data)
{
    const int k = infusion::CurrentAnimalIndex(data);
    if (k < 0) return true;
    const std::int32_t duration = data.m_pumpSettings[k].m_nConstDuration;
    RecalcWorkingSteps(data, k);
    return data.m_pumpSettings[k].m_nConstDuration == duration;
}

// Whether it carries the steps: some time is left for the last one, or no
// step is in use.
bool StepsFit(CSystemData& data)
{
    const int k = infusion::CurrentAnimalIndex(data);
    if (k >= 0) RecalcWorkingSteps(data, k);
    const Estimate estimate = EstimateCurrentAnimal(data);
    return estimate.duration > 0 || !estimate.firstStepUsed;
}

// The trial of animal `animal` of the current group, on the data set held
// here: the animal is the group's current one meanwhile. A pass keeps its
// recalculated protocol (also in the working record); a failure puts back
// every record the trial touched, so the data set is as it was.
bool Trial(CSystemData& data, int animal, bool (*fits)(CSystemData&))
{
    CGroupRecord& group = data.m_groups[data.m_header.HeldCurrentGroup()];
    const int k = CSystemData::AnimalIndex(data.m_header.HeldCurrentGroup(), animal);
    const CPumpSettingRecord working = data.m_working;
    const CPumpSettingRecord pump = data.m_pumpSettings[k];
    const CAnimalRecord record = data.m_animals[k];
    const std::int32_t currentAnimal = group.m_nCurrentAnimal;
    group.m_nCurrentAnimal = animal;
    const bool passed = fits(data);
    const int current = infusion::CurrentAnimalIndex(data);
    if (passed && current >= 0) infusion::CopyPumpSettings(data.m_pumpSettings[current], data.m_working);
    if (!passed) {
        data.m_working = working;
        data.m_pumpSettings[k] = pump;
        data.m_animals[k] = record;
    }
    group.m_nCurrentAnimal = currentAnimal;
    return passed;
}

// One trial on the working protocol as stored, saved when it passed.
int StoredTrial(int animal, bool (*fits)(CSystemData&))
{
    const Record data = dialogsupport::LoadProtocol();
    if (animal < 0 || animal >= CSystemData::kAnimalsPerGroup) return 1;
    if (!Trial(*data, animal, fits)) return 0;
    CNUVOLEXDoc().SaveProtocolFile(*data);
    return 1;
}

} // namespace

int CNUVOLEXView::CheckBatteryForGroup()
{
    CWaitCursor wait;
    const Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int animals = header.HeldAnimalCount();
    // With flow rates entered, no rate depends on a weight.
    if (header.m_nGroupEntryMode != 0) return animals;
    const int group = header.HeldCurrentGroup();
    // Every trial runs on this one data set; what passed is saved once, and
    // before the message when an animal fails.
    bool passed = false;
    for (int i = 0; i < animals; ++i) {
        const int k = CSystemData::AnimalIndex(group, i);
        const std::int32_t weight = data->m_animals[k].m_nWeight[0];
        if (weight == m_nBatteryBaseline[i]) continue;
        const bool constant = data->m_pumpSettings[k].m_nVariableFlow == 0;
        if (!Trial(*data, i, constant ? ConstantFits : StepsFit)) {
            if (passed) CNUVOLEXDoc().SaveProtocolFile(*data);
            AfxMessageBox(battery::InsufficientBatteryMessage(data->m_animals[k].m_strAnimalId));
            return i;
        }
        passed = true;
        // The animal's baseline renewed (a trial leaves the weight as it is).
        m_nBatteryBaseline[i] = weight;
    }
    if (passed) CNUVOLEXDoc().SaveProtocolFile(*data);
    return animals;
}

int CNUVOLEXView::CheckBatterySimpleMode(int animal)
{
    return StoredTrial(animal, ConstantFits);
}

int CNUVOLEXView::CheckBatteryProgramMode(int animal)
{
    return StoredTrial(animal, StepsFit);
}

int CNUVOLEXView::EstimateProgramBattery()
{
    const Record data = dialogsupport::LoadProtocol();
    const Estimate estimate = EstimateCurrentAnimal(*data);
    if (estimate.firstStepUsed) CNUVOLEXDoc().SaveProtocolFile(*data);
    return estimate.duration;
}
