/*
 * Runs the page that lists clients and suppliers on two tabs, with summary cards, search, status
 * chips, ticked rows and deletion. The cubit owns the records, the filter and the selection: what
 * the user does becomes a call to it, its changed signal arrives in onState(), and render() copies
 * the resulting state into the widgets. The table's delegate derives painting and button areas
 * from the same cell geometry and reports presses on its icons as signals, which the page answers
 * with a profile, a dialog or a question. On a theme switch renderTheme() has to come before
 * render(), which redraws what the first one marks as stale.
 */
#include "screens/clients/clients.h"

#include "blocs/clients_bloc/clients_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/chip_row.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/list_states.h"
#include "components/general/message_bar.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/plain_label.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "components/general/search_box.h"
#include "components/general/summary_strip.h"
#include "components/general/user_may.h"
#include "enums/client_status.h"
#include "screens/clients/add_edit_client_dialog.h"
#include "screens/clients/client_look.h"
#include "screens/clients/client_profile.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

QFont sized(const QFont &base, int px, int weight)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

bool signedInOwner()
{
    // Gives false while nobody is signed in; the first test also keeps the type from being read in
    // that case. It governs the delete icon in the rows as well as the button that deletes the
    // selection.
    return AppGlobals::currentUser && AppGlobals::currentUser->userType == u"owner"_s;
}

// The empty panel of a tab: its icon on a tinted circle, the title and the hint.
ListStates::Empty emptyLook(bool suppliers)
{
    return {.icon = suppliers ? u"factory"_s : u"person_off"_s,
            .iconPx = 48,
            .title = suppliers ? u"لا يوجد موردون"_s : u"لا يوجد عملاء"_s,
            .hint = u"اضغط على إضافة للبدء"_s,
            .stretchBelow = 1,
            .badgePx = 100};
}

} // namespace

// --- ClientsTableModel ------------------------------------------------------------------------

bool ClientsTableModel::setRecords(ClientRows records)
{
    // Equal lists skip the reset, which would make the view discard its indexes and lay out its
    // rows again. The result tells the caller which case it was: after false nothing has asked the
    // view to repaint, so render() does that itself.
    const bool same = m_records == records || (m_records.isEmpty() && records.isEmpty());
    if (same) {
        m_records = std::move(records);
        return false;
    }
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
    return true;
}

int ClientsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant ClientsTableModel::data(const QModelIndex &index, int role) const
{
    const Client *c = index.isValid() ? at(index.row()) : nullptr;
    if (!c)
        return {};
    // Name, phone and status in one line for accessibility tools and other readers of the model;
    // the delegate paints from the record instead.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return ClientsCubit::shown(c->clientName) + u' ' + ClientsCubit::shown(c->clientPhone) + u' '
            + c->statusAr();
    return {};
}

// --- ClientRowDelegate ------------------------------------------------------------------------

ClientRowDelegate::ClientRowDelegate(ClientsTableModel *model, ClientsCubit *cubit, QListView *view)
    : PaintedRowDelegate(
        view,
        {.rowHeight = rowHeight,
         .hintWidth = 200,
         .fadeMs = 150,
         .levels = {.checked = {RowPaint::Tint::primary, 0.06}, .odd = {RowPaint::Tint::card, 0.5}},
         .divider = {.share = 0.5, .atEnd = true},
         .base = {.dividerLine = true},
         .tips = {.hideElsewhere = true}})
    , m_model(model)
    , m_cubit(cubit)
{ }

QList<QRect> ClientRowDelegate::cells(const QRect &row)
{
    const QRect inner = row.adjusted(12, 0, -12, 0);
    // The tick box takes a fixed width and the weights share out what is left. The box comes first
    // in the list, so it lands at the right edge and the weighted columns follow towards the left.
    const QList<int> widths = weightedWidths(inner.width() - boxWidth, weights, int(std::size(weights)));
    return rowCells(inner, QList<int> {boxWidth} + widths);
}

ClientRowDelegate::Actions ClientRowDelegate::actionsOf(const QRect &row) const
{
    const QRect cell = cells(row).at(actions);
    constexpr int side = 30, gap = 6;
    // The group is centred in its cell and shrinks with the permissions. With all three icons it
    // is 3 * 30 + 2 * 6 = 102 wide; around a centre at 200 the right edge is 251, which puts
    // profile at 221, edit at 185 and remove at 149. With neither permission the profile icon
    // stands alone in the middle.
    const int count = 1 + (m_canEdit ? 1 : 0) + (m_canDelete ? 1 : 0);
    const int width = count * side + (count - 1) * gap;
    // Right to left: profile first, at the right of the group.
    int right = cell.center().x() + width / 2;
    const int top = row.center().y() - side / 2;
    // Rectangles that are not set below stay empty, and buttons() takes an empty rectangle as the
    // sign to hide that icon.
    Actions a;
    a.profile = QRect(right - side, top, side, side);
    right -= side + gap;
    if (m_canEdit) {
        a.edit = QRect(right - side, top, side, side);
        right -= side + gap;
    }
    if (m_canDelete)
        a.remove = QRect(right - side, top, side, side);
    return a;
}

void ClientRowDelegate::setPermissions(bool canEdit, bool canDelete)
{
    // Stores the flags without a repaint. render() sets them before it resets or updates the
    // table, so the new icons show up with that.
    m_canEdit = canEdit;
    m_canDelete = canDelete;
}

RowPaint::State ClientRowDelegate::stateOf(int row) const
{
    RowPaint::State state = PaintedRowDelegate::stateOf(row);
    const Client *c = m_model->at(row);
    // The ticks live in the cubit, not in the model or in the view's selection, so the state is
    // asked for at each call. A row without a record, or a delegate without a cubit, counts as not
    // ticked.
    state.checked = c && m_cubit && m_cubit->isSelected(c);
    return state;
}

QList<RowButton> ClientRowDelegate::buttons(const QModelIndex &index) const
{
    // Held as a ClientRecord and captured by value in the press handlers below, so a press acts on
    // the record the button was described for, not on whatever has moved into that row since.
    const ClientRecord c = m_model->record(index.row());
    if (!c)
        return {};
    // Described again at each press: the record is the one the row shows now.
    const QRect row = view()->visualRect(index);
    const Actions a = actionsOf(row);
    const auto icon = [&](Button id, const QRect &rect, const QString &name, const QColor &colour,
                          const QString &tip, void (ClientRowDelegate::*requested)(ClientRecord)) {
        // One description serves the three icons; they differ in place, look and the signal to
        // emit, which comes in as a member pointer. The cast is needed because this method is
        // const while emitting a signal is not.
        RowButton b {.id = id,
                     .rect = rect,
                     .icon = name,
                     .colour = colour,
                     .tile = {.tint = 0.14, .radius = 8, .iconPx = 18},
                     .tip = tip,
                     .name = tip,
                     .press = [self = const_cast<ClientRowDelegate *>(this), c, requested] {
                         emit(self->*requested)(c);
                     }};
        b.shown = !rect.isEmpty();
        return b;
    };
    RowButton box {.id = checkBox, .rect = cells(row).at(check), .name = u"تحديد"_s};
    // Without a cubit the box is still described, but it has no press action and stays unticked.
    if (m_cubit)
        box.press = [cubit = m_cubit, c] {
            cubit->onCheck(c);
        };
    box.checked = m_cubit && m_cubit->isSelected(c.get());
    // The area that reacts is the entire row, while rect above keeps the cell in which the box is
    // drawn.
    box.hit = row;
    return {box,
            icon(profile, a.profile, u"person_search"_s, GlobalColors::warning, u"عرض البروفايل"_s,
                 &ClientRowDelegate::profileRequested),
            icon(edit, a.edit, u"edit"_s, GlobalColors::primaryLight, u"تعديل"_s,
                 &ClientRowDelegate::editRequested),
            icon(remove, a.remove, u"delete"_s, GlobalColors::error, u"حذف"_s,
                 &ClientRowDelegate::deleteRequested)};
}

void ClientRowDelegate::paintButton(QPainter *p, const Cell &cell, const RowButton &button) const
{
    // The three icons keep the base class's drawing; the tick box alone is drawn by hand here.
    if (button.id != checkBox) {
        PaintedRowDelegate::paintButton(p, cell, button);
        return;
    }
    const bool ticked = button.checked.value_or(false);
    // An 18 pixel square around the middle of its cell. The tick is 16 pixels, hence the one pixel
    // taken off each side when it is placed.
    const QRect box(button.rect.center().x() - 9, cell.rect.center().y() - 9, 18, 18);
    p->setPen(QPen(ticked ? GlobalColors::primary : cell.secondary, 1.5));
    p->setBrush(ticked ? GlobalColors::primary : Qt::transparent);
    p->drawRoundedRect(box, 4, 4);
    if (ticked)
        p->drawPixmap(box.adjusted(1, 1, -1, -1), Icons::material(u"check"_s, Qt::white, 16));
}

void ClientRowDelegate::paintCell(QPainter *p, const Cell &c) const
{
    const Client *client = m_model->at(c.row);
    if (!client)
        return;
    const QRect &r = c.rect;
    p->setLayoutDirection(Qt::RightToLeft);
    const QList<QRect> cell = cells(r);
    const QColor &text = c.text;
    const QColor &secondary = c.secondary;
    // Names, addresses and phones may be long; the other texts fit their cells.
    const auto draw = [p](const QRect &box, int flags, const QString &s, const QColor &ink, const QFont &f,
                          bool elide = false) {
        if (elide) {
            RowPaint::text(p, box, flags, s, ink, f);
            return;
        }
        p->setFont(f);
        p->setPen(ink);
        p->drawText(box, flags, s);
    };
    const auto font = [&c](int px, QFont::Weight weight) {
        return c.font(px, weight);
    };

    // Avatar, name and address.
    const int start = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    // The row reads from right to left, so the avatar sits at the right end of the cell and the
    // texts get what remains. In a cell from 0 to 299 the circle starts at 261, and after a gap of
    // 10 the texts have the width 251.
    const QRect nameCell = cell[name].adjusted(4, 0, -4, 0);
    const QRect avatar(nameCell.right() - 38, r.center().y() - 19, 38, 38);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.18));
    p->drawEllipse(avatar);
    draw(avatar, Qt::AlignCenter, ClientsCubit::initial(client->clientName), GlobalColors::primaryLight,
         font(15, QFont::Bold));
    const QRect names(nameCell.left(), r.top() + 10, avatar.left() - 10 - nameCell.left(), r.height() - 20);
    const QString address = ClientsCubit::shown(client->clientAddress);
    // A lone name is centred over the full height; with an address the two share it, the name in
    // the upper half and the address in the lower.
    if (address.isEmpty()) {
        draw(names, start, ClientsCubit::shown(client->clientName), text, font(14, QFont::DemiBold), true);
    } else {
        draw(names.adjusted(0, 0, 0, -names.height() / 2), start, ClientsCubit::shown(client->clientName),
             text, font(14, QFont::DemiBold), true);
        draw(names.adjusted(0, names.height() / 2, 0, 0), start, address, secondary, font(11, QFont::Normal),
             true);
    }
    // Phones: the first as it came, the second only when there is one.
    const QRect phones = cell[phone].adjusted(2, 10, -2, -10);
    const QString phone2 = ClientsCubit::shown(client->clientPhone2);
    const QString phone1 = client->clientPhone.value_or(QString());
    if (phone2.isEmpty()) {
        draw(phones, Qt::AlignCenter, isolated(phone1), text, font(13, QFont::Normal), true);
    } else {
        draw(phones.adjusted(0, 0, 0, -phones.height() / 2), Qt::AlignCenter, isolated(phone1), text,
             font(13, QFont::Normal), true);
        draw(phones.adjusted(0, phones.height() / 2, 0, 0), Qt::AlignCenter, isolated(phone2), secondary,
             font(11, QFont::Normal), true);
    }
    const double price = client->totalPrice();
    const double paidAmount = client->totalPaid();
    // Computed from the totals, not read from the record. With 500 billed and 350 paid, 150
    // appears in the error colour; a settled 0 keeps the muted colour, and so does a negative
    // figure such as -20 after an overpayment.
    const double owed = price - paidAmount;
    draw(cell[total], Qt::AlignCenter, Money::text(price, m_symbol), text, font(13, QFont::DemiBold));
    draw(cell[paid], Qt::AlignCenter, Money::text(paidAmount, m_symbol), GlobalColors::success,
         font(13, QFont::DemiBold));
    draw(cell[due], Qt::AlignCenter, Money::text(owed, m_symbol), owed > 0 ? GlobalColors::error : secondary,
         font(13, QFont::DemiBold));
    // The status badge.
    const ClientStatus::Id state = client->status();
    const QString &statusText = ClientStatus::status(state).text;
    const QColor ink = ClientLook::statusColour(state, view());
    const QFont badgeFont = font(11, QFont::Bold);
    // Text width plus 10 pixels at each end, but at most the cell less 4. A text of 50 makes a
    // badge of 70, which a cell of 60 cuts down to 56. The width is measured with the bold font
    // that also draws the text; another font would give a wrong fit.
    const int w
        = std::min(cell[status].width() - 4, QFontMetrics(badgeFont).horizontalAdvance(statusText) + 20);
    const QRect badge(cell[status].center().x() - w / 2, r.center().y() - 12, w, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(ink, 0.15));
    p->drawRoundedRect(badge, 12, 12);
    draw(badge, Qt::AlignCenter, statusText, ink, badgeFont);
}

// --- ClientsTabPill ---------------------------------------------------------------------------

ClientsTabPill::ClientsTabPill(const QString &text, QWidget *parent)
    : ChoiceButton(text, QString(), parent, {.fadeMs = fadeMs, .jumpWhileHidden = true})
{
    setAccessibleName(text);
}

QSize ClientsTabPill::sizeHint() const
{
    // Measured in the bold weight even while the pill is not chosen, so the tabs do not shift when
    // the choice moves and the weight changes. The 32 added to the width leaves 16 pixels on
    // either side of the text.
    return QSize(QFontMetrics(sized(font(), 13, 700)).horizontalAdvance(text()) + 32, 32);
}

void ClientsTabPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = level();
    p.setPen(Qt::NoPen);
    // Blends from the primary colour at zero opacity. Qt::transparent is black without opacity,
    // and starting there would darken the pill halfway through the fade.
    p.setBrush(RowFade::mix(GlobalColors::withOpacity(GlobalColors::primary, 0), GlobalColors::primary, t));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // A weight cannot be blended like the colours, so it switches at the halfway point of the
    // fade.
    p.setFont(sized(font(), 13, t >= 0.5 ? 700 : 500));
    p.setPen(RowFade::mix(GlobalColors::textSecondary(this), Qt::white, t));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- ClientsScreen2 ---------------------------------------------------------------------------

const QStringList &ClientsScreen2::statusFilters()
{
    // The entry that lets every status through leads, followed by the status texts. Made once, so
    // the chips can hold on to the same wording the cubit filters by.
    static const QStringList list = QStringList {ClientsCubit::allFilter()} + ClientStatus::texts();
    return list;
}

ClientsScreen2::ClientsScreen2(QWidget *parent)
    : QWidget(parent)
    , m_skeleton(this, m_body, &ClientsCubit::fetchClient)
{
    setObjectName(u"clientsPage"_s);
    setLayoutDirection(Qt::RightToLeft);
    // Needed before the builders run: the toolbar binds its search box to the cubit's text and the
    // table hands the cubit to its delegate.
    m_cubit = m_skeleton.holder();

    auto *column = pageBody<QVBoxLayout>(this, m_body, u"clientsBody"_s);
    column->addWidget(buildTopBar());
    auto *inner = new QVBoxLayout();
    inner->setContentsMargins(24, 18, 24, 18);
    inner->setSpacing(16);
    inner->addWidget(buildCards());
    inner->addWidget(buildToolbar());
    inner->addWidget(buildTable(), 1);
    column->addLayout(inner, 1);

    m_bar = new MessageBar(this, {.iconPx = 20, .radius = 12});
    fadeInPage(m_body);
    // Connected after the widgets are built, as onState() and the theme callback touch nearly all
    // of them without testing for null.
    connect(m_cubit, &ClientsCubit::changed, this, &ClientsScreen2::onState);
    GlobalColors::watch(this, [this] {
        renderTheme();
        render();
    });
}

QWidget *ClientsScreen2::buildTopBar()
{
    m_topBar = new PageTopBar(m_body, u"العملاء والموردين"_s, u"people"_s);
    auto *tabs = new QFrame(m_topBar);
    // renderTheme() finds the frame again through this name, so the two places have to change
    // together.
    tabs->setObjectName(u"tabSwitch"_s);
    tabs->setFixedHeight(42);
    auto *row = new QHBoxLayout(tabs);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    m_clientsTab = new ClientsTabPill(u"👤 العملاء"_s, tabs);
    m_clientsTab->setObjectName(u"clientsTab"_s);
    m_suppliersTab = new ClientsTabPill(u"🏭 الموردون"_s, tabs);
    m_suppliersTab->setObjectName(u"suppliersTab"_s);
    for (ClientsTabPill *b : {m_clientsTab, m_suppliersTab})
        row->addWidget(b);
    // A click only asks the cubit for the other list. Which pill looks chosen is set in render(),
    // from the cubit's answer.
    connect(m_clientsTab, &QAbstractButton::clicked, this, [this] { showSuppliers(false); });
    connect(m_suppliersTab, &QAbstractButton::clicked, this, [this] { showSuppliers(true); });
    m_topBar->addSpacingAfterTitle(16);
    m_topBar->addAfterTitle(tabs);
    m_refresh = m_topBar->addAction(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight,
                                    PageTopBar::tinted);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchClient(); });
    // The add button can come back null, so it is tested here and again in render().
    m_add = m_topBar->addAction(u"addClient"_s, u"إضافة عميل"_s, u"person_add"_s, GlobalColors::success,
                                PageTopBar::filled, u"clients_add"_s);
    if (m_add)
        connect(m_add, &QPushButton::clicked, this, [this] { showAddEditDialog(); });
    return m_topBar;
}

QWidget *ClientsScreen2::buildCards()
{
    // The order of these cards is relied on elsewhere: render() fills them by position, 0 with the
    // records, 1 with the debtors, 2 with the amount owed and 3 with the transactions. Moving one
    // here means moving it there.
    m_strip = new SummaryStrip(
        m_body,
        {{u"إجمالي العملاء"_s, u"people"_s, u"مسجل"_s, GlobalColors::primary},
         {u"مستحقو الدفع"_s, u"warning_amber"_s, u"بحاجة متابعة"_s, GlobalColors::error},
         {u"إجمالي المستحق"_s, u"account_balance_wallet"_s, u"غير مسدد"_s, GlobalColors::warning},
         {u"إجمالي المعاملات"_s, u"receipt_long"_s, u"فاتورة"_s, GlobalColors::success}},
        {.tile = 44, .tileRadius = 12, .tileTint = 0.12, .narrowWidth = 200}, 14);
    return m_strip;
}

QList<SummaryCard *> ClientsScreen2::cards() const
{
    return m_strip->cards();
}

QWidget *ClientsScreen2::buildToolbar()
{
    auto *bar = new QWidget(m_body);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The box edits the cubit's own search text, the same one listed() looks at when it chooses
    // between the matches and the full list of a tab.
    m_search = new SearchBox(bar, &m_cubit->searchController, u"ابحث بالاسم أو الهاتف..."_s,
                             [this] { m_cubit->getMatch(m_cubit->showsSuppliers()); }, {.clearButton = true});
    m_search->edit()->setObjectName(u"clientsSearch"_s);
    m_search->edit()->setAccessibleName(u"ابحث بالاسم أو الهاتف..."_s);
    m_search->setMinimumWidth(300);
    // The clear control may be absent. Where it exists it gets a connection of its own, so that
    // clearing the box also brings the matches up to date.
    if (QAction *clear = m_search->clearAction())
        connect(clear, &QAction::triggered, this, [this] { m_cubit->getMatch(m_cubit->showsSuppliers()); });
    row->addWidget(m_search, 2);
    ChipRow::Look look;
    m_chips = new ChipRow(bar, u"statusChip"_s, look);
    m_chips->setChips(statusFilters());
    // The current tab goes along with the chip's text, because one set of chips serves both
    // clients and suppliers.
    connect(m_chips, &ChipRow::picked, this,
            [this](const QString &t) { m_cubit->switchFilters(t, m_cubit->showsSuppliers()); });
    row->addWidget(m_chips);
    row->addStretch(1);
    m_deleteSelection = new QPushButton(bar);
    m_deleteSelection->setObjectName(u"deleteSelection"_s);
    m_deleteSelection->setCursor(Qt::PointingHandCursor);
    m_deleteSelection->setMinimumHeight(36);
    // Called without an id, which means the ticked rows. The lambda also swallows the button's
    // checked flag, which could otherwise convert into an id.
    connect(m_deleteSelection, &QPushButton::clicked, this, [this] { confirmDelete(); });
    row->addWidget(m_deleteSelection);
    return bar;
}

QWidget *ClientsScreen2::buildTable()
{
    m_frame = new QFrame(m_body);
    m_frame->setObjectName(u"clientsFrame"_s);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *boxCell = new QWidget(m_frame);
    // The header's box cell has the width that cells() reserves in the rows; a different value
    // would push every title off its column.
    boxCell->setFixedWidth(ClientRowDelegate::boxWidth);
    auto *boxRow = new QHBoxLayout(boxCell);
    boxRow->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QCheckBox(boxCell);
    m_selectAll->setObjectName(u"selectAll"_s);
    m_selectAll->setAccessibleName(u"تحديد الكل"_s);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    // The box shows the holder's selection; a tap asks the holder, which decides.
    connect(m_selectAll, &QCheckBox::clicked, this,
            [this] { m_cubit->onCheckAll(m_cubit->showsSuppliers()); });
    boxRow->addWidget(m_selectAll, 0, Qt::AlignCenter);
    const QStringList titles {u"الاسم"_s,   u"الهاتف"_s, u"إجمالي المعاملات"_s, u"المدفوع"_s,
                              u"المستحق"_s, u"الحالة"_s, u"إجراءات"_s};
    // Titles, weights and the 12 pixel margins mirror ClientRowDelegate::cells(). A column added
    // or resized in one place has to follow in the other, or headings and figures drift apart.
    m_header = columnTitles(m_frame, u"tableHeader"_s, 44, titles, m_headerLabels,
                            {.margins = {12, 0, 12, 0},
                             .shares = ClientRowDelegate::weights,
                             .startAligned = 0,
                             .lead = boxCell});
    column->addWidget(m_header);

    m_frameStack = new QStackedWidget(m_frame);
    m_model = new ClientsTableModel(this);
    m_table = new QListView(m_frameStack);
    m_table->setObjectName(u"clientsTable"_s);
    m_table->setAccessibleName(u"العملاء والموردين"_s);
    m_delegate = new ClientRowDelegate(m_model, m_cubit, m_table);
    setUpPaintedRows(m_table, m_model, m_delegate);
    connect(m_delegate, &ClientRowDelegate::profileRequested, this,
            [this](const ClientRecord &c) { openProfile(*c); });
    connect(m_delegate, &ClientRowDelegate::editRequested, this,
            [this](const ClientRecord &c) { showAddEditDialog(c.get()); });
    // Passing an id makes this a deletion of the one record pressed, whatever else is ticked;
    // without it confirmDelete() would turn to the selection.
    connect(m_delegate, &ClientRowDelegate::deleteRequested, this,
            [this](const ClientRecord &c) { confirmDelete(c->clientId.value_or(QString()).toLongLong()); });
    // Rows share one fixed height, so the view may measure a single row and need not ask for the
    // size of each.
    m_table->setUniformItemSizes(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own selection is switched off because the ticks kept by the cubit take its place;
    // two kinds of selection would compete for the same clicks.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, Qt reports mouse moves only while a button is held down, and the rows
    // could not react to the pointer passing over them.
    m_table->setMouseTracking(true);
    m_frameStack->addWidget(m_table);
    auto *none = new QWidget(m_frameStack);
    none->setObjectName(u"innerEmpty"_s);
    auto *noneColumn = new QVBoxLayout(none);
    noneColumn->addStretch(1);
    // render() and renderTheme() address these labels by position: 0 the icon, 1 the title, 2 the
    // hint.
    for (const QString &name : {u"innerEmptyIcon"_s, u"innerEmptyTitle"_s, u"innerEmptyHint"_s}) {
        auto *l = plainLabel(QString(), none, name);
        l->setAlignment(Qt::AlignCenter);
        noneColumn->addWidget(l, 0, Qt::AlignHCenter);
        m_innerEmpty.append(l);
    }
    // Position 0 holds the stretch and 1 the icon, so inserting at 2 puts the gap between the icon
    // and the title.
    noneColumn->insertSpacing(2, 10);
    noneColumn->addStretch(1);
    m_frameStack->addWidget(none);
    column->addWidget(m_frameStack, 1);
    m_footer = plainLabel(QString(), m_frame, u"tableFooter"_s);
    m_footer->setFixedHeight(40);
    m_footer->setContentsMargins(16, 0, 16, 0);
    column->addWidget(m_footer);

    // Wraps the whole frame for a tab that has no records. The stack inside the frame covers the
    // other case, where the tab has records but the rows to list came out empty, and then the
    // header and footer stay in sight.
    m_area = new ListStates(m_body, m_frame, emptyLook(false), u"clientsEmpty"_s);
    return m_area;
}

bool ClientsScreen2::showsSuppliers() const
{
    return m_cubit->showsSuppliers();
}

void ClientsScreen2::showSuppliers(bool suppliers)
{
    m_cubit->showSuppliers(suppliers);
}

const ClientRows &ClientsScreen2::listed() const
{
    // Any text in the search box switches to the matches; an empty box gives the list of the
    // current tab. The result refers to a list held by the cubit, so use it at once and do not
    // keep it across a call that changes the cubit.
    if (!m_cubit->searchController.text().isEmpty())
        return m_cubit->matchedClients();
    return m_cubit->showsSuppliers() ? m_cubit->suppliersList() : m_cubit->clientsList();
}

void ClientsScreen2::onState()
{
    // Success and failure carry a message for the bar; other states, loading among them, have
    // none. The page is rendered in each case, since a state without a message may still bring new
    // rows or ticks.
    if (const auto *success = std::get_if<ClientsSuccess>(&m_cubit->state()))
        m_bar->showMessage(success->message, true);
    else if (const auto *failure = std::get_if<ClientsFailure>(&m_cubit->state()))
        m_bar->showMessage(failure->message, false);
    render();
}

void ClientsScreen2::render()
{
    // Reads everything from the cubit afresh and keeps no difference from last time, so it can be
    // called at any moment after construction and as often as needed.
    const bool loading = m_cubit->is<ClientsLoading>();
    const bool suppliers = m_cubit->showsSuppliers();
    const QString symbol = Money::symbol();
    m_clientsTab->setChosen(!suppliers);
    m_suppliersTab->setChosen(suppliers);
    m_topBar->setBusy(loading);
    m_refresh->setVisible(!loading);
    if (m_add) {
        m_add->setText(suppliers ? u"إضافة مورد"_s : u"إضافة عميل"_s);
        m_add->setAccessibleName(m_add->text());
    }

    const ClientsCubit::Summary &summary = m_cubit->summary(suppliers);
    m_strip->card(0)->title()->setText(suppliers ? u"إجمالي الموردين"_s : u"إجمالي العملاء"_s);
    m_strip->card(0)->value()->setText(isolated(QString::number(summary.records)));
    m_strip->card(1)->value()->setText(isolated(QString::number(summary.debtors)));
    m_strip->card(2)->value()->setText(Money::text(summary.owed, symbol));
    m_strip->card(3)->value()->setText(isolated(QString::number(summary.transactions)));

    m_chips->setChosen(m_cubit->statusFilter());
    const qsizetype selected = m_cubit->selectedClients().size();
    // Takes both a ticked row and an owner; the ticks alone do not bring up the button for other
    // users.
    m_deleteSelection->setVisible(selected > 0 && signedInOwner());
    m_deleteSelection->setText(u"حذف ("_s + QString::number(selected) + u")"_s);
    m_deleteSelection->setAccessibleName(m_deleteSelection->text());

    // Two lists with separate jobs: the tab's own list decides whether the whole table gives way
    // to the empty page, while the listed rows, possibly search matches, fill the table and its
    // footer.
    const ClientRows &tabList = suppliers ? m_cubit->suppliersList() : m_cubit->clientsList();
    const ClientRows &rows = listed();
    // Permissions and currency go to the delegate before the records do, because the repaint that
    // follows reads them.
    m_delegate->setPermissions(userMay(u"clients_edit"_s), signedInOwner());
    m_delegate->setCurrency(symbol);
    // Unchanged records do not mean an unchanged picture: ticks, permissions or the currency may
    // differ, so the visible rows are repainted by hand.
    if (!m_model->setRecords(rows))
        m_table->viewport()->update();
    const ListStates::Empty empty = emptyLook(suppliers);
    m_area->setEmpty(empty);
    m_area->showFor(tabList.size(), loading);
    // Index 0 is the table and 1 the inner empty panel, in the order buildTable() added them.
    m_frameStack->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    m_innerEmpty[1]->setText(empty.title);
    m_innerEmpty[2]->setText(empty.hint);
    // Renders arrive with each tick and each search, while the icon depends on the tab and the
    // theme alone. The tab it was drawn for is remembered as 0 or 1, and it is drawn again when
    // that differs.
    if (m_emptyIconOf != int(suppliers)) {
        m_emptyIconOf = int(suppliers);
        ListStates::showIcon(m_innerEmpty[0], empty.icon, empty.iconPx, empty.badgePx);
    }
    // Compares counts: 3 ticked of 3 rows sets the box, 2 of 3 clears it, and an empty table
    // leaves it clear through the first test. Setting it from code does not emit clicked, so this
    // does not call back into the cubit.
    m_selectAll->setChecked(selected > 0 && selected == rows.size());
    QString footer
        = u"إجمالي: "_s + isolated(QString::number(rows.size())) + u' ' + (suppliers ? u"مورد"_s : u"عميل"_s);
    if (selected > 0)
        footer += u"   محدد: "_s + isolated(QString::number(selected));
    m_footer->setText(footer);
}

void ClientsScreen2::renderTheme()
{
    const QColor bg = GlobalColors::bg(this), surface = GlobalColors::surface(this),
                 border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_body->setStyleSheet(u"QWidget#clientsBody{background:%1;}"_s.arg(css(bg)));
    m_topBar->findChild<QFrame *>(u"tabSwitch"_s)
        ->setStyleSheet(u"QFrame#tabSwitch{background:%1;border:1px solid %2;border-radius:12px;}"_s.arg(
            css(bg), css(border)));
    // The rules name their objects so that the frame's border and rounding stay with the frame; a
    // bare QFrame selector would reach the labels inside as well.
    m_frame->setStyleSheet(
        u"QFrame#clientsFrame{background:%1;border:1px solid %2;border-radius:14px;}"
        u"QWidget#tableHeader{background:transparent;border:none;border-bottom:1px solid %2;}"
        u"QListView{background:transparent;border:none;}"
        u"QLabel#tableFooter{color:%3;font-size:12px;font-weight:600;border:none;"
        u"border-top:1px solid %2;}"_s.arg(css(surface), css(border), css(secondary)));
    for (QLabel *l : std::as_const(m_headerLabels))
        l->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;border:none;"_s.arg(css(secondary)));
    m_innerEmpty[1]->setStyleSheet(u"color:%1;font-size:17px;font-weight:600;"_s.arg(css(text)));
    m_innerEmpty[2]->setStyleSheet(u"color:%1;font-size:13px;"_s.arg(css(secondary)));
    m_deleteSelection->setIcon(Icons::materialIcon(u"delete"_s, GlobalColors::error, 16));
    m_deleteSelection->setStyleSheet(
        u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
        u"padding:0 14px;font-size:12px;font-weight:700;}"_s.arg(
            css(GlobalColors::withOpacity(GlobalColors::error, 0.10)), css(GlobalColors::error),
            css(GlobalColors::withOpacity(GlobalColors::error, 0.35))));
    m_delegate->clearFades();
    // The pills take their colours from the theme inside paintEvent() and have no style sheet
    // whose change would repaint them.
    m_clientsTab->update();
    m_suppliersTab->update();
    // Matches neither tab, so the next render() draws the icon again in the new theme's colours.
    m_emptyIconOf = -1;
}

void ClientsScreen2::showAddEditDialog(const Client *client)
{
    // The fields belong to the cubit and outlast a dialog. They are emptied for a new record, as
    // the texts of an earlier edit would otherwise turn up in it, and filled from the record for
    // an edit.
    if (!client) {
        m_cubit->clearControllers();
    } else {
        m_cubit->nameController.setText(ClientsCubit::shown(client->clientName));
        m_cubit->phoneController.setText(ClientsCubit::shown(client->clientPhone));
        m_cubit->phone2Controller.setText(ClientsCubit::shown(client->clientPhone2));
        m_cubit->emailController.setText(ClientsCubit::shown(client->clientEmail));
        m_cubit->addressController.setText(ClientsCubit::shown(client->clientAddress));
    }
    // An existing record keeps its own kind, while a new one takes the kind of the open tab. The
    // dialog receives a copy of the record, or nothing when adding.
    auto *dialog = new AddEditClientDialog(
        this, m_cubit, client != nullptr, client ? client->isSupplier() : m_cubit->showsSuppliers(),
        client ? std::optional<Client>(*client) : std::nullopt, AddEditClientDialog::Refusals::heardFromPage);
    dialog->open();
    render();
}

void ClientsScreen2::confirmDelete(std::optional<qint64> clientId)
{
    auto *dialog = new AppDialog(this, true);
    dialog->setObjectName(u"confirmDelete"_s);
    auto *icon = new QLabel(dialog->card());
    icon->setPixmap(Icons::material(u"warning_amber"_s, GlobalColors::error, 26));
    auto *title = plainLabel(u"تأكيد الحذف"_s, dialog->card(), u"confirmTitle"_s);
    title->setStyleSheet(
        u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(GlobalColors::textPrimary(this))));
    dialog->titleRow()->addWidget(icon);
    dialog->titleRow()->addWidget(title, 1);
    // One id asks about this item, no id asks about the number ticked. The number is read once,
    // when the dialog opens.
    const QString question = clientId
        ? u"هل أنت متأكد من حذف هذا العنصر؟"_s
        : u"هل أنت متأكد من حذف "_s + QString::number(m_cubit->selectedClients().size()) + u" عنصر؟"_s;
    dialog->describeAs(title->text(), question);
    auto *text = plainLabel(question, dialog->card(), u"confirmText"_s);
    text->setWordWrap(true);
    text->setStyleSheet(u"color:%1;font-size:14px;"_s.arg(css(GlobalColors::textSecondary(this))));
    dialog->content()->addWidget(text);
    auto *cancel = new QPushButton(u"إلغاء"_s, dialog->card());
    cancel->setObjectName(u"cancelDelete"_s);
    auto *confirm = new QPushButton(u"حذف"_s, dialog->card());
    confirm->setObjectName(u"confirmDeleteButton"_s);
    for (QPushButton *b : {cancel, confirm}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(38);
        b->setMinimumWidth(96);
    }
    cancel->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:10px;"
        u"font-weight:600;}"_s.arg(css(GlobalColors::textSecondary(this)), css(GlobalColors::border(this))));
    confirm->setStyleSheet(
        u"QPushButton{background:%1;color:white;border:none;border-radius:10px;font-weight:700;}"_s.arg(
            css(GlobalColors::error)));
    dialog->actions()->addStretch(1);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // The dialog can still be open when the cubit is destroyed; the guarded pointer turns null
    // then, and confirming merely closes the dialog.
    QPointer<ClientsCubit> cubit(m_cubit);
    connect(confirm, &QPushButton::clicked, dialog, [dialog, cubit, clientId] {
        // Closes without waiting for the outcome, which reaches the page later as a state and is
        // shown by the message bar. An empty id is passed on as it is and leaves the choice of
        // records to the cubit.
        dialog->dismiss();
        if (cubit)
            cubit->deleteClient(clientId);
    });
    dialog->open();
}

void ClientsScreen2::openProfile(const Client &client)
{
    // The profile stores its own copy of the record, so it does not depend on this page's list
    // staying as it is.
    ClientProfileScreen::open(this, client);
}
