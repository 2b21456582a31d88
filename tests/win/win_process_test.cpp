// Processes the client starts end with it, even when it is killed; what must outlive it (the update swap)
// does; and nothing is run by a bare name, so a planted reg.exe in the working folder never runs.

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "win_check.h"
#include "win_paths.h"
#include "win_process.h"
#include "win_proxy.h"
#include "win_test_support.h"

using namespace tarnvale::win;
using namespace tarnvale::wintest;

namespace {

constexpr uint32_t boundMs = 20000;

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

void testArgumentsSurviveTheCommandLine()
{
    const std::vector<std::wstring> arguments = {L"plain",           L"",
                                                 L"two words",       L"quote\"inside",
                                                 L"trailing\\",      L"C:\\Program Files\\x\\",
                                                 L"back\\\\\"slash", L"\u4ee3\u7406 \u914d\u7f6e",
                                                 L"tab\there",       L"\\\\server\\share"};
    const std::wstring line = commandLineFor(L"C:\\Program Files\\Tarnvale\\sing-box.exe", arguments);
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    TARN_CHECK(split && count == static_cast<int>(arguments.size()) + 1);
    if (!split)
        return;
    TARN_CHECK(std::wstring(split[0]) == L"C:\\Program Files\\Tarnvale\\sing-box.exe");
    for (int i = 1; i < count && i <= static_cast<int>(arguments.size()); ++i)
        TARN_CHECK_ROW(narrow(arguments[i - 1]), split[i] == arguments[i - 1]);
    LocalFree(split);
}

std::vector<std::wstring> readArgumentsFile(const std::wstring& path)
{
    std::vector<std::wstring> received;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return received;
    std::wstring current;
    wchar_t unit = 0;
    while (std::fread(&unit, sizeof(unit), 1, file) == 1) {
        if (unit == L'\0') {
            received.push_back(current);
            current.clear();
        } else {
            current += unit;
        }
    }
    std::fclose(file);
    return received;
}

void testChildReceivesItsArguments()
{
    // What a started program's own runtime splits its command line into: the update swap's twelve
    // arguments, with the spaces, quotes, trailing backslashes and non-ASCII that real folders have.
    ScratchFolder folder(L"args \u66f4\u65b0");
    const std::wstring out = folder.path() + L"\\received";
    const std::vector<std::wstring> sent = {L"-NoProfile",
                                            L"-WindowStyle",
                                            L"Hidden",
                                            L"-ExecutionPolicy",
                                            L"Bypass",
                                            L"-File",
                                            folder.path() + L"\\swap_win.ps1",
                                            L"4242",
                                            folder.path() + L"\\extracted",
                                            L"C:\\Program Files\\Tarnvale\\",
                                            L"C:\\Users\\o'brien \"x\"\\tarnvale_client.exe",
                                            L""};
    std::vector<std::wstring> arguments = {L"args", out};
    arguments.insert(arguments.end(), sent.begin(), sent.end());
    ProcessJob job;
    StartResult started = job.start(helperProgram(), arguments, folder.path());
    TARN_CHECK(started.process.valid() && started.process.waitForExit(boundMs) == 0u);
    const std::vector<std::wstring> received = readArgumentsFile(out);
    TARN_CHECK(received.size() == sent.size());
    for (size_t i = 0; i < sent.size() && i < received.size(); ++i)
        TARN_CHECK_ROW(narrow(sent[i]), received[i] == sent[i]);
}

// Starts the stand-in client (outside any job of ours, as the user's shell would), waits for the id of
// the child it started, kills the client, and answers whether the child ended within the bound.
struct KillOutcome
{
    bool childStarted = false;
    bool childInJob = false;
    bool childGone = false;
    uint32_t child = 0;
};

bool inSomeJob(uint32_t pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    BOOL inJob = FALSE;
    const bool asked = process && IsProcessInJob(process, nullptr, &inJob);
    if (process)
        CloseHandle(process);
    return asked && inJob;
}

KillOutcome killClient(const std::wstring& mode, bool waitForChild)
{
    KillOutcome outcome;
    ScratchFolder folder(L"kill");
    const std::wstring pidFile = folder.path() + L"\\child.pid";
    const auto client = startDetached(helperProgram(), {L"client", mode, pidFile}, folder.path());
    if (!client)
        return outcome;
    outcome.childStarted = waitUntil([&] { return readNumberFile(pidFile).has_value(); }, boundMs);
    outcome.child = readNumberFile(pidFile).value_or(0);
    outcome.childStarted = outcome.childStarted && processRunning(outcome.child);
    outcome.childInJob = outcome.childStarted && inSomeJob(outcome.child);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, *client);
    if (process) {
        TerminateProcess(process, 9);
        WaitForSingleObject(process, boundMs);
        CloseHandle(process);
    }
    outcome.childGone = outcome.child != 0 && waitForProcessGone(outcome.child, waitForChild ? boundMs : 0);
    return outcome;
}

void testKilledClientTakesItsChildren()
{
    for (const std::wstring mode : {L"job", L"plain"}) {
        const KillOutcome outcome = killClient(mode, true);
        TARN_CHECK_ROW(narrow(mode), outcome.childStarted);
        TARN_CHECK_ROW(narrow(mode), outcome.childInJob);
        TARN_CHECK_ROW(narrow(mode), outcome.childGone);
    }
}

void testDetachedOutlivesTheClient()
{
    // Outside every job (this test runs in none), so nothing ties it to the client: still there once the
    // client is gone.
    const KillOutcome outcome = killClient(L"detached", false);
    TARN_CHECK(outcome.childStarted);
    TARN_CHECK(!outcome.childInJob);
    TARN_CHECK(!outcome.childGone);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, outcome.child);
    if (process) {
        TerminateProcess(process, 9);
        WaitForSingleObject(process, boundMs);
        CloseHandle(process);
    }
}

void testPlantedRegIsNeverRun()
{
    ScratchFolder work(L"planted");
    const std::wstring planted = work.path() + L"\\reg.exe";
    const std::wstring marker = work.path() + L"\\reg-ran";
    TARN_CHECK(CopyFileW(helperProgram().c_str(), planted.c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    TARN_CHECK(SetCurrentDirectoryW(work.path().c_str()));

    // A full proxy cycle, a system program by its full path, a start by bare name.
    WinSystemProxy proxy;
    proxy.apply(41234);
    proxy.restore(false);
    TARN_CHECK(systemProgram(L"reg.exe") == systemFolder() + L"\\reg.exe");
    TARN_CHECK(isAbsolutePath(systemFolder()));
    ProcessJob job;
    StartResult byName = job.start(L"reg.exe", {L"query", L"HKCU"});
    TARN_CHECK(!byName.process.valid() && byName.error == ERROR_BAD_PATHNAME);
    StartResult relative = job.start(L".\\reg.exe", {});
    TARN_CHECK(!relative.process.valid());
    TARN_CHECK(!startDetached(L"reg.exe", {}, work.path()));
    StartResult system = job.start(systemProgram(L"reg.exe"), {L"query", L"HKCU\\Software"}, work.path());
    TARN_CHECK(system.process.valid() && system.process.waitForExit(boundMs).has_value());
    TARN_CHECK(!findProgramIn(L"reg.exe", {L".", L"", L"work"}));
    TARN_CHECK(!findBundledProgram(L"reg.exe"));
    TARN_CHECK(!fileExists(marker));

    // The marker does appear when the planted program is run on purpose, so its absence above means
    // something.
    StartResult onPurpose = job.start(planted, {});
    TARN_CHECK(onPurpose.process.valid() && onPurpose.process.waitForExit(boundMs) == 0u);
    TARN_CHECK(fileExists(marker));
    SetCurrentDirectoryW(previous);
}

void testLookupOnlyInNamedFolders()
{
    ScratchFolder first(L"first");
    ScratchFolder second(L"second");
    const std::wstring core = second.path() + L"\\sing-box.exe";
    TARN_CHECK(CopyFileW(helperProgram().c_str(), core.c_str(), FALSE));
    TARN_CHECK(findProgramIn(L"sing-box.exe", {first.path(), second.path()}) == core);
    TARN_CHECK(!findProgramIn(L"..\\sing-box.exe", {first.path() + L"\\x"}));
    TARN_CHECK(findBundledProgram(L"win_test_helper.exe") == helperProgram());
    TARN_CHECK(isAbsolutePath(userDataFolder()) && userDataFolder().ends_with(L"\\Tarnvale"));
    TARN_CHECK(isAbsolutePath(tempFolder()));
    TARN_CHECK(windowsPowerShell() == systemFolder() + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

void testSearchPathSkipsTheWorkingFolder()
{
    // PATH with ".", an empty entry, a relative folder and a quoted absolute one; the program exists in
    // the working folder (where a "where"-style lookup would find it first) and in the quoted folder.
    ScratchFolder work(L"cwd");
    ScratchFolder listed(L"listed dir");
    TARN_CHECK(CopyFileW(helperProgram().c_str(), (work.path() + L"\\sing-box.exe").c_str(), FALSE));
    const std::wstring core = listed.path() + L"\\sing-box.exe";
    TARN_CHECK(CopyFileW(helperProgram().c_str(), core.c_str(), FALSE));
    wchar_t previousFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previousFolder);
    std::wstring previousPath(32767, L'\0');
    previousPath.resize(GetEnvironmentVariableW(L"PATH", previousPath.data(), 32767));
    SetCurrentDirectoryW(work.path().c_str());
    SetEnvironmentVariableW(L"PATH", (L".;;bin;\"" + listed.path() + L"\\\";C:\\nowhere").c_str());

    const std::vector<std::wstring> folders = searchPathFolders();
    TARN_CHECK(folders.size() == 2 && folders[0] == listed.path() && folders[1] == L"C:\\nowhere");
    TARN_CHECK(findOnSearchPath(L"sing-box.exe") == core);
    SetEnvironmentVariableW(L"PATH", L".;bin");
    TARN_CHECK(!findOnSearchPath(L"sing-box.exe"));

    SetEnvironmentVariableW(L"PATH", previousPath.c_str());
    SetCurrentDirectoryW(previousFolder);
}

} // namespace

int main()
{
    // The detached case below tells "in a job" from "in none"; that needs a test outside any job.
    BOOL selfInJob = TRUE;
    TARN_CHECK(IsProcessInJob(GetCurrentProcess(), nullptr, &selfInJob) && !selfInJob);
    testArgumentsSurviveTheCommandLine();
    testChildReceivesItsArguments();
    testKilledClientTakesItsChildren();
    testDetachedOutlivesTheClient();
    testPlantedRegIsNeverRun();
    testLookupOnlyInNamedFolders();
    testSearchPathSkipsTheWorkingFolder();
    return finish("win_process_test");
}
