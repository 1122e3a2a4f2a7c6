#include "blocs/transactions_bloc/transactions_cubit.h"

#include "models/app_clock.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

TransactionsCubit::TransactionsCubit(QObject *parent) : Cubit(parent), _typeFilter(u"الكل"_s)
{
    _start = _end = AppClock::now();
}

void TransactionsCubit::rebuildFiltered()
{
    _filtered.clear();
    if (!AppGlobals::transactionsModel || !AppGlobals::transactionsModel->transactions)
        return;
    const QDate from = _start.date(), to = _end.date();
    for (const Transactions &t : *AppGlobals::transactionsModel->transactions) {
        const QDate day = QDate::fromString(t.transactionDateCreated.value_or(QString()).left(10), u"yyyy-MM-dd"_s);
        if (!day.isValid() || day < from || day > to)
            continue;
        if (_typeFilter != u"الكل"_s && t.typeAR() != _typeFilter)
            continue;
        _filtered.append(t);
    }
}

QCoro::Task<> TransactionsCubit::fetchTransactions()
{
    QPointer<TransactionsCubit> self(this);
    _filtered.clear();
    const ServiceResult reply = co_await TransactionsApi().fetchTransactions();
    if (!self)
        co_return;
    if (reply.isNone()) {
        emitState(TransactionsFailure{u"تحقق من الإتصال."_s});
        co_return;
    }
    if (reply.containsError()) {
        emitState(TransactionsFailure{reply.failureText()});
        co_return;
    }
    if (reply.successIsFalse()) {
        emitState(TransactionsFailure{reply.message()});
        co_return;
    }
    AppGlobals::transactionsModel = TransactionsModel::fromJson(reply.json());
    rebuildFiltered();
    emitState(TransactionsInitial{});
}
