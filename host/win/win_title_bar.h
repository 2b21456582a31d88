#pragma once
// The window's title bar follows the user's light or dark app theme.

// Reads "AppsUseLightTheme" and sets the dark title-bar attribute of `window` (an HWND) from it; leaves
// the title bar alone when the value cannot be read. Call again when the colour scheme changes.
bool tarnApplyTitleBarTheme(void* window);

// The message Windows sends when the colour scheme changed (WM_DWMCOLORIZATIONCOLORCHANGED).
unsigned tarnColorSchemeChangedMessage();

// The window a message is for when the message (a MSG) reports a colour-scheme change, else null.
void* tarnColorSchemeChangedWindow(const void* message);
