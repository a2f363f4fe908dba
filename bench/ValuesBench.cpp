// Cost of the value routines the screens call most: a pick-list lookup reads
// the User Registration File on every call (a pick list of 50 entries is
// filled with 50 calls), and dates and numbers are parsed on every field check.
#include <benchmark/benchmark.h>

#include "tests/support/DataFileFixtures.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

static void BM_PickListLookup(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    folder.Put("micropump.sys", testsupport::SysFixture("File Version 0.35A").fillPattern().bytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(CSystemData::SectionNameAt(1));
}
BENCHMARK(BM_PickListLookup)->Unit(benchmark::kMicrosecond);

static void BM_ParseDateTime(benchmark::State& state)
{
    CString text("26/05/10 12:34");
    for (auto _ : state)
        benchmark::DoNotOptimize(CSystemData::ParseDateTime(text));
}
BENCHMARK(BM_ParseDateTime);

static void BM_ParseDose(benchmark::State& state)
{
    CString text("1234.56(ug/kg/day)");
    for (auto _ : state)
        benchmark::DoNotOptimize(CSystemData::ParseDose(text, 2));
}
BENCHMARK(BM_ParseDose);
