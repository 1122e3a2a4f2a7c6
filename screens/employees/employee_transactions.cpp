#include "screens/employees/employee_transactions.h"

#include "components/general/accessibility.h"
#include "components/general/icons.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "components/pdf_layout/money_text.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// Flex weights of the columns, in column order.
constexpr int weights[] = {2, 3, 2, 2, 2, 2, 3};

QString css(const QColor &c)
{
    return GlobalColors::css(c);
}

// Numbers keep their left-to-right order inside right-to-left lines.
QString isolated(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFrame *rule(QWidget *parent, QList<QFrame *> &rules)
{
    auto *r = new QFrame(parent);
    r->setProperty("role", u"rule"_s);
    r->setFixedHeight(1);
    rules.append(r);
    return r;
}

// The cell widths for a row of width total, by the weights; the last takes what is left.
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

} // namespace

// --- Shared texts ------------------------------------------------------------------------------

namespace EmployeeTx {

const QStringList &filters()
{
    static const QStringList list{u"الكل"_s, u"مبيعات"_s, u"مشتريات"_s, u"مرتجع"_s};
    return list;
}

QList<int> filtered(const QList<Transactions> &transactions, const QString &filter)
{
    const auto passes = [&filter](const Transactions &tx) {
        const QString type = tx.transactionType.value_or(QString());
        if (filter == u"مبيعات"_s)
            return type == u"sale"_s;
        if (filter == u"مشتريات"_s)
            return type == u"inventory"_s;
        if (filter == u"مرتجع"_s)
            return type == u"sale_return"_s || type == u"inventory_return"_s;
        return true;
    };
    QList<int> rows;
    for (int i = 0; i < transactions.size(); ++i) {
        if (passes(transactions.at(i)))
            rows.append(i);
    }
    return rows;
}

QColor typeColor(const std::optional<QString> &type, const QWidget *context)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return GlobalColors::success;
    if (t == u"inventory"_s)
        return GlobalColors::info;
    if (t == u"sale_return"_s || t == u"inventory_return"_s)
        return GlobalColors::warning;
    if (t == u"expense"_s)
        return GlobalColors::error;
    return GlobalColors::textSecondary(context);
}

QString rowIcon(const std::optional<QString> &type)
{
    const QString t = type.value_or(QString());
    if (t == u"sale"_s)
        return u"shopping_cart"_s;
    if (t == u"inventory"_s)
        return u"inventory_2"_s;
    if (t == u"sale_return"_s || t == u"inventory_return"_s)
        return u"assignment_return"_s;
    return u"receipt"_s;
}

QString panelIcon(const std::optional<QString> &type)
{
    return type == u"expense"_s ? u"money_off"_s : rowIcon(type);
}

QString number(const Transactions &tx)
{
    if (tx.transactionSeq)
        return u"#"_s + QString::number(*tx.transactionSeq);
    if (tx.transactionId)
        return u"#"_s + QString::number(*tx.transactionId);
    return u"#-"_s;
}

QString amount(const std::optional<double> &value)
{
    return value ? plainMoney(*value) : u"-"_s;
}

QString date(const Transactions &tx)
{
    const QString created = tx.transactionDateCreated.value_or(QString());
    return created.isEmpty() ? u"-"_s : created.left(10);
}

QString client(const Transactions &tx)
{
    return tx.clientName.value_or(u"نقدي"_s);
}

std::optional<bool> paidInFull(const Transactions &tx)
{
    if (!tx.transactionCashAmount || !tx.transactionBankAmount || !tx.transactionPrice)
        return std::nullopt;
    return Transactions::isPaidInFull(*tx.transactionCashAmount, *tx.transactionBankAmount, *tx.transactionPrice);
}

QString status(const Transactions &tx)
{
    // The record's own text needs all three amounts.
    return paidInFull(tx) ? tx.statusAr() : u"-"_s;
}

double lineTotal(const TransactionItem &item)
{
    return item.itemPrice.value_or(0) * double(item.itemQuantity.value_or(1));
}

} // namespace EmployeeTx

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

// --- EmployeeTxChip ----------------------------------------------------------------------------

EmployeeTxChip::EmployeeTxChip(const QString &text, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_anim(new QVariantAnimation(this))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_anim->setDuration(180);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_level = v.toDouble();
        update();
    });
}

void EmployeeTxChip::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    m_anim->stop();
    if (!isVisible()) {
        m_level = chosen ? 1 : 0;
        update();
        return;
    }
    m_anim->setStartValue(m_level);
    m_anim->setEndValue(chosen ? 1.0 : 0.0);
    m_anim->start();
}

QSize EmployeeTxChip::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 16 + 6 + 28, 32);
}

void EmployeeTxChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = m_level;
    const QColor border = RowFade::mix(GlobalColors::border(this), GlobalColors::withOpacity(GlobalColors::primary, 0.5), t);
    const QColor fill = RowFade::mix(GlobalColors::withOpacity(GlobalColors::primary, 0), GlobalColors::withOpacity(GlobalColors::primary, 0.15), t);
    const QColor fg = RowFade::mix(GlobalColors::textSecondary(this), GlobalColors::primaryLight, t);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    QFont f = font();
    f.setPixelSize(12);
    f.setBold(t >= 0.5);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSide = 16;
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    const int content = iconSide + 6 + textWidth;
    const int startX = (width() - content) / 2;
    const int iconX = rtl ? width() - startX - iconSide : startX;
    p.drawPixmap(iconX, (height() - iconSide) / 2, Icons::material(m_icon, fg, iconSide));
    const QRect textRect = rtl ? QRect(startX, 0, textWidth, height()) : QRect(startX + iconSide + 6, 0, textWidth, height());
    p.setFont(f);
    p.setPen(fg);
    p.drawText(textRect.adjusted(-2, 0, 2, 0), Qt::AlignCenter, text());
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
    QList<int> widths = columnWidths(width, weights, int(std::size(weights)));
    // The type column keeps room for its tile and its longest label ("مرتجع مشتريات") while the
    // side panel narrows the table; the other columns share the rest by their weights.
    QFont label = font();
    label.setPixelSize(11);
    label.setBold(true);
    const int typeRoom = 8 + 28 + 6 + QFontMetrics(label).horizontalAdvance(u"مرتجع مشتريات"_s) + 4;
    if (widths.first() < typeRoom && width > 2 * typeRoom) {
        const QList<int> rest = columnWidths(width - typeRoom, weights + 1, int(std::size(weights)) - 1);
        widths = QList<int>{typeRoom} + rest;
    }
    for (int i = 0; i < widths.size(); ++i) {
        m_view->setColumnWidth(i, widths.at(i));
        m_headerLabels.at(i)->setFixedWidth(widths.at(i));
    }
}

// --- Product lines -----------------------------------------------------------------------------

int EmployeeTxItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant EmployeeTxItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const TransactionItem &item = m_lines.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item.productName.value_or(QString()) + u' ' + quantityText(item) + u' ' + priceText(item) + u' '
            + totalText(item);
    return {};
}

void EmployeeTxItemsModel::setLines(QList<TransactionItem> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

QString EmployeeTxItemsModel::quantityText(const TransactionItem &item)
{
    return u"×"_s + (item.itemQuantity ? QString::number(*item.itemQuantity) : u"-"_s);
}

QString EmployeeTxItemsModel::priceText(const TransactionItem &item)
{
    return EmployeeTx::amount(item.itemPrice);
}

QString EmployeeTxItemsModel::totalText(const TransactionItem &item)
{
    return plainMoney(EmployeeTx::lineTotal(item));
}

namespace {
// Flex weights of a product line: name, quantity, price, total; and its inner padding.
constexpr int itemWeights[] = {3, 1, 1, 1};
constexpr int itemPadding = 10;
} // namespace

QSize EmployeeTxItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(200, rowHeight + gap);
}

void EmployeeTxItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const EmployeeTxItemsModel *>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const TransactionItem &item = model->line(index.row());
    const QWidget *context = option.widget;
    const bool rtl = option.direction == Qt::RightToLeft;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect.adjusted(0, 0, 0, -gap);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.05));
    p->drawRoundedRect(QRectF(box), 10, 10);

    const QRect inner = box.adjusted(itemPadding, 0, -itemPadding, 0);
    const QList<int> widths = columnWidths(inner.width(), itemWeights, int(std::size(itemWeights)));
    QList<QRect> cells;
    int offset = 0;
    for (int w : widths) {
        cells.append(rtl ? QRect(inner.right() + 1 - offset - w, inner.top(), w, inner.height())
                         : QRect(inner.left() + offset, inner.top(), w, inner.height()));
        offset += w;
    }
    const QColor text = GlobalColors::textPrimary(context);
    const QColor secondary = GlobalColors::textSecondary(context);
    const auto font = [&option](int px, bool bold) {
        QFont f = option.font;
        f.setPixelSize(px);
        f.setBold(bold);
        return f;
    };

    // Name, with the category beneath when there is one.
    const QRect nameCell = cells.at(0).adjusted(0, 6, -4, -6);
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const QFont nameFont = font(12, true);
    const QString name = item.productName.value_or(QString());
    const bool category = item.productCategory.has_value() && !item.productCategory->isEmpty();
    QRect nameRect = nameCell;
    if (category)
        nameRect.setHeight(nameCell.height() / 2 + 2);
    p->setFont(nameFont);
    p->setPen(text);
    p->drawText(nameRect, start | (category ? Qt::AlignBottom : Qt::AlignVCenter),
                QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, nameRect.width()));
    if (category) {
        const QFont small = font(10, false);
        QRect catRect = nameCell;
        catRect.setTop(nameRect.bottom() + 2);
        p->setFont(small);
        p->setPen(secondary);
        p->drawText(catRect, start | Qt::AlignTop,
                    QFontMetrics(small).elidedText(*item.productCategory, Qt::ElideRight, catRect.width()));
    }

    const QFont chipFont = font(11, true);
    const QString qty = EmployeeTxItemsModel::quantityText(item);
    const QRect qtyCell = cells.at(1);
    const int chipW = std::min(qtyCell.width(), QFontMetrics(chipFont).horizontalAdvance(qty) + 14);
    const QRect chip(qtyCell.center().x() - chipW / 2, qtyCell.center().y() - 11, chipW, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.15));
    p->drawRoundedRect(QRectF(chip), 7, 7);
    p->setFont(chipFont);
    p->setPen(GlobalColors::primaryLight);
    p->drawText(chip, Qt::AlignCenter, isolated(qty));

    const QFont priceFont = font(11, false);
    p->setFont(priceFont);
    p->setPen(secondary);
    p->drawText(cells.at(2), Qt::AlignCenter,
                isolated(QFontMetrics(priceFont).elidedText(EmployeeTxItemsModel::priceText(item), Qt::ElideRight, cells.at(2).width())));
    const QFont totalFont = font(11, true);
    p->setFont(totalFont);
    p->setPen(text);
    p->drawText(cells.at(3), Qt::AlignCenter,
                isolated(QFontMetrics(totalFont).elidedText(EmployeeTxItemsModel::totalText(item), Qt::ElideRight, cells.at(3).width())));
    p->restore();
}

// --- EmployeeTxDetailPanel ---------------------------------------------------------------------

EmployeeTxDetailPanel::EmployeeTxDetailPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"employeeTxPanel"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    // Clear of the window's left edge; the main area's margin lies on its other side.
    outer->setContentsMargins(16, 16, 0, 16);
    outer->setSpacing(0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(u"txPanelFrame"_s);
    outer->addWidget(m_frame);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // Header: type tile, type label and number, close.
    m_head = new QWidget(m_frame);
    m_head->setObjectName(u"txPanelHead"_s);
    m_head->setAttribute(Qt::WA_StyledBackground);
    auto *headRow = new QHBoxLayout(m_head);
    headRow->setContentsMargins(14, 12, 14, 12);
    headRow->setSpacing(10);
    m_typeTile = new QLabel(m_head);
    m_typeTile->setObjectName(u"txTypeTile"_s);
    m_typeTile->setFixedSize(38, 38);
    m_typeTile->setAlignment(Qt::AlignCenter);
    headRow->addWidget(m_typeTile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_typeLabel = plainLabel(QString(), m_head);
    m_typeLabel->setObjectName(u"txTypeLabel"_s);
    m_number = plainLabel(QString(), m_head);
    m_number->setObjectName(u"txInvoiceNumber"_s);
    titles->addWidget(m_typeLabel);
    titles->addWidget(m_number);
    headRow->addLayout(titles, 1);
    m_close = new QToolButton(m_head);
    m_close->setObjectName(u"txPanelClose"_s);
    m_close->setAccessibleName(u"إغلاق"_s);
    m_close->setToolTip(u"إغلاق"_s);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedSize(32, 32);
    m_close->setIconSize(QSize(18, 18));
    connect(m_close, &QToolButton::clicked, this, &EmployeeTxDetailPanel::closeRequested);
    headRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(m_head);
    column->addWidget(rule(m_frame, m_rules));

    auto *scroll = new QScrollArea(m_frame);
    scroll->setObjectName(u"txPanelScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(u"txPanelBody"_s);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(14, 14, 14, 14);
    bodyColumn->setSpacing(12);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_clientCard = new QFrame(body);
    m_clientCard->setProperty("role", u"card"_s);
    auto *clientRow = new QHBoxLayout(m_clientCard);
    clientRow->setContentsMargins(12, 10, 12, 10);
    clientRow->setSpacing(10);
    m_avatar = new QLabel(m_clientCard);
    m_avatar->setObjectName(u"txClientAvatar"_s);
    m_avatar->setFixedSize(34, 34);
    m_avatar->setAlignment(Qt::AlignCenter);
    clientRow->addWidget(m_avatar);
    auto *clientTexts = new QVBoxLayout;
    clientTexts->setSpacing(1);
    auto *clientCaption = plainLabel(u"العميل"_s, m_clientCard);
    clientCaption->setProperty("role", u"secondary"_s);
    m_clientName = plainLabel(QString(), m_clientCard);
    m_clientName->setObjectName(u"txClientName"_s);
    m_clientName->setWordWrap(true);
    clientTexts->addWidget(clientCaption);
    clientTexts->addWidget(m_clientName);
    clientRow->addLayout(clientTexts, 1);
    bodyColumn->addWidget(m_clientCard);

    m_payCard = section(u"payments"_s, u"تفاصيل الدفع"_s, body, nullptr);
    m_price = detRow(m_payCard, u"txPrice"_s, u"الإجمالي"_s, true);
    m_cash = detRow(m_payCard, u"txCash"_s, u"نقدي"_s, false);
    m_bankValue = detRow(m_payCard, u"txBank"_s, u"بنك"_s, false);
    m_paid = detRow(m_payCard, u"txPaid"_s, u"المحصّل"_s, false);
    m_payCard->layout()->addWidget(rule(m_payCard, m_rules));
    m_status = detRow(m_payCard, u"txStatus"_s, u"الحالة"_s, true);
    bodyColumn->addWidget(m_payCard);

    m_itemsCard = section(u"inventory_2"_s, QString(), body, &m_itemsTitle);
    m_itemsTitle->setObjectName(u"txItemsTitle"_s);
    auto *itemHead = new QHBoxLayout;
    itemHead->setContentsMargins(itemPadding, 0, itemPadding, 0);
    itemHead->setSpacing(0);
    const QStringList heads{u"المنتج"_s, u"الكمية"_s, u"السعر"_s, u"الإجمالي"_s};
    for (int i = 0; i < heads.size(); ++i) {
        auto *h = plainLabel(heads.at(i), m_itemsCard);
        h->setAlignment(i == 0 ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
        h->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        itemHead->addWidget(h, itemWeights[i]);
        m_itemHeaders.append(h);
    }
    auto *itemsLayout = static_cast<QVBoxLayout *>(m_itemsCard->layout());
    itemsLayout->addLayout(itemHead);
    itemsLayout->addWidget(rule(m_itemsCard, m_rules));
    m_itemsModel = new EmployeeTxItemsModel(this);
    m_items = new QListView(m_itemsCard);
    m_items->setObjectName(u"txItems"_s);
    m_items->setModel(m_itemsModel);
    m_items->setItemDelegate(new EmployeeTxItemDelegate(m_items));
    m_items->setUniformItemSizes(true);
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setFocusPolicy(Qt::NoFocus);
    m_items->setFrameShape(QFrame::NoFrame);
    m_items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_items->viewport()->setAutoFillBackground(false);
    itemsLayout->addWidget(m_items);
    bodyColumn->addWidget(m_itemsCard);
    bodyColumn->addStretch(1);

    show(Transactions(), u"ج.م"_s);
    GlobalColors::watch(this, [this] { render(); });
}

QFrame *EmployeeTxDetailPanel::section(const QString &icon, const QString &title, QWidget *parent, QLabel **titleLabel)
{
    auto *card = new QFrame(parent);
    card->setProperty("role", u"card"_s);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *iconLabel = new QLabel(card);
    iconLabel->setFixedSize(16, 16);
    m_sectionIcons.append(iconLabel);
    m_sectionIconNames.append(icon);
    auto *t = plainLabel(title, card);
    t->setProperty("role", u"sectionTitle"_s);
    head->addWidget(iconLabel);
    head->addWidget(t, 1);
    col->addLayout(head);
    col->addWidget(rule(card, m_rules));
    if (titleLabel)
        *titleLabel = t;
    return card;
}

QLabel *EmployeeTxDetailPanel::detRow(QFrame *card, const QString &name, const QString &label, bool bold)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *l = plainLabel(label, card);
    l->setProperty("role", u"secondary"_s);
    auto *v = plainLabel(QString(), card);
    v->setObjectName(name);
    v->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    v->setProperty("bold", bold);
    row->addWidget(l);
    row->addStretch(1);
    row->addWidget(v);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return v;
}

void EmployeeTxDetailPanel::show(const Transactions &tx, const QString &currency)
{
    m_tx = tx;
    m_currency = currency;
    const auto money = [&currency](const std::optional<double> &value) {
        return value ? isolated(plainMoney(*value)) + u' ' + currency : u"-"_s;
    };
    m_typeLabel->setText(tx.typeAR());
    m_number->setText(u"فاتورة "_s + isolated(EmployeeTx::number(tx)));
    m_clientName->setText(EmployeeTx::client(tx));
    m_price->setText(money(tx.transactionPrice));
    m_cash->setText(money(tx.transactionCashAmount));
    m_bankValue->setText(money(tx.transactionBankAmount));
    const bool anyPaid = tx.transactionCashAmount || tx.transactionBankAmount;
    m_paid->setText(anyPaid ? money(tx.transactionCashAmount.value_or(0) + tx.transactionBankAmount.value_or(0))
                            : u"-"_s);
    m_status->setText(EmployeeTx::status(tx));
    m_itemsTitle->setText(u"المنتجات ("_s + QString::number(tx.items.size()) + u")"_s);
    m_itemsModel->setLines(tx.items);
    m_items->setFixedHeight(int(tx.items.size()) * (EmployeeTxItemDelegate::rowHeight + EmployeeTxItemDelegate::gap));
    m_items->setVisible(!tx.items.isEmpty());
    render();
}

void EmployeeTxDetailPanel::render()
{
    const QColor surface = GlobalColors::surface(this), card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this), text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    setStyleSheet(
        u"#txPanelFrame{background:%1;border:1px solid %4;border-radius:16px;}"
        u"#txPanelHead{background:%3;border-top-left-radius:15px;border-top-right-radius:15px;}"
        u"#employeeTxPanel QLabel{color:%2;background:transparent;font-size:13px;}"
        u"#employeeTxPanel QLabel[role=\"secondary\"]{color:%5;font-size:12px;}"
        u"#employeeTxPanel QLabel[role=\"sectionTitle\"]{color:%5;font-size:12px;font-weight:700;}"
        u"#employeeTxPanel QLabel[bold=\"true\"]{font-weight:700;}"
        u"#employeeTxPanel QFrame[role=\"card\"]{background:%3;border:1px solid %4;border-radius:12px;}"
        u"#employeeTxPanel QFrame[role=\"rule\"]{background:%4;border:none;}"
        u"#txPanelScroll, #txPanelBody{background:transparent;}"
        u"#txPanelClose{background:transparent;border:none;border-radius:8px;}"
        u"#txPanelClose:hover{background:%4;}"
        u"#txTypeLabel{font-size:15px;font-weight:700;}"
        u"#txInvoiceNumber{color:%5;font-size:12px;}"
        u"#txClientName{font-size:14px;font-weight:700;}"
        u"#employeeTxPanel QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
        u"#employeeTxPanel QScrollBar::handle:vertical{background:%4;border-radius:2px;min-height:30px;}"
        u"#employeeTxPanel QScrollBar::add-line, #employeeTxPanel QScrollBar::sub-line{height:0;}"
        u"#employeeTxPanel QScrollBar::add-page, #employeeTxPanel QScrollBar::sub-page{background:transparent;}"_s
            .arg(css(surface), css(text), css(card), css(border), css(secondary)));

    const Transactions tx = m_tx.value_or(Transactions());
    const QColor typeColour = EmployeeTx::typeColor(tx.transactionType, this);
    m_typeTile->setStyleSheet(u"background:%1;border-radius:10px;"_s.arg(css(GlobalColors::withOpacity(typeColour, 0.15))));
    m_typeTile->setPixmap(Icons::material(EmployeeTx::panelIcon(tx.transactionType), typeColour, 20));
    m_avatar->setStyleSheet(u"background:%1;border-radius:17px;"_s.arg(css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_avatar->setPixmap(Icons::material(u"person"_s, GlobalColors::primaryLight, 18));
    m_close->setIcon(Icons::materialIcon(u"close"_s, secondary, 18));
    for (int i = 0; i < m_sectionIcons.size(); ++i)
        m_sectionIcons.at(i)->setPixmap(Icons::material(m_sectionIconNames.at(i), GlobalColors::primaryLight, 16));
    for (int i = 0; i < m_itemHeaders.size(); ++i)
        m_itemHeaders.at(i)->setStyleSheet(u"color:%1;font-size:11px;font-weight:700;"_s.arg(css(secondary)));

    const auto colourOf = [](QLabel *label, const QColor &colour, bool bold) {
        label->setStyleSheet(u"color:%1;font-size:13px;%2"_s.arg(css(colour), bold ? u"font-weight:700;"_s : QString()));
    };
    colourOf(m_price, GlobalColors::primaryLight, true);
    colourOf(m_cash, GlobalColors::success, false);
    colourOf(m_bankValue, GlobalColors::info, false);
    colourOf(m_paid, GlobalColors::success, false);
    const std::optional<bool> paid = EmployeeTx::paidInFull(tx);
    colourOf(m_status, !paid ? secondary : *paid ? GlobalColors::success : GlobalColors::error, true);
    m_items->viewport()->update();
}
