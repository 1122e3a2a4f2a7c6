/*
 * Lets the cashier pick the party of a transaction from the shared clients list, narrowed by a
 * search text. Each refill takes a filtered copy of that list, puts it in the list model and then
 * shows either the list or the "no results" page. The delegate paints straight from the model's
 * records, so model and rows must stay in step. A tap or Enter on a row leads to choose, the cash
 * tile to chooseCash; both write AppGlobals::selectedClient, then refresh the cubit, then accept
 * the dialog. The add button only emits a signal and leaves the dialog open.
 */
#include "screens/cashier/cashier_picker.h"

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/painted_row_delegate.h"
#include "screens/cashier/cashier_common.h"
#include "src/app_globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace CashierLook;

namespace {

const QColor amber(0xFF, 0xB3, 0x00);

// One record: avatar letter, name over phone, and the "due" badge, on a rounded card that the
// primary tints under the pointer.
class PartyDelegate : public PaintedRowDelegate
{
public:
    // The model is kept besides the view because painting and naming need the whole Client record,
    // while the model's data() gives out the name alone.
    PartyDelegate(const PartyListModel *model, QAbstractItemView *view)
        : PaintedRowDelegate(
            view,
            {.rowHeight = 60,
             .hintWidth = 100,
             .levels = {.hovered = {RowPaint::Tint::primary, 0.10}, .even = {RowPaint::Tint::surface, 1}},
             .divider = {.share = 0},
             .base = {.inset = 2, .radius = 12}})
        , m_model(model)
    { }

    // Joins the name, the phone and the word for "due" with Arabic commas, leaving out a phone
    // that is absent or empty and the due word for a record that is not a debit.
    QString rowName(const QModelIndex &index) const override
    {
        const Client &c = m_model->parties().at(index.row());
        QString name = c.clientName.value_or(QString());
        if (c.clientPhone && !c.clientPhone->isEmpty())
            name += u"، "_s + *c.clientPhone;
        if (c.isDebit())
            name += u"، مستحق"_s;
        return name;
    }

protected:
    void paintCell(QPainter *p, const Cell &cell) const override
    {
        const Client &c = m_model->parties().at(cell.row);
        // Takes off the same 2 px as the base inset above, so a 60 px cell leaves 56 px to lay the
        // contents out in.
        const QRect r = cell.rect.adjusted(0, 2, 0, -2);

        // Right to left: the avatar at the right edge.
        const QRect avatar(r.right() - 12 - 38, r.center().y() - 19, 38, 38);
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.18));
        p->drawEllipse(avatar);
        const QString name = ClientsCubit::shown(c.clientName);
        p->setFont(cell.font(16, QFont::Bold));
        p->setPen(GlobalColors::primaryLight);
        p->drawText(avatar, Qt::AlignCenter, ClientsCubit::initial(c.clientName));

        // Left limit of the text. It moves right only when a badge is drawn, so names without one
        // get the full width.
        int textLeft = r.left() + 12;
        if (c.isDebit()) {
            const QFont badgeFont = cell.font(11, QFont::Bold);
            const QString due = u"مستحق"_s;
            // The badge follows the measured width of the word plus 8 px on either side; a radius
            // of 11 on a height of 22 rounds its ends fully.
            const int w = QFontMetrics(badgeFont).horizontalAdvance(due) + 16;
            const QRect badge(r.left() + 12, r.center().y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(GlobalColors::withOpacity(GlobalColors::error, 0.15));
            p->drawRoundedRect(badge, 11, 11);
            p->setFont(badgeFont);
            p->setPen(GlobalColors::error);
            p->drawText(badge, Qt::AlignCenter, due);
            textLeft = badge.right() + 10;
        }
        // Runs from textLeft to 12 px short of the avatar. In a cell 400 px wide starting at 0,
        // the avatar's left is 399 - 12 - 38 = 349, so without a badge the text starts at 12 and
        // is 349 - 12 - 12 = 325 px wide.
        const QRect texts(textLeft, r.top() + 8, avatar.left() - 12 - textLeft, r.height() - 16);
        // The name takes the upper half and the phone the lower: a text height of 40 gives 20 px
        // to each.
        RowPaint::text(p, texts.adjusted(0, 0, 0, -texts.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                       name, cell.text, cell.font(14, QFont::DemiBold));
        QFont small = cell.base;
        small.setPixelSize(12);
        p->setFont(small);
        p->setPen(cell.secondary);
        p->drawText(texts.adjusted(0, texts.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                    ClientsCubit::shown(c.clientPhone));
    }

private:
    const PartyListModel *m_model;
};

// Case ignored on both sides; a field that arrived absent matches nothing.
bool holds(const std::optional<QString> &field, const QString &text)
{
    const QString shown = ClientsCubit::shown(field);
    // An empty search text is contained in every string, so without the first test an empty field
    // would match. A record whose name and phone both come out empty is therefore left out even
    // before anything is typed.
    return !shown.isEmpty() && shown.contains(text, Qt::CaseInsensitive);
}

} // namespace

// Returns copies, so the picker's rows do not change under it when the shared list does; a later
// change shows only after the next refill.
QList<Client> PartyListModel::partiesOf(bool suppliers, const QString &search)
{
    QList<Client> out;
    // Before the shared list has arrived the result is simply empty, which the dialog shows as no
    // results.
    if (!AppGlobals::clientsModel || !AppGlobals::clientsModel->clients)
        return out;
    const QList<Client> &all = *AppGlobals::clientsModel->clients;
    // Walks backwards: records A, B, C of one kind come out as C, B, A.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->isSupplier() != suppliers)
            continue;
        if (holds(it->clientName, search) || holds(it->clientPhone, search))
            out.append(*it);
    }
    return out;
}

// The swap has to sit between the two reset calls so that attached views drop their old indexes.
// Row numbers and selections from before the call no longer hold.
void PartyListModel::setParties(QList<Client> parties)
{
    beginResetModel();
    m_parties = std::move(parties);
    endResetModel();
}

int PartyListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a record, and records have no children.
    return parent.isValid() ? 0 : int(m_parties.size());
}

QVariant PartyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_parties.size())
        return {};
    const Client &c = m_parties.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return c.clientName.value_or(QString());
    return {};
}

// Builds the dialog from the top down: title, search row, cash tile on the sale side, then the
// stack of list and placeholder. The first refill comes last because it needs both the model and
// the stack.
ClientPickerDialog::ClientPickerDialog(CashierCubit *cubit, bool suppliers, QWidget *parent)
    : QDialog(parent)
    , m_cubit(cubit)
    , m_suppliers(suppliers)
{
    setObjectName(u"clientPicker"_s);
    setLayoutDirection(Qt::RightToLeft);
    const QString title = suppliers ? u"اختر موردًا"_s : u"اختر عميلًا"_s;
    setWindowTitle(title);
    setStyleSheet(u"QDialog { background: %1; border-radius: 18px; }"_s.arg(css(GlobalColors::card(parent))));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setStyleSheet(
        u"color: %1; font-size: 17px; font-weight: 700;"_s.arg(css(GlobalColors::textPrimary(parent))));
    column->addWidget(titleLabel);

    auto *content = new QWidget(this);
    // The fixed size keeps the dialog steady while the results shrink or the placeholder takes the
    // list's place.
    content->setFixedSize(420, 420);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    auto *searchRow = new QHBoxLayout();
    searchRow->setSpacing(12);
    m_searchEdit = new QLineEdit(content);
    m_searchEdit->setObjectName(u"pickerSearch"_s);
    m_searchEdit->setPlaceholderText(u"ابحث بالاسم أو الهاتف..."_s);
    m_searchEdit->setAccessibleName(u"ابحث بالاسم أو الهاتف"_s);
    m_searchEdit->addAction(Icons::materialIcon(u"search"_s, GlobalColors::textSecondary(parent), 18),
                            QLineEdit::LeadingPosition);
    m_searchEdit->setFixedHeight(46);
    m_searchEdit->setStyleSheet(
        u"QLineEdit { background: %1; color: %2; border: none; border-radius: 12px;"
        u" padding: 0 10px; font-size: 14px; }"_s.arg(css(GlobalColors::surface(parent)),
                                                      css(GlobalColors::textPrimary(parent))));
    // refill uses m_model and m_stack, which are created further down, so its callback must not
    // run before the constructor has reached them.
    bindField(m_searchEdit, &m_search, [this] { refill(); });
    m_add = new QPushButton(content);
    m_add->setObjectName(u"addParty"_s);
    m_add->setToolTip(u"إضافة جديد"_s);
    m_add->setAccessibleName(u"إضافة جديد"_s);
    styleIconButton(m_add, GlobalColors::success, u"add"_s, 46, 22, 12);
    searchRow->addWidget(m_searchEdit, 1);
    searchRow->addWidget(m_add);
    inner->addLayout(searchRow);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the search field
    // would then press one of them.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &ClientPickerDialog::addRequested);

    // Only the sale side has a cash customer. For suppliers m_cash stays null, so callers of
    // cashTile() have to allow for that.
    if (!suppliers) {
        m_cash = new QPushButton(u"نقدي"_s, content);
        m_cash->setObjectName(u"cashTile"_s);
        m_cash->setAutoDefault(false);
        m_cash->setFixedHeight(56);
        m_cash->setCursor(Qt::PointingHandCursor);
        m_cash->setIcon(Icons::materialIcon(u"payments"_s, amber, 22));
        m_cash->setIconSize(QSize(22, 22));
        m_cash->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
            u" text-align: right; padding: 0 14px; font-size: 14px; font-weight: 600; }"
            u"QPushButton:hover { background: %4; }"_s.arg(
                css(GlobalColors::surface(parent)), css(GlobalColors::textPrimary(parent)),
                css(GlobalColors::withOpacity(amber, 0.4)), css(GlobalColors::withOpacity(amber, 0.12))));
        inner->addWidget(m_cash);
        connect(m_cash, &QPushButton::clicked, this, &ClientPickerDialog::chooseCash);
    }

    m_stack = new QStackedWidget(content);
    m_model = new PartyListModel(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(u"partyList"_s);
    auto *delegate = new PartyDelegate(m_model, m_list);
    setUpPaintedRows(m_list, m_model, delegate);
    delegate->setTap([this](const QModelIndex &i) { choose(i.row()); });
    m_list->setSpacing(2);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_list->setCursor(Qt::PointingHandCursor);
    // Enter chooses the focused record; no button of the picker is its default.
    Accessibility::enterChooses(m_list, [this](const QModelIndex &i) { choose(i.row()); });
    // The list must be added first: refill switches by index, 0 for the list and 1 for the
    // placeholder.
    m_stack->addWidget(m_list);
    auto *none = new QWidget(m_stack);
    auto *noneColumn = new QVBoxLayout(none);
    noneColumn->addStretch(1);
    auto *noneIcon = new QLabel(none);
    noneIcon->setPixmap(Icons::material(u"person_search"_s, GlobalColors::textSecondary(parent), 48));
    noneIcon->setAlignment(Qt::AlignCenter);
    auto *noneText = new QLabel(u"لا توجد نتائج"_s, none);
    noneText->setObjectName(u"noResults"_s);
    noneText->setAlignment(Qt::AlignCenter);
    noneText->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(css(GlobalColors::textSecondary(parent))));
    noneColumn->addWidget(noneIcon);
    noneColumn->addWidget(noneText);
    noneColumn->addStretch(1);
    m_stack->addWidget(none);
    inner->addWidget(m_stack, 1);
    column->addWidget(content);
    refill();
}

// The model is filled before the page is chosen, since the page depends on the new row count.
void ClientPickerDialog::refill()
{
    m_model->setParties(PartyListModel::partiesOf(m_suppliers, m_search.text()));
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

void ClientPickerDialog::choose(int row)
{
    // Rejects an invalid index, whose row is -1, as well as a row past the end of the current
    // results.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The record is copied into the global, so it outlives this dialog and its model. It is set
    // before the refresh so that whatever redraws on it already finds the new party.
    AppGlobals::selectedClient = m_model->parties().at(row);
    m_cubit->refreshState();
    accept();
}

// The cash customer is stored as no selection at all, which is also the state left by the clear
// button on the summary panel.
void ClientPickerDialog::chooseCash()
{
    AppGlobals::selectedClient.reset();
    m_cubit->refreshState();
    accept();
}
