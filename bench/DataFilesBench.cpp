// Loads and saves of the data files, as every user operation runs them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "NuvolexDoc.h"
#include "SystemData.h"
#include "TestEnvironment.h"

namespace {

// A registration with every study of the registry in use.
std::unique_ptr<CSystemData> FullRegistration()
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CUserRegistration& r = d->m_registration;
    r.m_strFileVersion = "File Version 0.35A";
    r.m_nStudyCount = CUserRegistration::kMaxStudies;
    for (int i = 0; i < CUserRegistration::kMaxStudies; ++i) {
        r.m_strStudyFile[i] = CString::Formatted("/home/lab/studies/toxicology/study-%03d.nvf", i);
        r.m_strStudyName[i] = CString::Formatted("Study %d", i);
        r.m_strStudyNumber[i] = CString::Formatted("TX-%05d", i);
        r.m_strStudyCompound[i] = "Compound";
        for (int g = 0; g < CUserRegistration::kStudyGroups; ++g)
            r.m_strStudyGroupId[i][g] = CString::Formatted("G%02d", g);
    }
    return d;
}

void BM_LoadRegistrationFile(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    CNUVOLEXDoc doc;
    doc.SaveRegistrationFile(*FullRegistration());
    auto d = std::make_unique<CSystemData>();
    for (auto _ : state) {
        doc.LoadSystemFiles(*d);
        benchmark::DoNotOptimize(d->m_registration.m_nStudyCount);
    }
}
BENCHMARK(BM_LoadRegistrationFile)->Unit(benchmark::kMicrosecond);

void BM_SaveRegistrationFile(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    CNUVOLEXDoc doc;
    auto d = FullRegistration();
    for (auto _ : state)
        doc.SaveRegistrationFile(*d);
}
BENCHMARK(BM_SaveRegistrationFile)->Unit(benchmark::kMicrosecond);

} // namespace
