/*
 * Checks ClientsApi and EmployeesApi against a fake backend: first the exact request of a call,
 * then the outcome of a scripted reply. Qt Test fills a table first and then runs init(), the test
 * slot and cleanup() for each row, so a row starts with a new ServiceBench and a signed-in owner.
 * The signed-in user is global state that payEmployee() reads, which is why it is set before and
 * cleared after a row. Helpers come in pairs, one building the object passed in and one the fields
 * expected on the wire, and the two have to change together.
 */
#include "services/apis/clients_api.h"
#include "services/apis/employees_api.h"
#include "src/app_globals.h"
#include "tests/support/service_bench.h"

#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A supplier as the client dialog fills it: no second phone, an empty address.
Client supplier(std::optional<QString> id)
{
    Client c;
    // Without an id this is a client to add, and client_id goes out as the text null; with one,
    // such as 7, it is a client to edit.
    c.clientId = std::move(id);
    c.clientName = u"مؤسسة الأمل"_s;
    c.clientPhone = u"01001234567"_s;
    c.clientAddress = u""_s;
    c.clientEmail = u"amal@shop.example"_s;
    c.clientGender = u"male"_s;
    c.clientType = u"supplier"_s;
    return c;
}

// The balance is a separate parameter because it is not part of Client: manageClients() takes it
// as its first argument, so "150" there is expected as client_balance here. The unset second phone
// is expected as null, the empty address as empty.
SentFields supplierFields(const QString &id, const QString &balance)
{
    return {{u"client_id"_s, id},
            {u"client_name"_s, u"مؤسسة الأمل"_s},
            {u"client_phone"_s, u"01001234567"_s},
            {u"client_phone2"_s, u"null"_s},
            {u"client_address"_s, u""_s},
            {u"client_email"_s, u"amal@shop.example"_s},
            {u"client_gender"_s, u"male"_s},
            {u"client_type"_s, u"supplier"_s},
            {u"client_balance"_s, balance}};
}

// An employee as the employee dialog fills it; no date of birth.
Users cashier(std::optional<qint64> id)
{
    Users u;
    u.userId = id;
    u.userSalary = u"3000"_s;
    u.userType = u"employee"_s;
    u.userAddress = u"المعادي"_s;
    u.userCountry = u"egypt"_s;
    u.userEmail = u"omar@shop.example"_s;
    u.userName = u"عمر"_s;
    u.userPhone = u"01112223334"_s;
    u.userShift = u"09:00 AM-05:00 PM"_s;
    // The list is sent as one text joined by commas, here cashier,products. It must be set: the
    // last row of the outcome table shows that a user without it is not sent at all.
    u.userPermissions = QStringList {u"cashier"_s, u"products"_s};
    return u;
}

// Leaves out user_id, since creating an employee sends none; the update row puts it in front. The
// birth date is a parameter because unset and empty differ on the wire: null against an empty
// text.
SentFields cashierFields(const QString &dob)
{
    return {{u"user_salary"_s, u"3000"_s},
            {u"user_type"_s, u"employee"_s},
            {u"user_address"_s, u"المعادي"_s},
            {u"user_country"_s, u"egypt"_s},
            {u"user_email"_s, u"omar@shop.example"_s},
            {u"user_name"_s, u"عمر"_s},
            {u"user_phone"_s, u"01112223334"_s},
            {u"user_dob"_s, dob},
            {u"user_shift"_s, u"09:00 AM-05:00 PM"_s},
            {u"user_permissions"_s, u"cashier,products"_s}};
}

// The creator "4" is not passed to payEmployee(); it is the id of signedInOwner(), so the two have
// to agree. The "9" is the employee being paid, sent under transaction_clientId.
SentFields payment(const QString &price, const QString &cash, const QString &bank)
{
    return {{u"transaction_price"_s, price},     {u"transaction_createdBy"_s, u"4"_s},
            {u"transaction_cashAmount"_s, cash}, {u"transaction_moreInfo"_s, u"راتب شهر 3"_s},
            {u"transaction_bankAmount"_s, bank}, {u"transaction_clientId"_s, u"9"_s}};
}

// The id is what payEmployee() needs from the signed-in user; a user without one makes it fail
// before sending.
Users signedInOwner()
{
    Users u;
    u.userId = 4;
    u.userType = u"owner"_s;
    return u;
}

} // namespace

class TestPeopleApi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eachCallSendsItsRequest_data();
    void eachCallSendsItsRequest();
    void eachReplyEndsInItsOutcome_data();
    void eachReplyEndsInItsOutcome();

private:
    // Exists only while a row runs. It is still null when the data slots are called, so they must
    // not use it, and a call in a table has to stay inside a lambda.
    std::unique_ptr<ServiceBench> m_bench;
};

// A new backend for each row starts with no recorded requests, which the checks for exactly one
// request rely on. Signing in again also repairs what the rows that change currentUser leave
// behind.
void TestPeopleApi::init()
{
    m_bench = std::make_unique<ServiceBench>();
    AppGlobals::currentUser = signedInOwner();
}

void TestPeopleApi::cleanup()
{
    m_bench.reset();
    AppGlobals::currentUser.reset();
}

void TestPeopleApi::eachCallSendsItsRequest_data()
{
    // Rows stream their values in this column order and with exactly these types. That is why
    // lambdas are wrapped in ServiceCall and literals in QByteArray: Qt Test would store a bare
    // char literal as a QString, which does not fit the column.
    QTest::addColumn<ServiceCall>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<SentFields>("fields");
    QTest::addColumn<QByteArray>("rawBody"); // compared when not empty

    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray multipart = "multipart/form-data";
    const QByteArray text = "text/plain; charset=utf-8";

    QTest::newRow("clients list") << ServiceCall([] { return ClientsApi().fetchClients(); })
                                  << QByteArray("GET") << u"/backend/public/clients/show_clients.php"_s
                                  << QByteArray() << SentFields() << QByteArray();
    // The last argument picks the endpoint: false goes to add_client.php, true in the next row to
    // edit_client.php.
    QTest::newRow("client add: no id as null, empty text as empty")
        << ServiceCall([] { return ClientsApi().manageClients(u"150"_s, supplier(std::nullopt), false); })
        << QByteArray("POST") << u"/backend/public/clients/add_client.php"_s << multipart
        << supplierFields(u"null"_s, u"150"_s) << QByteArray();
    QTest::newRow("client edit") << ServiceCall([] {
        return ClientsApi().manageClients(u"0"_s, supplier(u"7"_s), true);
    }) << QByteArray("POST") << u"/backend/public/clients/edit_client.php"_s
                                 << multipart << supplierFields(u"7"_s, u"0"_s) << QByteArray();
    // The ids are sent as JSON but labelled text/plain, so there are no form fields to compare and
    // the raw body is checked instead.
    QTest::newRow("client deletion") << ServiceCall([] {
        return ClientsApi().deleteClient({12, 15});
    }) << QByteArray("POST") << u"/backend/public/clients/delete_client.php"_s
                                     << text << SentFields() << QByteArray(R"({"client_ids":[12,15]})");
    // An empty list is not stopped in the client; the request goes out with an empty array.
    QTest::newRow("deletion of no client")
        << ServiceCall([] { return ClientsApi().deleteClient({}); }) << QByteArray("POST")
        << u"/backend/public/clients/delete_client.php"_s << text << SentFields()
        << QByteArray(R"({"client_ids":[]})");

    QTest::newRow("employees list") << ServiceCall([] { return EmployeesApi().fetchEmployees(); })
                                    << QByteArray("GET") << u"/backend/public/employees/show_employees.php"_s
                                    << QByteArray() << SentFields() << QByteArray();
    // Built from the create fields with user_id in front, the place where the update request is
    // expected to have it.
    SentFields update = cashierFields(u"null"_s);
    update.prepend({u"user_id"_s, u"9"_s});
    QTest::newRow("employee update: user_id first, no birth date as null")
        << ServiceCall([] { return EmployeesApi().manageEmployee(true, cashier(9)); }) << QByteArray("POST")
        << u"/backend/public/employees/update_employee.php"_s << multipart << update << QByteArray();
    // The flag false selects create_employee.php. The birth date is set to an empty text here, to
    // set it apart from the unset one in the update row.
    QTest::newRow("employee create: no user_id, empty birth date as empty")
        << ServiceCall([] {
               Users u = cashier(std::nullopt);
               u.userDob = u""_s;
               return EmployeesApi().manageEmployee(false, u);
           })
        << QByteArray("POST") << u"/backend/public/employees/create_employee.php"_s << multipart
        << cashierFields(u""_s) << QByteArray();
    // This row and the next pin the argument order: of the three amounts the first lands in
    // transaction_bankAmount and the second in transaction_cashAmount. Whole amounts keep one
    // decimal, so 250 is sent as 250.0.
    QTest::newRow("salary 250 in cash")
        << ServiceCall([] { return EmployeesApi().payEmployee(u"راتب شهر 3"_s, u"9"_s, 0.0, 250.0, 250.0); })
        << QByteArray("POST") << u"/backend/public/employees/pay_employee.php"_s << form
        << payment(u"250.0"_s, u"250.0"_s, u"0.0"_s) << QByteArray();
    QTest::newRow("salary 12.5 by bank")
        << ServiceCall([] { return EmployeesApi().payEmployee(u"راتب شهر 3"_s, u"9"_s, 12.5, 0.0, 12.5); })
        << QByteArray("POST") << u"/backend/public/employees/pay_employee.php"_s << form
        << payment(u"12.5"_s, u"0.0"_s, u"12.5"_s) << QByteArray();
    QTest::newRow("attendance") << ServiceCall([] { return EmployeesApi().attendEmployee(u"9"_s); })
                                << QByteArray("POST") << u"/backend/public/employees/attend_employee.php"_s
                                << form << SentFields {{u"user_id"_s, u"9"_s}} << QByteArray();
}

void TestPeopleApi::eachCallSendsItsRequest()
{
    QFETCH(ServiceCall, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(SentFields, fields);
    QFETCH(QByteArray, rawBody);

    // No reply is scripted here, so the bench's own reply has to be one that the services decode
    // to a value.
    QCOMPARE(runService(call).kind, ServiceOutcome::Kind::Value);
    // Must come before first(), which needs a list that is not empty; a failed QCOMPARE leaves the
    // function.
    QCOMPARE(m_bench->backend.requests().size(), 1);
    const RecordedRequest &r = m_bench->backend.requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QVERIFY(!r.query);
    QCOMPARE(r.header("authorization"), std::optional<QByteArray>("Bearer tok-1"));
    // An empty column means that the header must be absent, as in the two list requests. Otherwise
    // only the start is compared, because a multipart header goes on with a boundary.
    if (contentType.isEmpty())
        QVERIFY(!r.hasHeader("Content-Type"));
    else
        QVERIFY(r.header("Content-Type").value_or(QByteArray()).startsWith(contentType));
    // For the list requests both columns are empty, so this compares with no fields and thereby
    // checks that nothing was sent in the body.
    if (rawBody.isEmpty())
        QCOMPARE(ServiceBench::fieldsOf(r), fields);
    else
        QCOMPARE(r.body, rawBody);
}

void TestPeopleApi::eachReplyEndsInItsOutcome_data()
{
    // A row gives the call, the scripted reply, the expected outcome and the number of requests
    // that must have arrived.
    addReplyColumns();

    using R = ScriptedReply;
    const Json ok = Json::parse(okJson.toStdString());
    const ServiceOutcome decoded = decodedOutcome(ok);
    // The two failure texts differ by a trailing blank, so keep it: "error" stands for a refused
    // status, "error " for a body that could not be decoded or built.
    const ServiceOutcome plain = failureOutcome(u"error"_s);
    const ServiceOutcome described = failureOutcome(u"error "_s);
    const ServiceCall list = [] {
        return ClientsApi().fetchClients();
    };
    const ServiceCall add = [] {
        return ClientsApi().manageClients(u"0"_s, supplier(std::nullopt), false);
    };
    const ServiceCall edit = [] {
        return ClientsApi().manageClients(u"0"_s, supplier(u"7"_s), true);
    };
    const ServiceCall remove = [] {
        return ClientsApi().deleteClient({12});
    };
    const ServiceCall employees = [] {
        return EmployeesApi().fetchEmployees();
    };
    const ServiceCall create = [] {
        return EmployeesApi().manageEmployee(false, cashier(std::nullopt));
    };
    const ServiceCall pay = [] {
        return EmployeesApi().payEmployee(u"n"_s, u"9"_s, 0.0, 250.0, 250.0);
    };
    const ServiceCall attend = [] {
        return EmployeesApi().attendEmployee(u"9"_s);
    };

    QTest::newRow("clients list 500") << list << R::json(okJson, 500) << plain << 1;
    QTest::newRow("clients list 200") << list << R::json(okJson) << decoded << 1;
    QTest::newRow("client add 200") << add << R::json(okJson) << decoded << 1;
    // Editing a client puts the status into its text, so 500 gives "error: 500" where other calls
    // give a bare "error".
    QTest::newRow("client edit 500") << edit << R::json(okJson, 500) << failureOutcome(u"error: 500"_s) << 1;
    QTest::newRow("client edit error page") << edit << R::typed(200, "text/html", htmlPage) << described << 1;
    QTest::newRow("client deletion 300") << remove << R::json(okJson, 300) << plain << 1;
    QTest::newRow("employees list 404") << employees << R::json(okJson, 404) << plain << 1;
    // Creating an employee does not go by the status: the same 500 is decoded when its body is
    // JSON and fails when it is an html page, as the next row shows.
    QTest::newRow("employee create 500 with JSON is decoded")
        << create << R::json(okJson, 500) << decoded << 1;
    QTest::newRow("employee create 500 error page")
        << create << R::typed(500, "text/html", htmlPage) << described << 1;
    QTest::newRow("salary payment 500") << pay << R::json(okJson, 500) << plain << 1;
    QTest::newRow("salary payment 200") << pay << R::json(okJson) << decoded << 1;
    QTest::newRow("attendance 500") << attend << R::json(okJson, 500) << plain << 1;

    // Failures while building the body: nothing is sent.
    QTest::newRow("salary payment with nobody signed in") << ServiceCall([] {
        AppGlobals::currentUser.reset();
        return EmployeesApi().payEmployee(u"n"_s, u"9"_s, 0.0, 250.0, 250.0);
    }) << R::json(okJson) << described << 0;
    // Users() is signed in but has no id, so there is nothing to send as the creator of the
    // payment.
    QTest::newRow("salary payment by a user without id") << ServiceCall([] {
        AppGlobals::currentUser = Users();
        return EmployeesApi().payEmployee(u"n"_s, u"9"_s, 0.0, 250.0, 250.0);
    }) << R::json(okJson) << described << 0;
    QTest::newRow("employee without a permission list") << ServiceCall([] {
        Users u = cashier(9);
        u.userPermissions.reset();
        return EmployeesApi().manageEmployee(true, u);
    }) << R::json(okJson) << described << 0;
}

void TestPeopleApi::eachReplyEndsInItsOutcome()
{
    // The columns are fetched inside the helper; the backend is passed in so that it can script
    // the reply and count the requests.
    verifyReplyRow(m_bench->backend);
}

QTEST_GUILESS_MAIN(TestPeopleApi)
#include "people_api_test.moc"
