#include "data/NuvolexDoc.h"

#include "data/DataFolder.h"
#include "platform/core/FileIo.h"
#include "data/FundamentalsFile.h"
#include "platform/core/Messages.h"
#include "data/ProtocolFile.h"
#include "data/RegistrationFile.h"
#include "data/ScratchRecord.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

std::string PathOf(const char* name)
{
    return datafolder::DataFilePath(name);
}

// The buffers of this thread's reads and saves, kept from one operation to
// the next so that a file-sized buffer is not allocated afresh each time.
// A read or a save uses them only while it runs.
struct Buffers {
    std::vector<uint8_t> read;
    archive::Writer write;
};

Buffers& ThreadBuffers()
{
    thread_local Buffers buffers;
    return buffers;
}

archive::Writer& EmptyWriter()
{
    archive::Writer& out = ThreadBuffers().write;
    out.Bytes().clear();
    return out;
}

// The bytes of a file in the data folder, in this thread's read buffer;
// null when it is missing. A file that is there but cannot be read ends the
// program.
const std::vector<uint8_t>* ReadDataFolderFile(const std::string& path)
{
    if (!fileio::FileExists(path)) return nullptr;
    std::vector<uint8_t>& bytes = ThreadBuffers().read;
    try {
        fileio::ReadAllInto(path, bytes);
    } catch (const CFileException&) {
        datafolder::FileErrorExit();
    }
    return &bytes;
}

// Whether the file holds exactly these bytes already (then a save would
// change nothing). A file that cannot be read is taken as different.
bool FileHolds(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (fileio::FileLength(path) != static_cast<int64_t>(bytes.size())) return false;
    std::vector<uint8_t>& current = ThreadBuffers().read;
    try {
        fileio::ReadAllInto(path, current);
    } catch (const CFileException&) {
        return false;
    }
    return current == bytes;
}

void ShowVersionRefused(CNUVOLEXDoc::FileFormat format)
{
    switch (format) {
    case CNUVOLEXDoc::FileFormat::Protocol:
        AfxMessageBox(msg::kProtocolVersionOld);
        break;
    case CNUVOLEXDoc::FileFormat::Registration:
        AfxMessageBox(msg::kRegistrationVersionOld);
        break;
    case CNUVOLEXDoc::FileFormat::Fundamentals:
        AfxMessageBox(msg::kFundamentalsVersionOld);
        break;
    case CNUVOLEXDoc::FileFormat::None:
        break;
    }
}

} // namespace

CNUVOLEXDoc::FileFormat CNUVOLEXDoc::FormatOf(const CString& path)
{
    CString ending = path.Right(4);
    if (ending == ".nvf") return FileFormat::Protocol;
    if (ending == ".sys") return FileFormat::Registration;
    if (ending == ".fdf") return FileFormat::Fundamentals;
    return FileFormat::None;
}

bool CNUVOLEXDoc::SerializeRecord(const CString& path, archive::Writer& out, const CSystemData& record)
{
    switch (FormatOf(path)) {
    case FileFormat::Protocol:
        protocolfile::Write(record, out);
        return true;
    case FileFormat::Registration:
        if (record.m_registration.m_strFileVersion != registrationfile::kCurrentVersion) return false;
        registrationfile::Write(record, out);
        return true;
    case FileFormat::Fundamentals:
        fundamentalsfile::Write(record, out);
        return true;
    case FileFormat::None:
        break;
    }
    return false;
}

bool CNUVOLEXDoc::SerializeRecord(const CString& path, const std::vector<uint8_t>& bytes, CSystemData& record)
{
    FileFormat format = FormatOf(path);
    bool read = false;
    switch (format) {
    case FileFormat::Protocol:
        read = protocolfile::Read(bytes, record) == protocolfile::Outcome::Read;
        break;
    case FileFormat::Registration:
        read = registrationfile::Read(bytes, record) == registrationfile::Outcome::Read;
        break;
    case FileFormat::Fundamentals:
        read = fundamentalsfile::Read(bytes, record) == fundamentalsfile::Outcome::Read;
        break;
    case FileFormat::None:
        return false;
    }
    if (!read) ShowVersionRefused(format);
    return read;
}

void CNUVOLEXDoc::LoadDataFile(const char* name, CSystemData& record)
{
    std::string path = PathOf(name);
    const std::vector<uint8_t>* bytes = ReadDataFolderFile(path);
    if (!bytes) return;
    try {
        SerializeRecord(CString(path), *bytes, record);
    } catch (const archive::ReadError&) {
        datafolder::FileErrorExit();
    }
}

void CNUVOLEXDoc::CheckDataFile(const char* name, CString& version)
{
    std::string path = PathOf(name);
    const std::vector<uint8_t>* bytes = ReadDataFolderFile(path);
    if (!bytes) return;
    try {
        FileFormat format = FormatOf(CString(path));
        bool read = format == FileFormat::Registration
                        ? registrationfile::Check(*bytes, version) == registrationfile::Outcome::Read
                        : fundamentalsfile::Check(*bytes, version) == fundamentalsfile::Outcome::Read;
        if (!read) ShowVersionRefused(format);
    } catch (const archive::ReadError&) {
        datafolder::FileErrorExit();
    }
}

CNUVOLEXDoc::SystemFileVersions CNUVOLEXDoc::ReadSystemFileVersions()
{
    SystemFileVersions versions;
    CheckDataFile(datafolder::kRegistrationFile, versions.registration);
    CheckDataFile(datafolder::kFundamentalsFile, versions.fundamentals);
    return versions;
}

void CNUVOLEXDoc::SaveDataFile(const char* name, const CSystemData& record)
{
    std::string path = PathOf(name);
    archive::Writer& out = EmptyWriter();
    if (!datafolder::EnsureDataFolderExists() || !SerializeRecord(CString(path), out, record))
        datafolder::FileErrorExit();
    // A save that would write the bytes the file holds already writes nothing.
    if (FileHolds(path, out.Bytes())) return;
    try {
        fileio::WriteAllAtomic(path, out.Bytes());
    } catch (const CFileException&) {
        datafolder::FileErrorExit();
    }
}

void CNUVOLEXDoc::LoadSystemFiles(CSystemData& record)
{
    LoadDataFile(datafolder::kRegistrationFile, record);
    LoadDataFile(datafolder::kFundamentalsFile, record);
}

void CNUVOLEXDoc::LoadProtocolFile(CSystemData& record)
{
    LoadDataFile(datafolder::kProtocolFile, record);
}

bool CNUVOLEXDoc::LoadRecordFromFile(const CString& path, CSystemData& record)
{
    if (path.IsEmpty()) return false;
    datafolder::LocateDataFolder(); // an unusable data folder ends the program, as for every file access
    // Only parameter files: a registration or fundamentals file opened here
    // would replace the registered users or the pump constants.
    if (FormatOf(path) == FileFormat::Protocol) {
        try {
            std::vector<uint8_t>& bytes = ThreadBuffers().read;
            fileio::ReadAllInto(path.str(), bytes);
            return SerializeRecord(path, bytes, record);
        } catch (const CFileException&) {
        }
    }
    AfxMessageBox(msg::kFileCannotBeOpened);
    return false;
}

void CNUVOLEXDoc::SaveRegistrationFile(const CSystemData& record)
{
    SaveDataFile(datafolder::kRegistrationFile, record);
}

void CNUVOLEXDoc::SaveProtocolFile(const CSystemData& record)
{
    SaveDataFile(datafolder::kProtocolFile, record);
}

bool CNUVOLEXDoc::SaveRecordToFile(const CString& path, const CSystemData& record)
{
    if (path.IsEmpty()) return false;
    datafolder::LocateDataFolder(); // an unusable data folder ends the program, as for every file access
    archive::Writer& out = EmptyWriter();
    if (SerializeRecord(path, out, record)) {
        try {
            fileio::WriteAllAtomic(path.str(), out.Bytes());
            return true;
        } catch (const CFileException&) {
        }
    }
    AfxMessageBox(msg::kFileCannotBeOpened);
    return false;
}

int64_t CNUVOLEXDoc::GetRegistrationFileLength()
{
    int64_t length = fileio::FileLength(PathOf(datafolder::kRegistrationFile));
    return length < 0 ? 0 : length;
}

bool CNUVOLEXDoc::RegistrationFileReadsCleanly()
{
    try {
        CString version;
        std::vector<uint8_t>& bytes = ThreadBuffers().read;
        fileio::ReadAllInto(PathOf(datafolder::kRegistrationFile), bytes);
        return registrationfile::Check(bytes, version) == registrationfile::Outcome::Read;
    } catch (const CFileException&) {
        return false;
    }
}

void CNUVOLEXDoc::BackupRegistrationFile()
{
    fileio::CopyFile(PathOf(datafolder::kRegistrationFile), PathOf(datafolder::kRegistrationBackup), false);
}

void CNUVOLEXDoc::RemoveRegistrationBackup()
{
    fileio::DeleteFile(PathOf(datafolder::kRegistrationBackup));
}

void CNUVOLEXDoc::RestoreRegistrationFile()
{
    std::string live = PathOf(datafolder::kRegistrationFile);
    if (fileio::FileExists(live)) fileio::ReplaceFile(PathOf(datafolder::kRegistrationBackup), live);
}

void CNUVOLEXDoc::RestoreRegistrationFileCopy()
{
    std::string backup = PathOf(datafolder::kRegistrationBackup);
    if (fileio::FileExists(backup)) fileio::CopyFile(backup, PathOf(datafolder::kRegistrationFile), false);
}

void CNUVOLEXDoc::BackupProtocolFile()
{
    fileio::CopyFile(PathOf(datafolder::kProtocolFile), PathOf(datafolder::kProtocolBackup), false);
}

void CNUVOLEXDoc::RemoveProtocolBackup()
{
    fileio::DeleteFile(PathOf(datafolder::kProtocolBackup));
}

void CNUVOLEXDoc::RestoreProtocolFile()
{
    std::string live = PathOf(datafolder::kProtocolFile);
    if (fileio::FileExists(live)) fileio::ReplaceFile(PathOf(datafolder::kProtocolBackup), live);
}

void CNUVOLEXDoc::SetTitle(const CString&)
{
    SystemRecord data = scratchrecord::Take();
    LoadSystemFiles(*data);
    const CString& current = data->m_registration.m_strCurrentFile;
    CDocument::SetTitle(current.IsEmpty() ? CString("untitle") : current);
}
