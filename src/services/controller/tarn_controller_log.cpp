// TarnController: the log model and the secrets the log must never show.
#include "services/controller/tarn_controller.h"

#include "core/log_list_model.h"
#include "core/log_ring.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

void TarnController::setUpLog()
{
    installLogMessageHandler();
    m_logModel = std::make_unique<LogListModel>(LogRing::global());
    refreshLogSecrets();
    // Lines and the token change with a notification; comparing first keeps the ring's lock cold.
    QObject::connect(this, &TarnController::changed, this, [this] { refreshLogSecrets(); });
}

QObject* TarnController::logModel() const
{
    return m_logModel.get();
}

void TarnController::refreshLogSecrets()
{
    QStringList secrets;
    for (const VpnLine& line : std::as_const(m_lines)) {
        if (line.secret.isEmpty())
            continue;
        secrets.append(line.secret);
        // Credentials of the form "user:password" reach the core's log in parts.
        if (line.secret.contains(u':'))
            secrets += line.secret.split(u':', Qt::SkipEmptyParts);
    }
    if (!m_token.isEmpty())
        secrets.append(m_token);
    if (secrets == m_loggedSecrets)
        return;
    m_loggedSecrets = secrets;
    LogRing::global().setKnownSecrets(u"controller"_s, secrets);
}

} // namespace tarnvale
