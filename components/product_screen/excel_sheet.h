#pragma once

#include "components/product_screen/bulk_import.h"

#include "components/general/app_dialog.h"
#include <QCoroTask>

#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

class ProductsCubit;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QWidget;

// Opens the bulk import over the page, with the page's products holder, and completes when the
// dialog has closed.
QCoro::Task<> showBulkImportSheet(QWidget *page, ProductsCubit *cubit);

// Import of products from an .xlsx file in three steps: pick the file, map its columns to the
// product fields, review and edit the rows; then one upload through the products holder.
class BulkImportDialog : public AppDialog
{
    Q_OBJECT
public:
    enum class Step { pick, map, preview };

    // Over context's window; call open() to show it.
    BulkImportDialog(QWidget *context, ProductsCubit *cubit);
    ~BulkImportDialog() override;

    // The file the next pick takes instead of asking the user; an empty text is a cancelled
    // picker. Used once.
    static void setNextFileName(const QString &path);

    Step step() const { return _step; }
    // Whether the dialog closed after an accepted upload.
    bool accepted() const { return _accepted; }
    const QStringList &headers() const { return _sheet.headers; }
    const BulkImport::Mapping &mapping() const { return _mapping; }
    void setMapping(BulkImport::Field field, const std::optional<QString> &header);
    ReviewModel *reviewModel() const { return _model; }

    // The steps' actions, as the main button starts them.
    QCoro::Task<> pickFile();
    void parseProducts();
    QCoro::Task<> upload();
    void goBack();

signals:
    // A picked file has been read (or failed to be); the dialog shows the outcome.
    void fileRead();
    // A message bar was shown.
    void messageShown(const QString &message, bool error);
    // An upload ended without closing the dialog.
    void uploadFailed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildPickStep();
    QWidget *buildMapStep();
    QWidget *buildPreviewStep();
    QWidget *buildFooter();
    void setStep(Step step);
    void render();
    void renderMapping();
    void fitSize();
    void snack(const QString &message, bool error);
    void placeSnack();
    void applyTheme();

    QPointer<ProductsCubit> _cubit;
    Step _step = Step::pick;
    BulkImport::Sheet _sheet;
    BulkImport::Mapping _mapping;
    ReviewModel *_model;
    bool _uploading = false;
    bool _accepted = false;
    bool _reading = false;
    std::shared_ptr<std::atomic_bool> _cancelRead = std::make_shared<std::atomic_bool>(false);

    QWidget *_stepIndicator = nullptr;
    QStackedWidget *_body = nullptr;
    QLabel *_countBadge = nullptr;
    QProgressBar *_readProgress = nullptr;
    QPushButton *_pickZone = nullptr;
    QLabel *_loadedBanner = nullptr;
    QList<QComboBox *> _combos;
    QList<QLabel *> _badges;
    QList<QWidget *> _mapRows;
    QLineEdit *_search = nullptr;
    QPushButton *_deleteResults = nullptr;
    QTableView *_table = nullptr;
    QWidget *_noResults = nullptr;
    QPushButton *_back = nullptr;
    QPushButton *_main = nullptr;
    QWidget *_snackBar = nullptr;
    QLabel *_snackIcon = nullptr;
    QLabel *_snackText = nullptr;
    QTimer *_snackTimer = nullptr;
    QTimer *_spin = nullptr; // turns the main button's spinner while it waits
    int _spinAngle = 0;
};
