/*
 * Checks the start values of the application-wide fields and that transactions draw on them:
 * toJson() takes the creator's id from currentUser, and createdByName() looks in usersModel. The
 * fields are static and outlive each test, so the tests that set one reset it at the end. QTest
 * runs the slots in the order of declaration, which the first test depends on.
 */
#include "models/json_rules.h"
#include "src/app_globals.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAppGlobals : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing has touched the fields yet.
    void initialValues()
    {
        QVERIFY(!AppGlobals::currentUser);
        QVERIFY(!AppGlobals::currentVendor);
        QVERIFY(!AppGlobals::configs);
        QVERIFY(!AppGlobals::productsModel);
        QVERIFY(!AppGlobals::clientsModel);
        QVERIFY(!AppGlobals::usersModel);
        QVERIFY(!AppGlobals::transactionsModel);
        QVERIFY(!AppGlobals::treasuryModel);
        QVERIFY(!AppGlobals::selectedClient);
        QCOMPARE(AppGlobals::selectedCategory, QString(u""_s));
        QVERIFY(AppGlobals::selectedPermissions.isEmpty());
        QCOMPARE(AppGlobals::country, u"egypt"_s);
        // Compared by code points, which avoids right-to-left text in the source.
        QCOMPARE(AppGlobals::currency.toUcs4(), (QList<uint> {0x062C, u'.', 0x0645}));
    }

    // A new transaction is signed with the signed-in user's id.
    void createdByFromCurrentUser()
    {
        Transactions t;
        // With the amounts set, the missing user is the one reason left for toJson() to throw.
        t.transactionPrice = 10;
        t.transactionCashAmount = 10;
        t.transactionBankAmount = 0;
        AppGlobals::currentUser.reset();
        QVERIFY_THROWS_EXCEPTION(MissingFieldError, t.toJson());

        Users me;
        me.userId = 42;
        AppGlobals::currentUser = me;
        QCOMPARE(JsonRules::textForm(t.toJson(), "transaction_createdBy"), u"42"_s);
        AppGlobals::currentUser.reset();
    }

    // The creator's name comes from the last employees list.
    void createdByNameFromUsersModel()
    {
        Transactions t;
        t.transactionCreatedBy = u"7"_s;
        AppGlobals::usersModel.reset();
        QVERIFY_THROWS_EXCEPTION(NoSuchElementError, t.createdByName());

        UsersModel m;
        // One id is a number and one is text; both must match the creator's text form.
        m.employees = QList<Users> {Users::fromJson(Json {{"user_id", 3}, {"user_name", "A"}}),
                                    Users::fromJson(Json {{"user_id", "7"}, {"user_name", "Mona"}})};
        AppGlobals::usersModel = m;
        QCOMPARE(t.createdByName(), u"Mona"_s);
        // The list is still loaded, so this failure is about the id.
        t.transactionCreatedBy = u"8"_s;
        QVERIFY_THROWS_EXCEPTION(NoSuchElementError, t.createdByName());
        AppGlobals::usersModel.reset();
    }
};

QTEST_GUILESS_MAIN(TestAppGlobals)
#include "app_globals_test.moc"
