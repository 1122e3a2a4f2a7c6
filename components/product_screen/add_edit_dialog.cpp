/*
 * Shows the dialog that adds a product or edits an existing one. showAddEditDialog checks the
 * user's permission, puts the starting values into the holder's text fields and opens the dialog,
 * whose inputs are tied to those fields in both directions. The profit preview and save()
 * therefore read the holder, not the widgets. The chosen category lives apart from them in the
 * global AppGlobals::selectedCategory. Saving and adding a category are handed to the holder, and
 * its changed signal brings the result back: it closes the dialog or redraws the save button.
 */
#include "components/product_screen/add_edit_dialog.h"

#include "blocs/products_bloc/products_cubit.h"
#include "components/general/css.h"
#include "components/general/dialog_fit.h"
#include "components/general/flow_layout.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/user_may.h"
#include "models/json_rules.h"
#include "src/app_globals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A small white arc turning while the holder works.
class Spinner : public QWidget
{
public:
    // The timer runs only between show and hide, so a hidden spinner costs no repaints. A step of
    // 24 degrees every 40 ms makes a full turn in 15 steps, or 600 ms.
    explicit Spinner(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"saveSpinner"_s);
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(40);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 24) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree and anticlockwise, hence the factor 16 and the
        // minus sign for a clockwise turn. The arc covers 270 degrees.
        p.drawArc(QRectF(3, 3, 14, 14), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// Typed and pasted text keeps only the ASCII digits and the point; the cursor keeps its place.
class DigitsAndPoints : public QValidator
{
public:
    using QValidator::QValidator;
    // Filters by rewriting the input and accepts whatever is left, so an edit is cleaned rather
    // than refused. Each character dropped before the cursor moves it back by one: "1a2.5" with
    // the cursor at 3 becomes "12.5" with the cursor at 2. Whether the result is a number is not
    // checked here; "1.2.3" passes.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int cursor = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= u'0' && c <= u'9') || c == u'.')
                kept.append(c);
            else if (i < pos)
                --cursor;
        }
        input = kept;
        pos = std::max(0, cursor);
        return Acceptable;
    }
};

QString numberField(const std::optional<double> &value)
{
    return value ? JsonRules::numberText(*value) : QString();
}

} // namespace

void showAddEditDialog(QWidget *context, ProductsCubit *holder, bool isEdit, std::optional<Product> product)
{
    if (!context || !holder)
        return;
    // Editing needs both the flag and a record. The permission asked for follows from this, and
    // without it no field is touched and no dialog opens.
    const bool editing = isEdit && product.has_value();
    const QString key = editing ? u"products_edit"_s : u"products_add"_s;
    if (!userMay(key))
        return;
    // The holder has to be prepared before the dialog is constructed, because the inputs copy
    // their first text from its fields. Missing values of a record become empty text.
    if (!editing) {
        holder->clear();
    } else {
        holder->nameController.setText(product->productName.value_or(QString()));
        holder->codeController.setText(product->productCode.value_or(QString()));
        holder->priceController.setText(numberField(product->productPrice));
        holder->costController.setText(numberField(product->productCost));
        holder->quotaController.setText(product->productQuota ? QString::number(*product->productQuota)
                                                              : QString());
        AppGlobals::selectedCategory = product->productCategory.value_or(QString());
    }
    // The record is moved into the dialog, so it must not be read after this line.
    auto *dialog = new AddEditDialog(context, holder, isEdit, std::move(product));
    dialog->open();
}

AddEditDialog::AddEditDialog(QWidget *context, ProductsCubit *holder, bool edit,
                             std::optional<Product> record)
    : AppDialog(context, true)
    , isEdit(edit)
    , product(std::move(record))
    , m_holder(holder)
{
    setObjectName(u"addEditProductDialog"_s);
    card()->setFixedWidth(520);
    card()->setMaximumWidth(520);

    auto *titleIcon = new QLabel(card());
    titleIcon->setPixmap(
        Icons::material(isEdit ? u"edit"_s : u"add_circle"_s, GlobalColors::primaryLight, 24));
    titleIcon->setFixedSize(24, 24);
    m_titleLabel = plainLabel(isEdit ? u"تعديل منتج"_s : u"إضافة منتج"_s, card());
    m_titleLabel->setObjectName(u"dialogTitle"_s);
    m_titleLabel->setStyleSheet(u"font-size:18px;font-weight:700;"_s);
    titleRow()->addWidget(titleIcon);
    titleRow()->addWidget(m_titleLabel, 1);

    QVBoxLayout *column = addScrollingForm(14, {0, 0, 4, 0});
    m_scroll = formScroll();
    QWidget *body = column->parentWidget();

    // Handed to the price and cost fields alone, since the preview depends on no other input.
    const auto redrawPreview = [this] {
        renderPreview();
    };
    auto *names = new QHBoxLayout;
    names->setSpacing(12);
    names->addWidget(dialogField(holder->nameController, u"inventory_2"_s, u"اسم المنتج *"_s, &m_name), 1);
    names->addWidget(dialogField(holder->codeController, u"qr_code"_s, u"الكود"_s, &m_code), 1);
    column->addLayout(names);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    prices->addWidget(dialogField(holder->priceController, u"sell"_s, u"سعر البيع *"_s, &m_price,
                                  GlobalColors::success, true, redrawPreview),
                      1);
    prices->addWidget(dialogField(holder->costController, u"payments"_s, u"التكلفة *"_s, &m_cost,
                                  GlobalColors::error, true, redrawPreview),
                      1);
    column->addLayout(prices);
    // The starting quantity is offered only for a new product; the change that save() sends for an
    // edit carries no quantity.
    if (!isEdit)
        column->addWidget(dialogField(holder->quotaController, u"inventory"_s, u"الكمية الأولية"_s, &m_quota,
                                      GlobalColors::info, true));

    // Live preview of the unit profit and the margin.
    auto *preview = new QFrame(body);
    preview->setObjectName(u"previewBox"_s);
    m_preview = preview;
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(14, 10, 14, 10);
    previewRow->setSpacing(14);
    previewRow->addWidget(previewStat(u"ربح الوحدة"_s, &m_profit), 1);
    m_previewRule = new QFrame(preview);
    m_previewRule->setObjectName(u"previewRule"_s);
    m_previewRule->setFixedWidth(1);
    previewRow->addWidget(m_previewRule);
    previewRow->addWidget(previewStat(u"هامش الربح"_s, &m_margin), 1);
    m_margin->setStyleSheet(
        u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(GlobalColors::primaryLight)));
    column->addWidget(preview);
    m_previewTint = new QVariantAnimation(this);
    m_previewTint->setDuration(200);
    // Each step stores the colour now on screen, so a change of direction halfway can start from
    // it without a jump. The profit figure follows this colour, while the margin figure keeps the
    // one set above.
    connect(m_previewTint, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_previewColour = v.value<QColor>();
        m_preview->setStyleSheet(
            u"#previewBox{background:%1;border:1px solid %2;border-radius:12px;}"
            u"#previewRule{background:%2;}"_s.arg(css(GlobalColors::withOpacity(m_previewColour, 0.10)),
                                                  css(GlobalColors::withOpacity(m_previewColour, 0.35))));
        m_profit->setStyleSheet(u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(m_previewColour)));
    });

    m_categoryCaption = plainLabel(u"القسم *"_s, body);
    m_categoryCaption->setObjectName(u"categoryCaption"_s);
    column->addWidget(m_categoryCaption);
    m_noCategories = plainLabel(u"لا توجد أقسام — أضف قسماً أدناه"_s, body);
    m_noCategories->setObjectName(u"noCategories"_s);
    column->addWidget(m_noCategories);
    m_chipArea = new QWidget(body);
    m_chipArea->setObjectName(u"categoryChips"_s);
    new FlowLayout(m_chipArea, 8);
    column->addWidget(m_chipArea);

    // A new category.
    auto *newRow = new QHBoxLayout;
    newRow->setSpacing(10);
    m_newCategory = new QLineEdit(body);
    m_newCategory->setObjectName(u"newCategoryEdit"_s);
    m_newCategory->setPlaceholderText(u"اسم القسم الجديد"_s);
    m_newCategory->setAccessibleName(u"اسم القسم الجديد"_s);
    m_newCategory->addAction(Icons::materialIcon(u"add"_s, GlobalColors::warning, 18),
                             QLineEdit::LeadingPosition);
    m_newCategory->setText(holder->newCategoryController.text());
    m_newCategory->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // textEdited fires for the user's typing and not for setText(), so text coming from the holder
    // is not sent back. The comparison below also skips the echo of typed text, because setText()
    // would move the cursor to the end.
    connect(m_newCategory, &QLineEdit::textEdited, &holder->newCategoryController, &TextField::setText);
    connect(&holder->newCategoryController, &TextField::textChanged, m_newCategory, [this](const QString &t) {
        if (m_newCategory->text() != t)
            m_newCategory->setText(t);
    });
    // Inputs registered here get their style from render(), with the paired colour as the focus
    // border.
    m_inputs.append({m_newCategory, GlobalColors::warning});
    m_addCategory = new QPushButton(u"إضافة قسم"_s, body);
    m_addCategory->setObjectName(u"addCategoryButton"_s);
    m_addCategory->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped; the coroutine runs on by itself and guards against the dialog
    // going away meanwhile.
    connect(m_addCategory, &QPushButton::clicked, this, [this] { addCategory(); });
    newRow->addWidget(m_newCategory, 1);
    newRow->addWidget(m_addCategory);
    column->addLayout(newRow);
    column->addStretch(1);

    m_cancel = new QPushButton(u"إلغاء"_s, card());
    m_cancel->setObjectName(u"cancelButton"_s);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_holder)
            m_holder->clear();
        dismiss();
    });
    m_save = new QPushButton(card());
    m_save->setObjectName(u"saveButton"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    // The minimum size keeps the button from collapsing when renderSave() empties its text to show
    // the spinner.
    m_save->setMinimumWidth(160);
    m_save->setMinimumHeight(40);
    auto *spinnerRow = new QHBoxLayout(m_save);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new Spinner(m_save);
    spinnerRow->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, &AddEditDialog::save);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_save);

    connect(holder, &ProductsCubit::changed, this, [this] {
        if (!m_holder)
            return;
        // Only a success that asks for it closes the dialog. Other states, including a success
        // without closeDialog, leave it open and update the save button.
        if (const auto *success = std::get_if<ProductsSuccess>(&m_holder->state());
            success && success->closeDialog) {
            dismiss();
            return;
        }
        renderSave();
    });
    // The inputs write into the holder's fields, so the dialog does not stay open without it.
    connect(holder, &QObject::destroyed, this, &AppDialog::dismiss);

    buildChips();
    // Start and end are set to the same colour, so the preview opens in the right one without a
    // fade. The end value must be in place before renderPreview() runs, which compares its target
    // with it.
    m_previewColour = profitUnit() >= 0 ? GlobalColors::success : GlobalColors::error;
    m_previewTint->setStartValue(m_previewColour);
    m_previewTint->setEndValue(m_previewColour);
    m_previewTint->start();
    GlobalColors::watch(card(), [this] { render(); });
    renderPreview();
    renderSave();
    // The same 210 is passed in fitHeight(); the two have to agree.
    keepDialogScrollFitted(this, m_scroll, 210);
    fitHeight();
}

// Builds a caption over an input and ties the input to the holder's field. The input comes back
// through edit, and the returned box has no parent until the caller adds it to a layout. With
// isNumber the input filters typed and pasted text down to digits and points.
QWidget *AddEditDialog::dialogField(TextField &field, const QString &icon, const QString &label,
                                    QLineEdit **edit, const QColor &colour, bool isNumber,
                                    std::function<void()> onChanged)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *caption = plainLabel(label, box);
    caption->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;"_s.arg(css(colour)));
    auto *input = new QLineEdit(box);
    input->setAccessibleName(label);
    input->addAction(Icons::materialIcon(icon, colour, 18), QLineEdit::LeadingPosition);
    input->setText(field.text());
    // Right to left like the form, whatever script is typed.
    input->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (isNumber) {
        input->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    }
    auto *filter = isNumber ? new DigitsAndPoints(input) : nullptr;
    input->setValidator(filter);
    connect(input, &QLineEdit::textEdited, &field, &TextField::setText);
    // The holder's text goes in as it is (a record's price may be written as 1e-7).
    connect(&field, &TextField::textChanged, input, [input, filter](const QString &t) {
        if (input->text() == t)
            return;
        // With the validator in place setText() would run the filter, and "1e-7" would turn into
        // "17". It is taken off for this one call and put back so that typing is filtered again.
        input->setValidator(nullptr);
        input->setText(t);
        input->setValidator(filter);
    });
    // Listens to the field rather than the input, so text set by the holder itself also redraws
    // the preview.
    if (onChanged)
        connect(&field, &TextField::textChanged, this, [onChanged] { onChanged(); });
    col->addWidget(caption);
    col->addWidget(input);
    m_inputs.append({input, colour});
    m_fieldLabels.append(caption);
    *edit = input;
    return box;
}

// The value label is handed out through value for later updates. The caption's object name is what
// render() searches for when it applies colours.
QWidget *AddEditDialog::previewStat(const QString &caption, QLabel **value)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *c = plainLabel(caption, box);
    c->setObjectName(u"previewCaption"_s);
    c->setAlignment(Qt::AlignCenter);
    auto *v = plainLabel(QString(), box);
    v->setAlignment(Qt::AlignCenter);
    col->addWidget(c);
    col->addWidget(v);
    *value = v;
    return box;
}

// Text that does not parse, as well as infinity and NaN, counts as 0, so the preview can be
// computed while a number is half typed.
double AddEditDialog::previewNumber(const QString &text)
{
    const auto value = JsonRules::parseReal(text);
    return value && std::isfinite(*value) ? *value : 0.0;
}

double AddEditDialog::previewPrice() const
{
    return m_holder ? previewNumber(m_holder->priceController.text()) : 0.0;
}

double AddEditDialog::previewCost() const
{
    return m_holder ? previewNumber(m_holder->costController.text()) : 0.0;
}

double AddEditDialog::profitUnit() const
{
    return previewPrice() - previewCost();
}

// The profit as a percentage of the selling price, not of the cost: a price of 50 and a cost of 40
// give 20, a price of 40 and a cost of 50 give -25. A price of 0 gives 0 instead of a division by
// zero.
double AddEditDialog::margin() const
{
    const double price = previewPrice();
    return price > 0 ? (price - previewCost()) / price * 100 : 0.0;
}

// Empty while no products model is loaded. Categories of another type, or with none, are left out.
QList<CategoryModel> AddEditDialog::offeredCategories()
{
    QList<CategoryModel> offered;
    const auto &model = std::as_const(AppGlobals::productsModel);
    if (!model)
        return offered;
    for (const CategoryModel &c : model->categories)
        if (c.categoryType && *c.categoryType == u"products"_s)
            offered.append(c);
    return offered;
}

void AddEditDialog::buildChips()
{
    // The old chips are deleted at once, so this must not run from a chip's own click; that
    // handler calls renderChips() instead. The list is cleared because qDeleteAll() leaves its
    // pointers dangling.
    qDeleteAll(m_chips);
    m_chips.clear();
    const QList<CategoryModel> offered = offeredCategories();
    for (const CategoryModel &c : offered) {
        const QString title = c.categoryTitle.value_or(QString());
        auto *chip = new QPushButton(m_chipArea);
        chip->setObjectName(u"categoryChip"_s);
        chip->setProperty("title", title);
        QString shown = title;
        // Qt reads a single & in button text as a shortcut mark, so "A&B" is shown by writing
        // "A&&B". The title property keeps the plain title for the comparison in renderChips().
        chip->setText(shown.replace(u'&', u"&&"_s));
        chip->setAccessibleName(title);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, title] {
            AppGlobals::selectedCategory = title;
            renderChips();
        });
        m_chipArea->layout()->addWidget(chip);
        m_chips.append(chip);
    }
    m_noCategories->setVisible(offered.isEmpty());
    m_chipArea->setVisible(!offered.isEmpty());
    renderChips();
}

void AddEditDialog::renderChips()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this);
    for (QPushButton *chip : std::as_const(m_chips)) {
        // The choice is read from the global title each time, so a title that matches no chip
        // leaves them all unchosen.
        const bool chosen = chip->property("title").toString() == AppGlobals::selectedCategory;
        chip->setProperty("chosen", chosen);
        // Border and padding add up to the same in both styles, 2 + 5 and 1 + 6 vertically, 2 + 13
        // and 1 + 14 horizontally, so the thicker border does not enlarge a chosen chip.
        chip->setStyleSheet(
            chosen ? u"QPushButton{background:%1;color:%2;border:2px solid %3;border-radius:16px;padding:5px "
                     u"13px;"
                     u"font-size:12px;font-weight:700;}"_s.arg(
                         css(GlobalColors::withOpacity(GlobalColors::primary, 0.18)), css(text),
                         css(GlobalColors::primary))
                   : u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;padding:6px "
                     u"14px;"
                     u"font-size:12px;font-weight:400;}QPushButton:hover{border-color:%4;}"_s.arg(
                         css(surface), css(text), css(border), css(GlobalColors::primaryLight)));
    }
}

void AddEditDialog::renderPreview()
{
    const bool shown = previewPrice() > 0 || previewCost() > 0;
    // isVisibleTo() tells whether the box would show together with the dialog. isVisible() would
    // be false for as long as the dialog itself is not on screen, as during construction.
    const bool wasShown = m_preview->isVisibleTo(this);
    m_preview->setVisible(shown);
    const double profit = profitUnit();
    m_profit->setText(Money::shop(profit));
    double m = margin();
    // Anything under 0.05 rounds to 0.0 at one decimal, and a tiny loss would read "-0.0": a price
    // of 10000 with a cost of 10001 is -0.01 percent.
    if (std::abs(m) < 0.05)
        m = 0;
    m_margin->setText(isolated(QString::number(m, 'f', 1) + u'%'));
    const QColor target = profit >= 0 ? GlobalColors::success : GlobalColors::error;
    m_preview->setProperty("positive", profit >= 0);
    // Compares with the colour being headed for, not the one on screen, so typing during a fade
    // does not restart it. A new fade begins at the current colour. A profit of exactly 0 counts
    // as positive.
    if (target != m_previewTint->endValue().value<QColor>()) {
        m_previewTint->stop();
        m_previewTint->setStartValue(m_previewColour);
        m_previewTint->setEndValue(target);
        m_previewTint->start();
    }
    if (shown != wasShown)
        fitHeight();
}

void AddEditDialog::renderSave()
{
    // A holder that is gone counts as not loading, so the button does not stay locked with a
    // spinner.
    const bool loading = m_holder && m_holder->is<ProductsLoading>();
    m_save->setEnabled(!loading);
    m_save->setText(loading ? QString() : (isEdit ? u"حفظ التعديل"_s : u"إضافة المنتج"_s));
    m_saveSpinner->setVisible(loading);
}

// Sets the styles that depend on the theme and runs again through the watch set up in the
// constructor. The preview box and the profit figure are left to the tint animation, which would
// overwrite them anyway.
void AddEditDialog::render()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    m_titleLabel->setStyleSheet(u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(text)));
    m_scroll->setStyleSheet(dialogScrollSheet(border));
    m_categoryCaption->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;"_s.arg(css(text)));
    m_noCategories->setStyleSheet(u"color:%1;font-size:12px;"_s.arg(css(secondary)));
    for (const auto &[input, colour] : std::as_const(m_inputs))
        input->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                             u"padding:8px 10px;font-size:13px;}QLineEdit:focus{border:2px solid %4;}"_s.arg(
                                 css(surface), css(text), css(border), css(colour)));
    for (QLabel *caption : m_preview->findChildren<QLabel *>(u"previewCaption"_s))
        caption->setStyleSheet(u"color:%1;font-size:11px;"_s.arg(css(secondary)));
    m_addCategory->setStyleSheet(u"QPushButton{background:%1;color:%2;border:1px solid "
                                 u"%3;border-radius:10px;padding:8px 16px;font-weight:700;}"
                                 u"QPushButton:hover{background:%3;}"_s.arg(
                                     css(GlobalColors::withOpacity(GlobalColors::warning, 0.14)),
                                     css(GlobalColors::warning),
                                     css(GlobalColors::withOpacity(GlobalColors::warning, 0.35))));
    m_cancel->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;"
        u"padding:9px 20px;}QPushButton:hover{background:%3;}"_s.arg(css(secondary), css(border),
                                                                     css(surface)));
    m_save->setStyleSheet(
        u"QPushButton{background:%1;color:white;border:none;border-radius:12px;padding:9px 22px;"
        u"font-weight:700;}QPushButton:hover{background:%2;}QPushButton:disabled{background:%3;}"_s.arg(
            css(GlobalColors::primary), css(GlobalColors::primaryLight),
            css(GlobalColors::withOpacity(GlobalColors::primary, 0.6))));
    renderChips();
}

void AddEditDialog::fitHeight()
{
    fitDialogScroll(this, m_scroll, 210);
}

void AddEditDialog::save()
{
    // A second click while the holder is still working is ignored, so one product is not sent
    // twice.
    if (!m_holder || m_holder->is<ProductsLoading>())
        return;
    if (isEdit && product) {
        // The edit travels as trimmed text, prices included; nothing is parsed or checked here. A
        // record without an id sends 0. The dialog stays open until the holder reports a success
        // that closes it.
        ProductChange change;
        change.category = AppGlobals::selectedCategory;
        change.code = m_holder->codeController.text().trimmed();
        change.cost = m_holder->costController.text().trimmed();
        change.id = product->productId.value_or(0);
        change.name = m_holder->nameController.text().trimmed();
        change.price = m_holder->priceController.text().trimmed();
        m_holder->updateProduct(std::move(change));
    } else {
        // Needs no arguments, because the inputs have already written their text into the holder's
        // fields.
        m_holder->addProduct();
    }
}

QCoro::Task<> AddEditDialog::addCategory()
{
    if (!m_holder)
        co_return;
    // Dialog and holder can both be destroyed while the request runs, so they are watched through
    // QPointer, and no member is touched after the wait until self has been checked.
    QPointer<AddEditDialog> self(this);
    QPointer<ProductsCubit> holder = m_holder;
    // Read before the wait, since the field may hold other text by the time the request returns.
    const QString typed = holder->newCategoryController.text().trimmed();
    try {
        co_await holder->addProductCategory();
    } catch (const std::exception &) {
        // The holder reports its own failures; the dialog only redraws.
    }
    if (!self)
        co_return;
    // The category is chosen as the backend stores it (trimmed, small letters), so its chip matches.
    if (!typed.isEmpty())
        AppGlobals::selectedCategory = ProductsCubit::categoryTitleFor(typed);
    // The chips are rebuilt from the products model as it stands after the request, and they may
    // now take more rows, so the height is fitted again.
    buildChips();
    fitHeight();
}
