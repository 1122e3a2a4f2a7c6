#pragma once

#include "components/general/painted_row_delegate.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>

class CashierCubit;
class QStackedWidget;
class QTableView;
class QLabel;
class QLineEdit;

// The cart's lines: product, unit value, quantity, line total, actions.
class CartModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { product, price, quantity, total, actions, columnCount_ };

    CartModel(CashierCubit *cubit, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Follows the holder's cart.
    void reload();

private:
    CashierCubit *m_cubit;
    int m_rows = 0;
};

// Draws the cells and their buttons, and runs the buttons on the holder once the view is done
// with the click (a press may empty the cart).
class CartDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 58;
    enum Button { priceChip, minus, plus, edit, remove };

    CartDelegate(CashierCubit *cubit, QAbstractItemView *view);

    // Where the buttons of a cell lie.
    static QRect chipRect(const QRect &cell, int textWidth);
    static QRect minusRect(const QRect &cell);
    static QRect plusRect(const QRect &cell);
    static QRect editRect(const QRect &cell);
    static QRect deleteRect(const QRect &cell);

    // The price chip (the edit button beside it does the same for a screen reader), minus, plus,
    // edit and delete.
    QList<RowButton> buttons(const QModelIndex &index) const override;
    // The line's product, price, quantity and total.
    QString rowName(const QModelIndex &index) const override;

signals:
    void editRequested(int row);

protected:
    void paintCell(QPainter *painter, const Cell &cell) const override;
    void paintButton(QPainter *painter, const Cell &cell, const RowButton &button) const override;

private:
    CashierCubit *m_cubit;
};

// The table with its header, or the empty-cart placeholder.
class CartTable : public QWidget
{
    Q_OBJECT
public:
    CartTable(CashierCubit *cubit, QWidget *parent);

    void render();
    void applyTheme();
    QTableView *view() const { return m_view; }
    bool showsPlaceholder() const;
    // Opens the line edit dialog for the line at row.
    void openEditDialog(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizeColumns();

    CashierCubit *m_cubit;
    CartModel *m_model;
    QStackedWidget *m_stack;
    QWidget *m_header;
    QList<QLabel *> m_headerLabels;
    QTableView *m_view;
    QWidget *m_empty;
    QLabel *m_emptyIcon;
    QLabel *m_emptyTitle;
    QLabel *m_emptyHint;
};

// Edits a line's unit value and quantity through the holder's two fields.
class CartLineDialog : public QDialog
{
    Q_OBJECT
public:
    CartLineDialog(CashierCubit *cubit, int row, QWidget *parent);

    QLineEdit *priceEdit() const { return m_price; }
    QLineEdit *quantityEdit() const { return m_quantity; }
    // Saves and closes; stays open when the fields cannot be read.
    void save();

private:
    CashierCubit *m_cubit;
    int m_row;
    QLineEdit *m_price;
    QLineEdit *m_quantity;
};
