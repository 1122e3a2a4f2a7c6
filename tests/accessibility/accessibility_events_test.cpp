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
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime today(QDate(2025, 3, 11), QTime(15, 0));

Product product(qint64 id, const QString &name, const QString &category, double price, qint64 quota,
                qint64 sales, int historyLines)
{
    Product p = makeProduct(id, name, u"C-%1"_s.arg(id), category, price, price * 0.5, quota, sales);
    p.productRevenue = sales * price;
    p.productProfit = sales * price * 0.5;
    p.productDateCreated = u"2025-03-01 10:00:00"_s;
    p.productDateModified = u"2025-03-02 11:00:00"_s;
    QList<ProductHistroyModel> history;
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
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
        AppClock::setNowForTesting({});
        m_fake.reset();
    }

    void init()
    {
        setCatalogue({product(1, u"شاي العروسة"_s, u"مشروبات"_s, 15, 40, 3, 3),
                      product(2, u"قهوة تركي"_s, u"مشروبات"_s, 60.5, 9, 0, 0),
                      product(3, u"قلم أزرق"_s, u"أدوات"_s, 4.25, 0, 2, 2)},
                     {makeCategory(u"مشروبات"_s), makeCategory(u"أدوات"_s)});
        signInAs(u"owner"_s, {}, u"سارة"_s, 1);
        AppGlobals::transactionsModel.reset();
        AppGlobals::clientsModel.reset();
    }

    // Today's figures were 143, 129, 80, 42 and 94 events.
    void eventsOfAnOpening_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("bound");
        QTest::newRow("product panel opened") << u"product"_s << 12;
        QTest::newRow("another product opened") << u"another product"_s << 26;
        QTest::newRow("transaction panel opened") << u"transaction"_s << 12;
        QTest::newRow("another transaction opened") << u"another transaction"_s << 26;
        QTest::newRow("date-range dialog opened") << u"dates"_s << 8;
    }
    void eventsOfAnOpening()
    {
        QFETCH(QString, action);
        QFETCH(int, bound);
        ScreenReader reader;
        PageHarness harness;
        const auto settle = [] {
            QTest::qWait(900);
        };
        QTableView *table = nullptr;
        // A row's place as the table now lies (narrower beside an open panel).
        std::function<QRect(int)> rowRect;
        std::function<void()> other;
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
        } else {
            RequestFrame::setBaseUrlForTesting(m_fake->url());
            auto *page = new TransactionsScreen2(harness.host());
            harness.show(page);
            QVERIFY(QTest::qWaitFor([] { return AppGlobals::transactionsModel.has_value(); }, 10000));
            settle();
            table = page->table()->view();
            rowRect = [page](int row) {
                return page->table()->cellRect(row, TransactionsTableModel::total);
            };
            other = [page] {
                QTest::mouseClick(page->dateButton(), Qt::LeftButton);
            };
        }
        if (action.startsWith(u"another"_s)) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect(0).center());
            settle();
        }
        reader.read(&harness);
        // What is there before the action stays: a panel changing keeps its widgets.
        QList<std::pair<QPointer<QWidget>, QString>> before;
        for (QWidget *w : harness.findChildren<QWidget *>())
            before.append({w, QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName()});

        reader.startCounting();
        if (action == u"dates"_s)
            other();
        else
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              rowRect(action.startsWith(u"another"_s) ? 1 : 0).center());
        settle();

        const QStringList gone = reader.heardGone();
        QVERIFY2(gone.isEmpty(),
                 qPrintable(u"%1 events named what went before a reader could ask: %2"_s.arg(gone.size())
                                .arg(gone.mid(0, 12).join(u", "_s))));
        QStringList dropped;
        for (const auto &[w, name] : before)
            if (!w)
                dropped << name;
        QVERIFY2(
            dropped.isEmpty(),
            qPrintable(
                u"%1 widgets made again: %2"_s.arg(dropped.size()).arg(dropped.mid(0, 12).join(u", "_s))));
        QVERIFY2(
            reader.heardTotal() <= bound,
            qPrintable(
                u"%1 events, more than %2: %3"_s.arg(reader.heardTotal()).arg(bound).arg(counts(reader))));
    }

private:
    std::unique_ptr<FakeBackend> m_fake;
};

QTEST_MAIN(AccessibilityEventsTest)
#include "accessibility_events_test.moc"
