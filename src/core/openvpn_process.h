#pragma once
// The OpenVPN program behind an OpenVPN line: started so that its device is up with its address while the
// machine's routes stay untouched, watched until it reports the tunnel ready, and ended with the tunnel.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace tarnvale {

// User name and password for a profile with "auth-user-pass"; empty when the line has none.
struct OpenVpnCredentials
{
    QString user;
    QString password;

    [[nodiscard]] bool isEmpty() const { return user.isEmpty() && password.isEmpty(); }
};

struct OpenVpnTimings
{
    int readyLimitMs = 30000; // until "Initialization Sequence Completed"
    int stopGraceMs = 3000;   // terminate, then kill after this (an exit notice to the server takes ~1 s)
    int commandLimitMs = 5000;
};

class OpenVpnProcess : public QObject
{
    Q_OBJECT

public:
    // The device the tunnel runs on; the line's core outbound is bound to it.
    static constexpr const char* deviceName = "tarnvpn0";

    // runDir holds the written profile and the credentials file; journalPath records the running process
    // so that a client that dies with it running ends it at its next start.
    OpenVpnProcess(QString program, QString runDir, QString journalPath, OpenVpnTimings timings,
                   QObject* parent = nullptr);
    ~OpenVpnProcess() override;

    // Writes the profile, starts the program and waits until the tunnel is ready. Returns "" once the
    // device is up, else the user's message (the program is then stopped and its files removed).
    QCoro::Task<QString> start(QString profile, OpenVpnCredentials credentials);
    // Terminate, a bounded wait, then kill; removes the credentials file and the journal.
    QCoro::Task<> stop();
    [[nodiscard]] bool running() const;

    // Whether the profile asks for a user name and password the program cannot read from a file of its own.
    [[nodiscard]] static bool needsCredentials(const QString& profile);
    // The command line after the program's name: the profile's options, then ours, which win.
    [[nodiscard]] static QStringList arguments(const QString& profilePath, const QString& devType,
                                               const QString& authPath);
    // The tunnel address the server pushed ("ifconfig A M" in the push reply) or the profile sets.
    [[nodiscard]] static std::optional<QString> tunnelAddress(const QString& logLine);
    // Ends the OpenVPN a previous client recorded in the journal, if that very process still runs, and
    // removes the journal. Bounded; never throws.
    static QCoro::Task<> endLeftover(QString journalPath, int graceMs);

signals:
    // The program ended on its own after the tunnel was ready.
    void ended();

private:
    void takeOutput();
    void handleLine(const QString& line);
    QCoro::Task<QString> configureDevice(QString address);
    void writeJournal(qint64 pid);
    void removeFiles();

    QString m_program;
    QString m_runDir;
    QString m_journalPath;
    OpenVpnTimings m_timings;
    QPointer<QProcess> m_process;
    QByteArray m_partial;
    QString m_lastError;
    QString m_lastLine;
    QString m_address;
    bool m_ready = false;
    bool m_fatal = false;
    bool m_handshakeDone = false;
};

} // namespace tarnvale
