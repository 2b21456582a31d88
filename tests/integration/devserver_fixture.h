#pragma once
// Runs tarnvale-devserver as a child process on a free loopback port and talks to it over plain HTTP, for
// the tests of the backend and of the controller's backend client.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <nlohmann/json.hpp>

namespace tarnvale::testing {

using ordered_json = nlohmann::ordered_json;

struct HttpResult
{
    int status = 0; // 0: no answer within the limit, or the connection failed
    QByteArray body;
    QByteArray contentType;

    // The body as a JSON value; a discarded value when it is not JSON.
    [[nodiscard]] ordered_json json() const;
};

class DevServerProcess
{
public:
    DevServerProcess() = default;
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Starts the program with "--port 0" and the extra arguments and reads the port it prints. Unless the
    // arguments name a data file, it serves the shipped demo data with the demo password hashed at a low
    // iteration count, so that sign-ins stay fast in slow (sanitizer) builds.
    // Returns an error text, empty on success.
    QString start(const QStringList& extraArguments = {QStringLiteral("--test-control")});
    void stop();

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] QByteArray standardError() const;

    // One request straight to the server (no proxy), waiting at most timeoutMs for the whole answer.
    HttpResult call(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 15000) const;
    HttpResult postJson(const QString& path, const ordered_json& body, const QByteArray& bearer = {}) const;
    HttpResult get(const QString& pathAndQuery, const QByteArray& bearer = {}) const;

    // The test-control endpoints. Each returns true when the server accepted the call.
    bool setFault(const QString& path, ordered_json fault) const;
    bool reset() const;
    [[nodiscard]] ordered_json requests() const;
    [[nodiscard]] ordered_json account(const QString& email) const;
    // Signs in and returns the token, empty on refusal.
    [[nodiscard]] QByteArray signIn(const QString& email, const QString& password,
                                    const QString& deviceName = QStringLiteral("Tarnvale-test")) const;

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    quint16 m_port = 0;
};

// The program under test and the shipped demo data beside it.
QString devServerProgram();
QString demoDataFile();
// The demo account of the shipped data.
inline constexpr const char* demoEmail = "demo@tarnvale.net";
inline constexpr const char* demoPassword = "tarnvale-demo";

} // namespace tarnvale::testing

// Qt Test cannot compare JSON values itself; their compact texts show what differs.
#define TARN_COMPARE_JSON(actual, expected)                                                                  \
    QCOMPARE(QString::fromStdString(::tarnvale::testing::ordered_json(actual).dump()),                       \
             QString::fromStdString(::tarnvale::testing::ordered_json(expected).dump()))
