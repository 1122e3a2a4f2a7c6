#include "components/general/accessibility.h"
#include "tests/support/screen_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A list whose rows a delegate would paint, each with one painted button, as the pages expose them.
struct PaintedList
{
    QWidget window;
    QPointer<QListView> view = new QListView(&window);
    QPointer<QStringListModel> model
        = new QStringListModel({u"شاي"_s, u"قهوة"_s, u"أرز"_s, u"سكر"_s}, &window);

    PaintedList()
    {
        view->setModel(model);
        Accessibility::exposeRows(view, [](const QModelIndex &index) {
            Accessibility::PaintedRow row;
            row.name = index.data().toString();
            row.buttons = {{u"حذف "_s + row.name, [] {
                            }}};
            return row;
        });
        window.resize(300, 300);
        view->resize(300, 300);
        window.show();
    }

    // The rows as the tree shows them, by name.
    QStringList rows() const
    {
        QStringList names;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        for (int i = 0; list && i < list->childCount(); ++i)
            names << list->child(i)->text(QAccessible::Name);
        return names;
    }
};

using Change = std::function<void(PaintedList &)>;

} // namespace

// The accessibility layer's own parts. The rows and painted buttons that exposeRows puts in the
// tree, read by a screen reader while the view's rows, model or the view itself are replaced: each
// interface leaves Qt's cache with what it stood for, and reading the tree again is safe. And the
// boxes that makePressable turns into buttons.
class AccessibilityLayerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Accessibility::install(); }

    void rowsLeaveWithWhatTheyShow_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("after");
        QTest::addRow("model reset") << Change([](PaintedList &l) { l.model->setStringList({u"جبن"_s}); })
                                     << QStringList {u"جبن"_s};
        QTest::addRow("rows removed")
            << Change([](PaintedList &l) { l.model->removeRows(1, 2); }) << QStringList {u"شاي"_s, u"سكر"_s};
        QTest::addRow("rows inserted") << Change([](PaintedList &l) {
            l.model->insertRows(0, 1);
            l.model->setData(l.model->index(0), u"زيت"_s);
        }) << QStringList {u"زيت"_s, u"شاي"_s, u"قهوة"_s, u"أرز"_s, u"سكر"_s};
        QTest::addRow("layout changed") << Change([](PaintedList &l) { l.model->sort(0); })
                                        << QStringList {u"أرز"_s, u"سكر"_s, u"شاي"_s, u"قهوة"_s};
        QTest::addRow("model destroyed") << Change([](PaintedList &l) { delete l.model; }) << QStringList();
        QTest::addRow("another model") << Change([](PaintedList &l) {
            l.view->setModel(new QStringListModel({u"خبز"_s, u"ماء"_s}, &l.window));
        }) << QStringList {u"خبز"_s, u"ماء"_s};
        QTest::addRow("view destroyed") << Change([](PaintedList &l) { delete l.view; }) << QStringList();
    }
    void rowsLeaveWithWhatTheyShow()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, after);
        ScreenReader reader;
        PaintedList list;
        QTest::qWait(10);
        reader.read(&list.window);
        // The list, its four rows and their buttons at least.
        QVERIFY(reader.known() >= 9);
        QCOMPARE(list.rows(), (QStringList {u"شاي"_s, u"قهوة"_s, u"أرز"_s, u"سكر"_s}));

        change(list);
        // The bus asks again for every object it was told of, on the next turns of the event loop.
        reader.revisit();
        QTest::qWait(1);
        reader.revisit();
        const QStringList stale = reader.stale();
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
        if (list.view)
            QCOMPARE(list.rows(), after);
        reader.read(&list.window);
        QVERIFY(reader.stale().isEmpty());
    }

    // A box made pressable once its children are in it (a card's avatar and texts) is pressed
    // through the tree and by Enter, as a tap presses it.
    void pressableBoxWithChildren()
    {
        QWidget window;
        auto *box = new QFrame(&window);
        auto *row = new QHBoxLayout(box);
        row->addWidget(new QLabel(u"س"_s, box));
        row->addWidget(new QLabel(u"سلمى فريد"_s, box));
        int presses = 0;
        Accessibility::makePressable(box, u"سلمى فريد"_s, [&presses] { ++presses; });
        window.show();
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), u"سلمى فريد"_s);
        QVERIFY(button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(presses, 1);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(presses, 2);
    }

    // A pressable box that takes no tap for a while is a plain box: no button in the tree, out of
    // the Tab order, Enter goes on to its parent; and a button again after.
    void pressableBoxSwitchedOff()
    {
        QWidget window;
        auto *box = new QFrame(&window);
        int presses = 0;
        Accessibility::makePressable(box, u"نقدي"_s, [&presses] { ++presses; });
        window.show();
        Accessibility::setPressable(box, false);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->role() != QAccessible::Button);
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(presses, 0);
        Accessibility::setPressable(box, true);
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::Button);
        QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
        QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(presses, 1);
    }

    // A caption and its value read as one element, as they read now: the value changed, then
    // hidden, and a line Qt had already made an interface for.
    void captionAndValueReadAsOne()
    {
        ScreenReader reader;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *line = new QWidget(&window);
        auto *row = new QHBoxLayout(line);
        auto *caption = new QLabel(u"المتبقي"_s, line);
        auto *value = new QLabel(u"153.00 ج.م"_s, line);
        row->addWidget(caption);
        row->addWidget(value);
        column->addWidget(line);
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(line);
        QVERIFY(made && made->childCount() == 2);
        Accessibility::readAsOne(line);
        window.show();
        QAccessibleInterface *one = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(one->role(), QAccessible::StaticText);
        QCOMPARE(one->text(QAccessible::Name), u"المتبقي: 153.00 ج.م"_s);
        QCOMPARE(one->childCount(), 0);
        QCOMPARE(one->child(0), nullptr);
        QAccessibleInterface *parent = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(parent->childCount(), 1);
        QCOMPARE(parent->child(0), one);

        value->setText(u"60.00 ج.م"_s);
        QCOMPARE(one->text(QAccessible::Name), u"المتبقي: 60.00 ج.م"_s);
        value->hide();
        QCOMPARE(one->text(QAccessible::Name), u"المتبقي"_s);
        reader.read(&window);
        QVERIFY(reader.stale().isEmpty());
    }
};

QTEST_MAIN(AccessibilityLayerTest)
#include "accessibility_layer_test.moc"
