// The reset's check of the data files' versions.
#include "FundamentalsFile.h"
#include "NuvolexDoc.h"
#include "RegistrationFile.h"
#include "SystemData.h"

int CSystemData::CheckFileVersions()
{
    // The versions a load of the system files into a second, unreset record
    // would leave in it ("" for a missing file), read without building one.
    const CNUVOLEXDoc::SystemFileVersions onDisk = CNUVOLEXDoc().ReadSystemFileVersions();
    if (onDisk.registration != registrationfile::kCurrentVersion) {
        m_registration.m_strFileVersion = onDisk.registration;
        return 0;
    }
    if (!fundamentalsfile::IsAcceptedVersion(onDisk.fundamentals)) {
        m_fundamentals.m_strFileVersion = onDisk.fundamentals;
        return 0;
    }
    return 1;
}
