#pragma once

#include "components/general/detail_parts.h"
#include "components/general/painted_row_delegate.h"
#include "components/general/tx_item_lines.h"
#include "models/transactions_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QListView;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The client profile's own choices among the transaction texts of the page kit (TxTexts).
namespace ClientTx {

// The filter chips, in order.
const QStringList &filters();
// "sale" success, "inventory" information, both returns warning, anything else the secondary text.
QColor typeColor(const std::optional<QString> &type, const QWidget *context);
QString typeIcon(const std::optional<QString> &type);
// The creation date up to its first blank, "-" when absent.
QString date(const Transactions &tx);

} // namespace ClientTx

// The rows of the profile's list: the client's transactions that pass the filter.
class ClientTxModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setTransactions(QList<Transactions> all, const QString &filter);
    void setFilter(const QString &filter);
    const QList<Transactions> &all() const { return m_all; }
    // The filtered transaction of a row; null out of range.
    const Transactions *at(int row) const;
    // The row showing the record at index in all(), -1 when it is filtered out.
    int rowOf(int index) const { return int(m_rows.indexOf(index)); }
    int source(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : -1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Transactions> m_all;
    QList<int> m_rows;
    QString m_filter;
};

// One row in the heading's columns "#" 1, "النوع" 2, "الإجمالي" 2, "نقدي" 2, "بنك" 2, "الحالة" 2,
// "التاريخ" 3: type tile, label over the number, amounts, status pill and date.
class ClientTxDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int shares[] = {1, 2, 2, 2, 2, 2, 3};

    ClientTxDelegate(ClientTxModel *model, QListView *view);

    // The cells of a row, in reading order (right to left), with padding at the sides.
    static QList<QRect> cells(const QRect &row);

protected:
    void paintCell(QPainter *painter, const Cell &cell) const override;

private:
    ClientTxModel *m_model;
};

// The detail panel of one transaction: header with type and number and a close control, then
// the payment details, further information and the product lines, scrolling.
class ClientTxPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ClientTxPanel(QWidget *parent);

    void showTransaction(const Transactions &tx, const QString &symbol);
    void render();

    QToolButton *closeButton() const { return m_close; }
    QListView *itemsView() const { return m_items; }
    TxItemsModel *itemsModel() const { return m_itemsModel; }
    // The lines of a section as "label: value", top to bottom.
    QStringList lines(const QString &section) const;
    QLabel *itemsTitle() const { return m_itemsTitle; }

signals:
    void closeRequested();

private:
    struct Line
    {
        QString label;
        QString value;
        QColor colour; // invalid: the primary text colour
        bool bold = false;
        bool rule = false;
    };
    QFrame *section(const QString &title, QVBoxLayout **body, QLabel **titleLabel);
    void fill(QVBoxLayout *body, const QList<Line> &lines);

    std::optional<Transactions> m_tx;
    QString m_symbol;
    DetailParts::Head m_head;
    QFrame *m_frame;
    QToolButton *m_close;
    QScrollArea *m_scroll;
    QList<QFrame *> m_sections;
    QList<QLabel *> m_sectionTitles;
    QVBoxLayout *m_payBody = nullptr;
    QVBoxLayout *m_infoBody = nullptr;
    QList<Line> m_pay;
    QList<Line> m_info;
    QLabel *m_itemsTitle = nullptr;
    QList<QLabel *> m_itemHeads;
    QFrame *m_itemsRule = nullptr;
    TxItemsModel *m_itemsModel;
    TxItemDelegate *m_itemLines;
    QListView *m_items;
};
