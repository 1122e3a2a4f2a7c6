#include "blocs/cashier_bloc/cashier_cubit.h"
#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/message_bar.h"
#include "components/index/appbar.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_cart.h"
#include "screens/cashier/cashier_picker.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/employees/add_edit_employee_dialog.h"
#include "screens/employees/attendance_dialog.h"
#include "screens/employees/date_picker_dialog.h"
#include "screens/employees/employee_chooser.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_pickers.h"
#include "screens/employees/employees.h"
#include "screens/employees/time_picker_dialog.h"
#include "screens/index/main_dashboard.h"
#include "screens/index/page_factory.h"
#include "screens/index/placeholder_pages.h"
#include "screens/products/products.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"
#include "tests/support/screen_reader.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A sale made now to a client of the demo shop, part of it owed: the transactions page opens on
// today's range, so its panel and the panel's client card always have one to show.
bool sellToClientToday()
{
    const Client *client = nullptr;
    for (const Client &c : AppGlobals::clientsModel->clients.value())
        if (!c.isSupplier() && c.clientId && c.clientName) {
            client = &c;
            break;
        }
    const Product *product = nullptr;
    for (const Product &p : AppGlobals::productsModel->products.value())
        if (p.productQuota.value_or(0) > 5 && p.productId && p.productName) {
            product = &p;
            break;
        }
    if (!client || !product)
        return false;
    Transactions sale = makeTransaction(u"sale"_s, product->productPrice.value_or(10), 1);
    TransactionItem line;
    line.itemProductId = product->productId;
    line.productName = product->productName;
    line.itemPrice = product->productPrice.value_or(10);
    line.itemCost = product->productCost.value_or(0);
    line.itemQuantity = 1;
    sale.items = {line};
    sale.transactionComment = QString();
    sale.transactionClientId = client->clientId;
    sale.clientName = client->clientName;
    const ServiceResult made = waitTask(TransactionsApi().createTransaction(sale));
    return made.hasValue() && !made.successIsFalse();
}

// The demo shop with everything its pages list, the transactions too, one of them made today.
bool openDemoShop(BackendProcess &shop)
{
    if (!openShop(shop, {.catalogue = true, .clients = true, .employees = true}) || !sellToClientToday())
        return false;
    const ServiceResult transactions = waitTask(TransactionsApi().fetchTransactions());
    if (!transactions.hasValue())
        return false;
    AppGlobals::transactionsModel = TransactionsModel::fromJson(transactions.json());
    return true;
}

// Roles a person acts on: each needs a name a screen reader can say.
bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    // A dialog takes the focus as it opens: its name is what a reader says first.
    case QAccessible::Dialog:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *iface)
{
    QString text = QString::number(int(iface->role()), 16);
    if (QObject *o = iface->object())
        text += u' ' + QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName();
    return text;
}

// Calls visit on every interface under root that is not hidden, with its path of names.
void walk(QAccessibleInterface *iface, const QString &path,
          const std::function<void(QAccessibleInterface *, const QString &)> &visit, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 60 || iface->state().invisible)
        return;
    const QString here = path + u" > "_s + describe(iface);
    visit(iface, here);
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), here, visit, depth + 1);
}

// The interactive elements under root without a name, by their paths.
QStringList unnamed(QWidget *root)
{
    QStringList found;
    walk(QAccessible::queryAccessibleInterface(root), QString(),
         [&](QAccessibleInterface *i, const QString &path) {
             if (interactive(i->role()) && i->text(QAccessible::Name).trimmed().isEmpty())
                 found << path;
         });
    // A box that takes a tap is interactive too, whatever Qt made of it.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || !w->testAttribute(Qt::WA_SetCursor)
            || w->cursor().shape() != Qt::PointingHandCursor)
            continue;
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QAbstractItemView *>(w->parentWidget()))
            continue; // a view or its viewport: its rows are checked above
        bool named = false;
        for (QWidget *up = w; up && up != root && !named; up = up->parentWidget()) {
            QAccessibleInterface *i = QAccessible::queryAccessibleInterface(up);
            named = i && interactive(i->role()) && !i->text(QAccessible::Name).trimmed().isEmpty();
        }
        if (!named)
            found << u"tap box "_s + QString::fromLatin1(w->metaObject()->className()) + u'#'
                    + w->objectName();
    }
    return found;
}

// How many interactive elements the walk meets under root: a walk that meets none proves nothing.
int interactiveCount(QWidget *root)
{
    int count = 0;
    walk(QAccessible::queryAccessibleInterface(root), QString(),
         [&](QAccessibleInterface *i, const QString &) { count += interactive(i->role()) ? 1 : 0; });
    return count;
}

// The first interface under root with this role and name.
QAccessibleInterface *findNamed(QWidget *root, QAccessible::Role role, const QString &name)
{
    QAccessibleInterface *found = nullptr;
    walk(QAccessible::queryAccessibleInterface(root), QString(),
         [&](QAccessibleInterface *i, const QString &) {
             if (!found && i->role() == role && i->text(QAccessible::Name) == name)
                 found = i;
         });
    return found;
}

// The names a screen reader says under root, in reading order.
QStringList spoken(QWidget *root)
{
    QStringList texts;
    walk(QAccessible::queryAccessibleInterface(root), QString(),
         [&](QAccessibleInterface *i, const QString &) {
             if (const QString name = i->text(QAccessible::Name).trimmed(); !name.isEmpty())
                 texts << name;
         });
    return texts;
}

// Figures read twice: a caption said on its own and then again with its value ("المتبقي", then
// "المتبقي: 153.00 ج.م").
QStringList readTwice(const QStringList &spoken)
{
    QStringList twice;
    for (qsizetype i = 1; i < spoken.size(); ++i)
        if (spoken.at(i).startsWith(spoken.at(i - 1) + u": "_s))
            twice << spoken.at(i - 1) + u" / "_s + spoken.at(i);
    return twice;
}

// A detail panel's figures: the total read with its caption, and no figure read twice.
void figuresReadOnce(QWidget *panel)
{
    const QStringList texts = spoken(panel);
    QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                         [](const QString &t) { return t.startsWith(u"الإجمالي: "_s); }),
             qPrintable(texts.join(u'\n')));
    const QStringList twice = readTwice(texts);
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u'\n')));
}

void press(QAccessibleInterface *iface)
{
    QVERIFY(iface && iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The widgets Tab stops at inside page, in the order Tab visits them.
QList<QWidget *> tabStops(QWidget *page)
{
    QList<QWidget *> stops;
    QWidget *start = page;
    QWidget *w = start->nextInFocusChain();
    for (int guard = 0; w != start && guard < 5000; w = w->nextInFocusChain(), ++guard)
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page->window())
            && w->isEnabled() && !w->focusProxy())
            stops << w;
    return stops;
}

QString label(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName() + u" \""_s
        + (i ? i->text(QAccessible::Name) : QString()) + u'"';
}

// Steps of the Tab order that go against reading order, right to left and top to bottom: to the
// right on the same line, or up within the same column.
QStringList readingOrderBreaks(const QList<QWidget *> &stops, QWidget *window)
{
    QStringList breaks;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const QRect a(stops[i - 1]->mapTo(window, QPoint()), stops[i - 1]->size());
        const QRect b(stops[i]->mapTo(window, QPoint()), stops[i]->size());
        const int overlapY = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top());
        const int overlapX = qMin(a.right(), b.right()) - qMax(a.left(), b.left());
        const bool sameLine = overlapY > qMin(a.height(), b.height()) / 2;
        if (sameLine && b.center().x() > a.right())
            breaks << label(stops[i - 1]) + u" -> (right) "_s + label(stops[i]);
        else if (!sameLine && b.bottom() < a.top() && overlapX > 0)
            breaks << label(stops[i - 1]) + u" -> (up) "_s + label(stops[i]);
    }
    return breaks;
}

// Interactive widgets of page that Tab never reaches.
QStringList unreachable(QWidget *page)
{
    const QList<QWidget *> stops = tabStops(page);
    QStringList missing;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page->window()) || !w->isEnabled() || stops.contains(w))
            continue;
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        if (!i || !interactive(i->role()))
            continue;
        // Qt's own helpers: a field's icon buttons, a scroll bar's arrows.
        if (qobject_cast<QLineEdit *>(w->parentWidget()))
            continue;
        missing << label(w);
    }
    return missing;
}

// What the README says the system does not do.
QString notDone()
{
    QFile readme(QStringLiteral(POS_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype at = text.indexOf(u"## What the system does not do"_s);
    return at < 0 ? QString() : text.mid(at);
}

// Views of rows in page that Tab never reaches, but for those the README names (by their accessible
// name, in double quotes) among what the system does not do.
QStringList unreachableViews(QWidget *page)
{
    const QList<QWidget *> stops = tabStops(page);
    const QString exempt = notDone();
    QStringList missing;
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(page->window()) || !view->isEnabled() || stops.contains(view))
            continue;
        // A drop-down's list is a window of its own.
        if (view->window() != page->window())
            continue;
        const QString name = view->accessibleName();
        if (name.isEmpty() || !exempt.contains(u'"' + name + u'"'))
            missing << label(view);
    }
    return missing;
}

// The views of rows among root's Tab stops that Tab or Shift+Tab does not leave, each given the
// focus on its first row and the key pressed once: a keyboard would stay in them.
QStringList viewsTabKeeps(QWidget *root)
{
    QStringList kept;
    for (QWidget *stop : tabStops(root)) {
        auto *view = qobject_cast<QAbstractItemView *>(stop);
        if (!view)
            continue;
        // A dialog of its own (the till's picker), or the window after another one closed, is made
        // active first.
        if (!view->window()->isActiveWindow()) {
            view->activateWindow();
            if (!QTest::qWaitForWindowActive(view->window()))
                kept << label(view) + u" in a window never active"_s;
        }
        for (const bool forward : {true, false}) {
            view->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([view] { return view->hasFocus(); }, 2000)) {
                kept << label(view) + u" takes no focus"_s;
                break;
            }
            if (view->model() && view->model()->rowCount() > 0)
                view->setCurrentIndex(view->model()->index(0, std::max(0, view->currentIndex().column())));
            if (forward)
                QTest::keyClick(view, Qt::Key_Tab);
            else
                QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget *now = QApplication::focusWidget();
            if (now && (now == view || view->isAncestorOf(now)))
                kept << label(view) + (forward ? u" keeps Tab"_s : u" keeps Shift+Tab"_s);
        }
    }
    return kept;
}

// Tab stops a screen reader says nothing of: no name (the element is to have one, or to be left out
// of the chain).
QStringList unnamedStops(const QList<QWidget *> &stops)
{
    QStringList missing;
    for (QWidget *w : stops) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        if (!i || i->text(QAccessible::Name).trimmed().isEmpty())
            missing << label(w) + u" role "_s + (i ? QString::number(int(i->role()), 16) : u"none"_s);
    }
    return missing;
}

} // namespace

// Every page and dialog offscreen against the demo shop, read through the accessibility tree as a
// screen reader reads it: every element a person acts on has a name, the buttons delegates paint
// can be found and pressed, Tab reaches every control in reading order, and the rest of what a
// keyboard and a screen reader need.
class AccessibilityWalkTest : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;
    PageHarness *m_harness = nullptr;
    MainDashboard *m_dashboard = nullptr;

    QWidget *page(AppScreen screen)
    {
        const QList<AppScreen> screens = AppGlobals::currentUser->allowedScreens();
        const int index = int(screens.indexOf(screen));
        if (index < 0)
            return nullptr;
        m_dashboard->changePage(index);
        PagedArea *area = m_dashboard->pagedArea();
        if (!QTest::qWaitFor([&] { return area->currentPage() == index && !area->isAnimating(); }, 10000))
            return nullptr;
        // The page's own fetch.
        QTest::qWait(500);
        return area->currentWidget();
    }

    template<class T> T *pageAs(AppScreen screen)
    {
        QWidget *p = page(screen);
        T *found = qobject_cast<T *>(p);
        return found ? found : (p ? p->findChild<T *>() : nullptr);
    }

    // The window's dialogs of their own (the till's picker), shown now.
    static QList<QWidget *> shownDialogs()
    {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QDialog"))
                found << w;
        return found;
    }

    void closeDialogs()
    {
        for (QWidget *w : shownDialogs())
            w->close();
        for (QWidget *w : m_harness->findChildren<QWidget *>())
            if (auto *d = qobject_cast<AppDialog *>(w))
                d->dismiss();
        QTest::qWait(400);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_shop.start(true));
        QVERIFY(openDemoShop(m_shop));
        m_harness = new PageHarness(QSize(1366, 768));
        m_dashboard = new MainDashboard(m_harness->host());
        m_harness->show(m_dashboard);
        QTest::qWait(600);
    }

    void cleanupTestCase()
    {
        delete m_harness;
        m_harness = nullptr;
    }

    void cleanup() { closeDialogs(); }

    // The sign-in page, before anyone is signed in.
    void signInPage()
    {
        PageHarness harness;
        QWidget *auth = createAuthPage(harness.host());
        harness.show(auth);
        QTest::qWait(300);
        const QStringList missing = unnamed(&harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        const QStringList unreached = unreachable(auth);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
    }

    void pagesNamedAndTabbedInReadingOrder_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addRow("till") << int(AppScreen::cashier);
        QTest::addRow("transactions") << int(AppScreen::transactions);
        QTest::addRow("products") << int(AppScreen::products);
        QTest::addRow("clients") << int(AppScreen::clients);
        QTest::addRow("employees") << int(AppScreen::employees);
    }
    // Each page of the dashboard with its title bar: every element named, every control reached by
    // Tab in reading order.
    void pagesNamedAndTabbedInReadingOrder()
    {
        QFETCH(int, screen);
        QWidget *p = page(AppScreen(screen));
        QVERIFY(p);
        QVERIFY(!qobject_cast<PlaceholderPage *>(p));
        QVERIFY(interactiveCount(p) >= 5);
        const QStringList missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        const QStringList unreached = unreachable(p);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
        const QStringList views = unreachableViews(p);
        QVERIFY2(views.isEmpty(), qPrintable(u"views Tab never reaches:\n"_s + views.join(u'\n')));
        const QStringList kept = viewsTabKeeps(p);
        QVERIFY2(kept.isEmpty(), qPrintable(u"views Tab does not leave:\n"_s + kept.join(u'\n')));
        // The title bar's stops too.
        const QStringList silent = unnamedStops(tabStops(m_dashboard));
        QVERIFY2(silent.isEmpty(), qPrintable(u"Tab stops without a name:\n"_s + silent.join(u'\n')));
        const QStringList breaks = readingOrderBreaks(tabStops(p), m_harness);
        QVERIFY2(breaks.isEmpty(), qPrintable(breaks.join(u'\n')));
    }

    // The till with search results, cart lines and its picker; the cart's painted buttons pressed
    // through the tree as a screen reader presses them.
    void tillAtWork()
    {
        auto *till = pageAs<CashierScreen2>(AppScreen::cashier);
        QVERIFY(till);
        const Product *stocked = nullptr;
        for (const Product &p : AppGlobals::productsModel->products.value())
            if (p.productQuota.value_or(0) > 5 && p.productName) {
                stocked = &p;
                break;
            }
        QVERIFY(stocked);
        till->searchEdit()->setText(stocked->productCode.value());
        QTest::keyClick(till->searchEdit(), Qt::Key_Return);
        QTest::qWait(100);
        till->searchEdit()->setText(stocked->productName->left(2));
        QTest::qWait(100);
        QStringList missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));

        // The first cart line: its plus button, found by name in the tree, adds one.
        auto *cart = till->findChild<CartTable *>();
        QVERIFY(cart && cart->view()->model()->rowCount() == 1);
        const auto quantity = [cart] {
            return cart->view()->model()->index(0, 2).data().toString();
        };
        QCOMPARE(quantity(), u"1"_s);
        press(findNamed(cart->view(), QAccessible::Button, u"زيادة الكمية"_s));
        QTRY_COMPARE(quantity(), u"2"_s);
        press(findNamed(cart->view(), QAccessible::Button, u"إنقاص الكمية"_s));
        QTRY_COMPARE(quantity(), u"1"_s);

        // The line's edit dialog.
        press(findNamed(cart->view(), QAccessible::Button, u"تعديل"_s));
        QTest::qWait(200);
        for (QWidget *dialog : shownDialogs()) {
            missing = unnamed(dialog);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        }
        closeDialogs();

        // The client selector is a Tab stop and Enter opens the picker there.
        QWidget *selector = till->findChild<QWidget *>(u"clientSelector"_s);
        QVERIFY(selector && tabStops(till).contains(selector));
        selector->setFocus();
        QTest::keyClick(selector, Qt::Key_Return);
        QTRY_VERIFY(till->findChild<ClientPickerDialog *>());
        auto *picker = till->findChild<ClientPickerDialog *>();
        QTRY_VERIFY(picker->isVisible());
        missing = unnamed(picker);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        const QStringList unreached = unreachable(picker);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
        const QStringList kept = viewsTabKeeps(picker);
        QVERIFY2(kept.isEmpty(), qPrintable(u"views Tab does not leave:\n"_s + kept.join(u'\n')));

        // Enter on a record chooses it; it does not press "إضافة جديد".
        QVERIFY(picker->list()->model()->rowCount() > 0);
        const QString chosen = picker->list()->model()->index(0, 0).data().toString();
        picker->list()->setFocus();
        picker->list()->setCurrentIndex(picker->list()->model()->index(0, 0));
        QTest::keyClick(picker->list(), Qt::Key_Return);
        QTRY_VERIFY(!picker->isVisible() || !till->findChild<ClientPickerDialog *>());
        QVERIFY(AppGlobals::selectedClient);
        QCOMPARE(AppGlobals::selectedClient->clientName.value_or(QString()), chosen);
        QVERIFY(!m_harness->findChild<QWidget *>(u"addEditClientDialog"_s));

        // The cart's delete button, pressed through the tree, empties it.
        press(findNamed(cart->view(), QAccessible::Button, u"حذف"_s));
        QTRY_VERIFY(cart->showsPlaceholder());
        AppGlobals::selectedClient.reset();
    }

    // A screen reader reads the window, asking again every few milliseconds for every object it
    // was told of, while pages, lists, panels and dialogs are replaced under it: every
    // interface leaves Qt's cache with its object, view, model or row, so nothing it asks for
    // reaches one that is gone (AddressSanitizer would stop the test there).
    void readWhileReplacing_data()
    {
        QTest::addColumn<int>("step");
        QTest::addRow("every page in turn") << 0;
        QTest::addRow("lists fetched again") << 1;
        QTest::addRow("searches that empty a list") << 2;
        QTest::addRow("panels shown and replaced") << 3;
        QTest::addRow("the picker searched and closed") << 4;
        QTest::addRow("the settings page from the till") << 5;
    }
    void readWhileReplacing()
    {
        QFETCH(int, step);
        ScreenReader reader;
        reader.keepReading(m_harness);
        const QList<AppScreen> screens = AppGlobals::currentUser->allowedScreens();
        switch (step) {
        case 0:
            for (const AppScreen screen : screens)
                QVERIFY(page(screen));
            QVERIFY(page(screens.first()));
            break;
        case 1:
            for (const AppScreen screen : screens) {
                QWidget *p = page(screen);
                QVERIFY(p);
                for (QPushButton *refresh : p->findChildren<QPushButton *>(u"refresh"_s)) {
                    refresh->click();
                    QTest::qWait(400);
                    // A second fetch before the first is shown.
                    refresh->click();
                    QTest::qWait(30);
                    refresh->click();
                    QTest::qWait(500);
                }
            }
            break;
        case 2: {
            const QString name = AppGlobals::productsModel->products->first().productName.value_or(QString());
            for (const AppScreen screen : screens) {
                QWidget *p = page(screen);
                QVERIFY(p);
                for (QLineEdit *search : p->findChildren<QLineEdit *>()) {
                    if (!search->objectName().endsWith(u"Search"_s) || !search->isVisible())
                        continue;
                    replaceText(search, name.left(1));
                    QTest::qWait(150);
                    replaceText(search, u"لا شيء بهذا الاسم"_s);
                    QTest::qWait(150);
                    replaceText(search, QString());
                    QTest::qWait(150);
                }
            }
            break;
        }
        case 3: {
            QWidget *transactions = page(AppScreen::transactions);
            QVERIFY(transactions);
            auto *txView = transactions->findChild<QAbstractItemView *>(u"txView"_s);
            QTRY_VERIFY(txView->model()->rowCount() > 0);
            for (int i = 0; i < 3; ++i) {
                press(QAccessible::queryAccessibleInterface(txView)->child(0));
                QTest::qWait(400);
            }
            QWidget *products = page(AppScreen::products);
            QVERIFY(products);
            auto *productsView = products->findChild<QTableView *>(u"productsView"_s);
            QTRY_VERIFY(productsView->model()->rowCount() > 2);
            for (const int row : {0, 1, 2, 2}) {
                press(QAccessible::queryAccessibleInterface(productsView)->child(row));
                QTest::qWait(400);
            }
            break;
        }
        case 4: {
            auto *till = pageAs<CashierScreen2>(AppScreen::cashier);
            QVERIFY(till);
            for (const bool suppliers : {false, true}) {
                till->showClientPicker(suppliers);
                QTRY_VERIFY(till->picker() && till->picker()->isVisible());
                replaceText(till->picker()->searchEdit(), u"لا شيء بهذا الاسم"_s);
                QTest::qWait(200);
                replaceText(till->picker()->searchEdit(), QString());
                QTest::qWait(200);
                till->picker()->close();
                QTest::qWait(300);
            }
            break;
        }
        case 5: {
            auto *till = pageAs<CashierScreen2>(AppScreen::cashier);
            QVERIFY(till);
            for (int i = 0; i < 3; ++i) {
                replaceText(
                    till->searchEdit(),
                    AppGlobals::productsModel->products->first().productName.value_or(QString()).left(1));
                QTest::qWait(200);
                press(findNamed(m_dashboard, QAccessible::Button, u"الإعدادات"_s));
                QTRY_VERIFY(m_harness->host()->top() != m_dashboard);
                QTest::qWait(600);
                press(findNamed(m_harness->host()->top(), QAccessible::Button, u"رجوع"_s));
                QTRY_VERIFY(m_harness->host()->top() == m_dashboard);
                QTest::qWait(600);
            }
            replaceText(till->searchEdit(), QString());
            break;
        }
        }
        QTest::qWait(50);
        reader.stopReading();
        reader.revisit();
        const QStringList stale = reader.stale();
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
        QVERIFY(reader.known() > 50);
    }

    // In the till's picker the record Enter would choose is the focused row, so a screen reader
    // says which one it is.
    void pickerSaysTheRecordEnterChooses()
    {
        ScreenReader reader;
        auto *till = pageAs<CashierScreen2>(AppScreen::cashier);
        QVERIFY(till);
        till->showClientPicker(false);
        QPointer<ClientPickerDialog> picker = till->picker();
        QTRY_VERIFY(picker && picker->isVisible());
        picker->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(picker));
        QListView *list = picker->list();
        QVERIFY(list->model()->rowCount() > 1);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
        for (const int current : {1, 0}) {
            list->setCurrentIndex(list->model()->index(current, 0));
            const QString record = list->model()->index(current, 0).data().toString();
            QVERIFY(rows->focusChild());
            QVERIFY2(rows->focusChild()->text(QAccessible::Name).startsWith(record),
                     qPrintable(rows->focusChild()->text(QAccessible::Name)));
            for (int r = 0; r < rows->childCount(); ++r)
                QCOMPARE(bool(rows->child(r)->state().focused), r == current);
            QVERIFY2(reader.lastFocus().startsWith(record), qPrintable(reader.lastFocus()));
        }
        // Out of the list, no row has the focus.
        picker->searchEdit()->setFocus();
        QTRY_VERIFY(!list->hasFocus());
        QVERIFY(!rows->child(0)->state().focused);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        const QString chosen = list->model()->index(0, 0).data().toString();
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!picker || !picker->isVisible());
        QVERIFY(AppGlobals::selectedClient);
        QCOMPARE(AppGlobals::selectedClient->clientName.value_or(QString()), chosen);
        AppGlobals::selectedClient.reset();
    }

    // The employees page's cards: pay and profile pressed through the tree; the dialogs read.
    void employeeCardsPressedThroughTheTree()
    {
        auto *employees = pageAs<EmployeesScreen2>(AppScreen::employees);
        QVERIFY(employees);
        QTRY_VERIFY(employees->grid()->model()->rowCount() > 1);
        press(findNamed(employees->grid(), QAccessible::Button, u"صرف مرتب"_s));
        QTest::qWait(300);
        QStringList missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        QVERIFY(m_harness->findChild<PayDialog *>());
        closeDialogs();

        QTest::mouseClick(employees->addButton(), Qt::LeftButton);
        QTest::qWait(300);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        closeDialogs();

        QTest::mouseClick(employees->attendanceButton(), Qt::LeftButton);
        QTest::qWait(300);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        closeDialogs();

        // The owner's card offers edit to the owner.
        press(findNamed(employees->grid(), QAccessible::Button, u"تعديل"_s));
        QTest::qWait(300);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        closeDialogs();

        press(findNamed(employees->grid(), QAccessible::Button, u"البروفايل"_s));
        QTest::qWait(800);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        QWidget *profile = m_harness->host()->top();
        QVERIFY(profile && profile != m_dashboard);
        const QStringList unreached = unreachable(profile);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
        const QStringList kept = viewsTabKeeps(profile);
        QVERIFY2(kept.isEmpty(), qPrintable(u"views Tab does not leave:\n"_s + kept.join(u'\n')));
        m_harness->host()->pop();
        QTest::qWait(600);
    }

    // The products page's rows: edit pressed through the tree opens the product dialog.
    void productRowEditPressedThroughTheTree()
    {
        auto *products = pageAs<ProductsScreen2>(AppScreen::products);
        QVERIFY(products);
        auto *view = products->findChild<QTableView *>(u"productsView"_s);
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowCount() > 0);
        QAccessibleInterface *check = findNamed(view, QAccessible::CheckBox, u"تحديد"_s);
        QVERIFY(check && !check->state().checked);
        check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(findNamed(view, QAccessible::CheckBox, u"تحديد"_s)->state().checked);
        press(findNamed(view, QAccessible::Button, u"تعديل"_s));
        QTest::qWait(300);
        QStringList missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        closeDialogs();

        // Deleting asks first; the question is read too.
        press(findNamed(view, QAccessible::Button, u"حذف"_s));
        QTest::qWait(300);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        closeDialogs();

        QTest::mouseClick(products->addButton(), Qt::LeftButton);
        QTest::qWait(300);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // The clients page's rows: the profile pressed through the tree; the transactions page's rows
    // open their detail panel.
    void clientAndTransactionRows()
    {
        QWidget *clients = page(AppScreen::clients);
        QVERIFY(clients);
        auto *table = clients->findChild<QAbstractItemView *>(u"clientsTable"_s);
        QVERIFY(table);
        QTRY_VERIFY(table->model()->rowCount() > 0);
        press(findNamed(table, QAccessible::Button, u"تعديل"_s));
        QTest::qWait(300);
        QStringList missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        closeDialogs();
        press(findNamed(table, QAccessible::Button, u"عرض البروفايل"_s));
        QTest::qWait(800);
        QWidget *profile = m_harness->host()->top();
        QVERIFY(profile && profile != m_dashboard);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        m_harness->host()->pop();
        QTest::qWait(600);

        QWidget *transactions = page(AppScreen::transactions);
        QVERIFY(transactions);
        auto *view = transactions->findChild<QAbstractItemView *>(u"txView"_s);
        QVERIFY(view);
        // Today's sale to a client is in the range the page opens on.
        QTRY_VERIFY(view->model()->rowCount() > 0);
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(view);
        QVERIFY(rows && rows->childCount() == view->model()->rowCount());
        press(rows->child(0));
        auto *card = transactions->findChild<QWidget *>(u"txClientCard"_s);
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        QTest::qWait(500);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        QWidget *slot = transactions->findChild<QWidget *>(u"txPanelSlot"_s);
        QVERIFY(slot);
        const QStringList unreached = unreachable(slot);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
        figuresReadOnce(slot);

        // The client card opens the client's profile, pressed through the tree.
        press(findNamed(slot, QAccessible::Button, card->accessibleName()));
        QTest::qWait(800);
        QWidget *clientProfile = m_harness->host()->top();
        QVERIFY(clientProfile && clientProfile != m_dashboard);
        missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));

        // The sale's row in the client's own list opens its panel, whose figures are read once too.
        auto *clientRows = clientProfile->findChild<QAbstractItemView *>(u"txList"_s);
        QVERIFY(clientRows);
        QTRY_VERIFY(clientRows->model()->rowCount() > 0);
        const QStringList kept = viewsTabKeeps(clientProfile);
        QVERIFY2(kept.isEmpty(), qPrintable(u"views Tab does not leave:\n"_s + kept.join(u'\n')));
        press(QAccessible::queryAccessibleInterface(clientRows)->child(0));
        QWidget *clientPanel = clientProfile->findChild<QWidget *>(u"clientTxPanel"_s);
        QVERIFY(clientPanel);
        QTRY_VERIFY(clientPanel->isVisible() && clientPanel->width() > 0);
        QTest::qWait(400);
        figuresReadOnce(clientPanel);
        m_harness->host()->pop();
        QTest::qWait(600);
    }

    // The settings page, opened from the title bar.
    void settingsPageNamedAndTabbedInReadingOrder()
    {
        auto *gear = m_dashboard->findChild<QPushButton *>(u"settingsButton"_s);
        QVERIFY(gear);
        gear->click();
        QTRY_VERIFY(m_harness->host()->top() != m_dashboard);
        QTest::qWait(600);
        QWidget *settings = m_harness->host()->top();
        const QStringList missing = unnamed(m_harness);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        const QStringList unreached = unreachable(settings);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u'\n')));
        const QStringList breaks = readingOrderBreaks(tabStops(settings), m_harness);
        QVERIFY2(breaks.isEmpty(), qPrintable(breaks.join(u'\n')));
        m_harness->host()->pop();
        QTest::qWait(600);
    }

    // The theme switch says whether the dark theme is on.
    void themeSwitchIsChecked()
    {
        auto *theme = m_dashboard->findChild<ThemeSwitch *>(u"themeSwitch"_s);
        QVERIFY(theme);
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(theme);
        QVERIFY(i->state().checkable);
        const bool dark = i->state().checked;
        QTest::mouseClick(theme, Qt::LeftButton);
        QTRY_COMPARE(bool(i->state().checked), !dark);
        QTest::mouseClick(theme, Qt::LeftButton);
        QTRY_COMPARE(bool(i->state().checked), dark);
    }

    // A message bar is a notification, named by its message.
    void messageBarsAreNotices()
    {
        MessageBar bar(m_harness, {});
        bar.showMessage(u"تم الحفظ"_s, true);
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(&bar);
        QCOMPARE(i->role(), QAccessible::Notification);
        QCOMPARE(i->text(QAccessible::Name), u"تم الحفظ"_s);
    }
};

QTEST_MAIN(AccessibilityWalkTest)
#include "accessibility_walk_test.moc"
