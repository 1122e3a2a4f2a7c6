/*
 * Checks the user record: reading it from JSON, writing the three request bodies, and what is
 * derived from it, namely permissions, allowed screens, today's attendance and the balance. A
 * second group fixes the permission table, whose order, keys and labels are compared entry by
 * entry. Reading is strict throughout, since one bad nested log or transaction fails the whole
 * user. The attendance test pins the shared AppClock, and cleanup() releases it.
 */
#include "enums/permissions_enum.h"
#include "models/app_clock.h"
#include "models/json_rules.h"
#include "models/users_model.h"
#include "src/app_globals.h"
#include "tests/support/records.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Fills in the numbers a transaction needs in order to be read; without them Users::fromJson would
// throw, as the row "bad transaction" shows.
Json tx(const char *type, double price, double cash, double bank)
{
    return Json {
        {"transaction_id", 1},        {"transaction_seq", 1},           {"transaction_type", type},
        {"transaction_price", price}, {"transaction_cashAmount", cash}, {"transaction_bankAmount", bank}};
}

// The logs keep the given order, which matters because attStatus() goes by the first log of the
// day.
Users withLogs(std::initializer_list<AttendanceModel> logs)
{
    Users u;
    u.attendance = logs;
    return u;
}

AttendanceModel log(std::optional<QString> start, std::optional<bool> late)
{
    return makeArrival(start, late);
}

QString dump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

// Needed for the Users column of attendanceStatusOfToday_data().
Q_DECLARE_METATYPE(Users)

class TestUsersModel : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test and data row, even a failed one, so a pinned time cannot
    // leak into the next.
    void cleanup() { AppClock::setNowForTesting({}); }

    // Reading: valid forms give the named fields, every broken rule fails the whole user.
    void userReadsOrFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QVariant>("permissions"); // QStringList, or invalid for none
        QTest::addColumn<int>("attendance");

        // An invalid QVariant stands for "no permissions list", which must stay distinct from a
        // list that is empty.
        const QVariant none;
        // The LL suffix matters: QTest demands the exact column type, and qint64 is a long long.
        QTest::newRow("id number") << QByteArray(R"({"user_id":7})") << false << 7LL << none << 0;
        QTest::newRow("id text") << QByteArray(R"({"user_id":"7"})") << false << 7LL << none << 0;
        QTest::newRow("id missing") << QByteArray(R"({"user_name":"a"})") << true << 0LL << none << 0;
        QTest::newRow("id null") << QByteArray(R"({"user_id":null})") << true << 0LL << none << 0;
        QTest::newRow("id fraction") << QByteArray(R"({"user_id":7.5})") << true << 0LL << none << 0;
        // The salary is text and is not converted: 900 fails here, while fromJsonFields() reads
        // "900.50".
        QTest::newRow("salary number")
            << QByteArray(R"({"user_id":1,"user_salary":900})") << true << 0LL << none << 0;
        QTest::newRow("name bool") << QByteArray(R"({"user_id":1,"user_name":true})") << true << 0LL << none
                                   << 0;
        QTest::newRow("image number")
            << QByteArray(R"({"user_id":1,"user_image":5})") << true << 0LL << none << 0;
        // The text is split at commas, each piece is trimmed and blank pieces are dropped:
        // "cashier", " ", "products ", "" and "" leave two keys.
        QTest::newRow("permissions split")
            << QByteArray(R"({"user_id":1,"user_permissions":"cashier, ,products ,,"})") << false << 1LL
            << QVariant(QStringList {u"cashier"_s, u"products"_s}) << 0;
        // Empty text gives an empty list, whereas null in the next row gives no list.
        // manageEmployeeJson() throws for the latter.
        QTest::newRow("permissions empty") << QByteArray(R"({"user_id":1,"user_permissions":""})") << false
                                           << 1LL << QVariant(QStringList {}) << 0;
        QTest::newRow("permissions null")
            << QByteArray(R"({"user_id":1,"user_permissions":null})") << false << 1LL << none << 0;
        // The second log is an empty object and still counts, so no field of a log is required.
        QTest::newRow("attendance read") << QByteArray(
            R"({"user_id":1,"attendance":[{"log_id":3,"log_dateStarted":"2025-03-01 09:00:00","is_late":false},{}]})")
                                         << false << 1LL << none << 2;
        QTest::newRow("attendance null")
            << QByteArray(R"({"user_id":1,"attendance":null})") << false << 1LL << none << 0;
        // Unlike user_id, a log's id is not accepted as text.
        QTest::newRow("log_id text") << QByteArray(R"({"user_id":1,"attendance":[{"log_id":"3"}]})") << true
                                     << 0LL << none << 0;
        QTest::newRow("is_late number")
            << QByteArray(R"({"user_id":1,"attendance":[{"is_late":1}]})") << true << 0LL << none << 0;
        QTest::newRow("log not object")
            << QByteArray(R"({"user_id":1,"attendance":[5]})") << true << 0LL << none << 0;
        // The transaction has an id but lacks its sequence number and amounts, and that is enough
        // to refuse the user it belongs to.
        QTest::newRow("bad transaction")
            << QByteArray(R"({"user_id":1,"transactions":[{"transaction_id":1}]})") << true << 0LL << none
            << 0;
    }
    void userReadsOrFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(qint64, id);
        QFETCH(QVariant, permissions);
        QFETCH(int, attendance);

        const Json reply = parse(json.constData());
        if (fails) {
            // Any exception derived from std::runtime_error passes, so the rows state that reading
            // fails but not which rule was broken.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Users::fromJson(reply));
            return;
        }
        const Users u = Users::fromJson(reply);
        QCOMPARE(u.userId, std::optional<qint64>(id));
        // Whether there is a list is compared before its content, because the next check
        // dereferences the optional.
        QCOMPARE(u.userPermissions.has_value(), permissions.isValid());
        if (permissions.isValid())
            QCOMPARE(*u.userPermissions, permissions.toStringList());
        QCOMPARE(u.attendance.size(), attendance);
    }

    void fromJsonFields()
    {
        const Users u = Users::fromJson(parse(R"({
            "user_id": 3, "user_name": "Sara", "user_email": "s@x.eg", "user_type": "employee",
            "user_phone": "0100", "user_salary": "900.50", "user_lastAccess": "2025-03-01 10:00:00",
            "user_dob": "1990-01-02", "user_shift": "09:00-17:00", "user_address": "Cairo",
            "user_status": "active", "user_country": "egypt", "user_dateCreated": "2024-01-01",
            "user_image": null, "user_password": "ignored",
            "attendance": [{"log_dateStarted": "2025-03-01 09:12:40", "log_dateEnded": null, "is_late": true}],
            "transactions": [{"transaction_id": 9, "transaction_seq": 2, "transaction_price": "10",
                              "transaction_cashAmount": 10, "transaction_bankAmount": 0}]})"));
        QCOMPARE(u.userName, u"Sara"_s);
        // The salary stays the text that was received, with its trailing zero.
        QCOMPARE(u.userSalary, u"900.50"_s);
        QCOMPARE(u.userShift, u"09:00-17:00"_s);
        QCOMPARE(u.userDateCreated, u"2024-01-01"_s);
        // A password in the reply is not taken over, even when it is there.
        QVERIFY(!u.userPassword);
        QCOMPARE(u.attendance.first().startDate, u"2025-03-01 09:12:40"_s);
        QVERIFY(!u.attendance.first().endDate);
        QCOMPARE(u.attendance.first().isLate, true);
        QCOMPARE(u.transactions.size(), 1);
        QCOMPARE(u.transactions.first().transactionId, 9);
    }

    void employeesListRead()
    {
        // A missing and a null list both leave employees unset; an empty array gives a list of
        // size 0.
        QVERIFY(!UsersModel::fromJson(parse(R"({"success":true,"message":"ok"})")).employees);
        QVERIFY(!UsersModel::fromJson(parse(R"({"employees":null})")).employees);
        QCOMPARE(UsersModel::fromJson(parse(R"({"employees":[]})")).employees->size(), 0);
        const auto m = UsersModel::fromJson(parse(R"({"employees":[{"user_id":1},{"user_id":"2"}]})"));
        QCOMPARE(m.employees->at(1).userId, 2);
        // The first user is valid, but the second has no id, and no partial list is returned.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 UsersModel::fromJson(parse(R"({"employees":[{"user_id":1},{}]})")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, UsersModel::fromJson(parse(R"({"success":"yes"})")));
    }

    void loginJson()
    {
        Users u;
        u.userEmail = u"a@b.eg"_s;
        u.userPassword = u"secret"_s;
        // The dump is compared as text, which fixes the order of the keys and shows that no unset
        // field is added.
        QCOMPARE(dump(u.loginJson()), uR"({"user_email":"a@b.eg","user_password":"secret"})"_s);
    }

    void ownerCreationJson()
    {
        Users u;
        u.userName = u"Omar"_s;
        u.userEmail = u"o@x.eg"_s;
        u.userPassword = u"pw"_s;
        u.userCountry = AppGlobals::country;
        // The address comes first and the name second, while the body has them the other way
        // round. Both are QString, so swapping them would compile.
        const Json json = u.ownerCreationJson(u"Giza"_s, u"Shop"_s);
        // The country comes from the user record, but the currency was not set on it and still
        // appears in the body. The phone is unset and is written as null, not left out.
        QCOMPARE(dump(json),
                 u"{\"gym_name\":\"Shop\",\"gym_address\":\"Giza\",\"user_name\":\"Omar\","
                 "\"user_email\":\"o@x.eg\",\"user_phone\":null,\"user_password\":\"pw\","
                 "\"user_country\":\"egypt\",\"user_currency\":\"\u062C.\u0645\"}"_s);
        // An unset field is sent as the text "null".
        QCOMPARE(JsonRules::textForm(json, "user_phone"), u"null"_s);
    }

    void manageEmployeeJson()
    {
        Users u;
        u.userName = u"Ali"_s;
        u.userPassword = u"pw"_s;
        u.userStatus = u"active"_s;
        u.userPermissions = QStringList {u"cashier"_s, u"products"_s};
        // Without an id the body has no user_id. The password and the status are set above, yet
        // neither appears in the expected text.
        const Json fresh = u.manageEmployeeJson();
        QCOMPARE(dump(fresh),
                 u"{\"user_salary\":null,\"user_type\":null,\"user_address\":null,\"user_country\":null,"
                 "\"user_email\":null,\"user_name\":\"Ali\",\"user_phone\":null,\"user_dob\":null,"
                 "\"user_shift\":null,\"user_permissions\":\"cashier,products\"}"_s);

        u.userId = 12;
        const Json edit = u.manageEmployeeJson();
        // Once there is an id, user_id is added as the first key and the others stay as they were;
        // the size check below allows one more key and no other.
        QCOMPARE(QString::fromStdString(edit.begin().key()), u"user_id"_s);
        QCOMPARE(JsonRules::textForm(edit, "user_id"), u"12"_s);
        QCOMPARE(edit.size(), fresh.size() + 1);

        // Permissions are the exception among the unset fields: the others are sent as null, but a
        // missing list is refused.
        u.userPermissions.reset();
        QVERIFY_THROWS_EXCEPTION(MissingFieldError, u.manageEmployeeJson());
    }

    void permissionHeldByOwnerOrListedKey()
    {
        Users owner;
        owner.userType = u"owner"_s;
        QVERIFY(owner.hasPermission(u"cashier"_s));
        // An owner is not checked against any list, so even a key that does not exist is granted.
        QVERIFY(owner.hasPermission(u"no_such_key"_s));

        Users employee;
        employee.userType = u"employee"_s;
        QVERIFY(!employee.hasPermission(u"cashier"_s)); // no list: holds none
        employee.userPermissions = QStringList {u"cashier"_s};
        QVERIFY(employee.hasPermission(u"cashier"_s));
        // Keys are compared with regard to case.
        QVERIFY(!employee.hasPermission(u"Cashier"_s));
        QVERIFY(!employee.hasPermission(u"products"_s));
    }

    void allowedScreensFollowPermissions()
    {
        Users owner;
        owner.userType = u"owner"_s;
        QCOMPARE(owner.allowedScreens(),
                 (QList<AppScreen> {AppScreen::cashier, AppScreen::transactions, AppScreen::products,
                                    AppScreen::clients, AppScreen::employees}));
        Users employee;
        employee.userType = u"employee"_s;
        QVERIFY(employee.allowedScreens().isEmpty());
        // The keys are listed with "employees" before "cashier", but the screens come out in their
        // own fixed order. "clients_add" alone does not open the clients screen.
        employee.userPermissions = QStringList {u"employees"_s, u"clients_add"_s, u"cashier"_s};
        QCOMPARE(employee.allowedScreens(), (QList<AppScreen> {AppScreen::cashier, AppScreen::employees}));
    }

    void attendanceStatusOfToday_data()
    {
        QTest::addColumn<Users>("user");
        QTest::addColumn<QString>("status");
        const QString today = u"2025-03-01 09:12:40"_s;
        // 2025 is not a leap year, so this is the day before 1 March.
        const QString yesterday = u"2025-02-28 09:00:00"_s;
        QTest::newRow("no logs") << Users() << u"غائب"_s;
        QTest::newRow("yesterday only") << withLogs({log(yesterday, false)}) << u"غائب"_s;
        QTest::newRow("present") << withLogs({log(yesterday, true), log(today, false)}) << u"حاضر"_s;
        // The earlier log is late and the later one is not; the status is late, so a second
        // arrival does not improve it.
        QTest::newRow("first of two today decides")
            << withLogs({log(today, true), log(u"2025-03-01 13:00:00"_s, false)}) << u"متأخر"_s;
        // A log of today without the late flag counts as absent, not as present.
        QTest::newRow("no late flag") << withLogs({log(today, std::nullopt)}) << u"غائب"_s;
        // A log without a start has no day and is passed over, even though its late flag is set.
        QTest::newRow("log without start skipped")
            << withLogs({log(std::nullopt, true), log(today, false)}) << u"حاضر"_s;
        QTest::newRow("date only") << withLogs({log(u"2025-03-01"_s, false)}) << u"حاضر"_s;
    }
    void attendanceStatusOfToday()
    {
        QFETCH(Users, user);
        QFETCH(QString, status);
        // The time is one minute before midnight, more than 14 hours after the logs. What counts
        // is the calendar day, not the time passed.
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 1), QTime(23, 59)));
        QCOMPARE(user.attStatus(), status);
    }

    void balanceOfTheTransactions()
    {
        QCOMPARE(Users().getBalance(), 0.0);
        // Sales and deposits add, while cash-outs, purchases and sale returns subtract: 100 - 30 -
        // 5 - 1 + 7 = 71. In each transaction cash and bank together equal the price.
        Json json = {{"user_id", 1},
                     {"transactions",
                      {tx("sale", 100, 60, 40), tx("cashout", 30, 30, 0), tx("inventory", 5, 2, 3),
                       tx("sale_return", 1, 1, 0), tx("deposit", 7, 7, 0)}}};
        QCOMPARE(Users::fromJson(json).getBalance(), 100.0 - 30 - 5 - 1 + 7);
        // Replaces the whole list, so the result is 100 - 30 = 70 and nothing is left of the other
        // three.
        json["transactions"] = {tx("sale", 100, 60, 40), tx("cashout", 30, 30, 0)};
        QCOMPARE(Users::fromJson(json).getBalance(), 70.0);
    }

    void permissionTableInItsOrder()
    {
        const auto all = PermissionEnum::allPermissions();
        QCOMPARE(all.size(), 20);
        QStringList keys;
        for (const PermissionEnum &p : all)
            keys << p.key();
        // The position in this list matters beyond this test: permissionLabels_data() pairs labels
        // with permissions by index.
        QCOMPARE(keys,
                 (QStringList {
                     u"cashier"_s,        u"inventory"_s,       u"returns"_s,      u"clients"_s,
                     u"clients_add"_s,    u"clients_edit"_s,    u"products"_s,     u"products_add"_s,
                     u"products_edit"_s,  u"storage"_s,         u"transactions"_s, u"transactions_edit"_s,
                     u"treasury"_s,       u"treasury_manage"_s, u"employees"_s,    u"employees_add"_s,
                     u"employees_edit"_s, u"employees_hr"_s,    u"reports"_s,      u"ai"_s}));
        QCOMPARE(all.at(5), PermissionEnum::clientsEdit);
        // toString() uses the name of the enumerator, employeesHr, while key() gives employees_hr.
        QCOMPARE(PermissionEnum(PermissionEnum::employeesHr).toString(), u"PermissionEnum.employeesHr"_s);
        QCOMPARE(PermissionEnum(PermissionEnum::ai).name(), u"ai"_s);
    }

    // The symbol before the first blank of each label, as code points.
    void permissionLabels_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<uint>>("symbol");
        QTest::addColumn<QString>("words");
        const QStringList words {
            u"الكاشير"_s,         u"المشتريات"_s,       u"المرتجعات"_s,     u"عرض العملاء/الموردين"_s,
            u"إضافة عميل/مورد"_s, u"تعديل عميل/مورد"_s, u"عرض المنتجات"_s,  u"إضافة منتج"_s,
            u"تعديل منتج"_s,      u"عرض المخزن"_s,      u"عرض المعاملات"_s, u"تعديل معاملة"_s,
            u"عرض الخزنة"_s,      u"إدارة الخزنة"_s,    u"عرض الموظفين"_s,  u"إضافة موظف"_s,
            u"تعديل موظف"_s,      u"شؤون الموظفين"_s,   u"عرض التقارير"_s,  u"عرض مساعد AI"_s};
        // Zero-based positions whose symbol is followed by U+FE0F, the selector that asks for the
        // emoji form. Inserting a permission shifts these numbers as well as the two tables.
        const QList<uint> selectorAfter {5, 6, 8, 9, 11, 13, 16};
        const uint first[20]
            = {0x1F4B5, 0x1F4E6, 0x1F504, 0x1F465, 0x2795,  0x270F, 0x1F6CD, 0x2795,  0x270F,  0x1F3DA,
               0x1F4B3, 0x270F,  0x1F3E6, 0x2699,  0x1F454, 0x2795, 0x270F,  0x1F9D1, 0x1F4CA, 0x1F916};
        for (int i = 0; i < 20; ++i) {
            QList<uint> symbol {first[i]};
            if (selectorAfter.contains(uint(i)))
                symbol << 0xFE0F;
            // Position 17, employees_hr, is a joined symbol: U+1F9D1, the joiner U+200D and
            // U+1F4BC are shown as one sign.
            if (i == 17)
                symbol << 0x200D << 0x1F4BC;
            // Row names count from 1, but the index column counts from 0, so row "18" is position
            // 17.
            QTest::addRow("%d", i + 1) << i << symbol << words.at(i);
        }
    }
    void permissionLabels()
    {
        QFETCH(int, index);
        QFETCH(QList<uint>, symbol);
        QFETCH(QString, words);
        const QString label = PermissionEnum::allPermissions().at(index).label();
        // toUcs4() gives one number for each code point. In UTF-16 a symbol such as U+1F4B5 takes
        // two units, which would not match the table.
        QCOMPARE(label.section(u' ', 0, 0).toUcs4(), symbol);
        // The whole label, letter for letter.
        QCOMPARE(label,
                 QString::fromUcs4(reinterpret_cast<const char32_t *>(symbol.constData()), symbol.size())
                     + u" "_s + words);
    }
    void permissionLabelWords()
    {
        // Spells out the first and the last label directly, independent of the tables above.
        QCOMPARE(PermissionEnum(PermissionEnum::cashier).label(), u"\U0001F4B5 الكاشير"_s);
        QCOMPARE(PermissionEnum(PermissionEnum::ai).label(), u"\U0001F916 عرض مساعد AI"_s);
    }
};

// A QCoreApplication is enough, as nothing here draws; labels are compared as text.
QTEST_GUILESS_MAIN(TestUsersModel)
#include "users_model_test.moc"
