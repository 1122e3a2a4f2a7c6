#include "screens/products/products_table.h"

#include "components/general/row_fade.h"

#include "blocs/products_bloc/products_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/list_states.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/left_release.h"
#include "components/product_screen/product_detail_panel.h"
#include "models/json_rules.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Width shares of the columns after the check box, in column order.
constexpr int checkWidth = 36;
constexpr int shares[] = {2, 4, 3, 2, 2, 2, 2, 2, 2, 2};

QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : u"-"_s;
}

QString wholeText(double value)
{
    const double rounded = std::round(value);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

// A check box drawn like the view's: rounded square, ticked in primary.
void paintCheck(QPainter *p, const QRect &box, bool ticked, const QColor &border)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (ticked) {
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::primary);
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(tick);
        QPainterPath path;
        path.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        path.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    } else {
        p->setPen(QPen(border, 1.6));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 4, 4);
    }
    p->restore();
}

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

ProductsTableModel::ProductsTableModel(ProductsCubit *cubit, QObject *parent)
    : QAbstractTableModel(parent), m_cubit(cubit)
{}

int ProductsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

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
        return JsonRules::moneyText(p.productPrice.value_or(0));
    case cost:
        return JsonRules::moneyText(p.productCost.value_or(0));
    case stock:
        return QString::number(p.productQuota.value_or(0));
    case sold:
        return QString::number(p.productSales.value_or(0));
    case revenue:
        return wholeText(p.productRevenue.value_or(0));
    case profit:
        return wholeText(p.productProfit.value_or(0));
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
        if (index.column() == check)
            return m_cubit->isSelected(*p) ? u"محدد"_s : u"غير محدد"_s;
        return cellText(*p, index.column());
    }
    return {};
}

void ProductsTableModel::setRows(ProductRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- ProductRowDelegate ------------------------------------------------------------------------

ProductRowDelegate::ProductRowDelegate(ProductsTableModel *model, ProductRowHooks hooks, QTableView *view)
    : ButtonTipDelegate(view, Elsewhere::qtDefault)
    , m_model(model)
    , m_hooks(std::move(hooks))
    , m_view(view)
    , m_fade(new RowFade(view, 150))
{
    connect(model, &QAbstractItemModel::modelReset, m_fade, &RowFade::clear);
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(60, rowHeight);
}

QColor ProductRowDelegate::rowBackground(int row) const
{
    const Product *p = m_model->at(row);
    if (!p)
        return Qt::transparent;
    if (m_hooks.shown && m_hooks.shown() == p)
        return GlobalColors::withOpacity(GlobalColors::primary, 0.10);
    if (m_model->cubit()->isSelected(*p))
        return GlobalColors::withOpacity(GlobalColors::primary, 0.05);
    const QColor card = GlobalColors::card(m_view);
    if (row == m_hovered)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.60);
    if (row % 2 == 1)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.25);
    return Qt::transparent;
}

Accessibility::PaintedRow ProductRowDelegate::describe(const QModelIndex &index) const
{
    Accessibility::PaintedRow row;
    const Product *product = m_model->at(index.row());
    if (!product)
        return row;
    // Described again at each press, so the shared record is the one the row shows now.
    const Product &record = *product;
    for (const int column : {ProductsTableModel::product, ProductsTableModel::code, ProductsTableModel::category,
                             ProductsTableModel::price, ProductsTableModel::stock}) {
        const QString text = ProductsTableModel::cellText(record, column);
        if (!text.isEmpty())
            row.name += (row.name.isEmpty() ? QString() : u"، "_s) + text;
    }
    if (m_hooks.tap)
        row.activate = [tap = m_hooks.tap, product] { tap(*product); };
    const auto cell = [this, &index](int column) { return m_view->visualRect(index.siblingAtColumn(column)); };
    Accessibility::PaintedButton check{u"تحديد"_s, {}, checkRect(cell(ProductsTableModel::check))};
    if (m_hooks.check)
        check.press = [hook = m_hooks.check, product] { hook(*product); };
    check.checked = m_model->cubit()->isSelected(record);
    row.buttons.append(check);
    const QRect actions = cell(ProductsTableModel::actions);
    if (const QRect edit = editRect(actions); !edit.isNull() && m_hooks.edit)
        row.buttons.append({u"تعديل"_s, [hook = m_hooks.edit, product] { hook(*product); }, edit});
    if (const QRect remove = deleteRect(actions); !remove.isNull() && m_hooks.remove)
        row.buttons.append({u"حذف"_s, [hook = m_hooks.remove, product] { hook(*product); }, remove});
    return row;
}

QRect ProductRowDelegate::checkRect(const QRect &cell)
{
    return QRect(cell.center().x() - 9, cell.center().y() - 9, 18, 18);
}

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

void ProductRowDelegate::setHoveredRow(int row)
{
    if (row == m_hovered)
        return;
    m_hovered = row;
    m_view->viewport()->update();
}

void ProductRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Product *product = m_model->at(index.row());
    if (!product)
        return;
    const QRect r = option.rect;
    const int column = index.column();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // Changes of background fade over 150 ms.
    const QColor background = m_fade->colour(index.row(), rowBackground(index.row()));
    if (background.alpha() > 0)
        p->fillRect(r, background);
    // The shown row: a primary line along its start edge (the right).
    if (column == ProductsTableModel::check && m_hooks.shown && m_hooks.shown() == product)
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), GlobalColors::primary);
    // Divider under every row but the last.
    if (index.row() < m_model->rowCount() - 1) {
        // A filled row of pixels: an antialiased line costs a hundred times more.
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1),
                    GlobalColors::withOpacity(GlobalColors::border(m_view), 0.40));
    }

    QFont font = option.font;
    font.setPixelSize(12);
    const QColor primaryText = GlobalColors::textPrimary(m_view);
    const QColor secondary = GlobalColors::textSecondary(m_view);
    const QRect textBox = r.adjusted(6, 0, -6, 0);
    const auto drawCentred = [&](const QString &text, const QColor &colour, int px, QFont::Weight weight) {
        QFont f = font;
        f.setPixelSize(px);
        f.setWeight(weight);
        p->setFont(f);
        p->setPen(colour);
        p->drawText(textBox, Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, textBox.width()));
    };
    const auto drawBadge = [&](const QString &text, const QColor &colour, int px, bool border) {
        QFont f = font;
        f.setPixelSize(px);
        f.setBold(true);
        const QFontMetrics fm(f);
        const int maxWidth = textBox.width();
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

    switch (column) {
    case ProductsTableModel::check:
        paintCheck(p, checkRect(r), m_model->cubit()->isSelected(*product), secondary);
        break;
    case ProductsTableModel::code:
        drawBadge(ProductsTableModel::cellText(*product, column), GlobalColors::primaryLight, 10, false);
        break;
    case ProductsTableModel::product:
        drawCentred(ProductsTableModel::cellText(*product, column), primaryText, 12, QFont::DemiBold);
        break;
    case ProductsTableModel::category:
        drawCentred(ProductsTableModel::cellText(*product, column), secondary, 12, QFont::Normal);
        break;
    case ProductsTableModel::price:
    case ProductsTableModel::revenue:
        drawCentred(ProductsTableModel::cellText(*product, column), GlobalColors::success, 12, QFont::DemiBold);
        break;
    case ProductsTableModel::cost:
        drawCentred(ProductsTableModel::cellText(*product, column), GlobalColors::error, 12, QFont::DemiBold);
        break;
    case ProductsTableModel::stock:
        drawBadge(ProductsTableModel::cellText(*product, column), ProductDetailPanel::stockColor(product->productQuota), 11, true);
        break;
    case ProductsTableModel::sold:
        drawCentred(ProductsTableModel::cellText(*product, column), secondary, 12, QFont::Normal);
        break;
    case ProductsTableModel::profit:
        drawCentred(ProductsTableModel::cellText(*product, column), GlobalColors::primaryLight, 12, QFont::DemiBold);
        break;
    case ProductsTableModel::actions:
        if (const QRect edit = editRect(r); !edit.isNull())
            RowPaint::tile(p, edit, GlobalColors::primaryLight, 0.10, 7, u"edit"_s, 14);
        if (const QRect remove = deleteRect(r); !remove.isNull())
            RowPaint::tile(p, remove, GlobalColors::error, 0.10, 7, u"delete"_s, 14);
        break;
    default:
        break;
    }
    p->restore();
}

bool ProductRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    const Product *product = m_model->at(index.row());
    if (!product)
        return false;
    // Hooks may rebuild the rows: they get a copy of nothing but the record, and run last.
    const QPoint at = mouse->position().toPoint();
    const QRect cell = option.rect;
    if (index.column() == ProductsTableModel::check) {
        if (m_hooks.check)
            m_hooks.check(*product);
        return true;
    }
    if (index.column() == ProductsTableModel::actions) {
        const QRect edit = editRect(cell), remove = deleteRect(cell);
        if (!edit.isNull() && edit.adjusted(-2, -2, 2, 2).contains(at)) {
            if (m_hooks.edit)
                m_hooks.edit(*product);
            return true;
        }
        if (!remove.isNull() && remove.adjusted(-2, -2, 2, 2).contains(at)) {
            if (m_hooks.remove)
                m_hooks.remove(*product);
            return true;
        }
    }
    if (m_hooks.tap)
        m_hooks.tap(*product);
    return true;
}

QList<ButtonTipDelegate::Tip> ProductRowDelegate::buttonTips(const QStyleOptionViewItem &option,
                                                             const QModelIndex &index) const
{
    if (index.column() != ProductsTableModel::actions)
        return {};
    return editDelete(editRect(option.rect), deleteRect(option.rect));
}

// --- ProductsTable -----------------------------------------------------------------------------

ProductsTable::ProductsTable(ProductsCubit *cubit, ProductRowHooks hooks, QWidget *parent)
    : QFrame(parent), m_cubit(cubit)
{
    setObjectName(u"productsTable"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *checkCell = new QWidget(this);
    checkCell->setFixedWidth(checkWidth);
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
    const QStringList titles{u"الكود"_s,    u"المنتج"_s,   u"القسم"_s,    u"السعر"_s,  u"التكلفة"_s,
                             u"المخزون"_s, u"المبيعات"_s, u"الإيراد"_s, u"الربح"_s, QString()};
    m_header = columnTitles(this, u"productsHeader"_s, 44, titles, m_headerLabels, {.lead = checkCell});
    column->addWidget(m_header);

    m_model = new ProductsTableModel(cubit, this);
    m_view = new QTableView(this);
    m_view->setObjectName(u"productsView"_s);
    m_view->setModel(m_model);
    m_delegate = new ProductRowDelegate(m_model, std::move(hooks), m_view);
    m_view->setItemDelegate(m_delegate);
    setUpRowTable(m_view, ProductRowDelegate::rowHeight);
    Accessibility::exposeRows(m_view, [this](const QModelIndex &index) { return m_delegate->describe(index); });
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTableView::entered, this, [this](const QModelIndex &index) {
        m_delegate->setHoveredRow(index.isValid() ? index.row() : -1);
    });
    m_stack = new ListStates(this, m_view, {u"inventory_2"_s, 56, u"لا توجد منتجات"_s, u"اضغط إضافة منتج للبدء"_s},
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

QRect ProductsTable::cellRect(int row, int column) const
{
    return m_view->visualRect(m_model->index(row, column));
}

void ProductsTable::render(ProductRows rows, bool loading, const QString &category)
{
    const int scroll = m_view->verticalScrollBar()->value();
    const bool sameRows = rows == m_model->rows();
    if (sameRows)
        m_view->viewport()->update();
    else
        m_model->setRows(std::move(rows));
    if (sameRows)
        m_view->verticalScrollBar()->setValue(scroll);
    if (m_delegate->hoveredRow() >= m_model->rowCount())
        m_delegate->setHoveredRow(-1);

    const int count = m_model->rowCount();
    m_stack->showFor(count, loading);

    const qsizetype checked = m_cubit->selectedProducts().size();
    m_headerTicked = checked > 0 && checked == count;
    renderHeaderCheck();
    m_count->setText(QString::number(count) + u" منتج"_s);
    m_categoryChip->setVisible(category != u"الكل"_s);
    m_categoryChip->setText(category);
    m_checked->setVisible(checked > 0);
    m_checked->setText(QString::number(checked) + u" محدد"_s);
    sizeColumns();
}

void ProductsTable::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor border = GlobalColors::border(this);
    setStyleSheet(u"#productsTable { background: %1; border: 1px solid %2; border-radius: 16px; }"
                  u"#productsHeader { background: transparent; border-bottom: 1px solid %2; }"
                  u"#productsFooter { background: transparent; border-top: 1px solid %2; }"
                  u"QTableView { background: transparent; border: none; }"
                  u"#headerCheck { background: transparent; border: none; }"_s.arg(css(GlobalColors::surface(this)),
                                                                                   css(border)));
    renderHeaderCheck();
    for (QLabel *label : std::as_const(m_headerLabels))
        label->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 600; background: transparent;"_s.arg(
            css(secondary)));
    m_count->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(secondary)));
    m_categoryChip->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 2px 10px;"
                                  u" font-size: 11px; font-weight: 600;"_s.arg(
                                      css(GlobalColors::primaryLight),
                                      css(GlobalColors::withOpacity(GlobalColors::primary, 0.12))));
    m_checked->setStyleSheet(u"color: %1; font-size: 12px; font-weight: 600;"_s.arg(css(GlobalColors::primary)));
    m_view->viewport()->update();
}

void ProductsTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    sizeColumns();
}

void ProductsTable::renderHeaderCheck()
{
    m_headerCheck->setIcon(m_headerTicked
                               ? Icons::materialIcon(u"check_box"_s, GlobalColors::primary, 18)
                               : Icons::materialIcon(u"check_box_outline_blank"_s, GlobalColors::textSecondary(this), 18));
}

bool ProductsTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Leave)
        m_delegate->setHoveredRow(-1);
    return QFrame::eventFilter(watched, event);
}

void ProductsTable::sizeColumns()
{
    const int width = m_view->viewport()->width();
    int sum = 0;
    for (int s : shares)
        sum += s;
    const int rest = qMax(0, width - checkWidth);
    m_view->setColumnWidth(ProductsTableModel::check, checkWidth);
    int used = checkWidth;
    for (int i = 0; i < int(std::size(shares)); ++i) {
        const int w = i == int(std::size(shares)) - 1 ? width - used : rest * shares[i] / sum;
        m_view->setColumnWidth(i + 1, qMax(0, w));
        m_headerLabels.at(i)->setFixedWidth(qMax(0, w));
        used += w;
    }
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
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setText(text);
    dialog->content()->addWidget(body);
    GlobalColors::watch(dialog, [dialog, titleLabel, body] {
        dialog->card()->setStyleSheet(u"#dialogCard { background: %1; border-radius: 16px; }"_s.arg(
            css(GlobalColors::card(dialog))));
        titleLabel->setStyleSheet(u"color: %1; font-size: 17px; font-weight: 700;"_s.arg(
            css(GlobalColors::textPrimary(dialog))));
        body->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(css(GlobalColors::textSecondary(dialog))));
    });
    return dialog;
}

void addCancel(AppDialog *dialog)
{
    auto *cancel = new QPushButton(u"إلغاء"_s);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setCursor(Qt::PointingHandCursor);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    GlobalColors::watch(cancel, [cancel] {
        cancel->setStyleSheet(u"QPushButton { background: transparent; color: %1; border: none; padding: 8px 16px;"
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
    remove->setStyleSheet(u"QPushButton { background: %1; color: white; font-weight: 700; border: none;"
                          u" border-radius: 10px; padding: 8px 20px; font-size: 14px; }"_s.arg(css(GlobalColors::error)));
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, onDelete = std::move(onDelete)] {
        dialog->dismiss();
        onDelete();
    });
    dialog->actions()->addWidget(remove);
}

} // namespace

void confirmDelete(QWidget *context, ProductsCubit *cubit, const Product &product, std::function<void()> done)
{
    const qint64 sold = product.productSales.value_or(0);
    QString text = u"هل أنت متأكد من حذف \""_s + product.productName.value_or(QString()) + u"\"؟\n"_s;
    if (sold > 0)
        text += u"⚠️ هذا المنتج له مبيعات ولا يمكن حذفه."_s;
    AppDialog *dialog = deletionDialog(context, u"warning_amber"_s, u"تأكيد الحذف"_s, text.trimmed());
    addCancel(dialog);
    if (sold == 0) {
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
