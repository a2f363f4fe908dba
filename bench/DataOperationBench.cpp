// The data operation every handler runs (a record reset, both system files
// and the working protocol read, the protocol saved), against its anchor in
// the same run: the raw reads of the three files and one atomic write of the
// protocol's bytes. Run it in order and with
// --benchmark_enable_random_interleaving=true: the operation should cost the
// same in both, at most twice the anchor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "platform/core/FileIo.h"
#include "pump/InfusionCalc.h"
#include "pump/LinkData.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A full study: 50 groups of 50 animals, each with an ID, a refill log and a
// ten-step protocol; the current animal is the last one.
void WriteFullStudy()
{
    factoryfiles::InstallIntoDataFolder();
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Full study";
    h.m_nGroupCount = CSystemData::kGroups;
    h.m_nAnimalsPerGroup = CSystemData::kAnimalsPerGroup;
    h.m_nTotalAnimals = CSystemData::kAnimals;
    h.m_nCurrentGroup = CSystemData::kGroups - 1;
    for (int g = 0; g < CSystemData::kGroups; ++g) {
        d->m_groups[g].m_strGroupId = CString::Formatted("Group %02d", g);
        d->m_groups[g].m_nFlowRateMode = 1;
        d->m_groups[g].m_nCurrentAnimal = CSystemData::kAnimalsPerGroup - 1;
    }
    for (int k = 0; k < CSystemData::kAnimals; ++k) {
        CAnimalRecord& a = d->m_animals[k];
        a.m_strAnimalId = CString::Formatted("RAT-%04d", k);
        a.m_nRefillCount = CAnimalRecord::kRefillLogSize;
        for (int i = 0; i < CAnimalRecord::kRefillLogSize; ++i)
            a.m_strRefillLogRemark[i] = "refilled";
        CPumpSettingRecord& p = d->m_pumpSettings[k];
        p.m_nVariableFlow = 1;
        for (int i = 0; i < CPumpSettingRecord::kSteps; ++i) {
            p.m_nStepActive[i] = 1;
            p.m_nStepFlowRate[i] = 10 + 20 * i;
            p.m_nStepDuration[i] = 240 + 10 * i;
        }
        p.m_strStartText = "26/01/05 09:00";
    }
    CNUVOLEXDoc().SaveProtocolFile(*d);
}

// The whole file into a buffer that is kept (read(2) straight into it); its length.
size_t RawRead(const std::string& path, std::vector<uint8_t>& buffer)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t done = 0;
    for (;;) {
        if (done == buffer.size()) buffer.resize(buffer.size() + (1 << 20));
        ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return done;
}

// The anchor: what the operation cannot do without.
void BM_AnchorRawReadsAndAtomicWrite(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    WriteFullStudy();
    const std::string sys = datafolder::DataFilePath(datafolder::kRegistrationFile);
    const std::string fdf = datafolder::DataFilePath(datafolder::kFundamentalsFile);
    const std::string nvf = datafolder::DataFilePath(datafolder::kProtocolFile);
    std::vector<uint8_t> a, b, c;
    for (auto _ : state) {
        RawRead(sys, a);
        RawRead(fdf, b);
        const size_t size = RawRead(nvf, c);
        fileio::WriteAllAtomic(nvf, c.data(), size);
    }
}
BENCHMARK(BM_AnchorRawReadsAndAtomicWrite)->Unit(benchmark::kMillisecond);

// Leaves the allocator as a long session leaves it: many large blocks
// allocated, touched and freed.
void BM_LargeAllocations(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 9; ++i) { // 36 MB
            blocks.emplace_back(new char[4 << 20]);
            std::memset(blocks.back().get(), i, 4 << 20);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
}
BENCHMARK(BM_LargeAllocations)->Unit(benchmark::kMillisecond);

// One handler's data operation: a record as the handlers take it, both
// system files and the protocol read, one field changed, the protocol saved
// (so the save writes).
void BM_DataOperation(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    WriteFullStudy();
    int32_t n = 0;
    for (auto _ : state) {
        auto data = linkdata::LoadWorkingData();
        data->m_header.m_nGroupTopRow = (++n) % 2;
        CNUVOLEXDoc().SaveProtocolFile(*data);
    }
}
BENCHMARK(BM_DataOperation)->Unit(benchmark::kMillisecond);

// The same with nothing changed: the save finds the file's bytes.
void BM_DataOperationUnchanged(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    WriteFullStudy();
    for (auto _ : state) {
        auto data = linkdata::LoadWorkingData();
        CNUVOLEXDoc().SaveProtocolFile(*data);
    }
}
BENCHMARK(BM_DataOperationUnchanged)->Unit(benchmark::kMillisecond);

// RecalcWorkingSteps on a protocol whose current animal's steps it must cut,
// so that its save writes every time (the file is put back untimed).
void BM_RecalcWorkingStepsWrites(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    WriteFullStudy();
    auto fast = linkdata::LoadWorkingData();
    const int last = CSystemData::kAnimals - 1;
    for (int i = 0; i < CPumpSettingRecord::kSteps; ++i)
        fast->m_pumpSettings[last].m_nStepFlowRate[i] = 2000000;
    CNUVOLEXDoc().SaveProtocolFile(*fast);
    const std::string nvf = datafolder::DataFilePath(datafolder::kProtocolFile);
    const std::vector<uint8_t> before = fileio::ReadAll(nvf);
    CInfusionCalc calc;
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::WriteFile(nvf, before);
        state.ResumeTiming();
        calc.RecalcWorkingSteps();
    }
}
BENCHMARK(BM_RecalcWorkingStepsWrites)->Unit(benchmark::kMillisecond);

} // namespace
