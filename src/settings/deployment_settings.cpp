#include "settings/deployment_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace tarnvale {

Q_LOGGING_CATEGORY(lcDeployment, "tarnvale.deployment")

namespace {

QString textOf(const ordered_json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

QHash<QString, QString> textMap(const ordered_json& object, const char* key)
{
    QHash<QString, QString> out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return out;
    for (auto& [name, value] : it->items()) {
        if (value.is_string())
            out.insert(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
    }
    return out;
}

DeploymentSettings& storage()
{
    static DeploymentSettings settings = [] {
        DeploymentSettings s;
        s.apiBase = QString::fromLatin1(DeploymentSettings::fallbackApiBase);
        return s;
    }();
    return settings;
}

} // namespace

DeploymentSettings DeploymentSettings::fromJson(const ordered_json& document)
{
    DeploymentSettings s;
    if (!document.is_object()) {
        s.apiBase = QString::fromLatin1(fallbackApiBase);
        return s;
    }
    s.apiBase = textOf(document, "apiBase").trimmed();
    if (s.apiBase.isEmpty())
        s.apiBase = QString::fromLatin1(fallbackApiBase);
    s.defaultSignInEmail = textOf(document, "defaultSignInEmail");
    s.defaultSignInPassword = textOf(document, "defaultSignInPassword");
    s.releaseFeedUrl = textOf(document, "releaseFeedUrl");
    s.updatePublicKey = textOf(document, "updatePublicKey").trimmed();
    s.probeHttpsUrl = textOf(document, "probeHttpsUrl");
    s.probeHttpUrl = textOf(document, "probeHttpUrl");
    s.lineHosts = textMap(document, "lineHosts");
    s.demoRuleDomains = textMap(document, "demoRuleDomains");
    s.sampleTemplateHost = textOf(document, "sampleTemplateHost");
    s.importExampleHost = textOf(document, "importExampleHost");
    s.rulesExampleDomains = textMap(document, "rulesExampleDomains");
    if (auto it = document.find("ruleGroupSuffixes"); it != document.end() && it->is_object()) {
        for (auto& [group, list] : it->items()) {
            if (!list.is_array())
                continue;
            QStringList suffixes;
            for (const auto& entry : list) {
                if (entry.is_string())
                    suffixes << QString::fromStdString(entry.get<std::string>());
            }
            s.ruleGroupSuffixes.insert(QString::fromStdString(group), suffixes);
        }
    }
    return s;
}

DeploymentSettings::LoadResult DeploymentSettings::loadFile(const QString& path)
{
    LoadResult result;
    result.settings.apiBase = QString::fromLatin1(fallbackApiBase);
    QFile file(path);
    if (!file.exists()) {
        result.error = QStringLiteral("deployment settings %1: file not found").arg(path);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("deployment settings %1: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    ordered_json document;
    try {
        document = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::exception& e) {
        result.error = QStringLiteral("deployment settings %1: not valid JSON (%2)")
                           .arg(path, QString::fromUtf8(e.what()));
        return result;
    }
    if (!document.is_object()) {
        result.error =
            QStringLiteral("deployment settings %1: the top level must be a JSON object").arg(path);
        return result;
    }
    result.settings = fromJson(document);
    return result;
}

QString DeploymentSettings::locate(const QStringList& arguments, const QString& executableDir)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--deployment") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arg.startsWith(QLatin1String("--deployment=")))
            return arg.mid(int(sizeof("--deployment=")) - 1);
    }
    const QString fromEnv = qEnvironmentVariable("TARNVALE_DEPLOYMENT");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(executableDir).filePath(QStringLiteral("tarnvale.json"));
}

const DeploymentSettings& DeploymentSettings::current()
{
    return storage();
}

void DeploymentSettings::setCurrent(const DeploymentSettings& settings)
{
    storage() = settings;
}

QString DeploymentSettings::initialise(const QStringList& arguments, const QString& executableDir)
{
    const QString path = locate(arguments, executableDir);
    LoadResult loaded = loadFile(path);
    setCurrent(loaded.settings);
    if (!loaded.error.isEmpty())
        qCWarning(lcDeployment).noquote() << loaded.error;
    return loaded.error;
}

} // namespace tarnvale
