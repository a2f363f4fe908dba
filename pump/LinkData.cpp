#include "pump/LinkData.h"

#include "data/NuvolexDoc.h"
#include "data/SystemData.h"

namespace linkdata {

namespace {

std::unique_ptr<CSystemData> LoadSystemData()
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    CNUVOLEXDoc doc;
    doc.LoadSystemFiles(*record);
    return record;
}

} // namespace

int StoredComPort()
{
    return LoadSystemData()->m_nComPort;
}

std::unique_ptr<CSystemData> LoadWorkingData()
{
    auto record = LoadSystemData();
    CNUVOLEXDoc doc;
    doc.LoadProtocolFile(*record);
    return record;
}

uint32_t WorkingReadAddress()
{
    return static_cast<uint32_t>(LoadWorkingData()->m_working.m_nReadAddress);
}

} // namespace linkdata
