#include "components/general/app_dialog.h"
#include "components/general/focus_moves.h"
#include "components/index/appbar.h"
#include "tests/support/page_harness.h"
#include "tests/support/screen_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The title bar over a page of a control, a panel of two, a table with a button in its first row
// and a last control, as in the window: after the last the Tab chain wraps to the title bar's
// window buttons.
struct Window
{
    PageHarness harness;
    QPointer<QWidget> page = new QWidget(harness.host());
    QPointer<MyAppBar> bar;
    QPointer<QStackedWidget> pages;
    QPointer<QPushButton> first;
    QPointer<QWidget> panel;
    QPointer<QPushButton> panelFirst;
    QPointer<QPushButton> panelLast;
    QPointer<QTableView> table;
    QStandardItemModel rows {2, 1};
    QPointer<QPushButton> inRow;
    QPointer<QPushButton> last;

    Window()
    {
        auto *column = new QVBoxLayout(page);
        bar = new MyAppBar(
            0, [](int) {}, page);
        column->addWidget(bar);
        pages = new QStackedWidget(page);
        auto *shown = new QWidget(pages);
        auto *row = new QVBoxLayout(shown);
        first = new QPushButton(u"بحث"_s, shown);
        row->addWidget(first);
        panel = new QWidget(shown);
        FocusMoves::keepWithin(panel);
        auto *panelColumn = new QVBoxLayout(panel);
        panelFirst = new QPushButton(u"طباعة"_s, panel);
        panelFirst->setObjectName(u"panelFirst"_s);
        panelLast = new QPushButton(u"تحديث الدفع"_s, panel);
        panelLast->setObjectName(u"panelLast"_s);
        panelColumn->addWidget(panelFirst);
        panelColumn->addWidget(panelLast);
        row->addWidget(panel);
        table = new QTableView(shown);
        table->setObjectName(u"table"_s);
        table->setModel(&rows);
        // Tab leaves the table, as it does the pages' tables.
        table->setTabKeyNavigation(false);
        inRow = new QPushButton(u"حذف"_s);
        inRow->setObjectName(u"inRow"_s);
        table->setIndexWidget(rows.index(0, 0), inRow);
        row->addWidget(table);
        last = new QPushButton(u"تأكيد فقط"_s, shown);
        row->addWidget(last);
        pages->addWidget(shown);
        pages->addWidget(new QPushButton(u"صفحة أخرى"_s, pages));
        column->addWidget(pages);
        harness.show(page);
        harness.activateWindow();
    }

    bool inTitleBar() const
    {
        QWidget *focused = QApplication::focusWidget();
        return focused && bar->isAncestorOf(focused);
    }

    // Another window comes to the front while nothing holds the focus here, and goes; then this
    // one is made active again at once, the keys that follow on the same turn of the event loop.
    void reactivate()
    {
        QVERIFY(QTest::qWaitForWindowActive(&harness));
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        QApplication::setActiveWindow(&harness);
        QVERIFY(harness.isActiveWindow());
    }
};

// What the accessibility layer passes on to the bridge: the focus events, by the object they name.
QList<QPointer<QObject>> heardFocus;

void hear(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        heardFocus << QPointer<QObject>(event->object());
}

using Action = std::function<void(Window &)>;

} // namespace

Q_DECLARE_METATYPE(Action)

// Qt hands the keyboard's focus on along the Tab chain when the control holding it is disabled,
// hidden or removed; the chain wraps to the title bar, whose first button closes the window at a
// typed space. The focus never lands there but from Tab (or the pointer).
class FocusMovesTest : public QObject
{
    Q_OBJECT

private slots:
    // Under the layer's handler, which the first window installs, as the bridge is.
    void initTestCase() { QAccessible::installUpdateHandler(hear); }

    void handedOnNeverToTheTitleBar_data()
    {
        QTest::addColumn<Action>("action");
        // A checkout's buttons while it runs, a payment's button once it is settled.
        QTest::addRow("disabled") << Action([](Window &w) { w.last->setEnabled(false); });
        // A section that goes once its work is done.
        QTest::addRow("hidden") << Action([](Window &w) { w.last->hide(); });
        // A deletion's row, a dialog closing.
        QTest::addRow("removed") << Action([](Window &w) { delete w.last; });
        QTest::addRow("its page left") << Action([](Window &w) { w.pages->setCurrentIndex(1); });
    }
    void handedOnNeverToTheTitleBar()
    {
        QFETCH(Action, action);
        Window w;
        w.last->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w.last->hasFocus());
        action(w);
        QTest::qWait(10);
        QVERIFY2(!w.inTitleBar(), "the focus went to the title bar");
        // Nothing that can no longer take it keeps the focus.
        if (QWidget *focused = QApplication::focusWidget())
            QVERIFY(focused->isVisible() && focused->isEnabled());
    }

    // A control that goes away hands the focus to the nearest control still there in its own panel,
    // or to its table for a control in a row; to nothing where there is none, never to a control of
    // the page around.
    void handedOnWithinItsArea_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("to"); // empty: nothing holds the focus
        QTest::addRow("disabled: the next of its panel")
            << u"panelFirst"_s << Action([](Window &w) { w.panelFirst->setEnabled(false); })
            << u"panelLast"_s;
        QTest::addRow("the last hidden: the one before")
            << u"panelLast"_s << Action([](Window &w) { w.panelLast->hide(); }) << u"panelFirst"_s;
        QTest::addRow("alone in its panel") << u"panelLast"_s << Action([](Window &w) {
            w.panelFirst->hide();
            w.panelLast->setEnabled(false);
        }) << QString();
        QTest::addRow("its panel hidden")
            << u"panelFirst"_s << Action([](Window &w) { w.panel->hide(); }) << QString();
        QTest::addRow("its row deleted")
            << u"inRow"_s << Action([](Window &w) { w.rows.removeRow(0); }) << u"table"_s;
        QTest::addRow("in a row, disabled")
            << u"inRow"_s << Action([](Window &w) { w.inRow->setEnabled(false); }) << u"table"_s;
    }
    void handedOnWithinItsArea()
    {
        QFETCH(QString, from);
        QFETCH(Action, action);
        QFETCH(QString, to);
        Window w;
        QWidget *start = w.page->findChild<QWidget *>(from);
        QVERIFY(start);
        start->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(start->hasFocus());
        action(w);
        const QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused ? focused->objectName() : QString(), to);
    }

    // A Tab that a view takes for itself (to its next cell) leaves a hand-off on the same turn of
    // the event loop as any other.
    void tabTakenByAViewLeavesHandOffsAlone()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.harness));
        w.table->setTabKeyNavigation(true);
        w.table->setFocus(Qt::TabFocusReason);
        w.table->setCurrentIndex(w.rows.index(0, 0));
        QTest::keyClick(w.table, Qt::Key_Tab);
        QVERIFY(w.table->hasFocus());
        QCOMPARE(w.table->currentIndex().row(), 1);
        w.last->setFocus(Qt::MouseFocusReason);
        w.last->setEnabled(false);
        QVERIFY2(!w.inTitleBar(), "the focus went to the title bar");
        QVERIFY(!QApplication::focusWidget());
    }

    // A window that comes back to the front with nothing focused (a dialog window of its own, the
    // print dialog, closed over it) keeps nothing focused: Qt would give the focus to the first
    // control of its Tab chain, the close button.
    void activatedWithNothingFocused()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.harness));
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        // Accessibility on, as a screen reader's start turns it on.
        ScreenReader::activate();
        const auto off = qScopeGuard([] { ScreenReader::activate(false); });
        heardFocus.clear();
        w.harness.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.harness));
        QTest::qWait(10);
        QVERIFY2(!w.inTitleBar(), "the focus went to the title bar");
        QVERIFY(!QApplication::focusWidget());
        // Nor does a screen reader hear of a focus given there and taken back.
        for (const QPointer<QObject> &object : std::as_const(heardFocus))
            QVERIFY2(!object || !object->isWidgetType()
                         || !w.bar->isAncestorOf(static_cast<QWidget *>(object.data())),
                     qPrintable(u"a reader heard the focus on %1"_s.arg(object->objectName())));
        // Tab then starts at the chain's first control, as before.
        QTest::keyClick(&w.harness, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
    }

    // Right after the window is made active with nothing focused, Tab reaches the first control of
    // the chain, and a control given the focus then hands it on to the title bar at Tab.
    void tabRightAfterActivation_data()
    {
        QTest::addColumn<bool>("focusFirst");
        QTest::addRow("Tab") << false;
        QTest::addRow("a control focused, then Tab") << true;
    }
    void tabRightAfterActivation()
    {
        QFETCH(bool, focusFirst);
        Window w;
        w.reactivate();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!QApplication::focusWidget());
        if (focusFirst) {
            w.last->setFocus(Qt::MouseFocusReason);
            QVERIFY(w.last->hasFocus());
            QTest::keyClick(w.last, Qt::Key_Tab);
            QVERIFY2(w.inTitleBar(), "Tab from the last control did not reach the title bar");
        } else {
            QTest::keyClick(&w.harness, Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget(), "Tab found no control");
        }
    }

    // Focus policies that other code sets while a window is made active stay as it set them.
    void policiesSetAtActivationStay()
    {
        Window w;
        w.reactivate();
        if (QTest::currentTestFailed())
            return;
        w.first->setFocusPolicy(Qt::NoFocus);
        w.panelFirst->setFocusPolicy(Qt::TabFocus);
        QTest::qWait(20);
        QCOMPARE(w.first->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.panelFirst->focusPolicy(), Qt::TabFocus);
    }

    // Tab from the page's last control still reaches the window's buttons, and Backtab goes back.
    void tabStillReachesTheTitleBar()
    {
        Window w;
        w.last->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w.last->hasFocus());
        QTest::keyClick(w.last, Qt::Key_Tab);
        QVERIFY(w.inTitleBar());
        QCOMPARE(QApplication::focusWidget()->objectName(), u"windowClose"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(w.last->hasFocus());
    }

    // While a dialog is open, Tab and Shift+Tab go round its own controls: none of the page or the
    // title bar under its layer takes a key.
    void tabGoesRoundADialog_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Tab") << int(Qt::Key_Tab);
        QTest::addRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void tabGoesRoundADialog()
    {
        QFETCH(int, key);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.harness));
        auto *dialog = new AppDialog(w.harness.host(), true);
        auto *field = new QLineEdit(dialog->card());
        field->setObjectName(u"dialogField"_s);
        dialog->content()->addWidget(field);
        for (const QString &name : {u"dialogCancel"_s, u"dialogSave"_s}) {
            auto *button = new QPushButton(name, dialog->card());
            button->setObjectName(name);
            dialog->actions()->addWidget(button);
        }
        dialog->open();
        QTRY_VERIFY(dialog->hasFocus());
        QStringList reached;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused && (focused == dialog || dialog->isAncestorOf(focused)),
                     qPrintable(u"the focus left the dialog for %1"_s.arg(focused ? focused->objectName()
                                                                                  : u"nothing"_s)));
            reached << focused->objectName();
        }
        for (const QString &name : {u"dialogField"_s, u"dialogCancel"_s, u"dialogSave"_s})
            QVERIFY2(reached.contains(name), qPrintable(reached.join(u", "_s)));
    }
};

QTEST_MAIN(FocusMovesTest)
#include "focus_moves_test.moc"
