#include "win_test_support.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "win_paths.h"

namespace tarnvale::wintest {

namespace {

void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

} // namespace

ScratchFolder::ScratchFolder(const std::wstring& tag)
{
    const std::wstring base = win::tempFolder() + L"\\tarn-wintest-" + tag + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
    if (CreateDirectoryW(base.c_str(), nullptr))
        m_path = base;
}

ScratchFolder::~ScratchFolder()
{
    if (!m_path.empty())
        removeTree(m_path);
}

bool waitUntil(const std::function<bool()>& condition, uint32_t timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(10);
    }
}

std::wstring helperProgram()
{
    return win::executableFolder() + L"\\win_test_helper.exe";
}

std::optional<uint32_t> readNumberFile(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return std::nullopt;
    unsigned long value = 0;
    const int read = std::fscanf(file, "%lu", &value);
    std::fclose(file);
    if (read != 1)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace tarnvale::wintest
