#pragma once
// Start with Windows: the per-user Run entry, holding the client's full path in quotes so that a path
// with spaces cannot be read as a shorter program.

#include <string>

namespace tarnvale::win {

inline constexpr const wchar_t* runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* autostartValueName = L"Tarnvale";

std::wstring autostartCommand(const std::wstring& executable);
// Writes or removes the entry for `executable` (the running program when "").
bool setAutostart(bool enabled, const std::wstring& executable = {});
// Whether the entry exists and starts exactly `executable` (the running program when "").
bool autostartEnabled(const std::wstring& executable = {});

} // namespace tarnvale::win
