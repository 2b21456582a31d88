// One client per session: a second start, in this process or another, is told it is secondary; the
// instance is free again once the holder closes it or is killed.

#include <windows.h>

#include <string>

#include "win_check.h"
#include "win_process.h"
#include "win_single_instance.h"
#include "win_test_support.h"

using namespace tarnvale::win;
using namespace tarnvale::wintest;

namespace {

constexpr uint32_t boundMs = 20000;
constexpr uint32_t becamePrimary = 10;
constexpr uint32_t foundAnother = 11;

std::wstring uniqueName(const wchar_t* tag)
{
    return std::wstring(L"Local\\TarnvaleTest-") + tag + L"-" + std::to_wstring(GetCurrentProcessId());
}

std::optional<uint32_t> otherProcessClaims(const std::wstring& name)
{
    ProcessJob job;
    StartResult started = job.start(helperProgram(), {L"instance", name});
    if (!started.process.valid())
        return std::nullopt;
    return started.process.waitForExit(boundMs);
}

void testSecondStartIsSecondary()
{
    const std::wstring name = uniqueName(L"second");
    {
        const SingleInstance first(name);
        TARN_CHECK(first.role() == SingleInstance::Role::primary);
        const SingleInstance again(name);
        TARN_CHECK(again.role() == SingleInstance::Role::secondary);
        TARN_CHECK(otherProcessClaims(name) == foundAnother);
    }
    TARN_CHECK(otherProcessClaims(name) == becamePrimary);
    const SingleInstance afterwards(name);
    TARN_CHECK(afterwards.role() == SingleInstance::Role::primary);
}

void testKilledHolderFreesTheInstance()
{
    const std::wstring name = uniqueName(L"killed");
    ScratchFolder folder(L"instance");
    const std::wstring ready = folder.path() + L"\\ready";
    ProcessJob job;
    StartResult holder = job.start(helperProgram(), {L"hold", name, ready});
    TARN_CHECK(holder.process.valid());
    TARN_CHECK(waitUntil([&] { return readNumberFile(ready).has_value(); }, boundMs));
    TARN_CHECK(SingleInstance(name).role() == SingleInstance::Role::secondary);
    TARN_CHECK(holder.process.terminate(9) && holder.process.waitForExit(boundMs).has_value());
    TARN_CHECK(SingleInstance(name).role() == SingleInstance::Role::primary);
}

void testRunningClientIsFound()
{
    // A window of the client's class stands for the running client; without one there is nothing to show.
    const wchar_t* className = L"TarnvaleTestRunnerWindow";
    TARN_CHECK(!SingleInstance::showRunningClient(className));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    TARN_CHECK(RegisterClassW(&windowClass) != 0);
    HWND window = CreateWindowExW(0, className, L"Tarnvale", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    TARN_CHECK(window != nullptr);
    TARN_CHECK(SingleInstance::showRunningClient(className));
    DestroyWindow(window);
    TARN_CHECK(!SingleInstance::showRunningClient(className));
}

} // namespace

int main()
{
    testSecondStartIsSecondary();
    testKilledHolderFreesTheInstance();
    testRunningClientIsFound();
    return finish("win_single_instance_test");
}
