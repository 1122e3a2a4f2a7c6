/*
 * Shows the cart's lines as a painted table and lets the user change or remove them. The lines
 * stay in the cubit: the model reads them by row, the delegate draws them and lays out the
 * buttons, and a press either calls the cubit at once or has the table open the line's dialog.
 * That dialog edits through two fields held by the cubit and closes once the cubit accepts the
 * change. After the cart changes, render() has to run to refresh the model, swap the table with
 * the empty-cart page and size the columns.
 */
#include "screens/cashier/cashier_cart.h"

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/general/icons.h"
#include "components/general/money_text.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "models/json_rules.h"
#include "screens/cashier/cashier_common.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace CashierLook;

namespace {

// Width shares of the five columns.
constexpr int shares[] = {3, 2, 2, 2, 2};

// A line without a quantity reads as 0, the same value data() uses when it works out the total.
QString wholeText(const std::optional<qint64> &q)
{
    return QString::number(q.value_or(0));
}

// A decimal with at least one digit after the point: 15 gives 15.0, 12.5 stays 12.5.
QString editText(const std::optional<double> &value)
{
    // A missing value starts the editor at a plain 0, without the decimal part.
    return value ? JsonRules::numberText(*value) : u"0"_s;
}

// The price chip's font.
QFont chipFont(const QFont &base)
{
    // buttons() measures the price with this font and paintButton() draws with it, so the chip
    // fits its text only while both use this function.
    return RowPaint::sized(base, 13, QFont::DemiBold);
}

} // namespace

CartModel::CartModel(CashierCubit *cubit, QObject *parent)
    : QAbstractTableModel(parent)
    , m_cubit(cubit)
{ }

int CartModel::rowCount(const QModelIndex &parent) const
{
    // This is the count taken at the last reload(), not the cart's present size, so a view sees
    // the number of rows change only inside a model reset.
    return parent.isValid() ? 0 : m_rows;
}

int CartModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant CartModel::data(const QModelIndex &index, int role) const
{
    // Checked against the cart itself, because it may already be shorter than m_rows when a view
    // asks before reload() has run.
    if (!index.isValid() || index.row() >= m_cubit->cart().size())
        return {};
    const TransactionItem &line = m_cubit->cart().at(index.row());
    // The cubit decides the unit value, and both the price and the total come from it: a unit
    // value of 12.5 with a quantity of 3 makes a total of 37.5.
    const double unit = m_cubit->unitValue(line);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case product:
            return line.productName.value_or(QString());
        case price:
            return Money::shop(unit);
        case quantity:
            return wholeText(line.itemQuantity);
        case total:
            return Money::shop(unit * double(line.itemQuantity.value_or(0)));
        case actions:
            // This column has only painted icons, so it gives text to assistive tools and nothing
            // to draw.
            return role == Qt::AccessibleTextRole ? u"تعديل، حذف"_s : QVariant();
        }
    }
    return {};
}

void CartModel::reload()
{
    // A changed number of lines needs a full reset, while an equal number only marks the cells as
    // changed, which spares the view from rebuilding its state. One line swapped for another is
    // covered too, since every cell is announced. An empty cart that stays empty emits nothing.
    const int rows = int(m_cubit->cart().size());
    if (rows != m_rows) {
        beginResetModel();
        // The count may change only between the begin and end calls; otherwise the view would work
        // with rows that don't match the model.
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columnCount_ - 1));
    }
}

CartDelegate::CartDelegate(CashierCubit *cubit, QAbstractItemView *view)
    : PaintedRowDelegate(view,
                         {.rowHeight = rowHeight,
                          .hintWidth = 80,
                          .levels = {.odd = {RowPaint::Tint::card, 1}, .even = {RowPaint::Tint::surface, 1}},
                          .divider = {.share = 0},
                          .tips = {.hideElsewhere = true},
                          .pressAfterClick = true})
    , m_cubit(cubit)
{ }

QRect CartDelegate::chipRect(const QRect &cell, int textWidth)
{
    // The text gets 12 px on each side, but the chip stays 8 px narrower than its cell. In a 120
    // px cell, a 50 px text makes a 74 px chip, and a 100 px text is held at 112.
    const int w = qMin(cell.width() - 8, textWidth + 24);
    return QRect(cell.center().x() - w / 2, cell.center().y() - 15, w, 30);
}

// Right to left: minus, the quantity, plus.
QRect CartDelegate::minusRect(const QRect &cell)
{
    // From the cell's centre, minus covers 26 to 51, plus covers -52 to -27, and paintCell() draws
    // the quantity from -24 to 23. That leaves 2 px between the number and either button, so the
    // three have to be moved together.
    return QRect(cell.center().x() + 26, cell.center().y() - 13, 26, 26);
}

QRect CartDelegate::plusRect(const QRect &cell)
{
    return QRect(cell.center().x() - 52, cell.center().y() - 13, 26, 26);
}

QRect CartDelegate::editRect(const QRect &cell)
{
    // Edit covers 4 to 33 right of the centre and delete covers -34 to -5, which leaves 8 px
    // between them.
    return QRect(cell.center().x() + 4, cell.center().y() - 15, 30, 30);
}

QRect CartDelegate::deleteRect(const QRect &cell)
{
    return QRect(cell.center().x() - 34, cell.center().y() - 15, 30, 30);
}

// Builds one spoken sentence for the whole row from the model's display texts, so the amounts are
// read out just as they are shown.
QString CartDelegate::rowName(const QModelIndex &index) const
{
    const auto text = [&index](int column) {
        return index.siblingAtColumn(column).data().toString();
    };
    return text(CartModel::product) + u"، السعر "_s + text(CartModel::price) + u"، الكمية "_s
        + text(CartModel::quantity) + u"، الإجمالي "_s + text(CartModel::total);
}

QList<RowButton> CartDelegate::buttons(const QModelIndex &index) const
{
    const int row = index.row();
    // An invalid index has row -1, and a row may outlast its line until the next reload(); neither
    // gets buttons.
    if (row < 0 || row >= m_cubit->cart().size())
        return {};
    CashierCubit *cubit = m_cubit;
    // buttons() is const but the signal is not, hence the cast. The row is captured by value,
    // because the press runs after this call has returned.
    const auto edits = [self = const_cast<CartDelegate *>(this), row] {
        emit self->editRequested(row);
    };
    const QRect price = cellRect(index, CartModel::price), quantity = cellRect(index, CartModel::quantity);
    const QRect actions = cellRect(index, CartModel::actions);
    // Measures the same display text that paintButton() draws, so the chip's width follows the
    // formatted price.
    const int priceWidth = QFontMetrics(chipFont(view()->font()))
                               .horizontalAdvance(index.siblingAtColumn(CartModel::price).data().toString());
    const RowButton::Tile step {.tint = 0.10, .radius = 6, .iconPx = 14, .border = 0.30};
    const RowButton::Tile action {.tint = 0.10, .radius = 8, .iconPx = 16, .border = 0.30};
    // The price chip and the edit button share one action. The chip is given no icon or tile, as
    // paintButton() recognises it by its id and draws it.
    return {
        {.id = priceChip, .rect = chipRect(price, priceWidth), .press = edits},
        {.id = minus,
         .rect = minusRect(quantity),
         .icon = u"remove"_s,
         .colour = GlobalColors::error,
         .tile = step,
         .name = u"إنقاص الكمية"_s,
         .press =
             [cubit, row] {
                 cubit->decrementCartProduct(row);
             }},
        {.id = plus,
         .rect = plusRect(quantity),
         .icon = u"add"_s,
         .colour = GlobalColors::success,
         .tile = step,
         .name = u"زيادة الكمية"_s,
         .press =
             [cubit, row] {
                 cubit->incrementCartProduct(row);
             }},
        {.id = edit,
         .rect = editRect(actions),
         .icon = u"edit"_s,
         .colour = GlobalColors::primaryLight,
         .tile = action,
         .tip = u"تعديل"_s,
         .name = u"تعديل"_s,
         .press = edits},
        {.id = remove,
         .rect = deleteRect(actions),
         .icon = u"delete"_s,
         .colour = GlobalColors::error,
         .tile = action,
         .tip = u"حذف"_s,
         .name = u"حذف"_s,
         .press =
             [cubit, row] {
                 // Acts on the row directly, with no question asked first.
                 cubit->removeFromCart(row);
             }},
    };
}

void CartDelegate::paintCell(QPainter *p, const Cell &c) const
{
    // Draws only the product, quantity and total; the price belongs to its chip and is drawn in
    // paintButton().
    const QRect &cell = c.rect;
    const QString text = view()->model()->index(c.row, c.column).data().toString();
    switch (c.column) {
    case CartModel::product: {
        const QRect r = cell.adjusted(12, 0, -12, 0);
        RowPaint::text(p, r, Qt::AlignVCenter | Qt::AlignRight, text, c.text, c.font(14, QFont::DemiBold));
        break;
    }
    case CartModel::quantity:
        p->setFont(c.font(15, QFont::Bold));
        p->setPen(c.text);
        // The 48 px box is the space left between the plus and minus buttons.
        p->drawText(QRect(cell.center().x() - 24, cell.top(), 48, cell.height()), Qt::AlignCenter, text);
        break;
    case CartModel::total:
        p->setFont(c.font(14, QFont::Bold));
        p->setPen(GlobalColors::primaryLight);
        p->drawText(cell, Qt::AlignCenter, text);
        break;
    default:
        // The price chip and the icons are the line's buttons.
        break;
    }
}

void CartDelegate::paintButton(QPainter *p, const Cell &c, const RowButton &button) const
{
    // Everything but the price chip keeps the base class's drawing.
    if (button.id != priceChip) {
        PaintedRowDelegate::paintButton(p, c, button);
        return;
    }
    p->setFont(chipFont(c.base));
    p->setPen(QPen(GlobalColors::withOpacity(GlobalColors::primary, 0.35), 1));
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.12));
    // Moving the edges in by half a pixel puts the 1 px outline on whole pixels and keeps it
    // inside the button's rectangle.
    p->drawRoundedRect(QRectF(button.rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->setPen(GlobalColors::primaryLight);
    const QString price = view()->model()->index(c.row, CartModel::price).data().toString();
    p->drawText(button.rect, Qt::AlignCenter, price);
}

CartTable::CartTable(CashierCubit *cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *table = new QWidget(m_stack);
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Titles go by position, so their order must match the model's columns and the shares.
    const QStringList titles {u"المنتج"_s, u"السعر"_s, u"الكمية"_s, u"الإجمالي"_s, u"إجراءات"_s};
    m_header = columnTitles(table, u"cartHeader"_s, 42, titles, m_headerLabels, {.shares = shares});
    column->addWidget(m_header);

    m_model = new CartModel(cubit, this);
    m_view = new QTableView(table);
    m_view->setObjectName(u"cartView"_s);
    auto *delegate = new CartDelegate(cubit, m_view);
    setUpPaintedRows(m_view, m_model, delegate);
    setUpRowTable(m_view, CartDelegate::rowHeight);
    // The search and Enter fill the cart; its lines' buttons are pressed through the accessibility
    // tree, and Tab passes the table by.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAccessibleName(u"السلة"_s);
    column->addWidget(m_view, 1);
    connect(delegate, &CartDelegate::editRequested, this, &CartTable::openEditDialog);
    // Added first, so the table is page 0 and the empty-cart page below is page 1; render() relies
    // on these numbers.
    m_stack->addWidget(table);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(u"emptyCart"_s);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setFixedSize(100, 100);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    m_emptyTitle = new QLabel(u"السلة فارغة"_s, m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyHint = new QLabel(u"ابحث عن منتج لإضافته"_s, m_empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_empty);
    // The table starts on the empty page until the first render() looks at the cart.
    m_stack->setCurrentWidget(m_empty);
}

bool CartTable::showsPlaceholder() const
{
    return m_stack->currentWidget() == m_empty;
}

// The colours are written into style sheets and the icon's pixmap, so this has to run again
// whenever the theme changes.
void CartTable::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    for (QLabel *label : std::as_const(m_headerLabels))
        label->setStyleSheet(
            u"color: %1; font-size: 12px; font-weight: 600; background: transparent;"_s.arg(css(secondary)));
    m_header->setStyleSheet(u"#cartHeader { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        css(GlobalColors::card(this)), css(GlobalColors::border(this))));
    m_view->setStyleSheet(
        u"QTableView { background: %1; border: none; }"_s.arg(css(GlobalColors::surface(this))));
    m_emptyIcon->setPixmap(Icons::material(u"shopping_cart"_s, GlobalColors::primary, 48));
    // A radius of 50 px on the 100 px label makes the background a full circle.
    m_emptyIcon->setStyleSheet(u"background: %1; border-radius: 50px;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.12))));
    m_emptyTitle->setStyleSheet(
        u"color: %1; font-size: 20px; font-weight: 600;"_s.arg(css(GlobalColors::textPrimary(this))));
    m_emptyHint->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(css(secondary)));
    // The delegate paints the rows itself, so they need a repaint to pick up new colours.
    m_view->viewport()->update();
}

void CartTable::render()
{
    m_model->reload();
    m_stack->setCurrentIndex(m_cubit->cart().isEmpty() ? 1 : 0);
    // Sized again here as well as on resize, since a change in the number of rows can show or hide
    // the scroll bar and alter the viewport's width.
    sizeColumns();
}

void CartTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

void CartTable::sizeColumns()
{
    // Uses the viewport's width, which leaves out the scroll bar. The shares add up to 11, so out
    // of 1100 px the product column's part is 300 and each other column's is 200.
    const QList<int> widths = weightedWidths(m_view->viewport()->width(), shares, CartModel::columnCount_);
    for (int i = 0; i < CartModel::columnCount_; ++i)
        m_view->setColumnWidth(i, widths.at(i));
}

void CartTable::openEditDialog(int row)
{
    // The dialog reads the line by its row without a check of its own, so a row outside the cart
    // must be stopped here.
    if (row < 0 || row >= m_cubit->cart().size())
        return;
    auto *dialog = new CartLineDialog(m_cubit, row, this);
    // open() returns at once, so the dialog deletes itself on closing instead of being freed by
    // this function.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Needs a row that is inside the cart. The line is remembered by its row number alone, and save()
// passes that same number on.
CartLineDialog::CartLineDialog(CashierCubit *cubit, int row, QWidget *parent)
    : QDialog(parent)
    , m_cubit(cubit)
    , m_row(row)
{
    setObjectName(u"cartLineDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    const TransactionItem &line = cubit->cart().at(row);
    // The typed values live in the cubit's fields, not in the dialog. Loading them here replaces
    // whatever an earlier edit left there.
    cubit->quantityController.setText(wholeText(line.itemQuantity));
    // On the sale side the edited amount is the line's price, otherwise its cost; the caption
    // below follows the same test.
    cubit->priceController.setText(editText(cubit->isSaleSide() ? line.itemPrice : line.itemCost));
    setWindowTitle(u"تعديل: "_s + line.productName.value_or(QString()));
    setStyleSheet(u"QDialog { background: %1; } QLabel { color: %2; }"_s.arg(
        css(GlobalColors::card(parent)), css(GlobalColors::textPrimary(parent))));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *title = new QLabel(windowTitle(), this);
    // Plain text keeps a product name that contains markup characters from being rendered as rich
    // text.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
    column->addWidget(title);

    const QString fieldStyle
        = u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
          u" padding: 8px 10px; font-size: 14px; } QLineEdit:focus { border: 2px solid %4; }"_s.arg(
              css(GlobalColors::surface(parent)), css(GlobalColors::textPrimary(parent)),
              css(GlobalColors::border(parent)), css(GlobalColors::primary));
    // Creates a caption and an editor tied to one of the cubit's fields, and appends both to the
    // column, so the order of the calls is the order on screen.
    auto editField = [&](TextField *field, const QString &icon, const QString &label) {
        auto *caption = new QLabel(label, this);
        caption->setStyleSheet(
            u"font-size: 12px; font-weight: 600; color: %1;"_s.arg(css(GlobalColors::textSecondary(parent))));
        auto *edit = new QLineEdit(this);
        edit->setAccessibleName(label);
        edit->setFixedWidth(320);
        edit->setStyleSheet(fieldStyle);
        edit->addAction(Icons::materialIcon(icon, GlobalColors::primaryLight, 18),
                        QLineEdit::LeadingPosition);
        // Accepts only the digits 0 to 9 and the point, so a minus sign or a comma can't be typed.
        // An empty text passes too. The editor owns the validator.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[\\d.]*"_s), edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        bindField(edit, field);
        column->addWidget(caption);
        column->addWidget(edit);
        return edit;
    };
    m_price = editField(&cubit->priceController, u"payments"_s,
                        cubit->isSaleSide() ? u"سعر البيع"_s : u"سعر التكلفة"_s);
    m_quantity = editField(&cubit->quantityController, u"numbers"_s, u"الكمية"_s);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"إلغاء"_s, this);
    cancel->setObjectName(u"cancel"_s);
    cancel->setStyleSheet(
        u"QPushButton { color: %1; background: transparent; border: none; padding: 8px 14px; }"_s.arg(
            css(GlobalColors::textSecondary(parent))));
    auto *saveButton = new QPushButton(u"حفظ"_s, this);
    saveButton->setObjectName(u"save"_s);
    // Makes Enter in either field press save.
    saveButton->setDefault(true);
    saveButton->setStyleSheet(
        u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
        u" padding: 8px 22px; font-weight: 700; }"_s.arg(css(GlobalColors::primary)));
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
    // Cancelling only closes the dialog; the cart's line is changed through save() alone.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &CartLineDialog::save);
}

void CartLineDialog::save()
{
    // Only the row is passed, as the cubit already holds the typed values in its fields. If it
    // returns false, the dialog stays open with the text in place, so the user can correct it.
    if (m_cubit->updateCartItem(m_row))
        accept();
}
