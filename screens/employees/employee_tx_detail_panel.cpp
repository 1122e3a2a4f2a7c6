#include "screens/employees/employee_tx_detail_panel.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/plain_label.h"
#include "components/pdf_layout/money_text.h"
#include "screens/employees/employee_tx_texts.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

QFrame *rule(QWidget *parent, QList<QFrame *> &rules)
{
    auto *r = new QFrame(parent);
    r->setProperty("role", u"rule"_s);
    r->setFixedHeight(1);
    rules.append(r);
    return r;
}

} // namespace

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
    const QList<int> widths = EmployeeTx::columnWidths(inner.width(), itemWeights, int(std::size(itemWeights)));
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
