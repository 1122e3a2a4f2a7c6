// Times the till's product search per keystroke over large catalogues, from the key press in the
// page's search field to the result list drawn again in its view, and prints the figures beside
// one pass of memmem over the names lowered once, for the same text, timed in the same run; then
// the first keystroke of a session, each in a process of its own, with and without accessibility
// active (a screen reader answered as the bus's bridge answers it):
//   till_search_bench [--rounds N] [--sessions N] [products ...]
//     (default 100000 300000, 7 rounds, 7 sessions of 100000 products)
//   till_search_bench --first-keystroke [--accessible] PRODUCTS   (one session; prints its figures)
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "screens/cashier/cashier.h"
#include "services/heap_limits.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/screen_reader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList categories {u"مشروبات"_s, u"ألبان"_s,  u"منظفات"_s, u"معلبات"_s, u"حلويات"_s,
                              u"Snacks"_s,  u"Bakery"_s, u"Frozen"_s, u"Toys"_s,   u"Stationery"_s};
const QStringList words {u"شاي"_s,  u"قهوة"_s,  u"أرز"_s,    u"سكر"_s,   u"زيت"_s,   u"جبن"_s,
                         u"Milk"_s, u"Bread"_s, u"Cheese"_s, u"Juice"_s, u"Water"_s, u"Soap"_s};

QList<Product> catalogue(int count)
{
    QList<Product> products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        Product p;
        p.productId = i + 1;
        p.productName = words.at(i % words.size()) + u' ' + words.at((i / 7) % words.size()) + u' '
            + QString::number(i % 997) + u"g"_s;
        p.productCode = u"P%1"_s.arg(i, 6, 10, QChar(u'0'));
        p.productCategory = categories.at(i % categories.size());
        p.productPrice = 10 + i % 50;
        p.productCost = 8 + i % 40;
        p.productQuota = i % 30;
        p.productSales = i % 11;
        products.append(p);
    }
    return products;
}

struct Spread
{
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Spread {} : Spread {v.front(), v[v.size() / 2], v.back()};
}

// The reference: every lowered name, one after the other, searched once from start to end with
// memmem, each match moving on to the next name (the names lowered once, beforehand).
struct Reference
{
    std::string names;

    explicit Reference(const QList<Product> &products)
    {
        for (const Product &p : products) {
            names += p.productName.value_or(QString()).toLower().toStdString();
            names += '\n';
        }
    }

    // Matches found; the time is taken by the caller.
    std::size_t pass(const std::string &needle) const
    {
        std::size_t found = 0;
        const char *at = names.data();
        const char *end = names.data() + names.size();
        while (at < end) {
            const void *hit = memmem(at, std::size_t(end - at), needle.data(), needle.size());
            if (!hit)
                break;
            ++found;
            const char *next = static_cast<const char *>(
                std::memchr(hit, '\n', std::size_t(end - static_cast<const char *>(hit))));
            at = next ? next + 1 : end;
        }
        return found;
    }
};

// Counts the paint events a widget receives.
class PaintCount : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

void press(QWidget *field, QChar character)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(field, &up);
}

struct Keystroke
{
    std::vector<double> page, reference;
    qsizetype results = 0;
};

// Types the text into the till's search field one key at a time, rounds times, and times each key
// from its press to the result list painted, and the reference for the same text.
std::vector<Keystroke> type(CashierScreen2 &page, const Reference &reference, const QString &text, int rounds)
{
    std::vector<Keystroke> keys(std::size_t(text.size()));
    QLineEdit *field = page.searchEdit();
    QListView *view = page.resultsView();
    PaintCount painted;
    view->viewport()->installEventFilter(&painted);
    for (int r = 0; r < rounds; ++r) {
        field->clear();
        QApplication::processEvents();
        for (qsizetype n = 0; n < text.size(); ++n) {
            Keystroke &key = keys[std::size_t(n)];
            QElapsedTimer t;
            t.start();
            const int paintsBefore = painted.count;
            press(field, text.at(n));
            // The view lays itself out and the window draws what changed on the next turn of the
            // event loop; should the list not have been drawn then, it is drawn here.
            QApplication::processEvents();
            if (painted.count == paintsBefore && view->isVisible())
                view->viewport()->repaint();
            key.page.push_back(double(t.nsecsElapsed()) / 1e6);
            key.results = page.cubit()->resultCount();

            const std::string needle = text.left(n + 1).toLower().toStdString();
            t.restart();
            const std::size_t found = reference.pass(needle);
            key.reference.push_back(double(t.nsecsElapsed()) / 1e6);
            if (found == std::size_t(-1))
                std::printf("unreachable\n");
        }
    }
    field->clear();
    QApplication::processEvents();
    view->viewport()->removeEventFilter(&painted);
    return keys;
}

// The first keystroke of a session: the catalogue read, the till opened and past its fade-in, then
// one key pressed in its search field. Prints the milliseconds from the press to the search field
// drawn with the key and to the result list drawn, the results and the accessibility events the
// screen reader answered.
int firstKeystroke(int count, bool accessible)
{
    std::optional<ScreenReader> reader;
    if (accessible)
        reader.emplace();
    AppGlobals::currentUser = Users();
    AppGlobals::currentUser->userType = u"owner"_s;
    ProductsModel model;
    model.products = catalogue(count);
    AppGlobals::productsModel = model;
    // A fetch makes these with the records, off the user-interface thread.
    AppGlobals::products();
    PageHarness harness;
    auto *page = new CashierScreen2(harness.host());
    harness.show(page);
    QTest::qWait(800);
    QLineEdit *field = page->searchEdit();
    QListView *view = page->resultsView();
    PaintCount fieldPainted, listPainted;
    field->installEventFilter(&fieldPainted);
    view->viewport()->installEventFilter(&listPainted);
    QElapsedTimer t;
    t.start();
    press(field, u'P');
    // Drawn on the next turns of the event loop; should the list not have been drawn with the
    // field, it is drawn here.
    for (int turn = 0; turn < 50 && fieldPainted.count == 0; ++turn)
        QApplication::processEvents();
    const double fieldMs = double(t.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    if (listPainted.count == 0 && view->isVisible())
        view->viewport()->repaint();
    const double listMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("%.3f %.3f %lld %d\n", fieldMs, listMs, static_cast<long long>(page->cubit()->resultCount()),
                reader ? reader->events() : 0);
    delete page;
    return listPainted.count > 0 || view->isVisible() ? 0 : 1;
}

// Runs sessions fresh processes of this program, each timing its first keystroke, and prints the
// figures of both kinds of session, taken in turns.
void firstKeystrokes(const char *self, int count, int sessions)
{
    std::printf(
        "\nfirst keystroke of a session, %d products, %d sessions each, each in a process of its own, "
        "min / median / max:\n",
        count, sessions);
    std::vector<double> field[2], list[2], events;
    for (int s = 0; s < sessions; ++s) {
        for (const bool accessible : {false, true}) {
            QStringList args {u"--first-keystroke"_s, QString::number(count)};
            if (accessible)
                args.prepend(u"--accessible"_s);
            QProcess session;
            session.start(QString::fromLocal8Bit(self), args);
            if (!session.waitForFinished(120000) || session.exitCode() != 0) {
                std::printf("  a session failed: %s\n", session.readAllStandardError().constData());
                continue;
            }
            const QList<QByteArray> figures = session.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() < 2)
                continue;
            field[accessible].push_back(figures.at(0).toDouble());
            list[accessible].push_back(figures.at(1).toDouble());
            if (accessible)
                events.push_back(figures.value(3).toDouble());
        }
    }
    for (const bool accessible : {false, true}) {
        const Spread f = spread(field[accessible]), l = spread(list[accessible]);
        std::printf(
            "  %-30s search field drawn %7.1f / %7.1f / %7.1f ms, result list drawn %7.1f / %7.1f / %7.1f ms "
            "(bound 100 ms)\n",
            accessible ? "accessibility active:" : "accessibility off:", f.min, f.median, f.max, l.min,
            l.median, l.max);
    }
    std::printf("  (accessibility active: %.0f accessibility events answered in a session, median)\n",
                spread(events).median);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    HeapLimits::apply(); // as the application does
    QApplication app(argc, argv);
    int rounds = 7;
    int sessions = 7;
    bool first = false, accessible = false;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sessions") == 0 && i + 1 < argc)
            sessions = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--first-keystroke") == 0)
            first = true;
        else if (std::strcmp(argv[i], "--accessible") == 0)
            accessible = true;
        else
            sizes.append(std::max(1, std::atoi(argv[i])));
    }
    if (first)
        return firstKeystroke(sizes.value(0, 100000), accessible);
    if (sizes.isEmpty())
        sizes = {100000, 300000};

    AppGlobals::currentUser = Users();
    AppGlobals::currentUser->userType = u"owner"_s;
    PageHarness harness;
    std::printf("till search, key press to result list drawn, min / median / max of %d rounds per key, "
                "beside one memmem pass over the lowered names for the same text\n",
                rounds);
    for (const int count : sizes) {
        ProductsModel model;
        model.products = catalogue(count);
        AppGlobals::productsModel = model;
        const QList<Product> &list = *std::as_const(AppGlobals::productsModel)->products;
        QElapsedTimer keysTime;
        keysTime.start();
        // A fetch makes these with the records, off the user-interface thread.
        AppGlobals::products();
        const double keysMs = double(keysTime.nsecsElapsed()) / 1e6;
        const Reference reference(list);

        auto *page = new CashierScreen2(harness.host());
        harness.show(page);
        // Past the page's fade-in, as a cashier's typing is.
        QTest::qWait(800);
        std::printf("\n%d products (search keys made in %.1f ms)\n", count, keysMs);
        const double bound = count <= 100000 ? 3 : 10;
        double worstMedian = 0, worstMax = 0;
        for (const auto &[what, text] :
             {std::pair {"a product code", u"P012345"_s}, std::pair {"a Latin name", u"cheese"_s},
              std::pair {"an Arabic name", u"شاي قهوة"_s}}) {
            std::printf("  typing %s, \"%s\":\n", what, text.toUtf8().constData());
            const std::vector<Keystroke> keys = type(*page, reference, text, rounds);
            for (std::size_t n = 0; n < keys.size(); ++n) {
                const Spread ours = spread(keys[n].page);
                const Spread ref = spread(keys[n].reference);
                worstMedian = std::max(worstMedian, ours.median);
                worstMax = std::max(worstMax, ours.max);
                std::printf("    \"%s\": %7.3f / %7.3f / %7.3f ms   memmem %7.3f / %7.3f / %7.3f ms   "
                            "%lld results\n",
                            text.left(qsizetype(n) + 1).toUtf8().constData(), ours.min, ours.median, ours.max,
                            ref.min, ref.median, ref.max, static_cast<long long>(keys[n].results));
            }
        }
        std::printf("  worst keystroke at %d products: median %.3f ms, max %.3f ms (bound %.0f ms)\n", count,
                    worstMedian, worstMax, bound);
        delete page;
        QApplication::processEvents();
    }
    firstKeystrokes(argv[0], 100000, sessions);
    return 0;
}
