/*
 * Supplies the list and the detail panel for one client's transactions. The model keeps the full
 * list and, beside it, the indexes of the records that pass the filter; the delegate asks the
 * model for a row's record and paints it cell by cell. The panel works on its own copy of a
 * transaction: showTransaction() turns it into label and value lines, then render() styles the
 * widgets and rebuilds the rows from those lines. Because the lines are kept, render() can run
 * again on its own, and it also copes with being called before a transaction has been shown.
 */
#include "screens/clients/client_transactions.h"

#include "components/general/css.h"
#include "components/general/detail_parts.h"
#include "components/general/icons.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/tx_item_lines.h"
#include "components/general/tx_texts.h"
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
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. The entry for everything comes first, the kinds follow in the order TransactionKinds
    // gives, and the entry for incomplete ones closes the list. These texts double as the filter
    // values handed to setFilter().
    static const QStringList list
        = QStringList {u"الكل"_s} + TransactionKinds::filters() + QStringList {u"غير مكتملة"_s};
    return list;
}

QColor typeColor(const std::optional<QString> &type, const QWidget *context)
{
    return TxTexts::typeColor(type, context, 0);
}

QString typeIcon(const std::optional<QString> &type)
{
    return TxTexts::typeIcon(type, 0, {.saleReturn = u"keyboard_return"_s, .other = u"receipt_long"_s});
}

QString date(const Transactions &tx)
{
    if (!tx.transactionDateCreated)
        return u"-"_s;
    // Cuts at the first blank: "2024-05-01 10:30" gives "2024-05-01", and a text without a blank
    // comes back whole. The dash above stands for an absent date only, so an empty text stays
    // empty.
    return tx.transactionDateCreated->section(u' ', 0, 0);
}

} // namespace ClientTx

namespace {

// Complete: cash plus bank covers the price; incomplete when an amount is missing.
bool complete(const Transactions &tx)
{
    // The answer is optional; having none counts as not complete, which gives the row and the
    // panel their error colour.
    return TxTexts::paidInFull(tx).value_or(false);
}

QString amount(double value)
{
    return TxTexts::amount(value);
}

} // namespace

// --- ClientTxModel ----------------------------------------------------------------------------

void ClientTxModel::setTransactions(QList<Transactions> all, const QString &filter)
{
    // The indexes in m_rows still refer to the previous list until setFilter() rebuilds them, so
    // nothing may read rows between these two steps.
    m_all = std::move(all);
    setFilter(filter);
}

void ClientTxModel::setFilter(const QString &filter)
{
    // A full reset, since a new filter can change any row. The rows hold positions in m_all, in
    // ascending order, so the list keeps the order of its source. With five records of which 1 and
    // 4 pass, m_rows is {1, 4}: row 1 shows record 4, rowOf(4) is 1 and rowOf(2) is -1.
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    for (int i = 0; i < m_all.size(); ++i)
        if (TxTexts::passes(m_all.at(i), filter))
            m_rows.append(i);
    endResetModel();
}

const Transactions *ClientTxModel::at(int row) const
{
    // Goes through source(), whose -1 for a row out of range becomes null here. The pointer leads
    // into m_all and holds until setTransactions() replaces that list; a change of filter alone
    // leaves it valid.
    const int i = source(row);
    return i >= 0 ? &m_all.at(i) : nullptr;
}

int ClientTxModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist under the invalid root index, and a row has no children of its own.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClientTxModel::data(const QModelIndex &index, int role) const
{
    const Transactions *tx = index.isValid() ? at(index.row()) : nullptr;
    if (!tx)
        return {};
    // The delegate paints from the record and not from this text, which serves readers of the
    // model such as accessibility tools. Missing numbers and prices read as 0.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return tx->typeAR() + u" #"_s + QString::number(tx->transactionSeq.value_or(0)) + u' '
            + amount(tx->transactionPrice.value_or(0)) + u' ' + ClientTx::date(*tx);
    return {};
}

// --- ClientTxDelegate -------------------------------------------------------------------------

ClientTxDelegate::ClientTxDelegate(ClientTxModel *model, QListView *view)
    : PaintedRowDelegate(
        view,
        {.rowHeight = rowHeight,
         .hintWidth = 100,
         .fadeMs = 180,
         .levels = {.selected = {RowPaint::Tint::primary, 0.10}, .odd = {RowPaint::Tint::card, 0.40}},
         .divider = {.atEnd = true},
         .sourceOf =
             [model](int row) {
                 // Identifies a row by its record's index in the full list. That index stays the
                 // same when a filter moves the record to another row, which the row number does
                 // not.
                 return model->source(row);
             }})
    , m_model(model)
{ }

QList<QRect> ClientTxDelegate::cells(const QRect &row)
{
    // Sixteen pixels go off each side before the width is divided. The shares add up to 14, so a
    // row 732 wide leaves 700 and one share is worth 50: 50 for the icon, 100 for each of the next
    // five cells and 150 for the date.
    const QRect inner = row.adjusted(16, 0, -16, 0);
    return rowCells(inner, weightedWidths(inner.width(), shares, int(std::size(shares))));
}

void ClientTxDelegate::paintCell(QPainter *p, const Cell &cell) const
{
    const Transactions *tx = m_model->at(cell.row);
    if (!tx)
        return;
    const QRect &r = cell.rect;
    p->setLayoutDirection(Qt::RightToLeft);

    const QList<QRect> c = cells(r);
    const QColor colour = ClientTx::typeColor(tx->transactionType, view());
    // "#": the type's icon on a tinted square.
    RowPaint::tile(p, QRect(c[0].center().x() - 17, r.center().y() - 17, 34, 34), colour, 0.15, 9,
                   ClientTx::typeIcon(tx->transactionType), 18);

    const auto font = [&cell](int px, QFont::Weight weight) {
        return cell.font(px, weight);
    };
    // The painter runs right to left, where Qt mirrors a plain AlignRight to the left.
    // AlignAbsolute switches that mirroring off, so the text really starts at the right edge.
    const int start = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    // Eight pixels off the top and bottom of a 56 pixel row leave 40, split into 20 for the type's
    // name and 20 for the number below it.
    const QRect type = c[1].adjusted(4, 8, -4, -8);
    RowPaint::text(p, type.adjusted(0, 0, 0, -type.height() / 2), start, tx->typeAR(), colour,
                   font(13, QFont::Bold));
    RowPaint::text(p, type.adjusted(0, type.height() / 2, 0, 0), start,
                   u"#"_s + QString::number(tx->transactionSeq.value_or(0)), cell.secondary,
                   font(11, QFont::Normal));
    RowPaint::text(p, c[2], Qt::AlignCenter, amount(tx->transactionPrice.value_or(0)), cell.text,
                   font(13, QFont::Bold));
    // An absent amount is painted as zero, though complete() tells the two apart. A row may
    // therefore show figures that seem to add up and still carry the incomplete pill.
    RowPaint::text(p, c[3], Qt::AlignCenter, amount(tx->transactionCashAmount.value_or(0)),
                   GlobalColors::success, font(13, QFont::Normal));
    RowPaint::text(p, c[4], Qt::AlignCenter, amount(tx->transactionBankAmount.value_or(0)),
                   GlobalColors::info, font(13, QFont::Normal));
    // The status pill.
    const bool done = complete(*tx);
    const QColor ink = done ? GlobalColors::success : GlobalColors::error;
    RowPaint::chip(p, c[5], done ? u"مكتملة"_s : u"غير مكتملة"_s, ink, GlobalColors::withOpacity(ink, 0.15),
                   font(11, QFont::Bold), {.pad = 9, .height = 24, .radius = 12});
    RowPaint::text(p, c[6], Qt::AlignCenter, ClientTx::date(*tx), cell.secondary, font(12, QFont::Normal));
}

// --- ClientTxPanel ----------------------------------------------------------------------------

ClientTxPanel::ClientTxPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"clientTxPanel"_s);
    setLayoutDirection(Qt::RightToLeft);
    const DetailParts::Frame frame = DetailParts::frame(this, {}, u"panelFrame"_s, {});
    m_frame = frame.frame;
    QVBoxLayout *column = frame.column;

    m_head = DetailParts::head(m_frame, 40, {16, 14, 16, 14},
                               {u"panelHead"_s, {}, u"panelType"_s, u"panelNumber"_s}, false);
    m_close = DetailParts::iconButton(m_head.widget, u"panelClose"_s, u"إغلاق"_s, 0, 20, true);
    connect(m_close, &QToolButton::clicked, this, &ClientTxPanel::closeRequested);
    m_head.row->addWidget(m_close);
    column->addWidget(m_head.widget);

    const DetailParts::Body scroll = DetailParts::body(m_frame, {}, u"panelBody"_s);
    m_scroll = scroll.scroll;
    QWidget *body = scroll.widget;
    QVBoxLayout *bodyColumn = scroll.column;
    // Receives the title labels of the two sections whose headings stay fixed, and is not read
    // afterwards. The third call stores its label in m_itemsTitle, because that heading carries
    // the number of products and changes with the transaction.
    QLabel *title = nullptr;
    bodyColumn->addWidget(section(u"تفاصيل الدفع"_s, &m_payBody, &title));
    bodyColumn->addWidget(section(u"معلومات إضافية"_s, &m_infoBody, &title));
    QVBoxLayout *items = nullptr;
    bodyColumn->addWidget(section(u"المنتجات (0)"_s, &items, &m_itemsTitle));
    items->addLayout(DetailParts::itemTitles(body, TxItemDelegate::weights, 0, m_itemHeads));
    m_itemsRule = new QFrame(body);
    m_itemsRule->setFixedHeight(1);
    items->addWidget(m_itemsRule);
    m_itemsModel = new TxItemsModel(this);
    m_items = itemLinesView(body, m_itemsModel);
    m_items->setObjectName(u"panelItems"_s);
    // Lower lines, closer together, with larger figures than the other panels'.
    m_itemLines = new TxItemDelegate(m_items,
                                     {.above = 2,
                                      .height = 44,
                                      .below = 2,
                                      .radius = 8,
                                      .padding = 8,
                                      .wholeUnits = true,
                                      .halves = true,
                                      .chipFill = GlobalColors::withOpacity(GlobalColors::primary, 0.15),
                                      .chipRadius = 11,
                                      .figurePx = 12,
                                      .secondaryPrice = false,
                                      .rightToLeft = true});
    m_items->setItemDelegate(m_itemLines);
    // Starts without height; showTransaction() gives the view room for its lines, so the products
    // scroll together with the rest of the panel instead of inside a list of their own.
    m_items->setFixedHeight(0);
    items->addWidget(m_items);
    bodyColumn->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);
}

QFrame *ClientTxPanel::section(const QString &title, QVBoxLayout **body, QLabel **titleLabel)
{
    const DetailParts::Section s
        = DetailParts::section(this, title, {.margins = {14, 12, 14, 12}, .icon = false});
    // render() addresses the card and its rule by these object names in its style sheet, so a name
    // changed here has to change there too.
    s.card->setObjectName(u"section"_s);
    s.title->setObjectName(u"sectionTitle"_s);
    s.rule->setObjectName(u"sectionRule"_s);
    // The rows get a layout of their own inside the card's column. fill() empties that layout
    // completely, and with the rows placed directly in the card's column it would take the title
    // and the rule along. Both out pointers are written unconditionally and must not be null.
    auto *inner = new QVBoxLayout();
    inner->setSpacing(8);
    s.column->addLayout(inner);
    m_sections.append(s.card);
    m_sectionTitles.append(s.title);
    *body = inner;
    *titleLabel = s.title;
    return s.card;
}

void ClientTxPanel::showTransaction(const Transactions &tx, const QString &symbol)
{
    // A copy, so the panel does not depend on the list: filtering or replacing the model's records
    // leaves it intact, and a later render() can still read it.
    m_tx = tx;
    m_symbol = symbol;
    const double price = tx.transactionPrice.value_or(0);
    const double cash = tx.transactionCashAmount.value_or(0), bank = tx.transactionBankAmount.value_or(0);
    const double paid = cash + bank;
    const bool done = complete(tx);
    m_pay.clear();
    m_pay.append({u"الإجمالي"_s, Money::text(price, symbol), GlobalColors::primaryLight, true});
    m_pay.append({u"نقدي"_s, Money::text(cash, symbol), GlobalColors::success});
    m_pay.append({u"بنك / شبكة"_s, Money::text(bank, symbol), GlobalColors::info});
    m_pay.append({u"المدفوع"_s, Money::text(paid, symbol), GlobalColors::success});
    // With a price of 100, cash 30 and bank 20, the paid line shows 50 and this one the other 50.
    // The test is complete() and not the difference, so a transaction that lacks an amount gets
    // the line even where the remainder comes to 0.
    if (!done)
        m_pay.append({u"المتبقي"_s, Money::text(price - paid, symbol), GlobalColors::error});
    m_pay.append({QString(), QString(), QColor(), false, true});
    QString status;
    // The status text may throw for a transaction; the panel then falls back to the incomplete
    // wording instead of letting the exception escape. The colour below follows the amounts, not
    // this text.
    try {
        status = tx.statusAr();
    } catch (const std::exception &) {
        status = u"غير مكتملة"_s;
    }
    m_pay.append({u"الحالة"_s, status, done ? GlobalColors::success : GlobalColors::error, true});
    m_info.clear();
    // Lines without a value are left out, so this section can end up with a title and no rows. The
    // date appears in full here, unlike the shortened one in the list.
    if (tx.transactionDateCreated)
        m_info.append({u"التاريخ"_s, *tx.transactionDateCreated, QColor()});
    if (tx.transactionComment && !tx.transactionComment->isEmpty())
        m_info.append({u"ملاحظة"_s, *tx.transactionComment, QColor()});
    if (tx.transactionCreatedBy)
        m_info.append({u"بواسطة"_s, TxTexts::createdBy(tx), QColor()});
    m_itemsTitle->setText(itemLinesTitle(tx.items.size()));
    m_itemsModel->setLines(tx.items);
    m_items->setFixedHeight(int(tx.items.size()) * m_itemLines->rowHeight());
    render();
}

QStringList ClientTxPanel::lines(const QString &which) const
{
    QStringList out;
    // Sections are picked by their displayed title; any text other than the payment title yields
    // the further information.
    const QList<Line> &source = which == u"تفاصيل الدفع"_s ? m_pay : m_info;
    for (const Line &l : source)
        if (!l.rule)
            out << l.label + u": "_s + l.value;
    return out;
}

void ClientTxPanel::fill(QVBoxLayout *body, const QList<Line> &lines)
{
    // Empties the layout from the front. takeAt() hands the item over to the caller, so it is
    // deleted here, while its widget goes through deleteLater() and disappears once control is
    // back in the event loop.
    while (QLayoutItem *item = body->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QColor text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    for (const Line &l : lines) {
        if (l.rule) {
            auto *row = new QWidget(body->parentWidget());
            (new QHBoxLayout(row))->setContentsMargins(0, 0, 0, 0);
            row->setFixedHeight(1);
            row->setStyleSheet(u"background: %1;"_s.arg(css(GlobalColors::border(this))));
            body->addWidget(row);
            continue;
        }
        const DetailParts::Line line
            = DetailParts::line(body->parentWidget(), l.label, Qt::AlignLeft | Qt::AlignVCenter, true, -1);
        line.label->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
        line.value->setText(l.value);
        line.value->setObjectName(u"value"_s);
        line.value->setWordWrap(true);
        // An invalid colour is resolved here and not when the line is made, so plain values take
        // the text colour of the current theme at each render().
        line.value->setStyleSheet(u"color: %1; font-size: 13px; font-weight: %2;"_s.arg(
            css(l.colour.isValid() ? l.colour : text), l.bold ? u"700"_s : u"500"_s));
        body->addWidget(line.row);
    }
}

void ClientTxPanel::render()
{
    const QColor surface = GlobalColors::surface(this);
    const QColor card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    // The selectors name their objects because a bare QFrame rule would also match the labels
    // inside, QLabel being a QFrame, and draw the border around them.
    m_frame->setStyleSheet(u"QFrame#panelFrame { background: %1; border-right: 1px solid %2; }"
                           u"QWidget#panelBody { background: transparent; }"
                           u"QScrollArea { background: transparent; }"_s.arg(css(surface), css(border)));
    m_scroll->viewport()->setAutoFillBackground(false);
    for (QFrame *s : std::as_const(m_sections))
        s->setStyleSheet(
            u"QFrame#section { background: %1; border: 1px solid %2; border-radius: 12px; }"
            u"QFrame#sectionRule { background: %2; border: none; }"_s.arg(css(card), css(border)));
    for (QLabel *l : std::as_const(m_sectionTitles))
        l->setStyleSheet(
            u"color: %1; font-size: 13px; font-weight: 700; background: transparent; border: none;"_s.arg(
                css(text)));
    for (QLabel *l : std::as_const(m_itemHeads))
        l->setStyleSheet(
            u"color: %1; font-size: 11px; font-weight: 600; background: transparent; border: none;"_s.arg(
                css(secondary)));
    m_itemsRule->setStyleSheet(u"background: %1; border: none;"_s.arg(css(border)));
    m_items->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    m_close->setIcon(Icons::materialIcon(u"close"_s, secondary, 20));
    m_close->setIconSize(QSize(20, 20));
    // Everything above is styling that needs no transaction, so an early call or a theme switch
    // still leaves an empty panel in the right colours.
    if (!m_tx)
        return;
    const QColor colour = ClientTx::typeColor(m_tx->transactionType, this);
    m_head.tile->setPixmap(Icons::material(ClientTx::typeIcon(m_tx->transactionType), colour, 22));
    m_head.tile->setStyleSheet(
        u"background: %1; border-radius: 10px;"_s.arg(css(GlobalColors::withOpacity(colour, 0.15))));
    m_head.type->setText(m_tx->typeAR());
    m_head.type->setStyleSheet(u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(css(colour)));
    m_head.number->setText(u"فاتورة #"_s + QString::number(m_tx->transactionSeq.value_or(0)));
    m_head.number->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
    // The rows are made anew rather than recoloured, since their colours are written into each
    // label's own style sheet.
    fill(m_payBody, m_pay);
    fill(m_infoBody, m_info);
}
