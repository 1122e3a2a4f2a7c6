#pragma once

#include "components/general/choice_button.h"
#include "components/general/feature_page.h"
#include "components/general/painted_row_delegate.h"

#include "models/clients_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ChipRow;
class ClientsCubit;
class ListStates;
class MessageBar;
class PageTopBar;
class QCheckBox;
class QFrame;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class SearchBox;
class SummaryCard;
class SummaryStrip;

// The records a clients table lists: rows of the holder's, held through their list's handle.
class ClientsTableModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Resets the model unless records lists the same records as now (any two empty lists do);
    // returns whether it did.
    bool setRecords(ClientRows records);
    const ClientRows &records() const { return m_records; }
    const Client *at(int row) const
    {
        return row >= 0 && row < m_records.size() ? m_records.at(row) : nullptr;
    }
    // The record of a row, with its list; none past the rows.
    ClientRecord record(int row) const
    {
        return row >= 0 && row < m_records.size() ? m_records.record(row) : ClientRecord();
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ClientRows m_records;
};

// One table row (`_ClientRow`): tick box, avatar with name and address, phones, the three
// amounts, the status badge and the profile, edit and delete icons. The row's columns follow the
// header: a 36 px box, then the weights 3 : 2 : 2 : 2 : 2 : 2 : 2. A tap past the icons ticks the
// row, as its box does.
class ClientRowDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    enum Column { check, name, phone, total, paid, due, status, actions, columnCount_ };
    enum Button { checkBox, profile, edit, remove };
    static constexpr int rowHeight = 64;
    static constexpr int boxWidth = 36;
    // Width weights of the columns after the box, in order.
    static constexpr int weights[] = {3, 2, 2, 2, 2, 2, 2};

    ClientRowDelegate(ClientsTableModel *model, ClientsCubit *cubit, QListView *view);

    // The row's cells by Column, right to left.
    static QList<QRect> cells(const QRect &row);
    // Where the row's action icons stand; an icon the user may not use has an empty rect.
    struct Actions
    {
        QRect profile, edit, remove;
    };
    Actions actionsOf(const QRect &row) const;

    void setPermissions(bool canEdit, bool canDelete);
    void setCurrency(const QString &symbol) { m_symbol = symbol; }

    // The tick box (the whole row takes its click), the profile, edit and delete icons.
    QList<RowButton> buttons(const QModelIndex &index) const override;

signals:
    void profileRequested(ClientRecord client);
    void editRequested(ClientRecord client);
    void deleteRequested(ClientRecord client);

protected:
    // Checked: the holder's selection holds the record.
    RowPaint::State stateOf(int row) const override;
    void paintCell(QPainter *painter, const Cell &cell) const override;
    void paintButton(QPainter *painter, const Cell &cell, const RowButton &button) const override;

private:
    ClientsTableModel *m_model;
    ClientsCubit *m_cubit;
    QString m_symbol;
    bool m_canEdit = false;
    bool m_canDelete = false;
};

// A pill of the top bar's tab switch: filled with the primary colour, its text white and bold,
// while chosen; plain secondary text otherwise. The look changes over 200 ms.
class ClientsTabPill : public ChoiceButton
{
    Q_OBJECT
public:
    static constexpr int fadeMs = 200;

    ClientsTabPill(const QString &text, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The dashboard's clients and suppliers page: tabs, summary cards, search, status chips, the
// selection's delete, and the table with a profile, edit and delete per row. Runs on a holder of
// its own, fetched when the page is made.
class ClientsScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit ClientsScreen2(QWidget *parent);

    static const QStringList &statusFilters();

    ClientsCubit *cubit() const { return m_cubit; }
    bool showsSuppliers() const;
    void showSuppliers(bool suppliers);
    // The records the table lists: the matches while the search holds text, else the tab's list.
    const ClientRows &listed() const;

    void showAddEditDialog(const Client *client = nullptr);
    void confirmDelete(std::optional<qint64> clientId = std::nullopt);
    void openProfile(const Client &client);

    PageTopBar *topBar() const { return m_topBar; }
    ClientsTabPill *clientsTab() const { return m_clientsTab; }
    ClientsTabPill *suppliersTab() const { return m_suppliersTab; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *addButton() const { return m_add; }
    QList<SummaryCard *> cards() const;
    SearchBox *searchBox() const { return m_search; }
    ChipRow *chips() const { return m_chips; }
    QPushButton *deleteSelectionButton() const { return m_deleteSelection; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QListView *table() const { return m_table; }
    ClientsTableModel *tableModel() const { return m_model; }
    ClientRowDelegate *rowDelegate() const { return m_delegate; }
    ListStates *tableArea() const { return m_area; }
    // Whether the frame shows its rows (0) or the empty panel inside it (1).
    QStackedWidget *frameStack() const { return m_frameStack; }
    QLabel *footer() const { return m_footer; }
    MessageBar *messageBar() const { return m_bar; }

private:
    QWidget *buildTopBar();
    QWidget *buildCards();
    QWidget *buildToolbar();
    QWidget *buildTable();
    void onState();
    void render();
    void renderTheme();

    ClientsCubit *m_cubit = nullptr;
    QWidget *m_body = nullptr;
    PageTopBar *m_topBar = nullptr;
    ClientsTabPill *m_clientsTab = nullptr;
    ClientsTabPill *m_suppliersTab = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    SummaryStrip *m_strip;
    SearchBox *m_search = nullptr;
    ChipRow *m_chips = nullptr;
    QPushButton *m_deleteSelection = nullptr;
    QFrame *m_frame = nullptr;
    QWidget *m_header = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QList<QLabel *> m_headerLabels;
    ClientsTableModel *m_model = nullptr;
    ClientRowDelegate *m_delegate = nullptr;
    QListView *m_table = nullptr;
    QStackedWidget *m_frameStack = nullptr;
    QList<QLabel *> m_innerEmpty;
    QLabel *m_footer = nullptr;
    ListStates *m_area = nullptr;
    MessageBar *m_bar = nullptr;
    // The tab the inner empty panel's icon was last drawn for (a style sheet costs a new polish);
    // -1 after a theme switch.
    int m_emptyIconOf = -1;
    // Last: it goes first, taking the body before the holder.
    FeaturePage<ClientsCubit> m_skeleton;
};
