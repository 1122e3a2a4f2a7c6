/*
 * Feeds hand-made records to the employee's transactions tab and to the detail panel, works them
 * with mouse clicks and moves, and compares the resulting texts, colours, rows and signals.
 * Records enter through the tab's constructor or the panel's show and are read back from the
 * model, the delegate and labels found by name. Tab and panel are tested apart; the screenshots
 * put them on one page. Rows have two numberings, the position in the filtered view and the index
 * in the employee's list, and both picking and selection use the second.
 */
#include "screens/employees/employee_transactions.h"
#include "screens/employees/employee_tx_chip.h"
#include "screens/employees/employee_tx_detail_panel.h"
#include "screens/employees/employee_tx_texts.h"
#include "src/app_colors.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Transactions)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The text as read, without the direction marks that keep numbers left to right.
QString plain(QString text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Both are invisible, so without
    // this step a comparison with a literal such as "50.00 $" would fail while the two texts look
    // alike in the log.
    text.remove(QChar(0x2066));
    text.remove(QChar(0x2069));
    return text;
}

// Id and sequence number are kept 1000 apart, so a text built from the wrong one shows: sequence
// 12 has id 1012 and must read "#12". The date carries a time of day, which the table has to drop.
Transactions tx(const QString &type, qint64 seq, double price, double cash, double bank)
{
    Transactions t = makeTransaction(type, price, cash, bank);
    t.transactionId = 1000 + seq;
    t.transactionSeq = seq;
    t.transactionDateCreated = u"2025-03-09 14:05:00"_s;
    t.clientName = u"Mona Adel"_s;
    return t;
}

// Takes optionals so that a line can lack a name, category, price or quantity. The stored total of
// 999 matches no price times quantity used below, so it would stand out if it reached the screen.
TransactionItem item(std::optional<QString> name, std::optional<QString> category,
                     std::optional<double> price, std::optional<qint64> quantity)
{
    TransactionItem i;
    i.productName = std::move(name);
    i.productCategory = std::move(category);
    i.itemPrice = price;
    i.itemQuantity = quantity;
    i.itemTotalPrice = 999; // stored total, never shown
    return i;
}

// One of each type, in this order: sale, foreign sale, purchase, both returns, expense, deposit, cash-out.
Users employee()
{
    Users u;
    u.userId = 4;
    u.userName = u"Karim"_s;
    // Has the same type as the sale before it; the currency in transactionMoreInfo is what makes
    // it count as foreign.
    Transactions foreign = tx(u"sale"_s, 2, 80, 80, 0);
    foreign.transactionMoreInfo = u"USD"_s;
    // A record's index is its sequence number less one, so the purchase with sequence 3 sits at
    // index 2. The tests below name records by index, and a change in this order changes their
    // expected rows.
    u.transactions = {tx(u"sale"_s, 1, 50, 30, 20),
                      foreign,
                      tx(u"inventory"_s, 3, 200, 100, 50),
                      tx(u"sale_return"_s, 4, 30, 30, 0),
                      tx(u"inventory_return"_s, 5, 40, 0, 40),
                      tx(u"expense"_s, 6, 20, 20, 0),
                      tx(u"deposit"_s, 7, 500, 500, 0),
                      tx(u"cashout"_s, 8, 100, 100, 0)};
    return u;
}

// Translates each visible row back to its index in the employee's list through source(), so a
// filter can be checked by which records are left and not merely by how many.
QList<int> shownRows(const EmployeeTransactionsTab *tab)
{
    QList<int> rows;
    for (int r = 0; r < tab->model()->rowCount(); ++r)
        rows.append(tab->model()->source(r));
    return rows;
}

} // namespace

class EmployeeTransactionsTest : public QObject
{
    Q_OBJECT

    PageHarness *m_harness = nullptr;

    // The layout without margins stretches the tab over the page, and the page is shown because
    // the clicks and visualRect need a laid-out view. The page is a child of the harness's host,
    // so callers get a pointer they do not own.
    EmployeeTransactionsTab *buildTab(const Users &u)
    {
        auto *page = new QWidget(m_harness->host());
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        auto *tab = new EmployeeTransactionsTab(page, u);
        row->addWidget(tab);
        m_harness->show(page);
        return tab;
    }

    EmployeeTxDetailPanel *buildPanel()
    {
        auto *page = new QWidget(m_harness->host());
        auto *panel = new EmployeeTxDetailPanel(page);
        panel->setGeometry(0, 0, 340, 760);
        m_harness->show(page);
        return panel;
    }

    static QString text(QWidget *in, const char *name)
    {
        auto *l = in->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? plain(l->text()) : u"<none>"_s;
    }

    // Takes a row of the filtered view, not an index of the employee's list. The rectangle is in
    // viewport coordinates, so mouse events must go to the viewport.
    static QRect rowRect(EmployeeTransactionsTab *tab, int row)
    {
        return tab->view()->visualRect(tab->model()->index(row, EmployeeTxModel::client));
    }

private slots:
    void init() { m_harness = new PageHarness; }
    void cleanup()
    {
        delete m_harness;
        m_harness = nullptr;
    }

    void chipFiltersTheRows_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<QList<int>>("rows");
        QTest::addRow("all, also expense, deposit and cash-out") << 0 << QList<int> {0, 1, 2, 3, 4, 5, 6, 7};
        QTest::addRow("sales, foreign included") << 1 << QList<int> {0, 1};
        QTest::addRow("purchases") << 2 << QList<int> {2};
        QTest::addRow("both returns") << 3 << QList<int> {3, 4};
    }
    void chipFiltersTheRows()
    {
        QFETCH(int, chip);
        QFETCH(QList<int>, rows);
        EmployeeTransactionsTab *tab = buildTab(employee());
        QSignalSpy changed(tab, &EmployeeTransactionsTab::filterChanged);
        // Away from the start filter first, so every row's chip is a change.
        QTest::mouseClick(tab->chips().at(chip == 1 ? 2 : 1), Qt::LeftButton);
        QTest::mouseClick(tab->chips().at(chip), Qt::LeftButton);
        QCOMPARE(tab->filter(), EmployeeTx::filters().at(chip));
        // For chip 1 the clicks go to 2, then 1; for chip 0 they go to 1, then 0. The return to
        // the start filter counts as a change too.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(shownRows(tab), rows);
        QCOMPARE(plain(tab->countLabel()->text()), QString::number(rows.size()) + u" معاملة"_s);
        QVERIFY(!tab->showsEmptyState());
        for (int i = 0; i < tab->chips().size(); ++i)
            QCOMPARE(tab->chips().at(i)->chosen(), i == chip);
    }

    void emptyStateWithoutRowsOrMatch()
    {
        // No embedded transactions at all, then a chip with no match.
        EmployeeTransactionsTab *none = buildTab(Users());
        QCOMPARE(none->filter(), u"الكل"_s);
        QVERIFY(none->showsEmptyState());
        QCOMPARE(plain(none->countLabel()->text()), u"0 معاملة"_s);
        QCOMPARE(text(none, "txEmptyText"), u"لا توجد معاملات"_s);

        Users u;
        u.transactions = {tx(u"sale"_s, 1, 10, 10, 0)};
        EmployeeTransactionsTab *tab = buildTab(u);
        // One sale is enough to hide the empty state. The returns chip then matches nothing, and
        // the empty state has to come back although the employee has a record.
        QVERIFY(!tab->showsEmptyState());
        QTest::mouseClick(tab->chips().at(3), Qt::LeftButton);
        QVERIFY(tab->showsEmptyState());
        QCOMPARE(tab->model()->rowCount(), 0);
        QCOMPARE(plain(tab->countLabel()->text()), u"0 معاملة"_s);
    }

    void rowShowsItsCells_data()
    {
        QTest::addColumn<Transactions>("record");
        QTest::addColumn<QStringList>("cells"); // type, client, total, cash, bank, status, date
        QTest::addColumn<QString>("number");
        QTest::addRow("paid in full") << tx(u"sale"_s, 12, 50, 30, 20)
                                      << QStringList {u"مبيعات"_s, u"Mona Adel"_s, u"50.00"_s,     u"30.00"_s,
                                                      u"20.00"_s,  u"مكتملة"_s,    u"2025-03-09"_s}
                                      << u"#12"_s;
        // 30 + 19.99 is 49.99 against a price of 50, so the status is incomplete, while the row
        // above pays 30 + 20 and is complete.
        QTest::addRow("a cent short")
            << tx(u"inventory"_s, 3, 50, 30, 19.99)
            << QStringList {u"مشتريات"_s, u"Mona Adel"_s,  u"50.00"_s,     u"30.00"_s,
                            u"19.99"_s,   u"غير مكتملة"_s, u"2025-03-09"_s}
            << u"#3"_s;
        // 0.125 is exact in binary, so this is a true tie at the third decimal. It must round up
        // to 0.13, where rounding to even would give 0.12.
        Transactions foreign = tx(u"sale"_s, 5, 0.125, 0.125, 0);
        foreign.transactionMoreInfo = u"EUR"_s;
        QTest::addRow("foreign sale, half-way cent")
            << foreign << QStringList {u"مبيعات أجنبية"_s, u"Mona Adel"_s, u"0.13"_s,      u"0.13"_s,
                                       u"0.00"_s,          u"مكتملة"_s,    u"2025-03-09"_s}
            << u"#5"_s;
        // Sets nothing but id and type. The number then falls back to the id, the client to the
        // cash label, and amounts, status and date to a dash.
        Transactions bare;
        bare.transactionId = 77;
        bare.transactionType = u"expense"_s;
        QTest::addRow("absent fields")
            << bare << QStringList {u"مصروفات"_s, u"نقدي"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s}
            << u"#77"_s;
        Transactions shortDate = tx(u"deposit"_s, 9, 5, 5, 0);
        shortDate.transactionDateCreated = u"2025-03"_s;
        QTest::addRow("short date") << shortDate
                                    << QStringList {u"إيداع"_s, u"Mona Adel"_s, u"5.00"_s,   u"5.00"_s,
                                                    u"0.00"_s,  u"مكتملة"_s,    u"2025-03"_s}
                                    << u"#9"_s;
    }
    void rowShowsItsCells()
    {
        QFETCH(Transactions, record);
        QFETCH(QStringList, cells);
        QFETCH(QString, number);
        Users u;
        u.transactions = {record};
        EmployeeTransactionsTab *tab = buildTab(u);
        QCOMPARE(tab->model()->rowCount(), 1);
        for (int c = 0; c < EmployeeTxModel::columnCount_; ++c)
            QCOMPARE(tab->model()->index(0, c).data().toString(), cells.at(c));
        QCOMPARE(EmployeeTx::number(record), number);
        // Drawn without a fault, whatever is missing.
        QVERIFY(!m_harness->shot().isNull());
    }

    void typeGivesColourAndIcons_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QColor>("colour"); // invalid: the secondary text colour
        QTest::addColumn<QString>("rowIcon");
        QTest::addColumn<QString>("panelIcon");
        QTest::addRow("sale") << std::optional(u"sale"_s) << GlobalColors::success << u"shopping_cart"_s
                              << u"shopping_cart"_s;
        QTest::addRow("inventory") << std::optional(u"inventory"_s) << GlobalColors::info << u"inventory_2"_s
                                   << u"inventory_2"_s;
        QTest::addRow("sale_return") << std::optional(u"sale_return"_s) << GlobalColors::warning
                                     << u"assignment_return"_s << u"assignment_return"_s;
        QTest::addRow("inventory_return") << std::optional(u"inventory_return"_s) << GlobalColors::warning
                                          << u"assignment_return"_s << u"assignment_return"_s;
        // The one type here whose icon differs between the table row and the panel.
        QTest::addRow("expense") << std::optional(u"expense"_s) << GlobalColors::error << u"receipt"_s
                                 << u"money_off"_s;
        QTest::addRow("deposit") << std::optional(u"deposit"_s) << QColor() << u"receipt"_s << u"receipt"_s;
        QTest::addRow("absent") << std::optional<QString>() << QColor() << u"receipt"_s << u"receipt"_s;
    }
    void typeGivesColourAndIcons()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(QColor, colour);
        QFETCH(QString, rowIcon);
        QFETCH(QString, panelIcon);
        EmployeeTransactionsTab *tab = buildTab(Users());
        // The secondary text colour depends on the widget it is asked for, and the data function
        // has no widget. The table therefore holds an invalid colour as a marker, and the real one
        // is looked up here.
        const QColor expected = colour.isValid() ? colour : GlobalColors::textSecondary(tab);
        QCOMPARE(EmployeeTx::typeColor(type, tab), expected);
        QCOMPARE(EmployeeTx::rowIcon(type), rowIcon);
        QCOMPARE(EmployeeTx::panelIcon(type), panelIcon);
    }

    void pickingAndSelection()
    {
        EmployeeTransactionsTab *tab = buildTab(employee());
        QSignalSpy picked(tab, &EmployeeTransactionsTab::transactionPicked);
        QTest::mouseClick(tab->chips().at(3), Qt::LeftButton); // returns: indexes 3 and 4
        QTest::mouseClick(tab->view()->viewport(), Qt::LeftButton, {}, rowRect(tab, 1).center());
        QCOMPARE(picked.size(), 1);
        // The signal carries the index in the employee's list: the returns filter shows indexes 3
        // and 4, so the click on view row 1 must report 4.
        QCOMPARE(picked.at(0).at(0).toInt(), 4);

        // The page's selection shows on its row, with the primary tint; other rows keep theirs.
        const QColor selectedTint = GlobalColors::withOpacity(GlobalColors::primary, 0.10);
        tab->setSelected(4);
        // Selection is kept as a list index while rowBackground takes a view row, so index 4 is
        // row 1 under the returns filter and row 4 once everything is shown.
        QCOMPARE(tab->delegate()->rowBackground(1), selectedTint);
        QVERIFY(tab->delegate()->rowBackground(0) != selectedTint);
        // A filter that hides it leaves no row highlighted but keeps the selection.
        QTest::mouseClick(tab->chips().at(1), Qt::LeftButton);
        QCOMPARE(tab->selected(), std::optional<int>(4));
        for (int r = 0; r < tab->model()->rowCount(); ++r)
            QVERIFY(tab->delegate()->rowBackground(r) != selectedTint);
        QTest::mouseClick(tab->chips().at(0), Qt::LeftButton);
        QCOMPARE(tab->delegate()->rowBackground(4), selectedTint);
        tab->setSelected(std::nullopt);
        QVERIFY(tab->delegate()->rowBackground(4) != selectedTint);
    }

    void hoverShadesTheRow()
    {
        EmployeeTransactionsTab *tab = buildTab(employee());
        const QColor card = GlobalColors::card(tab);
        // Row 0 is clear and row 1 has a quarter of the card colour's own opacity. Scaling alphaF
        // instead of setting a fixed value keeps the shade in proportion when the card is itself
        // translucent.
        QCOMPARE(tab->delegate()->rowBackground(0), QColor(Qt::transparent));
        QCOMPARE(tab->delegate()->rowBackground(1), GlobalColors::withOpacity(card, card.alphaF() * 0.25));
        QTest::mouseMove(tab->view()->viewport(), rowRect(tab, 2).center());
        // The hover is awaited rather than read at once, since the mouse move may still have to
        // pass through the event loop.
        QTRY_COMPARE(tab->delegate()->hoveredRow(), 2);
        QCOMPARE(tab->delegate()->rowBackground(2), GlobalColors::withOpacity(card, card.alphaF() * 0.50));
        // Sent directly and handled before sendEvent returns, so the result can be compared
        // without waiting. -1 stands for no hovered row.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tab->view()->viewport(), &leave);
        QCOMPARE(tab->delegate()->hoveredRow(), -1);
    }

    void panelWithLines()
    {
        EmployeeTxDetailPanel *panel = buildPanel();
        Transactions t = tx(u"sale"_s, 41, 50, 30, 19.99);
        t.items
            = {item(u"Green Tea"_s, u"مشروبات"_s, 12.5, 3), item(std::nullopt, std::nullopt, std::nullopt, 2),
               item(u"Bread"_s, std::nullopt, 4, std::nullopt)};
        // The currency is passed with the record and follows the amounts. Cash 30 and bank 19.99
        // add up to 49.99 paid, a cent below the price of 50, which gives the status its error
        // colour.
        panel->show(t, u"$"_s);
        QCOMPARE(text(panel, "txTypeLabel"), u"مبيعات"_s);
        QCOMPARE(text(panel, "txInvoiceNumber"), u"فاتورة #41"_s);
        QCOMPARE(text(panel, "txClientName"), u"Mona Adel"_s);
        QCOMPARE(text(panel, "txPrice"), u"50.00 $"_s);
        QCOMPARE(text(panel, "txCash"), u"30.00 $"_s);
        QCOMPARE(text(panel, "txBank"), u"19.99 $"_s);
        QCOMPARE(text(panel, "txPaid"), u"49.99 $"_s);
        QCOMPARE(text(panel, "txStatus"), u"غير مكتملة"_s);
        QVERIFY(panel->findChild<QLabel *>(u"txStatus"_s)
                    ->styleSheet()
                    .contains(GlobalColors::css(GlobalColors::error)));
        QCOMPARE(text(panel, "txItemsTitle"), u"المنتجات (3)"_s);
        QCOMPARE(panel->itemsModel()->rowCount(), 3);
        QVERIFY(panel->itemsView()->isVisible());

        // Quantity, unit price and total of each line; the stored total is not shown.
        const QStringList quantities {u"×3"_s, u"×2"_s, u"×-"_s};
        const QStringList prices {u"12.50"_s, u"-"_s, u"4.00"_s};
        // Totals are computed: 12.5 × 3 is 37.50. A missing price counts as 0, so 2 pieces give
        // 0.00, while a missing quantity counts as 1, so the price of 4 gives 4.00 even though the
        // quantity reads "×-".
        const QStringList totals {u"37.50"_s, u"0.00"_s, u"4.00"_s};
        for (int i = 0; i < 3; ++i) {
            const TransactionItem &line = panel->itemsModel()->line(i);
            QCOMPARE(EmployeeTxItemsModel::quantityText(line), quantities.at(i));
            QCOMPARE(EmployeeTxItemsModel::priceText(line), prices.at(i));
            QCOMPARE(EmployeeTxItemsModel::totalText(line), totals.at(i));
        }

        // Paid in full turns the status green.
        panel->show(tx(u"sale"_s, 42, 50, 30, 20), u"$"_s);
        QCOMPARE(text(panel, "txStatus"), u"مكتملة"_s);
        QVERIFY(panel->findChild<QLabel *>(u"txStatus"_s)
                    ->styleSheet()
                    .contains(GlobalColors::css(GlobalColors::success)));

        QSignalSpy closed(panel, &EmployeeTxDetailPanel::closeRequested);
        QCOMPARE(panel->closeButton()->accessibleName(), u"إغلاق"_s);
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
    }

    void panelWithoutLinesAndFields()
    {
        EmployeeTxDetailPanel *panel = buildPanel();
        Transactions bare;
        bare.transactionId = 9;
        bare.transactionType = u"expense"_s;
        panel->show(bare, u"ج.م"_s);
        QCOMPARE(text(panel, "txTypeLabel"), u"مصروفات"_s);
        QCOMPARE(text(panel, "txInvoiceNumber"), u"فاتورة #9"_s);
        QCOMPARE(text(panel, "txClientName"), u"نقدي"_s);
        QCOMPARE(text(panel, "txPrice"), u"-"_s);
        QCOMPARE(text(panel, "txPaid"), u"-"_s);
        QCOMPARE(text(panel, "txStatus"), u"-"_s);
        QCOMPARE(text(panel, "txItemsTitle"), u"المنتجات (0)"_s);
        QCOMPARE(panel->itemsModel()->rowCount(), 0);
        QVERIFY(!panel->itemsView()->isVisible());

        // A bank amount of 0 is a known value and reads "0.00", unlike the absent amounts above,
        // which read "-" without a currency.
        Transactions cash = tx(u"sale_return"_s, 3, 30, 30, 0);
        cash.clientName.reset();
        panel->show(cash, u"ج.م"_s);
        QCOMPARE(text(panel, "txClientName"), u"نقدي"_s);
        QCOMPARE(text(panel, "txPaid"), u"30.00 ج.م"_s);
        QCOMPARE(text(panel, "txBank"), u"0.00 ج.م"_s);
    }

    // Narrowed by the side panel, the table still shows the longest type label whole.
    void narrowTableKeepsTheTypeLabel()
    {
        Users u;
        u.transactions = {tx(u"inventory_return"_s, 1, 10, 10, 0)};
        auto *page = new QWidget(m_harness->host());
        auto *tab = new EmployeeTransactionsTab(page, u);
        tab->setGeometry(0, 0, 600, 500);
        m_harness->show(page);
        QFont label = tab->font();
        label.setPixelSize(11);
        label.setBold(true);
        // The least width for the column is the label in bold 11 pixel type plus 42 fixed pixels
        // (8 + 28 + 6). The font starts from the tab's own, so the measure follows the fonts of
        // the machine.
        const int needed = 8 + 28 + 6 + QFontMetrics(label).horizontalAdvance(u"مرتجع مشتريات"_s);
        QVERIFY2(tab->view()->columnWidth(EmployeeTxModel::type) >= needed,
                 qPrintable(QString::number(tab->view()->columnWidth(EmployeeTxModel::type))));
        int sum = 0;
        for (int c = 0; c < tab->model()->columnCount(); ++c)
            sum += tab->view()->columnWidth(c);
        // The columns fill the viewport to the pixel: a smaller sum would leave a gap, a larger
        // one would push the last column out of view.
        QCOMPARE(sum, tab->view()->viewport()->width());
    }

    void screenshots()
    {
        // The theme is set first and the page built anew for each one. Nothing is compared here;
        // the result is the four named shots.
        for (bool dark : {true, false}) {
            m_harness->setDark(dark);
            Users u = employee();
            u.transactions[0].items
                = {item(u"Green Tea with a rather long product name"_s, u"مشروبات"_s, 12.5, 3),
                   item(u"Bread"_s, std::nullopt, 4, 2)};
            auto *page = new QWidget(m_harness->host());
            page->setLayoutDirection(Qt::RightToLeft);
            page->setAutoFillBackground(true);
            QPalette pal = page->palette();
            pal.setColor(QPalette::Window, GlobalColors::bg(m_harness));
            page->setPalette(pal);
            auto *row = new QHBoxLayout(page);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            // Laid out as on the profile: the sidebar's width, the tab in the main area, the panel's slot.
            auto *sidebar = new QWidget(page);
            sidebar->setFixedWidth(300);
            auto *tab = new EmployeeTransactionsTab(page, u);
            auto *panel = new EmployeeTxDetailPanel(page);
            panel->setFixedWidth(340);
            row->addWidget(sidebar);
            row->addSpacing(16);
            row->addWidget(tab, 1);
            row->addSpacing(16);
            row->addWidget(panel);
            m_harness->show(page);
            // The tab and the panel are given the same record by hand, as nothing here connects
            // the tab's signals to the panel.
            tab->setSelected(0);
            panel->show(u.transactions.at(0), u"ج.م"_s);
            QTest::mouseMove(tab->view()->viewport(), rowRect(tab, 2).center());
            QTest::qWait(200);
            m_harness->shot(dark ? u"employee_transactions_dark"_s : u"employee_transactions_light"_s);
            // The selected sale drops out of the returns filter, so the second picture has the
            // panel filled but no row highlighted.
            QTest::mouseClick(tab->chips().at(3), Qt::LeftButton);
            QTest::qWait(200);
            m_harness->shot(dark ? u"employee_transactions_returns_dark"_s
                                 : u"employee_transactions_returns_light"_s);
        }
    }
};

// Creates the QApplication that widgets need. The moc file is included after it because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(EmployeeTransactionsTest)
#include "employee_transactions_test.moc"
