/*
 * Tests the shared, reference-held lists behind products and transactions. Counting probe records
 * show when a list's records are destroyed and on which thread. The other tests follow a catalogue
 * from reply bytes through CatalogueReading into AppGlobals, and check that handles and rows taken
 * earlier keep their records when the global list is edited or replaced. AppGlobals is static
 * state, so it is emptied after each test.
 */
#include "models/products_model.h"
#include "models/shared_list.h"
#include "models/transactions_model.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/records.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A record that says on which thread it went.
struct Probe
{
    // Atomic because the destructor may run on a worker while the test thread reads the counts.
    // Being static, they carry over between data rows and are reset at the start of the test.
    static inline std::atomic<int> gone {0};
    static inline std::atomic<int> goneOnMain {0};
    bool counted = false;
    Probe() = default;
    explicit Probe(bool count)
        : counted(count)
    { }
    // Declaring the copy constructor leaves Probe without a move constructor, so moving one copies
    // it, and the copy's destruction is counted as well.
    Probe(const Probe &other) = default;
    ~Probe()
    {
        if (!counted)
            return;
        ++gone;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++goneOnMain;
    }
};

// The least that a key type needs here: a static of() that builds the shared keys from the
// records. Keeping the size lets the test see that it was given the full list.
struct ProbeKeys
{
    qsizetype size = 0;
    static std::shared_ptr<const ProbeKeys> of(const QList<Probe> &records)
    {
        return std::make_shared<const ProbeKeys>(ProbeKeys {records.size()});
    }
};

using ProbeList = SharedList<Probe, ProbeKeys>;

ProbeList probes(qsizetype count)
{
    QList<Probe> records;
    // Without the reserve, growing the list would copy counted probes and destroy the originals,
    // raising gone before the test drops its first handle.
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        records.emplaceBack(true);
    return ProbeList::of(std::move(records));
}

QByteArray catalogueBytes(const QList<std::pair<QString, QString>> &namesAndDates)
{
    QByteArray body = R"({"success":true,"products":[)";
    for (qsizetype i = 0; i < namesAndDates.size(); ++i)
        body += (i ? "," : "")
            + (uR"({"product_id":%1,"product_name":"%2","product_category":"c","product_price":1,)"
               uR"("product_cost":1,"product_revenue":0,"product_profit":0,"product_dateCreated":"%3"})"_s)
                  .arg(i)
                  .arg(namesAndDates.at(i).first, namesAndDates.at(i).second)
                  .toUtf8();
    body += R"(],"categories":[]})";
    // Room after the bytes, as the request frame leaves it.
    body.reserve(body.size() + RequestFrame::replyPadding);
    // reserve() raises only the capacity, so size() still ends at the closing brace and the
    // padding is not part of the reply.
    return body;
}

QStringList namesOf(const ProductRows &rows)
{
    QStringList names;
    for (const Product *p : rows)
        names.append(p->productName.value_or(QString()));
    return names;
}

} // namespace

class SharedListTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppGlobals::forgetAccount(); }

    void freedWithTheLastHandle_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<bool>("offThread");
        // The two rows sit on either side of the limit: a list of exactly offThreadFrom records is
        // still freed at once, and one record more sends it to a worker.
        QTest::newRow("a short list, at once") << qsizetype(SharedListRelease::offThreadFrom) << false;
        QTest::newRow("a long list, on a worker") << qsizetype(SharedListRelease::offThreadFrom + 1) << true;
    }

    // The records stay while any handle, row or record holds the list; the last one to go frees
    // a long list on a worker thread, a short one at once.
    void freedWithTheLastHandle()
    {
        QFETCH(qsizetype, count);
        QFETCH(bool, offThread);
        Probe::gone = 0;
        Probe::goneOnMain = 0;
        ProbeList list = probes(count);
        QCOMPARE(list.keys().size, count);
        auto rows = std::make_unique<SharedRows<Probe, ProbeKeys>>(list, QList<qsizetype> {count - 1, 0});
        // Turns the address of a record into its position in the list, here 1, and keeps the list
        // alive from then on.
        SharedRecord<Probe, ProbeKeys> record = SharedRecord<Probe, ProbeKeys>::in(list, &list.at(1));
        QCOMPARE(record.at, 1);
        list = {};
        rows.reset();
        // Gives a worker time to run, so a release started too early would show up in the count.
        QTest::qWait(20);
        QCOMPARE(Probe::gone.load(), 0);
        QVERIFY(record.get()->counted);

        record = {};
        // Compared without waiting: a short list has to be gone by the time the assignment above
        // returns. The long one is waited for below.
        if (!offThread)
            QCOMPARE(Probe::gone.load(), int(count));
        QTRY_COMPARE(Probe::gone.load(), int(count));
        QCOMPARE(Probe::goneOnMain.load(), offThread ? 0 : int(count));
    }

    // A fetched catalogue's handle carries the keys and the newest-first order read with it;
    // AppGlobals holds it beside the model, whose list is the handle's records.
    void fetchedCatalogueCarriesItsKeys()
    {
        // By date the May record (index 1) comes first, then March (0), then January 2024 (2),
        // which gives the order 1, 0, 2 expected below.
        const QByteArray bytes = catalogueBytes({{u"Tea"_s, u"2025-03-01 09:00:00"_s},
                                                 {u"قلم"_s, u"2025-05-01 09:00:00"_s},
                                                 {u"Cup"_s, u"2024-01-01 09:00:00"_s}});
        // The raw bytes and the parsed Json take different routes through read() and must give the
        // same result.
        for (const bool fromBytes : {true, false}) {
            const CatalogueReading reading = fromBytes
                ? CatalogueReading::read(bytes)->second
                : CatalogueReading::read(Json::parse(bytes.constData()));
            // The model comes without its products, which travel in reading.list until store()
            // brings the two together.
            QVERIFY(reading.model && !reading.model->products);
            QCOMPARE(reading.list.size(), 3);
            QCOMPARE(reading.list.keys().newestFirst, (QList<qsizetype> {1, 0, 2}));
            // matches() writes positions in the list, not records. Only the name at index 1
            // contains the search text, and the shared category "c" does not.
            std::vector<qsizetype> found;
            reading.list.keys().matches(reading.list.records(), u"قل"_s,
                                        ProductSearchKeys::Fields::NameOrCategory, found);
            QCOMPARE(found, std::vector<qsizetype> {1});

            AppGlobals::store(reading);
            QVERIFY(AppGlobals::products() == reading.list);
            QVERIFY(reading.list.holds(*std::as_const(AppGlobals::productsModel)->products));
        }
    }

    // A list set without a fetch gets a handle with keys made for it, the same one until the list
    // changes; none without a list.
    void listSetOtherwiseGetsItsOwnHandle()
    {
        QVERIFY(AppGlobals::products().isNull() && AppGlobals::transactions().isNull());
        setCatalogue(
            {makeProduct(1, u"b"_s, {}, u"c"_s, 1, 1, 5, 0), makeProduct(2, u"a"_s, {}, u"c"_s, 1, 1, 5, 0)});
        const ProductList first = AppGlobals::products();
        QVERIFY(first == AppGlobals::products());
        QVERIFY(first.holds(*std::as_const(AppGlobals::productsModel)->products));
        QCOMPARE(first.keys().size(), 2);

        // first() on a non-const QList detaches it from a buffer it shares, so the edit lands in
        // the global's own copy. The earlier handle still reads "b", and products() has to notice
        // the change and build a new handle.
        AppGlobals::productsModel->products->first().productName = u"changed"_s;
        const ProductList second = AppGlobals::products();
        QVERIFY(!(second == first));
        QCOMPARE(second.at(0).productName, u"changed"_s);
        QCOMPARE(first.at(0).productName, u"b"_s);

        AppGlobals::transactionsModel
            = TransactionsModel {QList<Transactions> {makeTransaction(u"sale"_s, 7, 7)}};
        QCOMPARE(AppGlobals::transactions().size(), 1);
        // starts has one entry more than there are transactions: 2 for this single record.
        QCOMPARE(AppGlobals::transactions().keys().starts.size(), 2);
        AppGlobals::forgetAccount();
        QVERIFY(AppGlobals::products().isNull() && AppGlobals::transactions().isNull());
    }

    // Rows taken from a catalogue read that catalogue's records after a fetch replaced it.
    void rowsOutliveTheirCatalogue()
    {
        AppGlobals::store(CatalogueReading::read(catalogueBytes({{u"Tea"_s, u"2025-03-01 09:00:00"_s},
                                                                 {u"Cup"_s, u"2025-03-02 09:00:00"_s}}))
                              ->second);
        const ProductList before = AppGlobals::products();
        // The positions set the row order: row 0 is record 1 (Cup) and row 1 is record 0 (Tea).
        const ProductRows rows(before, {1, 0});
        AppGlobals::store(
            CatalogueReading::read(catalogueBytes({{u"Pen"_s, u"2025-03-03 09:00:00"_s}}))->second);
        QCOMPARE(AppGlobals::products().size(), 1);
        QCOMPARE(namesOf(rows), (QStringList {u"Cup"_s, u"Tea"_s}));
        QCOMPARE(rows.rowOf(&before.at(0)), 1);
        // The new catalogue's first record has the same position and product_id, 0, as Tea had, so
        // -1 shows that rowOf() goes by neither.
        QCOMPARE(rows.rowOf(&AppGlobals::products().at(0)), -1);
    }
};

// No widgets are used, so a QCoreApplication is enough; Probe's destructor needs its instance to
// tell the main thread.
QTEST_GUILESS_MAIN(SharedListTest)
#include "shared_list_test.moc"
