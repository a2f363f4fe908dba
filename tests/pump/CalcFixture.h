// A data folder of its own with the factory data files, a data set reset
// to its defaults in memory, and a fixed clock: the ground of the
// calculation tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Clock.h"
#include "data/NuvolexDoc.h"
#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

namespace calctest {

// A temporary data folder holding the data files an installation delivers.
class FactoryDataFolder : public testsupport::TempDataFolder {
public:
    FactoryDataFolder() { factoryfiles::InstallIntoDataFolder(); }
};

// A data set reset to its defaults, on the heap.
inline std::unique_ptr<CSystemData> NewDataSet()
{
    auto data = std::make_unique<CSystemData>();
    data->ResetToDefaults();
    return data;
}

class CalcFixture : public ::testing::Test {
protected:
    CalcFixture() { clock_seam::SetNowForTest(kNow); }
    ~CalcFixture() override { clock_seam::SetNowForTest(std::nullopt); }

    // 2010-05-10 12:00:00 UTC (the tests run with TZ=UTC0).
    static constexpr int64_t kNow = 1273492800;

    // The current animal: group 2, animal 3.
    static constexpr int kGroup = 2;
    static constexpr int kAnimal = 3;
    static constexpr int kIndex = kGroup * 50 + kAnimal;

    void SetUp() override
    {
        data->m_header.m_nCurrentGroup = kGroup;
        data->m_groups[kGroup].m_nCurrentAnimal = kAnimal;
    }

    CPumpSettingRecord& Current() { return data->m_pumpSettings[kIndex]; }
    CAnimalRecord& CurrentAnimal() { return data->m_animals[kIndex]; }
    CGroupRecord& CurrentGroup() { return data->m_groups[kGroup]; }
    CFundamentalParams& Fundamentals() { return data->m_fundamentals; }

    // Writes the data set as the working protocol, and its fundamentals as
    // the Fundamental Parameters File, so the loading operations see it.
    void SaveToFiles()
    {
        CNUVOLEXDoc doc;
        doc.SaveProtocolFile(*data);
        ASSERT_TRUE(doc.SaveRecordToFile(datafolder::DataFilePath("micropump.fdf").c_str(), *data));
    }

    // The working protocol as stored now.
    std::unique_ptr<CSystemData> LoadFromFiles()
    {
        auto stored = NewDataSet();
        CNUVOLEXDoc doc;
        doc.LoadSystemFiles(*stored);
        doc.LoadProtocolFile(*stored);
        return stored;
    }

    FactoryDataFolder folder;
    std::unique_ptr<CSystemData> data = NewDataSet();
};

// A variable-flow record whose first steps carry `codes`, each step in use
// with duration 10 and rate 100; later steps empty and not in use.
inline void SetSteps(CPumpSettingRecord& r, const std::vector<int>& codes)
{
    r.m_nVariableFlow = 1;
    int i = 0;
    for (int code : codes) {
        r.m_nStepActive[i] = 1;
        r.m_nStepDuration[i] = 10;
        r.m_nStepFlowRate[i] = 100;
        r.m_nStepRepeatCode[i] = code;
        ++i;
    }
    for (; i < 10; ++i) {
        r.m_nStepActive[i] = 0;
        r.m_nStepDuration[i] = 0;
        r.m_nStepRepeatCode[i] = 0;
    }
}

} // namespace calctest
