#include "platform/core/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio_seam {

namespace {
std::function<void(const std::string&)> g_beforeRename;
}

void SetBeforeRenameForTest(std::function<void(const std::string& temporaryPath)> hook)
{
    g_beforeRename = std::move(hook);
}

} // namespace fileio_seam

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

// The part of a path after its last '/'.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

bool PathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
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

namespace {

// Opens a regular file for reading, its length in `size`; throws like ReadAll.
int OpenForReading(const std::string& path, int64_t& size)
{
    // Without waiting at the open: a pipe would wait for a writer for good.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Throw(path, "cannot open", errno);
    struct stat st;
    // Only a regular file has an end: a pipe or a device (/dev/zero) named
    // where a data file is expected would hang the reader or fill memory.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CFileException(CFileException::badFormat, path, "not a regular file");
    }
    if (st.st_size > kMaxFileSize) {
        ::close(fd);
        throw CFileException(CFileException::badFormat, path, "too large for a data file");
    }
    size = static_cast<int64_t>(st.st_size);
    return fd;
}

// Reads from `fd` into `data` until its end or `limit` bytes, and closes it.
// `expected` is the length the file had when it was opened; a file that grows
// since is read on in steps. `data` keeps its capacity for the next read.
void ReadAndClose(int fd, const std::string& path, size_t expected, size_t limit, std::vector<uint8_t>& data)
{
    data.resize(std::min(expected + 1, limit));
    size_t done = 0;
    while (done < limit) {
        if (done == data.size()) data.resize(std::min(limit, done + 65536));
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

} // namespace

std::vector<uint8_t> ReadAll(const std::string& path)
{
    int64_t size = 0;
    int fd = OpenForReading(path, size);
    constexpr size_t kLimit = static_cast<size_t>(kMaxFileSize) + 1;
    std::vector<uint8_t> data;
    ReadAndClose(fd, path, static_cast<size_t>(size), kLimit, data);
    if (data.size() == kLimit) throw CFileException(CFileException::badFormat, path, "too large for a data file");
    return data;
}

void ReadAllInto(const std::string& path, std::vector<uint8_t>& data)
{
    int64_t size = 0;
    int fd = OpenForReading(path, size);
    constexpr size_t kLimit = static_cast<size_t>(kMaxFileSize) + 1;
    ReadAndClose(fd, path, static_cast<size_t>(size), kLimit, data);
    if (data.size() == kLimit) throw CFileException(CFileException::badFormat, path, "too large for a data file");
}

std::vector<uint8_t> ReadHead(const std::string& path, size_t count, int64_t& fileSize)
{
    int fd = OpenForReading(path, fileSize);
    std::vector<uint8_t> data;
    ReadAndClose(fd, path, std::min(static_cast<size_t>(fileSize), count), count, data);
    return data;
}

namespace {

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Creates the temporary file of a save of `path` from `pattern` (mkstemp's
// form), its name in `tmp`, and locks it for as long as it is open: a sweep
// of stale temporary files removes only a file it can lock, so a save in
// progress in any process keeps its file. A sweep that locked the file in
// the moment before this one did may have removed it (it looked older than
// that sweeper's own start); the save then takes a new name. Where the file
// system has no locks the save goes on without one, guarded by the age rule
// of the sweep alone.
int CreateLockedTemporary(const std::string& path, const std::string& pattern, std::string& tmp)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) Throw(path, "cannot create", errno);
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat st;
        if (locked != 0 || (::fstat(fd, &st) == 0 && st.st_nlink > 0)) {
            tmp = name.data();
            return fd;
        }
        ::close(fd);
    }
    Throw(path, "cannot create", EEXIST);
}

// WriteAllAtomic giving the new file the permission bits `mode` and, when
// `group` is not (gid_t)-1, that group.
void WriteAtomicWithMode(const std::string& path, const uint8_t* data, size_t size, mode_t mode, gid_t group)
{
    std::string folder = FolderOf(path);
    // The temporary file is created for the owner alone (0600) and narrowed
    // at once to what the final file allows its owner: it is never open to
    // anyone the final file is not, while it fills. The open descriptor
    // writes on whatever the bits say.
    std::string tmp;
    const int fd = CreateLockedTemporary(path, folder + "/." + NameOf(path) + ".tmpXXXXXX", tmp);
    auto fail = [&](const char* what) {
        int err = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        Throw(path, what, err);
    };
    if (::fchmod(fd, mode & 0600) != 0) fail("cannot set the permissions of");
    // The group first, while only the owner may read: a group of which the
    // user is no member is left as the system gives it.
    if (group != static_cast<gid_t>(-1)) (void)::fchown(fd, static_cast<uid_t>(-1), group);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) fail("cannot set the permissions of");
    if (::fsync(fd) != 0) fail("cannot flush");
    if (fileio_seam::g_beforeRename) fileio_seam::g_beforeRename(tmp);
    // Renamed while still open, so still locked: the file is never left
    // under its temporary name without its lock while its save runs. The
    // data is on the disk (fsync above); closing can lose nothing now.
    if (::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot replace");
    ::close(fd);
    SyncFolder(folder);
}

} // namespace

void WriteAllAtomic(const std::string& path, const uint8_t* data, size_t size)
{
    // A file that is replaced keeps its permissions and group; a new one
    // gets the usual permissions of a file the user creates.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        WriteAtomicWithMode(path, data, size, st.st_mode & 0777, st.st_gid);
    else
        WriteAtomicWithMode(path, data, size, 0666 & ~CurrentUmask(), static_cast<gid_t>(-1));
}

void CopyOver(const std::string& source, const std::string& target)
{
    const std::vector<uint8_t> data = ReadAll(source);
    struct stat st;
    const mode_t mode = ::stat(source.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
    WriteAtomicWithMode(target, data.data(), data.size(), mode & ~CurrentUmask(), static_cast<gid_t>(-1));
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

std::string LinkTarget(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return current;
        std::string target(buf.data(), static_cast<size_t>(n));
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

namespace {

int64_t Nanoseconds(const struct timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t Now()
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

const int64_t g_programStart = Now();

} // namespace

int64_t ProgramStartTime()
{
    return g_programStart;
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry `name` of the folder open as `dirFd` when it is a
// regular file last changed before `olderThan` that nobody holds locked (no
// save is writing it). The file is unlinked while this sweep holds its lock,
// so a save that waits for the lock finds its file gone and takes another.
bool RemoveAbandoned(int dirFd, const char* name, int64_t olderThan)
{
    struct stat named;
    if (::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        Nanoseconds(named.st_mtim) >= olderThan)
        return false;
    // Opened for writing where the user may (a network file system locks
    // only such a file), else for reading; never waiting, never through a link.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(dirFd, name, O_RDWR | flags);
    if (fd < 0) fd = ::openat(dirFd, name, O_RDONLY | flags);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && SameFile(held, named) &&
        Nanoseconds(held.st_mtim) < olderThan && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(held, named))
        removed = ::unlinkat(dirFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

int RemoveStaleTemporaryFiles(const std::string& folder, const std::vector<std::string>& names, int64_t olderThan)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const size_t kSuffix = 6; // the XXXXXX mkstemp fills in
    int removed = 0;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        bool ours = false;
        for (const std::string& name : names) {
            const std::string prefix = "." + name + ".tmp";
            ours = ours ||
                   (entryName.size() == prefix.size() + kSuffix && entryName.compare(0, prefix.size(), prefix) == 0);
        }
        if (ours && RemoveAbandoned(::dirfd(dir), entry->d_name, olderThan)) ++removed;
    }
    ::closedir(dir);
    return removed;
}

int RemoveStaleTemporaryFilesOf(const std::string& path)
{
    return RemoveStaleTemporaryFiles(FolderOf(path), {NameOf(path)}, ProgramStartTime());
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (!FileExists(from)) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    SyncFolder(FolderOf(to));
    return true;
}

} // namespace fileio
