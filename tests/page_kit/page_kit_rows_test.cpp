#include "components/general/painted_row_delegate.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/tx_item_lines.h"
#include "src/app_colors.h"
#include "tests/support/page_harness.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPaintEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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

} // namespace

class PageKitRowsTest : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_MAIN(PageKitRowsTest)
#include "page_kit_rows_test.moc"
