// Building the data frames of a Download: each frame loads the three data
// files afresh, so the frame builders cost what those loads cost.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "pump/PumpComm.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

namespace {

class BenchOwner : public IPumpLinkOwner {
public:
    void SetCommInProgress(int) override {}
    int IsQuietComm() const override { return 0; }
    void ShowCommError(int) override {}
};

// The working protocol of a variable protocol with all ten steps in use.
void PutTenStepProtocol()
{
    factoryfiles::InstallIntoDataFolder();
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CPumpSettingRecord& w = d->m_working;
    w.m_nVariableFlow = 1;
    for (int i = 0; i < CPumpSettingRecord::kSteps; ++i) {
        w.m_nStepActive[i] = 1;
        w.m_nStepFlowRate[i] = 10 * (i + 1);
        w.m_nStepDuration[i] = 24;
    }
    CNUVOLEXDoc doc;
    doc.SaveProtocolFile(*d);
}

// One frame of four step slots (38 bytes), the longest frame there is.
void BM_BuildLongestStepFrame(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    PutTenStepProtocol();
    BenchOwner owner;
    CPumpComm link(owner);
    link.m_commandList[0] = 0x72;
    for (auto _ : state) {
        link.m_nSegmentIndex = 0;
        benchmark::DoNotOptimize(link.BuildFrame());
    }
}
BENCHMARK(BM_BuildLongestStepFrame)->Unit(benchmark::kMillisecond);

// The post-recovery phase: time fields, the flush and a drive value.
void BM_BuildRecoverySettingFrame(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    PutTenStepProtocol();
    BenchOwner owner;
    CPumpComm link(owner);
    link.m_commandList[0] = 0xCE;
    for (auto _ : state)
        benchmark::DoNotOptimize(link.BuildFrame());
}
BENCHMARK(BM_BuildRecoverySettingFrame)->Unit(benchmark::kMillisecond);

} // namespace
