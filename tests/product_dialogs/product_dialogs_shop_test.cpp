/*
 * Drives the add and edit dialog and the detail panel against a backend process that is started
 * once for the whole class. Before each test a fresh page and holder are made and the catalogue is
 * fetched into AppGlobals. A test then types into the dialog, clicks, waits for the dialog to
 * vanish or for a state to appear in the log, and reads the catalogue again. The backend is
 * shared, so products and categories saved by one test are still there for the next. Waiting
 * matters: the dialog closes before the refetch ends, so the catalogue is read after a later state
 * or a fetch of the test's own.
 */
#include "blocs/products_bloc/products_cubit.h"
#include "components/product_screen/add_edit_dialog.h"
#include "components/product_screen/product_detail_panel.h"
#include "services/apis/auth_api.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/state_recorder.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the first match, or null. The pointer leads into the global list, so it is good until
// the next fetch replaces that list; look the product up again after a save. The model and its
// list must be set, which init() checks.
const Product *findByName(const QString &name)
{
    for (const Product &p : *std::as_const(AppGlobals::productsModel)->products)
        if (p.productName == name)
            return &p;
    return nullptr;
}

// Finds a product again after its name has changed. A product without an id never matches, since
// an empty optional is unequal to any number.
const Product *findById(qint64 id)
{
    for (const Product &p : *std::as_const(AppGlobals::productsModel)->products)
        if (p.productId == id)
            return &p;
    return nullptr;
}

// The state kinds the holder emitted, in order.
QString kindOf(const ProductsCubit::State &state)
{
    // An accepted save that closes the dialog gets its own label, to tell it from a success that
    // leaves it open. The last branch takes whatever state remains and reads its message, so a new
    // state without that member wouldn't compile.
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ProductsInitial>)
                return u"initial"_s;
            else if constexpr (std::is_same_v<S, ProductsLoading>)
                return u"loading"_s;
            else if constexpr (std::is_same_v<S, ProductsLoaded>)
                return u"loaded"_s;
            else if constexpr (std::is_same_v<S, ProductsSuccess>)
                return s.closeDialog ? u"success+close"_s : u"success"_s;
            else
                return u"failure:"_s + s.message;
        },
        state);
}

// Tests create the log after opening the dialog, so it follows the states of the action under
// test.
struct StateLog : StateRecorder<ProductsCubit>
{
    explicit StateLog(ProductsCubit *holder)
        : StateRecorder(holder, kindOf)
    { }

    // Looks at the typed states instead of their labels, and is true as soon as one success asked
    // for the dialog to close.
    bool closingSuccess() const
    {
        for (const ProductsSuccess &s : all<ProductsSuccess>())
            if (s.closeDialog)
                return true;
        return false;
    }
};

} // namespace

// The dialog and the panel against the demo shop of the stand-in backend.
class ProductDialogsShopTest : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;
    // The page is a child of the harness host and the holder a child of the page, so cleanup()
    // deletes the harness alone.
    PageHarness *m_harness = nullptr;
    QWidget *m_page = nullptr;
    ProductsCubit *m_holder = nullptr;

    // Searches anew on each call, so null means that the dialog is gone. Tests poll this to learn
    // that it has closed; a saved pointer would dangle by then.
    AddEditDialog *dialog() const { return m_harness->findChild<AddEditDialog *>(); }

    AddEditDialog *open(bool isEdit, std::optional<Product> p = std::nullopt)
    {
        showAddEditDialog(m_page, m_holder, isEdit, std::move(p));
        // Lets the event loop run briefly so the dialog can be laid out and shown before keys and
        // clicks reach it.
        QTest::qWait(20);
        return dialog();
    }

    // Null when no chip has this title. The title comes from a property, so the match doesn't
    // depend on how the button paints its text.
    QPushButton *chip(AddEditDialog *d, const QString &title)
    {
        for (QPushButton *c : d->categoryChips())
            if (c->property("title").toString() == title)
                return c;
        return nullptr;
    }

    // Writes nothing unless the directory variable is set, so the screenshot test also runs
    // without it. A failed QVERIFY leaves just this function: the failure is recorded, but the
    // caller goes on.
    static void save(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("POS_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.convertToFormat(QImage::Format_RGB888)
                    .save(QDir(dir).filePath(name + u".png"_s), "PNG", 9));
    }

private slots:
    void initTestCase()
    {
        // When a check fails here, QtTest skips the test functions, so none of them runs without a
        // shop.
        QVERIFY(m_shop.start(true));
        QVERIFY(openShop(m_shop));
    }

    void init()
    {
        // The base URL is process-wide, so it is pointed at this backend again before the holder
        // sends its first request.
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        m_harness = new PageHarness;
        m_page = new QWidget(m_harness->host());
        m_harness->show(m_page);
        m_holder = new ProductsCubit(m_page);
        waitTask(m_holder->fetchProducts());
        // The fetch must have come to rest, otherwise its late states could end up in a test's
        // log. The catalogue check after it covers what the two finders dereference.
        QVERIFY(m_holder->is<ProductsInitial>());
        QVERIFY(AppGlobals::productsModel && AppGlobals::productsModel->products);
    }

    void cleanup()
    {
        delete m_harness;
        m_harness = nullptr;
    }

    // Adding: the save button waits while the holder works, the dialog closes on the accepted add,
    // and the refetched catalogue holds the product as typed (code upper-cased).
    void addedProductReachesTheCatalogue()
    {
        AddEditDialog *d = open(false);
        QVERIFY(d);
        StateLog log(m_holder);
        typeKeys(d->nameEdit(), u"Mango Juice"_s, false);
        typeKeys(d->codeEdit(), u"mj-77"_s, false);
        typeKeys(d->priceEdit(), u"25.5"_s, false);
        typeKeys(d->costEdit(), u"15"_s, false);
        typeKeys(d->quotaEdit(), u"12"_s, false);
        // Taken from the offered list instead of written out, so the chip to click is sure to be
        // one the dialog knows.
        const QString category = AddEditDialog::offeredCategories().at(1).categoryTitle.value();
        QTest::mouseClick(chip(d, category), Qt::LeftButton);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // These checks come straight after the click, before the test waits for anything, so they
        // see the dialog while the save is still running.
        QVERIFY(!d->saveButton()->isEnabled());
        QVERIFY(d->saveButton()->text().isEmpty());
        QVERIFY(d->findChild<QWidget *>(u"saveSpinner"_s)->isVisible());
        QVERIFY(dialog());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
        // The closing success comes before the refetch has loaded, so a vanished dialog doesn't
        // mean a fresh catalogue. The product is looked up once the log has reached "initial".
        QTRY_COMPARE_WITH_TIMEOUT(
            log.states, (QStringList {u"loading"_s, u"success+close"_s, u"loaded"_s, u"initial"_s}), 10000);
        const Product *added = findByName(u"Mango Juice"_s);
        QVERIFY(added);
        QCOMPARE(added->productCode, u"MJ-77"_s);
        QCOMPARE(added->productPrice, 25.5);
        QCOMPARE(added->productCost, 15.0);
        QCOMPARE(added->productQuota, 12);
        QCOMPARE(added->productCategory, category);
        // An accepted add clears the typed name and the chosen category, unlike an update, which
        // keeps its texts.
        QVERIFY(m_holder->nameController.text().isEmpty());
        QVERIFY(AppGlobals::selectedCategory.isEmpty());
    }

    // Editing saves the trimmed texts, leaves the stock alone and closes on the accepted update;
    // saving without changes sends back the whole price with its one decimal place.
    void updateSavesTrimmedTextsAndKeepsStock()
    {
        // A copy, because the refetch after the save replaces the list and the old values are
        // still needed for comparison.
        const Product before = AppGlobals::productsModel->products->at(3);
        AddEditDialog *d = open(true, before);
        // The edit dialog has no stock field, and the accessor returns null.
        QVERIFY(d && !d->quotaEdit());
        StateLog log(m_holder);
        replaceText(d->nameEdit(), u"  Renamed Item  "_s);
        replaceText(d->priceEdit(), u"99.5"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(u"initial"_s), 10000);
        QVERIFY(log.closingSuccess());
        const Product *after = findById(*before.productId);
        QVERIFY(after);
        QCOMPARE(after->productName, u"Renamed Item"_s);
        QCOMPARE(after->productPrice, 99.5);
        QCOMPARE(after->productCost, before.productCost);
        QCOMPARE(after->productQuota, before.productQuota);
        QCOMPARE(after->productCategory, before.productCategory);
        // The fields keep their text after an update.
        QCOMPARE(m_holder->priceController.text(), u"99.5"_s);

        Product whole = *after;
        whole.productPrice = 40;
        // Goes to the holder directly, past the dialog, to give the product a whole price.
        // Category, code, id and name are dereferenced, so they must be set.
        waitTask(m_holder->updateProduct({*whole.productCategory, *whole.productCode, u"30"_s,
                                          *whole.productId, *whole.productName, u"40"_s}));
        waitTask(m_holder->fetchProducts());
        // Read from the catalogue again, so the dialog is filled from the stored 40, which its
        // field must show as "40.0".
        d = open(true, *findById(*before.productId));
        QCOMPARE(d->priceEdit()->text(), u"40.0"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
        // The dialog may close before its own refetch is done, so the test awaits a fetch before
        // it reads the price.
        waitTask(m_holder->fetchProducts());
        QCOMPARE(findById(*before.productId)->productPrice, 40.0);
    }

    // A refused save keeps the dialog open with everything typed and the save button enabled.
    void refusedSaveStaysOpen()
    {
        // Copies of two different products, so the demo shop needs at least seven. The second one
        // lends its code to provoke the refusal.
        const Product a = AppGlobals::productsModel->products->at(5);
        const Product b = AppGlobals::productsModel->products->at(6);
        AddEditDialog *d = open(true, a);
        StateLog log(m_holder);
        replaceText(d->codeEdit(), *b.productCode); // taken by another product
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(u"loaded"_s), 10000);
        QVERIFY(!log.closingSuccess());
        // The state at index 1 is where an accepted save has its closing success; here it must be
        // the failure. The holder then still moves on to "loaded".
        QVERIFY(log.states.at(1).startsWith(u"failure:"_s));
        // Comparing the pointer proves that it is the same dialog, not one that was closed and
        // opened again.
        QVERIFY(dialog() == d && d->isVisible());
        QCOMPARE(d->codeEdit()->text(), *b.productCode);
        QVERIFY(d->saveButton()->isEnabled());
        QCOMPARE(d->saveButton()->text(), u"حفظ التعديل"_s);
    }

    void newCategoryChosenAsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("accepted");
        // Blanks at the ends go and capitals become small: "  Fresh Juice " is stored as "fresh
        // juice".
        QTest::addRow("capitals and blanks") << u"  Fresh Juice "_s << u"fresh juice"_s << true;
        QTest::addRow("empty") << u""_s << u""_s << false;
        // Differs from the existing title in capitals alone, and still counts as a duplicate.
        QTest::addRow("refused, existing") << u"Dairy PRODUCTS"_s << u"dairy products"_s << false;
    }

    // The new category is chosen as the backend stores it, so its chip shows as chosen; the dialog
    // stays open, and a product saved under it carries that title.
    void newCategoryChosenAsStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(bool, accepted);
        // True for the last row alone. The empty row is refused as well, but has no category that
        // must exist beforehand.
        if (!accepted && !chosen.isEmpty()) {
            // The category exists already: the backend refuses it, and the typed name is still chosen.
            m_holder->newCategoryController.setText(chosen);
            waitTask(m_holder->addProductCategory());
        }
        AddEditDialog *d = open(false);
        // Created after the preparing add above, whose success would otherwise be taken for the
        // dialog's.
        StateLog log(m_holder);
        typeKeys(d->newCategoryEdit(), typed, false);
        // The holder keeps the text exactly as typed, blanks and capitals included.
        QCOMPARE(m_holder->newCategoryController.text(), typed);
        QTest::mouseClick(d->addCategoryButton(), Qt::LeftButton);
        // Adding a category blocks saving as well, even when the text is empty.
        QVERIFY(!d->saveButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(u"loaded"_s), 10000);
        // Gives a wrongly closing dialog time to disappear before the next check looks for it.
        QTest::qWait(20);
        QVERIFY(dialog() == d && d->isVisible());
        QCOMPARE(log.states.contains(u"success"_s), accepted);
        QVERIFY(!log.closingSuccess());
        QCOMPARE(AppGlobals::selectedCategory, chosen);
        // The field is emptied when the category is accepted and keeps its text when it is
        // refused. The empty row is empty either way.
        QCOMPARE(d->newCategoryEdit()->text().isEmpty(), accepted || typed.isEmpty());
        if (chosen.isEmpty())
            return;
        QPushButton *c = chip(d, chosen);
        QVERIFY(c);
        QVERIFY(c->property("chosen").toBool());
        if (!accepted)
            return;
        // Code and stock are left blank, and the save is still expected to go through.
        typeKeys(d->nameEdit(), u"Orange Juice"_s, false);
        typeKeys(d->priceEdit(), u"18"_s, false);
        typeKeys(d->costEdit(), u"11"_s, false);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
        // The dialog is gone before the new catalogue has arrived, so the lookup is repeated until
        // the product turns up.
        QTRY_VERIFY_WITH_TIMEOUT(findByName(u"Orange Juice"_s), 10000);
        QCOMPARE(findByName(u"Orange Juice"_s)->productCategory, chosen);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("dark");
        // Three subjects in two themes give six rows. A row name such as "products_panel_dark"
        // also becomes the name of its image file.
        for (const char *what : {"products_panel", "product_dialog_add", "product_dialog_edit"})
            for (bool dark : {true, false})
                QTest::addRow("%s_%s", what, dark ? "dark" : "light") << QString::fromLatin1(what) << dark;
    }

    // The panel and the dialog with demo data in both themes; written under POS_SCREENSHOT_DIR.
    void screenshots()
    {
        QFETCH(QString, what);
        QFETCH(bool, dark);
        m_harness->setDark(dark);
        const QList<Product> &all = *std::as_const(AppGlobals::productsModel)->products;
        // Picks the product with the longest history, starting from the first one; on a tie the
        // earlier product stays. A missing history counts as length 0.
        const Product *shown = &all.first();
        for (const Product &p : all)
            if (p.history && p.history->size() > (shown->history ? shown->history->size() : 0))
                shown = &p;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (what == u"products_panel"_s) {
            auto *row = new QHBoxLayout(m_page);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            auto *panel = new ProductDetailPanel(
                *shown, [] {}, [] {}, [] {}, m_page);
            panel->setFixedWidth(370);
            row->addWidget(panel);
            QTest::qWait(50);
            // There is no view when the product has no history, so this fails if the demo data
            // offers none.
            QVERIFY(panel->historyView());
            // The panel's top and, beside it, the panel scrolled to its end with the history.
            const QImage top = panel->grab().toImage();
            auto *scroll = panel->findChild<QScrollArea *>();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(30);
            const QImage end = panel->grab().toImage();
            // Room for two grabs side by side with a gap of 16: a grab 370 pixels wide gives 370 *
            // 2 + 16 = 756. The top goes on the right and the scrolled end on the left.
            QImage both(top.width() * 2 + 16, top.height(), QImage::Format_RGB888);
            both.fill(GlobalColors::bg(panel));
            QPainter p(&both);
            p.drawImage(top.width() + 16, 0, top);
            p.drawImage(0, 0, end);
            // Painting has to end before the image is handed on to be converted and saved.
            p.end();
            save(both, tag);
            return;
        }
        AddEditDialog *d = nullptr;
        if (what == u"product_dialog_add"_s) {
            d = open(false);
            typeKeys(d->nameEdit(), u"Mango Juice 1L"_s, false);
            typeKeys(d->codeEdit(), u"MJ-1000"_s, false);
            typeKeys(d->priceEdit(), u"42.5"_s, false);
            typeKeys(d->costEdit(), u"30"_s, false);
            typeKeys(d->quotaEdit(), u"24"_s, false);
            QTest::mouseClick(chip(d, shown->productCategory.value()), Qt::LeftButton);
            typeKeys(d->newCategoryEdit(), u"عصائر طازجة"_s, false);
        } else {
            Product loss = *shown;
            d = open(true, loss);
            // Puts the cost a fifth above the price, so the picture shows a product sold at a
            // loss. A price of 42.5 gives "51.00"; a missing price counts as 10 and gives "12.00".
            replaceText(d->costEdit(), QString::number(loss.productPrice.value_or(10) * 1.2, 'f', 2));
        }
        QVERIFY(d);
        d->nameEdit()->clearFocus();
        QTest::qWait(300);
        const QImage shot = m_harness->shot();
        QVERIFY(!shot.isNull());
        // The width is set to 1024 and the height follows in proportion.
        save(shot.scaledToWidth(1024, Qt::SmoothTransformation), tag);
    }
};

QTEST_MAIN(ProductDialogsShopTest)
#include "product_dialogs_shop_test.moc"
