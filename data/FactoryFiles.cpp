/*
 * Builds the factory registration and fundamentals files from one reset record, then writes them
 * either into the data folder, only where they are absent, or into a given folder, where they
 * replace older copies. Build encodes both files through one document's SerializeRecord.
 * InstallIntoDataFolder checks first which files are missing, so it builds nothing when both are
 * present.
 */
#include "data/FactoryFiles.h"

#include <memory>

#include "data/DataFolder.h"
#include "platform/core/FileIo.h"
#include "data/NuvolexDoc.h"
#include "data/RegistrationFile.h"
#include "data/SystemData.h"

namespace factoryfiles {

namespace {

const char kFundamentalsVersion[] = "File Version 0.35";

std::vector<uint8_t> Encode(CNUVOLEXDoc& doc, const char* name, const CSystemData& record)
{
    archive::Writer out;
    doc.SerializeRecord(CString(name), out, record);
    return std::move(out.Bytes());
}

void WriteDataFile(const char* name, const std::vector<uint8_t>& bytes)
{
    if (!datafolder::EnsureDataFolderExists()) datafolder::FileErrorExit();
    try {
        fileio::WriteAllAtomic(datafolder::DataFilePath(name), bytes);
    } catch (const CFileException&) {
        datafolder::FileErrorExit();
    }
}

} // namespace

Contents Build()
{
    auto record = std::make_unique<CSystemData>();
    // The reset comes first because it reads the on-disk versions into the record. The two
    // assignments after it overwrite those, so a missing or outdated file's version never reaches
    // the output.
    record->ResetToDefaults();
    record->m_registration.m_strFileVersion = registrationfile::kCurrentVersion;
    record->m_fundamentals.m_strFileVersion = kFundamentalsVersion;
    CNUVOLEXDoc doc;
    return {Encode(doc, datafolder::kRegistrationFile, *record), Encode(doc, datafolder::kFundamentalsFile, *record)};
}

Installed InstallIntoDataFolder()
{
    Installed installed;
    installed.fundamentals = !fileio::FileExists(datafolder::DataFilePath(datafolder::kFundamentalsFile));
    // The registration file also counts as present when only its backup exists, so registrations
    // that start-up restores from that backup are not overwritten.
    installed.registration = !fileio::FileExists(datafolder::DataFilePath(datafolder::kRegistrationFile)) &&
                             !fileio::FileExists(datafolder::DataFilePath(datafolder::kRegistrationBackup));
    if (!installed.fundamentals && !installed.registration) return installed;
    Contents files = Build();
    if (installed.fundamentals) WriteDataFile(datafolder::kFundamentalsFile, files.fundamentals);
    if (installed.registration) WriteDataFile(datafolder::kRegistrationFile, files.registration);
    return installed;
}

void WriteInto(const std::string& folder)
{
    Contents files = Build();
    fileio::WriteAllAtomic(folder + "/" + datafolder::kRegistrationFile, files.registration);
    fileio::WriteAllAtomic(folder + "/" + datafolder::kFundamentalsFile, files.fundamentals);
}

} // namespace factoryfiles
