#include "screens/employees/employee_transactions.h"

#include "components/general/accessibility.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/plain_label.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "screens/employees/employee_tx_chip.h"
#include "screens/employees/employee_tx_texts.h"
#include "src/app_colors.h"

#include <QEvent>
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
    : QAbstractTableModel(parent), m_transactions(std::move(transactions))
{}

int EmployeeTxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EmployeeTxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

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
        return EmployeeTx::amount(tx.transactionPrice);
    case cash:
        return EmployeeTx::amount(tx.transactionCashAmount);
    case bank:
        return EmployeeTx::amount(tx.transactionBankAmount);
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
        if (index.column() == type)
            return tx->typeAR() + u' ' + EmployeeTx::number(*tx);
        return cellText(*tx, index.column());
    }
    return {};
}

void EmployeeTxModel::setRows(QList<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- EmployeeTxDelegate ------------------------------------------------------------------------

EmployeeTxDelegate::EmployeeTxDelegate(EmployeeTxModel *model, QTableView *view)
    : QStyledItemDelegate(view), m_model(model), m_view(view), m_fade(new RowFade(view, 150))
{
    connect(model, &QAbstractItemModel::modelReset, m_fade, &RowFade::clear);
}

QSize EmployeeTxDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(60, rowHeight);
}

QColor EmployeeTxDelegate::rowBackground(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return Qt::transparent;
    if (m_selected && m_model->source(row) == *m_selected)
        return GlobalColors::withOpacity(GlobalColors::primary, 0.10);
    const QColor card = GlobalColors::card(m_view);
    if (row == m_hovered)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.50);
    if (row % 2 == 1)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.25);
    return Qt::transparent;
}

void EmployeeTxDelegate::setSelected(std::optional<int> source)
{
    m_selected = source;
    m_view->viewport()->update();
}

void EmployeeTxDelegate::setHoveredRow(int row)
{
    if (row == m_hovered)
        return;
    m_hovered = row;
    m_view->viewport()->update();
}

void EmployeeTxDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Transactions *tx = m_model->at(index.row());
    if (!tx)
        return;
    const QRect r = option.rect;
    const int column = index.column();
    const bool rtl = m_view->layoutDirection() == Qt::RightToLeft;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    const QColor background = m_fade->colour(index.row(), rowBackground(index.row()));
    if (background.alpha() > 0)
        p->fillRect(r, background);
    // The selected row: a primary bar along its right edge.
    const bool selected = m_selected && m_model->source(index.row()) == *m_selected;
    const bool rightmost = column == (rtl ? EmployeeTxModel::type : EmployeeTxModel::date);
    if (selected && rightmost)
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), GlobalColors::primary);
    if (index.row() < m_model->rowCount() - 1) {
        p->setPen(QPen(GlobalColors::withOpacity(GlobalColors::border(m_view), 0.40), 1));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }

    const QColor text = GlobalColors::textPrimary(m_view);
    const QColor secondary = GlobalColors::textSecondary(m_view);
    QFont base = option.font;
    const auto font = [&base](int px, bool bold) {
        QFont f = base;
        f.setPixelSize(px);
        f.setBold(bold);
        return f;
    };
    const QRect box = r.adjusted(6, 0, -6, 0);
    const auto centred = [&](const QString &shown, const QColor &colour, const QFont &f) {
        p->setFont(f);
        p->setPen(colour);
        p->drawText(box, Qt::AlignCenter, QFontMetrics(f).elidedText(shown, Qt::ElideRight, box.width()));
    };
    const QString cell = EmployeeTxModel::cellText(*tx, column);

    switch (column) {
    case EmployeeTxModel::type: {
        const QColor colour = EmployeeTx::typeColor(tx->transactionType, m_view);
        constexpr int tile = 28;
        QRect tileRect(0, r.center().y() - tile / 2, tile, tile);
        if (rtl)
            tileRect.moveRight(r.right() - 8);
        else
            tileRect.moveLeft(r.left() + 8);
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(colour, 0.12));
        p->drawRoundedRect(QRectF(tileRect), 8, 8);
        p->drawPixmap(tileRect.center().x() - 8 + 1, tileRect.center().y() - 8 + 1,
                      Icons::material(EmployeeTx::rowIcon(tx->transactionType), colour, 16));
        QRect texts = rtl ? QRect(r.left() + 2, r.top() + 8, tileRect.left() - 6 - r.left() - 2, r.height() - 16)
                          : QRect(tileRect.right() + 6, r.top() + 8, r.right() - 2 - tileRect.right() - 6, r.height() - 16);
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        QRect top = texts;
        top.setHeight(texts.height() / 2);
        QRect bottom = texts;
        bottom.setTop(top.bottom() + 1);
        const QFont label = font(11, true);
        p->setFont(label);
        p->setPen(colour);
        p->drawText(top, start | Qt::AlignVCenter, QFontMetrics(label).elidedText(cell, Qt::ElideRight, top.width()));
        const QFont small = font(10, false);
        p->setFont(small);
        p->setPen(secondary);
        p->drawText(bottom, start | Qt::AlignVCenter,
                    isolated(QFontMetrics(small).elidedText(EmployeeTx::number(*tx), Qt::ElideRight, bottom.width())));
        break;
    }
    case EmployeeTxModel::client:
        centred(cell, text, font(12, false));
        break;
    case EmployeeTxModel::total:
        centred(isolated(cell), text, font(12, true));
        break;
    case EmployeeTxModel::cash:
        centred(isolated(cell), cell == u"-"_s ? secondary : GlobalColors::success, font(12, false));
        break;
    case EmployeeTxModel::bank:
        centred(isolated(cell), cell == u"-"_s ? secondary : GlobalColors::info, font(12, false));
        break;
    case EmployeeTxModel::status: {
        const std::optional<bool> paid = EmployeeTx::paidInFull(*tx);
        const QColor colour = !paid ? secondary : *paid ? GlobalColors::success : GlobalColors::error;
        const QFont f = font(10, true);
        const QFontMetrics fm(f);
        const int room = r.width() - 4;
        const QString shown = fm.elidedText(cell, Qt::ElideRight, room - 12);
        const int w = std::min(room, fm.horizontalAdvance(shown) + 12);
        const QRect chip(r.center().x() - w / 2, r.center().y() - 11, w, 22);
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(colour, 0.10));
        p->drawRoundedRect(QRectF(chip), 7, 7);
        p->setFont(f);
        p->setPen(colour);
        p->drawText(chip, Qt::AlignCenter, shown);
        break;
    }
    case EmployeeTxModel::date:
        centred(isolated(cell), secondary, font(11, false));
        break;
    default:
        break;
    }
    p->restore();
}

// --- EmployeeTransactionsTab -------------------------------------------------------------------

EmployeeTransactionsTab::EmployeeTransactionsTab(QWidget *parent, const Users &employee)
    : QWidget(parent), m_filter(EmployeeTx::filters().first())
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
    const QStringList icons{u"inbox"_s, u"shopping_cart"_s, u"inventory_2"_s, u"assignment_return"_s};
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

    m_header = new QWidget(this);
    m_header->setObjectName(u"txHeader"_s);
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setFixedHeight(36);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    const QStringList titles{u"النوع"_s, u"العميل"_s, u"الإجمالي"_s, u"نقدي"_s, u"بنك"_s, u"الحالة"_s, u"التاريخ"_s};
    for (const QString &title : titles) {
        auto *label = plainLabel(title, m_header);
        label->setAlignment(Qt::AlignCenter);
        headerRow->addWidget(label);
        m_headerLabels.append(label);
    }
    headerRow->addStretch(1);
    column->addWidget(m_header);

    // Rows, or the empty state.
    m_stack = new QStackedWidget(this);
    m_model = new EmployeeTxModel(employee.transactions, this);
    m_view = new QTableView(m_stack);
    m_view->setObjectName(u"txView"_s);
    m_view->setModel(m_model);
    m_delegate = new EmployeeTxDelegate(m_model, m_view);
    m_view->setItemDelegate(m_delegate);
    setUpRowTable(m_view, EmployeeTxDelegate::rowHeight);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTableView::entered, this, [this](const QModelIndex &index) {
        m_delegate->setHoveredRow(index.isValid() ? index.row() : -1);
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const int source = m_model->source(index.row());
        if (source >= 0)
            emit transactionPicked(source);
    });
    Accessibility::exposeRows(m_view, [this](const QModelIndex &index) {
        Accessibility::PaintedRow row{Accessibility::rowText(index), {}, {}};
        if (const int source = m_model->source(index.row()); source >= 0)
            row.activate = [this, source] { emit transactionPicked(source); };
        return row;
    });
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
    m_stack->addWidget(empty);
    column->addWidget(m_stack, 1);

    render();
    GlobalColors::watch(this, [this] { applyTheme(); });
}

bool EmployeeTransactionsTab::showsEmptyState() const
{
    return m_stack->currentIndex() == 1;
}

void EmployeeTransactionsTab::setSelected(std::optional<int> index)
{
    m_selected = index;
    m_delegate->setSelected(index);
}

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
    const QList<int> rows = EmployeeTx::filtered(m_model->transactions(), m_filter);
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
    setStyleSheet(u"#txHeader { background: %1; }"
                  u"#employeeTransactionsTab QTableView { background: transparent; border: none; }"
                  u"#txEmpty { background: transparent; }"
                  u"#txCountPill { background: %2; border-radius: 14px; }"
                  u"#txCount { color: %3; font-size: 12px; font-weight: 700; background: transparent; }"_s.arg(
                      css(GlobalColors::withOpacity(card, card.alphaF() * 0.5)),
                      css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.10)),
                      css(GlobalColors::primaryLight)));
    m_pillIcon->setPixmap(Icons::material(u"numbers"_s, GlobalColors::primaryLight, 14));
    for (QLabel *label : std::as_const(m_headerLabels))
        label->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 700; background: transparent;"_s.arg(css(secondary)));
    m_emptyIcon->setPixmap(Icons::material(u"receipt"_s, GlobalColors::withOpacity(secondary, 0.35), 64));
    m_emptyText->setStyleSheet(u"color: %1; font-size: 15px; font-weight: 600;"_s.arg(css(secondary)));
    for (EmployeeTxChip *chip : std::as_const(m_chips))
        chip->update();
    m_view->viewport()->update();
}

void EmployeeTransactionsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

bool EmployeeTransactionsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Leave)
        m_delegate->setHoveredRow(-1);
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    return QWidget::eventFilter(watched, event);
}

void EmployeeTransactionsTab::sizeColumns()
{
    const int width = m_view->viewport()->width();
    QList<int> widths = EmployeeTx::columnWidths(width, weights, int(std::size(weights)));
    // The type column keeps room for its tile and its longest label ("مرتجع مشتريات") while the
    // side panel narrows the table; the other columns share the rest by their weights.
    QFont label = font();
    label.setPixelSize(11);
    label.setBold(true);
    const int typeRoom = 8 + 28 + 6 + QFontMetrics(label).horizontalAdvance(u"مرتجع مشتريات"_s) + 4;
    if (widths.first() < typeRoom && width > 2 * typeRoom) {
        const QList<int> rest = EmployeeTx::columnWidths(width - typeRoom, weights + 1, int(std::size(weights)) - 1);
        widths = QList<int>{typeRoom} + rest;
    }
    for (int i = 0; i < widths.size(); ++i) {
        m_view->setColumnWidth(i, widths.at(i));
        m_headerLabels.at(i)->setFixedWidth(widths.at(i));
    }
}
