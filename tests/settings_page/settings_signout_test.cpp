/*
 * Drives the whole window against a live backend process. The second shop is registered straight
 * through the API, then the demo owner signs in through the page, and that account's names are
 * copied out of AppGlobals before the sign-out. After the second owner signs in and the
 * dashboard's pages have been opened, the text of the window's widgets and item models is searched
 * for those names. AppGlobals and the secure store outlive single windows, so the steps depend on
 * their order and the store is cleared before and after.
 */
#include "screens/auth/auth_screen.h"
#include "screens/index/main_dashboard.h"
#include "screens/settings/settings.h"
#include "services/apis/auth_api.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/sign_in_window.h"
#include "tests/support/wait_task.h"
#include "view/auth/splash_screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// These values serve the registration, the later sign-in and the final checks. None of the demo
// account's collected names may occur inside them, or the search would report a leftover that is
// really the second shop's own text.
const QString secondEmail = u"salma@second.test"_s;
const QString secondPassword = u"salma-pass-22"_s;
const QString secondShop = u"متجر سلمى"_s;

// Every text the window holds, shown or not: labels, buttons, inputs, names, tips and the cells of
// every list and table model.
QStringList textsIn(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        out << w->accessibleName() << w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            out << e->text();
        // Item views paint their cells without a widget per cell, so the text is read from the
        // model. This also reaches rows scrolled out of sight, but only top-level ones, as
        // rowCount() is asked without a parent.
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            const QAbstractItemModel *m = v->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    out << m->data(m->index(r, c)).toString();
        }
    }
    out.removeAll(QString());
    return out;
}

SettingsScreen2 *openSettings(MainDashboard *dashboard)
{
    QTest::mouseClick(dashboard->findChild<QWidget *>(u"settingsButton"_s), Qt::LeftButton);
    // The predicate assigns page as it polls, so if no settings page appears within 5 seconds it
    // is still null, which the callers check.
    SettingsScreen2 *page = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (page = dashboard->window()->findChild<SettingsScreen2 *>()) && page->isVisible(); },
        5000);
    QTest::qWait(400);
    return page;
}

template<class T>
void addNames(QStringList &out, const std::optional<QList<T>> &list, std::optional<QString> T::*name,
              int count)
{
    // count limits the records looked at, not the names added. Names of three characters or fewer
    // are skipped, because the final search looks for substrings and a short name could turn up
    // inside unrelated words.
    for (int i = 0; list && i < list->size() && i < count; ++i)
        if (const std::optional<QString> &n = (*list)[i].*name; n && n->size() > 3)
            out << *n;
}

} // namespace

// A sign-out from the settings page, then another shop's owner signs in: nothing of the first
// account is left on any page of the window.
class SettingsSignOutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppSecured::setServiceName(u"sorvanta_test_settings_signout"_s);
        SplashScreen::setTimeScaleForTesting(0.03);
    }
    void cleanupTestCase()
    {
        // A failed QVERIFY leaves the test function before its own clear, so the store is wiped
        // here as well.
        waitTask(AppSecured::clear());
        AppGlobals::forgetAccount();
    }

    void anotherShopSeesNothingOfTheFirst()
    {
        BackendProcess backend;
        QVERIFY(backend.start(true));
        // The pages read the token from the real store, as the application does.
        RequestFrame::setTokenSourceForTesting({});
        waitTask(AppSecured::clear());
        Users owner;
        owner.userName = u"سلمى فريد"_s;
        owner.userEmail = secondEmail;
        owner.userPhone = u"0111"_s;
        owner.userPassword = secondPassword;
        owner.userCountry = u"egypt"_s;
        const ServiceResult signUp
            = waitTask(AuthApi().createOwner(u"طنطا"_s, secondShop, std::nullopt, owner));
        // A reply can arrive and still report failure, so having a value is not enough.
        QVERIFY(signUp.hasValue() && !signUp.successIsFalse());

        PageHarness h;
        h.show(new AppRoot(h.host()));
        MainDashboard *first = signInThroughPage(h, QString::fromLatin1(BackendProcess::demoOwnerEmail),
                                                 QString::fromLatin1(BackendProcess::demoPassword));
        QVERIFY(first);
        // The clients list may come after the dashboard.
        QTRY_VERIFY_WITH_TIMEOUT(AppGlobals::clientsModel.has_value(), 15000);
        QStringList firstAccount {*AppGlobals::currentVendor->gymName, *AppGlobals::currentUser->userName};
        addNames(firstAccount, AppGlobals::productsModel->products, &Product::productName, 5);
        addNames(firstAccount, AppGlobals::clientsModel->clients, &Client::clientName, 5);
        addNames(firstAccount, AppGlobals::usersModel->employees, &Users::userName, 5);
        // More than 8 entries means the shop and owner names plus at least 7 from the lists. One
        // list gives at most 5, so two or more must have contributed; with empty lists the final
        // search would prove very little.
        QVERIFY2(firstAccount.size() > 8, qPrintable(firstAccount.join(u", "_s)));

        SettingsScreen2 *settings = openSettings(first);
        QVERIFY(settings);
        QCOMPARE(settings->findChild<QLabel *>(u"sidebarShopName"_s)->toolTip(),
                 *AppGlobals::currentVendor->gymName);
        // The QPointer turns null only when the widget is destroyed. Hiding the old root would not
        // do, since textsIn() reads hidden widgets too.
        QPointer<QWidget> firstRoot = h.host()->top();
        QTest::mouseClick(settings->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
        // The dialog is looked up right after the click with no wait, so signOut has to open it
        // within the click.
        QTest::mouseClick(
            h.findChild<QWidget *>(u"logoutDialog"_s)->findChild<QPushButton *>(u"logoutConfirm"_s),
            Qt::LeftButton);
        QTRY_VERIFY(!firstRoot);
        QTRY_VERIFY_WITH_TIMEOUT(shownSignInPage(h), 10000);
        QCOMPARE(waitTask(AppSecured::readString()), std::optional<QString>());

        MainDashboard *second = signInThroughPage(h, secondEmail, secondPassword);
        QVERIFY(second);
        QCOMPARE(AppGlobals::currentVendor->gymName, std::optional<QString>(secondShop));
        // Its own lists have come; the clients list a little later.
        QTRY_VERIFY_WITH_TIMEOUT(AppGlobals::clientsModel.has_value(), 15000);
        QVERIFY(AppGlobals::productsModel && AppGlobals::usersModel && AppGlobals::transactionsModel);
        // Opens the pages in turn and lets events run, so that text a page writes only when shown
        // is there for the search.
        for (int i = 0; i < second->pagedArea()->count(); ++i) {
            second->changePage(i);
            QTest::qWait(350);
        }
        SettingsScreen2 *again = openSettings(second);
        QVERIFY(again);
        QCOMPARE(again->findChild<QLabel *>(u"sidebarShopName"_s)->toolTip(), secondShop);
        const QStringList shown = textsIn(&h);
        // Substring matching also catches an old name built into a longer text, such as a greeting
        // or a tip.
        for (const QString &text : shown)
            for (const QString &old : std::as_const(firstAccount))
                QVERIFY2(!text.contains(old), qPrintable(u"\"%1\" still shows \"%2\""_s.arg(text, old)));
        h.shot(u"settings-after-switch"_s);
        waitTask(AppSecured::clear());
    }
};

QTEST_MAIN(SettingsSignOutTest)
#include "settings_signout_test.moc"
