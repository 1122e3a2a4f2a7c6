#pragma once

#include "components/general/side_panel_slot.h"
#include "models/clients_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ChipRow;
class ClientTxDelegate;
class ClientTxModel;
class ClientTxPanel;
class ListStates;
class QFrame;
class QLabel;
class QListView;
class QAbstractButton;
class PageTopBar;
class QVBoxLayout;
class ShareBar;

// One client or supplier on a page of its own: top bar with name, kind, status and number of
// transactions; a sidebar with contact details, the financial summary and the payment progress;
// the client's transactions from the shared list with filter chips; and the detail panel of the
// transaction picked. Shows the record it was opened with; sends no request.
class ClientProfileScreen : public QWidget
{
    Q_OBJECT
public:
    ClientProfileScreen(QWidget *parent, Client client);
    // Pushes the profile of client over the window of context, zooming in.
    static void open(QWidget *context, const Client &client);

    static constexpr int sidebarWidth = 320;
    static constexpr int panelWidth = 340;

    // The payment progress: paid over price clamped to 0..1, 1 without a price; the paid and the
    // remaining percentages as shown, adding up to 100.
    struct Progress
    {
        double ratio;
        int paid;
        int remaining;
    };
    static Progress progressOf(const Client &client);

    const Client &client() const { return _client; }
    const QString &txFilter() const { return _txFilter; }
    void setTxFilter(const QString &filter);
    // A row tap: the selected transaction again closes the panel, another one shows it.
    void pickRow(int row);
    void closeDetail();
    // The transaction whose panel is open.
    const std::optional<Transactions> &selectedTx() const { return _selectedTx; }

    QAbstractButton *backButton() const { return m_back; }
    QListView *transactionsView() const { return m_list; }
    ClientTxModel *transactionsModel() const { return m_model; }
    ClientTxDelegate *transactionsDelegate() const { return m_delegate; }
    ChipRow *chips() const { return m_chips; }
    ListStates *listStates() const { return m_states; }
    ClientTxPanel *panel() const { return m_panel; }
    SidePanelSlot *panelSlot() const { return m_slot; }
    // The texts of the sidebar's contact tiles as "label: value", and of the money cards.
    QStringList infoTiles() const;
    QStringList financeCards() const;

private:
    QWidget *buildTopBar();
    QWidget *buildProfileSidebar();
    QWidget *buildPaymentProgress(QWidget *parent);
    QWidget *buildTransactionsList();
    QFrame *financeCard(const QString &name, const QString &icon, const QString &label, QWidget *parent);
    QWidget *infoTile(const QString &icon, const QString &label, const QString &value, QWidget *parent);
    QLabel *statusBadge(QWidget *parent);

    // Colours and style sheets, at the start and on a theme switch.
    void applyTheme();
    // What a filter chip or a row changes, and the figures read from shared records.
    void render();
    void refreshList();

    const Client _client;
    QString _txFilter;
    std::optional<Transactions> _selectedTx;

    QWidget *m_body = nullptr;
    PageTopBar *m_topBar = nullptr;
    QAbstractButton *m_back = nullptr;
    QList<QLabel *> m_avatars;
    QList<QLabel *> m_statusBadges;
    QLabel *m_countPill = nullptr;
    QFrame *m_sidebar = nullptr;
    QLabel *m_kindBadge = nullptr;
    QLabel *m_sideName = nullptr;
    QList<QPair<QString, QString>> m_tiles;
    QList<QWidget *> m_tileWidgets;
    QList<QFrame *> m_cards;
    QList<QLabel *> m_headings;
    QList<QFrame *> m_dividers;
    QLabel *m_paidPercent = nullptr;
    QLabel *m_leftPercent = nullptr;
    ShareBar *m_bar = nullptr;
    QFrame *m_middle = nullptr;
    QLabel *m_listTitle = nullptr;
    QLabel *m_filteredPill = nullptr;
    ChipRow *m_chips = nullptr;
    QWidget *m_heading = nullptr;
    QList<QLabel *> m_headingLabels;
    ClientTxModel *m_model = nullptr;
    ClientTxDelegate *m_delegate = nullptr;
    QListView *m_list = nullptr;
    ListStates *m_states = nullptr;
    SidePanelSlot *m_slot = nullptr;
    ClientTxPanel *m_panel = nullptr;
};
