#include "enums/client_status.h"
#include "screens/clients/client_look.h"
#include "src/app_colors.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ClientStatus;

Q_DECLARE_METATYPE(ClientStatus::Accent)

// Every payment status of a client: its text, the one the clients page's chip filters by and the
// badges show, its accent and the colour the page and the profile give it (the secondary text that
// of the theme, dark without one).
class ClientStatusTest : public QObject
{
    Q_OBJECT
private slots:
    void statuses_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Accent>("accent");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("payments due")
            << int(due) << u"مستحق المدفوعات"_s << Accent::error << GlobalColors::error;
        QTest::newRow("paid in full")
            << int(paid) << u"مكتمل المدفوعات"_s << Accent::success << GlobalColors::success;
        QTest::newRow("no transactions") << int(none) << u"لا توجد معاملات"_s << Accent::secondaryText
                                         << GlobalColors::textSecondary(nullptr);
    }
    void statuses()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(Accent, accent);
        QFETCH(QColor, colour);
        const Status &s = status(Id(id));
        QCOMPARE(int(s.id), id);
        QCOMPARE(s.text, text);
        QCOMPARE(s.accent, accent);
        QCOMPARE(withText(text), &s);
        QCOMPARE(ClientLook::statusColour(Id(id), nullptr), colour);
    }

    // Texts are compared exactly; the chips' texts come once each, in the order of the statuses.
    void lookUps()
    {
        QCOMPARE(all().size(), std::size_t(3));
        for (const QString &text : {QString(), u"الكل"_s, u"مستحق المدفوعات "_s, u"مستحق"_s})
            QVERIFY(!withText(text));
        QCOMPARE(texts(), (QStringList {u"مستحق المدفوعات"_s, u"مكتمل المدفوعات"_s, u"لا توجد معاملات"_s}));
    }
};

QTEST_GUILESS_MAIN(ClientStatusTest)
#include "client_status_test.moc"
