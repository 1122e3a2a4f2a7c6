/*
 * Picks and words the transaction texts for an employee's profile. Colours, icons, dates and
 * filter tests go to TxTexts with this page's own options, while numbers and client names are
 * worked out here from optional fields with a fallback text. filtered() returns indexes instead of
 * copies, so its rows fit only the list it was given.
 */
#include "screens/employees/employee_tx_texts.h"

#include "components/general/tx_texts.h"

using namespace Qt::Literals::StringLiterals;

namespace EmployeeTx {

namespace {
// Both returns share the sale return's arrow.
const TxTexts::TypeIcons icons {.inventoryReturn = TransactionKinds::kind(TransactionKinds::saleReturn).icon};
} // namespace

const QStringList &filters()
{
    // Built at the first call and kept, so the returned reference stays valid afterwards.
    static const QStringList list = QStringList {u"الكل"_s} + TransactionKinds::filters();
    return list;
}

QList<int> filtered(const QList<Transactions> &transactions, const QString &filter)
{
    QList<int> rows;
    for (int i = 0; i < transactions.size(); ++i) {
        if (TxTexts::passes(transactions.at(i), filter))
            rows.append(i);
    }
    return rows;
}

QColor typeColor(const std::optional<QString> &type, const QWidget *context)
{
    return TxTexts::typeColor(type, context, TxTexts::Expense);
}

QString rowIcon(const std::optional<QString> &type)
{
    return TxTexts::typeIcon(type, 0, icons);
}

QString panelIcon(const std::optional<QString> &type)
{
    return TxTexts::typeIcon(type, TxTexts::Expense, icons);
}

QString number(const Transactions &tx)
{
    // Only presence is tested: a sequence number of 0 gives "#0" and does not fall back to the id.
    if (tx.transactionSeq)
        return u"#"_s + QString::number(*tx.transactionSeq);
    if (tx.transactionId)
        return u"#"_s + QString::number(*tx.transactionId);
    return u"#-"_s;
}

QString date(const Transactions &tx)
{
    return TxTexts::date(tx, true);
}

QString client(const Transactions &tx)
{
    return tx.clientName.value_or(u"نقدي"_s);
}

QString status(const Transactions &tx)
{
    // The record's own text needs all three amounts.
    return TxTexts::paidInFull(tx) ? tx.statusAr() : u"-"_s;
}

} // namespace EmployeeTx
