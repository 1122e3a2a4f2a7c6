#pragma once

#include "components/general/feature_page.h"
#include "screens/cashier/cashier_picker.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

class CashierCubit;
class CartTable;
class ChipRow;
class CashierSummaryPanel;
class MessageBar;
class PageTopBar;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QFrame;
class QHBoxLayout;

// The search results: rows drawn from the holder's matches.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    SearchResultsModel(CashierCubit *cubit, QObject *parent);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void reload();

private:
    CashierCubit *m_cubit;
    int m_shown = 0;
};

// The point-of-sale page: the operation tabs, the product search and cart, and the summary panel.
// It holds a till of its own for its lifetime.
class CashierScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit CashierScreen2(QWidget *parent);

    CashierCubit *cubit() const { return m_cubit; }

    // For tests.
    QLineEdit *searchEdit() const { return m_search; }
    QListView *resultsView() const { return m_results; }
    CartTable *cart() const { return m_cart; }
    CashierSummaryPanel *summary() const { return m_summary; }
    MessageBar *messageBar() const { return m_bar; }
    QPushButton *tab(int operation) const;
    ClientPickerDialog *picker() const { return m_picker; }
    QString todayText() const;

    // Opens the picker of clients, or of suppliers when the flag is set.
    void showClientPicker(bool suppliers);

private:
    QWidget *buildTopBar();
    QWidget *buildWorkArea();
    void applyTheme();
    void render();
    void renderResults();
    void onState();
    void addParty(bool suppliers);

    CashierCubit *m_cubit;
    QWidget *m_body = nullptr;
    PageTopBar *m_topBar;
    ChipRow *m_tabs;
    QLabel *m_calendar;
    QLabel *m_date;
    QLabel *m_avatar;
    QLabel *m_userName;
    QLineEdit *m_search;
    QPushButton *m_sweep;
    QFrame *m_resultsCard;
    QListView *m_results;
    SearchResultsModel *m_resultsModel;
    CartTable *m_cart;
    QFrame *m_cartCard;
    CashierSummaryPanel *m_summary;
    MessageBar *m_bar;
    QPointer<ClientPickerDialog> m_picker;
    // Last: it goes first, taking the body before the holder.
    FeaturePage<CashierCubit> m_skeleton;
};
