#pragma once
// Where things are: the running program, the system folder, the user's data folder. Programs are found
// only in folders named here, never in the working folder or the search path, so that a file of the same
// name planted in either is never run.

#include <optional>
#include <string>
#include <vector>

namespace tarnvale::win {

std::wstring executablePath();
std::wstring executableFolder();
// The folder part of a path ("" when it has none).
std::wstring folderOf(const std::wstring& path);
// Drive-letter or UNC path; a bare name or a relative path would be resolved against the working folder.
bool isAbsolutePath(const std::wstring& path);
bool fileExists(const std::wstring& path);

// System32 (for a 64-bit program).
std::wstring systemFolder();
// A program shipped with the system, by full path: systemProgram(L"reg.exe").
std::wstring systemProgram(const std::wstring& fileName);
// Windows PowerShell, by full path under the system folder.
std::wstring windowsPowerShell();
// The user's local application data folder with "\Tarnvale" appended; "" when the shell cannot tell.
std::wstring userDataFolder();
std::wstring tempFolder();

// The first of `folders` that holds `fileName`, by full path. Relative folders are skipped.
std::optional<std::wstring> findProgramIn(const std::wstring& fileName,
                                          const std::vector<std::wstring>& folders);
// A program that ships beside the client: its own folder, then its "bin" folder.
std::optional<std::wstring> findBundledProgram(const std::wstring& fileName);
// The absolute folders of the PATH variable, in order; "." and other relative entries are left out, so
// the working folder is never searched.
std::vector<std::wstring> searchPathFolders();
std::optional<std::wstring> findOnSearchPath(const std::wstring& fileName);

} // namespace tarnvale::win
