/*
 * Keeps a shop's clients and suppliers, which share one table and differ by their type. Adding and
 * editing pass through the same field check, and the list gives each party together with its
 * transactions. An opening balance is written as a ledger entry in the same database transaction
 * as the new party. Changes look at the rows first and write afterwards, and a refusal on the way
 * returns before commit(). Reads and writes of clients are tied to the shop of the call's user.
 */
#include "backend/endpoints/clients_endpoints.h"

#include "backend/endpoints/input_rules.h"
#include "backend/endpoints/json_input.h"
#include "backend/shop_clock.h"
#include "backend/store/transaction_feed.h"

#include <QHash>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

// Fills out from the form fields and returns the first refusal, or nothing when they all pass. On
// a refusal out is already filled in part, so callers must not use it then.
std::optional<Refusal> ClientsEndpoints::readInput(const Call &call, ClientInput &out)
{
    out.name = call.field(u"client_name"_s);
    out.phone = call.field(u"client_phone"_s);
    out.phone2 = call.field(u"client_phone2"_s);
    out.email = call.field(u"client_email"_s);
    out.address = call.field(u"client_address"_s);
    out.gender = call.field(u"client_gender"_s);
    out.type = call.field(u"client_type"_s);
    // The type is settled before the name is checked because the messages below name either the
    // supplier or the client. A form without a type means a client.
    if (out.type.isEmpty())
        out.type = u"client"_s;
    if (out.type != u"client"_s && out.type != u"supplier"_s)
        return Refusal {422, u"نوع الحساب غير معروف"_s};
    if (out.name.isEmpty())
        return Refusal {422, out.type == u"supplier"_s ? u"اسم المورد مطلوب"_s : u"اسم العميل مطلوب"_s};
    // A table of text, limit and label, so that one loop checks all the lengths. The text member
    // is a reference into out, which outlives the table; a new field needs just one more row.
    const struct
    {
        const QString &text;
        int max;
        QString what;
    } limits[]
        = {{out.name, InputRules::shortText, out.type == u"supplier"_s ? u"اسم المورد"_s : u"اسم العميل"_s},
           {out.phone, 50, u"رقم الهاتف"_s},
           {out.phone2, 50, u"رقم الهاتف الثاني"_s},
           {out.email, 254, u"البريد الإلكتروني"_s},
           {out.address, InputRules::shortText, u"العنوان"_s},
           {out.gender, 20, u"النوع"_s}};
    for (const auto &l : limits)
        if (!InputRules::fits(l.text, l.max))
            return Refusal {422, InputRules::tooLong(l.what, l.max)};
    return std::nullopt;
}

Reply ClientsEndpoints::show(Call &call)
{
    const QList<FeedTransaction> transactions
        = TransactionFeed::load(m_ctx.db, call.user.shopId, u"AND t.client_id IS NOT NULL"_s);
    // The map holds pointers into the transactions list, not copies. The list is const and lives
    // to the end of the method, so they stay valid; changing or moving it before the writing is
    // done would leave them dangling.
    QHash<qint64, QList<const FeedTransaction *>> byClient;
    for (const FeedTransaction &t : transactions)
        byClient[t.clientId].append(&t);

    QSqlQuery q = m_ctx.db.exec(u"SELECT id, name, phone, phone2, email, address, gender, type, created_at "
                                "FROM clients WHERE shop_id = ? ORDER BY id DESC"_s,
                                {call.user.shopId});
    JsonWriter w = Reply::envelope(true, u"تم تحميل العملاء"_s);
    w.key("clients").beginArray();
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        w.beginObject();
        w.key("client_id").integer(id);
        w.key("client_name").text(q.value(1).toString());
        w.key("client_phone").text(q.value(2).toString());
        w.key("client_phone2").text(q.value(3).toString());
        w.key("client_email").text(q.value(4).toString());
        w.key("client_address").text(q.value(5).toString());
        w.key("client_gender").text(q.value(6).toString());
        w.key("client_type").text(q.value(7).toString());
        w.key("client_image").null();
        w.key("client_dateCreated").text(q.value(8).toString());
        w.key("transactions");
        // value() gives an empty list for a party without transactions and, unlike operator[],
        // adds no entry to the map.
        TransactionFeed::writeArray(w, byClient.value(id));
        w.endObject();
    }
    w.endArray();
    return Reply::fromEnvelope(w);
}

Reply ClientsEndpoints::add(Call &call)
{
    ClientInput c;
    if (auto refusal = readInput(call, c))
        return Reply::refusal(*refusal);
    const QString balanceText = call.field(u"client_balance"_s);
    qint64 balance = 0;
    // An empty balance counts as 0, and with 0 no ledger entry is made further down. An unreadable
    // one is refused before anything is written.
    if (!balanceText.isEmpty()) {
        const auto v = InputRules::amountFromText(balanceText);
        if (!v)
            return Reply::refusal(422, u"الرصيد الافتتاحي يجب أن يكون رقماً غير سالب"_s);
        balance = *v;
    }
    const QString stamp = ShopClock::stamp(call.now);
    DbTransaction tx(m_ctx.db);
    // The id comes from party_ids, which new employees draw on too, so a client and an employee
    // never get the same number from it. The clients row must therefore be given its id
    // explicitly.
    const qint64 id
        = m_ctx.db.exec(u"INSERT INTO party_ids (kind) VALUES ('client')"_s).lastInsertId().toLongLong();
    m_ctx.db.exec(
        u"INSERT INTO clients (id, shop_id, name, phone, phone2, email, address, gender, type, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {id, call.user.shopId, c.name, c.phone, c.phone2, c.email, c.address, c.gender, c.type, stamp});
    if (balance > 0) {
        // An opening balance is an unpaid transaction of the party: a client owes it as a sale, the
        // shop owes a supplier as a purchase; a later payment settles it like any other.
        LedgerEntry opening;
        opening.type = c.type == u"supplier"_s ? u"inventory"_s : u"sale"_s;
        opening.priceCents = balance;
        opening.clientId = id;
        opening.opening = true;
        opening.comment = u"رصيد افتتاحي"_s;
        // tx is already open here, hence recordWithin() and not record(). If the ledger refuses,
        // the method returns without commit(), so the party is not committed without its balance.
        const auto result = m_ctx.ledger.recordWithin(call.user, opening, call.now);
        if (const auto *refusal = std::get_if<Refusal>(&result))
            return Reply::refusal(*refusal);
    }
    tx.commit();
    return Reply::ok(c.type == u"supplier"_s ? u"تم إضافة المورد بنجاح"_s : u"تم إضافة العميل بنجاح"_s);
}

Reply ClientsEndpoints::edit(Call &call)
{
    const auto id = InputRules::idFromText(call.field(u"client_id"_s));
    if (!id)
        return Reply::refusal(404, u"العميل غير موجود"_s);
    ClientInput c;
    if (auto refusal = readInput(call, c))
        return Reply::refusal(*refusal);
    // The edit form sends the balance field too; an opening balance is set once, when adding.
    DbTransaction tx(m_ctx.db);
    // Without this look-up an id of another shop would match no row in the UPDATE and the caller
    // would still be told that the edit worked.
    if (!m_ctx.db.scalar(u"SELECT 1 FROM clients WHERE id = ? AND shop_id = ?"_s, {*id, call.user.shopId})
             .isValid())
        return Reply::refusal(404, u"العميل غير موجود"_s);
    m_ctx.db.exec(
        u"UPDATE clients SET name = ?, phone = ?, phone2 = ?, email = ?, address = ?, gender = ?, type = ? "
        "WHERE id = ? AND shop_id = ?"_s,
        {c.name, c.phone, c.phone2, c.email, c.address, c.gender, c.type, *id, call.user.shopId});
    tx.commit();
    return Reply::ok(u"تم تعديل البيانات بنجاح"_s);
}

// Deletes all the chosen parties or none. The first loop checks every id, the second deletes, so a
// refusal at the third id comes before any row is gone.
Reply ClientsEndpoints::remove(Call &call)
{
    const auto read = JsonInput::read(call.body);
    if (read.tooDeep)
        return Reply::refusal(JsonInput::tooDeep());
    const auto &body = read.value;
    if (!body || !body->is_object() || !body->contains("client_ids") || !(*body)["client_ids"].is_array())
        return Reply::refusal(400, u"بيانات الطلب غير صالحة"_s);
    QList<qint64> ids;
    for (const auto &v : (*body)["client_ids"]) {
        // A value that is not a positive whole number refuses the entire request; it is not
        // skipped.
        if (!v.is_number_integer() || v.get<qint64>() <= 0)
            return Reply::refusal(400, u"بيانات الطلب غير صالحة"_s);
        // Repeated ids are dropped, so that the limit and the count in the final message deal with
        // distinct parties: [5, 5, 7] counts as 2.
        if (!ids.contains(v.get<qint64>()))
            ids.append(v.get<qint64>());
    }
    if (ids.isEmpty() || ids.size() > 10'000)
        return Reply::refusal(422, u"لم يتم اختيار عملاء"_s);
    DbTransaction tx(m_ctx.db);
    for (const qint64 id : ids) {
        if (!m_ctx.db.scalar(u"SELECT 1 FROM clients WHERE id = ? AND shop_id = ?"_s, {id, call.user.shopId})
                 .isValid())
            return Reply::refusal(404, u"العميل غير موجود"_s);
        // A party with even one transaction stays, or that transaction's client_id would point to
        // nothing. No shop filter is needed, as the query above has just tied the id to this shop.
        if (m_ctx.db.scalar(u"SELECT 1 FROM transactions WHERE client_id = ? LIMIT 1"_s, {id}).isValid())
            return Reply::refusal(409, u"لا يمكن الحذف, يوجد معاملات"_s);
    }
    for (const qint64 id : ids)
        m_ctx.db.exec(u"DELETE FROM clients WHERE id = ? AND shop_id = ?"_s, {id, call.user.shopId});
    tx.commit();
    return Reply::ok(ids.size() < 2 ? u"تم الحذف بنجاح"_s : u"تم حذف %1 سجلات بنجاح"_s.arg(ids.size()));
}

} // namespace backend
