#include "components/general/accessibility.h"
#include "tests/support/screen_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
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

// A widget of Qt's in a window, asked for by a reader that counted its children before change ran.
struct Counted
{
    std::function<QWidget *(QWidget &window)> build;
    std::function<void(QWidget *target)> change = [](QWidget *) {
    };
};

QScrollArea *tallArea(QWidget &window)
{
    auto *area = new QScrollArea(&window);
    auto *content = new QWidget;
    content->setFixedSize(150, 2000);
    area->setWidget(content);
    area->setGeometry(0, 0, 200, 200);
    return area;
}

// Rows of three columns, each cell named by its row and column; the first row has two rows under it.
QStandardItemModel *grid(QObject *parent, int rows = 5)
{
    auto *model = new QStandardItemModel(parent);
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem *> cells;
        for (int c = 0; c < 3; ++c)
            cells << new QStandardItem(u"صف %1 عمود %2"_s.arg(r).arg(c));
        model->appendRow(cells);
    }
    for (int r = 0; r < 2; ++r)
        model->item(0)->appendRow(
            {new QStandardItem(u"فرع %1"_s.arg(r)), new QStandardItem(u"-"_s), new QStandardItem(u"-"_s)});
    return model;
}

// Rows named as a page's delegate names them: the texts of the row.
void paintRows(QAbstractItemView *view)
{
    Accessibility::exposeRows(view, [](const QModelIndex &index) {
        return Accessibility::PaintedRow {Accessibility::rowText(index), [] {}, {}};
    });
}

// A folder with files for the file picker.
QString folderOfFiles(QTemporaryDir &dir, const QString &name, int files)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(path + u"/sub"_s);
    for (int i = 0; i < files; ++i) {
        QFile f(path + u"/file%1.xlsx"_s.arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    }
    return path;
}

// A view as the pages and Qt's dialogs have them, and what a screen reader must hear of its
// current item: the name of the element the keyboard is on.
struct Walked
{
    std::function<QAbstractItemView *(QWidget &window)> build;
    std::function<QString(QAbstractItemView *view)> expected;
};

// A tree's rows as the tree itself lays them out: from the first under its root, each the one below
// the last.
QModelIndexList shownByTree(QTreeView *tree)
{
    QModelIndexList rows;
    const QAbstractItemModel *model = tree->model();
    const QModelIndex root = tree->rootIndex();
    int first = 0;
    while (first < model->rowCount(root) && tree->isRowHidden(first, root))
        ++first;
    for (QModelIndex row = model->index(first, 0, root); row.isValid(); row = tree->indexBelow(row))
        rows << row;
    return rows;
}

// What the tree's interface answers, as a reader asks it, against the rows the tree shows: counts,
// every cell by row and column, by child and by place on the screen, the selection, and none past
// the ends; a cell made before, kept in the cache, is invalid or still the cell it stood for.
void compareWithTree(QTreeView *tree, QAccessible::Id before = 0)
{
    const QModelIndexList shown = shownByTree(tree);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tree);
    QAccessibleTableInterface *table = iface ? iface->tableInterface() : nullptr;
    QVERIFY(table);
    const int rows = int(shown.size());
    const int columns = tree->model()->columnCount(tree->rootIndex());
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->columnCount(), columns);
    QCOMPARE(iface->childCount(), rows * columns);
    const QItemSelectionModel *selection = tree->selectionModel();
    int selected = 0;
    QList<int> selectedRows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = shown.at(r).siblingAtColumn(c);
            QAccessibleInterface *cell = table->cellAt(r, c);
            QVERIFY2(cell && cell->isValid(), qPrintable(u"cell %1, %2 of %3"_s.arg(r).arg(c).arg(rows)));
            QCOMPARE(cell->text(QAccessible::Name), index.data().toString());
            QCOMPARE(cell->tableCellInterface()->rowIndex(), r);
            QCOMPARE(iface->child(r * columns + c), cell);
            QCOMPARE(iface->indexOfChild(cell), r * columns + c);
            if (selection->isSelected(index))
                ++selected;
        }
        if (selection->isRowSelected(shown.at(r).row(), shown.at(r).parent()))
            selectedRows << r;
        // A row on the screen, found where it stands.
        const QRect place = tree->visualRect(shown.at(r));
        if (place.isValid() && tree->viewport()->rect().contains(place.center())) {
            QAccessibleInterface *at = iface->childAt(tree->viewport()->mapToGlobal(place.center()).x(),
                                                      tree->viewport()->mapToGlobal(place.center()).y());
            QVERIFY2(at && at->tableCellInterface(), qPrintable(u"nothing at row %1"_s.arg(r)));
            QCOMPARE(at->tableCellInterface()->rowIndex(), r);
        }
    }
    QCOMPARE(table->selectedCellCount(), selected);
    QCOMPARE(table->selectedRows(), selectedRows);
    QCOMPARE(table->selectedRowCount(), int(selectedRows.size()));
    for (const auto &[row, column] : {std::pair {rows, 0}, {rows + 3, 0}, {0, columns}, {-1, 0}}) {
        QAccessibleInterface *cell = table->cellAt(row, column);
        QVERIFY2(cell && !cell->isValid() && cell->tableCellInterface()->rowIndex() == -1,
                 qPrintable(u"cell %1, %2 of %3 x %4"_s.arg(row).arg(column).arg(rows).arg(columns)));
    }
    for (const int index : {rows * columns, rows * columns + 1}) {
        QAccessibleInterface *child = iface->child(index);
        QVERIFY2(!child || !child->isValid(), qPrintable(u"child %1 of %2"_s.arg(index).arg(rows * columns)));
    }
    if (QAccessibleInterface *kept = before ? QAccessible::accessibleInterface(before) : nullptr;
        kept && kept->isValid()) {
        const int row = kept->tableCellInterface()->rowIndex();
        QVERIFY(row >= 0 && row < rows);
        QCOMPARE(kept->text(QAccessible::Name), shown.at(row).data().toString());
    }
}

// A change to a tree's rows, with asked: a reader asking the tree and comparing its answers with the
// rows shown, between the steps of the change.
struct TreeChange
{
    std::function<QAbstractItemModel *(QObject *parent)> model;
    std::function<void(QTreeView *tree, const std::function<void()> &asked)> change;
};

// A row hidden or shown is taken in when the tree lays its rows out, on the next turn of the event
// loop (the tree tells no one of it).
void laidOut()
{
    QCoreApplication::processEvents();
}

QStandardItemModel *standard(QTreeView *tree)
{
    return static_cast<QStandardItemModel *>(tree->model());
}

QList<QStandardItem *> newRow(const QString &name)
{
    return {new QStandardItem(name), new QStandardItem(u"-"_s), new QStandardItem(u"-"_s)};
}

} // namespace

Q_DECLARE_METATYPE(TreeChange)
Q_DECLARE_METATYPE(Walked)
Q_DECLARE_METATYPE(std::function<QWidget *(QWidget *)>)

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

    // An index a reader counted before the widget changed, or one past the end, is answered with
    // none by every interface the window's Qt widgets get; a table answers a cell out of range with
    // one of no row and no column (the bridge reads some of those answers without looking for none).
    void indexesOutOfRangeAreNone_data()
    {
        QTest::addColumn<Counted>("counted");
        QTest::addRow("scroll area whose bar went")
            << Counted {[](QWidget &w) -> QWidget * { return tallArea(w); },
                        [](QWidget *target) {
                            auto *area = static_cast<QScrollArea *>(target);
                            QVERIFY(area->verticalScrollBar()->isVisible());
                            area->widget()->setFixedSize(100, 100);
                            QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
                        }};
        QTest::addRow("calendar days") << Counted {[](QWidget &w) -> QWidget * {
            return (new QCalendarWidget(&w))->findChild<QTableView *>();
        }};
        const auto dropDownList = [](QWidget &w) -> QWidget * {
            auto *box = new QComboBox(&w);
            box->addItems({u"سلمى"_s, u"هادي"_s, u"نور"_s});
            return box->view();
        };
        QTest::addRow("drop-down list") << Counted {dropDownList};
        QTest::addRow("drop-down list emptied")
            << Counted {dropDownList, [](QWidget *target) {
                            static_cast<QAbstractItemView *>(target)->model()->removeRows(0, 3);
                        }};
        QTest::addRow("tab bar") << Counted {
            [](QWidget &w) -> QWidget * {
                auto *tabs = new QTabBar(&w);
                for (const QString &title : {u"البيانات"_s, u"الصلاحيات"_s, u"الحضور"_s})
                    tabs->addTab(title);
                return tabs;
            },
            [](QWidget *target) {
                static_cast<QTabBar *>(target)->removeTab(2);
            }};
        QTest::addRow("stacked pages") << Counted {[](QWidget &w) -> QWidget * {
                                                       auto *pages = new QStackedWidget(&w);
                                                       for (int i = 0; i < 3; ++i)
                                                           pages->addWidget(new QWidget);
                                                       return pages;
                                                   },
                                                   [](QWidget *target) {
                                                       auto *pages = static_cast<QStackedWidget *>(target);
                                                       delete pages->widget(2);
                                                   }};
        QTest::addRow("tree") << Counted {[](QWidget &w) -> QWidget * {
                                              auto *tree = new QTreeView(&w);
                                              tree->setModel(grid(tree));
                                              tree->expandAll();
                                              return tree;
                                          },
                                          [](QWidget *target) {
                                              static_cast<QTreeView *>(target)->collapseAll();
                                          }};
        QTest::addRow("tree emptied") << Counted {[](QWidget &w) -> QWidget * {
                                                      auto *tree = new QTreeView(&w);
                                                      tree->setModel(grid(tree));
                                                      return tree;
                                                  },
                                                  [](QWidget *target) {
                                                      auto *tree = static_cast<QTreeView *>(target);
                                                      tree->model()->removeRows(0, tree->model()->rowCount());
                                                  }};
        QTest::addRow("list of a model's second column") << Counted {[](QWidget &w) -> QWidget * {
            auto *list = new QListView(&w);
            list->setModel(grid(list));
            list->setModelColumn(1);
            return list;
        }};
        // Qt's own file picker, moved to a folder with fewer files.
        QTest::addRow("file picker's files") << Counted {
            [](QWidget &w) -> QWidget * {
                static QTemporaryDir dir;
                auto *picker = new QFileDialog(&w, {}, folderOfFiles(dir, u"many"_s, 30));
                picker->setOption(QFileDialog::DontUseNativeDialog);
                picker->setProperty("other", folderOfFiles(dir, u"few"_s, 2));
                picker->show();
                auto *files = picker->findChild<QTreeView *>(u"treeView"_s);
                if (!QTest::qWaitFor([files] { return files->model()->rowCount(files->rootIndex()) >= 30; }))
                    return nullptr;
                return files;
            },
            [](QWidget *target) {
                auto *picker = target->window();
                auto *files = static_cast<QTreeView *>(target);
                static_cast<QFileDialog *>(picker)->setDirectory(picker->property("other").toString());
                QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 3);
            }};
        QTest::addRow("drop-down box") << Counted {[](QWidget &w) -> QWidget * {
                                                       auto *box = new QComboBox(&w);
                                                       box->addItems({u"سلمى"_s, u"هادي"_s, u"نور"_s});
                                                       return box;
                                                   },
                                                   [](QWidget *target) {
                                                       static_cast<QComboBox *>(target)->removeItem(2);
                                                   }};
        QTest::addRow("menu") << Counted {
            [](QWidget &w) -> QWidget * {
                auto *menu = new QMenu(&w);
                for (const QString &title : {u"الأحدث"_s, u"الاسم"_s, u"السعر"_s})
                    menu->addAction(title);
                return menu;
            },
            [](QWidget *target) {
                auto *menu = static_cast<QMenu *>(target);
                menu->removeAction(menu->actions().constLast());
            }};
    }
    void indexesOutOfRangeAreNone()
    {
        QFETCH(Counted, counted);
        QWidget window;
        window.resize(400, 400);
        QPointer<QWidget> target = counted.build(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
        QVERIFY(iface);
        const int before = iface->childCount();
        counted.change(target);
        iface = QAccessible::queryAccessibleInterface(target);
        const int now = iface->childCount();
        // The bridge answers a negative index itself; every other reaches child().
        for (const int index : {now, now + 1, before, before + 1}) {
            if (index < now)
                continue;
            QAccessibleInterface *child = iface->child(index);
            QVERIFY2(!child || !child->isValid(), qPrintable(u"child %1 of %2"_s.arg(index).arg(now)));
        }
        for (int i = 0; i < now; ++i)
            if (QAccessibleInterface *child = iface->child(i); child && child->isValid())
                QCOMPARE(iface->indexOfChild(child), i);
        if (QAccessibleTableInterface *table = iface->tableInterface()) {
            const int rows = table->rowCount();
            const int columns = table->columnCount();
            for (const auto &[row, column] :
                 {std::pair {rows, 0}, {0, columns}, {-1, 0}, {0, -1}, {rows, columns}}) {
                QAccessibleInterface *cell = table->cellAt(row, column);
                QVERIFY2(cell && !cell->isValid() && cell->tableCellInterface()
                             && cell->tableCellInterface()->rowIndex() == -1,
                         qPrintable(u"cell %1, %2 of %3 x %4"_s.arg(row).arg(column).arg(rows).arg(columns)));
            }
            if (rows > 0 && columns > 0) {
                QAccessibleInterface *first = table->cellAt(0, 0);
                QVERIFY(first && first->isValid());
                QCOMPARE(first->tableCellInterface()->rowIndex(), 0);
                QCOMPARE(iface->indexOfChild(first), 0);
            }
        }
    }

    // A tree's interface follows its rows as they are inserted (in batches, as the file picker's
    // model inserts its files), removed, moved, sorted, hidden and shown, opened and closed: asked
    // before and after each step, it answers as the tree shows them, and none past the ends.
    void treeFollowsItsRows_data()
    {
        using Asked = std::function<void()>;
        QTest::addColumn<TreeChange>("tree");
        const auto eight = [](QObject *parent) -> QAbstractItemModel * {
            return grid(parent, 8);
        };
        const auto files = [](QObject *parent) -> QAbstractItemModel * {
            QStringList names;
            for (int i = 0; i < 10; ++i)
                names << u"ملف %1"_s.arg(i);
            return new QStringListModel(names, parent);
        };
        const auto batches = [](QTreeView *tree, const Asked &asked) {
            for (int batch = 0; batch < 3; ++batch) {
                for (int i = 0; i < 4; ++i)
                    standard(tree)->appendRow(newRow(u"دفعة %1 ملف %2"_s.arg(batch).arg(i)));
                asked();
            }
        };
        const auto insertedFirst = [](QTreeView *tree, const Asked &) {
            standard(tree)->insertRow(0, newRow(u"أول"_s));
            standard(tree)->insertRow(0, newRow(u"قبل الأول"_s));
        };
        const auto removed = [](QTreeView *tree, const Asked &) {
            tree->model()->removeRows(2, 4);
        };
        const auto moved = [](QTreeView *tree, const Asked &asked) {
            QVERIFY(tree->model()->moveRows({}, 0, 3, {}, 8));
            asked();
            QVERIFY(tree->model()->moveRows({}, 6, 2, {}, 1));
        };
        const auto sorted = [](QTreeView *tree, const Asked &asked) {
            tree->model()->sort(0, Qt::DescendingOrder);
            asked();
            tree->expandAll();
            laidOut();
            asked();
            tree->model()->sort(0, Qt::AscendingOrder);
        };
        const auto hidden = [](QTreeView *tree, const Asked &asked) {
            tree->setRowHidden(2, tree->rootIndex(), true);
            laidOut();
            asked();
            tree->setRowHidden(0, tree->rootIndex(), true);
            laidOut();
            asked();
            tree->setRowHidden(2, tree->rootIndex(), false);
            laidOut();
        };
        const auto besideHidden = [](QTreeView *tree, const Asked &asked) {
            tree->setRowHidden(3, tree->rootIndex(), true);
            laidOut();
            asked();
            standard(tree)->appendRow(newRow(u"بعد المخفي"_s));
            asked();
            standard(tree)->insertRow(1, newRow(u"قبل المخفي"_s));
        };
        const auto openedAndClosed = [](QTreeView *tree, const Asked &asked) {
            tree->expand(tree->model()->index(0, 0));
            asked();
            tree->collapse(tree->model()->index(0, 0));
        };
        const auto hiddenUnderOpen = [](QTreeView *tree, const Asked &asked) {
            const QModelIndex first = tree->model()->index(0, 0);
            tree->expand(first);
            asked();
            tree->setRowHidden(0, first, true);
            laidOut();
        };
        const auto changedUnderOpen = [](QTreeView *tree, const Asked &asked) {
            tree->expand(tree->model()->index(0, 0));
            asked();
            standard(tree)->item(0)->appendRow(newRow(u"فرع جديد"_s));
            asked();
            standard(tree)->item(0)->removeRow(0);
            asked();
            standard(tree)->removeRow(0);
        };
        const auto reset = [](QTreeView *tree, const Asked &asked) {
            tree->expandAll();
            tree->setRowHidden(1, tree->rootIndex(), true);
            laidOut();
            asked();
            standard(tree)->clear();
            asked();
            for (int i = 0; i < 3; ++i)
                standard(tree)->appendRow(newRow(u"بعد المسح %1"_s.arg(i)));
        };
        QTest::addRow("rows appended in batches") << TreeChange {eight, batches};
        QTest::addRow("rows inserted first") << TreeChange {eight, insertedFirst};
        QTest::addRow("rows removed") << TreeChange {eight, removed};
        QTest::addRow("rows moved") << TreeChange {files, moved};
        QTest::addRow("rows sorted, closed and open") << TreeChange {eight, sorted};
        QTest::addRow("rows hidden and shown") << TreeChange {eight, hidden};
        QTest::addRow("rows inserted beside a hidden row") << TreeChange {eight, besideHidden};
        QTest::addRow("row opened and closed") << TreeChange {eight, openedAndClosed};
        QTest::addRow("row under an open row hidden") << TreeChange {eight, hiddenUnderOpen};
        QTest::addRow("rows changed under an open row") << TreeChange {eight, changedUnderOpen};
        QTest::addRow("model reset") << TreeChange {eight, reset};
    }
    void treeFollowsItsRows()
    {
        QFETCH(TreeChange, tree);
        ScreenReader reader;
        QWidget window;
        window.resize(500, 700);
        auto *view = new QTreeView(&window);
        view->setModel(tree.model(view));
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->resize(480, 680);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->selectAll();
        // The rows the model changes are followed at once.
        const auto asked = [view] {
            compareWithTree(view);
        };
        asked();
        QVERIFY(!QTest::currentTestFailed());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface *last = iface->child(iface->childCount() - 1);
        QVERIFY(last);
        const QAccessible::Id before = QAccessible::uniqueId(last);
        tree.change(view, asked);
        QVERIFY(!QTest::currentTestFailed());
        compareWithTree(view, before);
        QVERIFY(!QTest::currentTestFailed());
        laidOut();
        compareWithTree(view, before);
        QVERIFY(!QTest::currentTestFailed());
        reader.revisit();
        QVERIFY2(reader.stale().isEmpty(), qPrintable(reader.stale().join(u'\n')));
    }

    // Qt's views name the child of a focus event in their own numbering (a table's counts a header
    // row and column, a tree's a header row); what a reader hears, the event resolved through the
    // view's interface, is the element the keyboard is on, and the interface's own numbering holds.
    void focusEventsNameTheCurrentItem_data()
    {
        QTest::addColumn<Walked>("walked");
        const auto current = [](QAbstractItemView *view) {
            return view->currentIndex().data().toString();
        };
        const auto currentRow = [](QAbstractItemView *view) {
            return Accessibility::rowText(view->currentIndex().siblingAtColumn(0));
        };
        QTest::addRow("painted table") << Walked {[](QWidget &w) -> QAbstractItemView * {
                                                      auto *table = new QTableView(&w);
                                                      table->setModel(grid(table));
                                                      paintRows(table);
                                                      return table;
                                                  },
                                                  currentRow};
        QTest::addRow("painted list") << Walked {[](QWidget &w) -> QAbstractItemView * {
                                                     auto *list = new QListView(&w);
                                                     list->setModel(grid(list));
                                                     paintRows(list);
                                                     return list;
                                                 },
                                                 currentRow};
        QTest::addRow("item table") << Walked {[](QWidget &w) -> QAbstractItemView * {
                                                   auto *table = new QTableView(&w);
                                                   table->setModel(grid(table));
                                                   return table;
                                               },
                                               current};
        QTest::addRow("item list") << Walked {[](QWidget &w) -> QAbstractItemView * {
                                                  auto *list = new QListView(&w);
                                                  list->setModel(grid(list));
                                                  list->setModelColumn(2);
                                                  return list;
                                              },
                                              current};
        QTest::addRow("tree") << Walked {[](QWidget &w) -> QAbstractItemView * {
                                             auto *tree = new QTreeView(&w);
                                             tree->setModel(grid(tree));
                                             tree->expandAll();
                                             return tree;
                                         },
                                         current};
        QTest::addRow("calendar days") << Walked {[](QWidget &w) -> QAbstractItemView * {
                                                      auto *calendar = new QCalendarWidget(&w);
                                                      calendar->setSelectedDate(QDate(2026, 3, 11));
                                                      return calendar->findChild<QTableView *>();
                                                  },
                                                  current};
    }
    void focusEventsNameTheCurrentItem()
    {
        QFETCH(Walked, walked);
        ScreenReader reader;
        QWidget window;
        window.resize(500, 400);
        QAbstractItemView *view = walked.build(window);
        view->resize(480, 380);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left,
                                  Qt::Key_Up, Qt::Key_Right}) {
            QTest::keyClick(view, key);
            const QString heard = reader.lastFocus();
            QVERIFY2(!heard.isEmpty(), "a focus event that names nothing");
            QCOMPARE(heard, walked.expected(view));
            QAccessibleInterface *focused = iface->focusChild();
            QVERIFY(focused);
            QCOMPARE(focused->text(QAccessible::Name), heard);
            const int child = iface->indexOfChild(focused);
            QVERIFY(child >= 0);
            QCOMPARE(iface->child(child), focused);
        }
    }

    // A plain frame (a card) is a group to a screen reader, not a window of its own whose focus it
    // would not follow; a pressable frame and the frames Qt knows by their own class keep their roles.
    void framesAreGroups_data()
    {
        QTest::addColumn<std::function<QWidget *(QWidget *)>>("make");
        QTest::addColumn<int>("role");
        QTest::addRow("card") << std::function([](QWidget *w) -> QWidget * { return new QFrame(w); })
                              << int(QAccessible::Grouping);
        QTest::addRow("pressable card") << std::function([](QWidget *w) -> QWidget * {
            auto *box = new QFrame(w);
            Accessibility::makePressable(box, u"العميل"_s, [] {});
            return box;
        }) << int(QAccessible::Button);
        QTest::addRow("label") << std::function([](QWidget *w) -> QWidget * {
            return new QLabel(u"المتبقي"_s, w);
        }) << int(QAccessible::StaticText);
        QTest::addRow("pages") << std::function([](QWidget *w) -> QWidget * { return new QStackedWidget(w); })
                               << int(QAccessible::LayeredPane);
    }
    void framesAreGroups()
    {
        QFETCH(std::function<QWidget *(QWidget *)>, make);
        QFETCH(int, role);
        QWidget window;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(make(&window));
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
    }

    // The word or sentence at the end of a field's text (a reader asks for it at the caret after
    // each letter typed) is none, answered at once; inside the text it is the word.
    void textAtTheEndOfAField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("firstWord");
        const int word = QAccessible::WordBoundary;
        const int sentence = QAccessible::SentenceBoundary;
        QTest::addRow("field, word") << u"field"_s << u"سلمى فريد"_s << word << u"سلمى"_s;
        QTest::addRow("field, sentence") << u"field"_s << u"شاي."_s << sentence << u"شاي."_s;
        QTest::addRow("spin box, word") << u"spin box"_s << u"2026"_s << word << u"2026"_s;
    }
    void textAtTheEndOfAField()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, boundary);
        QFETCH(QString, firstWord);
        QWidget window;
        QWidget *target = nullptr;
        if (kind == u"field"_s) {
            target = new QLineEdit(text, &window);
        } else {
            auto *box = new QSpinBox(&window);
            box->setRange(1900, 3000);
            box->setValue(text.toInt());
            target = box;
        }
        window.show();
        QAccessibleTextInterface *read = QAccessible::queryAccessibleInterface(target)->textInterface();
        QVERIFY(read);
        QCOMPARE(read->characterCount(), int(text.size()));
        read->setCursorPosition(int(text.size()));
        const auto type = QAccessible::TextBoundaryType(boundary);
        int start = 0;
        int end = 0;
        for (const int offset : {int(text.size()), -1, -2}) {
            QVERIFY(read->textAtOffset(offset, type, &start, &end).isEmpty());
            QCOMPARE(start, end);
        }
        QCOMPARE(read->textAtOffset(1, type, &start, &end), firstWord);
        QCOMPARE(start, 0);
        QVERIFY(read->text(int(text.size()) + 1, int(text.size()) + 5).isEmpty());
        QVERIFY(read->characterRect(int(text.size()) + 1).isNull());
    }

    // A password typed, deleted and replaced reaches a reader as the field shows it: a mark for
    // each character, none of them read; a field that shows nothing tells no character at all.
    void passwordTextNotTold_data()
    {
        QTest::addColumn<int>("echo");
        QTest::addColumn<QString>("mark");
        QTest::addRow("password") << int(QLineEdit::Password) << u"*"_s;
        QTest::addRow("no echo") << int(QLineEdit::NoEcho) << QString();
    }
    void passwordTextNotTold()
    {
        QFETCH(int, echo);
        QFETCH(QString, mark);
        ScreenReader reader;
        QWidget window;
        auto *field = new QLineEdit(&window);
        field->setEchoMode(QLineEdit::EchoMode(echo));
        window.show();
        field->setFocus();
        reader.startCounting();
        QTest::keyClicks(field, u"s3cr"_s);
        QTest::keyClick(field, Qt::Key_Backspace);
        field->selectAll();
        QTest::keyClicks(field, u"k9"_s);
        field->setText(u"z7"_s);
        QCOMPARE(field->text(), u"z7"_s);
        int texts = 0;
        for (const ScreenReader::Heard &heard : reader.heardEach()) {
            if (heard.type != QAccessible::TextInserted && heard.type != QAccessible::TextRemoved
                && heard.type != QAccessible::TextUpdated)
                continue;
            ++texts;
            for (const QString &said : {heard.inserted, heard.removed})
                QVERIFY2(said == QString(said.size(), u'*') && (!mark.isEmpty() || said.isEmpty()),
                         qPrintable(u"a reader is told «%1»"_s.arg(said)));
        }
        // Typed, deleted, replaced and set: each told, without its characters.
        QVERIFY(texts >= 4);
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
