#include "blocs/auth_bloc/auth_cubit.h"
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/general/message_bar.h"
#include "components/index/update_progress_dialog.h"
#include "components/product_screen/excel_sheet.h"
#include "screens/auth/auth_screen.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/clients/add_edit_client_dialog.h"
#include "screens/clients/clients.h"
#include "screens/employees/add_edit_employee_dialog.h"
#include "screens/employees/employees.h"
#include "screens/index/main_dashboard.h"
#include "screens/products/products.h"
#include "screens/products/products_table.h"
#include "screens/settings/settings.h"
#include "screens/transactions/transactions.h"
#include "screens/transactions/transactions_table.h"
#include "services/apis/request_frame.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/stores/keyring_session.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/sign_in_window.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A screen reader that keeps a cache (pos_cached_reader, through libatspi), in a process of its own:
// what it hears, and its answers to the commands sent.
class CachedReader : public QObject
{
public:
    // Waiting on a check: the reader walks the whole window twice, asking each element over the bus.
    static constexpr int answerLimitMs = 120000;

    bool start(QString *problem)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
            while (m_process.canReadLine()) {
                const QJsonObject line = QJsonDocument::fromJson(m_process.readLine()).object();
                if (line.contains(u"reply"_s))
                    m_replies << line;
                else
                    m_heard << line;
            }
        });
        m_process.start(QStringLiteral(POS_CACHED_READER),
                        {QString::number(QCoreApplication::applicationPid())});
        if (!m_process.waitForStarted(10000)) {
            *problem = u"the reader %1 did not start: %2"_s.arg(QStringLiteral(POS_CACHED_READER),
                                                                m_process.errorString());
            return false;
        }
        if (!QTest::qWaitFor(
                [this] { return !m_heard.isEmpty() || m_process.state() == QProcess::NotRunning; }, 20000)
            || m_heard.isEmpty() || m_heard.first()[u"event"_s] != u"listening"_s) {
            *problem = u"the reader does not listen (it says why above)"_s;
            return false;
        }
        m_heard.clear();
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The reply to command; none when the reader ended or did not answer in time. The event loop
    // runs meanwhile, without a pause: the window answers every call the reader makes.
    std::optional<QJsonObject> ask(const QByteArray &command)
    {
        m_replies.clear();
        m_process.write(command + '\n');
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (!m_replies.isEmpty())
                loop.quit();
        });
        connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        limit.start(answerLimitMs);
        if (m_replies.isEmpty() && m_process.state() != QProcess::NotRunning)
            loop.exec();
        if (m_replies.isEmpty())
            return std::nullopt;
        return m_replies.takeFirst();
    }

    const QList<QJsonObject> &heard() const { return m_heard; }
    void forget() { m_heard.clear(); }

    // What it heard of kind event, its name among names.
    QList<QJsonObject> heard(const QString &event) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &line : m_heard)
            if (line[u"event"_s] == event)
                out << line;
        return out;
    }

private:
    QProcess m_process;
    QList<QJsonObject> m_heard;
    QList<QJsonObject> m_replies;
};

// What bus_session.sh unlocks its keyring with.
const QByteArray sessionKeyringPassword = "bus-keyring";

QString describe(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The widget behind the element at an object path of the bridge, and those it lies in.
QString widgetAt(const QString &path)
{
    const QAccessible::Id id = path.section(u'/', -1).toUInt();
    QAccessibleInterface *iface = id ? QAccessible::accessibleInterface(id) : nullptr;
    QObject *object = iface ? iface->object() : nullptr;
    if (!object && iface && iface->parent())
        object = iface->parent()->object();
    QStringList chain;
    for (; object && chain.size() < 4; object = object->parent())
        chain << QString::fromLatin1(object->metaObject()->className()) + u'#' + object->objectName();
    return chain.isEmpty() ? u"(none)"_s : chain.join(u" < "_s);
}

QLineEdit *shownField(QWidget *page, const QString &label)
{
    for (QLineEdit *e : page->findChildren<QLineEdit *>())
        if (e->accessibleName() == label && e->isVisible())
            return e;
    return nullptr;
}

template<typename T> T *shownChild(QWidget *within, const QString &name = {})
{
    for (T *t : within->findChildren<T *>(name))
        if (t->isVisible())
            return t;
    return nullptr;
}

} // namespace

// The application as a screen reader that keeps a cache reads it, as Orca does through libatspi: the
// real root on the accessibility bus, signed in as the demo owner against the stand-in backend, and
// pos_cached_reader beside it. After each opening, change and message, every element the reader holds
// must be what the window answers afresh (name, description, role and the states it listens to), and
// every message and error the window shows must reach it as the event a screen reader speaks it by:
// an element of the notification role becoming showing, named by the message, with nothing under it
// said twice. An error under a field is heard again with the field when the focus reaches it. Run by
// bus_session.sh: Xvfb, the xcb platform with its bridge on, and a session bus of its own.
class AccessibilityCacheTest : public QObject
{
    Q_OBJECT

    // A message heard by a reader: the bus carries it within this, on a loaded machine too.
    static constexpr int hearLimitMs = 10000;

    BackendProcess m_shop;
    PageHarness *m_harness = nullptr;
    MainDashboard *m_dashboard = nullptr;
    CachedReader m_reader;

    // Every element the reader holds is what the window answers now.
    void check(const QString &what)
    {
        // Animations and refetches that follow a change end first.
        QTest::qWait(600);
        const std::optional<QJsonObject> reply = m_reader.ask("check");
        QVERIFY2(reply, qPrintable(what + u": the reader did not answer its check"_s));
        const QJsonArray stale = (*reply)[u"stale"_s].toArray();
        QStringList named;
        for (const QJsonValue &v : stale)
            if (named.size() < 12)
                named << describe(v.toObject()) + u" "_s + widgetAt(v.toObject()[u"path"_s].toString());
        qInfo().noquote() << u"%1: %2 elements, %3 stale"_s.arg(what)
                                 .arg((*reply)[u"elements"_s].toInt())
                                 .arg(stale.size());
        QVERIFY2(stale.isEmpty(),
                 qPrintable(u"%1: %2 elements the reader holds are stale: %3"_s.arg(what)
                                .arg(stale.size())
                                .arg(named.join(u"; "_s))));
    }

    // The reader reads the whole window through its cache.
    void readAll(const QString &what)
    {
        QTest::qWait(300);
        const std::optional<QJsonObject> reply = m_reader.ask("read");
        QVERIFY2(reply, qPrintable(what + u": the reader did not read the window"_s));
    }

    // The reader hears message shown as a notification, once; what else it says of it is nothing
    // but the message.
    void hearNotice(const QString &message, const QString &what)
    {
        QVERIFY2(!message.isEmpty(), qPrintable(what + u": no message shown"_s));
        const auto matching = [&] {
            QList<QJsonObject> out;
            for (const QJsonObject &o : m_reader.heard(u"shown"_s))
                if (o[u"name"_s].toString() == message)
                    out << o;
            return out;
        };
        QStringList heard;
        const bool came = QTest::qWaitFor([&] { return !matching().isEmpty(); }, hearLimitMs);
        for (const QJsonObject &o : m_reader.heard(u"shown"_s))
            heard << describe(o);
        QVERIFY2(came,
                 qPrintable(u"%1: «%2» is not heard as a notification; heard: %3"_s.arg(
                     what, message, heard.isEmpty() ? u"nothing"_s : heard.join(u"; "_s))));
        // A second event for the same message would come right after the first.
        QTest::qWait(300);
        const QList<QJsonObject> said = matching();
        heard.clear();
        for (const QJsonObject &o : said)
            heard << describe(o) + u" "_s + widgetAt(o[u"path"_s].toString());
        QVERIFY2(said.size() == 1,
                 qPrintable(u"%1: «%2» is heard %3 times: %4"_s.arg(what, message)
                                .arg(said.size())
                                .arg(heard.join(u"; "_s))));
        const QJsonObject notice = said.first();
        QVERIFY2(notice[u"role"_s] == u"notification"_s, qPrintable(what + u": "_s + describe(notice)));
        QVERIFY2(notice[u"labels"_s].toArray().isEmpty(),
                 qPrintable(what + u": said beside the message: "_s + describe(notice)));
    }

    QWidget *currentPage() const { return m_dashboard->pagedArea()->currentWidget(); }

    void toPage(AppScreen screen) { goToPage(m_dashboard, screen); }

    template<typename T> T *page()
    {
        auto *p = qobject_cast<T *>(currentPage());
        return p ? p : currentPage()->findChild<T *>();
    }

    // A product of the demo shop with stock enough to sell.
    std::optional<Product> sellable(int skip = 0) const
    {
        for (const Product &p : std::as_const(*AppGlobals::productsModel->products))
            if (p.productQuota.value_or(0) >= 5 && p.productCode && skip-- == 0)
                return p;
        return std::nullopt;
    }

    // At the till, p sold for cash.
    void sell(const Product &p)
    {
        toPage(AppScreen::cashier);
        auto *till = page<CashierScreen2>();
        QVERIFY(till);
        replaceText(till->searchEdit(), *p.productCode);
        QTest::keyClick(till->searchEdit(), Qt::Key_Return);
        QTRY_COMPARE(till->cubit()->cart().size(), 1);
        QTest::mouseClick(till->summary()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(till->cubit()->cart().isEmpty(), 10000);
        replaceText(till->searchEdit(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(RequestFrame::sendsInFlightForTesting(), 0, 10000);
    }

    // The products page's row showing product id, clicked.
    void openProduct(qint64 id)
    {
        auto *products = page<ProductsScreen2>();
        QVERIFY(products);
        int row = -1;
        for (qsizetype i = 0; i < products->visible().size(); ++i)
            if (products->visible().at(i)->productId == id)
                row = int(i);
        QVERIFY2(row >= 0, "the product is not listed");
        products->table()->view()->scrollTo(products->table()->model()->index(row, 0));
        QTest::mouseClick(products->table()->view()->viewport(), Qt::LeftButton, {},
                          products->table()->cellRect(row, ProductsTableModel::product).center());
        QTRY_VERIFY(products->selected() && products->selected()->productId == id);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY(qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        PrintService::installHooks();
        AppSecured::setServiceName(u"sorvanta_test_accessibility_cache"_s);
        SplashScreen::setTimeScaleForTesting(0.03);
        QVERIFY(m_shop.start(true));
        RequestFrame::setTokenSourceForTesting({});
        waitTask(AppSecured::clear());
        m_harness = new PageHarness();
        m_harness->show(new AppRoot(m_harness->host()));
        AuthScreen *signIn = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((signIn = shownSignInPage(*m_harness)), 15000);
        m_harness->window()->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->window()->isActiveWindow(), 5000);
        QString problem;
        QVERIFY2(m_reader.start(&problem), qPrintable(problem));
        // The bridge sends events once it has heard of the reader's listeners from the registry: the
        // focus moves between the sign-in fields until the reader hears it.
        QLineEdit *email = shownField(signIn, u"البريد الإلكتروني"_s);
        QLineEdit *password = shownField(signIn, u"كلمة المرور"_s);
        QVERIFY(email && password);
        bool heard = false;
        for (int i = 0; i < 40 && !heard; ++i) {
            (i % 2 ? password : email)->setFocus(Qt::TabFocusReason);
            heard = QTest::qWaitFor([&] { return !m_reader.heard(u"focus"_s).isEmpty(); }, 500);
        }
        QVERIFY2(heard, "the reader hears no focus event of the application in 20 s");
    }

    void cleanupTestCase()
    {
        m_reader.stop();
        delete m_harness;
        m_harness = nullptr;
        waitTask(AppSecured::clear());
        AppGlobals::forgetAccount();
    }

    // A sign-in the backend refuses: the window's own bar says why.
    void signInRefused()
    {
        AuthScreen *signIn = shownSignInPage(*m_harness);
        QVERIFY(signIn);
        readAll(u"sign-in page"_s);
        m_reader.forget();
        for (const auto &[label, text] :
             {std::pair {u"البريد الإلكتروني"_s, QString::fromLatin1(BackendProcess::demoOwnerEmail)},
              std::pair {u"كلمة المرور"_s, QString::fromLatin1(BackendProcess::demoPassword) + u'0'}}) {
            QLineEdit *e = shownField(signIn, label);
            QVERIFY(e);
            typeKeys(e, text);
        }
        QTest::mouseClick(signIn->findChild<QPushButton *>(u"submit"_s), Qt::LeftButton);
        MessageBar *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bar = MessageBar::inWindow(signIn)) && !bar->currentText().isEmpty(),
                                 10000);
        hearNotice(bar->currentText(), u"sign-in refused"_s);
        check(u"sign-in refused"_s);
        // The bar's message goes before the next one is looked for.
        QTRY_VERIFY_WITH_TIMEOUT(bar->currentText().isEmpty(), 10000);
    }

    // The password mended and sent again.
    void signIn()
    {
        AuthScreen *signIn = shownSignInPage(*m_harness);
        QVERIFY(signIn);
        QLineEdit *password = shownField(signIn, u"كلمة المرور"_s);
        password->setFocus();
        password->end(false);
        QTest::keyClick(password, Qt::Key_Backspace);
        // The bridge holds each key until the registry has seen it.
        QTRY_COMPARE(password->text(), QString::fromLatin1(BackendProcess::demoPassword));
        QTest::mouseClick(signIn->findChild<QPushButton *>(u"submit"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((m_dashboard = qobject_cast<MainDashboard *>(
                                      qobject_cast<AppRoot *>(m_harness->host()->top())->navigator()->top()))
                                     && AppGlobals::currentUser
                                     && m_dashboard->findChild<QWidget *>(u"settingsButton"_s),
                                 60000);
        QTest::qWait(800);
        check(u"signed in"_s);
    }

    // At the till: the checkout pressed on an empty cart, a sale, the empty checkout again, each
    // message heard in its turn, and the bar read before the first one holds what shows.
    void tillMessages()
    {
        toPage(AppScreen::cashier);
        auto *till = page<CashierScreen2>();
        QVERIFY(till);
        readAll(u"till"_s);
        m_reader.forget();
        const QString empty = u"لا يوجد منتجات في السلة"_s;
        QTest::mouseClick(till->summary()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(till->messageBar()->currentText(), empty);
        hearNotice(empty, u"an empty checkout"_s);
        check(u"an empty checkout"_s);

        const std::optional<Product> p = sellable();
        QVERIFY(p);
        replaceText(till->searchEdit(), *p->productCode);
        QTest::keyClick(till->searchEdit(), Qt::Key_Return);
        QTRY_COMPARE(till->cubit()->cart().size(), 1);
        m_reader.forget();
        QTest::mouseClick(till->summary()->confirmButton(), Qt::LeftButton);
        // The sale's message waits for the first to go, and replaces it.
        QTRY_VERIFY_WITH_TIMEOUT(
            till->messageBar()->currentIsSuccess() && !till->messageBar()->currentText().isEmpty(), 15000);
        const QString saved = till->messageBar()->currentText();
        hearNotice(saved, u"a sale"_s);
        m_reader.forget();
        QTest::mouseClick(till->summary()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(till->messageBar()->currentText() == empty, 15000);
        hearNotice(empty, u"the empty checkout again"_s);
        check(u"the till after three messages"_s);
        replaceText(till->searchEdit(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(till->messageBar()->currentText().isEmpty(), 10000);
    }

    // The products page's panel opened, on another product, closed and opened again.
    void productPanels()
    {
        toPage(AppScreen::products);
        auto *products = page<ProductsScreen2>();
        QVERIFY(products);
        QTRY_VERIFY_WITH_TIMEOUT(products->visible().size() >= 3, 10000);
        readAll(u"products"_s);
        const qint64 first = products->visible().at(0)->productId.value();
        const qint64 second = products->visible().at(1)->productId.value();
        const qint64 third = products->visible().at(2)->productId.value();
        openProduct(first);
        check(u"a product's panel opened"_s);
        openProduct(second);
        check(u"another product in the panel"_s);
        products->setShown(nullptr);
        QTRY_VERIFY(!products->selected());
        check(u"the panel closed"_s);
        openProduct(third);
        check(u"the panel opened on a third product"_s);
    }

    // A product's panel open while it sells at the till, and the transactions page after the sale.
    void afterASale()
    {
        const std::optional<Product> p = sellable(1);
        QVERIFY(p);
        toPage(AppScreen::products);
        openProduct(p->productId.value());
        toPage(AppScreen::transactions);
        readAll(u"transactions"_s);
        sell(*p);
        toPage(AppScreen::products);
        check(u"the products panel after its product sold"_s);
        toPage(AppScreen::transactions);
        check(u"the transactions page after a sale"_s);
    }

    // A product deleted from its row: the page's toast.
    void productToast()
    {
        toPage(AppScreen::products);
        auto *products = page<ProductsScreen2>();
        QVERIFY(products);
        products->setShown(nullptr);
        int row = -1;
        for (qsizetype i = 0; i < products->visible().size() && row < 0; ++i)
            if (products->visible().at(i)->productSales.value_or(0) == 0)
                row = int(i);
        QVERIFY(row >= 0);
        products->table()->view()->scrollTo(products->table()->model()->index(row, 0));
        readAll(u"products before a deletion"_s);
        m_reader.forget();
        const QRect actions = products->table()->cellRect(row, ProductsTableModel::actions);
        QTest::mouseClick(products->table()->view()->viewport(), Qt::LeftButton, {},
                          products->table()->delegate()->deleteRect(actions).center());
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<QWidget *>(u"deleteDialog"_s)) && dialog->isVisible());
        pressNamed(dialog, u"confirmDelete"_s);
        QLabel *message = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((message = shownChild<QLabel>(m_harness->window(), u"toastMessage"_s)),
                                 10000);
        hearNotice(message->text(), u"a product deleted"_s);
        check(u"the toast of a deletion"_s);
    }

    // A client the backend refuses keeps its dialog open with the reason: heard as it shows, and
    // again when another refusal replaces it.
    void clientDialogError()
    {
        toPage(AppScreen::clients);
        auto *clients = page<ClientsScreen2>();
        QVERIFY(clients);
        QTest::mouseClick(clients->addButton(), Qt::LeftButton);
        AddEditClientDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<AddEditClientDialog *>()) && dialog->isVisible());
        QTest::qWait(400);
        readAll(u"the client dialog"_s);
        for (int round = 0; round < 2; ++round) {
            m_reader.forget();
            pressNamed(dialog, u"saveButton"_s);
            auto *error = dialog->findChild<QLabel *>(u"saveError"_s);
            QTRY_VERIFY_WITH_TIMEOUT(error && error->isVisible() && !error->text().isEmpty(), 10000);
            hearNotice(error->text(), u"a client refused, round %1"_s.arg(round + 1));
        }
        check(u"the client dialog's refusal"_s);
        pressNamed(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!m_harness->findChild<AddEditClientDialog *>());
    }

    // The same dialog opened from the till's client picker, where no bar says the holder's
    // messages: its own line is heard.
    void tillClientDialogError()
    {
        toPage(AppScreen::cashier);
        auto *till = page<CashierScreen2>();
        QVERIFY(till);
        till->showClientPicker(false);
        QWidget *picker = nullptr;
        QTRY_VERIFY((picker = shownChild<QWidget>(m_harness->window(), u"clientPicker"_s)));
        pressNamed(picker, u"addParty"_s);
        AddEditClientDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<AddEditClientDialog *>()) && dialog->isVisible());
        QTest::qWait(400);
        readAll(u"the client dialog over the till"_s);
        m_reader.forget();
        pressNamed(dialog, u"saveButton"_s);
        auto *error = dialog->findChild<QLabel *>(u"saveError"_s);
        QTRY_VERIFY_WITH_TIMEOUT(error && error->isVisible() && !error->text().isEmpty(), 10000);
        hearNotice(error->text(), u"a client refused at the till"_s);
        check(u"the till's client dialog's refusal"_s);
        pressNamed(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!m_harness->findChild<AddEditClientDialog *>());
        // The picker comes back after the dialog, and is closed.
        QWidget *again = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((again = shownChild<QWidget>(m_harness->window(), u"clientPicker"_s)), 5000);
        // A press alone: the bridge holds a key until the registry answers, and Qt's bridge loses
        // (leaks) a release whose widget went meanwhile, as the picker goes on the press.
        QTest::keyPress(again, Qt::Key_Escape);
        QTRY_VERIFY(!shownChild<QWidget>(m_harness->window(), u"clientPicker"_s));
    }

    // An employee saved with its required fields empty: each error under its field heard as it
    // shows, and with its field when the focus reaches it.
    void employeeFieldErrors()
    {
        toPage(AppScreen::employees);
        auto *employees = page<EmployeesScreen2>();
        QVERIFY(employees);
        m_harness->window()->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->window()->isActiveWindow(), 5000);
        QTest::mouseClick(employees->addButton(), Qt::LeftButton);
        AddEditEmployeeDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<AddEditEmployeeDialog *>()) && dialog->isVisible());
        QTest::qWait(400);
        readAll(u"the employee dialog"_s);
        m_reader.forget();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QList<QLineEdit *> failed;
        for (QLineEdit *e : dialog->edits())
            if (QLabel *error = dialog->errorLabel(e); error && error->isVisible())
                failed << e;
        QVERIFY(!failed.isEmpty());
        for (QLineEdit *e : failed) {
            QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(dialog->errorLabel(e));
            hearNotice(notice->text(QAccessible::Name), u"a field's error"_s);
        }
        for (QLineEdit *e : failed) {
            dialog->cancelButton()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(dialog->cancelButton()->hasFocus());
            QTest::qWait(200);
            m_reader.forget();
            e->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(!m_reader.heard(u"focus"_s).isEmpty(), hearLimitMs);
            const QJsonObject focus = m_reader.heard(u"focus"_s).last();
            QVERIFY2(focus[u"description"_s].toString() == dialog->errorLabel(e)->text(),
                     qPrintable(u"the field «%1» is heard without its error: %2"_s.arg(e->accessibleName(),
                                                                                       describe(focus))));
        }
        check(u"the employee dialog's errors"_s);
        pressNamed(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!m_harness->findChild<AddEditEmployeeDialog *>());
    }

    // The support form sent with blanks only (refused), then with a report: the settings page's
    // banner each time.
    void settingsBanner()
    {
        pressNamed(m_dashboard, u"settingsButton"_s);
        QWidget *settings = nullptr;
        QTRY_VERIFY((settings = m_harness->findChild<SettingsScreen2 *>()) && settings->isVisible());
        pressNamed(settings, u"settingsNav3"_s);
        QTest::qWait(400);
        readAll(u"the support section"_s);
        auto *field = settings->findChild<QWidget *>(u"reportField"_s);
        QVERIFY(field);
        for (const QString &report : {u"   "_s, u"الطابعة لا تطبع الفاتورة"_s}) {
            m_reader.forget();
            typeKeys(field, report);
            // The bridge holds each key until the registry has seen it.
            auto *send = settings->findChild<QPushButton *>(u"sendReport"_s);
            QTRY_VERIFY(send && send->isEnabled());
            pressNamed(settings, u"sendReport"_s);
            QWidget *banner = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((banner = shownChild<QWidget>(m_harness->window(), u"snackBar"_s)),
                                     10000);
            hearNotice(banner->accessibleName(), u"a report sent"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!shownChild<QWidget>(m_harness->window(), u"snackBar"_s), 10000);
        }
        check(u"the settings page's banners"_s);
        pressNamed(settings, u"settingsBack"_s);
        QTest::qWait(600);
    }

    // A workbook the import cannot read, twice: the import dialog's bar each time, the second
    // replacing the first while it shows.
    void importSnack()
    {
        toPage(AppScreen::products);
        auto *products = page<ProductsScreen2>();
        QVERIFY(products);
        pressNamed(products, u"import"_s);
        BulkImportDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<BulkImportDialog *>()) && dialog->isVisible());
        QTest::qWait(400);
        readAll(u"the import dialog"_s);
        QTemporaryDir dir;
        for (const QString &name : {u"prices.xlsx"_s, u"stock.xlsx"_s}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a workbook: " + name.toUtf8());
            file.close();
            m_reader.forget();
            QSignalSpy read(dialog, &BulkImportDialog::fileRead);
            BulkImportDialog::setNextFileName(file.fileName());
            pressNamed(dialog, u"mainButton"_s);
            QVERIFY(!read.isEmpty() || read.wait(20000));
            auto *bar = dialog->findChild<QWidget *>(u"messageBar"_s);
            QVERIFY(bar && bar->isVisible());
            hearNotice(bar->accessibleName(), u"a workbook refused (%1)"_s.arg(name));
        }
        check(u"the import dialog's refusals"_s);
        pressNamed(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!m_harness->findChild<BulkImportDialog *>());
    }

    // An update whose download fails: the progress dialog's status as it opens, then its failure.
    void updateFailure()
    {
        // A server that takes the download's request and drops it when told.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> taken;
        bool dropping = false;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                taken << socket;
                // The request tried again is dropped at once.
                if (dropping)
                    socket->abort();
            }
        });
        auto *progress = new UpdateProgressDialog(
            u"http://127.0.0.1:%1/downloads/setup.exe"_s.arg(server.serverPort()), m_harness->host());
        QPointer<UpdateProgressDialog> guard = progress;
        m_reader.forget();
        progress->open();
        hearNotice(progress->statusText(), u"an update's download"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!taken.isEmpty(), 10000);
        m_reader.forget();
        dropping = true;
        for (QTcpSocket *socket : std::as_const(taken))
            socket->abort();
        QTRY_VERIFY_WITH_TIMEOUT(progress->isFailed(), 15000);
        hearNotice(progress->statusText(), u"an update failed"_s);
        check(u"the update's failure"_s);
        QPushButton *close = nullptr;
        for (QPushButton *b : progress->findChildren<QPushButton *>())
            if (b->text() == u"إغلاق"_s && b->isVisible())
                close = b;
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!guard);
    }

    // A token saved while the keyring is locked: the window's notice while its prompt waits.
    void keyringWait()
    {
        FakePrompter prompter;
        QString problem;
        QVERIFY2(prompter.start(&problem), qPrintable(problem));
        KeyringSession session;
        QVERIFY2(session.lockDefault(&problem), qPrintable(problem));
        prompter.setAnswer(FakePrompter::Answer::Password, 3000, sessionKeyringPassword);
        m_reader.forget();
        auto save = AppSecured::saveString(u"tok-cache"_s);
        QWidget *notice = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (notice = shownChild<QWidget>(m_harness->window(), u"keyringNotice"_s)); }, 10000);
        QVERIFY2(shown,
                 qPrintable(u"no notice of the keyring's wait: waiting %1, prompts %2"_s
                                .arg(AppSecured::isWaiting() ? u"yes"_s : u"no"_s)
                                .arg(prompter.prompts())));
        hearNotice(AppSecured::waitingMessage(), u"the keyring's wait"_s);
        check(u"the keyring's notice"_s);
        waitTask(std::move(save));
        QTRY_VERIFY(!shownChild<QWidget>(m_harness->window(), u"keyringNotice"_s));
    }

    // The application opened again with the backend gone: the starting screen's error card, then
    // the same error again after its retry.
    void splashErrors()
    {
        m_shop.stop();
        delete m_harness;
        m_dashboard = nullptr;
        m_harness = new PageHarness();
        m_reader.forget();
        m_harness->show(new AppRoot(m_harness->host()));
        m_harness->window()->activateWindow();
        SplashScreen *splash = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((splash = m_harness->findChild<SplashScreen *>()) && splash->errorMessage(),
                                 20000);
        hearNotice(*splash->errorMessage(), u"the starting screen's error"_s);
        check(u"the starting screen's error"_s);
        m_reader.forget();
        pressNamed(splash, u"retryButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!splash->errorMessage(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(splash->errorMessage(), 20000);
        hearNotice(*splash->errorMessage(), u"the starting screen's error after a retry"_s);
        check(u"the starting screen's error again"_s);
    }
};

QTEST_MAIN(AccessibilityCacheTest)
#include "accessibility_cache_test.moc"
