#pragma once
// Runs a coroutine to its end in a nested event loop, passing on its result or its exception
// (QCoro::waitFor would wait for ever on a task that throws).

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

template <typename T> T syncWait(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<T> result;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            result = co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void syncWait(QCoro::Task<>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = [&](QCoro::Task<> inner) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
