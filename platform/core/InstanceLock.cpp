/*
 * Takes a per-user single-instance lock. The constructor tries a lock file in the runtime folder
 * first, then one in a fallback folder under the data home, and records whether this process holds
 * the lock, found it held by another process, or found neither. TakeLock opens or creates the file
 * without following links and tries a non-blocking exclusive flock. Only a held lock keeps its
 * descriptor, which the destructor closes.
 */
#include "platform/core/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

// A folder (not a link) of this user; `othersMayEnter` false: nobody else may
// enter it, else only nobody else may write in it.
bool IsOwnFolder(const std::string& path, bool othersMayEnter)
{
    struct stat st;
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0) return false;
    // The mask 077 rejects any group or other bit (0700 passes, 0711 fails); 022 rejects only
    // their write bits (0755 passes, 0775 fails). lstat makes a link fail.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (othersMayEnter ? 022 : 077)) == 0;
}

// A folder nobody but this user (or the system) may change, links followed.
bool IsSafeParent(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return (st.st_uid == ::getuid() || st.st_uid == 0) && (st.st_mode & 022) == 0;
}

// mkdir -p with mode 0700 for the levels it creates.
void CreateFolders(const std::string& path)
{
    // Starts past the leading '/' and makes each prefix in turn: for /a/b it tries /a, then /a/b.
    // Failures, such as a level that already exists, are ignored.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

enum class Taken { Held, Busy, Unusable };

Taken TakeLock(const std::string& path, int& fd)
{
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return Taken::Unusable;
    struct stat st;
    // Refuses anything but a regular file of this user, such as a file another user created there
    // first.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        fd = -1;
        return Taken::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Taken::Held;
    // EWOULDBLOCK means another open file holds the lock; any other flock error makes this place
    // unusable.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    return busy ? Taken::Busy : Taken::Unusable;
}

} // namespace

std::string DataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        home = h;
    else if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    if (home.empty()) return "";
    return home + "/.local/share";
}

std::string FallbackLockDir()
{
    const std::string home = DataHome();
    return home.empty() ? "" : home + "/nuvolex-lock";
}

InstanceLock::InstanceLock(const std::string& name)
{
    // An empty name or one containing '/' leaves the lock unavailable.
    if (name.empty() || name.find('/') != std::string::npos) return;
    const std::string file = "/" + name + ".lock";

    // The private runtime folder first.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && IsOwnFolder(runtime, false)) {
        switch (TakeLock(runtime + file, m_fd)) {
        case Taken::Held:
            m_path = runtime + file;
            return;
        case Taken::Busy:
            m_path = runtime + file;
            m_alreadyExisted = true;
            return;
        case Taken::Unusable:
            break;
        }
    }

    // Else a folder of the user's own under the data home.
    const std::string folder = FallbackLockDir();
    if (folder.empty()) return;
    const std::string parent = folder.substr(0, folder.rfind('/'));
    CreateFolders(parent);
    ::mkdir(folder.c_str(), 0700);
    // Checked after creating: the parent, links followed, may belong to this user or root but be
    // writable by neither group nor others. The lock folder itself must be a real folder of this
    // user.
    if (!IsSafeParent(parent) || !IsOwnFolder(folder, true)) return;
    switch (TakeLock(folder + file, m_fd)) {
    case Taken::Held:
        m_path = folder + file;
        break;
    case Taken::Busy:
        m_path = folder + file;
        m_alreadyExisted = true;
        break;
    case Taken::Unusable:
        break;
    }
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace pf
