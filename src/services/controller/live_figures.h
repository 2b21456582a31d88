#pragma once
// LiveFigures: the figures a screen shows live while connected, the clock and the two rates, as texts that
// notify one by one. They follow the controller's clock signal (which every other change also raises), so
// a traffic sample between two ticks costs no repaint of its own. The clock comes in three parts (hours and
// minutes, tens of seconds, seconds), each with a signal of its own: a tick then wakes the
// one binding of the digit that changed, nothing above it. While not active (the window is hidden in the
// tray, nothing is drawn) nothing is refreshed; becoming active again brings every figure up to date.

#include <QObject>
#include <QPointer>
#include <QString>

#include "services/controller/tarn_controller.h"

namespace tarnvale {

class LiveFigures : public QObject
{
    Q_OBJECT
    Q_PROPERTY(tarnvale::TarnController* controller READ controller WRITE setController NOTIFY
                   controllerChanged FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(QString clockLead READ clockLead NOTIFY clockLeadChanged FINAL)
    Q_PROPERTY(QString clockTens READ clockTens NOTIFY clockTensChanged FINAL)
    Q_PROPERTY(QString clockOnes READ clockOnes NOTIFY clockOnesChanged FINAL)
    Q_PROPERTY(QString downText READ downText NOTIFY downTextChanged FINAL)
    Q_PROPERTY(QString upText READ upText NOTIFY upTextChanged FINAL)

public:
    explicit LiveFigures(QObject* parent = nullptr);

    [[nodiscard]] TarnController* controller() const { return m_controller; }
    void setController(TarnController* controller);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);

    [[nodiscard]] QString clockLead() const { return m_clockLead; }
    [[nodiscard]] QString clockTens() const { return m_clockTens; }
    [[nodiscard]] QString clockOnes() const { return m_clockOnes; }
    [[nodiscard]] QString downText() const { return m_downText; }
    [[nodiscard]] QString upText() const { return m_upText; }

signals:
    void controllerChanged();
    void activeChanged();
    void clockLeadChanged();
    void clockTensChanged();
    void clockOnesChanged();
    void downTextChanged();
    void upTextChanged();

private:
    void refresh();

    QPointer<TarnController> m_controller;
    QMetaObject::Connection m_clockWatch;
    bool m_active = true;
    QString m_clockLead;
    QString m_clockTens;
    QString m_clockOnes;
    QString m_downText;
    QString m_upText;
};

} // namespace tarnvale
