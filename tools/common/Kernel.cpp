/*
 * Maps the kernel services onto POSIX calls. Each failing call stores its error code in a
 * per-thread last error through Fail and returns false or 0. System errors (errno values) are
 * turned into codes by pf::SystemErrorOf, which uses MissingError to tell a missing file from a
 * missing folder. The program's own path comes from /proc/self/exe unless the kernel_seam setter
 * has given another one.
 */
#include "tools/common/Kernel.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/core/FileIo.h"

namespace {

// Per thread, so a failure in one thread never overwrites the error another thread is about to
// read; it starts at ERROR_SUCCESS.
thread_local uint32_t t_lastError = ERROR_SUCCESS;
// Set only through kernel_seam and shared by every thread; while it holds a value, OwnFile returns
// it without reading /proc/self/exe.
std::optional<std::string> g_moduleFileName;

bool Fail(uint32_t error)
{
    SetLastError(error);
    return false;
}

// What a path that is not there answers: the file is missing when its
// folder exists, else the path is.
uint32_t MissingError(const std::string& path)
{
    // Example: "a/b.txt" checks "a", "/x" checks "/", and a bare "x" checks the current directory
    // ".".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return fileio::DirectoryExists(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

std::string OwnFile()
{
    if (g_moduleFileName) return *g_moduleFileName;
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink writes no terminator, and a result that fills the whole buffer may be cut short, so
    // it counts as failure; the empty result then makes GetModuleFileNameA report
    // ERROR_FILE_NOT_FOUND.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(buffer)) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

} // namespace

uint32_t GetLastError()
{
    return t_lastError;
}

void SetLastError(uint32_t error)
{
    t_lastError = error;
}

uint32_t GetModuleFileNameA(char* buffer, uint32_t size)
{
    const std::string path = OwnFile();
    // A missing path takes precedence: with no path, a null buffer still yields
    // ERROR_FILE_NOT_FOUND.
    if (path.empty() || !buffer || size == 0) {
        SetLastError(path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs a place too, so a path exactly `size` long is cut: with size 10 and a
    // 10-character path, 9 characters and '\0' are written and 10 is returned.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}

bool SetCurrentDirectoryA(const char* path)
{
    if (!path || ::chdir(path) != 0) return Fail(path ? pf::SystemErrorOf(errno, path) : ERROR_INVALID_PARAMETER);
    return true;
}

bool GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    // Only the two version fields are written; dwOSVersionInfoSize is neither checked nor changed.
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    return true;
}

void GetNativeSystemInfo(SYSTEM_INFO* info)
{
    struct utsname name;
    // Set first so that a failing uname leaves the architecture unknown.
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    if (::uname(&name) == 0) info->wProcessorArchitecture = pf::ArchitectureOfMachine(name.machine);
}

bool SetFileAttributesA(const char* path, uint32_t attributes)
{
    struct stat st;
    if (::stat(path, &st) != 0) return Fail(pf::SystemErrorOf(errno, path));
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits,
    // which chmod does not take.
    mode_t mode = st.st_mode & 07777;
    // Only these two exact values are accepted, so a combination such as 0x81 fails; NORMAL adds
    // only the owner's write bit and leaves the other bits as they were.
    if (attributes == FILE_ATTRIBUTE_NORMAL)
        mode |= S_IWUSR;
    else if (attributes == FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        return Fail(ERROR_INVALID_PARAMETER);
    if (::chmod(path, mode) != 0) return Fail(pf::SystemErrorOf(errno, path));
    return true;
}

bool CopyFileA(const char* source, const char* target)
{
    try {
        // A copy killed in an earlier run (an update stopped half-way) left
        // its temporary file, as large as the source, beside the target: it
        // goes first. One that another copy is still writing stays.
        fileio::RemoveStaleTemporaryFilesOf(target);
        fileio::CopyOver(source, target);
        return true;
    } catch (const CFileException& e) {
        switch (e.m_cause) {
        case CFileException::fileNotFound:
            // The source itself, or the folder the copy was to go into.
            return Fail(e.m_strFileName == source ? MissingError(source) : ERROR_PATH_NOT_FOUND);
        case CFileException::accessDenied:
        // A bad format on either side is reported as access denied.
        case CFileException::badFormat:
            return Fail(ERROR_ACCESS_DENIED);
        case CFileException::diskFull:
            return Fail(ERROR_DISK_FULL);
        default:
            return Fail(ERROR_GEN_FAILURE);
        }
    }
}

namespace pf {

uint32_t SystemErrorOf(int err, const std::string& path)
{
    switch (err) {
    case ENOENT:
        return MissingError(path);
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_GEN_FAILURE;
    }
}

uint16_t ArchitectureOfMachine(std::string_view machine)
{
    if (machine == "x86_64") return PROCESSOR_ARCHITECTURE_AMD64;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686")
        return PROCESSOR_ARCHITECTURE_INTEL;
    if (machine == "ia64") return PROCESSOR_ARCHITECTURE_IA64;
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

} // namespace pf

namespace kernel_seam {

void SetModuleFileNameForTest(std::optional<std::string> path)
{
    g_moduleFileName = std::move(path);
}

} // namespace kernel_seam
