// Cost of drawing the printed study: a full study of 50 groups of 50 animals
// (about 450 pages) drawn into a recording print target, the time the wait
// cursor shows before the printer takes over.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/SystemData.h"
#include "monitor/ReportPrinter.h"
#include "tests/gui/driver/RecordingPrintTarget.h"

namespace {

// Every block of every page filled: ten variable steps with repeated
// programs, uploads, post recovery, planned refills and full refill logs;
// odd groups are downloaded (the scheduled refill instead of the plan).
std::unique_ptr<CSystemData> FullStudy()
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Full study";
    h.m_nGroupCount = CSystemData::kGroups;
    h.m_nAnimalsPerGroup = CSystemData::kAnimalsPerGroup;
    h.m_nTotalAnimals = CSystemData::kAnimals;
    const int codes[10] = {0, 3, 0, 255, 0, 5, 255, 0, 0, 0};
    for (int g = 0; g < CSystemData::kGroups; ++g) {
        CGroupRecord& group = d->m_groups[g];
        group.m_strGroupId = CString::Formatted("G%02d", g);
        group.m_nFlowRateMode = 1;
        group.m_nInfusionMode = 1;
        group.m_nGroupState = g % 2 == 1 ? 7 : 0;
        for (int a = 0; a < CSystemData::kAnimalsPerGroup; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            CAnimalRecord& animal = d->m_animals[k];
            CPumpSettingRecord& pump = d->m_pumpSettings[k];
            animal.m_strAnimalId = CString::Formatted("A%02d-%02d", g, a);
            animal.m_nUploadState = 2;
            animal.m_strUploadRemark = "uploaded";
            animal.m_nRefillCount = CAnimalRecord::kRefillLogSize;
            for (int j = 0; j < CAnimalRecord::kRefillLogSize; ++j) {
                animal.m_nRefillLogDateTime[j] = CSystemData::ParseDateTime("13/05/08 10:00");
                animal.m_nRefillLogVolume[j] = 50;
                animal.m_strRefillLogRemark[j] = "refill";
            }
            for (int j = 0; j < 9; ++j)
                animal.m_nPlannedRefill[j] = 100;
            animal.m_nInitialVolumeSetting = 200;
            pump.m_nVariableFlow = 1;
            pump.m_nRepeatEnabled = 1;
            pump.m_nStartDateTime = CSystemData::ParseDateTime("13/05/08 10:00");
            pump.m_nInitialVolume = 2000;
            pump.m_nDeadVolume = 1000;
            pump.m_nDeadVolumeFlowRate = 100;
            for (int i = 0; i < 10; ++i) {
                pump.m_nStepActive[i] = 1;
                pump.m_nStepFlowRate[i] = 100 + i;
                pump.m_nStepDuration[i] = 24;
                pump.m_nStepRepeatCode[i] = codes[i];
                animal.m_nStepDose[i] = 500;
            }
            pump.m_nTotalDuration = 240;
        }
    }
    return d;
}

void BM_DrawFullStudy(benchmark::State& state)
{
    const std::unique_ptr<CSystemData> study = FullStudy();
    pf::test::RecordingPrintTarget target(4760, 6814);
    // One run beforehand, so that the runs measured reuse the recorder's storage.
    CReportPrinter().PrintStudyOn(target, *study);
    for (auto _ : state) {
        target.Clear();
        CReportPrinter printer;
        printer.PrintStudyOn(target, *study);
        benchmark::DoNotOptimize(target.Ops().data());
    }
    state.counters["pages"] = target.Count(pf::test::PrintOp::Kind::StartPage);
}
BENCHMARK(BM_DrawFullStudy)->Unit(benchmark::kMillisecond);

} // namespace
