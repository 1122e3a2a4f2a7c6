/*
 * Keeps the name, key and label of each permission in one table that is built on first use and
 * shared by the accessors. A PermissionEnum holds just its enum value, and name(), key() and
 * label() use that value as a row index. The table must therefore follow the declaration order of
 * the enum. allPermissions() walks the same rows, so its list comes out in that order too.
 */
#include "enums/permissions_enum.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Entry
{
    // Read only by allPermissions(); entry() goes by position and does not check that this agrees
    // with the row.
    PermissionEnum::Value value;
    QString name;
    QString key;
    QString label;
};

// Emoji written as escapes so that variation selectors and joiners cannot be lost in editing.
const std::array<Entry, 20> &entries()
{
    // A value added to the enum needs its row at the same position and a larger array size. With
    // too few rows the array still compiles, and the leftover entries hold empty texts.
    static const std::array<Entry, 20> table {{
        {PermissionEnum::cashier, u"cashier"_s, u"cashier"_s, u"\U0001F4B5 الكاشير"_s},
        {PermissionEnum::inventory, u"inventory"_s, u"inventory"_s, u"\U0001F4E6 المشتريات"_s},
        {PermissionEnum::returns, u"returns"_s, u"returns"_s, u"\U0001F504 المرتجعات"_s},
        {PermissionEnum::clients, u"clients"_s, u"clients"_s, u"\U0001F465 عرض العملاء/الموردين"_s},
        {PermissionEnum::clientsAdd, u"clientsAdd"_s, u"clients_add"_s, u"\u2795 إضافة عميل/مورد"_s},
        {PermissionEnum::clientsEdit, u"clientsEdit"_s, u"clients_edit"_s, u"\u270F\uFE0F تعديل عميل/مورد"_s},
        {PermissionEnum::products, u"products"_s, u"products"_s, u"\U0001F6CD\uFE0F عرض المنتجات"_s},
        {PermissionEnum::productsAdd, u"productsAdd"_s, u"products_add"_s, u"\u2795 إضافة منتج"_s},
        {PermissionEnum::productsEdit, u"productsEdit"_s, u"products_edit"_s, u"\u270F\uFE0F تعديل منتج"_s},
        {PermissionEnum::storage, u"storage"_s, u"storage"_s, u"\U0001F3DA\uFE0F عرض المخزن"_s},
        {PermissionEnum::transactions, u"transactions"_s, u"transactions"_s, u"\U0001F4B3 عرض المعاملات"_s},
        {PermissionEnum::transactionsEdit, u"transactionsEdit"_s, u"transactions_edit"_s,
         u"\u270F\uFE0F تعديل معاملة"_s},
        {PermissionEnum::treasury, u"treasury"_s, u"treasury"_s, u"\U0001F3E6 عرض الخزنة"_s},
        {PermissionEnum::treasuryManage, u"treasuryManage"_s, u"treasury_manage"_s,
         u"\u2699\uFE0F إدارة الخزنة"_s},
        {PermissionEnum::employees, u"employees"_s, u"employees"_s, u"\U0001F454 عرض الموظفين"_s},
        {PermissionEnum::employeesAdd, u"employeesAdd"_s, u"employees_add"_s, u"\u2795 إضافة موظف"_s},
        {PermissionEnum::employeesEdit, u"employeesEdit"_s, u"employees_edit"_s,
         u"\u270F\uFE0F تعديل موظف"_s},
        {PermissionEnum::employeesHr, u"employeesHr"_s, u"employees_hr"_s,
         u"\U0001F9D1\u200D\U0001F4BC شؤون الموظفين"_s},
        {PermissionEnum::reports, u"reports"_s, u"reports"_s, u"\U0001F4CA عرض التقارير"_s},
        {PermissionEnum::ai, u"ai"_s, u"ai"_s, u"\U0001F916 عرض مساعد AI"_s},
    }};
    return table;
}

const Entry &entry(PermissionEnum::Value value)
{
    // clientsAdd is 4 and so picks the fifth row. The index is not checked, so the value must be
    // one of the declared ones.
    return entries()[static_cast<std::size_t>(value)];
}

} // namespace

QString PermissionEnum::name() const
{
    return entry(_value).name;
}

QString PermissionEnum::key() const
{
    return entry(_value).key;
}

QString PermissionEnum::label() const
{
    return entry(_value).label;
}

QString PermissionEnum::toString() const
{
    return u"PermissionEnum."_s + name();
}

QList<PermissionEnum> PermissionEnum::allPermissions()
{
    QList<PermissionEnum> all;
    all.reserve(static_cast<qsizetype>(entries().size()));
    for (const Entry &e : entries())
        all.append(PermissionEnum(e.value));
    return all;
}
