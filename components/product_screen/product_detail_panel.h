#pragma once

#include "models/products_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFrame>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class ProductHistoryListModel;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The figures the panel shows, from the record alone (a missing number counts as 0).
struct ProductFigures
{
    double price = 0;
    double cost = 0;
    double unitProfit = 0;
    // (price - cost) / price * 100 when the price is above 0, else 0.
    double margin = 0;
    qint64 stock = 0;
    qint64 sold = 0;
    // sold / (stock + sold) when that sum is 1 or more, else 0; not held to 1.
    double soldRatio = 0;

    static ProductFigures of(const Product &product);
};

// The side panel beside the products table: one product's figures, dates and history, with edit
// and delete buttons. It shows the record as handed over and changes nothing itself; the buttons
// call the page back. Edit and delete are offered only to users with the "products_edit" key, and
// delete only for a product that has never been sold.
class ProductDetailPanel : public QFrame
{
    Q_OBJECT
public:
    ProductDetailPanel(const Product &product, std::function<void()> onClose, std::function<void()> onEdit,
                       std::function<void()> onDelete, QWidget *parent);

    const Product &product() const { return m_product; }
    // Shows another product in the same widgets: only what differs changes.
    void setProduct(const Product &product);

    // Stock 0 (or missing) red, 10 or more green, anything else amber; the table uses the same.
    static QColor stockColor(std::optional<qint64> stock);

    QToolButton *closeButton() const { return m_close; }
    // Null for a user without the key.
    QPushButton *editButton() const;
    // Null for a product that has been sold or a user without the key.
    QPushButton *deleteButton() const;
    // Null for a product without history.
    QListView *historyView() const;

private:
    struct Tile
    {
        QFrame *frame;
        QLabel *value;
        QLabel *caption;
    };
    Tile miniStat(const QString &name, const QString &caption, const QColor &colour);
    static void colourTile(const Tile &tile, const QColor &colour);
    QFrame *sectionCard(const QString &icon, const QString &title, QVBoxLayout **body);
    QLabel *detRow(QVBoxLayout *body, const QString &name, const QString &label, const QColor &colour,
                   bool bold = false);
    void render();

    Product m_product;
    std::function<void()> m_onClose, m_onEdit, m_onDelete;

    QLabel *m_badge = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_sub = nullptr;
    Tile m_stockTile {}, m_soldTile {}, m_marginTile {};
    QLabel *m_price = nullptr, *m_cost = nullptr, *m_unitProfit = nullptr, *m_margin = nullptr;
    QLabel *m_revenue = nullptr, *m_profit = nullptr;
    QLabel *m_available = nullptr, *m_soldCount = nullptr, *m_ratio = nullptr;
    QLabel *m_created = nullptr, *m_modified = nullptr;
    QLabel *m_historyTitle = nullptr;
    QLabel *m_noHistory = nullptr;
    ProductHistoryListModel *m_historyModel = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QListView *m_history = nullptr;
    QWidget *m_bar = nullptr;
    QList<QFrame *> m_cards;
    QList<QLabel *> m_secondary;
    QList<QFrame *> m_rules;
};

// The history lines of one product, for the panel's list.
class ProductHistoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    ProductHistoryListModel(QList<ProductHistroyModel> lines, QObject *parent);
    void setLines(QList<ProductHistroyModel> lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const ProductHistroyModel &line(int row) const { return m_lines.at(row); }

private:
    QList<ProductHistroyModel> m_lines;
};

// One history line, tinted in the colour of its transaction type: icon, Arabic type label and
// date at the start, the quantity and the line's total at the end, both as stored.
class HistoryRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int gap = 6;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Sales, purchases and both returns in their kind's colour and icon (the returns share one
    // arrow); anything else the secondary text colour and a receipt.
    static QColor typeColor(const QString &type, const QWidget *context);
    static QString iconName(const QString &type);
    // The date part (first 10 characters), or "-" when missing or shorter.
    static QString dateText(const ProductHistroyModel &line);
    static QString quantityText(const ProductHistroyModel &line);
    static QString totalText(const ProductHistroyModel &line);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
