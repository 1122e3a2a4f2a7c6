#pragma once

#include "models/clients_model.h"
#include "models/transactions_model.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class DateRangeButton;
class MessageBar;
class ProgressArc;
class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class SummaryCard;
class TransactionDetailPanel;
class TransactionsCubit;
class TransactionsTable;

// One type tab: icon and label in its colour while chosen, its look changing over 200 ms.
class TxTypeTab : public QAbstractButton
{
    Q_OBJECT
public:
    TxTypeTab(const QString &label, QWidget *parent);

    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    QString m_icon;
    bool m_chosen = false;
    double m_level = 0;
    QVariantAnimation *m_anim;
};

// The list of all the shop's transactions: top bar with the date range, summary cards, type tabs
// and search, the table, and the detail panel of the selected transaction. It provides a holder of
// its own and fetches at once.
class TransactionsScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit TransactionsScreen2(QWidget *parent);
    ~TransactionsScreen2() override;

    TransactionsCubit *cubit() const { return m_cubit; }
    TransactionsTable *table() const { return m_table; }
    TransactionDetailPanel *panel() const { return m_panel; }
    const Transactions *selected() const { return m_selected; }
    QList<TxTypeTab *> tabs() const { return m_tabs; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *resultChip() const { return m_resultChip; }
    DateRangeButton *dateButton() const { return m_dateButton; }
    QWidget *spinner() const;
    QLabel *cardValue(int i) const;
    QLabel *cardCaption(int i) const;
    SummaryCard *card(int i) const;
    MessageBar *messageBar() const { return m_bar; }
    // The panel slot's width as it settles (360 with a selection, 0 without).
    int panelTarget() const { return m_selected ? 360 : 0; }

    // Opens the profile of the transaction's client; nothing without a loaded clients list.
    void _navigateToClient(const Transactions &tx);
    // Where the client profile page is opened; replaced in tests.
    static std::function<void(QWidget *context, const Client &client)> &clientProfileOpener();

private:
    QWidget *_buildTopBar();
    QWidget *_buildDashCards();
    QWidget *_buildTabsAndSearch();
    void _select(const Transactions *record);
    void _showSnack(const QString &message, bool success);
    void _refetchAfter(std::optional<qint64> payment);
    QList<const Transactions *> _displayList() const;
    QString _currency() const;
    void onState();
    void render();
    void renderCards(const QList<const Transactions *> &shown);
    void applyTheme();
    void applySearchLook();

    TransactionsCubit *m_cubit;
    const Transactions *m_selected = nullptr;
    QList<Transactions> m_selectedPin;
    bool m_closing = false;
    QWidget *m_body;
    QFrame *m_topBar;
    QLabel *m_tile;
    QLabel *m_title;
    DateRangeButton *m_dateButton;
    ProgressArc *m_spinner;
    QPushButton *m_refresh;
    QList<SummaryCard *> m_cards;
    QScrollArea *m_tabStrip;
    QList<TxTypeTab *> m_tabs;
    QFrame *m_searchBox;
    QLineEdit *m_search;
    QAction *m_searchIcon = nullptr;
    QLabel *m_resultChip;
    TransactionsTable *m_table;
    QWidget *m_slot;
    TransactionDetailPanel *m_panel;
    QVariantAnimation *m_slotAnim;
    MessageBar *m_bar;
    QGraphicsOpacityEffect *m_fade;
    QPropertyAnimation *m_fadeIn;
    std::optional<qint64> m_paidId;
};
