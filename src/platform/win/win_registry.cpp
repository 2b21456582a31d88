/*
 * Reads, writes and deletes values below HKEY_CURRENT_USER. The raw read opens the key through Key
 * and returns type and bytes untouched, while the typed reads let RegGetValueW check the type and
 * terminate strings. The typed writes build a RegValue and pass it to writeRawValue, so a missing
 * key is created in one place. No handle outlives the call that opened it.
 */
#include "win_registry.h"

#include <windows.h>

#include <cstring>

namespace tarnvale::win {

namespace {

// Owns one key handle for a scope; a copy would close the same handle twice, so copying is
// deleted. A failed open does not throw: callers test get() first.
class Key
{
public:
    Key(const std::wstring& path, bool create)
    {
        const LSTATUS status =
            create
                ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key, nullptr)
                : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key);
        if (status != ERROR_SUCCESS)
            m_key = nullptr;
        // Kept so that deleteValue can tell an absent key from one that could not be opened.
        m_status = status;
    }
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    [[nodiscard]] HKEY get() const { return m_key; }
    [[nodiscard]] LSTATUS status() const { return m_status; }

private:
    HKEY m_key = nullptr;
    LSTATUS m_status = ERROR_SUCCESS;
};

} // namespace

std::optional<RegValue> readRawValue(const std::wstring& key, const std::wstring& name)
{
    // RegGetValueW adds a terminator to strings stored without one; a snapshot that must be put back
    // byte for byte reads the stored bytes instead. The size may grow between the two calls when someone
    // else writes the value, hence the loop.
    Key opened(key, false);
    if (!opened.get())
        return std::nullopt;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        RegValue value;
        value.data.resize(size);
        status = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, value.data.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        value.type = type;
        // The second query puts the real byte count in size. If the value shrank from 10 bytes to
        // 6 in between, the four left-over zero bytes are cut here.
        value.data.resize(size);
        return value;
    }
    return std::nullopt;
}

std::optional<uint32_t> readDword(const std::wstring& key, const std::wstring& name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<std::wstring> readString(const std::wstring& key, const std::wstring& name)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        // With RRF_NOEXPAND a REG_EXPAND_SZ value is not turned into REG_SZ, so it fails the type
        // check and reads as none.
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(),
                                      RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // The API counts bytes, the string counts wchar_t. A stored "abc" reports 8 bytes,
        // terminator included, which gives 5 units here and a size of 10 for the second call.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_NOEXPAND,
                              nullptr, text.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // Drops the terminator and the spare unit: for "abc" size is now 8, at most 4 units are
        // scanned, and 3 remain.
        text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
        return text;
    }
    return std::nullopt;
}

bool writeRawValue(const std::wstring& key, const std::wstring& name, const RegValue& value)
{
    Key opened(key, true);
    if (!opened.get())
        return false;
    return RegSetValueExW(opened.get(), name.c_str(), 0, value.type, value.data.data(),
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

bool writeDword(const std::wstring& key, const std::wstring& name, uint32_t value)
{
    return writeRawValue(key, name, dwordValue(value));
}

bool writeString(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    return writeRawValue(key, name, stringValue(value));
}

bool deleteValue(const std::wstring& key, const std::wstring& name)
{
    // Opened without creating, so that deleting from a missing key does not leave an empty key
    // behind.
    Key opened(key, false);
    if (!opened.get())
        return opened.status() == ERROR_FILE_NOT_FOUND;
    const LSTATUS status = RegDeleteValueW(opened.get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

RegValue stringValue(const std::wstring& text)
{
    RegValue value;
    value.type = REG_SZ;
    // The registry stores REG_SZ bytes as given, so the terminator must be among them: L"ab" takes
    // 6 bytes, an empty text 2.
    value.data.resize((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(value.data.data(), text.c_str(), value.data.size());
    return value;
}

RegValue dwordValue(uint32_t number)
{
    RegValue value;
    value.type = REG_DWORD;
    value.data.resize(sizeof(uint32_t));
    std::memcpy(value.data.data(), &number, sizeof(uint32_t));
    return value;
}

} // namespace tarnvale::win
