#pragma once
// The program's icon resource 101 (IDI_APP_ICON), for the window and the notification area.

// An HICON of the given size from the resource, or the system's default application icon when the
// resource cannot be loaded. The caller frees it with tarnFreeIcon.
void* tarnLoadProgramIcon(int size);
void tarnFreeIcon(void* icon);
