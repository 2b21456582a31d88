#include "win_autostart.h"

#include "win_paths.h"
#include "win_registry.h"

namespace tarnvale::win {

std::wstring autostartCommand(const std::wstring& executable)
{
    return L"\"" + executable + L"\"";
}

bool setAutostart(bool enabled, const std::wstring& executable)
{
    const std::wstring program = executable.empty() ? executablePath() : executable;
    if (!enabled)
        return deleteValue(runKey, autostartValueName);
    if (!isAbsolutePath(program))
        return false;
    return writeString(runKey, autostartValueName, autostartCommand(program));
}

bool autostartEnabled(const std::wstring& executable)
{
    const std::wstring program = executable.empty() ? executablePath() : executable;
    const auto command = readString(runKey, autostartValueName);
    return command && *command == autostartCommand(program);
}

} // namespace tarnvale::win
