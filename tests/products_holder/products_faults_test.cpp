// Every operation of the products holder against a failing backend: each fault ends in the failure
// state with its message, the catalogue stays, and the dialog's fields keep what was typed.
#include "blocs/products_bloc/products_cubit.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/records.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Faults = BackendFaults::HolderFaults<ProductsCubit, ProductsLoading, ProductsLoaded, ProductsFailure,
                                           ProductsSuccess>;
using Operation = Faults::Operation;

} // namespace

// QTest stores the values of a data column through the meta-type system, so a custom column type
// such as this std::function-like alias has to be declared to it. The macro must stand in the
// global namespace, hence after the anonymous one.
Q_DECLARE_METATYPE(Operation)

class ProductsFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BackendFaults::signInOwner(); }

    // Runs again before each data row, so an operation that got as far as changing the catalogue
    // or the category can't affect the next fault.
    void init()
    {
        setCatalogue({makeProduct(1, u"قلم"_s, u"P1"_s, u"عام"_s, 5, 3, 9, 0),
                      makeProduct(2, u"دفتر"_s, u"P2"_s, u"عام"_s, 5, 3, 9, 0)});
        AppGlobals::selectedCategory = u"عام"_s;
    }

    void eachFaultFailsAndKeepsWhatIsHeld_data()
    {
        Faults::addColumns();
        const auto rows = &Faults::addRows;
        // A change announces itself first, then fails, then returns to the loaded state. The fetch
        // row expects the failure alone.
        const QStringList change {u"loading"_s, u"failure"_s, u"loaded"_s};
        rows(u"fetch, "_s, {.all = u"تحقق من الإنترنت"_s}, false, u"/products/show_products.php"_s,
             [](ProductsCubit &c) { return c.fetchProducts(); }, {u"failure"_s});
        // Added only once the reply is decoded: an unsent or broken request has no reply.
        const FaultMessages added {.all = u"حدث خطأ"_s, .serverError = u"error"_s, .garbage = u"error …"_s};
        // The message depends on the kind of fault here: the general text, one for a server error
        // and one for a garbled reply. The other operations have a single text for every kind.
        rows(
            u"add, "_s, added, false, u"/products/add_product.php"_s,
            [](ProductsCubit &c) { return c.addProduct(); }, change);
        rows(
            u"bulk add, "_s, added, false, u"/products/add_product_bulk.php"_s,
            [](ProductsCubit &c) {
                return c.addProductBulk({makeProduct({}, u"ممحاة"_s, u"E-1"_s, u"عام"_s, 2.5, 1.5, 40, {})});
            },
            change);
        rows(
            u"update, "_s, {.all = u"خطأ"_s}, false, u"/products/update_product.php"_s,
            [](ProductsCubit &c) {
                return c.updateProduct({u"عام"_s, u"قلم"_s, u"3.0"_s, 1, u"قلم أزرق"_s, u"6.0"_s});
            },
            change);
        rows(
            u"delete, "_s, {.all = u"خطأ"_s}, false, u"/products/delete_product.php"_s,
            [](ProductsCubit &c) { return c.deleteProduct(2); }, change);
        rows(
            u"category, "_s, {.all = u"حاول مجددًا"_s}, false, u"/products/add_category.php"_s,
            [](ProductsCubit &c) { return c.addProductCategory(); }, change);
    }

    void eachFaultFailsAndKeepsWhatIsHeld()
    {
        const auto [fault, message, path, operation, states] = Faults::row();
        // Built before the cubit, so the fault is in place for whatever the cubit sends.
        FaultyBackend backend(fault, {path});
        ProductsCubit cubit;
        // Each field gets a value that is compared again at the end; a failure that cleared the
        // form would show there.
        cubit.nameController.setText(u"ممحاة"_s);
        cubit.codeController.setText(u"E-1"_s);
        cubit.priceController.setText(u"2.5"_s);
        cubit.costController.setText(u"1.5"_s);
        cubit.quotaController.setText(u"40"_s);
        cubit.newCategoryController.setText(u"أدوات"_s);
        // Attached after the fields are filled and before the operation runs, so the list holds
        // the operation's own states.
        StateRecorder<ProductsCubit> recorder(cubit, Faults::StateName());

        waitTask(operation(cubit));

        // The whole list is compared, so an extra, repeated or misplaced state fails too.
        QCOMPARE(recorder.states, states);
        const QString shown = recorder.all<ProductsFailure>().value(0).message;
        QVERIFY2(BackendFaults::matches(shown, message), qPrintable(shown));
        // Without this a failure raised before the faulted address was reached would pass as the
        // expected one.
        QVERIFY(backend.faultyRequests() >= 1);
        // Still the two products from init(): the row that deletes product 2 must not take it out
        // of the catalogue when its request fails.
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
