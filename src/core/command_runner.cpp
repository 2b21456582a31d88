#include "core/command_runner.h"

#include <QCoroProcess>
#include <QProcess>

#include <memory>

namespace tarnvale {

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments, int timeoutMs)
{
    CommandResult result;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->start(QIODevice::ReadOnly);
    if (!co_await qCoro(process.get()).waitForStarted(timeoutMs))
        co_return result;
    result.started = true;
    if (!co_await qCoro(process.get()).waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished(200);
        co_return result;
    }
    result.finished = process->exitStatus() == QProcess::NormalExit;
    result.exitCode = process->exitCode();
    result.standardOutput = process->readAllStandardOutput();
    result.standardError = process->readAllStandardError();
    co_return result;
}

} // namespace tarnvale
