#pragma once

#include "components/general/feature_page.h"
#include "models/clients_model.h"
#include "models/transactions_model.h"

#include <QList>
#include <QWidget>

#include <functional>

class ChipRow;
class DateRangeButton;
class MessageBar;
class PageTopBar;
class QLabel;
class QLineEdit;
class QPushButton;
class SearchBox;
class SidePanelSlot;
class SummaryCard;
class SummaryStrip;
class TransactionDetailPanel;
class TransactionsCubit;
class TransactionsTable;

// The list of all the shop's transactions: top bar with the date range, summary cards, type tabs
// and search, the table, and the detail panel of the selected transaction. It provides a holder of
// its own and fetches at once.
class TransactionsScreen2 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 360;

    explicit TransactionsScreen2(QWidget *parent);

    TransactionsCubit *cubit() const { return m_cubit; }
    TransactionsTable *table() const { return m_table; }
    TransactionDetailPanel *panel() const { return m_panel; }
    const Transactions *selected() const { return m_selected.get(); }
    // The type tabs, in order; a chosen one has the property "selected".
    QList<QPushButton *> tabs() const;
    QLineEdit *searchField() const { return m_search; }
    QLabel *resultChip() const { return m_resultChip; }
    DateRangeButton *dateButton() const { return m_dateButton; }
    QWidget *spinner() const;
    QLabel *cardValue(int i) const;
    QLabel *cardCaption(int i) const;
    SummaryCard *card(int i) const;
    MessageBar *messageBar() const { return m_bar; }
    // The panel slot's width as it settles (360 with a selection, 0 without).
    int panelTarget() const { return m_selected ? panelWidth : 0; }

    // Opens the profile of the transaction's client; nothing without a loaded clients list.
    void _navigateToClient(const Transactions &tx);
    // Opens the client profile page over the current one; replaced in tests.
    static std::function<void(QWidget *context, const Client &client)> &clientProfileOpener();

private:
    QWidget *buildTopBar();
    QWidget *buildCards();
    QWidget *buildTabsAndSearch();
    void _select(TransactionRecord record);
    void _showSnack(const QString &message, bool success);
    void _refetchAfter(std::optional<qint64> payment);
    void _closeIfGone();
    const TransactionRows &_displayList() const;
    QString _currency() const;
    void onState();
    void render();
    void renderCards(const TransactionRows &shown);
    void applyTheme();

    TransactionsCubit *m_cubit;
    TransactionRecord m_selected;
    QWidget *m_body = nullptr;
    PageTopBar *m_topBar;
    DateRangeButton *m_dateButton;
    QPushButton *m_refresh;
    SummaryStrip *m_strip;
    ChipRow *m_tabRow;
    SearchBox *m_searchBox;
    QLineEdit *m_search;
    QLabel *m_resultChip;
    TransactionsTable *m_table;
    SidePanelSlot *m_slot;
    TransactionDetailPanel *m_panel;
    MessageBar *m_bar;
    std::optional<qint64> m_paidId;
    // Refetches after a change still running.
    int m_refetching = 0;
    // Last: it goes first, taking the body before the holder.
    FeaturePage<TransactionsCubit> m_skeleton;
};
