/*
 * Operates the AuthScreen with simulated clicks and key presses, and checks the requests sent, the
 * message bars queued, the form shown and the texts kept. Each test gets a new bench with a
 * scripted backend, a new window harness and a new page, which starts in sign-in mode. Queued bars
 * read as text with a leading + for success or - for failure. Replies arrive through the event
 * loop, so results that depend on them are polled.
 */
#include "blocs/app_bloc/app_cubit.h"
#include "blocs/auth_bloc/auth_cubit.h"
#include "components/general/message_bar.h"
#include "screens/auth/auth_screen.h"
#include "services/apis/auth_api.h"
#include "src/app_secured.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/service_bench.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Labels double as the accessible names by which field() finds an input.
const QString email = u"البريد الإلكتروني"_s;
const QString password = u"كلمة المرور"_s;
const QString confirmation = u"تأكيد كلمة المرور"_s;

// The one shown input with that label.
QLineEdit *field(QWidget *page, const QString &label)
{
    // Returns null both for no match and for a second match, so an ambiguous label fails the test
    // instead of picking an arbitrary input. Inputs hidden by the current mode do not count.
    QLineEdit *found = nullptr;
    for (QLineEdit *e : page->findChildren<QLineEdit *>()) {
        if (e->accessibleName() == label && e->isVisible()) {
            if (found)
                return nullptr;
            found = e;
        }
    }
    return found;
}

// Looks up by object name and ignores visibility, so tests that care whether a link is shown ask
// for that themselves.
QPushButton *button(QWidget *page, const QString &name)
{
    return page->findChild<QPushButton *>(name);
}

void type(QWidget *page, const QString &label, const QString &text)
{
    // On a missing field QVERIFY2 records the failure and returns from this helper only; the
    // calling test goes on.
    QLineEdit *e = field(page, label);
    QVERIFY2(e, qPrintable(label));
    e->setFocus();
    // Selecting first makes the typed keys replace the old text. An empty text sends no keys and
    // so would leave the old one in place.
    e->selectAll();
    QTest::keyClicks(e, text);
}

// The fields' visibility toggle next to an input.
QToolButton *toggleOf(QLineEdit *edit)
{
    // The search starts at the input's own parent, which keeps the toggles of the password and the
    // confirmation apart.
    return edit->parentWidget()->findChild<QToolButton *>(u"visibilityToggle"_s);
}

} // namespace

class TestAuthScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceBench> bench;
    std::unique_ptr<PageHarness> harness;
    // Not owned here: the harness host is the parent. A successful sign-in deletes the page during
    // a test, after which this pointer must not be used.
    AuthScreen *page = nullptr;

    // Found among the page's children, so it lives only as long as the page.
    AuthCubit *cubit() const { return page->findChild<AuthCubit *>(); }

    void submitAndWait()
    {
        QPushButton *submit = button(page, u"submit"_s);
        QTest::mouseClick(submit, Qt::LeftButton);
        // The button is disabled while a request is running, so its return to enabled means the
        // reply has been handled. If nothing was sent, it is still enabled and this passes at
        // once.
        QTRY_VERIFY(submit->isEnabled());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "needs a session bus with gnome-keyring: run through ./test.sh");
        AppSecured::setServiceName(u"sorvanta_test_auth_screen"_s);
    }

    void init()
    {
        waitTask(AppSecured::clear());
        bench = std::make_unique<ServiceBench>();
        // Requests are refused unless a test sets another reply, so a test that needs success must
        // do so before it submits.
        bench->backend.setDefaultReply(ScriptedReply::json(R"({"success":false,"message":"مرفوض"})"));
        harness = std::make_unique<PageHarness>();
        harness->setDark(true);
        page = new AuthScreen(harness->host());
        harness->show(page);
    }

    void cleanup()
    {
        // The widgets go first, while the backend they talk to still exists. Without this, init()
        // would replace the bench under a live page.
        harness.reset();
        bench.reset();
    }

    void signUpSentOnlyWithMatchingConfirmation_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("sent");
        QTest::newRow("equal") << u"secret 1"_s << u"secret 1"_s << true;
        // Equal is enough: two empty passwords are sent too, and the refusal is left to the
        // backend.
        QTest::newRow("both empty") << u""_s << u""_s << true;
        // The texts are compared as typed, so one trailing blank makes them differ.
        QTest::newRow("trailing blank") << u"secret 1 "_s << u"secret 1"_s << false;
        QTest::newRow("case differs") << u"Secret"_s << u"secret"_s << false;
    }

    void signUpSentOnlyWithMatchingConfirmation()
    {
        QFETCH(QString, pass);
        QFETCH(QString, confirm);
        QFETCH(bool, sent);
        QTest::mouseClick(button(page, u"toSignUp"_s), Qt::LeftButton);
        if (!pass.isEmpty())
            type(page, password, pass);
        if (!confirm.isEmpty())
            type(page, confirmation, confirm);
        // Confirms that the typed texts reached the cubit before the button is pressed.
        QCOMPARE(cubit()->passwordController.text(), pass);
        QCOMPARE(cubit()->confirmPasswordController.text(), confirm);
        submitAndWait();
        if (sent) {
            QTRY_COMPARE(bench->backend.requests().size(), 1);
            QCOMPARE(bench->backend.requests().first().path, u"/backend/public/auth/register.php"_s);
            QTRY_COMPARE(MessageBar::queuedInWindow(page), QStringList {u"-مرفوض"_s});
        } else {
            QCOMPARE(MessageBar::queuedInWindow(page), QStringList {u"-كلمة المرور غير متطابقة"_s});
            // Gives a request sent by mistake 50 ms to arrive. Counting at once could find zero
            // simply because it was still on its way.
            QTest::qWait(50);
            QCOMPARE(bench->backend.requests().size(), 0);
            QVERIFY(cubit()->is<AuthInitial>());
        }
    }

    // Two failures in a row give two red bars, shown one after the other.
    void twoFailedSignIns()
    {
        type(page, email, u"a@shop.test"_s);
        type(page, password, u"wrong"_s);
        submitAndWait();
        submitAndWait();
        QTRY_COMPARE(MessageBar::queuedInWindow(page), (QStringList {u"-مرفوض"_s, u"-مرفوض"_s}));
        // Both messages are queued but only one bar widget exists, since the second waits for the
        // first.
        QCOMPARE(page->window()->findChildren<MessageBar *>().size(), 1);
        // The mode and the typed texts stay.
        QCOMPARE(field(page, email)->text(), u"a@shop.test"_s);
        // The sign-up link is shown in sign-in mode, so its visibility stands for the mode here
        // and in the reset test.
        QVERIFY(button(page, u"toSignUp"_s)->isVisible());
    }

    void buttonDisabledWhileLoading()
    {
        QPushButton *submit = button(page, u"submit"_s);
        QTest::mouseClick(submit, Qt::LeftButton);
        // Checked straight after the click, before a reply can be processed, so the click itself
        // has to disable the button.
        QVERIFY(!submit->isEnabled());
        QCOMPARE(submit->text(), u"تسجيل الدخول"_s);
        // The links stay usable; the button stays disabled in the new mode.
        QTest::mouseClick(button(page, u"forgotLink"_s), Qt::LeftButton);
        QCOMPARE(submit->text(), u"إرسال رابط الاستعادة"_s);
        QVERIFY(!submit->isEnabled());
        // The reply to the request sent in sign-in mode enables the button again, even though the
        // mode has changed since.
        QTRY_VERIFY(submit->isEnabled());
    }

    void enterSendsNothing()
    {
        type(page, email, u"a@shop.test"_s);
        // Return here and Enter on the password cover both the main key and the keypad key.
        QTest::keyClick(field(page, email), Qt::Key_Return);
        type(page, password, u"pw"_s);
        QTest::keyClick(field(page, password), Qt::Key_Enter);
        QTest::qWait(100);
        QCOMPARE(bench->backend.requests().size(), 0);
        QVERIFY(cubit()->is<AuthInitial>());
    }

    void fieldsShareTextsAcrossModes()
    {
        type(page, email, u"keep@shop.test"_s);
        QTest::mouseClick(button(page, u"forgotLink"_s), Qt::LeftButton);
        // field() finds the input visible in the current mode, so equal texts show that the
        // address followed the mode change.
        QCOMPARE(field(page, email)->text(), u"keep@shop.test"_s);
        QTest::mouseClick(button(page, u"backLink"_s), Qt::LeftButton);
        QTest::mouseClick(button(page, u"toSignUp"_s), Qt::LeftButton);
        QCOMPARE(field(page, email)->text(), u"keep@shop.test"_s);
        QVERIFY(field(page, u"الاسم الكامل"_s));
    }

    // One flag for both password fields; the confirmation has its own.
    void showPasswordCarriesToSignUp()
    {
        QLineEdit *pass = field(page, password);
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        QTest::mouseClick(toggleOf(pass), Qt::LeftButton);
        QCOMPARE(pass->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(button(page, u"toSignUp"_s), Qt::LeftButton);
        // The input is looked up again after the mode change, because sign-up may show a different
        // widget than the one toggled.
        QCOMPARE(field(page, password)->echoMode(), QLineEdit::Normal);
        QLineEdit *confirm = field(page, confirmation);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);
        QTest::mouseClick(toggleOf(confirm), Qt::LeftButton);
        QCOMPARE(confirm->echoMode(), QLineEdit::Normal);
        QCOMPARE(field(page, password)->echoMode(), QLineEdit::Normal);
    }

    void resetReturnsToSignIn()
    {
        bench->backend.setDefaultReply(ScriptedReply::json(R"({"success":true,"message":"أُرسل الرابط"})"));
        QTest::mouseClick(button(page, u"forgotLink"_s), Qt::LeftButton);
        type(page, email, u"a@shop.test"_s);
        submitAndWait();
        QTRY_COMPARE(MessageBar::queuedInWindow(page), QStringList {u"+أُرسل الرابط"_s});
        // The page goes back to sign-in by itself after a successful reset. The password lookup
        // below also relies on this, as it needs a visible password field.
        QVERIFY(button(page, u"toSignUp"_s)->isVisible());
        QCOMPARE(field(page, email)->text(), QString());
        QCOMPARE(field(page, password)->text(), QString());
    }

    // Gone back to sign-in before the reply: only the bar, and the emptied fields.
    void resetAnsweredInSignUp()
    {
        bench->backend.setDefaultReply(ScriptedReply::json(R"({"success":true,"message":"أُرسل الرابط"})"));
        QTest::mouseClick(button(page, u"forgotLink"_s), Qt::LeftButton);
        type(page, email, u"a@shop.test"_s);
        // A bare click, not submitAndWait(), because the mode has to change while the reply is
        // still outstanding.
        QTest::mouseClick(button(page, u"submit"_s), Qt::LeftButton);
        QTest::mouseClick(button(page, u"backLink"_s), Qt::LeftButton);
        QTest::mouseClick(button(page, u"toSignUp"_s), Qt::LeftButton);
        QTRY_COMPARE(MessageBar::queuedInWindow(page), QStringList {u"+أُرسل الرابط"_s});
        // The full name belongs to the sign-up form, so finding it shows that the late reply did
        // not switch the mode back to sign-in.
        QVERIFY(field(page, u"الاسم الكامل"_s));
        QCOMPARE(field(page, email)->text(), QString());
    }

    void signInOpensSplash()
    {
        bench->backend.setDefaultReply(ScriptedReply::json(
            R"({"success":true,"message":"تم تسجيل الدخول بنجاح","user_token":"tok-page"})"));
        // Becomes null when the page is deleted, which the raw page pointer cannot show.
        QPointer<AuthScreen> watched(page);
        type(page, email, u"a@shop.test"_s);
        type(page, password, u"pw"_s);
        QTest::mouseClick(button(page, u"submit"_s), Qt::LeftButton);
        // Read through the harness, since the page may disappear while this is being polled.
        QTRY_COMPARE(MessageBar::queuedInWindow(harness.get()), QStringList {u"+تم تسجيل الدخول بنجاح"_s});
        // The splash replaces the page once its slide is over.
        QTRY_VERIFY(!watched);
        QVERIFY(harness->host()->top());
        // A depth of one means the splash took the page's place and was not stacked on top of it.
        QCOMPARE(harness->host()->depth(), 1);
        QCOMPARE(waitTask(AppSecured::readString()), std::optional<QString>(u"tok-page"_s));
    }

    // A new owner signs up through the form (QTest types ASCII only) against the stand-in backend and leaves
    // for the splash screen with a token that the backend accepts.
    void newOwnerSignsUp()
    {
        // Declared inside the test, so this backend stops when the test ends, whether it passes or
        // fails.
        BackendProcess backend;
        QVERIFY(backend.start());
        QPointer<AuthScreen> watched(page);
        QTest::mouseClick(button(page, u"toSignUp"_s), Qt::LeftButton);
        type(page, u"الاسم الكامل"_s, u"Mona"_s);
        type(page, u"اسم المتجر / الشركة"_s, u"Mona Shop"_s);
        type(page, email, u"mona@shop.test"_s);
        type(page, u"رقم الهاتف"_s, u"0100"_s);
        type(page, u"العنوان"_s, u"Giza"_s);
        type(page, password, u"mona-pass-1"_s);
        type(page, confirmation, u"mona-pass-1"_s);
        QTest::mouseClick(button(page, u"submit"_s), Qt::LeftButton);
        QTRY_COMPARE(MessageBar::queuedInWindow(harness.get()), QStringList {u"+تم إنشاء الحساب بنجاح"_s});
        QTRY_VERIFY(!watched);
        // The token is static and would carry over into later tests, so it is reset right after
        // the check. If nothing was stored it is already empty, and the early return below leaves
        // nothing behind.
        BackendProcess::token = waitTask(AppSecured::readString());
        QVERIFY(BackendProcess::token);
        const ServiceResult check = waitTask(AuthApi().tokenChecker());
        BackendProcess::token.reset();
        QVERIFY(check.hasValue() && !check.successIsFalse());
        // A missing e-mail gives an empty string and a readable mismatch, while a missing user
        // object makes at() throw.
        QCOMPARE(QString::fromStdString(check.json().at("user").value("user_email", std::string())),
                 u"mona@shop.test"_s);
    }

    void textsFromTheBackendArePlain()
    {
        bench->backend.setDefaultReply(ScriptedReply::json(R"({"success":false,"message":"<b>x</b>"})"));
        submitAndWait();
        QTRY_COMPARE(MessageBar::queuedInWindow(page), QStringList {u"-<b>x</b>"_s});
        const auto labels = page->window()->findChild<MessageBar *>()->findChildren<QLabel *>();
        bool plain = false;
        // The label must show the tags literally and also have the plain text format. With Qt's
        // automatic format the same string would be rendered as bold.
        for (QLabel *l : labels)
            plain = plain || (l->text() == u"<b>x</b>"_s && l->textFormat() == Qt::PlainText);
        QVERIFY(plain);
    }

    // The dashboard's page area of the default window is 1232 x 650: each form fits it without
    // scrolling, and every field is drawn in the theme's colours.
    void formsFitThePageArea()
    {
        harness->resize(1232, 650);
        // The layout follows the resize with a delay, so the page size is awaited before anything
        // is measured.
        QTRY_COMPARE(page->size(), QSize(1232, 650));
        auto *scroll = page->findChild<QScrollArea *>(u"formScroll"_s);
        // Waits half a second so that the change of form has settled, then names the mode in any
        // failure. A failed check returns from the lambda only, and the remaining modes still run.
        const auto check = [&](const char *mode) {
            QTest::qWait(500);
            QVERIFY2(!scroll->verticalScrollBar()->isVisible(), mode);
            for (QFrame *box : page->findChildren<QFrame *>(u"fieldBox"_s))
                QVERIFY2(!box->styleSheet().isEmpty(), mode);
        };
        check("sign-in");
        // The order matters: sign-up, back to sign-in, then the reset form, whose link is used
        // from sign-in. Sign-in is therefore checked twice.
        for (const char *link : {"toSignUp", "toSignIn", "forgotLink"}) {
            QTest::mouseClick(button(page, QString::fromLatin1(link)), Qt::LeftButton);
            check(link);
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("dark");
        // Two themes times three modes give six rows, named for example sign_up_dark.
        for (const bool dark : {true, false}) {
            const QString theme = dark ? u"dark"_s : u"light"_s;
            for (const QString &mode : {u"sign_in"_s, u"sign_up"_s, u"forgot"_s})
                QTest::newRow(qPrintable(mode + u'_' + theme)) << mode << dark;
        }
    }

    // Each form in both themes, laid out right to left.
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(bool, dark);
        // Overrides the dark theme that init() set, so the page also has to follow a change of
        // theme after it is built.
        harness->setDark(dark);
        if (mode == u"sign_up"_s)
            QTest::mouseClick(button(page, u"toSignUp"_s), Qt::LeftButton);
        if (mode == u"forgot"_s)
            QTest::mouseClick(button(page, u"forgotLink"_s), Qt::LeftButton);
        type(page, email, u"owner@demo.shop"_s);
        // The reset form has no password field. In the other two modes the six letters of secret
        // account for the six bullets expected below.
        if (mode != u"forgot"_s)
            type(page, password, u"secret"_s);
        // Lets the form change come to rest, so that the positions and the picture are final.
        QTest::qWait(600);
        QVERIFY(page->isRightToLeft());
        // The brand panel is on the right, the form side on the left.
        QWidget *brand = page->findChild<QWidget *>(u"brandPanel"_s);
        // The panel's left edge is converted to page coordinates and must lie beyond a third of
        // the width. On a page 1232 wide that is x above 410.
        QVERIFY(brand->mapTo(page, QPoint(0, 0)).x() > page->width() / 3);
        // A hidden password never shows its characters.
        if (mode != u"forgot"_s)
            QCOMPARE(field(page, password)->displayText(), QString(6, QChar(0x2022)));
        // The name combines mode and theme, for example auth_forgot_light. The picture is 1280 x
        // 760, larger than the 1232 x 650 page area.
        const QImage shot = harness->shot(u"auth_"_s + mode + (dark ? u"_dark"_s : u"_light"_s));
        QCOMPARE(shot.size(), QSize(1280, 760));
    }
};

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestAuthScreen)
#include "auth_screen_test.moc"
