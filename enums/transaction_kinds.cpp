/*
 * Answers lookups of transaction kinds from one table of seven rows whose order must match Id.
 * They go by id, by type text or by label; a label can belong to several kinds, so label lookups
 * return a bit set, which first() turns back into a row.
 */
#include "enums/transaction_kinds.h"

using namespace Qt::Literals::StringLiterals;

namespace TransactionKinds {

const std::array<Kind, 7> &all()
{
    using enum Accent;
    using enum Group;
    static const std::array<Kind, 7> table {{
        // id, type text, tab, filter chip, name, accent, icon, group, sign in a balance
        {sale, u"sale"_s, u"مبيعات"_s, u"مبيعات"_s, u"مبيعات"_s, success, u"shopping_cart"_s, trade, 1},
        {inventory, u"inventory"_s, u"مشتريات"_s, u"مشتريات"_s, u"مشتريات"_s, info, u"inventory_2"_s, trade,
         -1},
        {saleReturn, u"sale_return"_s, u"مرتجعات"_s, u"مرتجع"_s, u"مرتجع مبيعات"_s, warning,
         u"assignment_return"_s, returned, -1},
        {inventoryReturn, u"inventory_return"_s, u"مرتجعات"_s, u"مرتجع"_s, u"مرتجع مشتريات"_s, warning,
         u"undo"_s, returned, 1},
        {expense, u"expense"_s, u"مصروفات"_s, QString(), u"مصروفات"_s, error, u"money_off"_s, cash, 1},
        {deposit, u"deposit"_s, u"إيداع"_s, QString(), u"إيداع"_s, primaryLight, u"arrow_downward"_s, cash,
         1},
        {cashout, u"cashout"_s, u"سحب"_s, QString(), u"سحب"_s, error, u"arrow_upward"_s, cash, -1},
    }};
    return table;
}

const Kind &kind(Id id)
{
    // other has the value 7 and no row, so passing it throws std::out_of_range; check a result of
    // idOf() for it first.
    return all().at(id);
}

const Kind *of(const std::optional<QString> &type)
{
    if (!type)
        return nullptr;
    for (const Kind &k : all())
        if (k.wire == *type)
            return &k;
    return nullptr;
}

Id idOf(const std::optional<QString> &type)
{
    const Kind *k = of(type);
    return k ? k->id : other;
}

Ids withTab(const QString &tab)
{
    Ids ids = 0;
    // The tab shared by both returns matches rows 2 and 3, giving 4 | 8 = 12.
    for (const Kind &k : all())
        if (k.tab == tab)
            ids |= bit(k.id);
    return ids;
}

Ids withFilter(const QString &filter)
{
    Ids ids = 0;
    // Expense, deposit and cashout have an empty filter; without the isEmpty() test an empty label
    // would select all three.
    for (const Kind &k : all())
        if (!k.filter.isEmpty() && k.filter == filter)
            ids |= bit(k.id);
    return ids;
}

const Kind *first(Ids ids)
{
    // Bits without a row, such as that of other, are ignored.
    for (const Kind &k : all())
        if (ids & bit(k.id))
            return &k;
    return nullptr;
}

QStringList tabs()
{
    QStringList labels;
    for (const Kind &k : all())
        if (!labels.contains(k.tab))
            labels.append(k.tab);
    return labels;
}

QStringList filters()
{
    QStringList labels;
    for (const Kind &k : all())
        if (!k.filter.isEmpty() && !labels.contains(k.filter))
            labels.append(k.filter);
    return labels;
}

} // namespace TransactionKinds
