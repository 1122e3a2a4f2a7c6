/*
 * Answers the client's request for its configuration and stores the support reports it sends. The
 * configuration reply is built from the record in the context's options, with the update flags
 * worked out by comparing the installed version with the latest one. A report is checked first,
 * then saved as one row with the sender's shop and user.
 */
#include "backend/endpoints/app_endpoints.h"

#include "backend/endpoints/input_rules.h"
#include "backend/endpoints/public_files.h"
#include "backend/shop_clock.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace backend {

int AppEndpoints::compareVersions(const QString &a, const QString &b)
{
    static const QRegularExpression separators(u"[.+\\-]"_s);
    const QStringList pa = a.split(separators);
    const QStringList pb = b.split(separators);
    // A missing part counts as 0, and toLongLong also gives 0 for a part that is not a number. So
    // "1.2" equals "1.2.0" and "1.2.0-beta" equals "1.2.0", while "1.2.0+5" is newer than "1.2.0".
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

Reply AppEndpoints::configs(Call &call)
{
    const ConfigRecord &c = m_ctx.options.config;
    const QString installed = call.fields.value(u"user_version"_s).trimmed();
    // An unknown version on either side means no update; an empty installed version would
    // otherwise compare as 0 and look outdated.
    const bool update = !c.latestVersion.isEmpty() && !installed.isEmpty()
        && compareVersions(installed, c.latestVersion) < 0;

    JsonWriter w = Reply::envelope(true, u"الإعدادات"_s);
    w.key("update_needed").boolean(update);
    w.key("is_forced").boolean(update && c.forced);
    // Stays true when no update is due, even if the record says forced.
    w.key("is_dismissable").boolean(!(update && c.forced));
    w.key("is_maintenance").boolean(c.maintenance);
    if (!c.maintenanceMessage.isEmpty())
        w.key("maintenance_message").text(c.maintenanceMessage);
    w.key("latest_version").textOrNull(c.latestVersion);
    w.key("link").text(c.link.isEmpty() ? m_ctx.publicBase + QLatin1String(PublicFiles::installerPath)
                                        : c.link);
    w.key("new_features").beginArray();
    for (const QString &f : c.newFeatures)
        w.text(f);
    w.endArray();
    return Reply::fromEnvelope(w);
}

Reply AppEndpoints::sendTicket(Call &call)
{
    const QString body = call.fields.value(u"body"_s).trimmed();
    if (body.isEmpty())
        return Reply::refusal(422, u"اكتب وصف المشكلة أولاً"_s);
    if (!InputRules::fits(body, 5000))
        return Reply::refusal(422, InputRules::tooLong(u"البلاغ"_s, 5000));
    m_ctx.db.exec(u"INSERT INTO tickets (shop_id, user_id, body, created_at) VALUES (?, ?, ?, ?)"_s,
                  {call.user.shopId, call.user.id, body, ShopClock::stamp(call.now)});
    return Reply::ok(u"تم إرسال البلاغ بنجاح، سنتواصل معك قريباً"_s);
}

} // namespace backend
