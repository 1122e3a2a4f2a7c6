/*
 * Runs the backend as a separate process and checks it from outside, through its output, its exit
 * code and HTTP. A test calls start() to launch the program and learn its port, talks to it
 * through BackendHttp, and ends it with stop(). With the demo shop, demoLines() has to follow
 * start(), because it expects the port line to be consumed already. The tests share one database
 * file, so what one of them stores is there for the next.
 */
#include "tests/backend/backend_http.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/prctl.h>

#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using json = nlohmann::json;

// The server program as run.sh starts it: its port line, the demo shop, the command-line options.
class BackendProcessTest : public QObject
{
    Q_OBJECT

private:
    // Holds the shop.sqlite that every run opens, so a shop outlives the process that filled it.
    // The password test depends on this, as it starts the program three times on the same data.
    QTemporaryDir m_dir;

    // Starts the program and gives its port, read from the first line of its output.
    quint16 start(QProcess &process, const QStringList &extra)
    {
        process.setProgram(QString::fromUtf8(POS_BACKEND_EXE));
        // Port 0 lets the system choose a free port, so runs side by side do not collide; the real
        // number is then read from the output.
        process.setArguments(QStringList {u"--port"_s, u"0"_s, u"--data"_s, m_dir.filePath(u"shop.sqlite"_s)}
                             + extra);
        // The server goes with this test even when the test dies.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start();
        if (!process.waitForStarted(10'000))
            return 0;
        QElapsedTimer t;
        t.start();
        // Output can arrive in pieces, so the wait goes on until a whole line is there and not
        // just the first bytes of one.
        while (!process.canReadLine() && t.elapsed() < 20'000)
            process.waitForReadyRead(200);
        // With no line after 20 seconds the text is empty and converts to 0, the same value as for
        // a program that did not start. Callers test for a port above 0.
        return quint16(process.readLine().trimmed().toUInt());
    }

    // The two demo sign-in lines, printed once the demo shop is filled (slow under sanitizers). They
    // may already have come in with the port line.
    static QByteArray demoLines(QProcess &process)
    {
        QByteArray printed = process.readAllStandardOutput();
        // The 120 seconds apply to each wait and not to the whole loop. On a timeout the lines
        // read so far are returned, and the caller's check of their text fails.
        while (printed.count('\n') < 2 && process.waitForReadyRead(120'000))
            printed += process.readAllStandardOutput();
        return printed;
    }

    static void stop(QProcess &process)
    {
        // The program is first asked to end by itself, so it can close its database; it is killed
        // only after five seconds.
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }

private slots:
    void demoShopSignsIn()
    {
        QProcess p;
        const quint16 port = start(p, {u"--seed-demo"_s});
        QVERIFY(port > 0);
        // Then the demo sign-in, on two lines.
        const QByteArray printed = demoLines(p);
        QVERIFY(printed.contains("owner@demo.shop / demo-shop-2025"));
        QVERIFY(printed.contains("cashier@demo.shop / demo-shop-2025"));
        BackendHttp http(port);
        // The demo sign-in printed at start.
        const auto owner = http.postForm(
            BackendHttp::api(u"auth/login"_s),
            {{u"user_email"_s, u"owner@demo.shop"_s}, {u"user_password"_s, u"demo-shop-2025"_s}});
        QVERIFY(owner.success());
        const QString token = QString::fromStdString(owner.json["user_token"].get<std::string>());
        const auto products = http.get(BackendHttp::api(u"products/show_products"_s), token);
        QCOMPARE(products.json["products"].size(), size_t(200));
        QVERIFY(products.json["categories"].size() >= 5);
        QVERIFY(http.get(BackendHttp::api(u"cashier/show_transactions"_s), token).json["transactions"].size()
                > 100);
        const json staff = http.get(BackendHttp::api(u"employees/show_employees"_s), token).json["employees"];
        QCOMPARE(staff.size(), size_t(2));
        // The second entry is the one with attendance records; the loop below takes its arrivals
        // from there.
        QVERIFY(staff[1]["attendance"].size() > 10);
        // Arrivals between 08:45 and 09:14, late after 09:00:59.
        for (const json &log : staff[1]["attendance"]) {
            // The date takes ten characters and its separator one, so the time starts at index 11.
            // It has a fixed width with leading zeros, which is why comparing texts gives the
            // order of the times.
            const QString arrival = QString::fromStdString(log["log_dateStarted"].get<std::string>()).mid(11);
            QVERIFY2(arrival >= u"08:45:00"_s && arrival <= u"09:14:00"_s, qPrintable(arrival));
            // The last second that counts as on time is 09:00:59, so 09:00:30 must not be marked
            // late and 09:01:00 must.
            QCOMPARE(log["is_late"].get<bool>(), arrival > u"09:00:59"_s);
        }
        const auto treasury = http.get(BackendHttp::api(u"treasury/show_treasury"_s), token);
        QVERIFY(treasury.json["balance"].is_number());

        // The employee signs in with the same demo password and gets the till's catalogue only.
        const auto employee = http.postForm(
            BackendHttp::api(u"auth/login"_s),
            {{u"user_email"_s, u"cashier@demo.shop"_s}, {u"user_password"_s, u"demo-shop-2025"_s}});
        QVERIFY(employee.success());
        const QString staffToken = QString::fromStdString(employee.json["user_token"].get<std::string>());
        QVERIFY(http.get(BackendHttp::api(u"products/show_products"_s), staffToken).success());
        // The same request succeeded with the owner's token above, so the refusal comes from the
        // employee's role.
        QVERIFY(!http.get(BackendHttp::api(u"treasury/show_treasury"_s), staffToken).success());

        // Rates and the installer are served beside the endpoints.
        const auto rates = http.get(u"/v1/currencies/egp.min.json"_s);
        QVERIFY(rates.json["date"].is_string());
        QCOMPARE(rates.json["egp"].size(), size_t(338));
        QVERIFY(rates.json["egp"]["zwl"].is_number());
        // A well-formed path with an unknown currency has to be a 404 and not an empty table.
        QCOMPARE(http.get(u"/v1/currencies/zzz.min.json"_s).status, 404);

        // Nothing else was printed: no token and no password reached the output.
        stop(p);
        // Read only after the process has been stopped, so that nothing can be printed later.
        // demoLines() has already taken the two sign-in lines, so whatever is left is unexpected.
        const QByteArray rest = p.readAllStandardOutput();
        QVERIFY2(rest.isEmpty(), rest.constData());
        QVERIFY(!p.readAllStandardError().contains(token.toLatin1()));
    }

    void faultsAndConfiguration()
    {
        QProcess p;
        // One run carries all the faults, each tied to a different endpoint, so they do not
        // disturb one another; the delay is measured on the first request.
        const quint16 port = start(
            p,
            {u"--fault-500"_s, u"products/show_products"_s, u"--fault-malformed"_s,
             u"cashier/show_transactions"_s, u"--fault-drop"_s, u"clients/show_clients"_s, u"--fault-delay"_s,
             u"300"_s, u"--maintenance"_s, u"--maintenance-message"_s, u"صيانة مجدولة"_s,
             u"--latest-version"_s, u"2.0.0"_s, u"--forced-update"_s, u"--new-feature"_s, u"تقارير أسرع"_s});
        QVERIFY(port > 0);
        BackendHttp http(port);
        QElapsedTimer t;
        t.start();
        // The token is made up and belongs to no session, yet a 500 is expected, so the fault has
        // to come before the sign-in check.
        const auto failing = http.get(BackendHttp::api(u"products/show_products"_s), QString(64, u'0'));
        QVERIFY(t.elapsed() >= 300);
        QCOMPARE(failing.status, 500);
        const auto broken = http.get(BackendHttp::api(u"cashier/show_transactions"_s), QString(64, u'0'));
        QCOMPARE(broken.status, 200);
        // read() turns a body that cannot be parsed into a null value, so null here means that the
        // reply was broken on purpose although its status is 200.
        QVERIFY(broken.json.is_null());
        // A dropped connection leaves no HTTP status, which BackendHttp reports as not connected.
        QVERIFY(!http.get(BackendHttp::api(u"clients/show_clients"_s), QString(64, u'0')).connected);

        // The client says 1.0.0 while the server was started with 2.0.0 as the latest version, so
        // an update is needed; further down the client says 2.0.0 and none is.
        const auto config = http.postForm(BackendHttp::api(u"app/configs"_s),
                                          {{u"platform"_s, u"desktop"_s}, {u"user_version"_s, u"1.0.0"_s}});
        QVERIFY(config.json["is_maintenance"] == true);
        QVERIFY(config.json["update_needed"] == true);
        QVERIFY(config.json["is_forced"] == true);
        QCOMPARE(QString::fromStdString(config.json["maintenance_message"].get<std::string>()),
                 u"صيانة مجدولة"_s);
        QCOMPARE(config.json["new_features"].size(), size_t(1));
        const QString link = QString::fromStdString(config.json["link"].get<std::string>());
        // Only the path of the link is used, because BackendHttp puts its own host and port in
        // front of it.
        const auto installer = http.get(QUrl(link).path());
        QCOMPARE(installer.status, 200);
        QVERIFY(!installer.body.isEmpty());
        const auto current = http.postForm(BackendHttp::api(u"app/configs"_s),
                                           {{u"platform"_s, u"desktop"_s}, {u"user_version"_s, u"2.0.0"_s}});
        QVERIFY(current.json["update_needed"] == false);
        stop(p);
    }

    void setPasswordFromStandardInput()
    {
        QProcess seed;
        const quint16 seedPort = start(seed, {u"--seed-demo"_s});
        QVERIFY(seedPort > 0);
        // Waits until the demo shop is filled; signing in earlier could fail because the cashier
        // does not exist yet.
        QVERIFY(demoLines(seed).contains("cashier@demo.shop"));
        // A token from before the change; a reset request alone, which anyone may send, keeps it.
        QString before;
        {
            // The client lives in its own block, so its connections are closed before the server
            // is stopped.
            BackendHttp http(seedPort);
            const auto signIn = http.postForm(
                BackendHttp::api(u"auth/login"_s),
                {{u"user_email"_s, u"cashier@demo.shop"_s}, {u"user_password"_s, u"demo-shop-2025"_s}});
            before = QString::fromStdString(signIn.json.value("user_token", std::string()));
            QVERIFY(!before.isEmpty());
            QVERIFY(http.postForm(BackendHttp::api(u"auth/reset_password"_s),
                                  {{u"user_email"_s, u"cashier@demo.shop"_s}})
                        .status
                    != 0);
            QVERIFY(http.get(BackendHttp::api(u"auth/token_checker"_s), before).success());
        }
        // The server is stopped before the password is changed, so the two processes do not work
        // on the database file at the same time.
        stop(seed);

        QProcess admin;
        admin.setProgram(QString::fromUtf8(POS_BACKEND_EXE));
        admin.setArguments(
            {u"--data"_s, m_dir.filePath(u"shop.sqlite"_s), u"--set-password"_s, u"cashier@demo.shop"_s});
        admin.start();
        // The new password is the line on standard input, so it does not show up among the process
        // arguments; closing the channel afterwards tells the program that no more will come.
        admin.write("a-new-password\n");
        admin.closeWriteChannel();
        QVERIFY(admin.waitForFinished(20'000));
        QCOMPARE(admin.exitCode(), 0);

        QProcess p;
        // Started without the demo option, so the cashier and the new password can come only from
        // the file.
        const quint16 port = start(p, {});
        BackendHttp http(port);
        // The new password ends the sessions opened with the old one.
        const auto ended = http.get(BackendHttp::api(u"auth/token_checker"_s), before);
        QCOMPARE(ended.status, 401);
        QCOMPARE(ended.message(), u"انتهت الجلسة، برجاء تسجيل الدخول مرة أخرى"_s);
        const auto signIn = http.postForm(
            BackendHttp::api(u"auth/login"_s),
            {{u"user_email"_s, u"cashier@demo.shop"_s}, {u"user_password"_s, u"a-new-password"_s}});
        QVERIFY(signIn.success());
        QVERIFY(http.get(BackendHttp::api(u"auth/token_checker"_s),
                         QString::fromStdString(signIn.json["user_token"].get<std::string>()))
                    .success());
        // The old password must fail as well; otherwise the change would only have added a second
        // one.
        QVERIFY(!http.postForm(BackendHttp::api(u"auth/login"_s),
                               {{u"user_email"_s, u"cashier@demo.shop"_s},
                                {u"user_password"_s, u"demo-shop-2025"_s}})
                     .success());
        stop(p);
    }
};

QTEST_GUILESS_MAIN(BackendProcessTest)
#include "backend_process_test.moc"
