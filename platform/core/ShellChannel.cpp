/*
 * Makes, accepts on, reads from and sends to the Unix-domain socket that carries shell commands
 * between starts of the program. The listener binds a non-blocking socket and sets mode 0600
 * before listening. It records the file's device and inode so its destructor removes only that
 * file. AcceptOwn keeps only connections whose peer has this user id, and ReadShellCommand gathers
 * one command across calls until the sender closes. SendShellCommand retries the connect until a
 * deadline, checks the peer, then writes the whole command blocking under a send timeout.
 */
#include "platform/core/ShellChannel.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace pf {

namespace {

// A socket address for `path`. A path too long for the address names the
// file through the open folder (/proc/self/fd/<folder>/<name>), which the
// object keeps open while it is used.
class SocketAddress {
public:
    // Take a 150-byte path, too long for sun_path: when its folder opens as descriptor 7 it
    // becomes /proc/self/fd/7/<name>. A path without a slash, or whose only slash is the first
    // character, stays invalid.
    explicit SocketAddress(const std::string& path)
    {
        std::memset(&m_addr, 0, sizeof(m_addr));
        m_addr.sun_family = AF_UNIX;
        std::string name = path;
        if (path.size() >= sizeof(m_addr.sun_path)) {
            const size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash == 0) return;
            m_folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0) return;
            name = "/proc/self/fd/" + std::to_string(m_folder) + path.substr(slash);
            if (name.size() >= sizeof(m_addr.sun_path)) return;
        }
        if (name.empty()) return;
        // Length() reports the whole structure, so the name depends on the NUL copied here.
        std::memcpy(m_addr.sun_path, name.c_str(), name.size() + 1);
        m_valid = true;
    }
    ~SocketAddress()
    {
        // The folder descriptor must stay open for as long as a bind or connect may use the /proc
        // name.
        if (m_folder >= 0) ::close(m_folder);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool Valid() const { return m_valid; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_addr); }
    socklen_t Length() const { return sizeof(m_addr); }

private:
    sockaddr_un m_addr;
    int m_folder = -1;
    bool m_valid = false;
};

// The process at the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    // A failed query or a short answer counts as another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer) &&
           peer.uid == ::getuid();
}

} // namespace

// The name must end in ".lock" with something before it: ".lock" alone or "a.lck" gives "", which
// both the listener and SendShellCommand then reject.
std::string ShellChannelPath(const std::string& lockPath)
{
    static const std::string kLockEnding = ".lock";
    if (lockPath.size() <= kLockEnding.size() ||
        lockPath.compare(lockPath.size() - kLockEnding.size(), kLockEnding.size(), kLockEnding) != 0)
        return {};
    return lockPath.substr(0, lockPath.size() - kLockEnding.size()) + ".sock";
}

ShellChannelListener::ShellChannelListener(const std::string& path)
{
    SocketAddress address(path);
    if (path.empty() || !address.Valid()) return;
    struct stat st;
    // lstat does not follow a symbolic link. An existing entry is removed only if it is a socket
    // owned by this user; anything else leaves the listener closed.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return;
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // This user's alone before anyone may connect (that begins with listen).
    if (::bind(fd, address.Get(), address.Length()) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || ::listen(fd, 32) != 0) {
        ::close(fd);
        return;
    }
    // Only a fully set-up socket is kept; after any failure above m_fd stays -1 and IsOpen is
    // false.
    m_fd = fd;
    m_path = path;
    // The identity of the file bound here, checked again in the destructor so that a socket
    // another run made at the same path is not removed.
    m_dev = st.st_dev;
    m_ino = st.st_ino;
}

ShellChannelListener::~ShellChannelListener()
{
    if (m_fd < 0) return;
    ::close(m_fd);
    struct stat st;
    if (::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino) ::unlink(m_path.c_str());
}

// Skips interrupted and aborted connections and those of other users, returning the first of this
// user. EAGAIN on the empty non-blocking queue gives -1.
int ShellChannelListener::AcceptOwn()
{
    if (m_fd < 0) return -1;
    for (;;) {
        const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return -1;
        }
        if (PeerIsThisUser(connection)) return connection;
        ::close(connection);
    }
}

// Appends all that is available to `command`, which the caller keeps for the same connection
// across calls, and More asks for another call when the socket is readable. The limit counts all
// bytes so far: 8000 bytes held plus a 500-byte read is refused. End of file with nothing received
// is refused as empty.
ShellRead ReadShellCommand(int fd, std::string& command)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            const size_t count = static_cast<size_t>(n);
            if (command.size() + count > kMaxShellCommand || std::memchr(buffer, 0, count)) return ShellRead::Refused;
            command.append(buffer, count);
        } else if (n == 0) {
            return command.empty() ? ShellRead::Refused : ShellRead::Done;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return ShellRead::More;
        } else if (errno != EINTR) {
            return ShellRead::Refused;
        }
    }
}

bool SendShellCommand(const std::string& path, const std::string& command, int waitMs)
{
    // Refuses before connecting what the receiver would refuse.
    if (command.empty() || command.size() > kMaxShellCommand || command.find('\0') != std::string::npos) return false;
    SocketAddress address(path);
    if (!address.Valid()) return false;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, address.Get(), address.Length()) == 0) break;
        const int error = errno;
        ::close(fd);
        // Not listening yet, or too many starts at once: the running
        // program is about to take them.
        const bool notYet = error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINTR;
        // Any other refusal ends at once; retries every 20 ms stop at the deadline, about 150
        // attempts for 3000 ms.
        if (!notYet || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Only this user's program is told which file to open.
    bool sent = PeerIsThisUser(fd);
    // The command is far smaller than what the system buffers for a
    // connection, so the writes do not wait; a bound keeps it so.
    const int flags = ::fcntl(fd, F_GETFL);
    const timeval limit{5, 0};
    sent = sent && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) == 0;
    // A zero send or any error but EINTR, the five-second timeout included, ends the loop with
    // false.
    for (size_t done = 0; sent && done < command.size();) {
        const ssize_t n = ::send(fd, command.data() + done, command.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            sent = false;
    }
    ::close(fd);
    return sent;
}

} // namespace pf
