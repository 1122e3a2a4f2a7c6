/*
 * Shows one employee's transactions as a painted table that can be narrowed by filter chips. The
 * model holds its own copy of the full list plus a list of indices into it, so filtering swaps the
 * indices and leaves the transactions alone. A chip click runs setFilter(), then render(), which
 * hands new indices to the model and picks between the table and the empty page. Taps and
 * selection speak in list indices, not row numbers, so they keep their meaning across filters.
 */
#include "screens/employees/employee_transactions.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/plain_label.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/tx_texts.h"
#include "screens/employees/employee_tx_chip.h"
#include "screens/employees/employee_tx_texts.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// Flex weights of the columns, in column order.
constexpr int weights[] = {2, 3, 2, 2, 2, 2, 3};

} // namespace

// --- EmployeeTxModel ---------------------------------------------------------------------------

EmployeeTxModel::EmployeeTxModel(QList<Transactions> transactions, QObject *parent)
    : QAbstractTableModel(parent)
    , m_transactions(std::move(transactions))
{ }

// The table is flat: a valid parent has no children, and the count is of the filtered rows.
int EmployeeTxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EmployeeTxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

// Goes from shown row to list index to transaction. A row out of range gives -1 from source() and
// so null here. The pointer stays good for the model's life because the list is set once, in the
// constructor.
const Transactions *EmployeeTxModel::at(int row) const
{
    const int i = source(row);
    return i >= 0 && i < m_transactions.size() ? &m_transactions.at(i) : nullptr;
}

QString EmployeeTxModel::cellText(const Transactions &tx, int column)
{
    switch (column) {
    case type:
        return tx.typeAR();
    case client:
        return EmployeeTx::client(tx);
    case total:
    case cash:
    case bank:
        // Total, cash and bank must stay adjacent and in this order in Column: the subtraction
        // turns them into figures 0, 1 and 2.
        return TxTexts::amount(TxTexts::figure(tx, column - total));
    case status:
        return EmployeeTx::status(tx);
    case date:
        return EmployeeTx::date(tx);
    default:
        return {};
    }
}

QVariant EmployeeTxModel::data(const QModelIndex &index, int role) const
{
    const Transactions *tx = index.isValid() ? at(index.row()) : nullptr;
    if (!tx)
        return {};
    if (role == Qt::DisplayRole)
        return cellText(*tx, index.column());
    if (role == Qt::AccessibleTextRole) {
        // The type cell draws the number under the label, but its display text is the label alone,
        // so the accessible text joins both.
        if (index.column() == type)
            return tx->typeAR() + u' ' + EmployeeTx::number(*tx);
        return cellText(*tx, index.column());
    }
    return {};
}

void EmployeeTxModel::setRows(QList<int> rows)
{
    // Rows can change wholesale between filters, so views are told to drop their indexes; the swap
    // has to lie between these two calls.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- EmployeeTxDelegate ------------------------------------------------------------------------

EmployeeTxDelegate::EmployeeTxDelegate(EmployeeTxModel *model, QTableView *view)
    : PaintedRowDelegate(view,
                         {.rowHeight = rowHeight,
                          .hintWidth = 60,
                          .fadeMs = 150,
                          .levels = {.selected = {RowPaint::Tint::primary, 0.10},
                                     .hovered = {RowPaint::Tint::card, 0.50},
                                     .odd = {RowPaint::Tint::card, 0.25}},
                          .sourceOf =
                              [model](int row) {
                                  // Gives the list index behind a shown row, the same kind of
                                  // index the tab passes to setSelected(). The model is held by
                                  // raw pointer here and in m_model, so it must outlive the
                                  // delegate's use.
                                  return model->source(row);
                              }})
    , m_model(model)
{ }

void EmployeeTxDelegate::paintCell(QPainter *p, const Cell &c) const
{
    const Transactions *tx = m_model->at(c.row);
    if (!tx)
        return;
    const QString cell = EmployeeTxModel::cellText(*tx, c.column);
    const auto centred = [&](const QString &shown, const QColor &colour, int px, QFont::Weight weight) {
        c.centred(p, shown, colour, c.font(px, weight));
    };

    switch (c.column) {
    case EmployeeTxModel::type: {
        const QColor colour = EmployeeTx::typeColor(tx->transactionType, view());
        constexpr int tile = 28;
        // Centred by height: in a cell 54 high from y 0, center().y() is 26, so the tile covers y
        // 12 to 39. The x of 0 is a placeholder until the move below.
        QRect tileRect(0, c.rect.center().y() - tile / 2, tile, tile);
        if (c.rtl)
            tileRect.moveRight(c.rect.right() - 8);
        else
            tileRect.moveLeft(c.rect.left() + 8);
        RowPaint::tile(p, tileRect, colour, 0.12, 8, EmployeeTx::rowIcon(tx->transactionType), 16);
        // The texts take what the tile leaves. In a right-to-left cell 100 wide from x 0, the tile
        // covers 64 to 91 and the texts get x 2, width 56, which leaves a 6 px gap. At height 54
        // they are 38 high, split into two lines of 19.
        QRect texts = c.rtl ? QRect(c.rect.left() + 2, c.rect.top() + 8,
                                    tileRect.left() - 6 - c.rect.left() - 2, c.rect.height() - 16)
                            : QRect(tileRect.right() + 6, c.rect.top() + 8,
                                    c.rect.right() - 2 - tileRect.right() - 6, c.rect.height() - 16);
        const Qt::Alignment start = c.rtl ? Qt::AlignRight : Qt::AlignLeft;
        QRect top = texts;
        top.setHeight(texts.height() / 2);
        QRect bottom = texts;
        bottom.setTop(top.bottom() + 1);
        RowPaint::text(p, top, start | Qt::AlignVCenter, cell, colour, c.font(11, QFont::Bold));
        RowPaint::text(p, bottom, start | Qt::AlignVCenter, isolated(EmployeeTx::number(*tx)), c.secondary,
                       c.font(10, QFont::Normal));
        break;
    }
    case EmployeeTxModel::client:
        centred(cell, c.text, 12, QFont::Normal);
        break;
    case EmployeeTxModel::total:
        centred(isolated(cell), c.text, 12, QFont::Bold);
        break;
    case EmployeeTxModel::cash:
        // The test is on the drawn text: exactly "-" gets the muted colour. A different
        // placeholder from cellText() would be painted as a real amount.
        centred(isolated(cell), cell == u"-"_s ? c.secondary : GlobalColors::success, 12, QFont::Normal);
        break;
    case EmployeeTxModel::bank:
        centred(isolated(cell), cell == u"-"_s ? c.secondary : GlobalColors::info, 12, QFont::Normal);
        break;
    case EmployeeTxModel::status: {
        // Three outcomes: no value is neutral, true is success, false is error. The chip's fill is
        // the same colour at 10% opacity.
        const std::optional<bool> paid = TxTexts::paidInFull(*tx);
        const QColor colour = !paid ? c.secondary : *paid ? GlobalColors::success : GlobalColors::error;
        RowPaint::chip(p, c.rect, cell, colour, GlobalColors::withOpacity(colour, 0.10),
                       c.font(10, QFont::Bold), {});
        break;
    }
    case EmployeeTxModel::date:
        centred(isolated(cell), c.secondary, 11, QFont::Normal);
        break;
    default:
        break;
    }
}

// --- EmployeeTransactionsTab -------------------------------------------------------------------

EmployeeTransactionsTab::EmployeeTransactionsTab(QWidget *parent, const Users &employee)
    : QWidget(parent)
    , m_filter(EmployeeTx::filters().first())
{
    setObjectName(u"employeeTransactionsTab"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Chip bar with the count at its far end.
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 12, 16, 12);
    barRow->setSpacing(8);
    // Matched to EmployeeTx::filters() by position, so a further filter needs an icon here: at()
    // requires a valid index.
    const QStringList icons {u"inbox"_s, u"shopping_cart"_s, u"inventory_2"_s, u"assignment_return"_s};
    for (int i = 0; i < EmployeeTx::filters().size(); ++i) {
        const QString name = EmployeeTx::filters().at(i);
        auto *chip = new EmployeeTxChip(name, icons.at(i), bar);
        chip->setObjectName(u"txChip"_s + QString::number(i));
        chip->setAccessibleName(name);
        connect(chip, &QAbstractButton::clicked, this, [this, name] { setFilter(name); });
        barRow->addWidget(chip);
        m_chips.append(chip);
    }
    barRow->addStretch(1);
    m_pill = new QFrame(bar);
    m_pill->setObjectName(u"txCountPill"_s);
    auto *pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(10, 4, 10, 4);
    pillRow->setSpacing(6);
    m_pillIcon = new QLabel(m_pill);
    m_pillIcon->setFixedSize(14, 14);
    m_count = plainLabel(QString(), m_pill);
    m_count->setObjectName(u"txCount"_s);
    pillRow->addWidget(m_pillIcon);
    pillRow->addWidget(m_count);
    barRow->addWidget(m_pill);
    column->addWidget(bar);

    // The titles follow the order of Column. The call also fills m_headerLabels, which
    // sizeColumns() and applyTheme() use.
    m_header = columnTitles(
        this, u"txHeader"_s, 36,
        {u"النوع"_s, u"العميل"_s, u"الإجمالي"_s, u"نقدي"_s, u"بنك"_s, u"الحالة"_s, u"التاريخ"_s},
        m_headerLabels);
    column->addWidget(m_header);

    // Rows, or the empty state.
    m_stack = new QStackedWidget(this);
    // The model gets a copy of the list, so later changes to the employee do not reach this tab.
    m_model = new EmployeeTxModel(employee.transactions, this);
    m_view = new QTableView(m_stack);
    m_view->setObjectName(u"txView"_s);
    m_delegate = new EmployeeTxDelegate(m_model, m_view);
    // The callback reads m_view and m_headerLabels, so both are set before it is handed over.
    setUpPaintedTable(m_view, m_model, m_delegate, [this] { sizeColumns(); });
    // Reports the list index, since a row number would mean another transaction under another
    // filter. The tab does not select the row itself; that is left to a setSelected() call.
    m_delegate->setTap([this](const QModelIndex &index) {
        if (const int source = m_model->source(index.row()); source >= 0)
            emit transactionPicked(source);
    });
    m_view->setAccessibleName(u"معاملات الموظف"_s);
    enterTaps(m_view, m_delegate);
    m_stack->addWidget(m_view);

    auto *empty = new QWidget(m_stack);
    empty->setObjectName(u"txEmpty"_s);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    m_emptyText = plainLabel(u"لا توجد معاملات"_s, empty);
    m_emptyText->setObjectName(u"txEmptyText"_s);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    // Added second, so it is page 1; render() and showsEmptyState() rely on that order.
    m_stack->addWidget(empty);
    column->addWidget(m_stack, 1);

    // Comes last because render() and applyTheme() use the widgets built above.
    render();
    GlobalColors::watch(this, [this] { applyTheme(); });
}

bool EmployeeTransactionsTab::showsEmptyState() const
{
    return m_stack->currentIndex() == 1;
}

// Filtering leaves the stored index alone: a selected transaction that is filtered out has no row
// to highlight, but is still what selected() returns.
void EmployeeTransactionsTab::setSelected(std::optional<int> index)
{
    m_selected = index;
    m_delegate->setSelected(index);
}

// Choosing the current filter again does nothing, which avoids a model reset and a needless
// signal. The signal follows render(), so listeners already see the new rows.
void EmployeeTransactionsTab::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    render();
    emit filterChanged(m_filter);
}

void EmployeeTransactionsTab::render()
{
    // Filters the full list, not the rows now shown, so one filter never narrows the result of
    // another.
    const QList<int> rows = EmployeeTx::filtered(m_model->transactions(), m_filter);
    // The hovered row is a row number of the old set, so it is cleared before the rows change.
    m_delegate->setHoveredRow(-1);
    m_model->setRows(rows);
    m_stack->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    m_count->setText(isolated(QString::number(rows.size())) + u" معاملة"_s);
    for (EmployeeTxChip *chip : std::as_const(m_chips))
        chip->setChosen(chip->text() == m_filter);
    sizeColumns();
}

void EmployeeTransactionsTab::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor card = GlobalColors::card(this);
    // The header halves the card colour's own opacity instead of setting a fixed one: an alpha of
    // 0.8 becomes 0.4.
    setStyleSheet(
        u"#txHeader { background: %1; }"
        u"#employeeTransactionsTab QTableView { background: transparent; border: none; }"
        u"#txEmpty { background: transparent; }"
        u"#txCountPill { background: %2; border-radius: 14px; }"
        u"#txCount { color: %3; font-size: 12px; font-weight: 700; background: transparent; }"_s.arg(
            css(GlobalColors::withOpacity(card, card.alphaF() * 0.5)),
            css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.10)),
            css(GlobalColors::primaryLight)));
    m_pillIcon->setPixmap(Icons::material(u"numbers"_s, GlobalColors::primaryLight, 14));
    for (QLabel *label : std::as_const(m_headerLabels))
        label->setStyleSheet(
            u"color: %1; font-size: 11px; font-weight: 700; background: transparent;"_s.arg(css(secondary)));
    m_emptyIcon->setPixmap(Icons::material(u"receipt"_s, GlobalColors::withOpacity(secondary, 0.35), 64));
    m_emptyText->setStyleSheet(u"color: %1; font-size: 15px; font-weight: 600;"_s.arg(css(secondary)));
    // Chips and table rows are painted in code, outside the style sheet, so they need a repaint to
    // pick up new colours.
    for (EmployeeTxChip *chip : std::as_const(m_chips))
        chip->update();
    m_view->viewport()->update();
}

void EmployeeTransactionsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

void EmployeeTransactionsTab::sizeColumns()
{
    const int width = m_view->viewport()->width();
    // The weights need one entry for each column in Column, seven in both.
    QList<int> widths = weightedWidths(width, weights, int(std::size(weights)));
    // The type column keeps room for its tile and its longest label (a purchase return's) while the
    // side panel narrows the table; the other columns share the rest by their weights.
    QFont label = font();
    // Same pixel size and weight as the label in paintCell(), or the measured room would not fit
    // the drawn text.
    label.setPixelSize(11);
    label.setBold(true);
    const QString longest = TransactionKinds::kind(TransactionKinds::inventoryReturn).name;
    // Mirrors paintCell(): 8 px margin, 28 px tile, 6 px gap, the label, then 4 px that cover the
    // 2 px far margin and a little slack.
    const int typeRoom = 8 + 28 + 6 + QFontMetrics(label).horizontalAdvance(longest) + 4;
    // With 800 px the type column's 2 of 16 parts give 100. If its label measures 70, typeRoom is
    // 116, so it gets 116 and the others share 684. At 232 px or less the plain weights stay, so
    // the widened column never takes half the table.
    if (widths.first() < typeRoom && width > 2 * typeRoom) {
        const QList<int> rest = weightedWidths(width - typeRoom, weights + 1, int(std::size(weights)) - 1);
        widths = QList<int> {typeRoom} + rest;
    }
    // Titles and table columns get the same widths, which keeps them aligned.
    setColumnWidths(m_view, m_headerLabels, widths);
}
