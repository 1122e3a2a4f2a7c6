/*
 * Builds the side panel that shows one transaction in full and lets the user print it, pay more on
 * it or delete it. The constructor creates the widgets once and keeps the ones that need colouring
 * in lists. showTransaction() then stores a record and render() fills the same widgets from it,
 * ending with applyTheme() and renderBusy(). Payments and deletions go through the shared cubit,
 * whose change signal, together with the panel's own settling flag, decides whether those two
 * buttons are enabled. Opening the client, closing and the end of a deletion are only signalled,
 * so the owner has to act on them.
 */
#include "screens/transactions/transaction_detail_panel.h"

#include "blocs/refetches.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/app_dialog.h"
#include "components/general/css.h"
#include "components/general/detail_parts.h"
#include "components/general/field_binding.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/text_block.h"
#include "components/general/tx_item_lines.h"
#include "components/general/tx_texts.h"
#include "components/general/user_may.h"
#include "screens/transactions/transactions_table.h"
#include "services/printer/print_service.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs a task to its end without the caller waiting; a failure ends it quietly.
QCoro::Task<> detached(QCoro::Task<> task)
{
    try {
        // The task is moved into this coroutine's own parameter, which lives in the coroutine
        // frame, so it outlasts the click handler that started it. Only exceptions derived from
        // std::exception are swallowed.
        co_await std::move(task);
    } catch (const std::exception &) { }
}

} // namespace

// Finds the client a transaction belongs to and returns a copy. An empty result means that no
// clients list is loaded, not that the id was unknown. With duplicate ids the first entry wins.
std::optional<Client> clientOf(const Transactions &tx)
{
    if (!AppGlobals::clientsModel || !AppGlobals::clientsModel->clients)
        return std::nullopt;
    const QString id = TxLook::clientId(tx);
    for (const Client &c : *AppGlobals::clientsModel->clients)
        if (c.clientId == id)
            return c;
    // An id that matches no loaded client still yields a value: the cash customer with id "0". A
    // caller therefore can't take a filled result as proof that the id was found.
    Client cash;
    cash.clientName = u"نقدي"_s;
    cash.clientId = u"0"_s;
    return cash;
}

// Lays out the panel without any transaction: m_tx stays empty until showTransaction(), which is
// why the click handlers test it first. The order of the section calls below is the order on
// screen, since section() appends to the body's column.
TransactionDetailPanel::TransactionDetailPanel(QWidget *parent, TransactionsCubit *cubit)
    : QFrame(parent)
    , m_cubit(cubit)
{
    setObjectName(u"txPanel"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: badge, type and number, the three icon buttons.
    m_head = DetailParts::head(
        this, 40, {16, 14, 12, 14},
        {.head = u"txPanelHead"_s, .tile = {}, .type = u"txPanelType"_s, .number = u"txPanelNumber"_s}, true);
    QHBoxLayout *headRow = m_head.row;
    const auto iconButton = [this](const QString &name, const QString &label) {
        return DetailParts::iconButton(m_head.widget, name, label, 34, 18, true);
    };
    m_delete = iconButton(u"txDelete"_s, u"حذف"_s);
    m_print = iconButton(u"txPrint"_s, u"طباعة"_s);
    m_close = iconButton(u"txClose"_s, u"إغلاق"_s);
    headRow->addWidget(m_delete);
    headRow->addWidget(m_print);
    headRow->addWidget(m_close);
    column->addWidget(m_head.widget);
    connect(m_delete, &QToolButton::clicked, this, &TransactionDetailPanel::confirmDelete);
    connect(m_print, &QToolButton::clicked, this, [this] {
        // Printing runs detached, so the click returns without waiting for it, and neither busy()
        // nor the buttons take part.
        if (m_tx)
            detached(PrintService::printTransaction(*m_tx));
    });
    connect(m_close, &QToolButton::clicked, this, &TransactionDetailPanel::closeRequested);

    // Body, scrolling.
    const DetailParts::Body scroll = DetailParts::body(this, u"txPanelScroll"_s, u"txPanelBody"_s);
    m_scroll = scroll.scroll;
    QWidget *body = scroll.widget;
    m_body = scroll.column;
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);

    // Client card.
    const DetailParts::Card client = DetailParts::card(body, 40, 2);
    m_clientCard = client.frame;
    m_clientCard->setObjectName(u"txClientCard"_s);
    // A plain frame has no clicked signal, so mouse taps on the card are picked up in
    // eventFilter().
    m_clientCard->installEventFilter(this);
    // Tab and Enter open the client's profile as a tap does; a cash customer's card takes neither.
    Accessibility::makePressable(m_clientCard, QString(), [this] {
        // The look is read when the key is pressed, not when the handler is installed, because the
        // same card serves one transaction after another and render() updates the property each
        // time.
        if (m_tx && !m_clientCard->property("cashLook").toBool())
            emit clientRequested(*m_tx);
    });
    m_avatar = client.avatar;
    m_clientName = client.upper;
    m_clientName->setObjectName(u"txClientName"_s);
    m_clientStatus = client.lower;
    m_clientStatus->setObjectName(u"txClientStatus"_s);
    m_clientOpen = new QLabel(m_clientCard);
    m_clientOpen->setFixedSize(16, 16);
    client.row->addWidget(m_clientOpen);
    m_body->addWidget(m_clientCard);

    // Payment figures.
    m_paymentSection = section(u"payments"_s, u"تفاصيل الدفع"_s);
    // The label text doubles as the key by which setLine() and detailValue() find the row, so a
    // label changed here must be changed in render() too. The colour given here stays with the
    // line. "الحالة" gets none, because render() picks it from the paid state.
    line(m_paymentSection, u"الإجمالي"_s, true).colour = GlobalColors::primaryLight;
    line(m_paymentSection, u"نقدي"_s, false).colour = GlobalColors::success;
    line(m_paymentSection, u"بنك / شبكة"_s, false).colour = GlobalColors::info;
    line(m_paymentSection, u"المحصّل"_s, false).colour = GlobalColors::success;
    line(m_paymentSection, u"المتبقي"_s, false).colour = GlobalColors::error;
    auto *rule = new QFrame(m_paymentSection);
    rule->setFixedHeight(1);
    // Kept with the sections' own rules so that applyTheme() colours it; a rule left out of the
    // list would stay unstyled.
    m_rules.append(rule);
    m_paymentSection->layout()->addWidget(rule);
    line(m_paymentSection, u"الحالة"_s, true);

    // Extra information.
    m_infoSection = section(u"info"_s, u"معلومات إضافية"_s);
    line(m_infoSection, u"تاريخ الإنشاء"_s, false);
    line(m_infoSection, u"آخر تعديل"_s, false);
    line(m_infoSection, u"بواسطة"_s, false);
    line(m_infoSection, u"ملاحظة"_s, false);

    // A further payment.
    m_paySection = section(u"account_balance_wallet"_s, u"تحديث الدفع"_s);
    m_paySection->setObjectName(u"txPaySection"_s);
    m_cashField = payField(m_paySection, u"إضافة نقدي"_s, u"payments"_s, GlobalColors::success);
    m_cashField->setObjectName(u"txPayCash"_s);
    m_bankField = payField(m_paySection, u"إضافة بنك"_s, u"account_balance"_s, GlobalColors::info);
    m_bankField->setObjectName(u"txPayBank"_s);
    // The fields are bound to the cubit's two controllers, and the "pay" call below passes no
    // amounts of its own, only the client and transaction ids.
    bindField(m_cashField, &m_cubit->cashController);
    bindField(m_bankField, &m_cubit->bankController);
    m_payButton = new QPushButton(u"تحديث"_s, m_paySection);
    m_payButton->setObjectName(u"txPayButton"_s);
    m_payButton->setCursor(Qt::PointingHandCursor);
    m_payButton->setFixedHeight(40);
    m_paySection->layout()->addWidget(m_payButton);
    connect(m_payButton, &QPushButton::clicked, this, [this] {
        // Checked again at the click, because the enabled state is only as fresh as the last
        // renderBusy(), while busy() asks the cubit directly.
        if (!m_tx || busy())
            return;
        // Emitted before the change starts, so a directly connected listener hears of the payment
        // ahead of any state change it causes. A transaction without an id is announced as 0 here,
        // but goes to the cubit as an empty string.
        emit payRequested(m_tx->transactionId.value_or(0));
        m_cubit->alterTransaction(u"pay"_s, TxLook::clientId(*m_tx),
                                  m_tx->transactionId ? QString::number(*m_tx->transactionId) : QString());
        // Refreshes the buttons at once from the state the call has left behind, without relying
        // on the cubit's next change signal.
        renderBusy();
    });

    // Product lines.
    m_itemsSection = section(u"inventory_2"_s, QString(), &m_itemsTitle);
    // This section starts with an empty title because its text depends on the number of lines;
    // render() sets it through the pointer handed back here.
    m_itemsTitle->setObjectName(u"txItemsTitle"_s);
    auto *itemsLayout = static_cast<QVBoxLayout *>(m_itemsSection->layout());
    // The captions use the delegate's own weights and padding, so they stay in line with the
    // columns it draws. Changing the widths in one place only would shift the headings off their
    // values.
    itemsLayout->addLayout(DetailParts::itemTitles(m_itemsSection, TxItemDelegate::weights,
                                                   TxItemDelegate::padding, m_itemHeaders));
    auto *itemsRule = new QFrame(m_itemsSection);
    itemsRule->setFixedHeight(1);
    m_rules.append(itemsRule);
    itemsLayout->addWidget(itemsRule);
    m_itemsModel = new TxItemsModel(this);
    m_items = itemLinesView(m_itemsSection, m_itemsModel);
    m_items->setObjectName(u"txItems"_s);
    m_items->setAccessibleName(u"المنتجات"_s);
    m_items->setItemDelegate(new TxItemDelegate(m_items));
    m_items->viewport()->setAutoFillBackground(false);
    itemsLayout->addWidget(m_items);
    // Takes up the spare height, so that a short transaction keeps its sections together at the
    // top instead of spreading them over the panel.
    m_body->addStretch(1);

    // A change in the cubit refreshes only the buttons. The figures come from the panel's own
    // record and stay as they are until showTransaction() is called again.
    connect(m_cubit, &StateHolder::changed, this, &TransactionDetailPanel::renderBusy);
}

// Adds a titled card at the end of the body and records its icon, title and rule for applyTheme(),
// which does the colouring. The body column must already exist. The title label is handed out only
// when the caller passes a pointer for it.
QFrame *TransactionDetailPanel::section(const QString &icon, const QString &title, QLabel **titleLabel)
{
    const DetailParts::Section s = DetailParts::section(m_body->parentWidget(), title, {.headSpacing = 6});
    s.card->setObjectName(u"txSection"_s);
    m_sectionIcons.append({s.icon, icon});
    m_sectionTitles.append(s.title);
    m_rules.append(s.rule);
    if (titleLabel)
        *titleLabel = s.title;
    m_body->addWidget(s.card);
    m_sections.append(s.card);
    return s.card;
}

// Appends a label and value row to the section and returns its record so the caller can set a
// colour. The reference points into m_lines, and the next call may move the list's storage, so use
// it at once and don't keep it.
TransactionDetailPanel::Line &TransactionDetailPanel::line(QFrame *section, const QString &label, bool bold)
{
    // At the row's end whatever the text's own direction (numbers read left to right).
    const DetailParts::Line l
        = DetailParts::line(section, label, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, true);
    l.value->setWordWrap(true);
    section->layout()->addWidget(l.row);
    m_lines.append({l.row, l.label, l.value, QColor(), bold});
    return m_lines.last();
}

// Builds a captioned amount field and returns only the edit; naming and binding it is left to the
// caller. The caption joins the section titles but carries its own colour as a property, which
// applyTheme() prefers to the normal text colour.
QLineEdit *TransactionDetailPanel::payField(QFrame *section, const QString &label, const QString &icon,
                                            const QColor &colour)
{
    auto *title = plainLabel(label, section);
    section->layout()->addWidget(title);
    auto *box = new QFrame(section);
    box->setObjectName(u"txPayBox"_s);
    box->setFixedHeight(42);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    auto *iconArea = new QLabel(box);
    // The box is 42 high with a 1 px border above and below, which leaves exactly 40 for the icon
    // area.
    iconArea->setFixedSize(40, 40);
    iconArea->setAlignment(Qt::AlignCenter);
    row->addWidget(iconArea);
    auto *edit = new QLineEdit(box);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(u"0.00"_s);
    edit->setFrame(false);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Digits and points only: a text with two points can be typed and counts as 0.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
    row->addWidget(edit, 1);
    section->layout()->addWidget(box);
    m_payFieldLooks.append({box, iconArea, icon, colour});
    title->setProperty("payColour", colour);
    m_sectionTitles.append(title);
    return edit;
}

// Returns the value label of a row, or null when the label is unknown or the row is hidden.
// Visibility is taken relative to the panel, so the answer is also right while the panel itself
// isn't on screen.
QLabel *TransactionDetailPanel::detailValue(const QString &label) const
{
    for (const Line &l : m_lines)
        if (l.label->text() == label)
            return l.row->isVisibleTo(const_cast<TransactionDetailPanel *>(this)) ? l.value : nullptr;
    return nullptr;
}

// Fills the first row whose label matches; an unknown label changes nothing. An invalid colour,
// passed as {}, keeps the line's stored one, while a valid colour replaces it for good, so
// applyTheme() later paints the same ink.
void TransactionDetailPanel::setLine(const QString &label, const QString &value, const QColor &colour,
                                     bool shown)
{
    for (Line &l : m_lines) {
        if (l.label->text() != label)
            continue;
        l.value->setText(value);
        if (colour.isValid())
            l.colour = colour;
        l.row->setVisible(shown);
        // Without a stored colour the theme's text colour is used but not saved in the line;
        // saving it would freeze the row in the old theme's colour after a switch.
        const QColor ink = l.colour.isValid() ? l.colour : GlobalColors::textPrimary(this);
        l.value->setStyleSheet(
            u"color: %1; font-size: 12px; font-weight: %2;"_s.arg(css(ink)).arg(l.bold ? 700 : 500));
        return;
    }
}

// Takes the record by value and keeps it, so the panel doesn't depend on the caller's list
// afterwards. Calling it again replaces the transaction in the same widgets.
void TransactionDetailPanel::showTransaction(TransactionRecord record, const QString &currency)
{
    m_tx = std::move(record);
    m_currency = currency;
    render();
}

// Writes the stored record into the widgets and does nothing without one. Texts, properties and
// line colours must be set before applyTheme(), which reads the "cashLook" and "debit" properties
// and the lines' colours to build its style sheets.
void TransactionDetailPanel::render()
{
    if (!m_tx)
        return;
    const Transactions &tx = *m_tx;
    const QColor typeColour = TxTexts::typeColor(tx.transactionType, this, TxTexts::AllKinds);
    m_head.tile->setPixmap(
        Icons::material(TxTexts::typeIcon(tx.transactionType, TxTexts::AllKinds), typeColour, 22));
    m_head.tile->setStyleSheet(
        u"background: %1; border-radius: 12px;"_s.arg(css(GlobalColors::withOpacity(typeColour, 0.15))));
    m_head.type->setText(tx.typeAR());
    m_head.number->setText(u"فاتورة #"_s
                           + (tx.transactionSeq ? QString::number(*tx.transactionSeq) : QString()));

    // Client card: the cash look for a cash customer or while no clients list is loaded.
    const std::optional<Client> client = clientOf(tx);
    // The second half also guarantees that client holds a value wherever cashLook is false, which
    // the statusAr() and isDebit() calls below rely on.
    const bool cashLook = TxLook::clientId(tx) == u"0"_s || !client;
    m_clientName->setText(tx.clientName.value_or(u"نقدي"_s));
    m_clientStatus->setVisible(!cashLook);
    m_clientOpen->setVisible(!cashLook);
    m_clientCard->setCursor(cashLook ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Stored on the widget because the key handler, eventFilter() and applyTheme() need the same
    // decision after this method has returned.
    m_clientCard->setProperty("cashLook", cashLook);
    m_clientCard->setAccessibleName(tx.clientName.value_or(u"نقدي"_s));
    // Qt tells a description set again as a change.
    if (const QString status = cashLook ? QString() : client->statusAr();
        m_clientCard->accessibleDescription() != status)
        m_clientCard->setAccessibleDescription(status);
    Accessibility::setPressable(m_clientCard, !cashLook);
    if (!cashLook) {
        m_clientStatus->setText(client->statusAr());
        m_clientStatus->setProperty("debit", client->isDebit());
    }

    const auto money = [this](double v) {
        return Money::text(v, m_currency);
    };
    // Missing amounts count as 0. For a price of 100 with 30 in cash and 20 by bank, the collected
    // row shows 50 and the remaining row 50; the latter is hidden once the transaction counts as
    // paid in full.
    const double price = tx.transactionPrice.value_or(0), cash = tx.transactionCashAmount.value_or(0),
                 bank = tx.transactionBankAmount.value_or(0);
    const bool paid = TxLook::paidInFull(tx);
    setLine(u"الإجمالي"_s, money(price), {});
    setLine(u"نقدي"_s, money(cash), {});
    setLine(u"بنك / شبكة"_s, money(bank), {});
    setLine(u"المحصّل"_s, money(cash + bank), {});
    setLine(u"المتبقي"_s, money(price - cash - bank), {}, !paid);
    setLine(u"الحالة"_s, paid ? u"مكتملة"_s : u"غير مكتملة"_s,
            paid ? GlobalColors::success : GlobalColors::error);

    // The date is isolated so that its digits and separators keep their order inside right-to-left
    // text. A transaction without the date hides the row instead of showing it blank.
    setLine(u"تاريخ الإنشاء"_s, isolated(tx.transactionDateCreated.value_or(QString())), {},
            tx.transactionDateCreated.has_value());
    setLine(u"آخر تعديل"_s, isolated(tx.transactionDateModified.value_or(QString())), {},
            tx.transactionDateModified.has_value());
    setLine(u"بواسطة"_s, TxTexts::createdBy(tx), {});
    setLine(u"ملاحظة"_s, tx.transactionComment.value_or(QString()), {},
            tx.transactionComment && !tx.transactionComment->isEmpty());

    // Without "transactions_edit" neither change is offered.
    const bool mayEdit = userMay(u"transactions_edit"_s);
    // Paying needs both an open balance and the right to edit, whereas deleting needs the right
    // alone, so a fully paid transaction can still be deleted.
    m_paySection->setVisible(!paid && mayEdit);
    m_delete->setVisible(mayEdit);

    m_itemsTitle->setText(itemLinesTitle(tx.items.size()));
    // Title, model and view height all come from the same list; updating one without the others
    // would leave a wrong count or a view that doesn't fit its rows.
    m_itemsModel->setLines(tx.items);
    fitItemLines(m_items, tx.items.size());
    applyTheme();
    renderBusy();
}

// True while the cubit has a change running or the owner has marked the panel as settling. Either
// one is enough to hold back paying and deleting.
bool TransactionDetailPanel::busy() const
{
    return m_cubit->changeInFlight() || m_settling;
}

// Touches only whether the buttons are enabled; whether they are shown is decided in render().
// Printing and closing stay available during a change.
void TransactionDetailPanel::renderBusy()
{
    m_payButton->setEnabled(!busy());
    m_delete->setEnabled(!busy());
}

// Lets the owner hold the buttons from outside. Clearing the flag doesn't enable them by itself:
// with a change still running in the cubit, busy() stays true and they remain disabled.
void TransactionDetailPanel::setSettling(bool settling)
{
    m_settling = settling;
    renderBusy();
}

// Recomputes the colours from the lists and properties kept by the other methods, so it can run
// again without rebuilding a widget. The type badge in the header is the exception: its icon and
// fill are set in render().
void TransactionDetailPanel::applyTheme()
{
    const QColor card = GlobalColors::card(this), border = GlobalColors::border(this);
    const QColor surface = GlobalColors::surface(this);
    const QColor primaryText = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    // The frames are addressed by object name because a rule without a selector would pass its
    // border and background on to the child widgets. The names must match those set in the
    // constructor and in section().
    setStyleSheet(u"#txPanel { background: %1; border: 1px solid %2; border-radius: 16px; }"
                  u"#txPanelHead { background: transparent; border-bottom: 1px solid %2; }"
                  u"#txPanelScroll, #txPanelBody { background: transparent; }"
                  u"#txSection { background: %3; border: 1px solid %2; border-radius: 12px; }"
                  u"#txPanelType { color: %4; font-size: 15px; font-weight: 700; }"
                  u"#txPanelNumber { color: %5; font-size: 12px; }"
                  u"QToolButton { border: none; border-radius: 9px; background: transparent; }"
                  u"QToolButton:hover { background: %6; }"
                  u"QToolButton:disabled { background: transparent; }"_s.arg(
                      css(surface), css(border), css(GlobalColors::withOpacity(card, 0.5)), css(primaryText),
                      css(secondary), css(GlobalColors::withOpacity(secondary, 0.12))));
    m_delete->setIcon(Icons::materialIcon(u"delete_outline"_s, GlobalColors::error, 18));
    m_print->setIcon(Icons::materialIcon(u"print"_s, GlobalColors::info, 18));
    m_close->setIcon(Icons::materialIcon(u"close"_s, secondary, 18));
    for (const auto &[label, icon] : std::as_const(m_sectionIcons))
        label->setPixmap(Icons::material(icon, GlobalColors::primaryLight, 16));
    for (QLabel *title : std::as_const(m_sectionTitles)) {
        // An ordinary title has no such property, so the conversion gives an invalid colour and
        // the theme's text colour is used.
        const QColor colour = title->property("payColour").value<QColor>();
        title->setStyleSheet(u"color: %1; font-size: 12px; font-weight: 700;"_s.arg(
            css(colour.isValid() ? colour : primaryText)));
    }
    for (QFrame *rule : std::as_const(m_rules))
        rule->setStyleSheet(u"background: %1;"_s.arg(css(GlobalColors::withOpacity(border, 0.6))));
    for (const Line &l : std::as_const(m_lines)) {
        l.label->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
        const QColor ink = l.colour.isValid() ? l.colour : primaryText;
        l.value->setStyleSheet(
            u"color: %1; font-size: 12px; font-weight: %2;"_s.arg(css(ink)).arg(l.bold ? 700 : 500));
    }
    for (const auto &[box, iconArea, icon, colour] : std::as_const(m_payFieldLooks)) {
        box->setStyleSheet(
            u"#txPayBox { background: %1; border: 1px solid %2; border-radius: 10px; }"
            u"QLineEdit { background: transparent; border: none; color: %3; font-size: 13px; }"_s.arg(
                css(surface), css(GlobalColors::withOpacity(colour, 0.45)), css(primaryText)));
        iconArea->setPixmap(Icons::material(icon, colour, 18));
        // Only the right corners are rounded, because the right-to-left layout puts the icon at
        // that end of the box. The radius of 9 is the box's 10 less its 1 px border, so the fill
        // follows the inner edge.
        iconArea->setStyleSheet(
            u"background: %1; border-top-right-radius: 9px; border-bottom-right-radius: 9px;"_s.arg(
                css(GlobalColors::withOpacity(colour, 0.12))));
    }
    m_payButton->setStyleSheet(TxLook::primaryButtonSheet());
    for (QLabel *h : std::as_const(m_itemHeaders))
        h->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 700;"_s.arg(css(secondary)));

    // Both properties are written by render(). Before the first transaction they are unset and
    // read as false, which gives the look of a client without debit.
    const bool cashLook = m_clientCard->property("cashLook").toBool();
    const bool debit = m_clientStatus->property("debit").toBool();
    m_clientCard->setStyleSheet(
        u"#txClientCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            css(GlobalColors::withOpacity(card, 0.5)),
            css(cashLook ? border : GlobalColors::withOpacity(GlobalColors::warning, 0.30))));
    const QColor avatarInk = cashLook ? GlobalColors::warning : GlobalColors::primaryLight;
    const QColor avatarFill
        = GlobalColors::withOpacity(cashLook ? GlobalColors::warning : GlobalColors::primary, 0.15);
    m_avatar->setPixmap(Icons::material(cashLook ? u"payments"_s : u"person"_s, avatarInk, 20));
    m_avatar->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(css(avatarFill)));
    m_clientName->setStyleSheet(u"color: %1; font-size: 13px; font-weight: 700;"_s.arg(css(primaryText)));
    m_clientStatus->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 600;"_s.arg(
        css(debit ? GlobalColors::error : GlobalColors::success)));
    m_clientOpen->setPixmap(Icons::material(u"open_in_new"_s, GlobalColors::primaryLight, 16));
    // The rows are painted by the delegate and not by a style sheet set here, so the view has to
    // be asked to repaint.
    m_items->viewport()->update();
}

// Turns a mouse release on the client card into clientRequested() and consumes the event. For a
// cash customer, or with no transaction, the event takes its normal course, as do events of other
// watched objects.
bool TransactionDetailPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_clientCard && event->type() == QEvent::MouseButtonRelease && m_tx
        && !m_clientCard->property("cashLook").toBool()) {
        emit clientRequested(*m_tx);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Opens the question and returns; nothing is deleted until the user confirms. Cancelling only
// dismisses the dialog and leaves the transaction and the panel as they were.
void TransactionDetailPanel::confirmDelete()
{
    if (!m_tx)
        return;
    auto *dialog = new AppDialog(this, true);
    dialog->setObjectName(u"txDeleteDialog"_s);
    auto *icon = new QLabel(dialog->card());
    icon->setPixmap(Icons::material(u"warning_amber"_s, GlobalColors::error, 24));
    auto *title = plainLabel(u"تأكيد الحذف"_s, dialog->card());
    title->setStyleSheet(
        u"color: %1; font-size: 16px; font-weight: 700;"_s.arg(css(GlobalColors::textPrimary(this))));
    dialog->titleRow()->addWidget(icon);
    dialog->titleRow()->addWidget(title, 1);
    const QString seq = m_tx->transactionSeq ? QString::number(*m_tx->transactionSeq) : QString();
    const QString question
        = u"هل أنت متأكد من حذف الفاتورة #"_s + seq + u"؟ هذا الإجراء لا يمكن التراجع عنه."_s;
    dialog->describeAs(title->text(), question);
    // Wrapped with its full height, so the card is as tall as the text.
    auto *text = new TextBlock(dialog->card());
    text->setText(question);
    text->setObjectName(u"txDeleteText"_s);
    QFont textFont = text->font();
    textFont.setPixelSize(13);
    text->setFont(textFont);
    text->setLineHeight(1.3);
    text->setColour(GlobalColors::textSecondary(this));
    dialog->content()->addWidget(text);
    auto *cancel = new QPushButton(u"إلغاء"_s, dialog->card());
    cancel->setObjectName(u"txDeleteCancel"_s);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(
        u"QPushButton { background: transparent; color: %1; border: none; padding: 8px 16px;"
        u" font-size: 13px; }"_s.arg(css(GlobalColors::textSecondary(this))));
    auto *remove = new QPushButton(u"حذف"_s, dialog->card());
    remove->setObjectName(u"txDeleteConfirm"_s);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 9px;"
        u" padding: 8px 20px; font-size: 13px; font-weight: 700; }"_s.arg(css(GlobalColors::error)));
    dialog->actions()->addStretch(1);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(remove);
    connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // Both ids are taken when the dialog opens. If the panel is given another transaction while
    // the question is still showing, confirming deletes the one the question was about.
    const QString clientId = TxLook::clientId(*m_tx);
    const QString id = m_tx->transactionId ? QString::number(*m_tx->transactionId) : QString();
    connect(remove, &QPushButton::clicked, this, [this, dialog, clientId, id] {
        dialog->dismiss();
        // The coroutine takes its values as parameters, not captures: parameters are kept in its
        // frame, while captures would vanish with this temporary lambda at the first suspension.
        // The panel comes as a QPointer because it may be destroyed during the wait.
        [](QPointer<TransactionDetailPanel> self, TransactionsCubit *cubit, QString clientId,
           QString id) -> QCoro::Task<> {
            QPointer<TransactionsCubit> holder(cubit);
            co_await cubit->alterTransaction(u"delete"_s, clientId, id);
            // Either object may be gone by the time the deletion has ended, for instance when the
            // screen was closed, and then there is nothing left to refresh or notify.
            if (!self || !holder)
                co_return;
            // Whatever the outcome, what follows a deletion's end is fetched again and the panel closes.
            Refetches::after(Refetches::Change::deletion, Refetches::Moment::ended, self);
            // Comes last because a receiver may react by destroying the panel; nothing after it
            // touches self.
            emit self->deleted();
        }(this, m_cubit, clientId, id);
        // Reached as soon as the coroutine first suspends, not when the deletion ends, so the
        // buttons reflect a change that is still running.
        renderBusy();
    });
    dialog->open();
}
