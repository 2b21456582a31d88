// TarnController: starting with the user's session and connecting once started.
#include "services/controller/tarn_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include "core/autostart.h"
#include "core/interface_language.h"

namespace tarnvale {

// Kept apart from the preferences file, whose writer keeps only the keys it knows.
QString TarnController::startupPrefsFile()
{
    return QFileInfo(prefsFile()).absolutePath() + QStringLiteral("/startup_prefs.json");
}

void TarnController::applyStartupPrefs()
{
    m_autostartEnabled = Autostart::isEnabled();
    QFile file(startupPrefsFile());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const auto document = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (document.is_object()) {
            if (auto it = document.find("connectAtStart"); it != document.end() && it->is_boolean())
                m_connectAtStart = it->get<bool>();
            if (auto it = document.find("language"); it != document.end() && it->is_string())
                m_languageSetting = QString::fromStdString(it->get<std::string>());
        }
    }
    if (m_languageSetting != u"zh" && m_languageSetting != u"en")
        m_languageSetting = QStringLiteral("system");
    installLanguage();
    notify();
}

void TarnController::installLanguage()
{
    const QString greeting = updateGreeting();
    m_uiLanguage = resolveUiLanguage(m_languageSetting);
    if (!installUiTranslation(m_uiLanguage))
        m_uiLanguage = QStringLiteral("zh");
    if (m_updateMessage == greeting)
        m_updateMessage = updateGreeting();
}

void TarnController::connectAtStartIfAsked()
{
    if (m_connectAtStart && m_state == TunnelState::disconnected)
        connect();
}

QString TarnController::setAutostartEnabled(bool enabled)
{
    if (const std::optional<QString> error = Autostart::setEnabled(enabled)) {
        m_autostartEnabled = Autostart::isEnabled();
        notify();
        return *error;
    }
    m_autostartEnabled = enabled;
    notify();
    return {};
}

void TarnController::setConnectAtStart(bool enabled)
{
    if (enabled == m_connectAtStart)
        return;
    m_connectAtStart = enabled;
    saveStartupPrefs();
    notify();
}

void TarnController::setLanguageSetting(const QString& setting)
{
    if (setting != u"system" && setting != u"zh" && setting != u"en")
        return;
    m_languageSetting = setting;
    saveStartupPrefs();
    installLanguage();
    if (m_retranslate)
        m_retranslate();
    notify();
}

void TarnController::setRetranslateHook(std::function<void()> retranslate)
{
    m_retranslate = std::move(retranslate);
}

void TarnController::saveStartupPrefs() const
{
    const QString path = startupPrefsFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["connectAtStart"] = m_connectAtStart;
    document["language"] = m_languageSetting.toStdString();
    const std::string text = document.dump(2);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.data(), qint64(text.size()));
    file.commit();
}

} // namespace tarnvale
