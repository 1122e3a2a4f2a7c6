#pragma once

#include "models/transactions_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QString>

// The till's transaction endpoints. Stateless: create one for each call.
class TransactionsApi
{
public:
    QCoro::Task<ServiceResult> fetchTransactions() const;
    // The same request, with the reply decoded and read into a TransactionsReading on a worker
    // thread (ServiceResult::records); the decoded reply then holds its "success" and "message"
    // and may leave out the list.
    QCoro::Task<ServiceResult> fetchTransactionList() const;
    // A record that cannot be turned into the create body (no signed-in user, an amount unset)
    // gives "error <description>" and nothing is sent.
    QCoro::Task<ServiceResult> createTransaction(const Transactions &transaction) const;
    // action is "pay" or "delete".
    QCoro::Task<ServiceResult> alterTransaction(const QString &action, const QString &clientId,
                                                const QString &transactionId, double bankAmount,
                                                double cashAmount) const;
};
