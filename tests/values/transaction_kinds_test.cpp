/*
 * Checks the table of transaction kinds and the look-ups over it. kinds() runs once for each row
 * of kinds_data(): it finds the kind by its type text, compares its fields, and then goes the
 * other way, from tab and filter labels back to the kind. Those label look-ups give a bit mask,
 * since several kinds may share one label. lookUps() covers what single rows cannot show: unknown
 * texts, the label lists, exact masks and the empty mask.
 */
#include "enums/operation_type_enum.h"
#include "enums/transaction_kinds.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace TransactionKinds;

// Registers the type with Qt's meta-type system, so that it can be a column of the test data.
Q_DECLARE_METATYPE(TransactionKinds::Accent)
Q_DECLARE_METATYPE(TransactionKinds::Group)

// Every kind the backend knows: its type text, the transactions page's tab, the profiles' filter
// chip, its Arabic name, accent, icon, the sums it counts in and its sign in a running balance.
class TransactionKindsTest : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data()
    {
        // Passed as a plain int and cast back to Id in kinds().
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Accent>("accent");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<Group>("group");
        QTest::addColumn<int>("sign");
        QTest::newRow("sale") << int(sale) << u"sale"_s << u"مبيعات"_s << u"مبيعات"_s << u"مبيعات"_s
                              << Accent::success << u"shopping_cart"_s << Group::trade << 1;
        QTest::newRow("purchase") << int(inventory) << u"inventory"_s << u"مشتريات"_s << u"مشتريات"_s
                                  << u"مشتريات"_s << Accent::info << u"inventory_2"_s << Group::trade << -1;
        // The two returns share tab, filter, accent and group; name, icon and sign tell them
        // apart, the sign being the opposite of the sale or purchase each one undoes.
        QTest::newRow("sale return") << int(saleReturn) << u"sale_return"_s << u"مرتجعات"_s << u"مرتجع"_s
                                     << u"مرتجع مبيعات"_s << Accent::warning << u"assignment_return"_s
                                     << Group::returned << -1;
        QTest::newRow("purchase return")
            << int(inventoryReturn) << u"inventory_return"_s << u"مرتجعات"_s << u"مرتجع"_s
            << u"مرتجع مشتريات"_s << Accent::warning << u"undo"_s << Group::returned << 1;
        // The three cash kinds have no filter chip, which an empty text stands for.
        QTest::newRow("expense") << int(expense) << u"expense"_s << u"مصروفات"_s << QString() << u"مصروفات"_s
                                 << Accent::error << u"money_off"_s << Group::cash << 1;
        QTest::newRow("deposit") << int(deposit) << u"deposit"_s << u"إيداع"_s << QString() << u"إيداع"_s
                                 << Accent::primaryLight << u"arrow_downward"_s << Group::cash << 1;
        QTest::newRow("cash-out") << int(cashout) << u"cashout"_s << u"سحب"_s << QString() << u"سحب"_s
                                  << Accent::error << u"arrow_upward"_s << Group::cash << -1;
    }
    void kinds()
    {
        QFETCH(int, id);
        QFETCH(QString, wire);
        QFETCH(QString, tab);
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(Accent, accent);
        QFETCH(QString, icon);
        QFETCH(Group, group);
        QFETCH(int, sign);
        const Kind *k = of(wire);
        // Stops the row here when the text is unknown, before k is dereferenced below.
        QVERIFY(k);
        QCOMPARE(int(k->id), id);
        // Compares addresses: both look-ups must lead to the same table entry, not to an equal
        // copy.
        QCOMPARE(&kind(Id(id)), k);
        QCOMPARE(idOf(wire), Id(id));
        QCOMPARE(k->wire, wire);
        QCOMPARE(k->tab, tab);
        QCOMPARE(k->filter, filter);
        QCOMPARE(k->name, name);
        QCOMPARE(k->accent, accent);
        QCOMPARE(k->icon, icon);
        QCOMPARE(k->group, group);
        QCOMPARE(k->balanceSign, sign);
        // Asks only that this kind is in the mask, as another may share the tab; lookUps() checks
        // a whole mask.
        QVERIFY(withTab(tab) & bit(Id(id)));
        // A kind with an empty filter must not be found by searching for the empty text, although
        // the two are equal.
        QCOMPARE(bool(withFilter(filter) & bit(Id(id))), !filter.isEmpty());
    }

    // Type texts are compared exactly; the labels come once each, in the order of the kinds.
    void lookUps()
    {
        // Matches the seven rows above; a new kind needs a row there and a new count here.
        QCOMPARE(all().size(), std::size_t(7));
        // No text at all, a capital letter, a trailing space, and a word that is only part of a
        // known type.
        for (const std::optional<QString> &type : {std::optional<QString>(), std::optional(u"Sale"_s),
                                                   std::optional(u"sale "_s), std::optional(u"return"_s)}) {
            QVERIFY(!of(type));
            QCOMPARE(idOf(type), other);
        }
        // Seven kinds give six tabs, because the returns share one.
        QCOMPARE(tabs(),
                 (QStringList {u"مبيعات"_s, u"مشتريات"_s, u"مرتجعات"_s, u"مصروفات"_s, u"إيداع"_s, u"سحب"_s}));
        // Four kinds have a filter and two of them share it, which leaves three; the empty filters
        // are not listed.
        QCOMPARE(filters(), (QStringList {u"مبيعات"_s, u"مشتريات"_s, u"مرتجع"_s}));
        QCOMPARE(withTab(u"مرتجعات"_s), Ids(bit(saleReturn) | bit(inventoryReturn)));
        // A label that is no kind's tab gives the empty mask, not a mask of every kind.
        QCOMPARE(withTab(u"الكل"_s), Ids(0));
        QCOMPARE(withFilter(QString()), Ids(0));
        // Of the two returns in the mask, the sale return comes first.
        QCOMPARE(first(withTab(u"مرتجعات"_s)), &kind(saleReturn));
        // An empty mask gives null, so a caller must test the pointer before using it.
        QVERIFY(!first(0));
        // Ties the separate OperationType enum to the same type text that the purchase return row
        // uses.
        QCOMPARE(operationTypeText(OperationType::inventoryReturn), u"inventory_return"_s);
    }
};

QTEST_GUILESS_MAIN(TransactionKindsTest)
#include "transaction_kinds_test.moc"
