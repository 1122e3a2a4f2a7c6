#pragma once

#include "blocs/state_holder.h"
#include "models/transactions_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

struct TransactionsInitial {};
struct TransactionsFailure { QString message; };

// Every transaction of the shop, and those that pass the date range and the type filter.
class TransactionsCubit : public Cubit<TransactionsInitial, TransactionsFailure>
{
    Q_OBJECT
public:
    explicit TransactionsCubit(QObject *parent = nullptr);

    // Completes once the reply has been handled; an unreadable reply fails it.
    QCoro::Task<> fetchTransactions();

    const QList<Transactions> &filtered() const { return _filtered; }
    const QString &typeFilter() const { return _typeFilter; }

private:
    void rebuildFiltered();

    QDateTime _start;
    QDateTime _end;
    QString _typeFilter;
    QList<Transactions> _filtered;
};
