// Pasted or downloaded text into the separate share links (or the one profile) it holds.
#include "core/link_text.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tarnvale {

namespace {

const QRegularExpression& remoteWithPort()
{
    static const QRegularExpression re(QStringLiteral(R"(\bremote\s+([^\s]+)\s+(\d+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A directive line of a profile: `remote` (any case) as the first word of a line.
const QRegularExpression& remoteDirective()
{
    static const QRegularExpression re(QStringLiteral(R"(^[ \t]*remote[ \t]+\S)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    return re;
}

const QRegularExpression& clientLine()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*client\s*$)"),
                                       QRegularExpression::MultilineOption);
    return re;
}

// One item per line; links written on one line with blanks between them are split too, since a blank
// never belongs to a link and the next link would otherwise end up in the first one's name.
QStringList nonBlankLines(const QString& text)
{
    static const QRegularExpression nextLink(QStringLiteral(R"(\s+(?=[A-Za-z][A-Za-z0-9+.-]*://))"));
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        for (const QString& piece : line.trimmed().split(nextLink, Qt::SkipEmptyParts))
            out << piece.trimmed();
    }
    out.removeAll(QString());
    return out;
}

// The decoded text of a base64 blob of links, or nothing when the text is not one.
std::optional<QString> decodeLinkBlob(const QString& text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        const bool alphabet = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                              u == '+' || u == '/' || u == '-' || u == '_' || u == '=';
        if (!alphabet)
            return std::nullopt;
        compact.append(char(u));
    }
    if (compact.isEmpty())
        return std::nullopt;
    const bool urlSafe = compact.contains('-') || compact.contains('_');
    if (urlSafe && (compact.contains('+') || compact.contains('/')))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        compact, (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                     QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8(*decoded);
    if (utf8.hasError() || !result.contains(QStringLiteral("://")))
        return std::nullopt;
    return result;
}

} // namespace

bool looksLikeOpenVpnProfile(const QString& text)
{
    return remoteWithPort().match(text).hasMatch() || remoteDirective().match(text).hasMatch() ||
           text.contains(QStringLiteral("<ca>")) || clientLine().match(text).hasMatch();
}

QStringList splitLinkText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (looksLikeOpenVpnProfile(trimmed))
        return {trimmed};
    if (!trimmed.contains(QStringLiteral("://"))) {
        // One level only: a blob that decodes to another blob is not a list of links.
        if (const std::optional<QString> decoded = decodeLinkBlob(trimmed)) {
            const QStringList links = nonBlankLines(*decoded);
            if (!links.isEmpty())
                return links;
        }
        return {trimmed};
    }
    return nonBlankLines(trimmed);
}

} // namespace tarnvale
