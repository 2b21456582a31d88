#include "win_process.h"

#include <windows.h>

#include <utility>

#include "win_paths.h"

namespace tarnvale::win {

std::wstring quoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes are literal except before a quote, where they must be doubled; the same holds for
    // those before the closing quote.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring commandLineFor(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    std::wstring line = quoteArgument(program);
    for (const std::wstring& argument : arguments) {
        line += L' ';
        line += quoteArgument(argument);
    }
    return line;
}

ChildProcess::ChildProcess(void* process, uint32_t pid) : m_process(process), m_pid(pid) {}

ChildProcess::~ChildProcess()
{
    if (m_process)
        CloseHandle(m_process);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_process(std::exchange(other.m_process, nullptr)), m_pid(std::exchange(other.m_pid, 0))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        if (m_process)
            CloseHandle(m_process);
        m_process = std::exchange(other.m_process, nullptr);
        m_pid = std::exchange(other.m_pid, 0);
    }
    return *this;
}

std::optional<uint32_t> ChildProcess::waitForExit(uint32_t timeoutMs)
{
    if (!m_process || WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(m_process, &code))
        return std::nullopt;
    return code;
}

bool ChildProcess::terminate(uint32_t exitCode)
{
    return m_process && TerminateProcess(m_process, exitCode);
}

ProcessJob::ProcessJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        CloseHandle(job);
        return;
    }
    m_job = job;
}

ProcessJob::~ProcessJob()
{
    if (m_job)
        CloseHandle(m_job);
}

bool ProcessJob::addCurrentProcess()
{
    return m_job && AssignProcessToJobObject(m_job, GetCurrentProcess());
}

StartResult ProcessJob::start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                              const std::wstring& workFolder)
{
    StartResult result;
    if (!m_job) {
        result.error = ERROR_INVALID_HANDLE;
        return result;
    }
    // With an application name the system runs exactly that file: no search of the working folder,
    // the program's folder or the search path.
    if (!isAbsolutePath(program)) {
        result.error = ERROR_BAD_PATHNAME;
        return result;
    }
    std::wstring line = commandLineFor(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so that nothing it starts in its first instants escapes.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        workFolder.empty() ? nullptr : workFolder.c_str(), &startup, &info)) {
        result.error = GetLastError();
        return result;
    }
    if (!AssignProcessToJobObject(m_job, info.hProcess)) {
        result.error = GetLastError();
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return result;
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    result.process = ChildProcess(info.hProcess, info.dwProcessId);
    return result;
}

ProcessJob& clientJob()
{
    static ProcessJob job;
    static const bool joined = job.addCurrentProcess();
    (void)joined;
    return job;
}

std::optional<uint32_t> startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                      const std::wstring& workFolder, uint32_t* error)
{
    if (!isAbsolutePath(program)) {
        if (error)
            *error = ERROR_BAD_PATHNAME;
        return std::nullopt;
    }
    std::wstring line = commandLineFor(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_BREAKAWAY_FROM_JOB | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        workFolder.empty() ? nullptr : workFolder.c_str(), &startup, &info)) {
        if (error)
            *error = GetLastError();
        return std::nullopt;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (error)
        *error = 0;
    return info.dwProcessId;
}

bool processRunning(uint32_t pid)
{
    return !waitForProcessGone(pid, 0);
}

bool waitForProcessGone(uint32_t pid, uint32_t timeoutMs)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    const DWORD waited = WaitForSingleObject(process, timeoutMs);
    CloseHandle(process);
    return waited == WAIT_OBJECT_0;
}

} // namespace tarnvale::win
