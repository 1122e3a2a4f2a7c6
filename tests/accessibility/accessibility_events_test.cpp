/*
 * Opens a panel, the date dialog or a message bar on a real page and checks the accessibility
 * events it raises against what changed on screen. looks() takes a snapshot of the widgets before
 * and after the action, a ScreenReader records the events in between, and compare() matches the
 * two both ways: changes without an event, and events without a change. The page, the signed-in
 * user and the clock are set through global test hooks, so init() puts the shared models back
 * before each data row. Within a row the order matters: build the page, let it settle, take the
 * first snapshot, start counting, act, settle, then compare.
 */
#include "components/general/message_bar.h"
#include "models/app_clock.h"
#include "screens/products/products.h"
#include "screens/products/products_table.h"
#include "screens/transactions/date_range_dialog.h"
#include "screens/transactions/transaction_detail_panel.h"
#include "screens/transactions/transactions.h"
#include "screens/transactions/transactions_table.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"
#include "tests/support/screen_reader.h"

#include <QHash>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixed current time given to AppClock. Both transactions in listReply() are dated this same
// day, at 10:00 and 11:00, so they lie before it.
const QDateTime today(QDate(2025, 3, 11), QTime(15, 0));

// Revenue and profit are worked out from price and sales so that they agree: a price of 15 with 3
// sales gives a revenue of 45 and a profit of 22.5.
Product product(qint64 id, const QString &name, const QString &category, double price, qint64 quota,
                qint64 sales, int historyLines)
{
    Product p = makeProduct(id, name, u"C-%1"_s.arg(id), category, price, price * 0.5, quota, sales);
    p.productRevenue = sales * price;
    p.productProfit = sales * price * 0.5;
    p.productDateCreated = u"2025-03-01 10:00:00"_s;
    p.productDateModified = u"2025-03-02 11:00:00"_s;
    QList<ProductHistroyModel> history;
    // Lines alternate, starting with a sale, and the line number serves as both day and quantity:
    // the second line is an inventory one of 2025-03-02 with quantity 2. The date puts a literal 0
    // before the number, so historyLines must stay below 10.
    for (int i = 0; i < historyLines; ++i) {
        ProductHistroyModel line;
        line.transactionType = i % 2 ? u"inventory"_s : u"sale"_s;
        line.transactionDateCreated = u"2025-03-0%1 09:00:00"_s.arg(i + 1);
        line.itemQuantity = QString::number(i + 1);
        line.itemTotalPrice = QString::number((i + 1) * price);
        history.append(line);
    }
    p.history = history;
    return p;
}

// Two of the transactions of a day: a client's paid sale with two lines, a purchase on credit.
QByteArray listReply()
{
    // The two records differ in what a panel can show. The first has two lines, 7.5 and 67.5,
    // which make up its 75, all paid in cash. The second has no lines, 40 paid of 100, a client
    // name, a comment and a modification date. Going from one to the other therefore changes many
    // texts.
    return R"({"success":true,"message":"ok","transactions":[
      {"transaction_id":1,"transaction_seq":11,"transaction_type":"sale","transaction_price":75,
       "transaction_cashAmount":75,"transaction_bankAmount":0,"transaction_clientId":"0",
       "transaction_createdBy":"9","transaction_dateCreated":"2025-03-11 10:00:00","transaction_comment":"",
       "items":[{"item_productId":3,"product_name":"قلم","product_category":"أدوات","item_price":2.5,"item_cost":1,
                 "item_quantity":3,"item_totalPrice":7.5},
                {"item_productId":4,"product_name":"شاي","product_category":"مشروبات","item_price":67.5,
                 "item_cost":50,"item_quantity":1,"item_totalPrice":67.5}]},
      {"transaction_id":2,"transaction_seq":12,"transaction_type":"inventory","transaction_price":100,
       "transaction_cashAmount":40,"transaction_bankAmount":0,"transaction_clientId":"0",
       "client_name":"مورد النور","transaction_createdBy":"1","transaction_dateCreated":"2025-03-11 11:00:00",
       "transaction_dateModified":"2025-03-11 12:00:00","transaction_comment":"دفعة أولى","items":[]}]})";
}

QString counts(const ScreenReader &reader)
{
    QStringList out;
    const QMap<QAccessible::Event, int> heard = reader.heard();
    // Event types missing from this table are printed as their hexadecimal value, so an unexpected
    // type still appears in the log.
    const QHash<QAccessible::Event, QString> names {
        {QAccessible::ObjectShow, u"shown"_s},       {QAccessible::ObjectHide, u"hidden"_s},
        {QAccessible::NameChanged, u"name"_s},       {QAccessible::DescriptionChanged, u"description"_s},
        {QAccessible::StateChanged, u"state"_s},     {QAccessible::Focus, u"focus"_s},
        {QAccessible::ObjectCreated, u"created"_s},  {QAccessible::ObjectDestroyed, u"destroyed"_s},
        {QAccessible::ObjectReorder, u"reorder"_s},  {QAccessible::TableModelChanged, u"model"_s},
        {QAccessible::SelectionAdd, u"selection"_s}, {QAccessible::SelectionRemove, u"unselection"_s}};
    for (auto it = heard.cbegin(); it != heard.cend(); ++it)
        out << u"%1 %2"_s.arg(names.value(it.key(), u"0x"_s + QString::number(int(it.key()), 16)))
                   .arg(it.value());
    return out.join(u", "_s);
}

// What a reader knows of a widget: whether it shows, its name and description.
struct Look
{
    // Class name and object name joined by #, used only to identify the widget in failure
    // messages.
    QString what;
    bool visible = false;
    QString name;
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
};

// Covers the descendants of root at any depth, but not root itself. The widget pointers serve as
// keys to match two snapshots, so they mean the same widget only while it has not been destroyed
// in between.
QHash<QWidget *, Look> looks(QWidget *root)
{
    QHash<QWidget *, Look> out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        Look look;
        look.what = QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
        // isVisible() is also false when an ancestor is hidden, so opening a panel counts as a
        // change for each widget that comes into view with it.
        look.visible = w->isVisible();
        // A widget without an interface keeps an empty name and description and NoRole, and is
        // then compared on visibility alone.
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w)) {
            look.name = iface->text(QAccessible::Name);
            look.description = iface->text(QAccessible::Description);
            look.role = iface->role();
        }
        out.insert(w, look);
    }
    return out;
}

// The changes between two looks, those no event told, and the events that told none.
struct Told
{
    int changes = 0;
    QStringList untold;
    QStringList idle;
};

// Works in two passes. The first walks the widgets of the second snapshot and collects changes
// that no event told; the second walks the objects that raised events and collects events beyond
// what their changes allow. Widgets found only in the first snapshot are not looked at here.
Told compare(const QHash<QWidget *, Look> &before, const QHash<QWidget *, Look> &after,
             const ScreenReader &reader)
{
    // Events by object and type; a label read as part of its line is told as the line's name.
    QHash<std::pair<const QObject *, QAccessible::Event>, int> heard;
    // Events whose object has since been destroyed are left out; the caller checks those
    // separately through heardGone().
    for (const ScreenReader::Heard &h : reader.heardEach())
        if (h.object)
            ++heard[{h.object.data(), h.type}];
    // Only the direct parent is asked, and only for a name change. A value label with new text
    // thus counts as told when the line holding it announced a new name.
    const auto toldOf = [&](const QWidget *w, QAccessible::Event type) {
        return heard.value({w, type}) > 0
            || (w->parentWidget() && heard.value({w->parentWidget(), QAccessible::NameChanged}) > 0);
    };
    Told told;
    QSet<std::pair<const QObject *, QAccessible::Event>> changed;
    // Records the change even when it was told, because the second pass uses the changed set to
    // decide how many name events a parent may raise.
    const auto change = [&](QWidget *w, QAccessible::Event type, const QString &what) {
        ++told.changes;
        changed.insert({w, type});
        if (!toldOf(w, type))
            told.untold << what;
    };
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        QWidget *w = it.key();
        const Look &now = *it;
        const auto was = before.constFind(w);
        // A widget missing from the first snapshot counts as hidden before, so one created by the
        // action needs a show event if it is now visible.
        const bool visible = was != before.cend() && was->visible;
        if (now.visible && !visible)
            change(w, QAccessible::ObjectShow, now.what + u" shown"_s);
        else if (!now.visible && visible)
            change(w, QAccessible::ObjectHide, now.what + u" hidden"_s);
        // There is no earlier name or description to compare for a new widget.
        if (was == before.cend())
            continue;
        if (now.name != was->name) {
            change(w, QAccessible::NameChanged,
                   u"%1 named «%2» (was «%3»)"_s.arg(now.what, now.name, was->name));
            // A notice's new message is spoken as it shows afresh.
            if (now.role == QAccessible::Notification && now.visible && was->visible)
                change(w, QAccessible::ObjectShow, u"%1 shown afresh with «%2»"_s.arg(now.what, now.name));
        }
        if (now.description != was->description)
            change(w, QAccessible::DescriptionChanged, now.what + u" described"_s);
    }
    // What each widget was told: its showings less its hidings make its change of visibility (a
    // notice shown afresh is told hidden and shown), one name change its own and one each of its
    // labels' changes (a line read as one), one description change its own.
    QSet<const QObject *> toldObjects;
    for (auto it = heard.cbegin(); it != heard.cend(); ++it)
        toldObjects.insert(it.key().first);
    for (const QObject *object : std::as_const(toldObjects)) {
        // Events can come from objects that are not widgets, and from widgets outside the snapshot
        // root; both are skipped. The const_cast only fits the pointer to the key type of the
        // hash.
        const auto *w = qobject_cast<const QWidget *>(object);
        const auto now = w ? after.constFind(const_cast<QWidget *>(w)) : after.cend();
        if (now == after.cend())
            continue;
        const auto was = before.constFind(const_cast<QWidget *>(w));
        // A widget made by the action is new to a reader, which reads it as it shows.
        if (was == before.cend())
            continue;
        // The net is 1 for a widget that appeared, -1 for one that went and 0 for one that stayed.
        // One hide and one show on a visible notice give 0 and pass; two shows on a newly visible
        // widget give 2 against 1 and are reported.
        const int net = int(now->visible) - int(was != before.cend() && was->visible);
        const int shows = heard.value({w, QAccessible::ObjectShow});
        const int hides = heard.value({w, QAccessible::ObjectHide});
        if ((shows || hides) && shows - hides != net)
            told.idle << u"%1 told shown %2, hidden %3 times"_s.arg(now->what).arg(shows).arg(hides);
        // Each direct child adds up to three to the allowance, one for each kind of change. A line
        // that was renamed itself and has two renamed labels may announce its name up to 1 + 2 = 3
        // times; a fourth is reported.
        int labels = 0;
        for (const QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            for (const QAccessible::Event type :
                 {QAccessible::ObjectShow, QAccessible::ObjectHide, QAccessible::NameChanged})
                labels += changed.contains({child, type}) ? 1 : 0;
        const bool renamed = was != before.cend() && was->name != now->name;
        if (const int names = heard.value({w, QAccessible::NameChanged}); names > int(renamed) + labels)
            told.idle << u"%1 told renamed %2 times for %3 changes"_s.arg(now->what).arg(names).arg(
                int(renamed) + labels);
        const bool described = was != before.cend() && was->description != now->description;
        // Unlike names, descriptions get no allowance for children: one event if the text differs,
        // none otherwise.
        if (const int descriptions = heard.value({w, QAccessible::DescriptionChanged});
            descriptions > int(described))
            told.idle << u"%1 told described %2 times"_s.arg(now->what).arg(descriptions);
    }
    return told;
}

} // namespace

// What a screen reader hears when a panel or the date dialog opens: each element that shows or
// changes once, and none made and dropped again before the reader could ask for it.
class AccessibilityEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fake = std::make_unique<FakeBackend>();
        // Requests other than the transaction list get a failure reply, so the pages must manage
        // without them.
        m_fake->setHandler([](const RecordedRequest &r) {
            if (r.path.endsWith(u"show_transactions.php"_s))
                return ScriptedReply::json(listReply());
            return ScriptedReply::json(R"({"success":false,"message":"لا"})");
        });
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        AppClock::setNowForTesting(today);
    }
    void cleanupTestCase()
    {
        // The base URL is cleared before the backend goes, so that it no longer names a server
        // that has been destroyed.
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
        AppClock::setNowForTesting({});
        m_fake.reset();
    }

    void init()
    {
        // Qt Test calls init() before each data row, so a row does not see what an earlier one
        // left in these globals.
        setCatalogue({product(1, u"شاي العروسة"_s, u"مشروبات"_s, 15, 40, 3, 3),
                      product(2, u"قهوة تركي"_s, u"مشروبات"_s, 60.5, 9, 0, 0),
                      product(3, u"قلم أزرق"_s, u"أدوات"_s, 4.25, 0, 2, 2)},
                     {makeCategory(u"مشروبات"_s), makeCategory(u"أدوات"_s)});
        signInAs(u"owner"_s, {}, u"سارة"_s, 1);
        // The transactions branch of the test waits for this model to gain a value. Without the
        // reset, a later row would find the old value and go on before its own fetch had finished.
        AppGlobals::transactionsModel.reset();
        AppGlobals::clientsModel.reset();
    }

    // Each row changes at least this many things a reader knows (the figures of today's code: 66,
    // 18, 85, 47, 34, 6 and 4); a message that replaces another is a change of the bar's name, heard
    // as it shows afresh.
    void eventsOfAnOpening_data()
    {
        // The action text also steers the test: the ending "product" and the beginning "message"
        // choose the page, and the beginning "another" chooses the second row. New actions must
        // fit these matches or they land on the transactions page.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("least");
        QTest::newRow("product panel opened") << u"product"_s << 50;
        QTest::newRow("another product opened") << u"another product"_s << 12;
        QTest::newRow("transaction panel opened") << u"transaction"_s << 60;
        QTest::newRow("another transaction opened") << u"another transaction"_s << 30;
        QTest::newRow("date-range dialog opened") << u"dates"_s << 25;
        QTest::newRow("message shown") << u"message shown"_s << 3;
        QTest::newRow("message replaced") << u"message replaced"_s << 2;
    }
    void eventsOfAnOpening()
    {
        QFETCH(QString, action);
        QFETCH(int, least);
        // Declared before the harness, so it is destroyed after it and is still there while the
        // page is torn down.
        ScreenReader reader;
        PageHarness harness;
        // qWait() runs the event loop and also carries out deferred deletions, so widgets passed
        // to deleteLater() are really gone before the checks look for them.
        const auto settle = [] {
            QTest::qWait(900);
        };
        QTableView *table = nullptr;
        // A row's place as the table now lies (narrower beside an open panel).
        std::function<QRect(int)> rowRect;
        std::function<void()> act;
        if (action.endsWith(u"product"_s)) {
            // The page's own fetch goes to a closed port and keeps the catalogue.
            RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:9"_s));
            auto *page = new ProductsScreen2(harness.host());
            harness.show(page);
            settle();
            table = page->table()->view();
            rowRect = [page](int row) {
                return page->table()->cellRect(row, ProductsTableModel::product);
            };
        } else if (action.startsWith(u"message"_s)) {
            auto *page = new QWidget(harness.host());
            auto *bar = new MessageBar(page, {});
            harness.show(page);
            settle();
            if (action == u"message replaced"_s) {
                // The second waits for the first to go, and takes its place.
                bar->showMessage(u"لا يوجد منتجات في السلة"_s, false);
                bar->showMessage(u"تم حفظ الفاتورة بنجاح"_s, true);
                // Makes sure the first message is the one on show. It must still be up when
                // counting starts below, or the replacement would happen unobserved.
                QTRY_COMPARE(bar->currentText(), u"لا يوجد منتجات في السلة"_s);
                settle();
                act = [bar] {
                    // Nothing is triggered here: the action is only waiting. The timeout covers
                    // the full display time of the first message plus two seconds.
                    QTRY_COMPARE_WITH_TIMEOUT(bar->currentText(), u"تم حفظ الفاتورة بنجاح"_s,
                                              MessageBar::durationMs + 2000);
                };
            } else {
                act = [bar] {
                    bar->showMessage(u"تم الحفظ"_s, true);
                };
            }
        } else {
            // Set before the page is built, so that requests it makes on construction already
            // reach the fake backend.
            RequestFrame::setBaseUrlForTesting(m_fake->url());
            auto *page = new TransactionsScreen2(harness.host());
            harness.show(page);
            // The rows come with the reply; a click before that would have no row to hit.
            QVERIFY(QTest::qWaitFor([] { return AppGlobals::transactionsModel.has_value(); }, 10000));
            settle();
            table = page->table()->view();
            rowRect = [page](int row) {
                return page->table()->cellRect(row, TransactionsTableModel::total);
            };
            if (action == u"dates"_s)
                act = [page] {
                    QTest::mouseClick(page->dateButton(), Qt::LeftButton);
                };
        }
        // Message and date actions have set act already, and the message page has no table. What
        // remains is a click on a row: the first, or the second when another one is to replace it.
        if (table && !act) {
            const int row = action.startsWith(u"another"_s) ? 1 : 0;
            // Captured by value, since row goes out of scope before act runs. The cell's place is
            // asked for inside the lambda, at the time of the click.
            act = [table, rowRect, row] {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect(row).center());
            };
        }
        // Opens the first row ahead of the snapshot, so that only the switch to the second is
        // measured and not the opening of the panel.
        if (action.startsWith(u"another"_s)) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect(0).center());
            settle();
        }
        reader.read(&harness);
        // What is there before the action stays: a panel changing keeps its widgets.
        const QHash<QWidget *, Look> before = looks(&harness);
        // A QPointer turns null when its widget is destroyed. The name is stored beside it because
        // the widget can no longer be asked for it then.
        QList<std::pair<QPointer<QWidget>, QString>> kept;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            kept.append({it.key(), it->what});

        // Counting starts only after the snapshot, which leaves out the events of building the
        // page.
        reader.startCounting();
        act();
        settle();

        const QStringList gone = reader.heardGone();
        QVERIFY2(gone.isEmpty(),
                 qPrintable(u"%1 events named what went before a reader could ask: %2"_s.arg(gone.size())
                                .arg(gone.mid(0, 12).join(u", "_s))));
        QStringList dropped;
        // This check has to come before compare(): once a widget has been destroyed, a new one may
        // get the same address and be taken for the old one in the snapshots.
        for (const auto &[w, name] : kept)
            if (!w)
                dropped << name;
        QVERIFY2(
            dropped.isEmpty(),
            qPrintable(
                u"%1 widgets made again: %2"_s.arg(dropped.size()).arg(dropped.mid(0, 12).join(u", "_s))));
        const Told told = compare(before, looks(&harness), reader);
        // Logged ahead of the remaining checks, so the figures are there even when one fails; the
        // minimums in the data table can be compared with them.
        qInfo().noquote()
            << u"%1 changes, %2 events: %3"_s.arg(told.changes).arg(reader.heardTotal()).arg(counts(reader));
        // Guards against an empty pass. If a click missed its row, there would be no changes and
        // perhaps no events, and the two checks below would succeed without having tested
        // anything.
        QVERIFY2(told.changes >= least,
                 qPrintable(u"%1 changes, fewer than %2"_s.arg(told.changes).arg(least)));
        QVERIFY2(told.untold.isEmpty(),
                 qPrintable(u"%1 changes not told: %2"_s.arg(told.untold.size())
                                .arg(told.untold.mid(0, 12).join(u", "_s))));
        QVERIFY2(told.idle.isEmpty(),
                 qPrintable(u"%1 events tell no change: %2"_s.arg(told.idle.size())
                                .arg(told.idle.mid(0, 12).join(u", "_s))));
    }

private:
    // Created once in initTestCase() and shared by the data rows; only the transaction and date
    // rows point the base URL at it.
    std::unique_ptr<FakeBackend> m_fake;
};

// The .moc include after this is needed because a class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(AccessibilityEventsTest)
#include "accessibility_events_test.moc"
