/*
 * Reads transactions from the server's replies, writes them back as request bodies, and builds the
 * keys that searches and filters use. A reply can be read in two ways that must give equal
 * records: fromJson over a decoded tree, and fromUtf8 straight from the bytes, which gives none
 * when the full decoding has to take over. TransactionKeys::of then works out each transaction's
 * day, kind and folded texts in slices, and matches scans those texts. Writing a transaction and
 * naming its creator depend on two replaceable sources, which have to be set beforehand.
 */
#include "models/transactions_model.h"

#include "models/fast_reading.h"
#include "models/json_rules.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

namespace {

// Unwraps an amount that must be set; what is the key name that the error carries.
double required(const std::optional<double> &value, const char *what)
{
    if (!value)
        throw MissingFieldError(std::string(what) + " is unset");
    return *value;
}

} // namespace

// A rule changed here must change in fast::item too, or the two ways of reading would give
// different lines.
TransactionItem TransactionItem::fromJson(const Json &json)
{
    requireObject(json, "a transaction line");
    TransactionItem item;
    item.itemProductId = requiredWhole(json, "item_productId");
    item.productName = optionalText(json, "product_name");
    item.productCategory = optionalText(json, "product_category");
    item.itemPrice = requiredReal(json, "item_price");
    item.itemCost = requiredReal(json, "item_cost");
    item.itemQuantity = requiredWhole(json, "item_quantity");
    item.itemTotalPrice = requiredReal(json, "item_totalPrice");
    optionalInt(json, "item_id"); // checked, not kept
    return item;
}

// Price and quantity must be set, while an unset cost or product id is sent as null.
Json TransactionItem::toJson() const
{
    const double price = required(itemPrice, "item_price");
    if (!itemQuantity)
        throw MissingFieldError("item_quantity is unset");
    Json json = Json::object();
    json["item_cost"] = itemCost ? Json(*itemCost) : Json(nullptr);
    json["item_price"] = price;
    json["item_quantity"] = *itemQuantity;
    json["item_productId"] = itemProductId ? Json(*itemProductId) : Json(nullptr);
    // Worked out afresh instead of taken from itemTotalPrice, so an edited price or quantity
    // cannot leave an old total behind: 2.5 at quantity 4 sends 10.
    json["item_totalPrice"] = price * static_cast<double>(*itemQuantity);
    return json;
}

Transactions Transactions::fromJson(const Json &json)
{
    requireObject(json, "a transaction");
    Transactions t;
    t.transactionId = requiredWhole(json, "transaction_id");
    // A transaction without items gets an empty list, so later code can loop over it without a
    // test.
    t.items = optionalList<TransactionItem>(json, "items").value_or(QList<TransactionItem>());
    t.transactionPrice = requiredReal(json, "transaction_price");
    t.transactionBankAmount = requiredReal(json, "transaction_bankAmount");
    t.transactionCashAmount = requiredReal(json, "transaction_cashAmount");
    t.transactionComment = optionalText(json, "transaction_comment");
    t.transactionMoreInfo = optionalText(json, "transaction_moreInfo");
    t.transactionClientId = optionalText(json, "transaction_clientId");
    t.transactionType = optionalText(json, "transaction_type");
    t.transactionCreatedBy = optionalText(json, "transaction_createdBy");
    t.transactionDateCreated = optionalText(json, "transaction_dateCreated");
    t.transactionDateModified = optionalText(json, "transaction_dateModified");
    t.transactionSeq = requiredWhole(json, "transaction_seq");
    // A transaction without a client name takes this fixed one, so clientName never tells whether
    // the reply had a name. fast::transaction uses the same text.
    t.clientName = optionalText(json, "client_name").value_or(u"نقدي"_s);
    return t;
}

// Checks the three amounts and the signed-in user before building anything, then encodes the
// lines. Any of these steps can throw, and the caller then gets no partial body.
Json Transactions::toJson() const
{
    const double price = required(transactionPrice, "transaction_price");
    const double bank = required(transactionBankAmount, "transaction_bankAmount");
    const double cash = required(transactionCashAmount, "transaction_cashAmount");
    const auto &userId = currentUserIdSource();
    // An unset source and a source that returns none both count as nobody being signed in.
    const std::optional<qint64> creator = userId ? userId() : std::nullopt;
    if (!creator)
        throw MissingFieldError("no signed-in user");

    Json lines = Json::array();
    for (const TransactionItem &item : items)
        lines.push_back(item.toJson());

    Json json = Json::object();
    // An unset date or moreInfo leaves its key out altogether, whereas an unset comment or type is
    // sent as null.
    if (transactionDateCreated)
        json["transaction_dateCreated"] = JsonRules::toJson(*transactionDateCreated);
    json["transaction_price"] = JsonRules::toJson(moneyText(price));
    json["transaction_bankAmount"] = JsonRules::toJson(moneyText(bank));
    json["transaction_cashAmount"] = JsonRules::toJson(moneyText(cash));
    json["transaction_comment"] = textOrNull(transactionComment);
    if (transactionMoreInfo)
        json["transaction_moreInfo"] = JsonRules::toJson(*transactionMoreInfo);
    // An unset client is sent as the text "null", not as a JSON null.
    json["transaction_clientId"] = JsonRules::toJson(transactionClientId.value_or(u"null"_s));
    json["transaction_type"] = textOrNull(transactionType);
    json["transaction_createdBy"] = JsonRules::toJson(QString::number(*creator));
    // The lines travel as one JSON text inside the body, so they are encoded here and then once
    // more with the body.
    json["transaction_items"] = JsonRules::toJson(encode(lines));
    return json;
}

// A sale with transactionMoreInfo set, even to an empty text, gets a name of its own; otherwise
// the name comes from the table of kinds.
QString Transactions::typeAR() const
{
    const TransactionKinds::Kind *kind = TransactionKinds::of(transactionType);
    if (kind && kind->id == TransactionKinds::sale && transactionMoreInfo)
        return u"مبيعات أجنبية"_s;
    // Any other type, and an unset one, is a purchase.
    return (kind ? *kind : TransactionKinds::kind(TransactionKinds::inventory)).name;
}

// Compares whole hundredths, and paying too much also counts as paid in full. For a price of 100,
// 99.996 rounds to 10000 hundredths and passes, while 99.99 gives 9999 and does not.
bool Transactions::isPaidInFull(double cash, double bank, double price)
{
    // Amounts are money: 0.1 + 0.2 pays 0.3.
    return std::round((cash + bank) * 100.0) >= std::round(price * 100.0);
}

QString Transactions::statusAr() const
{
    const double cash = required(transactionCashAmount, "transaction_cashAmount");
    const double bank = required(transactionBankAmount, "transaction_bankAmount");
    const double price = required(transactionPrice, "transaction_price");
    return isPaidInFull(cash, bank, price) ? u"مكتملة"_s : u"غير مكتملة"_s;
}

// Looks the creator up by the decimal text of the user's id. A user found without a name gives the
// id text; no loaded list and no matching user both throw, with different messages.
QString Transactions::createdByName() const
{
    const auto &source = usersSource();
    const std::optional<QList<UserEntry>> users = source ? source() : std::nullopt;
    if (!users)
        throw NoSuchElementError("no employees list is loaded");
    const QString creator = transactionCreatedBy.value_or(u"null"_s);
    for (const UserEntry &user : *users) {
        if (QString::number(user.id) == creator)
            return user.name.value_or(creator);
    }
    throw NoSuchElementError("no such element");
}

// Gives a reference to the one stored function, so callers set the source by assigning to the
// result. It starts empty, and calling an empty std::function throws, which is why toJson tests it
// first.
std::function<std::optional<qint64>()> &Transactions::currentUserIdSource()
{
    static std::function<std::optional<qint64>()> source;
    return source;
}

// Shared and set in the same way as currentUserIdSource; createdByName tests it before the call.
std::function<std::optional<QList<Transactions::UserEntry>>()> &Transactions::usersSource()
{
    static std::function<std::optional<QList<UserEntry>>()> source;
    return source;
}

// The success flag and message are checked but not kept, and transactions stays an optional so
// that a reply without the list can be told from one with an empty list.
TransactionsModel TransactionsModel::fromJson(const Json &json)
{
    requireObject(json, "the transactions reply");
    optionalBool(json, "success");
    optionalText(json, "message");
    TransactionsModel model;
    model.transactions = optionalList<Transactions>(json, "transactions");
    return model;
}

// The reply read with simdjson: the same records as fromJson over nlohmann's tree, several times
// faster on a list of tens of megabytes. It reads only what it can read exactly as the rules
// above do; anything else goes back to the full decoding, which then reports what it finds.
namespace {

namespace fast {

using namespace FastReading;

// item reads the values by position in this array, so f[4] is item_price. Reordering the keys
// means renumbering there.
constexpr std::array<std::string_view, 8> itemKeys {"item_id",          "item_productId", "product_name",
                                                    "product_category", "item_price",     "item_cost",
                                                    "item_quantity",    "item_totalPrice"};

// The counterpart of TransactionItem::fromJson.
TransactionItem item(const Element &json, TextBlocks &texts)
{
    // Looks up all the keys together; f holds the values in the order of itemKeys.
    const auto f = fields(json, itemKeys);
    // item_id is checked but not kept, as in fromJson. A value that is neither null nor a signed
    // 64-bit integer ends the fast reading.
    if (!isNull(f[0]) && f[0]->type() != Type::INT64)
        unsupported();
    TransactionItem line;
    line.itemProductId = requiredWhole(f[1]);
    line.productName = texts.optionalText(f[2]);
    line.productCategory = texts.optionalText(f[3]);
    line.itemPrice = requiredReal(f[4]);
    line.itemCost = requiredReal(f[5]);
    line.itemQuantity = requiredWhole(f[6]);
    line.itemTotalPrice = requiredReal(f[7]);
    return line;
}

// Positions here are the indexes used in transaction, and they follow a different order from the
// reads in fromJson: cash is 4 and bank is 5.
constexpr std::array<std::string_view, 14> transactionKeys {"transaction_id",
                                                            "transaction_seq",
                                                            "items",
                                                            "transaction_price",
                                                            "transaction_cashAmount",
                                                            "transaction_bankAmount",
                                                            "transaction_comment",
                                                            "transaction_moreInfo",
                                                            "transaction_clientId",
                                                            "transaction_type",
                                                            "transaction_createdBy",
                                                            "transaction_dateCreated",
                                                            "transaction_dateModified",
                                                            "client_name"};

// Fills t in place and appends to its items, so t must come in newly made; a used one would keep
// its old lines.
void transaction(const Element &json, TextBlocks &texts, Transactions &t)
{
    const auto f = fields(json, transactionKeys);
    t.transactionId = requiredWhole(f[0]);
    t.transactionSeq = requiredWhole(f[1]);
    if (!isNull(f[2])) {
        if (f[2]->type() != Type::ARRAY)
            unsupported();
        // Skipping the error check is sound only because the type was tested just above.
        const simdjson::dom::array lines = f[2]->get_array().value_unsafe();
        t.items.reserve(qsizetype(lines.size()));
        for (const Element line : lines)
            t.items.append(item(line, texts));
    }
    t.transactionPrice = requiredReal(f[3]);
    t.transactionCashAmount = requiredReal(f[4]);
    t.transactionBankAmount = requiredReal(f[5]);
    t.transactionComment = texts.optionalText(f[6]);
    t.transactionMoreInfo = texts.optionalText(f[7]);
    t.transactionClientId = texts.optionalText(f[8]);
    t.transactionType = texts.optionalText(f[9]);
    t.transactionCreatedBy = texts.optionalText(f[10]);
    t.transactionDateCreated = texts.optionalText(f[11]);
    t.transactionDateModified = texts.optionalText(f[12]);
    t.clientName = texts.optionalText(f[13]).value_or(u"نقدي"_s);
}

constexpr std::array<std::string_view, 3> replyKeys {"success", "message", "transactions"};

// Gives the small object with success and message beside the records, so the caller can judge the
// reply without a full tree.
std::pair<Json, TransactionsModel> reply(const Element &json)
{
    const auto f = fields(json, replyKeys);
    Json head = replyHead(f[0], f[1]);
    TransactionsModel model;
    model.transactions = records<Transactions, TextBlocks>(f[2], transaction);
    return {std::move(head), std::move(model)};
}

} // namespace fast

// One parser shared by all calls of fromUtf8.
fast::SharedParser listParser;

// Comes before each transaction's texts in the search text, and between its texts.
constexpr QChar recordSeparator = QChar(0x1F);
constexpr QChar fieldSeparator = QChar(0x1E);

// Adds one text in folded form, with its separator first even when the text is unset. The
// separator keeps a needle from matching across two texts: "ab" followed by "cd" does not hold
// "bc". The result must equal QString::toCaseFolded, because matches compares it with a folded
// needle.
void appendFolded(QString &out, const std::optional<QString> &text)
{
    out.append(fieldSeparator);
    if (!text)
        return;
    // ASCII (folded as QString::toCaseFolded folds it) and Arabic (which has no case) unit by
    // unit; anything else takes the text through QString::toCaseFolded whole.
    const char16_t *u = reinterpret_cast<const char16_t *>(text->constData());
    const qsizetype size = text->size();
    for (qsizetype i = 0; i < size; ++i) {
        // One unit outside both ranges is enough, such as the é (U+00E9) in "Café". Nothing but
        // the separator has been added by then, so the whole text can still be folded instead.
        if (u[i] >= 0x80 && (u[i] < 0x0600 || u[i] >= 0x0700)) {
            out.append(text->toCaseFolded());
            return;
        }
    }
    // The old length is kept because the new units start there, and data() is taken after resize,
    // which may move the buffer.
    const qsizetype at = out.size();
    out.resize(at + size);
    char16_t *o = reinterpret_cast<char16_t *>(out.data()) + at;
    for (qsizetype i = 0; i < size; ++i)
        o[i] = u[i] >= u'A' && u[i] <= u'Z' ? char16_t(u[i] + 32) : u[i];
}

} // namespace

std::optional<std::pair<Json, TransactionsModel>> TransactionsModel::fromUtf8(const QByteArray &utf8)
{
    return fast::parsed(listParser, utf8, fast::reply);
}

TransactionKeys::Kind TransactionKeys::kindOf(const std::optional<QString> &type)
{
    return TransactionKinds::idOf(type);
}

// The Julian day number of a date text's first ten characters, or 0 when they are not a valid
// date. "2025-03-01" gives 2460736, and whatever follows, such as a time, is ignored.
qint64 TransactionKeys::dayOf(const std::optional<QString> &dateCreated)
{
    if (!dateCreated || dateCreated->size() < 10)
        return 0;
    const QChar *c = dateCreated->constData();
    // Reads count digits starting at from, or gives -1 at the first character that is not 0 to 9.
    const auto digits = [c](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (c[i] < u'0' || c[i] > u'9')
                return -1;
            v = v * 10 + (c[i].unicode() - u'0');
        }
        return v;
    };
    if (c[4] != u'-' || c[7] != u'-')
        return 0;
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    const QDate date(y, m, d);
    // The sign tests are needed beside isValid: a year such as "20x5" reads as -1, and QDate
    // accepts negative years.
    return y < 0 || m < 0 || d < 0 || !date.isValid() ? 0 : date.toJulianDay();
}

// Builds the keys in two stages: slices fill days and kinds by position and fold their texts into
// parts, then the parts are joined in list order. A first transaction with client "Ali", no
// comment and no lines takes 6 units (record separator, field separator, "ali", field separator),
// so the next one starts at 6.
std::shared_ptr<const TransactionKeys> TransactionKeys::of(const QList<Transactions> &list)
{
    auto keys = std::make_shared<TransactionKeys>();
    const qsizetype count = list.size();
    keys->days.resize(count);
    keys->kinds.resize(count);
    // Each slice folds its own part of the text; the parts are joined in order after.
    struct Part
    {
        QString text;
        QList<qsizetype> starts;
    };
    // Made at full size beforehand, so that each slice writes to its own element and the vector
    // never grows while slices run.
    std::vector<Part> parts(size_t(fast::sliceCount(count, fast::recordsPerSlice)));
    // Slices write through these pointers, each only at positions from begin up to end, so no two
    // write the same element.
    qint64 *days = keys->days.data();
    Kind *kinds = keys->kinds.data();
    fast::inSlices(count, fast::recordsPerSlice, [&](qsizetype slice, qsizetype begin, qsizetype end) {
        Part &part = parts[size_t(slice)];
        part.starts.reserve(end - begin);
        // The room the folded texts take (as long as the texts, but for the rare ones folding
        // changes), so that the part is not copied as it grows.
        qsizetype length = 0;
        // Counts one unit for the field separator, which is added even for an unset text.
        const auto room = [&length](const std::optional<QString> &text) {
            length += 1 + (text ? text->size() : 0);
        };
        for (qsizetype i = begin; i < end; ++i) {
            const Transactions &t = list.at(i);
            // The record separator.
            length += 1;
            room(t.clientName);
            room(t.transactionComment);
            for (const TransactionItem &line : t.items) {
                room(line.productName);
                room(line.productCategory);
            }
        }
        part.text.reserve(length);
        // Must add the same texts as the counting loop above; a text left out there would only
        // make the part grow as it is filled.
        for (qsizetype i = begin; i < end; ++i) {
            const Transactions &t = list.at(i);
            days[i] = dayOf(t.transactionDateCreated);
            kinds[i] = kindOf(t.transactionType);
            // Taken before the record separator goes in, and counted from the start of this part,
            // not of the whole text.
            part.starts.append(part.text.size());
            part.text.append(recordSeparator);
            appendFolded(part.text, t.clientName);
            appendFolded(part.text, t.transactionComment);
            for (const TransactionItem &line : t.items) {
                appendFolded(part.text, line.productName);
                appendFolded(part.text, line.productCategory);
            }
        }
    });
    qsizetype length = 0;
    for (const Part &part : parts)
        length += part.text.size();
    keys->text.reserve(length);
    keys->starts.reserve(count + 1);
    for (const Part &part : parts) {
        // Moves the part's starts to their place in the joined text: after a first part of 50
        // units, starts 0 and 12 become 50 and 62.
        const qsizetype offset = keys->text.size();
        for (const qsizetype start : part.starts)
            keys->starts.append(offset + start);
        keys->text.append(part.text);
    }
    // The extra start marks the end of the last transaction. With it there are count + 1 starts,
    // which matches checks and relies on when it steps past the last one.
    keys->starts.append(keys->text.size());
    return keys;
}

// Gives the positions of matching transactions in list order, each once. The needle must already
// be case-folded, since it is compared as it stands; list must be the one the keys were made of.
QList<qsizetype> TransactionKeys::matches(const QString &foldedNeedle, const QList<Transactions> &list) const
{
    QList<qsizetype> found;
    const qsizetype count = list.size();
    // A needle holding a separator could match the separators themselves, and a different number
    // of starts means the keys do not fit this list. Both cases compare the fields one by one
    // instead.
    if (foldedNeedle.contains(recordSeparator) || foldedNeedle.contains(fieldSeparator)
        || starts.size() != count + 1) {
        // An unset text holds nothing, not even an empty needle.
        const auto holds = [&](const std::optional<QString> &text) {
            return text && text->toCaseFolded().contains(foldedNeedle);
        };
        for (qsizetype i = 0; i < count; ++i) {
            const Transactions &t = list.at(i);
            bool hit = holds(t.clientName) || holds(t.transactionComment);
            for (qsizetype l = 0; !hit && l < t.items.size(); ++l)
                hit = holds(t.items.at(l).productName) || holds(t.items.at(l).productCategory);
            if (hit)
                found.append(i);
        }
        return found;
    }
    // One scan of the text; after a match the search goes on from the next transaction's part.
    qsizetype from = 0, walker = 0;
    // A needle without separators cannot cross from one transaction into the next, so every match
    // belongs to one part. An empty needle matches at each start and so finds every transaction.
    while (walker < count) {
        const qsizetype at = text.indexOf(foldedNeedle, from);
        if (at < 0)
            break;
        // The transaction whose part holds the match: the last start at or before it.
        walker = std::upper_bound(starts.cbegin() + walker, starts.cend(), at) - starts.cbegin() - 1;
        // With starts 0, 6, 15 and a match at 9, the first start beyond it is 15 at index 2, so
        // walker is 1. The search then goes on from 15, and as walker becomes 2, the count, the
        // loop ends.
        found.append(walker);
        from = starts.at(++walker);
    }
    return found;
}
