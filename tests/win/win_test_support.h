#pragma once
// Shared by the Windows layer's tests: a fresh scratch folder, bounded polling, and the helper program.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnvale::wintest {

// A new empty folder under the temporary folder; removed with its contents by the destructor.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::wstring& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

// Polls `condition` every few milliseconds until it holds or `timeoutMs` has passed.
bool waitUntil(const std::function<bool()>& condition, uint32_t timeoutMs);

// win_test_helper.exe, which the build puts beside every test program.
std::wstring helperProgram();

// The first line of a file as a number, when the file exists and holds one.
std::optional<uint32_t> readNumberFile(const std::wstring& path);

} // namespace tarnvale::wintest
