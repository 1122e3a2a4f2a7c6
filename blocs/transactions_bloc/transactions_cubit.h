#pragma once

#include "blocs/date_range.h"
#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/transactions_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct TransactionsInitial
{
};
struct TransactionsLoading
{
};
struct TransactionsSuccess
{
    QString message;
};
struct TransactionsFailure
{
    QString message;
};
struct TransactionsLoaded
{
};

// Every transaction of the shop, those that pass the date range and the type tab, the search
// over all of them, and the two changes of one transaction: a further payment and a deletion.
class TransactionsCubit : public Cubit<TransactionsInitial, TransactionsLoading, TransactionsSuccess,
                                       TransactionsFailure, TransactionsLoaded>
{
    Q_OBJECT
public:
    explicit TransactionsCubit(QObject *parent = nullptr);
    ~TransactionsCubit() override;

    // The nearest holder provided above context.
    static TransactionsCubit *get(const QObject *context);

    // The seven type tabs, in order.
    static const QStringList &tabs();
    // Whether the signed-in user may pay further or delete ("transactions_edit"; the owner may).
    static bool mayEdit();

    // Both ends start at one reading of the clock.
    DateRange dateRange;
    QString selectedTab;
    TextField dateLabelController;
    TextField cashController;
    TextField bankController;
    // The search text; every change runs the search, and so does every filtering (a fetched list,
    // a new range or tab) while a search is active.
    TextField searchController;

    // Records of AppGlobals::transactionsModel that pass the range and the tab, in list order.
    const TransactionRows &filteredTransactions() const { return _filtered; }
    // The search matches over the whole list, whatever the range and tab.
    const TransactionRows &searchResults() const { return _searchResults; }
    bool isSearching() const { return _isSearching; }
    // The search matches while searching, else the filtered list.
    const TransactionRows &displayed() const { return _isSearching ? _searchResults : _filtered; }
    // The record with that id in the list last fetched; null when there is none.
    static TransactionRecord current(qint64 transactionId);

    // Refetches every transaction and refilters. Completes once the reply has been handled; a
    // reply that cannot be read emits TransactionsFailure and then fails the task.
    QCoro::Task<> fetchTransactions();
    void filterByDate();
    QString tabToType() const;
    void switchTab(const QString &tab);
    // Sends one change with the amounts in the two fields ("pay"), or none ("delete"). A second
    // call while one is in flight does nothing.
    QCoro::Task<> alterTransaction(QString action, QString clientId, QString transactionId);
    bool changeInFlight() const { return _changing; }
    void clearControllers();
    void refreshState();
    // Leaves search mode: the text cleared, the matches emptied.
    void leaveSearch();

private:
    // The kinds the selected tab lists: its own, and sales for a label no kind carries.
    TransactionKinds::Ids tabKinds() const;
    void runSearch(const QString &text);
    // Fills the matches of needle (trimmed, case-folded) from the list held now; emits nothing.
    void matchSearch(const QString &needle);

    TransactionRows _filtered;
    TransactionRows _searchResults;
    bool _isSearching = false;
    bool _changing = false;
};
