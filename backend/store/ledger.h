#pragma once

#include "backend/auth_user.h"
#include "backend/http/reply.h"
#include "backend/store/database.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace backend {

struct LedgerLine
{
    qint64 productId = 0;
    qint64 quantity = 0;
    qint64 priceCents = 0; // the unit price the till sent
    qint64 costCents = 0; // the unit cost the till sent (what a purchase pays per unit)
};

struct LedgerEntry
{
    QString type; // sale, inventory, sale_return, inventory_return, expense
    QList<LedgerLine> lines;
    qint64 priceCents = 0;
    qint64 cashCents = 0;
    qint64 bankCents = 0;
    QString comment;
    std::optional<QString> moreInfo;
    qint64 clientId = 0; // 0: a cash customer
    qint64 employeeId = 0; // a salary payment's employee
    bool opening = false; // a client's opening balance
};

struct LedgerReceipt
{
    qint64 id = 0;
    qint64 seq = 0;
    QString createdAt;
};

// Every movement of stock and money: a transaction, its lines, the product counters it moves and
// its cash-box movements, always together inside one database transaction.
class Ledger
{
public:
    explicit Ledger(const Database &db)
        : m_db(db)
    { }

    std::variant<LedgerReceipt, Refusal> record(const AuthUser &user, const LedgerEntry &entry,
                                                const QDateTime &now);
    // The same, inside a database transaction that the caller holds.
    std::variant<LedgerReceipt, Refusal> recordWithin(const AuthUser &user, const LedgerEntry &entry,
                                                      const QDateTime &now);
    std::optional<Refusal> pay(const AuthUser &user, qint64 transactionId, qint64 cashCents, qint64 bankCents,
                               const QDateTime &now);
    std::optional<Refusal> remove(const AuthUser &user, qint64 transactionId);

    static bool isTillType(const QString &type);
    // +1 when the type brings money into the cash box, -1 when it takes money out.
    static int direction(const QString &type);
    static QString typeLabel(const QString &type);

private:
    void addCashMovement(qint64 shopId, qint64 transactionId, const QString &type, qint64 signedCents,
                         const QString &comment, const QString &stamp);

    const Database &m_db;
};

} // namespace backend
