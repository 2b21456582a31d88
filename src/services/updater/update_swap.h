#pragma once
// The Linux self-update: the verified package is expanded into a folder beside the installation and
// checked file by file, the clients started from the installation are ended, the two folders change
// places by renames, and the new client is started and must confirm its start within a bound, or the
// old folder comes back. The previous version stays beside the installation as "<folder>-previous".
//
// Windows cannot rename a folder that holds a running program, so there the same steps run split in two:
// the client expands and checks the package into "<folder>-incoming" and ends; at the next start the
// launcher renames the installation to "<folder>-previous" and the incoming folder into its place, starts
// the new client with the same confirmation, and renames back when it does not confirm. The file steps
// below (folder names, expansion with a manifest, the check of every file, the recovery of an interrupted
// swap) are shared; only the exchange and the ending of clients are Linux-only.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "services/updater/tarn_updater.h"

namespace tarnvale {

struct SwapPlan
{
    QString installFolder;
    // The program inside the installation that is started and must confirm.
    QString clientProgram = QStringLiteral("tarnvale_client");
    QStringList clientArguments;
    // The version the package claims to be and the key its signature must hold against.
    QString version;
    QString publicKey;
    // A client that asked for the update and is ending on its own: waited for first, then ended.
    qint64 waitPid = 0;
    int waitPidMs = 10000;
    // Bound for the clients of the installation to end after SIGTERM, before SIGKILL.
    int endClientsMs = 10000;
    // Bound for the new client's confirmation.
    int confirmMs = 30000;
    // The swap stops (as if killed) right after this step; 0 never. For tests of interrupted swaps.
    int stopAfterStep = 0;
    // Off: the rename pair, as on kernels or file systems without an atomic exchange.
    bool useExchange = true;
};

class UpdateSwap
{
public:
    // The steps, in order; stopAfterStep names one of them.
    enum Step {
        staged = 1,          // package expanded beside the installation and checked file by file
        clientsEnded = 2,    // clients started from the installation have ended
        previousCleared = 3, // the older "-previous" folder is gone
        oldMovedAside = 4,   // rename pair only: the old version is at "-previous", the path is empty
        exchanged = 5,       // the new version is at the installation's path
        previousKept = 6,    // the old version is at "-previous"
        clientStarted = 7,   // the new client runs
    };

    struct Outcome
    {
        qint64 clientPid = 0;
    };

    // Installs a package whose signature file lies beside it. Throws TarnUpdateError with the message to
    // show; by then the installation holds the old version again, whole.
    static QCoro::Task<Outcome> install(QString packageFile, SwapPlan plan);

    // Puts back what an interrupted swap left: the old version when the installation's path is empty,
    // and no half-expanded incoming folder. The caller holds the install lock. Returns an error text.
    [[nodiscard]] static QString recover(const QString& installFolder);

    // Processes whose program file lies inside the folder (this process excluded).
    [[nodiscard]] static QList<qint64> processesRunningFrom(const QString& folder);

    // Compares the expanded files with what the archive held: sizes, digests and link targets.
    [[nodiscard]] static QString verifyExpanded(const QString& folder, const TarnUpdater::Manifest& manifest);

    // Called once by a starting client: when it was started by an update, it tells the updater that it
    // is up. The variable naming the confirmation file is removed, so the client's children never see it.
    static void confirmStartIfAsked(const QString& version);
    static constexpr const char* confirmVariable = "TARNVALE_UPDATE_CONFIRM";
};

} // namespace tarnvale
