#pragma once
// Runs an outside command to completion with a bound: the seam through which the system proxy backends
// reach "reg" and "gsettings", so tests can hand them stand-in programs.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tarnvale {

struct CommandResult
{
    bool started = false;  // false: the program could not be run at all
    bool finished = false; // false: it ran out of time and was killed
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    [[nodiscard]] bool succeeded() const { return started && finished && exitCode == 0; }
};

class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    // Never throws; a program that does not start gives started false.
    virtual QCoro::Task<CommandResult> run(QString program, QStringList arguments, int timeoutMs) = 0;
};

// Runs the program as a child process (QProcess), killing it when the bound runs out.
class ProcessCommandRunner final : public CommandRunner
{
public:
    QCoro::Task<CommandResult> run(QString program, QStringList arguments, int timeoutMs) override;
};

} // namespace tarnvale
