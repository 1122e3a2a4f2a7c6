/*
 * Manages a shop's employees: listing them with attendance and transactions, adding and changing
 * accounts, paying salaries and clocking in and out. Adding and changing share one field check and
 * one rule on permissions, by which a user other than the owner can pass on or withdraw just the
 * keys he holds. Salaries go through the ledger as expenses, while accounts and attendance are
 * written straight to the database inside a transaction. Rows are looked up with the shop of the
 * call's user, so an id from another shop is answered as not found.
 */
#include "backend/endpoints/employees_endpoints.h"

#include "backend/endpoints/account_json.h"
#include "backend/endpoints/input_rules.h"
#include "backend/shop_clock.h"
#include "backend/store/transaction_feed.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// A "gift:" or "cut:" of the payslip note (read without regard to case, as the payslip reads it)
// whose amount carries a minus sign.
bool negativeBonusOrDeduction(const QString &note)
{
    for (const QString &key : {u"gift:"_s, u"cut:"_s}) {
        // Every occurrence is examined, since a note may hold several: after a hit the search goes
        // on one character further. In "gift: 50 cut: -20" the gift passes and the cut is caught.
        for (qsizetype at = note.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
             at = note.indexOf(key, at + 1, Qt::CaseInsensitive)) {
            const QString amount = note.mid(at + key.size()).trimmed();
            // The minus may be the ASCII hyphen or U+2212, the typographic minus sign. Spaces
            // between the colon and the sign are trimmed away first, so "Gift:  -5" is caught as
            // well.
            if (amount.startsWith(u'-') || amount.startsWith(QChar(0x2212)))
                return true;
        }
    }
    return false;
}

} // namespace

// Checks the fields that adding and changing have in common and returns the first refusal. The
// type is copied but not judged here, because the two callers have different rules for it, the
// owner's record above all.
std::optional<Refusal> EmployeesEndpoints::readInput(const Call &call, EmployeeInput &out)
{
    out.name = call.field(u"user_name"_s);
    // Addresses are kept in lower case, so the plain equality in the callers' duplicate check also
    // finds one typed with other capitals.
    out.email = call.field(u"user_email"_s).toLower();
    out.phone = call.field(u"user_phone"_s);
    out.address = call.field(u"user_address"_s);
    out.country = call.field(u"user_country"_s);
    out.dob = call.field(u"user_dob"_s);
    out.shift = call.field(u"user_shift"_s);
    out.type = call.field(u"user_type"_s);
    if (out.name.isEmpty())
        return Refusal {422, u"اسم الموظف مطلوب"_s};
    if (!InputRules::fits(out.name, InputRules::shortText))
        return Refusal {422, InputRules::tooLong(u"اسم الموظف"_s, InputRules::shortText)};
    if (!InputRules::looksLikeEmail(out.email))
        return Refusal {422, u"البريد الإلكتروني غير صالح"_s};
    if (!InputRules::fits(out.phone, 50))
        return Refusal {422, InputRules::tooLong(u"رقم الهاتف"_s, 50)};
    if (!InputRules::fits(out.address, InputRules::shortText))
        return Refusal {422, InputRules::tooLong(u"العنوان"_s, InputRules::shortText)};
    if (!InputRules::fits(out.country, 100))
        return Refusal {422, InputRules::tooLong(u"الدولة"_s, 100)};
    const QString salary = call.field(u"user_salary"_s);
    // The salary may be left empty; salaryCents then keeps the value it had in the caller's
    // EmployeeInput.
    if (!salary.isEmpty()) {
        const auto v = InputRules::amountFromText(salary);
        if (!v)
            return Refusal {422, u"المرتب يجب أن يكون رقماً غير سالب"_s};
        out.salaryCents = *v;
    }
    if (!out.dob.isEmpty() && !InputRules::isDate(out.dob))
        return Refusal {422, u"تاريخ الميلاد غير صالح"_s};
    // A lone dash is what a start and an end leave when both are empty, so it counts as no shift.
    if (out.shift == u"-"_s)
        out.shift.clear();
    if (!out.shift.isEmpty()) {
        const QStringList ends = out.shift.split(u'-');
        // Exactly two times are needed: 09:00-17:00 splits into two parts, while 09:00-12:00-17:00
        // gives three and is refused. Each end is checked by itself and their order is not, so a
        // shift may run past midnight.
        if (ends.size() != 2 || !InputRules::minutesOfDay(ends.at(0))
            || !InputRules::minutesOfDay(ends.at(1)))
            return Refusal {422, u"مواعيد الدوام غير صالحة"_s};
    }
    // The text "null" stands for no permissions; taken as it is, it would be read as a key and
    // refused as unknown.
    out.permissions = AuthUser::splitKeys(call.fields.value(u"user_permissions"_s) == u"null"_s
                                              ? QString()
                                              : call.fields.value(u"user_permissions"_s));
    for (const QString &key : out.permissions)
        if (!AuthUser::allKeys().contains(key))
            return Refusal {422, u"صلاحية غير معروفة: %1"_s.arg(key.left(40))};
    return std::nullopt;
}

// Compares the keys before and after a change and looks just at the differences. If the granting
// user holds only A, then going from A,B to B is allowed, since A is his to withdraw and B is
// unchanged, but going from A,B to A,B,C is refused because of C.
std::optional<Refusal> EmployeesEndpoints::checkGrant(const AuthUser &by, const QStringList &before,
                                                      const QStringList &after)
{
    if (by.isOwner())
        return std::nullopt;
    // Nobody but the owner hands out, or takes away, a key he does not hold himself.
    for (const QString &k : after)
        if (!before.contains(k) && !by.permissions.contains(k))
            return Refusal {403, u"لا يمكنك منح صلاحية لا تملكها"_s};
    for (const QString &k : before)
        if (!after.contains(k) && !by.permissions.contains(k))
            return Refusal {403, u"لا يمكنك سحب صلاحية لا تملكها"_s};
    return std::nullopt;
}

// Loads transactions and attendance once for the whole shop and groups them by user in memory, so
// the loop over the employees needs no further queries.
Reply EmployeesEndpoints::show(Call &call)
{
    const qint64 shop = call.user.shopId;
    const QList<FeedTransaction> transactions = TransactionFeed::load(m_ctx.db, shop);
    // The lists hold pointers into transactions, which must stay unchanged and alive until the
    // last employee is written.
    QHash<qint64, QList<const FeedTransaction *>> byUser;
    for (const FeedTransaction &t : transactions) {
        byUser[t.createdBy].append(&t);
        // A transaction is listed under its creator and also under the employee it concerns. When
        // they are the same person the second entry is left out, or it would show twice.
        if (t.employeeId > 0 && t.employeeId != t.createdBy)
            byUser[t.employeeId].append(&t);
    }
    struct Log
    {
        qint64 id;
        QString started;
        QVariant ended;
        bool late;
    };
    QHash<qint64, QList<Log>> logs;
    // The newest log comes first, and appending keeps that order within each user's list.
    QSqlQuery a = m_ctx.db.exec(u"SELECT user_id, id, started_at, ended_at, is_late FROM attendance "
                                "WHERE shop_id = ? ORDER BY started_at DESC, id DESC"_s,
                                {shop});
    while (a.next())
        logs[a.value(0).toLongLong()].append(
            Log {a.value(1).toLongLong(), a.value(2).toString(), a.value(3), a.value(4).toBool()});

    // The comparison in ORDER BY gives 1 for the owner and 0 for the others, so descending order
    // puts the owner at the top. The columns must come from userColumns(), because userId() and
    // writeUserKeys() read the row by that layout.
    QSqlQuery q
        = m_ctx.db.exec(u"SELECT "_s + AccountJson::userColumns()
                            + u" FROM users u WHERE u.shop_id = ? ORDER BY (u.type = 'owner') DESC, u.id"_s,
                        {shop});
    JsonWriter w = Reply::envelope(true, u"تم تحميل الموظفين"_s);
    w.key("employees").beginArray();
    while (q.next()) {
        const qint64 id = AccountJson::userId(q);
        w.beginObject();
        AccountJson::writeUserKeys(w, q);
        w.key("attendance").beginArray();
        for (const Log &l : logs.value(id)) {
            w.beginObject();
            w.key("log_id").integer(l.id);
            w.key("log_dateStarted").text(l.started);
            w.key("log_dateEnded");
            // A null end means that the employee has clocked in but not out, and it is passed on
            // as JSON null instead of an empty text.
            l.ended.isNull() ? w.null() : w.text(l.ended.toString());
            w.key("log_training").null();
            w.key("is_late").boolean(l.late);
            w.endObject();
        }
        w.endArray();
        w.key("transactions");
        TransactionFeed::writeArray(w, byUser.value(id));
        w.endObject();
    }
    w.endArray();
    return Reply::fromEnvelope(w);
}

Reply EmployeesEndpoints::create(Call &call)
{
    EmployeeInput e;
    if (auto refusal = readInput(call, e))
        return Reply::refusal(*refusal);
    if (e.type == u"owner"_s)
        return Reply::refusal(403, u"لا يمكن إنشاء حساب مالك"_s);
    if (e.type != u"employee"_s && e.type != u"admin"_s)
        return Reply::refusal(422, u"الدور الوظيفي غير معروف"_s);
    // A new account starts with no keys, hence the empty list: every key asked for counts as newly
    // granted, and a user other than the owner must hold them all.
    if (auto refusal = checkGrant(call.user, {}, e.permissions))
        return Reply::refusal(*refusal);

    const QString stamp = ShopClock::stamp(call.now);
    DbTransaction tx(m_ctx.db);
    // The search has no shop filter, so an address can belong to one account across all shops. It
    // runs inside the transaction that also does the insert.
    if (m_ctx.db.scalar(u"SELECT 1 FROM users WHERE email = ?"_s, {e.email}).isValid())
        return Reply::refusal(409, u"البريد الإلكتروني مستخدم بالفعل"_s);
    // No password is sent with a new employee: the account can sign in once a password is set.
    const qint64 id
        = m_ctx.db.exec(u"INSERT INTO party_ids (kind) VALUES ('user')"_s).lastInsertId().toLongLong();
    m_ctx.db.exec(
        u"INSERT INTO users (id, shop_id, name, type, email, phone, salary_cents, country, address, dob, "
        "shift, permissions, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {id, call.user.shopId, e.name, e.type, e.email, e.phone, e.salaryCents, e.country, e.address, e.dob,
         e.shift, e.permissions.join(u','), stamp});
    tx.commit();
    return Reply::ok(u"تم إضافة الموظف بنجاح"_s);
}

// The stored type and keys decide which rules apply, so they are read first, inside the
// transaction that also writes the change. The owner's record may be changed by the owner alone;
// any other record goes through the checks on self-promotion, on the other's keys and on the keys
// that change.
Reply EmployeesEndpoints::update(Call &call)
{
    const auto id = InputRules::idFromText(call.field(u"user_id"_s));
    if (!id)
        return Reply::refusal(404, u"الموظف غير موجود"_s);
    EmployeeInput e;
    if (auto refusal = readInput(call, e))
        return Reply::refusal(*refusal);

    DbTransaction tx(m_ctx.db);
    QSqlQuery current = m_ctx.db.exec(u"SELECT type, permissions FROM users WHERE id = ? AND shop_id = ?"_s,
                                      {*id, call.user.shopId});
    if (!current.next())
        return Reply::refusal(404, u"الموظف غير موجود"_s);
    const QString currentType = current.value(0).toString();
    const QStringList currentKeys = AuthUser::splitKeys(current.value(1).toString());
    // This is refused even when the owner edits his own record. For him any other type will do, as
    // it is replaced just below.
    if (e.type == u"owner"_s)
        return Reply::refusal(403, u"لا يمكن إرسال الدور مالك"_s);
    if (currentType == u"owner"_s) {
        if (call.user.id != *id)
            return Reply::refusal(403, u"لا يمكن تعديل بيانات المالك إلا بواسطته"_s);
        // The owner stays the owner; his keys play no part.
        e.type = u"owner"_s;
        // The stored keys are put back because the UPDATE writes the permissions column in every
        // case; otherwise the form's keys would overwrite them.
        e.permissions = currentKeys;
    } else {
        if (e.type != u"employee"_s && e.type != u"admin"_s)
            return Reply::refusal(422, u"الدور الوظيفي غير معروف"_s);
        // Holding every key of his own record, a user could otherwise raise his own rights.
        if (call.user.id == *id
            && (e.type != currentType
                || QSet<QString>(e.permissions.begin(), e.permissions.end())
                    != QSet<QString>(currentKeys.begin(), currentKeys.end())))
            return Reply::refusal(403, u"لا يمكنك تغيير دورك الوظيفي أو صلاحياتك بنفسك"_s);
        // Only a user who holds every key of the other may change his record (his sign-in e-mail
        // included, which with a password reset would open an account with more rights).
        if (!call.user.isOwner())
            for (const QString &k : currentKeys)
                if (!call.user.permissions.contains(k))
                    return Reply::refusal(403, u"لا يمكنك تعديل بيانات موظف لديه صلاحيات لا تملكها"_s);
        // Past the loop above, a user other than the owner holds all the current keys, so what
        // this can still refuse is a new key that he lacks.
        if (auto refusal = checkGrant(call.user, currentKeys, e.permissions))
            return Reply::refusal(*refusal);
    }
    // The record's own id is left out, or saving without changing the address would count as a
    // duplicate.
    if (m_ctx.db.scalar(u"SELECT 1 FROM users WHERE email = ? AND id <> ?"_s, {e.email, *id}).isValid())
        return Reply::refusal(409, u"البريد الإلكتروني مستخدم بالفعل"_s);
    m_ctx.db.exec(
        u"UPDATE users SET name = ?, type = ?, email = ?, phone = ?, salary_cents = ?, country = ?, "
        "address = ?, dob = ?, shift = ?, permissions = ? WHERE id = ? AND shop_id = ?"_s,
        {e.name, e.type, e.email, e.phone, e.salaryCents, e.country, e.address, e.dob, e.shift,
         e.permissions.join(u','), *id, call.user.shopId});
    tx.commit();
    return Reply::ok(u"تم تعديل بيانات الموظف بنجاح"_s);
}

// The field transaction_clientId carries the employee's id here. It goes into entry.employeeId,
// and clientId is left alone.
Reply EmployeesEndpoints::pay(Call &call)
{
    const auto employee = InputRules::idFromText(call.field(u"transaction_clientId"_s));
    if (!employee)
        return Reply::refusal(404, u"الموظف غير موجود"_s);
    const auto price = InputRules::amountFromText(call.field(u"transaction_price"_s));
    const auto cash = InputRules::amountFromText(call.field(u"transaction_cashAmount"_s));
    const auto bank = InputRules::amountFromText(call.field(u"transaction_bankAmount"_s));
    if (!price || !cash || !bank)
        return Reply::refusal(422, u"المبالغ يجب أن تكون أرقاماً غير سالبة"_s);
    // One amount above zero is enough. A price with no cash and no bank passes, and so does a
    // payment with a price of 0.
    if (*price == 0 && *cash == 0 && *bank == 0)
        return Reply::refusal(422, u"أدخل مبلغ الصرف"_s);
    const QString note = call.fields.value(u"transaction_moreInfo"_s);
    if (!InputRules::fits(note, InputRules::longText))
        return Reply::refusal(422, InputRules::tooLong(u"الملاحظة"_s, InputRules::longText));
    // Checked before the ledger is called, because the note is stored as text in moreInfo and its
    // amounts are not read anywhere else in this method.
    if (negativeBonusOrDeduction(note))
        return Reply::refusal(422, u"المكافأة والخصم لا يكونان بالسالب"_s);

    // A salary is an expense of the shop, owed to the employee; bonuses can make the paid amount
    // larger than the base salary that is its price.
    LedgerEntry entry;
    entry.type = u"expense"_s;
    entry.priceCents = *price;
    entry.cashCents = *cash;
    entry.bankCents = *bank;
    entry.moreInfo = note;
    entry.employeeId = *employee;
    const auto result = m_ctx.ledger.record(call.user, entry, call.now);
    if (const auto *refusal = std::get_if<Refusal>(&result))
        return Reply::refusal(*refusal);
    return Reply::ok(u"تم صرف المرتب بنجاح"_s);
}

// One request serves for both arrival and departure, and the day's log decides which it is. With
// no log today it records an arrival, with an open one it sets the end, and with a closed one it
// answers 409, so an employee gets one arrival and one departure per day.
Reply EmployeesEndpoints::attend(Call &call)
{
    const auto id = InputRules::idFromText(call.field(u"user_id"_s));
    if (!id)
        return Reply::refusal(404, u"الموظف غير موجود"_s);
    DbTransaction tx(m_ctx.db);
    QSqlQuery user = m_ctx.db.exec(u"SELECT shift, name FROM users WHERE id = ? AND shop_id = ?"_s,
                                   {*id, call.user.shopId});
    if (!user.next())
        return Reply::refusal(404, u"الموظف غير موجود"_s);
    const QString shift = user.value(0).toString();
    const QString name = user.value(1).toString();
    const QString today = call.now.date().toString(u"yyyy-MM-dd"_s);
    const QString stamp = ShopClock::stamp(call.now);

    // The first ten characters of started_at are compared with today's date, so the stamp written
    // on arrival has to begin with yyyy-MM-dd. The user has already been tied to this shop, so
    // user_id is enough here.
    QSqlQuery log = m_ctx.db.exec(u"SELECT id, ended_at FROM attendance WHERE user_id = ? AND "
                                  "substr(started_at, 1, 10) = ? ORDER BY id DESC LIMIT 1"_s,
                                  {*id, today});
    if (log.next()) {
        if (!log.value(1).isNull())
            return Reply::refusal(409, u"تم تسجيل حضور وانصراف %1 اليوم بالفعل"_s.arg(name));
        m_ctx.db.exec(u"UPDATE attendance SET ended_at = ? WHERE id = ?"_s,
                      {stamp, log.value(0).toLongLong()});
        tx.commit();
        return Reply::ok(u"تم تسجيل انصراف %1"_s.arg(name));
    }
    // Late when the arrival's minute lies after the shift's start.
    bool late = false;
    // The start is the part before the first dash. If no time can be read from it, as with an
    // employee without a shift, late stays false.
    if (const auto start = InputRules::minutesOfDay(shift.section(u'-', 0, 0))) {
        const QTime t = call.now.time();
        // Seconds are dropped: with a start of 09:00, which is 540, an arrival at 09:00:59 gives
        // 540 and is on time, while 09:01 gives 541 and is late.
        late = t.hour() * 60 + t.minute() > *start;
    }
    // The end is not set here; its null is what lets the next request of the day find the log
    // still open.
    m_ctx.db.exec(u"INSERT INTO attendance (shop_id, user_id, started_at, is_late) VALUES (?, ?, ?, ?)"_s,
                  {call.user.shopId, *id, stamp, late ? 1 : 0});
    tx.commit();
    return Reply::ok(late ? u"تم تسجيل حضور %1 (متأخر)"_s.arg(name) : u"تم تسجيل حضور %1"_s.arg(name));
}

} // namespace backend
