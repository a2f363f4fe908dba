#include "LinkData.h"

#include <memory>

#include "NuvolexDoc.h"
#include "SystemData.h"

namespace linkdata {

int StoredComPort()
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    CNUVOLEXDoc doc;
    doc.LoadSystemFiles(*record);
    return record->m_nComPort;
}

uint32_t WorkingReadAddress()
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    CNUVOLEXDoc doc;
    doc.LoadSystemFiles(*record);
    doc.LoadProtocolFile(*record);
    return static_cast<uint32_t>(record->m_working.m_nReadAddress);
}

} // namespace linkdata
