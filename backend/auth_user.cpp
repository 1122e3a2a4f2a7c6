/*
 * Turns a user's permission text into a list of keys and holds the shared list of known keys.
 * splitKeys does not look at allKeys, so an unknown key in the text stays in the result.
 */
#include "backend/auth_user.h"

using namespace Qt::Literals::StringLiterals;

namespace backend {

const QStringList &AuthUser::allKeys()
{
    static const QStringList keys = {
        u"cashier"_s,       u"inventory"_s,         u"returns"_s,      u"clients"_s,         u"clients_add"_s,
        u"clients_edit"_s,  u"products"_s,          u"products_add"_s, u"products_edit"_s,   u"storage"_s,
        u"transactions"_s,  u"transactions_edit"_s, u"treasury"_s,     u"treasury_manage"_s, u"employees"_s,
        u"employees_add"_s, u"employees_edit"_s,    u"employees_hr"_s, u"reports"_s,         u"ai"_s,
    };
    return keys;
}

QStringList AuthUser::splitKeys(const QString &text)
{
    QStringList out;
    // Blank pieces and repeats are dropped, first order kept: "a, b,,a" gives a and b.
    for (const QString &piece : text.split(u',')) {
        const QString k = piece.trimmed();
        if (!k.isEmpty() && !out.contains(k))
            out.append(k);
    }
    return out;
}

} // namespace backend
