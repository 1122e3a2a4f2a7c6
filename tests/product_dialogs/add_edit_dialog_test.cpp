/*
 * Drives the product dialog through real key presses, clicks and pastes, and checks three places
 * where the result shows: the dialog's widgets, the text controllers of the ProductsCubit, and the
 * chosen category in AppGlobals. init() builds a page with a holder and a small catalogue, open()
 * shows the dialog on it, and dialog() tells whether one still exists. The controllers and the
 * globals outlive a single dialog, so several tests open it twice to see what is kept and what is
 * emptied. User, shop and catalogue have to be in place before open(), since they decide whether
 * it opens and what it shows.
 */
#include "blocs/products_bloc/products_cubit.h"
#include "components/product_screen/add_edit_dialog.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"
#include "tests/support/typing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Strips the invisible marks U+2066 and U+2069, which isolate left-to-right text inside an Arabic
// line. Without this a label that looks right would differ from the expected string. The text is
// taken by value, so the caller's string is unchanged.
QString plain(QString text)
{
    text.remove(QChar(0x2066));
    text.remove(QChar(0x2069));
    return text;
}

// The code is derived from the id: record 9 gets "C9", which the editing test expects in the code
// field.
Product record(qint64 id, const QString &name, double price, double cost, qint64 quota, const QString &cat)
{
    return makeProduct(id, name, u"C"_s + QString::number(id), cat, price, cost, quota, 0);
}

} // namespace

// The dialog without a backend: opening, fields, the number filter, the preview, the chips and the
// ways out. Saving against the backend is in product_dialogs_shop_test.
class AddEditDialogTest : public QObject
{
    Q_OBJECT

    PageHarness *m_harness = nullptr;
    // Child of the harness's host, so there is no delete of its own in cleanup().
    QWidget *m_page = nullptr;
    // Child of the page. Null after the one test that deletes it early.
    ProductsCubit *m_holder = nullptr;

    // Searched afresh on each call, and null when there is no dialog. After closing, ask this
    // again: a pointer kept from open() may refer to a deleted object.
    AddEditDialog *dialog() const { return m_harness->findChild<AddEditDialog *>(); }

    // Returns null when the user may not open the dialog, which the permission test relies on.
    AddEditDialog *open(bool isEdit, std::optional<Product> p = std::nullopt)
    {
        showAddEditDialog(m_page, m_holder, isEdit, std::move(p));
        // Lets the event loop run, so that showing the dialog and removing an earlier one can
        // finish before the lookup.
        QTest::qWait(20);
        return dialog();
    }

private slots:
    void init()
    {
        m_harness = new PageHarness;
        m_page = new QWidget(m_harness->host());
        m_harness->show(m_page);
        m_holder = new ProductsCubit(m_page);
        // The owner needs no permission keys; tests about keys replace this user.
        AppGlobals::currentUser = makeUser(u"owner"_s);
        // With no shop set, the preview falls back to "ج.م", the currency its expected texts use.
        AppGlobals::currentVendor.reset();
        AppGlobals::selectedCategory.clear();
        // Each entry serves a test: the "expenses" category must not become a chip, and "A & B"
        // holds a character that buttons treat specially.
        setCatalogue(
            {record(1, u"Tea"_s, 12, 8, 30, u"مشروبات"_s), record(2, u"Rice"_s, 40.5, 31, 3, u"بقالة"_s)},
            {makeCategory(u"مشروبات"_s), makeCategory(u"مصروفات نثرية"_s, u"expenses"_s),
             makeCategory(u"بقالة"_s), makeCategory(u"A & B"_s)});
    }
    void cleanup()
    {
        // The harness goes before the catalogue, so that the page is taken down while the model
        // still exists.
        delete m_harness;
        m_harness = nullptr;
        AppGlobals::productsModel.reset();
    }

    // Adding empties the fields, the chosen category and the table's checks; the quantity field is there.
    void addingStartsEmpty()
    {
        // Leftovers of an earlier dialog, put in before opening so that there is something to
        // empty.
        m_holder->nameController.setText(u"left over"_s);
        m_holder->priceController.setText(u"9"_s);
        m_holder->newCategoryController.setText(u"kept"_s);
        AppGlobals::selectedCategory = u"بقالة"_s;
        m_holder->onCheck(AppGlobals::productsModel->products->first());
        // Confirms that the check was really set; otherwise the empty selection expected below
        // would prove nothing.
        QCOMPARE(m_holder->selectedProducts().size(), 1);

        AddEditDialog *d = open(false);
        QVERIFY(d && d->isVisible());
        QVERIFY(!d->isEdit);
        QCOMPARE(d->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"إضافة منتج"_s);
        QCOMPARE(d->saveButton()->text(), u"إضافة المنتج"_s);
        QVERIFY(d->nameEdit()->text().isEmpty());
        QVERIFY(d->priceEdit()->text().isEmpty());
        QVERIFY(d->quotaEdit() && d->quotaEdit()->isVisible());
        // The text for a new category is the exception: it survives opening, unlike name and
        // price.
        QCOMPARE(d->newCategoryEdit()->text(), u"kept"_s);
        QVERIFY(AppGlobals::selectedCategory.isEmpty());
        QVERIFY(m_holder->selectedProducts().isEmpty());
        QCOMPARE(d->card()->width(), 520);
        QCOMPARE(d->layoutDirection(), Qt::RightToLeft);
    }

    // Editing fills the fields from the record: a whole price keeps one decimal place; no quantity field.
    void editingFillsFields()
    {
        Product p = record(9, u"Green Tea"_s, 12, 7.25, 14, u"بقالة"_s);
        AddEditDialog *d = open(true, p);
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"تعديل منتج"_s);
        QCOMPARE(d->saveButton()->text(), u"حفظ التعديل"_s);
        QCOMPARE(d->nameEdit()->text(), u"Green Tea"_s);
        QCOMPARE(d->codeEdit()->text(), u"C9"_s);
        QCOMPARE(d->priceEdit()->text(), u"12.0"_s);
        QCOMPARE(d->costEdit()->text(), u"7.25"_s);
        // The quantity is loaded into the holder although the dialog shows no field for it when
        // editing.
        QCOMPARE(m_holder->quotaController.text(), u"14"_s);
        QVERIFY(!d->quotaEdit());
        QCOMPARE(AppGlobals::selectedCategory, u"بقالة"_s);
        // Collects every chip marked as chosen, so a second marked chip would fail the comparison
        // too.
        QStringList chosen;
        for (QPushButton *chip : d->categoryChips())
            if (chip->property("chosen").toBool())
                chosen << chip->property("title").toString();
        QCOMPARE(chosen, QStringList {u"بقالة"_s});

        // A price in exponent form goes in as written; the number filter is for typing only.
        d->dismiss();
        // dialog() searches by type and cannot tell two dialogs apart, so the dismissed one gets
        // time to go.
        QTest::qWait(10);
        p.productPrice = 1e-7;
        d = open(true, p);
        QCOMPARE(d->priceEdit()->text(), u"1e-7"_s);
        QCOMPARE(m_holder->priceController.text(), u"1e-7"_s);

        // A record without values gives empty fields.
        d->dismiss();
        QTest::qWait(10);
        // Also shows that the values of the record opened before, such as 1e-7, do not linger.
        d = open(true, Product());
        QVERIFY(d->nameEdit()->text().isEmpty() && d->priceEdit()->text().isEmpty());
        QVERIFY(m_holder->quotaController.text().isEmpty() && AppGlobals::selectedCategory.isEmpty());
    }

    // Typing goes into the holder's fields; number fields keep only ASCII digits and points.
    void numberFieldsKeepDigitsAndPoints_data()
    {
        // The filter judges single characters, not whether the result is a number: "1.2.3" keeps
        // both points, and "1 000,5" becomes "10005" because blank and comma are simply dropped.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addRow("digits") << u"125"_s << u"125"_s;
        QTest::addRow("letters and minus") << u"-1a2b"_s << u"12"_s;
        QTest::addRow("arabic-indic digits") << u"١٢3"_s << u"3"_s;
        QTest::addRow("two points") << u"1.2.3"_s << u"1.2.3"_s;
        QTest::addRow("blank and comma") << u"1 000,5"_s << u"10005"_s;
    }

    void numberFieldsKeepDigitsAndPoints()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        AddEditDialog *d = open(false);
        // The three number fields must behave alike; the controllers compared afterwards show that
        // the filtered text, not the typed one, reaches the holder.
        for (QLineEdit *edit : {d->priceEdit(), d->costEdit(), d->quotaEdit()}) {
            edit->setFocus();
            typeKeys(edit, typed, false);
            QCOMPARE(edit->text(), kept);
        }
        QCOMPARE(m_holder->priceController.text(), kept);
        QCOMPARE(m_holder->costController.text(), kept);
        QCOMPARE(m_holder->quotaController.text(), kept);
        // Text fields take anything.
        typeKeys(d->nameEdit(), typed, false);
        QCOMPARE(m_holder->nameController.text(), typed);
    }

    // Pasting bypasses the key presses, so it is checked separately. The caret stands between 1
    // and 9; "x.5-" is reduced to ".5" and inserted there, giving "1.59", and the caret moves from
    // 1 to 3, past the two characters that were kept.
    void pasteIsFiltered()
    {
        AddEditDialog *d = open(false);
        typeKeys(d->priceEdit(), u"19"_s, false);
        d->priceEdit()->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(u"x.5-"_s);
        d->priceEdit()->paste();
        QCOMPARE(d->priceEdit()->text(), u"1.59"_s);
        QCOMPARE(d->priceEdit()->cursorPosition(), 3);
        QCOMPARE(m_holder->priceController.text(), u"1.59"_s);
    }

    // Profit is price minus cost, margin is profit divided by price. 10 and 7.5 give 2.50 and
    // 25.0%; 8 and 10 give -2.00 and -25.0%. The box shows once either value is not zero, and a
    // profit of exactly zero counts as positive.
    void previewFollowsPriceAndCost_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("positive");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("margin");
        QTest::addRow("both empty") << u""_s << u""_s << false << true << u"0.00 ج.م"_s << u"0.0%"_s;
        QTest::addRow("both zero") << u"0"_s << u"0.0"_s << false << true << u"0.00 ج.م"_s << u"0.0%"_s;
        // A price of 0 would mean dividing by zero, so the margin stays at 0.0% although there is
        // a loss.
        QTest::addRow("price 0, cost above")
            << u"0"_s << u"4"_s << true << false << u"-4.00 ج.م"_s << u"0.0%"_s;
        QTest::addRow("empty cost") << u"20"_s << u""_s << true << true << u"20.00 ج.م"_s << u"100.0%"_s;
        QTest::addRow("a quarter") << u"10"_s << u"7.5"_s << true << true << u"2.50 ج.م"_s << u"25.0%"_s;
        QTest::addRow("loss") << u"8"_s << u"10"_s << true << false << u"-2.00 ج.م"_s << u"-25.0%"_s;
        QTest::addRow("equal") << u"5"_s << u"5"_s << true << true << u"0.00 ج.م"_s << u"0.0%"_s;
        // The number filter lets this text through, but it is not a number, so the price counts as
        // 0 and the profit is 0 - 2.
        QTest::addRow("two points read as 0")
            << u"1.2.3"_s << u"2"_s << true << false << u"-2.00 ج.م"_s << u"0.0%"_s;
    }

    // The preview follows every change of price and cost.
    void previewFollowsPriceAndCost()
    {
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(bool, shown);
        QFETCH(bool, positive);
        QFETCH(QString, profit);
        QFETCH(QString, margin);
        AddEditDialog *d = open(false);
        // Opening for adding empties price and cost, so the box starts hidden whatever the row is.
        QVERIFY(!d->previewBox()->isVisible());
        typeKeys(d->priceEdit(), price, false);
        typeKeys(d->costEdit(), cost, false);
        QCOMPARE(d->previewBox()->isVisible(), shown);
        QCOMPARE(d->previewBox()->property("positive").toBool(), positive);
        QCOMPARE(plain(d->profitLabel()->text()), profit);
        QCOMPARE(plain(d->marginLabel()->text()), margin);
        // The box's colour settles on green or red within its 200 ms.
        const QColor target = positive ? GlobalColors::success : GlobalColors::error;
        QTRY_VERIFY_WITH_TIMEOUT(d->profitLabel()->styleSheet().contains(GlobalColors::css(target)), 3000);
    }

    void previewInTheShopsCurrency()
    {
        Vendors shop;
        shop.gymCurrency = u"$"_s;
        // Set before opening, in place of the empty shop from init(). The cost is left blank and
        // counts as 0, so the profit equals the price.
        AppGlobals::currentVendor = shop;
        AddEditDialog *d = open(false);
        typeKeys(d->priceEdit(), u"3"_s, false);
        QCOMPARE(plain(d->profitLabel()->text()), u"3.00 $"_s);
        // Half-typed input must give a usable number: "12." reads as 12 and a lone point as 0. 400
        // nines exceed the range of a double and give 0 as well, not infinity.
        QCOMPARE(AddEditDialog::previewNumber(u"12."_s), 12.0);
        QCOMPARE(AddEditDialog::previewNumber(u"."_s), 0.0);
        QCOMPARE(AddEditDialog::previewNumber(QString(400, u'9')), 0.0);
    }

    // Only "products" categories become chips, in stored order; a tap chooses one.
    void onlyProductCategoriesBecomeChips()
    {
        AddEditDialog *d = open(false);
        QStringList titles;
        for (QPushButton *chip : d->categoryChips())
            titles << chip->property("title").toString();
        // Titles are compared through the property, since the visible text may be escaped.
        QCOMPARE(titles, (QStringList {u"مشروبات"_s, u"بقالة"_s, u"A & B"_s}));
        // A single "&" in a button's text marks a shortcut and is not drawn; doubling it shows one
        // "&".
        QCOMPARE(d->categoryChips().last()->text(), u"A && B"_s);
        QVERIFY(!d->noCategoriesLabel()->isVisible());
        QTest::mouseClick(d->categoryChips().at(1), Qt::LeftButton);
        QCOMPARE(AppGlobals::selectedCategory, u"بقالة"_s);
        QVERIFY(d->categoryChips().at(1)->property("chosen").toBool());
        QVERIFY(!d->categoryChips().at(0)->property("chosen").toBool());
        // Choosing another chip moves the choice: the earlier chip must lose its mark, as there is
        // one category at a time.
        QTest::mouseClick(d->categoryChips().at(0), Qt::LeftButton);
        QCOMPARE(AppGlobals::selectedCategory, u"مشروبات"_s);
        QVERIFY(!d->categoryChips().at(1)->property("chosen").toBool());
        // Chips wrap right to left: the first stands at the right.
        QVERIFY(d->categoryChips().at(0)->x() > d->categoryChips().at(1)->x());
    }

    void noCategoriesSaysSo()
    {
        // There are two ways to have no chips: a catalogue holding nothing but other kinds of
        // category, and, further down, no catalogue at all. Both must show the notice.
        AppGlobals::productsModel->categories = {makeCategory(u"rent"_s, u"expenses"_s)};
        AddEditDialog *d = open(false);
        QVERIFY(d->categoryChips().isEmpty());
        QVERIFY(d->noCategoriesLabel()->isVisible());
        QCOMPARE(d->noCategoriesLabel()->text(), u"لا توجد أقسام — أضف قسماً أدناه"_s);
        d->dismiss();
        AppGlobals::productsModel.reset();
        d = open(false);
        QVERIFY(d->noCategoriesLabel()->isVisible());
    }

    // "إلغاء" empties the fields; a tap outside keeps them; neither saves.
    void cancelEmptiesAndTapOutsideKeeps()
    {
        AddEditDialog *d = open(false);
        typeKeys(d->nameEdit(), u"Coffee"_s, false);
        QTest::mouseClick(d->categoryChips().first(), Qt::LeftButton);
        // The corner of the dialog's own area, away from the card in its middle.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!dialog());
        QCOMPARE(m_holder->nameController.text(), u"Coffee"_s);
        QCOMPARE(AppGlobals::selectedCategory, u"مشروبات"_s);
        // Still the initial state, so closing this way did not start a save.
        QVERIFY(m_holder->is<ProductsInitial>());

        d = open(false);
        typeKeys(d->nameEdit(), u"Coffee"_s, false);
        // Has to follow open(), because opening for adding clears the checks. Cancelling must then
        // clear them itself.
        m_holder->onCheck(AppGlobals::productsModel->products->first());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QVERIFY(m_holder->nameController.text().isEmpty());
        QVERIFY(AppGlobals::selectedCategory.isEmpty());
        QVERIFY(m_holder->selectedProducts().isEmpty());
    }

    // Without a chosen category the holder refuses, and the dialog stays open with what was typed.
    void saveWithoutCategoryStaysOpen()
    {
        // Opening for adding clears the chosen category and no chip is tapped here, so the
        // category is the one thing missing.
        AddEditDialog *d = open(false);
        typeKeys(d->nameEdit(), u"Coffee"_s, false);
        typeKeys(d->priceEdit(), u"10"_s, false);
        typeKeys(d->costEdit(), u"6"_s, false);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // Gives a dialog that wrongly closes the time to do so; checking at once could miss it.
        QTest::qWait(20);
        QVERIFY(dialog() == d && d->isVisible());
        // get_if gives null for any other state, so the next check fails cleanly before the
        // message is read.
        const auto *failure = std::get_if<ProductsFailure>(&m_holder->state());
        QVERIFY(failure);
        QCOMPARE(failure->message, u"برجاء اختيار القسم"_s);
        QCOMPARE(d->nameEdit()->text(), u"Coffee"_s);
        // The button must be usable again, so that the user can pick a category and retry.
        QVERIFY(d->saveButton()->isEnabled());
    }

    // Adding needs "products_add", changing needs "products_edit"; without the key nothing opens.
    void openingNeedsItsKey_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("edit");
        // The general "products" key does not allow adding or editing.
        QTest::addRow("none") << QStringList {u"products"_s} << false << false;
        QTest::addRow("add only") << QStringList {u"products_add"_s} << true << false;
        QTest::addRow("edit only") << QStringList {u"products_edit"_s} << false << true;
        QTest::addRow("both") << QStringList {u"products_add"_s, u"products_edit"_s} << true << true;
    }

    void openingNeedsItsKey()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, add);
        QFETCH(bool, edit);
        AppGlobals::currentUser = makeUser(u"employee"_s, keys);
        // A refused opening must stop before the fields are emptied; this text shows whether it
        // did.
        m_holder->nameController.setText(u"untouched"_s);
        AddEditDialog *d = open(false);
        QCOMPARE(d != nullptr, add);
        if (d) {
            d->dismiss();
            // The closed dialog has to be gone before the next open(), or dialog() could find it
            // and make a refused edit look allowed.
            QTRY_VERIFY(!dialog());
        } else {
            QCOMPARE(m_holder->nameController.text(), u"untouched"_s);
        }
        d = open(true, AppGlobals::productsModel->products->first());
        QCOMPARE(d != nullptr, edit);
        if (d)
            d->dismiss();
        QTRY_VERIFY(!dialog());
        // With nobody signed in, adding is refused as well.
        AppGlobals::currentUser.reset();
        QVERIFY(!open(false));
    }

    // The open dialog goes with the page's holder, and recolours with the theme.
    void holderGoneAndTheme()
    {
        m_harness->setDark(true);
        AddEditDialog *d = open(false);
        const QString dark = d->nameEdit()->styleSheet();
        // The theme changes while the dialog is open, so the style must be rebuilt on the living
        // widget and not just at the next opening.
        m_harness->setDark(false);
        QVERIFY(d->nameEdit()->styleSheet() != dark);
        QVERIFY(d->nameEdit()->styleSheet().contains(GlobalColors::css(GlobalColors::surface(d))));
        // Deleting a child removes it from its parent, so the page will not delete the holder a
        // second time in cleanup().
        delete m_holder;
        m_holder = nullptr;
        // Polled, as the dialog may need the event loop to go away.
        QTRY_VERIFY(!dialog());
    }
};

QTEST_MAIN(AddEditDialogTest)
#include "add_edit_dialog_test.moc"
