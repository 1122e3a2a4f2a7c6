// Times the products wing at catalogue scale and prints the figures (run by hand, not by ctest):
//   pos_products_bench [--records] [products ...]        (default 100000 300000)
// (--records: the reading alone)
// - the catalogue reply read into records, beside simdjson's own parse and walk of the same bytes
//   on one thread, in wall and in CPU time (every thread of the process), min / median / max;
// - the longest stall of the user-interface thread while that catalogue loads from a local server,
//   is stored and is shown: the holder's fetch alone, the start-up preload with the till opened
//   after it, and the products page opened with its own fetch until its table shows the catalogue
//   that fetch stored (POS_BENCH_EVENTS=1: the longest event and what the longest gap held);
// - the products page over that catalogue: a search keystroke, a repaint, a new sort order.
#include "bench/bench_figures.h"
#include "blocs/products_bloc/products_cubit.h"
#include "models/products_model.h"
#include "screens/cashier/cashier.h"
#include "screens/products/products.h"
#include "screens/products/products_table.h"
#include "services/apis/request_frame.h"
#include "services/heap_limits.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace BenchFigures;

namespace {

// A catalogue reply shaped like the backend's: Arabic and Latin names, eight categories, prices as
// numbers, dates with times, and a history line for about one product in three.
QByteArray catalogueReply(int count)
{
    QRandomGenerator rng(2025);
    const char *categories[]
        = {"مشروبات", "منظفات", "Stationery", "أدوات المطبخ", "Snacks", "ألبان", "Electronics", "عطور"};
    const char *words[] = {"قلم", "Blue", "كوب", "Premium", "شاي", "Pack", "علبة", "Mini", "سكر", "Cable"};
    QByteArray out;
    out.reserve(qsizetype(count) * 420);
    out += R"({"success":true,"message":"تم تحميل المنتجات","products":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const int cents = rng.bounded(100, 500000);
        const int sales = rng.bounded(4) == 0 ? rng.bounded(1, 300) : 0;
        out += R"({"product_id":)" + QByteArray::number(i + 1);
        out += R"(,"product_name":")" + QByteArray(words[rng.bounded(10)]) + ' ' + words[rng.bounded(10)]
            + ' ' + QByteArray::number(i) + '"';
        out += R"(,"product_code":"P-)" + QByteArray::number(100000 + i) + '"';
        out += R"(,"product_category":")" + QByteArray(categories[rng.bounded(8)]) + '"';
        out += R"(,"product_price":)" + QByteArray::number(cents / 100.0, 'f', 2);
        out += R"(,"product_cost":)" + QByteArray::number(cents * 0.7 / 100.0, 'f', 2);
        out += R"(,"product_quota":)" + QByteArray::number(rng.bounded(-3, 400));
        out += R"(,"product_sales":)" + QByteArray::number(sales);
        out += R"(,"product_revenue":)" + QByteArray::number(sales * cents / 100.0, 'f', 2);
        out += R"(,"product_profit":)" + QByteArray::number(sales * cents * 0.3 / 100.0, 'f', 2);
        const QByteArray date = "2025-0" + QByteArray::number(1 + rng.bounded(9)) + '-'
            + QByteArray::number(10 + rng.bounded(18)) + ' ' + QByteArray::number(10 + rng.bounded(13))
            + ":15:0" + QByteArray::number(rng.bounded(10));
        out += R"(,"product_dateCreated":")" + date + R"(","product_dateModified":")" + date + '"';
        out += R"(,"history":[)";
        if (rng.bounded(3) == 0) {
            out += R"({"transaction_id":)" + QByteArray::number(rng.bounded(1, 90000))
                + R"(,"transaction_type":"sale","transaction_dateCreated":")" + date
                + R"(","transaction_dateModified":null,"item_quantity":)"
                + QByteArray::number(1 + rng.bounded(5)) + R"(,"item_price":12.5,"item_totalPrice":37.5})";
        }
        out += "]}";
    }
    out += R"(],"categories":[)";
    for (int c = 0; c < 8; ++c)
        out += QByteArray(c ? "," : "") + R"({"category_title":")" + categories[c]
            + R"(","category_type":"products"})";
    out += "]}";
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median of some runs, in milliseconds.
double timeRuns(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// simdjson's parse of the bytes and a walk that touches every value the records read.
double simdjsonParseAndWalk(simdjson::dom::parser &parser, const simdjson::padded_string &json)
{
    simdjson::dom::element root = parser.parse(json);
    double sum = 0;
    std::size_t chars = 0;
    for (simdjson::dom::element product : root["products"].get_array()) {
        for (simdjson::dom::key_value_pair field : product.get_object()) {
            const simdjson::dom::element v = field.value;
            if (v.is_string())
                chars += std::string_view(v.get_string()).size();
            else if (v.is_int64())
                sum += double(v.get_int64().value_unsafe());
            else if (v.is_double())
                sum += v.get_double().value_unsafe();
            else if (v.is_array())
                for (simdjson::dom::element line : v.get_array())
                    for (simdjson::dom::key_value_pair lf : line.get_object())
                        chars += lf.value.is_string() ? std::string_view(lf.value.get_string()).size() : 1;
        }
    }
    return sum + double(chars);
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Answers the catalogue path with the catalogue and every other path with an empty list under the
// keys the start-up preload reads, on the thread it lives in, and notes when the last byte of a
// catalogue reply has been handed to the system.
class CatalogueServer
{
public:
    explicit CatalogueServer(const QByteArray &body)
        : m_catalogue(reply(body))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                auto answering = std::make_shared<bool>(false);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answering] {
                    *buffer += socket->readAll();
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        const QByteArray head = buffer->left(end).toLower();
                        qsizetype length = 0;
                        if (const qsizetype at = head.indexOf("\r\ncontent-length:"); at >= 0)
                            length = head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17)
                                         .trimmed()
                                         .toLongLong();
                        if (buffer->size() < end + 4 + length)
                            break;
                        buffer->remove(0, end + 4 + length);
                        if (head.contains("products/show_products")) {
                            *answering = true;
                            socket->write(m_catalogue);
                        } else {
                            socket->write(
                                reply(R"({"success":true,"message":"","transactions":[],"clients":[],)"
                                      R"("employees":[],"treasury":[],"data":[]})"));
                        }
                    }
                });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, answering] {
                    if (*answering && socket->bytesToWrite() == 0) {
                        *answering = false;
                        lastByteNs = nowNs();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort())); }

    std::atomic<qint64> lastByteNs {0};

private:
    static QByteArray reply(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QByteArray m_catalogue;
    QTcpServer m_server;
};

} // namespace

// Times every event handled on the user-interface thread (outermost only), in wall and in this
// thread's CPU time, so that a stall can be told by the receiver and the kind of event that took
// longest, and by whether the thread worked or waited for the processor.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Event
    {
        double wallMs = 0, cpuMs = 0;
        QByteArray what;
        int count = 0;
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads (the server's, the network's) deliver their events through here too.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer t;
        t.start();
        // The thread's CPU time is a system call: taken only for the details.
        const double cpu = detailed ? threadCpuMs() : 0;
        const int type = event->type();
        const char *what = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const Event e {double(t.nsecsElapsed()) / 1e6, detailed ? threadCpuMs() - cpu : 0, {}};
        if (e.wallMs > worst.wallMs)
            worst = {e.wallMs, e.cpuMs, QByteArray(what) + " event " + QByteArray::number(type)};
        if (detailed) {
            Event &kind = gapEvents[QByteArray(what) + " event " + QByteArray::number(type)];
            kind.wallMs += e.wallMs;
            kind.cpuMs += e.cpuMs;
            ++kind.count;
        }
        return handled;
    }

    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    const bool detailed = std::getenv("POS_BENCH_EVENTS") != nullptr;
    Event worst;
    // With detailed: the events since the last tick of the stall timer, summed by kind.
    QHash<QByteArray, Event> gapEvents;

private:
    int m_depth = 0;
};

TimingApplication *timing()
{
    return static_cast<TimingApplication *>(QCoreApplication::instance());
}

// The longest gap between ticks of a 4 ms timer on this thread while work runs to its end.
// POS_BENCH_EVENTS=1 prints the longest event, and the longest gap with this thread's CPU time in
// it and the four kinds of event that took most of it.
double longestStall(const std::function<QCoro::Task<>()> &work)
{
    TimingApplication *app = timing();
    app->worst = {};
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double lastCpu = TimingApplication::threadCpuMs();
    qint64 worst = 0;
    double worstCpu = 0;
    QHash<QByteArray, TimingApplication::Event> worstEvents;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = app->detailed ? TimingApplication::threadCpuMs() : 0;
        if (now - last > worst) {
            worst = now - last;
            worstCpu = cpu - lastCpu;
            worstEvents = app->gapEvents;
        }
        app->gapEvents.clear();
        last = now;
        lastCpu = cpu;
    };
    QTimer ticker;
    ticker.setInterval(4);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start();
    app->gapEvents.clear();
    waitTask(work(), std::chrono::minutes(2));
    tick();
    if (app->detailed) {
        std::printf("    (longest event: %s, %.1f ms, cpu %.1f ms; longest gap %.1f ms, cpu %.1f ms:",
                    app->worst.what.constData(), app->worst.wallMs, app->worst.cpuMs, double(worst) / 1e6,
                    worstCpu);
        std::vector<TimingApplication::Event> kinds;
        for (auto k = worstEvents.cbegin(); k != worstEvents.cend(); ++k)
            kinds.push_back({k->wallMs, k->cpuMs, k.key(), k->count});
        std::sort(kinds.begin(), kinds.end(),
                  [](const auto &a, const auto &b) { return a.wallMs > b.wallMs; });
        for (std::size_t i = 0; i < kinds.size() && i < 4; ++i)
            std::printf(" %dx %s %.1f (cpu %.1f)", kinds[i].count, kinds[i].what.constData(), kinds[i].wallMs,
                        kinds[i].cpuMs);
        std::printf(")\n");
    }
    return double(worst) / 1e6;
}

namespace {

bool catalogueHolds(int count)
{
    return AppGlobals::productsModel && AppGlobals::productsModel->products
        && AppGlobals::productsModel->products->size() == count;
}

void runFor(int count, PageHarness *harness)
{
    const QByteArray reply = catalogueReply(count);
    std::printf("\n== %d products, %.1f MB of JSON\n", count, double(reply.size()) / 1e6);

    // Reply to records, in turns so that the machine's drift reaches each alike.
    std::printf("reply bytes to records, 7 runs, min / median / max:\n");
    const simdjson::padded_string padded(reply.constData(), std::size_t(reply.size()));
    simdjson::dom::parser warm;
    simdjsonParseAndWalk(warm, padded);
    // The bytes as the request frame hands them over: with room behind them to parse in place.
    QByteArray received;
    received.reserve(reply.size() + RequestFrame::replyPadding);
    received += reply;
    ProductsModel::fromUtf8(received); // warms the reader's parser as the reference's
    Timed simd, records, withKeys, freed;
    std::size_t read = 0;
    for (int i = 0; i < 7; ++i) {
        timeInto(simd, [&] { simdjsonParseAndWalk(warm, padded); });
        std::optional<std::pair<Json, ProductsModel>> model;
        timeInto(records, [&] { model = ProductsModel::fromUtf8(received); });
        timeInto(freed, [&] { model.reset(); });
        std::optional<std::pair<Json, CatalogueReading>> reading;
        timeInto(withKeys, [&] { reading = CatalogueReading::read(received); });
        read = reading ? std::size_t(reading->second.list.size()) : 0;
    }
    printTimed("simdjson parse and walk, one thread", simd, nullptr);
    printTimed("records", records, &simd);
    printTimed("records and search keys (a fetch)", withKeys, &simd, false);
    printTimed("(freeing the records, apart)", freed, nullptr);
    if (read != std::size_t(count))
        std::printf("  RECORDS NOT READ (%zu)\n", read);
    if (!harness)
        return;
    if (count <= 100000) {
        const double nlohmannOrdered = timeRuns(3, [&] {
            ProductsModel::fromJson(Json::parse(reply.constData(), reply.constData() + reply.size()));
        });
        const double nlohmannPlain = timeRuns(3, [&] {
            const nlohmann::json tree
                = nlohmann::json::parse(reply.constData(), reply.constData() + reply.size());
            static_cast<void>(tree.size());
        });
        std::printf("  for scale: nlohmann ordered_json parse + records %.1f ms, plain json parse %.1f ms\n",
                    nlohmannOrdered, nlohmannPlain);
    }

    // The server on a thread of its own.
    QThread serverThread;
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    serverThread.start();
    CatalogueServer *server = nullptr;
    QMetaObject::invokeMethod(
        &serverSide, [&] { server = new CatalogueServer(reply); }, Qt::BlockingQueuedConnection);
    RequestFrame::setBaseUrlForTesting(server->url());
    RequestFrame::setTokenSourceForTesting([]() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
    const double bound = count <= 100000 ? 50 : 100;
    std::printf("longest stall of the user-interface thread, 5 runs, min / median / max (bound %.0f ms):\n",
                bound);
    {
        ProductsCubit cubit;
        waitTask(cubit.fetchProducts(), std::chrono::minutes(2)); // warm the connection
        QNetworkAccessManager plain;
        const QUrl address = RequestFrame::address(EndpointId::ShowProducts);
        std::vector<double> stalls, totals, afterLastByte, plainAfterLastByte, plainStalls;
        for (int i = 0; i < 5; ++i) {
            plainStalls.push_back(longestStall([&]() -> QCoro::Task<> {
                // Taken as it arrives, as the request frame takes a large reply.
                QNetworkReply *r = plain.get(QNetworkRequest(address));
                QList<QByteArray> parts;
                QObject::connect(r, &QIODevice::readyRead, r, [r, &parts] { parts.append(r->readAll()); });
                co_await r;
                parts.append(r->readAll());
                r->deleteLater();
            }));
            plainAfterLastByte.push_back(double(nowNs() - server->lastByteNs) / 1e6);
            QElapsedTimer total;
            total.start();
            stalls.push_back(longestStall([&] { return cubit.fetchProducts(); }));
            totals.push_back(double(total.nsecsElapsed()) / 1e6);
            afterLastByte.push_back(double(nowNs() - server->lastByteNs) / 1e6);
        }
        std::printf("  the holder's fetch (%s): %s ms; a plain GET of the same reply %s ms\n",
                    catalogueHolds(count) ? "catalogue stored" : "CATALOGUE NOT STORED",
                    spread(stalls).text().constData(), spread(plainStalls).text().constData());
        std::printf(
            "  (fetch: request to records %.1f ms, reply's last byte to records in the holder %.1f ms, "
            "medians; a plain GET ends %.1f ms after its last byte)\n",
            median(totals), median(afterLastByte), median(plainAfterLastByte));
    }
    {
        // The start-up preload as the splash screen runs it, then the till page the dashboard opens
        // first, until it has drawn itself. Each run's page goes after it, as the dashboard drops
        // the pages out of view. The application preloads under its splash screen, which the
        // window has drawn by then (its fonts and images loaded): it is shown for a moment first,
        // and goes before its own preload starts.
        {
            QPointer<QWidget> splash = new SplashScreen(harness->host());
            harness->host()->setRoot(splash);
            QTest::qWait(300);
            delete splash;
        }
        std::vector<double> stalls;
        bool stored = true;
        for (int i = 0; i < 5; ++i) {
            AppGlobals::productsModel.reset();
            QPointer<QWidget> till;
            stalls.push_back(longestStall([&]() -> QCoro::Task<> {
                try {
                    co_await AppPresets::initData(harness->host());
                } catch (const std::exception &) {
                    // Only the catalogue matters here.
                }
                till = new CashierScreen2(harness->host());
                harness->host()->setRoot(till);
                co_await QCoro::sleepFor(std::chrono::milliseconds(60));
                till->repaint();
            }));
            stored &= catalogueHolds(count);
            if (till)
                till->deleteLater();
            QTest::qWait(20);
        }
        std::printf("  start-up preload, then the till shown (%s): %s ms\n",
                    stored ? "catalogue stored" : "CATALOGUE NOT STORED", spread(stalls).text().constData());
    }
    {
        // The products page opened over the stored catalogue: its own fetch, until its table shows
        // every product of the catalogue that fetch stored.
        std::vector<double> stalls;
        bool shown = true;
        for (int i = 0; i < 5; ++i) {
            QPointer<ProductsScreen2> page;
            stalls.push_back(longestStall([&]() -> QCoro::Task<> {
                const Product *before = AppGlobals::productsModel->products->constData();
                page = new ProductsScreen2(harness->host());
                harness->host()->setRoot(page);
                const auto fetchedShown = [&] {
                    const QList<Product> &now = *AppGlobals::productsModel->products;
                    const Product *first = page->table()->model()->at(0);
                    return now.constData() != before && page->table()->model()->rowCount() == count && first
                        && first >= now.constData() && first < now.constData() + now.size();
                };
                QElapsedTimer waited;
                waited.start();
                while (!fetchedShown() && waited.elapsed() < 120'000)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(2));
                shown &= fetchedShown();
                page->table()->view()->viewport()->repaint();
                page->repaint();
            }));
            if (page)
                page->deleteLater();
            QTest::qWait(20);
        }
        std::printf(
            "  the products page opened, its fetch, until its table shows the catalogue (%s): %s ms\n",
            shown ? "all shown" : "NOT ALL SHOWN", spread(stalls).text().constData());
    }

    // The products page over that catalogue: a keystroke in the search field (filter and table),
    // a repaint of the table, and each sort order chosen for the first time.
    {
        auto *page = new ProductsScreen2(harness->host());
        harness->show(page);
        waitTask(page->cubit()->fetchProducts(), std::chrono::minutes(2));
        QTest::qWait(600);
        std::vector<double> keystrokes, repaints;
        for (const QString &typed : {u"ق"_s, u"قل"_s, u"قلم"_s, u"قل"_s, u"B"_s, u"Bl"_s, u"Blu"_s, u"Blue"_s,
                                     u"Blue 1"_s, u"Blue"_s, QString()}) {
            keystrokes.push_back(timeRuns(1, [&] { page->searchEdit()->setText(typed); }));
            repaints.push_back(timeRuns(1, [&] { page->table()->view()->viewport()->repaint(); }));
        }
        std::vector<double> sorts;
        QString slowest;
        for (const QString &key : ProductsCubit::sortKeys()) {
            if (key == page->sortKey())
                continue;
            sorts.push_back(timeRuns(1, [&] { page->setSortKey(key); }));
            if (sorts.back() >= *std::max_element(sorts.begin(), sorts.end()))
                slowest = key;
        }
        page->setSortKey(u"newest"_s);
        std::printf("products page: a keystroke in the search filters and redraws the table model in %.1f ms "
                    "(median; slowest %.1f ms), a repaint of the table %.1f ms; a new sort order %.1f ms "
                    "(median; slowest %.1f ms, %s)\n",
                    median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()),
                    median(repaints), median(sorts), *std::max_element(sorts.begin(), sorts.end()),
                    qPrintable(slowest));
    }
    harness->host()->setRoot(new QWidget(harness->host()));
    QTest::qWait(50);

    QMetaObject::invokeMethod(
        &serverSide, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
}

} // namespace

int main(int argc, char *argv[])
{
    HeapLimits::apply(); // as the application does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TimingApplication app(argc, argv);
    QList<int> sizes;
    bool recordsOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--records")
            recordsOnly = true;
        else
            sizes.append(std::max(1, atoi(argv[i])));
    }
    if (sizes.isEmpty())
        sizes = {100000, 300000};
    std::optional<PageHarness> harness;
    if (!recordsOnly)
        harness.emplace();
    for (const int count : sizes)
        runFor(count, harness ? &*harness : nullptr);
    return 0;
}
