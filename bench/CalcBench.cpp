// Cost of the calculation engine's operations, each of which loads the data
// files afresh. RecalcWorkingSteps is what a user waits for when leaving a
// mode dialog.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/FactoryFiles.h"
#include "pump/InfusionCalc.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Installs the factory data files and a working protocol of a study with
// 50 groups of 50 animals, each with a ten-step protocol holding two
// repeated programs; the current animal is the last one.
void WriteFullStudy()
{
    factoryfiles::InstallIntoDataFolder();
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CProtocolHeader& h = d->m_header;
    h.m_nGroupCount = CSystemData::kGroups;
    h.m_nAnimalsPerGroup = CSystemData::kAnimalsPerGroup;
    h.m_nTotalAnimals = CSystemData::kAnimals;
    h.m_nCurrentGroup = CSystemData::kGroups - 1;
    const int codes[10] = {0, 3, 0, 255, 0, 5, 255, 0, 0, 0};
    for (int g = 0; g < CSystemData::kGroups; ++g) {
        d->m_groups[g].m_strGroupId = CString::Formatted("G%02d", g);
        d->m_groups[g].m_nFlowRateMode = 1;
        d->m_groups[g].m_nCurrentAnimal = CSystemData::kAnimalsPerGroup - 1;
        for (int a = 0; a < CSystemData::kAnimalsPerGroup; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            d->m_animals[k].m_strAnimalId = CString::Formatted("A%02d-%02d", g, a);
            CPumpSettingRecord& r = d->m_pumpSettings[k];
            r.m_nVariableFlow = 1;
            for (int i = 0; i < 10; ++i) {
                r.m_nStepActive[i] = 1;
                r.m_nStepFlowRate[i] = 10 + 20 * i;
                r.m_nStepDuration[i] = 240 + 10 * i;
                r.m_nStepRepeatCode[i] = codes[i];
            }
        }
    }
    CNUVOLEXDoc().SaveProtocolFile(*d);
}

void BM_RecalcWorkingStepsFullStudy(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    WriteFullStudy();
    CInfusionCalc calc;
    for (auto _ : state)
        calc.RecalcWorkingSteps();
}
BENCHMARK(BM_RecalcWorkingStepsFullStudy)->Unit(benchmark::kMillisecond);

// One loading query, as the Variable Flow Mode dialog asks it per step.
void BM_MaxDurationForStepFullStudy(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    WriteFullStudy();
    CInfusionCalc calc;
    for (auto _ : state)
        benchmark::DoNotOptimize(calc.MaxDurationForStep(100, 2));
}
BENCHMARK(BM_MaxDurationForStepFullStudy)->Unit(benchmark::kMillisecond);

} // namespace
