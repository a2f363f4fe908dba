#include "data/NuvolexDoc.h"

#include "data/DataFolder.h"
#include "platform/core/FileIo.h"
#include "data/FundamentalsFile.h"
#include "data/PasswordHash.h"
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

// The head of a file that tells a refused version: every accepted version
// text is far shorter.
constexpr size_t kHeadBytes = 4096;

// Whether the head of a file already shows a version its format refuses.
bool HeadRefused(CNUVOLEXDoc::FileFormat format, const std::vector<uint8_t>& head)
{
    try {
        CString version;
        switch (format) {
        case CNUVOLEXDoc::FileFormat::Protocol: {
            archive::Reader in(head);
            return !protocolfile::IsAcceptedVersion(CString(in.String()));
        }
        case CNUVOLEXDoc::FileFormat::Registration:
            return registrationfile::Check(head, version) == registrationfile::Outcome::VersionRefused;
        case CNUVOLEXDoc::FileFormat::Fundamentals:
            return fundamentalsfile::Check(head, version) == fundamentalsfile::Outcome::VersionRefused;
        case CNUVOLEXDoc::FileFormat::None:
            break;
        }
    } catch (const archive::ReadError&) {
    }
    return false;
}

// The bytes of a file to decode in `format`, into `bytes`. A file too large
// to be valid is refused before it is read; one whose head shows a refused
// version is not read past its head (which decodes to the same refusal).
// Throws CFileException.
void ReadFileBytes(const std::string& path, CNUVOLEXDoc::FileFormat format, std::vector<uint8_t>& bytes)
{
    int64_t size = 0;
    const std::vector<uint8_t> head = fileio::ReadHead(path, kHeadBytes, size);
    if (static_cast<int64_t>(head.size()) >= size || HeadRefused(format, head)) {
        bytes.assign(head.begin(), head.end());
        return;
    }
    fileio::ReadAllInto(path, bytes);
}

// The bytes of a file in the data folder, in this thread's read buffer;
// null when nothing is there. A file that is there but cannot be read (also
// a folder, a pipe, a device or a link that leads nowhere under its name)
// ends the program.
const std::vector<uint8_t>* ReadDataFolderFile(const std::string& path)
{
    if (!fileio::PathExists(path)) return nullptr;
    std::vector<uint8_t>& bytes = ThreadBuffers().read;
    try {
        ReadFileBytes(path, CNUVOLEXDoc::FormatOf(CString(path)), bytes);
    } catch (const CFileException&) {
        datafolder::FileErrorExit(path);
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

// Removes what saves of the data files killed mid-way left in the data
// folder; a save another process has in progress is left alone.
void RemoveStaleDataFolderCopies()
{
    fileio::RemoveStaleTemporaryFiles(PathOf(""),
                                      {datafolder::kRegistrationFile, datafolder::kRegistrationBackup,
                                       datafolder::kFundamentalsFile, datafolder::kProtocolFile,
                                       datafolder::kProtocolBackup},
                                      fileio::ProgramStartTime());
}

// A password kept the old way (plain text), which the next save hashes.
bool HoldsPlainPassword(const CUserRegistration& r)
{
    auto plain = [](const CString& p) { return !p.IsEmpty() && !password::IsHash(p.str()); };
    if (plain(r.m_strDirectorPassword)) return true;
    for (const CString& p : r.m_strOperatorPassword)
        if (plain(p)) return true;
    return false;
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
        datafolder::FileErrorExit(path);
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
        datafolder::FileErrorExit(path);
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
        datafolder::FileErrorExit(path);
    // A save that would write the bytes the file holds already writes nothing.
    if (FileHolds(path, out.Bytes())) return;
    RemoveStaleDataFolderCopies();
    try {
        fileio::WriteAllAtomic(path, out.Bytes());
    } catch (const CFileException&) {
        datafolder::FileErrorExit(path);
    }
    // A record read with a password kept the old way was just saved hashed:
    // its backup, copied from the old file, gets the same hashed bytes, so
    // no plain password stays on disk (nor comes back with a restore). A
    // backup that cannot be rewritten goes.
    const std::string backup = PathOf(datafolder::kRegistrationBackup);
    if (std::string(name) == datafolder::kRegistrationFile && HoldsPlainPassword(record.m_registration) &&
        fileio::PathExists(backup)) {
        try {
            fileio::WriteAllAtomic(backup, out.Bytes());
        } catch (const CFileException&) {
            fileio::DeleteFile(backup);
        }
    }
}

void CNUVOLEXDoc::RemoveStaleTemporaryFiles()
{
    RemoveStaleDataFolderCopies();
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
            ReadFileBytes(path.str(), FileFormat::Protocol, bytes);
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
            // A study reached through a link is saved where the link leads,
            // so the link the user keeps still points at it.
            const std::string target = fileio::LinkTarget(path.str());
            fileio::RemoveStaleTemporaryFilesOf(target);
            fileio::WriteAllAtomic(target, out.Bytes());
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
        ReadFileBytes(PathOf(datafolder::kRegistrationFile), FileFormat::Registration, bytes);
        return registrationfile::Check(bytes, version) == registrationfile::Outcome::Read;
    } catch (const CFileException&) {
        return false;
    }
}

void CNUVOLEXDoc::BackupRegistrationFile()
{
    RemoveStaleDataFolderCopies();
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
    if (!fileio::FileExists(backup)) return;
    RemoveStaleDataFolderCopies();
    fileio::CopyFile(backup, PathOf(datafolder::kRegistrationFile), false);
}

void CNUVOLEXDoc::BackupProtocolFile()
{
    RemoveStaleDataFolderCopies();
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
