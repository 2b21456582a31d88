#pragma once
// One running client per user session: the first start holds a named mutex; a later start brings the
// running client's window forward and ends, instead of a second client fighting over the proxy and port.

#include <string>

namespace tarnvale::win {

inline constexpr const wchar_t* clientInstanceName = L"Local\\TarnvaleClientInstance";
inline constexpr const wchar_t* clientWindowClass = L"TARNVALE_RUNNER_WIN32_WINDOW";

class SingleInstance
{
public:
    enum class Role { primary, secondary, failed };

    explicit SingleInstance(const std::wstring& name = clientInstanceName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    [[nodiscard]] Role role() const { return m_role; }

    // Restores and raises the running client's window; false when there is none.
    static bool showRunningClient(const std::wstring& windowClass = clientWindowClass);

private:
    void* m_mutex = nullptr;
    Role m_role = Role::failed;
};

} // namespace tarnvale::win
