#pragma once
// The deployment values that screens show, read from the process-wide deployment settings.

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarnvale {

class TarnSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString defaultSignInEmail READ defaultSignInEmail CONSTANT FINAL)
    Q_PROPERTY(QString defaultSignInPassword READ defaultSignInPassword CONSTANT FINAL)
    Q_PROPERTY(QString importExampleHost READ importExampleHost CONSTANT FINAL)
    // "testerStart", "hintOverseas", "hintDomestic", "patternLabel".
    Q_PROPERTY(QVariantMap rulesExampleDomains READ rulesExampleDomains CONSTANT FINAL)
    // Hosts "A" to "D" of the built-in line catalogue.
    Q_PROPERTY(QVariantMap lineHosts READ lineHosts CONSTANT FINAL)

public:
    using QObject::QObject;

    [[nodiscard]] QString defaultSignInEmail() const;
    [[nodiscard]] QString defaultSignInPassword() const;
    [[nodiscard]] QString importExampleHost() const;
    [[nodiscard]] QVariantMap rulesExampleDomains() const;
    [[nodiscard]] QVariantMap lineHosts() const;
};

} // namespace tarnvale
