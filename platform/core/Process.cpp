#include "platform/core/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

// A folder of this user that nobody else may enter, not reached through a link.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string PrivateRuntimeDir()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(runtime)) return runtime;
    const std::string fallback = "/tmp/nuvolex-" + std::to_string(getuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return IsPrivateFolder(fallback) ? fallback : "";
}

NamedMutex::NamedMutex(const std::string& name)
{
    const std::string folder = PrivateRuntimeDir();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return;
    const std::string path = folder + "/" + name + ".lock";
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_alreadyExisted = errno == EWOULDBLOCK;
        close(m_fd);
        m_fd = -1;
    }
}

NamedMutex::~NamedMutex()
{
    if (m_fd >= 0) close(m_fd);
}

namespace {
ExitProcessHook g_exitHook = nullptr;
} // namespace

void SetExitProcessHook(ExitProcessHook hook)
{
    g_exitHook = hook;
}

void ExitProcess(int code)
{
    if (g_exitHook) g_exitHook(code);
    std::fflush(nullptr);
    _exit(code);
}

} // namespace pf
