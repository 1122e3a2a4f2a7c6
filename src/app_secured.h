#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// A failure of the platform's secure store (no answer in time, locked keyring on write, ...).
class SecureStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The bearer token in the platform's secure store, under the one key "user_token".
// Operations run one after another in the order they were issued; each gives up with
// SecureStoreError when the store has not answered within the time limit. One that gave up may
// still be carried out by the keyring later, in its place in that order.
class AppSecured
{
public:
    AppSecured() = delete;

    // The stored token, or none when there is no entry. Throws SecureStoreError.
    static QCoro::Task<std::optional<QString>> readString();
    // Stores the token, replacing any earlier one. Throws SecureStoreError.
    static QCoro::Task<> saveString(QString token);
    // Deletes every entry of the application's store. Throws SecureStoreError.
    static QCoro::Task<> clear();

    static constexpr std::chrono::milliseconds defaultTimeLimit {10000};

    // Test seams: a store of its own per test program, and a shorter wait for a dead keyring.
    static void setServiceName(const QString &service);
    static void setTimeLimit(std::chrono::milliseconds limit);

private:
    class SecureStorage;
    static SecureStorage &storage();

    static SecureStorage *_secureStorage;
};
