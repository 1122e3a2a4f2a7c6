#pragma once

#include "models/transactions_model.h"
#include "models/users_model.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QColor>
#include <QFrame>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVariantAnimation;
class RowFade;

// Texts, icons and colours of an employee's transactions, shared by the rows and the side panel.
namespace EmployeeTx {

// The filter chips, in order; "الكل" lists everything.
const QStringList &filters();
// Indexes into transactions of those that pass the filter, in list order.
QList<int> filtered(const QList<Transactions> &transactions, const QString &filter);

// "sale" green, "inventory" blue, both returns amber, "expense" red, anything else the secondary text.
QColor typeColor(const std::optional<QString> &type, const QWidget *context);
// Material icon names; the panel's differs from the row's for an expense only.
QString rowIcon(const std::optional<QString> &type);
QString panelIcon(const std::optional<QString> &type);

// "#" and the sequence number, or the id when there is none.
QString number(const Transactions &tx);
// The amount with two decimals, "-" when absent.
QString amount(const std::optional<double> &value);
// The first ten characters of the creation time, "-" when absent or empty.
QString date(const Transactions &tx);
// The client's name, "نقدي" when absent.
QString client(const Transactions &tx);
// Paid in full: cash plus bank is at least the price; none when an amount is absent.
std::optional<bool> paidInFull(const Transactions &tx);
// "مكتملة" / "غير مكتملة", "-" when an amount is absent.
QString status(const Transactions &tx);
// Unit price times quantity, a missing price counting as 0 and a missing quantity as 1.
double lineTotal(const TransactionItem &item);

} // namespace EmployeeTx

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
class EmployeeTxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 54;

    EmployeeTxDelegate(EmployeeTxModel *model, QTableView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // First that applies: selected, hovered, odd; none otherwise.
    QColor rowBackground(int row) const;
    void setSelected(std::optional<int> source);
    int hoveredRow() const { return m_hovered; }
    void setHoveredRow(int row);

private:
    EmployeeTxModel *m_model;
    QTableView *m_view;
    RowFade *m_fade;
    std::optional<int> m_selected;
    int m_hovered = -1;
};

// A filter chip: icon and text, its selected look fading in and out over 180 ms.
class EmployeeTxChip : public QAbstractButton
{
    Q_OBJECT
public:
    EmployeeTxChip(const QString &text, const QString &icon, QWidget *parent);

    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    bool m_chosen = false;
    double m_level = 0; // 0 plain, 1 selected
    QVariantAnimation *m_anim;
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
    bool eventFilter(QObject *watched, QEvent *event) override;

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

// The product lines of one transaction, for the side panel's list.
class EmployeeTxItemsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setLines(QList<TransactionItem> lines);
    const TransactionItem &line(int row) const { return m_lines.at(row); }

    // "×" and the quantity; the unit price ("-" when absent); the line total.
    static QString quantityText(const TransactionItem &item);
    static QString priceText(const TransactionItem &item);
    static QString totalText(const TransactionItem &item);

private:
    QList<TransactionItem> m_lines;
};

// One product line: name and category, quantity chip, unit price, line total, on a primary tint.
class EmployeeTxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 50;
    static constexpr int gap = 6;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The side panel of one transaction: type and number, close icon, client, payment details and
// product lines. The page places it in its slot and shows a transaction with show().
class EmployeeTxDetailPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EmployeeTxDetailPanel(QWidget *parent);

    using QWidget::show;
    void show(const Transactions &tx, const QString &currency);

    QToolButton *closeButton() const { return m_close; }
    QListView *itemsView() const { return m_items; }
    EmployeeTxItemsModel *itemsModel() const { return m_itemsModel; }

signals:
    void closeRequested();

private:
    QFrame *section(const QString &icon, const QString &title, QWidget *parent, QLabel **titleLabel);
    QLabel *detRow(QFrame *card, const QString &name, const QString &label, bool bold);
    void render();

    std::optional<Transactions> m_tx;
    QString m_currency;
    QFrame *m_frame;
    QWidget *m_head;
    QLabel *m_typeTile;
    QLabel *m_typeLabel;
    QLabel *m_number;
    QToolButton *m_close;
    QFrame *m_clientCard;
    QLabel *m_avatar;
    QLabel *m_clientName;
    QFrame *m_payCard;
    QLabel *m_price, *m_cash, *m_bankValue, *m_paid, *m_status;
    QFrame *m_itemsCard;
    QLabel *m_itemsTitle;
    QList<QLabel *> m_itemHeaders;
    EmployeeTxItemsModel *m_itemsModel;
    QListView *m_items;
    QList<QLabel *> m_sectionIcons;
    QList<QString> m_sectionIconNames;
    QList<QFrame *> m_rules;
};
