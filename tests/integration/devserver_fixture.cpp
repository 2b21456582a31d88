#include "devserver_fixture.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

namespace tarnvale::testing {

QString devServerProgram()
{
    return QStringLiteral(DEVSERVER_PROGRAM);
}

QString demoDataFile()
{
    return QFileInfo(devServerProgram()).dir().filePath(QStringLiteral("demo_data.json"));
}

ordered_json HttpResult::json() const
{
    return ordered_json::parse(body.begin(), body.end(), nullptr, false);
}

DevServerProcess::~DevServerProcess()
{
    stop();
}

QString DevServerProcess::start(const QStringList& extraArguments)
{
    stop();
    QStringList arguments = QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArguments;
    if (!extraArguments.contains(QStringLiteral("--data"))) {
        QFile demo(demoDataFile());
        if (!demo.open(QIODevice::ReadOnly))
            return QStringLiteral("demo data not readable: ") + demo.errorString();
        ordered_json data = ordered_json::parse(demo.readAll().toStdString(), nullptr, false);
        if (!data.is_object() || !data["accounts"].is_array() || data["accounts"].empty())
            return QStringLiteral("demo data without accounts");
        QByteArray salt(16, Qt::Uninitialized);
        for (char& c : salt)
            c = char(QRandomGenerator::global()->bounded(256));
        const int iterations = 1000;
        const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, demoPassword,
                                                                   salt, iterations, 32);
        data["accounts"][0]["password"] = {{"scheme", "pbkdf2-sha256"},
                                           {"iterations", iterations},
                                           {"salt", salt.toHex().toStdString()},
                                           {"hash", hash.toHex().toStdString()}};
        m_dataDir = std::make_unique<QTemporaryDir>();
        QFile out(m_dataDir->filePath(QStringLiteral("data.json")));
        if (!m_dataDir->isValid() || !out.open(QIODevice::WriteOnly))
            return QStringLiteral("test data not writable");
        out.write(QByteArray::fromStdString(data.dump(2)));
        out.close();
        arguments << QStringLiteral("--data") << out.fileName();
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(devServerProgram());
    m_process->setArguments(arguments);
    m_process->start();
    if (!m_process->waitForStarted(10000))
        return QStringLiteral("not started: ") + m_process->errorString();
    const QDeadlineTimer deadline(15000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running)
            return QStringLiteral("exited: ") + QString::fromUtf8(m_process->readAllStandardError());
        m_process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += m_process->readAllStandardOutput();
    }
    static const QRegularExpression portLine(QStringLiteral("^(\\d{1,5})\\n$"));
    const auto match = portLine.match(QString::fromUtf8(out));
    if (!match.hasMatch())
        return QStringLiteral("unexpected first output line: ") + QString::fromUtf8(out);
    m_port = quint16(match.captured(1).toUInt());
    return m_port == 0 ? QStringLiteral("port 0 printed") : QString();
}

void DevServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
    m_port = 0;
}

QString DevServerProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QByteArray DevServerProcess::standardError() const
{
    return m_process ? m_process->readAllStandardError() : QByteArray();
}

HttpResult DevServerProcess::call(const QByteArray& method, const QString& pathAndQuery,
                                  const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                                  int timeoutMs) const
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request(QUrl(baseUrl() + pathAndQuery));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    HttpResult result;
    if (reply->isFinished()) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.status = status.isValid() ? status.toInt() : 0;
        result.body = reply->readAll();
        result.contentType = reply->rawHeader("Content-Type");
    } else {
        reply->abort();
    }
    delete reply;
    return result;
}

HttpResult DevServerProcess::postJson(const QString& path, const ordered_json& body,
                                      const QByteArray& bearer) const
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json; charset=utf-8"}};
    if (!bearer.isEmpty())
        headers.append({"Authorization", "Bearer " + bearer});
    return call("POST", path, QByteArray::fromStdString(body.dump()), headers);
}

HttpResult DevServerProcess::get(const QString& pathAndQuery, const QByteArray& bearer) const
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!bearer.isEmpty())
        headers.append({"Authorization", "Bearer " + bearer});
    return call("GET", pathAndQuery, {}, headers);
}

bool DevServerProcess::setFault(const QString& path, ordered_json fault) const
{
    fault["path"] = path.toStdString();
    return postJson(QStringLiteral("/__control/fault"), fault).status == 200;
}

bool DevServerProcess::reset() const
{
    return postJson(QStringLiteral("/__control/reset"), ordered_json::object()).status == 200;
}

ordered_json DevServerProcess::requests() const
{
    const ordered_json answer = get(QStringLiteral("/__control/requests")).json();
    return answer.is_object() ? answer.value("requests", ordered_json::array()) : ordered_json::array();
}

ordered_json DevServerProcess::account(const QString& email) const
{
    return get(QStringLiteral("/__control/account?email=") +
               QString::fromLatin1(QUrl::toPercentEncoding(email)))
        .json();
}

QByteArray DevServerProcess::signIn(const QString& email, const QString& password,
                                    const QString& deviceName) const
{
    const ordered_json answer =
        postJson(QStringLiteral("/api/auth/login"), {{"email", email.toStdString()},
                                                     {"password", password.toStdString()},
                                                     {"deviceName", deviceName.toStdString()},
                                                     {"osName", "linux"}})
            .json();
    if (!answer.is_object() || answer.value("ok", false) != true ||
        !answer.value("token", ordered_json()).is_string())
        return {};
    return QByteArray::fromStdString(answer["token"].get<std::string>());
}

} // namespace tarnvale::testing
