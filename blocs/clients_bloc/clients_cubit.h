#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/clients_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct ClientsInitial
{
};
struct ClientsLoading
{
};
struct ClientsLoaded
{
};
struct ClientsSuccess
{
    QString message;
};
struct ClientsFailure
{
    QString message;
};

// Clients and suppliers: the shared list (AppGlobals::clientsModel) split by kind, the page's
// tab, summaries, status filter, search and selection, the add and edit dialog's fields; saving
// and deleting.
// The lists point at the records of the shared list they were built from, which the holder keeps
// alive; the selection is by record identity.
class ClientsCubit
    : public Cubit<ClientsInitial, ClientsLoading, ClientsLoaded, ClientsSuccess, ClientsFailure>
{
    Q_OBJECT
public:
    explicit ClientsCubit(QObject *parent = nullptr);
    ~ClientsCubit() override;

    // The nearest holder provided above context.
    static ClientsCubit *get(const QObject *context);

    // "الكل": no status test.
    static QString allFilter();
    // A field that arrived absent reads as the text "null": such a field is shown and searched as
    // empty.
    static QString shown(const std::optional<QString> &field);
    // The avatar letter: the name's first character, "?" without a name.
    static QString initial(const std::optional<QString> &name);

    // The add and edit dialog.
    TextField balanceController {QStringLiteral("0")};
    TextField nameController;
    TextField phoneController;
    TextField phone2Controller;
    TextField emailController;
    TextField addressController;
    // The clients page's search field.
    TextField searchController;

    // The page's tab: the suppliers' or the clients'.
    bool showsSuppliers() const { return _showSuppliers; }
    // Switches the tab, its list again with every status.
    void showSuppliers(bool suppliers);

    struct Summary
    {
        int records = 0;
        int debtors = 0;
        double owed = 0;
        int transactions = 0;
    };
    // Over the shared list's records of one kind, whatever the filter and the search; worked out
    // once per shared list.
    const Summary &summary(bool suppliers);

    const QString &statusFilter() const { return _statusFilter; }
    const QList<const Client *> &matchedClients() const { return _matched; }
    const QList<const Client *> &clientsList() const { return _clients; }
    const QList<const Client *> &suppliersList() const { return _suppliers; }
    const QList<const Client *> &selectedClients() const { return _selected; }
    bool isSelected(const Client *record) const { return _selected.contains(record); }

    // Empties the four lists and sends the list request; completes at once, before the reply,
    // which is handled whenever it arrives.
    QCoro::Task<> fetchClient();
    // Adds (edit false) or edits the record with the dialog's fields. Loading, then Success or
    // Failure, then Loaded.
    QCoro::Task<> manageClient(std::optional<QString> clientId, bool edit, bool supplier);
    // Deletes one record, or the selection when no id is given; refused while any of them has
    // transactions. Loading, then Success or Failure, then Loaded.
    QCoro::Task<> deleteClient(std::optional<qint64> clientId = std::nullopt);

    // The tab's list again from the shared list, passing the filter; the other tab's list stays.
    void switchFilters(const QString &filter, bool suppliers);
    // The matches of the search text: any record whose phone holds it, or a record of the tab's
    // kind passing the filter whose name holds it. Case is ignored on both sides.
    void getMatch(bool suppliers);
    void onCheck(const Client *record);
    // Empties a non-empty selection; otherwise selects the tab's filtered list.
    void onCheckAll(bool suppliers);
    // Empties the selection and the form; the balance goes back to "0".
    void clearControllers();
    void refreshState();

private:
    struct Snapshot;
    // The shared list as this holder last saw it; a new snapshot when another fetch replaced it.
    const Snapshot &shared();
    QCoro::Task<> receiveClients();
    QCoro::Task<> receiveSave(std::optional<QString> clientId, bool edit, bool supplier);
    QCoro::Task<> receiveDelete(QList<qint64> ids);

    bool _showSuppliers = false;
    QString _statusFilter;
    QList<const Client *> _matched;
    QList<const Client *> _clients;
    QList<const Client *> _suppliers;
    QList<const Client *> _selected;
    // Every snapshot a list may still point into; the last one is the newest.
    QList<std::shared_ptr<const Snapshot>> _snapshots;
    // Both kinds' summaries, and the snapshot they were worked out over.
    std::shared_ptr<const Snapshot> _summaryOf;
    Summary _summaries[2];
};
