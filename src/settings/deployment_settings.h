#pragma once
// Values chosen with a deployment (hosts, probe endpoints, sign-in defaults, rule group lists), read from
// one JSON file at start-up. The code holds none of these values.

#include <QHash>
#include <QString>
#include <QStringList>

#include "models/json_coerce.h"

namespace tarnvale {

struct DeploymentSettings
{
    QString apiBase;
    QString defaultSignInEmail;
    QString defaultSignInPassword;
    QString releaseFeedUrl;
    // Ed25519 public key (base64 of the raw 32 bytes) that update packages must be signed with; empty
    // means no key is trusted and no update is installed.
    QString updatePublicKey;
    // Full URLs of the two connectivity checks (an HTTPS one and a plain-HTTP one), both answering 204.
    QString probeHttpsUrl;
    QString probeHttpUrl;
    // Hosts "A" to "D" of the built-in line catalogue.
    QHash<QString, QString> lineHosts;
    // Patterns of the demo custom rules, by rule id ("cr_1", "cr_2", "cr_4").
    QHash<QString, QString> demoRuleDomains;
    // Domain suffixes of each built-in rule group, by group id, in their order.
    QHash<QString, QStringList> ruleGroupSuffixes;
    // The host that marks the sample OpenVPN profile template (refused at connect).
    QString sampleTemplateHost;
    // The fictitious host of the import dialog's sample profile (a different value on purpose).
    QString importExampleHost;
    // Example domains of the rules screen: "testerStart", "hintOverseas", "hintDomestic", "patternLabel".
    QHash<QString, QString> rulesExampleDomains;

    // The address used when the file names none.
    static constexpr const char* fallbackApiBase = "http://127.0.0.1:8787";

    [[nodiscard]] QString lineHost(const QString& letter) const { return lineHosts.value(letter); }
    [[nodiscard]] QStringList groupSuffixes(const QString& groupId) const
    {
        return ruleGroupSuffixes.value(groupId);
    }

    // Lenient mapping: missing keys stay empty, wrong types are ignored.
    static DeploymentSettings fromJson(const ordered_json& document);

    struct LoadResult;
    // Reads a settings file. On a missing or malformed file the settings are empty (apiBase falls back)
    // and the error names the file and the problem.
    static LoadResult loadFile(const QString& path);

    // Which file to read: "--deployment FILE" (or "--deployment=FILE") among the arguments, else the
    // TARNVALE_DEPLOYMENT variable, else "tarnvale.json" beside the executable (the source tree's
    // deploy/ folder is the shipped copy).
    static QString locate(const QStringList& arguments, const QString& executableDir);

    // The process-wide settings every subsystem reads. Empty (apiBase aside) until set.
    static const DeploymentSettings& current();
    static void setCurrent(const DeploymentSettings& settings);
    // locate + loadFile + setCurrent; returns the error text (empty on success) and logs it.
    static QString initialise(const QStringList& arguments, const QString& executableDir);
};

struct DeploymentSettings::LoadResult
{
    DeploymentSettings settings;
    QString error; // empty when the file was read
};

} // namespace tarnvale
