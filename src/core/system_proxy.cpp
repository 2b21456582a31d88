#include "core/system_proxy.h"

#include <QStandardPaths>

#include "core/command_runner.h"
#include "core/system_proxy_gsettings.h"
#include "core/system_proxy_reg.h"
#ifdef Q_OS_WIN
#include "core/system_proxy_winapi.h"
#endif

using namespace Qt::StringLiterals;

namespace tarnvale {

QCoro::Task<> NoSystemProxy::apply(int)
{
    co_return;
}

QCoro::Task<> NoSystemProxy::restore(AliveTest)
{
    co_return;
}

QCoro::Task<std::shared_ptr<SystemProxy>> SystemProxy::forThisDesktop()
{
    auto runner = std::make_shared<ProcessCommandRunner>();
#ifdef Q_OS_WIN
    // The registry API itself: no "reg" program is looked up or run, and no console output decoded.
    co_return std::make_shared<WinApiSystemProxy>();
#else
    const QString gsettings = QStandardPaths::findExecutable(u"gsettings"_s);
    if (!gsettings.isEmpty()) {
        const CommandResult probe = co_await runner->run(
            gsettings, QStringList() << u"list-keys"_s << u"org.gnome.system.proxy"_s, 3000);
        if (probe.succeeded())
            co_return std::make_shared<GsettingsSystemProxy>(runner, gsettings);
    }
    co_return std::make_shared<NoSystemProxy>();
#endif
}

} // namespace tarnvale
