/*
 * Turns rows of user and shop queries into the JSON objects of the replies. The column lists and
 * the writers form one contract: a query selects a list as it stands, and the writer reads each
 * value by its offset from the index of the list's first column. One row can therefore hold both
 * lists, one after the other, with the shop's start index moved past the user's columns.
 */
#include "backend/endpoints/account_json.h"

#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace backend {

const QString &AccountJson::userColumns()
{
    // Fourteen columns, so a shop list placed after them starts at index 14. Adding, removing or
    // moving one shifts the offsets in writeUserKeys and the start index that tokenChecker passes
    // to writeShop.
    static const QString columns
        = u"u.id, u.name, u.type, u.email, u.phone, u.salary_cents, u.status, u.country, "
          "u.address, u.dob, u.shift, u.permissions, u.last_access, u.created_at"_s;
    return columns;
}

const QString &AccountJson::shopColumns()
{
    static const QString columns
        = u"s.id, s.name, s.email, s.phone, s.address, s.logo_key, s.country, s.currency, "
          "s.status, s.created_at, s.modified_at"_s;
    return columns;
}

void AccountJson::writeUserKeys(JsonWriter &w, const QSqlQuery &row, int f)
{
    w.key("user_id").integer(row.value(f).toLongLong());
    w.key("user_name").text(row.value(f + 1).toString());
    w.key("user_type").text(row.value(f + 2).toString());
    w.key("user_email").text(row.value(f + 3).toString());
    w.key("user_phone").text(row.value(f + 4).toString());
    // The salary travels as text, the way the employee form typed it.
    w.key("user_salary").text(QString::fromLatin1(JsonWriter::moneyText(row.value(f + 5).toLongLong())));
    w.key("user_status").text(row.value(f + 6).toString());
    w.key("user_country").text(row.value(f + 7).toString());
    w.key("user_address").text(row.value(f + 8).toString());
    w.key("user_dob").text(row.value(f + 9).toString());
    w.key("user_shift").text(row.value(f + 10).toString());
    w.key("user_permissions").text(row.value(f + 11).toString());
    w.key("user_image").null();
    w.key("user_lastAccess").textOrNull(row.value(f + 12).toString());
    w.key("user_dateCreated").text(row.value(f + 13).toString());
}

// Opens and closes its own object, unlike writeUserKeys, so the caller writes only the key before
// it.
void AccountJson::writeShop(JsonWriter &w, const QSqlQuery &row, const QString &publicBase, int f)
{
    w.beginObject();
    w.key("gym_id").integer(row.value(f).toLongLong());
    w.key("gym_name").text(row.value(f + 1).toString());
    w.key("gym_email").text(row.value(f + 2).toString());
    w.key("gym_phone").text(row.value(f + 3).toString());
    w.key("gym_address").text(row.value(f + 4).toString());
    const QString logoKey = row.value(f + 5).toString();
    // Without a logo key the text is a null string, not a link that stops at the folder.
    w.key("gym_image")
        .textOrNull(logoKey.isEmpty() ? QString() : publicBase + u"/uploads/logos/"_s + logoKey);
    w.key("gym_country").text(row.value(f + 6).toString());
    w.key("gym_currency").textOrNull(row.value(f + 7).toString());
    w.key("gym_status").text(row.value(f + 8).toString());
    w.key("gym_dateCreated").text(row.value(f + 9).toString());
    w.key("gym_lastModified").text(row.value(f + 10).toString());
    w.endObject();
}

} // namespace backend
