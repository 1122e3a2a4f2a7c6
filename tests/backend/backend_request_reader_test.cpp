/*
 * Feeds raw request bytes to readHttpRequest and checks which of its two results comes back: a
 * parsed HttpRequest, or a Reply holding the status of the refusal. The data function pairs the
 * bytes with the expected status and body, and the test function runs them under a body limit of
 * 1024 bytes.
 */
#include "backend/http/http_request_reader.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace backend;

// The door's reading rules on bytes alone, without a socket.
class BackendRequestReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void requestBytesReadOrRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status"); // 0: read
        QTest::addColumn<QByteArray>("body");
        // Stops after a header line without the closing blank line, so a row can add its own
        // headers and then end the block.
        const QByteArray post = "POST /backend/public/auth/login.php?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n";
        QTest::newRow("form with a length")
            << post + "Content-Length: 5\r\n\r\nuser_" << 0 << QByteArray("user_");
        // Chunks of 3 and 2 bytes, use and r_, join to user_; the chunk of size 0 ends the body.
        QTest::newRow("chunked") << post
                + "Transfer-Encoding: chunked\r\n\r\n3\r\nuse\r\n2\r\nr_\r\n0\r\n\r\n"
                                 << 0 << QByteArray("user_");
        QTest::newRow("no body") << QByteArray("GET /v1/currencies/egp.min.json HTTP/1.1\r\nHost: a\r\n\r\n")
                                 << 0 << QByteArray();
        // Refused although both lengths agree.
        QTest::newRow("two lengths") << post + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nuser_" << 400
                                     << QByteArray();
        // The two headers disagree on the body: the last five bytes are a full body by length, but
        // an empty one by chunks.
        QTest::newRow("length and chunked")
            << post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << 400 << QByteArray();
        QTest::newRow("encoding other than chunked") << post + "Transfer-Encoding: gzip\r\n\r\n"
                                                     << 400 << QByteArray();
        QTest::newRow("header cut short")
            << QByteArray("POST /x HTTP/1.1\r\nHost: a\r\n") << 400 << QByteArray();
        // Announces 50 bytes and brings 5.
        QTest::newRow("body cut short") << post + "Content-Length: 50\r\n\r\nuser_" << 400 << QByteArray();
        QTest::newRow("chunk cut short")
            << post + "Transfer-Encoding: chunked\r\n\r\n9\r\nuse" << 400 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("\x01\x02\x03\r\n\r\n") << 400 << QByteArray();
        // The filler alone is 71680 bytes, past the 65536 of 64 KB.
        QTest::newRow("header over 64 KB") << post + "X-Filler: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n"
                                           << 431 << QByteArray();
        // One byte over the limit. No body follows, so 413 in place of 400 shows that the
        // announced length is judged before the body is looked for.
        QTest::newRow("announced body over the limit") << post + "Content-Length: 1025\r\n\r\n"
                                                       << 413 << QByteArray();
        QTest::newRow("announced body over every route's limit") << post + "Content-Length: 100000000\r\n\r\n"
                                                                 << 413 << QByteArray();
        // Chunk sizes are hexadecimal: 800 is 2048 bytes, twice the limit.
        QTest::newRow("chunked body over the limit")
            << post + "Transfer-Encoding: chunked\r\n\r\n800\r\n" + QByteArray(2048, 'a') + "\r\n0\r\n\r\n"
            << 413 << QByteArray();
    }

    void requestBytesReadOrRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const auto read = readHttpRequest(std::string_view(bytes.constData(), size_t(bytes.size())), 1024);
        // A refusal has no request to compare, so the body column stays empty in those rows.
        if (status != 0) {
            QVERIFY(std::holds_alternative<Reply>(read));
            QCOMPARE(std::get<Reply>(read).status, status);
            return;
        }
        // Must come before std::get, which throws when the variant holds the other type.
        QVERIFY(std::holds_alternative<HttpRequest>(read));
        const HttpRequest &r = std::get<HttpRequest>(read);
        QCOMPARE(r.body, body);
        if (r.head.method == "POST") {
            // The query ?x=1 from the request line must not be part of the path.
            QCOMPARE(r.head.path, u"/backend/public/auth/login.php"_s);
            QCOMPARE(r.head.contentType, QByteArray("application/x-www-form-urlencoded"));
            QVERIFY(r.head.hasBody);
        } else {
            QVERIFY(!r.head.hasBody);
        }
    }
};

QTEST_GUILESS_MAIN(BackendRequestReaderTest)
#include "backend_request_reader_test.moc"
