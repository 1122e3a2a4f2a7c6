/*
 * Signs in and moves between pages by sending key and mouse events to the application's widgets.
 * Sign-in polls the navigator's top page until the form shows, fills it, submits, then polls again
 * until AppGlobals::currentUser and the dashboard match the account. Page changes need that
 * signed-in user, because its allowed screens give the index of the button to click.
 */
#include "tests/support/sign_in_window.h"

#include "screens/auth/auth_screen.h"
#include "screens/index/main_dashboard.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "tests/support/page_harness.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The accessible name identifies the field, and hidden fields with the same name are skipped.
QLineEdit *shownField(QWidget *page, const QString &label)
{
    for (QLineEdit *e : page->findChildren<QLineEdit *>())
        if (e->accessibleName() == label && e->isVisible())
            return e;
    return nullptr;
}

} // namespace

AuthScreen *shownSignInPage(PageHarness &h)
{
    auto *root = qobject_cast<AppRoot *>(h.host()->top());
    if (!root || !qobject_cast<MainDashboard *>(root->navigator()->top()))
        return nullptr;
    auto *page = root->navigator()->top()->findChild<AuthScreen *>();
    return page && page->isVisible() ? page : nullptr;
}

MainDashboard *signInThroughPage(PageHarness &h, const QString &email, const QString &password)
{
    AuthScreen *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = shownSignInPage(h)); }, 15000))
        return nullptr;
    for (const auto &[label, text] :
         {std::pair {u"البريد الإلكتروني"_s, email}, std::pair {u"كلمة المرور"_s, password}}) {
        QLineEdit *e = shownField(page, label);
        if (!e)
            return nullptr;
        e->setFocus();
        QTest::keyClicks(e, text);
    }
    QTest::mouseClick(page->findChild<QPushButton *>(u"submit"_s), Qt::LeftButton);
    MainDashboard *dashboard = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            auto *root = qobject_cast<AppRoot *>(h.host()->top());
            dashboard = root ? qobject_cast<MainDashboard *>(root->navigator()->top()) : nullptr;
            // A MainDashboard is on top during sign-in too, so its type alone proves nothing; the
            // user, the e-mail and the title bar button must be there as well.
            return dashboard && AppGlobals::currentUser && AppGlobals::currentUser->userEmail == email
                && dashboard->findChild<QWidget *>(u"settingsButton"_s);
        },
        60000);
    return dashboard && AppGlobals::currentUser ? dashboard : nullptr;
}

void pressNamed(QWidget *within, const QString &objectName)
{
    auto *button = within->findChild<QAbstractButton *>(objectName);
    QVERIFY2(button && button->isVisible(), qPrintable(objectName));
    QTest::mouseClick(button, Qt::LeftButton);
}

void goToPage(MainDashboard *dashboard, AppScreen screen)
{
    // One index serves as button name and page number: the third allowed screen is navItem2 and
    // page 2. A screen missing from the user's list gives -1.
    const int index = int(AppGlobals::currentUser->allowedScreens().indexOf(screen));
    QVERIFY(index >= 0);
    pressNamed(dashboard, u"navItem%1"_s.arg(index));
    PagedArea *area = dashboard->pagedArea();
    QTRY_VERIFY_WITH_TIMEOUT(area->currentPage() == index && !area->isAnimating(), 10000);
    // The page's own fetch.
    QTest::qWait(600);
}
