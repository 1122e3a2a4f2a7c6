/*
 * Opens the employee profile page in a test window and checks what it shows and how it reacts to
 * clicks. A test builds a Users record by hand, gives it to the page and reads the result back
 * from child widgets found by object name, or from properties such as accent and fill. Signed-in
 * user, vendor, employee list and clock are global state, so a known state is set before a test
 * and cleared after it. Expected texts are Arabic literals, compared once the invisible direction
 * marks are stripped. Table-driven tests pair a _data function with the test of the same name, and
 * the column names must match.
 */
#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/provider.h"
#include "enums/permissions_enum.h"
#include "models/app_clock.h"
#include "screens/employees/attendance_log.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_profile.h"
#include "screens/employees/employee_transactions.h"
#include "screens/employees/employee_tx_chip.h"
#include "screens/employees/employee_tx_detail_panel.h"
#include "screens/employees/employee_tx_texts.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every record made here carries id 1, so ids can't tell two of them apart. Tests that select a
// transaction do so by its position in the employee's list.
Transactions tx(const QString &type, double price, double cash, double bank = 0)
{
    Transactions t = makeTransaction(type, price, cash, bank);
    t.transactionId = 1;
    return t;
}

// The default start falls on the day init() pins as today. The end stays at 17:00 on 2025-01-05
// whatever start is passed, so tests that look at the end time set it themselves.
AttendanceModel attLog(std::optional<bool> late, const QString &start = u"2025-01-05 09:00:00"_s)
{
    return makeArrival(start, late, u"2025-01-05 17:00:00"_s);
}

// The baseline record leaves email, address, creation date, permissions, transactions and
// attendance unset. Tests rely on those gaps, for example the "-" expected in the email tile, so
// filling one in here changes what they prove.
Users employee()
{
    Users u;
    u.userId = 7;
    u.userName = u"منى علي"_s;
    u.userType = u"employee"_s;
    u.userStatus = u"active"_s;
    u.userPhone = u"01001234567"_s;
    u.userSalary = u"4500"_s;
    u.userShift = u"09:00-17:00"_s;
    return u;
}

// Replaces the whole current vendor, so any other vendor field goes back to its default.
void setCurrency(const std::optional<QString> &symbol)
{
    Vendors v;
    v.gymCurrency = symbol;
    AppGlobals::currentVendor = v;
}

// Without the direction marks that keep numbers in order.
QString bare(QString text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Neither is visible, so a mismatch
    // caused by them would print two strings that look the same.
    text.remove(QChar(0x2066));
    text.remove(QChar(0x2069));
    return text;
}

QString textOf(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? bare(label->text()) : u"<none>"_s;
}

// A missing label or an unset property gives an invalid colour, which doesn't equal any of the
// GlobalColors values compared here.
QColor accentOf(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->property("accent").value<QColor>() : QColor();
}

// Tiles share the inner label name tileValue, so the tile is found first and the label is looked
// up inside it. Searching from the page would return whichever tile comes first.
QString tileValue(QWidget *root, const QString &tile)
{
    QWidget *w = root->findChild<QWidget *>(tile);
    return w ? textOf(w, u"tileValue"_s) : u"<none>"_s;
}

// Returns the keys in the order findChildren yields the cards, so comparing the result with a list
// also checks the order of the cards, not just which ones are allowed.
QStringList allowedCards(QWidget *page)
{
    QStringList keys;
    for (QFrame *card : page->findChildren<QFrame *>())
        if (card->objectName().startsWith(u"perm_"_s) && card->property("allowed").toBool())
            keys.append(card->objectName().mid(5));
    // By this point each key has lost its five-character "perm_" prefix, so perm_cashier is
    // reported as cashier.
    return keys;
}

} // namespace

// Qt Test runs the private slots as tests, calling init() and cleanup() around each one and around
// each data row. The harness and its pages are locals of a test, so they are gone before cleanup()
// clears the globals.
class EmployeeProfileTest : public QObject
{
    Q_OBJECT

    EmployeeProfilePage *open(PageHarness &harness, const Users &emp, EmployeesCubit *cubit = nullptr)
    {
        // The page is created under the harness host and the tests don't delete it themselves. The
        // cubit stays the caller's, and null is accepted, which is what most tests pass.
        auto *page = new EmployeeProfilePage(harness.host(), emp, cubit);
        harness.show(page);
        return page;
    }

private slots:
    // Signing in as owner makes the pay button available by default, and having no vendor makes
    // the page fall back to its own currency symbol. Noon on 2025-01-05 fixes what counts as today
    // for the attendance badge.
    void init()
    {
        signInAs(u"owner"_s);
        AppGlobals::currentVendor.reset();
        AppClock::setNowForTesting(QDateTime(QDate(2025, 1, 5), QTime(12, 0)));
    }
    // These globals outlive a single test, so a vendor or employee list left behind would change
    // the figures of the next one.
    void cleanup()
    {
        AppGlobals::currentUser.reset();
        AppGlobals::currentVendor.reset();
        AppGlobals::usersModel.reset();
        AppClock::setNowForTesting({});
    }

    // Sales adds up the price of sales, while the balance works on cash plus bank. Returns,
    // cashouts and inventory lower the balance, and an expense on an employee's record raises it.
    void figures_data()
    {
        QTest::addColumn<QList<Transactions>>("transactions");
        QTest::addColumn<std::optional<QString>>("symbol");
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("red");

        QTest::newRow("none") << QList<Transactions> {} << std::optional<QString>() << u"0.00 ج.م"_s
                              << u"0.00 ج.م"_s << false;
        // A symbol made up of a blank counts as no symbol, so the default is shown just as it is
        // without a vendor.
        QTest::newRow("blank symbol") << QList<Transactions> {} << std::optional<QString>(u" "_s)
                                      << u"0.00 ج.م"_s << u"0.00 ج.م"_s << false;
        // Sales is the full price of 150 although just 100 was paid, and the return doesn't reduce
        // it. The balance is 100 - 30 + 20 = 90.
        QTest::newRow("return negative, expense positive")
            << QList<Transactions> {tx(u"sale"_s, 150, 100), tx(u"sale_return"_s, 30, 30),
                                    tx(u"expense"_s, 20, 20)}
            << std::optional<QString>(u"ر.س"_s) << u"150.00 ر.س"_s << u"90.00 ر.س"_s << false;
        // The smallest real debt, taken from the bank part alone, must still show a minus sign and
        // turn red.
        QTest::newRow("a cent short") << QList<Transactions> {tx(u"cashout"_s, 0.01, 0, 0.01)}
                                      << std::optional<QString>() << u"0.00 ج.م"_s << u"-0.01 ج.م"_s << true;
        // The purchase is split 4 cash and 6 bank, so 10 - (4 + 6) = 0, and a zero balance counts
        // as green.
        QTest::newRow("exactly zero")
            << QList<Transactions> {tx(u"sale"_s, 10, 10), tx(u"inventory"_s, 10, 4, 6)}
            << std::optional<QString>() << u"10.00 ج.م"_s << u"0.00 ج.م"_s << false;
        // In binary floating point 0.1 + 0.2 and 0.3 don't cancel exactly. The tiny remainder must
        // not show as "-0.00" or turn the card red.
        QTest::newRow("float residue is no debt")
            << QList<Transactions> {tx(u"sale"_s, 0.3, 0.1, 0.2), tx(u"sale_return"_s, 0.3, 0.3)}
            << std::optional<QString>() << u"0.30 ج.م"_s << u"0.00 ج.م"_s << false;
    }
    void figures()
    {
        QFETCH(QList<Transactions>, transactions);
        QFETCH(std::optional<QString>, symbol);
        // Rows without a symbol leave the vendor unset altogether, which is a different case from
        // a vendor whose symbol is blank.
        if (symbol)
            setCurrency(symbol);
        PageHarness harness;
        Users emp = employee();
        emp.transactions = transactions;
        auto *page = open(harness, emp);
        QTEST(textOf(page, u"salesCardValue"_s), "sales");
        QTEST(textOf(page, u"balanceCardValue"_s), "balance");
        QFETCH(bool, red);
        QCOMPARE(accentOf(page, u"balanceCardValue"_s), red ? GlobalColors::error : GlobalColors::success);
        // The count covers transactions of any type, and the card and the pill on the tab must
        // agree on it.
        const QString count = QString::number(transactions.size());
        QCOMPARE(textOf(page, u"countCardValue"_s), count);
        QCOMPARE(textOf(page->findChild<QWidget *>(u"txPill"_s), u"pillText"_s), count + u" معاملة"_s);
    }

    void salaryAndTiles()
    {
        PageHarness harness;
        Users emp = employee();
        // The salary is shown as stored, so 950.5 doesn't become 950.50 the way the computed money
        // figures do.
        emp.userSalary = u"950.5"_s;
        auto *page = open(harness, emp);
        QCOMPARE(textOf(page, u"salaryCardValue"_s), u"950.5 ج.م"_s);
        QCOMPARE(tileValue(page, u"tilePhone"_s), u"01001234567"_s);
        QCOMPARE(tileValue(page, u"tileShift"_s), u"09:00-17:00"_s);
        QCOMPARE(tileValue(page, u"tileEmail"_s), u"-"_s);
        QCOMPARE(tileValue(page, u"tileCreated"_s), u"-"_s);

        // A record with nothing set must still open: the salary falls back to 0, the avatar to a
        // question mark, and the name label exists but is empty.
        Users bareEmp;
        auto *second = open(harness, bareEmp);
        QCOMPARE(textOf(second, u"salaryCardValue"_s), u"0 ج.م"_s);
        QCOMPARE(textOf(second, u"topAvatar"_s), u"؟"_s);
        QCOMPARE(textOf(second, u"topName"_s), QString());
    }

    void typeAndStatusLabelled_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QColor>("statusColour");

        using T = std::optional<QString>;
        // The values are wrapped in T because a data row must stream exactly the type its column
        // was declared with. A plain QString would not match an optional column.
        QTest::newRow("employee active")
            << T(u"employee"_s) << T(u"active"_s) << u"موظف"_s << u"نشط"_s << GlobalColors::success;
        QTest::newRow("admin inactive")
            << T(u"admin"_s) << T(u"inactive"_s) << u"أدمن"_s << u"مغلق"_s << GlobalColors::error;
        QTest::newRow("owner suspended")
            << T(u"owner"_s) << T(u"suspended"_s) << u"مالك"_s << u"محظور"_s << GlobalColors::warning;
        // An absent type or status gets the same label and colour as owner and suspended, so those
        // two act as the fallback for missing values.
        QTest::newRow("absent") << T() << T() << u"مالك"_s << u"محظور"_s << GlobalColors::warning;
    }
    void typeAndStatusLabelled()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(std::optional<QString>, status);
        PageHarness harness;
        Users emp = employee();
        emp.userType = type;
        emp.userStatus = status;
        auto *page = open(harness, emp);
        QTEST(textOf(page, u"topRole"_s), "role");
        QTEST(textOf(page, u"roleBadge"_s), "role");
        QTEST(textOf(page, u"statusBadge"_s), "statusText");
        QTEST(textOf(page, u"sideStatusBadge"_s), "statusText");
        QTEST(accentOf(page, u"statusBadge"_s), "statusColour");
    }

    void todaysAttendanceBadge_data()
    {
        QTest::addColumn<QList<AttendanceModel>>("logs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("late today") << QList<AttendanceModel> {attLog(true)} << u"متأخر"_s
                                    << GlobalColors::warning;
        QTest::newRow("on time today")
            << QList<AttendanceModel> {attLog(false)} << u"حاضر"_s << GlobalColors::success;
        // A record from the day before the pinned date doesn't count as present, even though it
        // was on time.
        QTest::newRow("yesterday only") << QList<AttendanceModel> {attLog(false, u"2025-01-04 09:00:00"_s)}
                                        << u"غائب"_s << GlobalColors::error;
    }
    void todaysAttendanceBadge()
    {
        QFETCH(QList<AttendanceModel>, logs);
        PageHarness harness;
        Users emp = employee();
        emp.attendance = logs;
        auto *page = open(harness, emp);
        QTEST(textOf(page, u"attBadge"_s), "text");
        QTEST(accentOf(page, u"attBadge"_s), "colour");
        // The dot on the large avatar takes the same colour as the badge, so both are checked
        // against one column.
        QTEST(page->findChild<QWidget *>(u"bigAvatar"_s)->property("dotColour").value<QColor>(), "colour");
    }

    // The sidebar's summary and the attendance tab count alike, over every record carried.
    void attendanceCountedAlikeInSidebarAndTab_data()
    {
        QTest::addColumn<QList<std::optional<bool>>>("flags");
        QTest::addColumn<int>("onTime");
        QTest::addColumn<int>("late");
        QTest::addColumn<int>("percent");

        using F = std::optional<bool>;
        QTest::newRow("none") << QList<F> {} << 0 << 0 << 0;
        // One on time out of eight is 12.5 percent, which must round up to 13.
        QTest::newRow("one in eight goes up")
            << QList<F> {false, true, true, true, true, true, true, true} << 1 << 7 << 13;
        // A record without a flag counts towards the total but is neither on time nor late, so one
        // on time out of three gives 33 percent.
        QTest::newRow("false true absent") << QList<F> {false, true, F()} << 1 << 1 << 33;
    }
    void attendanceCountedAlikeInSidebarAndTab()
    {
        QFETCH(QList<std::optional<bool>>, flags);
        QFETCH(int, onTime);
        QFETCH(int, late);
        QFETCH(int, percent);
        PageHarness harness;
        Users emp = employee();
        // The records are dated two months before the pinned day, so a count limited to today or
        // to the current month would fail here.
        for (const std::optional<bool> &f : flags)
            emp.attendance.append(attLog(f, u"2024-11-02 08:55:10"_s));
        auto *page = open(harness, emp);
        const QString total = QString::number(flags.size());
        QCOMPARE(textOf(page, u"onTimeCount"_s), u"في الوقت: "_s + QString::number(onTime));
        QCOMPARE(textOf(page, u"lateCount"_s), u"متأخر: "_s + QString::number(late));
        QCOMPARE(textOf(page, u"totalCount"_s), u"إجمالي: "_s + total);
        QCOMPARE(textOf(page, u"attCaption"_s), QString::number(percent) + u"% انتظام"_s);
        // The bar uses the unrounded share, 0.125 for one in eight where the caption says 13
        // percent. The empty case is handled apart because 0 / 0 would give NaN.
        QCOMPARE(page->findChild<QWidget *>(u"attBar"_s)->property("fill").toDouble(),
                 flags.isEmpty() ? 0.0 : double(onTime) / flags.size());

        QWidget *tab = page->findChild<QWidget *>(u"attendanceTab"_s);
        QVERIFY(tab);
        // With no records the tab shows a message in place of the figures and the list, so the
        // checks below would have nothing to find.
        if (flags.isEmpty()) {
            QCOMPARE(textOf(tab, u"emptyText"_s), u"لا يوجد سجل حضور"_s);
            QVERIFY(!tab->findChild<QListView *>());
            return;
        }
        QCOMPARE(textOf(tab, u"statTotalValue"_s), total);
        QCOMPARE(textOf(tab, u"statOnTimeValue"_s), QString::number(onTime));
        QCOMPARE(textOf(tab, u"statLateValue"_s), QString::number(late));
        QCOMPARE(textOf(tab, u"ratioText"_s), u"نسبة الانتظام: "_s + QString::number(percent) + u"%"_s);
        auto *list = tab->findChild<QListView *>(u"attendanceList"_s);
        QCOMPARE(list->model()->rowCount(), flags.size());
        // A record without a flag shows as on time.
        for (int row = 0; row < flags.size(); ++row)
            QCOMPARE(list->model()->index(row, 0).data(AttendanceLogModel::LateRole).toBool(),
                     flags[row].value_or(false));
    }

    void logRowShowsStartAndEnd_data()
    {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        using T = std::optional<QString>;
        // The start is split at the blank into a date and a time. A missing end shows as "-".
        QTest::newRow("still open") << T(u"2025-01-05 09:12:30"_s) << T() << u"2025-01-05"_s << u"09:12:30"_s
                                    << u"-"_s;
        QTest::newRow("closed") << T(u"2025-01-05 09:12:30"_s) << T(u"2025-01-05 17:01:00"_s)
                                << u"2025-01-05"_s << u"09:12:30"_s << u"17:01:00"_s;
        // Text without a blank can't be split and is used whole, so the start appears both as date
        // and as time.
        QTest::newRow("no blank") << T(u"2025-01-05"_s) << T(u"17:01"_s) << u"2025-01-05"_s << u"2025-01-05"_s
                                  << u"17:01"_s;
        QTest::newRow("absent start") << T() << T() << u"-"_s << u"-"_s << u"-"_s;
    }
    void logRowShowsStartAndEnd()
    {
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, end);
        AttendanceModel a;
        a.startDate = start;
        a.endDate = end;
        // The model is tested on its own without a page, since splitting the text needs nothing
        // but the record.
        AttendanceLogModel model({a}, nullptr);
        const QModelIndex i = model.index(0, 0);
        QTEST(i.data(AttendanceLogModel::DateRole).toString(), "date");
        QTEST(i.data(AttendanceLogModel::InRole).toString(), "in");
        QTEST(i.data(AttendanceLogModel::OutRole).toString(), "out");
    }

    void permissionCardsFollowTypeAndKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QStringList>>("keys");
        QTest::addColumn<QStringList>("allowed");

        // Taken from the enum rather than written out, so a permission added there is included in
        // the row below without editing it.
        QStringList every;
        for (const PermissionEnum &p : PermissionEnum::allPermissions())
            every.append(p.key());
        using K = std::optional<QStringList>;
        // clients_add is stored but has no card of its own, so it must not show up among the
        // allowed ones or raise the count.
        QTest::newRow("some keys") << u"employee"_s
                                   << K(QStringList {u"cashier"_s, u"clients"_s, u"clients_add"_s})
                                   << QStringList {u"cashier"_s, u"clients"_s};
        // The stored list comes from allPermissions(), yet the settings card must stay closed,
        // which leaves seven of the eight allowed.
        QTest::newRow("every key but settings")
            << u"admin"_s << K(every)
            << QStringList {u"cashier"_s,   u"clients"_s, u"transactions"_s, u"products"_s,
                            u"employees"_s, u"reports"_s, u"treasury"_s};
        QTest::newRow("none stored") << u"employee"_s << K() << QStringList {};
        QTest::newRow("settings stored")
            << u"employee"_s << K(QStringList {u"settings"_s}) << QStringList {u"settings"_s};
    }
    void permissionCardsFollowTypeAndKeys()
    {
        QFETCH(QString, type);
        QFETCH(std::optional<QStringList>, keys);
        QFETCH(QStringList, allowed);
        PageHarness harness;
        Users emp = employee();
        emp.userType = type;
        emp.userPermissions = keys;
        auto *page = open(harness, emp);
        QCOMPARE(allowedCards(page), allowed);
        // Cards are counted whether allowed or not: a permission the employee lacks still has its
        // card, and the pill always reads out of 8.
        int cards = 0;
        for (QFrame *f : page->findChildren<QFrame *>())
            cards += f->objectName().startsWith(u"perm_"_s) ? 1 : 0;
        QCOMPARE(cards, 8);
        QWidget *pill = page->findChild<QWidget *>(u"permCount"_s);
        QCOMPARE(textOf(pill, u"pillText"_s), QString::number(allowed.size()) + u" / 8"_s);
        QVERIFY(!page->findChild<QWidget *>(u"fullAccessCard"_s));
    }

    void ownerHasFullAccess()
    {
        PageHarness harness;
        Users emp = employee();
        emp.userType = u"owner"_s;
        // A single stored key shows that the type decides for an owner. The full access card
        // replaces the permission cards and their count, whatever is stored.
        emp.userPermissions = QStringList {u"cashier"_s};
        auto *page = open(harness, emp);
        QVERIFY(page->findChild<QWidget *>(u"fullAccessCard"_s));
        QCOMPARE(textOf(page, u"fullAccessTitle"_s), u"صلاحيات كاملة"_s);
        QVERIFY(allowedCards(page).isEmpty());
        QVERIFY(!page->findChild<QWidget *>(u"permCount"_s));
    }

    // The gate looks at the signed-in user, not at the employee on the page. The employees key
    // alone isn't enough; employees_hr or being owner is.
    void payButtonGate_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("shown");
        using T = std::optional<QString>;
        QTest::newRow("nobody signed in") << T() << QStringList {} << false;
        QTest::newRow("employee without the key")
            << T(u"employee"_s) << QStringList {u"employees"_s} << false;
        QTest::newRow("employee with the key") << T(u"employee"_s) << QStringList {u"employees_hr"_s} << true;
        QTest::newRow("owner") << T(u"owner"_s) << QStringList {} << true;
    }
    void payButtonGate()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(QStringList, keys);
        // init() has already signed in an owner, so the row for nobody must clear the user
        // explicitly.
        if (type)
            signInAs(*type, keys);
        else
            AppGlobals::currentUser.reset();
        PageHarness harness;
        auto *page = open(harness, employee());
        QTEST(page->payButton()->isVisible(), "shown");
    }

    // The page shares the holder it was handed and keeps its record when the list is refetched.
    void sharesHolderAndIgnoresRefetch()
    {
        PageHarness harness;
        EmployeesCubit cubit;
        Users emp = employee();
        emp.transactions = {tx(u"sale"_s, 100, 100)};
        auto *page = open(harness, emp, &cubit);
        // Looking the cubit up from a widget inside the page shows that the page passes on the one
        // it was given and doesn't create another.
        QCOMPARE(EmployeesCubit::get(page->tabViews()), &cubit);

        // The salary dialog opens for this employee on the holder handed over.
        cubit.cashController.setText(u"12"_s);
        QTest::mouseClick(page->payButton(), Qt::LeftButton);
        PayDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = harness.findChild<PayDialog *>()));
        QCOMPARE(dialog->employee.userId, emp.userId);
        QCOMPARE(dialog->opener, PayDialogOpener::profile);
        QCOMPARE(cubit.cashController.text(), QString());
        // The dialog is removed before the second half, so that refreshing the cubit and switching
        // the theme act on the page alone.
        delete dialog;

        // The changed copy has the same user id, a new name and a second sale, so a page that took
        // it over would show 150.00 and a count of 2.
        Users changed = emp;
        changed.userName = u"اسم آخر"_s;
        changed.transactions.append(tx(u"sale"_s, 50, 50));
        UsersModel list;
        list.employees = QList<Users> {changed};
        AppGlobals::usersModel = list;
        cubit.refreshState();
        // Switching the theme makes the page redraw, which would bring out the new record if the
        // page read the global list at that point.
        harness.setDark(true);
        QCOMPARE(textOf(page, u"topName"_s), u"منى علي"_s);
        QCOMPARE(textOf(page, u"salesCardValue"_s), u"100.00 ج.م"_s);
        QCOMPARE(textOf(page, u"countCardValue"_s), u"1"_s);
    }

    // Row taps through the tab open, switch and close the panel; a chip keeps the selection.
    void sidePanelSlot()
    {
        PageHarness harness;
        Users emp = employee();
        emp.transactions = {tx(u"sale"_s, 100, 100), tx(u"expense"_s, 20, 20), tx(u"sale"_s, 40, 40)};
        auto *page = open(harness, emp);
        EmployeeTransactionsTab *tab = page->transactionsTab();
        QTableView *view = tab->view();
        // The click position is worked out on each tap from the current layout, and row counts the
        // rows visible under the present filter.
        const auto tapRow = [view](int row) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row, 0)).center());
        };
        QCOMPARE(page->panelSlot()->width(), 0);
        tapRow(1);
        QCOMPARE(page->selectedTx(), std::optional<int>(1));
        QCOMPARE(tab->selected(), std::optional<int>(1));
        // The selection changes at once, but the width is polled because the panel takes time to
        // reach its full size.
        QTRY_COMPARE(page->panelSlot()->width(), EmployeeProfilePage::panelWidth);
        tapRow(0);
        QCOMPARE(page->selectedTx(), std::optional<int>(0));
        // Tapping the selected row again clears the selection and closes the panel.
        tapRow(0);
        QCOMPARE(page->selectedTx(), std::nullopt);
        QTRY_COMPARE(page->panelSlot()->width(), 0);

        // The expense is hidden by the sales chip; its panel stays open.
        tapRow(1);
        QTest::mouseClick(tab->chips().at(1), Qt::LeftButton);
        QCOMPARE(page->txFilter(), u"مبيعات"_s);
        // The selection is a position in the employee's full list, not a visible row. Index 1 is
        // still the expense, although the filtered view now holds just the two sales at positions
        // 0 and 2.
        QCOMPARE(page->selectedTx(), std::optional<int>(1));
        QCOMPARE(view->model()->rowCount(), 2);
        QTRY_COMPARE(page->panelSlot()->width(), EmployeeProfilePage::panelWidth);

        QTest::mouseClick(page->txPanel()->closeButton(), Qt::LeftButton);
        QCOMPARE(page->selectedTx(), std::nullopt);
        QTRY_COMPARE(page->panelSlot()->width(), 0);
        // With three transactions, position 5 is out of range and must leave nothing selected.
        page->pickTransaction(5);
        QCOMPARE(page->selectedTx(), std::nullopt);
    }

    void backClosesPage()
    {
        PageHarness harness;
        // A page underneath is needed so that going back has somewhere to land.
        auto *below = new QWidget(harness.host());
        harness.show(below);
        auto *page = new EmployeeProfilePage(harness.host(), employee(), nullptr);
        AppNavigator::push(below, page);
        QTRY_COMPARE(harness.host()->top(), page);
        // QPointer turns null when the page is destroyed, so the wait below proves that the page
        // is deleted and not merely hidden.
        QPointer<EmployeeProfilePage> alive(page);
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QCOMPARE(harness.host()->top(), below);
    }

    void tabsSwitchViews()
    {
        PageHarness harness;
        auto *page = open(harness, employee());
        QCOMPARE(page->tabBar()->count(), 3);
        QCOMPARE(page->tabBar()->currentIndex(), 0);
        page->tabBar()->setCurrentIndex(2);
        QCOMPARE(page->tabViews()->currentWidget()->objectName(), u"attendanceTab"_s);
    }

    void screenshots()
    {
        // An unset variable and an empty one both skip the test, so a normal run writes no images.
        if (qEnvironmentVariableIsEmpty("POS_SCREENSHOT_DIR"))
            QSKIP("POS_SCREENSHOT_DIR not set");
        setCurrency(u"ج.م"_s);
        PageHarness harness;
        Users emp = employee();
        emp.userEmail = u"mona@example.com"_s;
        emp.userAddress = u"12 شارع النصر، المعادي"_s;
        emp.userDob = u"1994-06-12"_s;
        emp.userLastAccess = u"2025-01-05 08:58:12"_s;
        emp.userDateCreated = u"2024-02-01 10:00:00"_s;
        emp.userPermissions = QStringList {u"cashier"_s, u"clients"_s, u"products"_s, u"reports"_s};
        emp.transactions
            = {tx(u"sale"_s, 250, 200, 50), tx(u"sale_return"_s, 30, 30), tx(u"cashout"_s, 300, 300)};
        emp.attendance
            = {attLog(false, u"2025-01-05 08:58:12"_s), attLog(true, u"2025-01-04 09:25:40"_s),
               attLog(std::nullopt, u"2025-01-03 09:01:00"_s), attLog(false, u"2025-01-02 08:50:00"_s)};
        // An attendance record without an end makes the first row appear as still open, so the
        // image shows that state too.
        emp.attendance[0].endDate.reset();
        emp.transactions[0].clientName = u"أحمد سمير"_s;
        auto *page = open(harness, emp);
        // Runs the event loop for half a second so that the page can settle before the first
        // image.
        QTest::qWait(500);
        for (bool dark : {true, false}) {
            harness.setDark(dark);
            const QString theme = dark ? u"dark"_s : u"light"_s;
            for (int tab = 0; tab < 3; ++tab) {
                page->tabBar()->setCurrentIndex(tab);
                // The name carries tab and theme, for example employee_profile_tab0_dark, so no
                // image overwrites another.
                harness.shot(u"employee_profile_tab%1_%2"_s.arg(tab).arg(theme));
            }
            QScrollBar *bar = page->findChild<QScrollArea *>(u"sidebar"_s)->verticalScrollBar();
            bar->setValue(bar->maximum());
            harness.shot(u"employee_profile_sidebar_%1"_s.arg(theme));
            // The sidebar and the tab are put back first, so the panel image shows the page in its
            // starting position with the first transaction open.
            bar->setValue(0);
            page->tabBar()->setCurrentIndex(0);
            page->pickTransaction(0);
            QTRY_COMPARE(page->panelSlot()->width(), EmployeeProfilePage::panelWidth);
            harness.shot(u"employee_profile_panel_%1"_s.arg(theme));
            page->closeTxDetail();
            // Waiting for the panel to close keeps it out of the tab images of the next theme.
            QTRY_COMPARE(page->panelSlot()->width(), 0);
        }
        // The copy shows two states the first page can't: an owner's full access and an empty
        // attendance record.
        Users owner = emp;
        owner.userType = u"owner"_s;
        owner.attendance.clear();
        auto *second = open(harness, owner);
        QTest::qWait(500);
        for (bool dark : {true, false}) {
            harness.setDark(dark);
            second->tabBar()->setCurrentIndex(1);
            harness.shot(u"employee_profile_owner_%1"_s.arg(dark ? u"dark"_s : u"light"_s));
        }
    }
};

QTEST_MAIN(EmployeeProfileTest)
#include "employee_profile_test.moc"
