/*
 * Ends the process with a code, first handing the code to a test hook if one is set, then flushing
 * stdio.
 */
#include "platform/core/Process.h"

#include <cstdio>
#include <unistd.h>

namespace pf {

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
