#include "win_proxy.h"

#include <windows.h>

#include <wininet.h>

#include <array>
#include <cstring>
#include <cwctype>
#include <string_view>
#include <utility>

namespace tarnvale::win {

namespace {

constexpr const wchar_t* enableName = L"ProxyEnable";
constexpr const wchar_t* serverName = L"ProxyServer";
constexpr const wchar_t* overrideName = L"ProxyOverride";
constexpr const wchar_t* autoConfigName = L"AutoConfigURL";

std::array<std::optional<RegValue>*, 4> fields(ProxySnapshot& s)
{
    return {&s.proxyEnable, &s.proxyServer, &s.proxyOverride, &s.autoConfigUrl};
}

std::array<const std::optional<RegValue>*, 4> fields(const ProxySnapshot& s)
{
    return {&s.proxyEnable, &s.proxyServer, &s.proxyOverride, &s.autoConfigUrl};
}

constexpr std::array<const wchar_t*, 4> names = {enableName, serverName, overrideName, autoConfigName};

std::wstring textOf(const RegValue& value)
{
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
        return {};
    std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

std::wstring trimmed(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool writeOrDelete(const wchar_t* name, const std::optional<RegValue>& value)
{
    return value ? writeRawValue(internetSettingsKey, name, *value) : deleteValue(internetSettingsKey, name);
}

std::optional<int> parsePort(const std::wstring& text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int port = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        port = port * 10 + (c - L'0');
    }
    return port;
}

std::optional<ProxyEndpoint> endpointOf(const ProxySnapshot& snapshot)
{
    if (!snapshot.proxyEnabled())
        return std::nullopt;
    const std::wstring server = snapshot.proxyServerText();
    const size_t first = server.find(L':');
    if (first == std::wstring::npos)
        return std::nullopt;
    const size_t last = server.rfind(L':');
    return ProxyEndpoint{server.substr(0, first), parsePort(server.substr(last + 1)).value_or(0)};
}

} // namespace

bool ProxySnapshot::proxyEnabled() const
{
    if (!proxyEnable || proxyEnable->type != REG_DWORD || proxyEnable->data.size() != sizeof(uint32_t))
        return false;
    uint32_t value = 0;
    std::memcpy(&value, proxyEnable->data.data(), sizeof(value));
    return value == 1;
}

std::wstring ProxySnapshot::proxyServerText() const
{
    return proxyServer ? trimmed(textOf(*proxyServer)) : std::wstring();
}

ProxySnapshot readProxySnapshot()
{
    ProxySnapshot snapshot;
    auto slots = fields(snapshot);
    for (size_t i = 0; i < names.size(); ++i)
        *slots[i] = readRawValue(internetSettingsKey, names[i]);
    return snapshot;
}

bool writeProxySnapshot(const ProxySnapshot& snapshot)
{
    bool ok = true;
    auto slots = fields(snapshot);
    for (size_t i = 0; i < names.size(); ++i)
        ok = writeOrDelete(names[i], *slots[i]) && ok;
    return ok;
}

bool notifyProxyChanged()
{
    const bool changed = InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0) != FALSE;
    const bool refreshed = InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0) != FALSE;
    return changed && refreshed;
}

bool WinSystemProxy::apply(int port)
{
    if (!m_applied && !m_snapshot)
        m_snapshot = readProxySnapshot();
    const std::wstring server = L"127.0.0.1:" + std::to_wstring(port);
    const bool written = writeDword(internetSettingsKey, enableName, 1) &&
                         writeString(internetSettingsKey, serverName, server) &&
                         writeString(internetSettingsKey, overrideName, proxyOverrideList);
    notifyProxyChanged();
    if (written)
        m_applied = true;
    return written;
}

std::optional<ProxyEndpoint> WinSystemProxy::previousEndpoint() const
{
    return m_snapshot ? endpointOf(*m_snapshot) : std::nullopt;
}

bool WinSystemProxy::restore(bool previousAlive)
{
    if (!m_applied)
        return true;
    m_applied = false;
    const std::optional<ProxySnapshot> snapshot = std::exchange(m_snapshot, std::nullopt);
    bool ok = false;
    if (!snapshot) {
        ok = writeDword(internetSettingsKey, enableName, 0);
    } else if (snapshot->proxyEnabled() && !(previousAlive && endpointOf(*snapshot))) {
        // A previous proxy that no longer answers would cut the user off: everything else comes back,
        // switched off.
        ProxySnapshot off = *snapshot;
        off.proxyEnable = dwordValue(0);
        ok = writeProxySnapshot(off);
    } else {
        ok = writeProxySnapshot(*snapshot);
    }
    notifyProxyChanged();
    return ok;
}

bool WinSystemProxy::pointsAt(int port)
{
    ProxySnapshot now = readProxySnapshot();
    return now.proxyEnabled() && now.proxyServerText() == L"127.0.0.1:" + std::to_wstring(port);
}

void WinSystemProxy::adopt(std::optional<ProxySnapshot> snapshot)
{
    m_snapshot = std::move(snapshot);
    m_applied = true;
}

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, uint8_t byte)
{
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xf];
}

std::optional<uint8_t> hexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> bytesFromHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const auto high = hexNibble(text[i]);
        const auto low = hexNibble(text[i + 1]);
        if (!high || !low)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*high << 4 | *low));
    }
    return bytes;
}

} // namespace

// Four fields joined by ";": "-" for an absent value, else the type in hex, ":" and the bytes in hex.
std::string encodeProxySnapshot(const ProxySnapshot& snapshot)
{
    std::string out;
    for (const std::optional<RegValue>* field : fields(snapshot)) {
        if (!out.empty())
            out += ';';
        if (!*field) {
            out += '-';
            continue;
        }
        for (int shift = 28; shift >= 0; shift -= 4)
            out += hexDigits[((*field)->type >> shift) & 0xf];
        out += ':';
        for (uint8_t byte : (*field)->data)
            appendHex(out, byte);
    }
    return out;
}

std::optional<ProxySnapshot> decodeProxySnapshot(const std::string& text)
{
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    for (size_t end = rest.find(';'); end != std::string_view::npos; end = rest.find(';')) {
        parts.push_back(rest.substr(0, end));
        rest = rest.substr(end + 1);
    }
    parts.push_back(rest);
    ProxySnapshot snapshot;
    const auto slots = fields(snapshot);
    if (parts.size() != slots.size())
        return std::nullopt;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (part == "-")
            continue;
        if (part.size() < 9 || part[8] != ':')
            return std::nullopt;
        const auto type = bytesFromHex(part.substr(0, 8));
        const auto data = bytesFromHex(part.substr(9));
        if (!type || !data)
            return std::nullopt;
        RegValue value;
        for (uint8_t byte : *type)
            value.type = value.type << 8 | byte;
        value.data = *data;
        *slots[i] = std::move(value);
    }
    return snapshot;
}

} // namespace tarnvale::win
