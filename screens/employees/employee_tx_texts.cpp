#include "screens/employees/employee_tx_texts.h"

#include "components/pdf_layout/money_text.h"
#include "src/app_colors.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace EmployeeTx {

const QStringList &filters()
{
    static const QStringList list{u"الكل"_s, u"مبيعات"_s, u"مشتريات"_s, u"مرتجع"_s};
    return list;
}

QList<int> filtered(const QList<Transactions> &transactions, const QString &filter)
{
    const auto passes = [&filter](const Transactions &tx) {
        const QString type = tx.transactionType.value_or(QString());
        if (filter == u"مبيعات"_s)
            return type == u"sale"_s;
        if (filter == u"مشتريات"_s)
            return type == u"inventory"_s;
        if (filter == u"مرتجع"_s)
            return type == u"sale_return"_s || type == u"inventory_return"_s;
        return true;
    };
    QList<int> rows;
    for (int i = 0; i < transactions.size(); ++i) {
        if (passes(transactions.at(i)))
            rows.append(i);
    }
    return rows;
}

QColor typeColor(const std::optional<QString> &type, const QWidget *context)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return GlobalColors::success;
    if (t == u"inventory"_s)
        return GlobalColors::info;
    if (t == u"sale_return"_s || t == u"inventory_return"_s)
        return GlobalColors::warning;
    if (t == u"expense"_s)
        return GlobalColors::error;
    return GlobalColors::textSecondary(context);
}

QString rowIcon(const std::optional<QString> &type)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return u"shopping_cart"_s;
    if (t == u"inventory"_s)
        return u"inventory_2"_s;
    if (t == u"sale_return"_s || t == u"inventory_return"_s)
        return u"assignment_return"_s;
    return u"receipt"_s;
}

QString panelIcon(const std::optional<QString> &type)
{
    return type == u"expense"_s ? u"money_off"_s : rowIcon(type);
}

QString number(const Transactions &tx)
{
    if (tx.transactionSeq)
        return u"#"_s + QString::number(*tx.transactionSeq);
    if (tx.transactionId)
        return u"#"_s + QString::number(*tx.transactionId);
    return u"#-"_s;
}

QString amount(const std::optional<double> &value)
{
    return value ? plainMoney(*value) : u"-"_s;
}

QString date(const Transactions &tx)
{
    const QString created = tx.transactionDateCreated.value_or(QString());
    return created.isEmpty() ? u"-"_s : created.left(10);
}

QString client(const Transactions &tx)
{
    return tx.clientName.value_or(u"نقدي"_s);
}

std::optional<bool> paidInFull(const Transactions &tx)
{
    if (!tx.transactionCashAmount || !tx.transactionBankAmount || !tx.transactionPrice)
        return std::nullopt;
    return Transactions::isPaidInFull(*tx.transactionCashAmount, *tx.transactionBankAmount, *tx.transactionPrice);
}

QString status(const Transactions &tx)
{
    // The record's own text needs all three amounts.
    return paidInFull(tx) ? tx.statusAr() : u"-"_s;
}

double lineTotal(const TransactionItem &item)
{
    return item.itemPrice.value_or(0) * double(item.itemQuantity.value_or(1));
}

QList<int> columnWidths(int total, const int *shares, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += shares[i];
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const int w = i == count - 1 ? total - used : total * shares[i] / sum;
        widths.append(std::max(0, w));
        used += w;
    }
    return widths;
}

} // namespace EmployeeTx
