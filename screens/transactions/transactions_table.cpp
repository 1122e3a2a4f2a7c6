/*
 * Shows transactions as a hand-painted table: a model holds the row list, a delegate paints the
 * cells and the client link, and a frame joins titles, view, empty state and footer. cellText
 * turns a record and a column into text for both the model and the painter, so accessible and
 * painted text come from one source. render replaces the whole list, then puts selection, scroll
 * position and hover right again. Taps travel from the delegate through the frame's signals as raw
 * record pointers, which are good only while the list they point into is alive.
 */
#include "screens/transactions/transactions_table.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/list_states.h"
#include "components/general/plain_label.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/tx_texts.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace TxLook {

// A tab takes its accent from the first transaction kind found for it. A tab that no kind belongs
// to gets the primary colour.
QColor tabColor(const QString &tab)
{
    const TransactionKinds::Kind *kind = TransactionKinds::first(TransactionKinds::withTab(tab));
    return kind ? TxTexts::accentColour(kind->accent) : GlobalColors::primary;
}

// Uses the same lookup as tabColor, so the icon and the colour of a tab come from the same kind.
QString tabIcon(const QString &tab)
{
    const TransactionKinds::Kind *kind = TransactionKinds::first(TransactionKinds::withTab(tab));
    return kind ? kind->icon : u"inbox"_s;
}

// A transaction without a client counts as client "0". linkRect compares with that value to decide
// whether the name is a link.
QString clientId(const Transactions &tx)
{
    return tx.transactionClientId.value_or(u"0"_s);
}

// The underlying check can also give no answer; that is turned into false here. Such a transaction
// gets the error colour in the status column and is counted as incomplete by the screen's cards.
bool paidInFull(const Transactions &tx)
{
    return TxTexts::paidInFull(tx).value_or(false);
}

// The padding text is spliced in before arg fills the placeholders. It must therefore be a
// complete declaration with its closing semicolon, such as "padding: 8px 16px;", and must not
// contain a percent sign followed by a digit, which arg would replace.
QString primaryButtonSheet(const QString &padding)
{
    return (u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"_s + padding
            + u" font-size: 13px; font-weight: 700; }"
              u"QPushButton:hover { background: %2; }"
              u"QPushButton:disabled { background: %3; }"_s)
        .arg(css(GlobalColors::primary), css(GlobalColors::primary.darker(110)),
             css(GlobalColors::withOpacity(GlobalColors::primary, 0.4)));
}

} // namespace TxLook

// One weight per column, in the order of the titles below. They add up to 20, so the person
// column's 3 stands for 15 percent of the width. A new column needs an entry here, in the titles,
// in cellText and in paintCell.
const int TransactionsTableModel::weights[columnCount_] = {1, 2, 3, 2, 2, 2, 1, 2, 2, 3};

// The list follows the column numbers. value() gives an empty string for a column outside it
// instead of failing.
QString TransactionsTableModel::title(int column)
{
    static const QStringList titles {u"#"_s,   u"النوع"_s,  u"الشخص"_s,  u"الإجمالي"_s, u"نقدي"_s,
                                     u"بنك"_s, u"منتجات"_s, u"الحالة"_s, u"بواسطة"_s,   u"التاريخ"_s};
    return titles.value(column);
}

// The table is flat: Qt's model rules ask for 0 rows and columns below a valid parent.
int TransactionsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TransactionsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

// The delegate paints from cellText directly, so this text mainly serves other readers of the
// model, such as accessibility. Other roles get nothing, because looks are decided in the
// delegate.
QVariant TransactionsTableModel::data(const QModelIndex &index, int role) const
{
    const Transactions *tx = at(index.row());
    if (!tx)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return cellText(*tx, index.column());
    return {};
}

// The list is replaced between the two reset calls, so that views drop their indexes into the old
// rows and do not read them against the new ones. Record pointers taken from the old list must be
// renewed by the caller, as render does with the selection.
void TransactionsTableModel::setRows(TransactionRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString TransactionsTableModel::cellText(const Transactions &tx, int column)
{
    switch (column) {
    // This text is not painted, as paintCell draws an icon in this column; it gives the cell
    // something to read out.
    case icon:
        return tx.typeAR();
    case type:
        return tx.typeAR();
    case person:
        return tx.clientName.value_or(u"نقدي"_s);
    // The three amounts share one case: the distance from total selects the figure, 0 for the
    // total, 1 for cash and 2 for bank. These columns must stay next to each other in this order.
    case total:
    case cash:
    case bank:
        return TxTexts::amount(TxTexts::figure(tx, column - total));
    case lines:
        return QString::number(tx.items.size());
    case status:
        return TxTexts::statusText(tx);
    case by:
        return TxTexts::createdBy(tx);
    case date:
        return TxTexts::date(tx);
    default:
        return {};
    }
}

TransactionRowDelegate::TransactionRowDelegate(TransactionsTableModel *model, QTableView *view)
    : PaintedRowDelegate(view,
                         {.rowHeight = rowHeight,
                          .hintWidth = 80,
                          .fadeMs = 150,
                          .levels = {.selected = {RowPaint::Tint::primary, 0.10},
                                     .hovered = {RowPaint::Tint::card, 0.50},
                                     .odd = {RowPaint::Tint::card, 0.30}}})
    , m_model(model)
{ }

RowPaint::State TransactionRowDelegate::stateOf(int row) const
{
    RowPaint::State state = PaintedRowDelegate::stateOf(row);
    // Selection is a matter of record identity, not of the view's own selection. The null test is
    // needed because at() can give null too, and with nothing selected the two nulls would match.
    state.selected = m_selected && m_model->at(row) == m_selected;
    return state;
}

// Offers the client link as the row's one button. For the cash customer linkRect is null, so the
// button is returned but not shown.
QList<RowButton> TransactionRowDelegate::buttons(const QModelIndex &index) const
{
    const Transactions *tx = m_model->at(index.row());
    if (!tx)
        return {};
    RowButton link;
    link.rect = linkRect(cellRect(index, TransactionsTableModel::person), *tx);
    link.shown = !link.rect.isNull();
    link.name = tx->clientName.value_or(QString());
    // The cast is needed because this method is const while emitting a signal is not. The closure
    // keeps a raw pointer, so it may be run only while the model still holds these rows.
    link.press = [self = const_cast<TransactionRowDelegate *>(this), tx] {
        emit self->clientTapped(tx);
    };
    return {link};
}

// Returns the action for a tap without running it; a row without a record gives an empty function,
// which must be tested before it is called.
std::function<void()> TransactionRowDelegate::tap(const QModelIndex &index) const
{
    const Transactions *tx = m_model->at(index.row());
    if (!tx)
        return {};
    return [self = const_cast<TransactionRowDelegate *>(this), tx] {
        emit self->rowTapped(tx);
    };
}

// Keeps the pointer without owning it. No model data changes, so repainting the viewport is enough
// to move the highlight.
void TransactionRowDelegate::setSelected(const Transactions *record)
{
    m_selected = record;
    view()->viewport()->update();
}

// Gives the place of the client link, centred in its cell, or a null rectangle when there is no
// client to open. buttons() and paintCell both rely on that null result, one to hide the link and
// the other to paint plain text instead.
QRect TransactionRowDelegate::linkRect(const QRect &cell, const Transactions &tx) const
{
    if (TxLook::clientId(tx) == u"0"_s)
        return {};
    // The font must have the size and weight used in paintButton, otherwise the measured width
    // would not fit the painted name.
    QFont f = view()->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const QString name = tx.clientName.value_or(QString());
    // Keeps 12 pixels free in the cell and 18 for the icon with its gap. In a cell 200 wide the
    // room is 170: a name of 90 gives a link of 108, while a name of 300 is held to 170 and gives
    // 188.
    const int room = cell.width() - 12 - 18;
    const int w = std::min(room, fm.horizontalAdvance(name)) + 18;
    return QRect(cell.center().x() - w / 2, cell.center().y() - 10, w, 20);
}

void TransactionRowDelegate::paintCell(QPainter *p, const Cell &c) const
{
    const Transactions *tx = m_model->at(c.row);
    if (!tx)
        return;
    const QRect &r = c.rect;
    const QString cell = TransactionsTableModel::cellText(*tx, c.column);
    const QColor typeColour = TxTexts::typeColor(tx->transactionType, view(), TxTexts::AllKinds);
    const auto centred = [&](const QString &shown, const QColor &colour, const QFont &f) {
        c.centred(p, shown, colour, f);
    };

    switch (c.column) {
    case TransactionsTableModel::icon: {
        constexpr int tile = 30;
        const QRect tileRect(r.center().x() - tile / 2, r.center().y() - tile / 2, tile, tile);
        RowPaint::tile(p, tileRect, typeColour, 0.12, 8,
                       TxTexts::typeIcon(tx->transactionType, TxTexts::AllKinds), 16);
        break;
    }
    case TransactionsTableModel::type: {
        const Qt::Alignment start = c.rtl ? Qt::AlignRight : Qt::AlignLeft;
        QRect top = c.box.adjusted(0, 9, 0, 0);
        // Two equal lines between margins of 9 at top and bottom. If the cell and its box are 60
        // high, each line gets (60 - 18) / 2 = 21: the first covers 9 to 29 and the second 30 to
        // 50.
        top.setHeight((r.height() - 18) / 2);
        QRect bottom = c.box.adjusted(0, 0, 0, -9);
        bottom.setTop(top.bottom() + 1);
        RowPaint::text(p, top, start | Qt::AlignVCenter, cell, typeColour, c.font(12, QFont::Bold));
        // Without a sequence number only the "#" is shown. The text is isolated before painting so
        // that the sign and its digits keep their order within right-to-left text.
        const QString number
            = u"#"_s + (tx->transactionSeq ? QString::number(*tx->transactionSeq) : QString());
        RowPaint::text(p, bottom, start | Qt::AlignVCenter, isolated(number), c.secondary,
                       c.font(10, QFont::Normal));
        break;
    }
    case TransactionsTableModel::person:
        // A registered client's name is the link button.
        if (linkRect(r, *tx).isEmpty())
            centred(cell, c.secondary, c.font(12, QFont::Normal));
        break;
    case TransactionsTableModel::total:
        centred(isolated(cell), c.text, c.font(12, QFont::DemiBold));
        break;
    case TransactionsTableModel::cash:
        centred(isolated(cell), GlobalColors::success, c.font(12, QFont::Normal));
        break;
    case TransactionsTableModel::bank:
        centred(isolated(cell), GlobalColors::info, c.font(12, QFont::Normal));
        break;
    case TransactionsTableModel::lines:
        RowPaint::chip(p, r, cell, GlobalColors::primaryLight,
                       GlobalColors::withOpacity(GlobalColors::primary, 0.15), c.font(11, QFont::Bold),
                       {.pad = 9});
        break;
    case TransactionsTableModel::status: {
        // Only the colour comes from paidInFull; the words come from statusText. A transaction
        // whose payment state is unknown therefore gets the error colour, whatever its text says.
        const QColor colour = TxLook::paidInFull(*tx) ? GlobalColors::success : GlobalColors::error;
        RowPaint::chip(p, r, cell, colour, GlobalColors::withOpacity(colour, 0.10), c.font(10, QFont::Bold),
                       {});
        break;
    }
    case TransactionsTableModel::by:
        centred(cell, c.secondary, c.font(11, QFont::Normal));
        break;
    case TransactionsTableModel::date:
        centred(isolated(cell), c.secondary, c.font(11, QFont::Normal));
        break;
    default:
        break;
    }
}

// Paints the name and the icon inside the rectangle that linkRect measured; paintCell leaves the
// cell empty for such rows, so the name is not drawn twice.
void TransactionRowDelegate::paintButton(QPainter *p, const Cell &c, const RowButton &link) const
{
    const Transactions *tx = m_model->at(c.row);
    if (!tx)
        return;
    QFont f = c.font(12, QFont::DemiBold);
    f.setUnderline(true);
    // Takes the icon's 18 pixels off the side where the icon stands, the left in right-to-left
    // layout. A link from 46 to 153 then has its name from 64 to 153 and its 14 pixel icon from 46
    // to 59.
    QRect name = link.rect.adjusted(c.rtl ? 18 : 0, 0, c.rtl ? 0 : -18, 0);
    const QString shown = TransactionsTableModel::cellText(*tx, TransactionsTableModel::person);
    RowPaint::text(p, name, Qt::AlignCenter, shown, GlobalColors::primaryLight, f);
    const int iconX = c.rtl ? link.rect.left() : link.rect.right() - 14;
    p->drawPixmap(iconX, link.rect.center().y() - 7,
                  Icons::material(u"open_in_new"_s, GlobalColors::primaryLight, 14));
}

TransactionsTable::TransactionsTable(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"txTable"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the border that applyTheme draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    QStringList titles;
    for (int i = 0; i < TransactionsTableModel::columnCount_; ++i)
        titles.append(TransactionsTableModel::title(i));
    // Also fills m_headerLabels, which sizeColumns needs to give the titles the widths of their
    // columns.
    m_header = columnTitles(this, u"txHeader"_s, 40, titles, m_headerLabels);
    column->addWidget(m_header);

    m_model = new TransactionsTableModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(u"txView"_s);
    m_view->setAccessibleName(u"المعاملات"_s);
    m_delegate = new TransactionRowDelegate(m_model, m_view);
    setUpPaintedTable(m_view, m_model, m_delegate, [this] { sizeColumns(); });
    enterTaps(m_view, m_delegate);
    connect(m_delegate, &TransactionRowDelegate::rowTapped, this, &TransactionsTable::rowTapped);
    connect(m_delegate, &TransactionRowDelegate::clientTapped, this, &TransactionsTable::clientTapped);
    m_states = new ListStates(this, m_view,
                              {.icon = u"receipt_long"_s,
                               .iconPx = 64,
                               .title = u"لا توجد معاملات"_s,
                               .hint = u"جرّب تغيير نطاق التاريخ أو الفلتر"_s},
                              u"txEmpty"_s);
    // The states widget takes the view's place in the layout, as it decides in showFor whether the
    // rows or the empty state are seen.
    column->addWidget(m_states, 1);

    m_footer = new QWidget(this);
    m_footer->setObjectName(u"txFooter"_s);
    m_footer->setAttribute(Qt::WA_StyledBackground);
    m_footer->setFixedHeight(40);
    auto *footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(16, 0, 16, 0);
    footerRow->setSpacing(8);
    m_count = plainLabel(QString(), m_footer);
    m_count->setObjectName(u"txCount"_s);
    m_searchChip = plainLabel(u"نتائج البحث"_s, m_footer);
    m_searchChip->setObjectName(u"txSearchChip"_s);
    m_searchChip->hide();
    footerRow->addWidget(m_count);
    footerRow->addWidget(m_searchChip);
    footerRow->addStretch(1);
    column->addWidget(m_footer);
}

// The order matters. The count is read before the rows are moved away, and the scroll position
// before the reset, which can lose it. The selection is set after the new rows are in, and the
// widths come after showFor, since they depend on whether the view is visible.
void TransactionsTable::render(TransactionRows rows, bool loading, bool searching,
                               const Transactions *selected)
{
    const qsizetype count = rows.size();
    const int scroll = m_view->verticalScrollBar()->value();
    m_delegate->clearFades();
    m_model->setRows(std::move(rows));
    m_delegate->setSelected(selected);
    m_view->verticalScrollBar()->setValue(scroll);
    // A hovered row beyond the new end is let go: with row 7 hovered and 5 rows left, hovering is
    // cleared. A row number that still exists stays hovered, even if it now shows another
    // transaction.
    if (m_delegate->hoveredRow() >= m_model->rowCount())
        m_delegate->setHoveredRow(-1);
    m_states->showFor(count, loading);
    sizeColumns();
    m_count->setText(QString::number(count) + u" معاملة"_s);
    m_searchChip->setVisible(searching);
}

int TransactionsTable::bodyPage() const
{
    return m_states->page();
}

QRect TransactionsTable::cellRect(int row, int column) const
{
    return m_view->visualRect(m_model->index(row, column));
}

// The header's corner radius of 15 is the frame's 16 less its 1 pixel border, so the two curves
// fit. The viewport is repainted explicitly because the delegate picks the cell colours itself,
// outside the style sheet.
void TransactionsTable::applyTheme()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    setStyleSheet(u"#txTable { background: %1; border: 1px solid %2; border-radius: 16px; }"
                  u"#txHeader { background: %3; border-top-left-radius: 15px; border-top-right-radius: 15px;"
                  u" border-bottom: 1px solid %2; }"
                  u"#txHeader QLabel { color: %4; font-size: 12px; font-weight: 700; }"
                  u"#txFooter { background: transparent; border-top: 1px solid %2; }"
                  u"#txCount { color: %4; font-size: 12px; }"
                  u"#txSearchChip { color: %5; background: %6; border-radius: 8px; padding: 2px 8px;"
                  u" font-size: 11px; font-weight: 600; }"
                  u"QTableView { background: transparent; border: none; }"_s.arg(
                      css(surface), css(border),
                      css(GlobalColors::withOpacity(GlobalColors::card(this), 0.6)), css(secondary),
                      css(GlobalColors::primaryLight),
                      css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_view->viewport()->update();
}

void TransactionsTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    sizeColumns();
}

void TransactionsTable::sizeColumns()
{
    // While the empty state shows, the hidden view has no width: the header's less a scroll bar.
    const int width = m_view->isVisibleTo(this)
        ? m_view->viewport()->width()
        : m_header->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // One list of widths serves both the header labels and the view, which keeps titles and cells
    // in line. With the view hidden, a header of 1000 and a scroll bar of 16, 984 pixels are
    // shared out.
    const QList<int> widths
        = weightedWidths(width, TransactionsTableModel::weights, TransactionsTableModel::columnCount_);
    setColumnWidths(m_view, m_headerLabels, widths);
}
