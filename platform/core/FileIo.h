// File access for the data files: whole-file reads and crash-safe saves,
// plus the copy, delete and rename calls the backups use.
//
// Every failure throws CFileException; the callers (the document class)
// turn it into the "A File cannot be opened." path.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class CFileException : public std::runtime_error {
public:
    enum Cause { none, fileNotFound, accessDenied, diskFull, endOfFile, badFormat, generic };
    CFileException(Cause cause, const std::string& path, const std::string& what)
        : std::runtime_error(what + ": " + path), m_cause(cause), m_strFileName(path)
    {
    }
    Cause m_cause;
    std::string m_strFileName;
};

namespace fileio {

bool FileExists(const std::string& path);
// Anything at all at `path`: a file, a folder, a pipe, a device, or a link
// (also one that leads nowhere).
bool PathExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates one folder level; true when it exists afterwards.
bool CreateDirectory(const std::string& path);

// Length in bytes; -1 when the file cannot be opened.
int64_t FileLength(const std::string& path);

// No data file comes near this size; a larger file is refused unread.
inline constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

// Reads a whole regular file. Throws CFileException when it cannot be
// opened or read, is no regular file (a pipe, a device, a folder), or is
// larger than kMaxFileSize (refused before anything is read).
std::vector<uint8_t> ReadAll(const std::string& path);
// The first `count` bytes of a file (all of it when it is shorter), with
// the checks of ReadAll; `fileSize` receives the file's whole length.
std::vector<uint8_t> ReadHead(const std::string& path, size_t count, int64_t& fileSize);

// ReadAll into `data`, straight into its storage: the file's bytes are read
// once, and a buffer that already held a file as large is reused without a
// new allocation. `data` holds the whole file afterwards; on a throw its
// contents mean nothing.
void ReadAllInto(const std::string& path, std::vector<uint8_t>& data);

// Writes a whole file crash-safely: the bytes go to a temporary file in the
// same folder (".<name>.tmpXXXXXX"), which is flushed to disk and renamed
// over the target, so the target is always either the old file or the new
// one, whole. The new file keeps the permission bits of the file it replaces
// (and its group, where the user may set it); a new file gets 0666 less the
// umask. The temporary file is never open to anyone the final file is not,
// and stays locked until it has the target's name (see
// RemoveStaleTemporaryFiles). A link at `path` is replaced, not followed (see LinkTarget).
// Throws CFileException on any failure; the target is then unchanged.
void WriteAllAtomic(const std::string& path, const uint8_t* data, size_t size);
inline void WriteAllAtomic(const std::string& path, const std::vector<uint8_t>& data)
{
    WriteAllAtomic(path, data.data(), data.size());
}

// Copies source over target crash-safely (like a save); the copy keeps the
// source's permission bits (within the umask), so a copied program stays
// executable. Throws CFileException on any failure (its file name tells
// whether the source or the target failed); the target is then unchanged.
void CopyOver(const std::string& source, const std::string& target);
// CopyFile: CopyOver that answers false instead of throwing. With
// failIfExists an existing target is left alone and false returned.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists);
// Removes a file; false when it did not exist or could not be removed.
bool DeleteFile(const std::string& path);
// Renames; fails (false) when the target exists, like the run-time library's rename on the original platform.
bool RenameFile(const std::string& from, const std::string& to);
// The file a chain of links at `path` leads to (the path itself when it is
// no link); the last link's target also when nothing is there yet.
std::string LinkTarget(const std::string& path);

// When this program started, in nanoseconds of the real-time clock.
int64_t ProgramStartTime();
// Removes the temporary files that a save of one of `names` in `folder`
// left behind when it was killed (".<name>.tmpXXXXXX"). A save holds an
// exclusive lock (flock) on its temporary file from its creation until it
// has its final name, so a file this sweep cannot lock is being written by
// some process (another user's program on a shared folder, too) and is left
// alone; as a second guard only files last changed before `olderThan`
// (nanoseconds, as ProgramStartTime) go. Only regular files are removed,
// never what a link leads to. Returns how many went.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::vector<std::string>& names, int64_t olderThan);
// RemoveStaleTemporaryFiles for the saves of the one file at `path`, left
// by programs killed before this one started.
int RemoveStaleTemporaryFilesOf(const std::string& path);

// Renames `from` over `to` in one step, replacing `to` when it exists;
// false when `from` is missing or the rename fails (both then unchanged).
bool ReplaceFile(const std::string& from, const std::string& to);

} // namespace fileio

namespace fileio_seam {

// Runs in every crash-safe save once its temporary file is whole, flushed
// and still locked, just before it takes the target's name (an empty
// function: nothing runs). A test holds a save there.
void SetBeforeRenameForTest(std::function<void(const std::string& temporaryPath)> hook);

} // namespace fileio_seam
