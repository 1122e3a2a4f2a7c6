// Times the catalogue and the checkout of a shop with 50,000 products:
//   pos_backend_bench [products] [sales] [catalogue fetches]
// or runs the server program under load and hostile clients:
//   pos_backend_bench --load [--server PROGRAM] [--seconds N]
#include "backend/backend_server.h"
#include "backend/bench/load_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns Qt's asynchronous requests into blocking calls, so that main() can issue them one after
// another and time each as a whole. base has to be set before the first request; token stays empty
// until the registration has answered, and request() sends no authorization header while it is.
struct Client
{
    QNetworkAccessManager net;
    QString base;
    QByteArray token;

    // Spins a local event loop until the reply has finished, which also happens on failure: the
    // body is then whatever arrived, and the status is 0 if no HTTP answer came. The reply is
    // scheduled for deletion here, so a caller must not use it afterwards.
    QByteArray wait(QNetworkReply *reply, int *status = nullptr)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
    QNetworkRequest request(const QString &script) const
    {
        QNetworkRequest r(QUrl(base + u"/backend/public/"_s + script + u".php"_s));
        if (!token.isEmpty())
            r.setRawHeader("authorization", "Bearer " + token);
        return r;
    }
    // Names and values are percent-encoded because a value may itself hold separators: a&b goes
    // out as a%26b and so stays one field.
    QByteArray form(const QString &script, const QList<QPair<QString, QString>> &fields)
    {
        QByteArray body;
        for (const auto &f : fields)
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(f.first) + '='
                + QUrl::toPercentEncoding(f.second);
        QNetworkRequest r = request(script);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return wait(net.post(r, body));
    }
};

struct Figures
{
    QList<double> ms;
    void add(double v) { ms.append(v); }
    // Sorts a copy, so ms keeps the order of measurement that the detailed listing in main()
    // numbers the sales by. An even count gives the upper of the two middle values: of 4 values,
    // the third smallest. Without values the result is 0.
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
    double max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == u"--load"_s)
        return runLoadBench(args.mid(2), QString::fromUtf8(POS_BACKEND_EXE));
    const int productCount = args.size() > 1 ? args.at(1).toInt() : 50'000;
    const int saleCount = args.size() > 2 ? args.at(2).toInt() : 500;
    const int fetchCount = args.size() > 3 ? args.at(3).toInt() : 10;

    QTemporaryDir dir;
    backend::BackendOptions options;
    options.dataFile = dir.filePath(u"bench.sqlite"_s);

    // The server runs on a thread of its own, as the program runs in a process of its own.
    QThread serverThread;
    // invokeMethod() runs a function in the thread its context object belongs to; this object
    // exists to name the server's thread.
    QObject inThread;
    inThread.moveToThread(&serverThread);
    serverThread.start();
    backend::BackendServer *server = nullptr;
    quint16 port = 0;
    // The blocking connection holds main() until the function has run, so server and port,
    // captured by reference, are set when it returns. It needs the other thread's event loop to be
    // running. The port stays 0 if the start failed, which is what the test below relies on.
    QMetaObject::invokeMethod(
        &inThread,
        [&] {
            server = new backend::BackendServer(options);
            QString error;
            if (server->start(&error))
                port = server->port();
            else
                std::fprintf(stderr, "server: %s\n", qPrintable(error));
        },
        Qt::BlockingQueuedConnection);
    if (port == 0)
        return 1;

    Client c;
    c.base = u"http://127.0.0.1:%1"_s.arg(port);
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const QList<QPair<QByteArray, QByteArray>> fields
            = {{"gym_name", "bench"},     {"gym_address", "null"},
               {"user_name", "bench"},    {"user_email", "bench@bench.example"},
               {"user_phone", "null"},    {"user_password", "bench-password"},
               {"user_country", "egypt"}, {"user_currency", "EGP"}};
        for (const auto &f : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString(u"form-data; name=\""_s + QString::fromLatin1(f.first) + u"\""_s));
            part.setBody(f.second);
            multi->append(part);
        }
        QNetworkReply *reply = c.net.post(c.request(u"auth/register"_s), multi);
        // The multipart must live until the upload is over. As a child of the reply it is deleted
        // along with it, which wait() arranges.
        multi->setParent(reply);
        // An unreadable or refusing answer passes through this chain as an empty object and then
        // an empty string, so an empty token is the one sign of failure to test.
        c.token
            = QJsonDocument::fromJson(c.wait(reply)).object().value(u"user_token"_s).toString().toLatin1();
    }
    if (c.token.isEmpty())
        return 1;

    QElapsedTimer timer;
    timer.start();
    // The inner loop advances done, so the last request takes the remainder: 12,000 products go
    // out as 5000, 5000 and 2000.
    for (int done = 0; done < productCount;) {
        QJsonArray chunk;
        // The price has to agree with unitPrice() in load_bench.cpp, from which saleBody() works
        // out the totals. Product 131 has done = 130: cost 5 + 130 % 90 = 45.0 and price 8 + 130 %
        // 120 = 18.5, the same as unitPrice(131).
        for (int i = 0; i < 5000 && done < productCount; ++i, ++done)
            chunk.append(QJsonObject {{u"product_name"_s, u"منتج رقم %1"_s.arg(done + 1)},
                                      {u"product_code"_s, u"C%1"_s.arg(done + 1, 6, 10, QLatin1Char('0'))},
                                      {u"product_cost"_s, u"%1.0"_s.arg(5 + done % 90)},
                                      {u"product_price"_s, u"%1.5"_s.arg(8 + done % 120)},
                                      {u"product_category"_s, u"قسم %1"_s.arg(done % 25)},
                                      {u"product_quota"_s, u"1000"_s}});
        c.form(u"products/add_product_bulk"_s,
               {{u"products"_s, QString::fromUtf8(QJsonDocument(chunk).toJson(QJsonDocument::Compact))}});
    }
    const double fillMs = double(timer.nsecsElapsed()) / 1e6;

    // Sales of three lines each over products spread through the catalogue.
    Figures create;
    // The products follow from the sale's number, so runs with equal arguments sell the same ones.
    // With 50,000 products sale 0 takes 1, 7920 and 15839, and sale 1 takes 98, 8017 and 15936;
    // the remainder plus one stays between 1 and productCount.
    for (int s = 0; s < saleCount; ++s) {
        std::vector<std::pair<int, int>> lines;
        for (int l = 0; l < 3; ++l)
            lines.emplace_back(1 + (s * 97 + l * 7919) % productCount, 1);
        const QByteArray body = QByteArray::fromStdString(saleBody(lines));
        QNetworkRequest r = c.request(u"cashier/create_transaction"_s);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain; charset=utf-8"));
        // Restarted once the body is built, so that the figure covers the round trip and neither
        // the making of the JSON nor the parsing of the answer.
        timer.restart();
        const QByteArray reply = c.wait(c.net.post(r, body));
        create.add(double(timer.nsecsElapsed()) / 1e6);
        if (!QJsonDocument::fromJson(reply).object().value(u"success"_s).toBool()) {
            std::fprintf(stderr, "sale refused: %s\n", reply.constData());
            return 1;
        }
    }

    Figures show;
    qsizetype size = 0;
    int productsRead = 0;
    for (int i = 0; i < fetchCount; ++i) {
        timer.restart();
        int status = 0;
        const QByteArray body = c.wait(c.net.get(c.request(u"products/show_products"_s)), &status);
        show.add(double(timer.nsecsElapsed()) / 1e6);
        size = body.size();
        // The list is parsed once, to report how many products came back, and after the time has
        // been taken, so parsing does not count as fetching.
        if (i == 0)
            productsRead = int(QJsonDocument::fromJson(body).object().value(u"products"_s).toArray().size());
    }

    std::printf("filled %d products in %.0f ms (bulk requests of 5000)\n", productCount, fillMs);
    std::printf("show_products.php: %d products, %.1f MB, median %.1f ms, max %.1f ms over %d fetches\n",
                productsRead, double(size) / 1e6, show.median(), show.max(), fetchCount);
    if (qEnvironmentVariableIsSet("POS_BENCH_DETAIL"))
        for (qsizetype i = 0; i < create.ms.size(); ++i)
            if (create.ms.at(i) > 5)
                std::printf("  sale %lld took %.2f ms\n", static_cast<long long>(i), create.ms.at(i));
    std::printf("create_transaction.php: 3 lines, median %.2f ms, max %.2f ms over %d sales\n",
                create.median(), create.max(), saleCount);

    // The server is deleted on the thread that created it. This has to come before quit(), because
    // the blocking call would wait forever for an event loop that has ended.
    QMetaObject::invokeMethod(
        &inThread, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
