// Share-link shapes into outbounds or refusals, pasted texts into links, and link labels without secrets.

#include <QTest>

#include "core/link_text.h"
#include "core/protocol_engine.h"
#include "link_shapes.h"

using namespace tarnvale;

// Runs share links and pasted text through the parser and compares the results with tables.
// Accepted links go from text to a line object, through JSON and back, and then to an outbound;
// refused ones must throw with an exact message. Other tests cover host spelling, the splitting of
// pasted text into items, and labels that leave credentials out. Each test slot reads its rows
// from the slot of the same name ending in _data.
class ShareLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void honoured_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("outbound");
        for (const link_shapes::Honoured& shape : link_shapes::honoured())
            QTest::addRow("%s", shape.name) << shape.link << shape.outbound;
    }
    void honoured()
    {
        QFETCH(QString, link);
        QFETCH(QString, outbound);
        const VpnLine line = ProtocolEngine::parseInput(link, {});
        // What is stored must give the same outbound after a save and a load.
        const VpnLine stored = VpnLine::fromJson(ordered_json::parse(line.toJson().dump()));
        const ordered_json built = ProtocolEngine::toSingBoxOutbound(stored, QStringLiteral("T"));
        // Parsing and dumping the expected text evens out its whitespace. Key order still counts,
        // because ordered_json keeps insertion order.
        QCOMPARE(QString::fromStdString(built.dump()),
                 QString::fromStdString(ordered_json::parse(outbound.toStdString()).dump()));
    }

    void hostIsKeptAsWritten_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sni");
        QTest::addRow("ace under a top-level domain Qt would show decoded") << "trojan://pw@xn--fsq.com:443"
                                                                            << "xn--fsq.com"
                                                                            << "xn--fsq.com";
        // With no sni in the link, the expected sni is the host itself, in the same spelling.
        QTest::addRow("unicode") << "trojan://pw@例.example:443"
                                 << "例.example"
                                 << "例.example";
        QTest::addRow("ace sni beside a plain host") << "trojan://pw@h.example:443?sni=xn--fsq.example"
                                                     << "h.example"
                                                     << "xn--fsq.example";
    }
    void hostIsKeptAsWritten()
    {
        QFETCH(QString, link);
        const VpnLine line = ProtocolEngine::parseInput(link, {});
        QTEST(line.host, "host");
        // at() throws if the key is missing, so sni has to be filled in even when the link has
        // none.
        QTEST(QString::fromStdString(line.params.at("sni").get<std::string>()), "sni");
        // None of these links has a #name, so the name falls back to host and port.
        QCOMPARE(line.name, line.host + QStringLiteral(":443"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("message");
        for (const link_shapes::Refused& shape : link_shapes::refused())
            QTest::addRow("%s", shape.name) << shape.link << shape.message;
    }
    void refused()
    {
        QFETCH(QString, link);
        QFETCH(QString, message);
        try {
            const VpnLine line = ProtocolEngine::parseInput(link, {});
            // Reached only if parsing did not throw; the dump shows what was accepted.
            QFAIL(qPrintable(QStringLiteral("imported: ") + QString::fromStdString(line.toJson().dump())));
        } catch (const FormatError& e) {
            // The whole message is compared, so rewording an error means updating the shared table
            // too.
            QCOMPARE(e.message(), message);
        }
    }

    void splitLinkText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        const QString a = QStringLiteral("trojan://pw@a.example:443#A");
        // The closing ~~ matters: the list is 70 bytes, and its bytes "B~~" fall in one group of
        // three that encodes to "Qn5+", or "Qn5-" in the URL-safe alphabet. The one byte left
        // over, the final newline, brings the == padding.
        const QString b = QStringLiteral("hy2://pw@b.example:8443?sni=s&alpn=h3#B~~");
        const QString list = a + u'\n' + b + u'\n';
        const QByteArray base64 = list.toUtf8().toBase64();
        const QByteArray urlSafe =
            list.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // Chosen so that both alphabets and the padding differ.
        QVERIFY(base64.endsWith('=') && (base64.contains('+') || base64.contains('/')));
        const QString profile = QStringLiteral("client\nremote vpn.example 1194\n<ca>\nX\n</ca>");

        QTest::addRow("one link") << "  " + a + " \n" << QStringList{a};
        QTest::addRow("one per line, blank lines and CRLF") << "\r\n" + a + "\r\n\r\n  " + b + "  \r\n"
                                                            << QStringList{a, b};
        // Blanks split here because a new link scheme follows them; in the next row they are
        // followed by the rest of a name, so the link stays whole.
        QTest::addRow("two links on one line") << a + " \t" + b << QStringList{a, b};
        QTest::addRow("a blank inside a name stays")
            << "trojan://pw@a.example:443#My line" << QStringList{"trojan://pw@a.example:443#My line"};
        QTest::addRow("base64, padded") << QString::fromLatin1(base64) << QStringList{a, b};
        QTest::addRow("base64, unpadded") << QString::fromLatin1(base64).remove(u'=') << QStringList{a, b};
        QTest::addRow("base64, url-safe unpadded") << QString::fromLatin1(urlSafe) << QStringList{a, b};
        // The 96 characters break into 20, 20 and 56, once with LF and once with CRLF, so line
        // breaks inside the blob must be ignored.
        QTest::addRow("base64 wrapped at 20 columns")
            << QString::fromLatin1(base64.left(20) + "\n" + base64.mid(20, 20) + "\r\n" + base64.mid(40))
            << QStringList{a, b};
        // Five lines with no link among them stay together, while the next row, which does hold a
        // link, is split by line.
        QTest::addRow("profile stays one item") << "\n" + profile + "\n" << QStringList{profile};
        QTest::addRow("a line that is no link stays an item") << a + "\nnot a link\n"
                                                              << QStringList{a, "not a link"};
        // The text comes back as pasted, not decoded, when decoding yields no links.
        QTest::addRow("base64 of no links is one item")
            << QStringLiteral("aGVsbG8gd29ybGQ=") << QStringList{QStringLiteral("aGVsbG8gd29ybGQ=")};
        QTest::addRow("word that is valid base64") << "helloworld" << QStringList{"helloworld"};
        // The + and - belong to different base64 alphabets.
        QTest::addRow("mixed alphabets are no blob") << "ab+c-d" << QStringList{"ab+c-d"};
        // The result is an empty list, not a list with one empty string.
        QTest::addRow("blank") << " \n\t" << QStringList{};
    }
    void splitLinkText()
    {
        QFETCH(QString, text);
        // The namespace is required: inside this class the plain name finds the test slot, which
        // takes no arguments.
        QTEST(tarnvale::splitLinkText(text), "items");
    }

    void linkLabel_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");
        QTest::addRow("credential and query left out") << "trojan://s3cret-pw@h.example:8443?sni=x#Name"
                                                       << "trojan://h.example:8443";
        // A port list is not a single number, yet the label has to carry it unchanged.
        QTest::addRow("port list") << "hy2://pw@h.example:443,5000-6000"
                                   << "hy2://h.example:443,5000-6000";
        // The brackets stay, as they keep the colons of the address apart from the one before the
        // port.
        QTest::addRow("ipv6") << "vless://u@[2001:db8::1]:443"
                              << "vless://[2001:db8::1]:443";
        // What follows the scheme is one encoded blob, so the label shows none of it.
        QTest::addRow("other protocol: scheme only") << "vmess://eyJwcyI6InNlY3JldCJ9"
                                                     << "vmess://";
        QTest::addRow("no link") << "hello"
                                 << "";
    }
    void linkLabel()
    {
        QFETCH(QString, link);
        QTEST(ProtocolEngine::linkLabel(link), "label");
    }
};

QTEST_GUILESS_MAIN(ShareLinkTest)
#include "share_link_test.moc"
