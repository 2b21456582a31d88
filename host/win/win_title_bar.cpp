/*
 * Copies the user's light or dark app theme from the registry to a window's title bar through DWM,
 * and picks out the messages after which a caller should do so again.
 */
#include "win_title_bar.h"

#include <windows.h>

#include <dwmapi.h>

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD immersiveDarkModeAttribute = 20;
} // namespace

bool tarnApplyTitleBarTheme(void* window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return false;
    // The registry value tells whether apps are light, so it is inverted: 0 gives TRUE, any other
    // number gives FALSE.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    return SUCCEEDED(
        DwmSetWindowAttribute(static_cast<HWND>(window), immersiveDarkModeAttribute, &dark, sizeof(dark)));
}

unsigned tarnColorSchemeChangedMessage()
{
    return WM_DWMCOLORIZATIONCOLORCHANGED;
}

void* tarnColorSchemeChangedWindow(const void* message)
{
    const MSG* msg = static_cast<const MSG*>(message);
    return msg && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ? msg->hwnd : nullptr;
}
