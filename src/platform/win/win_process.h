#pragma once
// Child processes started by full path only, tied to the client through a job object: when the client
// ends for any reason, including being killed, the system ends every process of the job with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnvale::win {

// One argument quoted so that the C runtime's and CommandLineToArgvW's splitting give it back unchanged.
std::wstring quoteArgument(const std::wstring& argument);
std::wstring commandLineFor(const std::wstring& program, const std::vector<std::wstring>& arguments);

class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(void* process, uint32_t pid);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] bool valid() const { return m_process != nullptr; }
    [[nodiscard]] uint32_t pid() const { return m_pid; }
    // The exit code once the process has ended within `timeoutMs`; none while it still runs.
    std::optional<uint32_t> waitForExit(uint32_t timeoutMs);
    bool terminate(uint32_t exitCode = 1);

private:
    void* m_process = nullptr;
    uint32_t m_pid = 0;
};

// The outcome of a start: the child, or the system's error code.
struct StartResult
{
    ChildProcess process;
    uint32_t error = 0;
};

class ProcessJob
{
public:
    // A job whose processes all end when its last handle closes. Processes started detached may leave it.
    ProcessJob();
    ~ProcessJob();
    ProcessJob(const ProcessJob&) = delete;
    ProcessJob& operator=(const ProcessJob&) = delete;

    [[nodiscard]] bool valid() const { return m_job != nullptr; }
    // Puts the calling process into the job, so that everything it starts afterwards (by any means)
    // belongs to the job too. The job's handle then lives as long as the process.
    bool addCurrentProcess();
    // `program` must be a full path: it is never looked up. `workFolder` "" keeps the caller's.
    StartResult start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      const std::wstring& workFolder = {});

private:
    void* m_job = nullptr;
};

// The job of the running client, created on first use; the client's own process joins it.
ProcessJob& clientJob();

// Starts a process that outlives the client (it leaves the client's job and gets no console window).
// Returns its id, or none with the system's error code in `error`.
std::optional<uint32_t> startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                      const std::wstring& workFolder, uint32_t* error = nullptr);

// Whether a process with this id runs now.
bool processRunning(uint32_t pid);
// Waits at most `timeoutMs` for the process to end; true when it is gone.
bool waitForProcessGone(uint32_t pid, uint32_t timeoutMs);

} // namespace tarnvale::win
