#include "screens/clients/clients.h"

#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/provider.h"
#include "components/general/accessibility.h"
#include "components/general/app_dialog.h"
#include "components/general/chip_row.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/list_states.h"
#include "components/general/message_bar.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/plain_label.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "components/general/search_box.h"
#include "components/general/shop_currency.h"
#include "components/general/summary_strip.h"
#include "components/general/user_may.h"
#include "screens/clients/add_edit_client_dialog.h"
#include "screens/clients/client_profile.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolTip>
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
    return AppGlobals::currentUser && AppGlobals::currentUser->userType == u"owner"_s;
}

// The empty panel of a tab: its icon on a tinted circle, the title and the hint.
ListStates::Empty emptyLook(bool suppliers)
{
    return {suppliers ? u"factory"_s : u"person_off"_s, 48, suppliers ? u"لا يوجد موردون"_s : u"لا يوجد عملاء"_s,
            u"اضغط على إضافة للبدء"_s, 1, 100};
}

QColor statusInk(const QString &status, const QWidget *context)
{
    if (status == u"مستحق المدفوعات"_s)
        return GlobalColors::error;
    if (status == u"مكتمل المدفوعات"_s)
        return GlobalColors::success;
    return GlobalColors::textSecondary(context);
}

} // namespace

// --- ClientsTableModel ------------------------------------------------------------------------

void ClientsTableModel::setRecords(QList<const Client *> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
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
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return ClientsCubit::shown(c->clientName) + u' ' + ClientsCubit::shown(c->clientPhone) + u' ' + c->statusAr();
    return {};
}

// --- ClientRowDelegate ------------------------------------------------------------------------

ClientRowDelegate::ClientRowDelegate(ClientsTableModel *model, ClientsCubit *cubit, QListView *view)
    : QStyledItemDelegate(view), m_model(model), m_cubit(cubit), m_view(view), m_fade(new RowFade(view, 150))
{
    connect(model, &QAbstractItemModel::modelReset, m_fade, &RowFade::clear);
}

void ClientRowDelegate::clearFades()
{
    m_fade->clear();
}

QList<QRect> ClientRowDelegate::cells(const QRect &row)
{
    const QRect inner = row.adjusted(12, 0, -12, 0);
    QList<QRect> out;
    int right = inner.right() + 1;
    out.append(QRect(right - boxWidth, row.top(), boxWidth, row.height()));
    right -= boxWidth;
    const int room = right - inner.left();
    int sum = 0;
    for (int s : shares)
        sum += s;
    for (int i = 0; i < int(std::size(shares)); ++i) {
        const int w = i == int(std::size(shares)) - 1 ? right - inner.left() : room * shares[i] / sum;
        out.append(QRect(right - w, row.top(), w, row.height()));
        right -= w;
    }
    return out;
}

ClientRowDelegate::Actions ClientRowDelegate::actionsOf(const QRect &row) const
{
    const QRect cell = cells(row).last();
    constexpr int side = 30, gap = 6;
    const int count = 1 + (m_canEdit ? 1 : 0) + (m_canDelete ? 1 : 0);
    const int width = count * side + (count - 1) * gap;
    // Right to left: profile first, at the right of the group.
    int right = cell.center().x() + width / 2;
    const int top = row.center().y() - side / 2;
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

QString ClientRowDelegate::money(double value, const QString &symbol)
{
    return isolated(QString::number(value, 'f', 2)) + u' ' + symbol;
}

void ClientRowDelegate::setPermissions(bool canEdit, bool canDelete)
{
    m_canEdit = canEdit;
    m_canDelete = canDelete;
}

QSize ClientRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(200, rowHeight);
}

void ClientRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Client *c = m_model->at(index.row());
    if (!c)
        return;
    const QRect r = option.rect;
    const bool selected = m_cubit && m_cubit->isSelected(c);
    const QColor card = GlobalColors::card(m_view);
    QColor tint = Qt::transparent;
    if (selected)
        tint = GlobalColors::withOpacity(GlobalColors::primary, 0.06);
    else if (index.row() % 2 == 1)
        tint = GlobalColors::withOpacity(card, card.alphaF() * 0.5);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setLayoutDirection(Qt::RightToLeft);
    const QColor shown = m_fade->colour(index.row(), tint);
    if (shown.alpha() > 0)
        p->fillRect(r, shown);
    p->setPen(QPen(GlobalColors::withOpacity(GlobalColors::border(m_view), 0.5), 1));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    const QList<QRect> cell = cells(r);
    const QColor text = GlobalColors::textPrimary(m_view);
    const QColor secondary = GlobalColors::textSecondary(m_view);
    const QFont base = option.font;
    // Names, addresses and phones may be long; the other texts fit their cells.
    const auto draw = [p](const QRect &box, int flags, const QString &s, const QColor &ink, const QFont &f,
                          bool elide = false) {
        p->setFont(f);
        p->setPen(ink);
        p->drawText(box, flags, elide ? QFontMetrics(f).elidedText(s, Qt::ElideRight, box.width()) : s);
    };

    // The tick box.
    const QRect box(cell[0].center().x() - 9, r.center().y() - 9, 18, 18);
    p->setPen(QPen(selected ? GlobalColors::primary : secondary, 1.5));
    p->setBrush(selected ? GlobalColors::primary : Qt::transparent);
    p->drawRoundedRect(box, 4, 4);
    if (selected)
        p->drawPixmap(box.adjusted(1, 1, -1, -1), Icons::material(u"check"_s, Qt::white, 16));

    // Avatar, name and address.
    const QRect nameCell = cell[1].adjusted(4, 0, -4, 0);
    const QRect avatar(nameCell.right() - 38, r.center().y() - 19, 38, 38);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.18));
    p->drawEllipse(avatar);
    draw(avatar, Qt::AlignCenter, ClientsCubit::initial(c->clientName), GlobalColors::primaryLight, sized(base, 15, 700));
    const QRect names(nameCell.left(), r.top() + 10, avatar.left() - 10 - nameCell.left(), r.height() - 20);
    const QString address = ClientsCubit::shown(c->clientAddress);
    if (address.isEmpty()) {
        draw(names, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, ClientsCubit::shown(c->clientName), text,
             sized(base, 14, 600), true);
    } else {
        draw(names.adjusted(0, 0, 0, -names.height() / 2), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
             ClientsCubit::shown(c->clientName), text, sized(base, 14, 600), true);
        draw(names.adjusted(0, names.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, address,
             secondary, sized(base, 11, 400), true);
    }
    // Phones: the first as it came, the second only when there is one.
    const QRect phones = cell[2].adjusted(2, 10, -2, -10);
    const QString phone2 = ClientsCubit::shown(c->clientPhone2);
    const QString phone = c->clientPhone.value_or(QString());
    if (phone2.isEmpty()) {
        draw(phones, Qt::AlignCenter, isolated(phone), text, sized(base, 13, 400), true);
    } else {
        draw(phones.adjusted(0, 0, 0, -phones.height() / 2), Qt::AlignCenter, isolated(phone), text,
             sized(base, 13, 400), true);
        draw(phones.adjusted(0, phones.height() / 2, 0, 0), Qt::AlignCenter, isolated(phone2), secondary,
             sized(base, 11, 400), true);
    }
    const double price = c->totalPrice();
    const double paid = c->totalPaid();
    const double due = price - paid;
    draw(cell[3], Qt::AlignCenter, money(price, m_symbol), text, sized(base, 13, 600));
    draw(cell[4], Qt::AlignCenter, money(paid, m_symbol), GlobalColors::success, sized(base, 13, 600));
    draw(cell[5], Qt::AlignCenter, money(due, m_symbol), due > 0 ? GlobalColors::error : secondary, sized(base, 13, 600));
    // The status badge.
    const QString status = c->statusAr();
    const QColor ink = statusInk(status, m_view);
    const QFont badgeFont = sized(base, 11, 700);
    const int w = std::min(cell[6].width() - 4, QFontMetrics(badgeFont).horizontalAdvance(status) + 20);
    const QRect badge(cell[6].center().x() - w / 2, r.center().y() - 12, w, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(ink, 0.15));
    p->drawRoundedRect(badge, 12, 12);
    draw(badge, Qt::AlignCenter, status, ink, badgeFont);
    // The action icons.
    const Actions a = actionsOf(r);
    const auto icon = [p](const QRect &at, const QString &name, const QColor &colour) {
        if (at.isEmpty())
            return;
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(colour, 0.14));
        p->drawRoundedRect(at, 8, 8);
        p->drawPixmap(at.adjusted(6, 6, -6, -6), Icons::material(name, colour, 18));
    };
    icon(a.profile, u"person_search"_s, GlobalColors::warning);
    icon(a.edit, u"edit"_s, GlobalColors::primaryLight);
    icon(a.remove, u"delete"_s, GlobalColors::error);
    p->restore();
}

bool ClientRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const Actions a = actionsOf(option.rect);
        const QPoint at = event->pos();
        QString tip;
        if (a.profile.contains(at))
            tip = u"عرض البروفايل"_s;
        else if (a.edit.contains(at))
            tip = u"تعديل"_s;
        else if (a.remove.contains(at))
            tip = u"حذف"_s;
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- ClientsTabPill ---------------------------------------------------------------------------

ClientsTabPill::ClientsTabPill(const QString &text, QWidget *parent)
    : ChoiceButton(text, QString(), parent, {.fadeMs = fadeMs, .jumpWhileHidden = true})
{
    setAccessibleName(text);
}

QSize ClientsTabPill::sizeHint() const
{
    return QSize(QFontMetrics(sized(font(), 13, 700)).horizontalAdvance(text()) + 32, 32);
}

void ClientsTabPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = level();
    p.setPen(Qt::NoPen);
    p.setBrush(RowFade::mix(GlobalColors::withOpacity(GlobalColors::primary, 0), GlobalColors::primary, t));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    p.setFont(sized(font(), 13, t >= 0.5 ? 700 : 500));
    p.setPen(RowFade::mix(GlobalColors::textSecondary(this), Qt::white, t));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- ClientsScreen2 ---------------------------------------------------------------------------

const QStringList &ClientsScreen2::statusFilters()
{
    static const QStringList list {u"الكل"_s, u"مستحق المدفوعات"_s, u"مكتمل المدفوعات"_s, u"لا توجد معاملات"_s};
    return list;
}

ClientsScreen2::ClientsScreen2(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"clientsPage"_s);
    setLayoutDirection(Qt::RightToLeft);
    Providers::provide<ClientsCubit>(this, [] {
        auto *c = new ClientsCubit();
        c->fetchClient();
        return c;
    });
    m_cubit = lookup<ClientsCubit>(this);

    auto *column = pageBody<QVBoxLayout>(this, m_body, u"clientsBody"_s);
    column->addWidget(buildTopBar(m_body));
    auto *inner = new QVBoxLayout();
    inner->setContentsMargins(24, 18, 24, 18);
    inner->setSpacing(16);
    inner->addWidget(buildCards(m_body));
    inner->addWidget(buildToolbar(m_body));
    inner->addWidget(buildTable(m_body), 1);
    column->addLayout(inner, 1);

    m_bar = new MessageBar(this, MessageBar::Look {20, 12, 0});
    fadeInPage(m_body);
    connect(m_cubit, &ClientsCubit::changed, this, &ClientsScreen2::onState);
    GlobalColors::watch(this, [this] {
        renderTheme();
        render();
    });
}

QWidget *ClientsScreen2::buildTopBar(QWidget *body)
{
    m_topBar = new PageTopBar(body, u"العملاء والموردين"_s, u"people"_s);
    auto *tabs = new QFrame(m_topBar);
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
    connect(m_clientsTab, &QAbstractButton::clicked, this, [this] { showSuppliers(false); });
    connect(m_suppliersTab, &QAbstractButton::clicked, this, [this] { showSuppliers(true); });
    m_topBar->addSpacingAfterTitle(16);
    m_topBar->addAfterTitle(tabs);
    m_refresh = m_topBar->addAction(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight, PageTopBar::tinted);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchClient(); });
    m_add = m_topBar->addAction(u"addClient"_s, u"إضافة عميل"_s, u"person_add"_s, GlobalColors::success,
                                PageTopBar::filled, u"clients_add"_s);
    if (m_add)
        connect(m_add, &QPushButton::clicked, this, [this] { showAddEditDialog(); });
    return m_topBar;
}

QWidget *ClientsScreen2::buildCards(QWidget *body)
{
    m_strip = new SummaryStrip(body,
                               {{u"إجمالي العملاء"_s, u"people"_s, u"مسجل"_s, GlobalColors::primary},
                                {u"مستحقو الدفع"_s, u"warning_amber"_s, u"بحاجة متابعة"_s, GlobalColors::error},
                                {u"إجمالي المستحق"_s, u"account_balance_wallet"_s, u"غير مسدد"_s, GlobalColors::warning},
                                {u"إجمالي المعاملات"_s, u"receipt_long"_s, u"فاتورة"_s, GlobalColors::success}},
                               {44, 12, 0.12, 200}, 14);
    return m_strip;
}

QList<SummaryCard *> ClientsScreen2::cards() const
{
    return m_strip->cards();
}

QWidget *ClientsScreen2::buildToolbar(QWidget *body)
{
    auto *bar = new QWidget(body);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_search = new SearchBox(bar, &m_cubit->searchController, u"ابحث بالاسم أو الهاتف..."_s,
                             [this] { m_cubit->getMatch(m_cubit->showsSuppliers()); }, {true});
    m_search->edit()->setObjectName(u"clientsSearch"_s);
    m_search->edit()->setAccessibleName(u"ابحث بالاسم أو الهاتف..."_s);
    m_search->setMinimumWidth(300);
    if (QAction *clear = m_search->clearAction())
        connect(clear, &QAction::triggered, this, [this] { m_cubit->getMatch(m_cubit->showsSuppliers()); });
    row->addWidget(m_search, 2);
    ChipRow::Look look;
    m_chips = new ChipRow(bar, u"statusChip"_s, look);
    m_chips->setChips(statusFilters());
    connect(m_chips, &ChipRow::picked, this,
            [this](const QString &t) { m_cubit->switchFilters(t, m_cubit->showsSuppliers()); });
    row->addWidget(m_chips);
    row->addStretch(1);
    m_deleteSelection = new QPushButton(bar);
    m_deleteSelection->setObjectName(u"deleteSelection"_s);
    m_deleteSelection->setCursor(Qt::PointingHandCursor);
    m_deleteSelection->setMinimumHeight(36);
    connect(m_deleteSelection, &QPushButton::clicked, this, [this] { confirmDelete(); });
    row->addWidget(m_deleteSelection);
    return bar;
}

QWidget *ClientsScreen2::buildTable(QWidget *body)
{
    m_frame = new QFrame(body);
    m_frame->setObjectName(u"clientsFrame"_s);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *boxCell = new QWidget(m_frame);
    boxCell->setFixedWidth(ClientRowDelegate::boxWidth);
    auto *boxRow = new QHBoxLayout(boxCell);
    boxRow->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QCheckBox(boxCell);
    m_selectAll->setObjectName(u"selectAll"_s);
    m_selectAll->setAccessibleName(u"تحديد الكل"_s);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    // The box shows the holder's selection; a tap asks the holder, which decides.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { m_cubit->onCheckAll(m_cubit->showsSuppliers()); });
    boxRow->addWidget(m_selectAll, 0, Qt::AlignCenter);
    const QStringList titles {u"الاسم"_s, u"الهاتف"_s, u"إجمالي المعاملات"_s, u"المدفوع"_s, u"المستحق"_s, u"الحالة"_s,
                              u"إجراءات"_s};
    m_header = columnTitles(m_frame, u"tableHeader"_s, 44, titles, m_headerLabels,
                            {.margins = {12, 0, 12, 0},
                             .shares = ClientRowDelegate::shares,
                             .startAligned = 0,
                             .lead = boxCell});
    column->addWidget(m_header);

    m_frameStack = new QStackedWidget(m_frame);
    m_model = new ClientsTableModel(this);
    m_table = new QListView(m_frameStack);
    m_table->setObjectName(u"clientsTable"_s);
    m_table->setAccessibleName(u"العملاء والموردين"_s);
    m_table->setModel(m_model);
    m_delegate = new ClientRowDelegate(m_model, m_cubit, m_table);
    m_table->setItemDelegate(m_delegate);
    Accessibility::exposeRows(m_table, [this](const QModelIndex &index) { return describeRow(index); });
    m_table->setUniformItemSizes(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMouseTracking(true);
    m_table->viewport()->installEventFilter(this);
    m_frameStack->addWidget(m_table);
    auto *none = new QWidget(m_frameStack);
    none->setObjectName(u"innerEmpty"_s);
    auto *noneColumn = new QVBoxLayout(none);
    noneColumn->addStretch(1);
    for (const QString &name : {u"innerEmptyIcon"_s, u"innerEmptyTitle"_s, u"innerEmptyHint"_s}) {
        auto *l = plainLabel(QString(), none, name);
        l->setAlignment(Qt::AlignCenter);
        noneColumn->addWidget(l, 0, Qt::AlignHCenter);
        m_innerEmpty.append(l);
    }
    noneColumn->insertSpacing(2, 10);
    noneColumn->addStretch(1);
    m_frameStack->addWidget(none);
    column->addWidget(m_frameStack, 1);
    m_footer = plainLabel(QString(), m_frame, u"tableFooter"_s);
    m_footer->setFixedHeight(40);
    m_footer->setContentsMargins(16, 0, 16, 0);
    column->addWidget(m_footer);

    m_area = new ListStates(body, m_frame, emptyLook(false), u"clientsEmpty"_s);
    return m_area;
}

bool ClientsScreen2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_table->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            rowClicked(index, mouse->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClientsScreen2::rowClicked(const QModelIndex &index, const QPoint &at)
{
    const Client *c = m_model->at(index.row());
    if (!c)
        return;
    const ClientRowDelegate::Actions a = m_delegate->actionsOf(m_table->visualRect(index));
    if (a.profile.contains(at))
        openProfile(*c);
    else if (a.edit.contains(at))
        showAddEditDialog(c);
    else if (a.remove.contains(at))
        confirmDelete(c->clientId.value_or(QString()).toLongLong());
    else
        m_cubit->onCheck(c);
}

Accessibility::PaintedRow ClientsScreen2::describeRow(const QModelIndex &index)
{
    Accessibility::PaintedRow row;
    const Client *c = m_model->at(index.row());
    if (!c)
        return row;
    // Described again at each press: the record is the one the row shows now.
    row.name = Accessibility::rowText(index);
    const QRect rect = m_table->visualRect(index);
    const ClientRowDelegate::Actions a = m_delegate->actionsOf(rect);
    const QList<QRect> cells = ClientRowDelegate::cells(rect);
    row.buttons.append({u"تحديد"_s, [this, c] { m_cubit->onCheck(c); }, cells.value(0), m_cubit->isSelected(c)});
    row.buttons.append({u"عرض البروفايل"_s, [this, c] { openProfile(*c); }, a.profile});
    if (!a.edit.isNull())
        row.buttons.append({u"تعديل"_s, [this, c] { showAddEditDialog(c); }, a.edit});
    if (!a.remove.isNull())
        row.buttons.append({u"حذف"_s, [this, c] { confirmDelete(c->clientId.value_or(QString()).toLongLong()); }, a.remove});
    return row;
}

bool ClientsScreen2::showsSuppliers() const
{
    return m_cubit->showsSuppliers();
}

void ClientsScreen2::showSuppliers(bool suppliers)
{
    m_cubit->showSuppliers(suppliers);
}

const QList<const Client *> &ClientsScreen2::listed() const
{
    if (!m_cubit->searchController.text().isEmpty())
        return m_cubit->matchedClients();
    return m_cubit->showsSuppliers() ? m_cubit->suppliersList() : m_cubit->clientsList();
}

void ClientsScreen2::onState()
{
    if (const auto *success = std::get_if<ClientsSuccess>(&m_cubit->state()))
        m_bar->showMessage(success->message, true);
    else if (const auto *failure = std::get_if<ClientsFailure>(&m_cubit->state()))
        m_bar->showMessage(failure->message, false);
    render();
}

void ClientsScreen2::render()
{
    const bool loading = m_cubit->is<ClientsLoading>();
    const bool suppliers = m_cubit->showsSuppliers();
    const QString symbol = shopCurrency();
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
    m_strip->card(2)->value()->setText(ClientRowDelegate::money(summary.owed, symbol));
    m_strip->card(3)->value()->setText(isolated(QString::number(summary.transactions)));

    m_chips->setChosen(m_cubit->statusFilter());
    const qsizetype selected = m_cubit->selectedClients().size();
    m_deleteSelection->setVisible(selected > 0 && signedInOwner());
    m_deleteSelection->setText(u"حذف ("_s + QString::number(selected) + u")"_s);
    m_deleteSelection->setAccessibleName(m_deleteSelection->text());

    const QList<const Client *> &tabList = suppliers ? m_cubit->suppliersList() : m_cubit->clientsList();
    const QList<const Client *> &rows = listed();
    m_delegate->setPermissions(userMay(u"clients_edit"_s), signedInOwner());
    m_delegate->setCurrency(symbol);
    if (m_model->records() != rows)
        m_model->setRecords(rows);
    else
        m_table->viewport()->update();
    const ListStates::Empty empty = emptyLook(suppliers);
    m_area->setEmpty(empty);
    m_area->showFor(tabList.size(), loading);
    m_frameStack->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    m_innerEmpty[1]->setText(empty.title);
    m_innerEmpty[2]->setText(empty.hint);
    if (m_emptyIconOf != int(suppliers)) {
        m_emptyIconOf = int(suppliers);
        ListStates::showIcon(m_innerEmpty[0], empty.icon, empty.iconPx, empty.badgePx);
    }
    m_selectAll->setChecked(selected > 0 && selected == rows.size());
    QString footer = u"إجمالي: "_s + isolated(QString::number(rows.size())) + u' '
        + (suppliers ? u"مورد"_s : u"عميل"_s);
    if (selected > 0)
        footer += u"   محدد: "_s + isolated(QString::number(selected));
    m_footer->setText(footer);
}

void ClientsScreen2::renderTheme()
{
    const QColor bg = GlobalColors::bg(this), surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_body->setStyleSheet(u"QWidget#clientsBody{background:%1;}"_s.arg(css(bg)));
    m_topBar->findChild<QFrame *>(u"tabSwitch"_s)
        ->setStyleSheet(u"QFrame#tabSwitch{background:%1;border:1px solid %2;border-radius:12px;}"_s.arg(css(bg), css(border)));
    m_frame->setStyleSheet(u"QFrame#clientsFrame{background:%1;border:1px solid %2;border-radius:14px;}"
                           u"QWidget#tableHeader{background:transparent;border:none;border-bottom:1px solid %2;}"
                           u"QListView{background:transparent;border:none;}"
                           u"QLabel#tableFooter{color:%3;font-size:12px;font-weight:600;border:none;"
                           u"border-top:1px solid %2;}"_s.arg(css(surface), css(border), css(secondary)));
    for (QLabel *l : std::as_const(m_headerLabels))
        l->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;border:none;"_s.arg(css(secondary)));
    m_innerEmpty[1]->setStyleSheet(u"color:%1;font-size:17px;font-weight:600;"_s.arg(css(text)));
    m_innerEmpty[2]->setStyleSheet(u"color:%1;font-size:13px;"_s.arg(css(secondary)));
    m_deleteSelection->setIcon(Icons::materialIcon(u"delete"_s, GlobalColors::error, 16));
    m_deleteSelection->setStyleSheet(u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                     u"padding:0 14px;font-size:12px;font-weight:700;}"_s.arg(
                                         css(GlobalColors::withOpacity(GlobalColors::error, 0.10)), css(GlobalColors::error),
                                         css(GlobalColors::withOpacity(GlobalColors::error, 0.35))));
    m_delegate->clearFades();
    m_clientsTab->update();
    m_suppliersTab->update();
    m_emptyIconOf = -1;
}

void ClientsScreen2::showAddEditDialog(const Client *client)
{
    if (!client) {
        m_cubit->clearControllers();
    } else {
        m_cubit->nameController.setText(ClientsCubit::shown(client->clientName));
        m_cubit->phoneController.setText(ClientsCubit::shown(client->clientPhone));
        m_cubit->phone2Controller.setText(ClientsCubit::shown(client->clientPhone2));
        m_cubit->emailController.setText(ClientsCubit::shown(client->clientEmail));
        m_cubit->addressController.setText(ClientsCubit::shown(client->clientAddress));
    }
    auto *dialog = new AddEditClientDialog(this, m_cubit, client != nullptr,
                                           client ? client->isSupplier() : m_cubit->showsSuppliers(),
                                           client ? std::optional<Client>(*client) : std::nullopt);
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
    title->setStyleSheet(u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(GlobalColors::textPrimary(this))));
    dialog->titleRow()->addWidget(icon);
    dialog->titleRow()->addWidget(title, 1);
    const QString question = clientId ? u"هل أنت متأكد من حذف هذا العنصر؟"_s
                                      : u"هل أنت متأكد من حذف "_s
                                            + QString::number(m_cubit->selectedClients().size()) + u" عنصر؟"_s;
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
    cancel->setStyleSheet(u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:10px;"
                          u"font-weight:600;}"_s.arg(css(GlobalColors::textSecondary(this)), css(GlobalColors::border(this))));
    confirm->setStyleSheet(u"QPushButton{background:%1;color:white;border:none;border-radius:10px;font-weight:700;}"_s.arg(
        css(GlobalColors::error)));
    dialog->actions()->addStretch(1);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    QPointer<ClientsCubit> cubit(m_cubit);
    connect(confirm, &QPushButton::clicked, dialog, [dialog, cubit, clientId] {
        dialog->dismiss();
        if (cubit)
            cubit->deleteClient(clientId);
    });
    dialog->open();
}

void ClientsScreen2::openProfile(const Client &client)
{
    auto *profile = new ClientProfileScreen(AppNavigator::host(this), client);
    AppNavigator::push(this, profile, NavigatorAnimation::zoomAnimation);
}
