#include "src/app_secured.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <deque>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString tokenKey = u"user_token"_s;

struct Outcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

SecureStoreError failure(const char *operation, const Outcome &outcome)
{
    // QtKeychain's error texts describe the store, never the data.
    return SecureStoreError(std::string("secure store: ") + operation
                            + " failed: " + outcome.errorString.toStdString());
}

} // namespace

class AppSecured::SecureStorage
{
public:
    QString service = u"sorvanta_desktop"_s;
    std::chrono::milliseconds timeLimit = defaultTimeLimit;
    // Parent of queued resumptions and timers; lives as long as the application.
    QObject context;

    // Waits until every operation issued before this one has finished.
    struct Turn
    {
        SecureStorage &storage;
        bool await_ready() noexcept
        {
            if (storage.busy)
                return false;
            storage.busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { storage.waiting.push_back(waiter); }
        void await_resume() noexcept { }
    };

    // Hands the store to the next waiting operation, also when the current one threw.
    class TurnGuard
    {
    public:
        explicit TurnGuard(SecureStorage &storage)
            : _storage(storage)
        { }
        ~TurnGuard() { _storage.release(); }
        TurnGuard(const TurnGuard &) = delete;
        TurnGuard &operator=(const TurnGuard &) = delete;

    private:
        SecureStorage &_storage;
    };

    Turn turn() { return Turn {*this}; }

    QCoro::Task<Outcome> run(QKeychain::Job *job);

private:
    // Resumed from the event loop, never from inside a job's signal or a destructor.
    void resumeLater(std::coroutine_handle<> waiter)
    {
        QMetaObject::invokeMethod(
            &context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    void release()
    {
        if (waiting.empty()) {
            busy = false;
            return;
        }
        const auto next = waiting.front();
        waiting.pop_front();
        resumeLater(next);
    }

    // Starts the job and waits for its answer or for the time limit, whichever comes first.
    class JobWait
    {
    public:
        JobWait(SecureStorage &storage, QKeychain::Job *job)
            : _storage(storage)
            , _job(job)
            , _state(std::make_shared<State>())
        { }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            auto state = _state;
            auto &storage = _storage;
            state->timer.setSingleShot(true);
            state->finished = QObject::connect(_job, &QKeychain::Job::finished, &storage.context,
                                               [state, &storage, waiter] {
                                                   state->timer.stop();
                                                   QObject::disconnect(state->finished);
                                                   state->answered = true;
                                                   storage.resumeLater(waiter);
                                               });
            // The timer belongs to the state, so its connection must not keep the state alive.
            QObject::connect(&state->timer, &QTimer::timeout, &storage.context,
                             [raw = state.get(), &storage, waiter] {
                                 QObject::disconnect(raw->finished);
                                 storage.resumeLater(waiter);
                             });
            state->timer.start(storage.timeLimit);
            _job->start();
        }
        bool await_resume() const noexcept { return _state->answered; }

    private:
        struct State
        {
            QTimer timer;
            QMetaObject::Connection finished;
            bool answered = false;
        };
        SecureStorage &_storage;
        QKeychain::Job *_job;
        std::shared_ptr<State> _state;
    };

    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
};

AppSecured::SecureStorage *AppSecured::_secureStorage = nullptr;

AppSecured::SecureStorage &AppSecured::storage()
{
    if (!_secureStorage)
        _secureStorage = new SecureStorage;
    return *_secureStorage;
}

void AppSecured::setServiceName(const QString &service)
{
    storage().service = service;
}

void AppSecured::setTimeLimit(std::chrono::milliseconds limit)
{
    storage().timeLimit = limit;
}

QCoro::Task<Outcome> AppSecured::SecureStorage::run(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(tokenKey);

    if (!co_await JobWait(*this, job)) {
        // The keyring may still answer late; the job then cleans itself up. Until it does,
        // QtKeychain holds later jobs back, so they stay in order behind it.
        job->setAutoDelete(true);
        throw SecureStoreError("secure store: no answer within the time limit");
    }
    Outcome outcome {job->error(), job->errorString(), {}};
    if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job); read && !outcome.error)
        outcome.text = read->textData();
    job->deleteLater();
    co_return outcome;
}

QCoro::Task<std::optional<QString>> AppSecured::readString()
{
    auto &s = storage();
    co_await s.turn();
    const SecureStorage::TurnGuard guard(s);

    const auto outcome = co_await s.run(new QKeychain::ReadPasswordJob(s.service));
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw failure("read", outcome);
    co_return outcome.text;
}

QCoro::Task<> AppSecured::saveString(QString token)
{
    auto &s = storage();
    co_await s.turn();
    const SecureStorage::TurnGuard guard(s);

    auto *job = new QKeychain::WritePasswordJob(s.service);
    job->setTextData(token);
    const auto outcome = co_await s.run(job);
    if (outcome.error != QKeychain::NoError)
        throw failure("write", outcome);
}

QCoro::Task<> AppSecured::clear()
{
    auto &s = storage();
    co_await s.turn();
    const SecureStorage::TurnGuard guard(s);

    // "user_token" is the only entry the application ever writes.
    const auto outcome = co_await s.run(new QKeychain::DeletePasswordJob(s.service));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw failure("delete", outcome);
}
