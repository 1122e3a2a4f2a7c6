/*
 * Matches a request path against four shapes and builds the reply: a currency rate document, the
 * installer, the installer's signature or a shop logo. serve() sets the endpoint name before it
 * builds the reply, so refusals carry it too; a path that fits no shape gives nothing and leaves
 * the name untouched. The signature is computed on request over the body installer() returns, so
 * both replies rest on the same source of bytes.
 */
#include "backend/endpoints/public_files.h"

#include "backend/endpoints/currency_rates.h"
#include "backend/endpoints/installer_signature.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace backend {

std::optional<Reply> PublicFiles::serve(const QString &path, const QDate &today, QString *endpoint)
{
    // Static, so both patterns are compiled once. "/v1/currencies/usd.min.json" captures "usd";
    // upper-case letters do not match and fall through to the next checks.
    static const QRegularExpression ratePath(u"^/v1/currencies/([a-z0-9]{1,10})\\.min\\.json$"_s);
    static const QRegularExpression logoPath(u"^/uploads/logos/([0-9a-f]{32})$"_s);

    if (const auto m = ratePath.match(path); m.hasMatch()) {
        *endpoint = u"v1/currencies"_s;
        const auto doc = CurrencyRates::document(m.captured(1), today);
        if (!doc)
            return Reply::refusal(404, u"العملة غير معروفة"_s);
        Reply r;
        r.body = *doc;
        return r;
    }
    if (path == QLatin1String(installerPath)) {
        *endpoint = u"downloads/installer"_s;
        return installer();
    }
    if (path == QLatin1String(installerPath) + u".sig"_s) {
        *endpoint = u"downloads/installer"_s;
        return installerSignature();
    }
    if (const auto m = logoPath.match(path); m.hasMatch()) {
        *endpoint = u"uploads/logos"_s;
        return logo(m.captured(1));
    }
    return std::nullopt;
}

Reply PublicFiles::installer()
{
    Reply r;
    r.contentType = "application/octet-stream";
    if (!m_ctx.options.installerFile.isEmpty()) {
        QFile f(m_ctx.options.installerFile);
        // Opened anew for each request, so a replaced file is served without a restart; the whole
        // file is held in memory for the reply.
        if (!f.open(QIODevice::ReadOnly))
            return Reply::refusal(404, u"ملف التحديث غير متوفر"_s);
        r.body = f.readAll();
        return r;
    }
    // No installer given: a harmless script, enough to try the download and the start.
    r.body = QByteArrayLiteral("#!/bin/sh\n# stand-in installer: installs nothing\nexit 0\n");
    return r;
}

Reply PublicFiles::installerSignature()
{
    if (m_ctx.options.signingKeyFile.isEmpty())
        return Reply::refusal(404, u"التوقيع غير متوفر"_s);
    const Reply file = installer();
    // When the installer cannot be read, its refusal is passed on; otherwise the error text itself
    // would be signed.
    if (file.status != 200)
        return file;
    const auto signature = InstallerSignature::sign(file.body, m_ctx.options.signingKeyFile);
    if (!signature)
        return Reply::refusal(404, u"التوقيع غير متوفر"_s);
    Reply r;
    r.contentType = "application/octet-stream";
    r.body = *signature;
    return r;
}

Reply PublicFiles::logo(const QString &key)
{
    QSqlQuery q = m_ctx.db.exec(u"SELECT logo, logo_type FROM shops WHERE logo_key = ?"_s, {key});
    // A shop row whose logo is NULL is answered like an unknown key.
    if (!q.next() || q.value(0).isNull())
        return Reply::refusal(404, u"الصورة غير موجودة"_s);
    Reply r;
    r.body = q.value(0).toByteArray();
    r.contentType = q.value(1).toString().toLatin1();
    return r;
}

} // namespace backend
