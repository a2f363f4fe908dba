// Process-level services: the single-instance lock and ending the process.
// Starting other programs is the tools' business (tools/common/Process.h).
#pragma once

#include <string>

namespace pf {

// The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder of
// this user that nobody else may enter, else /tmp/nuvolex-<uid>, created
// with mode 0700 (and refused when it exists as anything else: a link, a
// folder of another user, or one others may enter). "" when neither is usable.
std::string PrivateRuntimeDir();

// A lock named `name` in the private runtime folder, held for the object's
// life (the system lets go of it when the process ends). Only this user's
// processes can hold or block it.
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Another process holds the lock.
    bool AlreadyExisted() const { return m_alreadyExisted; }
    // This process holds it.
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_alreadyExisted = false;
};

// Ends the process at once with `code`: buffered output is flushed, nothing
// else runs (no destructors of static objects, no saving on the way out).
[[noreturn]] void ExitProcess(int code);

// Test programs replace the ending: the hook is called with the code in
// place of ending the process and must not return (it throws, so the test
// sees the exit where it happens). nullptr puts the real ending back.
using ExitProcessHook = void (*)(int code);
void SetExitProcessHook(ExitProcessHook hook);

} // namespace pf
