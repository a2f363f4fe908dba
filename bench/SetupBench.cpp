// The setup pages' work that a user waits on after one click, with real
// view objects offscreen: the battery check of a group before the Animals
// page is left, and the Animals page built for a group of 50 animals.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/NuvolexView.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/gui/MainViewWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A full study, entered as doses: 50 groups of 50 animals, each a
// variable-flow protocol of ten short steps that the battery carries.
void PutFullVariableStudy()
{
    factoryfiles::InstallIntoDataFolder();
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CProtocolHeader& h = d->m_header;
    h.m_strFileVersion = "File Version 0.52A";
    h.m_strStudyName = "Full study";
    h.m_nGroupCount = CSystemData::kGroups;
    h.m_nAnimalsPerGroup = CSystemData::kAnimalsPerGroup;
    h.m_nTotalAnimals = CSystemData::kAnimals;
    h.m_nConcentration = 10000;
    h.m_nMaxAnimalWeight = 300;
    h.m_nMinAnimalWeight = 200;
    h.m_nGroupEntryMode = 0;
    for (int g = 0; g < CSystemData::kGroups; ++g) {
        d->m_groups[g].m_strGroupId = CString::Formatted("Group %02d", g);
        d->m_groups[g].m_nFlowRateMode = 1;
    }
    for (int k = 0; k < CSystemData::kAnimals; ++k) {
        CAnimalRecord& a = d->m_animals[k];
        a.m_strAnimalId = CString::Formatted("RAT-%04d", k);
        CPumpSettingRecord& p = d->m_pumpSettings[k];
        p.m_nVariableFlow = 1;
        for (int i = 0; i < CAnimalRecord::kSteps; ++i) {
            a.m_nWeight[i] = 250;
            a.m_nStepDose[i] = 400 + 100 * i;
            p.m_nStepActive[i] = 1;
            p.m_nStepFlowRate[i] = 10 + 2 * i;
            p.m_nStepDuration[i] = 10;
        }
    }
    CNUVOLEXDoc().SaveProtocolFile(*d);
}

// Every animal of the current group changed its weight since the last check.
void BM_CheckBatteryForFullGroup(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    PutFullVariableStudy();
    CNUVOLEXView view;
    int failing = 0;
    for (auto _ : state) {
        for (int& baseline : view.m_nBatteryBaseline)
            baseline = 0;
        failing = view.CheckBatteryForGroup();
    }
    if (failing != CSystemData::kAnimalsPerGroup) state.SkipWithError("an animal failed the check");
}
BENCHMARK(BM_CheckBatteryForFullGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Animals page of a 50-animal group of the full study, left and built
// again (as scrolling and the group selector do).
void BM_BuildAnimalsPage(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    PutFullVariableStudy();
    CWnd host;
    CNUVOLEXView* view = mainview::Open(host);
    view->HideStartPage();
    for (auto _ : state) {
        view->LeaveAnimalsPage();
        view->BuildAnimalsPage();
    }
    if (!view->m_pScrollBar3181) state.SkipWithError("the page was not built");
    mainview::Close(host, view);
}
BENCHMARK(BM_BuildAnimalsPage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
