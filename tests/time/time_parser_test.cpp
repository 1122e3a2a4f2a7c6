/*
 * Checks how TimeParser turns a stored timestamp into display text, one table row per case. The
 * data function fills the rows and Qt Test runs the test function once for each. Readable input
 * gives a period letter, the time and an unpadded date; unreadable input gives one fixed text.
 */
#include "services/time_helper.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestTimeParser : public QObject
{
    Q_OBJECT

private slots:
    void longFormat_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");

        const QString unknown = u"غير محدد"_s;
        // Hours past 12 lose 12, so 14:05 becomes 02:05, and month 03 and day 01 lose their zero.
        QTest::newRow("afternoon") << u"2025-03-01 14:05:00"_s << u"م 02:05 2025/3/1"_s;
        // Hour 12 is already afternoon and stays 12 rather than becoming 00.
        QTest::newRow("noon hour is afternoon") << u"2025-03-01 12:30:00"_s << u"م 12:30 2025/3/1"_s;
        QTest::newRow("noon sharp") << u"2025-03-01 12:00:00"_s << u"م 12:00 2025/3/1"_s;
        // The midnight hour stays 00; it is not written as 12.
        QTest::newRow("after midnight") << u"2025-03-01 00:15:00"_s << u"ص 00:15 2025/3/1"_s;
        QTest::newRow("morning") << u"2025-03-01 09:07:00"_s << u"ص 09:07 2025/3/1"_s;
        // Seconds are dropped, not rounded, so 11:59:59 does not reach noon.
        QTest::newRow("last morning minute") << u"2025-03-01 11:59:59"_s << u"ص 11:59 2025/3/1"_s;
        QTest::newRow("one pm") << u"2025-03-01 13:00:00"_s << u"م 01:00 2025/3/1"_s;
        QTest::newRow("end of day") << u"2025-12-09 23:59:59"_s << u"م 11:59 2025/12/9"_s;
        QTest::newRow("two-digit month and day") << u"2024-11-28 10:20:30"_s << u"ص 10:20 2024/11/28"_s;
        QTest::newRow("T separator") << u"2025-03-01T14:05:00"_s << u"م 02:05 2025/3/1"_s;
        QTest::newRow("fraction of a second") << u"2025-03-01 14:05:59.999"_s << u"م 02:05 2025/3/1"_s;
        // The offset is ignored: 23:05+05:00 is 18:05 UTC, yet the expected text keeps 23:05 as
        // 11:05.
        QTest::newRow("zone kept as written") << u"2025-03-01T23:05:00+05:00"_s << u"م 11:05 2025/3/1"_s;
        QTest::newRow("utc kept as written") << u"2025-03-01T00:30:00Z"_s << u"ص 00:30 2025/3/1"_s;
        // A DST gap in the local zone must not move the fields (Cairo, 2025-04-25 00:00 -> 01:00).
        QTest::newRow("local DST gap") << u"2025-04-25 00:30:00"_s << u"ص 00:30 2025/4/25"_s;
        QTest::newRow("date only") << u"2025-03-01"_s << u"ص 00:00 2025/3/1"_s;
        QTest::newRow("leap day") << u"2024-02-29 18:45:00"_s << u"م 06:45 2024/2/29"_s;

        QTest::newRow("empty") << QString() << unknown;
        QTest::newRow("not a date") << u"yesterday"_s << unknown;
        QTest::newRow("null text") << u"null"_s << unknown;
        // The shape is right, but February has no day 30, so the calendar is checked too.
        QTest::newRow("no such day") << u"2025-02-30 10:00:00"_s << unknown;
        QTest::newRow("hour out of range") << u"2025-03-01 25:00:00"_s << unknown;
        QTest::newRow("unpadded month and day") << u"2025-3-1 10:00:00"_s << unknown;
        QTest::newRow("bad separator") << u"2025-03-01_10:00:00"_s << unknown;
        QTest::newRow("trailing garbage") << u"2025-03-01 10:00:00 pm"_s << unknown;
        QTest::newRow("separator without time") << u"2025-03-01 "_s << unknown;
    }

    void longFormat()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(TimeParser(stored).longFormat(), expected);
    }
};

QTEST_GUILESS_MAIN(TestTimeParser)
#include "time_parser_test.moc"
