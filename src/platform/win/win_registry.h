#pragma once
// Per-user registry values read and written through the registry API itself, never through a tool whose
// output would have to be decoded from a console code page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnvale::win {

// A value exactly as stored: its type and its bytes (for strings, whatever terminator it was stored with).
struct RegValue
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    bool operator==(const RegValue&) const = default;
};

// All under HKEY_CURRENT_USER; `key` is a path such as L"Software\\...".
// A missing key or value reads as none; a read error other than absence also reads as none.
std::optional<RegValue> readRawValue(const std::wstring& key, const std::wstring& name);
std::optional<uint32_t> readDword(const std::wstring& key, const std::wstring& name);
std::optional<std::wstring> readString(const std::wstring& key, const std::wstring& name);

// Writes create the key when it does not exist. False when the registry refused.
bool writeRawValue(const std::wstring& key, const std::wstring& name, const RegValue& value);
bool writeDword(const std::wstring& key, const std::wstring& name, uint32_t value);
bool writeString(const std::wstring& key, const std::wstring& name, const std::wstring& value);
// True also when the value was already absent.
bool deleteValue(const std::wstring& key, const std::wstring& name);

RegValue stringValue(const std::wstring& text);
RegValue dwordValue(uint32_t value);

} // namespace tarnvale::win
