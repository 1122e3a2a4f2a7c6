// Every operation of the products holder against a failing backend: each fault ends in the failure
// state with its message, the catalogue stays, and the dialog's fields keep what was typed.
#include "blocs/products_bloc/products_cubit.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Operation = std::function<QCoro::Task<>(ProductsCubit &)>;

QString stateName(const ProductsCubit::State &state)
{
    if (std::holds_alternative<ProductsLoading>(state))
        return u"loading"_s;
    if (std::holds_alternative<ProductsLoaded>(state))
        return u"loaded"_s;
    if (std::holds_alternative<ProductsFailure>(state))
        return u"failure"_s;
    if (std::holds_alternative<ProductsSuccess>(state))
        return u"success"_s;
    return u"initial"_s;
}

Product product(qint64 id, const QString &name, qint64 sales)
{
    Product p;
    p.productId = id;
    p.productName = name;
    p.productCode = name;
    p.productCategory = u"عام"_s;
    p.productPrice = 5;
    p.productCost = 3;
    p.productQuota = 9;
    p.productSales = sales;
    return p;
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class ProductsFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RequestFrame::setTokenSourceForTesting([]() -> QCoro::Task<std::optional<QString>> { co_return u"tok"_s; });
        Users owner;
        owner.userId = 1;
        owner.userType = u"owner"_s;
        AppGlobals::currentUser = owner;
    }

    void init()
    {
        ProductsModel model;
        model.products = QList<Product> {product(1, u"قلم"_s, 0), product(2, u"دفتر"_s, 0)};
        AppGlobals::productsModel = model;
        AppGlobals::selectedCategory = u"عام"_s;
    }

    void underFaults_data()
    {
        BackendFaults::addColumns();
        QTest::addColumn<QString>("path");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("states");
        const QStringList change {u"loading"_s, u"failure"_s, u"loaded"_s};
        auto rows = [](const QString &prefix, const FaultMessages &messages, const QString &path,
                       const Operation &operation, const QStringList &states) {
            BackendFaults::addRows(messages, false, prefix,
                                   [&](QTestData &row) { row << path << operation << states; });
        };
        rows(u"fetch, "_s, {.all = u"تحقق من الإنترنت"_s}, u"/products/show_products.php"_s,
             [](ProductsCubit &c) { return c.fetchProducts(); }, {u"failure"_s});
        // Added only once the reply is decoded: an unsent or broken request has no reply.
        const FaultMessages added {.all = u"حدث خطأ"_s, .serverError = u"error"_s, .garbage = u"error …"_s};
        rows(u"add, "_s, added, u"/products/add_product.php"_s, [](ProductsCubit &c) { return c.addProduct(); },
             change);
        rows(u"bulk add, "_s, added, u"/products/add_product_bulk.php"_s,
             [](ProductsCubit &c) { return c.addProductBulk({product(0, u"ممحاة"_s, 0)}); }, change);
        rows(u"update, "_s, {.all = u"خطأ"_s}, u"/products/update_product.php"_s,
             [](ProductsCubit &c) {
                 return c.updateProduct({u"عام"_s, u"قلم"_s, u"3.0"_s, 1, u"قلم أزرق"_s, u"6.0"_s});
             },
             change);
        rows(u"delete, "_s, {.all = u"خطأ"_s}, u"/products/delete_product.php"_s,
             [](ProductsCubit &c) { return c.deleteProduct(2); }, change);
        rows(u"category, "_s, {.all = u"حاول مجددًا"_s}, u"/products/add_category.php"_s,
             [](ProductsCubit &c) { return c.addProductCategory(); }, change);
    }

    void underFaults()
    {
        QFETCH(BackendFault, fault);
        QFETCH(QString, message);
        QFETCH(QString, path);
        QFETCH(Operation, operation);
        QFETCH(QStringList, states);
        FaultyBackend backend(fault, {path});
        ProductsCubit cubit;
        cubit.nameController.setText(u"ممحاة"_s);
        cubit.codeController.setText(u"E-1"_s);
        cubit.priceController.setText(u"2.5"_s);
        cubit.costController.setText(u"1.5"_s);
        cubit.quotaController.setText(u"40"_s);
        cubit.newCategoryController.setText(u"أدوات"_s);
        QStringList seen;
        QString shown;
        connect(&cubit, &StateHolder::changed, this, [&] {
            seen << stateName(cubit.state());
            if (const auto *f = std::get_if<ProductsFailure>(&cubit.state()))
                shown = f->message;
        });

        waitTask(operation(cubit));

        QCOMPARE(seen, states);
        QVERIFY2(BackendFaults::matches(shown, message), qPrintable(shown));
        QVERIFY(backend.faultyRequests() >= 1);
        QCOMPARE(AppGlobals::productsModel->products->size(), 2);
        QCOMPARE(cubit.nameController.text(), u"ممحاة"_s);
        QCOMPARE(cubit.codeController.text(), u"E-1"_s);
        QCOMPARE(cubit.priceController.text(), u"2.5"_s);
        QCOMPARE(cubit.costController.text(), u"1.5"_s);
        QCOMPARE(cubit.quotaController.text(), u"40"_s);
        QCOMPARE(cubit.newCategoryController.text(), u"أدوات"_s);
        QCOMPARE(AppGlobals::selectedCategory, u"عام"_s);
    }
};

QTEST_GUILESS_MAIN(ProductsFaultsTest)
#include "products_faults_test.moc"
