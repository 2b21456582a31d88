#pragma once
// Resource ids of tarnvale_client.exe.

#define IDI_APP_ICON 101
