/*
 * Lists a shop's treasury movements, newest first, and sums them into a balance in the same pass.
 * The sum runs over every row of the shop and is written after the array, so it does not depend on
 * the order of the rows.
 */
#include "backend/endpoints/treasury_endpoints.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

Reply TreasuryEndpoints::show(Call &call)
{
    const qint64 shop = call.user.shopId;
    QSqlQuery q = m_ctx.db.exec(u"SELECT id, seq, type, amount_cents, comment, created_at FROM treasury "
                                "WHERE shop_id = ? ORDER BY id DESC"_s,
                                {shop});
    qint64 balance = 0;
    JsonWriter w = Reply::envelope(true, u"تم تحميل الخزنة"_s);
    w.key("treasury").beginArray();
    while (q.next()) {
        const qint64 amount = q.value(3).toLongLong();
        balance += amount;
        w.beginObject();
        w.key("tx_id").integer(q.value(0).toLongLong());
        w.key("tx_seq").integer(q.value(1).toLongLong());
        w.key("tx_amount").money(amount);
        // tx_amount keeps the sign and tx_paid drops it: -250 cents is sent as -2.50 and 2.50,
        // while the balance falls by 2.50.
        w.key("tx_paid").money(amount < 0 ? -amount : amount);
        w.key("tx_type").text(q.value(2).toString());
        w.key("tx_comment").text(q.value(4).toString());
        w.key("tx_dateCreated").text(q.value(5).toString());
        w.endObject();
    }
    w.endArray();
    w.key("balance").money(balance);
    return Reply::fromEnvelope(w);
}

} // namespace backend
