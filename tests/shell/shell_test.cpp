/*
 * Exercises the application's shell in one process: state holders found through the widget tree,
 * the theme, page navigation, the title bar with its paged area, the preload and start-up check,
 * and the passing messages. Much of the state is global, so tests set the user, version or
 * configuration before they build a dashboard or start the preload, and cleanup() resets those
 * three afterwards. Network tests run against a scripted fake or a backend process. Several checks
 * depend on real time: polling is used where something must happen, a fixed wait where it must not
 * happen or must have settled.
 */
#include "blocs/app_bloc/app_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "components/general/my_toast.h"
#include "components/general/snackbar.h"
#include "components/index/appbar.h"
#include "screens/index/main_dashboard.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_root.h"
#include "src/app_shared.h"

#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"
#include <QSettings>

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Builds the user through the JSON reader instead of setting fields. Permissions are one
// comma-separated string, such as "products,cashier".
Users userWith(const QString &type, const QString &permissions, const QString &name = u"سارة"_s)
{
    Json j = {{"user_id", 7},
              {"user_name", name.toStdString()},
              {"user_type", type.toStdString()},
              {"user_permissions", permissions.toStdString()}};
    return Users::fromJson(j);
}

// findChildren walks the children in order, so comparing this list checks the order of the items
// as well as their texts.
QStringList navLabels(const QWidget *bar)
{
    QStringList labels;
    for (const AppBarNavItem *item : bar->findChildren<AppBarNavItem *>())
        labels << item->text();
    return labels;
}
} // namespace

// The temporary directory is a member so that the settings file inside it lasts for the whole run
// and is removed with the test object.
class TstShell : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // The settings file is chosen before the first read opens the store. The theme test uses
    // localStorage directly and needs it open by then.
    void initTestCase()
    {
        AppShared::useSettingsFile(m_dir.filePath(u"prefs.ini"_s));
        AppShared::theme(); // opens the store
        AppPresets::loadFonts();
    }
    // Runs after each test and each data row, even when a check has returned early. The signed-out
    // test relies on it, since it never clears the user itself. Other globals, such as the lists a
    // preload fills, carry over.
    void cleanup()
    {
        AppGlobals::currentUser.reset();
        AppGlobals::configs.reset();
        AppPresets::appVersion.reset();
    }

    void lookupFindsNearestHolder()
    {
        QWidget root;
        provideRootHolders(&root);
        QWidget page(&root);
        QWidget inner(&page);
        QVERIFY(Providers::of(&root)->peek(typeid(ProductsCubit)) == nullptr); // created at first look-up
        ProductsCubit *rootHolder = lookup<ProductsCubit>(&inner);
        QVERIFY(rootHolder);
        // The page gets its own holder after inner has already found the root's. The next look-up
        // must return the new one, so a result may not be remembered per widget.
        Providers::provide<ProductsCubit>(&page);
        ProductsCubit *own = lookup<ProductsCubit>(&inner);
        QVERIFY(own && own != rootHolder);
        QCOMPARE(lookup<ProductsCubit>(&root), rootHolder);
        // The page provides no ClientsCubit, so the search climbs past it to the root and both
        // calls meet the same holder.
        QCOMPARE(lookup<ClientsCubit>(&inner), lookup<ClientsCubit>(&root));
        QVERIFY(lookup<ProductsCubit>(nullptr) == nullptr);
    }

    void themeSwitchRecoloursAndPersists()
    {
        // A stored preference would win over the dark default that the first check expects.
        AppShared::localStorage->remove(u"theme"_s);
        QWidget root;
        provideRootHolders(&root);
        QWidget page(&root);
        AppCubit *theme = lookup<AppCubit>(&page);
        QVERIFY(theme->isDark()); // no preference: dark
        QCOMPARE(GlobalColors::bg(&page), QColor::fromRgba(0xFF0F1117));
        // Three renders are expected at the end: one when watch() registers the callback, then one
        // for each of the two switches.
        int renders = 0;
        QColor seen;
        GlobalColors::watch(&page, [&] {
            ++renders;
            seen = GlobalColors::textPrimary(&page);
        });
        // The spy counts changed signals only from here on, so its 2 stands for the two switches
        // alone.
        QSignalSpy spy(theme, &StateHolder::changed);
        theme->switchTheme();
        QCOMPARE(seen, QColor::fromRgba(0xFF12141E));
        QCOMPARE(AppShared::theme(), false);
        theme->switchTheme();
        QCOMPARE(spy.count(), 2); // two ThemeChanged, each reaching every listener
        QVERIFY(theme->is<ThemeChanged>());
        QCOMPARE(renders, 3);
        QCOMPARE(seen, QColor::fromRgba(0xFFEEEEF4));
        QCOMPARE(AppShared::theme(), true);
        QCOMPARE(AppCubit().isDark(), true); // a fresh holder reads the preference again
    }

    void navigatorKeepsPageBelowAndReplaces()
    {
        PageHarness h;
        auto *first = new QLineEdit(h.host());
        h.show(first);
        first->setText(u"نص"_s);
        auto *second = new QWidget(h.host());
        AppNavigator::push(first, second);
        QCOMPARE(h.host()->top(), second);
        // Polled because the page below is hidden only some time after push() returns, whereas
        // top() changes at once.
        QTRY_VERIFY(!first->isVisible());
        AppNavigator::pop(second);
        QCOMPARE(h.host()->top(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->text(), u"نص"_s); // state kept below
        // The QPointer turns null when the page is destroyed. The depth is already 1 when pushR()
        // returns, but the old page may live on for a while, hence the polling.
        QPointer<QWidget> old = first;
        auto *third = new QWidget(h.host());
        AppNavigator::pushR(first, third, NavigatorAnimation::fadeAnimation);
        QCOMPARE(h.host()->top(), third);
        QCOMPARE(h.host()->depth(), 1);
        QTRY_VERIFY(old.isNull()); // no way back
    }

    void chipNameFitsItsWidth_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("narrow at 1024")
            << std::optional<QString>(u"عبدالرحمن محمود"_s) << 1024 << u"عبدالرحمن ..."_s;
        QTest::newRow("wide at 1025")
            << std::optional<QString>(u"عبدالرحمن محمود"_s) << 1025 << u"عبدالرحمن محمود"_s;
        QTest::newRow("short narrow") << std::optional<QString>(u"سارة"_s) << 900 << u"سارة..."_s;
        QTest::newRow("short wide") << std::optional<QString>(u"سارة"_s) << 1300 << u"سارة"_s;
        QTest::newRow("no name wide") << std::optional<QString>() << 1300 << QString();
        QTest::newRow("no name narrow") << std::optional<QString>() << 1000 << u"..."_s;
        QTest::newRow("wide cut at 100")
            << std::optional<QString>(QString(120, u'ب')) << 1300 << QString(100, u'ب');
    }
    // Up to a width of 1024 the name is cut to 10 characters and always gets three dots, even when
    // it is short or absent. From 1025 on it is cut to 100 characters without dots: 120 letters
    // give 100, and no name gives an empty text.
    void chipNameFitsItsWidth()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(MyAppBar::chipName(name, width), expected);
    }

    // An empty name and an absent one both fall back to the same default letter.
    void chipLetterIsTheFirstOrDefault()
    {
        QCOMPARE(MyAppBar::chipLetter(u"سارة"_s), u"س"_s);
        QCOMPARE(MyAppBar::chipLetter(QString()), u"م"_s);
        QCOMPARE(MyAppBar::chipLetter(std::nullopt), u"م"_s);
    }

    // An owner gets all five items with no permissions listed. An employee gets the items named,
    // in the bar's own order: "products,cashier" still shows the cashier first. A key that names
    // no page, such as "clients_add", adds nothing.
    void titleBarItems_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("owner") << u"owner"_s << QString()
                               << QStringList {u"الكاشير"_s, u"المعاملات"_s, u"المنتجات"_s, u"الأشخاص"_s,
                                               u"الموظفين"_s};
        QTest::newRow("cashier and products")
            << u"employee"_s << u"products,cashier"_s << QStringList {u"الكاشير"_s, u"المنتجات"_s};
        QTest::newRow("no page key") << u"employee"_s << u"clients_add"_s << QStringList {};
    }
    void titleBarItems()
    {
        QFETCH(QString, type);
        QFETCH(QString, permissions);
        QFETCH(QStringList, labels);
        AppGlobals::currentUser = userWith(type, permissions);
        PageHarness h;
        auto *dashboard = new MainDashboard(h.host());
        h.show(dashboard);
        QCOMPARE(navLabels(dashboard->appBar()), labels);
        // There is one page for each item, so an item's number is also its page's index.
        QCOMPARE(dashboard->pagedArea()->count(), labels.size());
        if (type == u"owner"_s) {
            h.shot(u"dashboard-owner-dark"_s);
            h.setDark(false);
            h.shot(u"dashboard-owner-light"_s);
            h.setDark(true);
        }
        QVERIFY(dashboard->findChild<QWidget *>(u"userChip"_s));
        QVERIFY(dashboard->findChild<QWidget *>(u"settingsButton"_s));
        // Each item leads to its own page.
        if (labels.size() == 2) {
            // Item numbers start at 0, so navItem1 is the second item, the products page in the
            // two-item row.
            dashboard->findChild<AppBarNavItem *>(u"navItem1"_s)->click();
            QTRY_COMPARE(dashboard->currentIndex(), 1);
            QVERIFY(dashboard->findChild<AppBarNavItem *>(u"navItem1"_s)->isActive());
        }
    }

    void signedOutBarHasNoUserParts()
    {
        PageHarness h;
        auto *dashboard = new MainDashboard(h.host());
        h.show(dashboard);
        // Signed out, the paged area still holds one page although the bar has no item for it.
        QCOMPARE(dashboard->pagedArea()->count(), 1);
        QVERIFY(navLabels(dashboard->appBar()).isEmpty());
        QVERIFY(!dashboard->findChild<QWidget *>(u"userChip"_s));
        QVERIFY(!dashboard->findChild<QWidget *>(u"settingsButton"_s));
        h.shot(u"dashboard-signed-out"_s);
        // Icon-only controls can be found by their names.
        for (const QString &name :
             {u"windowClose"_s, u"windowToggle"_s, u"windowMinimize"_s, u"themeSwitch"_s})
            QVERIFY(!dashboard->findChild<QWidget *>(name)->accessibleName().isEmpty());
        // The theme switch goes through the root's holder.
        const bool before = lookup<AppCubit>(dashboard)->isDark();
        // The result is compared with the theme read just before, not with dark, because the
        // preference is stored and an earlier test may have changed it.
        QTest::mouseClick(dashboard->findChild<QWidget *>(u"themeSwitch"_s), Qt::LeftButton);
        QCOMPARE(lookup<AppCubit>(dashboard)->isDark(), !before);
    }

    void pageChangeTiming()
    {
        AppGlobals::currentUser = userWith(u"owner"_s, QString());
        PageHarness h;
        auto *dashboard = new MainDashboard(h.host());
        h.show(dashboard);
        // A jump over several pages takes 1 ms and builds only the page it lands on.
        dashboard->changePage(3);
        QTRY_COMPARE(dashboard->currentIndex(), 3);
        // A single direct child shows that pages 1 and 2 were not built on the way from 0 to 3.
        QTRY_COMPARE(dashboard->pagedArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
        // To a neighbour: 300 ms; the index follows the paged area, not the tap.
        dashboard->changePage(2);
        QVERIFY(dashboard->pagedArea()->isAnimating());
        QTRY_COMPARE(dashboard->currentIndex(), 2);
        // The active item, tapped again, animates to where it is.
        dashboard->changePage(2);
        QVERIFY(dashboard->pagedArea()->isAnimating());
        // Waits longer than one move to a neighbour, so the index is checked after the repeated
        // animation has ended.
        QTest::qWait(MainDashboard::nearMs + 100);
        QCOMPARE(dashboard->currentIndex(), 2);
    }

    // The preload against a scripted backend: every fetch starts before any is awaited, and the
    // preload fails with the first error only once all have ended.
    void preloadWaitsForAllAndFailsWithFirstError()
    {
        FakeBackend fake;
        // Both addresses lead to the fake and the token is a fixed one, so the test needs neither
        // a sign-in nor a stored token.
        RequestFrame::setBaseUrlForTesting(fake.url());
        RequestFrame::setCurrencyUrlForTesting(fake.url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(u"t"_s); });
        QStringList order;
        // Only the transactions reply makes the preload throw. The others are well-formed
        // refusals, which end as failure states in the cubits, as the products check below shows.
        fake.setHandler([&](const RecordedRequest &r) {
            order << r.path;
            if (r.path.contains(u"show_transactions"_s))
                // A reply that decodes but cannot be read into records.
                return ScriptedReply::json(R"({"success":true,"transactions":[{"transaction_id":"x"}]})");
            return ScriptedReply::json(R"({"success":false,"message":"لا"})");
        });
        PageHarness h;
        // This value must still be there at the end, which shows that the failed preload did not
        // go on to replace or clear the configuration.
        AppGlobals::configs = ConfigsModel();
        bool failed = false;
        try {
            waitTask(AppPresets::initData(h.host()));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        // The paths were recorded while the preload ran: at least six requests went out although
        // one reply made it fail.
        QVERIFY(order.size() >= 6);
        QVERIFY(!AppPresets::appVersion.has_value()); // version and configuration not read
        QVERIFY(AppGlobals::configs.has_value());
        QVERIFY(lookup<ProductsCubit>(h.host())->is<ProductsFailure>());
        // These overrides are global and would otherwise still apply to the tests that follow.
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setCurrencyUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
    }

    void preloadAgainstDemoShop()
    {
        BackendProcess backend;
        QVERIFY(backend.start(true));
        QVERIFY(backend.signIn(QString::fromLatin1(BackendProcess::demoOwnerEmail),
                               QString::fromLatin1(BackendProcess::demoPassword)));
        // The preload takes its version from the application's own, so this has to be set before
        // it runs.
        QCoreApplication::setApplicationVersion(u"1.0.0"_s);
        PageHarness h;
        QVERIFY(waitTask(AppPresets::initData(h.host())));
        QVERIFY(AppGlobals::productsModel && AppGlobals::productsModel->products->size() > 0);
        QVERIFY(AppGlobals::transactionsModel.has_value());
        QVERIFY(AppGlobals::treasuryModel.has_value());
        QVERIFY(AppGlobals::usersModel.has_value());
        QCOMPARE(AppPresets::appVersion, std::optional<QString>(u"1.0.0"_s));
        QCOMPARE(ConfigApi::appVersion, AppPresets::appVersion); // one value
        QVERIFY(AppGlobals::configs.has_value());
        // The clients list arrives after the preload, handled by the holder alone.
        QTRY_VERIFY(AppGlobals::clientsModel.has_value());
        // The token is static and outlives the backend process it was issued by.
        BackendProcess::token.reset();
    }

    // The backend is started with the same argument in both rows, so only the known version
    // decides whether a configuration is fetched and stored.
    void dashboardStartupCheck_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("versionKnown");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no version yet: nothing sent") << QStringList {u"--maintenance"_s} << false << false;
        QTest::newRow("maintenance") << QStringList {u"--maintenance"_s} << true << true;
    }
    void dashboardStartupCheck()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, versionKnown);
        QFETCH(bool, stored);
        BackendProcess backend;
        QVERIFY(backend.start(false, arguments));
        if (versionKnown)
            AppPresets::appVersion = u"1.0.0"_s;
        PageHarness h;
        auto *dashboard = new MainDashboard(h.host());
        h.show(dashboard);
        // A fixed wait, not polling: the first row has to show that nothing arrives, which needs
        // time to pass.
        QTest::qWait(800);
        QCOMPARE(AppGlobals::configs.has_value(), stored);
        if (stored)
            QVERIFY(AppGlobals::configs->isMaintenance);
    }

    // The flags run opposite ways: true marks a success for showMyToast, but gives MySnackBar its
    // warning title.
    void toastLeavesOnTapOrTimer()
    {
        PageHarness h;
        showMyToast(h.host(), u"تم الحفظ"_s, true);
        showMyToast(h.host(), u"فشل الحفظ"_s, false);
        MySnackBar::show(h.host(), true, u"تعذر إرسال البلاغ، حاول مرة أخرى"_s);
        QTest::qWait(900);
        h.shot(u"toast-and-banner"_s);
        auto toasts = h.findChildren<QWidget *>(u"toast"_s);
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts[0]->pos().y(), 64);
        QTest::qWait(400);
        // QRect::right() is x + width - 1, hence the extra 1. In a host 1000 wide it is 975, which
        // leaves the 24 columns from 976 to 999 free.
        QCOMPARE(toasts[0]->geometry().right(), h.width() - 24 - 1);
        QCOMPARE(toasts[1]->geometry(), toasts[0]->geometry()); // same place, newest on top
        // The tap goes to the second toast, since it lies on top of the first. Some 1.3 s have
        // passed by now, so going within another 1.5 s cannot be the work of the 4 s timer.
        QPointer<QWidget> tapped = toasts[1];
        QTest::mouseClick(tapped, Qt::LeftButton);
        // Gone well before the other's 4 s life ends (a loaded machine may take longer than its fade).
        QTRY_VERIFY_WITH_TIMEOUT(tapped.isNull(), 1500);
        QPointer<QWidget> other = toasts[0];
        QVERIFY(!other.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(other.isNull(), 5000);
        // A long message: 320 wide, wrapped.
        showMyToast(h.host(), QString(60, u'ن') + u" "_s + QString(60, u'ن'), true);
        // findChild returns the first match, so this reads the new toast only because both earlier
        // ones are gone.
        QCOMPARE(h.findChild<QWidget *>(u"toast"_s)->width(), 320);
    }

    void bannerClosesOnceAndTakesFocus()
    {
        PageHarness h;
        auto *field = new QLineEdit(h.host());
        h.show(field);
        field->setFocus();
        // A widget has the focus only while its window is active. Without this the next focus
        // check would pass even if the banner took nothing.
        QApplication::setActiveWindow(&h);
        MySnackBar::show(field, true, u"تعذر الإرسال"_s);
        QVERIFY(!field->hasFocus());
        auto *bar = h.findChild<QWidget *>(u"snackBar"_s);
        QVERIFY(bar);
        QVERIFY(bar->accessibleName().startsWith(u"! تحذير"_s));
        QVERIFY(bar->width() <= 600 && bar->width() >= 400);
        QPointer<QWidget> guard = bar;
        // A slow upward drag leaves it; a quick one closes it.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 40));
        QTest::mouseMove(bar, QPoint(100, 36));
        QTest::qWait(10);
        QVERIFY(!guard.isNull());
        QTest::mouseMove(bar, QPoint(100, 20));
        QTest::qWait(10);
        QVERIFY(guard.isNull());
        MySnackBar::show(field, false, u"تم الإرسال"_s);
        // The first banner has been deleted by now, so the name finds the new one.
        QPointer<QWidget> second = h.findChild<QWidget *>(u"snackBar"_s);
        QVERIFY(second->accessibleName().startsWith(u"! نجاح"_s));
        // Left alone, the banner must still be there after 3.5 s and gone within 2 s more, so its
        // life may vary between about 3.5 and 5.5 s.
        QTest::qWait(3500);
        QVERIFY(!second.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 2000);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TstShell)
#include "shell_test.moc"
