#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// A failure of the platform's secure store; its text is the Arabic message the user sees.
class SecureStoreError : public std::runtime_error
{
public:
    enum class Kind {
        NoAnswer, // the keyring did not answer within the time limit
        Missing, // no keyring service on the session bus
        Refused, // the keyring's own prompt was cancelled, or access was refused
        Failed, // any other failure of the store
    };

    explicit SecureStoreError(Kind kind);
    Kind kind() const { return _kind; }
    // The Arabic message of each kind: the sign-in could not be kept, and what to do.
    static QString describe(Kind kind);
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind _kind;
};

// Tells whether an operation of the store has waited past the notice delay and still waits,
// typically for the user to answer the keyring's own password prompt.
class SecureStoreNotifier : public QObject
{
    Q_OBJECT
signals:
    void waitingChanged(bool waiting);
};

// The bearer token in the platform's secure store, under the one key "user_token".
// Operations run one after another in the order they were issued; each gives up with
// SecureStoreError when the store has not answered within the time limit. One that gave up may
// still be carried out by the keyring later, in its place in that order.
// Where the system has no secure store at all (no Secret Service on the session bus), a saved
// token is kept in this process's memory only, for this run, and never written anywhere else.
class AppSecured
{
public:
    AppSecured() = delete;

    // The stored token (or the one kept in memory), or none when there is no entry. Throws
    // SecureStoreError, also when the last save was refused (and nothing was saved or cleared
    // since): the token just handed over was not kept, so none that the store may still hold
    // belongs to the current sign-in.
    static QCoro::Task<std::optional<QString>> readString();
    // Stores the token, replacing any earlier one; without a secure store, keeps it in memory.
    // Throws SecureStoreError.
    static QCoro::Task<> saveString(QString token);
    // Offers the token of the last save that failed (refused, cancelled or failed) to the store
    // again, which asks the keyring anew; does nothing when no save was lost. Throws
    // SecureStoreError.
    static QCoro::Task<> saveAgain();
    // Deletes every entry of the application's store and forgets a token kept in memory. No
    // secure store means nothing to delete. Throws SecureStoreError.
    static QCoro::Task<> clear();

    // The current token lives in memory only: it goes with this run.
    static bool isKeptInMemory();
    // That the sign-in will not be remembered, and how to change it.
    static QString notRememberedMessage();

    // Long enough for a person to type the keyring's password into its prompt.
    static constexpr std::chrono::milliseconds defaultTimeLimit {120000};
    static constexpr std::chrono::milliseconds defaultNoticeDelay {3000};

    static bool isWaiting();
    static SecureStoreNotifier *notifier();
    // "Waiting for the system's keyring" while isWaiting().
    static QString waitingMessage();

    // Test seams: a store of its own per test program, shorter waits.
    static void setServiceName(const QString &service);
    static void setTimeLimit(std::chrono::milliseconds limit);
    static void setNoticeDelay(std::chrono::milliseconds delay);

private:
    class SecureStorage;
    static SecureStorage &storage();

    static SecureStorage *_secureStorage;
};
