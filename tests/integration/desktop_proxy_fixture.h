#pragma once
// The three desktop proxy stores as a test sees them: GNOME through the real gsettings on its keyfile
// backend, KDE through the real kwriteconfig5 in kioslaverc, Windows through the stand-in "reg" and its
// JSON state. Each can be put in one of the user's typical states and read whole, as text, to compare.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

#include "core/command_runner.h"
#include "core/system_proxy_gsettings.h"
#include "core/system_proxy_kde.h"
#include "core/system_proxy_reg.h"

namespace desktop_proxy {

inline const QString internetSettings =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

// The user's proxy before the client starts. LIVE and DEAD stand for a port that answers or not.
enum class Start { none, manualLive, manualDead, autoConfig, nonAsciiIgnore };

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class Desktop
{
public:
    // backend: "gsettings", "kioslaverc" or "reg". The environment (HOME, XDG_CONFIG_HOME,
    // GSETTINGS_BACKEND, FAKE_REG_STATE) is the caller's.
    Desktop(QString backend, QString fakeReg) : m_backend(std::move(backend)), m_fakeReg(std::move(fakeReg))
    {
        m_gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        m_kwrite = QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5"));
        m_kread = QStandardPaths::findExecutable(QStringLiteral("kreadconfig5"));
    }

    [[nodiscard]] QString missingTool() const
    {
        if (m_backend == QLatin1String("gsettings") && m_gsettings.isEmpty())
            return QStringLiteral("gsettings (libglib2.0-bin)");
        if (m_backend == QLatin1String("kioslaverc") && (m_kwrite.isEmpty() || m_kread.isEmpty()))
            return QStringLiteral("kwriteconfig5 (libkf5config-bin)");
        return {};
    }

    [[nodiscard]] std::shared_ptr<tarnvale::SystemProxy> backend() const
    {
        auto runner = std::make_shared<tarnvale::ProcessCommandRunner>();
        if (m_backend == QLatin1String("gsettings"))
            return std::make_shared<tarnvale::GsettingsSystemProxy>(runner, m_gsettings);
        if (m_backend == QLatin1String("kioslaverc"))
            return std::make_shared<tarnvale::KdeSystemProxy>(runner, m_kwrite, m_kread);
        return std::make_shared<tarnvale::RegSystemProxy>(runner, m_fakeReg);
    }

    // Empties the store, then writes the user's state.
    void prepare(Start start, int live, int dead) const
    {
        const int port = start == Start::manualDead ? dead : live;
        const QString loopback = QStringLiteral("127.0.0.1:%1").arg(port);
        const bool manual =
            start == Start::manualLive || start == Start::manualDead || start == Start::nonAsciiIgnore;
        if (m_backend == QLatin1String("gsettings")) {
            for (const char* schema :
                 {"org.gnome.system.proxy", "org.gnome.system.proxy.http", "org.gnome.system.proxy.https",
                  "org.gnome.system.proxy.ftp", "org.gnome.system.proxy.socks"})
                run(m_gsettings, {QStringLiteral("reset-recursively"), QString::fromLatin1(schema)});
            if (start == Start::none)
                return;
            gset("org.gnome.system.proxy", "autoconfig-url", "'http://pac.lan/wpad.dat'");
            if (start == Start::autoConfig) {
                gset("org.gnome.system.proxy", "mode", "'auto'");
                return;
            }
            gset("org.gnome.system.proxy.http", "host", "'127.0.0.1'");
            gset("org.gnome.system.proxy.http", "port", QString::number(port));
            gset("org.gnome.system.proxy.http", "use-authentication", "true");
            gset("org.gnome.system.proxy.http", "authentication-user", "'alice'");
            gset("org.gnome.system.proxy.http", "authentication-password", "'s3cret'");
            gset("org.gnome.system.proxy.https", "host", "'proxy.lan'");
            gset("org.gnome.system.proxy.https", "port", "3128");
            gset("org.gnome.system.proxy.ftp", "host", "'ftp.lan'");
            gset("org.gnome.system.proxy.ftp", "port", "2121");
            gset("org.gnome.system.proxy.socks", "host", "'socks.lan'");
            gset("org.gnome.system.proxy.socks", "port", "1080");
            gset("org.gnome.system.proxy", "use-same-proxy", "false");
            gset("org.gnome.system.proxy", "ignore-hosts",
                 start == Start::nonAsciiIgnore
                     ? QStringLiteral("['интранет.рф', '*.例子.测试', \"o'brien.lan\"]")
                     : QStringLiteral("['intra.lan', '10.0.0.0/8']"));
            gset("org.gnome.system.proxy", "mode", "'manual'");
        } else if (m_backend == QLatin1String("kioslaverc")) {
            QFile::remove(kioslaverc());
            if (start == Start::none)
                return;
            if (start == Start::autoConfig) {
                kset("ProxyType", "2");
                kset("Proxy Config Script", "http://pac.lan/wpad.dat");
                return;
            }
            kset("httpProxy", "http://127.0.0.1 " + QString::number(port));
            kset("httpsProxy", "http://proxy.lan 3128");
            kset("ftpProxy", "ftp://ftp.lan 2121");
            kset("socksProxy", "");
            kset("NoProxyFor", start == Start::nonAsciiIgnore ? QStringLiteral("интранет.рф,*.例子.测试")
                                                              : QStringLiteral("intra.lan,10.0.0.0/8"));
            kset("ProxyType", manual ? "1" : "0");
        } else {
            QJsonObject values;
            auto put = [&values](const char* name, const char* type, const QString& data) {
                values.insert(QString::fromLatin1(name),
                              QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                                          {QStringLiteral("data"), data}});
            };
            if (start == Start::autoConfig) {
                put("ProxyEnable", "REG_DWORD", QStringLiteral("0"));
                put("AutoConfigURL", "REG_SZ", QStringLiteral("http://pac.lan/wpad.dat"));
            } else if (manual) {
                put("ProxyEnable", "REG_DWORD", QStringLiteral("1"));
                put("ProxyServer", "REG_SZ", loopback);
                put("ProxyOverride", "REG_SZ",
                    start == Start::nonAsciiIgnore ? QStringLiteral("интранет.рф;*.例子.测试;<local>")
                                                   : QStringLiteral("intra.lan;<local>"));
            }
            put("MigrateProxy", "REG_DWORD", QStringLiteral("1")); // not the client's: must stay as it is
            QFile file(qEnvironmentVariable("FAKE_REG_STATE"));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QJsonDocument(QJsonObject{{internetSettings, values}}).toJson());
        }
    }

    // Every setting of the store as text, by name.
    [[nodiscard]] QMap<QString, QString> dump() const
    {
        QMap<QString, QString> all;
        if (m_backend == QLatin1String("gsettings")) {
            const QString text = run(
                m_gsettings, {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")});
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList parts = line.split(QLatin1Char(' '));
                all.insert(parts.value(0) + QLatin1Char(' ') + parts.value(1),
                           parts.mid(2).join(QLatin1Char(' ')));
            }
        } else if (m_backend == QLatin1String("kioslaverc")) {
            QFile file(kioslaverc());
            if (!file.open(QIODevice::ReadOnly))
                return all;
            bool inGroup = false;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1Char('['))) {
                    inGroup = line == QLatin1String("[Proxy Settings]");
                    continue;
                }
                const qsizetype equals = line.indexOf(QLatin1Char('='));
                if (inGroup && equals > 0)
                    all.insert(line.left(equals), line.mid(equals + 1));
            }
        } else {
            QFile file(qEnvironmentVariable("FAKE_REG_STATE"));
            if (!file.open(QIODevice::ReadOnly))
                return all;
            const QJsonObject values =
                QJsonDocument::fromJson(file.readAll()).object().value(internetSettings).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                const QJsonObject value = it.value().toObject();
                all.insert(it.key(), value.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
                                         value.value(QStringLiteral("data")).toString());
            }
        }
        return all;
    }

    // The store as it must look after the client is gone: the one the user had, with a manual proxy that
    // no longer answers switched off.
    [[nodiscard]] QMap<QString, QString> expectedAfter(QMap<QString, QString> before, Start start) const
    {
        if (start != Start::manualDead)
            return before;
        if (m_backend == QLatin1String("gsettings"))
            before[QStringLiteral("org.gnome.system.proxy mode")] = QStringLiteral("'none'");
        else if (m_backend == QLatin1String("kioslaverc"))
            before[QStringLiteral("ProxyType")] = QStringLiteral("0");
        else
            before[QStringLiteral("ProxyEnable")] = QStringLiteral("REG_DWORD 0");
        return before;
    }

    // Whether the store names the tunnel at 127.0.0.1:port and has it switched on.
    [[nodiscard]] bool pointsAtTunnel(int port) const
    {
        const QMap<QString, QString> now = dump();
        const QString portText = QString::number(port);
        if (m_backend == QLatin1String("gsettings"))
            return now.value(QStringLiteral("org.gnome.system.proxy mode")) == QLatin1String("'manual'") &&
                   now.value(QStringLiteral("org.gnome.system.proxy.http host")) ==
                       QLatin1String("'127.0.0.1'") &&
                   now.value(QStringLiteral("org.gnome.system.proxy.http port")) == portText &&
                   now.value(QStringLiteral("org.gnome.system.proxy.https port")) == portText &&
                   now.value(QStringLiteral("org.gnome.system.proxy.http use-authentication")) ==
                       QLatin1String("false");
        if (m_backend == QLatin1String("kioslaverc"))
            return now.value(QStringLiteral("ProxyType")) == QLatin1String("1") &&
                   now.value(QStringLiteral("httpProxy")) == "http://127.0.0.1 " + portText &&
                   now.value(QStringLiteral("httpsProxy")) == "http://127.0.0.1 " + portText;
        return now.value(QStringLiteral("ProxyEnable")) == QLatin1String("REG_DWORD 1") &&
               now.value(QStringLiteral("ProxyServer")) == "REG_SZ 127.0.0.1:" + portText &&
               !now.contains(QStringLiteral("AutoConfigURL"));
    }

private:
    void gset(const char* schema, const char* key, const QString& value) const
    {
        run(m_gsettings,
            {QStringLiteral("set"), QString::fromLatin1(schema), QString::fromLatin1(key), value});
    }
    void kset(const char* key, const QString& value) const
    {
        run(m_kwrite, {QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                       QStringLiteral("Proxy Settings"), QStringLiteral("--key"), QString::fromLatin1(key),
                       QStringLiteral("--"), value});
    }
    [[nodiscard]] static QString kioslaverc()
    {
        return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("kioslaverc"));
    }

    QString m_backend;
    QString m_fakeReg;
    QString m_gsettings;
    QString m_kwrite;
    QString m_kread;
};

} // namespace desktop_proxy
