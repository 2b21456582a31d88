#pragma once
// The three desktop proxy stores as a test sees them: GNOME through the real gsettings on its keyfile
// backend, KDE through the real kwriteconfig5 in kioslaverc, Windows through the stand-in "reg" and its
// JSON state. Each can be put in one of the user's typical states and read whole, as text, to compare.

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        // The user's state goes straight into the stores' files (quicker than a tool run per key); the
        // client reads and writes them only through the tools.
        if (m_backend == QLatin1String("gsettings")) {
            QString text;
            if (start == Start::autoConfig)
                text =
                    QStringLiteral("[system/proxy]\nmode='auto'\nautoconfig-url='http://pac.lan/wpad.dat'\n");
            else if (manual)
                text =
                    QStringLiteral("[system/proxy]\nmode='manual'\nautoconfig-url='http://pac.lan/wpad.dat'\n"
                                   "use-same-proxy=false\nignore-hosts=%1\n"
                                   "[system/proxy/http]\nhost='127.0.0.1'\nport=%2\nuse-authentication=true\n"
                                   "authentication-user='alice'\nauthentication-password='s3cret'\n"
                                   "[system/proxy/https]\nhost='proxy.lan'\nport=3128\n"
                                   "[system/proxy/ftp]\nhost='ftp.lan'\nport=2121\n"
                                   "[system/proxy/socks]\nhost='socks.lan'\nport=1080\n")
                        .arg(start == Start::nonAsciiIgnore
                                 ? QStringLiteral("['интранет.рф', '*.例子.测试', \"o'brien.lan\"]")
                                 : QStringLiteral("['intra.lan', '10.0.0.0/8']"))
                        .arg(port);
            writeFile(QDir(configHome()).filePath(QStringLiteral("glib-2.0/settings/keyfile")), text);
        } else if (m_backend == QLatin1String("kioslaverc")) {
            QString text;
            if (start == Start::autoConfig)
                text = QStringLiteral(
                    "[Proxy Settings]\nProxyType=2\nProxy Config Script=http://pac.lan/wpad.dat\n");
            else if (manual)
                text = QStringLiteral("[Proxy Settings]\nProxyType=1\nhttpProxy=http://127.0.0.1 %1\n"
                                      "httpsProxy=http://proxy.lan 3128\nftpProxy=ftp://ftp.lan 2121\n"
                                      "socksProxy=\nNoProxyFor=%2\n")
                           .arg(port)
                           .arg(start == Start::nonAsciiIgnore ? QStringLiteral("интранет.рф,*.例子.测试")
                                                               : QStringLiteral("intra.lan,10.0.0.0/8"));
            writeFile(kioslaverc(), text);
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
    static void writeFile(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }
    [[nodiscard]] static QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    [[nodiscard]] static QString kioslaverc()
    {
        return QDir(configHome()).filePath(QStringLiteral("kioslaverc"));
    }

    QString m_backend;
    QString m_fakeReg;
    QString m_gsettings;
    QString m_kwrite;
    QString m_kread;
};

} // namespace desktop_proxy
