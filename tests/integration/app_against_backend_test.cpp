/*
 * Runs a backend process on the loopback address and takes one shop through it: sign-up,
 * configuration, a day of sales, then staff, reports and treasury. The slots depend on running in
 * the order they are declared: initTestCase starts the server and installs the token source, the
 * first test fills m_token and the signed-in user and shop, and the later ones work on the same
 * database under that token. Replies pass mostly through ok(), which waits for the coroutine and
 * records a failure when no value came back. The find helpers fetch their list anew, so a check
 * reads what the server holds.
 */
#include "models/clients_model.h"
#include "models/configs_model.h"
#include "models/products_model.h"
#include "models/reports_model.h"
#include "models/transactions_model.h"
#include "models/treasury_model.h"
#include "models/users_model.h"
#include "models/vendors_model.h"
#include "services/apis/auth_api.h"
#include "services/apis/clients_api.h"
#include "services/apis/config_api.h"
#include "services/apis/currency_api.h"
#include "services/apis/employees_api.h"
#include "services/apis/products_api.h"
#include "services/apis/reports_api.h"
#include "services/apis/request_frame.h"
#include "services/apis/transaction_api.h"
#include "services/apis/treasury_api.h"
#include "src/app_globals.h"
#include "tests/support/wait_task.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

// Drives the stand-in backend through the application's own service classes, and reads every
// reply with the application's own records: what the pages will see.
class TstAppAgainstBackend : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed first: a server still running is killed before the
    // directory with its database is removed.
    QProcess m_server;
    // Empty until the sign-in succeeds. The token source reads it on each call, so storing it here
    // is enough for the requests that follow.
    std::optional<QString> m_token;

    static QString str(const Json &v) { return QString::fromStdString(v.get<std::string>()); }

    // A value only means that a reply arrived. A refusal is a value too, so callers check
    // successIsFalse() themselves.
    ServiceResult ok(QCoro::Task<ServiceResult> task)
    {
        ServiceResult r = waitTask(std::move(task));
        if (!r.hasValue())
            qWarning() << "failure" << r.failureText();
        // QVERIFY returns from the function it stands in without a value, which would not compile
        // in ok() itself. Inside the lambda it records the failure, and ok() still returns r.
        [&] {
            QVERIFY(r.hasValue());
        }();
        return r;
    }

    // Gives a snapshot of the first product with exactly this name. Call it again after a change,
    // as an earlier copy keeps the old stock.
    Product findProduct(const QString &name)
    {
        const ServiceResult r = ok(ProductsApi().fetchProducts());
        const ProductsModel model = ProductsModel::fromJson(r.json());
        for (const Product &p : model.products.value())
            if (p.productName == name)
                return p;
        // A Product must be returned and there is none to give, so the whole test process is ended
        // here.
        qFatal("product not found");
    }

    Client findClient(const QString &name)
    {
        const ClientsModel model = ClientsModel::fromJson(ok(ClientsApi().fetchClients()).json());
        for (const Client &c : model.clients.value())
            if (c.clientName == name)
                return c;
        qFatal("client not found");
    }

    // Port 0 leaves the choice of a port to the server, which is expected to print the number as
    // its first line of output.
    void startServer()
    {
        m_server.setProgram(QStringLiteral(POS_BACKEND_BINARY));
        m_server.setArguments({u"--port"_s, u"0"_s, u"--data"_s, m_dir.filePath(u"shop.sqlite"_s)});
        // The server goes with this test even when the test dies.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Started only after the modifier is set: that runs in the child between fork and exec,
        // and the death signal it asks for stays in force after the exec.
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        // A started process has not yet told its port, so the first output is waited for as well,
        // for ten seconds at most.
        QVERIFY(m_server.waitForReadyRead(10000));
        const QByteArray line = m_server.readLine().trimmed();
        bool isNumber = false;
        const int port = line.toInt(&isNumber);
        QVERIFY2(isNumber && port > 0, line.constData());
        const QUrl base(u"http://127.0.0.1:%1"_s.arg(port));
        // Both addresses lead to the same process, so the exchange rates are asked of it too.
        RequestFrame::setBaseUrlForTesting(base);
        RequestFrame::setCurrencyUrlForTesting(base);
    }

private slots:
    // When a check fails in here, or in startServer, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        RequestFrame::setTokenSourceForTesting([this]() -> QCoro::Task<std::optional<QString>> {
            // A copy: GCC 12 moves from a member named in co_return.
            std::optional<QString> token = m_token;
            co_return token;
        });
        startServer();
    }

    void cleanupTestCase()
    {
        // kill() does not wait for the process to end; waitForFinished() does, before the database
        // directory goes.
        m_server.kill();
        m_server.waitForFinished();
        // The installed source captured this object, so it must not outlive it.
        RequestFrame::setTokenSourceForTesting({});
        AppGlobals::currentUser.reset();
        AppGlobals::currentVendor.reset();
        AppGlobals::usersModel.reset();
        ConfigApi::appVersion.reset();
    }

    void signUpSignInAndCheckToken()
    {
        Users owner;
        owner.userName = u"منى عادل"_s;
        owner.userEmail = u"mona@shop.test"_s;
        owner.userPhone = u"01000000000"_s;
        owner.userPassword = u"a long pass phrase 7"_s;
        owner.userCountry = AppGlobals::country;
        const ServiceResult signUp
            = ok(AuthApi().createOwner(u"شارع النيل"_s, u"بقالة منى"_s, std::nullopt, owner));
        QVERIFY(!signUp.successIsFalse());
        QVERIFY(signUp.json().contains("user_token"));

        Users login;
        login.userEmail = owner.userEmail;
        // The wrong password comes first: the request is answered, so ok() passes, and only
        // successIsFalse() shows the refusal.
        login.userPassword = u"wrong password"_s;
        QVERIFY(ok(AuthApi().loginUser(login)).successIsFalse());
        login.userPassword = owner.userPassword;
        const ServiceResult signIn = ok(AuthApi().loginUser(login));
        QVERIFY(!signIn.successIsFalse());
        // From here on the token source hands out this token, which tokenChecker() needs on the
        // next step.
        m_token = str(signIn.json()["user_token"]);

        const ServiceResult check = ok(AuthApi().tokenChecker());
        QVERIFY(!check.successIsFalse());
        AppGlobals::currentUser = Users::fromJson(check.json()["user"]);
        AppGlobals::currentVendor = Vendors::fromJson(check.json()["gym"]);
        // Neither this type nor the currency below was set in this test; both are read from the
        // checker's reply.
        QCOMPARE(AppGlobals::currentUser->userType, u"owner"_s);
        QCOMPARE(AppGlobals::currentUser->allowedScreens().size(), 5);
        QCOMPARE(AppGlobals::currentVendor->gymName, u"بقالة منى"_s);
        QCOMPARE(AppGlobals::currentVendor->gymCurrency, u"ج.م"_s);
    }

    void configurationTicketAndRates()
    {
        ConfigApi::appVersion = u"1.0.0"_s;
        const std::optional<ConfigsModel> configs = waitTask(ConfigApi().fetchConfigs());
        QVERIFY(configs.has_value());
        QVERIFY(!configs->isMaintenance);
        QVERIFY(!ok(ConfigApi().sendTicket(u"الطابعة لا تعمل"_s)).successIsFalse());
        // Judged by isFailure(), so it goes round ok(), which would fail the test on a result
        // without a value.
        const ServiceResult rates = waitTask(CurrencyApi().fetchCurrenciesExchange());
        QVERIFY2(!rates.isFailure(), qPrintable(rates.failureText()));
    }

    // Follows one product and one client: the stock goes from 20 to 17 with the sale, stays at 17
    // after the refused one and returns to 20 on deletion.
    void shopDay()
    {
        QVERIFY(!ok(ProductsApi().addCategory(u"مشروبات"_s)).successIsFalse());
        Product tea;
        // Quotes and SQL words in the name must be stored as plain text: findProduct only matches
        // if the name comes back unchanged.
        tea.productName = u"شاي 'أخضر\"; DROP TABLE products;--"_s;
        tea.productCode = u"T-1"_s;
        tea.productCategory = u"مشروبات"_s;
        tea.productPrice = 15.5;
        tea.productCost = 10.0;
        tea.productQuota = 20;
        QVERIFY(!ok(ProductsApi().addProduct(tea)).successIsFalse());
        Product stored = findProduct(*tea.productName);
        QCOMPARE(stored.productQuota, 20);
        QCOMPARE(stored.productPrice, 15.5);

        Client client;
        client.clientName = u"خالد"_s;
        client.clientPhone = u"0111"_s;
        client.clientGender = u"male"_s;
        client.clientType = u"client"_s;
        // The new client is sent under the id "0"; the stored id, needed for the sale and the
        // payment, is read back next.
        QVERIFY(!ok(ClientsApi().manageClients(u"0"_s, client, false)).successIsFalse());
        const Client savedClient = findClient(u"خالد"_s);

        // A sale of 3 on credit: 20 paid of 46.50.
        TransactionItem line;
        line.itemProductId = stored.productId;
        line.productName = stored.productName;
        line.itemPrice = 15.5;
        line.itemCost = 10.0;
        line.itemQuantity = 3;
        Transactions sale;
        sale.items = {line};
        // 3 × 15.5 = 46.5. With 20 in cash and nothing by bank, 26.5 stays open, the totalLeft()
        // checked below.
        sale.transactionPrice = 46.5;
        sale.transactionCashAmount = 20.0;
        sale.transactionBankAmount = 0.0;
        sale.transactionType = u"sale"_s;
        sale.transactionClientId = savedClient.clientId;
        const ServiceResult created = ok(TransactionsApi().createTransaction(sale));
        QVERIFY2(!created.successIsFalse(), qPrintable(created.message()));
        QVERIFY(created.json()["transaction_id"].is_number_integer());
        QVERIFY(created.json()["transaction_seq"].is_number_integer());
        QVERIFY(created.json()["date_created"].is_string());
        const QString saleId = QString::number(created.json()["transaction_id"].get<qint64>());
        QCOMPARE(findProduct(*tea.productName).productQuota, 17);
        QVERIFY(findClient(u"خالد"_s).isDebit());
        QCOMPARE(findClient(u"خالد"_s).totalLeft(), 26.5);

        // More than the stock is refused and changes nothing.
        Transactions tooMuch = sale;
        // 1000 × 15.5 = 15500, so the total still agrees with its line and the quantity is what
        // exceeds the stock of 17.
        tooMuch.items[0].itemQuantity = 1000;
        tooMuch.transactionPrice = 15500.0;
        QVERIFY(ok(TransactionsApi().createTransaction(tooMuch)).successIsFalse());
        QCOMPARE(findProduct(*tea.productName).productQuota, 17);

        // The rest is paid; the client owes nothing.
        QVERIFY(!ok(TransactionsApi().alterTransaction(u"pay"_s, *savedClient.clientId, saleId, 0.0, 26.5))
                     .successIsFalse());
        // 20 + 26.5 = 46.5, so the sale is now paid in full.
        QVERIFY(!findClient(u"خالد"_s).isDebit());

        const TransactionsModel list
            = TransactionsModel::fromJson(ok(TransactionsApi().fetchTransactions()).json());
        QVERIFY(list.transactions.has_value());
        // One entry only: the refused sale left no record, and the payment changed the first sale
        // instead of adding another.
        QCOMPARE(list.transactions->size(), 1);
        QCOMPARE(list.transactions->first().statusAr(), u"مكتملة"_s);
        QCOMPARE(list.transactions->first().items.size(), 1);

        // Deleting the sale puts the stock back.
        QVERIFY(!ok(TransactionsApi().alterTransaction(u"delete"_s, *savedClient.clientId, saleId, 0.0, 0.0))
                     .successIsFalse());
        QCOMPARE(findProduct(*tea.productName).productQuota, 20);
    }

    void employeesReportsTreasury()
    {
        Users employee;
        employee.userName = u"سعيد"_s;
        employee.userEmail = u"saeed@shop.test"_s;
        employee.userPhone = u"0122"_s;
        employee.userSalary = u"3000"_s;
        employee.userType = u"employee"_s;
        employee.userShift = u"09:00-17:00"_s;
        employee.userPermissions = QStringList {u"cashier"_s, u"products"_s};
        employee.userCountry = AppGlobals::country;
        const ServiceResult saved = ok(EmployeesApi().manageEmployee(false, employee));
        QVERIFY2(!saved.successIsFalse(), qPrintable(saved.message()));

        const UsersModel users = UsersModel::fromJson(ok(EmployeesApi().fetchEmployees()).json());
        AppGlobals::usersModel = users;
        std::optional<Users> found;
        for (const Users &u : users.employees.value())
            if (u.userName == u"سعيد"_s)
                found = u;
        QVERIFY(found);
        QCOMPARE(found->userPermissions, (QStringList {u"cashier"_s, u"products"_s}));
        const QString id = QString::number(*found->userId);

        QVERIFY(!ok(EmployeesApi().attendEmployee(id)).successIsFalse());
        // The first argument packs several fields as key:value pairs parted by "||".
        QVERIFY(!ok(EmployeesApi().payEmployee(u"comment:شهر||gift:0.0||cut:0.0||exchange:0.0"_s, id, 0.0,
                                               3000.0, 3000.0))
                     .successIsFalse());
        const UsersModel after = UsersModel::fromJson(ok(EmployeesApi().fetchEmployees()).json());
        for (const Users &u : after.employees.value()) {
            if (u.userId == found->userId) {
                // Exactly one of each, from the single attendEmployee and payEmployee calls above.
                QCOMPARE(u.attendance.size(), 1);
                QCOMPARE(u.transactions.size(), 1);
            }
        }

        // The range ends a day ahead, so what this run has just recorded lies inside it.
        const ServiceResult reports = ok(ReportsApi().fetchReports(QDateTime::currentDateTime().addDays(-30),
                                                                   QDateTime::currentDateTime().addDays(1)));
        QVERIFY(!reports.successIsFalse());
        const ReportsModel model = ReportsModel::fromJson(reports.json());
        QVERIFY(model.totals.has_value());

        const ServiceResult treasury = ok(TreasuryApi().fetchTreasury());
        QVERIFY(!treasury.successIsFalse());
        const TreasuryModel movements = TreasuryModel::fromJson(treasury.json());
        QVERIFY(movements.treasury.has_value());
    }
};

// Needs an event loop for the process and the network but no display, hence the main without a
// GUI.
QTEST_GUILESS_MAIN(TstAppAgainstBackend)
#include "app_against_backend_test.moc"
