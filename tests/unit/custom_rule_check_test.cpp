// Custom rules are checked when they are entered: a refused pattern is not stored and the controller
// names the reason; every pattern that is accepted makes a configuration the real core accepts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "services/controller/tarn_controller.h"

using namespace tarnvale;

class CustomRuleCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void entry_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("pattern");
        // Empty when the rule is stored.
        QTest::addColumn<QString>("reason");
        const QString domain =
            QStringLiteral("域名格式不正确：只能由字母、数字、连字符和点组成，如 example.com");
        const QString range = QStringLiteral("IP 网段格式不正确，应类似 10.20.0.0/16 或 192.168.1.5");
        const QString port = QStringLiteral("端口应为 1 到 65535 之间的整数");
        QTest::addRow("suffix") << "DOMAIN-SUFFIX"
                                << "example.org"
                                << "";
        QTest::addRow("suffix with a leading dot") << "DOMAIN-SUFFIX"
                                                   << ".example.org"
                                                   << "";
        QTest::addRow("domain in another script") << "DOMAIN"
                                                  << "例子.测试"
                                                  << "";
        QTest::addRow("keyword") << "DOMAIN-KEYWORD"
                                 << "openai"
                                 << "";
        QTest::addRow("range") << "IP-CIDR"
                               << "10.20.0.0/16"
                               << "";
        QTest::addRow("single address") << "IP-CIDR"
                                        << "192.168.1.5"
                                        << "";
        QTest::addRow("IPv6 range") << "IP-CIDR"
                                    << "fd00::/8"
                                    << "";
        QTest::addRow("port") << "PORT"
                              << " 8443 "
                              << "";
        QTest::addRow("blank") << "DOMAIN"
                               << "   "
                               << "请输入域名、关键字、IP 网段或端口";
        QTest::addRow("address with scheme") << "DOMAIN"
                                             << "https://example.org"
                                             << "只填写域名本身，不带 http:// 等前缀和路径";
        QTest::addRow("domain with a path") << "DOMAIN-SUFFIX"
                                            << "example.org/x"
                                            << "只填写域名本身，不带 http:// 等前缀和路径";
        QTest::addRow("domain with a space") << "DOMAIN"
                                             << "exa mple.org"
                                             << "域名中不能有空格";
        QTest::addRow("empty label") << "DOMAIN"
                                     << "example..org" << domain;
        QTest::addRow("label ending in a hyphen") << "DOMAIN-SUFFIX"
                                                  << "example-.org" << domain;
        QTest::addRow("markup as a domain") << "DOMAIN"
                                            << "<b>x" << domain;
        QTest::addRow("keyword with a space") << "DOMAIN-KEYWORD"
                                              << "open ai"
                                              << "关键字中不能有空格";
        QTest::addRow("range without address") << "IP-CIDR"
                                               << "example.org" << range;
        QTest::addRow("range too long") << "IP-CIDR"
                                        << "10.0.0.0/33" << range;
        QTest::addRow("short address") << "IP-CIDR"
                                       << "10.20/16" << range;
        QTest::addRow("IPv6 without length") << "IP-CIDR"
                                             << "fd00::1" << range;
        QTest::addRow("two lengths") << "IP-CIDR"
                                     << "10.0.0.0/8/8" << range;
        QTest::addRow("port zero") << "PORT"
                                   << "0" << port;
        QTest::addRow("port too large") << "PORT"
                                        << "65536" << port;
        QTest::addRow("port range") << "PORT"
                                    << "80-90" << port;
        QTest::addRow("unknown type") << "URL-REGEX"
                                      << "x"
                                      << "不支持的匹配类型：URL-REGEX";
    }
    void entry()
    {
        QFETCH(QString, type);
        QFETCH(QString, pattern);
        QFETCH(QString, reason);
        TarnController c;
        const int before = int(c.customRules().size());
        QSignalSpy changed(&c, &TarnController::changed);
        const std::optional<QString> result = c.addCustomRule(type, pattern, QStringLiteral("direct"), {});
        if (!reason.isEmpty()) {
            QCOMPARE(result.value_or(QString()), reason);
            QCOMPARE(c.customRules().size(), before);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(c.customRules().size(), before + 1);
        QCOMPARE(c.customRules().first().pattern, pattern.trimmed());

        // The core takes the configuration the rule goes into.
        if (!QFileInfo::exists(QStringLiteral(TARN_SING_BOX)))
            QSKIP("the core is not built");
        SingBoxConfigInputs inputs;
        inputs.lines = {ProtocolEngine::parseInput(QStringLiteral("trojan://pw@127.0.0.1:9?insecure=1"), {})};
        inputs.activeLineId = inputs.lines.first().id;
        inputs.bridge.enabled = false;
        inputs.customRules = c.customRules();
        inputs.groups = c.groups();
        // Only checked, never run: nothing listens on it.
        inputs.mixedPort = 17890;
        inputs.controllerPort = 0;
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("config.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ProtocolEngine::buildSingBoxConfigJson(inputs).toUtf8());
        file.close();
        QProcess check;
        check.start(QStringLiteral(TARN_SING_BOX),
                    {QStringLiteral("check"), QStringLiteral("-c"), file.fileName()});
        QVERIFY2(check.waitForFinished(30000), "sing-box check did not finish within 30 s");
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 check.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(CustomRuleCheckTest)
#include "custom_rule_check_test.moc"
