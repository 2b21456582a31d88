#include "core/system_proxy.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include "core/command_runner.h"
#include "core/system_proxy_gsettings.h"
#include "core/system_proxy_kde.h"
#include "core/system_proxy_reg.h"
#ifdef Q_OS_WIN
#include "core/system_proxy_winapi.h"
#endif

using namespace Qt::StringLiterals;

namespace tarnvale {

QCoro::Task<> NoSystemProxy::apply(int)
{
    m_lastChange =
        ProxyChange{false, QCoreApplication::translate("SystemProxy", "此桌面没有可设置的系统代理")};
    co_return;
}

QCoro::Task<> NoSystemProxy::restore(AliveTest)
{
    m_lastChange = ProxyChange{true, {}};
    co_return;
}

namespace {
// The tool of the running Plasma generation first, the other one after it.
QString findKdeTool(const QString& stem)
{
    const bool six = qgetenv("KDE_SESSION_VERSION") == "6";
    for (const QString& suffix : six ? QStringList{u"6"_s, u"5"_s} : QStringList{u"5"_s, u"6"_s}) {
        const QString found = QStandardPaths::findExecutable(stem + suffix);
        if (!found.isEmpty())
            return found;
    }
    return {};
}
} // namespace

QCoro::Task<std::shared_ptr<SystemProxy>> SystemProxy::forThisDesktop()
{
    auto runner = std::make_shared<ProcessCommandRunner>();
#ifdef Q_OS_WIN
    // The registry API itself: no "reg" program is looked up or run, and no console output decoded.
    co_return std::make_shared<WinApiSystemProxy>();
#else
    if (KdeSystemProxy::isPlasma(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        const QString write = findKdeTool(u"kwriteconfig"_s);
        const QString read = findKdeTool(u"kreadconfig"_s);
        if (!write.isEmpty() && !read.isEmpty())
            co_return std::make_shared<KdeSystemProxy>(runner, write, read,
                                                       QStandardPaths::findExecutable(u"dbus-send"_s));
    }
    const QString gsettings = QStandardPaths::findExecutable(u"gsettings"_s);
    if (!gsettings.isEmpty()) {
        // As long as any one command may take: on a loaded machine a short probe would give up on a
        // desktop that is there.
        const CommandResult probe = co_await runner->run(
            gsettings, QStringList() << u"list-keys"_s << u"org.gnome.system.proxy"_s, 10000);
        if (probe.succeeded())
            co_return std::make_shared<GsettingsSystemProxy>(runner, gsettings);
    }
    co_return std::make_shared<NoSystemProxy>();
#endif
}

} // namespace tarnvale
