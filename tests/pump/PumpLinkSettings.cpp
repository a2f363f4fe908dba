/*
 * Builds a default data set with a chosen port index and saves its registration, protocol and
 * parameter files, so the link under test reads its port and read address from disk.
 */
#include "tests/pump/PumpLinkSettings.h"

#include "data/DataFolder.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"

std::unique_ptr<CSystemData> NewLinkDataSet(int comPort)
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    record->m_registration.m_strFileVersion = "File Version 0.35A";
    record->m_nComPort = comPort;
    return record;
}

void SaveLinkDataSet(const CSystemData& record)
{
    CNUVOLEXDoc doc;
    doc.SaveRegistrationFile(record);
    doc.SaveProtocolFile(record);
    // On a failed save, ASSERT_TRUE returns from this void helper and marks the test as failed.
    ASSERT_TRUE(doc.SaveRecordToFile(datafolder::DataFilePath("micropump.fdf").c_str(), record));
}

void StoreLinkSettings(int comPort, uint32_t readAddress)
{
    auto record = NewLinkDataSet(comPort);
    record->m_working.m_nReadAddress = static_cast<int32_t>(readAddress);
    SaveLinkDataSet(*record);
}
