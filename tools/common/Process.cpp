/*
 * Starts other programs with posix_spawn. CreateProcessA returns a heap ProcessObject as the
 * handle; the caller waits on it with WaitForSingleObject and frees it with CloseHandle, and the
 * ended flag records that waitpid has already collected the child, so its pid is not waited on
 * again. ShellExecuteA hands out no handle: it starts the program, or xdg-open, through
 * SpawnDetached, an intermediate child that reports the spawn's errno through a pipe and is
 * collected at once.
 */
#include "tools/common/Process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/core/FileIo.h"
#include "tools/common/Kernel.h"

extern char** environ;

// Created only by CreateProcessA and deleted only by CloseHandle; once ended is true the pid may
// already belong to another process.
struct ProcessObject {
    pid_t pid;
    bool ended = false;
};

namespace {

// Words at blanks outside quotation marks; the marks themselves go.
std::vector<std::string> SplitCommandLine(const char* line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    // Example: `a "b c"d` gives "a" and "b cd"; a lone `""` gives one empty word, since a
    // quotation mark starts a word.
    for (const char* p = line; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

bool IsBatchFile(const std::string& path)
{
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bat" || extension == ".cmd";
}

std::string Absolute(const std::string& path)
{
    // posix_spawn searches no PATH, and the file action changes into currentDirectory before the
    // program starts, so a relative path is resolved here against this process's directory; if
    // getcwd fails, the path is returned as it was.
    if (!path.empty() && path[0] == '/') return path;
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return path;
    return std::string(folder) + "/" + path;
}

// The pointers point into the strings of args, so args must outlive the result and stay unchanged;
// the final nullptr ends the list for posix_spawn.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// The program of that name in the folders of PATH; "" when there is none.
std::string FindInPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The `<=` lets the segment after the last colon be tried; empty segments, as in "/a::/b" or a
    // trailing colon, are skipped by the end > start test.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && fileio::FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Starts args[0] (a path) as a process of its own session that nobody waits
// for: an intermediate child starts it and ends at once, so it never stays
// behind as a child of this process. Returns 0 or the errno of the start.
int SpawnDetached(std::vector<std::string> args)
{
    std::vector<char*> argv = Argv(args);
    int report[2];
    // O_CLOEXEC closes the write end in the started program, so the read below ends once the
    // intermediate child has written or exited.
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return err;
    }
    if (child == 0) {
        ::setsid();
        pid_t started;
        const int err = ::posix_spawn(&started, argv[0], nullptr, nullptr, argv.data(), environ);
        // If this write fails, the parent reads end-of-file and keeps ECHILD.
        [[maybe_unused]] const ssize_t written = ::write(report[1], &err, sizeof err);
        ::_exit(0);
    }
    ::close(report[1]);
    int err = ECHILD; // the intermediate child ended without a word
    ssize_t n;
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // Collects the intermediate child (retrying on EINTR) so it leaves no zombie; the started
    // program then belongs to no process here.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return err;
}

bool Fail(uint32_t error)
{
    SetLastError(error);
    return false;
}

} // namespace

bool CreateProcessA(const char* commandLine, const char* currentDirectory, PROCESS_INFORMATION* info)
{
    if (!commandLine || !info) return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::string> words = SplitCommandLine(commandLine);
    // A line that is empty or holds only blanks.
    if (words.empty()) return Fail(ERROR_INVALID_PARAMETER);
    const std::string program = Absolute(words[0]);
    struct stat st;
    if (::stat(program.c_str(), &st) != 0) return Fail(pf::SystemErrorOf(errno, program));
    // Folders and other non-regular files are refused before the spawn.
    if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // Checked before the spawn so that a missing folder gives ERROR_DIRECTORY.
    if (currentDirectory && !fileio::DirectoryExists(currentDirectory)) return Fail(ERROR_DIRECTORY);

    std::vector<std::string> args;
    // For a batch file, /bin/sh becomes the program and the script its first argument, ahead of
    // the line's own arguments.
    if (IsBatchFile(program)) args.push_back("/bin/sh");
    args.push_back(program);
    args.insert(args.end(), words.begin() + 1, words.end());
    std::vector<char*> argv = Argv(args);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (currentDirectory) ::posix_spawn_file_actions_addchdir_np(&actions, currentDirectory);
    pid_t pid;
    const int err = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The spawn's error number goes through the same mapping as stat's, named by the program path.
    if (err != 0) return Fail(pf::SystemErrorOf(err, program));
    info->hProcess = new ProcessObject{pid};
    info->dwProcessId = static_cast<uint32_t>(pid);
    return true;
}

uint32_t WaitForInputIdle(HANDLE process, uint32_t)
{
    return process ? WAIT_OBJECT_0 : WAIT_FAILED;
}

uint32_t WaitForSingleObject(HANDLE process, uint32_t milliseconds)
{
    if (!process) return WAIT_FAILED;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!process->ended) {
        // INFINITE blocks in waitpid; any other timeout polls every 5 ms, and a timeout of 0 polls
        // once and answers WAIT_TIMEOUT while the process runs.
        const pid_t r = ::waitpid(process->pid, nullptr, milliseconds == INFINITE ? 0 : WNOHANG);
        if (r == process->pid) {
            process->ended = true;
        } else if (r < 0 && errno != EINTR) {
            return WAIT_FAILED;
        } else if (r == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return WAIT_OBJECT_0;
}

bool CloseHandle(HANDLE process)
{
    if (!process) return Fail(ERROR_INVALID_HANDLE);
    // A process that has ended by now is collected; one that runs on is left to run.
    if (!process->ended) ::waitpid(process->pid, nullptr, WNOHANG);
    delete process;
    return true;
}

intptr_t ShellExecuteA(const char* operation, const char* file)
{
    if (operation && std::strcmp(operation, "open") != 0) return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    struct stat st;
    if (::stat(file, &st) != 0) {
        const uint32_t error = pf::SystemErrorOf(errno, file);
        // Codes up to 32 (2, 3, 5, 11, 31) pass through as the matching SE_ERR values; larger
        // ones, such as ERROR_DISK_FULL (112), become SE_ERR_ACCESSDENIED.
        return error <= 32 ? static_cast<intptr_t>(error) : intptr_t{SE_ERR_ACCESSDENIED};
    }
    std::vector<std::string> args;
    // Only a regular file with execute permission starts directly; folders and other files go to
    // xdg-open.
    if (S_ISREG(st.st_mode) && ::access(file, X_OK) == 0) {
        args.push_back(Absolute(file));
    } else {
        std::string opener = FindInPath("xdg-open");
        if (opener.empty()) return SE_ERR_NOASSOC;
        args = {opener, Absolute(file)};
    }
    const int err = SpawnDetached(std::move(args));
    if (err == 0) return 42;
    // Without this case SystemErrorOf would give ERROR_GEN_FAILURE (31), which would read as
    // SE_ERR_NOASSOC.
    if (err == ENOMEM) return SE_ERR_OOM;
    // An intermediate child that reported nothing (ECHILD) also maps to ERROR_GEN_FAILURE, so the
    // caller sees 31.
    const uint32_t error = pf::SystemErrorOf(err, file);
    return error <= 32 ? static_cast<intptr_t>(error) : intptr_t{SE_ERR_ACCESSDENIED};
}
