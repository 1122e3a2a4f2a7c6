// Times the transactions list at shop scale and prints the figures (run by hand, not by ctest):
//   pos_transactions_bench [--records] [transactions]        (default 50000; --records: the reading alone)
// - the list reply read into records and into records and search keys, beside simdjson's own parse
//   and walk of the same bytes on one thread, in wall and CPU time (every thread of the process);
// - the longest stall of the user-interface thread while the holder fetches that list from a local
//   server;
// - the holder on that list: a new type tab, a new range, a search keystroke, each to its new list,
//   and the page redrawn with it.
#include "bench/bench_figures.h"
#include "bench/bench_window.h"
#include "blocs/app_bloc/app_cubit.h"
#include "blocs/date_range.h"
#include "blocs/provider.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "models/app_clock.h"
#include "models/transactions_model.h"
#include "screens/transactions/transactions.h"
#include "services/apis/request_frame.h"
#include "services/heap_limits.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_root.h"
#include "tests/support/wait_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A list reply shaped like the backend's: seven types, a year of dates, Arabic and Latin names,
// one to five lines each, some on credit, comments on some.
QByteArray listReply(int count)
{
    // The fixed seed gives the same reply for the same count on each run, so figures from two runs
    // describe the same bytes.
    QRandomGenerator rng(2025);
    // "sale" stands four times among the ten entries, so a uniform draw gives about 40% sales and
    // 10% of each other type. The draws below use the literal lengths 10, 6, 7 and 5; an array
    // that changes length needs its bound changed with it, or the index runs past the end or
    // misses entries.
    const char *types[]
        = {"sale",    "sale",    "sale",   "sale", "inventory", "sale_return", "inventory_return",
           "expense", "deposit", "cashout"};
    const char *names[] = {"محمد علي", "Samir Adel", "سارة محمود", "نقدي", "شركة النور", "Ahmed Store"};
    const char *products[] = {"قلم جاف", "Blue Cable", "كوب شاي", "Premium Tea", "سكر", "Mini Pack", "تونة"};
    const char *categories[] = {"أدوات مكتبية", "Electronics", "مشروبات", "بقالة", "Snacks"};
    QByteArray out;
    // Room for about 900 bytes a transaction, taken at once to spare repeated regrowing; a longer
    // reply still grows as needed.
    out.reserve(qsizetype(count) * 900);
    out += R"({"success":true,"message":"تم تحميل المعاملات","transactions":[)";
    const QDate first(2025, 1, 1);
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const int lines = 1 + rng.bounded(5);
        // Money is summed in whole cents and divided by 100 only when written, so a transaction's
        // price is exactly the sum of its lines. A unit of 1250 with quantity 3 adds 3750, is
        // written as 12.50 and 37.50, and counts as 37.50 in the total.
        qint64 priceCents = 0;
        QByteArray items;
        for (int l = 0; l < lines; ++l) {
            const int unit = rng.bounded(100, 50000), quantity = 1 + rng.bounded(6);
            priceCents += qint64(unit) * quantity;
            if (l)
                items += ',';
            // A transaction has at most five lines, so l stays within 0 to 4 and i * 6 + l never
            // repeats: transaction index 2 uses ids from 12 to 16 and index 3 starts at 18.
            items += R"({"item_id":)" + QByteArray::number(i * 6 + l) + R"(,"item_productId":)"
                + QByteArray::number(1 + rng.bounded(2000)) + R"(,"product_name":")"
                + products[rng.bounded(7)] + ' ' + QByteArray::number(rng.bounded(300))
                + R"(","product_category":")" + categories[rng.bounded(5)] + R"(","item_price":)"
                + QByteArray::number(unit / 100.0, 'f', 2) + R"(,"item_cost":)"
                + QByteArray::number(unit * 0.7 / 100.0, 'f', 2) + R"(,"item_quantity":)"
                + QByteArray::number(quantity) + R"(,"item_totalPrice":)"
                + QByteArray::number(double(unit) * quantity / 100.0, 'f', 2) + '}';
        }
        // About one transaction in five is paid only in part, from 0 to 99 percent, cut down to a
        // whole cent: 3750 cents at 33 percent gives 123750 / 100 = 1237, written as 12.37.
        const qint64 paid = rng.bounded(5) == 0 ? priceCents * rng.bounded(100) / 100 : priceCents;
        // Day offsets 0 to 364 run from 2025-01-01 to 2025-12-31. Hours are drawn from 10 to 21,
        // so they have two digits without padding, and the literal 0 before the last digit does
        // the same for the seconds.
        const QByteArray date = first.addDays(rng.bounded(365)).toString(u"yyyy-MM-dd"_s).toLatin1() + ' '
            + QByteArray::number(10 + rng.bounded(12)) + ":15:0" + QByteArray::number(rng.bounded(10));
        // Client id, client name and type are drawn independently, so one id can appear under
        // several names. About three comments in four are null.
        out += R"({"transaction_id":)" + QByteArray::number(i + 1) + R"(,"transaction_seq":)"
            + QByteArray::number(i + 1) + R"(,"items":[)" + items + R"(],"transaction_price":)"
            + QByteArray::number(priceCents / 100.0, 'f', 2) + R"(,"transaction_cashAmount":)"
            + QByteArray::number(paid / 100.0, 'f', 2)
            + R"(,"transaction_bankAmount":0,"transaction_comment":)"
            + (rng.bounded(4) == 0 ? QByteArray(R"("توصيل للمنزل")") : QByteArray("null"))
            + R"(,"transaction_moreInfo":null,"transaction_clientId":")" + QByteArray::number(rng.bounded(40))
            + R"(","transaction_type":")" + types[rng.bounded(10)] + R"(","transaction_createdBy":")"
            + QByteArray::number(1 + rng.bounded(3)) + R"(","transaction_dateCreated":")" + date
            + R"(","transaction_dateModified":null,"client_name":")" + names[rng.bounded(6)] + R"("})";
    }
    out += "]}";
    return out;
}

struct Figures
{
    double min = 0, median = 0, max = 0;
};

// Takes its own copy because it sorts. With an even number of values the median is the upper of
// the middle two: four values give index 2, the third smallest. An empty list gives zeros, as
// front() and back() need at least one element.
Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Figures {} : Figures {v.front(), v[v.size() / 2], v.back()};
}

// Nothing is warmed up here, so the first run counts like the rest. With runs at 1 the three
// figures are the same number, which is how main uses it to collect single timings through
// .median.
Figures timeRuns(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return figures(ms);
}

void print(const char *what, const Figures &f, const char *beside = "")
{
    std::printf("%-58s min %7.1f  median %7.1f  max %7.1f ms%s\n", what, f.min, f.median, f.max, beside);
}

// simdjson's parse of the bytes and a walk that touches every value the records read.
double simdjsonParseAndWalk(simdjson::dom::parser &parser, const simdjson::padded_string &json)
{
    // The elements point into the parser's own buffers, so they hold only until that parser's next
    // parse. Errors surface as exceptions, both here and where a value below lacks the expected
    // type.
    simdjson::dom::element root = parser.parse(json);
    double sum = 0;
    std::size_t chars = 0;
    // Strings add their length and numbers their value; nulls and booleans add nothing. The type
    // is checked first, which is what value_unsafe() relies on.
    const auto touch = [&](const simdjson::dom::element &v) {
        if (v.is_string())
            chars += std::string_view(v.get_string()).size();
        else if (v.is_int64())
            sum += double(v.get_int64().value_unsafe());
        else if (v.is_double())
            sum += v.get_double().value_unsafe();
    };
    for (simdjson::dom::element tx : root["transactions"].get_array()) {
        for (simdjson::dom::key_value_pair field : tx.get_object()) {
            // Arrays are followed one level down and their entries must be objects, as the items
            // of a transaction are.
            if (field.value.is_array()) {
                for (simdjson::dom::element line : field.value.get_array())
                    for (simdjson::dom::key_value_pair lf : line.get_object())
                        touch(lf.value);
            } else {
                touch(field.value);
            }
        }
    }
    return sum + double(chars);
}

// Answers every request with the list, on the thread it lives in.
class ListServer
{
public:
    // The whole response is built once, so answering costs the server no more than a write.
    // Content-Length counts bytes, not characters, and lets the client find the end of the reply
    // while the connection stays open for the next request.
    explicit ListServer(const QByteArray &body)
        : m_response("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body)
    {
        // No port is given, so the system picks a free one, which url() reads back. The
        // constructor must run on the thread that is to serve, since the server and its sockets
        // get their events there.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer per connection, kept alive by the handler that captures it and freed
                // when the socket and its connections go.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // A request may arrive in pieces or several in one read, so bytes are kept
                    // until a blank line ends a header, and each such end gets one response.
                    // Anything before it is dropped unread. This suits requests without a body; a
                    // blank line inside a body would count as another request.
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        buffer->remove(0, end + 4);
                        socket->write(m_response);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort())); }

private:
    QByteArray m_response;
    // Declared after m_response so that it is destroyed first, along with its child sockets, whose
    // handlers write m_response.
    QTcpServer m_server;
};

// The longest gap between ticks of a 4 ms timer on this thread while work runs to its end.
double longestStall(const std::function<QCoro::Task<>()> &work)
{
    // Ticks arrive only when this thread returns to its event loop, so whatever holds the thread
    // shows as a wide gap: ticks at 4, 8 and 95 ms give 87 ms. An idle thread still reports about
    // the timer's own 4 ms, never zero.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    QTimer ticker;
    ticker.setInterval(4);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    ticker.start();
    waitTask(work(), std::chrono::minutes(2));
    // Counts the stretch from the last tick to the end of the work, which no tick would record; if
    // the work ends before the first tick, this is the whole figure.
    worst = std::max(worst, clock.nsecsElapsed() - last);
    return double(worst) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    HeapLimits::apply(); // as the application does
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // Offscreen lets the windows exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each line comes out as it is finished even when the output goes to a pipe or a file; this
    // must precede the first print.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    int count = 50000;
    bool recordsOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--records")
            recordsOnly = true;
        else
            count = std::max(1, atoi(argv[i]));
    }

    const QByteArray reply = listReply(count);
    std::printf("transactions: %d, %.1f MB of JSON\n", count, double(reply.size()) / 1e6);

    // Reply to records, beside simdjson's own parse and walk of the same bytes on one thread, in
    // turns so that the machine's drift reaches each alike.
    std::printf("reply bytes to records, 9 runs, min / median / max:\n");
    const simdjson::padded_string padded(reply.constData(), std::size_t(reply.size()));
    simdjson::dom::parser warm;
    // The first parse allocates the parser's buffers, so it is run untimed and the nine timed runs
    // reuse them.
    simdjsonParseAndWalk(warm, padded);
    // The bytes as the request frame hands them over: with room behind them to parse in place.
    QByteArray received;
    // The bytes are appended into the reserved room on purpose: assigning reply would share its
    // buffer and lose the padding behind the text.
    received.reserve(reply.size() + RequestFrame::replyPadding);
    received += reply;
    TransactionsModel::fromUtf8(received); // warms the reader's parser as the reference's
    BenchFigures::Timed simd, records, withKeys, freed;
    std::size_t read = 0;
    for (int i = 0; i < 9; ++i) {
        BenchFigures::timeInto(simd, [&] { simdjsonParseAndWalk(warm, padded); });
        // Held outside the timed lambda so that the destruction of the records does not fall into
        // their reading time; it is timed on its own by the reset below. The reading with keys is
        // likewise freed at the end of the round, untimed.
        std::optional<std::pair<Json, TransactionsModel>> model;
        BenchFigures::timeInto(records, [&] { model = TransactionsModel::fromUtf8(received); });
        BenchFigures::timeInto(freed, [&] { model.reset(); });
        std::optional<std::pair<Json, TransactionsReading>> reading;
        BenchFigures::timeInto(withKeys, [&] { reading = TransactionsReading::read(received); });
        // Stays 0 if the last reading failed, which the comparison after the table reports; the
        // run goes on and its exit code does not change.
        read = reading ? std::size_t(reading->second.list.size()) : 0;
    }
    BenchFigures::printTimed("simdjson parse and walk, one thread", simd, nullptr);
    BenchFigures::printTimed("records", records, &simd);
    BenchFigures::printTimed("records and search keys (a fetch)", withKeys, &simd);
    BenchFigures::printTimed("(freeing the records, apart)", freed, nullptr);
    if (read != std::size_t(count))
        std::printf("  RECORDS NOT READ (%zu)\n", read);
    if (recordsOnly)
        return 0;
    // The parsed document and the records are temporaries that die inside the timed work, so this
    // figure includes freeing them, unlike the records row above.
    const Figures nlohmann = timeRuns(3, [&] {
        TransactionsModel::fromJson(Json::parse(reply.constData(), reply.constData() + reply.size()));
    });
    print("for scale: nlohmann ordered_json parse and records", nlohmann);

    // The holder's fetch from a local server on a thread of its own: the window's longest stall.
    QThread serverThread;
    // Serves as the context object for invokeMethod: having been moved to serverThread, it makes
    // the lambdas given with it run there.
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    serverThread.start();
    ListServer *server = nullptr;
    // The blocking call returns once the server is built and listening, so the pointer and its
    // port can be read on the next lines.
    QMetaObject::invokeMethod(
        &serverSide, [&] { server = new ListServer(reply); }, Qt::BlockingQueuedConnection);
    RequestFrame::setBaseUrlForTesting(server->url());
    RequestFrame::setTokenSourceForTesting([]() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
    AppGlobals::currentUser = Users();
    AppGlobals::currentUser->userType = u"owner"_s;
    // Ranges are worked out from this moment instead of the real date. It lies on the last day the
    // list can hold, so ranges counted back from it meet records whenever the bench is run.
    AppClock::setNowForTesting(QDateTime(QDate(2025, 12, 31), QTime(18, 0)));
    {
        TransactionsCubit cubit;
        waitTask(cubit.fetchTransactions(), std::chrono::minutes(2)); // warms the connection
        std::vector<double> stalls, totals;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer total;
            total.start();
            stalls.push_back(longestStall([&] { return cubit.fetchTransactions(); }));
            totals.push_back(double(total.nsecsElapsed()) / 1e6);
        }
        // The null checks come before the size, in this order. A list of the wrong length changes
        // the printed label, while the times are printed all the same.
        const bool filled = AppGlobals::transactionsModel && AppGlobals::transactionsModel->transactions
            && AppGlobals::transactionsModel->transactions->size() == count;
        print(filled ? "holder fetch over loopback, request to records" : "holder fetch: LIST NOT FILLED",
              figures(totals));
        print("longest user-interface stall during a fetch", figures(stalls), "   (limit 100 ms)");
    }

    // The page on that list: each change to its new list and the page redrawn with it.
    {
        BenchWindow window;
        auto *page = new TransactionsScreen2(window.host);
        window.host->setRoot(page);
        waitTask(page->cubit()->fetchTransactions(), std::chrono::minutes(2));
        QTest::qWait(600);
        TransactionsCubit *cubit = page->cubit();
        const QDateTime now = AppClock::now();
        // The range is dereferenced unchecked, so the key must be one DatePresets knows. Setting
        // dateRange is followed by filterByDate() here and below to bring the list in line with
        // it.
        cubit->dateRange = *DatePresets::range(u"This Year"_s, now);
        cubit->filterByDate();
        std::vector<double> tabs, tabsPage, ranges, rangesPage, keys, keysPage;
        for (int round = 0; round < 3; ++round) {
            for (const QString &tab : TransactionsCubit::tabs()) {
                // Each change is made twice: first with the holder's signals blocked, so that the
                // page hears nothing and the holder's work is timed alone, then with signals on,
                // so that the page's answer to them is included.
                tabs.push_back(timeRuns(1, [&] {
                                   QSignalBlocker quiet(cubit);
                                   cubit->switchTab(tab);
                               }).median);
                tabsPage.push_back(timeRuns(1, [&] { cubit->switchTab(tab); }).median);
            }
            for (const QString &key : {u"Last 30 Days"_s, u"This Month"_s, u"Last Month"_s, u"This Year"_s,
                                       u"Last 7 Days"_s, u"Today"_s}) {
                const DateRange range = *DatePresets::range(key, now);
                ranges.push_back(timeRuns(1, [&] {
                                     QSignalBlocker quiet(cubit);
                                     cubit->dateRange = range;
                                     cubit->filterByDate();
                                 }).median);
                rangesPage.push_back(timeRuns(1, [&] {
                                         cubit->dateRange = range;
                                         cubit->filterByDate();
                                     }).median);
            }
            // The texts occur in the generated list: "samir" in a client name, the delivery word
            // in the comments, "cable" in a product and the last word in a category. The empty
            // text at the end leaves the search cleared for the next round.
            for (const QString &typed : {u"s"_s, u"sa"_s, u"sam"_s, u"samir"_s, u"ت"_s, u"تو"_s, u"توصيل"_s,
                                         u"cable"_s, u"مشروبات"_s, QString()}) {
                {
                    QSignalBlocker quiet(cubit);
                    keys.push_back(timeRuns(1, [&] { cubit->searchController.setText(typed); }).median);
                    // Cleared while signals are still blocked and outside the timing; otherwise
                    // the holder would already have the text when the page's field sets it next,
                    // and that would be no change.
                    cubit->searchController.clear();
                }
                keysPage.push_back(timeRuns(1, [&] { page->searchField()->setText(typed); }).median);
            }
        }
        // The limits are printed for the reader to compare; exceeding one does not alter the exit
        // code.
        print("a new type tab: the holder's new list", figures(tabs), "   (limit 20 ms)");
        print("  the same with the page redrawn", figures(tabsPage));
        print("a new range: the holder's new list", figures(ranges), "   (limit 20 ms)");
        print("  the same with the page redrawn", figures(rangesPage));
        print("a search keystroke: the holder's new list", figures(keys), "   (limit 20 ms)");
        print("  the same with the page redrawn", figures(keysPage));
    }

    // The server is deleted on the thread its sockets live in, and before quit(), because a
    // blocking call needs that thread's event loop still running.
    QMetaObject::invokeMethod(
        &serverSide, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    // The thread must have ended before serverThread goes out of scope, as destroying a running
    // QThread aborts the program.
    serverThread.wait();
    return 0;
}
