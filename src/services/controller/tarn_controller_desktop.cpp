// The controller's side of the desktop host: the tray commands it answers.

#include <QCoreApplication>

#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"

namespace tarnvale {

void TarnController::setProcessExit(std::function<void(int)> exitProcess)
{
    m_exitProcess = std::move(exitProcess);
}

void TarnController::bindDesktopLifecycleHandlers()
{
    auto checkUpdate = [this]() -> QCoro::Task<> { co_await checkForUpdate(true); };
    auto cleanQuit = [this]() -> QCoro::Task<> {
        co_await disconnect();
        if (m_exitProcess)
            m_exitProcess(0);
        else
            QCoreApplication::exit(0);
    };
    auto toggle = [this]() -> QCoro::Task<> { co_await toggleTunnel(); };
    m_supervisor->bindDesktopLifecycleHandlers(checkUpdate, cleanQuit, toggle);
}

} // namespace tarnvale
