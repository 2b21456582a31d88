/*
 * Points stdout and stderr at the parent's console, or at a new one under a debugger; with
 * neither, both streams stay as they were.
 */
#include "win_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

bool tarnAttachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
        FILE* unused = nullptr;
        if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
            _dup2(_fileno(stdout), 1);
        if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
            _dup2(_fileno(stdout), 2);
        // The C++ streams follow the reopened C streams.
        std::ios::sync_with_stdio();
        return true;
    }
    return false;
}
