/*
 * Shows one client or supplier as a page: a sidebar with contact details and money totals, a table
 * of transactions with filter chips, and a panel that slides in for the picked transaction. The
 * constructor builds the widgets once, then hands applyTheme() and render() to
 * GlobalColors::watch. applyTheme() sets colours, icons and the payment share; render() writes the
 * amounts and reloads the table. Choosing a filter, picking a row and closing the panel each
 * change _txFilter or _selectedTx and then call render(), so the view is always derived from those
 * two fields and _client.
 */
#include "screens/clients/client_profile.h"

#include "blocs/clients_bloc/clients_cubit.h"
#include "components/general/chip_row.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/list_states.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/plain_label.h"
#include "components/general/row_table.h"
#include "components/general/scrolling_column.h"
#include "components/general/share_bar.h"
#include "screens/clients/client_look.h"
#include "screens/clients/client_transactions.h"
#include "src/app_colors.h"
#include "src/app_navigator.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

// The client comes in by reference but the screen takes it by value, so the page works on its own
// copy and does not depend on the caller's object staying alive.
void ClientProfileScreen::open(QWidget *context, const Client &client)
{
    AppNavigator::push(context, new ClientProfileScreen(AppNavigator::host(context), client),
                       NavigatorAnimation::zoomAnimation);
}

// The filter starts at the first entry of ClientTx::filters(), so that list must never be empty.
// The builders must run before the watch at the end, as applyTheme() and render() use their
// widgets unchecked.
ClientProfileScreen::ClientProfileScreen(QWidget *parent, Client client)
    : QWidget(parent)
    , _client(std::move(client))
    , _txFilter(ClientTx::filters().first())
{
    setObjectName(u"clientProfile"_s);
    setLayoutDirection(Qt::RightToLeft);
    // Comes first because the builders below use m_body as the parent of their widgets.
    auto *column = pageBody<QVBoxLayout>(this, m_body, u"profileBody"_s);
    column->addWidget(buildTopBar());
    // The page runs right to left, so the first widget added, the sidebar, stands at the right
    // edge and the detail panel at the left.
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildProfileSidebar());
    // Only the table has a stretch factor, so it takes the width that the sidebar and the slot
    // leave.
    row->addWidget(buildTransactionsList(), 1);
    m_slot = new SidePanelSlot(
        m_body, u"panelSlot"_s,
        {.width = panelWidth, .durationMs = 300, .restart = SidePanelSlot::Restart::unlessHeading});
    m_panel = new ClientTxPanel(m_slot);
    // The same width as the open slot, so the panel's contents are never laid out narrower than
    // that.
    m_panel->setMinimumWidth(panelWidth);
    m_slot->column()->addWidget(m_panel);
    // Goes through closeDetail() rather than straight to the slot, so that the selection is
    // dropped as well; otherwise the next render() would slide the panel open again.
    connect(m_panel, &ClientTxPanel::closeRequested, this, &ClientProfileScreen::closeDetail);
    row->addWidget(m_slot);
    column->addLayout(row, 1);

    fadeInPage(m_body, 450, Curves::easeOut());
    // applyTheme() and render() belong together here: with a transaction selected, applyTheme()
    // leaves the panel alone and render() redraws it.
    GlobalColors::watch(this, [this] {
        applyTheme();
        render();
    });
}

// A price of zero or less counts as fully paid, which also avoids dividing by zero. Otherwise the
// ratio is held between 0 and 1, so paying 350 on 300 still gives 100 percent. The remaining
// percent is taken from the rounded paid percent, not rounded by itself, so the two add up to 100:
// 200 paid of 300 gives 67 and 33.
ClientProfileScreen::Progress ClientProfileScreen::progressOf(const Client &client)
{
    const double price = client.totalPrice();
    const double paid = client.totalPaid();
    const double ratio = price <= 0 ? 1.0 : std::clamp(paid / price, 0.0, 1.0);
    const int percent = int(std::round(ratio * 100));
    return {ratio, percent, 100 - percent};
}

// Called once for the top bar and once for the sidebar. The text is fixed here, while applyTheme()
// colours every badge in m_statusBadges. Both share one object name, so a search by name from the
// page finds just one of them.
QLabel *ClientProfileScreen::statusBadge(QWidget *parent)
{
    auto *badge = plainLabel(_client.statusAr(), parent, u"statusBadge"_s);
    badge->setAlignment(Qt::AlignCenter);
    // Maximum keeps the badge from growing wider than its text.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_statusBadges.append(badge);
    return badge;
}

QWidget *ClientProfileScreen::buildTopBar()
{
    m_topBar = new PageTopBar(m_body, QString(), QString(), {.spacing = 12});
    m_back = m_topBar->addBackButton(u"back"_s, PageTopBar::bare);
    connect(m_back, &QAbstractButton::clicked, this, [this] { AppNavigator::pop(this); });
    m_topBar->setPerson(ClientsCubit::initial(_client.clientName), ClientsCubit::shown(_client.clientName),
                        _client.typeAR(), {.avatarTint = 0.18, .initialPx = 16});
    m_topBar->personDetail()->setObjectName(u"topKind"_s);
    m_topBar->addAfterTitle(statusBadge(m_topBar), 0, Qt::AlignVCenter);
    m_countPill = plainLabel(QString(), m_topBar, u"countPill"_s);
    m_countPill->setAlignment(Qt::AlignCenter);
    // These colours are read without a widget, unlike the ones applyTheme() takes from the page's
    // theme, so the pill is styled once here. Its text comes from refreshList().
    m_countPill->setStyleSheet(
        u"color: %1; background: %2; border-radius: 14px; padding: 4px 14px; font-size: 12px;"
        u" font-weight: 700;"_s.arg(css(GlobalColors::primaryLight),
                                    css(GlobalColors::withOpacity(GlobalColors::primary, 0.12))));
    m_topBar->addAtEnd(m_countPill);
    return m_topBar;
}

// Leaves the icon label empty and stores the icon's name in a property; applyTheme() draws the
// pixmap from it. The label and value also go into m_tiles, which infoTiles() reads, so the widget
// and that list must be filled together.
QWidget *ClientProfileScreen::infoTile(const QString &icon, const QString &label, const QString &value,
                                       QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"infoTile"_s);
    tile->setProperty("icon", icon);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto *iconLabel = plainLabel(QString(), tile, u"tileIcon"_s);
    iconLabel->setFixedSize(32, 32);
    iconLabel->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(1);
    texts->addWidget(plainLabel(label, tile, u"tileLabel"_s));
    auto *valueLabel = plainLabel(value, tile, u"tileValue"_s);
    valueLabel->setWordWrap(true);
    // In a right-to-left widget Qt mirrors a plain AlignRight to the left. AlignAbsolute turns the
    // mirroring off, so the value really stands at the right.
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    texts->addWidget(valueLabel);
    row->addWidget(iconLabel);
    row->addLayout(texts, 1);
    m_tiles.append({label, value});
    m_tileWidgets.append(tile);
    return tile;
}

// The name must differ from card to card, because applyTheme() puts it into the style selector.
// The amount stays empty until render() fills it. Cards are appended to m_cards in the order they
// are made, and both applyTheme() and render() match their figures to them by index.
QFrame *ClientProfileScreen::financeCard(const QString &name, const QString &icon, const QString &label,
                                         QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setProperty("icon", icon);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *iconLabel = plainLabel(QString(), card, u"cardIcon"_s);
    iconLabel->setFixedSize(30, 30);
    iconLabel->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(plainLabel(label, card, u"cardLabel"_s));
    texts->addWidget(plainLabel(QString(), card, u"cardAmount"_s));
    row->addWidget(iconLabel);
    row->addLayout(texts, 1);
    m_cards.append(card);
    return card;
}

// Makes the two percent labels and the bar without values; applyTheme() fills all three from
// progressOf().
QWidget *ClientProfileScreen::buildPaymentProgress(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"paymentProgress"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout();
    m_paidPercent = plainLabel(QString(), box, u"paidPercent"_s);
    m_leftPercent = plainLabel(QString(), box, u"leftPercent"_s);
    row->addWidget(m_paidPercent);
    row->addStretch(1);
    row->addWidget(m_leftPercent);
    column->addLayout(row);
    // Paid in green from the start side, over the error colour at 20 %.
    m_bar = new ShareBar(1, 10, GlobalColors::success, GlobalColors::withOpacity(GlobalColors::error, 0.20),
                         box);
    m_bar->setObjectName(u"paymentBar"_s);
    column->addWidget(m_bar);
    return box;
}

QWidget *ClientProfileScreen::buildProfileSidebar()
{
    m_sidebar = new QFrame(m_body);
    m_sidebar->setObjectName(u"profileSidebar"_s);
    m_sidebar->setFixedWidth(sidebarWidth);
    auto *outer = new QVBoxLayout(m_sidebar);
    outer->setContentsMargins(0, 0, 0, 0);
    const auto [scroll, content, column]
        = scrollingColumn(m_sidebar, u"sidebarScroll"_s, u"sidebarContent"_s, {20, 24, 20, 24}, 10);

    // The large avatar with the kind's badge on its lower corner.
    auto *avatarBox = new QWidget(content);
    // The box has no layout; its two children are placed by hand, so its size and their geometry
    // must change together.
    avatarBox->setFixedSize(88, 88);
    auto *avatar = plainLabel(ClientsCubit::initial(_client.clientName), avatarBox, u"bigAvatar"_s);
    avatar->setGeometry(0, 0, 88, 88);
    avatar->setAlignment(Qt::AlignCenter);
    // Listed so that applyTheme() can derive the rounding and the letter size from the label's
    // width.
    m_avatars.append(avatar);
    m_kindBadge = plainLabel(QString(), avatarBox, u"kindBadge"_s);
    // 62 + 26 = 88, so the badge ends flush with the lower right corner of the box. It is created
    // after the avatar and is therefore drawn on top of it.
    m_kindBadge->setGeometry(62, 62, 26, 26);
    m_kindBadge->setAlignment(Qt::AlignCenter);
    column->addWidget(avatarBox, 0, Qt::AlignHCenter);
    m_sideName = plainLabel(ClientsCubit::shown(_client.clientName), content, u"sideName"_s);
    m_sideName->setAlignment(Qt::AlignCenter);
    m_sideName->setWordWrap(true);
    column->addWidget(m_sideName);
    column->addWidget(statusBadge(content), 0, Qt::AlignHCenter);
    column->addSpacing(8);

    // Used for the phone and the registration date, whose tiles are shown even when empty, with a
    // dash as the value.
    const auto orDash = [](const std::optional<QString> &v) {
        const QString s = ClientsCubit::shown(v);
        return s.isEmpty() ? u"-"_s : s;
    };
    column->addWidget(infoTile(u"phone"_s, u"الهاتف"_s, orDash(_client.clientPhone), content));
    const QList<std::tuple<QString, QString, std::optional<QString>>> optional {
        {u"phone_android"_s, u"هاتف 2"_s, _client.clientPhone2},
        {u"email"_s, u"البريد"_s, _client.clientEmail},
        {u"location_on"_s, u"العنوان"_s, _client.clientAddress}};
    // The second phone, the e-mail and the address get no tile when there is nothing to show, so
    // the sidebar holds between two and five tiles.
    for (const auto &[icon, label, value] : optional)
        if (!ClientsCubit::shown(value).isEmpty())
            column->addWidget(infoTile(icon, label, *value, content));
    column->addWidget(
        infoTile(u"calendar_today"_s, u"تاريخ التسجيل"_s, orDash(_client.clientDateCreated), content));

    // Starts a new section: a thin line with space around it, then the heading.
    const auto divider = [this, content, column](const QString &heading) {
        auto *line = new QFrame(content);
        line->setObjectName(u"divider"_s);
        line->setFixedHeight(1);
        m_dividers.append(line);
        column->addSpacing(6);
        column->addWidget(line);
        column->addSpacing(6);
        auto *title = plainLabel(heading, content, u"heading"_s);
        m_headings.append(title);
        column->addWidget(title);
    };
    divider(u"الملخص المالي"_s);
    // These four calls set the index of each card: total 0, paid 1, due 2, returns 3. The figures
    // in applyTheme() and the amounts in render() follow the same order, so a card added or moved
    // here must be added or moved there too.
    column->addWidget(financeCard(u"totalCard"_s, u"receipt_long"_s, u"إجمالي المعاملات"_s, content));
    column->addWidget(financeCard(u"paidCard"_s, u"payments"_s, u"إجمالي المدفوع"_s, content));
    column->addWidget(financeCard(u"dueCard"_s, u"account_balance_wallet"_s, u"المستحق (متبقي)"_s, content));
    column->addWidget(financeCard(u"returnsCard"_s, u"keyboard_return"_s, u"المرتجعات"_s, content));
    divider(u"نسبة السداد"_s);
    column->addWidget(buildPaymentProgress(content));
    // Takes up the spare height, so the sections stay packed at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return m_sidebar;
}

QWidget *ClientProfileScreen::buildTransactionsList()
{
    m_middle = new QFrame(m_body);
    m_middle->setObjectName(u"profileMiddle"_s);
    auto *column = new QVBoxLayout(m_middle);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto *header = new QHBoxLayout();
    m_listTitle = plainLabel(u"سجل المعاملات"_s, m_middle, u"listTitle"_s);
    m_filteredPill = plainLabel(QString(), m_middle, u"filteredPill"_s);
    m_filteredPill->setAlignment(Qt::AlignCenter);
    header->addWidget(m_listTitle);
    header->addStretch(1);
    header->addWidget(m_filteredPill);
    column->addLayout(header);

    ChipRow::Look look;
    look.scrolls = true;
    m_chips = new ChipRow(m_middle, u"txChip"_s, look);
    m_chips->setChips(ClientTx::filters());
    m_chips->setChosen(_txFilter);
    // Connected after the first chip is set. setTxFilter() calls render(), which needs the model,
    // delegate and state view that are only created further down.
    connect(m_chips, &ChipRow::picked, this, &ClientProfileScreen::setTxFilter);
    column->addWidget(m_chips);

    auto *table = new QFrame(m_middle);
    table->setObjectName(u"txTable"_s);
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    const QStringList titles {u"#"_s,   u"النوع"_s,  u"الإجمالي"_s, u"نقدي"_s,
                              u"بنك"_s, u"الحالة"_s, u"التاريخ"_s};
    // The shares come from the row delegate, so the titles are divided by the same proportions as
    // the rows. A change to the titles needs a matching change in ClientTxDelegate::shares.
    m_heading
        = columnTitles(table, u"txHeading"_s, 40, titles, m_headingLabels,
                       {.margins = {16, 0, 16, 0}, .shares = ClientTxDelegate::shares, .startAligned = 1});
    tableColumn->addWidget(m_heading);

    m_model = new ClientTxModel(this);
    m_list = new QListView(table);
    m_list->setObjectName(u"txList"_s);
    m_list->setAccessibleName(u"سجل المعاملات"_s);
    m_delegate = new ClientTxDelegate(m_model, m_list);
    setUpPaintedRows(m_list, m_model, m_delegate);
    // A tap reaches the page through the delegate and arrives as a model row, which pickRow()
    // turns into a transaction.
    m_delegate->setTap([this](const QModelIndex &i) { pickRow(i.row()); });
    // Lets the view measure one row and reuse the result, so the delegate must give every row the
    // same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own selection is off because the page keeps the picked transaction itself, in
    // _selectedTx, and passes it to the delegate from refreshList().
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setCursor(Qt::PointingHandCursor);
    m_states = new ListStates(
        table, m_list,
        {.icon = u"receipt_long"_s, .iconPx = 56, .title = u"لا توجد معاملات"_s, .hint = QString()},
        u"txEmpty"_s);
    // The state view goes into the table in place of the list it was given, so it can show the
    // empty message when there are no rows.
    tableColumn->addWidget(m_states, 1);
    column->addWidget(table, 1);
    return m_middle;
}

// Keeps the picked transaction, so an open panel stays open even if the new filter leaves that
// transaction out of the table.
void ClientProfileScreen::setTxFilter(const QString &filter)
{
    _txFilter = filter;
    render();
}

// Works as a toggle: tapping A opens it, tapping B switches the panel to B, and tapping B again
// closes it. A row the model has no transaction for is ignored.
void ClientProfileScreen::pickRow(int row)
{
    const Transactions *tx = m_model->at(row);
    if (!tx)
        return;
    // Compared by id, since _selectedTx is a copy and not a pointer into the model. The copy also
    // matters below: render() reloads the model, after which tx may no longer point at valid data.
    const bool same = _selectedTx && _selectedTx->transactionId == tx->transactionId;
    if (same)
        _selectedTx.reset();
    else
        _selectedTx = *tx;
    render();
}

void ClientProfileScreen::closeDetail()
{
    _selectedTx.reset();
    render();
}

// Reloads the model from the client's transactions under the current filter, then updates what
// depends on it. The order matters: the lookup, the empty state and both counts read the model, so
// setTransactions() has to come first.
void ClientProfileScreen::refreshList()
{
    m_model->setTransactions(_client.txs(), _txFilter);
    int selected = -1;
    if (_selectedTx) {
        const QList<Transactions> &all = m_model->all();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).transactionId == _selectedTx->transactionId) {
                selected = i;
                break;
            }
    }
    m_delegate->setSelected(selected >= 0 ? std::optional<int>(selected) : std::nullopt);
    m_states->showFor(m_model->rowCount(), false);
    // The top bar counts all() of the model, while the pill above the table counts the rows left
    // by the filter. With 12 transactions of which 5 match, they show 12 and 5.
    m_countPill->setText(isolated(QString::number(m_model->all().size())) + u" معاملة"_s);
    m_filteredPill->setText(isolated(QString::number(m_model->rowCount())) + u" معاملة"_s);
}

// Built from m_tiles instead of the widgets, in the order the tiles were added, as "label: value".
QStringList ClientProfileScreen::infoTiles() const
{
    QStringList out;
    for (const auto &[label, value] : m_tiles)
        out << label + u": "_s + value;
    return out;
}

// Reads the card labels themselves, so it returns the text on screen; before the first render()
// the amounts are empty.
QStringList ClientProfileScreen::financeCards() const
{
    QStringList out;
    for (const QFrame *card : m_cards)
        out << card->findChild<QLabel *>(u"cardLabel"_s)->text() + u": "_s
                + card->findChild<QLabel *>(u"cardAmount"_s)->text();
    return out;
}

// Sets everything that depends on colour and can run again whenever the theme changes, because it
// replaces styles and pixmaps and creates no widgets. Most rules select by object name, so
// renaming a widget in a builder silently drops its style here.
void ClientProfileScreen::applyTheme()
{
    const QColor bg = GlobalColors::bg(this);
    const QColor surface = GlobalColors::surface(this);
    const QColor card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);

    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_body->setStyleSheet(u"QWidget#profileBody { background: %1; }"
                          u"QScrollArea, QWidget#sidebarContent { background: transparent; }"_s.arg(css(bg)));
    // Half the width as radius makes a circle: the 88 px avatar gets a radius of 44 and a letter
    // of 35 px.
    for (QLabel *avatar : std::as_const(m_avatars)) {
        const int side = avatar->width();
        avatar->setStyleSheet(
            u"background: %1; color: %2; border-radius: %3px; font-size: %4px; font-weight: 700;"_s.arg(
                css(GlobalColors::withOpacity(GlobalColors::primary, 0.18)), css(GlobalColors::primaryLight),
                QString::number(side / 2), QString::number(side * 2 / 5)));
    }
    // One colour serves for both the text and, at 15 percent opacity, the background behind it.
    const QColor statusInk = ClientLook::statusColour(_client.status(), this);
    for (QLabel *badge : std::as_const(m_statusBadges))
        badge->setStyleSheet(
            u"color: %1; background: %2; border-radius: 11px; padding: 3px 12px; font-size: 12px;"
            u" font-weight: 700;"_s.arg(css(statusInk), css(GlobalColors::withOpacity(statusInk, 0.15))));

    m_sidebar->setStyleSheet(u"QFrame#profileSidebar { background: %1; border-left: 1px solid %2; }"
                             u"QLabel#sideName { color: %3; font-size: 18px; font-weight: 700; }"
                             u"QLabel#heading { color: %3; font-size: 14px; font-weight: 700; }"
                             u"QFrame#divider { background: %2; }"
                             u"QFrame#infoTile { background: %4; border-radius: 12px; }"
                             u"QLabel#tileLabel { color: %5; font-size: 11px; }"
                             u"QLabel#tileValue { color: %3; font-size: 13px; font-weight: 600; }"_s.arg(
                                 css(surface), css(border), css(text), css(card), css(secondary)));
    const bool supplier = _client.isSupplier();
    const QColor kindColour = supplier ? GlobalColors::warning : GlobalColors::success;
    m_kindBadge->setPixmap(Icons::material(supplier ? u"factory"_s : u"person"_s, Qt::white, 14));
    m_kindBadge->setStyleSheet(
        u"background: %1; border-radius: 13px; border: 2px solid %2;"_s.arg(css(kindColour), css(surface)));
    // Pixmaps have their colour painted in and do not follow a style sheet, so they are drawn
    // again from the stored icon name.
    for (QWidget *tile : std::as_const(m_tileWidgets)) {
        auto *icon = tile->findChild<QLabel *>(u"tileIcon"_s);
        icon->setPixmap(Icons::material(tile->property("icon").toString(), GlobalColors::primaryLight, 18));
        icon->setStyleSheet(u"background: %1; border-radius: 8px;"_s.arg(
            css(GlobalColors::withOpacity(GlobalColors::primary, 0.12))));
    }
    const double price = _client.totalPrice();
    const double paid = _client.totalPaid();
    // Decides the colour of the due card: 500 billed and 200 paid leaves 300 and the error colour,
    // while zero or an overpayment, which makes it negative, gets the success colour.
    const double due = price - paid;
    // One entry for each card, in the order buildProfileSidebar() made them. The loop runs over
    // m_cards, so a card without an entry here would index past the end.
    const QList<QPair<QColor, double>> figures {{GlobalColors::primary, price},
                                                {GlobalColors::success, paid},
                                                {due > 0 ? GlobalColors::error : GlobalColors::success, due},
                                                {GlobalColors::warning, _client.totalReturned()}};
    for (int i = 0; i < m_cards.size(); ++i) {
        QFrame *c = m_cards.at(i);
        const QColor accent = figures.at(i).first;
        c->setProperty("accent", accent.name());
        c->setStyleSheet(
            u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"
            u"QLabel#cardLabel { color: %4; font-size: 12px; background: transparent; border: none; }"
            u"QLabel#cardAmount { color: %5; font-size: 15px; font-weight: 700; background: transparent;"
            u" border: none; }"
            u"QLabel#cardIcon { background: %6; border-radius: 8px; border: none; }"_s.arg(
                c->objectName(), css(GlobalColors::withOpacity(accent, 0.08)),
                css(GlobalColors::withOpacity(accent, 0.25)), css(secondary), css(accent),
                css(GlobalColors::withOpacity(accent, 0.15))));
        c->findChild<QLabel *>(u"cardIcon"_s)
            ->setPixmap(Icons::material(c->property("icon").toString(), accent, 18));
    }
    const Progress progress = progressOf(_client);
    // The number and its percent sign are isolated as one piece, so the Arabic word before them
    // cannot change their order on screen.
    m_paidPercent->setText(u"مدفوع "_s + isolated(QString::number(progress.paid) + u"%"_s));
    m_leftPercent->setText(u"متبقي "_s + isolated(QString::number(progress.remaining) + u"%"_s));
    m_paidPercent->setStyleSheet(
        u"color: %1; font-size: 12px; font-weight: 700;"_s.arg(css(GlobalColors::success)));
    m_leftPercent->setStyleSheet(
        u"color: %1; font-size: 12px; font-weight: 700;"_s.arg(css(GlobalColors::error)));
    m_bar->setShare(progress.ratio);

    m_middle->setStyleSheet(
        u"QFrame#profileMiddle { background: %1; }"
        u"QLabel#listTitle { color: %2; font-size: 16px; font-weight: 700; }"
        u"QLabel#filteredPill { color: %3; background: %4; border-radius: 12px; padding: 3px 12px;"
        u" font-size: 12px; font-weight: 700; }"
        u"QFrame#txTable { background: %5; border: 1px solid %6; border-radius: 14px; }"
        u"QWidget#txHeading { background: transparent; border: none; border-bottom: 1px solid %6; }"
        u"QListView { background: transparent; border: none; }"_s.arg(
            css(bg), css(text), css(GlobalColors::primaryLight),
            css(GlobalColors::withOpacity(GlobalColors::primary, 0.12)), css(surface), css(border)));
    for (QLabel *l : std::as_const(m_headingLabels))
        l->setStyleSheet(
            u"color: %1; font-size: 12px; font-weight: 700; border: none;"_s.arg(css(secondary)));
    // With a transaction selected the panel is skipped, since the render() that follows in the
    // watch callback calls showTransaction() for it.
    if (!_selectedTx)
        m_panel->render();
}

// Brings the page in line with _txFilter and _selectedTx. It must be called after every change to
// either of them; nothing else updates the table or the panel.
void ClientProfileScreen::render()
{
    // The client stays as it was; the shared transactions, the shop's currency and the users list
    // are read again.
    const QString symbol = Money::symbol();
    const double price = _client.totalPrice();
    const double paid = _client.totalPaid();
    // In the same order as the cards. The due amount is not held at zero, so 350 paid on 300 gives
    // -50.
    const double amounts[] = {price, paid, price - paid, _client.totalReturned()};
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->findChild<QLabel *>(u"cardAmount"_s)->setText(Money::text(amounts[i], symbol));
    // Set from the field each time, so the marked chip always agrees with the filter that
    // refreshList() applies.
    m_chips->setChosen(_txFilter);
    refreshList();
    // Not called when nothing is selected, so the panel is not given new contents just as it
    // slides away.
    if (_selectedTx)
        m_panel->showTransaction(*_selectedTx, symbol);
    // Called on every render(), even when the panel is already where it should be, so the slot has
    // to cope with being given the same target again.
    m_slot->slide(_selectedTx.has_value());
    // A new highlight lives in the delegate and changes no model data, so the view is told to
    // repaint its rows.
    m_list->viewport()->update();
}
