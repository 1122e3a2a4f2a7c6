#include "components/index/appbar.h"
#include "tests/support/page_harness.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The title bar over a page whose last control holds the focus, as in the window: after it the
// Tab chain wraps to the title bar's window buttons.
struct Window
{
    PageHarness harness;
    QPointer<QWidget> page = new QWidget(harness.host());
    QPointer<MyAppBar> bar;
    QPointer<QStackedWidget> pages;
    QPointer<QPushButton> first;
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
        last = new QPushButton(u"تأكيد فقط"_s, shown);
        row->addWidget(first);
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
};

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
        w.harness.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.harness));
        QTest::qWait(10);
        QVERIFY2(!w.inTitleBar(), "the focus went to the title bar");
        QVERIFY(!QApplication::focusWidget());
        // Tab then starts at the chain's first control, as before.
        QTest::keyClick(&w.harness, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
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
};

QTEST_MAIN(FocusMovesTest)
#include "focus_moves_test.moc"
