// Starting other programs: waited for (the launcher's driver installation)
// or left to run on their own (the launcher's medium files). The main
// program's own process services are in platform/core/Process.h.
#pragma once

#include <cstdint>

struct ProcessObject;
// A started process (the only kind of handle the platform hands out).
using HANDLE = ProcessObject*;

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    uint32_t dwProcessId = 0;
};

enum : uint32_t { INFINITE = 0xFFFFFFFF, WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF };

// Starts the program that the command line names. The line is split into
// words at blanks outside quotation marks (the marks themselves go): the
// first word is the program (a path relative to this process's current
// directory), the others its arguments. A batch file (".bat" or ".cmd",
// in any case) is a shell script here and runs through /bin/sh. The process
// starts in `currentDirectory` (nullptr: this process's own). False when it
// cannot start, with the error (a missing program: ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND); otherwise `info` holds its handle, to be closed.
bool CreateProcessA(const char* commandLine, const char* currentDirectory, PROCESS_INFORMATION* info);

// Waiting until a started process takes input: the platform has no such
// state, so it answers WAIT_OBJECT_0 at once for a live handle.
uint32_t WaitForInputIdle(HANDLE process, uint32_t milliseconds);

// Waits until the process has ended (INFINITE: however long it takes):
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a bad handle.
uint32_t WaitForSingleObject(HANDLE process, uint32_t milliseconds);

// Lets go of the handle; the process itself runs on.
bool CloseHandle(HANDLE process);

// Results of ShellExecuteA at or below 32 are errors.
enum : intptr_t { SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_OOM = 8, SE_ERR_NOASSOC = 31 };

// Opens `file` (relative to the current directory) with the default verb
// (operation nullptr or "open"; no other verb is known: SE_ERR_NOASSOC): an
// executable file starts as a process of its own, detached from this one
// (its own session, never waited for), in the current directory and without
// arguments; any other file or a folder goes to the desktop's default
// handler (xdg-open; SE_ERR_NOASSOC when there is none). Returns a value
// above 32 once started, else the error: SE_ERR_FNF for a missing file,
// SE_ERR_PNF for a missing folder, SE_ERR_ACCESSDENIED, ERROR_BAD_FORMAT
// (11) for a file the system cannot run.
intptr_t ShellExecuteA(const char* operation, const char* file);
