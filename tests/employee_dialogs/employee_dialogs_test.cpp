/*
 * Tests the employee, payment and attendance dialogs offscreen, with a scripted backend that
 * records requests and returns chosen replies. A test opens a dialog on the page's cubit, types or
 * clicks, and then compares the widgets, the cubit's fields, the shared AppGlobals values and the
 * form fields of the recorded request. Picker calls go through replaceable choosers that answer
 * from m_dateAnswer and m_timeAnswer, so these must be set before the click. init() rebuilds the
 * bench, the page and the globals for each test and each data row. Because replies arrive through
 * the event loop, results are polled, while absence is checked after a short wait.
 */
#include "blocs/employee_bloc/employees_cubit.h"
#include "enums/permissions_enum.h"
#include "screens/employees/add_edit_employee_dialog.h"
#include "screens/employees/attendance_dialog.h"
#include "screens/employees/date_picker_dialog.h"
#include "screens/employees/employee_chooser.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_pickers.h"
#include "screens/employees/employees.h"
#include "screens/employees/time_picker_dialog.h"
#include "services/payslip_printing.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/service_bench.h"
#include "tests/support/state_recorder.h"
#include "tests/support/typing.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <QScopeGuard>

#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

Users person(qint64 id, const QString &type, std::optional<QString> name, std::optional<QString> shift,
             std::optional<QStringList> keys)
{
    Users u;
    u.userId = id;
    u.userType = type;
    u.userName = std::move(name);
    u.userPhone = u"0100000000"_s + QString::number(id);
    u.userEmail = u"user"_s + QString::number(id) + u"@shop.example"_s;
    u.userSalary = u"4500"_s;
    u.userDob = u"1991-05-20"_s;
    u.userAddress = u"المعادي"_s;
    u.userShift = std::move(shift);
    u.userPermissions = std::move(keys);
    u.userStatus = u"active"_s;
    return u;
}

// The keys stand as "reports", "cashier", while the cashier chip comes first in the dialog. A save
// that rebuilt them in chip order would therefore show up in ownerEditSendsNoType().
Users theOwner()
{
    return person(1, u"owner"_s, u"سارة المالكة"_s, u"10:00-22:00"_s,
                  QStringList {u"reports"_s, u"cashier"_s});
}
Users anAdmin()
{
    return person(2, u"admin"_s, u"Karim"_s, u"08:00-16:00"_s,
                  QStringList {u"employees"_s, u"employees_hr"_s});
}
// The shift has no hyphen on purpose: the form then shows "09:00" as both start and end, which
// several tests below count on.
Users anEmployee()
{
    return person(3, u"employee"_s, u"منى"_s, u"09:00"_s, QStringList {u"cashier"_s});
}

// Turns the sent form fields into a map for lookup by name. A name sent twice keeps its last
// value, and a field that was not sent reads as an empty string, so absence has to be tested with
// contains().
QMap<QString, QString> fieldMap(const RecordedRequest &request)
{
    QMap<QString, QString> map;
    for (const auto &[name, value] : ServiceBench::fieldsOf(request))
        map.insert(name, value);
    return map;
}

} // namespace

// The employee dialog and the attendance dialog offscreen, against a scripted backend: opening,
// the form and its checks, the pickers, the role and the keys, what is sent, and when each closes.
class EmployeeDialogsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceBench> m_bench;
    // Ownership runs from the harness's host to the page to the cubit through Qt parents, so
    // deleting the harness in cleanup() is enough.
    PageHarness *m_harness = nullptr;
    QWidget *m_page = nullptr;
    EmployeesCubit *m_cubit = nullptr;
    // Replies by script name ("create_employee"); a list reply with no employees otherwise.
    QHash<QString, ScriptedReply> m_replies;
    // The picker calls the seams answered, and what they answer with (none: the user cancels).
    QList<std::tuple<QDate, QDate, QDate>> m_dateCalls;
    // Holds the starting time each time-chooser call was given, in call order; its size also tells
    // how many times a picker was asked for.
    QList<QTime> m_timeCalls;
    std::optional<QDate> m_dateAnswer;
    std::optional<QTime> m_timeAnswer;

    // Null once the dialog has been deleted, so the tests use !dialog() as the sign that it has
    // closed.
    AddEditEmployeeDialog *dialog() const { return m_harness->findChild<AddEditEmployeeDialog *>(); }
    AttendanceDialog *attendance() const { return m_harness->findChild<AttendanceDialog *>(); }

    // Opens the dialog and runs the event loop briefly so that it is laid out and shown before it
    // is used. With edit set but no record, the dialog works as an add form.
    AddEditEmployeeDialog *open(bool edit, std::optional<Users> emp = std::nullopt)
    {
        showAddEditEmployeeDialog(m_page, m_cubit, edit, std::move(emp));
        QTest::qWait(20);
        return dialog();
    }

    // The requests to one script, in order.
    QList<RecordedRequest> sentTo(const QString &script) const
    {
        // The slash and the ".php" ending are part of the match, so a script whose name merely
        // ends the same way is not counted.
        QList<RecordedRequest> found;
        for (const RecordedRequest &r : m_bench->backend.requests())
            if (r.path.endsWith(u'/' + script + u".php"_s))
                found.append(r);
        return found;
    }

    // Null when the form has no chip for the key, as in the owner's form, which has no chips at
    // all.
    QPushButton *chip(AddEditEmployeeDialog *d, const QString &key) const
    {
        for (QPushButton *c : d->permissionChips())
            if (c->property("key").toString() == key)
                return c;
        return nullptr;
    }

    // Reads the marks in the order the chips stand, while AppGlobals::selectedPermissions keeps
    // the order of choosing. The two lists may therefore differ in order for the same choice.
    QStringList markedKeys(AddEditEmployeeDialog *d) const
    {
        QStringList keys;
        for (QPushButton *c : d->permissionChips())
            if (c->property("marked").toBool())
                keys << c->property("key").toString();
        return keys;
    }

    // Joins all roles marked as chosen, so two marked at once would read "employee,admin" and none
    // would read as empty; both fail a comparison with a single role. The null check covers the
    // owner's form, which has no role buttons.
    QString chosenRole(AddEditEmployeeDialog *d) const
    {
        QStringList chosen;
        for (const QString &role : {u"employee"_s, u"admin"_s})
            if (QPushButton *b = d->roleButton(role); b && b->property("chosen").toBool())
                chosen << role;
        return chosen.join(u',');
    }

    // Every required field typed or picked, the address too.
    void fillValid(AddEditEmployeeDialog *d)
    {
        typeKeys(d->nameEdit(), u"هاني"_s);
        typeKeys(d->phoneEdit(), u"01234567890"_s);
        typeKeys(d->emailEdit(), u"hani@shop.example"_s);
        typeKeys(d->salaryEdit(), u"3200"_s);
        typeKeys(d->addressEdit(), u"الدقي"_s);
        // Each answer is set just before the click that uses it, and the time answer is changed
        // between the two shift fields, giving "09:00-17:30". The answers stay set afterwards, so
        // a later picker click in the same test would get 17:30 again.
        m_dateAnswer = QDate(1995, 1, 2);
        QTest::mouseClick(d->dobEdit(), Qt::LeftButton);
        m_timeAnswer = QTime(9, 0);
        QTest::mouseClick(d->shiftStartEdit(), Qt::LeftButton);
        m_timeAnswer = QTime(17, 30);
        QTest::mouseClick(d->shiftEndEdit(), Qt::LeftButton);
    }

    void installPickers()
    {
        // Each chooser records its arguments first and then answers within the call. Not calling
        // picked() is how a cancelled picker looks to the dialog.
        EmployeePickers::setDateChooser(
            [this](QWidget *, QDate first, QDate last, QDate initial, std::function<void(QDate)> picked) {
                m_dateCalls.append({first, last, initial});
                if (m_dateAnswer)
                    picked(*m_dateAnswer);
            });
        EmployeePickers::setTimeChooser([this](QWidget *, QTime initial, std::function<void(QTime)> picked) {
            m_timeCalls.append(initial);
            if (m_timeAnswer)
                picked(*m_timeAnswer);
        });
    }

private slots:
    void init()
    {
        m_bench = std::make_unique<ServiceBench>();
        m_replies.clear();
        // The replies are looked up when a request arrives, so a test may add one after init() as
        // long as it does so before the click. The keys are whole script names, so the hash's
        // unordered walk does not affect which one matches.
        m_bench->backend.setHandler([this](const RecordedRequest &r) {
            for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it)
                if (r.path.endsWith(u'/' + it.key() + u".php"_s))
                    return it.value();
            // This default also serves as an accepted save, since it says success. A refetch
            // answered by it leaves the shared employee list empty.
            return ScriptedReply::json(R"({"success":true,"message":"","employees":[]})");
        });
        installPickers();
        m_dateCalls.clear();
        m_timeCalls.clear();
        m_dateAnswer.reset();
        m_timeAnswer.reset();
        m_harness = new PageHarness;
        m_page = new QWidget(m_harness->host());
        m_harness->show(m_page);
        m_cubit = new EmployeesCubit(m_page);
        // These globals are shared by the whole program, so they are set again for each test
        // instead of relying on what the last one left.
        AppGlobals::currentUser = theOwner();
        // The blanks and the capital letter are deliberate: the request is expected to carry
        // "egypt".
        AppGlobals::country = u" Egypt "_s;
        AppGlobals::selectedPermissions.clear();
        AppGlobals::usersModel = UsersModel {QList<Users> {theOwner(), anAdmin(), anEmployee()}};
    }

    void cleanup()
    {
        // The page and its cubit go first, while the backend they talk to still exists; the bench
        // follows.
        delete m_harness;
        m_harness = nullptr;
        m_bench.reset();
        AppGlobals::usersModel.reset();
    }

    // Editing fills the form once from the record; the shift splits at its first and last "-".
    void editFillsForm_data()
    {
        // A separate flag is needed because a QString column cannot tell an absent shift from an
        // empty one. In the rows, "a-b-c" gives "a" and "c" and drops the middle, "-" gives two
        // empty fields, and a text without a hyphen fills both.
        QTest::addColumn<bool>("hasShift");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addRow("two times") << true << u"08:00-16:00"_s << u"08:00"_s << u"16:00"_s;
        QTest::addRow("no hyphen") << true << u"09:00"_s << u"09:00"_s << u"09:00"_s;
        QTest::addRow("three parts") << true << u"a-b-c"_s << u"a"_s << u"c"_s;
        QTest::addRow("hyphen only") << true << u"-"_s << QString() << QString();
        QTest::addRow("absent") << false << QString() << QString() << QString();
    }

    void editFillsForm()
    {
        QFETCH(bool, hasShift);
        QFETCH(QString, shift);
        QFETCH(QString, start);
        QFETCH(QString, end);
        Users e = anEmployee();
        // An absent optional stands for a record that came without a shift. The address is removed
        // as well, to check that a missing value shows as an empty field.
        e.userShift = hasShift ? std::optional<QString>(shift) : std::nullopt;
        e.userAddress.reset();
        // The cubit is given the other role beforehand, so the check for "employee" below can pass
        // only if opening takes the role from the record.
        m_cubit->setRole(u"admin"_s);
        AddEditEmployeeDialog *d = open(true, e);
        QVERIFY(d && d->isVisible() && d->editing());
        QCOMPARE(d->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(d->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"تعديل موظف"_s);
        QCOMPARE(d->saveButton()->text(), u"حفظ التعديل"_s);
        QCOMPARE(d->nameEdit()->text(), u"منى"_s);
        QCOMPARE(d->phoneEdit()->text(), u"01000000003"_s);
        QCOMPARE(d->emailEdit()->text(), u"user3@shop.example"_s);
        QCOMPARE(d->salaryEdit()->text(), u"4500"_s);
        QCOMPARE(d->dobEdit()->text(), u"1991-05-20"_s);
        QVERIFY(d->addressEdit()->text().isEmpty());
        QCOMPARE(d->shiftStartEdit()->text(), start);
        QCOMPARE(d->shiftEndEdit()->text(), end);
        QCOMPARE(m_cubit->role(), u"employee"_s);
        QCOMPARE(chosenRole(d), u"employee"_s);
        QCOMPARE(AppGlobals::selectedPermissions, QStringList {u"cashier"_s});
        QCOMPARE(markedKeys(d), QStringList {u"cashier"_s});
        QCOMPARE(d->permissionChips().size(), 20);
        // The first and last chips are checked to pin down the order of the row, which the
        // marked-key comparisons in other tests depend on.
        QCOMPARE(d->permissionChips().first()->text(), PermissionEnum(PermissionEnum::cashier).label());
        QCOMPARE(d->permissionChips().last()->property("key").toString(), u"ai"_s);
        // The picker fields take no typing.
        for (QLineEdit *edit : {d->dobEdit(), d->shiftStartEdit(), d->shiftEndEdit()})
            QVERIFY(edit->isReadOnly());
    }

    // The owner's form has the eight fields only; saving sends the keys unchanged and no type (the
    // owner's record keeps its own).
    void ownerEditSendsNoType()
    {
        // For the owner the dialog builds neither role buttons nor chips, so the helpers find
        // nothing to press and the keys can come from the record alone.
        AddEditEmployeeDialog *d = open(true, theOwner());
        QVERIFY(d && !d->showsRoleAndPermissions());
        QVERIFY(d->permissionChips().isEmpty());
        QVERIFY(!d->roleButton(u"employee"_s) && !d->roleButton(u"admin"_s));
        QCOMPARE(d->edits().size(), 8);
        for (QLineEdit *edit : d->edits())
            QVERIFY(edit->isVisible());
        replaceText(d->nameEdit(), u"سارة"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(u"update_employee"_s).size(), 1);
        const auto sent = fieldMap(sentTo(u"update_employee"_s).first());
        QCOMPARE(sent.value(u"user_id"_s), u"1"_s);
        // With no role to choose, the field is still sent, holding the text "null". An empty
        // string here would mean that it was missing or blank.
        QCOMPARE(sent.value(u"user_type"_s), u"null"_s);
        // The order is that of the record, not of the chips.
        QCOMPARE(sent.value(u"user_permissions"_s), u"reports,cashier"_s);
        QCOMPARE(sent.value(u"user_name"_s), u"سارة"_s);
        QCOMPARE(sent.value(u"user_shift"_s), u"10:00-22:00"_s);
        QCOMPARE(sent.value(u"user_country"_s), u"egypt"_s);
        QTRY_VERIFY(!dialog());
    }

    // What the user picks and types survives the redraws: a role, a key toggled, a date, a time.
    void editKeepsChoices()
    {
        AddEditEmployeeDialog *d = open(true, anEmployee());
        // The name is changed before the role and the key are pressed, so a redraw that refilled
        // the form from the record would bring the old name back and be caught.
        replaceText(d->nameEdit(), u"منى علي"_s);
        QTest::mouseClick(d->roleButton(u"admin"_s), Qt::LeftButton);
        QCOMPARE(chosenRole(d), u"admin"_s);
        // Pressing a chip redraws the form again; the role chosen a moment ago must not fall back
        // to the record's "employee".
        QTest::mouseClick(chip(d, u"reports"_s), Qt::LeftButton);
        QCOMPARE(chosenRole(d), u"admin"_s);
        QCOMPARE(markedKeys(d), (QStringList {u"cashier"_s, u"reports"_s}));

        m_dateAnswer = QDate(1990, 3, 7);
        QTest::mouseClick(d->dobEdit(), Qt::LeftButton);
        QCOMPARE(m_dateCalls.size(), 1);
        // The picker starts at today's date although the record holds 1991-05-20, and its range
        // runs from 1 January 1950 to today.
        QCOMPARE(m_dateCalls.first(),
                 std::make_tuple(QDate(1950, 1, 1), QDate::currentDate(), QDate::currentDate()));
        QCOMPARE(d->dobEdit()->text(), u"1990-03-07"_s);
        QCOMPARE(d->nameEdit()->text(), u"منى علي"_s);
        m_timeAnswer = QTime(9, 5);
        QTest::mouseClick(d->shiftStartEdit(), Qt::LeftButton);
        QCOMPARE(d->shiftStartEdit()->text(), u"09:05"_s);
        // The picker starts at the current time, not at the field's 09:00. The clock moves between
        // the click and this line, so a difference of under a minute is accepted.
        QVERIFY(qAbs(m_timeCalls.first().secsTo(QTime::currentTime())) < 60);
        // A cancelled picker leaves the field as it was.
        m_dateAnswer.reset();
        // With both answers removed, the choosers still record the call but pick nothing. The
        // counts of two below prove that the pickers were asked for, so the unchanged text is not
        // due to a missed click.
        m_timeAnswer.reset();
        QTest::mouseClick(d->dobEdit(), Qt::LeftButton);
        // The field is opened with Return this time, which shows that a picker can be reached from
        // the keyboard as well as with the mouse.
        QTest::keyClick(d->shiftEndEdit(), Qt::Key_Return);
        QCOMPARE(m_dateCalls.size(), 2);
        QCOMPARE(m_timeCalls.size(), 2);
        QCOMPARE(d->dobEdit()->text(), u"1990-03-07"_s);
        QCOMPARE(d->shiftEndEdit()->text(), u"09:00"_s);
        QCOMPARE(chosenRole(d), u"admin"_s);

        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(u"update_employee"_s).size(), 1);
        const auto sent = fieldMap(sentTo(u"update_employee"_s).first());
        QCOMPARE(sent.value(u"user_id"_s), u"3"_s);
        QCOMPARE(sent.value(u"user_type"_s), u"admin"_s);
        QCOMPARE(sent.value(u"user_name"_s), u"منى علي"_s);
        QCOMPARE(sent.value(u"user_dob"_s), u"1990-03-07"_s);
        // The start was picked as 09:05 and the end is still the record's 09:00. The two are
        // joined as they are, so an end before the start is sent without complaint.
        QCOMPARE(sent.value(u"user_shift"_s), u"09:05-09:00"_s);
        // The key pressed last is added at the end, after the one the record already had.
        QCOMPARE(sent.value(u"user_permissions"_s), u"cashier,reports"_s);
    }

    // Only empty required fields stop the save, each with its message; blanks pass.
    void emptyRequiredFieldStopsTheSave_data()
    {
        QTest::addColumn<int>("field"); // index into edits(), -1 for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        // The index follows edits(): 0 name, 1 phone, 2 e-mail, 3 salary, 4 date of birth, 5 shift
        // start, 6 shift end, 7 address. A row with -1 leaves the filled form untouched.
        QTest::addRow("all filled") << -1 << QString() << true;
        QTest::addRow("name empty") << 0 << QString() << false;
        QTest::addRow("name of blanks") << 0 << u"   "_s << true;
        QTest::addRow("phone empty") << 1 << QString() << false;
        QTest::addRow("e-mail empty") << 2 << QString() << false;
        QTest::addRow("salary empty") << 3 << QString() << false;
        QTest::addRow("date of birth empty") << 4 << QString() << false;
        QTest::addRow("shift start empty") << 5 << QString() << false;
        QTest::addRow("shift end empty") << 6 << QString() << false;
        QTest::addRow("address empty") << 7 << QString() << true;
    }

    void emptyRequiredFieldStopsTheSave()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        AddEditEmployeeDialog *d = open(false);
        QVERIFY(d && !d->editing());
        QCOMPARE(d->saveButton()->text(), u"إضافة"_s);
        // Nothing is checked before the first press.
        for (QLineEdit *edit : d->edits())
            QVERIFY(!d->errorLabel(edit)->isVisible());
        // The form is filled completely first, so that the one field a row changes is the sole
        // reason a save could be stopped.
        fillValid(d);
        if (field >= 0) {
            // The text is set through the cubit's fields because the picker fields are read-only
            // and take no typing. The array must stand in the same order as edits(): index 4, for
            // instance, has to be the date of birth in both. The comparison after it confirms that
            // the change reached the widget.
            QLineEdit *edit = d->edits().at(field);
            TextField *fields[]
                = {&m_cubit->nameController,     &m_cubit->phoneController,  &m_cubit->emailController,
                   &m_cubit->salaryController,   &m_cubit->dobController,    &m_cubit->shiftStartController,
                   &m_cubit->shiftEndController, &m_cubit->addressController};
            fields[field]->setText(text);
            QCOMPARE(edit->text(), text);
        }
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // All eight labels carry the same message from the start and differ just in visibility.
        // When a row is stopped, the label at its index is the one shown; when it is sent, none
        // is.
        for (int i = 0; i < d->edits().size(); ++i) {
            QLabel *error = d->errorLabel(d->edits().at(i));
            QCOMPARE(error->isVisible(), !sent && i == field);
            QCOMPARE(error->text(), u"هذا الحقل مطلوب"_s);
        }
        if (!sent) {
            // That nothing was sent cannot be polled for, so a stray request is given 100 ms to
            // appear before the list is checked.
            QTest::qWait(100);
            QVERIFY(sentTo(u"create_employee"_s).isEmpty());
            QVERIFY(dialog());
            return;
        }
        QTRY_COMPARE(sentTo(u"create_employee"_s).size(), 1);
        const auto fields = fieldMap(sentTo(u"create_employee"_s).first());
        // A new employee has no id yet, so the field must be absent, which is not the same as
        // being sent empty.
        QVERIFY(!fields.contains(u"user_id"_s));
        // The row with three blanks expects an empty name here: the blanks satisfy the required
        // check, and the name is trimmed when it is sent.
        QCOMPARE(fields.value(u"user_name"_s), field == 0 ? QString() : u"هاني"_s);
        QCOMPARE(fields.value(u"user_address"_s), field == 7 ? QString() : u"الدقي"_s);
        QCOMPARE(fields.value(u"user_dob"_s), u"1995-01-02"_s);
        QCOMPARE(fields.value(u"user_shift"_s), u"09:00-17:30"_s);
        QCOMPARE(fields.value(u"user_salary"_s), u"3200"_s);
    }

    // A new employee's keys go in the order they were chosen; the role is the one chosen last time.
    void newEmployeeKeysAndRole()
    {
        // Editing an admin leaves "admin" as the role; "إلغاء" empties the form and the keys.
        AddEditEmployeeDialog *d = open(true, anAdmin());
        QCOMPARE(chosenRole(d), u"admin"_s);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QVERIFY(m_cubit->nameController.text().isEmpty());
        QVERIFY(AppGlobals::selectedPermissions.isEmpty());

        // Leftovers are planted in the form and in the shared keys, because other code can change
        // both between two openings. Opening the add form has to clear them itself.
        m_cubit->nameController.setText(u"left over"_s);
        AppGlobals::selectedPermissions = QStringList {u"stale"_s};
        d = open(false);
        QVERIFY(d->nameEdit()->text().isEmpty());
        QVERIFY(AppGlobals::selectedPermissions.isEmpty());
        QVERIFY(markedKeys(d).isEmpty());
        // A new employee always starts as an employee, whatever the last edit chose.
        QCOMPARE(chosenRole(d), u"employee"_s);
        QCOMPARE(d->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"إضافة موظف"_s);

        fillValid(d);
        // The presses run employees, reports, cashier, reports. The second press on reports takes
        // it out, leaving "employees,cashier" in the order of choosing.
        QTest::mouseClick(chip(d, u"employees"_s), Qt::LeftButton);
        QTest::mouseClick(chip(d, u"reports"_s), Qt::LeftButton);
        QTest::mouseClick(chip(d, u"cashier"_s), Qt::LeftButton);
        QTest::mouseClick(chip(d, u"reports"_s), Qt::LeftButton);
        QCOMPARE(AppGlobals::selectedPermissions, (QStringList {u"employees"_s, u"cashier"_s}));
        QCOMPARE(markedKeys(d), (QStringList {u"cashier"_s, u"employees"_s})); // chips keep their own order
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(u"create_employee"_s).size(), 1);
        const auto sent = fieldMap(sentTo(u"create_employee"_s).first());
        QCOMPARE(sent.value(u"user_permissions"_s), u"employees,cashier"_s);
        QCOMPARE(sent.value(u"user_type"_s), u"employee"_s);
    }

    // After editing the owner, whose form hides the roles, a new employee is an employee again.
    void newEmployeeAfterTheOwner()
    {
        // Opening the owner's record sets the cubit's role to "owner", which matches neither role
        // button. The add form opened next must reset it, or it would show no role chosen and
        // could send "owner".
        AddEditEmployeeDialog *d = open(true, theOwner());
        QCOMPARE(m_cubit->role(), u"owner"_s);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        d = open(false);
        QCOMPARE(chosenRole(d), u"employee"_s);
        fillValid(d);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(u"create_employee"_s).size(), 1);
        QCOMPARE(fieldMap(sentTo(u"create_employee"_s).first()).value(u"user_type"_s), u"employee"_s);
    }

    // Editing without a record adds: nothing is sent to the update script without an id.
    void editWithoutRecordAdds()
    {
        AddEditEmployeeDialog *d = open(true);
        QVERIFY(d && !d->editing());
        QCOMPARE(d->saveButton()->text(), u"إضافة"_s);
        fillValid(d);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(u"create_employee"_s).size(), 1);
        QVERIFY(sentTo(u"update_employee"_s).isEmpty());
    }

    // The save button waits while the holder works; an accepted save closes the dialog and empties
    // the form, a refused or failed one keeps both.
    void saveOutcomeClosesOrKeepsTheDialog_data()
    {
        // The refusal carries a readable JSON message with status 409, while the last row answers
        // with HTML, so that a reply that cannot be parsed is covered as well.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("closes");
        QTest::addRow("accepted") << ScriptedReply::json(R"({"success":true,"message":"تم"})") << true;
        QTest::addRow("refused") << ScriptedReply::json(R"({"success":false,"message":"مرفوض"})", 409)
                                 << false;
        QTest::addRow("not json") << ScriptedReply::typed(500, "text/html", "<html>oops</html>") << false;
    }

    void saveOutcomeClosesOrKeepsTheDialog()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, closes);
        // Replaces the default success for this script alone; the other scripts still get the
        // empty list.
        m_replies.insert(u"create_employee"_s, reply);
        AddEditEmployeeDialog *d = open(false);
        fillValid(d);
        QTest::mouseClick(chip(d, u"cashier"_s), Qt::LeftButton);
        // The guarded pointer turns null when this very dialog is deleted, so it can be asked
        // about after the save without touching a deleted object.
        QPointer<AddEditEmployeeDialog> watched(d);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // Checked right after the click: the loading state and the redrawn button come within the
        // click, before the event loop can deliver a reply. That is what makes a second press
        // harmless.
        QVERIFY(m_cubit->is<EmployeesLoading>());
        QVERIFY(!d->saveButton()->isEnabled());
        QVERIFY(d->saveButton()->text().isEmpty());
        // A second press while waiting sends nothing more.
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // The count is taken after the reply has been handled, so a request caused by the second
        // press would have had time to be recorded.
        QTRY_VERIFY(!m_cubit->is<EmployeesLoading>());
        QCOMPARE(sentTo(u"create_employee"_s).size(), 1);
        if (closes) {
            QTRY_VERIFY(!watched);
            QVERIFY(m_cubit->nameController.text().isEmpty());
            return;
        }
        // Leaves time for a wrong close to take effect, since a dialog that stays open gives
        // nothing to wait for.
        QTest::qWait(50);
        QVERIFY(watched && watched->isVisible());
        QCOMPARE(d->nameEdit()->text(), u"هاني"_s);
        QCOMPARE(AppGlobals::selectedPermissions, QStringList {u"cashier"_s});
        QVERIFY(d->saveButton()->isEnabled());
        QCOMPARE(d->saveButton()->text(), u"إضافة"_s);
    }

    // Past the time limit the failure shows but the confirm button stays disabled until the late
    // reply has been handled: a late success closes the dialog, a late failure lets it be pressed.
    void lateReplyKeepsConfirmOffUntilHandled_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("save, late success") << false << true;
        QTest::addRow("save, late refusal") << false << false;
        QTest::addRow("payment, late success") << true << true;
        QTest::addRow("payment, late refusal") << true << false;
    }
    // One body serves the save and the payment, as both follow the same rule. The limit of 1 ms
    // passes long before the reply, delayed by 150 ms, so the cubit goes through loading, failure
    // and loaded first, and then through the real outcome.
    void lateReplyKeepsConfirmOffUntilHandled()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, payment);
        QFETCH(bool, accepted);
        EmployeesCubit::saveTimeLimit = 1ms;
        EmployeesCubit::payTimeLimit = 1ms;
        // The limits and the printer are static and would reach later tests. The guard puts them
        // back even when a QVERIFY leaves the function early.
        const auto restore = qScopeGuard([] {
            EmployeesCubit::saveTimeLimit = 7000ms;
            EmployeesCubit::payTimeLimit = 10000ms;
            PayslipPrinting::printer() = {};
        });
        PayslipPrinting::printer() = [](const SalarySlip &) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        const QByteArray reply
            = accepted ? R"({"success":true,"message":"تم"})" : R"({"success":false,"message":"مرفوض"})";
        // Well after the limit, so that a loaded machine cannot let the answer win the race.
        m_replies.insert(payment ? u"pay_employee"_s : u"create_employee"_s,
                         ScriptedReply::json(reply).delayed(150));

        QPushButton *button = nullptr;
        // Guarded because an accepted reply deletes the dialog while the test still holds it. The
        // button belongs to that dialog, so it may be read only while this pointer is not null.
        QPointer<QWidget> dialogShown;
        if (payment) {
            showPayDialog(m_page, m_cubit, anEmployee(), PayDialogOpener::employeesPage);
            QTest::qWait(20);
            auto *pay = m_harness->findChild<PayDialog *>();
            QVERIFY(pay);
            // A cash amount is entered so that the payment has something to send when the button
            // is pressed.
            typeKeys(pay->findChild<QLineEdit *>(u"payCash"_s), u"100"_s);
            button = pay->confirmButton();
            dialogShown = pay;
        } else {
            AddEditEmployeeDialog *d = open(false);
            fillValid(d);
            button = d->saveButton();
            dialogShown = d;
        }
        // What each state leaves the button as, once the dialog has redrawn it.
        QStringList seen;
        // Qt calls slots in the order they were connected. Connecting after the dialog has opened
        // means that the dialog's own handlers for this signal run first, so the button is read in
        // its redrawn state.
        connect(m_cubit, &StateHolder::changed, this, [&] {
            const QString name = m_cubit->is<EmployeesFailure>() ? u"failure"_s
                : m_cubit->is<EmployeesSuccess>()                ? u"success"_s
                : m_cubit->is<EmployeesLoaded>()                 ? u"loaded"_s
                : m_cubit->is<EmployeesLoading>()                ? u"loading"_s
                                                                 : u"initial"_s;
            seen << name + (dialogShown && button->isEnabled() ? u" enabled"_s : u" disabled"_s);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits for the late reply itself, not for the loading state to end, because that already
        // ends when the time limit passes.
        QTRY_VERIFY(!m_cubit->awaitsReply());
        // Five entries are three from the time limit (loading, failure, loaded) and at least two
        // from the late reply (its outcome, then loaded).
        QTRY_VERIFY(seen.size() >= 5);
        QTest::qWait(50);
        // The third entry is the one that matters: the cubit is back in the loaded state, yet the
        // button stays off because the first request could still succeed, and another press could
        // save or pay twice.
        QCOMPARE(seen.mid(0, 3),
                 (QStringList {u"loading disabled"_s, u"failure disabled"_s, u"loaded disabled"_s}));
        if (accepted) {
            QCOMPARE(seen.at(3), u"success disabled"_s);
            QTRY_VERIFY(!dialogShown);
        } else {
            // The refusal is reported as a second failure with the button still off; the loaded
            // state after it turns the button on again.
            QCOMPARE(seen.mid(3, 2), (QStringList {u"failure disabled"_s, u"loaded enabled"_s}));
            QVERIFY(dialogShown && dialogShown->isVisible());
            QVERIFY(button->isEnabled());
        }
        // One request in total shows that passing the time limit does not cause the request to be
        // sent again.
        QCOMPARE(sentTo(payment ? u"pay_employee"_s : u"create_employee"_s).size(), 1);
    }

    // A bonus or a deduction takes no minus sign.
    void payAmountsTakeNoSign()
    {
        showPayDialog(m_page, m_cubit, anEmployee(), PayDialogOpener::employeesPage);
        QTest::qWait(20);
        auto *pay = m_harness->findChild<PayDialog *>();
        QVERIFY(pay);
        for (const QString &name : {u"payBonus"_s, u"payDeduction"_s}) {
            auto *edit = pay->findChild<QLineEdit *>(name);
            // The minus is typed first, as a user would; it is dropped and the digits after it are
            // kept, so "-50" becomes "50".
            typeKeys(edit, u"-50"_s);
            QCOMPARE(edit->text(), u"50"_s);
        }
        // The cubit's own fields are compared too, since the payment is built from its state and
        // not just from what the widgets show.
        QCOMPARE(m_cubit->bonusController.text(), u"50"_s);
        QCOMPARE(m_cubit->deductionController.text(), u"50"_s);
    }

    // Another operation's success does not close the dialog the user is filling in; a tap outside
    // closes it and keeps the form.
    void foreignSuccessAndTapOutside()
    {
        AddEditEmployeeDialog *d = open(false);
        typeKeys(d->nameEdit(), u"Hani"_s);
        // Runs on the same cubit and gets the default success reply, so the open dialog sees a
        // success state that its own save did not cause.
        waitTask(m_cubit->attendEmployee(u"3"_s));
        QVERIFY(dialog() && dialog()->isVisible());
        QCOMPARE(m_cubit->nameController.text(), u"Hani"_s);
        // The click goes to the dialog widget at a point near its corner, outside the card. Unlike
        // the cancel button, which empties the form, this way of closing leaves the typed name in
        // the cubit.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!dialog());
        QCOMPARE(m_cubit->nameController.text(), u"Hani"_s);
    }

    // The in-window pickers: the range and the starting day, left to right, OK and Cancel.
    void inWindowPickers()
    {
        // Empty functions take out the test's choosers, so the clicks below open the real pickers
        // inside the window.
        EmployeePickers::setDateChooser({});
        EmployeePickers::setTimeChooser({});
        AddEditEmployeeDialog *d = open(true, anEmployee());
        QTest::mouseClick(d->dobEdit(), Qt::LeftButton);
        auto *datePicker = m_harness->findChild<DatePickerDialog *>();
        QVERIFY(datePicker && datePicker->isVisible());
        QCOMPARE(datePicker->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(datePicker->calendar()->minimumDate(), QDate(1950, 1, 1));
        QCOMPARE(datePicker->calendar()->maximumDate(), QDate::currentDate());
        // As with the replaced chooser, the calendar starts at today and not at the record's date.
        QCOMPARE(datePicker->calendar()->selectedDate(), QDate::currentDate());
        datePicker->calendar()->setSelectedDate(QDate(1988, 12, 31));
        QTest::mouseClick(datePicker->okButton(), Qt::LeftButton);
        QCOMPARE(d->dobEdit()->text(), u"1988-12-31"_s);
        QTRY_VERIFY(!m_harness->findChild<DatePickerDialog *>());

        QTest::mouseClick(d->shiftEndEdit(), Qt::LeftButton);
        auto *timePicker = m_harness->findChild<TimePickerDialog *>();
        QVERIFY(timePicker && timePicker->isVisible());
        QCOMPARE(timePicker->layoutDirection(), Qt::LeftToRight);
        QVERIFY(qAbs(timePicker->time().secsTo(QTime::currentTime())) < 60);
        // A time is set before cancelling, so the unchanged "09:00" shows that the cancel dropped
        // a real change.
        timePicker->setTime(QTime(7, 4));
        QTest::mouseClick(timePicker->cancelButton(), Qt::LeftButton);
        QCOMPARE(d->shiftEndEdit()->text(), u"09:00"_s);
        // The first picker has to be gone before the next click; otherwise findChild() could
        // return the old one instead of the new one.
        QTRY_VERIFY(!m_harness->findChild<TimePickerDialog *>());
        QTest::mouseClick(d->shiftEndEdit(), Qt::LeftButton);
        timePicker = m_harness->findChild<TimePickerDialog *>();
        // The arrows step and wrap: 19:04, up an hour and down five minutes from there.
        timePicker->setTime(QTime(18, 9));
        const QList<QPushButton *> arrows = timePicker->findChildren<QPushButton *>();
        // The arrows are told apart by their accessible names. The cast gives the last return the
        // same type as the others, which a lambda without a declared return type needs.
        const auto arrow = [&](const QString &name) {
            for (QPushButton *b : arrows)
                if (b->accessibleName() == name)
                    return b;
            return static_cast<QPushButton *>(nullptr);
        };
        // Starting at 18:09, one press on the hour gives 19:09 and five presses down on the
        // minutes give 19:04.
        QTest::mouseClick(arrow(u"زيادة الساعة"_s), Qt::LeftButton);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(arrow(u"إنقاص الدقائق"_s), Qt::LeftButton);
        QCOMPARE(timePicker->time(), QTime(19, 4));
        timePicker->setTime(QTime(23, 59));
        // The hour wraps from 23 to 0 and leaves the minutes alone, so 23:59 becomes 00:59.
        QTest::mouseClick(arrow(u"زيادة الساعة"_s), Qt::LeftButton);
        QCOMPARE(timePicker->time(), QTime(0, 59));
        timePicker->setTime(QTime(19, 4));
        QTest::mouseClick(timePicker->okButton(), Qt::LeftButton);
        QCOMPARE(d->shiftEndEdit()->text(), u"19:04"_s);
        // The employee dialog is still there under them.
        QVERIFY(dialog() && dialog()->isVisible());
    }

    // Every shared employee is offered, whatever the page's filter and search; the list is the one
    // loaded when the dialog opened; "تسجيل" waits for a choice, closes, then sends.
    void attendanceOffersEveryEmployeeThenSends_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addRow("accepted") << ScriptedReply::json(R"({"success":true,"message":"تم تسجيل الحضور"})")
                                  << u"تم تسجيل الحضور"_s;
        // This reply carries no message of its own, so the expected text is the cubit's general
        // one for a failed connection.
        QTest::addRow("status 500") << ScriptedReply::json(R"({"success":false})", 500)
                                    << u"تحقق من الإتصال."_s;
    }

    void attendanceOffersEveryEmployeeThenSends()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        m_replies.insert(u"attend_employee"_s, reply);
        // A fourth employee without a name, phone or shift checks that an incomplete record is
        // still offered.
        Users nameless = person(4, u"employee"_s, std::nullopt, std::nullopt, QStringList());
        nameless.userPhone.reset();
        AppGlobals::usersModel->employees->append(nameless);
        // The page's own list is narrowed by a filter and a search for "zzz", so a chooser built
        // from that list would not hold all four employees.
        m_cubit->switchFilters(u"مغلق"_s);
        m_cubit->searchController.setText(u"zzz"_s);
        m_cubit->getMatch();

        showAttendanceDialog(m_page, m_cubit);
        QTest::qWait(20);
        AttendanceDialog *d = attendance();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(d->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"تسجيل حضور"_s);
        QCOMPARE(d->chooser()->width(), 320);
        QCOMPARE(d->chooser()->count(), 4);
        // Nothing is chosen at the start, which is why the confirm button below is still off.
        QCOMPARE(d->chooser()->currentIndex(), -1);
        QCOMPARE(d->chooser()->itemText(1), u"Karim"_s);
        const QModelIndex last = d->chooser()->model()->index(3, 0);
        // The role after Qt::UserRole carries the letter shown for an employee: "K" for Karim, and
        // a question mark when there is no name. The display text itself stays empty for the
        // nameless one.
        QCOMPARE(last.data(Qt::UserRole + 1).toString(), u"؟"_s);
        QCOMPARE(last.data(Qt::DisplayRole).toString(), QString());
        QCOMPARE(d->chooser()->model()->index(1, 0).data(Qt::UserRole + 1).toString(), u"K"_s);
        QVERIFY(!d->registerButton()->isEnabled());

        // A refetch while it is open changes nothing offered.
        AppGlobals::usersModel = UsersModel {QList<Users> {anAdmin()}};
        QCOMPARE(d->chooser()->count(), 4);

        // Row 2 is the third of the records set in init(), the one with id 3. Choosing it also
        // shows that the dialog still works from its own list after the shared one was replaced.
        d->choose(2);
        QVERIFY(d->registerButton()->isEnabled());
        QCOMPARE(d->chosen()->userId, 3);
        // Created just before the send, so its first entry is the outcome of this arrival. It is
        // local and is destroyed before cleanup() deletes the cubit it listens to.
        StateRecorder messages(m_cubit, [](const EmployeesCubit::State &state) {
            if (const auto *s = std::get_if<EmployeesSuccess>(&state))
                return s->message;
            if (const auto *f = std::get_if<EmployeesFailure>(&state))
                return f->message;
            return QString();
        });
        QPointer<AttendanceDialog> watched(d);
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        // Right after the click the dialog may be hidden or already deleted, and both count as
        // closed.
        QVERIFY(!watched || !watched->isVisible());
        QVERIFY(m_cubit->is<EmployeesLoading>());
        QTRY_VERIFY(!watched);
        QTRY_COMPARE(sentTo(u"attend_employee"_s).size(), 1);
        QCOMPARE(fieldMap(sentTo(u"attend_employee"_s).first()).value(u"user_id"_s), u"3"_s);
        QTRY_VERIFY(!m_cubit->is<EmployeesLoading>());
        QCOMPARE(messages.states.value(0), message);
    }

    // With nothing loaded the list is empty and nothing can be sent; "إلغاء" only closes.
    void attendanceWithNothingLoadedSendsNothing()
    {
        AppGlobals::usersModel.reset();
        showAttendanceDialog(m_page, m_cubit);
        QTest::qWait(20);
        AttendanceDialog *d = attendance();
        QCOMPARE(d->chooser()->count(), 0);
        QVERIFY(!d->registerButton()->isEnabled());
        // The press on the disabled button must have no effect at all, not even closing the
        // dialog.
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        QVERIFY(d->isVisible());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!attendance());
        // Gives a stray request time to arrive before the recorded list is checked. The initial
        // state below shows that the cubit was not asked to do anything.
        QTest::qWait(50);
        QVERIFY(m_bench->backend.requests().isEmpty());
        QVERIFY(m_cubit->is<EmployeesInitial>());
    }

    // The open list is a square window under its rounded frame: its corners show the card's colour
    // (the style paints menus a shade lighter) in both themes, not the window's default white.
    void attendanceListCorners()
    {
        // The dialog is opened anew for each theme, so its colours and those of the list are set
        // up under that theme.
        for (const bool dark : {true, false}) {
            m_harness->setDark(dark);
            showAttendanceDialog(m_page, m_cubit);
            QTest::qWait(20);
            AttendanceDialog *d = attendance();
            d->chooser()->showPopup();
            QTest::qWait(50);
            // The view's window is the popup that holds the open list. The check after it makes
            // sure that the picture is not taken of the dialog itself.
            QWidget *list = d->chooser()->view()->window();
            QVERIFY(list != d->window());
            const QImage image = list->grab().toImage();
            const QColor want = GlobalColors::card(d);
            // Two opposite corners are sampled one pixel in from the edge, where the rounded frame
            // does not cover the window behind it.
            for (const QPoint corner : {QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)}) {
                const QColor got = image.pixelColor(corner);
                // The three channel differences are added up. A shade lighter by 10 in each gives
                // 30 and passes, while white against a dark card such as #202020 gives 669 and
                // fails.
                QVERIFY2(qAbs(got.red() - want.red()) + qAbs(got.green() - want.green())
                                 + qAbs(got.blue() - want.blue())
                             < 48,
                         qPrintable(
                             u"%1 theme: corner %2,%3 is %4, the card %5"_s.arg(dark ? u"dark"_s : u"light"_s)
                                 .arg(corner.x())
                                 .arg(corner.y())
                                 .arg(got.name(), want.name())));
            }
            // The popup and the dialog are closed and waited for, so that attendance() finds the
            // new dialog in the next round.
            d->chooser()->hidePopup();
            d->dismiss();
            QTRY_VERIFY(!attendance());
        }
    }

    // The employees page opens both dialogs on its own holder from its top bar.
    void openedFromThePage()
    {
        // The page creates its own cubit, so from here on the checks use page->cubit() and not
        // m_cubit.
        auto *page = new EmployeesScreen2(m_harness->host());
        m_harness->show(page);
        // Its own fetch at creation brings an empty list.
        QTRY_VERIFY(AppGlobals::usersModel->employees && AppGlobals::usersModel->employees->isEmpty());
        // Set after the page's first fetch has been handled; otherwise that reply would replace
        // these two records with its empty list.
        AppGlobals::usersModel = UsersModel {QList<Users> {anAdmin(), anEmployee()}};
        QVERIFY(page->addButton() && page->attendanceButton());
        // Text left in the page's own cubit must be gone after the add button is pressed, which
        // proves that the dialog was opened on this cubit.
        page->cubit()->nameController.setText(u"left over"_s);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        QTest::qWait(20);
        AddEditEmployeeDialog *d = dialog();
        QVERIFY(d && d->isVisible() && !d->editing());
        QVERIFY(page->cubit()->nameController.text().isEmpty());
        typeKeys(d->nameEdit(), u"Hani"_s);
        QCOMPARE(page->cubit()->nameController.text(), u"Hani"_s);
        d->dismiss();
        QTRY_VERIFY(!dialog());

        QTest::mouseClick(page->attendanceButton(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(attendance() && attendance()->isVisible());
        QCOMPARE(attendance()->chooser()->count(), 2);
        // Row 0 is the admin with id 2, the id expected in the request below.
        attendance()->choose(0);
        QTest::mouseClick(attendance()->registerButton(), Qt::LeftButton);
        QVERIFY(page->cubit()->is<EmployeesLoading>());
        QTRY_COMPARE(sentTo(u"attend_employee"_s).size(), 1);
        QCOMPARE(fieldMap(sentTo(u"attend_employee"_s).first()).value(u"user_id"_s), u"2"_s);
        QTRY_VERIFY(!page->cubit()->is<EmployeesLoading>());
    }

    // Pictures of both dialogs and the pickers in both themes (saved with POS_SCREENSHOT_DIR).
    void screenshots()
    {
        // The real pickers are needed here because they appear in the pictures.
        EmployeePickers::setDateChooser({});
        EmployeePickers::setTimeChooser({});
        for (const bool dark : {true, false}) {
            m_harness->setDark(dark);
            const QString theme = dark ? u"dark"_s : u"light"_s;
            AddEditEmployeeDialog *d = open(false);
            typeKeys(d->nameEdit(), u"هاني"_s);
            QTest::mouseClick(chip(d, u"employees"_s), Qt::LeftButton);
            QTest::mouseClick(chip(d, u"cashier"_s), Qt::LeftButton);
            QTest::mouseClick(d->roleButton(u"employee"_s), Qt::LeftButton);
            // Just the name is filled in, so this press sends nothing and brings up the
            // required-field messages for the picture.
            QTest::mouseClick(d->saveButton(), Qt::LeftButton);
            const QImage add = m_harness->shot(u"employee_add_"_s + theme);
            // The card must lie wholly inside the picture, so a form too tall for the window fails
            // the test even when no pictures are saved.
            QVERIFY(QRect(QPoint(), add.size()).contains(d->card()->geometry()));
            // The keys are below the visible part of the form, so it is scrolled to the end for
            // the second picture.
            QScrollBar *bar = d->findChild<QScrollArea *>()->verticalScrollBar();
            bar->setValue(bar->maximum());
            m_harness->shot(u"employee_add_permissions_"_s + theme);
            QTest::mouseClick(d->dobEdit(), Qt::LeftButton);
            m_harness->shot(u"employee_date_picker_"_s + theme);
            m_harness->findChild<DatePickerDialog *>()->dismiss();
            QTest::mouseClick(d->shiftStartEdit(), Qt::LeftButton);
            m_harness->shot(u"employee_time_picker_"_s + theme);
            m_harness->findChild<TimePickerDialog *>()->dismiss();
            d->dismiss();
            // Lets the dismissed dialog go before the next one opens, as dialog() looks it up by
            // type alone.
            QTest::qWait(20);

            d = open(true, theOwner());
            m_harness->shot(u"employee_edit_owner_"_s + theme);
            d->dismiss();
            QTest::qWait(20);

            showAttendanceDialog(m_page, m_cubit);
            QTest::qWait(20);
            m_harness->shot(u"attendance_"_s + theme);
            // The open list is a window of its own.
            attendance()->chooser()->showPopup();
            QTest::qWait(50);
            // The harness's picture does not include the list's separate window, so it is grabbed
            // and saved here, and only when the directory variable is set.
            if (const QString dir = qEnvironmentVariable("POS_SCREENSHOT_DIR"); !dir.isEmpty())
                attendance()->chooser()->view()->window()->grab().save(
                    QDir(dir).filePath(u"attendance_list_"_s + theme + u".png"_s));
            attendance()->chooser()->hidePopup();
            attendance()->choose(1);
            m_harness->shot(u"attendance_chosen_"_s + theme);
            attendance()->dismiss();
            QTest::qWait(20);
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated .moc has to be included below it.
QTEST_MAIN(EmployeeDialogsTest)
#include "employee_dialogs_test.moc"
