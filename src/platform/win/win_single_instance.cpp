#include "win_single_instance.h"

#include <windows.h>

namespace tarnvale::win {

SingleInstance::SingleInstance(const std::wstring& name)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) {
        // A mutex of this name held by another user's elevated client cannot be opened: still a client
        // is running for this session.
        m_role = GetLastError() == ERROR_ACCESS_DENIED ? Role::secondary : Role::failed;
        return;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        m_role = Role::secondary;
        return;
    }
    m_mutex = mutex;
    m_role = Role::primary;
}

SingleInstance::~SingleInstance()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool SingleInstance::showRunningClient(const std::wstring& windowClass)
{
    HWND window = FindWindowW(windowClass.c_str(), nullptr);
    if (!window)
        return false;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
    return true;
}

} // namespace tarnvale::win
