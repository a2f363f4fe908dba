// Loads and saves of the data files, as every user operation runs them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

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

// A data folder with the factory system files and the working protocol of a
// full study: 50 groups of 50 animals, each with an ID, a refill log and a
// protocol of ten steps.
void PutFullStudy(CNUVOLEXDoc& doc)
{
    factoryfiles::InstallIntoDataFolder();
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    d->m_header.m_strStudyName = "Full study";
    d->m_header.m_nGroupCount = CSystemData::kGroups;
    d->m_header.m_nAnimalsPerGroup = CSystemData::kAnimalsPerGroup;
    d->m_header.m_nTotalAnimals = CSystemData::kAnimals;
    for (int g = 0; g < CSystemData::kGroups; ++g)
        d->m_groups[g].m_strGroupId = CString::Formatted("Group %02d", g);
    for (int k = 0; k < CSystemData::kAnimals; ++k) {
        CAnimalRecord& a = d->m_animals[k];
        a.m_strAnimalId = CString::Formatted("RAT-%04d", k);
        a.m_nRefillCount = CAnimalRecord::kRefillLogSize;
        for (int i = 0; i < CAnimalRecord::kRefillLogSize; ++i)
            a.m_strRefillLogRemark[i] = "refilled";
        CPumpSettingRecord& p = d->m_pumpSettings[k];
        p.m_nVariableFlow = 1;
        for (int i = 0; i < CPumpSettingRecord::kSteps; ++i)
            p.m_nStepFlowRate[i] = 10 * (i + 1);
        p.m_strStartText = "26/01/05 09:00";
    }
    doc.SaveProtocolFile(*d);
}

void BM_LoadProtocolFile(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    CNUVOLEXDoc doc;
    PutFullStudy(doc);
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    for (auto _ : state)
        doc.LoadProtocolFile(*d);
}
BENCHMARK(BM_LoadProtocolFile)->Unit(benchmark::kMicrosecond);

void BM_SaveProtocolFile(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    CNUVOLEXDoc doc;
    PutFullStudy(doc);
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    doc.LoadProtocolFile(*d);
    for (auto _ : state)
        doc.SaveProtocolFile(*d);
}
BENCHMARK(BM_SaveProtocolFile)->Unit(benchmark::kMicrosecond);

// One user operation on the open protocol: build and reset a record, load
// the system files and the working protocol, save the protocol.
void BM_FullOperation(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    CNUVOLEXDoc doc;
    PutFullStudy(doc);
    for (auto _ : state) {
        auto d = std::make_unique<CSystemData>();
        d->ResetToDefaults();
        CNUVOLEXDoc operation;
        operation.LoadSystemFiles(*d);
        operation.LoadProtocolFile(*d);
        operation.SaveProtocolFile(*d);
    }
}
BENCHMARK(BM_FullOperation)->Unit(benchmark::kMillisecond);

// What every Tab or Enter press on a protocol page costs before the focus
// moves: a fresh record, reset, with the system files and the working
// protocol loaded (nothing saved).
void BM_FocusKeyLoad(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    CNUVOLEXDoc doc;
    PutFullStudy(doc);
    for (auto _ : state) {
        auto d = std::make_unique<CSystemData>();
        d->ResetToDefaults();
        CNUVOLEXDoc press;
        press.LoadSystemFiles(*d);
        press.LoadProtocolFile(*d);
        benchmark::DoNotOptimize(d->m_header.m_nGroupCount);
    }
}
BENCHMARK(BM_FocusKeyLoad)->Unit(benchmark::kMillisecond);

} // namespace
