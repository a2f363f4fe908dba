// The battery check of the current group, run before the Animals page is
// left, the group is switched or the protocol is saved from the Animals page.
//
// With a protocol entered as doses, an animal's rates follow from its
// weight; so every animal whose weight changed since it was last checked
// has its protocol recalculated in trial. The trial works on the working
// protocol file with a backup: an animal whose battery suffices keeps its
// recalculated protocol, one whose battery is short gets the file back as it
// was, and the check stops there with a message naming it. The group's
// current animal is the trial's subject meanwhile and the same afterwards.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "platform/core/Messages.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "setup/BatteryRules.h"

namespace {

using Record = std::unique_ptr<CSystemData>;

std::uint32_t U(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

Record LoadProtocol()
{
    return dialogsupport::LoadSystemRecord(true);
}

int CurrentGroup(const CProtocolHeader& header)
{
    return std::clamp<int>(header.m_nCurrentGroup, 0, CSystemData::kGroups - 1);
}

int AnimalCount(const CProtocolHeader& header)
{
    return std::clamp<int>(header.m_nAnimalsPerGroup, 0, CSystemData::kAnimalsPerGroup);
}

// A trial on one animal: it becomes the group's current animal and the
// working protocol is backed up; Finish keeps or undoes what the trial did
// and gives the group its current animal back.
class Trial {
public:
    explicit Trial(int animal)
    {
        Record data = LoadProtocol();
        CGroupRecord& group = data->m_groups[CurrentGroup(data->m_header)];
        m_index = CSystemData::AnimalIndex(CurrentGroup(data->m_header), animal);
        m_constDuration = data->m_pumpSettings[m_index].m_nConstDuration;
        m_currentAnimal = group.m_nCurrentAnimal;
        group.m_nCurrentAnimal = animal;
        m_doc.SaveProtocolFile(*data);
        m_doc.BackupProtocolFile();
    }

    int Index() const { return m_index; }
    std::int32_t ConstDurationBefore() const { return m_constDuration; }

    int Finish(bool keep)
    {
        if (keep) {
            CInfusionCalc().StoreWorkingToAnimal();
            m_doc.RemoveProtocolBackup();
        } else {
            m_doc.RestoreProtocolFile();
        }
        Record data = LoadProtocol();
        data->m_groups[CurrentGroup(data->m_header)].m_nCurrentAnimal = m_currentAnimal;
        m_doc.SaveProtocolFile(*data);
        return keep ? 1 : 0;
    }

private:
    CNUVOLEXDoc m_doc;
    int m_index = 0;
    std::int32_t m_constDuration = 0;
    std::int32_t m_currentAnimal = 0;
};

struct Estimate {
    int duration;       // what is left for the last step in use
    bool firstStepUsed; // step 0 is in use
};

// The steps of the current animal brought into the pump's range and
// stored, then the duration the battery leaves for its last step in use.
Estimate EstimateCurrentAnimal()
{
    Record data = LoadProtocol();
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return {0, false};
    const CProtocolHeader& header = data->m_header;
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const std::uint32_t minRate = data->StepByIndex();
    const battery::StepDoseRange range{minRate, U(infusion::MaxFlowRate(*data)) * 10, U(header.m_nConcentration),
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
    // Only the last step's estimate counts, and each step's rule stands on
    // its own: the steps are stored together and the estimate is made once.
    CNUVOLEXDoc().SaveProtocolFile(*data);
    data.reset();
    CInfusionCalc calc;
    calc.LoadAnimalToWorking();
    return {calc.MaxDurationForRate(lastRate != 0 ? lastRate : minRate), true};
}

} // namespace

int CNUVOLEXView::CheckBatteryForGroup()
{
    CWaitCursor wait;
    const Record data = LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int animals = AnimalCount(header);
    // With flow rates entered, no rate depends on a weight.
    if (header.m_nGroupEntryMode != 0) return animals;
    const int group = CurrentGroup(header);
    for (int i = 0; i < animals; ++i) {
        const int k = CSystemData::AnimalIndex(group, i);
        if (data->m_animals[k].m_nWeight[0] == m_nBatteryBaseline[i]) continue;
        const bool sufficient = data->m_pumpSettings[k].m_nVariableFlow == 0 ? CheckBatterySimpleMode(i) != 0
                                                                             : CheckBatteryProgramMode(i) != 0;
        if (!sufficient) {
            AfxMessageBox(battery::InsufficientBatteryMessage(data->m_animals[k].m_strAnimalId));
            return i;
        }
        SnapshotAnimalValue(i);
    }
    return animals;
}

int CNUVOLEXView::CheckBatterySimpleMode(int animal)
{
    Trial trial(animal);
    CInfusionCalc().RecalcWorkingSteps();
    // The battery suffices when the recalculation did not have to shorten
    // the constant infusion.
    const bool sufficient =
        LoadProtocol()->m_pumpSettings[trial.Index()].m_nConstDuration == trial.ConstDurationBefore();
    return trial.Finish(sufficient);
}

int CNUVOLEXView::CheckBatteryProgramMode(int animal)
{
    Trial trial(animal);
    CInfusionCalc().RecalcWorkingSteps();
    const Estimate estimate = EstimateCurrentAnimal();
    return trial.Finish(estimate.duration > 0 || !estimate.firstStepUsed);
}

int CNUVOLEXView::EstimateProgramBattery()
{
    return EstimateCurrentAnimal().duration;
}
