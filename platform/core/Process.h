// Process-level services: ending the process (the single-instance lock is
// platform/core/InstanceLock.h).
// Starting other programs is the tools' business (tools/common/Process.h).
#pragma once

namespace pf {

// Ends the process at once with `code`: buffered output is flushed, nothing
// else runs (no destructors of static objects, no saving on the way out).
[[noreturn]] void ExitProcess(int code);

// Test programs replace the ending: the hook is called with the code in
// place of ending the process and must not return (it throws, so the test
// sees the exit where it happens). nullptr puts the real ending back.
using ExitProcessHook = void (*)(int code);
void SetExitProcessHook(ExitProcessHook hook);

} // namespace pf
