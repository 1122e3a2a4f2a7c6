/*
 * Builds and redraws the side panel that closes a transaction: the party, the total, the cash and
 * bank amounts, what is left or handed back, a note and the two confirming buttons. The panel
 * holds no sale data of its own; render reads the cart, total and payment texts from the cubit and
 * the party from AppGlobals each time. The constructor only lays out widgets, so applyTheme has to
 * run before the panel looks complete, and it ends by calling render. After that, render alone is
 * enough for a change of state, while a change of theme needs applyTheme. The cubit's checkingOut
 * flag both blocks a second checkout and drives the buttons and spinner.
 */
#include "screens/cashier/cashier_summary.h"

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/scrolling_column.h"
#include "screens/cashier/cashier_common.h"
#include "src/app_globals.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace CashierLook;

namespace {

const QColor amber(0xFF, 0xB3, 0x00);

} // namespace

// Creates the widgets, names them and connects them, but leaves the state-dependent texts empty
// and most colours unset. The object names matter beyond lookup: the style sheets in applyTheme
// and fillCard select by them.
CashierSummaryPanel::CashierSummaryPanel(CashierCubit *cubit, QWidget *parent)
    : QFrame(parent)
    , m_cubit(cubit)
{
    setObjectName(u"summaryPanel"_s);
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(360);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(u"summaryHeader"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 20, 10);
    m_headerIcon = new QLabel(header);
    m_title = plainLabel(u"ملخص الفاتورة"_s, header);
    m_badge = plainLabel(QString(), header);
    m_badge->setObjectName(u"lineCount"_s);
    headerRow->addWidget(m_headerIcon);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_badge);
    outer->addWidget(header);

    // The header above stays outside the scroll area and so remains in sight; everything from here
    // on is a child of body and scrolls.
    const auto [scroll, body, column] = scrollingColumn(this, {}, u"summaryBody"_s, {20, 2, 20, 16}, 10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    m_client = new QFrame(body);
    m_client->setObjectName(u"clientSelector"_s);
    m_client->setCursor(Qt::PointingHandCursor);
    // A QFrame has no clicked signal, so the mouse is handled in eventFilter. Clicks on the labels
    // inside also arrive there, because labels like these pass mouse events on to their parent.
    m_client->installEventFilter(this);
    // Tab reaches it and Enter opens the picker, as a tap does.
    Accessibility::makePressable(m_client, u"العميل"_s,
                                 [this] { emit pickerRequested(!m_cubit->isSaleSide()); });
    auto *clientRow = new QHBoxLayout(m_client);
    clientRow->setContentsMargins(12, 8, 12, 8);
    clientRow->setSpacing(10);
    m_clientIcon = new QLabel(m_client);
    m_clientIcon->setFixedSize(40, 40);
    m_clientIcon->setAlignment(Qt::AlignCenter);
    auto *clientTexts = new QVBoxLayout();
    clientTexts->setSpacing(2);
    m_clientCaption = plainLabel(QString(), m_client);
    m_clientName = plainLabel(QString(), m_client);
    m_clientName->setObjectName(u"clientName"_s);
    clientTexts->addWidget(m_clientCaption);
    clientTexts->addWidget(m_clientName);
    m_clientClear = new QToolButton(m_client);
    m_clientClear->setObjectName(u"clearClient"_s);
    m_clientClear->setAccessibleName(u"إلغاء الاختيار"_s);
    m_clientClear->setAutoRaise(true);
    m_clientClear->setIcon(Icons::materialIcon(u"close"_s, GlobalColors::error, 16));
    m_clientClear->setCursor(Qt::PointingHandCursor);
    m_clientArrow = new QLabel(m_client);
    clientRow->addWidget(m_clientIcon);
    clientRow->addLayout(clientTexts, 1);
    clientRow->addWidget(m_clientClear);
    clientRow->addWidget(m_clientArrow);
    // The button consumes its own left click, so clearing the party does not open the picker as
    // well. The global is emptied before the refresh, which lets a redraw find no party and hide
    // this button.
    connect(m_clientClear, &QToolButton::clicked, this, [this] {
        AppGlobals::selectedClient.reset();
        m_cubit->refreshState();
    });
    column->addWidget(m_client);

    m_totalBox = new QFrame(body);
    m_totalBox->setObjectName(u"totalBox"_s);
    auto *totalColumn = new QVBoxLayout(m_totalBox);
    totalColumn->setContentsMargins(16, 10, 16, 10);
    totalColumn->setSpacing(2);
    m_totalCaption = plainLabel(u"الإجمالي"_s, m_totalBox);
    auto *amountRow = new QHBoxLayout();
    amountRow->setSpacing(6);
    m_totalAmount = plainLabel(QString(), m_totalBox);
    m_totalAmount->setObjectName(u"totalAmount"_s);
    m_totalSymbol = plainLabel(QString(), m_totalBox);
    amountRow->addWidget(m_totalAmount);
    // Bottom alignment works together with the 8 px bottom padding set in applyTheme to seat the
    // small symbol beside the much larger amount.
    amountRow->addWidget(m_totalSymbol, 0, Qt::AlignBottom);
    amountRow->addStretch(1);
    m_totalCount = plainLabel(QString(), m_totalBox);
    totalColumn->addWidget(m_totalCaption);
    totalColumn->addLayout(amountRow);
    totalColumn->addWidget(m_totalCount);
    column->addWidget(m_totalBox);

    m_cash = paymentField(body, u"payments"_s, u"نقدي"_s, &m_cashIcon, &m_cashCaption, &m_cashSymbol,
                          &m_cashBox);
    // This name has to be set before applyTheme, which derives the box's name from it: cashField
    // gives cashFieldBox.
    m_cash->setObjectName(u"cashField"_s);
    m_bank = paymentField(body, u"credit_card"_s, u"بنك / شبكة"_s, &m_bankIcon, &m_bankCaption, &m_bankSymbol,
                          &m_bankBox);
    m_bank->setObjectName(u"bankField"_s);
    // Each edit of an amount refreshes the cubit's state, because the remaining and change cards
    // are worked out from these two texts.
    bindField(m_cash, &cubit->cashController, [this] { m_cubit->refreshState(); });
    bindField(m_bank, &cubit->bankController, [this] { m_cubit->refreshState(); });
    column->addWidget(m_cashBox);
    column->addWidget(m_bankBox);

    auto *cards = new QHBoxLayout();
    cards->setSpacing(10);
    m_left = miniCard(body);
    // fillCard builds its selector from this name, so it must be in place before the first render.
    m_left.frame->setObjectName(u"remainingCard"_s);
    m_change = miniCard(body);
    m_change.frame->setObjectName(u"changeCard"_s);
    cards->addWidget(m_left.frame, 1);
    cards->addWidget(m_change.frame, 1);
    column->addLayout(cards);

    m_noteBox = new QFrame(body);
    m_noteBox->setObjectName(u"noteBox"_s);
    auto *noteRow = new QHBoxLayout(m_noteBox);
    noteRow->setContentsMargins(12, 8, 12, 8);
    m_noteIcon = new QLabel(m_noteBox);
    m_note = new QPlainTextEdit(m_noteBox);
    m_note->setObjectName(u"noteField"_s);
    m_note->setPlaceholderText(u"ملاحظة على الفاتورة..."_s);
    m_note->setAccessibleName(u"ملاحظة على الفاتورة"_s);
    m_note->setFixedHeight(54);
    m_note->setFrameShape(QFrame::NoFrame);
    // Without this, Tab would type a tab character into the note and keyboard users could not move
    // on to the buttons.
    m_note->setTabChangesFocus(true);
    noteRow->addWidget(m_noteIcon, 0, Qt::AlignTop);
    noteRow->addWidget(m_note, 1);
    // No callback here, unlike the payment fields: nothing on the panel is computed from the note.
    bindField(m_note, &cubit->commentController);
    column->addWidget(m_noteBox);

    m_print = new QPushButton(u"تأكيد وطباعة"_s, body);
    m_print->setObjectName(u"printButton"_s);
    m_print->setFixedHeight(50);
    m_print->setCursor(Qt::PointingHandCursor);
    m_confirm = new QPushButton(u"تأكيد فقط"_s, body);
    m_confirm->setObjectName(u"confirmButton"_s);
    m_confirm->setFixedHeight(50);
    m_confirm->setCursor(Qt::PointingHandCursor);
    auto *actions = new QVBoxLayout();
    actions->setSpacing(10);
    actions->addWidget(m_print);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    column->addStretch(1);
    connect(m_print, &QPushButton::clicked, this, [this] { checkout(true); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { checkout(false); });
    // One tick turns the spinner by 30 degrees, so a full turn takes 12 ticks, or 720 ms. The
    // timer is only set up here; render starts and stops it.
    m_spin.setInterval(60);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // The remainder keeps the angle in 0 to 330: after 330 comes 360 % 360 = 0.
        m_spinAngle = (m_spinAngle + 30) % 360;
        m_print->setIcon(Icons::beforeText(Icons::spinner(m_spinAngle), 8));
    });
}

// Builds one payment row and returns its line edit, handing the box and its labels back through
// the pointer arguments, all of which must be non-null. The box owns the other widgets, and the
// caller still has to name the edit, bind it and add the box to a layout.
QLineEdit *CashierSummaryPanel::paymentField(QWidget *parent, const QString &, const QString &label,
                                             QLabel **iconLabel, QLabel **caption, QLabel **symbol,
                                             QFrame **box)
{
    *box = new QFrame(parent);
    (*box)->setFixedHeight(52);
    auto *row = new QHBoxLayout(*box);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(10);
    *iconLabel = new QLabel(*box);
    (*iconLabel)->setFixedSize(48, 52);
    (*iconLabel)->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(0, 5, 0, 5);
    texts->setSpacing(0);
    *caption = plainLabel(label, *box);
    auto *edit = new QLineEdit(*box);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(u"0.00"_s);
    edit->setFrame(false);
    // Amounts start under their caption, at the right edge.
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Checks characters, not the shape of the number: 12.50 and an empty field are accepted, a
    // letter or a minus sign is refused, so a negative amount cannot be typed. It guards typing
    // only; QLineEdit::setText does not consult the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[\\d.]*"_s), edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    texts->addWidget(*caption);
    texts->addWidget(edit);
    *symbol = plainLabel(QString(), *box);
    row->addWidget(*iconLabel);
    row->addLayout(texts, 1);
    row->addWidget(*symbol);
    return edit;
}

// Returns plain pointers in a struct, which may be copied freely because the frame owns the
// labels. The card has no name, text or colour yet: the caller names the frame and fillCard does
// the rest.
CashierSummaryPanel::MiniCard CashierSummaryPanel::miniCard(QWidget *parent)
{
    MiniCard card;
    card.frame = new QFrame(parent);
    auto *column = new QVBoxLayout(card.frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout();
    top->setSpacing(6);
    card.icon = new QLabel(card.frame);
    card.caption = plainLabel(QString(), card.frame);
    top->addWidget(card.icon);
    top->addWidget(card.caption, 1);
    card.amount = plainLabel(QString(), card.frame);
    column->addLayout(top);
    column->addWidget(card.amount);
    return card;
}

// Gives a card its whole look for the current state, since colour, icon and caption can all change
// from one render to the next.
void CashierSummaryPanel::fillCard(const MiniCard &card, const QColor &colour, const QString &icon,
                                   const QString &caption, const QString &amount)
{
    // Selecting by object name keeps the border and fill on the frame itself; a rule without a
    // selector would also apply to the labels inside it.
    card.frame->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
        card.frame->objectName(), css(GlobalColors::withOpacity(colour, 0.10)),
        css(GlobalColors::withOpacity(colour, 0.30))));
    card.icon->setPixmap(Icons::material(icon, colour, 16));
    card.caption->setText(caption);
    card.caption->setStyleSheet(u"color: %1; font-size: 12px; background: transparent;"_s.arg(css(colour)));
    card.amount->setText(amount);
    card.amount->setStyleSheet(
        u"color: %1; font-size: 15px; font-weight: 700; background: transparent;"_s.arg(css(colour)));
}

// Both buttons end here, the printing one with true and the other with false.
void CashierSummaryPanel::checkout(bool print)
{
    // The buttons are disabled only at the next render, so a second press could still arrive
    // before that; this test drops it.
    if (m_cubit->checkingOut())
        return;
    // The holder ends the checkout itself; its states reach the page.
    m_cubit->createReceipt(print, print);
}

bool CashierSummaryPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button only; other buttons and events take the normal route.
    if (watched == m_client && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The flag is true on the purchase side, the same value that the keyboard path above
        // sends.
        emit pickerRequested(!m_cubit->isSaleSide());
        // Returning true ends the handling of this release, so the frame does not process it
        // further.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Sets everything that depends on the theme but not on the sale. Run it once after construction
// and again whenever the theme changes, as the colours are written into the style sheets as fixed
// values.
void CashierSummaryPanel::applyTheme()
{
    const QColor primaryText = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor card = GlobalColors::card(this);
    const QColor surface = GlobalColors::surface(this);
    const QColor border = GlobalColors::border(this);
    // These selectors repeat the object names given in the constructor; renaming one without the
    // other silently loses the style.
    setStyleSheet(u"#summaryPanel { background: %1; border-right: 1px solid %2; }"
                  u"#summaryBody, #summaryHeader { background: %1; }"
                  u"QScrollArea { background: %1; }"_s.arg(css(surface), css(border)));
    m_headerIcon->setPixmap(Icons::material(u"receipt_long"_s, GlobalColors::primaryLight, 20));
    m_title->setStyleSheet(u"color: %1; font-size: 16px; font-weight: 700;"_s.arg(css(primaryText)));
    m_badge->setStyleSheet(
        u"color: %1; background: %2; border-radius: 10px; padding: 3px 10px; font-size: 12px;"
        u" font-weight: 600;"_s.arg(css(GlobalColors::primaryLight),
                                    css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    // The focus rule shows keyboard users where they are, since the frame can be reached with Tab.
    m_client->setStyleSheet(u"#clientSelector { background: %1; border: 1px solid %2; border-radius: 14px; }"
                            u"#clientSelector:focus { border: 1px solid %3; }"_s.arg(
                                css(card), css(border), css(GlobalColors::primary)));
    m_clientIcon->setStyleSheet(
        u"background: %1; border-radius: 20px;"_s.arg(css(GlobalColors::withOpacity(amber, 0.18))));
    m_clientCaption->setStyleSheet(
        u"color: %1; font-size: 12px; background: transparent;"_s.arg(css(secondary)));
    m_clientArrow->setPixmap(Icons::material(u"arrow_drop_down"_s, secondary, 22));
    m_totalBox->setStyleSheet(
        u"#totalBox { border-radius: 16px; border: 1px solid %1; background: qlineargradient(x1:0, y1:0, "
        u"x2:1, y2:1,"
        u" stop:0 %2, stop:1 %3); }"_s.arg(css(GlobalColors::withOpacity(GlobalColors::primary, 0.35)),
                                           css(GlobalColors::withOpacity(GlobalColors::primary, 0.22)),
                                           css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.08))));
    m_totalCaption->setStyleSheet(
        u"color: %1; font-size: 13px; background: transparent;"_s.arg(css(secondary)));
    m_totalAmount->setStyleSheet(
        u"color: %1; font-size: 38px; font-weight: 800; background: transparent;"_s.arg(css(primaryText)));
    m_totalSymbol->setStyleSheet(u"color: %1; font-size: 16px; font-weight: 600; background: transparent;"
                                 u" padding-bottom: 8px;"_s.arg(css(GlobalColors::primaryLight)));
    m_totalCount->setStyleSheet(
        u"color: %1; font-size: 12px; background: transparent;"_s.arg(css(secondary)));
    // Styles one payment row; the shared colours are captured from this call, so both rows come
    // out alike apart from their accent and icon.
    const auto payment = [&](QFrame *box, QLabel *icon, QLabel *caption, QLabel *symbol, QLineEdit *edit,
                             const QColor &colour, const QString &iconName) {
        // The name must be set before the style sheet below is built, because its selector reads
        // it back.
        box->setObjectName(edit->objectName() + u"Box"_s);
        box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
            box->objectName(), css(card), css(border)));
        icon->setPixmap(Icons::material(iconName, colour, 22));
        // The panel runs right to left, which puts the icon at the right end of the box; only its
        // right corners are rounded, to match the box's own 12 px radius.
        icon->setStyleSheet(
            u"background: %1; border-top-right-radius: 12px; border-bottom-right-radius: 12px;"_s.arg(
                css(GlobalColors::withOpacity(colour, 0.12))));
        caption->setStyleSheet(u"color: %1; font-size: 11px; background: transparent;"_s.arg(css(colour)));
        edit->setStyleSheet(
            u"QLineEdit { background: transparent; color: %1; font-size: 16px; font-weight: 700;"
            u" border: none; }"_s.arg(css(primaryText)));
        symbol->setStyleSheet(u"color: %1; font-size: 13px; background: transparent;"_s.arg(css(secondary)));
    };
    payment(m_cashBox, m_cashIcon, m_cashCaption, m_cashSymbol, m_cash, GlobalColors::success, u"payments"_s);
    payment(m_bankBox, m_bankIcon, m_bankCaption, m_bankSymbol, m_bank, GlobalColors::primaryLight,
            u"credit_card"_s);
    m_noteBox->setStyleSheet(u"#noteBox { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        css(card), css(border)));
    m_noteIcon->setPixmap(Icons::material(u"sticky_note_2"_s, secondary, 18));
    m_note->setStyleSheet(
        u"QPlainTextEdit { background: transparent; color: %1; font-size: 13px; }"_s.arg(css(primaryText)));
    // The disabled rule gives the paler look the button has during a checkout, when render turns
    // it off.
    m_print->setStyleSheet(
        u"QPushButton { background: %1; color: white; font-size: 15px; font-weight: 700;"
        u" border: none; border-radius: 14px; }"
        u"QPushButton:disabled { background: %2; }"_s.arg(
            css(GlobalColors::primary), css(GlobalColors::withOpacity(GlobalColors::primary, 0.55))));
    m_confirm->setStyleSheet(
        u"QPushButton { background: transparent; color: %1; font-size: 15px; font-weight: 700;"
        u" border: 1.5px solid %1; border-radius: 14px; }"
        u"QPushButton:disabled { color: %2; border-color: %2; }"_s.arg(
            css(GlobalColors::success), css(GlobalColors::withOpacity(GlobalColors::success, 0.45))));
    m_confirm->setIcon(Icons::beforeText(Icons::material(u"check_circle"_s, GlobalColors::success, 20), 8));
    // 20 px of icon plus the 8 px passed to beforeText make a width of 28. The spinner and print
    // icons set in render share this size.
    m_confirm->setIconSize(QSize(28, 20));
    m_print->setIconSize(QSize(28, 20));
    // Has to come last: the party's name colour and the two cards depend on theme and state
    // together, and render is where they are styled.
    render();
}

// Redraws all that depends on the sale. It changes neither the cubit nor the selected party, so it
// can be called as often as needed.
void CashierSummaryPanel::render()
{
    const bool purchase = !m_cubit->isSaleSide();
    const QString symbol = Money::symbol();
    const qsizetype lines = m_cubit->cart().size();
    const double total = m_cubit->totalPrice;
    // Read from the cubit's controllers rather than from the line edits, so the figures here rest
    // on the same texts the cubit holds.
    const double cash = CashierCubit::amountOf(m_cubit->cashController.text());
    const double bank = CashierCubit::amountOf(m_cubit->bankController.text());
    const double paid = cash + bank;
    // At most one of the two is above zero. With a total of 100, cash 60 and bank 30 leave 10
    // remaining and no change; cash 80 and bank 50 leave nothing remaining and 30 in change.
    const double remaining = qMax(0.0, total - paid);
    const double change = qMax(0.0, paid - total);

    m_badge->setText(QString::number(lines) + u" صنف"_s);

    const std::optional<Client> &chosen = AppGlobals::selectedClient;
    // A party can be chosen and still have no name, or an empty one. The prompt is then shown in
    // its place, but in the full text colour and with the clear button, as those two follow the
    // choice and not the name.
    const bool named = chosen && chosen->clientName && !chosen->clientName->isEmpty();
    m_clientIcon->setPixmap(Icons::material(purchase ? u"factory"_s : u"person"_s, amber, 22));
    m_clientCaption->setText(purchase ? u"المورد"_s : u"العميل"_s);
    m_clientName->setText(named ? *chosen->clientName
                                : (purchase ? u"اختر موردًا"_s : u"اختر عميلًا أو نقدي"_s));
    // Replaces the fixed name given in the constructor, so a screen reader hears who is chosen and
    // not just the caption.
    m_client->setAccessibleName(m_clientCaption->text() + u": "_s + m_clientName->text());
    const QColor nameColour = chosen ? GlobalColors::textPrimary(this)
                                     : GlobalColors::withOpacity(GlobalColors::textSecondary(this), 0.7);
    m_clientName->setStyleSheet(
        u"color: %1; font-size: 14px; font-weight: 600; background: transparent;"_s.arg(css(nameColour)));
    m_clientClear->setVisible(chosen.has_value());

    m_totalAmount->setText(Money::plain(total));
    m_totalSymbol->setText(symbol);
    m_totalCount->setText(QString::number(lines) + u" منتج"_s);
    m_cashSymbol->setText(symbol);
    m_bankSymbol->setText(symbol);

    // Once nothing is left to pay, the card shows the amount paid, not the total: 130 paid on a
    // total of 100 reads 130 here and 30 on the change card. An empty cart with no payment also
    // lands in the second branch, with zero.
    if (remaining > 0)
        fillCard(m_left, GlobalColors::error, u"timer"_s, u"المتبقي"_s, Money::shop(remaining));
    else
        fillCard(m_left, GlobalColors::success, u"check_circle"_s, u"تم الدفع"_s, Money::shop(paid));
    fillCard(m_change, GlobalColors::warning, u"currency_exchange"_s, u"الباقي / الفكة"_s,
             Money::shop(change));

    // A checkout keeps both buttons off until its reply has been handled.
    const bool busy = m_cubit->checkingOut();
    // A checkout leaves no control holding the focus: Qt would hand it on from a button disabled.
    if (busy && (m_print->hasFocus() || m_confirm->hasFocus()))
        QApplication::focusWidget()->clearFocus();
    m_print->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    if (busy) {
        // render may run several times during one checkout. Starting an active timer again would
        // restart its interval, and frequent redraws could then hold the spinner still.
        if (!m_spin.isActive()) {
            // Shows the spinner at once instead of after the first 60 ms tick.
            m_print->setIcon(Icons::beforeText(Icons::spinner(m_spinAngle), 8));
            m_spin.start();
        }
    } else {
        // Stopping an idle timer does nothing, so this branch also serves the ordinary redraw. The
        // angle is kept, and the next checkout continues from it.
        m_spin.stop();
        // Puts the printer icon back over the last spinner frame; after construction this is also
        // where the button first gets it.
        m_print->setIcon(Icons::beforeText(Icons::material(u"print"_s, Qt::white, 20), 8));
    }
}
