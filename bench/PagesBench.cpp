// What a user waits for on the pages built so far, on a full study (50
// groups of 50 animals, full pick lists): each page build, each Header and
// Groups field exit (the handler called on an offscreen page) and a mouse
// move over the Groups page; drawing the protocol graph of a ten-step
// animal and page 4's "Graph Screen" switch; on a downloaded study the
// Status Manager page builds and the minute refresh of the remaining
// volumes; the repaints that a setup page change and a field exit leave
// (build and repaint together within the frame). Each should stay within
// one frame (16 ms), a mouse move that is over no status cell within 1 ms.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/NuvolexView.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/gui/MainViewFixture.h"

namespace {

// `downloaded`: every animal downloaded and under way, with a full refill log.
void StoreFullStudy(bool downloaded = false)
{
    factoryfiles::InstallIntoDataFolder();
    auto d = studyrecords::NewRecord();
    CUserRegistration& r = d->m_registration;
    r.m_strOperatorName[1] = "Ann";
    auto fill = [](std::int32_t& count, CString* entries, const char* stem) {
        count = CUserRegistration::kPickListSize;
        for (int i = 0; i < CUserRegistration::kPickListSize; ++i)
            entries[i] = CString::Formatted("%s %02d", stem, i);
    };
    fill(r.m_nSectionNameCount, r.m_strSectionName, "Section");
    fill(r.m_nAnimalSpeciesCount, r.m_strAnimalSpecies, "Species");
    fill(r.m_nAnimalStrainCount, r.m_strAnimalStrain, "Strain");
    fill(r.m_nAdministrationRouteCount, r.m_strAdministrationRoute, "Route");
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Full study";
    h.m_strStudyNumber = "S-1";
    h.m_strStudyDate = "13/05/07";
    h.m_strCompound = "Compound";
    h.m_nConcentration = 10000;
    h.m_nMaxAnimalWeight = 300;
    h.m_nMinAnimalWeight = 200;
    h.m_nGroupCount = CSystemData::kGroups;
    h.m_nAnimalsPerGroup = CSystemData::kAnimalsPerGroup;
    h.m_nTotalAnimals = CSystemData::kAnimals;
    h.m_nCurrentGroup = CSystemData::kGroups - 1;
    for (int g = 0; g < CSystemData::kGroups; ++g) {
        d->m_groups[g].m_strGroupId = CString::Formatted("G%02d", g);
        d->m_groups[g].m_nGroupDose = 500;
        d->m_groups[g].m_nFlowRateMode = 1;
        d->m_groups[g].m_nCurrentAnimal = CSystemData::kAnimalsPerGroup - 1;
        for (int a = 0; a < CSystemData::kAnimalsPerGroup; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            d->m_animals[k].m_strAnimalId = CString::Formatted("A%02d-%02d", g, a);
            d->m_animals[k].m_nWeight[0] = 250;
            d->m_animals[k].m_nSetupState = downloaded ? 7 : 3;
            if (downloaded) {
                d->m_animals[k].m_nRefillCount = CAnimalRecord::kRefillLogSize;
                for (int e = 0; e < CAnimalRecord::kRefillLogSize; ++e) {
                    d->m_animals[k].m_nRefillLogDateTime[e] = CSystemData::ParseDateTime("13/05/08 09:00");
                    d->m_animals[k].m_nRefillLogVolume[e] = 100;
                    d->m_animals[k].m_strRefillLogRemark[e] = CString::Formatted("Refill %02d", e);
                }
            }
            // A small initial volume and nine refills, each used up before
            // the protocol ends: every refill date walks the protocol.
            d->m_animals[k].m_nInitialVolumeSetting = 100;
            for (int i = 0; i < 9; ++i)
                d->m_animals[k].m_nPlannedRefill[i] = 300;
            CPumpSettingRecord& p = d->m_pumpSettings[k];
            p.m_nVariableFlow = 1;
            p.m_nStartDateTime = CSystemData::ParseDateTime(downloaded ? "13/05/01 09:00" : "13/05/08 09:00");
            if (downloaded) p.m_nInitialVolume = 900;
            p.m_nTotalDuration = 2850;
            p.m_nTotalVolume = 0;
            for (int i = 0; i < CPumpSettingRecord::kSteps; ++i) {
                p.m_nStepActive[i] = 1;
                p.m_nStepFlowRate[i] = 10 + 20 * i;
                p.m_nStepDuration[i] = 240 + 10 * i;
                p.m_nTotalVolume += p.m_nStepFlowRate[i] * p.m_nStepDuration[i]; // 0.01 ul
            }
        }
    }
    studyrecords::Store(*d);
}

// The main view on an offscreen window, over a data folder with a full study.
class Pages {
public:
    explicit Pages(bool downloaded = false)
    {
        StoreFullStudy(downloaded);
        view = mainview::Open(host);
    }
    ~Pages() { mainview::Close(host, view); }

    testsupport::TempDataFolder folder;
    CWnd host;
    CNUVOLEXView* view = nullptr;
};

template <class Action>
void Measure(benchmark::State& state, void (CNUVOLEXView::*build)(), Action action, bool downloaded = false)
{
    Pages pages(downloaded);
    if (build) (pages.view->*build)();
    for (auto _ : state)
        action(*pages.view);
}

void BM_HeaderPageBuild(benchmark::State& state)
{
    Measure(state, nullptr, [](CNUVOLEXView& v) { v.BuildHeaderPage(); });
}
void BM_GroupsPageBuild(benchmark::State& state)
{
    Measure(state, nullptr, [](CNUVOLEXView& v) { v.BuildGroupsPage(); });
}
void BM_AnimalsPageBuild(benchmark::State& state)
{
    Measure(state, nullptr, [](CNUVOLEXView& v) { v.BuildAnimalsPage(); });
}
void BM_PumpPageBuild(benchmark::State& state)
{
    Measure(state, nullptr, [](CNUVOLEXView& v) { v.BuildPumpPage(); });
}
void BM_ConcentrationExit(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildHeaderPage, [](CNUVOLEXView& v) { v.OnKillfocusConcentration(); });
}
void BM_GroupCountExit(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildHeaderPage, [](CNUVOLEXView& v) { v.OnKillfocusGroupCount(); });
}
void BM_AnimalCountExit(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildHeaderPage, [](CNUVOLEXView& v) { v.OnKillfocusAnimalCount(); });
}
void BM_MaxWeightExit(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildGroupsPage, [](CNUVOLEXView& v) { v.OnKillfocusMaxWeight(); });
}
void BM_GroupDoseExit(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildGroupsPage, [](CNUVOLEXView& v) { v.ValidateGroupDoseField(0); });
}
void BM_GroupsMouseMoveOffCell(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildGroupsPage, [](CNUVOLEXView& v) { v.OnMouseMove(0, CPoint(400, 200)); });
}
void BM_DrawProtocolGraph(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildPumpPage, [](CNUVOLEXView& v) { v.DrawProtocolGraph(); });
}
void BM_GraphScreenSwitch(benchmark::State& state)
{
    Measure(state, &CNUVOLEXView::BuildPumpPage, [](CNUVOLEXView& v) { v.OnGraphScreen(); });
}

void BM_StatusListPageBuild(benchmark::State& state)
{
    Measure(
        state, nullptr,
        [](CNUVOLEXView& v) {
            v.LeaveStatusListPage();
            v.BuildStatusListPage();
        },
        true);
}
void BM_StatusGraphPageBuild(benchmark::State& state)
{
    Measure(
        state, nullptr,
        [](CNUVOLEXView& v) {
            v.LeaveStatusGraphPage();
            v.BuildStatusGraphPage();
        },
        true);
}
void BM_RefreshRemainingVolumes(benchmark::State& state)
{
    Measure(
        state, &CNUVOLEXView::BuildStatusListPage, [](CNUVOLEXView& v) { v.RefreshRemainingVolumes(); }, true);
}

// The repaint a page change leaves pending, up to the screen: the page is
// left and built again untimed, then the paints run (the view's background
// and banner, every window shown).
void PaintPending()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
template <class Change> void MeasurePaint(benchmark::State& state, void (CNUVOLEXView::*build)(), Change change)
{
    Pages pages;
    (pages.view->*build)();
    PaintPending();
    for (auto _ : state) {
        state.PauseTiming();
        change(*pages.view);
        state.ResumeTiming();
        PaintPending();
    }
}
template <class Leave> void MeasurePagePaint(benchmark::State& state, Leave leave, void (CNUVOLEXView::*build)())
{
    MeasurePaint(state, build, [leave, build](CNUVOLEXView& v) {
        (v.*leave)();
        (v.*build)();
    });
}
void BM_HeaderPagePaint(benchmark::State& state)
{
    MeasurePagePaint(state, &CNUVOLEXView::LeaveHeaderPage, &CNUVOLEXView::BuildHeaderPage);
}
void BM_GroupsPagePaint(benchmark::State& state)
{
    MeasurePagePaint(state, &CNUVOLEXView::LeaveGroupsPage, &CNUVOLEXView::BuildGroupsPage);
}
void BM_AnimalsPagePaint(benchmark::State& state)
{
    MeasurePagePaint(state, &CNUVOLEXView::LeaveAnimalsPage, &CNUVOLEXView::BuildAnimalsPage);
}
void BM_PumpPagePaint(benchmark::State& state)
{
    MeasurePagePaint(state, &CNUVOLEXView::LeavePumpPage, &CNUVOLEXView::BuildPumpPage);
}
// The repaint after a field exit (the texts it changed).
void BM_GroupDoseExitPaint(benchmark::State& state)
{
    MeasurePaint(state, &CNUVOLEXView::BuildGroupsPage, [](CNUVOLEXView& v) { v.ValidateGroupDoseField(0); });
}

BENCHMARK(BM_HeaderPageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsPageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimalsPageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PumpPageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcentrationExit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupCountExit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimalCountExit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxWeightExit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupDoseExit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsMouseMoveOffCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawProtocolGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphScreenSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusListPageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusGraphPageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshRemainingVolumes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderPagePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsPagePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimalsPagePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PumpPagePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupDoseExitPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char folder[] = "/tmp/nuvolex-bench-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testsupport::InstallTestEnvironment();
    pf::test::InstallDriver();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
