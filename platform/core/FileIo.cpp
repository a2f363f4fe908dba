#include "platform/core/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

CFileException::Cause CauseFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
        return CFileException::accessDenied;
    case ENOSPC:
    case EDQUOT:
        return CFileException::diskFull;
    default:
        return CFileException::generic;
    }
}

[[noreturn]] void Throw(const std::string& path, const char* what, int err)
{
    throw CFileException(CauseFromErrno(err), path, std::string(what) + " (" + std::strerror(err) + ")");
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return DirectoryExists(path);
}

int64_t FileLength(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    // Without waiting at the open: a pipe would wait for a writer for good.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Throw(path, "cannot open", errno);
    std::vector<uint8_t> data;
    struct stat st;
    // Only a regular file has an end: a pipe or a device (/dev/zero) named
    // where a data file is expected would hang the reader or fill memory.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CFileException(CFileException::badFormat, path, "not a regular file");
    }
    if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            Throw(path, "cannot read", err);
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

void ReadAllInto(const std::string& path, std::vector<uint8_t>& data)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Throw(path, "cannot open", errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CFileException(CFileException::badFormat, path, "not a regular file");
    }
    // The length as it was at the open; a file that grows meanwhile is read to its end.
    size_t done = 0;
    data.resize(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
        if (done == data.size()) data.resize(data.size() + 65536);
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            Throw(path, "cannot read", err);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(done);
}

namespace {

// WriteAllAtomic with the permission bits `mode` (before the umask).
void WriteAtomicWithMode(const std::string& path, const uint8_t* data, size_t size, mode_t mode)
{
    std::string folder = FolderOf(path);
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::string tmpl = folder + "/." + base + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) Throw(path, "cannot create", errno);
    std::string tmp(name.data());
    auto fail = [&](const char* what) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        Throw(path, what, err);
    };
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, mode & ~mask);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) fail("cannot flush");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Throw(path, "cannot close", err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Throw(path, "cannot replace", err);
    }
    SyncFolder(folder);
}

} // namespace

void WriteAllAtomic(const std::string& path, const uint8_t* data, size_t size)
{
    // The usual permissions of a file the user creates.
    WriteAtomicWithMode(path, data, size, 0666);
}

void CopyOver(const std::string& source, const std::string& target)
{
    const std::vector<uint8_t> data = ReadAll(source);
    struct stat st;
    const mode_t mode = ::stat(source.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
    WriteAtomicWithMode(target, data.data(), data.size(), mode);
}

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists)
{
    if (failIfExists && FileExists(target)) return false;
    try {
        CopyOver(source, target);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    if (FileExists(to) || DirectoryExists(to)) return false;
    if (!FileExists(from)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (!FileExists(from)) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    SyncFolder(FolderOf(to));
    return true;
}

} // namespace fileio
