#pragma once

#include "components/general/painted_row_delegate.h"
#include "models/transactions_model.h"
#include "models/users_model.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFrame>
#include <QWidget>

#include <optional>

class EmployeeTxChip;
class QLabel;
class QStackedWidget;
class QTableView;

// The rows of the transactions tab: the transactions that pass the filter, by their index in the
// employee's list.
class EmployeeTxModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { type, client, total, cash, bank, status, date, columnCount_ };

    EmployeeTxModel(QList<Transactions> transactions, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(QList<int> rows);
    // The index in the employee's list of a shown row; -1 when out of range.
    int source(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : -1; }
    const Transactions *at(int row) const;
    const QList<Transactions> &transactions() const { return m_transactions; }

    // A cell's text as drawn (the type cell: the type label).
    static QString cellText(const Transactions &tx, int column);

private:
    QList<Transactions> m_transactions;
    QList<int> m_rows;
};

// Draws one transaction row: type tile, label and number, client, amounts, status chip, date.
class EmployeeTxDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 54;

    EmployeeTxDelegate(EmployeeTxModel *model, QTableView *view);

protected:
    void paintCell(QPainter *painter, const Cell &cell) const override;

private:
    EmployeeTxModel *m_model;
};

// The first tab of the employee profile: filter chips, count, column titles and the rows of the
// employee's transactions, or the empty state. It keeps the filter; the page keeps the selection.
class EmployeeTransactionsTab : public QWidget
{
    Q_OBJECT
public:
    EmployeeTransactionsTab(QWidget *parent, const Users &employee);

    QString filter() const { return m_filter; }
    // Highlights the row of the transaction at index in the employee's list (none: no row).
    void setSelected(std::optional<int> index);
    std::optional<int> selected() const { return m_selected; }

    QTableView *view() const { return m_view; }
    EmployeeTxModel *model() const { return m_model; }
    EmployeeTxDelegate *delegate() const { return m_delegate; }
    QList<EmployeeTxChip *> chips() const { return m_chips; }
    QLabel *countLabel() const { return m_count; }
    bool showsEmptyState() const;

signals:
    // A row was tapped: its index in the employee's transactions list.
    void transactionPicked(int index);
    void filterChanged(const QString &filter);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFilter(const QString &filter);
    void render();
    void applyTheme();
    void sizeColumns();

    QString m_filter;
    std::optional<int> m_selected;
    QList<EmployeeTxChip *> m_chips;
    QFrame *m_pill;
    QLabel *m_pillIcon;
    QLabel *m_count;
    QWidget *m_header;
    QList<QLabel *> m_headerLabels;
    QStackedWidget *m_stack;
    EmployeeTxModel *m_model;
    EmployeeTxDelegate *m_delegate;
    QTableView *m_view;
    QLabel *m_emptyIcon;
    QLabel *m_emptyText;
};
