#include "services/store/secret_vault.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace tarnvale {

Q_LOGGING_CATEGORY(lcVault, "tarnvale.store")

namespace {

// A keychain that does not answer (a locked collection waiting for a prompt nobody sees) counts as none.
constexpr std::chrono::seconds jobLimit{8};

bool backendMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser ||
           error == QKeychain::OtherError;
}

// Runs a job to its end within the bound; false when it did not finish in time.
QCoro::Task<bool> finish(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, jobLimit);
    co_return done.has_value();
}

} // namespace

SecretVault::SecretVault(QString service) : m_service(std::move(service)) {}

void SecretVault::markUnavailable(const QString& reason)
{
    if (!m_available)
        return;
    m_available = false;
    m_reason = reason;
    qCWarning(lcVault) << "keychain not used:" << reason;
}

QCoro::Task<std::optional<QString>> SecretVault::read(QString key)
{
    if (m_available) {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
        job->setKey(key);
        if (!co_await finish(job.get())) {
            markUnavailable(QStringLiteral("no answer from the keychain"));
        } else if (job->error() == QKeychain::NoError) {
            co_return job->textData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            co_return std::nullopt;
        } else if (backendMissing(job->error())) {
            markUnavailable(job->errorString());
        }
    }
    const auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> SecretVault::write(QString key, QString secret)
{
    if (m_available) {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
        job->setKey(key);
        job->setTextData(secret);
        if (!co_await finish(job.get()))
            markUnavailable(QStringLiteral("no answer from the keychain"));
        else if (job->error() == QKeychain::NoError)
            co_return true;
        else
            markUnavailable(job->errorString());
    }
    m_memory.insert(key, secret);
    co_return false;
}

QCoro::Task<> SecretVault::remove(QString key)
{
    m_memory.remove(key);
    if (!m_available)
        co_return;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    if (!co_await finish(job.get()))
        markUnavailable(QStringLiteral("no answer from the keychain"));
}

} // namespace tarnvale
