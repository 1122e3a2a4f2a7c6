#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

// Speaks HTTP to the stand-in backend the way the application does: form, JSON text and multipart
// bodies, the bearer header, and replies read as JSON with their kinds kept.
class BackendHttp
{
public:
    using Fields = QList<QPair<QString, QString>>;

    struct Response
    {
        int status = 0;
        bool connected = true; // false when the connection failed or was dropped
        QByteArray body;
        QByteArray contentType;
        nlohmann::json json; // null when the body is no JSON
        bool success() const { return json.is_object() && json.value("success", false) == true; }
        QString message() const;
    };

    explicit BackendHttp(quint16 port);

    Response get(const QString &path, const QString &token = {});
    Response postForm(const QString &path, const Fields &fields, const QString &token = {});
    Response postJson(const QString &path, const QByteArray &json, const QString &token = {},
                      const QByteArray &contentType = "text/plain; charset=utf-8");
    Response postMultipart(const QString &path, const Fields &fields, const QString &token = {});

    // Starts a request without waiting; collect() waits for every started one, in start order.
    void startJson(const QString &path, const QByteArray &json, const QString &token);
    QList<Response> collect();

    static QString api(const QString &areaScript);
    static QByteArray formBody(const Fields &fields);

private:
    QNetworkRequest request(const QString &path, const QString &token) const;
    Response wait(QNetworkReply *reply);
    static Response read(QNetworkReply *reply);

    quint16 m_port;
    QNetworkAccessManager m_net;
    QList<QNetworkReply *> m_pending;
};
