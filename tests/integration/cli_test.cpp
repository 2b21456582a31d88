// tarnvale-cli as users and scripts run it: output, messages and exit codes of every engine command.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using ordered_json = nlohmann::ordered_json;

namespace {

// The defaults double as the failure result. If the process can't start, times out or crashes,
// code stays -1, which differs from the 0 and 2 the tests expect, so such a run fails the exit
// code check.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Runs the tool once, to completion, and collects exit code and both streams. Each call is a new
// process, so nothing carries over between runs except the files passed as arguments. A start
// failure or timeout returns early with empty out and err.
Run runCli(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    // TARN_CLI is a macro that must expand to a string literal holding the tool's path. Arguments
    // go as a list with no shell in between, so characters such as ?, # and & in links need no
    // quoting.
    process.start(QStringLiteral(TARN_CLI), args);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Closing stdin gives the child end-of-file. Without it a command that reads "-" would wait
    // for more input until the 20 second limit.
    process.closeWriteChannel();
    // Waiting also drains the child's output into QProcess buffers, so a long document can't block
    // the child on a full pipe. On timeout the child is killed and given up to 5 seconds to be
    // reaped.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // exitCode() is only meaningful after a normal exit, so a crash is mapped to -1.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Parsing runs with exceptions off: bad text gives a discarded value for which is_object() is
// false, so a test can fail with the raw output as its message. The ordered type keeps keys in
// printed order, which the key order and formatting checks depend on.
ordered_json parsed(const Run& run)
{
    return ordered_json::parse(run.out.toStdString(), nullptr, false);
}

// Tags come back in document order, so comparing the list checks the sequence of outbounds as well
// as their names. at() throws if "outbounds" or a "tag" is absent.
QStringList outboundTags(const ordered_json& doc)
{
    QStringList tags;
    for (const auto& outbound : doc.at("outbounds"))
        tags << QString::fromStdString(outbound.at("tag").get<std::string>());
    return tags;
}

} // namespace

class CliTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions and deleted with the object. File names must differ between
    // tests, because writeFile overwrites an existing file of the same name.
    QTemporaryDir m_dir;

    // The QFile is closed when it goes out of scope, so the bytes are on disk before the returned
    // path reaches a child process.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

private slots:
    // Qt Test calls this before the other slots, and a failure here skips them all, so no test
    // runs without a usable directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // outHas and errHas are substrings to look for. An empty one matches any text, so a row with
    // "" makes no claim about that stream beyond what the test body adds.
    void exitCodesAndMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("outHas");
        QTest::addColumn<QString>("errHas");

        QTest::addRow("help lists every command")
            << QStringList{"--help"} << QByteArray() << 0 << "route-test"
            << "";
        QTest::addRow("no command") << QStringList{} << QByteArray() << 2 << ""
                                    << "Exit codes";
        QTest::addRow("unknown command") << QStringList{"frobnicate"} << QByteArray() << 2 << ""
                                         << "unknown command \"frobnicate\"";
        QTest::addRow("command help")
            << QStringList{"config", "--help"} << QByteArray() << 0 << "--bridge ENTRY EXIT"
            << "";
        QTest::addRow("rejected link")
            << QStringList{"parse-link", "ss://x@h.example:1"} << QByteArray() << 2 << ""
            << "暂不支持协议: ss\n";
        // Input of only whitespace counts as empty and gets the prompt for a link or profile, not
        // a parse error.
        QTest::addRow("empty stdin") << QStringList{"parse-link", "-"} << QByteArray(" \n") << 2 << ""
                                     << "请输入线路链接或选择 .ovpn 证书文件\n";
        // The text is recognised as a profile even though its <ca> block is never closed, and the
        // error reported is the absent remote line.
        QTest::addRow("profile without remote")
            << QStringList{"parse-link", "-"} << QByteArray("client\n<ca>\n") << 2 << ""
            << ".ovpn 证书缺少 remote <服务器> <端口> 配置\n";
        QTest::addRow("parse-link without text") << QStringList{"parse-link"} << QByteArray() << 2 << ""
                                                 << "Usage";
        QTest::addRow("unknown option") << QStringList{"route-test", "--fast", "x"} << QByteArray() << 2 << ""
                                        << "unknown option --fast";
        // --bridge takes an entry and an exit; with only builtin_3 after it the command stops
        // before building anything.
        QTest::addRow("option without value")
            << QStringList{"config", "--bridge", "builtin_3"} << QByteArray() << 2 << ""
            << "needs 2 value(s)";
        // 70000 is above 65535, the highest port number.
        QTest::addRow("bad port") << QStringList{"config", "--mixed-port", "70000"} << QByteArray() << 2 << ""
                                  << "--mixed-port expects a port number";
        QTest::addRow("bad mode") << QStringList{"route-test", "--mode", "fast", "x"} << QByteArray() << 2
                                  << ""
                                  << "--mode expects rule or global";
        QTest::addRow("unknown line id") << QStringList{"config", "builtin_99"} << QByteArray() << 2 << ""
                                         << "no line with id \"builtin_99\"";
        QTest::addRow("missing lines file")
            << QStringList{"config", "--lines", "/nonexistent/lines.json"} << QByteArray() << 2 << ""
            << "cannot read /nonexistent/lines.json";
        QTest::addRow("route-test text") << QStringList{"route-test", "https://www.baidu.com:443/x"}
                                         << QByteArray() << 0 << "国内网站、视频、网银与局域网（.baidu.com）"
                                         << "";
    }
    void exitCodesAndMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, outHas);
        QFETCH(QString, errHas);
        const Run run = runCli(args, input);
        // QTEST compares with the named column of the current row. On a mismatch it returns at
        // once, so the text checks below run only when the code is right.
        QTEST(run.code, "code");
        QVERIFY2(run.out.contains(outHas), qPrintable(run.out));
        QVERIFY2(run.err.contains(errHas), qPrintable(run.err));
        // A failing command must leave stdout empty, so a script that redirects it never picks up
        // a partial document.
        if (run.code != 0)
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    }

    // One link exercises several normalisations: the upper-case HY2 scheme becomes hysteria2,
    // --name wins over the #Fast fragment, and the empty item in alpn=h2,,h3 is dropped.
    void parseLinkPrintsMaskedRecord()
    {
        const Run run = runCli(
            {"parse-link", "--name", "Mine", "HY2://longsecret99@edge.example.net:8443?alpn=h2,,h3#Fast"});
        QCOMPARE(run.code, 0);
        const ordered_json line = parsed(run);
        QVERIFY2(line.is_object(), qPrintable(run.out));
        QStringList keys;
        for (auto it = line.begin(); it != line.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The list is compared in order, so adding, removing or moving a field of the printed
        // record fails here.
        QCOMPARE(keys,
                 (QStringList{"id", "name", "note", "protocol", "scheme", "host", "port", "secret",
                              "ovpnContent", "credentialMask", "pingMs", "enabled", "warning", "params"}));
        QCOMPARE(line.at("name").get<std::string>(), "Mine");
        QCOMPARE(line.at("scheme").get<std::string>(), "hysteria2");
        QCOMPARE(line.at("port").get<int>(), 8443);
        // The mask keeps the first four and last four characters: longsecret99 gives long, four
        // bullets, et99.
        QCOMPARE(line.at("secret").get<std::string>(), "long••••et99");
        // Searches the whole output, so the secret can't slip out through another field such as
        // params or note.
        QVERIFY(!run.out.contains(QStringLiteral("longsecret99")));
        QCOMPARE(line.at("params").at("alpn").dump(), std::string(R"(["h2","h3"])"));
    }

    // The "-" argument makes the command read stdin. Host and transport must come from the remote
    // and proto lines of the profile.
    void parseLinkReadsProfileFromStdin()
    {
        const QByteArray profile =
            "client\nproto tcp\nremote vpn.example.net 1195\n<key>\nPRIVATE-KEY-BYTES\n</key>\n";
        const Run run = runCli({"parse-link", "-"}, profile);
        QCOMPARE(run.code, 0);
        const ordered_json line = parsed(run);
        QCOMPARE(line.at("host").get<std::string>(), "vpn.example.net");
        QCOMPARE(line.at("params").at("transportProto").get<std::string>(), "tcp");
        // The key block is part of the input, but its body must not appear anywhere in the printed
        // record.
        QVERIFY2(!run.out.contains(QStringLiteral("PRIVATE-KEY-BYTES")), qPrintable(run.out));
    }

    // A bridge yields an entry and an exit outbound, a single line yields one proxy outbound, and
    // direct comes last in each case. With no arguments the built-in state bridges builtin_3 to
    // builtin_6 and listens on all interfaces at 7890; the third row changes the bridge but keeps
    // those listen defaults.
    void configForBuiltinStateAndSelections_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("listen");
        QTest::addColumn<int>("port");
        QTest::addRow("built-in bridge")
            << QStringList{"config"} << QStringList{"entry-builtin_3", "exit-builtin_6", "direct"}
            << "0.0.0.0" << 7890;
        QTest::addRow("line id turns the bridge off")
            << QStringList{"config", "--lan-share", "off", "--mixed-port", "17890", "builtin_5"}
            << QStringList{"proxy-builtin_5", "direct"} << "127.0.0.1" << 17890;
        QTest::addRow("explicit bridge")
            << QStringList{"config", "--bridge", "builtin_4", "builtin_1"}
            << QStringList{"entry-builtin_4", "exit-builtin_1", "direct"} << "0.0.0.0" << 7890;
    }
    void configForBuiltinStateAndSelections()
    {
        QFETCH(QStringList, args);
        const Run run = runCli(args);
        QCOMPARE(run.code, 0);
        const ordered_json doc = parsed(run);
        QVERIFY2(doc.is_object(), qPrintable(run.out));
        QTEST(outboundTags(doc), "tags");
        QTEST(QString::fromStdString(doc.at("inbounds").at(0).at("listen").get<std::string>()), "listen");
        QTEST(doc.at("inbounds").at(0).at("listen_port").get<int>(), "port");
        // The experimental section belongs to the controller, so it must be absent when no
        // controller port is given.
        QVERIFY(!doc.contains("experimental"));
        // Printed exactly as written for the core: two-space indentation.
        QCOMPARE(run.out, QString::fromStdString(doc.dump(2)) + u'\n');
    }

    // A link can stand where a line id would. Its sni value, not the host, becomes the TLS server
    // name.
    void configForALinkWithController()
    {
        const Run run = runCli({"config", "--controller-port", "19090", "--controller-secret", "k3y",
                                "trojan://pw@t.example.net:443?sni=s.example#T"});
        QCOMPARE(run.code, 0);
        const ordered_json doc = parsed(run);
        const ordered_json& outbound = doc.at("outbounds").at(0);
        QCOMPARE(outbound.at("type").get<std::string>(), "trojan");
        // Only the prefix is checked, because the rest of the id generated for a pasted link is
        // not fixed by this test.
        QVERIFY(QString::fromStdString(outbound.at("tag").get<std::string>()).startsWith("proxy-local_"));
        QCOMPARE(outbound.at("tls").at("server_name").get<std::string>(), "s.example");
        // The controller listens on loopback only, and the secret given on the command line is
        // passed through unchanged.
        QCOMPARE(doc.at("experimental").dump(),
                 std::string(R"({"clash_api":{"external_controller":"127.0.0.1:19090","secret":"k3y"}})"));

        // Without an explicit secret every run gets a fresh one.
        const Run a = runCli({"config", "--controller-port", "19090"});
        const Run b = runCli({"config", "--controller-port", "19090"});
        const std::string sa = parsed(a).at("experimental").at("clash_api").at("secret").get<std::string>();
        QCOMPARE(sa.size(), std::size_t(32));
        // Two runs with identical arguments must differ, which rules out a constant or
        // argument-derived secret.
        QVERIFY(sa != parsed(b).at("experimental").at("clash_api").at("secret").get<std::string>());
    }

    // Covers both spellings, "--deployment FILE" before the command and "--deployment=FILE" after
    // its argument. The suffix example-cn.test exists only in the settings file, so the expected
    // reason proves the file was loaded.
    void deploymentOptionAnywhere()
    {
        const QString settings =
            writeFile("deployment.json", R"({"ruleGroupSuffixes": {"cn_direct": ["example-cn.test"]}})");
        for (const QStringList& args :
             {QStringList{"--deployment", settings, "route-test", "www.example-cn.test"},
              QStringList{"route-test", "www.example-cn.test", "--deployment=" + settings}}) {
            const Run run = runCli(args);
            QCOMPARE(run.code, 0);
            QCOMPARE(parsed(run).at("reason").get<std::string>(),
                     "国内网站、视频、网银与局域网（.example-cn.test）");
        }
        // A missing settings file is reported; the command still runs on what could be read.
        const Run run = runCli({"--deployment", "/nonexistent/tarnvale.json", "route-test", "www.baidu.com"});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.contains(QStringLiteral("/nonexistent/tarnvale.json")), qPrintable(run.err));
        QCOMPARE(parsed(run).at("reason").get<std::string>(), "国内网站、视频、网银与局域网（关键字 baidu）");
    }

    // The first state file serves two commands, and the later files each hold one defect, so each
    // message can be tied to a single cause.
    void stateAndLinesFiles()
    {
        // The second line has neither port nor secret, yet the file as a whole must still load.
        // activeLineId selects s1, and the disabled bridge leaves that single line in use.
        const QString state = writeFile("state.json", R"({
            "ok": true, "user": {"email": "a@example.net"},
            "lines": [{"id": "s1", "name": "S1", "scheme": "vless", "host": "v.example.net", "port": 2053, "secret": "uuid"},
                      {"id": "nosecret", "scheme": "trojan", "host": "t.example.net"}],
            "bridge": {"enabled": false, "lanShare": false},
            "routingRules": {"mode": "global", "finalAction": "direct",
                             "customRules": [{"id": "c", "type": "DOMAIN", "pattern": "x.example", "action": "reject"}]},
            "activeLineId": "s1"})");
        Run run = runCli({"config", "--state", state});
        QCOMPARE(run.code, 0);
        ordered_json doc = parsed(run);
        QCOMPARE(outboundTags(doc), (QStringList{"proxy-s1", "direct"}));
        // In global mode the document carries one route rule, although the state also defines a
        // custom one.
        QCOMPARE(doc.at("route").at("rules").size(), std::size_t(1));
        QCOMPARE(doc.at("inbounds").at(0).at("listen").get<std::string>(), "127.0.0.1");

        // The state's custom rules drive the tester; --mode overrides the state's mode.
        run = runCli({"route-test", "--state", state, "--mode", "rule", "X.example"});
        QCOMPARE(run.code, 0);
        // Matching ignores case: X.example hits the pattern x.example, and the reason quotes the
        // pattern as stored, not the typed host.
        QCOMPARE(parsed(run).dump(),
                 std::string(R"({"action":"reject","reason":"自定义规则 DOMAIN: x.example"})"));

        const QString disabled =
            writeFile("disabled.json", R"([{"id": "d", "scheme": "trojan", "host": "h", "enabled": false}])");
        run = runCli({"config", "--lines", disabled});
        QCOMPARE(run.code, 2);
        // The only line is disabled, so none is left to choose. Comparing the whole of stderr also
        // proves that nothing else is printed there.
        QCOMPARE(run.err, QStringLiteral("暂无可用线路\n"));

        const QString unknown =
            writeFile("unknown.json", R"([{"id": "u", "scheme": "shadowsocks", "host": "h"}])");
        run = runCli({"config", "--lines", unknown});
        QCOMPARE(run.code, 2);
        QCOMPARE(run.err, QStringLiteral("Unsupported scheme shadowsocks\n"));

        // Well-formed JSON is not enough: a state whose "ok" is false is refused.
        const QString notOk = writeFile("notok.json", R"({"ok": false, "user": {}})");
        run = runCli({"config", "--state", notOk});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("\"ok\" is not true")), qPrintable(run.err));

        // A record the client cannot read stops the bootstrap; the command refuses rather than half-applies.
        const QString badUser = writeFile("baduser.json", R"({"ok": true, "user": {"usedGb": "lots"}})");
        run = runCli({"config", "--state", badUser});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("cannot be read")), qPrintable(run.err));

        const QString broken = writeFile("broken.json", "[{");
        // Truncated JSON stops route-test too, even though the host to test is valid.
        run = runCli({"route-test", "--lines", broken, "x.example"});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("is not valid JSON")), qPrintable(run.err));
    }
};

// Supplies a main() with a QCoreApplication and no GUI, so the tests run without a display. The
// .moc include after it is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(CliTest)
#include "cli_test.moc"
