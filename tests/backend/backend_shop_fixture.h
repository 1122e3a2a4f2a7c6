#pragma once

#include "backend/backend_server.h"
#include "tests/backend/backend_http.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

#include <nlohmann/json.hpp>

// A stand-in backend on a fresh store for every test function, on a clock the test sets, with the
// requests the tests make of it to open shops and fill them. Test classes derive from it; its
// init() and cleanup() run around each of their test functions.
class BackendShopFixture : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<backend::BackendServer> m_server;
    std::unique_ptr<BackendHttp> m_http;
    QDateTime m_now;

    static QString text(const nlohmann::json &v);
    // The create body as the till sends it: amounts as texts with two decimals, lines as one JSON text.
    static QByteArray tillBody(const QString &type,
                               const QList<std::tuple<qint64, int, double, double>> &lines, double price,
                               double cash, double bank, const QString &clientId = QStringLiteral("0"));

    void startServer();
    void stopServer();

    QString signUp(const QString &email, const QString &shopName = QStringLiteral("متجر الاختبار"));
    nlohmann::json call(const QString &areaScript, const BackendHttp::Fields &fields, const QString &token);
    nlohmann::json products(const QString &token);
    nlohmann::json product(const QString &token, qint64 id);
    qint64 addProduct(const QString &token, const QString &name, const QString &code, const QString &price,
                      const QString &cost, const QString &quota);
    qint64 addParty(const QString &token, const QString &name, const QString &type, const QString &balance);
    nlohmann::json party(const QString &token, qint64 id);
    // What the party still owes, as the client computes it from the embedded transactions.
    static double owed(const nlohmann::json &client);
    QString addEmployee(const QString &ownerToken, const QString &email, const QString &permissions,
                        const QString &type = QStringLiteral("employee"));

private slots:
    void init();
    void cleanup();
};
