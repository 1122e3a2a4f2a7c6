/*
 * Builds the till page and keeps it in step with its CashierCubit. User actions go into the cubit
 * through calls such as switchPOS, getMatch, addToCart and clearAll, and its changed signal comes
 * back to onState, which redraws either the search results alone or the whole page. The results
 * list copies no products: model and delegate read rows from the cubit by number, and the model
 * keeps only how many rows the view has been given, so reload() has to follow a change of the
 * results. Theme changes restyle the widgets and end in a full render. The client picker and the
 * dialog for adding a client take turns on screen, with a refetch between them.
 */
#include "screens/cashier/cashier.h"

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/provider.h"
#include "components/general/accessibility.h"
#include "components/general/chip_row.h"
#include "components/general/message_bar.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/painted_row_delegate.h"
#include "components/general/search_box.h"
#include "models/app_clock.h"
#include "screens/cashier/cashier_cart.h"
#include "screens/cashier/cashier_common.h"
#include "screens/cashier/cashier_picker.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/clients/add_edit_client_dialog.h"
#include "src/app_globals.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace CashierLook;

namespace {

// Sets both the delegate's row height and the height of the results card in renderResults(), so
// the card fits whole rows only while both use it.
constexpr int resultRowHeight = 66;

// The label is more than a caption: a picked tab is matched back to its type by label, and
// render() marks the chosen tab by label, so no two entries may share one.
struct Operation
{
    OperationType type;
    QString label;
};

// The order here is the order of the tabs. The list is built on the first call and shared by
// reference afterwards.
const QList<Operation> &operations()
{
    static const QList<Operation> ops {
        {OperationType::sale, u"🛒 مبيعات"_s},
        {OperationType::inventory, u"📦 مشتريات"_s},
        {OperationType::saleReturn, u"↩️ مرتجع مبيعات"_s},
        {OperationType::inventoryReturn, u"↪️ مرتجع مشتريات"_s}};
    return ops;
}

// One search result: icon, name over code and category, price over stock, then "in the cart" or a
// plus. A tap adds the product, once the view is done with it (adding empties the results); a
// product in the cart takes no tap and shows no hover.
class ResultDelegate : public PaintedRowDelegate
{
public:
    ResultDelegate(CashierCubit *cubit, QAbstractItemView *view)
        : PaintedRowDelegate(view,
                             {.rowHeight = resultRowHeight,
                              .hintWidth = 100,
                              .levels = {.hovered = {RowPaint::Tint::primary, 0.07}},
                              .divider = {.share = 1},
                              .base = {.dividerAbove = true, .dividerInset = 14}})
        , m_cubit(cubit)
    { }

    // An empty function means the row takes no tap. The returned one carries the row number, not
    // the product, so addToCart resolves it against the results as they stand when the timer
    // fires. With the view as the timer's context, the call is dropped if the view is destroyed
    // first.
    std::function<void()> tap(const QModelIndex &index) const override
    {
        const int row = index.row();
        // Between a change in the cubit and the next reload() the view can still hold rows that
        // the cubit no longer has, so the range is tested before result(row) is read.
        if (row < 0 || row >= m_cubit->resultCount() || m_cubit->inCart(m_cubit->result(row).productId))
            return {};
        return [cubit = m_cubit, context = view(), row] {
            QTimer::singleShot(0, context, [cubit, row] { cubit->addToCart(row); });
        };
    }

    // Puts the painted facts of a row into one line of text: name, price, stock and, where it
    // applies, the note that it is in the cart. A missing name becomes empty text, a missing price
    // or quota 0.
    QString rowName(const QModelIndex &index) const override
    {
        if (index.row() >= m_cubit->resultCount())
            return {};
        const Product &product = m_cubit->result(index.row());
        return product.productName.value_or(QString()) + u"، "_s
            + Money::shop(product.productPrice.value_or(0)) + u"، مخزون: "_s
            + QString::number(product.productQuota.value_or(0))
            + (m_cubit->inCart(product.productId) ? u"، في السلة"_s : QString());
    }

protected:
    // Takes the base class's state and only ever withdraws the hover, for a row past the end of
    // the results or a product already in the cart. The count comes first in the condition so that
    // result(row) is not read out of range.
    RowPaint::State stateOf(int row) const override
    {
        RowPaint::State state = PaintedRowDelegate::stateOf(row);
        state.hovered = state.hovered && row < m_cubit->resultCount()
            && !m_cubit->inCart(m_cubit->result(row).productId);
        return state;
    }

    // Works inward from both ends: the icon sits at the right, the badge or plus at the left, the
    // price column beside that, and the name gets what remains. Each rectangle depends on the ones
    // before it, so the order matters. In a row 600 wide starting at 0, the icon starts at 543 and
    // the plus ends at 45; a price column 80 wide then covers 63 to 142, and the texts 158 to 528.
    void paintCell(QPainter *p, const Cell &cell) const override
    {
        if (cell.row >= m_cubit->resultCount())
            return;
        const Product &product = m_cubit->result(cell.row);
        const bool inCart = m_cubit->inCart(product.productId);
        const QRect &r = cell.rect;

        // Right to left, from the right edge.
        const QRect icon(r.right() - 14 - 42, r.center().y() - 21, 42, 42);
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.12));
        p->drawRoundedRect(icon, 10, 10);
        // QRect::center() rounds down for an even size, and the added 1 makes up for it: in the 42
        // px square the centre is at 20, so the 22 px icon starts at 10 and leaves 10 px on both
        // sides.
        p->drawPixmap(icon.center().x() - 11 + 1, icon.center().y() - 11 + 1,
                      Icons::material(u"inventory_2"_s, GlobalColors::primaryLight, 22));

        // Left end: the badge or the plus.
        const QFont small = cell.font(11, QFont::Bold);
        QRect end;
        if (inCart) {
            const QString text = u"في السلة"_s;
            // The badge grows with its text, 9 px of room at each end, whereas the plus has a
            // fixed width. The price column starts from whichever was drawn, so it can shift
            // between rows.
            const int w = advance(small, text) + 18;
            end = QRect(r.left() + 14, r.center().y() - 12, w, 24);
            // The pen is still off from the icon, so this shape gets no outline; the text below
            // needs the pen set again.
            p->setBrush(GlobalColors::withOpacity(GlobalColors::warning, 0.16));
            p->drawRoundedRect(end, 12, 12);
            p->setFont(small);
            p->setPen(GlobalColors::warning);
            p->drawText(end, Qt::AlignCenter, text);
        } else {
            end = QRect(r.left() + 14, r.center().y() - 16, 32, 32);
            p->setBrush(GlobalColors::withOpacity(GlobalColors::success, 0.14));
            p->drawRoundedRect(end, 8, 8);
            p->drawPixmap(end.center().x() - 9 + 1, end.center().y() - 9 + 1,
                          Icons::material(u"add"_s, GlobalColors::success, 18));
        }

        // Price over the stock badge.
        const QFont priceFont = cell.font(14, QFont::Bold);
        const QString price = Money::shop(product.productPrice.value_or(0));
        const qint64 stock = product.productQuota.value_or(0);
        const QString stockText = u"مخزون: "_s + QString::number(stock);
        const int stockWidth = advance(small, stockText);
        // The column is as wide as the wider of the price and the stock badge with its padding. A
        // price of 70 px over a stock text of 60 px gives 76, so the badge fits.
        const int priceWidth = qMax(advance(priceFont, price), stockWidth + 16);
        const QRect priceColumn(end.right() + 18, r.top() + 10, priceWidth, r.height() - 20);
        p->setFont(priceFont);
        p->setPen(cell.text);
        p->drawText(priceColumn.adjusted(0, 0, 0, -priceColumn.height() / 2), Qt::AlignCenter, price);
        // A stock of 4 is shown in the error colour, 5 in the success colour. A missing quota
        // counts as 0 and so shows as an error.
        const QColor stockColour = stock < 5 ? GlobalColors::error : GlobalColors::success;
        const int badgeWidth = stockWidth + 16;
        // In a 66 px row the column runs from 10 to 55: the price is centred in 10 to 32, and the
        // badge takes 35 to 54 below it.
        const QRect badge(priceColumn.center().x() - badgeWidth / 2, priceColumn.center().y() + 3, badgeWidth,
                          20);
        // The price text left a pen set; without this the badge would be drawn with an outline.
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(stockColour, 0.15));
        p->drawRoundedRect(badge, 10, 10);
        p->setFont(small);
        p->setPen(stockColour);
        p->drawText(badge, Qt::AlignCenter, stockText);

        // Name over code and category.
        const QRect texts(priceColumn.right() + 16, r.top() + 10, icon.left() - 14 - priceColumn.right() - 16,
                          r.height() - 20);
        RowPaint::text(p, texts.adjusted(0, 0, 0, -texts.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                       product.productName.value_or(QString()), cell.text, cell.font(14, QFont::DemiBold));
        const QString line = product.productCode.value_or(QString()) + u"  •  "_s
            + product.productCategory.value_or(QString());
        QFont detail = cell.base;
        detail.setPixelSize(12);
        RowPaint::text(p, texts.adjusted(0, texts.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                       line, cell.secondary, detail);
    }

private:
    // Prices and stock texts repeat from row to row: each is measured once per font.
    int advance(const QFont &font, const QString &text) const
    {
        // Bounds the memory used by ever new prices and stock texts. The whole cache is dropped at
        // once, and the texts still in use are simply measured again.
        if (m_advances.size() > 4096)
            m_advances.clear();
        // The separator keeps the font key and the text apart, so that two different pairs do not
        // run together into the same key.
        const QString key = font.key() + u'\x1f' + text;
        auto it = m_advances.constFind(key);
        if (it == m_advances.cend())
            it = m_advances.insert(key, QFontMetrics(font).horizontalAdvance(text));
        return *it;
    }

    CashierCubit *m_cubit;
    // Mutable because painting is const, yet fills the cache.
    mutable QHash<QString, int> m_advances;
};

} // namespace

SearchResultsModel::SearchResultsModel(CashierCubit *cubit, QObject *parent)
    : QAbstractListModel(parent)
    , m_cubit(cubit)
{ }

// Reports the rows handed to the view so far, not the size of the whole result. A valid parent has
// no children, as the list is flat.
int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    // Two limits apply: the rows handed out, and the cubit's present count, which may have dropped
    // since the last reload().
    if (!index.isValid() || index.row() >= m_shown || index.row() >= m_cubit->resultCount())
        return {};
    // Only the text roles are answered; the delegate takes the rest of what it paints directly
    // from the cubit.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_cubit->result(index.row()).productName.value_or(QString());
    return {};
}

// A search can match most of a large catalogue: the view takes its rows a batch at a time as it
// scrolls, so a keystroke lays out only what can be seen.
constexpr int resultBatch = 100;

bool SearchResultsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_shown < m_cubit->resultCount();
}

// Hands the view the next batch. With 250 results, reload() shows 100, the first fetch makes it
// 200 and the second 250, after which canFetchMore() is false.
void SearchResultsModel::fetchMore(const QModelIndex &parent)
{
    // Also guarantees that at least one row is left, since beginInsertRows() needs a range that is
    // not empty.
    if (!canFetchMore(parent))
        return;
    const int more = int(qMin<qsizetype>(resultBatch, m_cubit->resultCount() - m_shown));
    // The last row is inclusive, hence the 1 taken off: going from 200 to 250 announces rows 200
    // to 249.
    beginInsertRows({}, m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

// Starts again from the first batch. It is a reset and not an insert or remove because the cubit's
// results may have been replaced altogether. The count has to change between the begin and end
// calls, so that the view never sees a new count unannounced.
void SearchResultsModel::reload()
{
    beginResetModel();
    m_shown = int(qMin<qsizetype>(resultBatch, m_cubit->resultCount()));
    endResetModel();
}

CashierScreen2::CashierScreen2(QWidget *parent)
    : QWidget(parent)
    , m_skeleton(this, m_body)
{
    setObjectName(u"cashierScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    // The till fetches nothing when it is made: it opens on a sale after its first frame.
    m_cubit = m_skeleton.holder();
    // Asks the application which widget has the focus, so it works with none focused and is not
    // limited to this page, unlike the clearing in onState().
    m_cubit->releaseFocus = [] {
        if (QWidget *w = QApplication::focusWidget())
            w->clearFocus();
    };

    auto *column = pageBody<QVBoxLayout>(this, m_body);
    column->addWidget(buildTopBar());
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The page runs right to left, so the work area added first stands on the right and takes the
    // spare width, with the summary to its left.
    row->addWidget(buildWorkArea(), 1);
    m_summary = new CashierSummaryPanel(m_cubit, m_body);
    row->addWidget(m_summary);
    column->addLayout(row, 1);
    connect(m_summary, &CashierSummaryPanel::pickerRequested, this, &CashierScreen2::showClientPicker);

    m_bar = new MessageBar(this, {.iconPx = 20, .radius = 12});

    fadeInPage(m_body, 500, QEasingCurve::OutCubic);

    // Connected only after the widgets are built: onState() uses the message bar, results model,
    // cart and summary without testing them. The theme callback below relies on the same order.
    connect(m_cubit, &StateHolder::changed, this, &CashierScreen2::onState);
    GlobalColors::watch(this, [this] { applyTheme(); });
    // After the first frame the till opens on a sale.
    QTimer::singleShot(0, this, [this] { m_cubit->switchPOS(OperationType::sale); });
}

// Creates the tabs and the labels at the end of the bar. Date, avatar letter and user name stay
// empty here; render() fills them in, and applyTheme() colours them.
QWidget *CashierScreen2::buildTopBar()
{
    m_topBar = new PageTopBar(m_body, u"كاشير"_s, u"point_of_sale"_s, {.spacing = 12, .titleWidth = 200});

    // Purchases and returns only for the users allowed to record them.
    QStringList labels;
    // Runs parallel to the labels: both are appended together, so the chip at index i belongs to
    // the type at index i even when some operations were left out.
    QList<OperationType> types;
    for (const Operation &op : operations()) {
        if (!CashierCubit::mayUse(op.type))
            continue;
        labels.append(op.label);
        types.append(op.type);
    }
    m_tabs = new ChipRow(m_topBar, QString(),
                         {.chipHeight = 38,
                          .radius = 12,
                          .padding = 16,
                          .chosenBorder = 1.5,
                          .chosenInk = GlobalColors::primaryLight,
                          .scrolls = true,
                          .lineHeight = 0,
                          .fontPx = 14,
                          .clearIdle = true,
                          .centred = true,
                          .fades = false});
    m_tabs->setChips(labels);
    for (int i = 0; i < types.size(); ++i) {
        QPushButton *chip = m_tabs->chips().at(i);
        chip->setObjectName(u"tab%1"_s.arg(int(types.at(i))));
        // tab() finds a chip by this property, as its position depends on what the user is allowed
        // to use.
        chip->setProperty("operation", int(types.at(i)));
    }
    // The row reports only the label, so it is looked up again among the operations. The chosen
    // mark is set by render() from the cubit's operationType.
    connect(m_tabs, &ChipRow::picked, this, [this](const QString &label) {
        for (const Operation &op : operations())
            if (op.label == label)
                m_cubit->switchPOS(op.type);
    });
    m_topBar->addAfterTitle(m_tabs, 1);

    m_calendar = new QLabel(m_topBar);
    m_date = new QLabel(m_topBar);
    m_date->setObjectName(u"today"_s);
    m_avatar = new QLabel(m_topBar);
    m_avatar->setObjectName(u"avatar"_s);
    // A 32 px square becomes a circle through the 16 px radius set in applyTheme(); change the two
    // together.
    m_avatar->setFixedSize(32, 32);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_userName = new QLabel(m_topBar);
    // The name is data, so any markup in it is shown as typed and not interpreted.
    m_userName->setTextFormat(Qt::PlainText);
    m_topBar->addAtEnd(m_calendar, {});
    m_topBar->addAtEnd(m_date, {});
    m_topBar->addSpacingAtEnd(8);
    m_topBar->addAtEnd(m_avatar, {});
    m_topBar->addAtEnd(m_userName, {});
    return m_topBar;
}

// Stacks the search row, the results card and the cart. The cart alone has a stretch, so it gives
// up height when the results card appears and gets it back when the card hides.
QWidget *CashierScreen2::buildWorkArea()
{
    auto *area = new QWidget(m_body);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto *searchRow = new QHBoxLayout();
    searchRow->setSpacing(10);
    // The box works on the cubit's own searchController, so the cubit sees the search text without
    // a copy being passed; the callback asks it for the matches.
    auto *searchBox
        = new SearchBox(area, &m_cubit->searchController, u"ابحث بالاسم، الكود، أو القسم..."_s,
                        [this] { m_cubit->getMatch(); },
                        {.height = 48, .radius = 14, .fontPx = 14, .iconPx = 20, .editBox = true});
    m_search = searchBox->edit();
    m_search->setObjectName(u"productSearch"_s);
    m_search->setAccessibleName(u"بحث المنتجات"_s);
    // Enter hands the first result to the cubit, and does nothing when there are no results.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_cubit->resultCount() > 0)
            m_cubit->addToCart(0);
    });
    m_sweep = new QPushButton(area);
    m_sweep->setObjectName(u"clearAll"_s);
    m_sweep->setToolTip(u"مسح الكل"_s);
    m_sweep->setAccessibleName(u"مسح الكل"_s);
    connect(m_sweep, &QPushButton::clicked, this, [this] { m_cubit->clearAll(); });
    searchRow->addWidget(searchBox, 1);
    searchRow->addWidget(m_sweep);
    column->addLayout(searchRow);

    m_resultsCard = new QFrame(area);
    m_resultsCard->setObjectName(u"resultsCard"_s);
    auto *resultsLayout = new QVBoxLayout(m_resultsCard);
    resultsLayout->setContentsMargins(0, 4, 0, 4);
    m_resultsModel = new SearchResultsModel(m_cubit, this);
    m_results = new QListView(m_resultsCard);
    m_results->setObjectName(u"searchResults"_s);
    setUpPaintedRows(m_results, m_resultsModel, new ResultDelegate(m_cubit, m_results));
    // The rows share one height, which lets the view skip measuring them one by one.
    m_results->setUniformItemSizes(true);
    // Without tracking, moves with no button held would not arrive, and the hover tint depends on
    // them.
    m_results->setMouseTracking(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Typing in the search and Enter choose from it; Tab passes it by.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setAccessibleName(u"نتائج البحث"_s);
    resultsLayout->addWidget(m_results);
    m_resultsCard->hide();
    column->addWidget(m_resultsCard);

    m_cartCard = new QFrame(area);
    m_cartCard->setObjectName(u"cartCard"_s);
    auto *cartLayout = new QVBoxLayout(m_cartCard);
    // One pixel all round leaves the card's 1 px border from applyTheme() uncovered by the table.
    cartLayout->setContentsMargins(1, 1, 1, 1);
    m_cart = new CartTable(m_cubit, m_cartCard);
    cartLayout->addWidget(m_cart);
    column->addWidget(m_cartCard, 1);
    return area;
}

// Returns null when the user has no tab for that operation, so callers must test the result.
QPushButton *CashierScreen2::tab(int operation) const
{
    const QList<QPushButton *> chips = m_tabs->chips();
    for (QPushButton *chip : chips)
        if (chip->property("operation").toInt() == operation)
            return chip;
    return nullptr;
}

// Day, month and year without leading zeros: the fifth of March starts with 5/3.
QString CashierScreen2::todayText() const
{
    const QDate d = AppClock::now().date();
    return u"%1/%2/%3"_s.arg(d.day()).arg(d.month()).arg(d.year());
}

// Needs the widgets of the whole page to exist, as it restyles them one after another. It ends in
// render() so that contents are redrawn with the new colours too.
void CashierScreen2::applyTheme()
{
    const QColor surface = GlobalColors::surface(this);
    const QColor border = GlobalColors::border(this), primaryText = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    setStyleSheet(GlobalColors::pageSheet(this, 8, 2));
    m_calendar->setPixmap(Icons::material(u"calendar_today"_s, secondary, 18));
    m_date->setStyleSheet(u"color: %1; font-size: 13px;"_s.arg(css(secondary)));
    m_avatar->setStyleSheet(u"background: %1; color: white; border-radius: 16px; font-weight: 700;"_s.arg(
        css(GlobalColors::primary)));
    m_userName->setStyleSheet(u"color: %1; font-size: 13px; font-weight: 600;"_s.arg(css(primaryText)));
    styleIconButton(m_sweep, GlobalColors::error, u"cleaning_services"_s, 46, 22, 12);
    // The id selector keeps the border and background on the card itself; a rule without a
    // selector would also reach the widgets inside it.
    m_resultsCard->setStyleSheet(
        u"#resultsCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
        u"QListView { background: transparent; }"_s.arg(css(surface), css(border)));
    m_cartCard->setStyleSheet(
        u"#cartCard { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(css(surface),
                                                                                          css(border)));
    m_cart->applyTheme();
    m_summary->applyTheme();
    render();
}

// Runs on each change of the cubit. Success and failure show their message first; other states
// show none. Then searchChangedOnly() decides how much is redrawn.
void CashierScreen2::onState()
{
    const CashierCubit::State &state = m_cubit->state();
    if (const auto *s = std::get_if<CashierSuccess>(&state)) {
        // After a checkout no control of the till holds the focus, as after a product is added.
        if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
        m_bar->showMessage(s->message, true);
    } else if (const auto *f = std::get_if<CashierFailure>(&state))
        m_bar->showMessage(f->message, false);
    // A keystroke in the search changes nothing else: the rest of the page stays as drawn.
    if (m_cubit->searchChangedOnly())
        renderResults();
    else
        render();
}

// Brings the page in line with the cubit. While operationType is empty no tab is marked. Date and
// user are read afresh on each full render.
void CashierScreen2::render()
{
    for (const Operation &op : operations())
        if (m_cubit->operationType && *m_cubit->operationType == op.type)
            m_tabs->setChosen(op.label);
    m_date->setText(todayText());
    // No user and a user without a name both end as an empty name, for which the avatar shows a
    // fixed letter.
    const QString name
        = AppGlobals::currentUser ? AppGlobals::currentUser->userName.value_or(QString()) : QString();
    m_avatar->setText(name.isEmpty() ? u"م"_s : name.left(1));
    m_userName->setText(name);

    renderResults();
    m_cart->render();
    m_summary->render();
}

// Reloads the model before sizing the card, so that the rows and the height come from the same
// results.
void CashierScreen2::renderResults()
{
    m_resultsModel->reload();
    const int rows = int(m_cubit->resultCount());
    m_resultsCard->setVisible(rows > 0);
    // The extra 10 px covers the layout's margins of 4 above and 4 below. Three results give 208;
    // four would need 274 and are held at 260, from where the list scrolls.
    m_resultsCard->setFixedHeight(qMin(260, rows * resultRowHeight + 10));
}

// Replaces any picker still open by a new one for clients or suppliers. The picker deletes itself
// on closing, so m_picker is tested before use. open() returns at once, and the picker's request
// for a new entry arrives later through addRequested, with the same choice of suppliers.
void CashierScreen2::showClientPicker(bool suppliers)
{
    if (m_picker)
        m_picker->close();
    auto *picker = new ClientPickerDialog(m_cubit, suppliers, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ClientPickerDialog::addRequested, this, [this, suppliers] { addParty(suppliers); });
    m_picker = picker;
    picker->open();
}

void CashierScreen2::addParty(bool suppliers)
{
    // The picker is modal: out of sight it lets the dialog over the page take the input.
    if (m_picker)
        m_picker->hide();
    auto *dialog = new AddEditClientDialog(this, ClientsCubit::get(this), false, suppliers, std::nullopt);
    // Looks the cubit up when the dialog closes instead of keeping a pointer from when it opened;
    // if none is found, only the refetch is skipped.
    connect(dialog, &AppDialog::closed, this, [this, suppliers] {
        // Saved or not: refetch the shared list, then reopen the picker once the reply had time.
        if (ClientsCubit *clients = lookup<ClientsCubit>(this))
            clients->fetchClient();
        if (m_picker)
            m_picker->close();
        // With the page as context, the reopening is dropped if the page goes away within the 700
        // ms.
        QTimer::singleShot(700, this, [this, suppliers] { showClientPicker(suppliers); });
    });
    dialog->open();
}
