/*
 * Copies the controller's clock and rate texts into held strings and signals those that differ
 * from before. A clock tick while active, a change of controller and a switch to active all lead
 * to refresh(), which reads every text anew. There the new texts are stored first and the signals
 * follow, so a slot that reads several figures finds them from the same moment.
 */
#include "services/controller/live_figures.h"

#include <algorithm>

namespace tarnvale {

namespace {

// Stores a new text and reports whether it differs from the one held.
bool take(QString& held, const QString& next)
{
    if (held == next)
        return false;
    held = next;
    return true;
}

} // namespace

LiveFigures::LiveFigures(QObject* parent) : QObject(parent) {}

void LiveFigures::setController(TarnController* controller)
{
    if (m_controller == controller)
        return;
    QObject::disconnect(m_clockWatch);
    m_controller = controller;
    if (m_controller)
        m_clockWatch = connect(m_controller, &TarnController::clockChanged, this, [this] {
            if (m_active)
                refresh();
        });
    refresh();
    emit controllerChanged();
}

void LiveFigures::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (m_active)
        refresh();
    emit activeChanged();
}

void LiveFigures::refresh()
{
    const QString clock = m_controller ? m_controller->clockText() : QString();
    // The last two characters are the seconds' digits; whatever stands before them changes once a minute.
    const qsizetype split = std::max<qsizetype>(0, clock.size() - 2);
    // From "01:02:39" to "01:02:40" the lead "01:02:" stays, the tens go from 3 to 4 and the ones
    // from 9 to 0, so two clock signals go out. Without a controller the split is 0 and all parts
    // become empty.
    const bool leadMoved = take(m_clockLead, clock.left(split));
    const bool tensMoved = take(m_clockTens, clock.mid(split, 1));
    const bool onesMoved = take(m_clockOnes, clock.mid(split + 1, 1));
    const bool downMoved = take(m_downText, m_controller ? m_controller->downRateText() : QString());
    const bool upMoved = take(m_upText, m_controller ? m_controller->upRateText() : QString());
    if (leadMoved)
        emit clockLeadChanged();
    if (tensMoved)
        emit clockTensChanged();
    if (onesMoved)
        emit clockOnesChanged();
    if (downMoved)
        emit downTextChanged();
    if (upMoved)
        emit upTextChanged();
}

} // namespace tarnvale
