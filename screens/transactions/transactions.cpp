#include "screens/transactions/transactions.h"

#include "blocs/provider.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "components/general/icons.h"
#include "components/general/message_bar.h"
#include "components/general/summary_card.h"
#include "screens/products/products_table.h"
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
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

QString css(const QColor &c)
{
    return GlobalColors::css(c);
}

QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

TxTypeTab::TxTypeTab(const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_colour(TxLook::tabColor(label)), m_icon(TxLook::tabIcon(label)),
      m_anim(new QVariantAnimation(this))
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(38);
    m_anim->setDuration(200);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_level = v.toDouble();
        update();
    });
}

void TxTypeTab::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    m_anim->stop();
    m_anim->setStartValue(m_level);
    m_anim->setEndValue(chosen ? 1.0 : 0.0);
    m_anim->start();
}

QSize TxTypeTab::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    return QSize(14 + 16 + 6 + QFontMetrics(f).horizontalAdvance(text()) + 14, 38);
}

void TxTypeTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = m_level;
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    p.setPen(QPen(mix(border, GlobalColors::withOpacity(m_colour, 0.5), t), 1 + 0.5 * t));
    p.setBrush(mix(surface, GlobalColors::withOpacity(m_colour, 0.15), t));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    const QColor ink = mix(secondary, m_colour, t);
    p.drawPixmap(width() - 14 - 16, height() / 2 - 8, Icons::material(m_icon, ink, 16));
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(m_chosen);
    p.setFont(f);
    p.setPen(ink);
    QTextOption option(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    p.drawText(QRectF(10, 0, width() - 10 - 14 - 16 - 6, height()), text(), option);
}

std::function<void(QWidget *, const Client &)> &TransactionsScreen2::clientProfileOpener()
{
    // The client profile page comes with the clients area; until it is there a tap opens nothing.
    static std::function<void(QWidget *, const Client &)> opener = [](QWidget *, const Client &) {};
    return opener;
}

TransactionsScreen2::TransactionsScreen2(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"transactionsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    Providers::provide<TransactionsCubit>(this, [] {
        auto *cubit = new TransactionsCubit();
        cubit->fetchTransactions();
        return cubit;
    });
    m_cubit = TransactionsCubit::get(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The main column.
    auto *main = new QWidget(m_body);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildTopBar());
    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 16, 20, 16);
    content->setSpacing(14);
    content->addWidget(_buildDashCards());
    content->addWidget(_buildTabsAndSearch());
    m_table = new TransactionsTable(main);
    content->addWidget(m_table, 1);
    column->addLayout(content, 1);
    row->addWidget(main, 1);
    connect(m_table, &TransactionsTable::rowTapped, this, [this](const Transactions *record) {
        _select(record == m_selected ? nullptr : record);
    });
    connect(m_table, &TransactionsTable::clientTapped, this,
            [this](const Transactions *record) { _navigateToClient(*record); });

    // The panel slot at the left edge: 360 wide with a selection, animated over 280 ms.
    m_slot = new QWidget(m_body);
    m_slot->setObjectName(u"txPanelSlot"_s);
    m_slot->setFixedWidth(0);
    auto *slotColumn = new QVBoxLayout(m_slot);
    slotColumn->setContentsMargins(0, 16, 16, 16);
    m_panel = new TransactionDetailPanel(m_slot, m_cubit);
    m_panel->setMinimumWidth(344);
    m_panel->hide();
    slotColumn->addWidget(m_panel);
    row->addWidget(m_slot);
    m_slotAnim = new QVariantAnimation(this);
    m_slotAnim->setDuration(280);
    m_slotAnim->setEasingCurve(Curves::easeOut());
    connect(m_slotAnim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_slot->setFixedWidth(v.toInt()); });
    connect(m_slotAnim, &QVariantAnimation::finished, this, [this] {
        if (!m_selected)
            m_panel->hide();
    });
    connect(m_panel, &TransactionDetailPanel::closeRequested, this, [this] { _select(nullptr); });
    connect(m_panel, &TransactionDetailPanel::deleted, this, [this] { _select(nullptr); });
    connect(m_panel, &TransactionDetailPanel::clientRequested, this,
            [this](const Transactions &tx) { _navigateToClient(tx); });
    connect(m_panel, &TransactionDetailPanel::payRequested, this, [this](qint64 id) { m_paidId = id; });

    m_bar = new MessageBar(this, {.iconPx = 18, .radius = 10});

    // Fades in over 400 ms; the effect goes once the page is opaque.
    m_fade = new QGraphicsOpacityEffect(m_body);
    m_fade->setOpacity(0);
    m_body->setGraphicsEffect(m_fade);
    m_fadeIn = new QPropertyAnimation(m_fade, "opacity", this);
    m_fadeIn->setDuration(400);
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setEasingCurve(Curves::easeOut());
    connect(m_fadeIn, &QPropertyAnimation::finished, this, [this] { m_body->setGraphicsEffect(nullptr); });
    m_fadeIn->start();

    connect(m_cubit, &StateHolder::changed, this, &TransactionsScreen2::onState);
    GlobalColors::watch(this, [this] { applyTheme(); });
}

TransactionsScreen2::~TransactionsScreen2()
{
    // The widgets go before the holder the page provides.
    m_closing = true;
    delete m_body;
}

QWidget *TransactionsScreen2::_buildTopBar()
{
    m_topBar = new QFrame(m_body);
    m_topBar->setObjectName(u"topBar"_s);
    m_topBar->setFixedHeight(64);
    auto *shadow = new QGraphicsDropShadowEffect(m_topBar);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    m_topBar->setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(12);
    m_tile = new QLabel(m_topBar);
    m_tile->setFixedSize(36, 36);
    m_tile->setAlignment(Qt::AlignCenter);
    m_tile->setPixmap(Icons::material(u"receipt_long"_s, Qt::white, 20));
    m_title = plainLabel(u"المعاملات"_s, m_topBar);
    m_dateButton = new DateRangeButton(m_topBar, m_cubit);
    row->addWidget(m_tile);
    row->addWidget(m_title);
    row->addSpacing(8);
    row->addWidget(m_dateButton);
    row->addStretch(1);
    m_spinner = new ProgressArc(20, 2, GlobalColors::primaryLight, m_topBar);
    m_spinner->setObjectName(u"topSpinner"_s);
    m_spinner->hide();
    row->addWidget(m_spinner);
    m_refresh = new QPushButton(u"تحديث"_s, m_topBar);
    m_refresh->setObjectName(u"refresh"_s);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setIconSize(QSize(16, 16));
    m_refresh->setFixedHeight(36);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchTransactions(); });
    row->addWidget(m_refresh);
    return m_topBar;
}

QWidget *TransactionsScreen2::_buildDashCards()
{
    auto *strip = new QWidget(m_body);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const struct
    {
        QString title;
        QString caption;
        QString icon;
        QColor accent;
    } cards[] = {
        {u"عدد المعاملات"_s, QString(), u"receipt_long"_s, GlobalColors::primary},
        {u"إجمالي المبلغ"_s, u"إجمالي الفترة"_s, u"account_balance_wallet"_s, GlobalColors::primaryLight},
        {u"المحصّل"_s, u"نقدي + بنك"_s, u"savings"_s, GlobalColors::success},
        {u"المتبقي"_s, u"غير مسدد"_s, u"pending_actions"_s, GlobalColors::error},
        {u"غير مكتملة"_s, u"تحتاج متابعة"_s, u"warning_amber"_s, GlobalColors::warning},
    };
    for (const auto &c : cards) {
        auto *card = new SummaryCard(strip, c.title, c.icon, {40, 12, 0.12, 190}, c.caption);
        card->value()->setObjectName(u"cardValue%1"_s.arg(m_cards.size()));
        card->setAccent(c.accent);
        row->addWidget(card, 1);
        m_cards.append(card);
    }
    return strip;
}

QWidget *TransactionsScreen2::_buildTabsAndSearch()
{
    auto *bar = new QWidget(m_body);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_tabStrip = new QScrollArea(bar);
    m_tabStrip->setObjectName(u"tabStrip"_s);
    m_tabStrip->setFrameShape(QFrame::NoFrame);
    m_tabStrip->setWidgetResizable(true);
    m_tabStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_tabStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabStrip->setFixedHeight(38 + 10);
    auto *tabsHost = new QWidget(m_tabStrip);
    tabsHost->setObjectName(u"tabsHost"_s);
    auto *tabsRow = new QHBoxLayout(tabsHost);
    tabsRow->setContentsMargins(0, 0, 0, 0);
    tabsRow->setSpacing(8);
    for (const QString &label : TransactionsCubit::tabs()) {
        auto *tab = new TxTypeTab(label, tabsHost);
        tab->setObjectName(u"tab%1"_s.arg(m_tabs.size()));
        connect(tab, &QAbstractButton::clicked, this, [this, label] {
            m_cubit->leaveSearch();
            m_cubit->switchTab(label);
        });
        tabsRow->addWidget(tab);
        m_tabs.append(tab);
    }
    tabsRow->addStretch(1);
    m_tabStrip->setWidget(tabsHost);
    row->addWidget(m_tabStrip, 6);

    m_searchBox = new QFrame(bar);
    m_searchBox->setObjectName(u"searchBox"_s);
    m_searchBox->setFixedHeight(40);
    auto *searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(4, 0, 4, 0);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(u"txSearch"_s);
    m_search->setPlaceholderText(u"ابحث بعميل، منتج، قسم، ملاحظة..."_s);
    m_search->setAccessibleName(u"ابحث بعميل، منتج، قسم، ملاحظة..."_s);
    m_search->setFrame(false);
    m_search->setClearButtonEnabled(true);
    m_search->setText(m_cubit->searchController.text());
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, &m_cubit->searchController, &TextField::setText);
    connect(&m_cubit->searchController, &TextField::textChanged, m_search, [this](const QString &text) {
        if (m_search->text() != text)
            m_search->setText(text);
    });
    row->addWidget(m_searchBox, 3);

    m_resultChip = plainLabel(QString(), bar);
    m_resultChip->setObjectName(u"resultChip"_s);
    m_resultChip->hide();
    row->addWidget(m_resultChip);
    return bar;
}

QWidget *TransactionsScreen2::spinner() const
{
    return m_spinner;
}

QLabel *TransactionsScreen2::cardValue(int i) const
{
    return i >= 0 && i < m_cards.size() ? m_cards.at(i)->value() : nullptr;
}

QLabel *TransactionsScreen2::cardCaption(int i) const
{
    return i >= 0 && i < m_cards.size() ? m_cards.at(i)->caption() : nullptr;
}

SummaryCard *TransactionsScreen2::card(int i) const
{
    return m_cards.value(i);
}

QString TransactionsScreen2::_currency() const
{
    const std::optional<QString> symbol =
        AppGlobals::currentVendor ? AppGlobals::currentVendor->gymCurrency : std::nullopt;
    return symbol && !symbol->trimmed().isEmpty() ? *symbol : u"ج.م"_s;
}

QList<const Transactions *> TransactionsScreen2::_displayList() const
{
    return m_cubit->displayed();
}

void TransactionsScreen2::_select(const Transactions *record)
{
    m_selected = record;
    m_selectedPin = record ? m_cubit->listHolding(record) : QList<Transactions>();
    if (record) {
        m_panel->showTransaction(record, m_selectedPin, _currency());
        m_panel->show();
    }
    m_table->delegate()->setSelected(record);
    m_slotAnim->stop();
    m_slotAnim->setStartValue(m_slot->width());
    m_slotAnim->setEndValue(panelTarget());
    m_slotAnim->start();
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

void TransactionsScreen2::_refetchAfter(std::optional<qint64> payment)
{
    [](QPointer<TransactionsScreen2> self, TransactionsCubit *cubit, std::optional<qint64> payment) -> QCoro::Task<> {
        try {
            co_await cubit->fetchTransactions();
        } catch (const std::exception &) {
            co_return; // the page has shown the failure
        }
        // After a payment the panel shows the transaction as it now stands.
        if (!self || self->m_closing || !payment || !self->m_selected || self->m_selected->transactionId != payment)
            co_return;
        if (const Transactions *now = TransactionsCubit::current(*payment))
            self->_select(now);
    }(this, m_cubit, payment);
}

void TransactionsScreen2::onState()
{
    if (m_closing)
        return;
    const auto &state = m_cubit->state();
    if (const auto *s = std::get_if<TransactionsSuccess>(&state)) {
        _showSnack(s->message, true);
        _refetchAfter(std::exchange(m_paidId, std::nullopt));
    } else if (const auto *f = std::get_if<TransactionsFailure>(&state)) {
        _showSnack(f->message, false);
    } else if (m_cubit->is<TransactionsLoaded>()) {
        m_paidId.reset();
    }
    render();
}

void TransactionsScreen2::render()
{
    const bool loading = m_cubit->is<TransactionsLoading>();
    const bool searching = m_cubit->isSearching();
    m_spinner->setVisible(loading);
    for (TxTypeTab *tab : std::as_const(m_tabs))
        tab->setChosen(!searching && tab->text() == m_cubit->selectedTab);
    const QList<const Transactions *> shown = _displayList();
    m_resultChip->setVisible(searching);
    m_resultChip->setText(QString::number(shown.size()) + u" نتيجة"_s);
    if (m_searchIcon)
        m_searchIcon->setIcon(Icons::materialIcon(searching ? u"manage_search"_s : u"search"_s,
                                                  searching ? GlobalColors::primary : GlobalColors::textSecondary(this),
                                                  18));
    m_searchBox->setProperty("searching", searching);
    renderCards(shown);
    // The shown records stay valid while both lists they may come from are kept.
    QList<QList<Transactions>> pins;
    if (!shown.isEmpty())
        pins.append(m_cubit->listHolding(shown.first()));
    pins.append(m_selectedPin);
    m_table->render(shown, pins, loading, searching, m_selected);
    m_panel->renderBusy();
    applySearchLook();
}

void TransactionsScreen2::applySearchLook()
{
    const bool searching = m_cubit->isSearching();
    m_searchBox->setStyleSheet(u"#searchBox { background: %1; border: 1px solid %2; border-radius: 12px; }"
                               u"QLineEdit { background: transparent; color: %3; border: none; font-size: 13px; }"_s.arg(
                                   css(GlobalColors::surface(this)),
                                   css(searching ? GlobalColors::withOpacity(GlobalColors::primary, 0.5)
                                                 : GlobalColors::border(this)),
                                   css(GlobalColors::textPrimary(this))));
}

void TransactionsScreen2::applyTheme()
{
    const QColor primaryText = GlobalColors::textPrimary(this);
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_topBar->setStyleSheet(GlobalColors::topBarSheet(this));
    m_tile->setStyleSheet(GlobalColors::titleTileSheet());
    m_title->setStyleSheet(u"color: %1; font-size: 20px; font-weight: 700;"_s.arg(css(primaryText)));
    const QColor accent = GlobalColors::primaryLight;
    m_refresh->setIcon(Icons::materialIcon(u"refresh"_s, accent, 16));
    m_refresh->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 9px;"
                             u" padding: 0 14px; font-size: 12px; font-weight: 600; }"
                             u"QPushButton:hover { background: %3; }"_s.arg(
                                 css(GlobalColors::withOpacity(accent, 0.10)), css(accent),
                                 css(GlobalColors::withOpacity(accent, 0.18))));
    m_tabStrip->setStyleSheet(u"#tabStrip, #tabsHost { background: transparent; }"_s);
    m_resultChip->setStyleSheet(u"color: %1; background: %2; border-radius: 10px; padding: 6px 12px;"
                                u" font-size: 12px; font-weight: 700;"_s.arg(
                                    css(GlobalColors::primaryLight),
                                    css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_table->applyTheme();
    m_panel->applyTheme();
    for (TxTypeTab *tab : std::as_const(m_tabs))
        tab->update();
    m_dateButton->update();
    render();
}

void TransactionsScreen2::renderCards(const QList<const Transactions *> &shown)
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
    const auto money = [&currency](double v) { return isolated(QString::number(v, 'f', 2) + u' ' + currency); };
    // To the cent: sums of many amounts leave crumbs that are not money.
    double left = std::round((price - paid) * 100.0) / 100.0;
    if (left == 0)
        left = 0; // no "-0.00"
    m_cards.at(0)->value()->setText(QString::number(shown.size()));
    m_cards.at(0)->caption()->setText(QString::number(lines) + u" صنف"_s);
    m_cards.at(1)->value()->setText(money(price));
    m_cards.at(2)->value()->setText(money(paid));
    m_cards.at(3)->value()->setText(money(left));
    m_cards.at(3)->setAccent(left > 0 ? GlobalColors::error : GlobalColors::success);
    m_cards.at(4)->value()->setText(QString::number(incomplete));
}
