/*
 * Helpers for the test programs: the throwing fatal handler, a message sink that records what
 * would be shown and answers from a queue, file and script writers, file dating, a stale Unix
 * socket, and scoped objects that set an environment variable or create a temporary data folder
 * and undo it in their destructors. The scoped objects hold the previous value of the variable
 * they change and put it back when destroyed. Nested objects of the same kind must therefore be
 * destroyed in reverse order of creation.
 */
#include "tests/support/TestEnvironment.h"

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/core/FileIo.h"

namespace testsupport {

void InstallTestEnvironment()
{
    // Turns the fatal path into a C++ exception, so a test can catch FatalExitCalled and check the
    // exit code instead of the whole test program ending.
    SetFatalHandler([](int code) { throw FatalExitCalled{code}; });
}

// Whatever sink SetMessageSink hands back is kept, and the destructor reinstalls it, so nested
// recorders unwind to the one that was active before.
RecordedMessages::RecordedMessages() : m_previous(SetMessageSink(this)) {}

RecordedMessages::~RecordedMessages()
{
    SetMessageSink(m_previous);
}

// Every call is logged in ids and texts before answering, so tests can check both what was shown
// and what the code did with the reply.
int RecordedMessages::Show(const CString& text, unsigned type, unsigned stringId)
{
    ids.push_back(stringId);
    texts.push_back(text.str());
    // A queued answer is consumed only once, in the order QueueAnswer added it.
    if (!m_answers.empty()) {
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // With an empty queue, the button set in the low four bits of the type decides the reply: a
    // yes/no box gets IDYES and anything else gets IDOK.
    unsigned buttons = type & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // If the file cannot be opened, the write fails on the bad stream and the check below throws.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteScript(const std::string& path, const std::string& body)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The line feed after the body ends the last command line.
    const std::string text = "#!/bin/sh\n" + body + "\n";
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    // 0755 lets the owner write the script and everyone run it, so it can be started directly
    // without naming /bin/sh.
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

bool WaitForFile(const std::string& path, double seconds)
{
    // The deadline uses the steady clock, so a change to the wall clock does not lengthen or
    // shorten the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fileio::FileExists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Polls every 10 ms. A file that appears just after the deadline still returns false.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool DateFromProgramStart(const std::string& path, int64_t seconds)
{
    struct timespec times[2];
    // ProgramStartTime is divided down to whole seconds before the offset is added. For example, a
    // start of 1700000000.7 s with seconds = -60 gives 1699999940 for both the access and the
    // modification time.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(fileio::ProgramStartTime() / 1000000000 + seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // With AT_SYMLINK_NOFOLLOW, a symbolic link gets the new times itself rather than its target.
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool LeaveStaleSocket(const std::string& path)
{
    sockaddr_un address{};
    // Refusing a path that fills sun_path keeps at least one zero byte of the zero-initialized
    // address as the end mark.
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Closing without unlinking leaves the socket file on disk, with no listener behind it.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// The name is copied into a std::string, so the caller's pointer does not need to outlive the
// object.
ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name)
{
    // The earlier value is copied before setenv or unsetenv can replace the string that getenv
    // returned.
    const char* previous = std::getenv(name);
    m_hadValue = previous != nullptr;
    if (previous) m_previous = previous;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_hadValue)
        setenv(m_name.c_str(), m_previous.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

TempDataFolder::TempDataFolder()
{
    // mkdtemp replaces the trailing XXXXXX with unique characters, so each object gets a folder of
    // its own.
    std::string tmpl = (std::filesystem::temp_directory_path() / "nuvolex-test-XXXXXX").string();
    // mkdtemp writes into its argument, so it needs a writable, zero-terminated copy of the
    // template.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    m_root = name.data();
    const char* previous = std::getenv("ALLUSERSPROFILE");
    m_hadProfile = previous != nullptr;
    if (previous) m_previousProfile = previous;
    // ALLUSERSPROFILE points at the root for as long as the object lives. DataFile and Put build
    // paths under this same root.
    setenv("ALLUSERSPROFILE", m_root.c_str(), 1);
}

TempDataFolder::~TempDataFolder()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_root, ec);
    if (m_hadProfile)
        setenv("ALLUSERSPROFILE", m_previousProfile.c_str(), 1);
    else
        unsetenv("ALLUSERSPROFILE");
}

std::string TempDataFolder::DataFile(const std::string& name) const
{
    return m_root + "/Application Data/Nuvolexa/Data/" + name;
}

void TempDataFolder::Put(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    // Put creates the folders itself, so tests need not prepare them.
    std::filesystem::create_directories(m_root + "/Application Data/Nuvolexa/Data");
    WriteFile(DataFile(name), bytes);
}

std::vector<uint8_t> TempDataFolder::Get(const std::string& name) const
{
    // A missing or unreadable file comes back as an empty vector, the same as an empty file.
    try {
        return fileio::ReadAll(DataFile(name));
    } catch (const CFileException&) {
        return {};
    }
}

bool TempDataFolder::Has(const std::string& name) const
{
    // A folder of that name gives false, because only a regular file counts.
    return std::filesystem::is_regular_file(DataFile(name));
}

FolderSnapshot SnapshotFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    FolderSnapshot snapshot;
    // A missing folder gives an empty snapshot. It then equals a snapshot of an empty folder.
    if (!fs::is_directory(folder)) return snapshot;
    // Folders, links to folders and other non-regular entries are skipped. Only regular files are
    // recorded, keyed by their path relative to the folder.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Read directly: a file larger than any data file is part of a snapshot too.
        std::vector<uint8_t> bytes(static_cast<size_t>(entry.file_size()));
        std::ifstream in(entry.path(), std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Trimming to what was actually read keeps the snapshot right if the file shrank after its
        // size was taken.
        bytes.resize(static_cast<size_t>(in.gcount()));
        FileState state{std::move(bytes), entry.last_write_time()};
        snapshot.emplace(fs::relative(entry.path(), folder).string(), std::move(state));
    }
    return snapshot;
}

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot be started gives an empty string, the same as one that prints nothing.
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // The command's exit status from pclose is not used. Only its standard output counts.
    pclose(pipe);
    return out;
}

} // namespace testsupport
