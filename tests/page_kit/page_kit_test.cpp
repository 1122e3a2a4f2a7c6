#include "blocs/provider.h"
#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "components/general/app_dialog.h"
#include "components/general/captioned_edit.h"
#include "components/general/chip_row.h"
#include "components/general/choice_button.h"
#include "components/general/detail_parts.h"
#include "components/general/feature_page.h"
#include "components/general/field_binding.h"
#include "components/general/initial_avatar.h"
#include "components/general/isolated.h"
#include "components/general/left_release.h"
#include "components/general/list_states.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_top_bar.h"
#include "components/general/painted_row_delegate.h"
#include "components/general/plain_label.h"
#include "components/general/progress_arc.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/scrolling_column.h"
#include "components/general/search_box.h"
#include "components/general/share_bar.h"
#include "components/general/side_panel_slot.h"
#include "components/general/summary_strip.h"
#include "components/general/tx_item_lines.h"
#include "components/general/tx_texts.h"
#include "screens/index/page_factory.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(Transactions)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SidePanelSlot::Restart)
Q_DECLARE_METATYPE(RowPaint::Levels)
Q_DECLARE_METATYPE(RowPaint::State)

using namespace Qt::Literals::StringLiterals;

namespace {

// A painted row with a list of buttons set from outside, painting nothing of its own.
class ButtonRow : public PaintedRowDelegate
{
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QList<RowButton> list;
    QList<RowButton> buttons(const QModelIndex &index) const override
    {
        // The first row's buttons; the others have none.
        return index.row() == 0 ? list : QList<RowButton>();
    }

protected:
    void paintCell(QPainter *, const Cell &) const override { }
};

// A painted row that paints nothing of its own over its background; one row may be checked.
class LevelRow : public PaintedRowDelegate
{
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    int checkedRow = -1;

protected:
    RowPaint::State stateOf(int row) const override
    {
        RowPaint::State state = PaintedRowDelegate::stateOf(row);
        state.checked = row == checkedRow;
        return state;
    }
    void paintCell(QPainter *, const Cell &) const override { }
};

// A table of records as the pages set one up, right to left: 30 rows of three columns 32 px high
// filling its width, five shown, in the levels of the products table on the surface, between two buttons; a
// tap on a row is counted.
struct RecordsTable
{
    PageHarness harness;
    QStandardItemModel model {30, 3};
    QPushButton *before = nullptr;
    QPushButton *after = nullptr;
    QTableView *view = nullptr;
    LevelRow *delegate = nullptr;
    QList<int> tapped;

    explicit RecordsTable(bool dark = true)
    {
        harness.setDark(dark);
        auto *w = new QWidget(harness.host());
        auto *column = new QVBoxLayout(w);
        before = new QPushButton(u"قبل"_s, w);
        view = new QTableView(w);
        after = new QPushButton(u"بعد"_s, w);
        column->addWidget(before);
        column->addWidget(view);
        column->addWidget(after);
        column->addStretch(1);
        using Tint = RowPaint::Tint;
        delegate = new LevelRow(view,
                                {.rowHeight = 32,
                                 .hintWidth = 60,
                                 .levels = {.selected = {Tint::primary, 0.10},
                                            .checked = {Tint::primary, 0.05},
                                            .hovered = {Tint::card, 0.60},
                                            .odd = {Tint::card, 0.25}}});
        setUpPaintedTable(view, &model, delegate, [this] {
            const int weights[] = {1, 1, 1};
            const QList<int> widths = weightedWidths(view->viewport()->width(), weights, 3);
            for (int column = 0; column < 3; ++column)
                view->setColumnWidth(column, widths.at(column));
        });
        enterTaps(view, delegate);
        delegate->setTap([this](const QModelIndex &index) { tapped << index.row(); });
        view->setStyleSheet(
            u"QTableView { background: %1; }"_s.arg(GlobalColors::css(GlobalColors::surface(w))));
        view->setFixedSize(300, 5 * 32);
        harness.show(w);
    }

    // Gives the table the focus with its current row at row.
    bool focusAt(int row)
    {
        view->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([this] { return view->hasFocus(); }, 2000))
            return false;
        view->setCurrentIndex(model.index(row, 0));
        view->scrollTo(model.index(row, 0));
        return view->currentIndex().row() == row;
    }
};

// What a widget repaints: the regions of its paint events, gathered.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A chosen button that shows its level and paints nothing.
class ChoiceProbe : public ChoiceButton
{
public:
    using ChoiceButton::ChoiceButton;
    using ChoiceButton::iconName;
    using ChoiceButton::level;

protected:
    void paintEvent(QPaintEvent *) override { }
};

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
    void cleanup()
    {
        AppGlobals::currentUser.reset();
        AppGlobals::currentVendor.reset();
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
    }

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

    // One rule for the shop's symbol: "ج.م" without a shop, without a symbol, or with blanks only.
    void currency_data()
    {
        QTest::addColumn<bool>("shop");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("shown");
        QTest::addRow("no shop") << false << false << QString() << u"ج.م"_s;
        QTest::addRow("no symbol") << true << false << QString() << u"ج.م"_s;
        QTest::addRow("empty") << true << true << QString() << u"ج.م"_s;
        QTest::addRow("blanks") << true << true << u"  "_s << u"ج.م"_s;
        QTest::addRow("stored as is") << true << true << u" $ "_s << u" $ "_s;
        QTest::addRow("riyal") << true << true << u"ر.س"_s << u"ر.س"_s;
    }
    void currency()
    {
        QFETCH(bool, shop);
        QFETCH(bool, stored);
        QFETCH(QString, symbol);
        QFETCH(QString, shown);
        if (shop) {
            Vendors v;
            if (stored)
                v.gymCurrency = symbol;
            AppGlobals::currentVendor = v;
        }
        QCOMPARE(Money::symbol(), shown);
        QCOMPARE(isolated(u"-5.00"_s), QChar(0x2066) + u"-5.00"_s + QChar(0x2069));
    }

    // Money as every page writes it: two decimals rounded on the stored value, half-way away from
    // zero, never "-0.00"; whole amounts the same way; with the symbol, the figure in a left-to-right
    // isolate and the shop's symbol, "ج.م" without one.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        // None: no shop signed in; a null text: a shop without a symbol.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("symbol");
        const std::optional<QString> noShop;
        QTest::addRow("plain") << 35.0 << std::optional(u"ر.س"_s) << u"35.00"_s << u"35"_s << u"ر.س"_s;
        QTest::addRow("one decimal") << 12.5 << std::optional(u"$"_s) << u"12.50"_s << u"13"_s << u"$"_s;
        QTest::addRow("a minus stays in front") << -150.0 << noShop << u"-150.00"_s << u"-150"_s << u"ج.م"_s;
        QTest::addRow("symbol as stored")
            << 1.0 << std::optional(u" $ "_s) << u"1.00"_s << u"1"_s << u" $ "_s;
        QTest::addRow("blank symbol falls back")
            << 3.0 << std::optional(u"  "_s) << u"3.00"_s << u"3"_s << u"ج.م"_s;
        QTest::addRow("no symbol falls back")
            << 3.0 << std::optional<QString>(QString()) << u"3.00"_s << u"3"_s << u"ج.م"_s;
        QTest::addRow("no -0.00") << -0.001 << noShop << u"0.00"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("negative zero") << -0.0 << noShop << u"0.00"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("no -0 when whole") << -0.4 << noShop << u"-0.40"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("half away on the stored value") << 0.125 << noShop << u"0.13"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("half away below zero") << -0.125 << noShop << u"-0.13"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("stored just below half") << 1.005 << noShop << u"1.00"_s << u"1"_s << u"ج.م"_s;
        QTest::addRow("whole half away") << -2.5 << noShop << u"-2.50"_s << u"-3"_s << u"ج.م"_s;
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, plain);
        QFETCH(QString, whole);
        QFETCH(QString, symbol);
        if (stored) {
            Vendors shop;
            if (!stored->isNull())
                shop.gymCurrency = *stored;
            AppGlobals::currentVendor = shop;
        }
        QCOMPARE(Money::plain(amount), plain);
        QCOMPARE(Money::whole(amount), whole);
        QCOMPARE(Money::symbol(), symbol);
        const QString shown = QChar(0x2066) + plain + QChar(0x2069) + u' ' + symbol;
        QCOMPARE(Money::shop(amount), shown);
        QCOMPARE(Money::text(amount, symbol), shown);
        QCOMPARE(Money::withSymbol(whole, symbol), QChar(0x2066) + whole + QChar(0x2069) + u' ' + symbol);
    }

    // A type's colour and icon: sales, purchases and returns alike everywhere; an expense, a deposit
    // and a cash-out only where a list tells them apart, else the secondary colour and the other icon.
    void txTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kinds");
        QTest::addColumn<bool>("ownIcons");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        const QColor secondary = GlobalColors::textSecondary(nullptr);
        QTest::addRow("sale") << u"sale"_s << 0 << false << GlobalColors::success << u"shopping_cart"_s;
        QTest::addRow("purchase") << u"inventory"_s << 0 << false << GlobalColors::info << u"inventory_2"_s;
        QTest::addRow("sale return") << u"sale_return"_s << 0 << false << GlobalColors::warning
                                     << u"assignment_return"_s;
        QTest::addRow("purchase return, own icons")
            << u"inventory_return"_s << 0 << true << GlobalColors::warning << u"own_undo"_s;
        QTest::addRow("expense told apart")
            << u"expense"_s << int(TxTexts::Expense) << false << GlobalColors::error << u"money_off"_s;
        QTest::addRow("expense not told apart") << u"expense"_s << 0 << true << secondary << u"own_other"_s;
        QTest::addRow("deposit") << u"deposit"_s << int(TxTexts::AllKinds) << false
                                 << GlobalColors::primaryLight << u"arrow_downward"_s;
        QTest::addRow("deposit, expenses only")
            << u"deposit"_s << int(TxTexts::Expense) << false << secondary << u"receipt"_s;
        QTest::addRow("cash-out") << u"cashout"_s << int(TxTexts::AllKinds) << false << GlobalColors::error
                                  << u"arrow_upward"_s;
        QTest::addRow("unknown") << u"gift"_s << int(TxTexts::AllKinds) << false << secondary << u"receipt"_s;
    }
    void txTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, kinds);
        QFETCH(bool, ownIcons);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        const TxTexts::TypeIcons own {
            .saleReturn = u"own_return"_s, .inventoryReturn = u"own_undo"_s, .other = u"own_other"_s};
        QCOMPARE(TxTexts::typeColor(type, nullptr, kinds), colour);
        QCOMPARE(TxTexts::typeIcon(type, kinds, ownIcons ? own : TxTexts::TypeIcons {}), icon);
    }

    // Paid to the cent, an absent amount leaving it unknown (unpaid for the status and the filter);
    // amounts with two decimals; the date's first ten characters; the filters.
    void txTexts_data()
    {
        QTest::addColumn<Transactions>("tx");
        QTest::addColumn<int>("paid"); // -1 unknown
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("filters"); // the filters it passes besides "الكل"
        Transactions cents = makeTransaction(u"sale"_s, 0.3, 0.1, 0.2);
        cents.transactionDateCreated = u"2025-03-09 14:05:00"_s;
        QTest::addRow("0.1 + 0.2 pays 0.3")
            << cents << 1 << u"0.30"_s << u"2025-03-09"_s << QStringList {u"مبيعات"_s};
        Transactions owed = makeTransaction(u"sale_return"_s, 50, 30, 19.99);
        owed.transactionDateCreated = u"2025-03"_s;
        QTest::addRow("a cent short")
            << owed << 0 << u"50.00"_s << u"2025-03"_s << QStringList {u"مرتجع"_s, u"غير مكتملة"_s};
        Transactions bare;
        bare.transactionType = u"inventory"_s;
        QTest::addRow("absent amounts")
            << bare << -1 << u"-"_s << u"-"_s << QStringList {u"مشتريات"_s, u"غير مكتملة"_s};
    }
    void txTexts()
    {
        QFETCH(Transactions, tx);
        QFETCH(int, paid);
        QFETCH(QString, total);
        QFETCH(QString, date);
        QFETCH(QStringList, filters);
        const std::optional<bool> shown = TxTexts::paidInFull(tx);
        QCOMPARE(shown ? int(*shown) : -1, paid);
        QCOMPARE(TxTexts::statusText(tx), paid == 1 ? u"مكتملة"_s : u"غير مكتملة"_s);
        QCOMPARE(TxTexts::amount(tx.transactionPrice), total);
        QCOMPARE(TxTexts::date(tx), date);
        QStringList passed;
        for (const QString &filter : {u"مبيعات"_s, u"مشتريات"_s, u"مرتجع"_s, u"غير مكتملة"_s})
            if (TxTexts::passes(tx, filter))
                passed.append(filter);
        QCOMPARE(passed, filters);
        QVERIFY(TxTexts::passes(tx, u"الكل"_s));
        QCOMPARE(Money::text(-150, u"ج.م"_s), isolated(u"-150.00"_s) + u" ج.م"_s);

        Transactions empty;
        empty.transactionDateCreated = QString();
        QCOMPARE(TxTexts::date(empty), QString());
        QCOMPARE(TxTexts::date(empty, true), u"-"_s);
    }

    // A product line: a missing price counts as 0 and a missing quantity as 1 in the total.
    void txItemLines_data()
    {
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<std::optional<qint64>>("quantity");
        QTest::addColumn<QStringList>("texts"); // quantity, price, total
        QTest::addRow("3 at 12.5") << std::optional<double>(12.5) << std::optional<qint64>(3)
                                   << QStringList {u"×3"_s, u"12.50"_s, u"37.50"_s};
        QTest::addRow("no quantity") << std::optional<double>(4) << std::optional<qint64>()
                                     << QStringList {u"×-"_s, u"4.00"_s, u"4.00"_s};
        QTest::addRow("no price") << std::optional<double>() << std::optional<qint64>(2)
                                  << QStringList {u"×2"_s, u"-"_s, u"0.00"_s};
    }
    void txItemLines()
    {
        QFETCH(std::optional<double>, price);
        QFETCH(std::optional<qint64>, quantity);
        QFETCH(QStringList, texts);
        TransactionItem item;
        item.productName = u"شاي"_s;
        item.itemPrice = price;
        item.itemQuantity = quantity;
        TxItemsModel model;
        model.setLines({item});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE((QStringList {TxItemsModel::quantityText(item), TxItemsModel::priceText(item),
                               TxItemsModel::totalText(item)}),
                 texts);
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(), u"شاي "_s + texts.join(u' '));
    }

    // A chosen button: a hidden one that jumps takes its look at once; any other fades to it and
    // back.
    void chosenButtonJumpsOrFades_data()
    {
        QTest::addColumn<bool>("jumps");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("atOnce");
        QTest::addRow("shown") << true << true << false;
        QTest::addRow("hidden, jumps") << true << false << true;
        QTest::addRow("hidden, fades") << false << false << false;
    }
    void chosenButtonJumpsOrFades()
    {
        QFETCH(bool, jumps);
        QFETCH(bool, shown);
        QWidget host;
        ChoiceProbe button(u"اليوم"_s, u"today"_s, &host, {.fadeMs = 60, .jumpWhileHidden = jumps});
        if (shown)
            host.show();
        QCOMPARE(button.text(), u"اليوم"_s);
        QCOMPARE(button.iconName(), u"today"_s);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        button.setChosen(true);
        QVERIFY(button.chosen());
        QTEST(button.level() == 1.0, "atOnce");
        QTRY_COMPARE(button.level(), 1.0);
        button.setChosen(false);
        QVERIFY(!button.chosen());
        QTEST(button.level() == 0.0, "atOnce");
        QTRY_COMPARE(button.level(), 0.0);
    }

    // The side panel slot: opens to its width and closes to 0, ending each slide with slid; a
    // second slide to the same width restarts or not by the rule, while the first runs and after it.
    void sidePanelSlot_data()
    {
        QTest::addColumn<SidePanelSlot::Restart>("restart");
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<bool>("atRest");
        QTest::addRow("always") << SidePanelSlot::Restart::always << true << true;
        QTest::addRow("unless at rest") << SidePanelSlot::Restart::unlessAtRest << true << false;
        QTest::addRow("unless heading") << SidePanelSlot::Restart::unlessHeading << false << false;
    }
    void sidePanelSlot()
    {
        QFETCH(SidePanelSlot::Restart, restart);
        QWidget host;
        SidePanelSlot slot(&host, u"slot"_s,
                           {.width = 120, .durationMs = 60, .restart = restart, .margins = {0, 8, 8, 8}});
        QSignalSpy slid(&slot, &SidePanelSlot::slid);
        QCOMPARE(slot.objectName(), u"slot"_s);
        QCOMPARE(slot.width(), 0);
        QCOMPARE(slot.column()->contentsMargins(), QMargins(0, 8, 8, 8));

        QVERIFY(slot.slide(true));
        QTEST(slot.slide(true), "whileRunning");
        QTRY_COMPARE(slot.width(), 120);
        QTRY_COMPARE(slid.count(), 1);
        QTEST(slot.slide(true), "atRest");
        QTRY_VERIFY(slid.count() == (restart == SidePanelSlot::Restart::always ? 2 : 1));
        QCOMPARE(slot.width(), 120);

        // Turned back halfway, it closes from where it stood.
        QVERIFY(slot.slide(false));
        QTRY_VERIFY(slot.width() < 120);
        QVERIFY(slot.slide(true));
        QVERIFY(slot.slide(false));
        QTRY_COMPARE(slot.width(), 0);
        QTRY_VERIFY(slid.count() >= 2);
    }

    // Column titles: centred with a stretch after them for widths set later, or sharing the bar by
    // their factors after a lead cell, one title at the start side.
    void columnTitleBar()
    {
        QWidget host;
        QList<QLabel *> labels;
        QWidget *plain = columnTitles(&host, u"plainTitles"_s, 40, {u"الاسم"_s, u"السعر"_s}, labels);
        auto *row = static_cast<QHBoxLayout *>(plain->layout());
        QCOMPARE(plain->objectName(), u"plainTitles"_s);
        QCOMPARE(plain->height(), 40);
        QCOMPARE(row->count(), 3);
        QVERIFY(row->itemAt(2)->spacerItem());
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0)->alignment(), Qt::AlignCenter);
        QCOMPARE(labels.at(0)->textFormat(), Qt::PlainText);

        labels.clear();
        auto *lead = new QWidget(&host);
        const int shares[] = {3, 2, 1};
        QWidget *shared
            = columnTitles(&host, u"sharedTitles"_s, 44, {u"#"_s, u"النوع"_s, u"الحالة"_s}, labels,
                           {.margins = {12, 0, 12, 0}, .shares = shares, .startAligned = 1, .lead = lead});
        row = static_cast<QHBoxLayout *>(shared->layout());
        QCOMPARE(row->contentsMargins(), QMargins(12, 0, 12, 0));
        QCOMPARE(row->count(), 4);
        QCOMPARE(row->itemAt(0)->widget(), lead);
        QCOMPARE(lead->parentWidget(), shared);
        QCOMPARE(row->stretch(1), 3);
        QCOMPARE(row->stretch(3), 1);
        QCOMPARE(labels.at(1)->alignment(), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        QCOMPARE(labels.at(2)->alignment(), Qt::AlignCenter);
    }

    // An initial avatar: the circle shades from the primary to the light primary, nothing is
    // painted outside it, and the painter is left with the font and a white pen.
    void initialAvatarPaintsInsideItsCircle()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QFont f;
        f.setPixelSize(30);
        paintInitialAvatar(&p, QRectF(10, 10, 80, 80), u"م"_s, f);
        QCOMPARE(p.pen().color(), QColor(Qt::white));
        QCOMPARE(p.font().pixelSize(), 30);
        p.end();
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        QCOMPARE(image.pixelColor(97, 97).alpha(), 0);
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
        };
        QVERIFY(near(image.pixelColor(25, 25), GlobalColors::primary));
        QVERIFY(near(image.pixelColor(75, 75), GlobalColors::primaryLight));
    }

    // A share bar fills from the start side to its share, kept between 0 and 1; a scrolling column
    // and a captioned edit are built as their pages had them.
    void shareBarColumnAndField_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("kept");
        QTest::addRow("part") << 0.25 << 0.25;
        QTest::addRow("over") << 1.5 << 1.0;
        QTest::addRow("under") << -0.5 << 0.0;
    }
    void shareBarColumnAndField()
    {
        QFETCH(double, share);
        QFETCH(double, kept);
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        const QColor fill(0, 200, 0), track(200, 0, 0);
        ShareBar bar(share, 10, fill, track, &host);
        QCOMPARE(bar.share(), kept);
        QCOMPARE(bar.property("fill").toDouble(), kept);
        QCOMPARE(bar.height(), 10);
        bar.resize(100, 10);
        const QImage image = bar.grab().toImage();
        // Right to left: the fill stands at the right end.
        QCOMPARE(image.pixelColor(98, 5) == fill, kept > 0.1);
        QCOMPARE(image.pixelColor(50, 5) == fill, kept > 0.6);
        bar.setTrack(Qt::blue);
        QCOMPARE(bar.grab().toImage().pixelColor(50, 5) == QColor(Qt::blue), kept < 0.4);

        const ScrollingColumn scrolling
            = scrollingColumn(&host, u"sideScroll"_s, u"sideBody"_s, {20, 2, 20, 16}, 10);
        QCOMPARE(scrolling.scroll->objectName(), u"sideScroll"_s);
        QCOMPARE(scrolling.body->objectName(), u"sideBody"_s);
        QCOMPARE(scrolling.scroll->frameShape(), QFrame::NoFrame);
        QVERIFY(scrolling.scroll->widgetResizable());
        QCOMPARE(scrolling.scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(scrolling.column->contentsMargins(), QMargins(20, 2, 20, 16));
        QCOMPARE(scrolling.column->spacing(), 10);

        const CaptionedEdit field = captionedEdit(&host, u"الاسم"_s);
        QCOMPARE(field.column->itemAt(0)->widget(), field.caption);
        QCOMPARE(field.column->itemAt(1)->widget(), field.edit);
        QCOMPARE(field.caption->text(), u"الاسم"_s);
        QCOMPARE(field.edit->accessibleName(), u"الاسم"_s);
        QCOMPARE(field.edit->alignment(), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        QCOMPARE(field.column->spacing(), 6);
    }

    // A painted button names itself while the pointer is on it; past every button the tip goes
    // and the event is taken, or it is left to Qt.
    void paintedButtonNamesItselfUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("hideElsewhere");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("taken");
        QTest::newRow("first button") << QPoint(5, 5) << true << u"تعديل"_s << true;
        QTest::newRow("second button") << QPoint(25, 5) << false << u"حذف"_s << true;
        QTest::newRow("a button not shown") << QPoint(45, 5) << true << QString() << true;
        QTest::newRow("past every button, hidden") << QPoint(70, 5) << true << QString() << true;
        QTest::newRow("past every button, to Qt") << QPoint(70, 5) << false << QString() << false;
    }
    void paintedButtonNamesItselfUnderThePointer()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, hideElsewhere);
        QFETCH(QString, tip);
        QFETCH(bool, taken);
        QStringListModel model({u"صف"_s});
        QListView view;
        auto *delegate = new ButtonRow(&view, {.rowHeight = 20, .tips = {.hideElsewhere = hideElsewhere}});
        delegate->list = {{.rect = QRect(0, 0, 10, 10), .tip = u"تعديل"_s},
                          {.rect = QRect(20, 0, 10, 10), .tip = u"حذف"_s},
                          {.rect = QRect(40, 0, 10, 10), .tip = u"مخفي"_s, .shown = false}};
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 20);
        QCOMPARE(delegate->helpEvent(&event, &view, option, model.index(0)), taken);
        QCOMPARE(QToolTip::text(), tip);
    }

    // A row's background is its first level that applies: selected, checked, hovered, odd, any
    // other; a level a row's look leaves out passes to the next.
    void rowBackgroundIsTheFirstLevelThatApplies_data()
    {
        using Tint = RowPaint::Tint;
        QTest::addColumn<RowPaint::Levels>("levels");
        QTest::addColumn<RowPaint::State>("state");
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("background");
        const QColor card = GlobalColors::card(nullptr), surface = GlobalColors::surface(nullptr);
        const QColor primary10 = GlobalColors::withOpacity(GlobalColors::primary, 0.10);
        const RowPaint::Levels table {
            .selected = {Tint::primary, 0.10}, .hovered = {Tint::card, 0.5}, .odd = {Tint::card, 0.30}};
        const RowPaint::Levels checks {.checked = {Tint::primary, 0.06}, .odd = {Tint::card, 0.5}};
        const RowPaint::Levels stripes {.odd = {Tint::card, 1}, .even = {Tint::surface, 1}};
        using State = RowPaint::State;
        QTest::newRow("selected over all")
            << table << State {.selected = true, .checked = true, .hovered = true} << 1 << primary10;
        QTest::newRow("hovered over odd")
            << table << State {.hovered = true} << 1 << GlobalColors::withOpacity(card, card.alphaF() * 0.5);
        QTest::newRow("odd") << table << State {} << 1
                             << GlobalColors::withOpacity(card, card.alphaF() * 0.3);
        QTest::newRow("even, none") << table << State {} << 2 << QColor(Qt::transparent);
        QTest::newRow("no checked level") << table << State {.checked = true} << 2 << QColor(Qt::transparent);
        QTest::newRow("checked over hovered") << checks << State {.checked = true, .hovered = true} << 1
                                              << GlobalColors::withOpacity(GlobalColors::primary, 0.06);
        QTest::newRow("no selected level") << checks << State {.selected = true} << 1
                                           << GlobalColors::withOpacity(card, card.alphaF() * 0.5);
        QTest::newRow("no hovered level")
            << checks << State {.hovered = true} << 2 << QColor(Qt::transparent);
        QTest::newRow("even, surface") << stripes << State {.hovered = true} << 4 << surface;
        QTest::newRow("odd, card") << stripes << State {} << 3 << card;
    }
    void rowBackgroundIsTheFirstLevelThatApplies()
    {
        QFETCH(RowPaint::Levels, levels);
        QFETCH(RowPaint::State, state);
        QFETCH(int, row);
        QFETCH(QColor, background);
        QCOMPARE(RowPaint::background(levels, state, row, nullptr), background);
    }

    // Weights share a width with the last cell taking what is left; a row's cells stand side by
    // side from its start side.
    void rowCellsShareTheWidthByWeight()
    {
        const int weights[] = {1, 2, 3};
        QCOMPARE(weightedWidths(100, weights, 3), (QList<int> {16, 33, 51}));
        QCOMPARE(weightedWidths(0, weights, 3), (QList<int> {0, 0, 0}));
        const QRect inner(10, 5, 100, 40);
        QCOMPARE(::rowCells(inner, {16, 33, 51}),
                 (QList<QRect> {QRect(94, 5, 16, 40), QRect(61, 5, 33, 40), QRect(10, 5, 51, 40)}));
        QCOMPARE(::rowCells(inner, {16, 33, 51}, false),
                 (QList<QRect> {QRect(10, 5, 16, 40), QRect(26, 5, 33, 40), QRect(59, 5, 51, 40)}));
    }

    // A row lists its buttons once: a click presses the button it lands on (where it is painted,
    // then where it reaches), else the row's own tap; a screen reader finds the same buttons, less
    // those not shown or not named; each shown one is painted.
    void rowButtonsListedOnceServeClicksAndReaders_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("a button") << QPoint(15, 10) << u"box"_s;
        QTest::newRow("its reach") << QPoint(35, 10) << u"box"_s;
        QTest::newRow("a button within another's reach") << QPoint(55, 10) << u"edit"_s;
        QTest::newRow("reaches in the list's order") << QPoint(48, 10) << u"box"_s;
        QTest::newRow("past the other's reach") << QPoint(68, 10) << u"edit"_s;
        QTest::newRow("a button not shown") << QPoint(85, 10) << u"tap"_s;
        QTest::newRow("a button of no name") << QPoint(105, 10) << u"chip"_s;
        QTest::newRow("the row") << QPoint(150, 10) << u"tap"_s;
    }
    void rowButtonsListedOnceServeClicksAndReaders()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, pressed);
        QStringListModel model({u"صف"_s, u"صف آخر"_s});
        QListView view;
        view.setLayoutDirection(Qt::LeftToRight);
        auto *delegate = new ButtonRow(&view, {.rowHeight = 20, .hintWidth = 200, .divider = {.share = 0}});
        QStringList presses;
        const auto press = [&presses](const QString &name) {
            return [&presses, name] {
                presses << name;
            };
        };
        delegate->list = {
            {.rect = QRect(10, 2, 16, 16),
             .name = u"تحديد"_s,
             .press = press(u"box"_s),
             .checked = true,
             .hit = QRect(30, 0, 30, 20)},
            {.rect = QRect(50, 2, 16, 16),
             .icon = u"edit"_s,
             .colour = GlobalColors::error,
             .tip = u"تعديل"_s,
             .name = u"تعديل"_s,
             .press = press(u"edit"_s),
             .hit = QRect(47, 0, 24, 20)},
            {.rect = QRect(80, 2, 16, 16),
             .icon = u"delete"_s,
             .colour = GlobalColors::error,
             .name = u"حذف"_s,
             .press = press(u"hidden"_s),
             .shown = false},
            {.rect = QRect(100, 2, 16, 16), .press = press(u"chip"_s)},
        };
        delegate->setTap([&presses](const QModelIndex &) { presses << u"tap"_s; });
        setUpPaintedRows(&view, &model, delegate);
        view.resize(200, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(presses, QStringList {pressed});
        // The right button presses nothing.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(presses.size(), 1);

        const Accessibility::PaintedRow row = delegate->describe(model.index(0, 0));
        QCOMPARE(row.name, u"صف"_s);
        QVERIFY(row.activate);
        QCOMPARE(row.buttons.size(), 2);
        QCOMPARE(row.buttons.at(0).name, u"تحديد"_s);
        QCOMPARE(row.buttons.at(0).checked, std::optional<bool>(true));
        QCOMPARE(row.buttons.at(1).name, u"تعديل"_s);
        QCOMPARE(row.buttons.at(1).rect, QRect(50, 2, 16, 16));
        row.buttons.at(1).press();
        QCOMPARE(presses.last(), u"edit"_s);

        // The shown icon is painted on its tile; the hidden one is not.
        const QImage shot = view.viewport()->grab().toImage();
        QVERIFY(shot.pixelColor(51, 10).rgb() != shot.pixelColor(150, 10).rgb());
        QCOMPARE(shot.pixelColor(81, 10).rgb(), shot.pixelColor(150, 10).rgb());
    }

    // A table of records walked by the keyboard, from its current row: the arrows, Page Up and Page
    // Down, Home and End move the row (Home and End to the first and the last, where a table alone
    // keeps the row); Tab and Shift+Tab leave for the next and the previous control; Enter taps.
    void recordsTableKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("focused");
        const int none = Qt::NoModifier;
        QTest::newRow("down") << int(Qt::Key_Down) << none << 10 << 11 << u"table"_s;
        QTest::newRow("up") << int(Qt::Key_Up) << none << 10 << 9 << u"table"_s;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << 10 << 15 << u"table"_s;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << 10 << 5 << u"table"_s;
        QTest::newRow("home") << int(Qt::Key_Home) << none << 10 << 0 << u"table"_s;
        QTest::newRow("end") << int(Qt::Key_End) << none << 10 << 29 << u"table"_s;
        QTest::newRow("home, first row") << int(Qt::Key_Home) << none << 0 << 0 << u"table"_s;
        QTest::newRow("end, last row") << int(Qt::Key_End) << none << 29 << 29 << u"table"_s;
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << 10 << 10 << u"after"_s;
        QTest::newRow("tab, last row") << int(Qt::Key_Tab) << none << 29 << 29 << u"after"_s;
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 10 << 10
                                   << u"before"_s;
        QTest::newRow("shift+tab, first row")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0 << 0 << u"before"_s;
    }
    void recordsTableKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, focused);
        RecordsTable table;
        QCOMPARE(table.view->layoutDirection(), Qt::RightToLeft);
        QVERIFY(table.focusAt(from));
        QTest::keyClick(table.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(table.view->currentIndex().row(), to);
        QCOMPARE(table.view->currentIndex().column(), 0);
        QWidget *expected = focused == u"table"_s ? static_cast<QWidget *>(table.view)
            : focused == u"after"_s               ? table.after
                                                  : table.before;
        QCOMPARE(QApplication::focusWidget(), expected);
        // The row moved to is in sight.
        QVERIFY(table.view->viewport()->rect().contains(table.view->visualRect(table.model.index(to, 0))));
        if (focused != u"table"_s)
            return;
        QTest::keyClick(table.view, Qt::Key_Return);
        QCOMPARE(table.tapped, QList<int> {to});
    }

    // While the table has the focus, its current row is framed in a colour of at least 3:1 against
    // the row's background, whatever its level, in either theme; the other rows stay as they were,
    // and nothing of it shows while the table has no focus.
    void focusedRowIsFramed_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("level");
        for (const bool dark : {true, false})
            for (const QString &level : {u"even"_s, u"odd"_s, u"hovered"_s, u"selected"_s, u"checked"_s})
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(level)) << dark << level;
    }
    void focusedRowIsFramed()
    {
        QFETCH(bool, dark);
        QFETCH(QString, level);
        RecordsTable table(dark);
        const int row = level == u"odd"_s ? 3 : 2;
        if (level == u"hovered"_s)
            table.delegate->setHoveredRow(row);
        else if (level == u"selected"_s)
            table.delegate->setSelected(row);
        else if (level == u"checked"_s)
            table.delegate->checkedRow = row;
        const auto grab = [&table] {
            QTest::qWait(20);
            return table.view->viewport()->grab().toImage();
        };
        const auto rowRect = [&table](int r) {
            return table.view->visualRect(table.model.index(r, 0))
                .united(table.view->visualRect(table.model.index(r, 2)));
        };
        const auto rowPixels = [&rowRect](const QImage &shot, int r) {
            return shot.copy(rowRect(r));
        };
        QVERIFY(table.focusAt(0));
        table.after->setFocus();
        QTRY_VERIFY(!table.view->hasFocus());
        const QImage unfocused = grab();
        // Moving the current row without the focus changes nothing.
        table.view->setCurrentIndex(table.model.index(row, 0));
        QCOMPARE(grab(), unfocused);

        table.view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table.view->hasFocus());
        QCOMPARE(table.view->currentIndex().row(), row);
        const QImage focused = grab();
        QVERIFY2(rowPixels(focused, row) != rowPixels(unfocused, row), "the current row looks the same");
        for (int other = 0; other < 5; ++other)
            if (other != row)
                QCOMPARE(rowPixels(focused, other), rowPixels(unfocused, other));
        // The frame all round: at both ends of the row and along its top and bottom, against the
        // row's background inside it.
        const QRect whole = rowRect(row);
        const QColor inside = focused.pixelColor(whole.center());
        QCOMPARE(inside, unfocused.pixelColor(whole.center()));
        for (const QPoint at :
             {QPoint(whole.left(), whole.center().y()), QPoint(whole.right(), whole.center().y()),
              QPoint(whole.center().x(), whole.top()), QPoint(whole.center().x(), whole.bottom() - 1)}) {
            const double ratio = contrast(focused.pixelColor(at), inside);
            QVERIFY2(ratio >= 3.0,
                     qPrintable(u"%1 : 1 at %2, %3"_s.arg(ratio, 0, 'f', 2).arg(at.x()).arg(at.y())));
        }

        // A move of the current row moves the frame: both rows are repainted whole (a grab paints
        // everything anew, the window only what is repainted); the focus gone, the table is as before.
        auto *painted = new PaintedRegion(table.view->viewport());
        QTest::keyClick(table.view, Qt::Key_Down);
        QTest::qWait(20);
        for (const int r : {row, row + 1}) {
            const QRegion left = QRegion(rowRect(r)) - painted->region;
            QVERIFY2(left.isEmpty(), qPrintable(u"row %1 is not repainted whole"_s.arg(r)));
        }
        const QImage moved = grab();
        QCOMPARE(rowPixels(moved, row), rowPixels(unfocused, row));
        QVERIFY(rowPixels(moved, row + 1) != rowPixels(unfocused, row + 1));
        table.before->setFocus();
        QTRY_VERIFY(!table.view->hasFocus());
        QCOMPARE(grab(), unfocused);
    }

    // The hovered row follows the pointer and clears as it leaves; a view destroyed under the
    // pointer takes its hover tracking with it, without telling a view half gone.
    void hoveredRowFollowsThePointerAndGoesWithItsView()
    {
        QStringListModel model({u"صف"_s, u"صف آخر"_s});
        QWidget window;
        window.resize(200, 120);
        auto *view = new QListView(&window);
        view->setGeometry(0, 0, 200, 60);
        view->setMouseTracking(true);
        auto *delegate = new ButtonRow(view, {.rowHeight = 20, .hintWidth = 200, .handOverRows = true});
        setUpPaintedRows(view, &model, delegate);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseMove(view->viewport(), view->visualRect(model.index(1, 0)).center());
        QTRY_COMPARE(delegate->hoveredRow(), 1);
        QTest::mouseMove(&window, QPoint(100, 100));
        QTRY_COMPARE(delegate->hoveredRow(), -1);

        QTest::mouseMove(view->viewport(), view->visualRect(model.index(0, 0)).center());
        QTRY_COMPARE(delegate->hoveredRow(), 0);
        delete view;
        QCoreApplication::processEvents();
    }

    // A panel's list of product lines is as high as its lines in their look, and hidden without any.
    void itemLinesFitTheirLook()
    {
        QWidget host;
        TxItemsModel model;
        QListView *view = itemLinesView(&host, &model);
        view->setItemDelegate(new TxItemDelegate(view));
        fitItemLines(view, 3);
        QCOMPARE(view->height(), 3 * 56);
        QVERIFY(!view->isHidden());
        view->setItemDelegate(new TxItemDelegate(view, {.above = 2, .height = 44, .below = 2}));
        fitItemLines(view, 2);
        QCOMPARE(view->height(), 2 * 48);
        QCOMPARE(view->itemDelegate()->sizeHint({}, {}).height(), 48);
        fitItemLines(view, 0);
        QVERIFY(view->isHidden());
    }

    // A detail panel's pieces: a section's title row with or without its icon, then the rule; a line
    // with its value stretched or at the end; the product titles with the lines' weights.
    void detailPartsTitleRuleAndLines()
    {
        QWidget host;
        const DetailParts::Section withIcon = DetailParts::section(&host, u"تفاصيل الدفع"_s);
        QVERIFY(withIcon.icon);
        QCOMPARE(withIcon.column->count(), 2);
        QCOMPARE(withIcon.column->itemAt(1)->widget(), withIcon.rule);
        QCOMPARE(withIcon.title->text(), u"تفاصيل الدفع"_s);
        const DetailParts::Section plain
            = DetailParts::section(&host, u"معلومات إضافية"_s, {.margins = {14, 12, 14, 12}, .icon = false});
        QVERIFY(!plain.icon);
        QCOMPARE(plain.column->itemAt(0)->widget(), plain.title);
        QCOMPARE(plain.column->contentsMargins(), QMargins(14, 12, 14, 12));

        const DetailParts::Line atEnd = DetailParts::line(&host, u"نقدي"_s, Qt::AlignLeading, false);
        auto *row = static_cast<QHBoxLayout *>(atEnd.row->layout());
        QCOMPARE(row->count(), 3);
        QCOMPARE(row->itemAt(2)->widget(), atEnd.value);
        // A screen reader reads the line as one element, the label with the value.
        atEnd.value->setText(u"40.00 ج.م"_s);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(atEnd.row);
        QCOMPARE(read->text(QAccessible::Name), u"نقدي: 40.00 ج.م"_s);
        QCOMPARE(read->childCount(), 0);
        const DetailParts::Line stretched = DetailParts::line(&host, u"بنك"_s, Qt::AlignLeft, true, -1);
        row = static_cast<QHBoxLayout *>(stretched.row->layout());
        QCOMPARE(row->count(), 2);
        QCOMPARE(row->stretch(1), 1);
        QCOMPARE(stretched.label->text(), u"بنك"_s);

        QList<QLabel *> titles;
        QHBoxLayout *heads = DetailParts::itemTitles(&host, TxItemDelegate::weights, 10, titles);
        QCOMPARE(titles.size(), 4);
        QCOMPARE(titles.first()->text(), u"المنتج"_s);
        QCOMPARE(heads->stretch(0), 3);
        QCOMPARE(heads->stretch(3), 1);
        QCOMPARE(heads->contentsMargins(), QMargins(10, 0, 10, 0));
        delete heads;
    }
};

QTEST_MAIN(PageKitTest)
#include "page_kit_test.moc"
