#include "core/log_masker.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

constexpr qsizetype shortestKnownSecret = 4;
// An opaque path segment of a URL this long is a subscription or share token, not a page name.
constexpr qsizetype shortestPathToken = 16;

const QString mask = QString::fromUtf16(logMaskText);

// Order matters: userinfo first (it may hold a UUID), then the named values, then bare shapes.
const QRegularExpression userInfo(u"([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s\"'<>]+@"_s);
const QRegularExpression queryToken(
    u"([?&;](?:token|access_token|key|secret|password|passwd|pwd|pass|auth|sig|signature|sub|uuid|sid|"
    "obfs-password|pbk|psk)=)[^&\\s#\"'<>]+"_s,
    QRegularExpression::CaseInsensitiveOption);
const QRegularExpression bearer(u"\\b(Bearer|Basic)(\\s+)[^\\s\"',;]+"_s,
                                QRegularExpression::CaseInsensitiveOption);
const QRegularExpression
    namedValue(u"(\"?\\b(?:password|passwd|secret|token|uuid|auth_str|auth|private_key|pre_shared_key|psk|"
               "obfs_password|credential)\"?\\s*[:=]\\s*\"?)([^\"\\s,;}&]+)"_s,
               QRegularExpression::CaseInsensitiveOption);
const QRegularExpression
    uuid(u"\\b[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\b"_s);
const QRegularExpression urlPath(u"(https?://[^/\\s\"'<>]+)(/[^\\s\"'<>?#]*)"_s,
                                 QRegularExpression::CaseInsensitiveOption);
const QRegularExpression letterAndDigit(u"^(?=.*[A-Za-z])(?=.*[0-9])[A-Za-z0-9_\\-+=.]+$"_s);

// Subscription addresses carry their token as a path segment ("/sub/3f9aK..."), which no name marks.
QString maskPathTokens(const QString& text)
{
    QString out;
    qsizetype last = 0;
    auto it = urlPath.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QStringList segments = match.captured(2).split(u'/');
        for (QString& segment : segments) {
            if (segment.size() >= shortestPathToken && letterAndDigit.match(segment).hasMatch())
                segment = mask;
        }
        out += QStringView(text).mid(last, match.capturedStart(0) - last);
        out += match.captured(1) + segments.join(u'/');
        last = match.capturedEnd(0);
    }
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QStringList prepareLogSecrets(const QStringList& knownSecrets)
{
    // Longest first, so a secret that contains another is hidden whole.
    QStringList known;
    for (const QString& secret : knownSecrets) {
        if (secret.size() >= shortestKnownSecret)
            known.append(secret);
    }
    std::stable_sort(known.begin(), known.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList prepared;
    for (const QString& secret : std::as_const(known)) {
        prepared.append(secret);
        // URL-encoded forms reach the log through share links and subscription addresses.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            prepared.append(encoded);
    }
    return prepared;
}

QString maskLogSecretsPrepared(const QString& text, const QStringList& preparedSecrets)
{
    QString out = text;
    for (const QString& secret : preparedSecrets)
        out.replace(secret, mask);
    out.replace(userInfo, u"\\1"_s + mask + u'@');
    out.replace(queryToken, u"\\1"_s + mask);
    out.replace(bearer, u"\\1\\2"_s + mask);
    out.replace(namedValue, u"\\1"_s + mask);
    out.replace(uuid, mask);
    return maskPathTokens(out);
}

} // namespace tarnvale
