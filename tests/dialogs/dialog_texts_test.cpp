/*
 * Opens the app's confirmation, maintenance and update cards and checks that their texts fit,
 * match the expected wording and reach a screen reader. Each test row names a dialog; open()
 * brings it up over a PageHarness window, through the page's own clicks where it can, and returns
 * the visible AppDialog or null. Pages load from a FakeBackend that init() sets up for each row
 * together with a fixed clock, a signed-in user and emptied globals. The expected questions come
 * from question(), whose numbers and names must agree with the sample data used by open().
 */
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/text_block.h"
#include "components/index/update_dialogs.h"
#include "components/index/update_progress_dialog.h"
#include "models/app_clock.h"
#include "models/configs_model.h"
#include "screens/clients/clients.h"
#include "screens/products/products_table.h"
#include "screens/settings/settings.h"
#include "screens/transactions/transaction_detail_panel.h"
#include "screens/transactions/transactions.h"
#include "screens/transactions/transactions_table.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// init() sets the app's clock to this moment. The sale in transactionsReply is dated five hours
// earlier on the same day, so move both dates together.
const QDateTime now(QDate(2025, 3, 11), QTime(15, 0));

// One sale of today, number 1234, for the transactions page.
const QByteArray transactionsReply = R"({"success":true,"message":"ok","transactions":[
  {"transaction_id":7,"transaction_seq":1234,"transaction_type":"sale","transaction_price":75,
   "transaction_cashAmount":75,"transaction_bankAmount":0,"transaction_clientId":"0","client_name":"نقدي",
   "transaction_dateCreated":"2025-03-11 10:00:00","items":[]}]})";

// Two clients for the clients page.
const QByteArray clientsReply = R"({"success":true,"message":"ok","clients":[
  {"client_id":"1","client_name":"سمير عادل","client_phone":"0100","client_type":"client"},
  {"client_id":"2","client_name":"منى فؤاد","client_phone":"0101","client_type":"client"}]})";

// Long on purpose: it goes into the product questions, which must then show it in full rather than
// cut it short.
const QString longName = u"قهوة تركي محوجة بالهيل والمستكة الفاخرة عبوة كبيرة"_s;
const QString longMaintenance
    = u"نقوم الآن بترقية الخوادم ونقل البيانات إلى مركز جديد أسرع وأكثر أماناً، ولن يمكن تسجيل المبيعات"
      u" أو المشتريات حتى ننتهي. نتوقع أن يعود التطبيق للعمل خلال ساعتين تقريباً، ونعتذر عن الإزعاج 🛠️"_s;
// The middle entry is much longer than its neighbours, so the update card has to cope with short
// and long lines in one list.
const QStringList features {u"طباعة أسرع للفواتير"_s,
                            u"تقارير المبيعات الشهرية مع مقارنة بالشهر السابق وتصدير إلى ملف إكسل لكل فرع"_s,
                            u"إصلاح مشكلات المزامنة"_s};

// The question each confirmation asks, as the rows of open() make it.
QString question(const QString &which)
{
    // The number is the sale's transaction_seq, 1234, not its transaction_id, 7.
    if (which == u"transaction"_s)
        return u"هل أنت متأكد من حذف الفاتورة #1234؟ هذا الإجراء لا يمكن التراجع عنه."_s;
    if (which == u"client"_s)
        return u"هل أنت متأكد من حذف هذا العنصر؟"_s;
    // The 2 is the number of clients in clientsReply, and the 3 in the "products" question is the
    // size of the catalogue set in open(). Adding a sample record means changing the text as well.
    if (which == u"clients"_s)
        return u"هل أنت متأكد من حذف 2 عنصر؟"_s;
    const QString product = u"هل أنت متأكد من حذف \""_s + longName + u"\"؟"_s;
    if (which == u"product"_s)
        return product;
    // The sold product keeps the normal question and gets the warning as a second line.
    if (which == u"productSold"_s)
        return product + u"\n⚠️ هذا المنتج له مبيعات ولا يمكن حذفه."_s;
    if (which == u"products"_s)
        return u"سيتم حذف 3 منتج.\nالمنتجات التي لها مبيعات لن تُحذف."_s;
    if (which == u"signOut"_s)
        return u"هل أنت متأكد من تسجيل الخروج من الحساب؟"_s;
    // Reached for the maintenance, update and download cards, which ask no such question.
    return {};
}

// An available update to 2.4.0. The link is a placeholder: the rows using it show the offer
// without pressing its update button.
ConfigsModel offer(bool forced, const QStringList &news)
{
    ConfigsModel c;
    c.updateNeeded = true;
    c.isForced = forced;
    c.latestVersion = u"2.4.0"_s;
    c.link = u"https://x.example/s.exe"_s;
    c.newFeatures = news;
    return c;
}

AppDialog *shownDialog(QWidget *root)
{
    // Searches the whole tree below root and takes the first visible dialog, so it relies on one
    // being open at a time.
    for (AppDialog *d : root->findChildren<AppDialog *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// What a widget of the card says, and whether its whole text has the room it needs.
struct TextShown
{
    QString text;
    QString problem; // empty when it all shows
};

// Gives nothing for an empty label or for a widget that is not a TextBlock, QLabel or QPushButton,
// and the caller then skips it. Otherwise it compares the room the text asks for with the room the
// widget got, and describes any shortage in problem.
std::optional<TextShown> textOf(QWidget *w)
{
    const QRect r = w->contentsRect();
    if (auto *block = qobject_cast<TextBlock *>(w)) {
        // Wrapped text is judged by height at its present width: a block that needs 60 px there
        // but is 40 px high is reported as "needs 60 px of height, has 40".
        const int needed = block->heightForWidth(w->width());
        if (needed > w->height())
            return TextShown {block->text(), u"needs %1 px of height, has %2"_s.arg(needed).arg(w->height())};
        return TextShown {block->text(), {}};
    }
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty())
            return std::nullopt;
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(w->width());
            if (needed > w->height())
                return TextShown {label->text(),
                                  u"needs %1 px of height, has %2"_s.arg(needed).arg(w->height())};
        } else {
            // Without word wrap the text cannot trade width for height, so both sides of the size
            // hint have to fit.
            const QSize needed = label->sizeHint();
            if (needed.width() > w->width() || needed.height() > w->height())
                return TextShown {label->text(),
                                  u"needs %1 x %2, has %3 x %4"_s.arg(needed.width())
                                      .arg(needed.height())
                                      .arg(r.width())
                                      .arg(r.height())};
        }
        return TextShown {label->text(), {}};
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        // The size hint covers the button's frame and padding as well as its text, so it is
        // compared with the full widget size.
        const QSize needed = button->sizeHint();
        if (needed.width() > w->width() || needed.height() > w->height())
            return TextShown {button->text(),
                              u"needs %1 x %2, has %3 x %4"_s.arg(needed.width())
                                  .arg(needed.height())
                                  .arg(w->width())
                                  .arg(w->height())};
        return TextShown {button->text(), {}};
    }
    return std::nullopt;
}

} // namespace

// The confirmation and message cards of every page, opened the way their pages open them, in the
// two window sizes a shop's screen has: each shows its whole text inside the window.
class DialogTextsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_fake;

    // Opens the dialog named which over the page it belongs to in h.
    AppDialog *open(const QString &which, PageHarness &h)
    {
        // Null means the dialog did not come up: data failed to arrive in time, a server could not
        // listen, or nothing was visible at the end. Callers must check for it. The prefix tests
        // below catch several names at once, such as "client" and "clients", and the exact name is
        // then told apart inside the branch.
        if (which == u"transaction"_s) {
            auto *page = new TransactionsScreen2(h.host());
            h.show(page);
            // The page fills from the fake server through the event loop, so there is no row to
            // click until the reply has been handled.
            if (!QTest::qWaitFor([page] { return page->table()->model()->rowCount() == 1; }, 10000))
                return nullptr;
            TransactionsTable *table = page->table();
            QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                              table->cellRect(0, TransactionsTableModel::total).center());
            // Lets the page react to the click on the row before the delete button in its panel is
            // clicked.
            QTest::qWait(400);
            QTest::mouseClick(page->panel()->deleteButton(), Qt::LeftButton);
        } else if (which.startsWith(u"client"_s)) {
            auto *page = new ClientsScreen2(h.host());
            h.show(page);
            if (!QTest::qWaitFor([page] { return page->cubit()->clientsList().size() == 2; }, 10000))
                return nullptr;
            if (which == u"client"_s) {
                // Client 1 is the first record in clientsReply. The call without an argument in
                // the other branch asks about the checked clients instead.
                page->confirmDelete(1);
            } else {
                page->cubit()->onCheckAll(false);
                page->confirmDelete();
            }
        } else if (which.startsWith(u"product"_s)) {
            // The product dialogs are opened by free functions that take the host and a cubit, so
            // they need a catalogue but no products page.
            setCatalogue({makeProduct(1, longName, u"C-1"_s, u"مشروبات"_s, 120, 80, 12, 0),
                          makeProduct(2, u"شاي أخضر"_s, u"C-2"_s, u"مشروبات"_s, 40, 25, 30, 4),
                          makeProduct(3, u"سكر"_s, u"C-3"_s, u"بقالة"_s, 20, 15, 50, 0)});
            ProductsCubit *cubit = ProductsCubit::get(h.host());
            const QList<Product> &catalogue = AppGlobals::productsModel->products.value();
            if (which == u"product"_s) {
                confirmDelete(h.host(), cubit, catalogue.at(0), {});
            } else if (which == u"productSold"_s) {
                // A copy, so giving it sales leaves the shared catalogue as it was. The 3 sales
                // are what bring the warning line into the question.
                Product sold = catalogue.at(0);
                sold.productSales = 3;
                confirmDelete(h.host(), cubit, sold, {});
            } else {
                // Checks all three products, which gives the 3 in the bulk question.
                cubit->onCheckAll();
                confirmBulkDelete(h.host(), cubit, {});
            }
        } else if (which == u"signOut"_s) {
            auto *page = new SettingsScreen2(h.host());
            h.show(page);
            page->showLogoutDialog();
        } else if (which.startsWith(u"maintenance"_s)) {
            // The plain "maintenance" row leaves configs empty, as init() left it, and so expects
            // the default message.
            if (which == u"maintenanceLong"_s) {
                ConfigsModel c;
                c.isMaintenance = true;
                c.maintenanceMessage = longMaintenance;
                AppGlobals::configs = c;
            }
            showMaintenanceDialog(h.host());
        } else if (which == u"update"_s) {
            showUpdateDialog(h.host(), offer(false, features));
        } else if (which == u"updateForced"_s) {
            showUpdateDialog(h.host(), offer(true, {}));
        } else if (which == u"downloading"_s) {
            // A server that never answers keeps it downloading; it goes with the window.
            auto *silent = new QTcpServer(&h);
            // No port is given, so the system picks a free one, and serverPort() then puts it into
            // the download address.
            if (!silent->listen(QHostAddress::LocalHost))
                return nullptr;
            (new UpdateProgressDialog(u"http://127.0.0.1:%1/s.exe"_s.arg(silent->serverPort()), h.host()))
                ->open();
        } else if (which == u"downloadFailed"_s) {
            // This address cannot be downloaded, so the failure comes without a server. The card
            // is checked once isFailed() is true, because its expected texts are those of the
            // failed state.
            auto *progress = new UpdateProgressDialog(u"ftp://x"_s, h.host());
            progress->open();
            if (!QTest::qWaitFor([progress] { return progress->isFailed(); }, 5000))
                return nullptr;
        }
        // Gives pending show and layout events time to run; sizes read earlier could be those from
        // before the layout.
        QTest::qWait(50);
        return shownDialog(&h);
    }

private slots:
    void init()
    {
        // Has to exist before its url() is handed to RequestFrame below.
        m_fake = std::make_unique<FakeBackend>();
        // Answers by the end of the path. Any other request gets a bare success, so side requests
        // from a page do not fail the row.
        m_fake->setHandler([](const RecordedRequest &r) {
            if (r.path.endsWith(u"show_transactions.php"_s))
                return ScriptedReply::json(transactionsReply);
            if (r.path.endsWith(u"show_clients.php"_s))
                return ScriptedReply::json(clientsReply);
            return ScriptedReply::json(R"({"success":true,"message":"ok"})");
        });
        RequestFrame::setBaseUrlForTesting(m_fake->url());
        // Supplies a token at once, so requests need no real sign-in.
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        AppClock::setNowForTesting(now);
        signInAs(u"owner"_s, {}, u"أحمد"_s);
        // Globals outlive a data row. Without these resets, the long maintenance message or lists
        // loaded by one row could show up in the next.
        AppGlobals::configs.reset();
        AppGlobals::clientsModel.reset();
        AppGlobals::transactionsModel.reset();
    }

    void cleanup()
    {
        // The overrides are lifted while the fake server still runs, so RequestFrame is not left
        // pointing at a server that has gone.
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
        AppClock::setNowForTesting({});
        AppGlobals::configs.reset();
        // A download left waiting ends once its server has gone.
        QTest::qWait(20);
        m_fake.reset();
    }

    void wholeTextShownAtEveryWindowSize_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QSize>("window");
        // Texts the card shows, each exactly so.
        QTest::addColumn<QStringList>("shown");

        const QString deletion = u"تأكيد الحذف"_s;
        // Thirteen dialogs in two window sizes make 26 rows, with names such as "transaction
        // 1366x768". The lists give the texts that must appear; other texts on a card are allowed
        // and do not fail the row.
        const QList<std::pair<const char *, QStringList>> rows {
            {"transaction", {deletion, question(u"transaction"_s), u"إلغاء"_s, u"حذف"_s}},
            {"client", {deletion, question(u"client"_s), u"إلغاء"_s, u"حذف"_s}},
            {"clients", {deletion, question(u"clients"_s)}},
            {"product", {deletion, question(u"product"_s), u"إلغاء"_s, u"حذف"_s}},
            {"productSold", {deletion, question(u"productSold"_s), u"إلغاء"_s}},
            {"products", {u"حذف المحددة"_s, question(u"products"_s)}},
            {"signOut", {u"تسجيل الخروج"_s, question(u"signOut"_s), u"إلغاء"_s, u"خروج"_s}},
            {"maintenance",
             {u"تحت الصيانة"_s, ConfigsModel::defaultMaintenanceMessage(), u"إغلاق التطبيق"_s}},
            {"maintenanceLong", {u"تحت الصيانة"_s, longMaintenance}},
            {"update",
             QStringList {u"تحديث متاح — 2.4.0"_s, u"المميزات الجديدة:"_s} + features
                 + QStringList {u"لاحقاً"_s, u"تحديث الآن"_s}},
            {"updateForced", {u"تحديث متاح — 2.4.0"_s, u"تحديث الآن"_s}},
            {"downloading", {u"جاري تحميل التحديث..."_s, u"لا تغلق التطبيق"_s}},
            {"downloadFailed", {u"فشل التحديث، حاول مرة أخرى"_s, u"إغلاق"_s}},
        };
        for (const QSize size : {QSize(1366, 768), QSize(1024, 768)})
            for (const auto &[which, shown] : rows)
                QTest::addRow("%s %dx%d", which, size.width(), size.height())
                    << QString::fromLatin1(which) << size << shown;
    }

    // Every text of the card has the height its width needs and the width a line needs, lies inside
    // the card, and the card inside the window; the texts are the system's own, unchanged.
    void wholeTextShownAtEveryWindowSize()
    {
        QFETCH(QString, which);
        QFETCH(QSize, window);
        QFETCH(QStringList, shown);
        PageHarness h(window);
        // The dialog belongs to the window's widget tree, not to this test; QPointer turns null if
        // it is deleted.
        QPointer<AppDialog> dialog = open(which, h);
        QVERIFY(dialog);
        QFrame *card = dialog->card();
        // The dialog itself covers the whole window. The box the user sees is its card, which is
        // measured separately.
        QCOMPARE(dialog->geometry(), h.rect());
        // The card's own position is relative to its parent, so its corner is mapped into window
        // coordinates before the two are compared.
        const QRect cardRect(card->mapTo(&h, QPoint()), card->size());
        QVERIFY2(h.rect().contains(cardRect),
                 qPrintable(u"card %1,%2 %3x%4"_s.arg(cardRect.x())
                                .arg(cardRect.y())
                                .arg(cardRect.width())
                                .arg(cardRect.height())));

        QStringList texts;
        QStringList problems;
        for (QWidget *w : card->findChildren<QWidget *>()) {
            // Parts hidden within the card take no room and are not read, so they must not count
            // as shown or as too small.
            if (!w->isVisibleTo(card))
                continue;
            const std::optional<TextShown> t = textOf(w);
            if (!t)
                continue;
            texts << t->text;
            const QRect inCard(w->mapTo(card, QPoint()), w->size());
            if (!card->rect().contains(inCard))
                problems << t->text + u": outside the card"_s;
            if (!t->problem.isEmpty())
                problems << t->text + u": "_s + t->problem;
            // U+2026 is the ellipsis character that Qt puts in when it shortens text. The
            // downloading title ends in three plain dots, so it does not trip this check.
            if (t->text.contains(QChar(0x2026)))
                problems << t->text + u": elided"_s;
        }
        // Problems are gathered and reported together, so one run lists every text that does not
        // fit.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        for (const QString &text : shown)
            QVERIFY2(texts.contains(text),
                     qPrintable(u"not shown: "_s + text + u"\nshown: "_s + texts.join(u" | "_s)));
    }

    void confirmationReadAsItsTitleAndQuestion_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        // With the two rows added after the loop, these are exactly the seven names for which
        // question() has a text.
        for (const char *which : {"transaction", "client", "clients", "product", "productSold"})
            QTest::addRow("%s", which) << QString::fromLatin1(which) << u"تأكيد الحذف"_s;
        QTest::addRow("products") << u"products"_s << u"حذف المحددة"_s;
        QTest::addRow("signOut") << u"signOut"_s << u"تسجيل الخروج"_s;
    }

    // A confirmation is a dialog to a screen reader, named by its title and described by its whole
    // question, which is read out when the dialog opens and takes the focus.
    void confirmationReadAsItsTitleAndQuestion()
    {
        QFETCH(QString, which);
        QFETCH(QString, title);
        PageHarness h;
        QPointer<AppDialog> dialog = open(which, h);
        QVERIFY(dialog);
        // Focus is checked first, since it is what makes a screen reader announce the dialog.
        QVERIFY(dialog->hasFocus());
        // Qt keeps ownership of the interface, so it must not be deleted here.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(dialog.data());
        QVERIFY(spoken);
        QCOMPARE(spoken->role(), QAccessible::Dialog);
        QCOMPARE(spoken->text(QAccessible::Name), title);
        // Must equal the full question, including the second line of "productSold" and "products".
        QCOMPARE(spoken->text(QAccessible::Description), question(which));
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("dark");
        for (const QSize size : {QSize(1366, 768), QSize(1024, 768)})
            for (const bool dark : {true, false})
                QTest::addRow("transaction_delete_%dx%d_%s", size.width(), size.height(),
                              dark ? "dark" : "light")
                    << size << dark;
    }

    // The transaction delete confirmation over its page, for the eye (POS_SCREENSHOT_DIR).
    void screenshots()
    {
        QFETCH(QSize, window);
        QFETCH(bool, dark);
        PageHarness h(window);
        // Set before the page is built, so the page and the dialog both start in the chosen theme.
        h.setDark(dark);
        QVERIFY(open(u"transaction"_s, h));
        // Checks that a picture was taken, not what it looks like; no reference image is compared.
        QVERIFY(!h.shot(QString::fromLatin1(QTest::currentDataTag())).isNull());
    }
};

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(DialogTextsTest)
#include "dialog_texts_test.moc"
