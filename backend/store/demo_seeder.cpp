/*
 * Builds one demo shop in the store: the shop, its two accounts, the catalogue and the parties go
 * in by plain SQL, then four weeks of business pass through the ledger, so stock, sales counters
 * and treasury move by the ledger's own rules. Random choices come from one engine with a fixed
 * seed. A single transaction covers all the writes, so a failed statement leaves no half-filled
 * shop, and the owner's row doubles as the mark that seeding is done. The day loop reads stock
 * back from the database, because earlier entries have already changed it.
 */
#include "backend/store/demo_seeder.h"

#include "backend/backend_server.h"
#include "backend/shop_clock.h"
#include "backend/store/secrets.h"

#include <QSqlQuery>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// One catalogue group. Each item is combined with each variant, so 5 items and 5 variants give 25
// products.
struct Category
{
    QString title;
    QStringList items;
    QStringList variants;
    // Whole currency units, both ends included; seed() turns them into cents.
    int minPrice;
    int maxPrice;
};

// Built on the first call and kept until the program ends, so the returned reference and
// references to its elements stay valid.
const QList<Category> &catalogue()
{
    static const QList<Category> list = {
        {u"مشروبات"_s,
         {u"مياه معدنية"_s, u"عصير برتقال"_s, u"عصير مانجو"_s, u"مشروب غازي"_s, u"شاي مثلج"_s},
         {u"صغير"_s, u"وسط"_s, u"كبير"_s, u"عبوة عائلية"_s, u"كرتونة 6 عبوات"_s},
         5,
         120},
        {u"ألبان"_s,
         {u"لبن كامل الدسم"_s, u"زبادي"_s, u"جبنة بيضاء"_s, u"جبنة رومي"_s, u"زبدة"_s},
         {u"ربع كيلو"_s, u"نصف كيلو"_s, u"كيلو"_s, u"عبوة اقتصادية"_s, u"خفيف"_s},
         10,
         260},
        {u"مخبوزات"_s,
         {u"عيش فينو"_s, u"كرواسون"_s, u"بسكويت"_s, u"توست أبيض"_s, u"كعك"_s},
         {u"سادة"_s, u"بالسمسم"_s, u"بالشوكولاتة"_s, u"بالجبنة"_s, u"عائلي"_s},
         5,
         90},
        {u"معلبات"_s,
         {u"تونة"_s, u"فول مدمس"_s, u"صلصة طماطم"_s, u"ذرة حلوة"_s, u"بازلاء"_s},
         {u"علبة صغيرة"_s, u"علبة كبيرة"_s, u"عرض 3 علب"_s, u"حار"_s, u"بالزيت"_s},
         12,
         150},
        {u"منظفات"_s,
         {u"مسحوق غسيل"_s, u"سائل أطباق"_s, u"منظف أرضيات"_s, u"معطر جو"_s, u"مبيض"_s},
         {u"نصف لتر"_s, u"لتر"_s, u"3 لتر"_s, u"برائحة الليمون"_s, u"برائحة اللافندر"_s},
         20,
         320},
        {u"حلويات"_s,
         {u"شوكولاتة بالبندق"_s, u"حلاوة طحينية"_s, u"ملبن"_s, u"جيلي"_s, u"مصاصات"_s},
         {u"قطعة"_s, u"علبة"_s, u"كيس"_s, u"هدية"_s, u"حجم عائلي"_s},
         3,
         180},
        {u"بقالة"_s,
         {u"أرز مصري"_s, u"سكر"_s, u"مكرونة"_s, u"عدس أصفر"_s, u"زيت عباد الشمس"_s},
         {u"نصف كيلو"_s, u"كيلو"_s, u"2 كيلو"_s, u"5 كيلو"_s, u"عبوة توفير"_s},
         15,
         400},
        {u"أدوات مكتبية"_s,
         {u"قلم جاف"_s, u"كراسة"_s, u"ممحاة"_s, u"مسطرة"_s, u"ألوان خشب"_s},
         {u"أزرق"_s, u"أحمر"_s, u"علبة 12"_s, u"مدرسي"_s, u"ممتاز"_s},
         3,
         110},
    };
    return list;
}

} // namespace

// Only SqlFailure is caught here, and error must then point to a string. A refusal from the ledger
// comes back as a value and does not stop the run; the ledger gives it before its first write, so
// a refused entry leaves no partial rows in the surrounding transaction.
bool DemoSeeder::seed(QString *error)
{
    Database &db = m_server.database();
    Ledger &ledger = m_server.ledger();
    try {
        // The owner is inserted in the same transaction as everything else, so a row left by this
        // function means that the earlier run was committed in full.
        if (db.scalar(u"SELECT 1 FROM users WHERE email = ?"_s, {QString::fromUtf16(ownerEmail)}).isValid())
            return true;

        // The engine gives the same sequence on each run, while the dates still follow the shop
        // clock.
        std::mt19937 rng(20250101u);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        const QDateTime now = m_server.clock().now();
        // Days 0 to 27 then run from four weeks ago to yesterday, so each weekday comes exactly
        // four times.
        const QDate firstDay = now.date().addDays(-28);
        // The day before trading starts, so accounts and products are older than the ledger
        // entries that use them.
        const QString setupStamp = ShopClock::stamp(QDateTime(firstDay.addDays(-1), QTime(9, 0)));
        // Hashed once for both accounts, and before the transaction below takes the write lock.
        const QString hash = Secrets::hashPassword(QString::fromUtf16(demoPassword));

        // Holds the store's write lock until the commit. That is why entries go through
        // recordWithin(): record() would open a second transaction on this thread and ask for a
        // lock that is already held. An exception leaves the block without a commit, and the
        // destructor rolls everything back.
        DbTransaction tx(db);
        const qint64 shopId
            = db.exec(u"INSERT INTO shops (name, email, phone, address, country, currency, created_at, "
                      "modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                      {u"سوبر ماركت الندى"_s, QString::fromUtf16(ownerEmail), u"01001234567"_s,
                       u"12 شارع التحرير، الدقي، الجيزة"_s, u"egypt"_s, u"ج.م"_s, setupStamp, setupStamp})
                  .lastInsertId()
                  .toLongLong();
        // Users and clients draw their ids from this one table, so an id names one party across
        // both. The caller must insert the user or client row with the id it gets.
        auto newParty = [&db](const char *kind) {
            return db.exec(u"INSERT INTO party_ids (kind) VALUES (?)"_s, {QString::fromLatin1(kind)})
                .lastInsertId()
                .toLongLong();
        };
        const qint64 ownerId = newParty("user");
        db.exec(u"INSERT INTO users (id, shop_id, name, type, email, password_hash, phone, salary_cents, "
                u"country, address, "
                "dob, shift, permissions, created_at) VALUES (?, ?, ?, 'owner', ?, ?, ?, 0, 'egypt', ?, "
                "'1985-04-12', "
                "'08:00-22:00', '', ?)"_s,
                {ownerId, shopId, u"أحمد سالم"_s, QString::fromUtf16(ownerEmail), hash, u"01001234567"_s,
                 u"الدقي، الجيزة"_s, setupStamp});
        const qint64 employeeId = newParty("user");
        db.exec(
            u"INSERT INTO users (id, shop_id, name, type, email, password_hash, phone, salary_cents, "
            u"country, address, "
            "dob, shift, permissions, created_at) VALUES (?, ?, ?, 'employee', ?, ?, ?, 450000, 'egypt', ?, "
            "'1996-09-03', '09:00-17:00', 'cashier,clients,clients_add,products,transactions', ?)"_s,
            {employeeId, shopId, u"منى حسن"_s, QString::fromUtf16(employeeEmail), hash, u"01112223344"_s,
             u"المهندسين، الجيزة"_s, setupStamp});

        // recordWithin() takes only the id and the shop from these, for created_by and its shop
        // checks, so the permission list has no effect on seeded entries.
        const AuthUser owner {ownerId, shopId, u"owner"_s, u"أحمد سالم"_s, {}};
        const AuthUser cashier {
            employeeId,
            shopId,
            u"employee"_s,
            u"منى حسن"_s,
            {u"cashier"_s, u"clients"_s, u"clients_add"_s, u"products"_s, u"transactions"_s}};

        // Catalogue: 8 categories of 25 products.
        struct Item
        {
            qint64 id;
            // Price and cost in cents as inserted, kept so that the day loop can build its lines
            // without another query.
            qint64 price;
            qint64 cost;
        };
        QList<Item> items;
        int code = 1;
        for (const Category &c : catalogue()) {
            db.exec(
                u"INSERT INTO categories (shop_id, title, type, created_at) VALUES (?, ?, 'products', ?)"_s,
                {shopId, c.title, setupStamp});
            for (const QString &base : c.items) {
                for (const QString &variant : c.variants) {
                    // Whole units plus an optional half: a draw of 5 with the half added gives 550
                    // cents.
                    const qint64 price = qint64(pick(c.minPrice, c.maxPrice)) * 100 + (pick(0, 1) ? 50 : 0);
                    // 60 to 80 percent of the price, rounded down to a cent: 550 at 75 percent
                    // gives 412.
                    const qint64 cost = price * pick(60, 80) / 100;
                    // Codes run on across categories, padded to four digits, from P0001 to P0200.
                    // The product holds its category by title, not by id.
                    const qint64 id
                        = db.exec(
                                u"INSERT INTO products (shop_id, name, code, category, price_cents, "
                                "cost_cents, quota, created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                {shopId, base + u' ' + variant, u"P%1"_s.arg(code++, 4, 10, QLatin1Char('0')),
                                 c.title, price, cost, pick(15, 60), setupStamp, setupStamp})
                              .lastInsertId()
                              .toLongLong();
                    items.append({id, price, cost});
                }
            }
        }

        const QStringList clientNames
            = {u"محمد عبد الله"_s, u"سارة إبراهيم"_s, u"خالد منصور"_s, u"نورا عادل"_s,
               u"يوسف كمال"_s,     u"هبة مصطفى"_s,    u"عمر فاروق"_s,  u"ريم السيد"_s,
               u"طارق جمال"_s,     u"دينا شريف"_s,    u"مصطفى رزق"_s,  u"ليلى حسين"_s};
        const QStringList supplierNames = {u"شركة النيل للتوريدات"_s, u"مؤسسة الأمل التجارية"_s,
                                           u"الشركة المصرية للأغذية"_s, u"مخازن الصفا"_s};
        QList<qint64> clients;
        QList<qint64> suppliers;
        // The index spreads the phone numbers: 0 gives 01005550000 and 1 gives 01005550137.
        // Suppliers start at 100, which keeps their numbers apart from those of the clients.
        auto addParty = [&](const QString &name, const QString &type, int index) {
            const qint64 id = newParty("client");
            db.exec(
                u"INSERT INTO clients (id, shop_id, name, phone, phone2, email, address, gender, type, "
                u"created_at) "
                "VALUES (?, ?, ?, ?, '', '', ?, 'male', ?, ?)"_s,
                {id, shopId, name, u"0100%1"_s.arg(5550000 + index * 137), u"الجيزة"_s, type, setupStamp});
            return id;
        };
        for (int i = 0; i < clientNames.size(); ++i)
            clients.append(addParty(clientNames.at(i), u"client"_s, i));
        for (int i = 0; i < supplierNames.size(); ++i)
            suppliers.append(addParty(supplierNames.at(i), u"supplier"_s, 100 + i));
        const QDateTime setupMoment(firstDay.addDays(-1), QTime(10, 0));
        // The first three clients start with a debt of 200 to 1500 units. An opening sale may come
        // without lines, and with no payment its whole price stays owed, while stock and treasury
        // do not move.
        for (int i = 0; i < 3; ++i) {
            LedgerEntry opening;
            opening.type = u"sale"_s;
            opening.opening = true;
            opening.clientId = clients.at(i);
            opening.priceCents = qint64(pick(2, 15)) * 10000;
            opening.comment = u"رصيد افتتاحي"_s;
            ledger.recordWithin(owner, opening, setupMoment);
        }

        // Asks the database each time; entries recorded earlier in this transaction are already
        // visible on the same connection.
        auto quota = [&db](qint64 id) {
            return db.scalar(u"SELECT quota FROM products WHERE id = ?"_s, {id}).toLongLong();
        };
        auto sales = [&db](qint64 id) {
            return db.scalar(u"SELECT sales FROM products WHERE id = ?"_s, {id}).toLongLong();
        };

        // The order within a day matters: the delivery comes before the sales, which can then draw
        // on the new stock, and the customer return comes after them, when there is more to bring
        // back.
        for (int day = 0; day < 28; ++day) {
            const QDate date = firstDay.addDays(day);
            if (date > now.date())
                break;
            // Attendance of the employee, Fridays off.
            if (date.dayOfWeek() != 5) {
                // Arrival falls between 8:45 and 9:14. The whole minute of 9:00 still counts as on
                // time, so an offset of 15 is punctual and 16 is late.
                const QTime in = QTime(8, 45).addSecs(60 * pick(0, 29));
                const QTime out(17, pick(0, 30));
                db.exec(
                    u"INSERT INTO attendance (shop_id, user_id, started_at, ended_at, is_late) VALUES (?, ?, ?, ?, ?)"_s,
                    {shopId, employeeId, ShopClock::stamp(QDateTime(date, in)),
                     ShopClock::stamp(QDateTime(date, out)), in > QTime(9, 0, 59) ? 1 : 0});
            }
            // A weekly delivery from a supplier, partly paid.
            if (day % 7 == 0) {
                LedgerEntry buy;
                buy.type = u"inventory"_s;
                buy.clientId = suppliers.at(pick(0, int(suppliers.size()) - 1));
                // Twelve draws, not twelve lines: a product that is already on the order is
                // skipped.
                for (int n = 0; n < 12; ++n) {
                    const Item &it = items.at(pick(0, int(items.size()) - 1));
                    bool dup = false;
                    for (const LedgerLine &l : buy.lines)
                        dup = dup || l.productId == it.id;
                    if (dup)
                        continue;
                    const qint64 q = pick(10, 40);
                    // The ledger prices a purchase line by its cost, so the cost fills both places
                    // and priceCents adds up to the sum the ledger will compute.
                    buy.lines.append({it.id, q, it.cost, it.cost});
                    buy.priceCents += it.cost * q;
                }
                // Rounded down, so the payment cannot exceed the price, which the ledger would
                // refuse. The rest stays owed to the supplier.
                buy.cashCents = buy.priceCents * pick(50, 100) / 100;
                ledger.recordWithin(owner, buy, QDateTime(date, QTime(8, 30)));
            }
            const int count = pick(6, 14);
            for (int s = 0; s < count; ++s) {
                LedgerEntry sale;
                sale.type = u"sale"_s;
                const int lines = pick(1, 4);
                for (int n = 0; n < lines; ++n) {
                    const Item &it = items.at(pick(0, int(items.size()) - 1));
                    // Capped by the stock, so a sold-out product gives 0 and is dropped below. The
                    // stock does not yet reflect this sale's own lines; two lines of one product
                    // could together ask for too much, hence the check for repeats.
                    const qint64 q = qMin<qint64>(pick(1, 3), quota(it.id));
                    bool dup = false;
                    for (const LedgerLine &l : sale.lines)
                        dup = dup || l.productId == it.id;
                    if (q <= 0 || dup)
                        continue;
                    sale.lines.append({it.id, q, it.price, it.cost});
                    sale.priceCents += it.price * q;
                }
                if (sale.lines.isEmpty())
                    continue;
                // About a fifth of the sales go to a named client and may be part paid, a fifth
                // are paid by bank and the remaining three fifths in cash. Only a sale with a
                // client can leave a debt.
                if (pick(1, 5) == 1) {
                    sale.clientId = clients.at(pick(0, int(clients.size()) - 1));
                    sale.cashCents = sale.priceCents * pick(0, 100) / 100;
                } else if (pick(1, 4) == 1) {
                    sale.bankCents = sale.priceCents;
                } else {
                    sale.cashCents = sale.priceCents;
                }
                const QDateTime at(date, QTime(9 + pick(0, 11), pick(0, 59), pick(0, 59)));
                if (at <= now)
                    ledger.recordWithin(s % 3 == 0 ? owner : cashier, sale, at);
            }
            // Now and then a customer brings something back.
            if (day % 3 == 2) {
                // The ledger refuses a return of more than was sold, so unsold products are passed
                // over. The limit on tries ends the search when few products have sold.
                for (int tries = 0; tries < 20; ++tries) {
                    const Item &it = items.at(pick(0, int(items.size()) - 1));
                    if (sales(it.id) <= 0)
                        continue;
                    LedgerEntry back;
                    back.type = u"sale_return"_s;
                    back.lines.append({it.id, 1, it.price, it.cost});
                    back.priceCents = it.price;
                    back.cashCents = it.price;
                    back.comment = u"المنتج غير مطابق"_s;
                    ledger.recordWithin(cashier, back, QDateTime(date, QTime(20, 15)));
                    break;
                }
            }
            if (day == 12) {
                const Item &it = items.at(pick(0, int(items.size()) - 1));
                // The ledger lets goods go back to a supplier only out of present stock, so this
                // asks for the two units first.
                if (quota(it.id) >= 2) {
                    LedgerEntry back;
                    back.type = u"inventory_return"_s;
                    back.clientId = suppliers.at(0);
                    back.lines.append({it.id, 2, it.cost, it.cost});
                    back.priceCents = it.cost * 2;
                    back.cashCents = back.priceCents;
                    back.comment = u"عبوات تالفة"_s;
                    ledger.recordWithin(owner, back, QDateTime(date, QTime(11, 0)));
                }
            }
            // Salaries at the start of the period and two weeks later.
            if (day == 0 || day == 14) {
                // The amount paid follows the text in moreInfo: 450000 plus a gift of 200.0 is
                // paid as 450000 in cash and 20000 by bank, and 450000 less a cut of 500.0 leaves
                // 400000.
                LedgerEntry salary;
                salary.type = u"expense"_s;
                salary.employeeId = employeeId;
                salary.priceCents = 450000;
                salary.cashCents = day == 0 ? 450000 : 400000;
                salary.bankCents = day == 0 ? 20000 : 0;
                salary.moreInfo = day == 0 ? u"comment:مرتب الشهر||gift:200.0||cut:0.0||exchange:0.0"_s
                                           : u"comment:||gift:0.0||cut:500.0||exchange:0.0"_s;
                ledger.recordWithin(owner, salary, QDateTime(date, QTime(16, 0)));
            }
        }
        // Other connections see none of the demo data before this point.
        tx.commit();
        return true;
    } catch (const SqlFailure &f) {
        *error = QString::fromUtf8(f.what());
        return false;
    }
}

} // namespace backend
