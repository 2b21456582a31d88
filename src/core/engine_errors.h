#pragma once
// Errors raised by the engines; each carries the text shown to the user unchanged.

#include <QString>
#include <stdexcept>

namespace tarnvale {

class EngineError : public std::runtime_error
{
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    [[nodiscard]] const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Input text that cannot become a line.
class FormatError : public EngineError
{
public:
    using EngineError::EngineError;
};

// The state holds nothing the operation can use (for example no enabled line).
class StateError : public EngineError
{
public:
    using EngineError::EngineError;
};

// A value the engine has no form for (for example a line scheme without an outbound form).
class UnsupportedError : public EngineError
{
public:
    using EngineError::EngineError;
};

} // namespace tarnvale
