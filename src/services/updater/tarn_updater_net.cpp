// The network half of the updater: the update check (update API, then the release feed) and the package
// download, written and hashed chunk by chunk as it arrives.

#include "services/updater/tarn_updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "core/http_client.h"
#include "services/updater/tarn_sha256.h"
#include "services/updater/update_guard.h"
#include "services/updater/update_signature.h"
#include "settings/deployment_settings.h"

namespace tarnvale {

namespace {

constexpr qint64 minimumPackageBytes = 1024;

ordered_json parseStrictJson(const QByteArray& body)
{
    // nlohmann's parser refuses ill-formed UTF-8, which is the strict decoding the answers need.
    return ordered_json::parse(body.constData(), body.constData() + body.size());
}

// The network layer's own wording for a failed transfer.
QString transportText(const HttpError& error)
{
    if (!error.message().isEmpty())
        return error.message();
    switch (error.kind()) {
    case HttpError::Kind::timeout:
        return QCoreApplication::translate("Updater", "网络请求超时");
    case HttpError::Kind::tls:
        return QCoreApplication::translate("Updater", "TLS 握手失败");
    case HttpError::Kind::closed:
        return QCoreApplication::translate("Updater", "连接已关闭");
    default:
        return QCoreApplication::translate("Updater", "网络连接失败");
    }
}

double transferProgress(qint64 received, qint64 total)
{
    if (total < 1)
        return 0.5;
    return std::clamp(double(received) / double(total), 0.0, 0.99);
}

bool fetchedDirectly(const QString& address)
{
    return address.contains(QLatin1String("127.0.0.1")) || address.contains(QLatin1String("localhost"));
}

// The detached signature published beside the package; empty when there is none.
QCoro::Task<QByteArray> fetchSignature(HttpClient& client, QString address,
                                       TarnUpdater::DownloadLimits limits)
{
    QUrl url(address);
    url.setPath(url.path() + QLatin1String(UpdateSignature::fileSuffix));
    HttpRequest request;
    request.url = url;
    request.headers = {{"User-Agent", TarnUpdater::userAgent}};
    request.responseTimeoutMs = limits.responseTimeoutMs;
    QByteArray body;
    bool tooLong = false;
    request.onChunk = [&](const QByteArray& chunk) {
        if (body.size() + chunk.size() > UpdateSignature::maxFileBytes)
            tooLong = true;
        else
            body += chunk;
    };
    const HttpResponse response = co_await client.send(std::move(request));
    if (response.status != 200 || tooLong)
        co_return QByteArray();
    co_return body;
}

// One attempt at one address. Returns the package path; throws TarnUpdateError or HttpError.
QCoro::Task<QString> downloadOnce(QString address, std::optional<int> proxyPort, TarnUpdateInfo info,
                                  TarnUpdater::ProgressCallback onProgress, QString packagePath,
                                  TarnUpdater::DownloadLimits limits)
{
    if (const QString refused = UpdateGuard::addressRefusal(address); !refused.isEmpty())
        throw TarnUpdateError(refused);
    auto client = TarnUpdater::makeClient(
        limits.connectTimeoutMs, fetchedDirectly(address) ? std::nullopt : proxyPort, limits.idleTimeoutMs);

    // An earlier package of the same name never survives a new attempt.
    if (QFileInfo::exists(packagePath) && !QFile::remove(packagePath))
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "无法替换旧的安装包：%1").arg(packagePath));

    // The bytes go to a temporary file beside the package; it becomes the package only on commit.
    QSaveFile file(packagePath);
    file.setDirectWriteFallback(false);
    TarnSha256 hasher;
    int status = 0;
    qint64 received = 0;
    qint64 expected = 0;
    QString streamError;

    // Closing the client from inside its own callbacks would resume this coroutine under their feet, so
    // the abort is posted to the event loop (and dropped if this attempt is over by then).
    QObject guard;
    auto fail = [&](const QString& message) {
        if (streamError.isEmpty())
            streamError = message;
        QTimer::singleShot(0, &guard, [&client] { client->close(); });
    };

    HttpRequest request;
    request.url = QUrl(address);
    request.headers = {{"User-Agent", TarnUpdater::userAgent}};
    request.responseTimeoutMs = limits.responseTimeoutMs;
    request.onResponseHead = [&](const HttpResponse& head) {
        status = head.status;
        if (status != 200)
            return;
        bool ok = false;
        const qint64 length = head.header("Content-Length").trimmed().toLongLong(&ok);
        expected = ok && length >= 1 ? length : info.sizeBytes;
        if (!file.open(QIODevice::WriteOnly))
            fail(QCoreApplication::translate("Updater", "无法写入安装包：%1").arg(file.errorString()));
    };
    request.onChunk = [&](const QByteArray& chunk) {
        if (status != 200 || !file.isOpen() || !streamError.isEmpty())
            return; // a refused answer's body is read and dropped
        if (received + chunk.size() > limits.maxBytes) {
            fail(QCoreApplication::translate("Updater", "下载包体超出上限（%1 字节）").arg(limits.maxBytes));
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            fail(QCoreApplication::translate("Updater", "无法写入安装包：%1").arg(file.errorString()));
            return;
        }
        hasher.add(chunk);
        received += chunk.size();
        if (onProgress)
            onProgress(transferProgress(received, expected), received, expected);
    };

    HttpResponse response;
    try {
        response = co_await client->send(std::move(request));
    } catch (const HttpError&) {
        if (!streamError.isEmpty())
            throw TarnUpdateError(streamError);
        throw;
    }
    if (!streamError.isEmpty())
        throw TarnUpdateError(streamError);
    if (response.status != 200)
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "下载响应异常 (HTTP %1)").arg(response.status));
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly)) // an empty body never announced its head
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "无法写入安装包：%1").arg(file.errorString()));
    if (!file.flush())
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "无法写入安装包：%1").arg(file.errorString()));

    if (received < minimumPackageBytes)
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "下载包体不完整（仅 %1 字节）").arg(received));
    const QString digest = hasher.closeHex();
    if (info.sha256.isEmpty() || digest != info.sha256.toLower())
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "SHA-256 完整性校验失败，已拦截损坏安装包"));

    // A matching digest only says the package is the one the server described; the signature says the
    // publisher made it. Without a trusted key nothing can be installed, so the download alone stands.
    const QString publicKey = DeploymentSettings::current().updatePublicKey;
    QByteArray signature;
    if (!publicKey.isEmpty()) {
        signature = co_await fetchSignature(*client, address, limits);
        const QString refused = UpdateSignature::verify(publicKey, signature, info.latestVersion, digest);
        if (!refused.isEmpty())
            throw TarnUpdateError(refused);
    }
    if (!file.commit())
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "无法写入安装包：%1").arg(file.errorString()));
    const QString signaturePath = packagePath + QLatin1String(UpdateSignature::fileSuffix);
    QFile::remove(signaturePath);
    if (!signature.isEmpty()) {
        QSaveFile kept(signaturePath);
        if (!kept.open(QIODevice::WriteOnly) || kept.write(signature) != signature.size() || !kept.commit())
            throw TarnUpdateError(
                QCoreApplication::translate("Updater", "无法写入安装包签名：%1").arg(kept.errorString()));
    }

    if (onProgress)
        onProgress(1.0, received, expected >= 1 ? expected : received);
    client->close();
    co_return packagePath;
}

} // namespace

std::unique_ptr<HttpClient> TarnUpdater::makeClient(int connectTimeoutMs, std::optional<int> proxyPort,
                                                    int idleTimeoutMs)
{
    HttpClientOptions options;
    options.proxyRule = proxyRule(proxyPort);
    options.connectTimeoutMs = connectTimeoutMs;
    options.idleTimeoutMs = idleTimeoutMs;
    return std::make_unique<HttpClient>(options);
}

QCoro::Task<TarnUpdateInfo> TarnUpdater::checkForUpdate(QString apiBase, bool tvMode,
                                                        std::optional<int> proxyPort, QString releaseFeedUrl)
{
    const QString platform = platformKey(tvMode);
    const QString asset = assetName(platform);

    // The update API is always reached directly, and any failure of it only passes the turn to the feed;
    // so does an address that would carry the answer in the clear over the network.
    try {
        if (const QString refused = UpdateGuard::addressRefusal(apiBase); !refused.isEmpty())
            throw TarnUpdateError(refused);
        auto client = makeClient(3000, std::nullopt, 3500);
        HttpRequest request;
        request.url = QUrl(apiBase + QStringLiteral("/api/update/check?platform=") + platform +
                           QStringLiteral("&currentVersion=") + QLatin1String(runningVersion));
        request.openTimeoutMs = 3500;
        request.responseTimeoutMs = 3500;
        const HttpResponse response = co_await client->send(std::move(request));
        client->close();
        if (response.status == 200) {
            if (auto info = fromUpdateApi(parseStrictJson(response.body), asset))
                co_return *info;
        }
    } catch (...) {
    }

    if (releaseFeedUrl.isEmpty())
        releaseFeedUrl = DeploymentSettings::current().releaseFeedUrl;
    if (releaseFeedUrl.isEmpty())
        throw TarnUpdateError(QStringLiteral("release feed address is not set"));
    if (const QString refused = UpdateGuard::addressRefusal(releaseFeedUrl); !refused.isEmpty())
        throw TarnUpdateError(refused);

    auto client = makeClient(6000, proxyPort, 6000);
    HttpRequest request;
    request.url = QUrl(releaseFeedUrl);
    request.headers = {{"Accept", "application/vnd.github+json"}, {"User-Agent", userAgent}};
    request.openTimeoutMs = 6000;
    request.responseTimeoutMs = 6000;
    HttpResponse response;
    try {
        response = co_await client->send(std::move(request));
    } catch (const HttpError& e) {
        throw TarnUpdateError(transportText(e));
    }
    client->close();
    if (response.status != 200)
        co_return noUpdate(asset);
    ordered_json release;
    try {
        release = parseStrictJson(response.body);
    } catch (const ordered_json::exception& e) {
        throw TarnUpdateError(QStringLiteral("release feed answer is not valid JSON: ") +
                              QString::fromUtf8(e.what()));
    }
    co_return fromReleaseFeed(release, asset);
}

QCoro::Task<QString> TarnUpdater::downloadAndVerify(std::optional<int> proxyPort, TarnUpdateInfo info,
                                                    ProgressCallback onProgress, QString targetFolder)
{
    co_return co_await downloadAndVerify(proxyPort, std::move(info), std::move(onProgress),
                                         std::move(targetFolder), DownloadLimits{});
}

QCoro::Task<QString> TarnUpdater::downloadAndVerify(std::optional<int> proxyPort, TarnUpdateInfo info,
                                                    ProgressCallback onProgress, QString targetFolder,
                                                    DownloadLimits limits)
{
    QStringList addresses;
    if (!info.downloadUrl.isEmpty())
        addresses.append(info.downloadUrl);
    if (!info.fallbackUrl.isEmpty() && info.fallbackUrl != info.downloadUrl)
        addresses.append(info.fallbackUrl);
    if (addresses.isEmpty())
        throw TarnUpdateError(QCoreApplication::translate("Updater", "未找到该平台的更新安装包地址"));

    if (!QDir().mkpath(targetFolder))
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "无法创建更新目录：%1").arg(targetFolder));
    const QString packagePath = targetFolder + u'/' + packageFileName(info.fileName);

    QString lastError;
    for (const QString& address : addresses) {
        try {
            co_return co_await downloadOnce(address, proxyPort, info, onProgress, packagePath, limits);
        } catch (const TarnUpdateError& e) {
            lastError = e.text();
        } catch (const HttpError& e) {
            lastError = transportText(e);
        } catch (const std::exception& e) {
            lastError = QString::fromLocal8Bit(e.what());
        }
    }
    throw TarnUpdateError(QCoreApplication::translate("Updater", "更新包下载失败：%1").arg(lastError));
}

} // namespace tarnvale
