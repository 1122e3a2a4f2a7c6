#include "screens/transactions/transactions_table.h"

#include "components/general/accessibility.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/list_states.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<int> columnWidths(int total, const int *shares, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += shares[i];
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const int w = i == count - 1 ? total - used : total * shares[i] / sum;
        widths.append(std::max(0, w));
        used += w;
    }
    return widths;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

namespace TxLook {

QColor typeColor(const std::optional<QString> &type, const QWidget *context)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return GlobalColors::success;
    if (t == u"inventory"_s)
        return GlobalColors::info;
    if (t == u"sale_return"_s || t == u"inventory_return"_s)
        return GlobalColors::warning;
    if (t == u"expense"_s || t == u"cashout"_s)
        return GlobalColors::error;
    if (t == u"deposit"_s)
        return GlobalColors::primaryLight;
    return GlobalColors::textSecondary(context);
}

QString typeIcon(const std::optional<QString> &type)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return u"shopping_cart"_s;
    if (t == u"inventory"_s)
        return u"inventory_2"_s;
    if (t == u"sale_return"_s)
        return u"assignment_return"_s;
    if (t == u"inventory_return"_s)
        return u"undo"_s;
    if (t == u"expense"_s)
        return u"money_off"_s;
    if (t == u"deposit"_s)
        return u"arrow_downward"_s;
    if (t == u"cashout"_s)
        return u"arrow_upward"_s;
    return u"receipt"_s;
}

QColor tabColor(const QString &tab)
{
    if (tab == u"مبيعات"_s)
        return GlobalColors::success;
    if (tab == u"مشتريات"_s)
        return GlobalColors::info;
    if (tab == u"مرتجعات"_s)
        return GlobalColors::warning;
    if (tab == u"مصروفات"_s || tab == u"سحب"_s)
        return GlobalColors::error;
    if (tab == u"إيداع"_s)
        return GlobalColors::primaryLight;
    return GlobalColors::primary;
}

QString tabIcon(const QString &tab)
{
    if (tab == u"مبيعات"_s)
        return u"shopping_cart"_s;
    if (tab == u"مشتريات"_s)
        return u"inventory_2"_s;
    if (tab == u"مرتجعات"_s)
        return u"assignment_return"_s;
    if (tab == u"مصروفات"_s)
        return u"money_off"_s;
    if (tab == u"إيداع"_s)
        return u"arrow_downward"_s;
    if (tab == u"سحب"_s)
        return u"arrow_upward"_s;
    return u"inbox"_s;
}

QString clientId(const Transactions &tx)
{
    return tx.transactionClientId.value_or(u"0"_s);
}

QString createdBy(const Transactions &tx)
{
    try {
        return tx.createdByName();
    } catch (const std::exception &) {
        return tx.transactionCreatedBy.value_or(u"-"_s);
    }
}

bool paidInFull(const Transactions &tx)
{
    if (!tx.transactionCashAmount || !tx.transactionBankAmount || !tx.transactionPrice)
        return false;
    return Transactions::isPaidInFull(*tx.transactionCashAmount, *tx.transactionBankAmount, *tx.transactionPrice);
}

QString amount(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 2) : u"-"_s;
}

QString date(const Transactions &tx)
{
    return tx.transactionDateCreated ? tx.transactionDateCreated->left(10) : u"-"_s;
}

} // namespace TxLook

const int TransactionsTableModel::weights[columnCount_] = {1, 2, 3, 2, 2, 2, 1, 2, 2, 3};

QString TransactionsTableModel::title(int column)
{
    static const QStringList titles {u"#"_s,       u"النوع"_s,  u"الشخص"_s, u"الإجمالي"_s, u"نقدي"_s,
                                     u"بنك"_s,     u"منتجات"_s, u"الحالة"_s, u"بواسطة"_s,   u"التاريخ"_s};
    return titles.value(column);
}

int TransactionsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TransactionsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant TransactionsTableModel::data(const QModelIndex &index, int role) const
{
    const Transactions *tx = at(index.row());
    if (!tx)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return cellText(*tx, index.column());
    return {};
}

void TransactionsTableModel::setRows(QList<const Transactions *> rows, QList<QList<Transactions>> pins)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_pins = std::move(pins);
    endResetModel();
}

QString TransactionsTableModel::cellText(const Transactions &tx, int column)
{
    switch (column) {
    case icon:
        return tx.typeAR();
    case type:
        return tx.typeAR();
    case person:
        return tx.clientName.value_or(u"نقدي"_s);
    case total:
        return TxLook::amount(tx.transactionPrice);
    case cash:
        return TxLook::amount(tx.transactionCashAmount);
    case bank:
        return TxLook::amount(tx.transactionBankAmount);
    case lines:
        return QString::number(tx.items.size());
    case status:
        return TxLook::paidInFull(tx) ? u"مكتملة"_s : u"غير مكتملة"_s;
    case by:
        return TxLook::createdBy(tx);
    case date:
        return TxLook::date(tx);
    default:
        return {};
    }
}

TransactionRowDelegate::TransactionRowDelegate(TransactionsTableModel *model, QTableView *view)
    : QStyledItemDelegate(view), m_model(model), m_view(view), m_fade(new RowFade(view, 150))
{}

QSize TransactionRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(80, rowHeight);
}

QColor TransactionRowDelegate::rowBackground(int row) const
{
    const Transactions *tx = m_model->at(row);
    if (!tx)
        return Qt::transparent;
    if (m_selected && tx == m_selected)
        return GlobalColors::withOpacity(GlobalColors::primary, 0.10);
    const QColor card = GlobalColors::card(m_view);
    if (row == m_hovered)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.50);
    if (row % 2 == 1)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.30);
    return Qt::transparent;
}

void TransactionRowDelegate::setSelected(const Transactions *record)
{
    m_selected = record;
    m_view->viewport()->update();
}

void TransactionRowDelegate::setHoveredRow(int row)
{
    if (row == m_hovered)
        return;
    m_hovered = row;
    m_view->viewport()->update();
}

void TransactionRowDelegate::clearFades()
{
    m_fade->clear();
}

QRect TransactionRowDelegate::linkRect(const QRect &cell, const Transactions &tx) const
{
    if (TxLook::clientId(tx) == u"0"_s)
        return {};
    QFont f = m_view->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const QString name = tx.clientName.value_or(QString());
    const int room = cell.width() - 12 - 18;
    const int w = std::min(room, fm.horizontalAdvance(name)) + 18;
    return QRect(cell.center().x() - w / 2, cell.center().y() - 10, w, 20);
}

void TransactionRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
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
    const bool rightmost = column == (rtl ? TransactionsTableModel::icon : TransactionsTableModel::date);
    if (m_selected == tx && rightmost)
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), GlobalColors::primary);
    if (index.row() < m_model->rowCount() - 1) {
        p->setPen(QPen(GlobalColors::withOpacity(GlobalColors::border(m_view), 0.40), 1));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }

    const QColor text = GlobalColors::textPrimary(m_view);
    const QColor secondary = GlobalColors::textSecondary(m_view);
    const QFont base = option.font;
    const auto font = [&base](int px, QFont::Weight weight) {
        QFont f = base;
        f.setPixelSize(px);
        f.setWeight(weight);
        return f;
    };
    const QRect box = r.adjusted(6, 0, -6, 0);
    const auto centred = [&](const QString &shown, const QColor &colour, const QFont &f) {
        p->setFont(f);
        p->setPen(colour);
        p->drawText(box, Qt::AlignCenter, QFontMetrics(f).elidedText(shown, Qt::ElideRight, box.width()));
    };
    const auto chip = [&](const QString &shown, const QColor &ink, const QColor &fill, const QFont &f, int pad) {
        const QFontMetrics fm(f);
        const int room = r.width() - 4;
        const QString fitted = fm.elidedText(shown, Qt::ElideRight, room - 2 * pad);
        const int w = std::min(room, fm.horizontalAdvance(fitted) + 2 * pad);
        const QRect area(r.center().x() - w / 2, r.center().y() - 11, w, 22);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(area), 7, 7);
        p->setFont(f);
        p->setPen(ink);
        p->drawText(area, Qt::AlignCenter, fitted);
    };
    const QString cell = TransactionsTableModel::cellText(*tx, column);
    const QColor typeColour = TxLook::typeColor(tx->transactionType, m_view);

    switch (column) {
    case TransactionsTableModel::icon: {
        constexpr int tile = 30;
        const QRect tileRect(r.center().x() - tile / 2, r.center().y() - tile / 2, tile, tile);
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(typeColour, 0.12));
        p->drawRoundedRect(QRectF(tileRect), 8, 8);
        p->drawPixmap(tileRect.center().x() - 8 + 1, tileRect.center().y() - 8 + 1,
                      Icons::material(TxLook::typeIcon(tx->transactionType), typeColour, 16));
        break;
    }
    case TransactionsTableModel::type: {
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        QRect top = box.adjusted(0, 9, 0, 0);
        top.setHeight((r.height() - 18) / 2);
        QRect bottom = box.adjusted(0, 0, 0, -9);
        bottom.setTop(top.bottom() + 1);
        const QFont label = font(12, QFont::Bold);
        p->setFont(label);
        p->setPen(typeColour);
        p->drawText(top, start | Qt::AlignVCenter, QFontMetrics(label).elidedText(cell, Qt::ElideRight, top.width()));
        const QFont small = font(10, QFont::Normal);
        p->setFont(small);
        p->setPen(secondary);
        const QString number = u"#"_s + (tx->transactionSeq ? QString::number(*tx->transactionSeq) : QString());
        p->drawText(bottom, start | Qt::AlignVCenter, isolated(number));
        break;
    }
    case TransactionsTableModel::person: {
        const QRect link = linkRect(r, *tx);
        if (link.isEmpty()) {
            centred(cell, secondary, font(12, QFont::Normal));
            break;
        }
        QFont f = font(12, QFont::DemiBold);
        f.setUnderline(true);
        QRect name = link.adjusted(rtl ? 18 : 0, 0, rtl ? 0 : -18, 0);
        p->setFont(f);
        p->setPen(GlobalColors::primaryLight);
        p->drawText(name, Qt::AlignCenter, QFontMetrics(f).elidedText(cell, Qt::ElideRight, name.width()));
        const int iconX = rtl ? link.left() : link.right() - 14;
        p->drawPixmap(iconX, link.center().y() - 7, Icons::material(u"open_in_new"_s, GlobalColors::primaryLight, 14));
        break;
    }
    case TransactionsTableModel::total:
        centred(isolated(cell), text, font(12, QFont::DemiBold));
        break;
    case TransactionsTableModel::cash:
        centred(isolated(cell), GlobalColors::success, font(12, QFont::Normal));
        break;
    case TransactionsTableModel::bank:
        centred(isolated(cell), GlobalColors::info, font(12, QFont::Normal));
        break;
    case TransactionsTableModel::lines:
        chip(cell, GlobalColors::primaryLight, GlobalColors::withOpacity(GlobalColors::primary, 0.15),
             font(11, QFont::Bold), 9);
        break;
    case TransactionsTableModel::status: {
        const QColor colour = TxLook::paidInFull(*tx) ? GlobalColors::success : GlobalColors::error;
        chip(cell, colour, GlobalColors::withOpacity(colour, 0.10), font(10, QFont::Bold), 6);
        break;
    }
    case TransactionsTableModel::by:
        centred(cell, secondary, font(11, QFont::Normal));
        break;
    case TransactionsTableModel::date:
        centred(isolated(cell), secondary, font(11, QFont::Normal));
        break;
    default:
        break;
    }
    p->restore();
}

TransactionsTable::TransactionsTable(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"txTable"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(u"txHeader"_s);
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setFixedHeight(40);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    for (int i = 0; i < TransactionsTableModel::columnCount_; ++i) {
        auto *label = plainLabel(TransactionsTableModel::title(i), m_header);
        label->setAlignment(Qt::AlignCenter);
        headerRow->addWidget(label);
        m_headerLabels.append(label);
    }
    headerRow->addStretch(1);
    column->addWidget(m_header);

    m_model = new TransactionsTableModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(u"txView"_s);
    m_view->setAccessibleName(u"المعاملات"_s);
    m_view->setModel(m_model);
    m_delegate = new TransactionRowDelegate(m_model, m_view);
    m_view->setItemDelegate(m_delegate);
    setUpRowTable(m_view, TransactionRowDelegate::rowHeight);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTableView::entered, this, [this](const QModelIndex &index) {
        m_delegate->setHoveredRow(index.isValid() ? index.row() : -1);
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const Transactions *tx = m_model->at(index.row());
        if (!tx)
            return;
        const QRect cell = m_view->visualRect(index);
        if (index.column() == TransactionsTableModel::person && m_delegate->linkRect(cell, *tx).contains(m_lastRelease)) {
            emit clientTapped(tx);
            return;
        }
        emit rowTapped(tx);
    });
    Accessibility::exposeRows(m_view, [this](const QModelIndex &index) {
        Accessibility::PaintedRow row;
        const Transactions *tx = m_model->at(index.row());
        if (!tx)
            return row;
        row.name = Accessibility::rowText(index);
        row.activate = [this, tx] { emit rowTapped(tx); };
        const QModelIndex person = index.siblingAtColumn(TransactionsTableModel::person);
        const QRect link = m_delegate->linkRect(m_view->visualRect(person), *tx);
        if (!link.isNull())
            row.buttons.append({tx->clientName.value_or(QString()), [this, tx] { emit clientTapped(tx); }, link});
        return row;
    });
    m_states = new ListStates(this, m_view,
                              {u"receipt_long"_s, 64, u"لا توجد معاملات"_s, u"جرّب تغيير نطاق التاريخ أو الفلتر"_s},
                              u"txEmpty"_s);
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

void TransactionsTable::render(QList<const Transactions *> rows, QList<QList<Transactions>> pins, bool loading,
                               bool searching, const Transactions *selected)
{
    const qsizetype count = rows.size();
    const int scroll = m_view->verticalScrollBar()->value();
    m_delegate->clearFades();
    m_model->setRows(std::move(rows), std::move(pins));
    m_delegate->setSelected(selected);
    m_view->verticalScrollBar()->setValue(scroll);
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
                      css(surface), css(border), css(GlobalColors::withOpacity(GlobalColors::card(this), 0.6)),
                      css(secondary), css(GlobalColors::primaryLight),
                      css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_view->viewport()->update();
}

void TransactionsTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    sizeColumns();
}

bool TransactionsTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Leave)
        m_delegate->setHoveredRow(-1);
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    // Where the tap ended: the row's tap or the name's link.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_lastRelease = static_cast<QMouseEvent *>(event)->position().toPoint();
    return QFrame::eventFilter(watched, event);
}

void TransactionsTable::sizeColumns()
{
    // While the empty state shows, the hidden view has no width: the header's less a scroll bar.
    const int width = m_view->isVisibleTo(this)
        ? m_view->viewport()->width()
        : m_header->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    const QList<int> widths = columnWidths(width, TransactionsTableModel::weights, TransactionsTableModel::columnCount_);
    for (int i = 0; i < widths.size(); ++i) {
        m_view->setColumnWidth(i, widths.at(i));
        m_headerLabels.at(i)->setFixedWidth(widths.at(i));
    }
}
