#include "blocs/cashier_bloc/cashier_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "blocs/state_holder.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/search_box.h"
#include "components/index/update_dialogs.h"
#include "components/pdf_layout/pdf_document.h"
#include "components/pdf_layout/salary_layout.h"
#include "components/pdf_layout/transaction_small_layout.h"
#include "components/product_screen/add_edit_dialog.h"
#include "components/product_screen/excel_sheet.h"
#include "models/app_clock.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_picker.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/clients/client_profile.h"
#include "screens/clients/client_transactions.h"
#include "screens/clients/clients.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_profile.h"
#include "screens/employees/employees.h"
#include "screens/index/main_dashboard.h"
#include "screens/index/page_factory.h"
#include "screens/products/products.h"
#include "screens/products/products_table.h"
#include "screens/settings/settings.h"
#include "screens/transactions/date_range_dialog.h"
#include "screens/transactions/transaction_detail_panel.h"
#include "screens/transactions/transactions.h"
#include "screens/transactions/transactions_table.h"
#include "services/apis/request_frame.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "src/app_shared.h"
#include "tests/support/fake_backend.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "view/auth/splash_screen.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The day every picture shows as today: the fixed records lie around it.
const QDateTime galleryNow(QDate(2025, 6, 15), QTime(11, 30));

QByteArray shopFile(const QString &name)
{
    QFile file(QStringLiteral(POS_GALLERY_SHOP) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The replies of the fixed shop, by the endpoint's script; everything else is a plain success.
ScriptedReply shopReply(const RecordedRequest &request, bool dropSession)
{
    if (dropSession && request.path.endsWith(u"token_checker.php"_s))
        return ScriptedReply::drop();
    static const QList<std::pair<QString, QString>> files {
        {u"token_checker.php"_s, u"session.json"_s},
        {u"show_products.php"_s, u"products.json"_s},
        {u"show_clients.php"_s, u"clients.json"_s},
        {u"show_employees.php"_s, u"employees.json"_s},
        {u"show_transactions.php"_s, u"transactions.json"_s}};
    for (const auto &[script, file] : files)
        if (request.path.endsWith(script))
            return ScriptedReply::json(shopFile(file));
    if (request.path.endsWith(u"configs.php"_s))
        return ScriptedReply::json(
            R"({"success":true,"message":"ok","update_needed":false,"is_forced":false,)"
            R"("is_dismissable":true,"is_maintenance":false,"latest_version":"1.0.0",)"
            R"("link":"","new_features":[]})");
    return ScriptedReply::json(R"({"success":true,"message":"ok"})");
}

// Every finite animation under root has ended; endless ones (the splash screen's glow) stand at
// their start. False when one keeps running.
bool settleAnimations(QWidget *root)
{
    for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
        if (a->loopCount() < 0 && a->state() == QAbstractAnimation::Running) {
            a->pause();
            a->setCurrentTime(0);
        }
    return QTest::qWaitFor(
        [root] {
            for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
                if (a->state() == QAbstractAnimation::Running)
                    return false;
            return true;
        },
        10000);
}

// Pictures nothing changes any more: the fades a delegate paints by the clock (rows, chips) have
// run out, and two grabs apart are the same. A null image when it never settles.
QImage steadyPicture(QWidget *window, const std::function<QImage()> &grab)
{
    if (!settleAnimations(window))
        return {};
    QTest::qWait(100);
    QImage last = grab();
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(80);
        const QImage now = grab();
        if (now == last)
            return now;
        last = now;
    }
    return {};
}

// A picture with more than a handful of colours: something was drawn.
bool drawn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() >= 8;
}

// Which list a shared record holds: a fetch puts a new one in its place.
template<class T> const void *listOf(const std::optional<QList<T>> &list)
{
    return list ? static_cast<const void *>(list->constData()) : nullptr;
}

// A row's own tap, as a screen reader presses it: no pointer is left over the view.
void pressRow(QAbstractItemView *view, int row)
{
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *item = rows ? rows->child(row) : nullptr;
    if (item && item->actionInterface())
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

const Client &partyNamed(const QString &name)
{
    for (const Client &c : *AppGlobals::clientsModel->clients)
        if (c.clientName == name)
            return c;
    qFatal("no client %s", qPrintable(name));
}

const Users &employeeNamed(const QString &name)
{
    for (const Users &u : *AppGlobals::usersModel->employees)
        if (u.userName == name)
            return u;
    qFatal("no employee %s", qPrintable(name));
}

const Transactions &transactionSeq(qint64 seq)
{
    for (const Transactions &t : *AppGlobals::transactionsModel->transactions)
        if (t.transactionSeq == seq)
            return t;
    qFatal("no transaction %lld", seq);
}

const Product *productCoded(const ProductsScreen2 *page, const QString &code)
{
    for (const Product *p : page->visible())
        if (p->productCode == code)
            return p;
    return nullptr;
}

int rowOfSeq(const TransactionsScreen2 *page, qint64 seq)
{
    const TransactionsTableModel *model = page->table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->at(row) && model->at(row)->transactionSeq == seq)
            return row;
    return -1;
}

// The keyboard in a table of records: the focus on it, its current row at row, the pointer's on
// hovered.
void focusRow(QTableView *view, PaintedRowDelegate *delegate, int row, int hovered)
{
    view->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
    view->setCurrentIndex(view->model()->index(row, 0));
    delegate->setHoveredRow(hovered);
}

// Closes the window's in-window dialogs; dismissible or not.
void dismissDialogs(QWidget *window)
{
    for (AppDialog *d : window->findChildren<AppDialog *>())
        d->dismiss();
    QTest::qWait(50);
}

// The salary dialog filled in: cash and bank, a bonus, a deduction and a note.
void fillPayDialog(QWidget *window)
{
    PayDialog *dialog = window->findChild<PayDialog *>();
    QVERIFY(dialog);
    dialog->cashEdit()->setText(u"4700"_s);
    dialog->bankEdit()->setText(u"500"_s);
    dialog->bonusEdit()->setText(u"200"_s);
    dialog->deductionEdit()->setText(u"200"_s);
    dialog->noteEdit()->setText(u"مرتب شهر يونيو"_s);
}

} // namespace

// Every page, panel and dialog a refactor of the page kit can touch, in both themes at 1280 x 760,
// from fixed records and a fake backend that answers fixed replies, offscreen: one PNG per state
// under POS_GALLERY_DIR (a temporary folder without it), named <page>_<state>_<theme>.png.
class PageGallery : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    QTemporaryDir m_scratch;
    QString m_dir;
    QStringList m_written;
    bool m_dropSession = false;

    // Writes the picture of the window (and of a window of its own laid over its middle).
    void shoot(PageHarness &harness, const QString &page, const QString &state, QWidget *overlay = nullptr)
    {
        const bool dark = qstrcmp(QTest::currentDataTag(), "dark") == 0;
        const QString name = page + u'_' + state + u'_' + (dark ? u"dark"_s : u"light"_s);
        const QImage image = steadyPicture(&harness, [&] {
            QImage shot = harness.grab().toImage();
            if (overlay) {
                QPainter painter(&shot);
                const QImage top = overlay->grab().toImage();
                painter.drawImage((shot.width() - top.width()) / 2, (shot.height() - top.height()) / 2, top);
            }
            return shot;
        });
        QVERIFY2(!image.isNull(), qPrintable(name + u" keeps changing"_s));
        QCOMPARE(image.size(), QSize(1280, 760));
        QVERIFY2(drawn(image), qPrintable(name + u" is blank"_s));
        QVERIFY2(!m_written.contains(name), qPrintable(name + u" twice"_s));
        QVERIFY(image.save(QDir(m_dir).filePath(name + u".png"_s)));
        m_written << name;
    }

    // A PDF's first page as poppler draws it at the resolution given.
    void paperPicture(const QByteArray &pdf, const QString &name, int dpi)
    {
        const QString source = m_scratch.filePath(name + u".pdf"_s);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        const QString target = QDir(m_dir).filePath(name);
        QProcess pdftoppm;
        pdftoppm.start(u"pdftoppm"_s,
                       {u"-r"_s, QString::number(dpi), u"-png"_s, u"-singlefile"_s, source, target});
        QVERIFY2(pdftoppm.waitForFinished(60000) && pdftoppm.exitCode() == 0,
                 pdftoppm.readAllStandardError().constData());
        const QImage image(target + u".png"_s);
        QVERIFY2(drawn(image), qPrintable(name + u" is blank"_s));
        QVERIFY2(!m_written.contains(name), qPrintable(name + u" twice"_s));
        m_written << name;
    }

    static void themes()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    // Builds a page that fetches its list when made and waits for that fetch: the shared list
    // replaced by the one it read, and the page's holder quiet since. Null when it never came.
    template<class Page>
    Page *openFetching(PageHarness &harness, const std::function<const void *()> &sharedList)
    {
        const void *before = sharedList();
        auto *page = new Page(harness.host());
        harness.show(page);
        if (!QTest::qWaitFor([&] { return sharedList() != before; }, 10000))
            return nullptr;
        QSignalSpy changes(page->cubit(), &StateHolder::changed);
        qsizetype seen = -1;
        while (seen != changes.count()) {
            seen = changes.count();
            QTest::qWait(300);
        }
        return page;
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("POS_GALLERY_DIR");
        if (m_dir.isEmpty())
            m_dir = m_scratch.path();
        QVERIFY(QDir().mkpath(m_dir));
        // The preferences in a file of the run's own; a steady caret.
        AppShared::useSettingsFile(m_scratch.filePath(u"settings.ini"_s));
        QApplication::setCursorFlashTime(0);
        AppClock::setNowForTesting(galleryNow);
        // The installed version the splash screen reads: the about section shows it, the
        // dashboard's configuration request carries it.
        AppPresets::appVersion = u"1.0.0"_s;
        m_backend = std::make_unique<FakeBackend>();
        m_backend->setHandler([this](const RecordedRequest &r) { return shopReply(r, m_dropSession); });
        RequestFrame::setBaseUrlForTesting(m_backend->url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"gallery"_s; });
    }

    void init()
    {
        QVERIFY(loadShop({.catalogue = true, .clients = true, .employees = true, .transactions = true}));
        AppGlobals::selectedClient.reset();
        AppGlobals::selectedCategory.clear();
        AppGlobals::selectedPermissions.clear();
    }

    void cleanupTestCase()
    {
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
        AppClock::setNowForTesting({});
        AppPresets::appVersion.reset();
        qInfo("%d pictures in %s", int(m_written.size()), qPrintable(m_dir));
    }

    void till_data() { themes(); }
    // The till empty; with cart lines, a chosen client and the search's results open; the picker.
    void till()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = new CashierScreen2(harness.host());
        harness.show(page);
        shoot(harness, u"till"_s, u"empty"_s);

        for (const QString &code : {u"TEA-250"_s, u"MLK-1"_s, u"RICE-1"_s, u"OIL-08"_s, u"NB-100"_s}) {
            page->searchEdit()->setText(code);
            QTest::keyClick(page->searchEdit(), Qt::Key_Return);
        }
        QCOMPARE(page->cubit()->cart().size(), 5);
        page->cubit()->incrementCartProduct(0);
        page->cubit()->incrementCartProduct(2);
        page->cubit()->incrementCartProduct(2);
        page->showClientPicker(false);
        QVERIFY(page->picker());
        page->picker()->searchEdit()->setText(u"منى"_s);
        page->picker()->choose(0);
        QCOMPARE(AppGlobals::selectedClient->clientName, u"منى إبراهيم"_s);
        page->summary()->cashEdit()->setText(u"300"_s);
        page->cubit()->commentController.setText(u"يسلم مع الطلب القادم"_s);
        page->searchEdit()->setFocus();
        page->searchEdit()->setText(u"شا"_s);
        QVERIFY(page->resultsView()->isVisible());
        shoot(harness, u"till"_s, u"cart"_s);

        page->searchEdit()->clear();
        page->showClientPicker(false);
        QVERIFY(QTest::qWaitFor([&] { return page->picker() && page->picker()->isVisible(); }));
        shoot(harness, u"till"_s, u"picker"_s, page->picker());
        page->picker()->close();
    }

    void products_data() { themes(); }
    // Rows, a category chip, checked rows, the detail panel, the keyboard in the table, the product
    // dialog, both deletions and the import's three steps.
    void products()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = openFetching<ProductsScreen2>(
            harness, [] { return listOf(AppGlobals::productsModel->products); });
        QVERIFY(page);
        QCOMPARE(page->visible().size(), 14);
        shoot(harness, u"products"_s, u"rows"_s);

        page->setCategory(u"بقالة"_s);
        QCOMPARE(page->visible().size(), 3);
        shoot(harness, u"products"_s, u"category"_s);
        page->setCategory(u"الكل"_s);

        const QList<const Product *> checked {page->visible().at(0), page->visible().at(2),
                                              page->visible().at(3)};
        for (const Product *p : checked)
            page->cubit()->onCheck(*p);
        shoot(harness, u"products"_s, u"checked"_s);
        confirmBulkDelete(page, page->cubit(), [] {});
        shoot(harness, u"products"_s, u"delete_checked"_s);
        dismissDialogs(&harness);
        for (const Product *p : checked)
            page->cubit()->onCheck(*p);

        const Product *tea = productCoded(page, u"TEA-250"_s);
        QVERIFY(tea);
        page->toggleShown(*tea);
        QVERIFY(QTest::qWaitFor([&] { return page->panelRegion()->width() == 370; }));
        shoot(harness, u"products"_s, u"panel"_s);
        // The keyboard two rows under the one the panel shows, the pointer on the next.
        const int teaRow = int(page->visible().rowOf(tea)), rows = int(page->visible().size());
        focusRow(page->table()->view(), page->table()->delegate(), (teaRow + 2) % rows, (teaRow + 3) % rows);
        shoot(harness, u"products"_s, u"focused"_s);
        page->table()->delegate()->setHoveredRow(-1);
        page->table()->view()->clearFocus();
        page->toggleShown(*tea);
        QVERIFY(QTest::qWaitFor([&] { return page->panelRegion()->width() == 0; }));

        showAddEditDialog(page, page->cubit(), false);
        shoot(harness, u"products"_s, u"add"_s);
        dismissDialogs(&harness);
        showAddEditDialog(page, page->cubit(), true, *tea);
        shoot(harness, u"products"_s, u"edit"_s);
        dismissDialogs(&harness);
        const Product *water = productCoded(page, u"WAT-15"_s);
        QVERIFY(water);
        confirmDelete(page, page->cubit(), *water, [] {});
        shoot(harness, u"products"_s, u"delete_one"_s);
        dismissDialogs(&harness);

        auto *import = new BulkImportDialog(page, page->cubit());
        import->open();
        shoot(harness, u"import"_s, u"pick"_s);
        QSignalSpy read(import, &BulkImportDialog::fileRead);
        BulkImportDialog::setNextFileName(QStringLiteral(POS_IMPORT_WORKBOOK));
        import->pickFile();
        // A quick read may have ended within the call.
        QVERIFY(QTest::qWaitFor([&] { return !read.isEmpty(); }, 10000));
        QCOMPARE(import->step(), BulkImportDialog::Step::map);
        shoot(harness, u"import"_s, u"map"_s);
        import->parseProducts();
        QCOMPARE(import->step(), BulkImportDialog::Step::preview);
        shoot(harness, u"import"_s, u"review"_s);
        dismissDialogs(&harness);
    }

    void clients_data() { themes(); }
    // Both tabs, a checked row, the empty panel of a search that finds nothing.
    void clients()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page
            = openFetching<ClientsScreen2>(harness, [] { return listOf(AppGlobals::clientsModel->clients); });
        QVERIFY(page);
        QCOMPARE(page->tableModel()->rowCount(), 5);
        shoot(harness, u"clients"_s, u"clients"_s);

        page->cubit()->onCheck(page->tableModel()->at(1));
        shoot(harness, u"clients"_s, u"checked"_s);
        page->cubit()->onCheck(page->tableModel()->at(1));

        page->showSuppliers(true);
        QCOMPARE(page->tableModel()->rowCount(), 3);
        shoot(harness, u"clients"_s, u"suppliers"_s);

        page->searchBox()->edit()->setText(u"لا أحد"_s);
        QCOMPARE(page->frameStack()->currentIndex(), 1);
        shoot(harness, u"clients"_s, u"empty"_s);
    }

    void clientProfile_data() { themes(); }
    // A client's profile, then one of its transactions picked with its panel.
    void clientProfile()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = new ClientProfileScreen(harness.host(), partyNamed(u"منى إبراهيم"_s));
        harness.show(page);
        QCOMPARE(page->transactionsModel()->rowCount(), 2);
        shoot(harness, u"client_profile"_s, u"list"_s);
        page->pickRow(0);
        QVERIFY(
            QTest::qWaitFor([&] { return page->panelSlot()->width() == ClientProfileScreen::panelWidth; }));
        shoot(harness, u"client_profile"_s, u"panel"_s);
    }

    void employees_data() { themes(); }
    // The cards, one hovered, and the salary dialog.
    void employees()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = openFetching<EmployeesScreen2>(harness,
                                                    [] { return listOf(AppGlobals::usersModel->employees); });
        QVERIFY(page);
        QCOMPARE(page->gridModel()->rowCount(), 5);
        shoot(harness, u"employees"_s, u"cards"_s);
        page->cardDelegate()->setHoveredRow(1);
        shoot(harness, u"employees"_s, u"hovered"_s);
        page->cardDelegate()->setHoveredRow(-1);

        showPayDialog(page, page->cubit(), employeeNamed(u"سلمى فؤاد"_s), PayDialogOpener::employeesPage);
        fillPayDialog(&harness);
        shoot(harness, u"employees"_s, u"salary"_s);
        dismissDialogs(&harness);
    }

    void employeeProfile_data() { themes(); }
    // Each tab of an employee's profile, a transaction's panel, and the salary dialog opened there.
    void employeeProfile()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *cubit = lookup<EmployeesCubit>(&harness);
        auto *page = new EmployeeProfilePage(harness.host(), employeeNamed(u"سلمى فؤاد"_s), cubit);
        harness.show(page);
        const QStringList tabs {u"transactions"_s, u"permissions"_s, u"attendance"_s};
        for (int tab = 0; tab < tabs.size(); ++tab) {
            page->tabBar()->setCurrentIndex(tab);
            shoot(harness, u"employee_profile"_s, tabs[tab]);
        }
        page->tabBar()->setCurrentIndex(0);
        page->pickTransaction(0);
        QVERIFY(
            QTest::qWaitFor([&] { return page->panelSlot()->width() == EmployeeProfilePage::panelWidth; }));
        shoot(harness, u"employee_profile"_s, u"panel"_s);
        showPayDialog(page, cubit, page->employee(), PayDialogOpener::profile);
        fillPayDialog(&harness);
        shoot(harness, u"employee_profile"_s, u"salary"_s);
        dismissDialogs(&harness);
    }

    void transactions_data() { themes(); }
    // Today's rows of every kind, each type tab, a search, the panel of a paid and of an unpaid
    // sale, the keyboard in the table, and the date-range dialog on the last seven days.
    void transactions()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = openFetching<TransactionsScreen2>(
            harness, [] { return listOf(AppGlobals::transactionsModel->transactions); });
        QVERIFY(page);
        QCOMPARE(page->table()->model()->rowCount(), 10);
        shoot(harness, u"transactions"_s, u"tab_all"_s);

        const QStringList tabs {u"all"_s,      u"sales"_s,    u"purchases"_s, u"returns"_s,
                                u"expenses"_s, u"deposits"_s, u"cashouts"_s};
        QCOMPARE(page->tabs().size(), tabs.size());
        for (int tab = 1; tab < tabs.size(); ++tab) {
            page->tabs().at(tab)->click();
            shoot(harness, u"transactions"_s, u"tab_"_s + tabs[tab]);
        }
        page->tabs().at(0)->click();

        page->searchField()->setText(u"سامح"_s);
        QCOMPARE(page->table()->model()->rowCount(), 2);
        shoot(harness, u"transactions"_s, u"search"_s);
        page->searchField()->clear();

        for (const auto &[seq, state] : {std::pair {101, u"paid"_s}, std::pair {102, u"unpaid"_s}}) {
            const int row = rowOfSeq(page, seq);
            QVERIFY(row >= 0);
            pressRow(page->table()->view(), row);
            QVERIFY(
                QTest::qWaitFor([&] { return page->selected() && page->selected()->transactionSeq == seq; }));
            shoot(harness, u"transactions"_s, u"panel_"_s + state);
        }
        // The keyboard two rows under the one the panel shows, the pointer on the next.
        const int shown = rowOfSeq(page, 102), rows = page->table()->model()->rowCount();
        focusRow(page->table()->view(), page->table()->delegate(), (shown + 2) % rows, (shown + 3) % rows);
        shoot(harness, u"transactions"_s, u"focused"_s);
        page->table()->delegate()->setHoveredRow(-1);
        page->table()->view()->clearFocus();

        page->panel()->closeButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !page->selected(); }));
        DateRangeDialog *dates = openDateRangeDialog(page, page->cubit());
        dates->selectPreset(u"Last 7 Days"_s);
        shoot(harness, u"transactions"_s, u"dates"_s);
        dismissDialogs(&harness);
    }

    void settings_data() { themes(); }
    // The four sections and the sign-out dialog.
    void settings()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = new SettingsScreen2(harness.host());
        harness.show(page);
        const QStringList sections {u"account"_s, u"shop"_s, u"about"_s, u"support"_s};
        QCOMPARE(SettingsScreen2::sections().size(), sections.size());
        for (int i = 0; i < sections.size(); ++i) {
            page->selectSection(i);
            shoot(harness, u"settings"_s, sections[i]);
        }
        page->showLogoutDialog();
        shoot(harness, u"settings"_s, u"sign_out"_s);
        dismissDialogs(&harness);
    }

    void shell_data() { themes(); }
    // The splash screen's error card, the sign-in page's three forms, the maintenance and update
    // dialogs over the dashboard.
    void shell()
    {
        QFETCH(bool, dark);
        {
            m_dropSession = true;
            PageHarness harness;
            harness.setDark(dark);
            auto *splash = new SplashScreen(harness.host());
            harness.show(splash);
            QVERIFY(QTest::qWaitFor([&] { return splash->errorMessage().has_value(); }, 15000));
            shoot(harness, u"splash"_s, u"error"_s);
            m_dropSession = false;
        }
        {
            const std::optional<Users> user = std::exchange(AppGlobals::currentUser, std::nullopt);
            PageHarness harness;
            harness.setDark(dark);
            QWidget *auth = createAuthPage(harness.host());
            harness.show(auth);
            shoot(harness, u"sign_in"_s, u"sign_in"_s);
            for (const auto &[link, state] :
                 {std::pair {u"toSignUp"_s, u"sign_up"_s}, std::pair {u"toSignIn"_s, QString()},
                  std::pair {u"forgotLink"_s, u"reset"_s}}) {
                auto *button = auth->findChild<QAbstractButton *>(link);
                QVERIFY(button);
                button->click();
                if (!state.isEmpty())
                    shoot(harness, u"sign_in"_s, state);
            }
            AppGlobals::currentUser = user;
        }
        {
            PageHarness harness;
            harness.setDark(dark);
            // The dashboard's own check of the configuration, answered with nothing to tell.
            AppGlobals::configs.reset();
            auto *dashboard = new MainDashboard(harness.host());
            harness.show(dashboard);
            QVERIFY(QTest::qWaitFor([&] { return AppGlobals::configs.has_value(); }, 10000));
            ConfigsModel notice;
            notice.isMaintenance = true;
            notice.maintenanceMessage = u"نقوم بتحديث الخوادم، نعود خلال ساعة."_s;
            AppGlobals::configs = notice;
            showMaintenanceDialog(harness.host());
            shoot(harness, u"dialog"_s, u"maintenance"_s);
            dismissDialogs(&harness);
            ConfigsModel offer;
            offer.updateNeeded = true;
            offer.isForced = false;
            offer.latestVersion = u"1.2.0"_s;
            offer.link = u"https://downloads.example/sorvanta_setup.exe"_s;
            offer.newFeatures = QStringList {u"طباعة أسرع للفواتير"_s, u"تقارير المبيعات الشهرية"_s};
            showUpdateDialog(harness.host(), offer);
            shoot(harness, u"dialog"_s, u"update"_s);
            dismissDialogs(&harness);
            AppGlobals::configs.reset();
        }
    }

    // The receipt of an unpaid sale to a client and a payslip, as the print service writes them,
    // turned into pictures by poppler (paper has no theme).
    void printouts()
    {
        const Transactions sale = transactionSeq(102);
        pdf::Document receipt;
        addThermalReceiptPage(receipt, PrintService::typeface(), sale, 173, applicationLogo());
        paperPicture(receipt.toPdf(), u"receipt_sale_paper"_s, 150);
        pdf::Document payslip;
        addSalaryPage(payslip, PrintService::typeface(), employeeNamed(u"سلمى فؤاد"_s), 200, 0, 200, 5200,
                      QImage());
        paperPicture(payslip.toPdf(), u"payslip_salary_paper"_s, 100);
    }
};

QTEST_MAIN(PageGallery)
#include "page_gallery_test.moc"
