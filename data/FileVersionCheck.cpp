// The reset's check of the data files' versions.
#include "data/FundamentalsFile.h"
#include "data/NuvolexDoc.h"
#include "data/RegistrationFile.h"
#include "data/SystemData.h"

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
