#pragma once

#include <QCoroTask>

class QObject;

// Which shared lists a change makes stale, and so which holders fetch them again after it: said
// here, once. The holders are the nearest ones above the object the change was made from.
namespace Refetches {

enum class Change {
    checkout, // a sale, purchase or return recorded at the till
    furtherPayment, // more paid on a transaction
    deletion, // a transaction deleted
};

enum class Moment {
    succeeded, // the backend took the change
    ended, // the change's operation ended, whatever its outcome
};

// Starts, in order, the fetches the change calls for at that moment (none awaited by the others).
// Completes when all have completed, the clients list's once its request is on its way; the first
// failure among them is then thrown.
QCoro::Task<> after(Change change, Moment moment, const QObject *context);

} // namespace Refetches
