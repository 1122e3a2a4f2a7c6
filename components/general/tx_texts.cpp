/*
 * Turns the fields of a transaction and its product lines into the texts, colours and icons shown
 * for them. typeColor and typeIcon both go through told, so a type that a list does not tell apart
 * falls back in both alike. statusText and the unpaid filter in passes both rest on paidInFull,
 * and amount gives an absent value a dash where Money::plain would need a number. The functions
 * keep no state.
 */
#include "components/general/tx_texts.h"

#include "components/general/money_text.h"
#include "src/app_colors.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace TxTexts {

namespace {

// The kind of a type where the list tells it apart.
const TransactionKinds::Kind *told(const std::optional<QString> &type, int kinds)
{
    const TransactionKinds::Kind *kind = TransactionKinds::of(type);
    // The mask applies to the cash group alone: kinds of other groups pass whatever it holds. With
    // only Expense set, a deposit of that group gives null and so the caller's fallback.
    if (kind && kind->group == TransactionKinds::Group::cash && !(kinds & TransactionKinds::bit(kind->id)))
        return nullptr;
    return kind;
}

} // namespace

QColor accentColour(TransactionKinds::Accent accent)
{
    switch (accent) {
    case TransactionKinds::Accent::success:
        return GlobalColors::success;
    case TransactionKinds::Accent::info:
        return GlobalColors::info;
    case TransactionKinds::Accent::warning:
        return GlobalColors::warning;
    case TransactionKinds::Accent::error:
        return GlobalColors::error;
    case TransactionKinds::Accent::primaryLight:
        return GlobalColors::primaryLight;
    }
    return GlobalColors::primary;
}

QColor typeColor(const std::optional<QString> &type, const QWidget *context, int kinds)
{
    const TransactionKinds::Kind *kind = told(type, kinds);
    return kind ? accentColour(kind->accent) : GlobalColors::textSecondary(context);
}

QString typeIcon(const std::optional<QString> &type, int kinds, const TypeIcons &icons)
{
    const TransactionKinds::Kind *kind = told(type, kinds);
    if (!kind)
        return icons.other;
    // An empty name in icons means the list has none of its own, and the kind's icon below is
    // used.
    if (kind->id == TransactionKinds::saleReturn && !icons.saleReturn.isEmpty())
        return icons.saleReturn;
    if (kind->id == TransactionKinds::inventoryReturn && !icons.inventoryReturn.isEmpty())
        return icons.inventoryReturn;
    return kind->icon;
}

std::optional<bool> paidInFull(const Transactions &tx)
{
    // One absent amount is enough for no answer, which statusText and passes take as unpaid.
    if (!tx.transactionCashAmount || !tx.transactionBankAmount || !tx.transactionPrice)
        return std::nullopt;
    return Transactions::isPaidInFull(*tx.transactionCashAmount, *tx.transactionBankAmount,
                                      *tx.transactionPrice);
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
    return value ? Money::plain(*value) : u"-"_s;
}

QString date(const Transactions &tx, bool emptyIsAbsent)
{
    // An empty time comes out as an empty text unless emptyIsAbsent is set.
    if (!tx.transactionDateCreated || (emptyIsAbsent && tx.transactionDateCreated->isEmpty()))
        return u"-"_s;
    return tx.transactionDateCreated->left(10);
}

QString createdBy(const Transactions &tx)
{
    // A std::exception from createdByName is not passed on: the stored id stands in for the name.
    try {
        return tx.createdByName();
    } catch (const std::exception &) {
        return tx.transactionCreatedBy.value_or(u"-"_s);
    }
}

bool passes(const Transactions &tx, const QString &filter)
{
    // A filter that stands for kinds is settled here; the unpaid test is reached only when
    // withFilter gives no bits.
    if (const TransactionKinds::Ids kinds = TransactionKinds::withFilter(filter))
        return kinds & TransactionKinds::bit(TransactionKinds::idOf(tx.transactionType));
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
    // A line of price 5 without a quantity totals 5; without a price it totals 0, although its
    // price text is a dash.
    return item.itemPrice.value_or(0) * double(item.itemQuantity.value_or(1));
}

QString lineTotalText(const TransactionItem &item)
{
    return Money::plain(lineTotal(item));
}

} // namespace TxTexts
