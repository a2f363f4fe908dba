#include <memory>

#include "NuvolexDoc.h"
#include "PumpLinkFixture.h"
#include "SystemData.h"

void StoreLinkSettings(int comPort, uint32_t readAddress)
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    record->m_registration.m_strFileVersion = "File Version 0.35A";
    record->m_nComPort = comPort;
    record->m_working.m_nReadAddress = static_cast<int32_t>(readAddress);
    CNUVOLEXDoc doc;
    doc.SaveRegistrationFile(*record);
    doc.SaveProtocolFile(*record);
}
