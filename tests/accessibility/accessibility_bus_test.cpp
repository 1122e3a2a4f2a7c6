#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/product_screen/excel_sheet.h"
#include "screens/auth/auth_screen.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/employees/attendance_dialog.h"
#include "screens/employees/employee_chooser.h"
#include "screens/employees/employees.h"
#include "screens/index/main_dashboard.h"
#include "screens/settings/settings.h"
#include "screens/transactions/date_range_dialog.h"
#include "services/apis/request_frame.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/sign_in_window.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

QtMessageHandler testHandler = nullptr;

// Qt's own table and tree interfaces warn of a cell or child past their end that the bridge passed
// them: a view that escaped our layer. Kept for the test function they were printed in to fail on.
const QStringList qtTableWarnings
    = {u"QAccessibleTable::cellAt: invalid index"_s, u"QAccessibleTable::child: Invalid index"_s,
       u"Requested invalid tree cell"_s, u"QAccessibleTree::indexFromLogical: invalid index"_s};
QMutex escapedLock;
QStringList escaped;
int escapedCount = 0;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt's own warning about each text offset past the end that the reader asks for, by the hundred.
    if (type == QtWarningMsg && message.startsWith(u"QTextCursor::setPosition: Position"_s))
        return;
    // The bridge's note of each element of the pass before that is gone, asked again.
    if (type == QtWarningMsg && qstrcmp(context.category, "qt.accessibility.atspi") == 0
        && (message.contains(u"Accessible invalid:"_s)
            || message.contains(u"Could not find accessible on path:"_s)))
        return;
    if (type == QtWarningMsg
        && std::any_of(qtTableWarnings.begin(), qtTableWarnings.end(),
                       [&](const QString &s) { return message.startsWith(s); })) {
        QMutexLocker lock(&escapedLock);
        ++escapedCount;
        if (escaped.size() >= 3)
            return;
        escaped << message;
    }
    testHandler(type, context, message);
}

// Counts what a reader reaches of the application from its root, as the bridge lists it, and keeps
// the names of the elements within the interface mark, in the order met.
void walkTree(QAccessibleInterface *iface, int depth, bool inside, QAccessibleInterface *mark,
              QSet<QAccessible::Id> &seen, qsizetype &count, QStringList &names)
{
    // As deep as the reader goes.
    constexpr int maxDepth = 60;
    ++count;
    inside = inside || iface == mark;
    if (inside) {
        const QString name = iface->text(QAccessible::Name);
        if (!name.isEmpty())
            names << name;
    }
    if (depth >= maxDepth)
        return;
    for (int i = 0, n = iface->childCount(); i < n; ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || !child->isValid())
            continue;
        const QAccessible::Id id = QAccessible::uniqueId(child);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        walkTree(child, depth + 1, inside, mark, seen, count, names);
    }
}

// The name of the element under the view's focus, as the view's interface gives it.
QString focusName(QAbstractItemView *view)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *focus = iface ? iface->focusChild() : nullptr;
    return focus ? focus->text(QAccessible::Name) : QString();
}

template<typename T> T *shownTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

} // namespace

// The application on the accessibility bus a Linux desktop runs, asked by a screen reader in a
// process of its own (pos_read_window --probe) for what lies past every element's counts: the child
// at -1, at its count and past it, text past its end, a selected child, a table cell and an action
// past their counts, and after each change, the elements it counted before with their old counts.
// The real root, signed in as the demo owner against the stand-in backend: the sign-in page in its
// three modes, every page of the title bar, the transactions page's calendar, the attendance
// dialog's combo box with its list open, the settings page opened from the till while the reader
// reads on, the receipt's print dialog with its options and the bulk import's file picker in two
// folders. Every call gets an answer, a pass over a still window reaches every element the
// application shows in-process and names of the page's own, and the application lives. A second
// reader (pos_read_window --focus) hears the focus events while the keyboard walks the products and
// transactions tables and the date-range calendar: each names the element under the focus. Run by
// bus_session.sh: Xvfb, the xcb platform with its bridge on, and a session bus of its own.
class AccessibilityBusTest : public QObject
{
    Q_OBJECT

    // One probe on a loaded machine under AddressSanitizer; a call the reader asks waits 3 s at most,
    // and a long probe says so every 30 s.
    static constexpr int probeLimitMs = 120000;
    // A reader that is there starts at once.
    static constexpr int startLimitMs = 10000;
    // How long a focus event takes to be heard, read and printed.
    static constexpr int hearLimitMs = 5000;
    // How long the reader reads on while the settings page arrives: time for a pass or two.
    static constexpr int readOnMs = 5000;

    BackendProcess m_shop;
    PageHarness *m_harness = nullptr;
    MainDashboard *m_dashboard = nullptr;
    NavigatorHost *m_navigator = nullptr;
    QTemporaryDir m_dir;
    QString m_report;
    // The focus events the listening reader heard: {"event", "path", "role", "name"}.
    std::unique_ptr<QProcess> m_listener;
    QList<QJsonObject> m_heard;

    // The reader with those arguments, started; none, and why in m_report, when it does not start.
    std::unique_ptr<QProcess> startReader(const QStringList &args, const QString &what)
    {
        auto reader = std::make_unique<QProcess>();
        // What it says of a call left unanswered reaches the test's output even when the application
        // (this program) died of that call.
        reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader->start(QStringLiteral(POS_READ_WINDOW), args);
        if (!reader->waitForStarted(startLimitMs)) {
            m_report = u"%1: the reader %2 did not start: %3"_s.arg(what, QStringLiteral(POS_READ_WINDOW),
                                                                    reader->errorString());
            return nullptr;
        }
        return reader;
    }

    QStringList probeArgs(int forMs) const
    {
        QStringList args {u"--probe"_s, m_dir.filePath(u"counted.json"_s),
                          QString::number(QCoreApplication::applicationPid())};
        if (forMs > 0)
            args << QString::number(forMs);
        return args;
    }

    // Waits for the reader with the event loop running: the bridge answers it on this thread.
    bool finished(QProcess &reader, const QString &what)
    {
        QSignalSpy done(&reader, &QProcess::finished);
        if (reader.state() != QProcess::NotRunning && !done.wait(probeLimitMs)) {
            reader.kill();
            reader.waitForFinished();
            m_report = u"%1: the reader did not end within %2 s"_s.arg(what).arg(probeLimitMs / 1000);
            return false;
        }
        m_report = what + u": "_s + QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
        if (reader.exitStatus() != QProcess::NormalExit)
            m_report += u" (the reader crashed)"_s;
        else if (reader.exitCode() != 0)
            m_report += u" (the reader failed: exit code %1)"_s.arg(reader.exitCode());
        qInfo().noquote() << m_report;
        return reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
    }

    // What the pass must reach, read in-process now: every element of the application as the
    // bridge lists it, and names spread through within's own (the window's without it).
    void writeExpected(QWidget *within, const QString &path)
    {
        if (!within)
            within = m_harness;
        QSet<QAccessible::Id> seen;
        qsizetype count = 0;
        QStringList names;
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(qApp);
        seen.insert(QAccessible::uniqueId(root));
        walkTree(root, 0, false, QAccessible::queryAccessibleInterface(within), seen, count, names);
        // Six, from the first to the last met.
        constexpr int picked = 6;
        QJsonArray chosen;
        for (int k = 0; k < picked && !names.isEmpty(); ++k) {
            const QString &name = names.at(k * (names.size() - 1) / (picked - 1));
            if (!chosen.contains(name))
                chosen.append(name);
        }
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(QJsonObject {{u"elements"_s, count}, {u"names"_s, chosen}}).toJson());
    }

    // One probe of the whole application: the elements of the last one again, then a pass that
    // must reach what the application shows now and names of within's elements.
    bool probe(const QString &what, QWidget *within = nullptr)
    {
        const QString expected = m_dir.filePath(u"expected.json"_s);
        writeExpected(within, expected);
        std::unique_ptr<QProcess> reader = startReader(probeArgs(0) << u"--expect"_s << expected, what);
        return reader && finished(*reader, what);
    }

    // The page the title bar shows.
    QWidget *currentPage() const { return m_dashboard->pagedArea()->currentWidget(); }

    // A reader listening to the focus events, until stopListening.
    void listen()
    {
        m_heard.clear();
        m_listener = startReader({u"--focus"_s, QString::number(QCoreApplication::applicationPid()),
                                  QString::number(probeLimitMs)},
                                 u"focus events"_s);
        QVERIFY2(m_listener, qPrintable(m_report));
        connect(m_listener.get(), &QProcess::readyReadStandardOutput, this, [this] {
            while (m_listener->canReadLine())
                m_heard << QJsonDocument::fromJson(m_listener->readLine()).object();
        });
        QTRY_VERIFY2_WITH_TIMEOUT(!m_heard.isEmpty() || m_listener->state() == QProcess::NotRunning,
                                  "the reader does not say it listens", 15000);
        QVERIFY2(!m_heard.isEmpty() && m_heard.first()[u"event"_s] == u"listening"_s,
                 "the reader cannot listen to focus events, as it says above");
        m_heard.clear();
        // The application sends focus events once it has heard of the listener from the registry:
        // the focus moves between two buttons of the title bar until one is heard.
        QWidget *window = m_harness->window();
        window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
        auto *a = m_dashboard->findChild<QWidget *>(u"navItem0"_s);
        auto *b = m_dashboard->findChild<QWidget *>(u"navItem1"_s);
        QVERIFY(a && b);
        bool heard = false;
        for (int i = 0; i < 20 && !heard; ++i) {
            (i % 2 ? b : a)->setFocus(Qt::TabFocusReason);
            heard = QTest::qWaitFor([&] { return !m_heard.isEmpty(); }, 500);
        }
        QVERIFY2(heard, "the reader hears no focus event of the application in 10 s");
    }

    void stopListening()
    {
        if (!m_listener)
            return;
        QSignalSpy done(m_listener.get(), &QProcess::finished);
        m_listener->closeWriteChannel();
        if (m_listener->state() != QProcess::NotRunning && !done.wait(10000)) {
            m_listener->kill();
            m_listener->waitForFinished();
        }
        m_listener.reset();
    }

    QString lastHeard() const
    {
        return m_heard.isEmpty() ? u"nothing"_s
                                 : u"%1 \"%2\" (%3)"_s.arg(m_heard.last()[u"role"_s].toString(),
                                                           m_heard.last()[u"name"_s].toString(),
                                                           m_heard.last()[u"path"_s].toString());
    }

    // Gives the view the keyboard and presses the keys on it, one at a time: the focus event heard
    // last names the view or the element under its focus once it has the keyboard, and the element
    // under the focus in-process after each key.
    void walkKeys(QAbstractItemView *view, const QString &what, const QList<Qt::Key> &keys)
    {
        QVERIFY2(view->focusPolicy() & Qt::TabFocus, qPrintable(what + u" takes no focus"_s));
        const QString viewName = QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name);
        const auto heardName = [this] {
            return m_heard.last()[u"name"_s].toString();
        };
        qsizetype before = m_heard.size();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2_WITH_TIMEOUT(view->hasFocus(), qPrintable(what + u" does not take the focus"_s), 3000);
        QTRY_VERIFY2_WITH_TIMEOUT(m_heard.size() > before,
                                  qPrintable(what + u": no focus event heard when it took the keyboard"_s),
                                  hearLimitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(
            heardName() == viewName || heardName() == focusName(view),
            qPrintable(u"%1, the keyboard given: the reader heard %2, the focus is on \"%3\""_s.arg(
                what, lastHeard(), focusName(view))),
            hearLimitMs);
        for (const Qt::Key key : keys) {
            const QString step = QKeySequence(key).toString();
            const QModelIndex from = view->currentIndex();
            before = m_heard.size();
            QTest::keyClick(view, key);
            // The bridge holds each key until the registry has seen it.
            QTRY_VERIFY2_WITH_TIMEOUT(view->currentIndex() != from,
                                      qPrintable(u"%1: %2 does not move the current item"_s.arg(what, step)),
                                      3000);
            QVERIFY2(!focusName(view).isEmpty(),
                     qPrintable(u"%1, %2: nothing under the focus in-process"_s.arg(what, step)));
            QTRY_VERIFY2_WITH_TIMEOUT(m_heard.size() > before,
                                      qPrintable(u"%1, %2: no focus event heard"_s.arg(what, step)),
                                      hearLimitMs);
            QTRY_VERIFY2_WITH_TIMEOUT(heardName() == focusName(view),
                                      qPrintable(u"%1, %2: the reader heard %3, the focus is on \"%4\""_s.arg(
                                          what, step, lastHeard(), focusName(view))),
                                      hearLimitMs);
        }
    }

    // Goes to a page of the title bar through its item there, as a person does.
    void toPage(AppScreen screen) { goToPage(m_dashboard, screen); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY(qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        const QFileInfo readerFile(QStringLiteral(POS_READ_WINDOW));
        QVERIFY2(readerFile.isFile() && readerFile.isExecutable(),
                 qPrintable(u"the reader %1 is missing or not executable"_s.arg(readerFile.filePath())));
        QVERIFY(m_dir.isValid());
        testHandler = qInstallMessageHandler(handleMessage);
        // Qt's own dialogs, the file picker and the print dialog, whatever the desktop offers.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        PrintService::installHooks();
        AppSecured::setServiceName(u"sorvanta_test_accessibility_bus"_s);
        SplashScreen::setTimeScaleForTesting(0.03);
        QVERIFY(m_shop.start(true));
        RequestFrame::setTokenSourceForTesting({});
        waitTask(AppSecured::clear());
        m_harness = new PageHarness();
        m_harness->show(new AppRoot(m_harness->host()));
        QTRY_VERIFY_WITH_TIMEOUT(shownSignInPage(*m_harness), 15000);
        QTest::qWait(300);
    }

    void init()
    {
        QMutexLocker lock(&escapedLock);
        escaped.clear();
        escapedCount = 0;
    }

    void cleanup()
    {
        stopListening();
        QMutexLocker lock(&escapedLock);
        const int count = std::exchange(escapedCount, 0);
        const QStringList said = std::exchange(escaped, {});
        lock.unlock();
        if (count > 0)
            QFAIL(qPrintable(u"Qt's own table interfaces were asked past their end %1 times: a view escaped "
                             "the layer: %2"_s.arg(count)
                                 .arg(said.join(u" | "_s))));
    }

    void cleanupTestCase()
    {
        delete m_harness;
        m_harness = nullptr;
        waitTask(AppSecured::clear());
        AppGlobals::forgetAccount();
    }

    // The sign-in page, then its forgotten-password and sign-up modes and back, each change asked
    // with the counts of the mode before.
    void signInPage()
    {
        QVERIFY2(probe(u"sign-in page"_s, shownSignInPage(*m_harness)), qPrintable(m_report));
        for (const auto &[link, mode] :
             {std::pair {u"forgotLink"_s, u"forgotForm"_s}, std::pair {u"backLink"_s, u"signInForm"_s},
              std::pair {u"toSignUp"_s, u"signUpForm"_s}, std::pair {u"toSignIn"_s, u"signInForm"_s}}) {
            AuthScreen *page = shownSignInPage(*m_harness);
            QVERIFY(page);
            pressNamed(page, link);
            QTRY_VERIFY(page->findChild<QWidget *>(mode)->isVisible());
            QTest::qWait(600);
            QVERIFY2(probe(link, page), qPrintable(m_report));
        }
    }

    // Signed in as the demo owner through the page: the till.
    void signIn()
    {
        m_dashboard = signInThroughPage(*m_harness, QString::fromLatin1(BackendProcess::demoOwnerEmail),
                                        QString::fromLatin1(BackendProcess::demoPassword));
        QVERIFY(m_dashboard);
        m_navigator = qobject_cast<AppRoot *>(m_harness->host()->top())->navigator();
        QTest::qWait(500);
        QVERIFY2(probe(u"till"_s, currentPage()), qPrintable(m_report));
    }

    void pages_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addRow("transactions") << int(AppScreen::transactions);
        QTest::addRow("products") << int(AppScreen::products);
        QTest::addRow("clients") << int(AppScreen::clients);
        QTest::addRow("employees") << int(AppScreen::employees);
        QTest::addRow("till") << int(AppScreen::cashier);
    }
    // Every page of the title bar in turn, each asked with the counts of the page before.
    void pages()
    {
        QFETCH(int, screen);
        toPage(AppScreen(screen));
        QVERIFY2(probe(QString::fromLatin1(QTest::currentDataTag()), currentPage()), qPrintable(m_report));
    }

    // The date-range dialog's month calendar, a table on the bus, shown, turned to the next month
    // and closed.
    void transactionsCalendar()
    {
        toPage(AppScreen::transactions);
        pressNamed(m_dashboard, u"dateRangeButton"_s);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<QWidget *>(u"dateRangeDialog"_s)) && dialog->isVisible());
        QTest::qWait(400);
        QVERIFY2(probe(u"date range"_s, dialog), qPrintable(m_report));
        auto *calendar = dialog->findChild<RangeCalendar *>();
        QVERIFY(calendar);
        QTest::mouseClick(calendar->nextMonthButton(), Qt::LeftButton);
        QTest::qWait(300);
        QVERIFY2(probe(u"next month"_s, dialog), qPrintable(m_report));
        pressNamed(dialog, u"rangeClose"_s);
        QTRY_VERIFY(!m_harness->findChild<QWidget *>(u"dateRangeDialog"_s));
        QVERIFY2(probe(u"date range closed"_s, currentPage()), qPrintable(m_report));
    }

    // The attendance dialog's employee box, with its list open and closed.
    void attendanceChooser()
    {
        toPage(AppScreen::employees);
        auto *employees = m_dashboard->findChild<EmployeesScreen2 *>();
        QVERIFY(employees);
        QTest::mouseClick(employees->attendanceButton(), Qt::LeftButton);
        AttendanceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<AttendanceDialog *>()) && dialog->isVisible());
        QTest::qWait(400);
        QVERIFY2(probe(u"attendance"_s, dialog), qPrintable(m_report));
        QComboBox *chooser = dialog->chooser();
        chooser->showPopup();
        QTRY_VERIFY(chooser->view()->isVisible());
        QTest::qWait(300);
        QVERIFY2(probe(u"attendance list"_s, chooser->view()), qPrintable(m_report));
        chooser->hidePopup();
        QTRY_VERIFY(!chooser->view()->isVisible());
        QVERIFY2(probe(u"attendance list closed"_s, dialog), qPrintable(m_report));
        dialog->dismiss();
        QTRY_VERIFY(!m_harness->findChild<AttendanceDialog *>());
    }

    // The settings page opened from the till after a search, read all along while it arrives, and
    // back; three times over, the first time through each of its sections too.
    void settingsFromTill()
    {
        for (int round = 0; round < 3; ++round) {
            toPage(AppScreen::cashier);
            auto *till = m_dashboard->findChild<CashierScreen2 *>();
            QVERIFY(till);
            QLineEdit *search = till->searchEdit();
            replaceText(search, AppGlobals::productsModel->products->first().productName->left(1));
            QTest::qWait(300);
            std::unique_ptr<QProcess> reader = startReader(probeArgs(readOnMs), u"opening settings"_s);
            QVERIFY2(reader, qPrintable(m_report));
            QTest::qWait(200);
            pressNamed(m_dashboard, u"settingsButton"_s);
            QTRY_VERIFY(qobject_cast<SettingsScreen2 *>(m_navigator->top()));
            QVERIFY2(finished(*reader, u"opening settings"_s), qPrintable(m_report));
            QWidget *settings = m_navigator->top();
            for (int section = 1; round == 0 && section < 4; ++section) {
                pressNamed(settings, u"settingsNav%1"_s.arg(section));
                QTest::qWait(300);
                QVERIFY2(probe(u"settings section %1"_s.arg(section), settings), qPrintable(m_report));
            }
            pressNamed(settings, u"settingsBack"_s);
            QTRY_VERIFY(m_navigator->top() == m_dashboard);
            QTest::qWait(400);
            QVERIFY2(probe(u"back from settings"_s, currentPage()), qPrintable(m_report));
            replaceText(search, QString());
        }
    }

    void tableKeyboard_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("view");
        // The date range the page is turned to first, where it shows today's alone.
        QTest::addColumn<QString>("preset");
        QTest::addRow("products table") << int(AppScreen::products) << u"productsView"_s << QString();
        QTest::addRow("transactions table")
            << int(AppScreen::transactions) << u"txView"_s << u"Last_7_Days"_s;
    }
    // The keyboard on a page's table, row by row, heard over the bus: each focus event names the
    // row the keyboard is on.
    void tableKeyboard()
    {
        QFETCH(int, screen);
        QFETCH(QString, view);
        QFETCH(QString, preset);
        toPage(AppScreen(screen));
        auto *table = currentPage()->findChild<QAbstractItemView *>(view);
        QVERIFY(table);
        const QString what = u"the "_s + QString::fromLatin1(QTest::currentDataTag());
        QVERIFY2(table->focusPolicy() & Qt::TabFocus, qPrintable(what + u" takes no focus"_s));
        if (!preset.isEmpty()) {
            pressNamed(m_dashboard, u"dateRangeButton"_s);
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = m_harness->findChild<QWidget *>(u"dateRangeDialog"_s))
                        && dialog->isVisible());
            pressNamed(dialog, u"preset_"_s + preset);
            pressNamed(dialog, u"rangeApply"_s);
            QTRY_VERIFY(!m_harness->findChild<QWidget *>(u"dateRangeDialog"_s));
        }
        // Down to the third row or the last, and back up.
        QTRY_VERIFY2_WITH_TIMEOUT(table->model()->rowCount() >= 2,
                                  qPrintable(u"%1 shows %2 rows"_s.arg(what).arg(table->model()->rowCount())),
                                  10000);
        const int rows = table->model()->rowCount();
        QList<Qt::Key> keys(qMin(3, rows - 1), Qt::Key_Down);
        keys << Qt::Key_Up;
        listen();
        if (QTest::currentTestFailed())
            return;
        walkKeys(table, what, keys);
    }

    // The date-range dialog's calendar, day by day from the keyboard, heard over the bus.
    void calendarKeyboard()
    {
        toPage(AppScreen::transactions);
        pressNamed(m_dashboard, u"dateRangeButton"_s);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->findChild<QWidget *>(u"dateRangeDialog"_s)) && dialog->isVisible());
        const auto close = qScopeGuard([this] {
            if (QWidget *open = m_harness->findChild<QWidget *>(u"dateRangeDialog"_s))
                pressNamed(open, u"rangeClose"_s);
            QTRY_VERIFY(!m_harness->findChild<QWidget *>(u"dateRangeDialog"_s));
        });
        auto *calendar = dialog->findChild<RangeCalendar *>();
        QVERIFY(calendar);
        auto *days = calendar->findChild<QTableView *>();
        QVERIFY(days);
        listen();
        if (QTest::currentTestFailed())
            return;
        walkKeys(days, u"the calendar"_s,
                 {Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down});
    }

    // The receipt of a sale at the till goes to the print dialog: read with its options shown, and
    // cancelled; the till is left with an empty cart.
    void printDialog()
    {
        toPage(AppScreen::cashier);
        auto *till = m_dashboard->findChild<CashierScreen2 *>();
        QVERIFY(till);
        std::optional<QString> code;
        for (const Product &p : std::as_const(*AppGlobals::productsModel->products))
            if (p.productQuota.value_or(0) >= 5 && p.productCode) {
                code = p.productCode;
                break;
            }
        QVERIFY(code);
        replaceText(till->searchEdit(), *code);
        QTest::keyClick(till->searchEdit(), Qt::Key_Return);
        QTRY_COMPARE(till->cubit()->cart().size(), 1);
        QTest::mouseClick(till->summary()->printButton(), Qt::LeftButton);
        QPointer<QPrintDialog> dialog;
        // The receipt is laid out and the dialog follows a second later.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownTopLevel<QPrintDialog>()), 20000);
        const auto cancel = qScopeGuard([&] {
            if (dialog)
                dialog->reject();
            QTRY_VERIFY(!shownTopLevel<QPrintDialog>());
        });
        QPushButton *options = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text().contains(u"Options"_s))
                options = button;
        QVERIFY2(options, "the print dialog has no Options button");
        const QString folded = options->text();
        QTest::mouseClick(options, Qt::LeftButton);
        QTRY_VERIFY(options->text() != folded);
        QTest::qWait(300);
        QVERIFY2(probe(u"print dialog with its options"_s, dialog), qPrintable(m_report));
        dialog->reject();
        QTRY_VERIFY(!shownTopLevel<QPrintDialog>());
        QTRY_VERIFY_WITH_TIMEOUT(till->cubit()->cart().isEmpty(), 10000);
        replaceText(till->searchEdit(), QString());
        QTest::qWait(300);
        QVERIFY2(probe(u"print dialog cancelled"_s, till), qPrintable(m_report));
    }

    // The bulk import's file picker, Qt's own, read in a folder of workbooks and other files, again
    // in a folder within it with the counts of the first, and cancelled.
    void importFilePicker()
    {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString first = folders.filePath(u"workbooks"_s);
        const QString second = first + u"/archive"_s;
        QVERIFY(QDir().mkpath(second + u"/2023"_s));
        // Workbooks the picker shows, and files its filter hides.
        const auto fill = [](const QString &folder, int workbooks, int others) {
            for (int i = 0; i < workbooks + others; ++i) {
                QFile file(
                    folder
                    + (i < workbooks ? u"/منتجات %1.xlsx"_s.arg(i + 1) : u"/notes %1.txt"_s.arg(i + 1)));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(100 * (i + 1), 'x'));
            }
        };
        fill(first, 24, 10);
        fill(second, 12, 4);

        toPage(AppScreen::products);
        pressNamed(currentPage(), u"import"_s);
        QPointer<BulkImportDialog> import;
        QTRY_VERIFY((import = m_harness->findChild<BulkImportDialog *>()) && import->isVisible());
        const auto closeImport = qScopeGuard([&] {
            if (import)
                import->dismiss();
            QTRY_VERIFY(!m_harness->findChild<BulkImportDialog *>());
        });
        QTest::qWait(300);

        // The picker runs an event loop of its own until it closes: driven from within it, and
        // cancelled whatever becomes of the checks.
        bool driven = false;
        QTimer::singleShot(0, this, [&] {
            const auto done = qScopeGuard([&] {
                driven = true;
                if (auto *picker = shownTopLevel<QFileDialog>())
                    picker->reject();
            });
            QFileDialog *picker = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((picker = shownTopLevel<QFileDialog>()), 10000);
            auto *files = picker->findChild<QTreeView *>(u"treeView"_s);
            QVERIFY(files && files->isVisible());
            for (const auto &[folder, rows, what] :
                 {std::tuple {first, 25, u"file picker"_s},
                  std::tuple {second, 13, u"file picker, another folder"_s}}) {
                picker->setDirectory(folder);
                QTRY_COMPARE_WITH_TIMEOUT(files->model()->rowCount(files->rootIndex()), rows, 10000);
                QTest::qWait(300);
                QVERIFY2(probe(what, picker), qPrintable(m_report));
            }
        });
        pressNamed(import, u"pickZone"_s);
        QVERIFY(driven);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(import->step(), BulkImportDialog::Step::pick);
        QVERIFY2(probe(u"file picker cancelled"_s, import), qPrintable(m_report));
    }
};

QTEST_MAIN(AccessibilityBusTest)
#include "accessibility_bus_test.moc"
