// The desktop channel's app side: sends that never fail the sender, the host-to-app commands, handlers
// bound before the host arrives, and the controller's tray state and clean quit over it.

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/tunnel_supervisor.h"
#include "services/app_entry.h"
#include "services/controller/tarn_controller.h"
#include "services/desktop_channel.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

struct Call
{
    QString method;
    QVariant argument;
};

// A host that records every call and answers like the real one.
std::shared_ptr<DesktopChannel> recordingChannel(QList<Call>& calls)
{
    auto channel = std::make_shared<DesktopChannel>();
    channel->setHostHandler([&calls](const QString& method, const QVariant& argument) {
        calls.append({method, argument});
        return ChannelReply::success(true);
    });
    return channel;
}

} // namespace

class DesktopChannelTest : public QObject
{
    Q_OBJECT

private slots:
    void sendsCompleteWithoutHost()
    {
        auto channel = std::make_shared<DesktopChannel>();
        DesktopChannelLink link(channel);
        QCoro::waitFor(link.updateTrayState(true, false, QStringLiteral("s")));
        QCoro::waitFor(link.hideToTray());
        QCoro::waitFor(link.minimizeWindow());
        QCOMPARE(QCoro::waitFor(channel->invokeOnHost(QStringLiteral("hideToTray"))).status,
                 ChannelReply::Status::missingHandler);

        // No link at all: the module runs without a desktop host.
        TunnelSupervisor supervisor;
        QCoro::waitFor(supervisor.syncDesktopTrayState(false, true, QStringLiteral("s")));
        QCoro::waitFor(supervisor.hideDesktopToStatusBar());
        QCoro::waitFor(supervisor.minimizeDesktopWindow());
    }

    void sendsWhatTheHostExpects()
    {
        QList<Call> calls;
        auto channel = recordingChannel(calls);
        TunnelSupervisor supervisor;
        supervisor.setDesktopLink(std::make_shared<DesktopChannelLink>(channel));
        QCoro::waitFor(supervisor.syncDesktopTrayState(true, false, QStringLiteral("已连接 A")));
        QCoro::waitFor(supervisor.hideDesktopToStatusBar());
        QCoro::waitFor(supervisor.minimizeDesktopWindow());
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0].method, QStringLiteral("updateTrayState"));
        const QVariantMap expected{{QStringLiteral("connected"), true},
                                   {QStringLiteral("summary"), QStringLiteral("已连接 A")},
                                   {QStringLiteral("keepAlive"), false}};
        QCOMPARE(calls[0].argument.toMap(), expected);
        QCOMPARE(calls[0].argument.toMap().value(QStringLiteral("connected")).typeId(), int(QMetaType::Bool));
        QCOMPARE(calls[1].method, QStringLiteral("hideToTray"));
        QVERIFY(!calls[1].argument.isValid());
        QCOMPARE(calls[2].method, QStringLiteral("minimizeWindow"));
    }

    void failingHostIsSwallowed()
    {
        auto channel = std::make_shared<DesktopChannel>();
        channel->setHostHandler(
            [](const QString&, const QVariant&) -> ChannelReply { throw std::runtime_error("host fault"); });
        DesktopChannelLink link(channel);
        QCoro::waitFor(link.hideToTray());
        QCOMPARE(QCoro::waitFor(channel->invokeOnHost(QStringLiteral("hideToTray"))).status,
                 ChannelReply::Status::error);
    }

    void hostCommands_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("reply");
        QTest::addRow("toggle") << "menuToggleTunnel"
                                << "toggle" << QVariant(true);
        QTest::addRow("check update") << "menuCheckUpdate"
                                      << "checkUpdate" << QVariant(true);
        QTest::addRow("clean quit") << "menuCleanQuit"
                                    << "cleanQuit" << QVariant(true);
        QTest::addRow("unknown") << "menuSomethingElse"
                                 << "" << QVariant();
        QTest::addRow("case matters") << "menutoggletunnel"
                                      << "" << QVariant();
    }

    void hostCommands()
    {
        QFETCH(QString, method);
        QFETCH(QString, action);
        QFETCH(QVariant, reply);
        auto channel = std::make_shared<DesktopChannel>();
        QStringList ran;
        auto recorder = [&ran](QString name) -> DesktopLink::Action {
            return [&ran, name]() -> QCoro::Task<> {
                ran << name;
                co_return;
            };
        };
        // Bound before the link exists, as the controller does at start-up.
        TunnelSupervisor supervisor;
        supervisor.bindDesktopLifecycleHandlers(recorder(QStringLiteral("checkUpdate")),
                                                recorder(QStringLiteral("cleanQuit")),
                                                recorder(QStringLiteral("toggle")));
        QVERIFY(!channel->hasAppHandler());
        supervisor.setDesktopLink(std::make_shared<DesktopChannelLink>(channel));
        QVERIFY(channel->hasAppHandler());

        QSignalSpy replied(channel.get(), &DesktopChannel::appReplied);
        channel->invokeOnApp(method);
        QTRY_COMPARE(replied.size(), 1);
        QCOMPARE(ran, action.isEmpty() ? QStringList{} : QStringList{action});
        const auto answer = replied.at(0).at(1).value<ChannelReply>();
        QCOMPARE(answer.status, ChannelReply::Status::success);
        QCOMPARE(answer.value, reply);
    }

    void failingActionDoesNotEscape()
    {
        auto channel = std::make_shared<DesktopChannel>();
        DesktopChannelLink link(channel);
        link.bindHandlers({}, {}, []() -> QCoro::Task<> {
            throw std::runtime_error("toggle fault");
            co_return;
        });
        QSignalSpy replied(channel.get(), &DesktopChannel::appReplied);
        channel->invokeOnApp(QStringLiteral("menuToggleTunnel"));
        QTRY_COMPARE(replied.size(), 1);
        QCOMPARE(replied.at(0).at(1).value<ChannelReply>().status, ChannelReply::Status::error);
    }

    // The controller over the channel: its first tray state, then the tray's clean quit taking the
    // tunnel down before the process is asked to end.
    void controllerOverTheChannel()
    {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        // A backend address nothing answers on: the background sign-in fails quietly.
        DeploymentSettings settings;
        settings.apiBase = QStringLiteral("http://127.0.0.1:9");
        DeploymentSettings::setCurrent(settings);
        QList<Call> calls;
        auto channel = recordingChannel(calls);
        StartupOptions options;
        options.configure = [&channel](TarnController& controller) {
            controller.supervisor().setDesktopLink(std::make_shared<DesktopChannelLink>(channel));
        };
        auto controller = startClient({}, options);
        QTRY_VERIFY(!calls.isEmpty());
        QCOMPARE(calls[0].method, QStringLiteral("updateTrayState"));
        const QVariantMap state = calls[0].argument.toMap();
        QCOMPARE(state.value(QStringLiteral("connected")), QVariant(false));
        QCOMPARE(state.value(QStringLiteral("keepAlive")), QVariant(controller->keepAliveEnabled()));
        QCOMPARE(state.value(QStringLiteral("summary")),
                 QVariant(QStringLiteral("Tarnvale v1.4.0 · 未连接（点击可一键开启）")));

        QList<int> exits;
        TunnelState stateAtExit = TunnelState::connecting;
        controller->setProcessExit([&](int code) {
            exits << code;
            stateAtExit = controller->state();
        });
        channel->invokeOnApp(QStringLiteral("menuCleanQuit"));
        QTRY_COMPARE(exits, QList<int>{0});
        QCOMPARE(stateAtExit, TunnelState::disconnected);
    }
};

QTEST_GUILESS_MAIN(DesktopChannelTest)

#include "desktop_channel_test.moc"
