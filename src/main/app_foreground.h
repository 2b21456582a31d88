#pragma once
// Returns to the foreground: the application active again after it was inactive, hidden or suspended.

#include <QObject>

#include "main/app_export.h"

namespace tarnvale {

// Follows the application's state and says `returned` on each return to the foreground. The first
// activation, at start, is not a return: the client has just checked everything it would check again.
class TARN_APP_EXPORT ForegroundWatch : public QObject
{
    Q_OBJECT

public:
    explicit ForegroundWatch(QObject* parent = nullptr);

    // Takes one state change; the application's own changes come here.
    void take(Qt::ApplicationState state);

signals:
    void returned();

private:
    bool m_wasActive = false;
    bool m_away = false;
};

} // namespace tarnvale
