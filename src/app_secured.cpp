#include "src/app_secured.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QtDebug>

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <deque>
#include <memory>

using namespace Qt::Literals::StringLiterals;

QString SecureStoreError::describe(Kind kind)
{
    const QString lead = u"تعذّر الاحتفاظ بتسجيل الدخول: "_s;
    switch (kind) {
    case SecureStoreError::Kind::NoAnswer:
        return lead
            + u"لم تردّ سلسلة مفاتيح النظام. أكمل نافذتها إن ظهرت أو تأكد أنها تعمل، ثم سجّل الدخول مرة أخرى."_s;
    case SecureStoreError::Kind::Missing:
        return lead
            + u"لا توجد في النظام خدمة لسلسلة المفاتيح. ثبّت خدمة لحفظ كلمات المرور (مثل gnome-keyring) أو شغّلها، ثم سجّل الدخول مرة أخرى."_s;
    case SecureStoreError::Kind::Refused:
        return lead
            + u"أُلغي فتح سلسلة مفاتيح النظام أو رُفض. افتحها بكلمة مرورها حين تظهر نافذتها، ثم سجّل الدخول مرة أخرى."_s;
    case SecureStoreError::Kind::Failed:
        break;
    }
    return lead
        + u"تعذّر الوصول إلى سلسلة مفاتيح النظام. أعد تشغيلها أو أعد تشغيل الجهاز، ثم سجّل الدخول مرة أخرى."_s;
}

namespace {

const QString tokenKey = u"user_token"_s;

struct Outcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// QtKeychain's error texts describe the store, never the data; they go to the debug log only.
SecureStoreError failure(const char *operation, const Outcome &outcome)
{
    qDebug("secure store: %s failed (%d): %s", operation, int(outcome.error),
           qUtf8Printable(outcome.errorString));
    using Kind = SecureStoreError::Kind;
    const QString text = outcome.errorString.toLower();
    const bool missing = outcome.error == QKeychain::NoBackendAvailable
        || text.contains(u"org.freedesktop.secrets"_s) || text.contains(u"serviceunknown"_s)
        || text.contains(u"not provided by any"_s) || text.contains(u"autolaunch"_s);
    const bool refused = outcome.error == QKeychain::AccessDenied
        || outcome.error == QKeychain::AccessDeniedByUser || text.contains(u"cancel"_s)
        || text.contains(u"dismiss"_s) || text.contains(u"locked"_s);
    const Kind kind = missing ? Kind::Missing : refused ? Kind::Refused : Kind::Failed;
    return SecureStoreError(kind);
}

} // namespace

class AppSecured::SecureStorage
{
public:
    QString service = u"sorvanta_desktop"_s;
    std::chrono::milliseconds timeLimit = defaultTimeLimit;
    std::chrono::milliseconds noticeDelay = defaultNoticeDelay;
    bool waitingForKeyring = false;
    SecureStoreNotifier notifier;
    // The failure of the last save, until a save or a clear succeeds, and the token it was
    // handed, to offer the store again.
    std::optional<SecureStoreError> lostSave;
    std::optional<QString> unsavedToken;
    // The token of this run where the system has no secure store.
    std::optional<QString> memoryToken;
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
    // Writes the token; the caller holds the turn.
    QCoro::Task<> write(QString token);

    void setWaiting(bool now)
    {
        if (waitingForKeyring == now)
            return;
        waitingForKeyring = now;
        emit notifier.waitingChanged(now);
    }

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
                                                   state->notice.stop();
                                                   storage.setWaiting(false);
                                                   QObject::disconnect(state->finished);
                                                   state->answered = true;
                                                   storage.resumeLater(waiter);
                                               });
            // The timer belongs to the state, so its connection must not keep the state alive.
            QObject::connect(&state->timer, &QTimer::timeout, &storage.context,
                             [raw = state.get(), &storage, waiter] {
                                 QObject::disconnect(raw->finished);
                                 raw->notice.stop();
                                 storage.setWaiting(false);
                                 storage.resumeLater(waiter);
                             });
            state->notice.setSingleShot(true);
            QObject::connect(&state->notice, &QTimer::timeout, &storage.context,
                             [&storage] { storage.setWaiting(true); });
            state->timer.start(storage.timeLimit);
            state->notice.start(storage.noticeDelay);
            _job->start();
        }
        bool await_resume() const noexcept { return _state->answered; }

    private:
        struct State
        {
            QTimer timer;
            QTimer notice;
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

void AppSecured::setNoticeDelay(std::chrono::milliseconds delay)
{
    storage().noticeDelay = delay;
}

bool AppSecured::isWaiting()
{
    return storage().waitingForKeyring;
}

SecureStoreNotifier *AppSecured::notifier()
{
    return &storage().notifier;
}

bool AppSecured::isKeptInMemory()
{
    return storage().memoryToken.has_value();
}

QString AppSecured::notRememberedMessage()
{
    return u"لن يُحفظ تسجيل الدخول على هذا الجهاز: لا توجد في النظام خدمة لسلسلة المفاتيح، فستسجّل الدخول من "
           u"جديد في كل تشغيل. "
           "ليبقى محفوظاً ثبّت خدمة لحفظ كلمات المرور (مثل gnome-keyring) وشغّلها، ثم سجّل الدخول مرة أخرى."_s;
}

QString AppSecured::waitingMessage()
{
    return u"في انتظار سلسلة مفاتيح النظام... أدخل كلمة مرورها في نافذتها إن ظهرت."_s;
}

SecureStoreError::SecureStoreError(Kind kind)
    : std::runtime_error(describe(kind).toStdString())
    , _kind(kind)
{ }

QCoro::Task<Outcome> AppSecured::SecureStorage::run(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(tokenKey);

    if (!co_await JobWait(*this, job)) {
        // The keyring may still answer late; the job then cleans itself up. Until it does,
        // QtKeychain holds later jobs back, so they stay in order behind it.
        job->setAutoDelete(true);
        qDebug("secure store: no answer within the time limit");
        throw SecureStoreError(SecureStoreError::Kind::NoAnswer);
    }
    Outcome outcome {job->error(), job->errorString(), {}};
    if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job); read && !outcome.error)
        outcome.text = read->textData();
    job->deleteLater();
    co_return outcome;
}

QCoro::Task<> AppSecured::SecureStorage::write(QString token)
{
    // A new token: whatever this run held in memory is no longer the current one.
    memoryToken.reset();
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setTextData(token);
    std::optional<SecureStoreError> failed;
    try {
        const auto outcome = co_await run(job);
        if (outcome.error != QKeychain::NoError)
            failed = failure("write", outcome);
    } catch (const SecureStoreError &e) {
        failed = e;
    }
    if (failed && failed->kind() == SecureStoreError::Kind::Missing) {
        // No secure store on this system: the sign-in holds for this run only.
        memoryToken = token;
        lostSave.reset();
        unsavedToken.reset();
        co_return;
    }
    if (failed) {
        // One that gave up may still be carried out late; only a refusal loses the token for sure.
        if (failed->kind() != SecureStoreError::Kind::NoAnswer) {
            lostSave = failed;
            unsavedToken = token;
        }
        const SecureStoreError error = *failed;
        throw error;
    }
    lostSave.reset();
    unsavedToken.reset();
}

QCoro::Task<std::optional<QString>> AppSecured::readString()
{
    auto &s = storage();
    co_await s.turn();
    const SecureStorage::TurnGuard guard(s);
    if (s.memoryToken) {
        const QString kept = *s.memoryToken;
        co_return kept;
    }
    if (s.lostSave) {
        const SecureStoreError lost = *s.lostSave;
        throw lost;
    }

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
    co_await s.write(std::move(token));
}

QCoro::Task<> AppSecured::saveAgain()
{
    auto &s = storage();
    co_await s.turn();
    const SecureStorage::TurnGuard guard(s);
    if (!s.unsavedToken)
        co_return;
    const QString token = *s.unsavedToken;
    co_await s.write(token);
}

QCoro::Task<> AppSecured::clear()
{
    auto &s = storage();
    co_await s.turn();
    const SecureStorage::TurnGuard guard(s);

    s.memoryToken.reset();
    // "user_token" is the only entry the application ever writes.
    const auto outcome = co_await s.run(new QKeychain::DeletePasswordJob(s.service));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        const SecureStoreError error = failure("delete", outcome);
        // Without a secure store there is nothing kept in one.
        if (error.kind() != SecureStoreError::Kind::Missing)
            throw error;
    }
    s.lostSave.reset();
    s.unsavedToken.reset();
}
