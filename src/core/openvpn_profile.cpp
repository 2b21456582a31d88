// The server an OpenVPN client profile connects to first, read the way OpenVPN reads its directives.
#include "core/openvpn_profile.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace tarnvale {

namespace {

// Words of one directive line; a word starting with '#' or ';' begins a comment.
QStringList directiveWords(const QString& line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString& word : line.split(blanks, Qt::SkipEmptyParts)) {
        // Only the start of a word counts: "remote host 443 # home" gives three words, while a '#'
        // inside a word stays part of it.
        if (word.startsWith(u'#') || word.startsWith(u';'))
            break;
        words << word;
    }
    return words;
}

// Options a remote falls back on: those of its `<connection>` block, then the global ones.
struct Scope
{
    std::optional<QString> port;
    std::optional<QString> proto;
};

// One candidate server. A remote outside a block carries an empty scope, so only the global
// options can fill its gaps.
struct Entry
{
    QStringList remote; // host [port [proto]]
    Scope scope;
    bool inBlock = false;
};

// Missing and unusable text both give nothing, so callers can chain fallbacks: "0", "70000" and
// "https" are all refused.
std::optional<int> portNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int port = text->toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<QString> protoName(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString lower = text->toLower();
    // udp4, udp6, tcp-client, tcp4-client and the like all name one of the two transports.
    if (lower.startsWith(u"udp"))
        return QStringLiteral("udp");
    if (lower.startsWith(u"tcp"))
        return QStringLiteral("tcp");
    return std::nullopt;
}

// A later line overwrites an earlier one of the same scope. The words must not be empty, which the
// caller checks first.
void applyOption(const QStringList& words, Scope& scope)
{
    const QString name = words.first().toLower();
    if ((name == u"port" || name == u"rport") && words.size() > 1)
        scope.port = words.at(1);
    else if (name == u"proto" && words.size() > 1)
        scope.proto = words.at(1);
}

} // namespace

// One pass collects the remotes in order; port and proto are settled only after it, because a
// global "port" or "proto" may stand below the remote it applies to.
std::optional<OpenVpnRemote> firstActiveRemote(const QString& profile)
{
    static const QRegularExpression blockOpen(QStringLiteral("^<([A-Za-z0-9_-]+)>$"));
    Scope global;
    QList<Entry> entries;
    std::optional<Entry> block;
    // Closing tag of the inline block being passed over, empty outside one. While it is set
    // nothing else is parsed, so certificate or key text is never taken for a directive.
    QString skipUntil;
    for (const QString& raw : profile.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!skipUntil.isEmpty()) {
            if (line.compare(skipUntil, Qt::CaseInsensitive) == 0)
                skipUntil.clear();
            continue;
        }
        const QRegularExpressionMatch open = blockOpen.match(line);
        if (open.hasMatch()) {
            const QString tag = open.captured(1).toLower();
            if (tag == u"connection")
                block = Entry{{}, {}, true};
            else
                skipUntil = QStringLiteral("</") + tag + u'>';
            continue;
        }
        if (block && line.compare(QStringLiteral("</connection>"), Qt::CaseInsensitive) == 0) {
            // A block joins the list at its closing tag and only if it named a server.
            if (!block->remote.isEmpty())
                entries << *block;
            block.reset();
            continue;
        }
        const QStringList words = directiveWords(line);
        if (words.isEmpty())
            continue;
        if (words.first().compare(QStringLiteral("remote"), Qt::CaseInsensitive) == 0 && words.size() > 1) {
            if (block) {
                // The first remote of a block stands; further ones in it are dropped.
                if (block->remote.isEmpty())
                    block->remote = words.mid(1);
            } else {
                entries << Entry{words.mid(1), {}, false};
            }
            continue;
        }
        applyOption(words, block ? block->scope : global);
    }
    if (entries.isEmpty())
        return std::nullopt;

    const Entry& first = entries.first();
    OpenVpnRemote remote;
    remote.host = first.remote.at(0);
    const auto wordAt = [&first](int index) -> std::optional<QString> {
        return index < first.remote.size() ? std::optional<QString>(first.remote.at(index)) : std::nullopt;
    };
    remote.port = portNumber(wordAt(1)).value_or(
        portNumber(first.scope.port).value_or(portNumber(global.port).value_or(1194)));
    // A port that is written but unusable does not fall back: "remote host 0" with a global "port
    // 443" gives 1194, not 443.
    if (wordAt(1) && !portNumber(wordAt(1)))
        remote.port = 1194;
    // Unlike the port, an unknown third word does fall through: "remote host 443 xyz" with a
    // global "proto tcp-client" gives tcp.
    remote.proto = protoName(wordAt(2)).value_or(
        protoName(first.scope.proto).value_or(protoName(global.proto).value_or(QStringLiteral("udp"))));
    return remote;
}

} // namespace tarnvale
