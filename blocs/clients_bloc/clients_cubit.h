#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/clients_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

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

// Clients and suppliers: the shared list (AppGlobals::clients()) split by kind, the page's tab,
// summaries, status filter, search and selection, the add and edit dialog's fields; saving and
// deleting.
// The lists are rows of the shared list they were built from and the selection records of theirs,
// each held through its list's handle: they stay valid after a fetch replaces the list. The
// selection is by record identity.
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
    const ClientRows &matchedClients() const { return _matched; }
    const ClientRows &clientsList() const { return _clients; }
    const ClientRows &suppliersList() const { return _suppliers; }
    // In the order they were ticked.
    const QList<ClientRecord> &selectedClients() const { return _selected; }
    bool isSelected(const Client *record) const;
    // The record among the holder's lists and selection, or in the shared list, that is record;
    // none when none is.
    ClientRecord recordOf(const Client *record) const;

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
    // Ticks the record, or unticks it when ticked.
    void onCheck(const ClientRecord &record);
    // The same for a record of the holder's lists (recordOf); any other ticks nothing.
    void onCheck(const Client *record);
    // Empties a non-empty selection; otherwise selects the tab's filtered list.
    void onCheckAll(bool suppliers);
    // Empties the selection and the form; the balance goes back to "0".
    void clearControllers();
    void refreshState();

private:
    QCoro::Task<> receiveClients();
    QCoro::Task<> receiveSave(std::optional<QString> clientId, bool edit, bool supplier);
    QCoro::Task<> receiveDelete(QList<qint64> ids);

    bool _showSuppliers = false;
    QString _statusFilter;
    ClientRows _matched;
    ClientRows _clients;
    ClientRows _suppliers;
    QList<ClientRecord> _selected;
    // Both kinds' summaries, and the list they were worked out over.
    ClientList _summaryOf;
    Summary _summaries[2];
};
