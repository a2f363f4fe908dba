// The reset's check of the data files' versions.
#include "SystemData.h"

namespace {

const char kRegistrationVersion[] = "File Version 0.35A";
const char kFundamentalsVersion[] = "File Version 0.35";
constexpr int kFundamentalsVersionLength = 17;

struct DataFileVersions {
    CString registration; // "" when the User Registration File is absent
    CString fundamentals; // "" when the Fundamental Parameters File is absent
};

// The version texts of micropump.sys and micropump.fdf in the data folder.
// No data-file reader exists in this library yet, so no file is read and
// both files count as absent; the document class's system-file load takes
// this place once it exists.
DataFileVersions ReadDataFileVersions()
{
    return {};
}

} // namespace

int CSystemData::CheckFileVersions()
{
    const DataFileVersions onDisk = ReadDataFileVersions();
    if (onDisk.registration != kRegistrationVersion) {
        m_registration.m_strFileVersion = onDisk.registration;
        return 0;
    }
    if (onDisk.fundamentals.Left(kFundamentalsVersionLength) != kFundamentalsVersion) {
        m_fundamentals.m_strFileVersion = onDisk.fundamentals;
        return 0;
    }
    return 1;
}
