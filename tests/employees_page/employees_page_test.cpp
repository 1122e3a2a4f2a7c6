/*
 * Runs the employees page against a server that cannot be reached and checks what a user sees and
 * may do: cards, buttons, filters, totals, the pay dialog and messages. The page takes its data
 * from shared state, namely the list in AppGlobals::usersModel, the signed-in user and the current
 * shop, which init() sets back before each test. A test that needs other data changes that state
 * first, then calls open(), which builds the page, waits for its fetch to fail and applies the
 * filter for all. From there tests click and type as a user would and read the results through the
 * page's grid model, card delegate, cubit and message bars.
 */
#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/isolated.h"
#include "components/general/message_bar.h"
#include "models/app_clock.h"
#include "screens/employees/employee_look.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_profile.h"
#include "screens/employees/employees.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed so that results do not depend on the day of the run; initTestCase() sets the app's clock
// to the same day, which is what makes a log of this date count as today's.
const QDate today(2025, 3, 10);

// The time is 09:05 whatever the flag, so the present and the late log in the list differ only in
// the flag passed here.
AttendanceModel log(QDate day, std::optional<bool> late)
{
    return makeArrival(day.toString(Qt::ISODate) + u" 09:05:00"_s, late);
}

// Phone and salary are optional texts, so a test can hold a missing value as well as one that is
// no number, such as "abc". The shift is the same for everyone.
Users employee(qint64 id, const QString &name, const QString &type, std::optional<QString> phone,
               std::optional<QString> salary, const QString &status, QList<AttendanceModel> logs)
{
    Users u;
    u.userId = id;
    u.userName = name;
    u.userType = type;
    u.userPhone = phone;
    u.userSalary = salary;
    u.userStatus = status;
    u.userShift = u"09:00-17:00"_s;
    u.attendance = logs;
    return u;
}

// Present today, late today, present yesterday only, no logs.
void setEmployees()
{
    // The values are chosen for the tests below: "01" occurs in three phones while employee 3 has
    // none, the digits 14 occur in an id but in no phone, and the salaries add up to 1000 + 0 + 0
    // + 250.5. The owner comes first, so row 0 of the unfiltered grid is the owner's card.
    UsersModel model;
    model.employees = QList<Users> {
        employee(1, u"أحمد علي"_s, u"owner"_s, u"01001234567"_s, u"1000"_s, u"active"_s, {log(today, false)}),
        employee(2, u"Mona Adel"_s, u"employee"_s, u"01112223334"_s, u"abc"_s, u"inactive"_s,
                 {log(today, true)}),
        employee(3, u"سعيد"_s, u"admin"_s, std::nullopt, std::nullopt, u"suspended"_s,
                 {log(today.addDays(-1), false)}),
        employee(14, u"كريم"_s, u"employee"_s, u"0155"_s, u"250.5"_s, u"active"_s, {}),
    };
    // Replaces the whole model, so nothing a previous test appended or edited is left.
    AppGlobals::usersModel = model;
}

// Keeps the model's order, so comparisons check the order of the cards too. An employee without an
// id appears as -1 and makes the comparison fail instead of dropping out unnoticed.
QList<qint64> ids(const EmployeesScreen2 *page)
{
    QList<qint64> out;
    for (const Users &u : page->gridModel()->employees())
        out.append(u.userId.value_or(-1));
    return out;
}

// Takes out the marks U+2066 and U+2069, which isolate a left-to-right run inside right-to-left
// text, so expected values can be written as plain text. Other direction marks stay and would fail
// a comparison.
QString bare(QString text)
{
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

// Looks a chip up by its "title" property, not by the text on the button. Callers use the result
// without a check, so a filter name in a test must equal a chip's title exactly.
QPushButton *chip(EmployeesScreen2 *page, const QString &filter)
{
    for (QPushButton *c : page->chips())
        if (c->property("title").toString() == filter)
            return c;
    return nullptr;
}

// findChildren() also returns hidden dialogs, so only a visible one counts as open; nullptr means
// that no pay dialog is on screen.
PayDialog *payDialog(QWidget *window)
{
    for (PayDialog *d : window->findChildren<PayDialog *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// The rectangle is in the viewport's coordinates, the same ones the delegate's button rectangles
// and the simulated clicks use. The row counts the cards now listed, so it changes meaning with
// the filter.
QRect cardRect(EmployeesScreen2 *page, int row)
{
    return page->grid()->visualRect(page->gridModel()->index(row));
}

} // namespace

class EmployeesPageTest : public QObject
{
    Q_OBJECT

    // The page with every employee listed; its own fetch fails against the closed port and keeps
    // the shared list.
    EmployeesScreen2 *open(PageHarness &harness)
    {
        auto *page = new EmployeesScreen2(harness.host());
        harness.show(page);
        // The failure message is the sign that the fetch is over. Without this wait its outcome
        // could arrive in the middle of a test and disturb the message bar or the state under
        // test. After 10 seconds a warning is printed and the test goes on.
        if (!QTest::qWaitFor([page] { return !page->messageBar()->currentText().isEmpty(); }, 10000))
            qWarning("the page's fetch did not fail as expected");
        page->cubit()->switchFilters(EmployeesCubit::allFilter());
        return page;
    }

private slots:
    void initTestCase()
    {
        // No server is expected on this loopback port, so each request fails by itself and the
        // tests need no network.
        RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:9"_s));
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        // Noon lies after the 09:05 arrivals, so today's logs are in the past for the page.
        AppClock::setNowForTesting(QDateTime(today, QTime(12, 0)));
    }

    // Runs before each data row as well as each plain test, so a test may alter the list, the user
    // or the shop without restoring them. A test that needs another user signs in again
    // afterwards, which replaces the owner.
    void init()
    {
        setEmployees();
        signInAs(u"owner"_s, {}, u"أحمد علي"_s);
        AppGlobals::currentVendor.reset();
    }

    void failedFetchShowsRedBar()
    {
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        QVERIFY(!page->messageBar()->currentIsSuccess());
        // The shared list stays, and the grid lists it once the filter is applied.
        QCOMPARE(ids(page), (QList<qint64> {1, 2, 3, 14}));
        // Page 0 of the grid area is the one with cards; the tests whose result is empty expect
        // page 2.
        QCOMPARE(page->gridPage(), 0);
    }

    void actionsFollowPermissions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("attendance");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("pay");
        // The owner gets every button without holding a key. The admin rows show that this type
        // alone grants nothing: each of them has just the button its own key stands for.
        QTest::addRow("owner") << u"owner"_s << QStringList() << true << true << true << true;
        QTest::addRow("employees only")
            << u"employee"_s << QStringList {u"employees"_s} << false << false << false << false;
        QTest::addRow("hr") << u"employee"_s << QStringList {u"employees"_s, u"employees_hr"_s} << true
                            << false << false << true;
        // The rows for adding and editing expect no pay button, since that one, like attendance,
        // hangs on "employees_hr".
        QTest::addRow("add") << u"admin"_s << QStringList {u"employees"_s, u"employees_add"_s} << false
                             << true << false << false;
        QTest::addRow("edit") << u"admin"_s << QStringList {u"employees"_s, u"employees_edit"_s} << false
                              << false << true << false;
    }

    void actionsFollowPermissions()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        QFETCH(bool, attendance);
        QFETCH(bool, add);
        QFETCH(bool, edit);
        QFETCH(bool, pay);
        // Must come before open(), because the page's buttons are compared by whether they exist
        // at all after it is built.
        signInAs(type, keys, u"أحمد علي"_s);
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        QVERIFY(page->refreshButton()->isVisible());
        QCOMPARE(page->attendanceButton() != nullptr, attendance);
        QCOMPARE(page->addButton() != nullptr, add);
        // The delegate is asked without an employee here, so only the user's keys decide. That is
        // why the "edit" row expects a button although row 0 is the owner's card; the next test
        // passes the employee and checks that rule.
        const QRect card = cardRect(page, 0);
        QVERIFY(!page->cardDelegate()->profileRect(card).isNull());
        QCOMPARE(!page->cardDelegate()->editRect(card).isNull(), edit);
        QCOMPARE(!page->cardDelegate()->payRect(card).isNull(), pay);
        // The buttons lie inside the card, side by side.
        const QRect profile = page->cardDelegate()->profileRect(card);
        QVERIFY(card.contains(profile));
        if (pay)
            QVERIFY(card.contains(page->cardDelegate()->payRect(card))
                    && !page->cardDelegate()->payRect(card).intersects(profile));
    }

    // Edit is never offered on the owner's card to anyone but the owner, whatever keys they hold.
    void ownerCardEditsForTheOwnerAlone_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("ownerCardEdits");
        // Both rows sign in with the same three keys, so only the user's type and id can make the
        // difference.
        QTest::addRow("the owner") << u"owner"_s << qint64(1) << true;
        QTest::addRow("an admin with employees_edit") << u"admin"_s << qint64(2) << false;
    }
    void ownerCardEditsForTheOwnerAlone()
    {
        QFETCH(QString, type);
        QFETCH(qint64, id);
        QFETCH(bool, ownerCardEdits);
        signInAs(type, {u"employees"_s, u"employees_edit"_s, u"employees_hr"_s}, u"أحمد علي"_s, id);
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        // The delegate is given pointers to entries of this list, so the list must stay as it is
        // until the last of these checks.
        const QList<Users> &shown = page->gridModel()->employees();
        QCOMPARE(shown.at(0).userType, u"owner"_s);
        QCOMPARE(!page->cardDelegate()->editRect(cardRect(page, 0), &shown.at(0)).isNull(), ownerCardEdits);
        // The second card belongs to a plain employee and can be edited by both users, which ties
        // the refusal above to the owner's card and not to a missing key.
        QVERIFY(!page->cardDelegate()->editRect(cardRect(page, 1), &shown.at(1)).isNull());
        // What a screen reader finds on the card says the same.
        QStringList buttons;
        for (const Accessibility::PaintedButton &b :
             page->cardDelegate()->describe(page->gridModel()->index(0)).buttons)
            buttons << b.name;
        QCOMPARE(buttons.contains(u"تعديل"_s), ownerCardEdits);
        QVERIFY(buttons.contains(u"صرف مرتب"_s) && buttons.contains(u"البروفايل"_s));
    }

    void chipAndSearchPickTheCards_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::addRow("all") << u"الكل"_s << QString() << QList<qint64> {1, 2, 3, 14};
        QTest::addRow("active chip") << u"نشط"_s << QString() << QList<qint64> {1, 14};
        QTest::addRow("other status") << u"محظور"_s << QString() << QList<qint64> {3};
        // Employee 2 is inactive and still found, since a search that matches phones looks past
        // the chip. Employee 3 has no phone and stays out.
        QTest::addRow("phone ignores the chip") << u"نشط"_s << u"01"_s << QList<qint64> {1, 2, 14};
        // The only Mona is inactive, so with the active chip a search by name finds nobody.
        QTest::addRow("name honours the chip") << u"نشط"_s << u"mona"_s << QList<qint64> {};
        QTest::addRow("name") << u"الكل"_s << u"mona"_s << QList<qint64> {2};
        QTest::addRow("capitals match") << u"الكل"_s << u"Mona"_s << QList<qint64> {2};
        QTest::addRow("id") << u"الكل"_s << u"14"_s << QList<qint64> {14};
        // Three blanks are a search of their own that matches nothing; were they trimmed to an
        // empty search, all four employees would be listed.
        QTest::addRow("blanks") << u"الكل"_s << u"   "_s << QList<qint64> {};
    }

    void chipAndSearchPickTheCards()
    {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, shown);
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        // The chip has to be clicked before the typing: while a search is active, a click moves
        // the selection but leaves the cards as they are.
        chip(page, filter)->click();
        if (!search.isEmpty())
            QTest::keyClicks(page->searchEdit(), search);
        QCOMPARE(ids(page), shown);
        // An empty result switches the grid area to page 2, as in the rows "name honours the chip"
        // and "blanks".
        QCOMPARE(page->gridPage(), shown.isEmpty() ? 2 : 0);
        // Compares every chip, so it checks both that the clicked one is selected and that no
        // other is, even after a phone search that ignored it.
        for (QPushButton *c : page->chips())
            QCOMPARE(c->property("selected").toBool(), c == chip(page, filter));
    }

    // A chip chosen while searching moves the selection but not the cards; clearing the search
    // shows the chip's list.
    void chipWhileSearching()
    {
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        page->searchEdit()->setText(u"01"_s);
        const QList<qint64> found = ids(page);
        // The same three phones as in the row "phone ignores the chip", here with the chip for all
        // selected.
        QCOMPARE(found, (QList<qint64> {1, 2, 14}));
        chip(page, u"مغلق"_s)->click();
        QVERIFY(chip(page, u"مغلق"_s)->property("selected").toBool());
        QCOMPARE(ids(page), found);
        page->searchEdit()->clear();
        // Employee 2 is the only inactive one, so this list shows that the chip clicked during the
        // search was remembered and took effect once the field was empty.
        QCOMPARE(ids(page), (QList<qint64> {2}));
    }

    void summaryCardsCountTheWholeList_data()
    {
        QTest::addColumn<std::optional<QString>>("symbol");
        QTest::addColumn<QString>("salaries");
        // The sum is 1000 for employee 1, 0 for "abc", 0 for the missing salary and 250.5 for
        // employee 14, written with two decimals. The second row changes the currency text alone.
        QTest::addRow("no shop symbol") << std::optional<QString>() << u"1250.50 ج.م"_s;
        QTest::addRow("shop symbol") << std::optional<QString>(u"ر.س"_s) << u"1250.50 ر.س"_s;
    }

    // The cards count the whole shared list: a salary that is no number counts 0, a log of
    // yesterday neither present nor late; search and chips change nothing.
    void summaryCardsCountTheWholeList()
    {
        QFETCH(std::optional<QString>, symbol);
        QFETCH(QString, salaries);
        // Set before the page is built; without a shop the total falls back to the symbol of the
        // first row.
        if (symbol) {
            Vendors shop;
            shop.gymCurrency = symbol;
            AppGlobals::currentVendor = shop;
        }
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        // The chip and the search together would leave the grid empty, since this employee is
        // active and a search by name honours the chip. Totals taken from the listed cards would
        // therefore come out as 0.
        chip(page, u"مغلق"_s)->click();
        page->searchEdit()->setText(u"كريم"_s);
        // In the order of the card index, with the number of employees first and the sum of
        // salaries last.
        const QStringList expected {u"4"_s, u"2"_s, u"1"_s, u"1"_s, salaries};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(bare(page->cardValue(i)->text()), expected.at(i));
    }

    void noListCountsNothing()
    {
        // A new model holds no list at all, which is a different case from a list without entries.
        // The page must still show zeros and its empty page.
        AppGlobals::usersModel = UsersModel();
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        QCOMPARE(page->cardValue(0)->text(), u"0"_s);
        QCOMPARE(bare(page->cardValue(4)->text()), u"0.00 ج.م"_s);
        QCOMPARE(page->gridPage(), 2);
    }

    void cardShowsRoleSalaryAndStatus()
    {
        // Needs no page: the texts come from static functions and from the employee itself, read
        // straight from the list init() has set.
        const QList<Users> &all = *AppGlobals::usersModel->employees;
        QCOMPARE(EmployeeLook::roleLabel(all.at(0)), u"مالك"_s);
        QCOMPARE(EmployeeLook::roleLabel(all.at(2)), u"أدمن"_s);
        // As received, kept in its own order.
        QCOMPARE(EmployeeCardDelegate::salaryText(all.at(1), u"ج.م"_s), isolated(u"abc"_s) + u" ج.م"_s);
        // A missing salary is shown as 0, while "abc" above appears as received, although it
        // counts as 0 in the total.
        QCOMPARE(EmployeeCardDelegate::salaryText(all.at(2), u"ج.م"_s), isolated(u"0"_s) + u" ج.م"_s);
        // The only log of employee 3 is of yesterday, so for today the status is absent and takes
        // the error colour.
        QCOMPARE(all.at(2).attStatus(), u"غائب"_s);
        QCOMPARE(EmployeeLook::attendanceColor(all.at(2).attStatus()), GlobalColors::error);
        // A user with nothing set gets a placeholder for the initial and for the shift instead of
        // an empty text.
        Users unnamed;
        QCOMPARE(EmployeeLook::initialOf(unnamed), u"؟"_s);
        QCOMPARE(EmployeeCardDelegate::shiftText(unnamed), u"لم يُحدد"_s);
    }

    // Cards are about 300 wide at most, 0.82 as wide as high, and every column fits the view.
    void cardsFitTheGridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("wide") << 1280;
        QTest::addRow("narrow") << 700;
        QTest::addRow("tiny") << 360;
    }

    void cardsFitTheGridColumns()
    {
        QFETCH(int, width);
        // Makes seven cards out of four, so that a first row can fill up with some left for the
        // next one; the check for a full row below needs that. The copies get ids of their own, 20
        // to 22.
        for (int i = 0; i < 3; ++i) {
            Users extra = AppGlobals::usersModel->employees->at(3);
            extra.userId = 20 + i;
            AppGlobals::usersModel->employees->append(extra);
        }
        PageHarness harness(QSize(width, 760));
        EmployeesScreen2 *page = open(harness);
        // Lets the layout work that is still queued after showing the page run before any
        // rectangle is read.
        QTest::qWait(20);
        const QRect viewport = page->grid()->viewport()->rect();
        const QRect first = cardRect(page, 0);
        // The limit leaves room for one gap on top of the widest card.
        QVERIFY(first.width() <= EmployeeCardDelegate::maxCardWidth + EmployeeCardDelegate::gap);
        // One pixel of tolerance covers the rounding: a width of 300 gives 300 / 0.82 = 365.9, so
        // 365 and 366 both pass.
        QVERIFY(qAbs(first.height() - first.width() / EmployeeCardDelegate::aspect) <= 1);
        // Counts the cards whose top edge equals that of the first card, which gives the number of
        // columns for the checks below.
        int inFirstRow = 0;
        for (int row = 0; row < page->gridModel()->rowCount(); ++row) {
            const QRect r = cardRect(page, row);
            QVERIFY2(r.left() >= 0 && r.right() <= viewport.right(), qPrintable(QString::number(row)));
            if (r.top() == first.top())
                ++inFirstRow;
        }
        // The first row is full: what is left beside its last card is one gap and the room kept
        // for the scroll bar, not a missing column.
        if (page->gridModel()->rowCount() > inFirstRow) {
            // Cards run from right to left, so the last card of the row is the leftmost one and
            // the free room lies to its left.
            const QRect last = cardRect(page, inFirstRow - 1);
            QVERIFY2(last.left() <= EmployeeCardDelegate::gap + 20, qPrintable(QString::number(last.left())));
            // QRect::right() is the last pixel inside the rectangle, hence the extra 1: with a
            // left edge at 310 and a right edge at 299, the gap is 310 - 299 - 1 = 10.
            if (inFirstRow > 1)
                QCOMPARE(cardRect(page, 0).left() - cardRect(page, 1).right() - 1, EmployeeCardDelegate::gap);
        }
        // Right to left: the first card stands at the right.
        QVERIFY(first.center().x() > viewport.center().x() || inFirstRow == 1);
    }

    void netPayFollowsTheTyping_data()
    {
        QTest::addColumn<std::optional<QString>>("salary");
        QTest::addColumn<QString>("bonus");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("net");
        // The net is base plus bonus minus deduction: 900 + 50 - 20 = 930. The base is shown with
        // one decimal here, the net with two.
        QTest::addRow("bonus and deduction")
            << std::optional<QString>(u"900"_s) << u"50"_s << u"20"_s << u"900.0 ج.م"_s << u"930.00 ج.م"_s;
        // Letters and signs are not taken by the bonus and deduction fields.
        QTest::addRow("bonus letters")
            << std::optional<QString>(u"900"_s) << u"abc"_s << u"20"_s << u"900.0 ج.م"_s << u"880.00 ج.م"_s;
        QTest::addRow("bonus NaN") << std::optional<QString>(u"900"_s) << u"NaN"_s << QString()
                                   << u"900.0 ج.م"_s << u"900.00 ج.م"_s;
        // The minus sign is dropped while typing, so 50 is added and the net becomes 950, not 850.
        QTest::addRow("negative bonus")
            << std::optional<QString>(u"900"_s) << u"-50"_s << QString() << u"900.0 ج.م"_s << u"950.00 ج.م"_s;
        // Points are accepted by the field, so "1.2.3" stays in it as typed; as it is no number,
        // it adds nothing.
        QTest::addRow("two points count 0") << std::optional<QString>(u"900"_s) << u"1.2.3"_s << QString()
                                            << u"900.0 ج.م"_s << u"900.00 ج.م"_s;
        QTest::addRow("no salary") << std::optional<QString>() << QString() << QString() << u"0.0 ج.م"_s
                                   << u"0.00 ج.م"_s;
        QTest::addRow("fraction") << std::optional<QString>(u"250.5"_s) << QString() << u"0.25"_s
                                  << u"250.5 ج.م"_s << u"250.25 ج.م"_s;
        // The base counts as 0, so the bonus alone makes up the net.
        QTest::addRow("salary no number")
            << std::optional<QString>(u"abc"_s) << u"10"_s << QString() << u"0.0 ج.م"_s << u"10.00 ج.م"_s;
    }

    // The dialog opened from a card: base salary and the net pay following the typing.
    void netPayFollowsTheTyping()
    {
        QFETCH(std::optional<QString>, salary);
        QFETCH(QString, bonus);
        QFETCH(QString, deduction);
        QFETCH(QString, base);
        QFETCH(QString, net);
        // Changed in the shared list before the page opens, so both the card and the dialog start
        // from this salary.
        AppGlobals::usersModel->employees->first().userSalary = salary;
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        const QRect card = cardRect(page, 0);
        // The pay button is painted by the delegate and is no widget, so the click goes to the
        // viewport at the middle of its rectangle.
        QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {},
                          page->cardDelegate()->payRect(card).center());
        PayDialog *dialog = payDialog(&harness);
        QVERIFY(dialog);
        QCOMPARE(dialog->employee.userId, std::optional<qint64>(1));
        QCOMPARE(dialog->nameLabel()->text(), u"أحمد علي"_s);
        QCOMPARE(bare(dialog->baseLabel()->text()), base);
        // Typed key by key, so that each character passes through the field's own filtering.
        QTest::keyClicks(dialog->bonusEdit(), bonus);
        QTest::keyClicks(dialog->deductionEdit(), deduction);
        QCOMPARE(bare(dialog->netLabel()->text()), net);
        // Cash and bank play no part.
        QTest::keyClicks(dialog->cashEdit(), u"7"_s);
        QCOMPARE(bare(dialog->netLabel()->text()), net);
        // The cubit holds the filtered text, not what was typed: "-50" arrives as "50", "abc" as
        // an empty text, and "1.2.3" unchanged.
        QCOMPARE(page->cubit()->bonusController.text(), bonus.remove(QRegularExpression(u"[^\\d.]"_s)));
    }

    // Each opening starts with five empty fields; cancelling sends nothing.
    void openingClearsFields()
    {
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        EmployeesCubit *cubit = page->cubit();
        // Filled beforehand, so that the empty fields found below prove that opening cleared them.
        // In the second round the leftovers are the "5" typed in the first.
        for (TextField *f : {&cubit->cashController, &cubit->bankController, &cubit->bonusController,
                             &cubit->deductionController, &cubit->noteController})
            f->setText(u"12"_s);
        for (int round = 0; round < 2; ++round) {
            showPayDialog(page, cubit, page->gridModel()->employees().at(1), PayDialogOpener::employeesPage);
            PayDialog *dialog = payDialog(&harness);
            QVERIFY(dialog);
            for (QLineEdit *e : {dialog->cashEdit(), dialog->bankEdit(), dialog->bonusEdit(),
                                 dialog->deductionEdit(), dialog->noteEdit()}) {
                QVERIFY(e->text().isEmpty());
                QTest::keyClicks(e, u"5"_s);
            }
            // Shows that the dialog's field writes to the cubit's own controller and that nothing
            // of the earlier "12" is left in front.
            QCOMPARE(cubit->noteController.text(), u"5"_s);
            dialog->cancelButton()->click();
            // Waits until the dialog is gone, since the next round must find the new dialog and
            // not this one.
            QTRY_VERIFY(!payDialog(&harness));
            // A request for a payment would show as the loading state.
            QVERIFY(!cubit->is<EmployeesLoading>());
        }
    }

    // A tap on a card opens its profile on the page's holder; closing it fetches the list again.
    void cardTapOpensProfileAndRefetches()
    {
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        const QRect card = cardRect(page, 1);
        auto *navigator = qobject_cast<NavigatorHost *>(AppNavigator::host(page));
        QVERIFY(navigator);
        // Aims at a sixth of the height from the top: on a card 366 high, 183 - 122 = 61. The tap
        // has to miss the painted buttons, because a hit there belongs to the button and not to
        // the card.
        QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {},
                          card.center() + QPoint(0, -card.height() / 3));
        auto *profile = qobject_cast<EmployeeProfilePage *>(navigator->top());
        QVERIFY(profile);
        QCOMPARE(profile->employee().userId, std::optional<qint64>(2));
        // The profile works on the page's own cubit, so both share one state.
        QCOMPARE(EmployeesCubit::get(profile), page->cubit());
        // The spy is set up only after the page is fully covered, so the states it records come
        // from closing the profile and not from opening it.
        QTRY_VERIFY(!page->isVisible());
        QSignalSpy states(page->cubit(), &StateHolder::changed);
        AppNavigator::pop(profile);
        // The fetch fails here as well, so any change of state is taken as proof that it was
        // started.
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), 10000);
        QTRY_COMPARE(navigator->top(), page);
    }

    // An outcome that arrives while a page pushed above covers this one shows over that page.
    void messageOverPushedPage()
    {
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        // Waits for the message of the failed first fetch to leave the page's bar; otherwise the
        // last check could not tell it from the new one.
        QTRY_VERIFY_WITH_TIMEOUT(page->messageBar()->queued().isEmpty(), 5000);
        auto *above = new QWidget(AppNavigator::host(page));
        AppNavigator::push(page, above);
        QTRY_VERIFY(!page->isVisible());
        // The request cannot reach a server, so its outcome is the message about the connection.
        page->cubit()->attendEmployee(u"1"_s);
        // The bar over the covering page may not exist yet while this polls, so a null pointer is
        // read as an empty text.
        QTRY_COMPARE_WITH_TIMEOUT(page->coveredMessageBar() ? page->coveredMessageBar()->currentText()
                                                            : QString(),
                                  u"تحقق من الإتصال."_s, 10000);
        QVERIFY(page->coveredMessageBar()->isVisible());
        // The message must not wait in the page's own bar too, or it would be shown a second time
        // on return.
        QVERIFY(page->messageBar()->queued().isEmpty());
    }

    // Only a user with "employees_hr" gets the dialog, from whichever opener.
    void dialogNeedsHr()
    {
        signInAs(u"employee"_s, {u"employees"_s}, u"أحمد علي"_s);
        PageHarness harness;
        EmployeesScreen2 *page = open(harness);
        // Calls the function directly, since this user has no pay button to click. This proves
        // that showPayDialog() checks the permission itself and does not rely on the hidden
        // button.
        showPayDialog(page, page->cubit(), page->gridModel()->employees().at(0), PayDialogOpener::profile);
        QVERIFY(!payDialog(&harness));
    }
};

QTEST_MAIN(EmployeesPageTest)
#include "employees_page_test.moc"
