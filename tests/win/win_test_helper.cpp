// The other processes the Windows layer's tests need, chosen by the first argument:
//   sleep                       stays alive until killed (at most two minutes, so nothing is left behind)
//   client MODE PIDFILE         a stand-in client: joins its job, starts "sleep" and writes the child's id
//                               to PIDFILE; MODE job = through the job, plain = a plain CreateProcessW after
//                               joining (as any library would start one), detached = detached
//   instance NAME               exit code 10 when it became the only instance of NAME, 11 when another
//                               holds it, 12 when neither
//   hold NAME READYFILE         takes instance NAME, writes READYFILE and stays alive until killed
//   args OUTFILE ARGS...        writes the arguments it received to OUTFILE, UTF-16, each ended by a NUL
// Started under the name reg.exe it only leaves a file "reg-ran" in its own folder: the planted program.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win_paths.h"
#include "win_process.h"
#include "win_single_instance.h"

using namespace tarnvale::win;

namespace {

constexpr DWORD lifetimeMs = 120000;

bool writeNumberFile(const std::wstring& path, unsigned long value)
{
    const std::wstring partial = path + L".partial";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return false;
    std::fprintf(file, "%lu\n", value);
    std::fclose(file);
    return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

int plainStart(const std::wstring& program)
{
    std::wstring line = commandLineFor(program, {L"sleep"});
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
        return 0;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<int>(info.dwProcessId);
}

int client(const std::wstring& mode, const std::wstring& pidFile)
{
    if (!clientJob().valid())
        return 20;
    const std::wstring self = executablePath();
    unsigned long child = 0;
    ChildProcess started;
    if (mode == L"job") {
        StartResult result = clientJob().start(self, {L"sleep"});
        if (!result.process.valid())
            return 21;
        child = result.process.pid();
        started = std::move(result.process);
    } else if (mode == L"plain") {
        child = static_cast<unsigned long>(plainStart(self));
    } else if (mode == L"detached") {
        child = startDetached(self, {L"sleep"}, {}).value_or(0);
    }
    if (child == 0 || !writeNumberFile(pidFile, child))
        return 22;
    Sleep(lifetimeMs);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring self = executablePath();
    const std::wstring name = self.substr(self.find_last_of(L"\\/") + 1);
    if (_wcsicmp(name.c_str(), L"reg.exe") == 0) {
        FILE* marker = _wfopen((folderOf(self) + L"\\reg-ran").c_str(), L"wb");
        if (marker)
            std::fclose(marker);
        return 0;
    }
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == L"sleep") {
        Sleep(lifetimeMs);
        return 0;
    }
    if (args.size() == 3 && args[0] == L"client")
        return client(args[1], args[2]);
    if (args.size() == 2 && args[0] == L"instance") {
        const SingleInstance instance(args[1]);
        return instance.role() == SingleInstance::Role::primary     ? 10
               : instance.role() == SingleInstance::Role::secondary ? 11
                                                                    : 12;
    }
    if (args.size() == 3 && args[0] == L"hold") {
        const SingleInstance instance(args[1]);
        if (instance.role() != SingleInstance::Role::primary ||
            !writeNumberFile(args[2], GetCurrentProcessId()))
            return 13;
        Sleep(lifetimeMs);
        return 0;
    }
    if (args.size() >= 2 && args[0] == L"args") {
        FILE* out = _wfopen(args[1].c_str(), L"wb");
        if (!out)
            return 14;
        for (size_t i = 2; i < args.size(); ++i)
            std::fwrite(args[i].c_str(), sizeof(wchar_t), args[i].size() + 1, out);
        std::fclose(out);
        return 0;
    }
    std::fprintf(stderr, "win_test_helper: unknown arguments\n");
    return 2;
}
