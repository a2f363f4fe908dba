// CNUVOLEXDoc: the document class of the main program. It holds no data:
// it reads and writes a caller's CSystemData as the three data files, and it
// keeps the backups of the User Registration File and the working protocol.
//
// Every save encodes the whole file in memory and writes it crash-safely
// (temporary file, flush, rename), so a failed save leaves the old file
// whole; a save to the data folder whose bytes the file holds already writes
// nothing. Every read checks the whole file before it changes the record.
// The read and write buffers belong to the thread and are reused.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Archive.h"
#include "platform/core/CString.h"
#include "platform/core/Document.h"

class CSystemData;

class CNUVOLEXDoc : public CDocument {
public:
    // The format a file name selects by its exact, case-sensitive ending.
    enum class FileFormat { None, Protocol, Registration, Fundamentals };
    static FileFormat FormatOf(const CString& path);

    // micropump.sys, then micropump.fdf. A missing file is skipped (the
    // record keeps its values); a file that cannot be read whole shows
    // "A File cannot be opened." and ends the program: also a folder, pipe,
    // device or a link leading nowhere under the file's name, and a file
    // larger than any data file can be (refused before it is read).
    void LoadSystemFiles(CSystemData& record);
    // protocol.nvf, with the same rules.
    void LoadProtocolFile(CSystemData& record);
    // A parameter file named by the user; only names ending in ".nvf" are
    // loaded. Returns true when the protocol blocks were read. On a refused
    // version only the header's version text is taken (the version message
    // is shown); on any other failure "A File cannot be opened." is shown and
    // the record is unchanged. An empty path does nothing (false).
    bool LoadRecordFromFile(const CString& path, CSystemData& record);

    // Data-folder saves: a failure shows "A File cannot be opened." and ends
    // the program. micropump.sys is written only from a record whose
    // registration version is the current one (one read from an accepted
    // file or reset over one), so a file this program cannot read is never
    // replaced by defaults.
    // Each save first removes what saves killed mid-way left in the data
    // folder. A registration record holding a password the old way (plain
    // text) is saved hashed, and an existing micropump.$ys is rewritten from
    // the same bytes, so no plain password stays behind.
    void SaveRegistrationFile(const CSystemData& record);
    void SaveProtocolFile(const CSystemData& record);
    // A save to a path named by the user, in the format its ending selects.
    // Returns false after "A File cannot be opened." when nothing was saved
    // (unknown ending, or the file cannot be written); the old file is then
    // unchanged. An empty path does nothing (false). A path that is a link
    // is saved where the link leads.
    bool SaveRecordToFile(const CString& path, const CSystemData& record);

    // The version texts that loading the system files into a record that was
    // not reset would leave in it: "" for a missing file, the current version
    // for an accepted older registration file, a refused version's own text.
    // Shows the same messages and ends the program on the same errors as
    // LoadSystemFiles, without building a record.
    struct SystemFileVersions {
        CString registration;
        CString fundamentals;
    };
    SystemFileVersions ReadSystemFileVersions();

    // Length of micropump.sys in bytes; 0 when missing or unreadable.
    int64_t GetRegistrationFileLength();
    // Whether micropump.sys is whole and of an accepted version. A missing,
    // damaged or refused file shows nothing and does not end the program (an
    // unusable data folder ends it, as it does for every file access).
    bool RegistrationFileReadsCleanly();

    // Backups. Errors are ignored. A restore never removes the live file
    // unless a backup replaces it.
    void BackupRegistrationFile();   // micropump.sys -> micropump.$ys
    void RemoveRegistrationBackup(); // delete micropump.$ys
    // Renames micropump.$ys over micropump.sys when both exist.
    void RestoreRegistrationFile();
    // Copies micropump.$ys over micropump.sys whenever the backup exists,
    // also when micropump.sys is missing.
    void RestoreRegistrationFileCopy();
    void BackupProtocolFile();   // protocol.nvf -> protocol.$pf
    void RemoveProtocolBackup(); // delete protocol.$pf
    // Renames protocol.$pf over protocol.nvf when both exist.
    void RestoreProtocolFile();

    // Removes the temporary files that saves killed mid-way left in the data
    // folder, only those older than this program (start-up calls it once it
    // holds the single-instance lock).
    void RemoveStaleTemporaryFiles();

    // The title is the registration's current file, or "untitle" when it is
    // empty; `title` is not used.
    void SetTitle(const CString& title) override;

    // Encodes the record in the format of `path`'s ending; false (nothing
    // appended) for an unknown ending, or for micropump.sys content whose
    // registration version is not the current one.
    bool SerializeRecord(const CString& path, archive::Writer& out, const CSystemData& record);
    // Decodes a file's bytes in the format of `path`'s ending into the record
    // and shows the format's version message when the version is refused.
    // True when the file was read. Throws archive::ReadError (record unchanged).
    bool SerializeRecord(const CString& path, const std::vector<uint8_t>& bytes, CSystemData& record);

private:
    void LoadDataFile(const char* name, CSystemData& record);
    void CheckDataFile(const char* name, CString& version);
    void SaveDataFile(const char* name, const CSystemData& record);
};
