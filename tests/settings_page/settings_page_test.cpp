/*
 * Opens the settings page in a test window and checks what it shows for the signed-in user and
 * shop, how its four sections switch, which links it opens, how it sends a support report and what
 * signing out clears. Account data reaches the page through AppGlobals, so a test sets it before
 * opening the page. Widgets are found by object name or accessible name, so renaming one in the
 * page breaks the tests here. Support replies come from a fake backend, and links go to a recorder
 * and not to the system.
 */
#include "screens/settings/settings.h"
#include "src/app_globals.h"
#include "src/app_presets.h"
#include "src/app_root.h"
#include "src/app_secured.h"
#include "tests/support/page_harness.h"
#include "tests/support/service_bench.h"

#include <QDesktopServices>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

Users userWith(const Json &json)
{
    return Users::fromJson(json);
}

// The shown values of a section's information card, in order.
QStringList infoValues(QWidget *section)
{
    // findChildren() follows the order of the child tree, so the order in which a section creates
    // its value labels is part of what the tests expect.
    QStringList out;
    for (QLabel *l : section->findChildren<QLabel *>(u"infoValue"_s))
        out << l->text();
    return out;
}

QString labelText(QWidget *page, const QString &name)
{
    auto *l = page->findChild<QLabel *>(name);
    return l ? l->text() : u"<none>"_s;
}

// Only visible buttons count, so the section that holds the row must be selected first. The result
// is null when no visible button has the title.
QAbstractButton *row(QWidget *page, const QString &title)
{
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
        if (b->accessibleName() == title && b->isVisible())
            return b;
    return nullptr;
}

// The banners shown in the window, as "! تحذير message" or "! نجاح message".
QStringList banners(QWidget *window)
{
    // There is no test for visibility and nothing is merged: two banners present at once give two
    // entries and fail a comparison with a single one.
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>(u"snackBar"_s))
        out << w->accessibleName();
    return out;
}

} // namespace

// Records the links the page hands to the system's handler.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of the taps, repeats included.
    QStringList opened;
public slots:
    // QDesktopServices calls its handler by name through the meta-object system, so this has to
    // stay a slot that takes one QUrl, and its name must match the string given to
    // setUrlHandler().
    void open(const QUrl &url) { opened << url.toString(); }
};

// The recorder is a member so that it lives as long as the handlers registered with it, which stay
// in place for the whole run.
class SettingsPageTest : public QObject
{
    Q_OBJECT

    LinkRecorder m_links;

    // The page is created with the host as its parent, so callers do not delete it. Tests in which
    // the page may go away hold it in a QPointer.
    SettingsScreen2 *openPage(PageHarness &h)
    {
        auto *page = new SettingsScreen2(h.host());
        h.show(page);
        return page;
    }

private slots:
    void initTestCase()
    {
        // The logout test writes and reads a stored token; a service name of its own keeps that
        // apart from entries stored under other names.
        AppSecured::setServiceName(u"sorvanta_test_settings_page"_s);
        // Handlers are registered for one scheme at a time. A link with a scheme not listed here
        // would go to the system and be missing from the recorder.
        for (const QString &scheme : {u"https"_s, u"http"_s, u"mailto"_s})
            QDesktopServices::setUrlHandler(scheme, &m_links, "open");
    }
    void cleanup()
    {
        AppGlobals::forgetAccount();
        m_links.opened.clear();
    }

    void signedInRecords_data()
    {
        QTest::addColumn<Json>("user");
        QTest::addColumn<Json>("shop");
        QTest::addColumn<QStringList>("sidebar"); // avatar, name, e-mail, badge, shop name, shop line
        QTest::addColumn<QStringList>("account");
        QTest::addColumn<QStringList>("store");
        const QString dash = u"—"_s;
        // The same role is worded differently in two places: the sidebar badge says مالك and the
        // account card مالك النظام. The avatar shows the first letter of the name, and the shop
        // line joins country and currency with a dot.
        QTest::newRow("owner and a whole shop")
            << Json {{"user_id", 1},
                     {"user_name", "منى عادل"},
                     {"user_email", "mona@shop.test"},
                     {"user_phone", "0100 200"},
                     {"user_type", "owner"}}
            << Json {{"gym_name", "بقالة منى"},     {"gym_email", "shop@mona.test"}, {"gym_phone", "022"},
                     {"gym_address", "شارع النيل"}, {"gym_country", "egypt"},        {"gym_currency", "ج.م"}}
            << QStringList {u"م"_s,    u"منى عادل"_s,  u"mona@shop.test"_s,
                            u"مالك"_s, u"بقالة منى"_s, u"egypt · ج.م"_s}
            << QStringList {u"منى عادل"_s, u"mona@shop.test"_s, u"0100 200"_s, u"مالك النظام"_s}
            << QStringList {u"بقالة منى"_s,  u"shop@mona.test"_s, u"022"_s,
                            u"شارع النيل"_s, u"egypt"_s,          u"ج.م"_s};
        // Empty and missing values differ in the cards: gym_email is present but empty and is
        // shown empty, while the missing gym_phone gives a dash. With neither country nor currency
        // the shop line is just its separator.
        QTest::newRow("admin, shop without country or currency")
            << Json {{"user_id", 2}, {"user_name", "Sara"}, {"user_type", "admin"}}
            << Json {{"gym_name", "Corner"}, {"gym_email", ""}}
            << QStringList {u"S"_s, u"Sara"_s, QString(), u"موظف"_s, u"Corner"_s, u" · "_s}
            << QStringList {u"Sara"_s, dash, dash, u"موظف"_s}
            << QStringList {u"Corner"_s, QString(), dash, dash, dash, dash};
        // An empty name stays empty in the sidebar and in the card, and only the avatar falls back
        // to a letter. The shop is an empty object and not null, so a vendor is still set, with a
        // placeholder name in the sidebar and dashes in the card.
        QTest::newRow("empty name") << Json {{"user_id", 3}, {"user_name", ""}} << Json::object()
                                    << QStringList {u"م"_s,    QString(),   QString(),
                                                    u"موظف"_s, u"المتجر"_s, u" · "_s}
                                    << QStringList {QString(), dash, dash, u"موظف"_s}
                                    << QStringList {dash, dash, dash, dash, dash, dash};
        // With the name key missing, the sidebar shows its placeholder and the card a dash, where
        // the empty name of the row above left both blank.
        QTest::newRow("no name at all")
            << Json {{"user_id", 4}} << Json::object()
            << QStringList {u"م"_s, u"المستخدم"_s, QString(), u"موظف"_s, u"المتجر"_s, u" · "_s}
            << QStringList {dash, dash, dash, u"موظف"_s} << QStringList {dash, dash, dash, dash, dash, dash};
        // Null records leave both globals unset. The one difference from the row above is the role
        // in the account card: a dash here, while the sidebar badge still says موظف.
        QTest::newRow("nobody signed in")
            << Json() << Json()
            << QStringList {u"م"_s, u"المستخدم"_s, QString(), u"موظف"_s, u"المتجر"_s, u" · "_s}
            << QStringList {dash, dash, dash, dash} << QStringList {dash, dash, dash, dash, dash, dash};
    }

    void signedInRecords()
    {
        QFETCH(Json, user);
        QFETCH(Json, shop);
        QFETCH(QStringList, sidebar);
        QFETCH(QStringList, account);
        QFETCH(QStringList, store);
        // A null record means nobody is signed in, so the global is left unset and not filled from
        // empty JSON.
        if (!user.is_null())
            AppGlobals::currentUser = userWith(user);
        if (!shop.is_null()) {
            // The id is added here so that the rows can leave it out.
            shop["gym_id"] = 9;
            AppGlobals::currentVendor = Vendors::fromJson(shop);
        }
        PageHarness h;
        SettingsScreen2 *page = openPage(h);
        // The avatar's letter is read from its accessible name and the shop's name from the
        // tooltip. The right-to-left mark U+200F is removed from the shop line so that the rows
        // can give it as plain text.
        const QStringList shown {page->findChild<QWidget *>(u"settingsAvatar"_s)->accessibleName(),
                                 labelText(page, u"sidebarName"_s),
                                 labelText(page, u"sidebarEmail"_s),
                                 labelText(page, u"roleBadge"_s),
                                 page->findChild<QLabel *>(u"sidebarShopName"_s)->toolTip(),
                                 labelText(page, u"sidebarShopLine"_s).remove(QChar(0x200F))};
        QCOMPARE(shown, sidebar);
        QCOMPARE(infoValues(page->findChild<QWidget *>(u"accountSection"_s)), account);
        QCOMPARE(infoValues(page->findChild<QWidget *>(u"storeSection"_s)), store);
    }

    void sectionsListedWithTheirTitles()
    {
        PageHarness h;
        SettingsScreen2 *page = openPage(h);
        QWidget *top = page->findChild<QWidget *>(u"topBar"_s);
        const QStringList names {u"accountSection"_s, u"storeSection"_s, u"aboutSection"_s,
                                 u"supportSection"_s};
        const QStringList titles {u"الحساب الشخصي"_s, u"بيانات المتجر"_s, u"حول التطبيق"_s, u"الدعم"_s};
        // The page fades in once it opens; then it paints without an effect.
        QVERIFY(top->graphicsEffect());
        QTRY_VERIFY(!top->graphicsEffect());
        QCOMPARE(page->section(), 0);
        // Starting from section 0, this order makes every tap a real change and ends on section 0
        // again.
        for (int i : {2, 1, 3, 0}) {
            QTest::mouseClick(page->findChild<QWidget *>(u"settingsNav%1"_s.arg(i)), Qt::LeftButton);
            QCOMPARE(page->section(), i);
            // Every change of section fades the whole page in again.
            QVERIFY(top->graphicsEffect());
            // Exactly one section may be visible: the one whose index was tapped.
            for (int k = 0; k < names.size(); ++k)
                QCOMPARE(page->findChild<QWidget *>(names[k])->isVisible(), k == i);
            QCOMPARE(labelText(page, u"sectionPillText"_s), titles[i]);
            // Waiting for the fade to end matters for the next round, where an effect left over
            // from this one would pass for a new fade.
            QTRY_VERIFY(!top->graphicsEffect());
        }
        // Two changes in quick succession: the second fade takes over and ends opaque.
        QTest::mouseClick(page->findChild<QWidget *>(u"settingsNav1"_s), Qt::LeftButton);
        // Leaves the first fade a moment to get under way, so that the second tap interrupts it.
        QTest::qWait(60);
        QTest::mouseClick(page->findChild<QWidget *>(u"settingsNav0"_s), Qt::LeftButton);
        QTRY_VERIFY(!top->graphicsEffect());
        // The scrolling content can carry an effect of its own, so it is checked apart from the
        // top bar.
        QTRY_VERIFY(!page->findChild<QWidget *>(u"settingsContentScroll"_s)->graphicsEffect());
        // A tap on the shown section changes nothing and replays no fade.
        QTest::mouseClick(page->findChild<QWidget *>(u"settingsNav0"_s), Qt::LeftButton);
        QCOMPARE(page->section(), 0);
        QVERIFY(!top->graphicsEffect());
    }

    void aboutSectionShowsVersionAndLinks()
    {
        // Set before the page is opened, so that the page finds a version when it is built.
        AppPresets::appVersion = u"2.4.1"_s;
        PageHarness h;
        SettingsScreen2 *page = openPage(h);
        page->selectSection(2);
        QCOMPARE(labelText(page, u"versionPill"_s), u"الإصدار 2.4.1"_s);
        // The card's first value is 1.0.0 although the version was set to 2.4.1: the pill follows
        // AppPresets and the card does not.
        QCOMPARE(infoValues(page->findChild<QWidget *>(u"aboutSection"_s)),
                 (QStringList {u"1.0.0"_s, u"2025-01-01"_s, SettingsScreen2::developerName()}));
        QTest::mouseClick(row(page, u"شروط الاستخدام"_s), Qt::LeftButton);
        QTest::mouseClick(row(page, u"سياسة الخصوصية"_s), Qt::LeftButton);
        // row() skips hidden buttons, so the support section has to be shown before its rows are
        // looked up.
        page->selectSection(3);
        QTest::mouseClick(row(page, u"واتساب"_s), Qt::LeftButton);
        QTest::mouseClick(row(page, u"البريد الإلكتروني"_s), Qt::LeftButton);
        // Compares the four taps in order, so a link opened twice or under the wrong row fails.
        QCOMPARE(m_links.opened,
                 (QStringList {SettingsScreen2::termsUrl(), SettingsScreen2::privacyUrl(),
                               SettingsScreen2::supportChatUrl(),
                               u"mailto:"_s + SettingsScreen2::supportEmail()}));
        // The legal pages lie on the backend's host unless the build names other addresses.
        QVERIFY(SettingsScreen2::termsUrl().endsWith(u"/terms"_s));
        QVERIFY(SettingsScreen2::privacyUrl().endsWith(u"/privacy"_s));
        // The version is global and cleanup() does not reset it by name, so the test clears it
        // itself.
        AppPresets::appVersion.reset();
    }

    void supportReportSentOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<int>("requests");
        // The text is sent trimmed: two leading spaces and the line break are gone from the body,
        // while the field keeps them.
        QTest::newRow("accepted") << u"  the printer stops\n"_s
                                  << ScriptedReply::json(R"({"success":true,"message":"تم إرسال البلاغ"})")
                                  << u"the printer stops"_s << u"! نجاح تم إرسال التقرير بنجاح"_s << 1;
        // Three spaces are enough to enable the button but are trimmed to an empty body. The
        // request still goes out, and the banner shows the message of the 422 reply.
        QTest::newRow("refused, with the reply's message")
            << u"   "_s << ScriptedReply::json(R"({"success":false,"message":"اكتب وصف المشكلة أولاً"})", 422)
            << QString() << u"! تحذير اكتب وصف المشكلة أولاً"_s << 1;
        // An empty message in the reply is replaced by the page's own error text.
        QTest::newRow("refused, no message")
            << u"x"_s << ScriptedReply::json(R"({"success":false,"message":""})") << u"x"_s
            << u"! تحذير حدث خطأ أثناء إرسال التقرير"_s << 1;
        // An HTML body gives no message to show, so the banner has the same text as for an empty
        // one.
        QTest::newRow("undecodable reply")
            << u"x"_s << ScriptedReply::typed(500, "text/html", "<h1>oops</h1>") << u"x"_s
            << u"! تحذير حدث خطأ أثناء إرسال التقرير"_s << 1;
        // Qt's client sends a request once more when the connection drops before any answer.
        QTest::newRow("no answer") << u"x"_s << ScriptedReply::drop() << u"x"_s
                                   << u"! تحذير حدث خطأ أثناء إرسال التقرير"_s << 2;
    }

    void supportReportSentOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, sent);
        QFETCH(QString, banner);
        QFETCH(int, requests);
        ServiceBench bench;
        // Every request gets it: the client sends a request again on a dropped connection.
        bench.backend.setDefaultReply(reply);
        PageHarness h;
        SettingsScreen2 *page = openPage(h);
        page->selectSection(3);
        auto *field = page->findChild<QPlainTextEdit *>(u"reportField"_s);
        auto *send = page->findChild<QPushButton *>(u"sendReport"_s);
        // An empty field keeps the button disabled.
        QVERIFY(!send->isEnabled());
        field->setFocus();
        field->insertPlainText(typed);
        // The button follows the text at the redraw 50 ms after the change; white space counts.
        QTRY_VERIFY(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        // One tap sends one report: the button waits for the reply.
        QVERIFY(!send->isEnabled());
        // This tap lands on the disabled button; the request count further down shows that it sent
        // nothing.
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(banners(&h), QStringList {banner});
        // The button comes back only once the reply has been handled, so the request count read
        // next is final for this report.
        QTRY_VERIFY(send->isEnabled());
        QCOMPARE(bench.backend.requests().size(), requests);
        const RecordedRequest &request = bench.backend.requests().first();
        QCOMPARE(request.path, u"/backend/public/app/send_ticket.php"_s);
        // The form must hold the body field and nothing else.
        QCOMPARE(FakeBackend::parseForm(request.body),
                 (QList<std::pair<QString, QString>> {{u"body"_s, sent}}));
        // The text stays for another try; the banner took the focus away.
        QCOMPARE(field->toPlainText(), typed);
        QVERIFY(!field->hasFocus());
    }

    void cancelledLogoutKeepsTheAccount()
    {
        AppGlobals::currentUser
            = userWith(Json {{"user_id", 1}, {"user_name", "منى"}, {"user_type", "owner"}});
        PageHarness h;
        // The QPointer turns null if the page is deleted, which is what the later check of it
        // relies on.
        QPointer<SettingsScreen2> page = openPage(h);
        QTest::mouseClick(page->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
        QWidget *dialog = h.findChild<QWidget *>(u"logoutDialog"_s);
        QVERIFY(dialog && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"logoutCancel"_s), Qt::LeftButton);
        // The dialog does not have to vanish within the tap itself, so its removal is waited for.
        QTRY_VERIFY(!h.findChild<QWidget *>(u"logoutDialog"_s));
        QVERIFY(page);
        QCOMPARE(h.host()->top(), page.data());
        QVERIFY(AppGlobals::currentUser.has_value());
    }

    void logoutForgetsTheAccount()
    {
        // A token is stored first, so that reading nothing back at the end shows that signing out
        // removed it.
        waitTask(AppSecured::saveString(u"tok-old"_s));
        AppGlobals::currentUser
            = userWith(Json {{"user_id", 1}, {"user_name", "منى"}, {"user_type", "owner"}});
        AppGlobals::currentVendor = Vendors::fromJson(Json {{"gym_id", 9}, {"gym_name", "بقالة منى"}});
        // Every global checked below is given a value here; one left unset would pass its check
        // even if signing out did not touch it.
        AppGlobals::productsModel = ProductsModel::fromJson(Json {{"products", Json::array()}});
        AppGlobals::clientsModel = ClientsModel::fromJson(Json {{"clients", Json::array()}});
        AppGlobals::usersModel = UsersModel::fromJson(Json {{"employees", Json::array()}});
        AppGlobals::transactionsModel = TransactionsModel::fromJson(Json {{"transactions", Json::array()}});
        AppGlobals::treasuryModel
            = TreasuryModel::fromJson(Json {{"treasury", Json::array()}, {"balance", 0}});
        AppGlobals::selectedClient = Client::fromJson(Json {{"client_id", 5}, {"client_name", "عميل"}});
        AppGlobals::selectedCategory = u"مشروبات"_s;
        AppGlobals::selectedPermissions = {u"cashier"_s};
        PageHarness h;
        QPointer<SettingsScreen2> page = openPage(h);
        QTest::mouseClick(page->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
        QTest::mouseClick(
            h.findChild<QWidget *>(u"logoutDialog"_s)->findChild<QPushButton *>(u"logoutConfirm"_s),
            Qt::LeftButton);
        // Checked right after the tap with no wait, so the wipe has to happen within the click
        // itself and not after the fade to the new root.
        QVERIFY(!AppGlobals::currentUser && !AppGlobals::currentVendor);
        QVERIFY(!AppGlobals::productsModel && !AppGlobals::clientsModel && !AppGlobals::usersModel);
        QVERIFY(!AppGlobals::transactionsModel && !AppGlobals::treasuryModel && !AppGlobals::selectedClient);
        // These two are plain containers and not optionals, so being forgotten means being empty.
        QVERIFY(AppGlobals::selectedCategory.isEmpty() && AppGlobals::selectedPermissions.isEmpty());
        // A new root fades in over the old one, which goes with this page once it is in place.
        QTRY_VERIFY(!page);
        auto *root = qobject_cast<AppRoot *>(h.host()->top());
        QVERIFY(root);
        // The new root replaces what was there and is not stacked on top of it.
        QCOMPARE(h.host()->depth(), 1);
        // Its token read came after the wipe, so it stays on the dashboard with the sign-in page.
        QTest::qWait(600);
        // The pause before this gives a late navigation time to happen, so a depth of 1 means that
        // no further page was pushed.
        QCOMPARE(root->navigator()->depth(), 1);
        QCOMPARE(root->navigator()->top()->metaObject()->className(), "MainDashboard");
        // Expects no value at all, which differs from a stored empty string.
        QCOMPARE(waitTask(AppSecured::readString()), std::optional<QString>());
        QVERIFY(banners(&h).isEmpty());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        AppPresets::appVersion = u"1.0.0"_s;
        AppGlobals::currentUser = userWith(Json {{"user_id", 1},
                                                 {"user_name", "منى عادل"},
                                                 {"user_email", "mona@shop.test"},
                                                 {"user_phone", "01001234567"},
                                                 {"user_type", "owner"}});
        AppGlobals::currentVendor = Vendors::fromJson(Json {{"gym_id", 9},
                                                            {"gym_name", "بقالة منى"},
                                                            {"gym_email", "shop@mona.test"},
                                                            {"gym_phone", "0223456789"},
                                                            {"gym_address", "شارع النيل، الجيزة"},
                                                            {"gym_country", "egypt"},
                                                            {"gym_currency", "ج.م"}});
        PageHarness h;
        // The theme is chosen before the page is created, so the page is built in it.
        h.setDark(dark);
        SettingsScreen2 *page = openPage(h);
        const QStringList names {u"account"_s, u"store"_s, u"about"_s, u"support"_s};
        for (int i = 0; i < names.size(); ++i) {
            page->selectSection(i);
            // Gives the fade that follows a change of section time to finish before the picture is
            // taken.
            QTest::qWait(450);
            // The names combine section and theme, as in settings-account-dark, so the two rows do
            // not overwrite each other's pictures.
            const QImage shot = h.shot(u"settings-%1-%2"_s.arg(names[i], dark ? u"dark"_s : u"light"_s));
            // Only the existence of a picture is checked; what it shows is not compared with
            // anything.
            QVERIFY(!shot.isNull());
        }
        QTest::mouseClick(page->findChild<QPushButton *>(u"signOut"_s), Qt::LeftButton);
        QTest::qWait(300);
        h.shot(u"settings-logout-%1"_s.arg(dark ? u"dark"_s : u"light"_s));
        QWidget *dialog = h.findChild<QWidget *>(u"logoutDialog"_s);
        QVERIFY(dialog);
        // The dialog is cancelled and not confirmed, so the row ends without signing out.
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"logoutCancel"_s), Qt::LeftButton);
        AppPresets::appVersion.reset();
    }
};

// Widgets need a QApplication, which this macro creates when QtWidgets is in use; the guiless
// variant would give only a QCoreApplication.
QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
