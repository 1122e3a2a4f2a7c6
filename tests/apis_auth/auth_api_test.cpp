/*
 * Runs the sign-in, sign-up, configuration, support and exchange-rate calls against fake servers
 * and checks both the request that leaves and the outcome that a scripted reply turns into. Most
 * tests are tables: a _data slot adds rows, and the slot of the same name runs once for each row.
 * Before each row init() builds a new bench and resets the two globals used here, the app version
 * and the current shop, so that no row sees what another left behind. Calls to the shop's own
 * server are read back from the bench's backend, calls for rates from its separate rates server.
 * Where a row scripts a reply, it has to be queued before the call runs.
 */
#include "models/currency_api_model.h"
#include "services/apis/auth_api.h"
#include "services/apis/config_api.h"
#include "services/apis/currency_api.h"
#include "src/app_globals.h"
#include "tests/support/service_bench.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The password holds an @, a space and a plus, which form encoding has to escape; a plus left raw
// stands for a space there.
Users signInUser()
{
    Users u;
    u.userEmail = u"owner@shop.example"_s;
    u.userPassword = u"p@ss word+1"_s;
    return u;
}

// An owner as the sign-up form fills it: no phone given.
Users newOwner()
{
    Users u;
    u.userName = u"سارة"_s;
    u.userEmail = u"sara@shop.example"_s;
    u.userPassword = u"secret-1"_s;
    u.userCountry = u"egypt"_s;
    return u;
}

// The text fields expected from signUp(), in sending order, which matters because signUpWithLogo()
// compares names by index. The phone is the text "null" since newOwner() leaves it unset. Neither
// newOwner() nor signUp() passes a currency, so createOwner() has to supply user_currency itself.
SentFields signUpFields()
{
    return {{u"gym_name"_s, u"متجر النور"_s}, {u"gym_address"_s, u"القاهرة"_s},
            {u"user_name"_s, u"سارة"_s},      {u"user_email"_s, u"sara@shop.example"_s},
            {u"user_phone"_s, u"null"_s},     {u"user_password"_s, u"secret-1"_s},
            {u"user_country"_s, u"egypt"_s},  {u"user_currency"_s, u"ج.م"_s}};
}

// Hands on the task of createOwner() without being a coroutine itself. The AuthApi and the owner
// are temporaries that end when this returns, so the task must not refer to them after that. For
// the logo, std::nullopt means none was given and an empty text is an empty path; the tables
// expect no file for either.
QCoro::Task<ServiceResult> signUp(std::optional<QString> logo)
{
    return AuthApi().createOwner(u"القاهرة"_s, u"متجر النور"_s, std::move(logo), newOwner());
}

// The configuration as a result: its latest version as the value, none when there is none.
QCoro::Task<ServiceResult> configsAsResult()
{
    // There is no try here on purpose of the token failure test: a SecureStoreError thrown while
    // fetching passes through co_await to whoever waits for this task.
    const std::optional<ConfigsModel> configs = co_await ConfigApi().fetchConfigs();
    if (!configs)
        co_return ServiceResult::none();
    // A configuration without a latest version is still a value, with an empty text in its place;
    // only a missing configuration gives none.
    co_return ServiceResult::value(
        Json {{"update_needed", configs->updateNeeded},
              {"latest_version", configs->latestVersion.value_or(u""_s).toStdString()}});
}

// A rates document for one base currency, every rate 1.0.
Json ratesDocument(const std::string &code)
{
    // Taking the keys from CurrencyModel keeps the document complete when the model's list
    // changes. Rows for odd replies copy it and then alter an entry or two. For "egp" the result
    // is an object with a date and a member "egp" that holds the rates.
    Json table = Json::object();
    for (const std::string_view key : CurrencyModel::rateKeys())
        table[std::string(key)] = 1.0;
    return Json {{"date", "2025-03-01"}, {code, table}};
}

QByteArray bytesOf(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Passing std::nullopt gives a shop that has no currency, which is a different case from no shop
// at all; for the latter a test simply does not call this, as init() leaves the current shop
// empty.
void setShopCurrency(std::optional<QString> symbol)
{
    Vendors shop;
    shop.gymName = u"متجر النور"_s;
    shop.gymCurrency = std::move(symbol);
    AppGlobals::currentVendor = shop;
}

// Headers that Qt's HTTP client adds to every request by itself.
bool isTransportHeader(const QByteArray &name)
{
    // The names must be in lower case, because the lookup lowers the name it is given; an entry
    // with a capital would never match.
    static const QList<QByteArray> own
        = {"host", "connection", "accept-encoding", "accept-language", "user-agent"};
    return own.contains(name.toLower());
}

} // namespace

// Qt Test finds the slots by name: init() and cleanup() run around each row, and a _data slot
// feeds the test whose name it extends, so both have to be renamed together.
class TestAuthApi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eachCallSendsItsRequest_data();
    void eachCallSendsItsRequest();
    void signUpWithLogo();
    void eachReplyEndsInItsOutcome_data();
    void eachReplyEndsInItsOutcome();
    void configs_data();
    void configs();
    void tokenReadFailureSendsNothing_data();
    void tokenReadFailureSendsNothing();
    void ratesFetchedForTheShopsCurrency_data();
    void ratesFetchedForTheShopsCurrency();
    void ratesReplyEndsInItsOutcome_data();
    void ratesReplyEndsInItsOutcome();

private:
    // Held by pointer so that each row gets its own bench. The request counts in the tests rely on
    // this, since they count from zero.
    std::unique_ptr<ServiceBench> m_bench;
};

void TestAuthApi::init()
{
    m_bench = std::make_unique<ServiceBench>();
    // fetchConfigs() sends this as user_version and is expected to send nothing while it is unset.
    // Every row therefore starts with a version, and configs() takes it away where a row asks for
    // that.
    ConfigApi::appVersion = u"1.0.3"_s;
    AppGlobals::currentVendor.reset();
}

// A failing QCOMPARE or QVERIFY leaves the test function at once, so the globals are cleared here
// and not at the end of each test.
void TestAuthApi::cleanup()
{
    m_bench.reset();
    ConfigApi::appVersion.reset();
    AppGlobals::currentVendor.reset();
}

void TestAuthApi::eachCallSendsItsRequest_data()
{
    // The table is filled before init() runs for its first row, so no bench exists yet. The calls
    // are therefore wrapped as ServiceCall and made later, row by row. Each row must stream its
    // values in the order of these columns.
    QTest::addColumn<ServiceCall>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization"); // empty: no header at all
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<SentFields>("fields");

    // The header expected from calls that use the stored token. Rows with an empty authorization
    // check that the call leaves the header out.
    const QByteArray bearer = "Bearer tok-1";
    const QByteArray form = "application/x-www-form-urlencoded";
    QTest::newRow("token check") << ServiceCall([] { return AuthApi().tokenChecker(); }) << QByteArray("GET")
                                 << u"/backend/public/auth/token_checker.php"_s << bearer << QByteArray()
                                 << SentFields();
    QTest::newRow("sign-in, no header though a token is stored")
        << ServiceCall([] { return AuthApi().loginUser(signInUser()); }) << QByteArray("POST")
        << u"/backend/public/auth/login.php"_s << QByteArray() << form
        << SentFields {{u"user_email"_s, u"owner@shop.example"_s}, {u"user_password"_s, u"p@ss word+1"_s}};
    QTest::newRow("password reset, no header")
        << ServiceCall([] { return AuthApi().resetPassword(u"owner@shop.example"_s); }) << QByteArray("POST")
        << u"/backend/public/auth/reset_password.php"_s << QByteArray() << form
        << SentFields {{u"user_email"_s, u"owner@shop.example"_s}};
    QTest::newRow("sign-up without logo: text fields only, no phone as null")
        << ServiceCall([] { return signUp(std::nullopt); }) << QByteArray("POST")
        << u"/backend/public/auth/register.php"_s << QByteArray() << QByteArray("multipart/form-data")
        << signUpFields();
    // An empty path is an optional that is set, unlike std::nullopt above, yet the request has to
    // be the same.
    QTest::newRow("sign-up with an empty logo path sends no file")
        << ServiceCall([] { return signUp(u""_s); }) << QByteArray("POST")
        << u"/backend/public/auth/register.php"_s << QByteArray() << QByteArray("multipart/form-data")
        << signUpFields();
    QTest::newRow("configuration") << ServiceCall(&configsAsResult) << QByteArray("POST")
                                   << u"/backend/public/app/configs.php"_s << bearer << form
                                   << SentFields {{u"platform"_s, u"desktop"_s},
                                                  {u"user_version"_s, u"1.0.3"_s}};
    QTest::newRow("support report") << ServiceCall([] {
        return ConfigApi().sendTicket(u"الطابعة لا تطبع & تتوقف"_s);
    }) << QByteArray("POST") << u"/backend/public/app/send_ticket.php"_s
                                    << bearer << form
                                    << SentFields {{u"body"_s, u"الطابعة لا تطبع & تتوقف"_s}};
}

void TestAuthApi::eachCallSendsItsRequest()
{
    QFETCH(ServiceCall, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, contentType);
    QFETCH(SentFields, fields);

    // No reply is scripted here, so the row relies on what the backend answers by itself. That
    // answer must give a value, and for the configuration row it must also be readable as a
    // ConfigsModel.
    const ServiceOutcome outcome = runService(call);
    QCOMPARE(outcome.kind, ServiceOutcome::Kind::Value);
    // This also guards first() below, which needs a list that is not empty: with no request the
    // test ends here.
    QCOMPARE(m_bench->backend.requests().size(), 1);
    const RecordedRequest &r = m_bench->backend.requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QVERIFY(!r.query);
    if (authorization.isEmpty())
        QVERIFY(!r.hasHeader("authorization"));
    else
        QCOMPARE(r.header("authorization").value_or(QByteArray()), authorization);
    // Only the start of the type is compared, because a multipart type is followed by a boundary
    // that a row cannot know.
    if (contentType.isEmpty())
        QVERIFY(!r.hasHeader("Content-Type"));
    else
        QVERIFY(r.header("Content-Type").value_or(QByteArray()).startsWith(contentType));
    // The token check expects an empty list, so its GET must carry no fields.
    QCOMPARE(ServiceBench::fieldsOf(r), fields);
}

void TestAuthApi::signUpWithLogo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logo = dir.filePath(u"logo.png"_s);
    // The 20 bytes are the 8 of a PNG signature and 12 of text. With 0x89 and line ends among
    // them, a body handled as text could arrive changed.
    const QByteArray image("\x89PNG\r\n\x1a\n-image-bytes", 20);
    {
        // The inner block closes the file before signUp() reads it; until then written bytes may
        // still sit in the buffer.
        QFile file(logo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    QCOMPARE(runService([&] { return signUp(logo); }).kind, ServiceOutcome::Kind::Value);

    QCOMPARE(m_bench->backend.requests().size(), 1);
    const QList<MultipartPart> parts = FakeBackend::parseMultipart(m_bench->backend.requests().first());
    // Eight text fields and the file make nine parts, with the file last. Only the names of the
    // text parts are compared here; their values are covered by the sign-up rows of
    // eachCallSendsItsRequest().
    QCOMPARE(parts.size(), signUpFields().size() + 1);
    for (qsizetype i = 0; i < signUpFields().size(); ++i)
        QCOMPARE(parts[i].name(), signUpFields()[i].first);
    const MultipartPart &file = parts.last();
    QCOMPARE(file.name(), u"gym_image"_s);
    // Just the base name is expected, without the path of the temporary directory.
    QCOMPARE(file.fileName(), std::optional<QString>(u"logo.png"_s));
    QCOMPARE(file.header("content-type"), std::optional<QByteArray>("application/octet-stream"));
    QCOMPARE(file.data, image);
}

void TestAuthApi::eachReplyEndsInItsOutcome_data()
{
    // Each row gives the call, the scripted reply, the expected outcome and the number of requests
    // that may reach the backend.
    addReplyColumns();

    using R = ScriptedReply;
    const ServiceCall tokenCheck = [] {
        return AuthApi().tokenChecker();
    };
    const ServiceCall signIn = [] {
        return AuthApi().loginUser(signInUser());
    };
    const ServiceCall signUpCall = [] {
        return signUp(std::nullopt);
    };
    const ServiceCall ticket = [] {
        return ConfigApi().sendTicket(u"x"_s);
    };
    // Two failure texts occur in this table: this one, for a reply that cannot be decoded or a
    // call that cannot be built, and "error: 409" for a sign-up refused by its status.
    const ServiceOutcome described = failureOutcome(u"error "_s);

    // A message holding the letters "error" is still a reply, not a failure.
    const QByteArray expired = R"({"success":false,"message":"error: token expired"})";
    QTest::newRow("token check 401 with success false is decoded")
        << tokenCheck << R::json(expired, 401) << decodedOutcome(Json::parse(expired.toStdString())) << 1;
    QTest::newRow("token check error page")
        << tokenCheck << R::typed(404, "text/html", htmlPage) << described << 1;
    QTest::newRow("sign-in 500 with JSON is decoded")
        << signIn << R::json(okJson, 500) << decodedOutcome(Json::parse(okJson.toStdString())) << 1;
    QTest::newRow("sign-in empty body") << signIn << R::json("") << described << 1;
    const QByteArray token = R"({"success":true,"message":"ok","user_token":"abc"})";
    QTest::newRow("sign-up 200 JSON is decoded")
        << signUpCall << R::json(token) << decodedOutcome(Json::parse(token.toStdString())) << 1;
    // For sign-up the status decides: the same okJson that sign-in and the support report decode
    // with status 500 is a failure here.
    QTest::newRow("sign-up 409") << signUpCall << R::json(okJson, 409) << failureOutcome(u"error: 409"_s)
                                 << 1;
    QTest::newRow("support report 500 with JSON is decoded")
        << ticket << R::json(okJson, 500) << decodedOutcome(Json::parse(okJson.toStdString())) << 1;

    // A sign-in without a password has no text to send: nothing goes out.
    QTest::newRow("sign-in without password") << ServiceCall([] {
        Users u = signInUser();
        u.userPassword.reset();
        return AuthApi().loginUser(u);
    }) << R::json(okJson) << described << 0;
}

void TestAuthApi::eachReplyEndsInItsOutcome()
{
    // The row's values are not passed on; the shared check fetches them from the columns that
    // addReplyColumns() declared, so the two belong together.
    verifyReplyRow(m_bench->backend);
}

void TestAuthApi::configs_data()
{
    QTest::addColumn<bool>("versionKnown");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<std::optional<QString>>("latestVersion"); // none: no configuration
    QTest::addColumn<int>("sent");

    using R = ScriptedReply;
    const QByteArray config = R"({"update_needed":true,"is_forced":false,"latest_version":"1.2.0"})";
    // The queued reply would be a good one, so only the missing version can be the reason for
    // getting nothing.
    QTest::newRow("version not known yet sends nothing")
        << false << R::json(config) << std::optional<QString>() << 0;
    QTest::newRow("object") << true << R::json(config) << std::optional<QString>(u"1.2.0"_s) << 1;
    QTest::newRow("object with status 500 is read")
        << true << R::json(config, 500) << std::optional<QString>(u"1.2.0"_s) << 1;
    QTest::newRow("array") << true << R::json("[1,2]") << std::optional<QString>() << 1;
    // The text "true" is not taken for a boolean: the expected result is no configuration at all.
    QTest::newRow("is_forced as text")
        << true << R::json(R"({"is_forced":"true"})") << std::optional<QString>() << 1;
    QTest::newRow("error page") << true << R::typed(500, "text/html", htmlPage) << std::optional<QString>()
                                << 1;
    QTest::newRow("empty body") << true << R::json("") << std::optional<QString>() << 1;
}

void TestAuthApi::configs()
{
    QFETCH(bool, versionKnown);
    QFETCH(ScriptedReply, reply);
    QFETCH(std::optional<QString>, latestVersion);
    QFETCH(int, sent);

    if (!versionKnown)
        ConfigApi::appVersion.reset();
    m_bench->backend.enqueue(reply);
    // Awaited directly and not through configsAsResult(), which would turn a missing latest
    // version into an empty text.
    const std::optional<ConfigsModel> configs = waitTask(ConfigApi().fetchConfigs());
    QCOMPARE(m_bench->backend.requests().size(), sent);
    // A row without an expected version expects no configuration, so this table cannot describe a
    // configuration that merely lacks its version.
    QCOMPARE(configs.has_value(), latestVersion.has_value());
    if (configs) {
        QCOMPARE(configs->latestVersion, latestVersion);
        // Both rows that yield a configuration use the same document, in which update_needed is
        // true.
        QVERIFY(configs->updateNeeded);
    }
}

void TestAuthApi::tokenReadFailureSendsNothing_data()
{
    QTest::addColumn<ServiceCall>("call");
    QTest::addColumn<bool>("throws");

    // The store failure must not vanish into "no configuration".
    QTest::newRow("configuration") << ServiceCall(&configsAsResult) << true;
    QTest::newRow("token check") << ServiceCall([] { return AuthApi().tokenChecker(); }) << true;
    QTest::newRow("support report") << ServiceCall([] { return ConfigApi().sendTicket(u"x"_s); }) << true;
    QTest::newRow("sign-in reads no token")
        << ServiceCall([] { return AuthApi().loginUser(signInUser()); }) << false;
    QTest::newRow("password reset reads no token")
        << ServiceCall([] { return AuthApi().resetPassword(u"a@b.example"_s); }) << false;
    QTest::newRow("sign-up reads no token") << ServiceCall([] { return signUp(std::nullopt); }) << false;
}

void TestAuthApi::tokenReadFailureSendsNothing()
{
    QFETCH(ServiceCall, call);
    QFETCH(bool, throws);

    // tokenFails() gives a reference to a switch of the class; setting it makes the token read
    // fail for the call below.
    ServiceBench::tokenFails() = true;
    bool thrown = false;
    // Only a SecureStoreError counts as the expected failure; another exception type is not caught
    // here.
    try {
        waitTask(call());
    } catch (const SecureStoreError &) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    // A failed read has to stop the call before anything leaves. Calls that read no token still
    // send their one request with the switch on.
    QCOMPARE(m_bench->backend.requests().size(), throws ? 0 : 1);
}

void TestAuthApi::ratesFetchedForTheShopsCurrency_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("code");

    QTest::newRow("Egyptian pound") << u"ج.م"_s << u"egp"_s;
    QTest::newRow("dirham") << u"د.إ"_s << u"aed"_s;
    // $, kr and ₨ are each used by more than one currency, so these rows fix which code wins: usd,
    // sek and pkr.
    QTest::newRow("$ is the first row, USD") << u"$"_s << u"usd"_s;
    QTest::newRow("€") << u"€"_s << u"eur"_s;
    QTest::newRow("kr is SEK") << u"kr"_s << u"sek"_s;
    QTest::newRow("₨ is PKR") << u"₨"_s << u"pkr"_s;
    QTest::newRow("L is ALL") << u"L"_s << u"all"_s;
}

void TestAuthApi::ratesFetchedForTheShopsCurrency()
{
    QFETCH(QString, symbol);
    QFETCH(QString, code);

    setShopCurrency(symbol);
    // The reply has to carry its table under the code that the symbol leads to: for ₨ that is
    // "pkr".
    m_bench->rates.enqueue(ScriptedReply::json(bytesOf(ratesDocument(code.toStdString()))));
    const ServiceOutcome outcome = runService([] { return CurrencyApi().fetchCurrenciesExchange(); });
    // Success is reported as none, not as a value: the outcome does not carry the rates.
    QCOMPARE(outcome.kind, ServiceOutcome::Kind::None);

    // Rates come from a server of their own, so the shop's backend must see no request.
    QCOMPARE(m_bench->backend.requests().size(), 0);
    QCOMPARE(m_bench->rates.requests().size(), 1);
    const RecordedRequest &r = m_bench->rates.requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    // For the Egyptian pound this is /v1/currencies/egp.min.json, with the code in lower case.
    QCOMPARE(r.path, u"/v1/currencies/"_s + code + u".min.json"_s);
    QVERIFY(!r.query);
    // Anything beyond Qt's own headers fails the row, so a bearer token sent to the rates server
    // would show up here.
    for (const auto &[name, value] : r.headers)
        QVERIFY2(isTransportHeader(name), name.constData());
}

void TestAuthApi::ratesReplyEndsInItsOutcome_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<std::optional<QString>>("symbol");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("failure"); // a part of the failure's description; empty: success
    QTest::addColumn<int>("sent");

    using R = ScriptedReply;
    const std::optional<QString> pound = u"ج.م"_s;
    const Json rates = ratesDocument("egp");
    const R good = R::json(bytesOf(rates));

    // The first four rows fail before a request is made, although a good reply is waiting; the
    // text looked for names the cause or the symbol itself.
    QTest::newRow("no shop") << false << pound << good << u"shop"_s << 0;
    QTest::newRow("shop without currency") << true << std::optional<QString>() << good << u"currency"_s << 0;
    QTest::newRow("symbol in no row") << true << std::optional<QString>(u"XYZ"_s) << good << u"XYZ"_s << 0;
    QTest::newRow("a code is not a symbol")
        << true << std::optional<QString>(u"EGP"_s) << good << u"EGP"_s << 0;

    // Copying a Json copies its whole content, so altering the copy leaves rates intact for the
    // later rows.
    Json noZwl = rates;
    noZwl["egp"].erase("zwl");
    QTest::newRow("table without zwl") << true << pound << R::json(bytesOf(noZwl)) << u"zwl"_s << 1;
    Json boolRate = rates;
    boolRate["egp"]["usd"] = true;
    QTest::newRow("rate given as true") << true << pound << R::json(bytesOf(boolRate)) << u"true"_s << 1;
    QTest::newRow("error page") << true << pound << R::typed(404, "text/html", htmlPage) << u"parse"_s << 1;
    QTest::newRow("array") << true << pound << R::json("[]") << u"object"_s << 1;
    // A missing base table is no failure, as a later row shows, so the numeric date alone must
    // cause this one.
    QTest::newRow("date as a number") << true << pound << R::json(R"({"date":20250301})") << u"date"_s << 1;

    // A rate may arrive as a text such as "3.5", while the boolean above is refused.
    Json textRates = rates;
    textRates["egp"]["usd"] = "3.5";
    textRates["egp"]["eur"] = 0.0204567;
    QTest::newRow("rates as texts and long decimals")
        << true << pound << R::json(bytesOf(textRates)) << QString() << 1;
    QTest::newRow("base table null") << true << pound << R::json(R"({"date":"2025-03-01","egp":null})")
                                     << QString() << 1;
    QTest::newRow("no base table") << true << pound << R::json(R"({"date":"2025-03-01"})") << QString() << 1;
    QTest::newRow("status 404 with a document is read")
        << true << pound << R::json(bytesOf(rates), 404) << QString() << 1;
}

void TestAuthApi::ratesReplyEndsInItsOutcome()
{
    QFETCH(bool, signedIn);
    QFETCH(std::optional<QString>, symbol);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, failure);
    QFETCH(int, sent);

    // Without this the current shop stays empty from init(), and the row's symbol goes unused.
    if (signedIn)
        setShopCurrency(symbol);
    m_bench->rates.enqueue(reply);
    const ServiceOutcome outcome = runService([] { return CurrencyApi().fetchCurrenciesExchange(); });
    QCOMPARE(m_bench->rates.requests().size(), sent);
    if (failure.isEmpty()) {
        QCOMPARE(outcome.kind, ServiceOutcome::Kind::None);
    } else {
        QCOMPARE(outcome.kind, ServiceOutcome::Kind::Failure);
        // The text must start with "error " and also hold the row's part, so for the symbol XYZ a
        // bare "error " is not enough.
        QVERIFY2(outcome.text.startsWith(u"error "_s) && outcome.text.contains(failure),
                 qPrintable(outcome.text));
    }
}

// The tests get an event loop without a GUI. The .moc include has to come after the class, since
// the generated code needs its definition.
QTEST_GUILESS_MAIN(TestAuthApi)
#include "auth_api_test.moc"
