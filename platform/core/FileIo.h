// File access for the data files: whole-file reads and crash-safe saves,
// plus the copy, delete and rename calls the backups use.
//
// Every failure throws CFileException; the callers (the document class)
// turn it into the "A File cannot be opened." path.
#pragma once

#include <cstdint>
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
bool DirectoryExists(const std::string& path);
// Creates one folder level; true when it exists afterwards.
bool CreateDirectory(const std::string& path);

// Length in bytes; -1 when the file cannot be opened.
int64_t FileLength(const std::string& path);

// Reads a whole regular file. Throws CFileException when it cannot be
// opened or read, or is no regular file (a pipe, a device, a folder).
std::vector<uint8_t> ReadAll(const std::string& path);

// ReadAll into `data`, straight into its storage: the file's bytes are read
// once, and a buffer that already held a file as large is reused without a
// new allocation. `data` holds the whole file afterwards; on a throw its
// contents mean nothing.
void ReadAllInto(const std::string& path, std::vector<uint8_t>& data);

// Writes a whole file crash-safely: the bytes go to a temporary file in the
// same folder, which is flushed to disk and renamed over the target, so the
// target is always either the old file or the new one, whole.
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
// Renames `from` over `to` in one step, replacing `to` when it exists;
// false when `from` is missing or the rename fails (both then unchanged).
bool ReplaceFile(const std::string& from, const std::string& to);

} // namespace fileio
