/*
 * Starts a backend on a temporary store, fills it with the demo shop, then sends one request per
 * data row and feeds the reply to the fromJson code of the application's models. The server, the
 * HTTP helper and the two sign-in tokens are made once in initTestCase and shared by the rows. A
 * row names an endpoint and an account, and the test function picks the request and the reader
 * from the endpoint. A reply fails the row when its status, its success flag, its text or its
 * parsed record is wrong.
 */
#include "backend/backend_server.h"
#include "backend/store/demo_seeder.h"
#include "models/clients_model.h"
#include "models/configs_model.h"
#include "models/currency_api_model.h"
#include "models/products_model.h"
#include "models/reports_model.h"
#include "models/transactions_model.h"
#include "models/treasury_model.h"
#include "models/users_model.h"
#include "models/vendors_model.h"
#include "tests/backend/backend_http.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace backend;

// The demo shop's replies, read by the application's own records: every one must read whole.
class BackendRecordsTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the server, so it is destroyed after it: the directory holding the database
    // file outlives the server that uses it.
    QTemporaryDir m_dir;
    std::unique_ptr<BackendServer> m_server;
    std::unique_ptr<BackendHttp> m_http;
    QString m_owner;
    QString m_employee;

    // Parses the raw body again, so a malformed body throws inside the try block of the test and
    // is reported there.
    static Json parsed(const BackendHttp::Response &r) { return Json::parse(r.body.toStdString()); }

    // Returns an empty string when sign-in is refused; initTestCase checks both tokens for that,
    // so a refusal stops the run before a data row is tried.
    QString signIn(const QString &email)
    {
        const auto r = m_http->postForm(
            BackendHttp::api(u"auth/login"_s),
            {{u"user_email"_s, email}, {u"user_password"_s, QString::fromUtf16(DemoSeeder::demoPassword)}});
        return r.success() ? QString::fromStdString(r.json["user_token"].get<std::string>()) : QString();
    }

private slots:
    void initTestCase()
    {
        BackendOptions options;
        options.dataFile = m_dir.filePath(u"demo.sqlite"_s);
        // Higher than the 1.0.0 the configuration row reports as its own version, which is why
        // that row expects updateNeeded. The single feature below is likewise the one it counts.
        options.config.latestVersion = u"9.9.9"_s;
        options.config.newFeatures = {u"ميزة"_s};
        m_server = std::make_unique<BackendServer>(options);
        QString error;
        // The order matters from here: the seeder works on the started server, the HTTP helper
        // needs its port, and the sign-ins need the seeded accounts.
        QVERIFY2(m_server->start(&error), qPrintable(error));
        QVERIFY2(DemoSeeder(*m_server).seed(&error), qPrintable(error));
        m_http = std::make_unique<BackendHttp>(m_server->port());
        m_owner = signIn(QString::fromUtf16(DemoSeeder::ownerEmail));
        m_employee = signIn(QString::fromUtf16(DemoSeeder::employeeEmail));
        QVERIFY(!m_owner.isEmpty() && !m_employee.isEmpty());
    }

    // A new endpoint needs a branch of its own in the test function. Without one it falls to the
    // last branch, which asks for the currency rates whatever the row says.
    void repliesReadByTheApplicationsRecords_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("asEmployee");
        QTest::newRow("token check") << u"auth/token_checker"_s << false;
        QTest::newRow("token check, employee") << u"auth/token_checker"_s << true;
        QTest::newRow("catalogue") << u"products/show_products"_s << false;
        QTest::newRow("catalogue, employee") << u"products/show_products"_s << true;
        QTest::newRow("transactions") << u"cashier/show_transactions"_s << false;
        QTest::newRow("clients") << u"clients/show_clients"_s << false;
        QTest::newRow("employees") << u"employees/show_employees"_s << false;
        QTest::newRow("treasury") << u"treasury/show_treasury"_s << false;
        QTest::newRow("reports") << u"reports/show_reports"_s << false;
        QTest::newRow("configuration") << u"app/configs"_s << false;
        QTest::newRow("rates") << u"v1/currencies"_s << false;
    }

    void repliesReadByTheApplicationsRecords()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, asEmployee);
        const QString token = asEmployee ? m_employee : m_owner;
        // Taken from the server's clock, so the report range follows the day the server believes
        // it is. For 2025-03-10 the range runs from 2025-02-08 to 2025-03-11.
        const QDate today = m_server->clock().now().date();

        BackendHttp::Response r;
        std::function<void(const Json &)> read;
        if (endpoint == u"auth/token_checker"_s) {
            r = m_http->get(BackendHttp::api(endpoint), token);
            read = [](const Json &j) {
                // at() throws on an absent key, so a reply without the user or the shop fails here
                // and does not pass as an empty record.
                Users::fromJson(j.at("user"));
                Vendors::fromJson(j.at("gym"));
            };
        } else if (endpoint == u"products/show_products"_s) {
            r = m_http->get(BackendHttp::api(endpoint), token);
            read = [](const Json &j) {
                // The exact counts here and in the client and employee branches belong to the
                // seeded shop; they must change together with the seeder. A QVERIFY in these
                // lambdas leaves only the lambda, but still marks the row as failed.
                QVERIFY(ProductsModel::fromJson(j).products->size() == 200);
            };
        } else if (endpoint == u"cashier/show_transactions"_s) {
            r = m_http->get(BackendHttp::api(endpoint), token);
            read = [](const Json &j) {
                QVERIFY(!TransactionsModel::fromJson(j).transactions->isEmpty());
            };
        } else if (endpoint == u"clients/show_clients"_s) {
            r = m_http->get(BackendHttp::api(endpoint), token);
            read = [](const Json &j) {
                QVERIFY(ClientsModel::fromJson(j).clients->size() == 16);
            };
        } else if (endpoint == u"employees/show_employees"_s) {
            r = m_http->get(BackendHttp::api(endpoint), token);
            read = [](const Json &j) {
                QVERIFY(UsersModel::fromJson(j).employees->size() == 2);
            };
        } else if (endpoint == u"treasury/show_treasury"_s) {
            r = m_http->get(BackendHttp::api(endpoint), token);
            read = [](const Json &j) {
                TreasuryModel::fromJson(j);
            };
        } else if (endpoint == u"reports/show_reports"_s) {
            // The range the reports holder asks for: 30 days back to tomorrow.
            r = m_http->postForm(BackendHttp::api(endpoint),
                                 {{u"start_date"_s, today.addDays(-30).toString(Qt::ISODate)},
                                  {u"end_date"_s, today.addDays(1).toString(Qt::ISODate)}},
                                 token);
            read = [](const Json &j) {
                ReportsModel::fromJson(j);
            };
        } else if (endpoint == u"app/configs"_s) {
            r = m_http->postForm(BackendHttp::api(endpoint),
                                 {{u"platform"_s, u"desktop"_s}, {u"user_version"_s, u"1.0.0"_s}}, token);
            read = [](const Json &j) {
                const ConfigsModel c = ConfigsModel::fromJson(j);
                QVERIFY(c.updateNeeded);
                QCOMPARE(c.newFeatures.size(), 1);
            };
        } else {
            // The path is fixed and no token is sent; the endpoint text of this row serves only to
            // select the branch and to skip the success check below.
            r = m_http->get(u"/v1/currencies/egp.min.json"_s);
            read = [](const Json &j) {
                CurrencyApiModel::fromJson(u"EGP"_s, j);
            };
        }
        // Checked before parsing, so a refused request is reported by its status and not as a
        // parse error.
        QCOMPARE(r.status, 200);
        QVERIFY2(r.success() || endpoint == u"v1/currencies"_s, qPrintable(r.message()));
        // The list fetches fail on the letters "error" anywhere in a reply.
        QVERIFY(!r.body.contains("error"));
        // Turns an exception from the parser or a model into a failure of this row that carries
        // the exception's text.
        try {
            read(parsed(r));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    void cleanupTestCase()
    {
        // The client goes before the server it talks to.
        m_http.reset();
        m_server.reset();
    }
};

QTEST_GUILESS_MAIN(BackendRecordsTest)
#include "backend_records_test.moc"
