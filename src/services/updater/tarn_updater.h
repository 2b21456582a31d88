#pragma once
// Update check, package download with digest and signature verification, and the self-update install
// that hands the swap to a program outliving the client.

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "models/json_coerce.h"

namespace tarnvale {

class HttpClient;

// The newest release as found by a check.
struct TarnUpdateInfo
{
    Q_GADGET
    Q_PROPERTY(QString latestVersion MEMBER latestVersion FINAL)
    Q_PROPERTY(bool hasUpdate MEMBER hasUpdate FINAL)
    Q_PROPERTY(QString notes MEMBER notes FINAL)
    Q_PROPERTY(QString fileName MEMBER fileName FINAL)
    Q_PROPERTY(QString downloadUrl MEMBER downloadUrl FINAL)
    Q_PROPERTY(QString fallbackUrl MEMBER fallbackUrl FINAL)
    Q_PROPERTY(QString sha256 MEMBER sha256 FINAL)
    Q_PROPERTY(qint64 sizeBytes MEMBER sizeBytes FINAL)
    Q_PROPERTY(QString sizeLabel READ sizeLabel FINAL)

public:
    QString latestVersion = QStringLiteral("1.4.0");
    bool hasUpdate = false;
    QString notes;
    QString fileName;
    QString downloadUrl;
    QString fallbackUrl;
    QString sha256; // lowercase hex, or empty when none was published
    qint64 sizeBytes = 0;

    // "12.3 MB", or empty when the size is unknown.
    [[nodiscard]] QString sizeLabel() const;
};

// An updater failure. text() is "Exception: " followed by the message, the form callers show (with that
// first prefix removed).
class TarnUpdateError : public std::runtime_error
{
public:
    explicit TarnUpdateError(const QString& message);
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString text() const;

private:
    QString m_message;
};

// Starts the outside programs of an install. The system one runs real processes; tests record the calls.
class ProcessLauncher
{
public:
    struct Outcome
    {
        bool started = false; // false: the program could not be started or did not finish in time
        int exitCode = -1;
        QString standardError;
        QString errorText; // the process layer's text when not started
    };

    virtual ~ProcessLauncher() = default;
    // Runs the program to its end, at most timeoutMs.
    virtual QCoro::Task<Outcome> run(QString program, QStringList arguments, int timeoutMs) = 0;
    // Starts a program that outlives this one. Returns the process layer's error text, empty on success.
    virtual QString startDetached(const QString& program, const QStringList& arguments) = 0;

    static std::shared_ptr<ProcessLauncher> system();
};

// Where a self-update puts the new files and which process it waits for.
struct InstallTarget
{
    QString executablePath; // fully resolved
    qint64 processId = 0;
    std::shared_ptr<ProcessLauncher> launcher = ProcessLauncher::system();
    // The version the package claims to be; its signature is checked against it once more at the swap.
    QString version;

    [[nodiscard]] QString installFolder() const;
    // The running program.
    static InstallTarget current();
};

class TarnUpdater
{
public:
    static constexpr const char* runningVersion = "1.4.0";
    static constexpr const char* userAgent = "Tarnvale-AutoUpdater/1.4.0";

    using ProgressCallback = std::function<void(double progress, qint64 received, qint64 total)>;

    // Bounds of one package download. The transfer as a whole has no time limit (packages are large and
    // links slow), but a silent connection and an endless body both end it.
    struct DownloadLimits
    {
        int connectTimeoutMs = 12000;
        int responseTimeoutMs = 30000;
        int idleTimeoutMs = 60000;
        qint64 maxBytes = 4LL * 1024 * 1024 * 1024;
    };

    // "android_tv" for the TV shell; otherwise the desktop platform ("windows", "linux", "macos").
    [[nodiscard]] static QString platformKey(bool tvMode);
    [[nodiscard]] static QString assetName(const QString& platformKey);

    // 1, 0 or -1: the given version against the running one, by its first three numeric parts.
    [[nodiscard]] static int compareSemver(const QString& version);

    // "PROXY 127.0.0.1:<port>; DIRECT" for a port of at least 1, otherwise "DIRECT".
    [[nodiscard]] static QString proxyRule(std::optional<int> proxyPort);
    [[nodiscard]] static std::unique_ptr<HttpClient>
    makeClient(int connectTimeoutMs, std::optional<int> proxyPort = std::nullopt, int idleTimeoutMs = 0);

    // The backend's answer as a record, or none when it is not usable (ok not true, a wrong number type).
    [[nodiscard]] static std::optional<TarnUpdateInfo> fromUpdateApi(const ordered_json& answer,
                                                                     const QString& assetName);
    // The release feed's latest release as a record. Throws TarnUpdateError on a malformed answer.
    [[nodiscard]] static TarnUpdateInfo fromReleaseFeed(const ordered_json& release,
                                                        const QString& assetName);
    // What a check returns when the feed has nothing to offer.
    [[nodiscard]] static TarnUpdateInfo noUpdate(const QString& assetName);

    // Asks the backend first and the release feed second; only the feed's failures are thrown. An empty
    // feed address means the deployment's releaseFeedUrl.
    static QCoro::Task<TarnUpdateInfo> checkForUpdate(QString apiBase, bool tvMode,
                                                      std::optional<int> proxyPort = std::nullopt,
                                                      QString releaseFeedUrl = {});

    // Fetches the package into targetFolder, hashing it as it arrives; returns the stored file's path
    // only when its digest matches. The bytes go to a temporary file beside the package, which becomes the
    // package only after the digest matched and is removed on every failure. Throws TarnUpdateError.
    static QCoro::Task<QString> downloadAndVerify(std::optional<int> proxyPort, TarnUpdateInfo info,
                                                  ProgressCallback onProgress, QString targetFolder,
                                                  DownloadLimits limits);
    static QCoro::Task<QString> downloadAndVerify(std::optional<int> proxyPort, TarnUpdateInfo info,
                                                  ProgressCallback onProgress, QString targetFolder);

    // The last path component of a package name, so the package stays inside its folder. A name that
    // reduces to nothing, "." or ".." becomes the desktop platform's asset name.
    [[nodiscard]] static QString packageFileName(const QString& fileName);

    // ----- installation -----

    // Hands the verified package to the platform's swap, which runs once this process has ended: on
    // Windows the swap script, on Linux the installation's own tarnvale-cli (UpdateSwap). The caller then
    // ends the process.
    static QCoro::Task<> applySelfUpdate(QString stageFolder, QString packageFile,
                                         InstallTarget target = InstallTarget::current());

    static QCoro::Task<> applyWindowsSelfUpdate(QString stageFolder, QString packageFile,
                                                InstallTarget target = InstallTarget::current());
    // The text inside single quotes for PowerShell: every single quote doubled.
    [[nodiscard]] static QString powershellQuoted(const QString& text);
    [[nodiscard]] static QString windowsExpandCommand(const QString& packageFile,
                                                      const QString& extractFolder);
    [[nodiscard]] static QString windowsSwapScript();
    [[nodiscard]] static QStringList windowsSwapArguments(const QString& scriptPath, qint64 oldPid,
                                                          const QString& sourceFolder,
                                                          const QString& destFolder,
                                                          const QString& executablePath,
                                                          const QString& stageFolder);

    // Hands the swap to "tarnvale-cli update --apply" of the installation being replaced, started
    // detached: it waits for this process to end, then swaps the folders, starts the new client and rolls
    // back when it does not confirm (UpdateSwap). The package's signature is checked before it starts.
    static QCoro::Task<> applyLinuxSelfUpdate(QString stageFolder, QString packageFile,
                                              InstallTarget target = InstallTarget::current());
    [[nodiscard]] static QStringList linuxSwapArguments(const QString& packageFile, const QString& version,
                                                        const InstallTarget& target);

    // What stops an install before anything is downloaded: no trusted key, an address that is not safe
    // to fetch from, an installation this user cannot replace, or another update at work on it. Returns
    // the message to show, empty when the install may go ahead. An empty folder skips the folder checks.
    [[nodiscard]] static QString installRefusal(const TarnUpdateInfo& info, const QString& installFolder);
    // Expands a gzip-compressed tar archive into folder (which must exist and be empty). Only regular
    // files, folders, hard links to earlier files and symbolic links that stay inside the folder are
    // taken; absolute names, ".." components, links leaving the folder, writing through a link and
    // device or pipe entries refuse the whole archive. Returns the reason for refusing, empty on success;
    // on refusal the folder's contents are removed.
    // Each file the archive created, by its path below the folder: size and SHA-256 of the bytes the
    // archive held (a symbolic link: size -1 and its target), so the expanded copy can be checked.
    struct ManifestEntry
    {
        qint64 size = 0;
        QString sha256;
        QString linkTarget;
    };
    using Manifest = QHash<QString, ManifestEntry>;
    [[nodiscard]] static QString extractTarGz(const QString& archive, const QString& folder,
                                              Manifest* manifest = nullptr);
};

} // namespace tarnvale

Q_DECLARE_METATYPE(tarnvale::TarnUpdateInfo)
