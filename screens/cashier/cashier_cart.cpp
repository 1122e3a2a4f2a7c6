#include "screens/cashier/cashier_cart.h"

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/general/icons.h"
#include "components/general/row_table.h"
#include "components/general/left_release.h"
#include "components/general/money_text.h"
#include "models/json_rules.h"
#include "screens/cashier/cashier_common.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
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
constexpr int rowHeight = 58;

QString wholeText(const std::optional<qint64> &q)
{
    return QString::number(q.value_or(0));
}

// A decimal with at least one digit after the point: 15 gives 15.0, 12.5 stays 12.5.
QString editText(const std::optional<double> &value)
{
    return value ? JsonRules::numberText(*value) : u"0"_s;
}

void drawSquareButton(QPainter *p, const QRect &r, const QColor &colour, const QString &icon, int iconPx, int radius)
{
    p->setPen(QPen(GlobalColors::withOpacity(colour, 0.30), 1));
    p->setBrush(GlobalColors::withOpacity(colour, 0.10));
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QPixmap pm = Icons::material(icon, colour, iconPx);
    p->drawPixmap(r.center().x() - iconPx / 2 + 1, r.center().y() - iconPx / 2 + 1, pm);
}

} // namespace

CartModel::CartModel(CashierCubit *cubit, QObject *parent) : QAbstractTableModel(parent), m_cubit(cubit) {}

int CartModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CartModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant CartModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cubit->cart().size())
        return {};
    const TransactionItem &line = m_cubit->cart().at(index.row());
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
            return role == Qt::AccessibleTextRole ? u"تعديل، حذف"_s : QVariant();
        }
    }
    return {};
}

void CartModel::reload()
{
    const int rows = int(m_cubit->cart().size());
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columnCount_ - 1));
    }
}

CartDelegate::CartDelegate(CashierCubit *cubit, QWidget *view)
    : ButtonTipDelegate(view, Elsewhere::hideTip)
    , m_cubit(cubit)
    , m_view(view)
{}

QSize CartDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(80, rowHeight);
}

QRect CartDelegate::chipRect(const QRect &cell, int textWidth)
{
    const int w = qMin(cell.width() - 8, textWidth + 24);
    return QRect(cell.center().x() - w / 2, cell.center().y() - 15, w, 30);
}

// Right to left: minus, the quantity, plus.
QRect CartDelegate::minusRect(const QRect &cell)
{
    return QRect(cell.center().x() + 26, cell.center().y() - 13, 26, 26);
}

QRect CartDelegate::plusRect(const QRect &cell)
{
    return QRect(cell.center().x() - 52, cell.center().y() - 13, 26, 26);
}

QRect CartDelegate::editRect(const QRect &cell)
{
    return QRect(cell.center().x() + 4, cell.center().y() - 15, 30, 30);
}

QRect CartDelegate::deleteRect(const QRect &cell)
{
    return QRect(cell.center().x() - 34, cell.center().y() - 15, 30, 30);
}

void CartDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const int row = index.row();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(cell, row % 2 == 1 ? GlobalColors::card(m_view) : GlobalColors::surface(m_view));
    QFont font = option.font;
    const QString text = index.data().toString();
    switch (index.column()) {
    case CartModel::product: {
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        p->setFont(font);
        p->setPen(GlobalColors::textPrimary(m_view));
        const QRect r = cell.adjusted(12, 0, -12, 0);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignRight,
                    QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
        break;
    }
    case CartModel::price: {
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        p->setFont(font);
        const QRect chip = chipRect(cell, QFontMetrics(font).horizontalAdvance(text));
        p->setPen(QPen(GlobalColors::withOpacity(GlobalColors::primary, 0.35), 1));
        p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.12));
        p->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->setPen(GlobalColors::primaryLight);
        p->drawText(chip, Qt::AlignCenter, text);
        break;
    }
    case CartModel::quantity: {
        drawSquareButton(p, minusRect(cell), GlobalColors::error, u"remove"_s, 14, 6);
        drawSquareButton(p, plusRect(cell), GlobalColors::success, u"add"_s, 14, 6);
        font.setPixelSize(15);
        font.setBold(true);
        p->setFont(font);
        p->setPen(GlobalColors::textPrimary(m_view));
        p->drawText(QRect(cell.center().x() - 24, cell.top(), 48, cell.height()), Qt::AlignCenter, text);
        break;
    }
    case CartModel::total:
        font.setPixelSize(14);
        font.setBold(true);
        p->setFont(font);
        p->setPen(GlobalColors::primaryLight);
        p->drawText(cell, Qt::AlignCenter, text);
        break;
    case CartModel::actions:
        drawSquareButton(p, editRect(cell), GlobalColors::primaryLight, u"edit"_s, 16, 8);
        drawSquareButton(p, deleteRect(cell), GlobalColors::error, u"delete"_s, 16, 8);
        break;
    }
    p->restore();
}

bool CartDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    const QPoint at = mouse->position().toPoint();
    const QRect cell = option.rect;
    const int row = index.row();
    std::function<void()> action;
    switch (index.column()) {
    case CartModel::price: {
        QFont font = option.font;
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        if (chipRect(cell, QFontMetrics(font).horizontalAdvance(index.data().toString())).contains(at))
            action = [this, row] { emit editRequested(row); };
        break;
    }
    case CartModel::quantity:
        if (minusRect(cell).contains(at))
            action = [this, row] { m_cubit->decrementCartProduct(row); };
        else if (plusRect(cell).contains(at))
            action = [this, row] { m_cubit->incrementCartProduct(row); };
        break;
    case CartModel::actions:
        if (editRect(cell).contains(at))
            action = [this, row] { emit editRequested(row); };
        else if (deleteRect(cell).contains(at))
            action = [this, row] { m_cubit->removeFromCart(row); };
        break;
    default:
        break;
    }
    if (!action)
        return false;
    // After the view has finished with this event: the action may reset the model.
    QTimer::singleShot(0, this, action);
    return true;
}

QList<ButtonTipDelegate::Tip> CartDelegate::buttonTips(const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
    if (index.column() != CartModel::actions)
        return {};
    return editDelete(editRect(option.rect), deleteRect(option.rect));
}

CartTable::CartTable(CashierCubit *cubit, QWidget *parent) : QWidget(parent), m_cubit(cubit)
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
    const QStringList titles{u"المنتج"_s, u"السعر"_s, u"الكمية"_s, u"الإجمالي"_s, u"إجراءات"_s};
    m_header = columnTitles(table, u"cartHeader"_s, 42, titles, m_headerLabels, {.shares = shares});
    column->addWidget(m_header);

    m_model = new CartModel(cubit, this);
    m_view = new QTableView(table);
    m_view->setObjectName(u"cartView"_s);
    m_view->setModel(m_model);
    auto *delegate = new CartDelegate(cubit, m_view);
    m_view->setItemDelegate(delegate);
    setUpRowTable(m_view, rowHeight);
    column->addWidget(m_view, 1);
    connect(delegate, &CartDelegate::editRequested, this, &CartTable::openEditDialog);
    Accessibility::exposeRows(m_view, [this](const QModelIndex &index) { return describeLine(index.row()); });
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
    m_stack->setCurrentWidget(m_empty);
}

Accessibility::PaintedRow CartTable::describeLine(int row)
{
    Accessibility::PaintedRow line;
    const auto text = [this, row](int column) { return m_model->index(row, column).data().toString(); };
    line.name = text(CartModel::product) + u"، السعر "_s + text(CartModel::price) + u"، الكمية "_s
            + text(CartModel::quantity) + u"، الإجمالي "_s + text(CartModel::total);
    const auto cell = [this, row](int column) { return m_view->visualRect(m_model->index(row, column)); };
    const QRect quantity = cell(CartModel::quantity), actions = cell(CartModel::actions);
    line.buttons = {
        {u"إنقاص الكمية"_s, [this, row] { m_cubit->decrementCartProduct(row); }, CartDelegate::minusRect(quantity)},
        {u"زيادة الكمية"_s, [this, row] { m_cubit->incrementCartProduct(row); }, CartDelegate::plusRect(quantity)},
        {u"تعديل"_s, [this, row] { openEditDialog(row); },
         CartDelegate::editRect(actions)},
        {u"حذف"_s, [this, row] { m_cubit->removeFromCart(row); }, CartDelegate::deleteRect(actions)},
    };
    return line;
}

bool CartTable::showsPlaceholder() const
{
    return m_stack->currentWidget() == m_empty;
}

void CartTable::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    for (QLabel *label : std::as_const(m_headerLabels))
        label->setStyleSheet(u"color: %1; font-size: 12px; font-weight: 600; background: transparent;"_s.arg(
            css(secondary)));
    m_header->setStyleSheet(u"#cartHeader { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        css(GlobalColors::card(this)), css(GlobalColors::border(this))));
    m_view->setStyleSheet(u"QTableView { background: %1; border: none; }"_s.arg(css(GlobalColors::surface(this))));
    m_emptyIcon->setPixmap(Icons::material(u"shopping_cart"_s, GlobalColors::primary, 48));
    m_emptyIcon->setStyleSheet(
        u"background: %1; border-radius: 50px;"_s.arg(css(GlobalColors::withOpacity(GlobalColors::primary, 0.12))));
    m_emptyTitle->setStyleSheet(u"color: %1; font-size: 20px; font-weight: 600;"_s.arg(
        css(GlobalColors::textPrimary(this))));
    m_emptyHint->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(css(secondary)));
    m_view->viewport()->update();
}

void CartTable::render()
{
    m_model->reload();
    m_stack->setCurrentIndex(m_cubit->cart().isEmpty() ? 1 : 0);
    sizeColumns();
}

void CartTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

void CartTable::sizeColumns()
{
    const int width = m_view->viewport()->width();
    int sum = 0;
    for (int s : shares)
        sum += s;
    int used = 0;
    for (int i = 0; i < CartModel::columnCount_; ++i) {
        const int w = i == CartModel::columnCount_ - 1 ? width - used : width * shares[i] / sum;
        m_view->setColumnWidth(i, w);
        used += w;
    }
}

void CartTable::openEditDialog(int row)
{
    if (row < 0 || row >= m_cubit->cart().size())
        return;
    auto *dialog = new CartLineDialog(m_cubit, row, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

CartLineDialog::CartLineDialog(CashierCubit *cubit, int row, QWidget *parent)
    : QDialog(parent), m_cubit(cubit), m_row(row)
{
    setObjectName(u"cartLineDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    const TransactionItem &line = cubit->cart().at(row);
    cubit->quantityController.setText(wholeText(line.itemQuantity));
    cubit->priceController.setText(
        editText(cubit->isSaleSide() ? line.itemPrice : line.itemCost));
    setWindowTitle(u"تعديل: "_s + line.productName.value_or(QString()));
    setStyleSheet(u"QDialog { background: %1; } QLabel { color: %2; }"_s.arg(css(GlobalColors::card(parent)),
                                                                           css(GlobalColors::textPrimary(parent))));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *title = new QLabel(windowTitle(), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
    column->addWidget(title);

    const QString fieldStyle = u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                               u" padding: 8px 10px; font-size: 14px; } QLineEdit:focus { border: 2px solid %4; }"_s
                                   .arg(css(GlobalColors::surface(parent)), css(GlobalColors::textPrimary(parent)),
                                        css(GlobalColors::border(parent)), css(GlobalColors::primary));
    auto editField = [&](TextField *field, const QString &icon, const QString &label) {
        auto *caption = new QLabel(label, this);
        caption->setStyleSheet(u"font-size: 12px; font-weight: 600; color: %1;"_s.arg(
            css(GlobalColors::textSecondary(parent))));
        auto *edit = new QLineEdit(this);
        edit->setAccessibleName(label);
        edit->setFixedWidth(320);
        edit->setStyleSheet(fieldStyle);
        edit->addAction(Icons::materialIcon(icon, GlobalColors::primaryLight, 18), QLineEdit::LeadingPosition);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[\\d.]*"_s), edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        bindField(edit, field);
        column->addWidget(caption);
        column->addWidget(edit);
        return edit;
    };
    m_price = editField(&cubit->priceController, u"payments"_s, cubit->isSaleSide() ? u"سعر البيع"_s : u"سعر التكلفة"_s);
    m_quantity = editField(&cubit->quantityController, u"numbers"_s, u"الكمية"_s);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"إلغاء"_s, this);
    cancel->setObjectName(u"cancel"_s);
    cancel->setStyleSheet(u"QPushButton { color: %1; background: transparent; border: none; padding: 8px 14px; }"_s.arg(
        css(GlobalColors::textSecondary(parent))));
    auto *saveButton = new QPushButton(u"حفظ"_s, this);
    saveButton->setObjectName(u"save"_s);
    saveButton->setDefault(true);
    saveButton->setStyleSheet(u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                              u" padding: 8px 22px; font-weight: 700; }"_s.arg(css(GlobalColors::primary)));
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &CartLineDialog::save);
}

void CartLineDialog::save()
{
    if (m_cubit->updateCartItem(m_row))
        accept();
}
