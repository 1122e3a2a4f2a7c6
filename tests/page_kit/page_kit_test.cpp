#include "blocs/provider.h"
#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "components/general/app_dialog.h"
#include "components/general/chip_row.h"
#include "components/general/feature_page.h"
#include "components/general/field_binding.h"
#include "components/general/left_release.h"
#include "components/general/list_states.h"
#include "components/general/page_body.h"
#include "components/general/page_top_bar.h"
#include "components/general/plain_label.h"
#include "components/general/progress_arc.h"
#include "components/general/search_box.h"
#include "components/general/summary_strip.h"
#include "screens/index/page_factory.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "tests/page_kit/page_kit_fixture.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A plain page on the harness's navigator to build the parts in; show it with harness.show.
QWidget *page(PageHarness &harness)
{
    auto *w = new QWidget(harness.host());
    new QVBoxLayout(w);
    return w;
}

// What happens to a page on the skeleton, in order.
QStringList probeLog;

// The holder of a page of the test's own.
class ProbeHolder : public StateHolder
{
public:
    ProbeHolder() { probeLog << u"holder made"_s; }
    ~ProbeHolder() override { probeLog << u"holder gone"_s; }
    void fetch() { probeLog << u"fetch"_s; }
};

// A part of the body that, as it goes, looks its holder up and changes it, and gets an event the
// page watches: what a row, a panel or a bound field may do.
class ProbePart : public QWidget
{
public:
    using QWidget::QWidget;
    ~ProbePart() override
    {
        ProbeHolder *holder = lookup<ProbeHolder>(this);
        probeLog << (holder ? u"body goes, holder there"_s : u"body goes, no holder"_s);
        if (holder)
            emit holder->changed();
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(this, &event);
    }
};

// A page on the skeleton: it hears its holder and watches the part in its body.
class ProbePage : public QWidget
{
public:
    explicit ProbePage(QWidget *parent)
        : QWidget(parent)
        , m_skeleton(this, m_body, &ProbeHolder::fetch)
    {
        probeLog << u"page builds"_s;
        ProbeHolder *holder = m_skeleton.holder();
        m_part = new ProbePart;
        pageBody<QVBoxLayout>(this, m_body)->addWidget(m_part);
        m_part->installEventFilter(this);
        connect(holder, &StateHolder::changed, this, [] { probeLog << u"page hears its holder"_s; });
    }

    ProbeHolder *holder() const { return m_skeleton.holder(); }
    ProbePart *part() const { return m_part; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::User)
            probeLog << u"page sees its body"_s;
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_body = nullptr;
    ProbePart *m_part = nullptr;
    FeaturePage<ProbeHolder> m_skeleton;
};

} // namespace

class PageKitTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { resetSession(); }

    // The page's own holder is made at its first look-up, which starts its fetch, once. As the
    // page goes its body goes first, still finding the holder, and meanwhile neither the holder's
    // states nor the body's events reach the page; the holder goes after.
    void featurePage()
    {
        probeLog.clear();
        PageHarness harness;
        auto *page = new ProbePage(harness.host());
        QCOMPARE(probeLog, (QStringList {u"page builds"_s, u"holder made"_s, u"fetch"_s}));
        QCOMPARE(lookup<ProbeHolder>(page->part()), page->holder());
        QCOMPARE(probeLog.size(), 3);
        emit page->holder()->changed();
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(page->part(), &event);
        QCOMPARE(probeLog.mid(3), (QStringList {u"page hears its holder"_s, u"page sees its body"_s}));

        probeLog.clear();
        delete page;
        QCOMPARE(probeLog, (QStringList {u"body goes, holder there"_s, u"holder gone"_s}));
    }

    // Every page with a holder of its own lets its body go before that holder; the pages that
    // fetch have sent their list's request.
    void pagesDropBodyFirst_data()
    {
        QTest::addColumn<int>("screen"); // an AppScreen; -1 the sign-in page
        QTest::addColumn<QString>("list"); // the request of the fetch it starts, if any
        QTest::addRow("till") << int(AppScreen::cashier) << QString();
        QTest::addRow("transactions") << int(AppScreen::transactions) << u"/cashier/show_transactions.php"_s;
        QTest::addRow("products") << int(AppScreen::products) << u"/products/show_products.php"_s;
        QTest::addRow("clients") << int(AppScreen::clients) << u"/clients/show_clients.php"_s;
        QTest::addRow("employees") << int(AppScreen::employees) << u"/employees/show_employees.php"_s;
        QTest::addRow("sign-in") << -1 << QString();
    }
    void pagesDropBodyFirst()
    {
        QFETCH(int, screen);
        QFETCH(QString, list);
        FakeBackend backend;
        backend.setDefaultReply(ScriptedReply::json("{}", 500));
        RequestFrame::setBaseUrlForTesting(backend.url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"kit"_s; });
        signInAs(u"owner"_s);
        PageHarness harness;
        QWidget *page
            = screen < 0 ? createAuthPage(harness.host()) : createPage(AppScreen(screen), harness.host());
        auto *providers = page->findChild<Providers *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(providers);
        const QList<StateHolder *> holders
            = providers->findChildren<StateHolder *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(holders.size(), 1);
        QSignalSpy states(holders.first(), &StateHolder::changed);
        harness.show(page);
        if (!list.isEmpty()) {
            // The fetch's failure arrives before the page goes: nothing of it is left running.
            QTRY_VERIFY(std::any_of(backend.requests().cbegin(), backend.requests().cend(),
                                    [&list](const RecordedRequest &r) { return r.path.endsWith(list); }));
            QTRY_VERIFY(states.count() > 0);
        }
        QStringList gone;
        QWidget *body = page->layout()->itemAt(0)->widget();
        connect(body, &QObject::destroyed, this, [&gone] { gone << u"body"_s; });
        connect(holders.first(), &QObject::destroyed, this, [&gone] { gone << u"holder"_s; });
        delete page;
        QCOMPARE(gone, (QStringList {u"body"_s, u"holder"_s}));
    }

    // An action with a permission key exists only for a user who passes its test; the owner passes
    // every test and nobody signed in passes none. Actions keep the order they were added in.
    void topBarActionGates_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("owner") << u"owner"_s << QStringList()
                               << QStringList {u"refresh"_s, u"attend"_s, u"add"_s};
        QTest::addRow("hr only") << u"employee"_s << QStringList {u"employees_hr"_s}
                                 << QStringList {u"refresh"_s, u"attend"_s};
        QTest::addRow("none") << u"employee"_s << QStringList {u"employees"_s} << QStringList {u"refresh"_s};
        QTest::addRow("signed out") << QString() << QStringList() << QStringList {u"refresh"_s};
    }
    void topBarActionGates()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, shown);
        if (!type.isEmpty())
            signInAs(type, keys, u"منى"_s);
        PageHarness harness;
        auto *bar = new PageTopBar(page(harness), u"الموظفون"_s, u"badge"_s);
        bar->addAction(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight,
                       PageTopBar::tinted);
        QPushButton *attend = bar->addAction(u"attend"_s, u"تسجيل حضور"_s, u"qr_code_scanner"_s,
                                             GlobalColors::warning, PageTopBar::tinted, u"employees_hr"_s);
        QPushButton *add = bar->addAction(u"add"_s, u"إضافة موظف"_s, u"person_add"_s, GlobalColors::success,
                                          PageTopBar::filled, u"employees_add"_s);
        QStringList names;
        for (QPushButton *b : bar->actions())
            names.append(b->objectName());
        QCOMPARE(names, shown);
        QCOMPARE(attend != nullptr, shown.contains(u"attend"_s));
        QCOMPARE(add != nullptr, shown.contains(u"add"_s));
        QCOMPARE(bar->findChildren<QPushButton *>().size(), shown.size());
    }

    // Filled is the accent behind white, tinted the accent at 10 % behind the accent; setStyle
    // switches between them. The spinner shows only while busy.
    void topBarStylesAndSpinner()
    {
        PageHarness harness;
        QWidget *host = page(harness);
        auto *bar = new PageTopBar(host, u"المنتجات"_s, u"inventory_2"_s);
        host->layout()->addWidget(bar);
        harness.show(host);
        QPushButton *b = bar->addAction(u"export"_s, u"منتجات الى إكسل"_s, u"table_chart"_s,
                                        GlobalColors::info, PageTopBar::tinted);
        const QString tinted = GlobalColors::css(GlobalColors::withOpacity(GlobalColors::info, 0.10));
        QVERIFY(b->styleSheet().contains(u"background: "_s + tinted));
        bar->setStyle(b, PageTopBar::filled);
        QVERIFY(b->styleSheet().contains(u"background: "_s + GlobalColors::css(GlobalColors::info)));
        QVERIFY(b->styleSheet().contains(u"color: "_s + GlobalColors::css(Qt::white)));
        QVERIFY(!bar->spinner()->isVisible());
        bar->setBusy(true);
        QVERIFY(bar->spinner()->isVisible());
        bar->setBusy(false);
        QVERIFY(!bar->spinner()->isVisible());
    }

    // The till's bar: the tile and title in a box of the given width, a widget after the title
    // that takes the free room (no flexible space beside it), and a widget at the end, after the actions.
    void topBarTitleBox()
    {
        PageHarness harness;
        QWidget *host = page(harness);
        auto *bar = new PageTopBar(host, u"كاشير"_s, u"point_of_sale"_s, {.spacing = 12, .titleWidth = 200});
        host->layout()->addWidget(bar);
        auto *middle = new QWidget;
        middle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addAfterTitle(middle, 1);
        QPushButton *action
            = bar->addAction(u"a"_s, u"إجراء"_s, u"add"_s, GlobalColors::success, PageTopBar::filled);
        auto *end = new QLabel(u"16/12/2026"_s);
        bar->addAtEnd(end);
        harness.show(host);
        QTRY_VERIFY(bar->width() > 600);
        QCOMPARE(bar->titleLabel()->parentWidget()->width(), 200);
        QCOMPARE(bar->layout()->spacing(), 12);
        // Right to left: the title box at the right, then the middle, the action and the end label.
        const int titleLeft = bar->titleLabel()->parentWidget()->geometry().left();
        QCOMPARE(middle->geometry().right() + 1 + 12, titleLeft);
        QCOMPARE(action->geometry().right() + 1 + 12, middle->geometry().left());
        QCOMPARE(end->geometry().right() + 1 + 12, action->geometry().left());
        QCOMPARE(end->geometry().left(), 20);
    }

    // The back button stands before the title tile (at the right of a right-to-left bar), a widget
    // put at the end after the actions (at the left).
    void topBarBackAndEnd()
    {
        PageHarness harness;
        QWidget *host = page(harness);
        auto *bar = new PageTopBar(host, u"الإعدادات"_s, u"settings"_s);
        host->layout()->addWidget(bar);
        QAbstractButton *back = bar->addBackButton(u"back"_s);
        QCOMPARE(bar->addBackButton(u"again"_s), back);
        QPushButton *action
            = bar->addAction(u"act"_s, u"إجراء"_s, u"add"_s, GlobalColors::success, PageTopBar::filled);
        auto *pill = new QLabel(u"الدعم"_s);
        bar->addAtEnd(pill);
        harness.show(host);
        QCOMPARE(back->accessibleName(), u"رجوع"_s);
        QVERIFY(back->x() > bar->titleLabel()->x());
        QVERIFY(pill->x() < action->x());
        QCOMPARE(pill->parentWidget(), bar);
    }

    // A several-line input and a field stay equal both ways; edited runs for typed changes only.
    void plainTextBinding()
    {
        PageHarness harness;
        TextField field(u"سطر"_s);
        int edits = 0;
        auto *edit = new QPlainTextEdit(page(harness));
        bindField(edit, &field, [&edits] { ++edits; });
        QCOMPARE(edit->toPlainText(), u"سطر"_s);
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(u"\nثان"_s);
        QCOMPARE(field.text(), u"سطر\nثان"_s);
        QCOMPARE(edits, 1);
        field.setText(u"x"_s);
        QCOMPARE(edit->toPlainText(), u"x"_s);
        QCOMPARE(edits, 1);
    }

    // A profile's bar: the back button in each style, the person in place of the tile and title,
    // badges after the person and a pill at the end, centred or as high as the bar.
    void topBarPerson_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("toolButton");
        QTest::addColumn<bool>("autoRaise");
        QTest::addColumn<int>("iconPx");
        QTest::newRow("boxed") << int(PageTopBar::boxed) << false << false << 20;
        QTest::newRow("outlined") << int(PageTopBar::outlined) << true << false << 20;
        QTest::newRow("bare") << int(PageTopBar::bare) << true << true << 22;
    }

    void topBarPerson()
    {
        QFETCH(int, style);
        PageHarness harness;
        QWidget *host = page(harness);
        auto *bar
            = new PageTopBar(host, QString(), QString(), {.shadow = true, .shadowBlur = 12, .spacing = 12});
        host->layout()->addWidget(bar);
        QAbstractButton *back = bar->addBackButton(u"back"_s, PageTopBar::BackStyle(style));
        bar->setPerson(u"م"_s, u"منى علي"_s, u"كاشير"_s, {.avatarTint = 0.18, .initialPx = 16});
        auto *badge = new QLabel(u"نشط"_s);
        bar->addAfterTitle(badge, 0, Qt::AlignVCenter);
        auto *pill = new QLabel(u"3 معاملة"_s);
        bar->addAtEnd(pill);
        auto *tall = new QLabel(u"16/12/2026"_s);
        bar->addAtEnd(tall, {});
        harness.show(host);

        auto *tool = qobject_cast<QToolButton *>(back);
        QTEST(tool != nullptr, "toolButton");
        if (tool)
            QTEST(tool->autoRaise(), "autoRaise");
        QTEST(back->iconSize().width(), "iconPx");
        QVERIFY(!bar->titleLabel()->isVisible());
        QCOMPARE(bar->avatar()->objectName(), u"topAvatar"_s);
        QCOMPARE(bar->avatar()->text(), u"م"_s);
        QVERIFY(bar->avatar()->styleSheet().contains(u"font-size: 16px"_s));
        QCOMPARE(bar->personName()->objectName(), u"topName"_s);
        QCOMPARE(bar->personName()->text(), u"منى علي"_s);
        QCOMPARE(bar->personDetail()->text(), u"كاشير"_s);
        QVERIFY(bar->personName()->y() < bar->personDetail()->y());
        // Right to left: back, avatar, the names, the badge; the pill and the date at the far left.
        QVERIFY(back->x() > bar->avatar()->x());
        QVERIFY(bar->avatar()->x() > bar->personName()->mapTo(bar, QPoint()).x());
        QVERIFY(bar->personName()->mapTo(bar, QPoint()).x() > badge->x());
        QVERIFY(pill->x() > tall->x());
        QCOMPARE(tall->height(), bar->height());
        QVERIFY(pill->height() < bar->height());
        QVERIFY(qAbs(pill->y() + pill->height() / 2 - bar->height() / 2) <= 1);
    }

    // The till's chips: in the middle of the row, no fill while not chosen, a larger label, and a
    // change of the chosen chip shown at once.
    void chipsCentredWithoutFade()
    {
        PageHarness harness;
        QWidget *host = page(harness);
        host->setFixedWidth(800);
        auto *row = new ChipRow(host, u"tab"_s,
                                {.chipHeight = 38,
                                 .radius = 12,
                                 .padding = 16,
                                 .chosenBorder = 1.5,
                                 .chosenInk = GlobalColors::primaryLight,
                                 .scrolls = true,
                                 .lineHeight = 0,
                                 .fontPx = 14,
                                 .clearIdle = true,
                                 .centred = true,
                                 .fades = false});
        host->layout()->addWidget(row);
        row->setChips({u"مبيعات"_s, u"مشتريات"_s});
        harness.show(host);
        QPushButton *first = row->chips().at(0), *second = row->chips().at(1);
        QVERIFY(first->styleSheet().contains(u"background: "_s + GlobalColors::css(Qt::transparent)));
        QVERIFY(first->styleSheet().contains(u"font-size: 14px"_s));
        const QWidget *line = first->parentWidget();
        QTRY_VERIFY(line->width() > 600);
        const int before = line->width() - first->geometry().right() - 1, after = second->geometry().left();
        QVERIFY(qAbs(before - after) <= 1);
        row->setChosen(u"مشتريات"_s);
        QVERIFY(second->styleSheet().contains(u"color: "_s + GlobalColors::css(GlobalColors::primaryLight)));
        QVERIFY(second->styleSheet().contains(u"font-weight: 700"_s));
        QVERIFY(second->findChildren<QVariantAnimation *>().isEmpty());
    }

    // The till's search field: the line edit is the box, of the given height, with its own clear
    // button; typing still reaches the field.
    void searchEditBox()
    {
        PageHarness harness;
        TextField field;
        int edits = 0;
        auto *box = new SearchBox(page(harness), &field, u"ابحث..."_s, [&edits] { ++edits; },
                                  {.height = 48, .radius = 14, .fontPx = 14, .iconPx = 20, .editBox = true});
        QLineEdit *edit = box->edit();
        QCOMPARE(box->height(), 48);
        QCOMPARE(edit->height(), 48);
        QVERIFY(edit->isClearButtonEnabled());
        QVERIFY(!box->clearAction());
        QVERIFY(edit->styleSheet().contains(u"border-radius: 14px"_s));
        QVERIFY(edit->styleSheet().contains(u"QLineEdit:focus { border: 1.5px solid"_s));
        QVERIFY(box->styleSheet().isEmpty());
        QTest::keyClicks(edit, u"ab"_s);
        QCOMPARE(field.text(), u"ab"_s);
        QCOMPARE(edits, 2);
    }

    // The summary strip: one card per entry, in order, values named by place, the accent given or left
    // to the page, nothing outside the strip.
    void summaryStripHasACardPerEntry()
    {
        PageHarness harness;
        auto *strip = new SummaryStrip(
            page(harness),
            {{u"الأول"_s, u"groups"_s, u"مسجل"_s, GlobalColors::success}, {u"الثاني"_s, u"payments"_s}},
            {.tile = 44, .tileRadius = 12, .tileTint = 0.12, .narrowWidth = 200}, 14);
        QCOMPARE(strip->cards().size(), 2);
        QCOMPARE(strip->layout()->spacing(), 14);
        QCOMPARE(strip->card(0)->title()->text(), u"الأول"_s);
        QCOMPARE(strip->caption(0)->text(), u"مسجل"_s);
        QCOMPARE(strip->value(1)->objectName(), u"cardValue1"_s);
        QVERIFY(strip->value(0)->styleSheet().contains(GlobalColors::css(GlobalColors::success)));
        QVERIFY(!strip->card(2));
        QVERIFY(!strip->value(-1));
        QVERIFY(!strip->caption(2));
    }

    // A dialog's title with its tile and its scrolling form; a page's body; a named plain label;
    // a delegate's click is the release of the left button only.
    void dialogPageAndSmallParts()
    {
        PageHarness harness;
        QWidget *host = page(harness);
        auto *dialog = new AppDialog(host, true);
        dialog->addTitleWithTile(u"edit"_s, u"<b>تعديل</b>"_s);
        QCOMPARE(dialog->titleTile()->objectName(), u"titleTile"_s);
        QCOMPARE(dialog->titleLabel()->objectName(), u"dialogTitle"_s);
        QCOMPARE(dialog->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->titleRow()->indexOf(dialog->titleLabel()),
                 dialog->titleRow()->indexOf(dialog->titleTile()) + 1);
        QVBoxLayout *form = dialog->addScrollingForm(14, {0, 0, 4, 0});
        QCOMPARE(form->spacing(), 14);
        QCOMPARE(form->contentsMargins(), QMargins(0, 0, 4, 0));
        QCOMPARE(form->parentWidget()->objectName(), u"dialogBody"_s);
        QCOMPARE(dialog->formScroll()->widget(), form->parentWidget());
        QCOMPARE(dialog->formScroll()->objectName(), u"dialogScroll"_s);
        QCOMPARE(dialog->formScroll()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(dialog->content()->indexOf(dialog->formScroll()) >= 0);

        auto *pageWidget = new QWidget(host);
        QWidget *body = nullptr;
        QHBoxLayout *row = pageBody<QHBoxLayout>(pageWidget, body, u"profileBody"_s);
        QCOMPARE(body->objectName(), u"profileBody"_s);
        QCOMPARE(row->parentWidget(), body);
        QCOMPARE(row->spacing(), 0);
        QCOMPARE(pageWidget->layout()->contentsMargins(), QMargins());

        QLabel *named = plainLabel(u"<i>x</i>"_s, host, u"topKind"_s);
        QCOMPARE(named->objectName(), u"topKind"_s);
        QCOMPARE(named->textFormat(), Qt::PlainText);
        QVERIFY(plainLabel(u"y"_s, host)->objectName().isEmpty());

        const QPointF at(5, 5);
        QMouseEvent leftUp(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QMouseEvent rightUp(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QMouseEvent leftDown(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
        QCOMPARE(leftRelease(&leftUp), &leftUp);
        QVERIFY(!leftRelease(&rightUp));
        QVERIFY(!leftRelease(&leftDown));
        dialog->dismiss();
    }

    // What is typed reaches the field and runs edited once per change; a change made to the field
    // shows in the box without running edited; the clear button shows only over text and empties it.
    void searchBoxBindsItsField()
    {
        PageHarness harness;
        TextField field(u"te"_s);
        int edits = 0;
        auto *box = new SearchBox(page(harness), &field, u"ابحث..."_s, [&edits] { ++edits; },
                                  {.clearButton = true});
        QLineEdit *edit = box->edit();
        QCOMPARE(edit->text(), u"te"_s);
        QVERIFY(box->clearAction()->isVisible());
        QTest::keyClicks(edit, u"a"_s);
        QCOMPARE(field.text(), u"tea"_s);
        QCOMPARE(edits, 1);
        field.setText(u"قهوة"_s);
        QCOMPARE(edit->text(), u"قهوة"_s);
        QCOMPARE(edits, 1);
        box->clearAction()->trigger();
        QCOMPARE(field.text(), QString());
        QCOMPARE(edits, 2);
        QVERIFY(!box->clearAction()->isVisible());

        auto *plain = new SearchBox(box->parentWidget(), &field, {}, {});
        QVERIFY(!plain->clearAction());
        QTest::keyClicks(plain->edit(), u"x"_s); // no edited given: nothing to run
        QCOMPARE(field.text(), u"x"_s);
        QCOMPARE(edit->text(), u"x"_s);
    }

    // A tap only asks (picked); setChosen moves the mark, and reaches chips built later. The chips
    // are built anew only when the titles change.
    void chipTapOnlyAsks()
    {
        PageHarness harness;
        auto *row = new ChipRow(page(harness), u"chip"_s, {.scrolls = true});
        QSignalSpy picked(row, &ChipRow::picked);
        row->setChosen(u"نشط"_s);
        row->setChips({u"الكل"_s, u"نشط"_s, u"مغلق"_s});
        const auto selected = [row] {
            QStringList out;
            for (QPushButton *c : row->chips())
                if (c->property("selected").toBool())
                    out.append(c->property("title").toString());
            return out;
        };
        QCOMPARE(selected(), QStringList {u"نشط"_s});
        row->chips().at(2)->click();
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), u"مغلق"_s);
        QCOMPARE(selected(), QStringList {u"نشط"_s});
        row->setChosen(u"مغلق"_s);
        QCOMPARE(selected(), QStringList {u"مغلق"_s});
        // The fade ends on the chosen look.
        QTRY_VERIFY(row->chips().at(2)->styleSheet().contains(u"font-weight: 700"_s));
        QVERIFY(row->chips().at(1)->styleSheet().contains(u"font-weight: 400"_s));

        QPushButton *first = row->chips().first();
        row->setChips({u"الكل"_s, u"نشط"_s, u"مغلق"_s});
        QCOMPARE(row->chips().first(), first);
        row->setChosen(u"محذوف"_s);
        row->setChips({u"الكل"_s, u"محذوف"_s});
        QCOMPARE(row->chips().size(), 2);
        QCOMPARE(selected(), QStringList {u"محذوف"_s});
    }

    // Rows show the list whether loading or not; no rows show the spinner while loading, else the
    // empty state with its texts.
    void listStatesShowRowsSpinnerOrEmpty_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("page");
        QTest::addRow("rows") << 3 << false << int(ListStates::list);
        QTest::addRow("rows while loading") << 3 << true << int(ListStates::list);
        QTest::addRow("loading") << 0 << true << int(ListStates::spinner);
        QTest::addRow("empty") << 0 << false << int(ListStates::empty);
    }
    void listStatesShowRowsSpinnerOrEmpty()
    {
        QFETCH(int, rows);
        QFETCH(bool, loading);
        QFETCH(int, page);
        PageHarness harness;
        QWidget *host = ::page(harness);
        auto *states = new ListStates(
            host, new QWidget,
            {.icon = u"people"_s, .iconPx = 64, .title = u"لا يوجد موظفون"_s, .hint = u"اضغط"_s}, u"empty"_s);
        host->layout()->addWidget(states);
        harness.show(host);
        states->showFor(rows, loading);
        QCOMPARE(int(states->page()), page);
        QCOMPARE(states->currentWidget()->isVisible(), true);
        QCOMPARE(states->findChild<ProgressArc *>()->isVisible(), page == ListStates::spinner);
        QStringList texts;
        for (QLabel *l : states->emptyPage()->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                texts.append(l->text());
        QCOMPARE(texts, (QStringList {u"لا يوجد موظفون"_s, u"اضغط"_s}));
    }
};

QTEST_MAIN(PageKitTest)
#include "page_kit_test.moc"
