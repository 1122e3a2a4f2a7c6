/*
 * Writes hand-built HTTP bytes to a server started by the test itself and checks the status, the
 * JSON message and, where it matters, that the connection is closed. A request usually goes from
 * formPost or a literal through send, which opens a socket, writes and lets readReply pick the
 * answer apart; tests that keep a socket open call connectFrom themselves. Each test begins with a
 * new server on an empty data directory, and those needing other limits drop it and call
 * startServer again. The socket waits block the test's thread without running an event loop, so
 * the server has to answer from another one.
 */
#include "backend/backend_server.h"
#include "tests/backend/backend_http.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace backend;
using json = nlohmann::json;

namespace {

// A raw reply: status, the JSON envelope, and whether the server closed the connection after it.
struct RawReply
{
    // Stays 0 when no complete header arrived, for instance after a failed connection or a
    // time-out, so such a case fails the status check.
    int status = 0;
    json body;
    // Filled in by send on request. Without watchClose it stays false whatever the server does, so
    // it says nothing then.
    bool closed = false;
    QString message() const
    {
        return body.is_object() && body["message"].is_string()
            ? QString::fromStdString(body["message"].get<std::string>())
            : QString();
    }
};

// Reads one reply of a kept-alive or closing connection; what follows it stays in pending.
RawReply readReply(QTcpSocket &s, QByteArray &pending, int timeoutMs = 5000)
{
    RawReply r;
    // Takes over the bytes left by the previous call and empties pending. With several replies on
    // one connection the next one may already be here, complete, before anything is read from the
    // socket.
    QByteArray data = std::exchange(pending, {});
    QElapsedTimer t;
    t.start();
    qsizetype headEnd = -1;
    qint64 length = -1;
    while (t.elapsed() < timeoutMs) {
        // The header is parsed once, when its closing blank line first appears; headEnd stays at
        // -1 until then.
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = data.left(headEnd).toLower();
            // In "http/1.1 200 ok" the three status digits start at offset 9.
            r.status = head.mid(9, 3).toInt();
            // The leading line break makes sure that a header name is matched at the start of a
            // line. The text searched for is 17 bytes long, so the value begins at at + 17. A
            // reply without the header counts as having an empty body.
            const qsizetype at = head.indexOf("\r\ncontent-length:");
            length = at >= 0 ? head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toLongLong()
                             : 0;
        }
        // The 4 is the blank line after the header. With the header ending at 120 and a length of
        // 30, the reply is complete at 154 bytes.
        if (headEnd >= 0 && data.size() >= headEnd + 4 + length)
            break;
        // A closed connection ends the loop only once its buffer is empty, since bytes that came
        // in before the close can still be read.
        if (s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() == 0)
            break;
        // Waits in short steps so that the deadline and the state of the connection are looked at
        // again about every 100 ms.
        if (s.bytesAvailable() == 0)
            s.waitForReadyRead(100);
        data += s.readAll();
    }
    if (headEnd >= 0) {
        const QByteArray body = data.mid(headEnd + 4, length);
        // With the last argument false, text that is not JSON gives a discarded value instead of
        // an exception, and the is_object checks in the tests then fail in the normal way.
        r.body = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        pending = data.mid(headEnd + 4 + length);
    }
    return r;
}

// Reads and throws away whatever comes until the peer closes or the time is up. The wait is what
// lets the socket notice the close: no event loop runs here, so the state would not change by
// itself.
bool closedSoon(QTcpSocket &s, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
        s.waitForReadyRead(50);
        s.readAll();
    }
    return s.state() != QAbstractSocket::ConnectedState;
}

// The body must already be percent-encoded, with %40 for the at sign. extra takes whole header
// lines, each with its own line break, since the blank line that ends the header follows it
// directly.
QByteArray formPost(const QString &areaScript, const QByteArray &body, const QByteArray &extra = {})
{
    return "POST " + BackendHttp::api(areaScript).toLatin1()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
          "application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
}

} // namespace

// The door of the server: framing, sizes, connections and time-outs, and the limits per address on
// sign-ins and password resets, spoken as raw HTTP from chosen loopback addresses.
class BackendDoorTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the server so that it is destroyed after it: the data file lies in this
    // directory and must outlast the server using it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BackendServer> m_server;

    // Uses the same data file every time. A test that wants other limits must reset m_server
    // first, because the assignment below would build the new server while the old one still
    // existed.
    void startServer(const HttpLimits &limits = {})
    {
        BackendOptions options;
        options.dataFile = m_dir->filePath(u"door.sqlite"_s);
        options.limits = limits;
        m_server = std::make_unique<BackendServer>(options);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    // Binding before connecting sets the source address, so one machine can appear as several
    // clients to limits kept per address. This needs a system that accepts the whole loopback
    // range. The waits are not checked here; a failed connection shows up as status 0 in the
    // reply.
    std::unique_ptr<QTcpSocket> connectFrom(const QString &source = u"127.0.0.1"_s)
    {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(source));
        s->connectToHost(QHostAddress::LocalHost, m_server->port());
        s->waitForConnected(5000);
        return s;
    }

    // One request on a connection of its own; with watchClose, waits to see whether the server closes it.
    RawReply send(const QByteArray &request, const QString &source = u"127.0.0.1"_s, bool watchClose = false)
    {
        auto s = connectFrom(source);
        s->write(request);
        s->waitForBytesWritten(5000);
        QByteArray pending;
        RawReply r = readReply(*s, pending);
        if (watchClose)
            r.closed = closedSoon(*s, 3000);
        return r;
    }

    // Returns the new owner's token, or an empty string if the sign-up failed. The password set
    // here is the one the sign-in test sends as the right one.
    QString signUp(const QString &email)
    {
        BackendHttp http(m_server->port());
        const auto r = http.postMultipart(BackendHttp::api(u"auth/register"_s),
                                          {{u"gym_name"_s, u"متجر"_s},
                                           {u"gym_address"_s, QString()},
                                           {u"user_name"_s, u"المالك"_s},
                                           {u"user_email"_s, email},
                                           {u"user_phone"_s, QString()},
                                           {u"user_password"_s, u"right-password"_s},
                                           {u"user_country"_s, u"egypt"_s},
                                           {u"user_currency"_s, u"EGP"_s}});
        return r.success() ? QString::fromStdString(r.json["user_token"].get<std::string>()) : QString();
    }

private slots:
    // Qt Test calls this before every test and every data row, so counts of failed sign-ins or
    // resets do not carry over from one to the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        startServer();
    }

    // The server goes before its directory, as its data file is still in use until then.
    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    void framingRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Ends after a complete header line and without the blank line, so each row can add its
        // own length headers and close the header itself.
        const QByteArray login = "POST /backend/public/auth/login.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\n";
        const QString framing = u"صيغة الطلب غير صالحة"_s;
        // The five bytes "user_" fit the first length, so what is wrong is the second header. The
        // next row repeats the same value and is refused as well: two lengths are not accepted
        // even when they agree.
        QTest::newRow("two lengths that differ")
            << login + "Content-Length: 5\r\nContent-Length: 40\r\n\r\nuser_" << 400 << framing;
        QTest::newRow("two equal lengths")
            << login + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nuser_" << 400 << framing;
        // Tried in both orders, because a check made while the headers are being read could catch
        // one order and miss the other.
        QTest::newRow("length and chunked")
            << login + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << 400 << framing;
        QTest::newRow("chunked and length")
            << login + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"
            << 400 << framing;
        QTest::newRow("encoding other than chunked") << login + "Transfer-Encoding: gzip\r\n\r\n"
                                                     << 400 << framing;
        QTest::newRow("length not a number") << login + "Content-Length: 5x\r\n\r\nuser_" << 400 << framing;
        QTest::newRow("header over 64 KB") << login + "X-Filler: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n"
                                           << 431 << u"ترويسة الطلب أكبر من المسموح"_s;
        // Refused on the announced size: the body is never sent.
        QTest::newRow("announced body over the endpoint's limit") << login + "Content-Length: 1048576\r\n\r\n"
                                                                  << 413 << u"حجم الطلب أكبر من المسموح"_s;
        QTest::newRow("announced body over every route's limit") << login
                + "Content-Length: 100000000\r\n\r\n" << 413 << u"حجم الطلب أكبر من المسموح"_s;
        QTest::newRow("over the limit where the client reads only 200")
            << QByteArray(
                   "POST /backend/public/products/add_product.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1048576\r\n\r\n")
            << 200 << u"حجم الطلب أكبر من المسموح"_s;
        // The answer concerns the session, not the size. No token is sent and the 20,000,000
        // announced bytes never follow, so the refusal has to be made from the header alone.
        QTest::newRow("large body before the token is checked")
            << QByteArray(
                   "POST /backend/public/products/add_product_bulk.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 20000000\r\n\r\n")
            << 200 << u"انتهت الجلسة، برجاء تسجيل الدخول مرة أخرى"_s;
    }

    void framingRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The last argument makes send wait up to 3 seconds for the close that is checked below.
        const RawReply r = send(request, u"127.0.0.1"_s, true);
        QCOMPARE(r.status, status);
        QVERIFY(r.body.is_object());
        QVERIFY(r.body["success"] == false);
        QCOMPARE(r.message(), message);
        // Nothing more is read from a connection whose framing is in doubt.
        QVERIFY(r.closed);
        // And the server goes on serving.
        QCOMPARE(send(formPost(u"app/configs"_s, "platform=desktop&user_version=1.0.0")).status, 200);
    }

    // A body past the route's limit is refused alike whether its length is announced or it comes
    // chunked: 413 where the client reads any status, 200 with the message where it reads only 200.
    void bodyOverLimitRefusedAlikeChunkedOrAnnounced_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::newRow("client reads any status") << u"auth/login"_s << false << 413;
        QTest::newRow("client reads only 200") << u"products/add_product"_s << true << 200;
    }

    void bodyOverLimitRefusedAlikeChunkedOrAnnounced()
    {
        QFETCH(QString, route);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        // A route that needs a session would refuse a request without a token for that reason, and
        // the size would never be tested. login needs none, so its row goes without.
        const QByteArray token = withToken ? signUp(u"limits@door.test"_s).toLatin1() : QByteArray();
        if (withToken)
            QVERIFY(!token.isEmpty());
        const QByteArray head = "POST " + BackendHttp::api(route).toLatin1()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            + (withToken ? "Authorization: Bearer " + token + "\r\n" : QByteArray());
        // 65,537 bytes, one more than 64 KB, so the refusal is tested right at the edge.
        const QByteArray body(64 * 1024 + 1, 'a');
        const RawReply announced
            = send(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // A chunk's size is written in hexadecimal, so 65,537 becomes 10001. The chunk of size 0
        // ends the body.
        const RawReply chunked
            = send(head + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(body.size(), 16) + "\r\n"
                   + body + "\r\n0\r\n\r\n");
        for (const RawReply &r : {announced, chunked}) {
            QCOMPARE(r.status, status);
            QVERIFY(r.body.is_object());
            QVERIFY(r.body["success"] == false);
            QCOMPARE(r.message(), u"حجم الطلب أكبر من المسموح"_s);
        }
    }

    void pipelinedRequestsAnsweredInOrder()
    {
        auto s = connectFrom();
        const QByteArray one = formPost(u"app/configs"_s, "platform=desktop&user_version=1.0.0");
        const QByteArray missing = "GET /backend/public/none/none.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // All three requests go out in one write, before any reply is read. The unknown path in
        // the middle makes the order visible as 200, 404, 200, and shows that a 404 does not end
        // the connection.
        s->write(one + missing + one);
        QByteArray pending;
        QCOMPARE(readReply(*s, pending).status, 200);
        QCOMPARE(readReply(*s, pending).status, 404);
        const RawReply last = readReply(*s, pending);
        QCOMPARE(last.status, 200);
        QVERIFY(last.body["success"] == true);
    }

    void connectionsPerAddressBounded()
    {
        HttpLimits limits;
        limits.connectionsPerAddress = 3;
        m_server.reset();
        startServer(limits);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(connectFrom());
        // A connect can succeed on the client's side before the server has taken up and counted
        // the connection; the pause lets it count all three.
        QTest::qWait(100);
        const RawReply refused = send(formPost(u"app/configs"_s, "platform=desktop"));
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.message(), u"عدد الاتصالات المفتوحة أكبر من المسموح، حاول مرة أخرى بعد قليل"_s);
        // Another address is not held up, and a closed connection frees its place.
        QCOMPARE(send(formPost(u"app/configs"_s, "platform=desktop"), u"127.0.0.2"_s).status, 200);
        // Destroying the socket closes it, and the pause after it gives the server time to notice
        // and free the place.
        held.pop_back();
        QTest::qWait(200);
        QCOMPARE(send(formPost(u"app/configs"_s, "platform=desktop")).status, 200);
    }

    void idlePeersDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("header never finished")
            << QByteArray("GET /v1/currencies/egp.min.json HTTP/1.1\r\nHo");
        // The header announces the 16 bytes of "platform=desktop", but cutting 4 leaves 12, so the
        // server waits for a rest that never comes.
        QTest::newRow("body never finished") << formPost(u"app/configs"_s, "platform=desktop").chopped(4);
    }

    void idlePeersDropped()
    {
        QFETCH(QByteArray, sent);
        HttpLimits limits;
        // Both limits are shortened, so whichever one applies to the row runs out well within the
        // 3 seconds that closedSoon allows.
        limits.idle = std::chrono::milliseconds(300);
        limits.body = std::chrono::milliseconds(300);
        m_server.reset();
        startServer(limits);
        auto s = connectFrom();
        s->write(sent);
        s->waitForBytesWritten(1000);
        QVERIFY(closedSoon(*s, 3000));
    }

    void signInsLimitedPerAddress()
    {
        QVERIFY(!signUp(u"door@shop.example"_s).isEmpty());
        const QByteArray wrong
            = formPost(u"auth/login"_s, "user_email=door%40shop.example&user_password=wrong-one");
        const QByteArray right
            = formPost(u"auth/login"_s, "user_email=door%40shop.example&user_password=right-password");
        // Five wrong passwords use up the allowance of this address; the sixth request is refused
        // whatever it holds.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(send(wrong, u"127.0.0.5"_s).status, 401);
        // The right password too is refused from that address for a while, without being checked.
        const RawReply refused = send(right, u"127.0.0.5"_s);
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.message(), u"محاولات دخول خاطئة كثيرة من هذا الجهاز، حاول مرة أخرى بعد بضع دقائق"_s);
        // Another address signs in; a success there clears its own count only.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(send(wrong, u"127.0.0.6"_s).status, 401);
        QVERIFY(send(right, u"127.0.0.6"_s).body["success"] == true);
        // Four more wrong ones make eight from this address, above the five allowed. They still
        // get 401 rather than 429 because the success in between set the count back to zero.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(send(wrong, u"127.0.0.6"_s).status, 401);
        QVERIFY(send(right, u"127.0.0.6"_s).body["success"] == true);
        QCOMPARE(send(right, u"127.0.0.5"_s).status, 429);
    }

    void passwordResetsLimited()
    {
        auto reset = [this](const QByteArray &email, const QString &from) {
            return send(formPost(u"auth/reset_password"_s, "user_email=" + email), from);
        };
        const QString limited = u"طلبات استعادة كلمة المرور كثيرة، حاول مرة أخرى لاحقاً"_s;
        // Three a while for one e-mail, whether or not it has an account.
        for (int i = 0; i < 3; ++i)
            QVERIFY(reset("one%40shop.example", u"127.0.0.7"_s).body["success"] == true);
        // The fourth request for this e-mail comes from an address not used before, so the refusal
        // can only stem from the count kept for the e-mail.
        const RawReply sameEmail = reset("one%40shop.example", u"127.0.0.8"_s);
        QCOMPARE(sameEmail.status, 429);
        QCOMPARE(sameEmail.message(), limited);
        // Ten a while from one address, whatever the e-mails.
        int accepted = 0;
        // Twelve different e-mails keep the limit per e-mail out of play. Ten are accepted, each
        // adding 1, and the last two are refused.
        for (int i = 0; i < 12; ++i)
            accepted
                += reset("user" + QByteArray::number(i) + "%40shop.example", u"127.0.0.9"_s).body["success"]
                == true;
        QCOMPARE(accepted, 10);
        QCOMPARE(reset("other%40shop.example", u"127.0.0.9"_s).message(), limited);
        // The e-mail just refused passes from a fresh address, so it was the address that had
        // reached its limit. This is the single extra row in the count below.
        QVERIFY(reset("other%40shop.example", u"127.0.0.10"_s).body["success"] == true);
        // Only the accepted ones were recorded.
        QCOMPARE(m_server->database().scalar(u"SELECT COUNT(*) FROM password_resets"_s).toInt(), 3 + 10 + 1);
    }
};

QTEST_GUILESS_MAIN(BackendDoorTest)
#include "backend_door_test.moc"
