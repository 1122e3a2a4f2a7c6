/*
 * Builds the transactions page and keeps its parts in step with one TransactionsCubit. The cubit's
 * changed signal leads to onState, which reacts to the kind of state and then calls render, so
 * cards, tabs, table and panel are redrawn from the same list. A selection goes through _select,
 * which sets m_selected, the panel's content, the table's highlight and the slot's position
 * together. A pressed payment leaves its id in m_paidId; the next success state takes it and hands
 * it to _refetchAfter, which keeps the panel settling until the refetch has ended.
 */
#include "screens/transactions/transactions.h"

#include "blocs/refetches.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "components/general/chip_row.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/message_bar.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/progress_arc.h"
#include "components/general/search_box.h"
#include "components/general/side_panel_slot.h"
#include "components/general/summary_strip.h"
#include "screens/clients/client_profile.h"
#include "screens/transactions/date_range_dialog.h"
#include "screens/transactions/transaction_detail_panel.h"
#include "screens/transactions/transactions_table.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// The function-local static is handed out by reference, so assigning to it changes the opener for
// all pages of the process. It must hold something callable: _navigateToClient calls it unchecked,
// and an empty std::function throws.
std::function<void(QWidget *, const Client &)> &TransactionsScreen2::clientProfileOpener()
{
    static std::function<void(QWidget *, const Client &)> opener = &ClientProfileScreen::open;
    return opener;
}

TransactionsScreen2::TransactionsScreen2(QWidget *parent)
    : QWidget(parent)
    , m_skeleton(this, m_body, &TransactionsCubit::fetchTransactions)
{
    setObjectName(u"transactionsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    // Must come before the parts are built: the date button, the search box and the detail panel
    // are handed m_cubit as they are created.
    m_cubit = m_skeleton.holder();

    auto *row = pageBody<QHBoxLayout>(this, m_body);

    // The main column.
    auto *main = new QWidget(m_body);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 16, 20, 16);
    content->setSpacing(14);
    content->addWidget(buildCards());
    content->addWidget(buildTabsAndSearch());
    m_table = new TransactionsTable(main);
    content->addWidget(m_table, 1);
    column->addLayout(content, 1);
    row->addWidget(main, 1);
    // A tap on the selected row clears the selection, a tap on another row moves it there. The
    // comparison is by address, not by transaction id.
    connect(m_table, &TransactionsTable::rowTapped, this, [this](const Transactions *record) {
        const bool again = record == m_selected.get();
        _select(again ? TransactionRecord() : TransactionRecord::in(m_table->model()->rows().list(), record));
    });
    connect(m_table, &TransactionsTable::clientTapped, this,
            [this](const Transactions *record) { _navigateToClient(*record); });

    // The panel slot at the left edge: 360 wide with a selection, animated over 280 ms.
    m_slot = new SidePanelSlot(
        m_body, u"txPanelSlot"_s,
        {.width = panelWidth, .restart = SidePanelSlot::Restart::always, .margins = QMargins(0, 16, 16, 16)});
    m_panel = new TransactionDetailPanel(m_slot, m_cubit);
    // The slot's 360 less its right margin of 16 leaves 344, so the minimum equals the room the
    // panel has in the open slot. A change to panelWidth or to the margins needs this number
    // changed too.
    m_panel->setMinimumWidth(344);
    m_panel->hide();
    m_slot->column()->addWidget(m_panel);
    row->addWidget(m_slot);
    // _select does not hide the panel when the selection is cleared; that waits for this signal.
    // The check on m_selected keeps the panel visible if another row has been chosen in the
    // meantime.
    connect(m_slot, &SidePanelSlot::slid, this, [this] {
        if (!m_selected)
            m_panel->hide();
    });
    connect(m_panel, &TransactionDetailPanel::closeRequested, this, [this] { _select({}); });
    connect(m_panel, &TransactionDetailPanel::deleted, this, [this] { _select({}); });
    connect(m_panel, &TransactionDetailPanel::clientRequested, this,
            [this](const Transactions &tx) { _navigateToClient(tx); });
    // Only notes which transaction the payment is for. onState needs the id to tell the success of
    // a payment from that of a deletion.
    connect(m_panel, &TransactionDetailPanel::payRequested, this, [this](qint64 id) { m_paidId = id; });

    m_bar = new MessageBar(this, {.iconPx = 18, .radius = 10});

    fadeInPage(m_body);

    // Connected after the parts are built, since onState and render use the top bar, tabs, table,
    // panel and message bar without null checks.
    connect(m_cubit, &StateHolder::changed, this, &TransactionsScreen2::onState);
    GlobalColors::watch(this, [this] { applyTheme(); });
}

QWidget *TransactionsScreen2::buildTopBar()
{
    m_topBar = new PageTopBar(m_body, u"المعاملات"_s, u"receipt_long"_s, {.shadow = true});
    m_dateButton = new DateRangeButton(m_topBar, m_cubit);
    m_topBar->addSpacingAfterTitle(8);
    m_topBar->addAfterTitle(m_dateButton);
    m_refresh = m_topBar->addAction(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight,
                                    PageTopBar::tinted);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchTransactions(); });
    return m_topBar;
}

// The order of the cards is fixed: renderCards addresses them by index, 0 for the count up to 4
// for the incomplete ones. The first caption starts empty because renderCards fills it with the
// number of product lines; the other captions stay as given here.
QWidget *TransactionsScreen2::buildCards()
{
    m_strip = new SummaryStrip(
        m_body,
        {{u"عدد المعاملات"_s, u"receipt_long"_s, QString(), GlobalColors::primary},
         {u"إجمالي المبلغ"_s, u"account_balance_wallet"_s, u"إجمالي الفترة"_s, GlobalColors::primaryLight},
         {u"المحصّل"_s, u"savings"_s, u"نقدي + بنك"_s, GlobalColors::success},
         {u"المتبقي"_s, u"pending_actions"_s, u"غير مسدد"_s, GlobalColors::error},
         {u"غير مكتملة"_s, u"warning_amber"_s, u"تحتاج متابعة"_s, GlobalColors::warning}},
        {.tile = 40, .tileRadius = 12, .tileTint = 0.12, .narrowWidth = 190});
    return m_strip;
}

QWidget *TransactionsScreen2::buildTabsAndSearch()
{
    auto *bar = new QWidget(m_body);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_tabRow = new ChipRow(bar, u"typeTab"_s,
                           {.chipHeight = 36,
                            .radius = 10,
                            .padding = 14,
                            .borderTint = 0.5,
                            .chosenBorder = 1.5,
                            .scrolls = true,
                            .barAlwaysOn = true,
                            .fadeMs = 200});
    m_tabRow->setIcons([](const QString &tab) { return TxLook::tabIcon(tab); });
    m_tabRow->setChips(TransactionsCubit::tabs(), [](const QString &tab) { return TxLook::tabColor(tab); });
    // A tab and a search exclude each other, so the search is left before the tab is switched. In
    // the other order the switch would happen while the cubit is still searching.
    connect(m_tabRow, &ChipRow::picked, this, [this](const QString &tab) {
        m_cubit->leaveSearch();
        m_cubit->switchTab(tab);
    });
    row->addWidget(m_tabRow, 6);

    // The box is given the cubit's own searchController, which is why no text signal is connected
    // here.
    m_searchBox = new SearchBox(bar, &m_cubit->searchController, u"ابحث بعميل، منتج، قسم، ملاحظة..."_s, {},
                                {.clearButton = true});
    m_searchBox->setFixedHeight(40);
    m_search = m_searchBox->edit();
    m_search->setObjectName(u"txSearch"_s);
    m_search->setAccessibleName(u"ابحث بعميل، منتج، قسم، ملاحظة..."_s);
    row->addWidget(m_searchBox, 3);

    m_resultChip = new QLabel(bar);
    m_resultChip->setTextFormat(Qt::PlainText);
    m_resultChip->setObjectName(u"resultChip"_s);
    m_resultChip->hide();
    row->addWidget(m_resultChip);
    return bar;
}

QWidget *TransactionsScreen2::spinner() const
{
    return m_topBar->spinner();
}

QList<QPushButton *> TransactionsScreen2::tabs() const
{
    return m_tabRow->chips();
}

QLabel *TransactionsScreen2::cardValue(int i) const
{
    return m_strip->value(i);
}

QLabel *TransactionsScreen2::cardCaption(int i) const
{
    return m_strip->caption(i);
}

SummaryCard *TransactionsScreen2::card(int i) const
{
    return m_strip->card(i);
}

QString TransactionsScreen2::_currency() const
{
    return Money::symbol();
}

const TransactionRows &TransactionsScreen2::_displayList() const
{
    return m_cubit->displayed();
}

// Takes a record to show it, or an empty one to clear the selection. When clearing, the panel is
// not touched and keeps its last content while the slot closes. m_selected is set first because
// the steps after it read it, and the delegate gets only a raw pointer from it.
void TransactionsScreen2::_select(TransactionRecord record)
{
    m_selected = std::move(record);
    if (m_selected) {
        m_panel->showTransaction(m_selected, _currency());
        m_panel->show();
    }
    m_table->delegate()->setSelected(m_selected.get());
    m_slot->slide(bool(m_selected));
}

void TransactionsScreen2::_navigateToClient(const Transactions &tx)
{
    const std::optional<Client> client = clientOf(tx);
    if (!client)
        return;
    clientProfileOpener()(this, *client);
}

void TransactionsScreen2::_showSnack(const QString &message, bool success)
{
    m_bar->showMessage(message, success);
}

// Starts the wait for the refetch and returns to onState without blocking. With a payment id it
// waits for the refetch of a further payment, without one for that of a deletion.
void TransactionsScreen2::_refetchAfter(std::optional<qint64> payment)
{
    // A change is handled once the list shows it: until then the panel offers no other change, so
    // a second press cannot pay again what the panel still shows as owed.
    ++m_refetching;
    m_panel->setSettling(true);
    // The page and the id are passed as parameters, not captured: a coroutine copies its
    // parameters into its frame, while captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<TransactionsScreen2> self, std::optional<qint64> payment) -> QCoro::Task<> {
        bool fetched = true;
        try {
            using namespace Refetches;
            co_await after(payment ? Change::furtherPayment : Change::deletion, Moment::succeeded,
                           self.data());
        } catch (const std::exception &) {
            // The exception ends here so that the count below is still lowered; otherwise the
            // panel would stay settling after a failed fetch.
            fetched = false; // the page has shown the failure
        }
        // The page may have been destroyed during the wait. The QPointer is null then, and no
        // member may be touched.
        if (!self)
            co_return;
        // After a payment the panel shows the transaction as it now stands.
        if (fetched && payment && self->m_selected && self->m_selected->transactionId == payment)
            if (TransactionRecord now = TransactionsCubit::current(*payment))
                self->_select(std::move(now));
        // Counting lets changes overlap. With two refetches running, the first to end lowers
        // m_refetching from 2 to 1 and the panel stays settling; the second brings it to 0 and
        // frees the buttons.
        self->m_panel->setSettling(--self->m_refetching > 0);
    }(this, payment);
}

// Looks the selection up by its id. A selected record without an id cannot be looked up and stays
// selected.
void TransactionsScreen2::_closeIfGone()
{
    // A transaction the list no longer holds (deleted here or elsewhere) is not shown as current.
    if (m_selected && m_selected->transactionId && !TransactionsCubit::current(*m_selected->transactionId))
        _select({});
}

void TransactionsScreen2::onState()
{
    const auto &state = m_cubit->state();
    if (const auto *s = std::get_if<TransactionsSuccess>(&state)) {
        _showSnack(s->message, true);
        // The exchange takes the id and empties m_paidId in one step. After a payment for 7 this
        // passes 7; a deletion that follows finds nothing there and is passed on as a deletion.
        _refetchAfter(std::exchange(m_paidId, std::nullopt));
    } else if (const auto *f = std::get_if<TransactionsFailure>(&state)) {
        _showSnack(f->message, false);
    } else if (m_cubit->is<TransactionsLoaded>()) {
        // An id still noted at this point belongs to a payment that brought no success state. It
        // is dropped so that a later deletion is not taken for that payment.
        m_paidId.reset();
    } else if (m_cubit->is<TransactionsInitial>()) {
        _closeIfGone();
    }
    render();
}

// Reads the displayed list once and uses it for the result count, the cards and the table, so
// their figures agree. It runs after each state handled by onState, loading included, which is how
// the spinner and the panel's buttons follow the cubit.
void TransactionsScreen2::render()
{
    const bool loading = m_cubit->is<TransactionsLoading>();
    const bool searching = m_cubit->isSearching();
    m_topBar->setBusy(loading);
    // While a search is on, its results stand in for a tab's list, so no tab is passed as chosen.
    m_tabRow->setChosen(searching ? QString() : m_cubit->selectedTab);
    const TransactionRows shown = _displayList();
    m_resultChip->setVisible(searching);
    m_resultChip->setText(QString::number(shown.size()) + u" نتيجة"_s);
    renderCards(shown);
    m_table->render(shown, loading, searching, m_selected.get());
    m_panel->renderBusy();
    m_searchBox->setHighlighted(searching);
}

void TransactionsScreen2::applyTheme()
{
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_resultChip->setStyleSheet(
        u"color: %1; background: %2; border-radius: 10px; padding: 6px 12px;"
        u" font-size: 12px; font-weight: 700;"_s.arg(
            css(GlobalColors::primaryLight), css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_table->applyTheme();
    m_panel->applyTheme();
    m_dateButton->update();
    // Colours set from code, such as the accent of the remaining amount, are set again by this
    // call.
    render();
}

// Sums the rows on display, not the whole period. A missing amount counts as 0: a price of 100
// with 30 in cash and no bank amount gives 30 paid and 70 left.
void TransactionsScreen2::renderCards(const TransactionRows &shown)
{
    qsizetype lines = 0, incomplete = 0;
    double price = 0, paid = 0;
    for (const Transactions *t : shown) {
        lines += t->items.size();
        const double p = t->transactionPrice.value_or(0), c = t->transactionCashAmount.value_or(0),
                     b = t->transactionBankAmount.value_or(0);
        price += p;
        paid += c + b;
        if (!TxLook::paidInFull(*t))
            ++incomplete;
    }
    const QString currency = _currency();
    // To the cent: sums of many amounts leave crumbs that are not money.
    const double left = std::round((price - paid) * 100.0) / 100.0;
    m_strip->card(0)->value()->setText(QString::number(shown.size()));
    m_strip->card(0)->caption()->setText(QString::number(lines) + u" صنف"_s);
    m_strip->card(1)->value()->setText(Money::text(price, currency));
    m_strip->card(2)->value()->setText(Money::text(paid, currency));
    m_strip->card(3)->value()->setText(Money::text(left, currency));
    // Depends on the rounding above. Prices of 0.1 and 0.2 against 0.3 paid leave a tiny positive
    // rest in floating point; rounded it is 0, and the card takes the success colour.
    m_strip->card(3)->setAccent(left > 0 ? GlobalColors::error : GlobalColors::success);
    m_strip->card(4)->value()->setText(QString::number(incomplete));
}
