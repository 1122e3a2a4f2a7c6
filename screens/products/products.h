#pragma once

#include "components/general/feature_page.h"
#include "components/general/side_panel_slot.h"
#include "models/products_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ChipRow;
class PageTopBar;
class ProductsCubit;
class ProductsTable;
class SearchBox;
class SummaryStrip;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The products page: top bar with the actions, five summary cards over the whole catalogue, the
// search, sort and category chips, the table, and the side panel of the product shown. It
// provides a holder of its own and starts its catalogue fetch when built.
class ProductsScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsScreen2(QWidget *parent);
    ~ProductsScreen2() override;

    ProductsCubit *cubit() const { return m_cubit; }
    // The records the table shows, in its order.
    const ProductRows &visible() const;
    // The record the side panel shows, or null.
    const Product *selected() const { return m_shown.get(); }
    QString sortKey() const;
    QString category() const;

    // For tests.
    QLineEdit *searchEdit() const { return m_search; }
    QAction *clearSearchAction() const;
    QPushButton *sortButton() const { return m_sort; }
    QMenu *sortMenu() const { return m_sortMenu; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QList<QPushButton *> categoryChips() const;
    ProductsTable *table() const { return m_table; }
    QWidget *panel() const { return m_panel; }
    SidePanelSlot *panelRegion() const { return m_panelRegion; }
    QPushButton *refreshButton() const { return m_refresh; }
    // Null for a user without "products_add".
    QPushButton *exportButton() const { return m_export; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *addButton() const { return m_add; }
    // Null for a user without "products_edit".
    QPushButton *bulkDeleteButton() const { return m_bulkDelete; }
    QLabel *selectionBadge() const { return m_badge; }
    QWidget *spinner() const;
    // The value label of summary card i (0 to 4), and its subtitle.
    QLabel *cardValue(int i) const;
    QLabel *cardSubtitle(int i) const;

    // The row taps of the table.
    void toggleShown(const Product &product);
    void setShown(const Product *product);
    void setSortKey(const QString &key);
    void setCategory(const QString &title);

private:
    QWidget *buildTopBar();
    QWidget *buildCards();
    QWidget *buildToolbar();
    void applyTheme();
    void onState();
    void render();
    void renderTopBar(bool loading);
    void renderCards();
    void renderToolbar();
    void renderChips();
    void showPanel();
    void openEdit(const Product &product);
    void openDelete(const Product &product);

    ProductsCubit *m_cubit;
    QWidget *m_body = nullptr;

    PageTopBar *m_topBar;
    QLabel *m_badge;
    QPushButton *m_bulkDelete = nullptr;
    QPushButton *m_refresh;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_add = nullptr;

    SummaryStrip *m_strip;

    SearchBox *m_searchBox;
    QLineEdit *m_search;
    QPushButton *m_sort;
    QMenu *m_sortMenu;
    QPushButton *m_selectAll;
    ChipRow *m_chips;

    ProductsTable *m_table;
    SidePanelSlot *m_panelRegion;
    QPointer<QWidget> m_panel;

    // The product the side panel shows.
    ProductRecord m_shown;
    // Last: it goes first, taking the body before the holder.
    FeaturePage<ProductsCubit> m_skeleton;
};
