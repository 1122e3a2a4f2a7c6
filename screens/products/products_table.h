#pragma once

#include "components/general/painted_row_delegate.h"

#include "models/products_model.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

class ListStates;
class ProductsCubit;
class QLabel;
class QTableView;
class QToolButton;

// The rows the products table shows: the page's visible list, held with its catalogue list.
class ProductsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        check,
        code,
        product,
        category,
        price,
        cost,
        stock,
        sold,
        revenue,
        profit,
        actions,
        columnCount_
    };
    // The check box's width, and the width weights of the columns after it, in order.
    static constexpr int checkWidth = 36;
    static const int weights[columnCount_ - 1];

    ProductsTableModel(ProductsCubit *cubit, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(ProductRows rows);
    const ProductRows &rows() const { return m_rows; }
    const Product *at(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr; }
    ProductsCubit *cubit() const { return m_cubit; }

    // The texts of the cells, as drawn.
    static QString cellText(const Product &product, int column);

private:
    ProductsCubit *m_cubit;
    ProductRows m_rows;
};

// What a row looks like and what its parts do; the page fills it in.
struct ProductRowHooks
{
    std::function<const Product *()> shown;
    std::function<bool()> mayEdit;
    std::function<void(const Product &)> tap;
    std::function<void(const Product &)> check;
    std::function<void(const Product &)> edit;
    std::function<void(const Product &)> remove;
};

// Draws one product row: check box, code badge, name, category, prices, stock badge, sales,
// revenue, profit and the edit and delete icons; its taps run the page's hooks.
class ProductRowDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 50;
    enum Button { checkBox, edit, remove };

    ProductRowDelegate(ProductsTableModel *model, ProductRowHooks hooks, QTableView *view);

    // Where the icons of an actions cell lie (null rects when not shown).
    QRect editRect(const QRect &cell) const;
    QRect deleteRect(const QRect &cell) const;
    static QRect checkRect(const QRect &cell);

    // The check box (its whole cell takes a click), the edit and the delete icons.
    QList<RowButton> buttons(const QModelIndex &index) const override;
    std::function<void()> tap(const QModelIndex &index) const override;
    // The product's name, code, category, price and stock.
    QString rowName(const QModelIndex &index) const override;

protected:
    // Selected: the row the panel shows; checked: the holder's checks hold its record.
    RowPaint::State stateOf(int row) const override;
    void paintCell(QPainter *painter, const Cell &cell) const override;
    void paintButton(QPainter *painter, const Cell &cell, const RowButton &button) const override;

private:
    ProductsTableModel *m_model;
    ProductRowHooks m_hooks;
};

// The table card: header line with the select-all box and column titles, the rows (or a spinner,
// or the empty state) and the footer with the counts.
class ProductsTable : public QFrame
{
    Q_OBJECT
public:
    ProductsTable(ProductsCubit *cubit, ProductRowHooks hooks, QWidget *parent);

    // Redraws with the visible list; category is the page's filter ("الكل" for none).
    void render(ProductRows rows, bool loading, const QString &category);
    void applyTheme();

    QTableView *view() const { return m_view; }
    ProductsTableModel *model() const { return m_model; }
    ProductRowDelegate *delegate() const { return m_delegate; }
    QToolButton *headerCheck() const { return m_headerCheck; }
    // The header box is ticked: something is checked and as many products as there are rows.
    bool headerTicked() const { return m_headerTicked; }
    // 0 rows, 1 spinner, 2 empty state.
    int bodyPage() const;
    QLabel *countLabel() const { return m_count; }
    QLabel *categoryLabel() const { return m_categoryChip; }
    QLabel *checkedLabel() const { return m_checked; }
    // Where row's cell in column lies in the view's viewport.
    QRect cellRect(int row, int column) const;

signals:
    void checkAllRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizeColumns();
    void renderHeaderCheck();

    ProductsCubit *m_cubit;
    ProductsTableModel *m_model;
    ProductRowDelegate *m_delegate;
    QWidget *m_header;
    QToolButton *m_headerCheck;
    bool m_headerTicked = false;
    QList<QLabel *> m_headerLabels;
    ListStates *m_stack;
    QTableView *m_view;
    QWidget *m_footer;
    QLabel *m_count;
    QLabel *m_categoryChip;
    QLabel *m_checked;
};

// The two deletion confirmations. Each opens an in-window dialog and returns at once; "حذف"
// empties the checks where needed and starts the holder's deletion, then runs done.
void confirmDelete(QWidget *context, ProductsCubit *cubit, const Product &product,
                   std::function<void()> done);
void confirmBulkDelete(QWidget *context, ProductsCubit *cubit, std::function<void()> done);
