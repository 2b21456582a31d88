#include "core/command_runner.h"

#include <QCoroProcess>
#include <QCoroTimer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace tarnvale {

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments, int timeoutMs)
{
    CommandResult result;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // Waiting for "started" alone would sit out the whole bound for a program that does not exist: its
    // failure is reported as an error instead. Either one ends the wait.
    bool started = false;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(process.get(), &QProcess::started, &wake, [&started, &wake] {
        started = true;
        wake.start(0);
    });
    QObject::connect(process.get(), &QProcess::errorOccurred, &wake, [&wake] { wake.start(0); });
    process->start(QIODevice::ReadOnly);
    if (!started && process->state() == QProcess::Starting) {
        wake.start(timeoutMs);
        // Awaiting the timer itself, not its private timeout signal.
        co_await wake;
    }
    if (!started && process->state() != QProcess::Running)
        co_return result;
    result.started = true;
    // A short command may be over by now, and waiting for a process that has finished reports failure.
    bool over = process->state() == QProcess::NotRunning;
    if (!over)
        over = co_await qCoro(process.get()).waitForFinished(timeoutMs);
    if (!over) {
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
