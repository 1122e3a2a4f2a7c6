/*
 * Opens the maintenance, update and progress dialogs over a test page, presses their buttons and
 * checks what is shown, what is started and whether the application ends. A ConfigsModel supplies
 * the content of the first two; "update now" closes the offer and opens the progress dialog, which
 * downloads the installer, starts it and exits. Starting a process and exiting are replaced by
 * recorders that fill m_started and m_exits, both emptied before each test. Tests that need real
 * downloads or the dashboard's own check run a separate backend process.
 */
#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "components/general/app_dialog.h"
#include "components/general/app_exit.h"
#include "components/general/text_block.h"
#include "components/index/update_dialogs.h"
#include "components/index/update_progress_dialog.h"
#include "screens/index/main_dashboard.h"
#include "services/update/updater_service.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "src/app_shared.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Hidden buttons are passed over, so a null result means that the user cannot see such a button.
// The tests use that to prove a button absent.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    return nullptr;
}

// Keeps the order of the given list, so a comparison with the features also checks their sequence.
QStringList texts(const QList<QLabel *> &labels)
{
    QStringList out;
    for (const QLabel *l : labels)
        out << l->text();
    return out;
}

// The dialog widget reaches beyond its visible card, and the point (4, 4) near its corner lies
// outside that card. The click is sent to the dialog itself, not to the page behind it.
void tapOutside(AppDialog *dialog)
{
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
}

} // namespace

class TestUpdateDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Exit codes in order of arrival; {0} means one exit, with code 0.
    QList<int> m_exits;
    // One entry for each started process: the program first, then its arguments.
    QList<QStringList> m_started;

    // Builds a record that calls for an update to 2.4.0, with only the force flag, the features
    // and the link left to the caller. No test downloads from the default link.
    ConfigsModel update(bool forced, const QStringList &features,
                        const QString &link = u"https://x.example/s.exe"_s)
    {
        ConfigsModel c;
        c.updateNeeded = true;
        c.isForced = forced;
        c.latestVersion = u"2.4.0"_s;
        c.link = link;
        c.newFeatures = features;
        return c;
    }

private slots:
    void initTestCase()
    {
        AppShared::useSettingsFile(m_dir.filePath(u"prefs.ini"_s));
        AppShared::theme();
        AppPresets::loadFonts();
        AppExit::setHandlerForTesting([this](int code) { m_exits << code; });
        // Stands in for launching the installer and reports success, so the update goes on to its
        // exit without running anything.
        UpdaterService::setProcessStarterForTesting([this](const QString &program, const QStringList &args) {
            m_started << (QStringList {program} + args);
            // Deletes the folder that holds the program, with all its contents: for
            // /tmp/a/setup.exe that is /tmp/a. The download must therefore have a folder of its
            // own.
            QDir(QFileInfo(program).path()).removeRecursively();
            return true;
        });
    }

    void cleanupTestCase()
    {
        // Both handlers capture this object, so they are removed while it still exists.
        AppExit::setHandlerForTesting({});
        UpdaterService::setProcessStarterForTesting({});
    }

    void init()
    {
        m_exits.clear();
        m_started.clear();
        // The maintenance dialog reads its message from this global, and the row without a
        // configuration needs it empty.
        AppGlobals::configs.reset();
    }

    void maintenance_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no configuration") << false << QString() << ConfigsModel::defaultMaintenanceMessage();
        // This row spells the default out, while the row above compares with the function. A
        // change to the wording is thus noticed here.
        QTest::newRow("record's default")
            << true << ConfigsModel::defaultMaintenanceMessage()
            << u"التطبيق تحت الصيانة حالياً، سنعود قريباً 🛠️"_s;
        // The backend's text as it is, never as markup.
        QTest::newRow("server text") << true << u"<b>صيانة</b> حتى الساعة 5 &amp; نعود"_s
                                     << u"<b>صيانة</b> حتى الساعة 5 &amp; نعود"_s;
    }

    // It stays open on a tap outside and on Escape; its one button ends the application.
    void maintenance()
    {
        QFETCH(bool, held);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // When held is false the global stays empty, and the dialog has to fall back to the
        // default message.
        if (held) {
            ConfigsModel c;
            c.isMaintenance = true;
            c.maintenanceMessage = message;
            AppGlobals::configs = c;
        }
        PageHarness h;
        QPointer<AppDialog> d = showMaintenanceDialog(h.host());
        QVERIFY(d->isVisible());
        QCOMPARE(d->findChild<TextBlock *>(u"maintenanceMessage"_s)->text(), shown);
        tapOutside(d);
        QTest::keyClick(d, Qt::Key_Escape);
        // Closing may finish only in the event loop, so the test lets it run before it concludes
        // that the dialog stayed.
        QTest::qWait(20);
        QVERIFY(d && d->isVisible());
        // Hidden buttons are counted here too, so there is no second way out even in a concealed
        // form.
        QCOMPARE(d->findChildren<QPushButton *>().size(), 1);
        buttonWithText(d, u"إغلاق التطبيق"_s)->click();
        QCOMPARE(m_exits, QList<int> {0});
    }

    void updateOffer_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QStringList>("features");
        // The second feature contains tags, which must come out as plain characters.
        const QStringList two {u"طباعة أسرع للفواتير"_s, u"<i>تقارير</i> جديدة"_s};
        QTest::newRow("optional with features") << false << two;
        QTest::newRow("optional, no features") << false << QStringList();
        QTest::newRow("forced with features") << true << two;
        QTest::newRow("forced, no features") << true << QStringList();
    }

    void updateOffer()
    {
        QFETCH(bool, forced);
        QFETCH(QStringList, features);
        PageHarness h;
        QPointer<AppDialog> d = showUpdateDialog(h.host(), update(forced, features));
        QVERIFY(d->isVisible());
        QVERIFY(texts(d->findChildren<QLabel *>()).contains(u"تحديث متاح — 2.4.0"_s));
        // With no features both lists are empty, so this also proves that no blank feature line is
        // made.
        QCOMPARE(texts(d->findChildren<QLabel *>(u"featureText"_s)), features);
        // The heading must be present exactly when there are features to list under it.
        QCOMPARE(texts(d->findChildren<QLabel *>()).contains(u"المميزات الجديدة:"_s), !features.isEmpty());
        QVERIFY(buttonWithText(d, u"تحديث الآن"_s));
        // "Later" belongs to the optional offer; a forced one leaves "update now" as its single
        // button.
        QCOMPARE(buttonWithText(d, u"لاحقاً"_s) != nullptr, !forced);
        QCOMPARE(d->findChildren<QPushButton *>().size(), forced ? 1 : 2);

        tapOutside(d);
        // The same tap outside has opposite results: a forced offer survives it, and Escape as
        // well, while an optional one closes. The forced rows end here because their dialog is
        // still open.
        if (forced) {
            QTest::keyClick(d, Qt::Key_Escape);
            QTest::qWait(20);
            QVERIFY(d && d->isVisible());
            return;
        }
        // The dialog is deleted some time after it closes, so the null pointer has to be waited
        // for.
        QTRY_VERIFY(!d);
        // "Later" closes it too.
        QPointer<AppDialog> again = showUpdateDialog(h.host(), update(false, features));
        buttonWithText(again, u"لاحقاً"_s)->click();
        QTRY_VERIFY(!again);
        // Neither way of declining may start a download.
        QVERIFY(!h.findChild<UpdateProgressDialog *>());
    }

    // The window holds the root, which provides the theme holder: a dialog raised from a page takes
    // the root's theme, light here.
    void dialogsFollowTheRootTheme()
    {
        AppShared::setTheme(false);
        QWidget window;
        window.resize(900, 600);
        auto *root = new QWidget(&window);
        root->setGeometry(window.rect());
        // The theme holder is provided on the root and not on the window above it. A dialog
        // attached to the window would be outside its reach.
        Providers::provide<AppCubit>(root);
        auto *page = new QWidget(root);
        window.show();
        // The colour is taken from the root, so the style sheets below are compared with the theme
        // the dialogs should follow.
        const QString lightCard = GlobalColors::css(GlobalColors::card(root));
        QVERIFY(lightCard != GlobalColors::css(QColor::fromRgba(0xFF21253A)));

        QPointer<AppDialog> maintenance = showMaintenanceDialog(page);
        // The dialog was asked for from the page but must be attached to the root, where it can
        // cover everything and find the theme.
        QCOMPARE(maintenance->parentWidget(), root);
        QVERIFY(maintenance->findChild<QFrame *>(u"dialogCard"_s)->styleSheet().contains(lightCard));
        QPointer<AppDialog> offer = showUpdateDialog(page, update(false, {}));
        QCOMPARE(offer->parentWidget(), root);
        QVERIFY(offer->findChild<QFrame *>(u"dialogCard"_s)->styleSheet().contains(lightCard));
        // The theme is kept by AppShared and not by this test, so it would otherwise stay light
        // for the tests that follow.
        AppShared::setTheme(true);
    }

    void updateWithoutVersionOrLink()
    {
        PageHarness h;
        ConfigsModel c = update(true, {});
        // Without a version the title is expected to end after its words, with no dash and no
        // number.
        c.latestVersion.reset();
        c.link.reset();
        QPointer<AppDialog> d = showUpdateDialog(h.host(), c);
        QVERIFY(texts(d->findChildren<QLabel *>()).contains(u"تحديث متاح"_s));
        // A missing link does not disable the button: the progress dialog still opens, then
        // reports failure without starting a program.
        buttonWithText(d, u"تحديث الآن"_s)->click();
        auto *progress = h.findChild<UpdateProgressDialog *>();
        QVERIFY(progress);
        QTRY_VERIFY(progress->isFailed());
        QVERIFY(m_started.isEmpty());
    }

    // "Update now" against the stand-in backend: the signed installer is started, the app ends.
    void updateNowInstalls()
    {
        BackendProcess backend;
        // The key argument makes the backend sign the installer it serves, which the successful
        // path needs.
        QVERIFY(backend.start(
            false, {u"--signing-key"_s, QStringLiteral(POS_FIXTURES_DIR "/updater_test_key.seed")}));
        PageHarness h;
        QPointer<AppDialog> d = showUpdateDialog(
            h.host(), update(true, {}, backend.baseUrl().toString() + u"/downloads/sorvanta_setup.exe"_s));
        buttonWithText(d, u"تحديث الآن"_s)->click();
        // The offer goes away once it is accepted and the progress dialog takes its place.
        QTRY_VERIFY(!d);
        QPointer<UpdateProgressDialog> progress = h.findChild<UpdateProgressDialog *>();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->statusText(), u"جاري تحميل التحديث..."_s);
        // While the download runs there is no close button, and the tap outside further down must
        // have no effect either.
        QVERIFY(buttonWithText(progress, u"إغلاق"_s) == nullptr);
        QVERIFY(texts(progress->findChildren<QLabel *>()).contains(u"لا تغلق التطبيق"_s));
        tapOutside(progress);
        // The exit is the last act of the update, so once it is recorded the final progress, the
        // status and the started program can be read without more waiting.
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, QList<int> {0}, 15000);
        QVERIFY(progress);
        QCOMPARE(progress->progress(), 1.0);
        QCOMPARE(progress->statusText(), u"جاري فتح المثبّت..."_s);
        QCOMPARE(m_started.size(), 1);
        // mid(1) leaves out the program's path and compares the arguments alone.
        QCOMPARE(m_started.first().mid(1), (QStringList {u"/VERYSILENT"_s, u"/NORESTART"_s}));
    }

    // A failed download: the error state with its one fixed text until the user closes it.
    void failedDownload()
    {
        BackendProcess backend;
        QVERIFY(backend.start(false));
        PageHarness h;
        auto *progress
            = new UpdateProgressDialog(backend.baseUrl().toString() + u"/downloads/missing.exe"_s, h.host());
        // The plain pointer is used while the dialog lives; the guard shows when it has been
        // deleted.
        QPointer<UpdateProgressDialog> guard = progress;
        progress->open();
        QTRY_VERIFY(progress->isFailed());
        // The text is checked both in the dialog's state and in its label, so a label that was not
        // refreshed would be found.
        QCOMPARE(progress->statusText(), u"فشل التحديث، حاول مرة أخرى"_s);
        QCOMPARE(progress->findChild<QLabel *>(u"updateStatus"_s)->text(), u"فشل التحديث، حاول مرة أخرى"_s);
        QCOMPARE(progress->progress(), 0.0);
        // The warning label may still exist after a failure, but it must no longer be visible,
        // since closing is now allowed.
        for (const QLabel *l : progress->findChildren<QLabel *>())
            if (l->text() == u"لا تغلق التطبيق"_s)
                QVERIFY(!l->isVisibleTo(progress));
        // Even after a failure a tap outside does not close the dialog; the close button is the
        // way out.
        tapOutside(progress);
        QTest::qWait(20);
        QVERIFY(guard);
        buttonWithText(progress, u"إغلاق"_s)->click();
        QTRY_VERIFY(!guard);
        QVERIFY(m_started.isEmpty());
        QVERIFY(m_exits.isEmpty());
    }

    // The dashboard's check with maintenance and an update both set shows only the maintenance.
    void dashboardChecks_data()
    {
        // Each row gives the backend's arguments and the object name of the one dialog they should
        // lead to.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("maintenance") << QStringList {u"--maintenance"_s} << u"maintenanceDialog"_s;
        QTest::newRow("update") << QStringList {u"--latest-version"_s, u"9.0.0"_s} << u"updateDialog"_s;
        QTest::newRow("both") << QStringList {u"--maintenance"_s, u"--latest-version"_s, u"9.0.0"_s}
                              << u"maintenanceDialog"_s;
    }

    void dashboardChecks()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, dialog);
        BackendProcess backend;
        QVERIFY(backend.start(false, arguments));
        // A fixed version of 1.0.0 makes the backend's 9.0.0 count as newer, whatever version the
        // build has.
        AppPresets::appVersion = u"1.0.0"_s;
        PageHarness h;
        auto *dashboard = new MainDashboard(h.host());
        h.show(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(h.findChild<AppDialog *>(), 10000);
        // A second dialog could come a little after the first. This pause gives it time to do so,
        // which makes the count of one meaningful.
        QTest::qWait(200);
        const QList<AppDialog *> shown = h.findChildren<AppDialog *>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->objectName(), dialog);
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("which");
        // Two themes times four dialogs give eight rows, named for example dialog_update_dark. The
        // name is later passed to the picture as well.
        for (const bool dark : {true, false})
            for (const QString &which : {u"maintenance"_s, u"update"_s, u"progress"_s, u"failed"_s})
                QTest::newRow(qPrintable(u"dialog_%1_%2"_s.arg(which, dark ? u"dark"_s : u"light"_s)))
                    << dark << which;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, which);
        PageHarness h;
        h.setDark(dark);
        // The dashboard is put underneath so that the picture shows the dialog over a real page.
        auto *dashboard = new MainDashboard(h.host());
        h.show(dashboard);
        if (which == u"maintenance"_s) {
            showMaintenanceDialog(h.host());
        } else if (which == u"update"_s) {
            showUpdateDialog(
                h.host(),
                update(false,
                       {u"طباعة أسرع للفواتير"_s, u"تقارير المبيعات الشهرية"_s, u"إصلاح مشكلات المزامنة"_s}));
        } else {
            // A server that never answers keeps it downloading; a refused link fails at once.
            QTcpServer *silent = new QTcpServer(&h);
            // Listening without a port lets the system choose a free one, so serverPort() is read
            // only after this call. The server belongs to the harness and stays alive until the
            // picture is taken.
            QVERIFY(silent->listen(QHostAddress::LocalHost));
            auto *p = new UpdateProgressDialog(which == u"failed"_s
                                                   ? u"ftp://x"_s
                                                   : u"http://127.0.0.1:%1/s.exe"_s.arg(silent->serverPort()),
                                               h.host());
            p->open();
            // The failed picture needs the error state to be reached first; the progress picture
            // is taken while the download is still waiting.
            if (which == u"failed"_s)
                QTRY_VERIFY(p->isFailed());
        }
        // Gives the dialog time to be laid out and drawn before the shot.
        QTest::qWait(100);
        QVERIFY(!h.shot(QString::fromLatin1(QTest::currentDataTag())).isNull());
    }
};

QTEST_MAIN(TestUpdateDialogs)
#include "update_dialogs_test.moc"
