#include "screens/clients/client_transactions.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/row_fade.h"
#include "src/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace ClientTx {

const QStringList &filters()
{
    static const QStringList list {u"الكل"_s, u"مبيعات"_s, u"مشتريات"_s, u"مرتجع"_s, u"غير مكتملة"_s};
    return list;
}

bool complete(const Transactions &tx)
{
    if (!tx.transactionPrice || !tx.transactionCashAmount || !tx.transactionBankAmount)
        return false;
    return *tx.transactionCashAmount + *tx.transactionBankAmount >= *tx.transactionPrice;
}

bool passes(const Transactions &tx, const QString &filter)
{
    const QString type = tx.transactionType.value_or(QString());
    if (filter == u"مبيعات"_s)
        return type == "sale"_L1;
    if (filter == u"مشتريات"_s)
        return type == "inventory"_L1;
    if (filter == u"مرتجع"_s)
        return type == "sale_return"_L1 || type == "inventory_return"_L1;
    if (filter == u"غير مكتملة"_s)
        return !complete(tx);
    return true;
}

QColor typeColor(const std::optional<QString> &type, const QWidget *context)
{
    const QString t = type.value_or(QString());
    if (t == "sale"_L1)
        return GlobalColors::success;
    if (t == "inventory"_L1)
        return GlobalColors::info;
    if (t == "sale_return"_L1 || t == "inventory_return"_L1)
        return GlobalColors::warning;
    return GlobalColors::textSecondary(context);
}

QString typeIcon(const std::optional<QString> &type)
{
    const QString t = type.value_or(QString());
    if (t == "sale"_L1)
        return u"shopping_cart"_s;
    if (t == "inventory"_L1)
        return u"inventory_2"_s;
    if (t == "sale_return"_L1)
        return u"keyboard_return"_s;
    if (t == "inventory_return"_L1)
        return u"undo"_s;
    return u"receipt_long"_s;
}

QString amount(double value)
{
    return QString::number(value, 'f', 2);
}

QString money(double value, const QString &symbol)
{
    return isolated(amount(value)) + u' ' + symbol;
}

QString date(const Transactions &tx)
{
    if (!tx.transactionDateCreated)
        return u"-"_s;
    return tx.transactionDateCreated->section(u' ', 0, 0);
}

QString createdBy(const Transactions &tx)
{
    try {
        return tx.createdByName();
    } catch (const std::exception &) {
        return tx.transactionCreatedBy.value_or(u"-"_s);
    }
}

} // namespace ClientTx

namespace {

QFont sized(const QFont &base, int px, bool bold)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QLabel *plain(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// --- ClientTxModel ----------------------------------------------------------------------------

void ClientTxModel::setTransactions(QList<Transactions> all, const QString &filter)
{
    m_all = std::move(all);
    setFilter(filter);
}

void ClientTxModel::setFilter(const QString &filter)
{
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    for (int i = 0; i < m_all.size(); ++i)
        if (ClientTx::passes(m_all.at(i), filter))
            m_rows.append(i);
    endResetModel();
}

const Transactions *ClientTxModel::at(int row) const
{
    const int i = source(row);
    return i >= 0 ? &m_all.at(i) : nullptr;
}

int ClientTxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClientTxModel::data(const QModelIndex &index, int role) const
{
    const Transactions *tx = index.isValid() ? at(index.row()) : nullptr;
    if (!tx)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return tx->typeAR() + u" #"_s + QString::number(tx->transactionSeq.value_or(0)) + u' '
            + ClientTx::amount(tx->transactionPrice.value_or(0)) + u' ' + ClientTx::date(*tx);
    return {};
}

// --- ClientTxDelegate -------------------------------------------------------------------------

ClientTxDelegate::ClientTxDelegate(ClientTxModel *model, QListView *view)
    : QStyledItemDelegate(view), m_model(model), m_view(view), m_fade(new RowFade(view, 180))
{
    connect(model, &QAbstractItemModel::modelReset, m_fade, &RowFade::clear);
}

QList<QRect> ClientTxDelegate::cells(const QRect &row)
{
    const QRect inner = row.adjusted(16, 0, -16, 0);
    int sum = 0;
    for (int s : shares)
        sum += s;
    QList<QRect> out;
    int right = inner.right() + 1;
    for (int i = 0; i < int(std::size(shares)); ++i) {
        const int w = i == int(std::size(shares)) - 1 ? right - inner.left() : inner.width() * shares[i] / sum;
        out.append(QRect(right - w, row.top(), w, row.height()));
        right -= w;
    }
    return out;
}

void ClientTxDelegate::setSelected(std::optional<int> source)
{
    m_selected = source;
    m_view->viewport()->update();
}

QColor ClientTxDelegate::rowBackground(int row) const
{
    if (m_selected && m_model->source(row) == *m_selected)
        return GlobalColors::withOpacity(GlobalColors::primary, 0.10);
    if (row % 2 == 1) {
        const QColor card = GlobalColors::card(m_view);
        return GlobalColors::withOpacity(card, card.alphaF() * 0.40);
    }
    return Qt::transparent;
}

QSize ClientTxDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(100, rowHeight);
}

void ClientTxDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Transactions *tx = m_model->at(index.row());
    if (!tx)
        return;
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setLayoutDirection(Qt::RightToLeft);
    const QColor background = m_fade->colour(index.row(), rowBackground(index.row()));
    if (background.alpha() > 0)
        p->fillRect(r, background);
    if (m_selected && m_model->source(index.row()) == *m_selected)
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), GlobalColors::primary);
    p->setPen(QPen(GlobalColors::withOpacity(GlobalColors::border(m_view), 0.4), 1));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    const QList<QRect> c = cells(r);
    const QColor colour = ClientTx::typeColor(tx->transactionType, m_view);
    // "#": the type's icon on a tinted square.
    const QRect tile(c[0].center().x() - 17, r.center().y() - 17, 34, 34);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(colour, 0.15));
    p->drawRoundedRect(tile, 9, 9);
    p->drawPixmap(tile.adjusted(8, 8, -8, -8), Icons::material(ClientTx::typeIcon(tx->transactionType), colour, 18));

    const QFont base = option.font;
    const auto text = [p](const QRect &box, int flags, const QString &s, const QColor &ink, const QFont &f) {
        p->setFont(f);
        p->setPen(ink);
        p->drawText(box, flags, QFontMetrics(f).elidedText(s, Qt::ElideRight, box.width()));
    };
    const QRect type = c[1].adjusted(4, 8, -4, -8);
    text(type.adjusted(0, 0, 0, -type.height() / 2), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, tx->typeAR(), colour,
         sized(base, 13, true));
    text(type.adjusted(0, type.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
         u"#"_s + QString::number(tx->transactionSeq.value_or(0)), GlobalColors::textSecondary(m_view),
         sized(base, 11, false));
    text(c[2], Qt::AlignCenter, ClientTx::amount(tx->transactionPrice.value_or(0)), GlobalColors::textPrimary(m_view),
         sized(base, 13, true));
    text(c[3], Qt::AlignCenter, ClientTx::amount(tx->transactionCashAmount.value_or(0)), GlobalColors::success,
         sized(base, 13, false));
    text(c[4], Qt::AlignCenter, ClientTx::amount(tx->transactionBankAmount.value_or(0)), GlobalColors::info,
         sized(base, 13, false));
    // The status pill.
    const bool done = ClientTx::complete(*tx);
    const QString status = done ? u"مكتملة"_s : u"غير مكتملة"_s;
    const QColor ink = done ? GlobalColors::success : GlobalColors::error;
    const QFont pillFont = sized(base, 11, true);
    const int w = std::min(c[5].width() - 4, QFontMetrics(pillFont).horizontalAdvance(status) + 18);
    const QRect pill(c[5].center().x() - w / 2, r.center().y() - 12, w, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(ink, 0.15));
    p->drawRoundedRect(pill, 12, 12);
    text(pill, Qt::AlignCenter, status, ink, pillFont);
    text(c[6], Qt::AlignCenter, ClientTx::date(*tx), GlobalColors::textSecondary(m_view), sized(base, 12, false));
    p->restore();
}

// --- ClientItemsModel and ClientItemDelegate --------------------------------------------------

void ClientItemsModel::setLines(QList<TransactionItem> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int ClientItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ClientItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const TransactionItem &item = m_lines.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item.productName.value_or(QString()) + u" ×"_s + QString::number(item.itemQuantity.value_or(0));
    return {};
}

QSize ClientItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(100, rowHeight);
}

void ClientItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ClientItemsModel *>(index.model());
    if (!model)
        return;
    const TransactionItem &item = model->line(index.row());
    const auto *view = qobject_cast<const QWidget *>(option.widget);
    const QRect r = option.rect.adjusted(0, 2, 0, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setLayoutDirection(Qt::RightToLeft);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.05));
    p->drawRoundedRect(r, 8, 8);
    // Shares 3 : 1 : 1 : 1 from the right.
    const QRect inner = r.adjusted(8, 0, -8, 0);
    const int unit = inner.width() / 6;
    const QRect name(inner.right() - 3 * unit + 1, r.top(), 3 * unit, r.height());
    const QRect qty(name.left() - unit, r.top(), unit, r.height());
    const QRect price(qty.left() - unit, r.top(), unit, r.height());
    const QRect total(inner.left(), r.top(), price.left() - inner.left(), r.height());
    const QColor primaryText = GlobalColors::textPrimary(view);
    const QColor secondary = GlobalColors::textSecondary(view);
    const QFont base = option.font;

    const QString productName = item.productName.value_or(QString());
    QFont f = sized(base, 12, true);
    p->setFont(f);
    p->setPen(primaryText);
    const bool withCategory = item.productCategory.has_value();
    const QRect nameLine = withCategory ? name.adjusted(0, 6, 0, -name.height() / 2) : name;
    p->drawText(nameLine, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                QFontMetrics(f).elidedText(productName, Qt::ElideRight, nameLine.width()));
    if (withCategory) {
        f = sized(base, 10, false);
        p->setFont(f);
        p->setPen(secondary);
        const QRect line = name.adjusted(0, name.height() / 2, 0, -6);
        p->drawText(line, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(*item.productCategory, Qt::ElideRight, line.width()));
    }
    // The quantity chip.
    f = sized(base, 11, true);
    const QString quantity = u"×"_s + QString::number(item.itemQuantity.value_or(0));
    const int w = std::min(qty.width() - 2, QFontMetrics(f).horizontalAdvance(quantity) + 14);
    const QRect chip(qty.center().x() - w / 2, r.center().y() - 11, w, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.15));
    p->drawRoundedRect(chip, 11, 11);
    p->setFont(f);
    p->setPen(GlobalColors::primaryLight);
    p->drawText(chip, Qt::AlignCenter, isolated(quantity));
    f = sized(base, 12, false);
    p->setFont(f);
    p->setPen(primaryText);
    const double unitPrice = item.itemPrice.value_or(0);
    p->drawText(price, Qt::AlignCenter, ClientTx::amount(unitPrice));
    f.setBold(true);
    p->setFont(f);
    p->drawText(total, Qt::AlignCenter, ClientTx::amount(unitPrice * double(item.itemQuantity.value_or(0))));
    p->restore();
}

// --- ClientTxPanel ----------------------------------------------------------------------------

ClientTxPanel::ClientTxPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"clientTxPanel"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(u"panelFrame"_s);
    outer->addWidget(m_frame);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QWidget(m_frame);
    head->setObjectName(u"panelHead"_s);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 14, 16, 14);
    headRow->setSpacing(10);
    m_tile = new QLabel(head);
    m_tile->setFixedSize(40, 40);
    m_tile->setAlignment(Qt::AlignCenter);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    m_type = plain(QString(), head);
    m_type->setObjectName(u"panelType"_s);
    m_number = plain(QString(), head);
    m_number->setObjectName(u"panelNumber"_s);
    titles->addWidget(m_type);
    titles->addWidget(m_number);
    m_close = new QToolButton(head);
    m_close->setObjectName(u"panelClose"_s);
    m_close->setAccessibleName(u"إغلاق"_s);
    m_close->setToolTip(u"إغلاق"_s);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &ClientTxPanel::closeRequested);
    headRow->addWidget(m_tile);
    headRow->addLayout(titles, 1);
    headRow->addWidget(m_close);
    column->addWidget(head);

    m_scroll = new QScrollArea(m_frame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(m_scroll);
    body->setObjectName(u"panelBody"_s);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(14, 14, 14, 14);
    bodyColumn->setSpacing(12);
    QLabel *title = nullptr;
    bodyColumn->addWidget(section(u"تفاصيل الدفع"_s, &m_payBody, &title));
    bodyColumn->addWidget(section(u"معلومات إضافية"_s, &m_infoBody, &title));
    QVBoxLayout *items = nullptr;
    bodyColumn->addWidget(section(u"المنتجات (0)"_s, &items, &m_itemsTitle));
    auto *heads = new QHBoxLayout();
    heads->setSpacing(0);
    const QList<QPair<QString, int>> headings {{u"المنتج"_s, 3}, {u"الكمية"_s, 1}, {u"السعر"_s, 1}, {u"الإجمالي"_s, 1}};
    for (const auto &[text, share] : headings) {
        auto *l = plain(text, body);
        l->setAlignment(share == 3 ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter : Qt::AlignCenter);
        heads->addWidget(l, share);
        m_itemHeads.append(l);
    }
    items->addLayout(heads);
    m_itemsRule = new QFrame(body);
    m_itemsRule->setFixedHeight(1);
    items->addWidget(m_itemsRule);
    m_itemsModel = new ClientItemsModel(this);
    m_items = new QListView(body);
    m_items->setObjectName(u"panelItems"_s);
    m_items->setModel(m_itemsModel);
    m_items->setItemDelegate(new ClientItemDelegate(m_items));
    m_items->setFrameShape(QFrame::NoFrame);
    m_items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setFocusPolicy(Qt::NoFocus);
    m_items->setUniformItemSizes(true);
    m_items->setFixedHeight(0);
    items->addWidget(m_items);
    bodyColumn->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);
}

QFrame *ClientTxPanel::section(const QString &title, QVBoxLayout **body, QLabel **titleLabel)
{
    auto *card = new QFrame(this);
    card->setObjectName(u"section"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *label = plain(title, card);
    label->setObjectName(u"sectionTitle"_s);
    column->addWidget(label);
    auto *rule = new QFrame(card);
    rule->setObjectName(u"sectionRule"_s);
    rule->setFixedHeight(1);
    column->addWidget(rule);
    auto *inner = new QVBoxLayout();
    inner->setSpacing(8);
    column->addLayout(inner);
    m_sections.append(card);
    m_sectionTitles.append(label);
    *body = inner;
    *titleLabel = label;
    return card;
}

void ClientTxPanel::showTransaction(const Transactions &tx, const QString &symbol)
{
    m_tx = tx;
    m_symbol = symbol;
    const double price = tx.transactionPrice.value_or(0);
    const double paid = tx.transactionCashAmount.value_or(0) + tx.transactionBankAmount.value_or(0);
    const bool done = ClientTx::complete(tx);
    m_pay.clear();
    m_pay.append({u"الإجمالي"_s, ClientTx::money(price, symbol), GlobalColors::primaryLight, true});
    m_pay.append({u"نقدي"_s, ClientTx::money(tx.transactionCashAmount.value_or(0), symbol), GlobalColors::success});
    m_pay.append({u"بنك / شبكة"_s, ClientTx::money(tx.transactionBankAmount.value_or(0), symbol), GlobalColors::info});
    m_pay.append({u"المدفوع"_s, ClientTx::money(paid, symbol), GlobalColors::success});
    if (!done)
        m_pay.append({u"المتبقي"_s, ClientTx::money(price - paid, symbol), GlobalColors::error});
    m_pay.append({QString(), QString(), QColor(), false, true});
    QString status;
    try {
        status = tx.statusAr();
    } catch (const std::exception &) {
        status = u"غير مكتملة"_s;
    }
    m_pay.append({u"الحالة"_s, status, done ? GlobalColors::success : GlobalColors::error, true});
    m_info.clear();
    if (tx.transactionDateCreated)
        m_info.append({u"التاريخ"_s, *tx.transactionDateCreated, QColor()});
    if (tx.transactionComment && !tx.transactionComment->isEmpty())
        m_info.append({u"ملاحظة"_s, *tx.transactionComment, QColor()});
    if (tx.transactionCreatedBy)
        m_info.append({u"بواسطة"_s, ClientTx::createdBy(tx), QColor()});
    m_itemsTitle->setText(u"المنتجات ("_s + QString::number(tx.items.size()) + u")"_s);
    m_itemsModel->setLines(tx.items);
    m_items->setFixedHeight(int(tx.items.size()) * ClientItemDelegate::rowHeight);
    render();
}

QStringList ClientTxPanel::lines(const QString &which) const
{
    QStringList out;
    const QList<Line> &source = which == u"تفاصيل الدفع"_s ? m_pay : m_info;
    for (const Line &l : source)
        if (!l.rule)
            out << l.label + u": "_s + l.value;
    return out;
}

void ClientTxPanel::fill(QVBoxLayout *body, const QList<Line> &lines)
{
    while (QLayoutItem *item = body->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QColor text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    for (const Line &l : lines) {
        auto *row = new QWidget(body->parentWidget());
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        if (l.rule) {
            row->setFixedHeight(1);
            row->setStyleSheet(u"background: %1;"_s.arg(css(GlobalColors::border(this))));
            body->addWidget(row);
            continue;
        }
        auto *label = plain(l.label, row);
        label->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
        auto *value = plain(l.value, row);
        value->setObjectName(u"value"_s);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setStyleSheet(u"color: %1; font-size: 13px; font-weight: %2;"_s.arg(
            css(l.colour.isValid() ? l.colour : text), l.bold ? u"700"_s : u"500"_s));
        h->addWidget(label);
        h->addWidget(value, 1);
        body->addWidget(row);
    }
}

void ClientTxPanel::render()
{
    const QColor surface = GlobalColors::surface(this);
    const QColor card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    m_frame->setStyleSheet(u"QFrame#panelFrame { background: %1; border-right: 1px solid %2; }"
                           u"QWidget#panelBody { background: transparent; }"
                           u"QScrollArea { background: transparent; }"_s.arg(css(surface), css(border)));
    m_scroll->viewport()->setAutoFillBackground(false);
    for (QFrame *s : std::as_const(m_sections))
        s->setStyleSheet(u"QFrame#section { background: %1; border: 1px solid %2; border-radius: 12px; }"
                         u"QFrame#sectionRule { background: %2; border: none; }"_s.arg(css(card), css(border)));
    for (QLabel *l : std::as_const(m_sectionTitles))
        l->setStyleSheet(u"color: %1; font-size: 13px; font-weight: 700; background: transparent; border: none;"_s.arg(css(text)));
    for (QLabel *l : std::as_const(m_itemHeads))
        l->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 600; background: transparent; border: none;"_s.arg(css(secondary)));
    m_itemsRule->setStyleSheet(u"background: %1; border: none;"_s.arg(css(border)));
    m_items->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    m_close->setIcon(Icons::materialIcon(u"close"_s, secondary, 20));
    m_close->setIconSize(QSize(20, 20));
    if (!m_tx)
        return;
    const QColor colour = ClientTx::typeColor(m_tx->transactionType, this);
    m_tile->setPixmap(Icons::material(ClientTx::typeIcon(m_tx->transactionType), colour, 22));
    m_tile->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(css(GlobalColors::withOpacity(colour, 0.15))));
    m_type->setText(m_tx->typeAR());
    m_type->setStyleSheet(u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(css(colour)));
    m_number->setText(u"فاتورة #"_s + QString::number(m_tx->transactionSeq.value_or(0)));
    m_number->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
    fill(m_payBody, m_pay);
    fill(m_infoBody, m_info);
}
