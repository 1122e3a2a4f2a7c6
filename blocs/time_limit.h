#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// A wait that ran past its limit; the awaited operation itself runs on and its outcome is dropped.
class TimeLimitError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TaskDoneNotifier : public QObject
{
    Q_OBJECT
signals:
    void done();
};

namespace time_limit_detail {
template<class T> struct Outcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    TaskDoneNotifier notifier;
};

template<class T> QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    emit out->notifier.done();
}

inline QCoro::Task<bool> asBool(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}
} // namespace time_limit_detail

// Awaits task for at most limit; throws TimeLimitError past it, rethrows the task's own failure.
template<class T> QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto out = std::make_shared<time_limit_detail::Outcome<T>>();
    time_limit_detail::runInto(std::move(task), out);
    if (!out->done) {
        // A precise timer: the default coarse one may end the wait up to 5 % early.
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &out->notifier, &TaskDoneNotifier::done);
        timer.start(limit);
        co_await qCoro(&out->notifier, &TaskDoneNotifier::done);
    }
    if (!out->done)
        throw TimeLimitError("انتهت مهلة الطلب");
    if (out->error)
        std::rethrow_exception(out->error);
    T value = std::move(*out->value);
    co_return value;
}

inline QCoro::Task<> withTimeLimit(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    co_await withTimeLimit(time_limit_detail::asBool(std::move(task)), limit);
}
