/*
 * Runs the token store against a real keyring on the session bus and checks what it reports
 * against what the keyring itself holds. Each check goes through AppSecured, and where the place
 * of storage matters secret-tool reads the same entry from outside the application. The store is
 * emptied before every test, so a test sees only what it saved itself. Some tests leave operations
 * unawaited on purpose, to show that the store runs them in the order they were issued. The later
 * tests add the preferences file, whose "showcased" entry decides whether a start wipes the token.
 */
#include "src/app_secured.h"
#include "src/app_shared.h"

#include "tests/support/wait_task.h"

#include <QCoroTask>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used both as the store's service name and in the secret-tool lookup; if the two differed, the
// lookup would find nothing.
const QString service = u"sorvanta_test_secure_store"_s;

// What the Secret Service itself holds, asked without QtKeychain.
QString lookupInKeyring()
{
    QProcess tool;
    // No matching entry prints nothing, so an empty string means the keyring has no token.
    tool.start(u"secret-tool"_s, {u"lookup"_s, u"server"_s, service, u"user"_s, u"user_token"_s});
    if (!tool.waitForFinished(10000))
        return u"<secret-tool did not finish>"_s;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Gives a missing token a visible text, so one string comparison covers both cases and a failure
// prints readably.
QString shown(const std::optional<QString> &token)
{
    return token.value_or(u"<none>"_s);
}

QString readToken()
{
    return shown(waitTask(AppSecured::readString()));
}

} // namespace

class TestSecureStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "needs a session bus with gnome-keyring: run through ./test.sh");
        AppSecured::setServiceName(service);
    }

    // Qt Test calls this before each test function and each data row.
    void init() { waitTask(AppSecured::clear()); }

    void savedTokenReadsBack()
    {
        waitTask(AppSecured::saveString(u"tok-1"_s));
        QCOMPARE(readToken(), u"tok-1"_s);
        // In the keyring proper, not in a plain-text fallback.
        QCOMPARE(lookupInKeyring(), u"tok-1"_s);

        // Arabic letters show that text beyond ASCII survives the round trip.
        waitTask(AppSecured::saveString(u"tok-2 \u062a\u0648\u0643\u0646"_s));
        QCOMPARE(readToken(), u"tok-2 \u062a\u0648\u0643\u0646"_s);
    }

    void noEntryReadsAsNone() { QCOMPARE(readToken(), u"<none>"_s); }

    void clearRemovesToken()
    {
        waitTask(AppSecured::saveString(u"tok"_s));
        waitTask(AppSecured::clear());
        QCOMPARE(readToken(), u"<none>"_s);
        QCOMPARE(lookupInKeyring(), QString());
        // Clearing an empty store is no failure.
        waitTask(AppSecured::clear());
    }

    void readAfterUnawaitedClearFindsNothing()
    {
        waitTask(AppSecured::saveString(u"tok"_s));
        // The dropped task still runs; the read issued next has to wait behind it.
        static_cast<void>(AppSecured::clear());
        QCOMPARE(readToken(), u"<none>"_s);
    }

    void operationsRunInIssueOrder()
    {
        // Nothing awaited until the last read: each one must still see the ones issued before it.
        static_cast<void>(AppSecured::saveString(u"first"_s));
        static_cast<void>(AppSecured::clear());
        // Issued between the clear and the two saves, so it must find nothing, although "third" is
        // stored by the time its result is looked at.
        auto afterClear = AppSecured::readString();
        static_cast<void>(AppSecured::saveString(u"second"_s));
        static_cast<void>(AppSecured::saveString(u"third"_s));
        auto afterSaves = AppSecured::readString();

        // The later read is awaited first: results must follow the order of issue, not the order
        // of waiting.
        QCOMPARE(shown(waitTask(std::move(afterSaves))), u"third"_s);
        QCOMPARE(shown(waitTask(std::move(afterClear))), u"<none>"_s);
    }

    // First run after installation: "showcased" absent.
    void firstRunWipesTokenOfEarlierInstallation()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"prefs.ini"_s);
        AppShared::useSettingsFile(file);
        waitTask(AppSecured::saveString(u"left-behind"_s));

        waitTask(AppShared::init());
        // The root's first read comes right after, while the wipe may still be running.
        QCOMPARE(readToken(), u"<none>"_s);
        // A fresh QSettings reads the file itself, so this checks what init wrote to disk.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(u"showcased"_s).toString(), u"false"_s);

        // Next start: "showcased" is there, the new token stays.
        waitTask(AppSecured::saveString(u"signed-in"_s));
        // Setting the same file again plays the next start of the program.
        AppShared::useSettingsFile(file);
        waitTask(AppShared::init());
        QCOMPARE(readToken(), u"signed-in"_s);
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(u"showcased"_s).toString(), u"false"_s);
    }

    // A "showcased" of any value wipes nothing; one of another type fails the start.
    void presentShowcasedWipesNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fails");
        QTest::newRow("of any value") << QVariant(true) << false;
        QTest::newRow("of another type fails") << QVariant(7) << true;
    }
    void presentShowcasedWipesNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"prefs.ini"_s);
        // The temporary QSettings writes the file when it is destroyed at the end of this
        // statement, before init reads it.
        QSettings(file, QSettings::IniFormat).setValue(u"showcased"_s, stored);
        waitTask(AppSecured::saveString(u"kept"_s));

        AppShared::useSettingsFile(file);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(PreferencesError, waitTask(AppShared::init()));
        } else {
            waitTask(AppShared::init());
        }
        // Checked for both rows: a start that fails must leave the token alone too.
        QCOMPARE(readToken(), u"kept"_s);
        if (!fails)
            QCOMPARE(QSettings(file, QSettings::IniFormat).value(u"showcased"_s).toString(), u"true"_s);
    }

    void cleanupTestCase() { waitTask(AppSecured::clear()); }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "secure_store_test.moc"
