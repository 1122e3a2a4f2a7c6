#pragma once

#include "models/transactions_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QListView;
class QToolButton;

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
