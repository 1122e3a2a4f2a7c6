/*
 * Loads a shop's transactions with two queries, one for the transactions and one for their lines,
 * and joins the two in memory through a map from transaction id to list position. Both queries
 * share one condition and one list of bound values, so they select by the same rule. The writing
 * half turns the loaded structs into JSON without touching the database again.
 */
#include "backend/store/transaction_feed.h"

#include <QHash>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

QList<FeedTransaction> TransactionFeed::load(const Database &db, qint64 shopId, const QString &condition,
                                             const QVariantList &values)
{
    // The shop id comes first because its placeholder stands before those in the condition.
    QVariantList binds {shopId};
    binds.append(values);

    QList<FeedTransaction> out;
    // Holds positions rather than pointers, since appending to the list may move its elements.
    QHash<qint64, qsizetype> index;
    // The condition follows the placeholder directly, so it has to begin with a space and AND. It
    // may name only columns of t, because the second query joins neither clients nor users. The
    // left joins keep transactions that have no client or employee.
    QSqlQuery q
        = db.exec(u"SELECT t.id, t.seq, t.type, t.price_cents, t.cash_cents, t.bank_cents, t.comment, "
                  "t.more_info, t.client_id, t.employee_id, t.created_by, t.created_at, t.modified_at, "
                  "COALESCE(c.name, u.name) FROM transactions t "
                  "LEFT JOIN clients c ON c.id = t.client_id LEFT JOIN users u ON u.id = t.employee_id "
                  "WHERE t.shop_id = ? "_s
                      + condition + u" ORDER BY t.id DESC"_s,
                  binds);
    while (q.next()) {
        FeedTransaction t;
        t.id = q.value(0).toLongLong();
        t.seq = q.value(1).toLongLong();
        t.type = q.value(2).toString();
        t.priceCents = q.value(3).toLongLong();
        t.cashCents = q.value(4).toLongLong();
        t.bankCents = q.value(5).toLongLong();
        // Kept as a QVariant so that write() can tell SQL NULL from an empty string.
        t.comment = q.value(6);
        t.moreInfo = q.value(7);
        t.clientId = q.value(8).toLongLong();
        t.employeeId = q.value(9).toLongLong();
        t.createdBy = q.value(10).toLongLong();
        t.createdAt = q.value(11).toString();
        t.modifiedAt = q.value(12);
        t.partyName = q.value(13).toString();
        // The size before the append is the position this transaction is about to take.
        index.insert(t.id, out.size());
        out.append(std::move(t));
    }
    if (out.isEmpty())
        return out;

    QSqlQuery items
        = db.exec(u"SELECT i.transaction_id, i.id, i.product_id, i.product_name, i.product_category, "
                  "i.price_cents, i.cost_cents, i.quantity, i.total_cents FROM transaction_items i "
                  "JOIN transactions t ON t.id = i.transaction_id WHERE t.shop_id = ? "_s
                      + condition + u" ORDER BY i.id"_s,
                  binds);
    while (items.next()) {
        const auto it = index.constFind(items.value(0).toLongLong());
        // Skips a line whose transaction the first query did not return, for example one committed
        // between the two reads.
        if (it == index.cend())
            continue;
        out[it.value()].items.append(FeedItem {items.value(1).toLongLong(), items.value(2).toLongLong(),
                                               items.value(3).toString(), items.value(4).toString(),
                                               items.value(5).toLongLong(), items.value(6).toLongLong(),
                                               items.value(7).toLongLong(), items.value(8).toLongLong()});
    }
    return out;
}

void TransactionFeed::write(JsonWriter &w, const FeedTransaction &t)
{
    w.beginObject();
    w.key("transaction_id").integer(t.id);
    w.key("transaction_seq").integer(t.seq);
    w.key("items").beginArray();
    for (const FeedItem &i : t.items) {
        w.beginObject();
        w.key("item_id").integer(i.id);
        w.key("item_productId").integer(i.productId);
        w.key("product_name").text(i.productName);
        w.key("product_category").text(i.productCategory);
        w.key("item_price").money(i.priceCents);
        w.key("item_cost").money(i.costCents);
        w.key("item_quantity").integer(i.quantity);
        w.key("item_totalPrice").money(i.totalCents);
        w.endObject();
    }
    w.endArray();
    w.key("transaction_price").money(t.priceCents);
    w.key("transaction_cashAmount").money(t.cashCents);
    w.key("transaction_bankAmount").money(t.bankCents);
    w.key("transaction_comment");
    // NULL becomes a JSON null, while an empty comment stays an empty string.
    t.comment.isNull() ? w.null() : w.text(t.comment.toString());
    w.key("transaction_moreInfo");
    t.moreInfo.isNull() ? w.null() : w.text(t.moreInfo.toString());
    // The party id travels as text: a client, a salary payment's employee, or "0" for cash.
    const qint64 party = t.clientId > 0 ? t.clientId : t.employeeId;
    // A NULL id was read as 0, so client 0 with employee 7 gives "7", and neither gives "0".
    w.key("transaction_clientId").text(QString::number(party));
    w.key("transaction_type").text(t.type);
    w.key("transaction_createdBy").text(QString::number(t.createdBy));
    w.key("transaction_dateCreated").text(t.createdAt);
    w.key("transaction_dateModified");
    t.modifiedAt.isNull() ? w.null() : w.text(t.modifiedAt.toString());
    w.key("client_name").textOrNull(t.partyName);
    w.endObject();
}

// Takes pointers so a caller can write a selection in its own order without copying; each must be
// non-null and stay valid during the call.
void TransactionFeed::writeArray(JsonWriter &w, const QList<const FeedTransaction *> &list)
{
    w.beginArray();
    for (const FeedTransaction *t : list)
        write(w, *t);
    w.endArray();
}

} // namespace backend
