/*
 * Fetches a shop logo over HTTP and checks what comes back, what is logged, and how the receipt
 * and payslip look when no logo arrives. Two loopback servers stand in for the network: one
 * scripted by request path, one that accepts and stays silent. Table rows hold only a short word
 * or path, which address() turns into a URL at run time, because the ports are not known earlier.
 * The layout test reaches the download through the shop held in AppGlobals::currentVendor, so that
 * global is set before laying out and reset after each test. One layout row swaps the backend's
 * handler and must put it back for later rows.
 */
#include "components/pdf_layout/pdf_document.h"
#include "components/pdf_layout/salary_layout.h"
#include "components/pdf_layout/transaction_small_layout.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "tests/printing/pdf_text.h"
#include "tests/printing/print_fixtures.h"
#include "tests/printing/stdout_capture.h"
#include "tests/support/fake_backend.h"
#include "tests/support/wait_task.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The backend serves one call's bytes and the test compares them with another call's, so the
// picture has to be encoded the same way each time.
QByteArray pngLogo()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(0x15, 0x65, 0xC0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Accepts connections and never answers.
class SilentServer : public QObject
{
public:
    SilentServer()
    {
        // No port is named, so the system picks a free one; url() can be used only after this
        // call.
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // Taking the sockets over without reading or closing them leaves the client waiting
            // until its own time limit ends the request.
            while (QTcpSocket *socket = _server.nextPendingConnection())
                socket->setParent(this);
        });
    }
    QString url() const { return u"http://127.0.0.1:%1/logo.png"_s.arg(_server.serverPort()); }

private:
    QTcpServer _server;
};

// The listing has one line per image under two heading lines, so three lines mean one image. If
// the tool prints nothing the result is -2, which matches no expected count.
int imageCount(const QByteArray &pdf)
{
    const QString list = PdfText::run(u"pdfimages"_s, {u"-list"_s, u"FILE"_s}, pdf);
    return static_cast<int>(list.split(u'\n', Qt::SkipEmptyParts).size()) - 2; // two heading lines
}

} // namespace

// The shop logo download, and what the receipt and the payslip show without a logo.
class TestLogoDownload : public QObject
{
    Q_OBJECT

    FakeBackend _backend;
    SilentServer _silent;

    // A leading slash means a path on the scripted backend, and two words pick a server that
    // fails. Other text goes through unchanged, which is how the malformed, empty, file and ftp
    // rows reach the loader.
    QString address(const QString &kind) const
    {
        if (kind == u"silent"_s)
            return _silent.url();
        if (kind == u"refused"_s)
            return u"http://127.0.0.1:%1/logo.png"_s.arg(FakeBackend::unusedPort());
        if (kind.startsWith(u'/'))
            return _backend.url().toString() + kind;
        return kind;
    }

private slots:
    void initTestCase()
    {
        _backend.setHandler([](const RecordedRequest &request) {
            if (request.path == u"/logo.png"_s)
                return ScriptedReply::typed(200, "image/png", pngLogo());
            // The redirect names only a path, so its row passes only if the loader follows it and
            // resolves it against the backend's address.
            if (request.path == u"/moved"_s)
                return ScriptedReply::typed(302, "text/plain", "").header("Location", "/logo.png");
            if (request.path == u"/broken"_s)
                return ScriptedReply::typed(500, "text/plain", "down");
            return ScriptedReply::typed(404, "text/plain", "no such file");
        });
    }
    void cleanup() { AppGlobals::currentVendor.reset(); }

    void download_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("logged"); // "Image load error: " written

        QTest::newRow("image") << u"/logo.png"_s << true << false;
        QTest::newRow("redirected to the image") << u"/moved"_s << true << false;
        // An HTTP error status yields no image but also no log line; only requests that get no
        // HTTP reply are logged.
        QTest::newRow("404") << u"/missing.png"_s << false << false;
        QTest::newRow("500") << u"/broken"_s << false << false;
        QTest::newRow("host never answers") << u"silent"_s << false << true;
        QTest::newRow("connection refused") << u"refused"_s << false << true;
        QTest::newRow("not an address") << u"http://exa mple.com/logo.png"_s << false << true;
        QTest::newRow("empty") << QString() << false << true;
        QTest::newRow("file address") << u"file:///etc/passwd"_s << false << true;
        QTest::newRow("ftp address") << u"ftp://127.0.0.1/logo.png"_s << false << true;
    }
    void download()
    {
        QFETCH(QString, kind);
        QFETCH(bool, image);
        QFETCH(bool, logged);
        // Drops the requests of earlier rows, so the loop at the end judges this row's alone.
        _backend.clearRequests();

        QElapsedTimer timer;
        timer.start();
        QString out;
        std::optional<QByteArray> bytes;
        {
            StdoutCapture capture;
            bytes = waitTask(loadNetworkImage(address(kind), 400ms));
            out = capture.text();
        }
        // Five seconds lies between the 400 ms passed in and the default of ten seconds, so a
        // loader that ignored its argument would fail on the silent server.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(bytes.has_value(), image);
        if (image)
            QCOMPARE(*bytes, pngLogo());
        // The prefix is 18 characters and the line break one more, so a size above 20 demands at
        // least two characters of actual reason.
        if (logged)
            QVERIFY2(out.startsWith(u"Image load error: "_s) && out.count(u'\n') == 1 && out.size() > 20,
                     qPrintable(out));
        else
            QCOMPARE(out, QString());
        // A plain GET: never the backend's token.
        for (const RecordedRequest &request : _backend.requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            QVERIFY(!request.hasHeader("authorization"));
        }
    }

    void limitIsTenSeconds() { QCOMPARE(logoTimeLimit, std::chrono::milliseconds(10s)); }

    // The receipt falls back on the application's logo, the payslip on the "LOGO" box.
    void layoutsWithAndWithoutLogo_data()
    {
        QTest::addColumn<QString>("kind"); // empty: the shop has no logo address
        QTest::addColumn<int>("payslipImages");
        QTest::newRow("served logo") << u"/logo.png"_s << 1;
        QTest::newRow("404") << u"/missing.png"_s << 0;
        QTest::newRow("not an image") << u"/broken-image"_s << 0;
        QTest::newRow("no logo address") << QString() << 0;
    }
    void layoutsWithAndWithoutLogo()
    {
        QFETCH(QString, kind);
        QFETCH(int, payslipImages);
        // The reply claims to be a PNG and has status 200, so the download succeeds and only
        // decoding can fail.
        if (kind == u"/broken-image"_s) {
            _backend.setHandler([](const RecordedRequest &) {
                return ScriptedReply::typed(200, "image/png", "this is no picture");
            });
        }
        Vendors shop = sampleShop();
        // sampleShop() sets no gymImage, so skipping this leaves the shop without a logo address.
        if (!kind.isEmpty())
            shop.gymImage = address(kind);
        AppGlobals::currentVendor = shop;

        pdf::Document receipt;
        waitTask(showTransactionLayoutThermal(receipt, PrintService::typeface(), sampleTransaction(), 0));
        pdf::Document payslip;
        waitTask(showSalaryLayout(payslip, PrintService::typeface(), sampleEmployee(), 0, 0, 0, 900));
        const QByteArray receiptPdf = receipt.toPdf();
        const QByteArray payslipPdf = payslip.toPdf();

        // One image in each row: the shop's logo when served, otherwise the application's.
        QCOMPARE(imageCount(receiptPdf), 1);
        QCOMPARE(imageCount(payslipPdf), payslipImages);
        QCOMPARE(PdfText::contains(PdfText::lines(payslipPdf), u"LOGO"_s), payslipImages == 0);
        // Called by hand to put the path-based handler back after the row that replaced it.
        initTestCase();
    }
};

// The class with Q_OBJECT lives in a .cpp, so its generated moc code has to be included below.
QTEST_MAIN(TestLogoDownload)
#include "logo_download_test.moc"
