/*
 * Sends requests to a server on the local machine and returns each reply as a Response. The
 * blocking calls take address and bearer header from request(), and wait() runs an event loop
 * until the reply ends or 30 seconds pass, then has read() take it apart. startJson() leaves its
 * reply in m_pending instead, so several requests can overlap until collect() waits for them.
 */
#include "tests/backend/backend_http.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QTimer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

QString BackendHttp::Response::message() const
{
    if (!json.is_object() || !json.contains("message") || !json["message"].is_string())
        return {};
    return QString::fromStdString(json["message"].get<std::string>());
}

BackendHttp::BackendHttp(quint16 port)
    : m_port(port)
{
    m_net.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QString BackendHttp::api(const QString &areaScript)
{
    return u"/backend/public/"_s + areaScript + u".php"_s;
}

QByteArray BackendHttp::formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &f : fields) {
        if (!body.isEmpty())
            body.append('&');
        // Spaces are kept out of the encoding and become plus signs afterwards; a real plus is
        // already %2B by then, so "a+b c" gives "a%2Bb+c".
        body.append(QUrl::toPercentEncoding(f.first, " ").replace(' ', '+'));
        body.append('=');
        body.append(QUrl::toPercentEncoding(f.second, " ").replace(' ', '+'));
    }
    return body;
}

QNetworkRequest BackendHttp::request(const QString &path, const QString &token) const
{
    // The path goes in last, so a percent sequence inside it is not taken for a placeholder.
    QNetworkRequest r(QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path)));
    if (!token.isNull())
        r.setRawHeader("authorization", "Bearer " + token.toLatin1());
    return r;
}

BackendHttp::Response BackendHttp::read(QNetworkReply *reply)
{
    Response r;
    // Without a response the attribute is invalid and converts to 0, which marks the reply as not
    // connected.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.connected = r.status != 0;
    r.body = reply->readAll();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.json = nlohmann::json::parse(r.body.constData(), r.body.constData() + r.body.size(), nullptr, false);
    if (r.json.is_discarded())
        r.json = nullptr;
    return r;
}

BackendHttp::Response BackendHttp::wait(QNetworkReply *reply)
{
    // A reply may have finished while collect() waited for an earlier one; its signal would not
    // come again, and the loop would run its full 30 seconds.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Response r = read(reply);
    reply->deleteLater();
    return r;
}

BackendHttp::Response BackendHttp::get(const QString &path, const QString &token)
{
    return wait(m_net.get(request(path, token)));
}

BackendHttp::Response BackendHttp::postForm(const QString &path, const Fields &fields, const QString &token)
{
    QNetworkRequest r = request(path, token);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    return wait(m_net.post(r, formBody(fields)));
}

BackendHttp::Response BackendHttp::postJson(const QString &path, const QByteArray &json, const QString &token,
                                            const QByteArray &contentType)
{
    QNetworkRequest r = request(path, token);
    r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return wait(m_net.post(r, json));
}

BackendHttp::Response BackendHttp::postMultipart(const QString &path, const Fields &fields,
                                                 const QString &token)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &f : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"%1\""_s.arg(f.first));
        const QString value = f.second.isEmpty() ? u"null"_s : f.second;
        // The two encodings differ as soon as one character lies outside ASCII: "é" is two bytes
        // in UTF-8 and one in Latin-1.
        if (value.toUtf8() != value.toLatin1()) {
            part.setRawHeader("content-type", "text/plain; charset=utf-8");
            part.setRawHeader("content-transfer-encoding", "binary");
        }
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    QNetworkReply *reply = m_net.post(request(path, token), multi);
    // The upload reads from the parts, so they must live as long as the reply and are freed with
    // it.
    multi->setParent(reply);
    return wait(reply);
}

void BackendHttp::startJson(const QString &path, const QByteArray &json, const QString &token)
{
    QNetworkRequest r = request(path, token);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain; charset=utf-8"));
    m_pending.append(m_net.post(r, json));
}

QList<BackendHttp::Response> BackendHttp::collect()
{
    QList<Response> out;
    // The list is emptied first, so a second call does not touch replies already handed to
    // deleteLater().
    for (QNetworkReply *reply : std::exchange(m_pending, {}))
        out.append(wait(reply));
    return out;
}
