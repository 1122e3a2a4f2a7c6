/*
 * Draws the product list as a right-to-left table with check boxes, edit and delete buttons, a
 * header and a footer, and builds the two dialogs that confirm a deletion. ProductsTable::render
 * hands the rows to the model, and the delegate reads each record back from the model to paint it
 * and to build its name, tap action and buttons. Checked state stays in the ProductsCubit and the
 * shown record comes through a hook, so either can change without the rows changing. Row taps and
 * buttons call the hooks given at construction, while the header box emits checkAllRequested. The
 * confirmations hold the cubit through a QPointer, because their buttons run later.
 */
#include "screens/products/products_table.h"

#include "blocs/products_bloc/products_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/list_states.h"
#include "components/general/money_text.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/product_screen/product_detail_panel.h"
#include "models/json_rules.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Missing and empty text both become a dash, so a cell for an absent code, name or category is not
// left blank.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : u"-"_s;
}

// A check box drawn like the view's: rounded square, ticked in primary.
void paintCheck(QPainter *p, const QRect &box, bool ticked, const QColor &border)
{
    // The pen, brush and antialiasing hint changed below are put back by the restore at the end,
    // so the next thing drawn with this painter does not inherit them.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (ticked) {
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::primary);
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(tick);
        QPainterPath path;
        // The tick's points are fractions of the box, so it scales with it. In an 18 px box at the
        // origin they fall at about (4.3, 9.4), (7.7, 12.6) and (13.9, 5.8).
        path.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        path.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    } else {
        p->setPen(QPen(border, 1.6));
        p->setBrush(Qt::NoBrush);
        // The outline is inset by 1 px because a 1.6 px pen reaches 0.8 px to either side of its
        // path; without the inset the stroke would spill out of the box.
        p->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 4, 4);
    }
    p->restore();
}

// Centres the pair of buttons in the cell and returns one of them. The pair is 26 + 6 + 26 = 58 px
// wide, so for a cell centred at x = 100 the right edge is 129: slot 0 starts at 103 and slot 1 at
// 71, which ends 6 px before slot 0.
QRect iconButtonRect(const QRect &cell, int slot)
{
    // Slots from the start side (the right): 0 edit, then a 6 px gap, 1 delete.
    constexpr int side = 26;
    const int total = side * 2 + 6;
    const int right = cell.center().x() + total / 2;
    const int x = slot == 0 ? right - side : right - total;
    return QRect(x, cell.center().y() - side / 2, side, side);
}

} // namespace

// --- ProductsTableModel ------------------------------------------------------------------------

const int ProductsTableModel::weights[columnCount_ - 1] = {2, 4, 3, 2, 2, 2, 2, 2, 2, 2};

// The cubit is a borrowed pointer that data() and the delegate ask for the checks, so it has to
// outlive the model. The page keeps to this by taking its body down before the holder.
ProductsTableModel::ProductsTableModel(ProductsCubit *cubit, QObject *parent)
    : QAbstractTableModel(parent)
    , m_cubit(cubit)
{ }

int ProductsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: Qt also asks for the children of a cell, and a valid parent must answer 0
    // here and in columnCount, or the cells would claim rows of their own.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

// The one source of a cell's text, used by data(), by the painting and by the spoken row name, so
// the three agree. Missing numbers read as 0, and the check and actions columns fall to the
// default and give an empty string. It takes no cubit, which is why data() handles the check
// column itself.
QString ProductsTableModel::cellText(const Product &p, int column)
{
    switch (column) {
    case code:
        return orDash(p.productCode);
    case product:
        return orDash(p.productName);
    case category:
        return orDash(p.productCategory);
    case price:
        return Money::plain(p.productPrice.value_or(0));
    case cost:
        return Money::plain(p.productCost.value_or(0));
    case stock:
        return QString::number(p.productQuota.value_or(0));
    case sold:
        return QString::number(p.productSales.value_or(0));
    case revenue:
        return Money::whole(p.productRevenue.value_or(0));
    case profit:
        return Money::whole(p.productProfit.value_or(0));
    default:
        return {};
    }
}

QVariant ProductsTableModel::data(const QModelIndex &index, int role) const
{
    const Product *p = at(index.row());
    if (!p || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // The check column has no text of its own, so the state of its box is given in words, read
        // from the cubit at the time of the call.
        if (index.column() == check)
            return m_cubit->isSelected(*p) ? u"محدد"_s : u"غير محدد"_s;
        return cellText(*p, index.column());
    }
    return {};
}

// Replaces all rows in a full model reset, which invalidates the indexes the view holds. For that
// reason render() calls it only when the list has really changed. The assignment must stay between
// the begin and end calls, so that views never see a half-changed model.
void ProductsTableModel::setRows(ProductRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- ProductRowDelegate ------------------------------------------------------------------------

ProductRowDelegate::ProductRowDelegate(ProductsTableModel *model, ProductRowHooks hooks, QTableView *view)
    : PaintedRowDelegate(view,
                         {.rowHeight = rowHeight,
                          .hintWidth = 60,
                          .fadeMs = 150,
                          .levels = {.selected = {RowPaint::Tint::primary, 0.10},
                                     .checked = {RowPaint::Tint::primary, 0.05},
                                     .hovered = {RowPaint::Tint::card, 0.60},
                                     .odd = {RowPaint::Tint::card, 0.25}}})
    , m_model(model)
    , m_hooks(std::move(hooks))
{ }

// Adds the two states the base class is not given: shown in the side panel and checked. The shown
// row is matched by the address of its record, so an equal copy of the product does not count as
// shown. An unset hook simply means that no row is selected.
RowPaint::State ProductRowDelegate::stateOf(int row) const
{
    RowPaint::State state = PaintedRowDelegate::stateOf(row);
    const Product *p = m_model->at(row);
    state.selected = p && m_hooks.shown && m_hooks.shown() == p;
    state.checked = p && m_model->cubit()->isSelected(*p);
    return state;
}

// Joins the cells that identify a product, name first and then code, category, price and stock,
// with an Arabic comma between them. A missing name is still read as a dash, since cellText never
// leaves it empty.
QString ProductRowDelegate::rowName(const QModelIndex &index) const
{
    const Product *product = m_model->at(index.row());
    if (!product)
        return {};
    QString name;
    for (const int column :
         {ProductsTableModel::product, ProductsTableModel::code, ProductsTableModel::category,
          ProductsTableModel::price, ProductsTableModel::stock}) {
        const QString text = ProductsTableModel::cellText(*product, column);
        if (!text.isEmpty())
            name += (name.isEmpty() ? QString() : u"، "_s) + text;
    }
    return name;
}

// An empty function means the row has no tap action, either because no record is there or because
// the hook is unset. The hook is copied into the result, so the returned function does not depend
// on the delegate's own member.
std::function<void()> ProductRowDelegate::tap(const QModelIndex &index) const
{
    const Product *product = m_model->at(index.row());
    if (!product || !m_hooks.tap)
        return {};
    return [hook = m_hooks.tap, product] {
        hook(*product);
    };
}

// Builds the row's three buttons afresh from the current record, checks and permission. All three
// entries are returned even when editing is not allowed; the edit and delete ones are then marked
// as not shown.
QList<RowButton> ProductRowDelegate::buttons(const QModelIndex &index) const
{
    const Product *product = m_model->at(index.row());
    if (!product)
        return {};
    // The hooks may rebuild the rows: they get the record the row shows when pressed.
    const auto run = [product](const std::function<void(const Product &)> &hook) -> std::function<void()> {
        // An unset hook gives an empty function rather than a wrapper around it, because calling
        // an empty std::function throws.
        if (!hook)
            return {};
        return [hook, product] {
            hook(*product);
        };
    };
    const QRect checkCell = cellRect(index, ProductsTableModel::check);
    RowButton check {
        .id = checkBox, .rect = checkRect(checkCell), .name = u"تحديد"_s, .press = run(m_hooks.check)};
    check.checked = m_model->cubit()->isSelected(*product);
    // The whole check cell takes the press, not just the 18 px box, so a near miss does not count
    // as a tap on the row.
    check.hit = checkCell;
    const QRect actions = cellRect(index, ProductsTableModel::actions);
    const auto icon = [&](Button id, const QRect &rect, const QString &name, const QColor &colour,
                          const QString &tip, const std::function<void(const Product &)> &hook) {
        RowButton b {.id = id, .rect = rect, .icon = name, .colour = colour, .tip = tip, .name = tip};
        b.press = run(hook);
        // Visibility must come from the original rectangle. A null one grown by 2 px on each side
        // becomes 4 by 4 and no longer tests as null, so the hit area cannot tell whether the
        // button exists.
        b.shown = !rect.isNull();
        // The hit area is 2 px larger on each side. With 6 px between the two icons, 2 px still
        // separate their hit areas, so they do not overlap.
        b.hit = rect.adjusted(-2, -2, 2, 2);
        return b;
    };
    return {check,
            icon(edit, editRect(actions), u"edit"_s, GlobalColors::primaryLight, u"تعديل"_s, m_hooks.edit),
            icon(remove, deleteRect(actions), u"delete"_s, GlobalColors::error, u"حذف"_s, m_hooks.remove)};
}

// An 18 px square around the centre of the cell, the same size as the header's icon, so the boxes
// match down the column.
QRect ProductRowDelegate::checkRect(const QRect &cell)
{
    return QRect(cell.center().x() - 9, cell.center().y() - 9, 18, 18);
}

// Returns a null rectangle when mayEdit is unset or says no, which buttons() turns into a hidden
// button. The permission is asked on each call, so a change takes effect the next time the buttons
// are built.
QRect ProductRowDelegate::editRect(const QRect &cell) const
{
    if (!m_hooks.mayEdit || !m_hooks.mayEdit())
        return {};
    return iconButtonRect(cell, 0);
}

QRect ProductRowDelegate::deleteRect(const QRect &cell) const
{
    if (!m_hooks.mayEdit || !m_hooks.mayEdit())
        return {};
    return iconButtonRect(cell, 1);
}

// Only the check box has a drawing of its own, which needs the secondary text colour for its
// border; the icon buttons are left to the base class. A button without a checked value is drawn
// unticked.
void ProductRowDelegate::paintButton(QPainter *p, const Cell &c, const RowButton &button) const
{
    if (button.id == checkBox)
        paintCheck(p, button.rect, button.checked.value_or(false), c.secondary);
    else
        PaintedRowDelegate::paintButton(p, c, button);
}

// Paints the text of one cell, either centred or as a badge for the code and the stock. The check
// and actions columns draw nothing here, because paintButton handles them.
void ProductRowDelegate::paintCell(QPainter *p, const Cell &c) const
{
    const Product *product = m_model->at(c.row);
    if (!product)
        return;
    const QRect &r = c.rect;
    const QString text = ProductsTableModel::cellText(*product, c.column);
    const auto drawCentred = [&](const QColor &colour, QFont::Weight weight) {
        c.centred(p, text, colour, c.font(12, weight));
    };
    const auto drawBadge = [&](const QColor &colour, int px, bool border) {
        const QFont f = c.font(px, QFont::Bold);
        const QFontMetrics fm(f);
        const int maxWidth = c.box.width();
        // The 14 px are the badge's padding, 7 on each side. In a 60 px wide cell the text is cut
        // to 46 px and the badge is at most 60 wide; a text of 30 px gets a badge of 44.
        const QString shown = fm.elidedText(text, Qt::ElideRight, maxWidth - 14);
        const int w = qMin(maxWidth, fm.horizontalAdvance(shown) + 14);
        const QRect badge(r.center().x() - w / 2, r.center().y() - 11, w, 22);
        p->setPen(border ? QPen(GlobalColors::withOpacity(colour, 0.45), 1) : QPen(Qt::NoPen));
        p->setBrush(GlobalColors::withOpacity(colour, 0.12));
        p->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        p->setFont(f);
        p->setPen(colour);
        p->drawText(badge, Qt::AlignCenter, shown);
    };

    switch (c.column) {
    case ProductsTableModel::code:
        drawBadge(GlobalColors::primaryLight, 10, false);
        break;
    case ProductsTableModel::product:
        drawCentred(c.text, QFont::DemiBold);
        break;
    case ProductsTableModel::category:
    case ProductsTableModel::sold:
        drawCentred(c.secondary, QFont::Normal);
        break;
    case ProductsTableModel::price:
    case ProductsTableModel::revenue:
        drawCentred(GlobalColors::success, QFont::DemiBold);
        break;
    case ProductsTableModel::cost:
        drawCentred(GlobalColors::error, QFont::DemiBold);
        break;
    case ProductsTableModel::stock:
        // The colour rule is the detail panel's, so the table and the panel agree. It receives the
        // optional quantity itself, not the 0 that cellText puts in place of a missing one.
        drawBadge(ProductDetailPanel::stockColor(product->productQuota), 11, true);
        break;
    case ProductsTableModel::profit:
        drawCentred(GlobalColors::primaryLight, QFont::DemiBold);
        break;
    default:
        // The check box and the icons are the row's buttons.
        break;
    }
}

// --- ProductsTable -----------------------------------------------------------------------------

ProductsTable::ProductsTable(ProductsCubit *cubit, ProductRowHooks hooks, QWidget *parent)
    : QFrame(parent)
    , m_cubit(cubit)
{
    setObjectName(u"productsTable"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    // The 1 px margin keeps the header, rows and footer off the 1 px border that applyTheme gives
    // the frame.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *checkCell = new QWidget(this);
    // The same width as the view's check column in sizeColumns. The header is a separate widget
    // from the view, so the two must match for the titles to stand over their columns.
    checkCell->setFixedWidth(ProductsTableModel::checkWidth);
    auto *checkLayout = new QHBoxLayout(checkCell);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    // The box shows the holder's checks; a tap asks the page instead of toggling itself.
    m_headerCheck = new QToolButton(checkCell);
    m_headerCheck->setObjectName(u"headerCheck"_s);
    m_headerCheck->setAccessibleName(u"تحديد الكل"_s);
    m_headerCheck->setCursor(Qt::PointingHandCursor);
    m_headerCheck->setAutoRaise(true);
    m_headerCheck->setIconSize(QSize(18, 18));
    connect(m_headerCheck, &QToolButton::clicked, this, &ProductsTable::checkAllRequested);
    checkLayout->addWidget(m_headerCheck, 0, Qt::AlignCenter);
    // Ten titles in the order of the model's columns after the check column, which has its own
    // lead cell. The last one is blank, for the actions. Adding or moving a column means changing
    // this list, the weights and cellText together.
    const QStringList titles {u"الكود"_s,   u"المنتج"_s,   u"القسم"_s,   u"السعر"_s, u"التكلفة"_s,
                              u"المخزون"_s, u"المبيعات"_s, u"الإيراد"_s, u"الربح"_s, QString()};
    m_header = columnTitles(this, u"productsHeader"_s, 44, titles, m_headerLabels, {.lead = checkCell});
    column->addWidget(m_header);

    m_model = new ProductsTableModel(cubit, this);
    m_view = new QTableView(this);
    m_view->setObjectName(u"productsView"_s);
    // The delegate needs the model to look up records, so the model is created first, and both
    // must exist before the view is set up with them.
    m_delegate = new ProductRowDelegate(m_model, std::move(hooks), m_view);
    setUpPaintedRows(m_view, m_model, m_delegate);
    setUpRowTable(m_view, ProductRowDelegate::rowHeight);
    m_view->setAccessibleName(u"المنتجات"_s);
    enterTaps(m_view, m_delegate);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    m_stack = new ListStates(this, m_view,
                             {.icon = u"inventory_2"_s,
                              .iconPx = 56,
                              .title = u"لا توجد منتجات"_s,
                              .hint = u"اضغط إضافة منتج للبدء"_s},
                             u"productsEmpty"_s);
    column->addWidget(m_stack, 1);

    m_footer = new QWidget(this);
    m_footer->setObjectName(u"productsFooter"_s);
    m_footer->setFixedHeight(40);
    auto *footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(16, 0, 16, 0);
    footerRow->setSpacing(10);
    m_count = new QLabel(m_footer);
    m_count->setObjectName(u"rowCount"_s);
    m_categoryChip = new QLabel(m_footer);
    m_categoryChip->setObjectName(u"footerCategory"_s);
    // Category names are data, so they are shown as plain text; otherwise a QLabel would render a
    // name that looks like markup.
    m_categoryChip->setTextFormat(Qt::PlainText);
    m_checked = new QLabel(m_footer);
    m_checked->setObjectName(u"footerChecked"_s);
    footerRow->addWidget(m_count);
    footerRow->addWidget(m_categoryChip);
    footerRow->addStretch(1);
    footerRow->addWidget(m_checked);
    column->addWidget(m_footer);
}

int ProductsTable::bodyPage() const
{
    return m_stack->currentIndex();
}

// The rectangle is in the coordinates of the view's viewport, as visualRect gives it, not in those
// of this frame.
QRect ProductsTable::cellRect(int row, int column) const
{
    return m_view->visualRect(m_model->index(row, column));
}

// Brings the rows, header box and footer in line with the page's state. It can be called for any
// change of state: when the list is the same, the model is left alone and the view is only
// repainted.
void ProductsTable::render(ProductRows rows, bool loading, const QString &category)
{
    const int scroll = m_view->verticalScrollBar()->value();
    // The comparison has to come before the rows are moved into the model, as they cannot be
    // relied on afterwards.
    const bool sameRows = rows == m_model->rows();
    if (sameRows)
        m_view->viewport()->update();
    else
        m_model->setRows(std::move(rows));
    if (sameRows)
        m_view->verticalScrollBar()->setValue(scroll);
    // The pointer may have rested on a row that is now gone. With row 7 hovered and only 5 rows
    // left, the hover is cleared instead of pointing past the end.
    if (m_delegate->hoveredRow() >= m_model->rowCount())
        m_delegate->setHoveredRow(-1);

    const int count = m_model->rowCount();
    m_stack->showFor(count, loading);

    const qsizetype checked = m_cubit->selectedProducts().size();
    // The test for more than zero keeps an empty table unticked, where 0 checks would otherwise
    // equal 0 rows. With 5 rows, 5 checks tick the box and 4 do not.
    m_headerTicked = checked > 0 && checked == count;
    renderHeaderCheck();
    m_count->setText(QString::number(count) + u" منتج"_s);
    // The chip names the category filter, so it is hidden for the entry that stands for all
    // categories.
    m_categoryChip->setVisible(category != u"الكل"_s);
    m_categoryChip->setText(category);
    m_checked->setVisible(checked > 0);
    m_checked->setText(QString::number(checked) + u" محدد"_s);
    sizeColumns();
}

// Reapplies every colour that depends on the theme. The style sheet covers the frame and its named
// children, while the header icon and the painted rows hold colours a style sheet cannot reach and
// are redrawn separately.
void ProductsTable::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor border = GlobalColors::border(this);
    // The adjacent literals are joined before arg() runs, so %1 and %2 are filled in across all
    // five rules: the surface colour and the border colour.
    setStyleSheet(u"#productsTable { background: %1; border: 1px solid %2; border-radius: 16px; }"
                  u"#productsHeader { background: transparent; border-bottom: 1px solid %2; }"
                  u"#productsFooter { background: transparent; border-top: 1px solid %2; }"
                  u"QTableView { background: transparent; border: none; }"
                  u"#headerCheck { background: transparent; border: none; }"_s.arg(
                      css(GlobalColors::surface(this)), css(border)));
    renderHeaderCheck();
    for (QLabel *label : std::as_const(m_headerLabels))
        label->setStyleSheet(
            u"color: %1; font-size: 11px; font-weight: 600; background: transparent;"_s.arg(css(secondary)));
    m_count->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
    m_categoryChip->setStyleSheet(
        u"color: %1; background: %2; border-radius: 8px; padding: 2px 10px;"
        u" font-size: 11px; font-weight: 600;"_s.arg(
            css(GlobalColors::primaryLight), css(GlobalColors::withOpacity(GlobalColors::primary, 0.12))));
    m_checked->setStyleSheet(
        u"color: %1; font-size: 12px; font-weight: 600;"_s.arg(css(GlobalColors::primary)));
    m_view->viewport()->update();
}

void ProductsTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    sizeColumns();
}

// The icon is drawn in a fixed colour, so this runs both when the tick changes and when the theme
// does. It uses the stored m_headerTicked, which lets applyTheme redraw it without counting the
// checks again.
void ProductsTable::renderHeaderCheck()
{
    m_headerCheck->setIcon(m_headerTicked ? Icons::materialIcon(u"check_box"_s, GlobalColors::primary, 18)
                                          : Icons::materialIcon(u"check_box_outline_blank"_s,
                                                                GlobalColors::textSecondary(this), 18));
}

// The check column keeps its fixed width and the other ten share the rest by weight. The weights
// add up to 23, with the product name the largest at 4. The header labels are passed along with
// the view so that both get the same widths.
void ProductsTable::sizeColumns()
{
    const int width = m_view->viewport()->width();
    m_view->setColumnWidth(ProductsTableModel::check, ProductsTableModel::checkWidth);
    setColumnWidths(m_view, m_headerLabels,
                    weightedWidths(qMax(0, width - ProductsTableModel::checkWidth),
                                   ProductsTableModel::weights, ProductsTableModel::columnCount_ - 1),
                    ProductsTableModel::code);
}

// --- Deletion confirmations --------------------------------------------------------------------

namespace {

// The frame both confirmations share: the card colour, 16 px corners, an error icon and a bold title.
AppDialog *deletionDialog(QWidget *context, const QString &icon, const QString &title, const QString &text)
{
    auto *dialog = new AppDialog(context, true);
    dialog->setObjectName(u"deleteDialog"_s);
    dialog->describeAs(title, text);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::material(icon, GlobalColors::error, 24));
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(u"deleteTitle"_s);
    dialog->titleRow()->addWidget(iconLabel);
    dialog->titleRow()->addWidget(titleLabel, 1);
    auto *body = new QLabel;
    body->setObjectName(u"deleteText"_s);
    // The text can contain a product name, which must appear as typed and not be read as markup.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setText(text);
    dialog->content()->addWidget(body);
    GlobalColors::watch(dialog, [dialog, titleLabel, body] {
        dialog->card()->setStyleSheet(
            u"#dialogCard { background: %1; border-radius: 16px; }"_s.arg(css(GlobalColors::card(dialog))));
        titleLabel->setStyleSheet(
            u"color: %1; font-size: 17px; font-weight: 700;"_s.arg(css(GlobalColors::textPrimary(dialog))));
        body->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(css(GlobalColors::textSecondary(dialog))));
    });
    return dialog;
}

// Must be called before addDelete: the stretch it adds comes first and pushes the buttons to the
// end of the row, with delete after cancel.
void addCancel(AppDialog *dialog)
{
    auto *cancel = new QPushButton(u"إلغاء"_s);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setCursor(Qt::PointingHandCursor);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    GlobalColors::watch(cancel, [cancel] {
        cancel->setStyleSheet(
            u"QPushButton { background: transparent; color: %1; border: none; padding: 8px 16px;"
            u" font-size: 14px; } QPushButton:hover { color: %2; }"_s.arg(
                css(GlobalColors::textSecondary(cancel)), css(GlobalColors::textPrimary(cancel))));
    });
    dialog->actions()->addStretch(1);
    dialog->actions()->addWidget(cancel);
}

void addDelete(AppDialog *dialog, std::function<void()> onDelete)
{
    auto *remove = new QPushButton(u"حذف"_s);
    remove->setObjectName(u"confirmDelete"_s);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(
        u"QPushButton { background: %1; color: white; font-weight: 700; border: none;"
        u" border-radius: 10px; padding: 8px 20px; font-size: 14px; }"_s.arg(css(GlobalColors::error)));
    // The dialog is dismissed before the action runs, so whatever the action changes or opens does
    // not happen behind a confirmation that is still up.
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, onDelete = std::move(onDelete)] {
        dialog->dismiss();
        onDelete();
    });
    dialog->actions()->addWidget(remove);
}

} // namespace

// Asks before deleting one product. One with sales gets a warning and only the cancel button: with
// 3 sold there is nothing to confirm, while 0 or a missing figure offers the delete button. The
// done callback may be empty.
void confirmDelete(QWidget *context, ProductsCubit *cubit, const Product &product, std::function<void()> done)
{
    const qint64 sold = product.productSales.value_or(0);
    QString text = u"هل أنت متأكد من حذف \""_s + product.productName.value_or(QString()) + u"\"؟\n"_s;
    if (sold > 0)
        text += u"⚠️ هذا المنتج له مبيعات ولا يمكن حذفه."_s;
    // Without the sales warning the text ends in a line break, which the trim removes so that the
    // dialog shows no blank last line.
    AppDialog *dialog = deletionDialog(context, u"warning_amber"_s, u"تأكيد الحذف"_s, text.trimmed());
    addCancel(dialog);
    if (sold == 0) {
        // The id is copied because the button is pressed later, when the record behind the
        // reference may have been replaced. The QPointer turns null if the cubit is destroyed
        // meanwhile; the deletion is then skipped, but done still runs.
        const std::optional<qint64> id = product.productId;
        QPointer<ProductsCubit> holder(cubit);
        addDelete(dialog, [holder, id, done] {
            if (holder) {
                // With checks left, the holder would delete those instead.
                holder->clearSelected();
                holder->deleteProduct(id);
            }
            if (done)
                done();
        });
    }
    dialog->open();
}

// Asks before deleting the checked products. The count in the text is taken when the dialog is
// built, whereas the call without an id leaves it to the cubit to act on its checks at the moment
// of the press.
void confirmBulkDelete(QWidget *context, ProductsCubit *cubit, std::function<void()> done)
{
    const QString text = u"سيتم حذف "_s + QString::number(cubit->selectedProducts().size()) + u" منتج.\n"_s
        + u"المنتجات التي لها مبيعات لن تُحذف."_s;
    AppDialog *dialog = deletionDialog(context, u"delete_sweep"_s, u"حذف المحددة"_s, text);
    addCancel(dialog);
    QPointer<ProductsCubit> holder(cubit);
    addDelete(dialog, [holder, done] {
        if (holder)
            holder->deleteProduct();
        if (done)
            done();
    });
    dialog->open();
}
