#pragma once
// The small web page on which a signed-in phone approves a TV's pairing code.

#include <QByteArray>
#include <QString>

namespace tarnvale::devserver {

// The form, with an optional notice above it (escaped here) and the code field prefilled.
QByteArray pairPageHtml(const QString& notice = {}, bool success = false, const QString& code = {});

} // namespace tarnvale::devserver
