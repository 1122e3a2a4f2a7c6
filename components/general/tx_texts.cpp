#include "components/general/tx_texts.h"

#include "components/general/isolated.h"
#include "components/pdf_layout/money_text.h"
#include "src/app_colors.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace TxTexts {

QColor typeColor(const std::optional<QString> &type, const QWidget *context, int kinds)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return GlobalColors::success;
    if (t == u"inventory"_s)
        return GlobalColors::info;
    if (t == u"sale_return"_s || t == u"inventory_return"_s)
        return GlobalColors::warning;
    if ((t == u"expense"_s && (kinds & Expense)) || (t == u"cashout"_s && (kinds & Cashout)))
        return GlobalColors::error;
    if (t == u"deposit"_s && (kinds & Deposit))
        return GlobalColors::primaryLight;
    return GlobalColors::textSecondary(context);
}

QString typeIcon(const std::optional<QString> &type, int kinds, const TypeIcons &icons)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return u"shopping_cart"_s;
    if (t == u"inventory"_s)
        return u"inventory_2"_s;
    if (t == u"sale_return"_s)
        return icons.saleReturn;
    if (t == u"inventory_return"_s)
        return icons.inventoryReturn;
    if (t == u"expense"_s && (kinds & Expense))
        return u"money_off"_s;
    if (t == u"deposit"_s && (kinds & Deposit))
        return u"arrow_downward"_s;
    if (t == u"cashout"_s && (kinds & Cashout))
        return u"arrow_upward"_s;
    return icons.other;
}

std::optional<bool> paidInFull(const Transactions &tx)
{
    if (!tx.transactionCashAmount || !tx.transactionBankAmount || !tx.transactionPrice)
        return std::nullopt;
    return Transactions::isPaidInFull(*tx.transactionCashAmount, *tx.transactionBankAmount, *tx.transactionPrice);
}

QString statusText(const Transactions &tx)
{
    return paidInFull(tx).value_or(false) ? u"مكتملة"_s : u"غير مكتملة"_s;
}

std::optional<double> figure(const Transactions &tx, int which)
{
    switch (which) {
    case 0:
        return tx.transactionPrice;
    case 1:
        return tx.transactionCashAmount;
    case 2:
        return tx.transactionBankAmount;
    default:
        return std::nullopt;
    }
}

QString amount(const std::optional<double> &value)
{
    return value ? plainMoney(*value) : u"-"_s;
}

QString money(double value, const QString &symbol)
{
    return isolated(plainMoney(value)) + u' ' + symbol;
}

QString date(const Transactions &tx, bool emptyIsAbsent)
{
    if (!tx.transactionDateCreated || (emptyIsAbsent && tx.transactionDateCreated->isEmpty()))
        return u"-"_s;
    return tx.transactionDateCreated->left(10);
}

QString createdBy(const Transactions &tx)
{
    try {
        return tx.createdByName();
    } catch (const std::exception &) {
        return tx.transactionCreatedBy.value_or(u"-"_s);
    }
}

bool passes(const Transactions &tx, const QString &filter)
{
    const QString type = tx.transactionType.value_or(QString());
    if (filter == u"مبيعات"_s)
        return type == u"sale"_s;
    if (filter == u"مشتريات"_s)
        return type == u"inventory"_s;
    if (filter == u"مرتجع"_s)
        return type == u"sale_return"_s || type == u"inventory_return"_s;
    if (filter == u"غير مكتملة"_s)
        return !paidInFull(tx).value_or(false);
    return true;
}

QString quantityText(const TransactionItem &item)
{
    return u"×"_s + (item.itemQuantity ? QString::number(*item.itemQuantity) : u"-"_s);
}

QString priceText(const TransactionItem &item)
{
    return amount(item.itemPrice);
}

double lineTotal(const TransactionItem &item)
{
    return item.itemPrice.value_or(0) * double(item.itemQuantity.value_or(1));
}

QString lineTotalText(const TransactionItem &item)
{
    return plainMoney(lineTotal(item));
}

} // namespace TxTexts
