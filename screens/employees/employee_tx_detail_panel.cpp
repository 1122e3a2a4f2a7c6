/*
 * Builds the side panel for one transaction once, then refills it for each transaction shown. The
 * constructor lays out header, client card, payment card and product lines, and keeps pointers to
 * the labels that change. show() stores the transaction and writes the texts, then calls render(),
 * which sets colours and icons. A theme change calls render() alone, so it works from the stored
 * transaction. Object names and the "role" and "bold" properties set during construction are what
 * the style sheet in render() selects by.
 */
#include "screens/employees/employee_tx_detail_panel.h"

#include "components/general/css.h"
#include "components/general/detail_parts.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/tx_texts.h"
#include "screens/employees/employee_tx_texts.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// --- EmployeeTxDetailPanel ---------------------------------------------------------------------

EmployeeTxDetailPanel::EmployeeTxDetailPanel(QWidget *parent)
    : QWidget(parent)
{
    // The style sheet's rules for labels, cards and rules start from this name, so renaming it
    // here alone would leave them unstyled.
    setObjectName(u"employeeTxPanel"_s);
    setLayoutDirection(Qt::RightToLeft);
    // Clear of the window's left edge; the main area's margin lies on its other side.
    const DetailParts::Frame frame
        = DetailParts::frame(this, {16, 16, 0, 16}, u"txPanelFrame"_s, {1, 1, 1, 1});
    m_frame = frame.frame;
    QVBoxLayout *column = frame.column;

    // Header: type tile, type label and number, close.
    m_head = DetailParts::head(m_frame, 38, {14, 12, 14, 12},
                               {.head = u"txPanelHead"_s,
                                .tile = u"txTypeTile"_s,
                                .type = u"txTypeLabel"_s,
                                .number = u"txInvoiceNumber"_s},
                               true);
    m_close = DetailParts::iconButton(m_head.widget, u"txPanelClose"_s, u"إغلاق"_s, 32, 18, false);
    connect(m_close, &QToolButton::clicked, this, &EmployeeTxDetailPanel::closeRequested);
    m_head.row->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(m_head.widget);
    column->addWidget(rule(m_frame));

    const DetailParts::Body scroll = DetailParts::body(m_frame, u"txPanelScroll"_s, u"txPanelBody"_s);
    QWidget *body = scroll.widget;
    QVBoxLayout *bodyColumn = scroll.column;
    scroll.scroll->setWidget(body);
    column->addWidget(scroll.scroll, 1);

    const DetailParts::Card client = DetailParts::card(body, 34, 1);
    m_clientCard = client.frame;
    m_clientCard->setProperty("role", u"card"_s);
    m_avatar = client.avatar;
    m_avatar->setObjectName(u"txClientAvatar"_s);
    client.upper->setText(u"العميل"_s);
    client.upper->setProperty("role", u"secondary"_s);
    m_clientName = client.lower;
    m_clientName->setObjectName(u"txClientName"_s);
    m_clientName->setWordWrap(true);
    bodyColumn->addWidget(m_clientCard);

    // Its title is fixed, so the label is not asked for; the items section below passes a pointer
    // because show() rewrites that title.
    m_payCard = section(u"payments"_s, u"تفاصيل الدفع"_s, body, nullptr);
    m_price = detRow(m_payCard, u"txPrice"_s, u"الإجمالي"_s, true);
    m_cash = detRow(m_payCard, u"txCash"_s, u"نقدي"_s, false);
    m_bankValue = detRow(m_payCard, u"txBank"_s, u"بنك"_s, false);
    m_paid = detRow(m_payCard, u"txPaid"_s, u"المحصّل"_s, false);
    m_payCard->layout()->addWidget(rule(m_payCard));
    m_status = detRow(m_payCard, u"txStatus"_s, u"الحالة"_s, true);
    bodyColumn->addWidget(m_payCard);

    m_itemsCard = section(u"inventory_2"_s, QString(), body, &m_itemsTitle);
    m_itemsTitle->setObjectName(u"txItemsTitle"_s);
    // The cast is unchecked: it relies on the section's card having a QVBoxLayout.
    auto *itemsLayout = static_cast<QVBoxLayout *>(m_itemsCard->layout());
    // Uses the delegate's own weights and padding so the titles stand over the columns it draws.
    // m_itemHeaders is filled here for render() to colour.
    itemsLayout->addLayout(DetailParts::itemTitles(m_itemsCard, TxItemDelegate::weights,
                                                   TxItemDelegate::padding, m_itemHeaders));
    itemsLayout->addWidget(rule(m_itemsCard));
    m_itemsModel = new TxItemsModel(this);
    m_items = itemLinesView(m_itemsCard, m_itemsModel);
    m_items->setObjectName(u"txItems"_s);
    m_items->setItemDelegate(new TxItemDelegate(m_items));
    // Lets the card's background show behind the lines.
    m_items->viewport()->setAutoFillBackground(false);
    itemsLayout->addWidget(m_items);
    bodyColumn->addWidget(m_itemsCard);
    // Takes up spare height, so short content stays at the top instead of spreading the cards
    // apart.
    bodyColumn->addStretch(1);

    // Fills the labels from an empty transaction, so m_tx is set before the theme watch is added.
    // This is the two-argument overload, which does not make the widget visible as QWidget::show()
    // would.
    show(Transactions(), u"ج.م"_s);
    GlobalColors::watch(this, [this] { render(); });
}

// A separator is a frame 1 px high with no colour of its own; the "rule" role gives it the border
// colour from the style sheet.
QFrame *EmployeeTxDetailPanel::rule(QWidget *parent)
{
    auto *r = new QFrame(parent);
    r->setProperty("role", u"rule"_s);
    r->setFixedHeight(1);
    m_rules.append(r);
    return r;
}

// Makes a titled card and records its icon label and icon name for later. The pixmap is left to
// render(), since its colour follows the theme. titleLabel may be null when the caller does not
// need the title.
QFrame *EmployeeTxDetailPanel::section(const QString &icon, const QString &title, QWidget *parent,
                                       QLabel **titleLabel)
{
    const DetailParts::Section s = DetailParts::section(parent, title);
    s.card->setProperty("role", u"card"_s);
    s.title->setProperty("role", u"sectionTitle"_s);
    s.rule->setProperty("role", u"rule"_s);
    m_rules.append(s.rule);
    // These two lists are read by the same index in render(), so they must grow together.
    m_sectionIcons.append(s.icon);
    m_sectionIconNames.append(icon);
    if (titleLabel)
        *titleLabel = s.title;
    return s.card;
}

// Adds one label and value line to the card and returns the value label, empty until show() writes
// to it. The card must already have a layout.
QLabel *EmployeeTxDetailPanel::detRow(QFrame *card, const QString &name, const QString &label, bool bold)
{
    const DetailParts::Line l = DetailParts::line(card, label, Qt::AlignLeading | Qt::AlignVCenter, false);
    l.label->setProperty("role", u"secondary"_s);
    l.value->setObjectName(name);
    l.value->setProperty("bold", bold);
    card->layout()->addWidget(l.row);
    return l.value;
}

// Keeps a copy of the transaction, so the caller's object may go away and a later theme change can
// still redraw the panel.
void EmployeeTxDetailPanel::show(const Transactions &tx, const QString &currency)
{
    m_tx = tx;
    m_currency = currency;
    // A missing amount reads "-", while a stored zero is written as money.
    const auto money = [&currency](const std::optional<double> &value) {
        return value ? Money::text(*value, currency) : u"-"_s;
    };
    m_head.type->setText(tx.typeAR());
    m_head.number->setText(u"فاتورة "_s + isolated(EmployeeTx::number(tx)));
    m_clientName->setText(EmployeeTx::client(tx));
    m_price->setText(money(tx.transactionPrice));
    m_cash->setText(money(tx.transactionCashAmount));
    m_bankValue->setText(money(tx.transactionBankAmount));
    // Asks whether either amount is present, not whether it is above zero. Cash 50 with no bank
    // gives 50 + 0 = 50; cash 0 with no bank shows a zero amount; with neither, the line shows
    // "-".
    const bool anyPaid = tx.transactionCashAmount || tx.transactionBankAmount;
    m_paid->setText(anyPaid
                        ? money(tx.transactionCashAmount.value_or(0) + tx.transactionBankAmount.value_or(0))
                        : u"-"_s);
    m_status->setText(EmployeeTx::status(tx));
    m_itemsTitle->setText(itemLinesTitle(tx.items.size()));
    m_itemsModel->setLines(tx.items);
    fitItemLines(m_items, tx.items.size());
    // The type's colour and icon and the status colour depend on the transaction, so new texts
    // alone are not enough.
    render();
}

void EmployeeTxDetailPanel::render()
{
    const QColor surface = GlobalColors::surface(this), card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this), text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    // The header's 15 px corners sit inside the frame's 16 px ones: the frame has a 1 px border,
    // and a header with the same radius would not follow its inner edge.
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
    m_head.tile->setStyleSheet(
        u"background:%1;border-radius:10px;"_s.arg(css(GlobalColors::withOpacity(typeColour, 0.15))));
    m_head.tile->setPixmap(Icons::material(EmployeeTx::panelIcon(tx.transactionType), typeColour, 20));
    // A radius of 17 is half of the 34 given to DetailParts::card(), which makes a 34 px avatar a
    // circle.
    m_avatar->setStyleSheet(u"background:%1;border-radius:17px;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_avatar->setPixmap(Icons::material(u"person"_s, GlobalColors::primaryLight, 18));
    m_close->setIcon(Icons::materialIcon(u"close"_s, secondary, 18));
    for (int i = 0; i < m_sectionIcons.size(); ++i)
        m_sectionIcons.at(i)->setPixmap(
            Icons::material(m_sectionIconNames.at(i), GlobalColors::primaryLight, 16));
    for (int i = 0; i < m_itemHeaders.size(); ++i)
        m_itemHeaders.at(i)->setStyleSheet(u"color:%1;font-size:11px;font-weight:700;"_s.arg(css(secondary)));

    // A sheet set on the label itself wins over the panel's sheet, so these values keep their own
    // colours. The font size is repeated in it, and weight is named just for the bold ones.
    const auto colourOf = [](QLabel *label, const QColor &colour, bool bold) {
        label->setStyleSheet(
            u"color:%1;font-size:13px;%2"_s.arg(css(colour), bold ? u"font-weight:700;"_s : QString()));
    };
    colourOf(m_price, GlobalColors::primaryLight, true);
    colourOf(m_cash, GlobalColors::success, false);
    colourOf(m_bankValue, GlobalColors::info, false);
    colourOf(m_paid, GlobalColors::success, false);
    // Same three outcomes as the status chip in the table: unknown is muted, paid is success,
    // unpaid is error.
    const std::optional<bool> paid = TxTexts::paidInFull(tx);
    colourOf(m_status, !paid ? secondary : *paid ? GlobalColors::success : GlobalColors::error, true);
    // The lines are drawn by a delegate, so a repaint is asked for to bring them in step with the
    // theme.
    m_items->viewport()->update();
}
