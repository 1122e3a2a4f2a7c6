#pragma once

#include "components/general/painted_row_delegate.h"
#include "models/transactions_model.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFrame>

#include <optional>

class ListStates;
class QLabel;
class QTableView;

// The transactions page's own texts, shared by the rows and the detail panel; a type's colour and
// icon are the page kit's (TxTexts) with every kind told apart.
namespace TxLook {

// The type tabs' colours and icons: those of the tab's first kind, "الكل" primary with an inbox.
QColor tabColor(const QString &tab);
QString tabIcon(const QString &tab);
// "0", the cash customer, when the transaction has no client id.
QString clientId(const Transactions &tx);
// Cash plus bank covers the price; false when an amount is missing or not a number.
bool paidInFull(const Transactions &tx);
// The style sheet of a filled primary button (the dialog's "تطبيق", the panel's pay button): white
// text, darker on hover, faded while disabled; padding is a " padding: ...;" declaration or empty.
QString primaryButtonSheet(const QString &padding = QString());

} // namespace TxLook

// The rows of the transactions table: the page's displayed list, held with its list.
class TransactionsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { icon, type, person, total, cash, bank, lines, status, by, date, columnCount_ };
    // Width weights of the columns, in order.
    static const int weights[columnCount_];
    static QString title(int column);

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(TransactionRows rows);
    const TransactionRows &rows() const { return m_rows; }
    const Transactions *at(int row) const
    {
        return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
    }
    int rowOf(const Transactions *record) const { return int(m_rows.rowOf(record)); }

    // A cell's text as drawn.
    static QString cellText(const Transactions &tx, int column);

private:
    TransactionRows m_rows;
};

// Draws one transaction row: type badge, label and number, person (a link for a registered
// client), amounts, line count, status chip, creator and date; the background fades over 150 ms.
// A tap on the link opens the client, anywhere else on the row the row.
class TransactionRowDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;

    TransactionRowDelegate(TransactionsTableModel *model, QTableView *view);

    void setSelected(const Transactions *record);
    const Transactions *selected() const { return m_selected; }
    // Where the client's name link lies in a person cell; empty for a cash customer.
    QRect linkRect(const QRect &cell, const Transactions &tx) const;

    // The client's name link.
    QList<RowButton> buttons(const QModelIndex &index) const override;
    std::function<void()> tap(const QModelIndex &index) const override;

signals:
    void rowTapped(const Transactions *record);
    void clientTapped(const Transactions *record);

protected:
    RowPaint::State stateOf(int row) const override;
    void paintCell(QPainter *painter, const Cell &cell) const override;
    void paintButton(QPainter *painter, const Cell &cell, const RowButton &button) const override;

private:
    TransactionsTableModel *m_model;
    const Transactions *m_selected = nullptr;
};

// The table card: column titles, the rows (or the spinner, or the empty state) and the footer
// with the count.
class TransactionsTable : public QFrame
{
    Q_OBJECT
public:
    explicit TransactionsTable(QWidget *parent);

    void render(TransactionRows rows, bool loading, bool searching, const Transactions *selected);
    void applyTheme();

    QTableView *view() const { return m_view; }
    TransactionsTableModel *model() const { return m_model; }
    TransactionRowDelegate *delegate() const { return m_delegate; }
    // 0 rows, 1 spinner, 2 empty state.
    int bodyPage() const;
    QLabel *countLabel() const { return m_count; }
    QLabel *searchChip() const { return m_searchChip; }
    // Where row's cell in column lies in the view's viewport.
    QRect cellRect(int row, int column) const;

signals:
    void rowTapped(const Transactions *record);
    void clientTapped(const Transactions *record);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizeColumns();

    TransactionsTableModel *m_model;
    TransactionRowDelegate *m_delegate;
    QWidget *m_header;
    QList<QLabel *> m_headerLabels;
    ListStates *m_states;
    QTableView *m_view;
    QWidget *m_footer;
    QLabel *m_count;
    QLabel *m_searchChip;
};
