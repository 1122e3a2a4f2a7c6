#pragma once

#include "backend/auth_user.h"
#include "backend/backend_options.h"
#include "backend/endpoints/request_fields.h"
#include "backend/http/attempt_limiter.h"
#include "backend/store/database.h"
#include "backend/store/ledger.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace backend {

// Counters of sign-in failures and password resets, shared by every request.
struct AccountGuards
{
    // Per address: sign-ins without a success in between, counted as they arrive.
    AttemptLimiter signInAttempts {5, std::chrono::minutes(5)};
    AttemptLimiter resetsByAddress {10, std::chrono::hours(1)};
    AttemptLimiter resetsByEmail {3, std::chrono::hours(1)};
};

// What every endpoint works with: the store, the ledger, the options and the server's own address.
struct BackendContext
{
    Database &db;
    Ledger &ledger;
    const BackendOptions &options;
    QString publicBase; // http://127.0.0.1:<port>, known once the server listens
    AccountGuards &guards;
};

// One request as an endpoint sees it: the body read by its kind and the user behind the token.
struct Call
{
    QByteArray body;
    QByteArray contentType;
    RequestFields fields;
    AuthUser user;
    bool signedIn = false;
    QDateTime now;
    QString peer; // the client's address

    QString field(const QString &name) const; // trimmed, the text "null" read as empty
    QString rawField(const QString &name) const { return fields.value(name); }
};

} // namespace backend
