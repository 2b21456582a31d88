// The user's proxy setting survives the client byte for byte: whatever the four Internet Settings values
// held before the first apply (non-ASCII text, other types, absent values) is what they hold after the
// restore, except that a previous proxy that no longer answers comes back switched off.

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "win_check.h"
#include "win_proxy.h"
#include "win_registry.h"

using namespace tarnvale::win;

namespace {

RegValue rawString(const std::wstring& text, DWORD type = REG_SZ)
{
    RegValue value;
    value.type = type;
    value.data.resize((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(value.data.data(), text.c_str(), value.data.size());
    return value;
}

struct Row
{
    std::string name;
    ProxySnapshot before;
    bool previousAlive;
    bool comesBackOff; // the previous proxy is put back switched off
};

std::vector<Row> rows()
{
    const std::wstring server = L"\u4ee3\u7406.\u4f8b\u5b50.\u6d4b\u8bd5:8080";
    const std::wstring bypass = L"*.\u5185\u90e8;*.intern-\u00fc\u00df;<local>";
    const std::wstring pac = L"http://\u914d\u7f6e.example/\u4ee3\u7406.pac";
    std::vector<Row> table;
    table.push_back({"enabled, live, every value non-ASCII",
                     {dwordValue(1), rawString(server), rawString(bypass), rawString(pac)},
                     true,
                     false});
    table.push_back({"disabled, with a server and a bypass list",
                     {dwordValue(0), rawString(L"10.0.0.5:3128"), rawString(bypass), std::nullopt},
                     false,
                     false});
    table.push_back({"nothing configured", {}, false, false});
    // Types other tools write: each comes back with its own type, the expandable one unexpanded.
    RegValue binaryOff;
    binaryOff.type = REG_BINARY;
    binaryOff.data = {0, 0, 0, 0};
    table.push_back({"unusual types: binary flag, expandable PAC",
                     {binaryOff, rawString(server), rawString(bypass),
                      rawString(L"%USERPROFILE%\\\u4ee3\u7406.pac", REG_EXPAND_SZ)},
                     true,
                     false});
    table.push_back({"enabled but the previous proxy is down",
                     {dwordValue(1), rawString(server), rawString(bypass), rawString(pac)},
                     false,
                     true});
    table.push_back(
        {"enabled with a per-scheme list that names no single port",
         {dwordValue(1), rawString(L"http=\u4ee3\u7406;https=\u4ee3\u7406"), std::nullopt, std::nullopt},
         true,
         true});
    return table;
}

void clearProxy()
{
    writeProxySnapshot({});
}

void testRoundTrip()
{
    const int port = 43117;
    for (const Row& row : rows()) {
        clearProxy();
        TARN_CHECK_ROW(row.name, writeProxySnapshot(row.before));
        TARN_CHECK_ROW(row.name, readProxySnapshot() == row.before);

        WinSystemProxy proxy;
        TARN_CHECK_ROW(row.name, proxy.apply(port));
        TARN_CHECK_ROW(row.name, proxy.applied());
        TARN_CHECK_ROW(row.name, WinSystemProxy::pointsAt(port));
        TARN_CHECK_ROW(row.name, readDword(internetSettingsKey, L"ProxyEnable") == 1u);
        TARN_CHECK_ROW(row.name, readString(internetSettingsKey, L"ProxyServer") == L"127.0.0.1:43117");
        TARN_CHECK_ROW(row.name, readString(internetSettingsKey, L"ProxyOverride") == proxyOverrideList);
        // The keep-alive patrol applies again: the snapshot still describes the user's own setting.
        TARN_CHECK_ROW(row.name, proxy.apply(port));
        TARN_CHECK_ROW(row.name, proxy.snapshot() == row.before);

        // The crash journal keeps the snapshot as text; what it reads back is the same snapshot.
        const std::string journal = encodeProxySnapshot(*proxy.snapshot());
        TARN_CHECK_ROW(row.name, decodeProxySnapshot(journal) == row.before);

        TARN_CHECK_ROW(row.name, proxy.restore(row.previousAlive));
        TARN_CHECK_ROW(row.name, !proxy.applied() && !proxy.snapshot());
        TARN_CHECK_ROW(row.name, !WinSystemProxy::pointsAt(port));
        ProxySnapshot expected = row.before;
        if (row.comesBackOff)
            expected.proxyEnable = dwordValue(0);
        TARN_CHECK_ROW(row.name, readProxySnapshot() == expected);
        // Used once: a second restore leaves the setting alone.
        writeDword(internetSettingsKey, L"ProxyEnable", 1);
        TARN_CHECK_ROW(row.name, proxy.restore(false));
        TARN_CHECK_ROW(row.name, readDword(internetSettingsKey, L"ProxyEnable") == 1u);
    }
}

void testNonAsciiReadsBackAsText()
{
    // What the layer wrote is ordinary UTF-16 text to any other reader of the registry.
    clearProxy();
    const std::wstring server = L"\u0432\u0435\u0431-\u043f\u0440\u043e\u043a\u0441\u0438:3128";
    WinSystemProxy proxy;
    writeString(internetSettingsKey, L"ProxyServer", server);
    writeDword(internetSettingsKey, L"ProxyEnable", 1);
    proxy.apply(5000);
    TARN_CHECK(proxy.snapshot()->proxyServerText() == server);
    const auto endpoint = proxy.previousEndpoint();
    TARN_CHECK(endpoint && endpoint->host == L"\u0432\u0435\u0431-\u043f\u0440\u043e\u043a\u0441\u0438" &&
               endpoint->port == 3128);
    proxy.restore(true);
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    TARN_CHECK(RegGetValueW(HKEY_CURRENT_USER, internetSettingsKey, L"ProxyServer", RRF_RT_REG_SZ, nullptr,
                            text, &size) == ERROR_SUCCESS);
    TARN_CHECK(server == text);
}

void testRestoreWithoutApply()
{
    clearProxy();
    writeDword(internetSettingsKey, L"ProxyEnable", 1);
    writeString(internetSettingsKey, L"ProxyServer", L"10.1.1.1:8080");
    const ProxySnapshot before = readProxySnapshot();
    WinSystemProxy proxy;
    TARN_CHECK(proxy.restore(false));
    TARN_CHECK(readProxySnapshot() == before);
}

void testAdoptedWithoutSnapshotSwitchesOff()
{
    // A journal that names our dead port but whose snapshot cannot be read: the way back is "off".
    clearProxy();
    WinSystemProxy proxy;
    proxy.apply(40001);
    WinSystemProxy afterCrash;
    afterCrash.adopt(decodeProxySnapshot("not a snapshot"));
    TARN_CHECK(afterCrash.applied() && !afterCrash.snapshot());
    TARN_CHECK(afterCrash.restore(true));
    TARN_CHECK(readDword(internetSettingsKey, L"ProxyEnable") == 0u);
}

void testJournalTextRejectsDamage()
{
    const ProxySnapshot snapshot{dwordValue(1), rawString(L"a:1"), std::nullopt, std::nullopt};
    const std::string text = encodeProxySnapshot(snapshot);
    TARN_CHECK(decodeProxySnapshot(text) == snapshot);
    for (const std::string& damaged : {text.substr(0, text.size() - 1), text + ";-", std::string("-;-;-"),
                                       text.substr(0, 5), std::string()})
        TARN_CHECK_ROW(damaged, !decodeProxySnapshot(damaged));
}

} // namespace

int main()
{
    testRoundTrip();
    testNonAsciiReadsBackAsText();
    testRestoreWithoutApply();
    testAdoptedWithoutSnapshotSwitchesOff();
    testJournalTextRejectsDamage();
    clearProxy();
    return tarnvale::wintest::finish("win_proxy_test");
}
