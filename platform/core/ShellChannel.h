// The shell's channel to the running program: a Unix-domain socket beside
// the single-instance lock, in the same private folder, through which a
// later start hands over the command that names the file it was started
// for. Only this user's processes are heard, and only this user's running
// program is told anything: both ends check the other's user id.
//
// A command is a text of at most kMaxShellCommand bytes without a NUL; the
// sender writes it and closes its end, so one connection carries one
// command. The sender never waits for the running program to read it: the
// system keeps it until the program gets round to it.
#pragma once

#include <string>

namespace pf {

inline constexpr size_t kMaxShellCommand = 8192;

// The channel's socket beside a lock file: "<folder>/<name>.lock" gives
// "<folder>/<name>.sock".
std::string ShellChannelPath(const std::string& lockPath);

// The listening end, made by the program that holds the lock (so a socket
// left at its place is one a killed run left behind, and goes). Something
// other than a socket there is left alone, and the program then runs
// without a channel. The socket is this user's alone (mode 0600) and goes
// with the object.
class ShellChannelListener {
public:
    explicit ShellChannelListener(const std::string& path);
    ~ShellChannelListener();
    ShellChannelListener(const ShellChannelListener&) = delete;
    ShellChannelListener& operator=(const ShellChannelListener&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The listening socket (non-blocking), for a readiness notifier.
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    // The next waiting connection of this user, non-blocking; -1 when none
    // waits. Connections of other users are closed unread.
    int AcceptOwn();

private:
    int m_fd = -1;
    std::string m_path;
    // The socket file made, so only it is removed.
    unsigned long m_dev = 0;
    unsigned long m_ino = 0;
};

// Reads what has arrived on an accepted connection into `command`.
enum class ShellRead {
    More,    // the sender has not finished
    Done,    // the whole command is in `command`
    Refused, // too long, a NUL in it, empty, or the connection failed: drop it
};
ShellRead ReadShellCommand(int fd, std::string& command);

// Hands `command` to the program listening at `path`. A program that holds
// the lock but is not listening yet (it is between taking the lock and
// making the socket) is tried again for up to `waitMs` milliseconds. False
// when nobody of this user listens there or the command cannot be sent.
bool SendShellCommand(const std::string& path, const std::string& command, int waitMs = 3000);

} // namespace pf
