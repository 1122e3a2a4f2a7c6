#include "screens/settings/settings.h"
#include "src/app_globals.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/support/page_harness.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

// A sign-out whose wipe of the secure store fails (the program runs with no session bus, so no
// store answers): the user is told in a red banner over the new root.
class SettingsWipeFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void failedWipeIsReported()
    {
        AppSecured::setTimeLimit(std::chrono::milliseconds(3000));
        AppGlobals::currentUser
            = Users::fromJson(Json {{"user_id", 1}, {"user_name", "منى"}, {"user_type", "owner"}});
        PageHarness h;
        QPointer<SettingsScreen2> page = new SettingsScreen2(h.host());
        h.show(page);
        QTest::mouseClick(page->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
        QTest::mouseClick(
            h.findChild<QWidget *>(u"logoutDialog"_s)->findChild<QPushButton *>(u"logoutConfirm"_s),
            Qt::LeftButton);
        QVERIFY(!AppGlobals::currentUser);
        QTRY_VERIFY(!page);
        QVERIFY(qobject_cast<AppRoot *>(h.host()->top()));
        QTRY_VERIFY_WITH_TIMEOUT(h.findChild<QWidget *>(u"snackBar"_s), 5000);
        QCOMPARE(h.findChild<QWidget *>(u"snackBar"_s)->accessibleName(),
                 u"! تحذير حدث خطأ أثناء مسح بيانات الدخول المحفوظة"_s);
        h.shot(u"settings-wipe-failed"_s);
    }
};

QTEST_MAIN(SettingsWipeFailureTest)
#include "settings_wipe_failure_test.moc"
