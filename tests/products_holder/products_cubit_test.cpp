/*
 * Drives a ProductsCubit through fetching, adding, updating, deleting, searching and checking
 * products, and compares the names of the states it emits with expected lists. Changes mostly run
 * against one backend process shared by the whole suite, while replies that need scripting come
 * from a local fake server to which the request base URL is pointed for one test. The fetched
 * catalogue lives in AppGlobals, outside the cubit, so the helpers read it there and a throwaway
 * cubit can refresh it. Accepted changes stay in the backend from one test to the next, so the
 * order of slots and data rows matters.
 */
#include "blocs/products_bloc/products_cubit.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/records.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns a state into one comparable string, so a whole sequence can be checked as a QStringList.
// Messages are kept in the text, and a success that also closes the dialog gets its own prefix:
// "success+close: " rather than "success: ". std::visit needs an overload for each alternative, so
// a new state type will not compile until it is named here.
QString stateName(const ProductsCubit::State &state)
{
    struct Namer
    {
        QString operator()(const ProductsInitial &) const { return u"initial"_s; }
        QString operator()(const ProductsLoading &) const { return u"loading"_s; }
        QString operator()(const ProductsLoaded &) const { return u"loaded"_s; }
        QString operator()(const ProductsSuccess &s) const
        {
            return (s.closeDialog ? u"success+close: "_s : u"success: "_s) + s.message;
        }
        QString operator()(const ProductsFailure &f) const { return u"failure: "_s + f.message; }
    };
    return std::visit(Namer {}, state);
}

// Every state a holder emits, by name.
struct Recorder : StateRecorder<ProductsCubit>
{
    explicit Recorder(ProductsCubit &cubit)
        : StateRecorder(cubit, stateName)
    { }
};

// Falls back to a static empty list when there is no model or the model has no products, since a
// reference to a temporary would dangle. The reference points into the global model, so copy what
// must outlive a fetch or a reset.
const QList<Product> &products()
{
    static const QList<Product> none;
    return AppGlobals::productsModel && AppGlobals::productsModel->products
        ? *AppGlobals::productsModel->products
        : none;
}

// First match in catalogue order, or nullptr. A product without a name never matches, as an empty
// optional differs from every string.
const Product *findByName(const QString &name)
{
    for (const Product &p : products())
        if (p.productName == name)
            return &p;
    return nullptr;
}

// Returns the match that comes after skipping the given number of matches, or nullptr when there
// are too few. The counter drops only on a match, because && stops before it otherwise: with skip
// 2 it goes 2, 1, 0 over the first two matches and the third is returned.
const Product *findBy(const std::function<bool(const Product &)> &test, int skip = 0)
{
    for (const Product &p : products())
        if (test(p) && skip-- == 0)
            return &p;
    return nullptr;
}

// A product with no sales figure counts as unsold.
bool sold(const Product &p)
{
    return p.productSales.value_or(0) > 0;
}

// Refreshes the global catalogue from whichever server the base URL points at, with a cubit of its
// own so that the recorder of a test sees nothing of it. A failing QVERIFY marks the test as
// failed but returns only from this helper, not from its caller.
void fetch()
{
    ProductsCubit cubit;
    waitTask(cubit.fetchProducts());
    QVERIFY(cubit.is<ProductsInitial>());
}

// Product for the bulk additions. Only the name and code vary; the rest is fixed filler that no
// test here checks.
Product named(const QString &name, const QString &code)
{
    return makeProduct(std::nullopt, name, code, u"bulk"_s, 3, 2, 4, std::nullopt);
}

// Runs an operation to its end, then lets the refetch it started without waiting arrive.
QStringList run(ProductsCubit &cubit, const std::function<QCoro::Task<>(ProductsCubit &)> &operation,
                qsizetype expected)
{
    // The recorder has to be attached before the operation starts, or the first states would be
    // missed. It ends with this function, so what a row's check does afterwards is not part of the
    // compared states.
    Recorder recorder(cubit);
    waitTask(operation(cubit));
    return recorder.after(expected, 10000, 20);
}

} // namespace

// Declared before their first use, as a build without debug checks needs.
Q_DECLARE_METATYPE(std::function<QCoro::Task<>(ProductsCubit &)>)
Q_DECLARE_METATYPE(std::function<void(ProductsCubit &)>)

class TestProductsCubit : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the suite. The backend is not restarted between tests, and the owner's session
    // is the one the other tests expect to find.
    void initTestCase()
    {
        QVERIFY(m_backend.start(true));
        QVERIFY(m_backend.signIn(u"owner@demo.shop"_s, u"demo-shop-2025"_s));
    }

    // Qt Test calls this before each test function and again before each data row. It drops the
    // global model and the chosen category, which would otherwise leak from one row to the next,
    // and fetches anew so that tests may use products() at once.
    void init()
    {
        AppGlobals::productsModel.reset();
        AppGlobals::selectedCategory.clear();
        fetch();
        QVERIFY(!products().isEmpty());
    }

    // The exact counts hold only while the backend still has its starting data. Slots run in the
    // order they are declared, so this one must stay ahead of those that add and delete.
    void fetchReplacesTheCatalogue()
    {
        AppGlobals::productsModel.reset();
        ProductsCubit cubit;
        Recorder recorder(cubit);
        waitTask(cubit.fetchProducts());
        // A plain fetch emits a single state and no loading; the loading state belongs to the
        // change operations.
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QCOMPARE(products().size(), 200);
        QCOMPARE(AppGlobals::productsModel->categories.size(), 8);
        const Product &first = products().first();
        QVERIFY(first.productId && first.productName && first.productDateCreated->contains(u'\n'));
    }

    // Each change operation against the stand-in backend: its states in order, and what it left.
    void operationsGoThroughTheirStates_data()
    {
        // The rows store functions, not results. This table is built before init() runs for a row,
        // so anything that looks up a product must sit inside a lambda, where it sees the freshly
        // fetched catalogue.
        QTest::addColumn<std::function<QCoro::Task<>(ProductsCubit &)>>("operation");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<std::function<void(ProductsCubit &)>>("check");
        using Op = std::function<QCoro::Task<>(ProductsCubit &)>;
        using Check = std::function<void(ProductsCubit &)>;
        const QString later = u"initial"_s; // the refetch that follows an accepted change

        // init() has emptied the chosen category, which is what makes this addition fail. It is
        // the one refusal in this table that ends at the failure, with no loaded state after it.
        QTest::newRow("add without a category") << Op([](ProductsCubit &c) {
            c.nameController.setText(u"Desk lamp"_s);
            c.priceController.setText(u"10"_s);
            c.costController.setText(u"6"_s);
            return c.addProduct();
        }) << QStringList {u"loading"_s, u"failure: برجاء اختيار القسم"_s}
                                                << Check([](ProductsCubit &c) {
                                                       // No refetch follows a refusal, so the check fetches
                                                       // for itself before it looks for the product. The
                                                       // typed name stays in its field.
                                                       fetch();
                                                       QVERIFY(!findByName(u"Desk lamp"_s));
                                                       QCOMPARE(c.nameController.text(), u"Desk lamp"_s);
                                                   });
        // Shows what becomes of the typed text: "lmp-7" is stored as "LMP-7" and " 12 " is read as
        // 12 despite its blanks. The state list includes the refetch, so the check can read the
        // new product from the catalogue without another fetch.
        QTest::newRow("add accepted")
            << Op([](ProductsCubit &c) {
                   c.nameController.setText(u"Desk lamp"_s);
                   c.codeController.setText(u"lmp-7"_s);
                   c.priceController.setText(u"10.5"_s);
                   c.costController.setText(u"6"_s);
                   c.quotaController.setText(u" 12 "_s);
                   AppGlobals::selectedCategory = u"lighting"_s;
                   return c.addProduct();
               })
            << QStringList {u"loading"_s, u"success+close: تم إضافة المنتج بنجاح"_s, u"loaded"_s, later}
            << Check([](ProductsCubit &c) {
                   const Product *p = findByName(u"Desk lamp"_s);
                   QVERIFY(p);
                   QCOMPARE(p->productCode, u"LMP-7"_s);
                   QCOMPARE(p->productQuota, 12);
                   QCOMPARE(p->productPrice, 10.5);
                   QCOMPARE(p->productCategory, u"lighting"_s);
                   // Success empties the input fields and the shared category; the refusals in
                   // this table keep what was typed.
                   QVERIFY(c.nameController.text().isEmpty() && c.priceController.text().isEmpty()
                           && c.quotaController.text().isEmpty());
                   QVERIFY(AppGlobals::selectedCategory.isEmpty());
               });
        // Category, price and cost are all acceptable here, so the duplicate code is the only
        // ground for refusal. The code is taken from the first product when the row runs, which
        // requires that product to have one.
        QTest::newRow("add refused: code taken")
            << Op([](ProductsCubit &c) {
                   c.nameController.setText(u"Copy"_s);
                   c.codeController.setText(*products().first().productCode);
                   c.priceController.setText(u"1"_s);
                   c.costController.setText(u"1"_s);
                   AppGlobals::selectedCategory = u"x"_s;
                   return c.addProduct();
               })
            << QStringList {u"loading"_s, u"failure: كود المنتج مستخدم بالفعل"_s, u"loaded"_s}
            << Check([](ProductsCubit &c) { QCOMPARE(c.nameController.text(), u"Copy"_s); });
        // "1.2.3" is no number. Unlike the missing category, this failure is followed by loaded.
        QTest::newRow("add with an unreadable price")
            << Op([](ProductsCubit &c) {
                   c.nameController.setText(u"Two points"_s);
                   c.priceController.setText(u"1.2.3"_s);
                   c.costController.setText(u"1"_s);
                   AppGlobals::selectedCategory = u"x"_s;
                   return c.addProduct();
               })
            << QStringList {u"loading"_s, u"failure: برجاء إدخال السعر والتكلفة أرقاماً صحيحة"_s, u"loaded"_s}
            << Check([](ProductsCubit &) { QVERIFY(!findByName(u"Two points"_s)); });

        // Picks the first unsold product and keeps its id and code while changing name, price and
        // category. An absent code is passed on as an empty string.
        QTest::newRow("update accepted") << Op([](ProductsCubit &c) {
            const Product &p = *findBy([](const Product &p) { return !sold(p); });
            return c.updateProduct({.category = u"renamed"_s,
                                    .code = p.productCode.value_or(QString()),
                                    .cost = u"1.0"_s,
                                    .id = *p.productId,
                                    .name = u"Renamed item"_s,
                                    .price = u"99.5"_s});
        }) << QStringList {u"loading"_s, u"success+close: تم تعديل المنتج بنجاح"_s, u"loaded"_s, later}
                                         << Check([](ProductsCubit &) {
                                                const Product *p = findByName(u"Renamed item"_s);
                                                QVERIFY(p);
                                                QCOMPARE(p->productPrice, 99.5);
                                                QCOMPARE(p->productCategory, u"renamed"_s);
                                            });
        // Uses an id that no product has; the message says that the product does not exist.
        QTest::newRow("update of a product that is gone") << Op([](ProductsCubit &c) {
            return c.updateProduct({.category = u"x"_s,
                                    .code = {},
                                    .cost = u"1"_s,
                                    .id = 987654,
                                    .name = u"x"_s,
                                    .price = u"1"_s});
        }) << QStringList {u"loading"_s, u"failure: المنتج غير موجود"_s, u"loaded"_s}
                                                          << Check([](ProductsCubit &) {});

        // Needs at least one sold product in the catalogue, as the result of findBy is
        // dereferenced without a test.
        QTest::newRow("delete a sold product")
            << Op([](ProductsCubit &c) { return c.deleteProduct(*findBy(sold)->productId); })
            << QStringList {u"loading"_s, u"failure: لا يمكن مسح منتج مباع"_s, u"loaded"_s}
            << Check([](ProductsCubit &) { QVERIFY(findBy(sold)); });
        // Called without an id, deleteProduct works on the checked products. Each of the three
        // checks emits initial, which gives the three leading states. Skips 0 and 1 select two
        // different unsold products, and the sold one between them makes the backend refuse the
        // whole batch.
        QTest::newRow("delete three checked, one sold") << Op([](ProductsCubit &c) {
            m_count = products().size();
            c.onCheck(*findBy([](const Product &p) { return !sold(p); }, 0));
            c.onCheck(*findBy(sold));
            c.onCheck(*findBy([](const Product &p) { return !sold(p); }, 1));
            return c.deleteProduct();
        }) << QStringList {u"initial"_s,
                           u"initial"_s,
                           u"initial"_s,
                           u"loading"_s,
                           u"failure: لا يمكن مسح بعض المنتجات مباعة"_s,
                           u"loaded"_s} << Check([](ProductsCubit &c) {
            // The refusal leaves all three checked, and the fresh fetch shows that the two unsold
            // ones were not deleted either.
            QCOMPARE(c.selectedProducts().size(), 3);
            fetch();
            QCOMPARE(products().size(), m_count);
        });
        // With something checked, the id argument is ignored. The id given belongs to a sold
        // product, so using it would end in the refusal seen above instead of a success.
        QTest::newRow("delete the checked ones, not the id given")
            << Op([](ProductsCubit &c) {
                   // Remembered before the deletion, because the check can no longer find the
                   // product to ask for its id. The catalogue does not change between the two
                   // lookups, so both give the same third unsold product.
                   m_deleted = *findBy([](const Product &p) { return !sold(p); }, 2)->productId;
                   c.onCheck(*findBy([](const Product &p) { return !sold(p); }, 2));
                   return c.deleteProduct(*findBy(sold)->productId);
               })
            << QStringList {u"initial"_s, u"loading"_s, u"success+close: تم حذف المنتج بنجاح"_s, u"loaded"_s,
                            later}
            << Check([](ProductsCubit &c) {
                   QVERIFY(c.selectedProducts().isEmpty());
                   QVERIFY(!findBy([](const Product &p) { return p.productId == m_deleted; }));
                   QVERIFY(findBy(sold));
               });

        // The message counts the products sent, 2 here. Success also clears a name that was typed
        // for a single addition and had no part in the bulk one.
        QTest::newRow("bulk add accepted")
            << Op([](ProductsCubit &c) {
                   c.nameController.setText(u"left over"_s);
                   return c.addProductBulk({named(u"Bulk one"_s, u"B-1"_s), named(u"Bulk two"_s, u"B-2"_s)});
               })
            << QStringList {u"loading"_s, u"success+close: تم إضافة 2 منتج بنجاح"_s, u"loaded"_s, later}
            << Check([](ProductsCubit &c) {
                   QVERIFY(findByName(u"Bulk one"_s) && findByName(u"Bulk two"_s));
                   QVERIFY(c.nameController.text().isEmpty());
               });
        // An empty list is a failure, not a silent success, and still passes through loading and
        // loaded.
        QTest::newRow("bulk add refused")
            << Op([](ProductsCubit &c) { return c.addProductBulk({}); })
            << QStringList {u"loading"_s, u"failure: لا توجد منتجات للإضافة"_s, u"loaded"_s}
            << Check([](ProductsCubit &) {});

        // The title is stored trimmed and in small letters: "  Hot Drinks " becomes "hot drinks".
        // The success does not ask to close the dialog, and the refetch's initial comes before
        // loaded here, while after a product change it comes last.
        QTest::newRow("category accepted")
            << Op([](ProductsCubit &c) {
                   c.newCategoryController.setText(u"  Hot Drinks "_s);
                   return c.addProductCategory();
               })
            << QStringList {u"loading"_s, u"success: تم إضافة القسم بنجاح"_s, u"initial"_s, u"loaded"_s}
            << Check([](ProductsCubit &c) {
                   QVERIFY(c.newCategoryController.text().isEmpty());
                   bool found = false;
                   for (const CategoryModel &cat : AppGlobals::productsModel->categories)
                       found = found || cat.categoryTitle == u"hot drinks"_s;
                   QVERIFY(found);
               });
        // Depends on the row above having created the category in the shared backend, so it cannot
        // run alone or be moved before it. Capitals do not make a title different.
        QTest::newRow("category refused: exists")
            << Op([](ProductsCubit &c) {
                   c.newCategoryController.setText(u"HOT DRINKS"_s);
                   return c.addProductCategory();
               })
            << QStringList {u"loading"_s, u"failure: القسم موجود بالفعل"_s, u"loaded"_s}
            << Check([](ProductsCubit &c) { QCOMPARE(c.newCategoryController.text(), u"HOT DRINKS"_s); });
    }
    void operationsGoThroughTheirStates()
    {
        QFETCH(std::function<QCoro::Task<>(ProductsCubit &)>, operation);
        QFETCH(QStringList, states);
        QFETCH(std::function<void(ProductsCubit &)>, check);
        ProductsCubit cubit;
        // The length of the expected list tells run() how many states to expect, including a
        // refetch's where the row lists one. A mismatch returns here, so the check runs only after
        // the right sequence.
        QCOMPARE(run(cubit, operation, states.size()), states);
        check(cubit);
    }

    // The stand-in backend refuses changes without the permission keys; the holder shows why.
    void refusedWithoutPermission()
    {
        // A copy, not a reference, since the fetch near the end replaces the list it comes from.
        const Product target = *findBy([](const Product &p) { return !sold(p); });
        QVERIFY(m_backend.signIn(u"cashier@demo.shop"_s, u"demo-shop-2025"_s));
        // The guard also runs when a QVERIFY or QCOMPARE returns early. Without it the later tests
        // would carry on with the cashier's session.
        const auto restore
            = qScopeGuard([this] { m_backend.signIn(u"owner@demo.shop"_s, u"demo-shop-2025"_s); });
        ProductsCubit cubit;
        Recorder recorder(cubit);
        cubit.nameController.setText(u"Not mine"_s);
        cubit.priceController.setText(u"1"_s);
        cubit.costController.setText(u"1"_s);
        AppGlobals::selectedCategory = u"x"_s;
        waitTask(cubit.addProduct());
        waitTask(cubit.updateProduct({.category = u"x"_s,
                                      .code = {},
                                      .cost = u"1"_s,
                                      .id = *target.productId,
                                      .name = u"Not mine"_s,
                                      .price = u"1"_s}));
        waitTask(cubit.deleteProduct(*target.productId));
        // Three operations with three states each, loading, failure and loaded, at indexes 0, 3
        // and 6. No initial appears, because a refused change starts no refetch.
        QCOMPARE(recorder.states.size(), 9);
        for (int i = 0; i < 9; i += 3) {
            QCOMPARE(recorder.states.at(i), u"loading"_s);
            // The prefix "failure: " has 9 characters, so a size above 12 asks for a message of at
            // least 4. The wording itself is left to the backend.
            QVERIFY2(recorder.states.at(i + 1).startsWith(u"failure: "_s)
                         && recorder.states.at(i + 1).size() > 12,
                     qPrintable(recorder.states.at(i + 1)));
            QCOMPARE(recorder.states.at(i + 2), u"loaded"_s);
        }
        // Still the cashier's session, as the guard acts only when the function ends: reading the
        // catalogue does not need the permissions that changes do.
        fetch();
        QVERIFY(!findByName(u"Not mine"_s));
        QVERIFY(findBy([&](const Product &p) { return p.productId == target.productId; }));
    }

    // Replies the stand-in backend never gives, from a scripted server.
    void scriptedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("catalogueReplaced");
        // The word "error" as a product name and category title must not be mistaken for a failed
        // request. In this function the variable hides the helper of the same name.
        const QByteArray named
            = R"({"success":true,"message":"ok","products":[{"product_id":1,)"
              R"("product_name":"error mug","product_price":1,"product_cost":1,)"
              R"("product_revenue":0,"product_profit":0}],"categories":[{"category_title":"error"}]})";
        // Lacks the name, cost, revenue and profit of the product. One such record fails the whole
        // fetch and leaves the old catalogue in place.
        const QByteArray malformed = R"({"success":true,"products":[{"product_id":1,"product_price":1}]})";
        QTest::newRow("a product named error loads")
            << named << 200 << u"fetch"_s << QStringList {u"initial"_s} << true;
        QTest::newRow("a malformed product fails the fetch")
            << malformed << 200 << u"fetch"_s << QStringList {u"failure: تحقق من الإنترنت"_s} << false;
        QTest::newRow("fetch refused") << QByteArray(R"({"success":false,"message":"انتهت الجلسة"})") << 200
                                       << u"fetch"_s << QStringList {u"failure: انتهت الجلسة"_s} << false;
        // The refusal and its message win over the unreadable product: with success false, the
        // products do not decide the outcome.
        QTest::newRow("fetch refused, products malformed")
            << QByteArray(R"({"success":false,"message":"لا","products":[{"product_id":"x"}]})") << 200
            << u"fetch"_s << QStringList {u"failure: لا"_s} << false;
        // The body is a valid catalogue, so only the status can cause this failure.
        QTest::newRow("fetch, server error") << QByteArray(named) << 500 << u"fetch"_s
                                             << QStringList {u"failure: تحقق من الإنترنت"_s} << false;
        QTest::newRow("fetch, not JSON") << QByteArray("<html>") << 200 << u"fetch"_s
                                         << QStringList {u"failure: تحقق من الإنترنت"_s} << false;
        // No success key at all. Update, delete and category then report neither success nor
        // failure and just return to loaded, while add, further down, takes it as accepted.
        const QByteArray neither = R"({"message":"maybe"})";
        QTest::newRow("update, success neither")
            << neither << 200 << u"update"_s << QStringList {u"loading"_s, u"loaded"_s} << false;
        QTest::newRow("delete, success neither")
            << neither << 200 << u"delete"_s << QStringList {u"loading"_s, u"loaded"_s} << false;
        QTest::newRow("category, success neither")
            << neither << 200 << u"category"_s << QStringList {u"loading"_s, u"loaded"_s} << false;
        // A readable refusal keeps its own message even with status 500.
        QTest::newRow("category, refusal with status 500")
            << QByteArray(R"({"success":false,"message":"لا"})") << 500 << u"category"_s
            << QStringList {u"loading"_s, u"failure: لا"_s, u"loaded"_s} << false;
        QTest::newRow("category, not JSON")
            << QByteArray("oops") << 200 << u"category"_s
            << QStringList {u"loading"_s, u"failure: حاول مجددًا"_s, u"loaded"_s} << false;
        // The fourth state comes from the refetch after the accepted addition, which gets a broken
        // reply from the handler in the test body.
        QTest::newRow("add, success missing counts as accepted")
            << neither << 200 << u"add"_s
            << QStringList {u"loading"_s, u"success+close: maybe"_s, u"loaded"_s,
                            u"failure: تحقق من الإنترنت"_s}
            << false;
        QTest::newRow("bulk, server error")
            << neither << 500 << u"bulk"_s << QStringList {u"loading"_s, u"failure: error"_s, u"loaded"_s}
            << false;
    }
    void scriptedReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, operation);
        QFETCH(QStringList, states);
        QFETCH(bool, catalogueReplaced);
        FakeBackend fake;
        // The operation's own request gets the scripted reply; a refetch after it gets a broken one.
        bool first = true;
        fake.setHandler([&](const RecordedRequest &) {
            // std::exchange hands back the old value and stores false, so just the first request
            // sees true.
            const bool mine = std::exchange(first, false);
            // A lone "{" is incomplete JSON, so a refetch fails and cannot replace the catalogue.
            // That is why even the accepted addition expects it unchanged.
            return ScriptedReply::json(mine ? reply : QByteArray("{"), mine ? status : 200);
        });
        RequestFrame::setBaseUrlForTesting(fake.url());
        // The base URL is shared by the whole program, and the next init() fetches through it.
        // Being declared after the fake server, the guard runs before that server is destroyed.
        const auto restore = qScopeGuard([this] { RequestFrame::setBaseUrlForTesting(m_backend.baseUrl()); });
        const QString before = products().first().productName.value_or(QString());

        ProductsCubit cubit;
        // Category, price and cost are filled in so that the addition gets past the cubit's own
        // checks and really sends a request. The other operations do not depend on them.
        AppGlobals::selectedCategory = u"x"_s;
        cubit.priceController.setText(u"1"_s);
        cubit.costController.setText(u"1"_s);
        // Maps the row's word to a call. A word that matches none of the tests falls through to
        // the bulk addition, so a misspelt one would run that.
        const auto op = [&](ProductsCubit &c) -> QCoro::Task<> {
            if (operation == u"fetch"_s)
                return c.fetchProducts();
            if (operation == u"update"_s)
                return c.updateProduct({.category = u"x"_s,
                                        .code = {},
                                        .cost = u"1"_s,
                                        .id = 1,
                                        .name = u"x"_s,
                                        .price = u"1"_s});
            if (operation == u"delete"_s)
                return c.deleteProduct(987654);
            if (operation == u"category"_s)
                return c.addProductCategory();
            if (operation == u"add"_s)
                return c.addProduct();
            return c.addProductBulk({named(u"a"_s, u"b"_s)});
        };
        QCOMPARE(run(cubit, op, states.size()), states);
        // Compares the first product's name before and after, so the rows that expect no
        // replacement also prove that the catalogue fetched by init() survived.
        QCOMPARE(products().first().productName.value_or(QString()) != before, catalogueReplaced);
        if (catalogueReplaced)
            QCOMPARE(products().first().productName, u"error mug"_s);
    }

    // Bytes in another charset, or not UTF-8, go through the full decoding and still load.
    void fetchInOtherCharsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("name");
        // The byte E9 is "é" in Latin-1. Followed by the closing quote it is not valid UTF-8, so
        // the next row, which declares no charset, cannot be read as UTF-8 and must still give the
        // same name.
        QTest::newRow("Latin-1 declared")
            << QByteArray("application/json; charset=iso-8859-1") << QByteArray("caf\xE9");
        QTest::newRow("undeclared, not UTF-8") << QByteArray("text/plain") << QByteArray("caf\xE9");
        // The charset value is quoted and in capitals, both of which have to be understood. C3 A9
        // is "é" in UTF-8.
        QTest::newRow("UTF-8 declared")
            << QByteArray("application/json; charset=\"UTF-8\"") << QByteArray("caf\xC3\xA9");
    }
    void fetchInOtherCharsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, name);
        FakeBackend fake;
        // The name is spliced in as raw bytes: the first raw string ends with the opening quote of
        // the JSON value and the second begins with its closing quote. The reply has no product id
        // and no categories, and loads without them.
        fake.setDefaultReply(ScriptedReply::typed(
            200, contentType,
            R"({"success":true,"products":[{"product_name":")" + name
                + R"(","product_price":1,"product_cost":1,"product_revenue":0,"product_profit":0}]})"));
        RequestFrame::setBaseUrlForTesting(fake.url());
        const auto restore = qScopeGuard([this] { RequestFrame::setBaseUrlForTesting(m_backend.baseUrl()); });
        ProductsCubit cubit;
        waitTask(cubit.fetchProducts());
        QVERIFY(cubit.is<ProductsInitial>());
        QCOMPARE(products().first().productName, u"café"_s);
    }

    // A fetch brings the catalogue's newest-first order, made beside the records: the dates
    // newest first, equal dates in catalogue order, "null" first as it compares; none once a
    // date is in another form. Both the reading from the bytes and the full decoding.
    void fetchBringsTheNewestFirstOrder_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("otherForm");
        QTest::newRow("from the bytes") << QByteArray("application/json") << false;
        QTest::newRow("decoded, Latin-1") << QByteArray("application/json; charset=iso-8859-1") << false;
        QTest::newRow("a date in another form") << QByteArray("application/json") << true;
    }
    void fetchBringsTheNewestFirstOrder()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, otherForm);
        // Entries 0 and 4 are equal, as are 1 and 5, so ties occur within each round of six as
        // well as between rounds.
        const char *dates[] = {"2025-03-01 18:00:00", "2024-12-31 23:59:59", "null",
                               "2025-03-01 09:05:00", "2025-03-01 18:00:00", "2024-12-31 23:59:59"};
        QByteArray body = "{\"success\":true,\"products\":[";
        for (int i = 0; i < 40; ++i) {
            // As 7 leaves 1 when divided by 6, the index is simply i % 6 and the dates repeat in
            // turn. "null" falls on records 2, 8, 14 and so on up to 38, which therefore lead the
            // expected order. In the other form, record 17 alone has a month and day without
            // leading zeros.
            const QByteArray date = otherForm && i == 17 ? "2025-3-1" : dates[(i * 7) % 6];
            body += QByteArray(i ? "," : "") + "{\"product_id\":" + QByteArray::number(i)
                + ",\"product_name\":\"p\",\"product_price\":1,\"product_cost\":1,\"product_revenue\":0,"
                + "\"product_profit\":0,\"product_dateCreated\":\"" + date + "\"}";
        }
        body += "]}";
        FakeBackend fake;
        fake.setDefaultReply(ScriptedReply::typed(200, contentType, body));
        RequestFrame::setBaseUrlForTesting(fake.url());
        const auto restore = qScopeGuard([this] { RequestFrame::setBaseUrlForTesting(m_backend.baseUrl()); });
        ProductsCubit cubit;
        waitTask(cubit.fetchProducts());
        QVERIFY(cubit.is<ProductsInitial>());

        const QList<Product> &fetched = products();
        QCOMPARE(fetched.size(), 40);
        const ProductList list = AppGlobals::products();
        // The order is a list of positions, so it means something only for the very list it was
        // made from; this is checked before it is used.
        QVERIFY(list.holds(fetched));
        const QList<qsizetype> &order = list.keys().newestFirst;
        // One odd date among 40 records is enough to leave the order empty, rather than partly
        // sorted.
        QCOMPARE(order.isEmpty(), otherForm);
        if (otherForm)
            return;
        std::vector<qsizetype> expected(40);
        std::iota(expected.begin(), expected.end(), 0);
        // Works out the order independently, by sorting positions on the date text. Swapping a and
        // b gives descending order while keeping the comparison strict, and the stable sort leaves
        // equal dates in catalogue order.
        std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
            return fetched.at(b).productDateCreated.value_or(QString())
                < fetched.at(a).productDateCreated.value_or(QString());
        });
        QCOMPARE(std::vector<qsizetype>(order.cbegin(), order.cend()), expected);
        // Another list with the same records is not the one the order is of.
        const QList<Product> copy(fetched.cbegin(), fetched.cend());
        // The copy is built from iterators because a plain QList copy would share its storage with
        // the original.
        QVERIFY(!list.holds(copy));
    }

    // Points the requests at a port on which nothing listens. Single and bulk additions both give
    // the general error message and then loaded, and neither starts a refetch.
    void addWhenTheRequestCannotBeSent()
    {
        RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:%1"_s.arg(FakeBackend::unusedPort())));
        const auto restore = qScopeGuard([this] { RequestFrame::setBaseUrlForTesting(m_backend.baseUrl()); });
        ProductsCubit cubit;
        AppGlobals::selectedCategory = u"x"_s;
        cubit.priceController.setText(u"1"_s);
        cubit.costController.setText(u"1"_s);
        Recorder recorder(cubit);
        waitTask(cubit.addProduct());
        waitTask(cubit.addProductBulk({named(u"a"_s, u"b"_s)}));
        QCOMPARE(recorder.states,
                 (QStringList {u"loading"_s, u"failure: حدث خطأ"_s, u"loaded"_s, u"loading"_s,
                               u"failure: حدث خطأ"_s, u"loaded"_s}));
    }

    // What add and update send of the fields: the code upper-cased with its blanks on add, the
    // name untrimmed, an unreadable stock quantity as 0, the category lower-cased and trimmed.
    void sendsTheFieldsAsTyped()
    {
        FakeBackend fake;
        RequestFrame::setBaseUrlForTesting(fake.url());
        const auto restore = qScopeGuard([this] { RequestFrame::setBaseUrlForTesting(m_backend.baseUrl()); });
        ProductsCubit cubit;
        cubit.nameController.setText(u" Lamp "_s);
        cubit.codeController.setText(u" ab-1 "_s);
        cubit.priceController.setText(u"12"_s);
        // Price and cost are sent as parsed numbers, not as typed: ".5" goes out as "0.5" and "12"
        // as "12.0". A quantity of "2.5" is no whole number and goes out as "0".
        cubit.costController.setText(u".5"_s);
        cubit.quotaController.setText(u"2.5"_s);
        AppGlobals::selectedCategory = u"Office"_s;
        waitTask(cubit.addProduct());
        waitTask(cubit.updateProduct({.category = u"Office"_s,
                                      .code = u"ab-1"_s,
                                      .cost = u"0.5"_s,
                                      .id = 4,
                                      .name = u"Lamp"_s,
                                      .price = u"12.0"_s}));
        cubit.newCategoryController.setText(u"  New SHELF "_s);
        waitTask(cubit.addProductCategory());
        // Gives requests that were started without waiting a moment to finish before the list is
        // read.
        QTest::qWait(50);
        QList<QList<std::pair<QString, QString>>> forms;
        // Only the posted forms count, so a refetch in between does not shift the indexes used
        // below.
        for (const RecordedRequest &r : fake.requests())
            if (r.method == "POST")
                forms << FakeBackend::parseForm(r.body);
        QCOMPARE(forms.size(), 3);
        using F = QList<std::pair<QString, QString>>;
        // The pairs are compared in order, so the order of the form fields is checked too. The
        // extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(forms[0],
                 (F {{u"product_name"_s, u" Lamp "_s},
                     {u"product_code"_s, u" AB-1 "_s},
                     {u"product_cost"_s, u"0.5"_s},
                     {u"product_price"_s, u"12.0"_s},
                     {u"product_category"_s, u"Office"_s},
                     {u"product_quota"_s, u"0"_s}}));
        // An update sends the code as given, without the upper-casing of an addition, and has no
        // quantity field.
        QCOMPARE(forms[1],
                 (F {{u"product_id"_s, u"4"_s},
                     {u"product_name"_s, u"Lamp"_s},
                     {u"product_cost"_s, u"0.5"_s},
                     {u"product_price"_s, u"12.0"_s},
                     {u"product_category"_s, u"Office"_s},
                     {u"product_code"_s, u"ab-1"_s}}));
        QCOMPARE(forms[2], (F {{u"category_title"_s, u"new shelf"_s}, {u"category_type"_s, u"products"_s}}));
    }

    void searchFindsByNameOrCategory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Blank text finds nothing, although an empty string is contained in every name.
        QTest::newRow("blanks only") << u"   "_s << QStringList {};
        QTest::newRow("capitals find small letters") << u"PEN"_s << QStringList {u"blue pen"_s, u"Pencil"_s};
        // The text is trimmed before matching. Pencil and stapler are found only through their
        // categories, "Office" and "OFFICE", and come in catalogue order.
        QTest::newRow("category title") << u" offi "_s << QStringList {u"Pencil"_s, u"stapler"_s};
        QTest::newRow("code is not searched") << u"zz-9"_s << QStringList {};
        QTest::newRow("Arabic") << u"قلم"_s << QStringList {u"قلم رصاص"_s};
    }
    void searchFindsByNameOrCategory()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // Replaces what init() fetched. The last product has neither category nor code, so the
        // search must cope with their absence.
        setCatalogue({{u"blue pen"_s, u"Tools"_s, u"zz-9"_s},
                      {u"Pencil"_s, u"Office"_s, {}},
                      {u"stapler"_s, u"OFFICE"_s, {}},
                      {u"قلم رصاص"_s, {}, {}}});
        ProductsCubit cubit;
        Recorder recorder(cubit);
        cubit.searchController.setText(text);
        cubit.getMatch();
        QStringList names;
        for (const Product *p : cubit.searchResults())
            names << p->productName.value_or(QString());
        QCOMPARE(names, found);
        // One search emits one state, even when it finds nothing.
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
    }

    // Checked products are the catalogue's very records; they stay checked (and readable) after a
    // fetch replaces the catalogue, while the new records are not checked.
    void checksByIdentity()
    {
        setCatalogue({{u"a"_s, {}, {}}, {u"b"_s, {}, {}}, {u"c"_s, {}, {}}});
        ProductsCubit cubit;
        Recorder recorder(cubit);
        const Product &a = products().at(0);
        cubit.onCheck(a);
        cubit.onCheck(products().at(2));
        QVERIFY(cubit.isSelected(a) && !cubit.isSelected(products().at(1)));
        // A second check of the same product unchecks it.
        cubit.onCheck(a);
        QCOMPARE(cubit.selectedProducts(), (QList<const Product *> {&products().at(2)}));
        cubit.onCheckAll(); // something checked: unchecks all
        QVERIFY(cubit.selectedProducts().isEmpty());
        cubit.onCheckAll(); // nothing checked: the whole catalogue
        QCOMPARE(cubit.selectedProducts().size(), 3);
        // Three single checks and two calls of onCheckAll, one state each.
        QCOMPARE(recorder.states, QStringList(5, u"initial"_s));

        cubit.onCheckAll();
        cubit.onCheck(products().at(1));
        // The new catalogue has a product with the same name as the checked one. It must not count
        // as checked, since names and values play no part in the comparison.
        setCatalogue({{u"b"_s, {}, {}}});
        QVERIFY(!cubit.isSelected(products().at(0)));
        QCOMPARE(cubit.selectedProducts().size(), 1);
        QCOMPARE(cubit.selectedProducts().first()->productName, u"b"_s);
        QCOMPARE(cubit.selectedRecords().first().productName, u"b"_s);
    }

    void searchResultsOutliveAFetch()
    {
        setCatalogue({{u"pen"_s, {}, {}}});
        ProductsCubit cubit;
        cubit.searchController.setText(u"pen"_s);
        cubit.getMatch();
        // The old results stay as they were, pointers included, until getMatch() runs again and
        // searches the new catalogue.
        setCatalogue({{u"other"_s, {}, {}}});
        QCOMPARE(cubit.searchResults().size(), 1);
        QCOMPARE(cubit.searchResults().first()->productName, u"pen"_s);
        cubit.getMatch();
        QVERIFY(cubit.searchResults().isEmpty());
    }

    void clearLeavesSearchAndNewCategory()
    {
        setCatalogue({{u"pen"_s, {}, {}}});
        ProductsCubit cubit;
        Recorder recorder(cubit);
        for (TextField *f :
             {&cubit.nameController, &cubit.codeController, &cubit.priceController, &cubit.costController,
              &cubit.quotaController, &cubit.searchController, &cubit.newCategoryController})
            f->setText(u"x"_s);
        AppGlobals::selectedCategory = u"x"_s;
        cubit.getMatch();
        cubit.onCheck(products().first());
        // Drops the states of the search and the check, so that what follows shows that clear()
        // emits none.
        recorder.states.clear();
        cubit.clear();
        QVERIFY(recorder.states.isEmpty());
        for (TextField *f : {&cubit.nameController, &cubit.codeController, &cubit.priceController,
                             &cubit.costController, &cubit.quotaController})
            QVERIFY(f->text().isEmpty());
        QVERIFY(AppGlobals::selectedCategory.isEmpty() && cubit.selectedProducts().isEmpty());
        QCOMPARE(cubit.searchController.text(), u"x"_s);
        QCOMPARE(cubit.newCategoryController.text(), u"x"_s);
    }

private:
    // An empty category or code stands for a value that is absent, not for an empty string.
    struct Row
    {
        QString name;
        std::optional<QString> category;
        std::optional<QString> code;
    };
    // Puts a small catalogue straight into the global model without any request. Fields not given
    // here, the id among them, keep their defaults.
    static void setCatalogue(const QList<Row> &rows)
    {
        ProductsModel model;
        // The product list is optional and has to exist before anything can be appended.
        model.products.emplace();
        for (const Row &r : rows) {
            Product p;
            p.productName = r.name;
            p.productCategory = r.category;
            p.productCode = r.code;
            model.products->append(p);
        }
        AppGlobals::productsModel = model;
    }

    BackendProcess m_backend;
    // These two carry a value from a row's operation to its check. They are static because the
    // lambdas in the table capture nothing, not even this.
    static inline qint64 m_deleted = 0;
    static inline qsizetype m_count = 0;
};

// A core application is enough, as the tests need an event loop for the network but no window. The
// moc file is included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestProductsCubit)
#include "products_cubit_test.moc"
