#include "win_paths.h"

#include <windows.h>

#include <shlobj.h>

namespace tarnvale::win {

std::wstring executablePath()
{
    // Paths may exceed MAX_PATH; the call truncates silently, so grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

std::wstring folderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring executableFolder()
{
    return folderOf(executablePath());
}

bool isAbsolutePath(const std::wstring& path)
{
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || unc;
}

bool fileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring systemFolder()
{
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0)
        return {};
    if (length >= folder.size()) {
        folder.resize(length);
        if (GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size())) != length - 1)
            return {};
        folder.resize(length - 1);
        return folder;
    }
    folder.resize(length);
    return folder;
}

std::wstring systemProgram(const std::wstring& fileName)
{
    const std::wstring folder = systemFolder();
    return folder.empty() ? std::wstring() : folder + L"\\" + fileName;
}

std::wstring windowsPowerShell()
{
    const std::wstring folder = systemFolder();
    return folder.empty() ? std::wstring() : folder + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
}

std::wstring userDataFolder()
{
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        CoTaskMemFree(folder);
        return {};
    }
    std::wstring path = std::wstring(folder) + L"\\Tarnvale";
    CoTaskMemFree(folder);
    return path;
}

std::wstring tempFolder()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length > folder.size())
        return {};
    folder.resize(length);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

std::optional<std::wstring> findProgramIn(const std::wstring& fileName,
                                          const std::vector<std::wstring>& folders)
{
    if (fileName.find_first_of(L"\\/:") != std::wstring::npos)
        return std::nullopt;
    for (const std::wstring& folder : folders) {
        if (!isAbsolutePath(folder))
            continue;
        const std::wstring candidate = folder + L"\\" + fileName;
        if (fileExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::wstring> findBundledProgram(const std::wstring& fileName)
{
    const std::wstring folder = executableFolder();
    return findProgramIn(fileName, {folder, folder + L"\\bin"});
}

std::vector<std::wstring> searchPathFolders()
{
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"PATH", value.data(), size);
    if (length == 0 || length >= size)
        return {};
    value.resize(length);
    std::vector<std::wstring> folders;
    size_t begin = 0;
    while (begin <= value.size()) {
        size_t end = value.find(L';', begin);
        if (end == std::wstring::npos)
            end = value.size();
        std::wstring entry = value.substr(begin, end - begin);
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        while (entry.size() > 3 && (entry.back() == L'\\' || entry.back() == L'/'))
            entry.pop_back();
        if (isAbsolutePath(entry))
            folders.push_back(entry);
        begin = end + 1;
    }
    return folders;
}

std::optional<std::wstring> findOnSearchPath(const std::wstring& fileName)
{
    return findProgramIn(fileName, searchPathFolders());
}

} // namespace tarnvale::win
