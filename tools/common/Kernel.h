// Kernel services the programs of the distribution medium call: the last
// error, the program's own file, the current directory, the system's version
// and processor, and file attributes and copies with error codes.
//
// Error codes and constants have the values of the original platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum : uint32_t {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_BAD_FORMAT = 11,
    ERROR_GEN_FAILURE = 31,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_DISK_FULL = 112,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_DIRECTORY = 267,
};

// The error of the last call of this thread that failed.
uint32_t GetLastError();
void SetLastError(uint32_t error);

// The program's own file (/proc/self/exe), as a path with "/" separators.
// Returns the number of characters copied without the end mark; 0 on
// failure. A path that does not fit is cut to size - 1 characters and size
// is returned (with ERROR_INSUFFICIENT_BUFFER).
uint32_t GetModuleFileNameA(char* buffer, uint32_t size);

// Makes `path` the process's current directory.
bool SetCurrentDirectoryA(const char* path);

struct OSVERSIONINFOA {
    uint32_t dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
};
// The system's version. Linux reports itself as 6.1, the newest class of
// system the programs tell apart.
bool GetVersionExA(OSVERSIONINFOA* info);

enum : uint16_t {
    PROCESSOR_ARCHITECTURE_INTEL = 0,
    PROCESSOR_ARCHITECTURE_IA64 = 6,
    PROCESSOR_ARCHITECTURE_AMD64 = 9,
    PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF,
};
struct SYSTEM_INFO {
    uint16_t wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
};
// The machine's own processor architecture (whatever this program was built for).
void GetNativeSystemInfo(SYSTEM_INFO* info);

enum : uint32_t { FILE_ATTRIBUTE_READONLY = 0x1, FILE_ATTRIBUTE_NORMAL = 0x80 };
// FILE_ATTRIBUTE_NORMAL makes the file writable for its owner,
// FILE_ATTRIBUTE_READONLY takes every write permission away; other
// attributes fail with ERROR_INVALID_PARAMETER. A missing file fails with
// ERROR_FILE_NOT_FOUND, a missing folder on its path with ERROR_PATH_NOT_FOUND.
bool SetFileAttributesA(const char* path, uint32_t attributes);

// Copies source over target (replacing it) crash-safely: the target is
// always either its old self or the whole copy, which keeps the source's
// permission bits. Errors: a missing source ERROR_FILE_NOT_FOUND, a missing
// target folder ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL,
// or a read or write fault. The temporary files that copies to the same
// target killed before this program started left beside it are removed
// first (see fileio::RemoveStaleTemporaryFiles).
bool CopyFileA(const char* source, const char* target);

namespace pf {

// The error code of a failed system call on `path` (errno `err`).
uint32_t SystemErrorOf(int err, const std::string& path);

// The architecture of a machine name as the system reports it (uname -m):
// x86_64 is AMD64, i386 to i686 are x86, ia64 is IA64; anything else unknown.
uint16_t ArchitectureOfMachine(std::string_view machine);

} // namespace pf

namespace kernel_seam {

// Makes GetModuleFileNameA report `path` as the program's file
// (std::nullopt returns to the real one).
void SetModuleFileNameForTest(std::optional<std::string> path);

} // namespace kernel_seam
