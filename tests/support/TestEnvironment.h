// Shared test plumbing: recorded message boxes, a fatal path that throws,
// a temporary data folder and scoped environment variables.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Messages.h"

namespace testsupport {

// What a shell command writes to its standard output (the PDF tools).
std::string CommandOutput(const std::string& command);

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        if (old) m_old = old;
        m_had = old != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// Thrown by the fatal path while tests run.
struct FatalExitCalled {
    int exitCode;
};

// Installs the recording message sink and the throwing fatal handler for the
// whole test program. Called once by the test main.
void InstallTestEnvironment();

// Records every message shown and answers from a queue (IDOK / IDYES when
// the queue is empty). Installed for the duration of a scope.
class RecordedMessages : public MessageSink {
public:
    RecordedMessages();
    ~RecordedMessages() override;
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    int Show(const CString& text, unsigned type, unsigned stringId) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    std::vector<unsigned> ids; // string numbers shown (0 for a free text)
    std::vector<std::string> texts;

private:
    std::deque<int> m_answers;
    MessageSink* m_previous;
};

// Writes a file as it stands, replacing it (no flush to disk). Throws
// std::runtime_error when it cannot be written.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes a shell script (made executable, creating its folders) that runs
// `body` with /bin/sh.
void WriteScript(const std::string& path, const std::string& body);

// Waits up to `seconds` for a file that another process writes; true when
// it came.
bool WaitForFile(const std::string& path, double seconds = 10);

// Dates a file (a link itself, not what it leads to) `seconds` after this
// program started, as fileio::ProgramStartTime tells it; a negative count
// dates it before, as a file left by an earlier run. False when it cannot.
bool DateFromProgramStart(const std::string& path, int64_t seconds);

// Binds a Unix-domain socket at `path` (in place of whatever file is there)
// and closes it without removing the file, as a program that was killed
// leaves it; false when it could not be made.
bool LeaveStaleSocket(const std::string& path);

// Sets (or, with nullptr, removes) an environment variable for the lifetime
// of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_hadValue;
};

// A fresh temporary folder with ALLUSERSPROFILE pointing at it for the
// lifetime of the object; removed afterwards.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& Root() const { return m_root; }
    // Root() + "/Application Data/Nuvolexa/Data/" + name.
    std::string DataFile(const std::string& name) const;
    // Writes a data file (creating the folders); reads one back (empty when missing).
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Get(const std::string& name) const;
    bool Has(const std::string& name) const;

private:
    std::string m_root;
    std::string m_previousProfile;
    bool m_hadProfile;
};

// Every regular file under a folder (searched recursively), by its path
// relative to the folder: bytes and modification time. Two snapshots compare
// equal when no file was added, removed, rewritten or touched in between.
struct FileState {
    std::vector<uint8_t> bytes;
    std::filesystem::file_time_type modified;
    bool operator==(const FileState&) const = default;
};
using FolderSnapshot = std::map<std::string, FileState>;
FolderSnapshot SnapshotFolder(const std::string& folder);

} // namespace testsupport
