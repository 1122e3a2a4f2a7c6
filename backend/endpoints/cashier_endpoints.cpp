/*
 * Answers the till's requests: it lists the shop's transactions, records a new invoice, and adds a
 * payment to a recorded one or deletes it. A checkout arrives as a JSON body that is checked piece
 * by piece into a LedgerEntry, and the first piece that fails ends the call with a refusal. The
 * ledger gets the entry once it is complete and can still refuse it. Payments and deletions arrive
 * as form fields instead. The methods keep nothing between calls; they share the context with its
 * database and ledger, and take shop and permissions from the call's user.
 */
#include "backend/endpoints/cashier_endpoints.h"

#include "backend/endpoints/input_rules.h"
#include "backend/endpoints/json_input.h"
#include "backend/store/transaction_feed.h"

using namespace Qt::Literals::StringLiterals;

namespace backend {

Reply CashierEndpoints::show(Call &call)
{
    const QList<FeedTransaction> list = TransactionFeed::load(m_ctx.db, call.user.shopId);
    // The envelope's JSON object is still open here, so the list can go in under its own key. The
    // array is closed below, the object by fromEnvelope().
    JsonWriter w = Reply::envelope(true, u"تم تحميل المعاملات"_s);
    w.key("transactions").beginArray();
    for (const FeedTransaction &t : list)
        TransactionFeed::write(w, t);
    w.endArray();
    return Reply::fromEnvelope(w);
}

// The status tells the kinds of failure apart: 400 for a body of the wrong shape, 403 for a
// missing permission, 404 for an impossible product id, 422 for a value outside its rules. The
// ledger is called after the last item has been read, so a bad item at the end leaves nothing
// recorded.
Reply CashierEndpoints::create(Call &call)
{
    const Refusal malformed {400, u"بيانات الفاتورة غير صالحة"_s};
    const auto body = JsonInput::read(call.body);
    if (body.tooDeep)
        return Reply::refusal(JsonInput::tooDeep());
    if (!body.value || !body.value->is_object())
        return Reply::refusal(malformed);
    const nlohmann::json &o = *body.value;

    LedgerEntry entry;
    const auto type = JsonInput::text(o, "transaction_type");
    if (!type || !Ledger::isTillType(*type))
        return Reply::refusal(422, u"نوع المعاملة غير معروف"_s);
    entry.type = *type;
    // The route lets any cashier in; purchases and returns take their own keys.
    if (*type == u"inventory"_s && !call.user.has(u"inventory"_s))
        return Reply::refusal(403, u"ليس لديك صلاحية تسجيل المشتريات"_s);
    if ((*type == u"sale_return"_s || *type == u"inventory_return"_s) && !call.user.has(u"returns"_s))
        return Reply::refusal(403, u"ليس لديك صلاحية تسجيل المرتجعات"_s);
    // These checks must come before the look-ups below: o is const, and operator[] on a const
    // nlohmann::json must not be given a key that is absent.
    if (!o.contains("transaction_price") || !o.contains("transaction_cashAmount")
        || !o.contains("transaction_bankAmount"))
        return Reply::refusal(malformed);
    const auto price = JsonInput::amount(o["transaction_price"]);
    const auto cash = JsonInput::amount(o["transaction_cashAmount"]);
    const auto bank = JsonInput::amount(o["transaction_bankAmount"]);
    if (!price || !cash || !bank)
        return Reply::refusal(422, u"المبالغ يجب أن تكون أرقاماً غير سالبة"_s);
    entry.priceCents = *price;
    entry.cashCents = *cash;
    entry.bankCents = *bank;

    const auto comment = JsonInput::text(o, "transaction_comment");
    if (!comment)
        return Reply::refusal(malformed);
    if (!InputRules::fits(*comment, InputRules::longText))
        return Reply::refusal(422, InputRules::tooLong(u"الملاحظة"_s, InputRules::longText));
    entry.comment = comment->trimmed();
    if (o.contains("transaction_moreInfo") && !o["transaction_moreInfo"].is_null()) {
        const auto more = JsonInput::text(o, "transaction_moreInfo");
        if (!more)
            return Reply::refusal(malformed);
        if (!InputRules::fits(*more, InputRules::longText))
            return Reply::refusal(422, InputRules::tooLong(u"تفاصيل المعاملة"_s, InputRules::longText));
        entry.moreInfo = *more;
    }

    if (o.contains("transaction_clientId") && !o["transaction_clientId"].is_null()) {
        const nlohmann::json &c = o["transaction_clientId"];
        // The id may come as text or as a whole number, so 15 and "15" both end as the text 15.
        // Any other JSON type becomes "x", which is neither empty nor 0 and so goes on to
        // idFromText() instead of passing for a sale without a client.
        const QString text = c.is_string()
            ? QString::fromStdString(c.get<std::string>())
            : (c.is_number_integer() ? QString::number(c.get<qint64>()) : u"x"_s);
        const QString id = InputRules::field(text);
        // Null, an empty text and 0 all mean that no client was chosen; clientId then stays
        // untouched.
        if (!id.isEmpty() && id != u"0"_s) {
            const auto v = InputRules::idFromText(id);
            if (!v)
                return Reply::refusal(422, u"العميل غير موجود"_s);
            entry.clientId = *v;
        }
    }

    // The lines arrive as a JSON text holding an array; an array as such is read too.
    if (!o.contains("transaction_items"))
        return Reply::refusal(malformed);
    const auto lines = JsonInput::embedded(o["transaction_items"]);
    if (lines.tooDeep)
        return Reply::refusal(JsonInput::tooDeep());
    if (!lines.value || !lines.value->is_array())
        return Reply::refusal(malformed);
    const nlohmann::json &items = *lines.value;
    for (const auto &item : items) {
        if (!item.is_object() || !item.contains("item_productId") || !item.contains("item_quantity")
            || !item.contains("item_price"))
            return Reply::refusal(malformed);
        LedgerLine line;
        const auto pid = JsonInput::whole(item["item_productId"]);
        const nlohmann::json &qv = item["item_quantity"];
        const auto unit = JsonInput::amount(item["item_price"]);
        // An item without item_cost takes its selling price as cost. A cost that is present but
        // unreadable does not fall back; it is refused below together with a bad price.
        const auto cost = item.contains("item_cost") ? JsonInput::amount(item["item_cost"]) : unit;
        if (!pid || *pid <= 0)
            return Reply::refusal(404, u"المنتج غير موجود"_s);
        // The type is tested before get(), which throws on a text. Only JSON integers pass, so 2.0
        // and "2" are both refused. An unsigned value too large for qint64 turns negative in the
        // conversion and is caught by the test for zero or less.
        if (!(qv.is_number_integer() || qv.is_number_unsigned()) || qv.get<qint64>() <= 0
            || qv.get<qint64>() > InputRules::maxQuantity)
            return Reply::refusal(422, u"الكمية يجب أن تكون عدداً صحيحاً موجباً"_s);
        if (!unit || !cost)
            return Reply::refusal(422, u"أسعار الأصناف يجب أن تكون أرقاماً غير سالبة"_s);
        line.productId = *pid;
        line.quantity = qv.get<qint64>();
        line.priceCents = *unit;
        line.costCents = *cost;
        entry.lines.append(line);
    }

    const auto result = m_ctx.ledger.record(call.user, entry, call.now);
    if (const auto *refusal = std::get_if<Refusal>(&result))
        return Reply::refusal(*refusal);
    const LedgerReceipt &receipt = std::get<LedgerReceipt>(result);
    JsonWriter w = Reply::envelope(true, u"تم حفظ الفاتورة بنجاح"_s);
    w.key("transaction_id").integer(receipt.id);
    w.key("transaction_seq").integer(receipt.seq);
    w.key("date_created").text(receipt.createdAt);
    return Reply::fromEnvelope(w);
}

// The id is read before the action is looked at, so a bad id gives 404 even with an unknown
// action. Both actions need the same permission key.
Reply CashierEndpoints::alter(Call &call)
{
    const QString action = call.field(u"action"_s);
    const auto id = InputRules::idFromText(call.field(u"transaction_id"_s));
    if (!id)
        return Reply::refusal(404, u"المعاملة غير موجودة"_s);
    if (action == u"pay"_s) {
        // Viewing the list is not enough: a further payment takes the edit permission too.
        if (!call.user.has(u"transactions_edit"_s))
            return Reply::refusal(403, u"ليس لديك صلاحية تعديل المعاملات"_s);
        const auto bank = InputRules::amountFromText(call.field(u"bank_amount"_s));
        const auto cash = InputRules::amountFromText(call.field(u"cash_amount"_s));
        if (!bank || !cash)
            return Reply::refusal(422, u"المبالغ يجب أن تكون أرقاماً غير سالبة"_s);
        // The ledger takes cash before bank, the reverse of the order in which the fields are read
        // above. Both are plain amounts, so swapping them would still compile.
        if (auto refusal = m_ctx.ledger.pay(call.user, *id, *cash, *bank, call.now))
            return Reply::refusal(*refusal);
        return Reply::ok(u"تم تسجيل الدفعة بنجاح"_s);
    }
    if (action == u"delete"_s) {
        if (!call.user.has(u"transactions_edit"_s))
            return Reply::refusal(403, u"ليس لديك صلاحية حذف المعاملات"_s);
        if (auto refusal = m_ctx.ledger.remove(call.user, *id))
            return Reply::refusal(*refusal);
        return Reply::ok(u"تم حذف الفاتورة بنجاح"_s);
    }
    return Reply::refusal(422, u"إجراء غير معروف"_s);
}

} // namespace backend
