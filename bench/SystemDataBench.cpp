// Cost of resetting the system data record, which every user operation pays
// at least twice (its own record and the calculations' records).
#include <benchmark/benchmark.h>

#include <memory>

#include "data/SystemData.h"

static void BM_ResetToDefaults(benchmark::State& state)
{
    auto data = std::make_unique<CSystemData>();
    for (auto _ : state) {
        data->ResetToDefaults();
        benchmark::DoNotOptimize(data->m_pumpSettings[2499].m_nRcvFlowRate);
    }
}
BENCHMARK(BM_ResetToDefaults)->Unit(benchmark::kMicrosecond);

// An operation builds its record, resets it and destroys it.
static void BM_BuildAndReset(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = std::make_unique<CSystemData>();
        data->ResetToDefaults();
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_BuildAndReset)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
