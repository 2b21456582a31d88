/*
 * Hands the process-wide deployment values to QML. Each getter asks for the current settings when
 * called, and the two keyed tables are copied into variant maps, a form QML can index by key.
 */
#include "main/tarn_settings.h"

#include "settings/deployment_settings.h"

namespace tarnvale {

QString TarnSettings::defaultSignInEmail() const
{
    return DeploymentSettings::current().defaultSignInEmail;
}

QString TarnSettings::defaultSignInPassword() const
{
    return DeploymentSettings::current().defaultSignInPassword;
}

QString TarnSettings::importExampleHost() const
{
    return DeploymentSettings::current().importExampleHost;
}

QVariantMap TarnSettings::rulesExampleDomains() const
{
    QVariantMap domains;
    // Bound once, so begin() and end() below come from the same container.
    const auto& values = DeploymentSettings::current().rulesExampleDomains;
    for (auto it = values.begin(); it != values.end(); ++it)
        domains.insert(it.key(), it.value());
    return domains;
}

QVariantMap TarnSettings::lineHosts() const
{
    QVariantMap hosts;
    const auto& values = DeploymentSettings::current().lineHosts;
    for (auto it = values.begin(); it != values.end(); ++it)
        hosts.insert(it.key(), it.value());
    return hosts;
}

} // namespace tarnvale
