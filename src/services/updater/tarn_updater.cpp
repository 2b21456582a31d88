// The update record, version comparison and the two answers a check reads (update API, release feed).

#include "services/updater/tarn_updater.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace tarnvale {

namespace {

QString withoutLeadingV(QString text)
{
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        text.remove(0, 1);
    return text;
}

// A JSON number or null as a whole count of bytes; none for any other value or one out of range.
std::optional<qint64> byteCount(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing key counts like null and gives 0, which sizeLabel treats as an unknown size.
    if (it == object.end() || it->is_null())
        return qint64(0);
    if (it->is_number_integer()) {
        if (it->is_number_unsigned()) {
            const auto u = it->get<std::uint64_t>();
            // An unsigned value above the signed maximum would come out of the cast as a negative
            // size.
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return qint64(u);
        }
        return qint64(it->get<std::int64_t>());
    }
    if (it->is_number_float()) {
        // The fraction is dropped, so 10.9 gives 10. The bound below sits a little under the
        // largest qint64 (about 9.22e18), because casting a double outside that range is
        // undefined.
        const double d = std::trunc(it->get<double>());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

// Reduces a version to three numbers for compareSemver; a missing part, or one that parseDecimal
// gives no value for, counts as 0. The build suffix is cut before the split so that its dots add
// no parts: "v1.5+7.2" becomes "1.5" and then {1, 5, 0}.
std::array<int, 3> versionNumbers(const QString& version)
{
    QString text = withoutLeadingV(version.trimmed());
    const qsizetype plus = text.indexOf(u'+');
    if (plus >= 0)
        text.truncate(plus);
    const QStringList pieces = text.split(u'.');
    std::array<int, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < pieces.size(); ++i)
        numbers[std::size_t(i)] = json_coerce::parseDecimal(pieces[i]).value_or(0);
    return numbers;
}

} // namespace

QString TarnUpdateInfo::sizeLabel() const
{
    if (sizeBytes <= 0)
        return {};
    // The unit is 1024 * 1024 bytes: 1572864 bytes reads "1.5 MB".
    return QString::number(double(sizeBytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

// what() carries the same prefix as text(), so a handler that knows only std::exception shows the
// same form.
TarnUpdateError::TarnUpdateError(const QString& message)
    : std::runtime_error(("Exception: " + message).toStdString()), m_message(message)
{
}

QString TarnUpdateError::text() const
{
    return QStringLiteral("Exception: ") + m_message;
}

QString TarnUpdater::platformKey(bool tvMode)
{
    // The TV mode is known only at run time, so it is asked before the platform fixed at build
    // time.
    if (tvMode)
        return QStringLiteral("android_tv");
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QStringLiteral("macos");
#endif
}

QString TarnUpdater::assetName(const QString& platformKey)
{
    if (platformKey == u"windows")
        return QStringLiteral("Tarnvale-Windows-x64.zip");
    if (platformKey == u"linux")
        return QStringLiteral("Tarnvale-Linux-x64.tar.gz");
    if (platformKey == u"android")
        return QStringLiteral("Tarnvale-Android.apk");
    if (platformKey == u"android_tv")
        return QStringLiteral("Tarnvale-AndroidTV.apk");
    if (platformKey == u"ios")
        return QStringLiteral("Tarnvale-iOS-unsigned.ipa");
    // Any key not matched above ends here, an unknown one included.
    return QStringLiteral("Tarnvale-macOS-arm64.zip");
}

int TarnUpdater::compareSemver(const QString& version)
{
    // Parts are compared as numbers from left to right, and the first difference decides. Against
    // 1.4.0, "1.10.0" gives 1 because 10 > 4, "1.3.9" gives -1 and "1.4" gives 0.
    const auto given = versionNumbers(version);
    const auto running = versionNumbers(QString::fromLatin1(runningVersion));
    for (std::size_t i = 0; i < 3; ++i) {
        if (given[i] > running[i])
            return 1;
        if (given[i] < running[i])
            return -1;
    }
    return 0;
}

QString TarnUpdater::proxyRule(std::optional<int> proxyPort)
{
    if (proxyPort && *proxyPort >= 1)
        return QStringLiteral("PROXY 127.0.0.1:%1; DIRECT").arg(*proxyPort);
    return QStringLiteral("DIRECT");
}

std::optional<TarnUpdateInfo> TarnUpdater::fromUpdateApi(const ordered_json& answer, const QString& assetName)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto ok = answer.find("ok");
    if (ok == answer.end() || !ok->is_boolean() || !ok->get<bool>())
        return std::nullopt;
    // The build number is checked for its type only; its value is not carried into the record.
    if (const auto build = answer.find("buildNumber");
        build != answer.end() && !build->is_null() && !build->is_number())
        return std::nullopt;
    const auto size = byteCount(answer, "sizeBytes");
    if (!size)
        return std::nullopt;

    TarnUpdateInfo info;
    // The running version is the fallback here: whenever it is what comes back, compareSemver
    // gives 0 and no update is offered.
    info.latestVersion = json_coerce::text(answer, "latestVersion", QString::fromLatin1(runningVersion));
    info.hasUpdate = compareSemver(info.latestVersion) > 0;
    info.notes = json_coerce::text(answer, "notes");
    info.fileName = json_coerce::text(answer, "fileName", assetName);
    info.downloadUrl = json_coerce::text(answer, "downloadUrl");
    info.fallbackUrl = json_coerce::text(answer, "fallbackUrl");
    // Lowercase, the form TarnSha256::closeHex produces.
    info.sha256 = json_coerce::text(answer, "sha256").toLower();
    info.sizeBytes = *size;
    return info;
}

TarnUpdateInfo TarnUpdater::fromReleaseFeed(const ordered_json& release, const QString& assetName)
{
    if (!release.is_object())
        throw TarnUpdateError(QStringLiteral("release feed answer is not an object"));
    const QString tag =
        withoutLeadingV(json_coerce::text(release, "tag_name", QString::fromLatin1(runningVersion)));

    // These keep their empty values when no asset bears the wanted name. hasUpdate depends on the
    // tag alone, so a record can announce an update and still have no address.
    QString address;
    QString digest;
    qint64 size = 0;
    if (const auto assets = release.find("assets"); assets != release.end() && !assets->is_null()) {
        if (!assets->is_array())
            throw TarnUpdateError(QStringLiteral("release feed assets are not a list"));
        for (const ordered_json& asset : *assets) {
            // Entries that are not objects are passed over, and the first asset with the exact
            // name wins.
            if (!asset.is_object() || json_coerce::text(asset, "name") != assetName)
                continue;
            address = json_coerce::text(asset, "browser_download_url");
            const auto bytes = byteCount(asset, "size");
            // A bad size is thrown here, while fromUpdateApi answers the same case with none.
            if (!bytes)
                throw TarnUpdateError(QStringLiteral("release feed asset size is not a number"));
            size = *bytes;
            const QString published = json_coerce::text(asset, "digest");
            // The prefix is 7 characters long. A digest under any other prefix is not taken, which
            // leaves sha256 empty as if none had been published.
            if (published.startsWith(QLatin1String("sha256:")))
                digest = published.mid(7).toLower();
            break;
        }
    }

    TarnUpdateInfo info;
    info.latestVersion = tag;
    info.hasUpdate = compareSemver(tag) > 0;
    info.notes = json_coerce::text(release, "body");
    info.fileName = assetName;
    info.downloadUrl = address;
    // The feed gives one address for the asset, so both fields hold it.
    info.fallbackUrl = address;
    info.sha256 = digest;
    info.sizeBytes = size;
    return info;
}

TarnUpdateInfo TarnUpdater::noUpdate(const QString& assetName)
{
    TarnUpdateInfo info;
    info.latestVersion = QString::fromLatin1(runningVersion);
    info.hasUpdate = false;
    info.notes = QCoreApplication::translate("Updater", "当前已是最新版本");
    info.fileName = assetName;
    return info;
}

QString TarnUpdater::packageFileName(const QString& fileName)
{
    // Both separators count on every platform. Without one, both searches give -1 and the whole
    // name is kept; "a/b\c.zip" gives "c.zip".
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString last = fileName.mid(cut + 1);
    if (last.isEmpty() || last == u"." || last == u"..")
        return assetName(platformKey(false));
    return last;
}

} // namespace tarnvale
