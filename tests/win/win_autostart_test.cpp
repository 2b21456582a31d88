// Start with Windows: the Run entry appears with the client's quoted full path (non-ASCII and spaces
// included), is recognised only for that program, and disappears again.

#include <windows.h>

#include <string>

#include "win_autostart.h"
#include "win_check.h"
#include "win_paths.h"
#include "win_registry.h"

using namespace tarnvale::win;

namespace {

void testEntryAppearsAndDisappears()
{
    const std::wstring client = L"C:\\Program Files\\Tarnvale \u5ba2\u6237\u7aef\\tarnvale_client.exe";
    // The result is ignored because the entry may already be absent; either way the next check
    // starts without one.
    deleteValue(runKey, autostartValueName);
    TARN_CHECK(!autostartEnabled(client));

    TARN_CHECK(setAutostart(true, client));
    wchar_t stored[512] = {};
    DWORD size = sizeof(stored);
    // Reads through the Windows API instead of readString, so the write is checked independently;
    // RRF_RT_REG_SZ makes any other value type fail.
    TARN_CHECK(RegGetValueW(HKEY_CURRENT_USER, runKey, autostartValueName, RRF_RT_REG_SZ, nullptr, stored,
                            &size) == ERROR_SUCCESS);
    // Without the quotes, the space in "Program Files" would make the command line ambiguous.
    TARN_CHECK(stored == L"\"" + client + L"\"");
    TARN_CHECK(autostartEnabled(client));
    // Same file name in another folder, so matching on the name alone would fail here.
    TARN_CHECK(!autostartEnabled(L"C:\\Other\\tarnvale_client.exe"));

    TARN_CHECK(setAutostart(false, client));
    TARN_CHECK(!readRawValue(runKey, autostartValueName));
    TARN_CHECK(!autostartEnabled(client));
    // Switching off what is already off is no error.
    TARN_CHECK(setAutostart(false, client));
}

void testRunningProgramByDefault()
{
    TARN_CHECK(setAutostart(true));
    TARN_CHECK(readString(runKey, autostartValueName) == L"\"" + executablePath() + L"\"");
    TARN_CHECK(autostartEnabled());
    TARN_CHECK(setAutostart(false));
    TARN_CHECK(!autostartEnabled());
}

void testOtherEntriesAreLeftAlone()
{
    // A neighbour under the same key: clearing the whole key instead of one value would lose it.
    TARN_CHECK(writeString(runKey, L"SomeoneElse", L"\"C:\\x.exe\""));
    setAutostart(true, L"C:\\Tarnvale\\tarnvale_client.exe");
    setAutostart(false, L"C:\\Tarnvale\\tarnvale_client.exe");
    TARN_CHECK(readString(runKey, L"SomeoneElse") == L"\"C:\\x.exe\"");
    deleteValue(runKey, L"SomeoneElse");
}

void testRelativePathIsRefused()
{
    TARN_CHECK(!setAutostart(true, L"tarnvale_client.exe"));
    // Depends on the earlier tests having removed their entry, since this one deletes nothing
    // first.
    TARN_CHECK(!readRawValue(runKey, autostartValueName));
}

} // namespace

int main()
{
    testEntryAppearsAndDisappears();
    testRunningProgramByDefault();
    testOtherEntriesAreLeftAlone();
    testRelativePathIsRefused();
    // A failed check does not stop the run, so failures from all four tests reach this exit
    // status.
    return tarnvale::wintest::finish("win_autostart_test");
}
