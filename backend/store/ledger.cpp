/*
 * Books invoices, later payments and removals, and keeps three things in step with them: the
 * product counters, the per-shop invoice numbers and the cash treasury. An entry is first checked
 * in full against the database, then written as a transaction row, its item rows, the product
 * updates and one treasury row. A later payment adds to the same transaction row and books a
 * further treasury row, while a removal reverses the product counters and deletes all of these
 * rows. Writes must run inside a DbTransaction, which recordWithin() leaves to its caller and the
 * other public writers open themselves.
 */
#include "backend/store/ledger.h"

#include "backend/endpoints/input_rules.h"
#include "backend/shop_clock.h"

#include <QHash>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// A product as it stood before the entry. The checks and the item rows use this copy, and the
// updates later change the database by differences.
struct ProductState
{
    QString name;
    QString category;
    // Units in stock.
    qint64 quota = 0;
    // Units sold less units returned, over all invoices.
    qint64 sales = 0;
    qint64 costCents = 0;
};

// Chooses between the two pricing rules in recordWithin(): these types use the line's price, the
// others its cost.
bool isSaleSide(const QString &type)
{
    return type == u"sale"_s || type == u"sale_return"_s;
}

} // namespace

// The types that need product lines, unless the entry is an opening balance. An expense is
// accepted by recordWithin() too, but is not one of them.
bool Ledger::isTillType(const QString &type)
{
    return type == u"sale"_s || type == u"inventory"_s || type == u"sale_return"_s
        || type == u"inventory_return"_s;
}

// The sign of the cash in the drawer: 1 when money comes in, -1 when it goes out. A type not named
// here counts as outgoing, so a new incoming type must be added to the test.
int Ledger::direction(const QString &type)
{
    if (type == u"sale"_s || type == u"inventory_return"_s || type == u"deposit"_s)
        return 1;
    return -1;
}

// The last label also serves any type that is not listed above it.
QString Ledger::typeLabel(const QString &type)
{
    if (type == u"sale"_s)
        return u"مبيعات"_s;
    if (type == u"inventory"_s)
        return u"مشتريات"_s;
    if (type == u"sale_return"_s)
        return u"مرتجع مبيعات"_s;
    if (type == u"inventory_return"_s)
        return u"مرتجع مشتريات"_s;
    if (type == u"expense"_s)
        return u"مصروفات"_s;
    if (type == u"deposit"_s)
        return u"إيداع"_s;
    return u"سحب"_s;
}

// Needs an open transaction, so that the counter and the row that uses its value are kept or
// rolled back together. The amount carries its sign: a refund of 1500 arrives as -1500.
void Ledger::addCashMovement(qint64 shopId, qint64 transactionId, const QString &type, qint64 signedCents,
                             const QString &comment, const QString &stamp)
{
    // An entry without cash, such as one paid by bank alone, leaves no treasury row and uses up no
    // number.
    if (signedCents == 0)
        return;
    // Raising and reading the counter in one statement gives each row of the shop its own number.
    const qint64 seq = m_db.scalar(u"UPDATE shops SET treasury_seq = treasury_seq + 1 WHERE id = ? "
                                   "RETURNING treasury_seq"_s,
                                   {shopId})
                           .toLongLong();
    m_db.exec(u"INSERT INTO treasury (shop_id, seq, transaction_id, type, amount_cents, comment, created_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
              {shopId, seq, transactionId, type, signedCents, comment, stamp});
}

// A refusal leaves without a commit, and so does an SqlFailure; in both cases the transaction's
// destructor rolls back.
std::variant<LedgerReceipt, Refusal> Ledger::record(const AuthUser &user, const LedgerEntry &entry,
                                                    const QDateTime &now)
{
    DbTransaction tx(m_db);
    auto result = recordWithin(user, entry, now);
    if (std::holds_alternative<LedgerReceipt>(result))
        tx.commit();
    return result;
}

// The caller must hold the transaction, which lets it book many entries in one. All refusals come
// before the first write, so a refused entry changes nothing and uses no invoice number; after
// that point a failure shows only as an exception.
std::variant<LedgerReceipt, Refusal> Ledger::recordWithin(const AuthUser &user, const LedgerEntry &entry,
                                                          const QDateTime &now)
{
    const bool till = isTillType(entry.type);
    if (!till && entry.type != u"expense"_s)
        return Refusal {422, u"نوع المعاملة غير معروف"_s};
    if (till && !entry.opening && entry.lines.isEmpty())
        return Refusal {422, u"لا يوجد منتجات في السلة"_s};
    if (entry.lines.size() > 1000)
        return Refusal {413, u"عدد الأصناف في الفاتورة كبير جداً"_s};

    // The party must belong to the same shop.
    QString partyLabel;
    // An id of 0 or less means no party. When both a client and an employee are given, the
    // employee's name is the one that reaches the treasury comment.
    if (entry.clientId > 0) {
        const QVariant name = m_db.scalar(u"SELECT name FROM clients WHERE id = ? AND shop_id = ?"_s,
                                          {entry.clientId, user.shopId});
        if (!name.isValid())
            return Refusal {404, u"العميل غير موجود"_s};
        partyLabel = name.toString();
    }
    if (entry.employeeId > 0) {
        const QVariant name = m_db.scalar(u"SELECT name FROM users WHERE id = ? AND shop_id = ?"_s,
                                          {entry.employeeId, user.shopId});
        if (!name.isValid())
            return Refusal {404, u"الموظف غير موجود"_s};
        partyLabel = name.toString();
    }

    // Load every product once and check the stock against the summed quantities.
    QHash<qint64, ProductState> products;
    // Summed per product, because lines may repeat one: with 5 in stock, two lines of 3 each pass
    // alone but ask for 6 together.
    QHash<qint64, qint64> wanted;
    for (const LedgerLine &line : entry.lines) {
        if (line.quantity <= 0 || line.quantity > InputRules::maxQuantity)
            return Refusal {422, u"الكمية يجب أن تكون عدداً صحيحاً موجباً"_s};
        if (!products.contains(line.productId)) {
            QSqlQuery q = m_db.exec(u"SELECT name, category, quota, sales, cost_cents FROM products "
                                    "WHERE id = ? AND shop_id = ? AND deleted = 0"_s,
                                    {line.productId, user.shopId});
            if (!q.next())
                return Refusal {404, u"المنتج غير موجود"_s};
            products.insert(line.productId,
                            ProductState {q.value(0).toString(), q.value(1).toString(),
                                          q.value(2).toLongLong(), q.value(3).toLongLong(),
                                          q.value(4).toLongLong()});
        }
        wanted[line.productId] += line.quantity;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const ProductState &p = products[it.key()];
        // Only these two types take goods out of stock. A sale return is held against the units
        // sold instead, and a purchase has no such limit.
        if ((entry.type == u"sale"_s || entry.type == u"inventory_return"_s) && it.value() > p.quota)
            return Refusal {
                409,
                u"الكمية المطلوبة من \"%1\" غير متوفرة في المخزون (المتاح %2)"_s.arg(p.name).arg(p.quota)};
        if (entry.type == u"sale_return"_s && it.value() > p.sales)
            return Refusal {
                409, u"الكمية المرتجعة من \"%1\" أكبر من الكمية المباعة (%2)"_s.arg(p.name).arg(p.sales)};
    }

    // Line values: the sale side sells at the till's price and costs what the catalogue says; the
    // purchase side pays the unit cost that the till holds, and that is also the line's price.
    struct Priced
    {
        LedgerLine line;
        // Cents per unit, by which the line is charged.
        qint64 unit = 0;
        // Cents per unit, from which the profit is worked out.
        qint64 cost = 0;
        qint64 total = 0;
    };
    QList<Priced> priced;
    qint64 sum = 0;
    for (const LedgerLine &line : entry.lines) {
        Priced p {line};
        p.unit = isSaleSide(entry.type) ? line.priceCents : line.costCents;
        p.cost = isSaleSide(entry.type) ? products[line.productId].costCents : line.costCents;
        // Dividing first avoids a product that could overflow. With a cap of 1000 and a quantity
        // of 3, a unit of 333 passes and 334 is refused. The quantity was checked above, so it is
        // not zero here.
        if (p.unit > InputRules::maxCents / line.quantity)
            return Refusal {422, u"قيمة الصنف كبيرة جداً"_s};
        p.total = p.unit * line.quantity;
        sum += p.total;
        if (sum > InputRules::maxCents)
            return Refusal {422, u"إجمالي الفاتورة كبير جداً"_s};
        priced.append(p);
    }
    // The stored price stays the till's figure, so it may differ slightly from the item totals:
    // three lines adding up to 1000 are accepted with a price from 997 to 1003.
    if (till && !entry.opening) {
        // The till rounds its total to two decimals; allow a cent per line for that.
        if (qAbs(sum - entry.priceCents) > qMax<qint64>(1, entry.lines.size()))
            return Refusal {422, u"إجمالي الفاتورة لا يطابق أصناف السلة"_s};
    }
    // Paying less is allowed and leaves a debt for pay() to settle. Expenses are exempt, since a
    // salary with a bonus pays out more than its base price.
    if (entry.type != u"expense"_s && entry.cashCents + entry.bankCents > entry.priceCents)
        return Refusal {422, u"المبلغ المدفوع أكبر من إجمالي الفاتورة"_s};

    // One stamp serves the invoice, its treasury row and the receipt, so the three agree.
    const QString stamp = ShopClock::stamp(now);
    const qint64 seq
        = m_db.scalar(u"UPDATE shops SET tx_seq = tx_seq + 1 WHERE id = ? RETURNING tx_seq"_s, {user.shopId})
              .toLongLong();
    // The typed null variants bind as SQL NULL, so an empty comment, absent more_info or a missing
    // party is stored as NULL and not as an empty text or 0.
    QSqlQuery ins = m_db.exec(
        u"INSERT INTO transactions (shop_id, seq, type, price_cents, cash_cents, bank_cents, comment, "
        u"more_info, "
        "client_id, employee_id, created_by, created_at, opening) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {user.shopId, seq, entry.type, entry.priceCents, entry.cashCents, entry.bankCents,
         entry.comment.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entry.comment),
         entry.moreInfo ? QVariant(*entry.moreInfo) : QVariant(QMetaType(QMetaType::QString)),
         entry.clientId > 0 ? QVariant(entry.clientId) : QVariant(QMetaType(QMetaType::LongLong)),
         entry.employeeId > 0 ? QVariant(entry.employeeId) : QVariant(QMetaType(QMetaType::LongLong)),
         user.id, stamp, entry.opening ? 1 : 0});
    const qint64 txId = ins.lastInsertId().toLongLong();

    // Name and category are copied into the item row, so the invoice keeps them when the product
    // is renamed later.
    for (const Priced &p : priced) {
        const ProductState &state = products[p.line.productId];
        m_db.exec(
            u"INSERT INTO transaction_items (transaction_id, shop_id, product_id, product_name, "
            "product_category, price_cents, cost_cents, quantity, total_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {txId, user.shopId, p.line.productId, state.name, state.category, p.unit, p.cost, p.line.quantity,
             p.total});
        const qint64 q = p.line.quantity;
        // Three units sold at 550 with a cost of 412 give a total of 1650 and a profit of 414.
        const qint64 profit = p.total - p.cost * q;
        if (entry.type == u"sale"_s) {
            m_db.exec(u"UPDATE products SET quota = quota - ?, sales = sales + ?, revenue_cents = "
                      u"revenue_cents + ?, "
                      "profit_cents = profit_cents + ? WHERE id = ?"_s,
                      {q, q, p.total, profit, p.line.productId});
        } else if (entry.type == u"sale_return"_s) {
            m_db.exec(u"UPDATE products SET quota = quota + ?, sales = sales - ?, revenue_cents = "
                      u"revenue_cents - ?, "
                      "profit_cents = profit_cents - ? WHERE id = ?"_s,
                      {q, q, p.total, profit, p.line.productId});
        } else if (entry.type == u"inventory"_s) {
            // A purchase moves the stock alone; the product's cost_cents stays as it was, even if
            // this line paid another price.
            m_db.exec(u"UPDATE products SET quota = quota + ? WHERE id = ?"_s, {q, p.line.productId});
        } else if (entry.type == u"inventory_return"_s) {
            m_db.exec(u"UPDATE products SET quota = quota - ? WHERE id = ?"_s, {q, p.line.productId});
        }
    }

    QString comment
        = u"%1 #%2"_s.arg(entry.type == u"expense"_s ? u"صرف مرتب"_s : typeLabel(entry.type)).arg(seq);
    if (!partyLabel.isEmpty())
        comment += u" - "_s + partyLabel;
    // Only the cash part enters the treasury; the bank part is kept on the transaction row alone.
    addCashMovement(user.shopId, txId, entry.type, direction(entry.type) * entry.cashCents, comment, stamp);
    return LedgerReceipt {txId, seq, stamp};
}

// Adds to what was already paid on the invoice. The debt is read inside the transaction, so two
// payments at once cannot both settle the same remainder.
std::optional<Refusal> Ledger::pay(const AuthUser &user, qint64 transactionId, qint64 cashCents,
                                   qint64 bankCents, const QDateTime &now)
{
    DbTransaction tx(m_db);
    QSqlQuery q = m_db.exec(u"SELECT type, seq, price_cents, cash_cents, bank_cents FROM transactions "
                            "WHERE id = ? AND shop_id = ?"_s,
                            {transactionId, user.shopId});
    if (!q.next())
        return Refusal {404, u"المعاملة غير موجودة"_s};
    const QString type = q.value(0).toString();
    const qint64 seq = q.value(1).toLongLong();
    // A price of 10000 with 4000 in cash and 1000 by bank leaves 5000: paying 5000 closes the
    // invoice and 5001 is refused. An expense paid above its price gives a negative figure and
    // counts as settled.
    const qint64 owed = q.value(2).toLongLong() - q.value(3).toLongLong() - q.value(4).toLongLong();
    const qint64 added = cashCents + bankCents;
    if (owed <= 0)
        return Refusal {409, u"الفاتورة مدفوعة بالكامل"_s};
    if (added <= 0)
        return Refusal {422, u"أدخل مبلغاً للدفع"_s};
    if (added > owed)
        return Refusal {422,
                        u"المبلغ أكبر من المتبقي على الفاتورة (%1)"_s.arg(
                            QString::fromLatin1(JsonWriter::moneyText(owed)))};
    const QString stamp = ShopClock::stamp(now);
    m_db.exec(
        u"UPDATE transactions SET cash_cents = cash_cents + ?, bank_cents = bank_cents + ?, modified_at = ? "
        "WHERE id = ?"_s,
        {cashCents, bankCents, stamp, transactionId});
    // The sign follows the invoice's type, so a payment on a purchase takes cash out. The row has
    // its own stamp, which dates the cash to the payment and not to the invoice.
    addCashMovement(user.shopId, transactionId, type, direction(type) * cashCents,
                    u"دفعة على فاتورة #%1"_s.arg(seq), stamp);
    tx.commit();
    return std::nullopt;
}

// Works in two passes: it gathers the lines and checks each product's net change, and only then
// writes. An entry without lines skips both and just loses its rows.
std::optional<Refusal> Ledger::remove(const AuthUser &user, qint64 transactionId)
{
    DbTransaction tx(m_db);
    const QVariant typeValue = m_db.scalar(u"SELECT type FROM transactions WHERE id = ? AND shop_id = ?"_s,
                                           {transactionId, user.shopId});
    if (!typeValue.isValid())
        return Refusal {404, u"المعاملة غير موجودة"_s};
    const QString type = typeValue.toString();

    // Undo what the lines did to the products, refusing when the stock has moved on since.
    QSqlQuery items = m_db.exec(
        u"SELECT i.product_id, i.quantity, i.total_cents, i.cost_cents, p.quota, p.sales, p.name "
        "FROM transaction_items i JOIN products p ON p.id = i.product_id WHERE i.transaction_id = ?"_s,
        {transactionId});
    struct Undo
    {
        qint64 productId, quantity, total, profit;
    };
    QList<Undo> undo;
    QHash<qint64, qint64> quotaChange;
    QHash<qint64, qint64> salesChange;
    QHash<qint64, std::pair<qint64, qint64>> current;
    QHash<qint64, QString> names;
    while (items.next()) {
        const qint64 pid = items.value(0).toLongLong();
        const qint64 qty = items.value(1).toLongLong();
        const qint64 total = items.value(2).toLongLong();
        // The profit is rebuilt from the cost stored with the line, not from today's catalogue, so
        // it equals the amount that was booked.
        undo.append({pid, qty, total, total - items.value(3).toLongLong() * qty});
        // Repeated lines of a product write the same figures again, while the changes below add
        // up.
        current[pid] = {items.value(4).toLongLong(), items.value(5).toLongLong()};
        names[pid] = items.value(6).toString();
        if (type == u"sale"_s) {
            quotaChange[pid] += qty;
            salesChange[pid] -= qty;
        } else if (type == u"sale_return"_s) {
            quotaChange[pid] -= qty;
            salesChange[pid] += qty;
        } else if (type == u"inventory"_s) {
            quotaChange[pid] -= qty;
        } else if (type == u"inventory_return"_s) {
            quotaChange[pid] += qty;
        }
    }
    // A purchase of 10 with only 3 left in stock would end at -7 and is refused. In the same way,
    // a sale of 5 of which 2 came back leaves 3 sold, too few to take 5 away. A product without an
    // entry in salesChange counts as no change.
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (it.value().first + quotaChange.value(it.key()) < 0)
            return Refusal {
                409, u"لا يمكن حذف الفاتورة: المخزون الحالي من \"%1\" أقل من كميتها"_s.arg(names[it.key()])};
        if (it.value().second + salesChange.value(it.key()) < 0)
            return Refusal {409,
                            u"لا يمكن حذف الفاتورة: تم إرجاع جزء من مبيعات \"%1\""_s.arg(names[it.key()])};
    }
    for (const Undo &u : undo) {
        if (type == u"sale"_s)
            m_db.exec(u"UPDATE products SET quota = quota + ?, sales = sales - ?, revenue_cents = "
                      u"revenue_cents - ?, "
                      "profit_cents = profit_cents - ? WHERE id = ?"_s,
                      {u.quantity, u.quantity, u.total, u.profit, u.productId});
        else if (type == u"sale_return"_s)
            m_db.exec(u"UPDATE products SET quota = quota - ?, sales = sales + ?, revenue_cents = "
                      u"revenue_cents + ?, "
                      "profit_cents = profit_cents + ? WHERE id = ?"_s,
                      {u.quantity, u.quantity, u.total, u.profit, u.productId});
        else if (type == u"inventory"_s)
            m_db.exec(u"UPDATE products SET quota = quota - ? WHERE id = ?"_s, {u.quantity, u.productId});
        else if (type == u"inventory_return"_s)
            m_db.exec(u"UPDATE products SET quota = quota + ? WHERE id = ?"_s, {u.quantity, u.productId});
    }
    // This takes the rows of later payments as well, since they carry the same transaction id.
    // Rows that refer to the transaction go before it, the order a foreign key would require. The
    // shop's counters are not wound back, so the removed numbers are not given out again.
    m_db.exec(u"DELETE FROM treasury WHERE transaction_id = ?"_s, {transactionId});
    m_db.exec(u"DELETE FROM transaction_items WHERE transaction_id = ?"_s, {transactionId});
    m_db.exec(u"DELETE FROM transactions WHERE id = ?"_s, {transactionId});
    tx.commit();
    return std::nullopt;
}

} // namespace backend
