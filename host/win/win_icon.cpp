#include "win_icon.h"

#include <windows.h>

#include "resource.h"

void* tarnLoadProgramIcon(int size)
{
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, size,
                             size, LR_DEFAULTCOLOR);
    if (!icon)
        icon = LoadImageW(nullptr, MAKEINTRESOURCEW(32512) /* IDI_APPLICATION */, IMAGE_ICON, size, size,
                          LR_SHARED);
    return icon;
}

void tarnFreeIcon(void* icon)
{
    // Shared system icons must not be destroyed; DestroyIcon refuses them harmlessly.
    if (icon)
        DestroyIcon(static_cast<HICON>(icon));
}
