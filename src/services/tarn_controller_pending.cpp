// Operations whose implementation lives in another tarn_controller_*.cpp file that has not landed yet.
// Each block goes away when its real implementation lands (the linker reports the duplicate). Until then
// the operation reports itself unavailable instead of pretending to work.

#include <QLoggingCategory>

#include "services/tarn_controller.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcPending, "tarnvale.pending")

namespace {
void unavailable(const char* operation)
{
    qCWarning(lcPending) << operation << "is not available in this build";
}
} // namespace

// tarn_controller_update.cpp
QCoro::Task<> TarnController::checkForUpdate(bool)
{
    unavailable("checkForUpdate");
    co_return;
}
void TarnController::scheduleAutoUpdatePatrol() {}

} // namespace tarnvale
