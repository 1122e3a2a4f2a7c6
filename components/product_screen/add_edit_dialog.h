#pragma once

#include "components/general/app_dialog.h"
#include "models/products_model.h"
#include "src/app_colors.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class ProductsCubit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class TextField;

// Prepares the holder's fields and opens the dialog modally; returns at once.
// Adding (isEdit false, or no product) empties the fields, the chosen category and the table's
// checks; editing fills them from the product. Opens nothing for a user without the key
// ("products_add" to add, "products_edit" to change).
void showAddEditDialog(QWidget *context, ProductsCubit *holder, bool isEdit,
                       std::optional<Product> product = std::nullopt);

// The add and edit product dialog. Everything typed lives in the holder's fields and the chosen
// category in AppGlobals::selectedCategory; the dialog closes itself when the holder reports an
// accepted add or update, and on "إلغاء" (which empties the fields) or a tap outside (which keeps
// them). Found in tests as a child of the window.
class AddEditDialog : public AppDialog
{
    Q_OBJECT
public:
    AddEditDialog(QWidget *context, ProductsCubit *holder, bool isEdit, std::optional<Product> product);

    const bool isEdit;
    const std::optional<Product> product;

    // A price or cost text read as a decimal number; 0 when it does not read as a finite one.
    static double previewNumber(const QString &text);
    double previewPrice() const;
    double previewCost() const;
    double profitUnit() const;
    // (price - cost) / price * 100 when the price is above 0, else 0.
    double margin() const;
    // The categories offered: those of the catalogue whose type is "products", in stored order.
    static QList<CategoryModel> offeredCategories();

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *priceEdit() const { return m_price; }
    QLineEdit *costEdit() const { return m_cost; }
    // Null when editing.
    QLineEdit *quotaEdit() const { return m_quota; }
    QLineEdit *newCategoryEdit() const { return m_newCategory; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addCategoryButton() const { return m_addCategory; }
    QWidget *previewBox() const { return m_preview; }
    QLabel *profitLabel() const { return m_profit; }
    QLabel *marginLabel() const { return m_margin; }
    QLabel *noCategoriesLabel() const { return m_noCategories; }
    QList<QPushButton *> categoryChips() const { return m_chips; }

    void save();
    QCoro::Task<> addCategory();

private:
    // A labelled single-line input bound to a holder field; the colour tints the label, the icon
    // and the focused border. A number field drops every character but the digits 0-9 and ".".
    QWidget *dialogField(TextField &field, const QString &icon, const QString &label, QLineEdit **edit,
                         const QColor &colour = GlobalColors::primaryLight, bool isNumber = false,
                         std::function<void()> onChanged = {});
    QWidget *previewStat(const QString &caption, QLabel **value);
    void buildChips();
    void renderChips();
    void renderPreview();
    void renderSave();
    void render();
    void fitHeight();

private:
    QPointer<ProductsCubit> m_holder;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_cost = nullptr;
    QLineEdit *m_quota = nullptr;
    QLineEdit *m_newCategory = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_addCategory = nullptr;
    QWidget *m_saveSpinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_preview = nullptr;
    QFrame *m_previewRule = nullptr;
    QLabel *m_profit = nullptr;
    QLabel *m_margin = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_categoryCaption = nullptr;
    QLabel *m_noCategories = nullptr;
    QWidget *m_chipArea = nullptr;
    QList<QPushButton *> m_chips;
    QList<QLabel *> m_fieldLabels;
    QVariantAnimation *m_previewTint = nullptr;
    QColor m_previewColour;
    // Inputs with their accent, restyled on a theme switch.
    QList<QPair<QLineEdit *, QColor>> m_inputs;
};
