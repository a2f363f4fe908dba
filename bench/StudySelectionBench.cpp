// Cost of what Study Selection does at a click: the CSV text of a full
// study of 50 groups of 50 animals, and filling the list in the group
// display mode from a full study list (100 studies of 50 group IDs each),
// the User Registration File read afresh as the dialog does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <memory>
#include <string>

#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "monitor/StudyCsvExport.h"
#include "monitor/StudySelectionDlg.h"
#include "platform/core/Clock.h"
#include "platform/gui/Controls.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Every group variable with ten steps and repeats, post-recovery, uploaded,
// with planned refills and a full refill log; every text with a comma.
std::unique_ptr<CSystemData> FullStudy()
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    d->m_header.m_strStudyName = "Full, study";
    d->m_header.m_nGroupCount = 50;
    d->m_header.m_nAnimalsPerGroup = 50;
    d->m_header.m_nTotalAnimals = 2500;
    d->m_header.m_nConcentration = 1000;
    for (int g = 0; g < 50; ++g) {
        CGroupRecord& group = d->m_groups[g];
        group.m_strGroupId = "G" + std::to_string(g);
        group.m_nFlowRateMode = 1;
        group.m_nInfusionMode = 1;
        group.m_nGroupState = g % 2 ? 7 : 3;
        group.m_strGroupRemark = "remark, \"quoted\"";
        for (int a = 0; a < 50; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            CAnimalRecord& animal = d->m_animals[k];
            CPumpSettingRecord& pump = d->m_pumpSettings[k];
            animal.m_strAnimalId = "R" + std::to_string(k);
            animal.m_nUploadState = 2;
            animal.m_strUploadRemark = "up, loaded";
            animal.m_nInitialVolumeSetting = 200;
            for (int& weight : animal.m_nWeight)
                weight = 250;
            for (int r = 0; r < 9; ++r)
                animal.m_nPlannedRefill[r] = 50;
            animal.m_nRefillCount = CAnimalRecord::kRefillLogSize;
            for (int r = 0; r < CAnimalRecord::kRefillLogSize; ++r) {
                animal.m_nRefillLogDateTime[r] = CSystemData::ParseDateTime("13/05/07 12:00");
                animal.m_nRefillLogVolume[r] = 10;
                animal.m_strRefillLogRemark[r] = "refill, " + std::to_string(r);
            }
            pump.m_nVariableFlow = 1;
            pump.m_nRepeatEnabled = 1;
            pump.m_nInitialVolume = 200;
            pump.m_nStartDateTime = CSystemData::ParseDateTime("13/05/07 10:00");
            pump.m_nDeadVolumeFlowRate = 100;
            for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
                pump.m_nStepActive[s] = 1;
                pump.m_nStepFlowRate[s] = 100 + s;
                pump.m_nStepDuration[s] = 24;
                pump.m_nStepRepeatCode[s] = s == 0 ? 3 : s == 1 ? 255 : 0;
            }
            pump.m_nTotalDuration = 240;
        }
    }
    return d;
}

void BM_StudyCsvTextOfAFullStudy(benchmark::State& state)
{
    const auto study = FullStudy();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = StudyCsvText(*study);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StudyCsvTextOfAFullStudy)->Unit(benchmark::kMillisecond);

// The group display mode chosen on a list of 100 studies of 50 group IDs:
// the registration read from disk and 5000 lines listed.
void BM_FillGroupModeOfAFullList(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        CUserRegistration& r = record->m_registration;
        r.m_strFileVersion = "File Version 0.35A";
        r.m_nStudyCount = 100;
        for (int i = 0; i < 100; ++i) {
            r.m_strStudyFile[i] = "/studies/" + std::to_string(i) + ".nvf";
            r.m_strStudyName[i] = "Study " + std::to_string(i);
            for (int g = 0; g < 50; ++g)
                r.m_strStudyGroupId[i][g] = "G" + std::to_string(i) + "." + std::to_string(g);
        }
        CNUVOLEXDoc().SaveRegistrationFile(*record);
    }
    CStudySelectionDlg dialog(nullptr);
    dialog.Create();
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1103)->GetWidget());
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(1911));
    int mode = 0;
    for (auto _ : state) {
        state.PauseTiming();
        combo->setCurrentIndex(0); // back to one line per study
        state.ResumeTiming();
        combo->setCurrentIndex(3); // as the user chooses it: the list is filled
        mode = combo->currentIndex();
        benchmark::DoNotOptimize(mode);
    }
    state.counters["lines"] = list->GetCount();
    dialog.DestroyWindow();
}
BENCHMARK(BM_FillGroupModeOfAFullList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    testsupport::InstallTestEnvironment();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
