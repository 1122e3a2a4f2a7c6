/*
 * Runs the clients page, its dialogs and the profile it opens through real clicks and key presses
 * against a backend process shared by the class. A case builds the page in a PageHarness, waits
 * for the page's own fetch, acts on its controls, then checks what the widgets show and, where
 * data changes, asks the API again for what was stored. The last case starts at the till and
 * follows a sale into the shared lists and on to the profile. Replies and animations arrive
 * through the event loop, so results are polled with the QTRY macros. Before a case init() points
 * requests at the shop and opens it; the empty-panel case swaps in a scripted backend, which
 * cleanup() undoes.
 */
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "components/general/chip_row.h"
#include "components/general/list_states.h"
#include "components/general/message_bar.h"
#include "components/general/search_box.h"
#include "components/general/summary_card.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/clients/add_edit_client_dialog.h"
#include "screens/clients/client_profile.h"
#include "screens/clients/client_transactions.h"
#include "screens/clients/clients.h"
#include "screens/transactions/transactions.h"
#include "services/apis/clients_api.h"
#include "services/apis/request_frame.h"
#include "services/apis/transaction_api.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drops the invisible isolates U+2066 and U+2069 around numbers, which would break exact
// comparisons with the expected texts.
QString bare(QString text)
{
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

// Looks for a visible dialog, because a closed one can remain a child of the window for a while. A
// null result therefore means that none is open, which the save tests poll for.
AddEditClientDialog *openDialog(QWidget *window)
{
    for (AddEditClientDialog *d : window->findChildren<AddEditClientDialog *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// Matches by object name as well as visibility, so other dialogs are skipped, and the second
// confirmation of a test is not confused with the first, already closed one.
AppDialog *confirmation(QWidget *window)
{
    for (AppDialog *d : window->findChildren<AppDialog *>(u"confirmDelete"_s))
        if (d->isVisible())
            return d;
    return nullptr;
}

// Gives the first row with that name, or -1. A row number holds only until the table is filtered
// or reloaded, so the tests look it up again right before they use it.
int rowOf(ClientsScreen2 *page, const QString &name)
{
    const auto &records = page->tableModel()->records();
    for (int i = 0; i < records.size(); ++i)
        if (records.at(i)->clientName == name)
            return i;
    return -1;
}

// Scrolling comes first: the rectangle of a row outside the visible part lies outside the
// viewport, and a click at its centre would miss the row.
QRect rowRect(ClientsScreen2 *page, int row)
{
    page->table()->scrollTo(page->tableModel()->index(row));
    return page->table()->visualRect(page->tableModel()->index(row));
}

// Asks the backend afresh instead of reading the page or the globals, so it shows what was really
// saved. An empty result covers both a failed request and an unknown name.
std::optional<Client> stored(const QString &name)
{
    const ServiceResult reply = waitTask(ClientsApi().fetchClients());
    if (!reply.hasValue())
        return std::nullopt;
    for (const Client &c : ClientsModel::fromJson(reply.json()).clients.value_or(QList<Client>()))
        if (c.clientName == name)
            return c;
    return std::nullopt;
}

// The ids of the stored transactions of one client, and of those a list holds.
QList<qint64> idsOf(const QList<Transactions> &list, const QString &clientId)
{
    QList<qint64> ids;
    for (const Transactions &t : list)
        if (t.transactionClientId == clientId)
            ids.append(t.transactionId.value_or(-1));
    // Sorted, so that two lists with the same transactions compare equal whatever order the
    // backend and the shared list keep them in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<qint64> storedIds(const QString &clientId)
{
    const ServiceResult reply = waitTask(TransactionsApi().fetchTransactions());
    return idsOf(TransactionsModel::fromJson(reply.json()).transactions.value_or(QList<Transactions>()),
                 clientId);
}

// The model and the list inside it are both optional; with either unset the answer is an empty
// list, so a polling check can go on waiting.
QList<qint64> sharedIds(const QString &clientId)
{
    if (!AppGlobals::transactionsModel || !AppGlobals::transactionsModel->transactions)
        return {};
    return idsOf(*AppGlobals::transactionsModel->transactions, clientId);
}

// The navigator's transitions under way.
QList<QVariantAnimation *> transitions(NavigatorHost *host)
{
    // Searching direct children keeps out animations that belong to widgets deeper in the pages,
    // such as those of the tab pills. Finished ones are dropped by their state.
    QList<QVariantAnimation *> out;
    for (QVariantAnimation *a : host->findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly))
        if (a->state() == QAbstractAnimation::Running)
            out.append(a);
    return out;
}

// An empty panel's icon stands on a circle tinted with the primary colour: inside the circle, above
// the icon, the picture leans to the primary's blue; at the square's corner, outside it, it does not.
void checkBadge(PageHarness &harness, QLabel *icon)
{
    // A failed check in here leaves this helper but not the test that called it, so callers have
    // to look at currentTestFailed() afterwards.
    QVERIFY(icon && icon->isVisible());
    // The screenshot covers the harness, so the icon's corner is mapped into harness coordinates
    // before any pixel is read.
    const QRect r(icon->mapTo(&harness, QPoint(0, 0)), icon->size());
    // The sample points rely on a square of at least 80. At 80 the circle's radius is 40: a point
    // 3 in from both sides is about 52 from the centre and so outside, while one 5 below the
    // middle of the top edge is about 35 away and inside.
    QVERIFY2(r.width() >= 80 && r.width() == r.height(),
             qPrintable(u"%1 x %2"_s.arg(r.width()).arg(r.height())));
    const QImage shot = harness.shot();
    // Blue minus red measures the tint relative to the background, so the same check works in the
    // dark and the light theme.
    const auto lean = [&](QPoint at) {
        const QColor c = shot.pixelColor(at);
        return c.blue() - c.red();
    };
    const int corner = lean(r.topLeft() + QPoint(3, 3));
    QVERIFY2(lean(QPoint(r.center().x(), r.top() + 5)) >= corner + 8, "no tint inside the circle");
    QVERIFY2(lean(QPoint(r.left() + 5, r.center().y())) >= corner + 8, "no tint inside the circle");
    // Two points on either side of the square's corner must match exactly: the icon's square
    // paints no background of its own outside the circle.
    QCOMPARE(shot.pixelColor(r.topLeft() + QPoint(3, 3)), shot.pixelColor(r.topLeft() - QPoint(3, 3)));
}

} // namespace

// The clients page against the demo shop of the stand-in backend.
class ClientsPageTest : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;

    // Waits up to 10 seconds for the page's own fetch to bring clients and gives null if none
    // come, so callers verify the result before using it. The page is built on the harness's host,
    // and the harness must stay alive as long as the page is used.
    ClientsScreen2 *openPage(PageHarness &harness)
    {
        auto *page = new ClientsScreen2(harness.host());
        harness.show(page);
        if (!QTest::qWaitFor([page] { return !page->cubit()->clientsList().isEmpty(); }, 10000))
            return nullptr;
        return page;
    }

private slots:
    // One backend process serves all cases. If it does not start, the check fails here and QTest
    // runs none of them.
    void initTestCase() { QVERIFY(m_shop.start(true)); }

    // The address is set before the shop is opened, because opening it already talks to the
    // backend. Running this for each case also brings back the usual sign-in after the cashier
    // case.
    void init()
    {
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        QVERIFY(openShop(m_shop));
    }

    // QTest calls this after a failed case too. The scripted backend of the empty-panel case is
    // gone by then, so requests must not keep its address, and the client picked for the sale must
    // not carry over.
    void cleanup()
    {
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        AppGlobals::selectedClient.reset();
    }

    // The page's own fetch fills the table; the cards count the tab's kind whatever the filter; the
    // tabs, chips and search change what is listed.
    void listsAndFilters()
    {
        PageHarness harness;
        ClientsScreen2 *page = openPage(harness);
        QVERIFY(page);
        // Taken before any filter is set; the later check compares the first card with this same
        // number to show that a chip leaves it alone.
        const ClientsCubit::Summary clients = page->cubit()->summary(false);
        QCOMPARE(page->tableModel()->rowCount(), clients.records);
        QCOMPARE(bare(page->cards().at(0)->value()->text()), QString::number(clients.records));
        QCOMPARE(page->cards().at(0)->title()->text(), u"إجمالي العملاء"_s);
        QCOMPARE(bare(page->footer()->text()), u"إجمالي: "_s + QString::number(clients.records) + u" عميل"_s);
        harness.shot(u"clients_page"_s);
        harness.setDark(false);
        harness.shot(u"clients_page_light"_s);
        harness.setDark(true);

        page->chips()->chips().at(1)->click(); // "مستحق المدفوعات"
        QCOMPARE(page->cubit()->statusFilter(), u"مستحق المدفوعات"_s);
        for (const Client *c : page->tableModel()->records())
            QCOMPARE(c->statusAr(), u"مستحق المدفوعات"_s);
        QCOMPARE(bare(page->cards().at(0)->value()->text()), QString::number(clients.records));

        page->suppliersTab()->click();
        QVERIFY(page->showsSuppliers());
        // Changing the tab puts the status filter back to all, so the supplier read below comes
        // from the unfiltered list.
        QCOMPARE(page->cubit()->statusFilter(), u"الكل"_s);
        QCOMPARE(page->cards().at(0)->title()->text(), u"إجمالي الموردين"_s);
        QCOMPARE(page->addButton()->text(), u"إضافة مورد"_s);
        const Client *supplier = page->tableModel()->at(0);
        QVERIFY(supplier && supplier->isSupplier());
        harness.shot(u"clients_page_suppliers"_s);

        // A supplier's phone on the clients tab lists that supplier.
        page->clientsTab()->click();
        const QString phone = supplier->clientPhone.value_or(QString());
        // The search looks through both kinds whichever tab is chosen, hence a supplier listed on
        // the clients tab.
        QTest::keyClicks(page->searchBox()->edit(), phone);
        QCOMPARE(page->tableModel()->rowCount(), 1);
        QCOMPARE(page->tableModel()->at(0)->clientName, supplier->clientName);
        // The tab's change keeps the text and the matches.
        page->suppliersTab()->click();
        QCOMPARE(page->tableModel()->rowCount(), 1);
        // Clearing the text also drops the matches, and the table goes back to the suppliers, the
        // tab still chosen at this point.
        page->searchBox()->clearAction()->trigger();
        QVERIFY(page->cubit()->matchedClients().isEmpty());
        QCOMPARE(page->tableModel()->rowCount(), int(page->cubit()->suppliersList().size()));
    }

    // Added from the page, refused first (no name) with the dialog kept open, then saved; edited;
    // the message bar tells each outcome.
    void addAndEdit()
    {
        PageHarness harness;
        ClientsScreen2 *page = openPage(harness);
        QVERIFY(page);
        page->suppliersTab()->click();
        page->addButton()->click();
        AddEditClientDialog *dialog = openDialog(&harness);
        QVERIFY(dialog && dialog->isSupplier && !dialog->isEdit);
        QCOMPARE(dialog->titleLabel()->text(), u"إضافة مورد"_s);
        QCOMPARE(dialog->field(u"balance"_s)->text(), QString());
        // The space and the letters are deliberate input: the phone is text, kept as typed through
        // the refusal and stored unchanged as "0155 Abc".
        QTest::keyClicks(dialog->field(u"phone"_s), u"0155 Abc"_s);
        QTest::keyClicks(dialog->field(u"balance"_s), u"120"_s);
        dialog->saveButton()->click();
        QTRY_VERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), u"اسم المورد مطلوب"_s);
        QVERIFY(openDialog(&harness) == dialog);
        QCOMPARE(dialog->field(u"phone"_s)->text(), u"0155 Abc"_s);
        // The second save has to wait for this: a click on a disabled button does nothing, and the
        // dialog would then never close.
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(page->messageBar()->currentText(), u"اسم المورد مطلوب"_s);
        harness.shot(u"clients_dialog_refused"_s);

        // The name goes through commitText because QTest's keyClicks reduces characters to
        // Latin-1, which has no Arabic letters.
        commitText(dialog->field(u"name"_s), u"مورد الصفحة"_s);
        dialog->saveButton()->click();
        QTRY_VERIFY(!openDialog(&harness));
        // The refusal from before may still be on display, so the success text is searched among
        // the queued messages instead of being expected as the current one.
        QTRY_VERIFY(page->messageBar()->queued().contains(u"+تم إضافة المورد بنجاح"_s));
        QTRY_VERIFY(rowOf(page, u"مورد الصفحة"_s) >= 0);
        const auto saved = stored(u"مورد الصفحة"_s);
        QVERIFY(saved && saved->isSupplier());
        QCOMPARE(saved->clientPhone, std::optional<QString>(u"0155 Abc"_s));
        // An opening balance of 120 comes back as the amount the supplier has left to settle.
        QCOMPARE(saved->totalLeft(), 120.0);

        // Edit: the fields come from the record, the balance field is empty and not shown.
        const QRect row = rowRect(page, rowOf(page, u"مورد الصفحة"_s));
        // The row's icons are rectangles given by the delegate, not widgets, so there is no button
        // to click: the press goes to the viewport at the centre of the edit rectangle.
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                          page->rowDelegate()->actionsOf(row).edit.center());
        dialog = openDialog(&harness);
        QVERIFY(dialog && dialog->isEdit && dialog->isSupplier);
        QCOMPARE(dialog->titleLabel()->text(), u"تعديل مورد"_s);
        // No balance field exists in the edit dialog, and the cubit's own balance text is checked
        // empty below, so the 120 typed earlier cannot be sent again.
        QVERIFY(!dialog->field(u"balance"_s));
        QCOMPARE(dialog->field(u"name"_s)->text(), u"مورد الصفحة"_s);
        QCOMPARE(dialog->field(u"phone2"_s)->text(), QString());
        QCOMPARE(page->cubit()->balanceController.text(), QString());
        // The old name is selected so that the committed text replaces it; otherwise the new name
        // would be inserted into the old one.
        dialog->field(u"name"_s)->selectAll();
        commitText(dialog->field(u"name"_s), u"مورد معدل"_s);
        dialog->saveButton()->click();
        QTRY_VERIFY(!openDialog(&harness));
        QTRY_VERIFY(stored(u"مورد معدل"_s));
        // The edit sends the kind again as well, so a renamed supplier must still be a supplier in
        // the stored record.
        QVERIFY(stored(u"مورد معدل"_s)->isSupplier());
    }

    // A row with transactions is refused; a new one is deleted after the confirmation.
    void deletionRefusedForRowWithTransactions()
    {
        // The client to delete is created through a separate cubit and awaited before the page
        // opens, so the page's first fetch already includes it. Being new, it has no transactions
        // that would block the deletion.
        ClientsCubit maker;
        maker.nameController.setText(u"للحذف من الصفحة"_s);
        waitTask(maker.manageClient(std::nullopt, false, false));
        PageHarness harness;
        ClientsScreen2 *page = openPage(harness);
        QVERIFY(page);
        int busy = -1;
        // Tests that the optional list is set before reading it. The loop does not stop at a hit,
        // so the last row with transactions is used; -1 means there is none.
        for (int i = 0; i < page->tableModel()->rowCount(); ++i)
            if (page->tableModel()->at(i)->transactions
                && !page->tableModel()->at(i)->transactions->isEmpty())
                busy = i;
        QVERIFY(busy >= 0);
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                          page->rowDelegate()->actionsOf(rowRect(page, busy)).remove.center());
        AppDialog *confirm = confirmation(&harness);
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel *>(u"confirmText"_s)->text(),
                 u"هل أنت متأكد من حذف هذا العنصر؟"_s);
        harness.shot(u"clients_confirm_delete"_s);
        confirm->findChild<QPushButton *>(u"confirmDeleteButton"_s)->click();
        // The refusal comes after the confirmation, so the dialog still asks first and the outcome
        // appears in the message bar.
        QTRY_COMPARE(page->messageBar()->currentText(), u"لا يمكن الحذف, يوجد معاملات"_s);
        QVERIFY(!page->messageBar()->currentIsSuccess());

        const int fresh = rowOf(page, u"للحذف من الصفحة"_s);
        QVERIFY(fresh >= 0);
        // Ticking a row shows the selection's button; the row's own delete takes that row alone.
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, rowRect(page, fresh).center());
        QCOMPARE(page->cubit()->selectedClients().size(), 1);
        // The button depends on the selection: one ticked row makes it visible and puts the count
        // in its label, and the confirmation repeats that count instead of the single-item
        // question asked before.
        QVERIFY(page->deleteSelectionButton()->isVisible());
        QCOMPARE(page->deleteSelectionButton()->text(), u"حذف (1)"_s);
        page->deleteSelectionButton()->click();
        confirm = confirmation(&harness);
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel *>(u"confirmText"_s)->text(), u"هل أنت متأكد من حذف 1 عنصر؟"_s);
        confirm->findChild<QPushButton *>(u"confirmDeleteButton"_s)->click();
        QTRY_VERIFY(!stored(u"للحذف من الصفحة"_s));
        QTRY_VERIFY(page->messageBar()->queued().contains(u"+تم الحذف بنجاح"_s));
        // The row count is checked too, because a table that is empty during a reload would also
        // lack the name.
        QTRY_VERIFY(rowOf(page, u"للحذف من الصفحة"_s) < 0 && page->tableModel()->rowCount() > 0);
    }

    // The cashier may add but neither edit nor delete: no edit icon, no delete icon, no selection
    // delete, while ticking still works.
    void cashierGates()
    {
        // Opens the shop a second time under the cashier's account, replacing the sign-in made by
        // init(), and before the page is built.
        QVERIFY(openShop(m_shop, {}, "cashier@demo.shop"));
        PageHarness harness;
        ClientsScreen2 *page = openPage(harness);
        QVERIFY(page);
        QVERIFY(page->addButton());
        const auto actions = page->rowDelegate()->actionsOf(rowRect(page, 0));
        // An action that is not allowed has an empty rectangle, so it is neither painted nor hit
        // by a click; the profile icon remains.
        QVERIFY(!actions.profile.isEmpty() && actions.edit.isEmpty() && actions.remove.isEmpty());
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, rowRect(page, 0).center());
        QCOMPARE(page->cubit()->selectedClients().size(), 1);
        QVERIFY(!page->deleteSelectionButton()->isVisible());
        // With a row already ticked, the first click on the box clears the selection; the second,
        // starting from nothing, takes all listed rows and leaves the box checked.
        page->selectAllBox()->click();
        QVERIFY(page->cubit()->selectedClients().isEmpty());
        page->selectAllBox()->click();
        QCOMPARE(page->cubit()->selectedClients().size(), page->tableModel()->rowCount());
        QVERIFY(page->selectAllBox()->isChecked());
    }

    // The profile opens from a row on the page's navigator and closes back to it.
    void profileFromRow()
    {
        PageHarness harness;
        ClientsScreen2 *page = openPage(harness);
        QVERIFY(page);
        const Client *first = page->tableModel()->at(0);
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                          page->rowDelegate()->actionsOf(rowRect(page, 0)).profile.center());
        auto *host = qobject_cast<NavigatorHost *>(AppNavigator::host(page));
        QVERIFY(host);
        QTRY_VERIFY(qobject_cast<ClientProfileScreen *>(host->top()));
        auto *profile = qobject_cast<ClientProfileScreen *>(host->top());
        QCOMPARE(profile->client().clientId, first->clientId);
        // A click on the profile icon must not count as a click on the row, which would tick it.
        QVERIFY(page->cubit()->selectedClients().isEmpty());
        // Longer than the 300 ms the profile takes to appear, so the picture shows it settled.
        QTest::qWait(500);
        harness.shot(u"client_profile"_s);
        profile->backButton()->click();
        QTRY_VERIFY(host->top() == page);
    }

    void profileGrowsInAndBackOnItsRoute_data()
    {
        QTest::addColumn<bool>("fromTransactions");
        QTest::newRow("a row of the clients page") << false;
        QTest::newRow("a client of the transactions table") << true;
    }

    // Both openers show the profile on a plain page route: it fades in while it grows to its full
    // size, in place, over 300 ms; its back control plays that backwards.
    void profileGrowsInAndBackOnItsRoute()
    {
        QFETCH(bool, fromTransactions);
        PageHarness harness;
        NavigatorHost *host = harness.host();
        QWidget *opener = nullptr;
        if (fromTransactions) {
            // This opener reads a client straight from the shared model, so the clients are loaded
            // along with the shop; the other branch gets them through the page's fetch.
            QVERIFY(openShop(m_shop, {.clients = true}));
            opener = new TransactionsScreen2(host);
            harness.show(opener);
            TransactionsScreen2::clientProfileOpener()(opener, AppGlobals::clientsModel->clients->first());
        } else {
            ClientsScreen2 *page = openPage(harness);
            QVERIFY(page);
            opener = page;
            page->openProfile(*page->tableModel()->at(0));
        }
        // Read without waiting: the profile is on top as soon as the opener returns, while its
        // animation is still running. The checks up to the next wait depend on that moment.
        auto *profile = qobject_cast<ClientProfileScreen *>(host->top());
        QVERIFY(profile);
        QCOMPARE(host->kindOf(profile), std::optional(NavigatorAnimation::zoomAnimation));
        QCOMPARE(profile->pos(), QPoint(0, 0));
        // The graphics effect carries the fade and exists while the transition runs, so its
        // presence now and its absence later mark the start and the end.
        QVERIFY(profile->graphicsEffect());
        QList<QVariantAnimation *> under = transitions(host);
        QCOMPARE(under.size(), 1);
        QCOMPARE(under.first()->duration(), 300);
        QCOMPARE(under.first()->direction(), QAbstractAnimation::Forward);
        // Once the transition ends, the effect is removed and the page underneath is hidden; then
        // the profile must fill the host.
        QTRY_VERIFY(!profile->graphicsEffect() && !opener->isVisible());
        QCOMPARE(profile->geometry(), host->rect());

        // The profile is deleted after its way out, which a plain pointer could not tell. The
        // QPointer turns null at that moment and lets the test wait for it.
        QPointer<ClientProfileScreen> leaving(profile);
        profile->backButton()->click();
        // The navigator already names the opener as its top while the leaving profile is still
        // alive and fading, so both are visible for the length of the transition.
        QCOMPARE(host->top(), opener);
        QVERIFY(opener->isVisible());
        QCOMPARE(leaving->pos(), QPoint(0, 0));
        QVERIFY(leaving->graphicsEffect());
        under = transitions(host);
        QCOMPARE(under.size(), 1);
        QCOMPARE(under.first()->duration(), 300);
        QCOMPARE(under.first()->direction(), QAbstractAnimation::Backward);
        QTRY_VERIFY(leaving.isNull());
        QVERIFY(opener->isVisible());
    }

    // The tab pills change their look over 200 ms: the one tapped fills, the other empties.
    void tabPillsFade()
    {
        PageHarness harness;
        ClientsScreen2 *page = openPage(harness);
        QVERIFY(page);
        const auto fade = [](ClientsTabPill *pill) {
            return pill->findChild<QVariantAnimation *>();
        };
        QVERIFY(page->clientsTab()->chosen() && !page->suppliersTab()->chosen());
        page->suppliersTab()->click();
        QVERIFY(page->suppliersTab()->chosen() && !page->clientsTab()->chosen());
        // Both pills are looked at right after the click, with no wait in between, since their
        // animations must still be running. The tapped one heads for 1, the other for 0.
        for (ClientsTabPill *pill : {page->suppliersTab(), page->clientsTab()}) {
            QVariantAnimation *a = fade(pill);
            QVERIFY(a);
            QCOMPARE(a->duration(), 200);
            QCOMPARE(a->state(), QAbstractAnimation::Running);
            QCOMPARE(a->endValue().toDouble(), pill == page->suppliersTab() ? 1.0 : 0.0);
        }
        QTRY_COMPARE(fade(page->suppliersTab())->state(), QAbstractAnimation::Stopped);
        QTRY_VERIFY(!page->findChild<QWidget *>(u"clientsBody"_s)->graphicsEffect()); // faded in
        // Filled with the primary colour at the end.
        const QImage shot = harness.shot(u"clients_tabs_suppliers"_s);
        const QRect pill(page->suppliersTab()->mapTo(&harness, QPoint(0, 0)), page->suppliersTab()->size());
        // A point near the upper edge of the pill, 12 in and 3 down, so the fill is read there and
        // not the label in the middle.
        QCOMPARE(shot.pixelColor(pill.left() + 12, pill.top() + 3), GlobalColors::primary);
    }

    void emptyPanelsShowTheirIconOnACircle_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    // The empty panels, the page's own (a tab with no record) and the table's (a search that finds
    // nothing), show their icon on a tinted circle.
    void emptyPanelsShowTheirIconOnACircle()
    {
        QFETCH(bool, dark);
        FakeBackend fake;
        // This reply answers any request of the case. Its one record is a client, so the suppliers
        // tab is certain to be empty while the clients tab still has a row to search in.
        fake.setDefaultReply(ScriptedReply::json(
            R"({"success":true,"clients":[{"client_id":"5","client_name":"عميل وحيد","client_type":"client"}]})"));
        // Has to come before the page is built, because the page starts its fetch by itself.
        RequestFrame::setBaseUrlForTesting(fake.url());
        PageHarness harness;
        harness.setDark(dark);
        auto *page = new ClientsScreen2(harness.host());
        harness.show(page);
        QTRY_COMPARE(page->cubit()->clientsList().size(), 1);
        QTRY_VERIFY(!page->findChild<QWidget *>(u"clientsBody"_s)->graphicsEffect()); // faded in
        const QString theme = dark ? u"dark"_s : u"light"_s;

        // The pictures wait until the pill's 200 ms change is over, so that they do not catch it
        // half filled.
        const auto tabsSettled = [page] {
            return page->suppliersTab()->findChild<QVariantAnimation *>()->state()
                == QAbstractAnimation::Stopped;
        };
        page->suppliersTab()->click();
        QTRY_VERIFY(tabsSettled());
        QCOMPARE(page->tableArea()->page(), ListStates::empty);
        checkBadge(harness, page->tableArea()->emptyIcon());
        // The helper's failed checks return from the helper alone; without this the case would
        // carry on after a failure.
        if (QTest::currentTestFailed())
            return;
        harness.shot(u"clients_empty_tab_"_s + theme);

        page->clientsTab()->click();
        QTRY_VERIFY(tabsSettled());
        typeKeys(page->searchBox()->edit(), u"لا أحد"_s);
        // A search without a hit leaves the outer area on its list page and switches the inner
        // stack to index 1 instead, whereas a tab without records changes the outer area itself.
        QCOMPARE(page->tableArea()->page(), ListStates::list);
        QCOMPARE(page->frameStack()->currentIndex(), 1);
        checkBadge(harness, page->findChild<QLabel *>(u"innerEmptyIcon"_s));
        if (QTest::currentTestFailed())
            return;
        harness.shot(u"clients_empty_search_"_s + theme);
    }

    // A sale on credit at the till shows at once in the client's profile: its count and its list
    // are the client's stored transactions, the new sale among them.
    void saleShowsInProfile()
    {
        // All three lists are loaded in advance: the client and the product are picked from them,
        // and the shared transactions have to match the stored ones before the sale.
        QVERIFY(openShop(m_shop, {.catalogue = true, .clients = true, .transactions = true}));
        std::optional<Client> client;
        for (const Client &c : AppGlobals::clientsModel->clients.value())
            if (!c.isSupplier()) {
                // Copied out of the shared list, which the sale causes to be refreshed; a pointer
                // into it might not survive that.
                client = c;
                break;
            }
        QVERIFY(client);
        const QString id = client->clientId.value();
        std::optional<Product> product;
        for (const Product &p : AppGlobals::productsModel->products.value())
            if (p.productQuota.value_or(0) >= 1) {
                product = p;
                break;
            }
        QVERIFY(product);
        // The baseline: the stored and the shared ids agree before the sale, so a later difference
        // can be put down to the sale.
        const QList<qint64> before = storedIds(id);
        QCOMPARE(sharedIds(id), before);

        PageHarness harness;
        auto *till = new CashierScreen2(harness.host());
        harness.show(till);
        QTest::qWait(100);
        till->searchEdit()->setText(product->productCode.value());
        QTest::keyClick(till->searchEdit(), Qt::Key_Return);
        QCOMPARE(till->cubit()->cart().size(), 1);
        // The client is written straight into the globals, so the cubit is told to refresh before
        // the sale is confirmed.
        AppGlobals::selectedClient = client;
        till->cubit()->refreshState();
        till->summary()->confirmButton()->click();
        // The cart empties when the sale has gone through, and only then is the backend asked for
        // its transactions; asking earlier could miss the new one.
        QTRY_VERIFY_WITH_TIMEOUT(till->cubit()->cart().isEmpty(), 5000);
        const QList<qint64> after = storedIds(id);
        QCOMPARE(after.size(), before.size() + 1);

        QTRY_COMPARE_WITH_TIMEOUT(sharedIds(id), after, 5000);
        // Searches the shared list by id on each call, so the polling below sees the refreshed
        // record and not the copy taken before the sale.
        const auto refreshed = [&]() -> std::optional<Client> {
            for (const Client &c : AppGlobals::clientsModel->clients.value())
                if (c.clientId == id)
                    return c;
            return std::nullopt;
        };
        // The shared transactions and the list embedded in the client are separate copies. Both
        // need the new sale, as the profile draws its rows from the first and its sums from the
        // second.
        QTRY_VERIFY_WITH_TIMEOUT(refreshed() && refreshed()->transactions
                                     && refreshed()->transactions->size() == after.size(),
                                 5000);
        auto *profile = new ClientProfileScreen(harness.host(), *refreshed());
        AppNavigator::push(till, profile);
        QTRY_VERIFY(!till->isVisible());
        QCOMPARE(bare(profile->findChild<QLabel *>(u"countPill"_s)->text()),
                 QString::number(after.size()) + u" معاملة"_s);
        // Comparing the ids shows that the right transactions are held, and the row count then
        // shows that no filter hides any of them.
        QCOMPARE(idsOf(profile->transactionsModel()->all(), id), after);
        QCOMPARE(profile->transactionsModel()->rowCount(), int(after.size()));
        QCOMPARE(profile->listStates()->page(), ListStates::list);
        harness.shot(u"client_profile_after_sale"_s);
    }
};

// Pages, dialogs and screenshots need the full application object, which this main creates before
// the cases run.
QTEST_MAIN(ClientsPageTest)
#include "clients_page_test.moc"
