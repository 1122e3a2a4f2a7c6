/*
 * Checks how AppShared reads, writes and rejects preferences, using an INI file that the tests
 * fill by hand. Each test starts without a file and with the store opened on its path; a test that
 * writes content opens the store again before reading. The functions ending in _data supply the
 * rows for the test of the same name.
 */
#include "src/app_shared.h"

#include "tests/support/wait_task.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// No keyring here: nothing below lets init() reach the first-run wipe.
class TestPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    QString file() const { return _dir.filePath(u"prefs.ini"_s); }

    // Preferences as another program (or an older build) left them on disk.
    void writeFile(const QByteArray &content)
    {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    // Qt Test runs this before every data row too, so no row sees the file of the one before.
    void init()
    {
        QFile::remove(file());
        AppShared::useSettingsFile(file());
    }

    void theme_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("dark");

        // Empty content means that no file is written at all. In rows that throw, the last column
        // is not looked at.
        QTest::newRow("absent is dark") << QByteArray() << false << true;
        QTest::newRow("dark") << QByteArray("[General]\ntheme=true\n") << false << true;
        QTest::newRow("light") << QByteArray("[General]\ntheme=false\n") << false << false;
        // Only the words true and false are accepted: 1 and yes fail instead of being converted.
        QTest::newRow("number") << QByteArray("[General]\ntheme=1\n") << true << false;
        QTest::newRow("other text") << QByteArray("[General]\ntheme=yes\n") << true << false;
        QTest::newRow("empty text") << QByteArray("[General]\ntheme=\n") << true << false;
        // QSettings splits an unquoted value at its commas, so this arrives as a list, not as
        // text.
        QTest::newRow("list") << QByteArray("[General]\ntheme=true, false\n") << true << false;
        QTest::newRow("typed integer")
            << QByteArray("[General]\ntheme=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n") << true << false;
    }

    void theme()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, throws);
        QFETCH(bool, dark);
        if (!stored.isEmpty())
            writeFile(stored);
        AppShared::useSettingsFile(file());

        if (throws)
            QVERIFY_THROWS_EXCEPTION(PreferencesError, AppShared::theme());
        else
            QCOMPARE(AppShared::theme(), dark);
    }

    void themeChoiceSurvivesRestart()
    {
        AppShared::setTheme(false);
        QCOMPARE(AppShared::theme(), false);

        AppShared::useSettingsFile(file()); // a new start opens the store again
        QCOMPARE(AppShared::theme(), false);
        AppShared::setTheme(true);
        // Reads past AppShared to check the stored spelling, which has to be the text that theme()
        // accepts.
        QCOMPARE(QSettings(file(), QSettings::IniFormat).value(u"theme"_s).toString(), u"true"_s);
    }

    void showcasedOfAnotherTypeFails_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("number") << QByteArray("[General]\nshowcased=0\n");
        QTest::newRow("text") << QByteArray("[General]\nshowcased=no\n");
    }

    // The expected value is cut from the row itself: "[General]\nshowcased=0\n" split at the
    // equals sign ends in "0\n", trimmed to "0".
    void showcasedOfAnotherTypeFails()
    {
        QFETCH(QByteArray, stored);
        writeFile(stored);
        AppShared::useSettingsFile(file());
        QVERIFY_THROWS_EXCEPTION(PreferencesError, waitTask(AppShared::init()));
        // Left as it was, not overwritten.
        QCOMPARE(QSettings(file(), QSettings::IniFormat).value(u"showcased"_s).toString().toUtf8(),
                 stored.split('=').last().trimmed());
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "preferences_test.moc"
