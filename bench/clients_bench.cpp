// Times the clients and suppliers page at shop scale and prints min / median / max of the
// user-interface thread's time, beside the wall clock (run by hand, not by ctest):
//   pos_clients_bench [records] [profile transactions]      (default 20000 and 5000)
// - a keystroke in the search (the holder's matches, the table model and a repaint);
// - a status chip; a tab switch (each the same way);
// - a client profile with that many transactions opening and painting its first frame.
#include "bench/bench_window.h"
#include "blocs/app_bloc/app_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/provider.h"
#include "components/general/chip_row.h"
#include "components/general/search_box.h"
#include "models/clients_model.h"
#include "screens/clients/client_profile.h"
#include "screens/clients/clients.h"
#include "services/apis/request_frame.h"
#include "services/heap_limits.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes one sale or purchase, about one in ten of them a return. Each value is drawn from the
// caller's generator in a fixed order, so a draw added or moved here changes the data that follows
// and makes earlier figures harder to compare.
Transactions transaction(QRandomGenerator &rng, qint64 id, const QString &clientId, bool supplier)
{
    Transactions t;
    t.transactionId = id;
    t.transactionSeq = id;
    const int kind = rng.bounded(10);
    t.transactionType = kind == 0 ? (supplier ? u"inventory_return"_s : u"sale_return"_s)
                                  : (supplier ? u"inventory"_s : u"sale"_s);
    // The upper bound is left out: prices run from 1.00 to 499.99.
    const double price = rng.bounded(100, 50000) / 100.0;
    t.transactionPrice = price;
    // About one in three is half paid: a price of 80.00 then gets 40.00 in cash.
    const double paid = rng.bounded(3) == 0 ? price / 2 : price;
    t.transactionCashAmount = paid;
    t.transactionBankAmount = 0.0;
    t.transactionClientId = clientId;
    t.transactionCreatedBy = u"1"_s;
    // One digit goes into each place, so the date is a real one: months 01 to 09, days 10 to 19.
    // Draws of 2 and 7 give 2025-03-17.
    t.transactionDateCreated = u"2025-0%1-1%2 10:15:00"_s.arg(1 + rng.bounded(9)).arg(rng.bounded(10));
    TransactionItem line;
    line.productName = u"منتج %1"_s.arg(rng.bounded(500));
    line.itemPrice = price;
    line.itemQuantity = 1;
    t.items = {line};
    return t;
}

// Clients and suppliers with Arabic and Latin names and a few transactions each, embedded and in
// the shared transactions list.
void fillShop(int count)
{
    // A fixed seed: the same count gives the same shop in each run.
    QRandomGenerator rng(2025);
    const QStringList first {u"محمد"_s, u"Sara"_s, u"أحمد"_s, u"Omar"_s,
                             u"ليلى"_s, u"Nour"_s, u"خالد"_s, u"Mona"_s};
    const QStringList last {u"حسن"_s, u"Adel"_s, u"سعيد"_s, u"Fathy"_s, u"علي"_s, u"Kamal"_s};
    ClientsModel model;
    model.success = true;
    QList<Client> clients;
    QList<Transactions> shared;
    // Runs on across the clients, so no two transactions of the shop share an id.
    qint64 txId = 1;
    for (int i = 0; i < count; ++i) {
        Client c;
        c.clientId = QString::number(i + 1);
        // The index at the end keeps the names distinct, though the name lists give only 48 pairs.
        c.clientName = first.at(rng.bounded(int(first.size()))) + u' '
            + last.at(rng.bounded(int(last.size()))) + u' ' + QString::number(i);
        c.clientPhone = u"01%1"_s.arg(100000000 + i);
        c.clientPhone2 = u"null"_s;
        c.clientAddress = rng.bounded(2) ? u"طنطا"_s : u"null"_s;
        // Every fourth record from the first is a supplier: 5000 of the default 20000.
        c.clientType = i % 4 == 0 ? u"supplier"_s : u"client"_s;
        QList<Transactions> mine;
        // None to three each, so 20000 records bring about 30000 transactions.
        const int n = rng.bounded(4);
        for (int k = 0; k < n; ++k)
            mine.append(transaction(rng, txId++, *c.clientId, c.isSupplier()));
        // With no transactions the field stays as constructed; it is not set to an empty list.
        if (n > 0)
            c.transactions = mine;
        shared += mine;
        clients.append(c);
    }
    model.clients = clients;
    AppGlobals::clientsModel = model;
    TransactionsModel transactions;
    transactions.transactions = shared;
    AppGlobals::transactionsModel = transactions;
}

struct Figures
{
    double min, median, max;
};

// Takes its own copy to sort, so the caller's runs keep their order. There must be at least one
// value. For an even number the median is the upper of the middle two: of 42 values, the 22nd
// smallest.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// The user-interface thread's own time: on a machine busy with other work the wall clock counts
// the time other programs had the processor too. The wall clock goes to walls.
std::vector<double> walls;

// CPU time of the calling thread only: sleeping, waiting and the work of other threads do not
// count.
double threadMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Returns the thread's CPU milliseconds and adds the wall-clock ones to walls. Since walls is
// shared, a series has to be printed before the next one is timed, or their wall figures mix.
double timed(const std::function<void()> &run)
{
    QElapsedTimer wall;
    wall.start();
    const double start = threadMs();
    run();
    walls.push_back(double(wall.nsecsElapsed()) / 1e6);
    return threadMs() - start;
}

// Prints one series with the wall times gathered since the last print, then empties walls for the
// next. Both lists need at least one run.
void print(const char *what, const std::vector<double> &ms)
{
    const Figures f = figures(ms);
    const Figures w = figures(walls);
    std::printf(
        "%-48s min %6.2f  median %6.2f  max %6.2f ms  (wall clock: median %6.2f, max %6.2f ms; %zu runs)\n",
        what, f.min, f.median, f.max, w.median, w.max, ms.size());
    walls.clear();
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the QApplication is made, as Qt chooses its platform plugin there; no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line by line, so that each result shows at once even when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    HeapLimits::apply(); // as the application does
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and becomes 1, so there is at least one record.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int profileCount = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;
    // The page's own fetch finds no server and leaves the lists to the bench.
    RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:9/"_s));
    RequestFrame::setTokenSourceForTesting([]() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
    // The user and the shop's lists are in place before the first page is built.
    Users owner;
    owner.userId = 1;
    owner.userType = u"owner"_s;
    AppGlobals::currentUser = owner;
    fillShop(count);
    std::printf("shop: %d clients and suppliers, %lld transactions\n", count,
                qint64(AppGlobals::transactionsModel->transactions->size()));

    {
        BenchWindow harness;
        auto *page = new ClientsScreen2(harness.host);
        harness.show(page);
        QTest::qWait(800); // the fade-in and the failed fetch
        page->cubit()->switchFilters(u"الكل"_s, true);
        page->cubit()->switchFilters(u"الكل"_s, false);
        QTest::qWait(50);
        QListView *view = page->table();
        QLineEdit *search = page->searchBox()->edit();
        search->setFocus();

        // Seven characters typed and seven taken back, three times over: 42 figures. The
        // backspaces empty the field again, so each round searches the same texts.
        std::vector<double> keys;
        for (int round = 0; round < 3; ++round) {
            for (const QString &typed : {u"s"_s, u"a"_s, u"r"_s, u"a"_s, u" "_s, u"1"_s, u"2"_s}) {
                keys.push_back(timed([&] {
                    QTest::keyClicks(search, typed);
                    // repaint() paints before it returns, so the drawing falls inside the measured
                    // time; update() would only queue it for later.
                    view->viewport()->repaint();
                }));
            }
            for (int i = 0; i < 7; ++i)
                keys.push_back(timed([&] {
                    QTest::keyClick(search, Qt::Key_Backspace);
                    view->viewport()->repaint();
                }));
        }
        print("search keystroke (matches, table model, repaint)", keys);

        std::vector<double> chips;
        // Taken once and clicked in all five rounds, so the buttons must outlive the changes of
        // filter that their clicks cause.
        const QList<QPushButton *> chipButtons = page->chips()->chips();
        for (int round = 0; round < 5; ++round)
            for (QPushButton *chip : chipButtons)
                chips.push_back(timed([&] {
                    chip->click();
                    view->viewport()->repaint();
                }));
        print("status filter chip (list, table model, repaint)", chips);

        std::vector<double> tabs;
        // The two tabs take turns, so from the second click on each one comes after a click on the
        // other: 20 figures.
        for (int round = 0; round < 10; ++round)
            for (ClientsTabPill *tab : {page->suppliersTab(), page->clientsTab()})
                tabs.push_back(timed([&] {
                    tab->click();
                    view->viewport()->repaint();
                }));
        print("tab switch (list, summary, table model, repaint)", tabs);
    }

    {
        // One client with that many transactions, embedded and in the shared list.
        QRandomGenerator rng(7);
        Client big;
        // The shop's ids run from 1 to count, so this one is free as long as count stays below
        // 999999.
        big.clientId = u"999999"_s;
        big.clientName = u"عميل كبير"_s;
        big.clientPhone = u"0100"_s;
        big.clientType = u"client"_s;
        QList<Transactions> mine;
        // These ids start at ten million, far above the shop's, which reach 60000 at most with the
        // default count.
        for (int i = 0; i < profileCount; ++i)
            mine.append(transaction(rng, 10'000'000 + i, *big.clientId, false));
        big.transactions = mine;
        // Added only after the shop page's block has ended, so the figures above are taken without
        // these rows. fillShop() must have run, as both the model and its list are dereferenced
        // here.
        AppGlobals::transactionsModel->transactions->append(mine);
        BenchWindow harness;
        std::vector<double> opens;
        for (int run = 0; run < 9; ++run) {
            // Turns null if the screen is destroyed elsewhere, which leaves the delete below with
            // nothing to do.
            QPointer<ClientProfileScreen> profile;
            // Building the screen, placing it in the host, layout and painting are timed as one
            // figure. Nine runs make the median the fifth smallest.
            opens.push_back(timed([&] {
                profile = new ClientProfileScreen(harness.host, big);
                harness.host->setRoot(profile);
                // Delivers the queued layout requests now; otherwise the paint below could come
                // before the widgets have their places.
                QCoreApplication::sendPostedEvents(); // the layout
                profile->repaint();
            }));
            // What the screen still has queued runs here, outside the measured time; the wait
            // after the delete does the same for its removal, so neither is charged to the next
            // opening.
            QTest::qWait(20);
            delete profile;
            QTest::qWait(20);
        }
        std::printf("profile of a client with %d transactions in a shared list of %lld:\n", profileCount,
                    qint64(AppGlobals::transactionsModel->transactions->size()));
        print("profile opening (build, lay out, first paint)", opens);
    }
    return 0;
}
