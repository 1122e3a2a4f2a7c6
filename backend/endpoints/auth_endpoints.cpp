/*
 * Signs users in, registers a shop with its owner, records password reset requests and confirms a
 * session. Sign-in and registration both call issueToken inside a transaction that also writes
 * their other rows, and return the token only after the commit. E-mails are lower-cased before
 * they are stored or looked up, so an address matches in whatever case it is typed.
 */
#include "backend/endpoints/auth_endpoints.h"

#include "backend/endpoints/account_json.h"
#include "backend/endpoints/input_rules.h"
#include "backend/shop_clock.h"
#include "backend/store/secrets.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

constexpr qint64 maxLogoBytes = 2 * 1024 * 1024;

// Judges by the leading signature bytes, not by the file name or the type the client declared. The
// type is set only on a match, so the caller must not rely on it after false.
bool isImage(const QByteArray &data, QByteArray *type)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        *type = "image/png";
        return true;
    }
    if (data.startsWith("\xFF\xD8\xFF")) {
        *type = "image/jpeg";
        return true;
    }
    return false;
}

} // namespace

// The return value is the one chance to hand the token to the client, since it cannot be read back
// from the row. This opens no transaction itself; login and registerShop call it inside theirs.
QByteArray AuthEndpoints::issueToken(qint64 userId, const QString &stamp)
{
    const QByteArray token = Secrets::newToken();
    m_ctx.db.exec(u"INSERT INTO tokens (digest, user_id, created_at, last_used) VALUES (?, ?, ?, ?)"_s,
                  {Secrets::tokenDigest(token), userId, stamp, stamp});
    return token;
}

Reply AuthEndpoints::tokenChecker(Call &call)
{
    const QString stamp = ShopClock::stamp(call.now);
    // Written before the read, so the reply already carries this visit as the last access.
    m_ctx.db.exec(u"UPDATE users SET last_access = ? WHERE id = ?"_s, {stamp, call.user.id});
    QSqlQuery q
        = m_ctx.db.exec(u"SELECT "_s + AccountJson::userColumns() + u", "_s + AccountJson::shopColumns()
                            + u" FROM users u JOIN shops s ON s.id = u.shop_id WHERE u.id = ?"_s,
                        {call.user.id});
    // The inner join gives no row when the user is gone or has no shop row, and the session then
    // counts as ended.
    if (!q.next())
        return Reply::refusal(401, u"انتهت الجلسة، برجاء تسجيل الدخول مرة أخرى"_s);
    JsonWriter w = Reply::envelope(true, u"تم التحقق من الجلسة"_s);
    w.key("user").beginObject();
    AccountJson::writeUserKeys(w, q, 0);
    w.endObject();
    w.key("gym");
    AccountJson::writeShop(w, q, m_ctx.publicBase, 14);
    return Reply::fromEnvelope(w);
}

QString AuthEndpoints::tooManySignIns()
{
    return u"محاولات دخول خاطئة كثيرة من هذا الجهاز، حاول مرة أخرى بعد بضع دقائق"_s;
}

Reply AuthEndpoints::login(Call &call)
{
    // The attempt was counted against the address at the door; only a success clears the count.
    AttemptLimiter &attempts = m_ctx.guards.signInAttempts;
    const QString email = call.fields.value(u"user_email"_s).trimmed().toLower();
    const QString password = call.rawField(u"user_password"_s);
    // One refusal for malformed input, an unknown address and a wrong password, so the answer does
    // not show which of them it was.
    const Refusal wrong {401, u"البريد الإلكتروني أو كلمة المرور غير صحيحة"_s};
    auto fail = [&] {
        return Reply::refusal(wrong);
    };
    // Over-long input is turned away before any password hashing is spent on it.
    if (email.isEmpty() || password.isEmpty() || !InputRules::fits(email, 254)
        || !InputRules::fits(password, 1024))
        return fail();

    qint64 userId = 0;
    QString hash;
    bool active = false;
    {
        QSqlQuery q = m_ctx.db.exec(u"SELECT u.id, u.password_hash, u.status, s.status FROM users u "
                                    "JOIN shops s ON s.id = u.shop_id WHERE u.email = ?"_s,
                                    {email});
        if (q.next()) {
            userId = q.value(0).toLongLong();
            hash = q.value(1).toString();
            // Both the user and the shop must be active: an active user of a suspended shop is
            // refused.
            active = q.value(2).toString() == u"active"_s && q.value(3).toString() == u"active"_s;
        }
    }
    if (hash.isEmpty()) {
        // No such account, or one without a password yet: the same work as a real check.
        Secrets::verifyAgainstDummy(password);
        return fail();
    }
    if (!Secrets::verifyPassword(hash, password))
        return fail();
    // Comes before the suspension check: a right password clears the count even when the account
    // is then refused with 403, and that answer is given only after the password was proved.
    attempts.clear(call.peer);
    if (!active)
        return Reply::refusal(403, u"هذا الحساب موقوف، تواصل مع مالك المتجر"_s);

    const QString stamp = ShopClock::stamp(call.now);
    DbTransaction tx(m_ctx.db);
    const QByteArray token = issueToken(userId, stamp);
    m_ctx.db.exec(u"UPDATE users SET last_access = ? WHERE id = ?"_s, {stamp, userId});
    tx.commit();
    JsonWriter w = Reply::envelope(true, u"تم تسجيل الدخول بنجاح"_s);
    w.key("user_token").text(QString::fromLatin1(token));
    return Reply::fromEnvelope(w);
}

// The form of the e-mail is checked first, so a malformed one uses up neither limit. The limit by
// client address is asked next, and a refusal there ends the test before anything is taken from
// the e-mail's own allowance.
Reply AuthEndpoints::resetPassword(Call &call)
{
    const QString email = call.fields.value(u"user_email"_s).trimmed().toLower();
    if (!InputRules::looksLikeEmail(email))
        return Reply::refusal(400, u"البريد الإلكتروني غير صالح"_s);
    // Bounded per client address and per e-mail, whether or not the address has an account.
    if (!m_ctx.guards.resetsByAddress.take(call.peer) || !m_ctx.guards.resetsByEmail.take(email))
        return Reply::refusal(429, u"طلبات استعادة كلمة المرور كثيرة، حاول مرة أخرى لاحقاً"_s);
    // Recorded only: this server sends no mail. The answer is the same whether or not the
    // address has an account, so it tells nobody which addresses do.
    const QVariant userId = m_ctx.db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {email});
    // An unknown address is stored too, with a typed null as its user id.
    m_ctx.db.exec(u"INSERT INTO password_resets (email, user_id, created_at) VALUES (?, ?, ?)"_s,
                  {email, userId.isValid() ? userId : QVariant(QMetaType(QMetaType::LongLong)),
                   ShopClock::stamp(call.now)});
    return Reply::ok(u"إذا كان البريد الإلكتروني مسجلاً لدينا فستصلك رسالة لاستعادة كلمة المرور"_s);
}

Reply AuthEndpoints::registerShop(Call &call)
{
    const QString shopName = call.field(u"gym_name"_s);
    const QString address = call.field(u"gym_address"_s);
    const QString name = call.field(u"user_name"_s);
    const QString email = call.field(u"user_email"_s).toLower();
    const QString phone = call.field(u"user_phone"_s);
    QString password = call.rawField(u"user_password"_s);
    if (password == u"null"_s)
        password.clear();
    const QString country = call.field(u"user_country"_s);
    const QString currency = call.field(u"user_currency"_s);

    if (shopName.isEmpty())
        return Reply::refusal(422, u"اسم المتجر مطلوب"_s);
    if (!InputRules::fits(shopName, InputRules::shortText))
        return Reply::refusal(422, InputRules::tooLong(u"اسم المتجر"_s, InputRules::shortText));
    if (name.isEmpty())
        return Reply::refusal(422, u"الاسم مطلوب"_s);
    if (!InputRules::fits(name, InputRules::shortText))
        return Reply::refusal(422, InputRules::tooLong(u"الاسم"_s, InputRules::shortText));
    if (!InputRules::looksLikeEmail(email))
        return Reply::refusal(422, u"البريد الإلكتروني غير صالح"_s);
    if (password.size() < 8)
        return Reply::refusal(422, u"كلمة المرور يجب ألا تقل عن 8 أحرف"_s);
    if (!InputRules::fits(password, 128))
        return Reply::refusal(422, InputRules::tooLong(u"كلمة المرور"_s, 128));
    if (!InputRules::fits(address, InputRules::shortText))
        return Reply::refusal(422, InputRules::tooLong(u"العنوان"_s, InputRules::shortText));
    if (!InputRules::fits(phone, 50))
        return Reply::refusal(422, InputRules::tooLong(u"رقم الهاتف"_s, 50));
    if (!InputRules::fits(country, 100))
        return Reply::refusal(422, InputRules::tooLong(u"الدولة"_s, 100));
    if (!InputRules::fits(currency, 16))
        return Reply::refusal(422, InputRules::tooLong(u"العملة"_s, 16));

    QByteArray logo;
    QByteArray logoType;
    // The logo is optional: a missing or empty file leaves both arrays empty, and the shop is
    // stored without one.
    if (const auto *file = call.fields.file(u"gym_image"_s); file && !file->data.isEmpty()) {
        if (file->data.size() > maxLogoBytes || !isImage(file->data, &logoType))
            return Reply::refusal(422, u"صورة الشعار يجب أن تكون PNG أو JPEG بحجم لا يزيد عن 2 ميجابايت"_s);
        logo = file->data;
    }
    // An early answer that spares the cost of hashing for an address already taken.
    if (m_ctx.db.scalar(u"SELECT 1 FROM users WHERE email = ?"_s, {email}).isValid())
        return Reply::refusal(409, u"البريد الإلكتروني مسجل بالفعل"_s);

    // Hashed before the transaction opens, so the slow work does not hold the write lock.
    const QString hash = Secrets::hashPassword(password);
    // An empty hash must not be stored: login takes it for an account without a password and would
    // refuse the owner each time.
    if (hash.isEmpty())
        return Reply::refusal(500, u"تعذر إنشاء الحساب، حاول مرة أخرى"_s);

    const QString stamp = ShopClock::stamp(call.now);
    // A return or exception before the commit rolls back the shop, the id, the user and the token
    // together.
    DbTransaction tx(m_ctx.db);
    // The check above ran outside the transaction; ask again under the write lock.
    if (m_ctx.db.scalar(u"SELECT 1 FROM users WHERE email = ?"_s, {email}).isValid())
        return Reply::refusal(409, u"البريد الإلكتروني مسجل بالفعل"_s);
    // The three logo columns are set together or are null together. The random key becomes the
    // last part of the logo's link in writeShop.
    QSqlQuery shop = m_ctx.db.exec(
        u"INSERT INTO shops (name, email, phone, address, country, currency, logo, logo_type, logo_key, "
        u"created_at, "
        "modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {shopName, email, phone, address, country, currency,
         logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(logo),
         logo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString::fromLatin1(logoType)),
         logo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Secrets::randomHex(16)), stamp,
         stamp});
    const qint64 shopId = shop.lastInsertId().toLongLong();
    // The user's id comes from a new party_ids row and is then given explicitly to the users
    // insert, not numbered by that table.
    const qint64 userId
        = m_ctx.db.exec(u"INSERT INTO party_ids (kind) VALUES ('user')"_s).lastInsertId().toLongLong();
    m_ctx.db.exec(
        u"INSERT INTO users (id, shop_id, name, type, email, password_hash, phone, country, created_at, "
        "last_access) VALUES (?, ?, ?, 'owner', ?, ?, ?, ?, ?, ?)"_s,
        {userId, shopId, name, email, hash, phone, country, stamp, stamp});
    const QByteArray token = issueToken(userId, stamp);
    tx.commit();

    JsonWriter w = Reply::envelope(true, u"تم إنشاء الحساب بنجاح"_s);
    w.key("user_token").text(QString::fromLatin1(token));
    return Reply::fromEnvelope(w);
}

} // namespace backend
