/*
 * Turns each transaction operation into one RequestFrame::send() call, which settles the address,
 * token, decoding and failure rules. The two fetches pass no body builder, while creating and
 * altering pass one that owns copies of its arguments, since it runs only once the request is
 * being put together.
 */
#include "services/apis/transaction_api.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"

using namespace Qt::Literals::StringLiterals;

QCoro::Task<ServiceResult> TransactionsApi::fetchTransactions() const
{
    return RequestFrame::send(EndpointId::ShowTransactions);
}

QCoro::Task<ServiceResult> TransactionsApi::fetchTransactionList() const
{
    RequestFrame::Call call {EndpointId::ShowTransactions};
    // Setting records is the only difference from fetchTransactions(): it moves the decoding to a
    // worker thread, where TransactionsReading fills the records.
    call.records = RequestFrame::readerOf<TransactionsReading>();
    return RequestFrame::send(std::move(call));
}

QCoro::Task<ServiceResult> TransactionsApi::createTransaction(const Transactions &transaction) const
{
    // toJson() reads the signed-in user when the body is built, after the token is read.
    return RequestFrame::send(EndpointId::CreateTransaction,
                              [transaction] { return RequestBody(JsonBody {transaction.toJson()}); });
}

QCoro::Task<ServiceResult> TransactionsApi::alterTransaction(const QString &action, const QString &clientId,
                                                             const QString &transactionId, double bankAmount,
                                                             double cashAmount) const
{
    // The [=] capture copies the texts behind the reference parameters, so the builder does not
    // depend on the caller's strings.
    return RequestFrame::send(EndpointId::AlterTransaction, [=] {
        return RequestBody(FormFields {{u"action"_s, action},
                                       {u"bank_amount"_s, JsonRules::numberText(bankAmount)},
                                       {u"cash_amount"_s, JsonRules::numberText(cashAmount)},
                                       {u"transaction_id"_s, transactionId},
                                       {u"client_id"_s, clientId}});
    });
}
