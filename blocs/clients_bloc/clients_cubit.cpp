/*
 * Keeps the page's client and supplier rows, matches and selection in step with the shared list,
 * and sends the saves and deletes that change it. Saving and deleting follow one path: a public
 * coroutine emits Loading, awaits a private receive coroutine that emits the outcome, then emits
 * Loaded. An accepted outcome starts a new fetch, whose reply replaces the shared list and
 * rebuilds both kinds' rows. Filtering, searching and the summaries make no request: they walk the
 * shared list as it stands when called. Every coroutine that awaits a reply keeps a QPointer to
 * the cubit, because the cubit may be destroyed during the wait.
 */
#include "blocs/clients_bloc/clients_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "services/apis/clients_api.h"
#include "src/app_globals.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

QString noConnection()
{
    return u"تحقق من الإتصال."_s;
}

// Whether a record of status passes the filter: "الكل" every record, a status's text that
// status, any other text none.
struct StatusTest
{
    // An unknown filter text leaves wanted null, so passes() checks the pointer before reading its
    // id and then refuses every record.
    explicit StatusTest(const QString &filter)
        : any(filter == ClientsCubit::allFilter())
        , wanted(ClientStatus::withText(filter))
    { }
    bool passes(ClientStatus::Id status) const { return any || (wanted && wanted->id == status); }

    bool any;
    const ClientStatus::Status *wanted;
};

} // namespace

ClientsCubit::ClientsCubit(QObject *parent)
    : Cubit(parent)
    , _statusFilter(allFilter())
{ }

ClientsCubit::~ClientsCubit() = default;

ClientsCubit *ClientsCubit::get(const QObject *context)
{
    return lookup<ClientsCubit>(context);
}

QString ClientsCubit::allFilter()
{
    return u"الكل"_s;
}

QString ClientsCubit::shown(const std::optional<QString> &field)
{
    return Client::shown(field);
}

QString ClientsCubit::initial(const std::optional<QString> &name)
{
    const QString text = shown(name);
    return text.isEmpty() ? u"?"_s : text.left(1);
}

bool ClientsCubit::isSelected(const Client *record) const
{
    return std::any_of(_selected.cbegin(), _selected.cend(),
                       [record](const ClientRecord &r) { return r.get() == record; });
}

ClientRecord ClientsCubit::recordOf(const Client *record) const
{
    // The cubit's own rows are tried before the shared list because they may still belong to an
    // older list that a fetch has since replaced.
    for (const ClientList &list :
         {_matched.list(), _clients.list(), _suppliers.list(), AppGlobals::clients()})
        if (const ClientRecord found = ClientRecord::in(list, record))
            return found;
    // A ticked record can outlast the rows it was ticked in, so the selection is the last place to
    // look.
    for (const ClientRecord &r : _selected)
        if (r.get() == record)
            return r;
    return {};
}

QCoro::Task<> ClientsCubit::fetchClient()
{
    // No state is emitted here. After a save or delete, the Loaded that follows can therefore find
    // these lists still empty; they fill when receiveClients handles the reply.
    _matched = {};
    _clients = {};
    _suppliers = {};
    _selected.clear();
    // Not awaited: the fetch counts as done once its request is on its way.
    receiveClients();
    co_return;
}

QCoro::Task<> ClientsCubit::receiveClients()
{
    QPointer<ClientsCubit> self(this);
    const ServiceResult reply = co_await orNone(ClientsApi().fetchClients());
    // Nothing of the cubit may be touched between the await and this test, since the object can be
    // gone when the coroutine resumes.
    if (!self)
        co_return;
    if (const ReplyOutcome outcome = ReplyOutcome::of(reply, {}, noConnection()); !outcome.isAccepted()) {
        emitState(ClientsFailure {outcome.text});
        co_return;
    }
    // Parsing goes into a local first, so a reply that throws leaves the shared list as it was.
    std::optional<ClientsModel> model;
    try {
        model = ClientsModel::fromJson(reply.json());
    } catch (const std::exception &) {
        emitState(ClientsFailure {noConnection()});
        co_return;
    }
    AppGlobals::clientsModel = std::move(model);
    // Read after the assignment, so the positions collected below index the new list. Kinds
    // client, supplier, client give clients {0, 2} and suppliers {1}.
    const ClientList all = AppGlobals::clients();
    QList<qsizetype> clients, suppliers;
    for (qsizetype i = 0; i < all.size(); ++i)
        (all.at(i).isSupplier() ? suppliers : clients).append(i);
    _clients = ClientRows(all, std::move(clients));
    _suppliers = ClientRows(all, std::move(suppliers));
    emitState(ClientsInitial {});
}

QCoro::Task<> ClientsCubit::manageClient(std::optional<QString> clientId, bool edit, bool supplier)
{
    QPointer<ClientsCubit> self(this);
    emitState(ClientsLoading {});
    try {
        // receiveSave emits Success or Failure itself; the catch turns a thrown std::exception
        // into a Failure, so Loaded still ends the sequence.
        co_await receiveSave(std::move(clientId), edit, supplier);
    } catch (const std::exception &) {
        if (self)
            emitState(ClientsFailure {noConnection()});
    }
    if (self)
        emitState(ClientsLoaded {});
}

QCoro::Task<> ClientsCubit::receiveSave(std::optional<QString> clientId, bool edit, bool supplier)
{
    QPointer<ClientsCubit> self(this);
    // All the fields are read before the await, so typing during the request cannot change what is
    // sent.
    const QString balance = balanceController.text().trimmed();
    Client record;
    record.clientId = std::move(clientId);
    record.clientName = nameController.text().trimmed();
    record.clientPhone = phoneController.text().trimmed();
    record.clientPhone2 = phone2Controller.text().trimmed();
    record.clientEmail = emailController.text().trimmed();
    record.clientAddress = addressController.text().trimmed();
    record.clientGender = u"male"_s;
    record.clientType = supplier ? u"supplier"_s : u"client"_s;

    const ServiceResult reply = co_await ClientsApi().manageClients(balance, std::move(record), edit);
    if (!self)
        co_return;
    // A failure of the save shows its text as it came.
    constexpr ReplyRule rule {.shows = ReplyRule::failureText};
    const ReplyOutcome outcome = ReplyOutcome::of(reply, rule, noConnection());
    if (!outcome.isAccepted()) {
        emitState(ClientsFailure {outcome.text});
    } else {
        // Success goes out before the form and the selection are emptied, so its listeners still
        // find both filled. A refused save skips the clearing and keeps what was typed.
        emitState(ClientsSuccess {outcome.text});
        clearControllers();
        fetchClient();
    }
}

QCoro::Task<> ClientsCubit::deleteClient(std::optional<qint64> clientId)
{
    QPointer<ClientsCubit> self(this);
    emitState(ClientsLoading {});
    QList<qint64> ids;
    if (clientId) {
        ids.append(*clientId);
    } else {
        // A ticked record whose id is absent or not a number contributes 0.
        for (const ClientRecord &c : std::as_const(_selected))
            ids.append(c->clientId.value_or(QString()).toLongLong());
    }
    // One record with transactions refuses the whole batch before any request: with ids 4 and 7,
    // transactions on 7 alone keep both. The test sees only what the last fetched list holds.
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    const ClientList all = AppGlobals::clients();
    for (const Client &c : all.records()) {
        if (c.transactions && !c.transactions->isEmpty()
            && wanted.contains(c.clientId.value_or(QString()).toLongLong())) {
            emitState(ClientsFailure {u"لا يمكن الحذف, يوجد معاملات"_s});
            // This path returns before the common ending, so it has to emit Loaded itself.
            emitState(ClientsLoaded {});
            co_return;
        }
    }
    try {
        co_await receiveDelete(std::move(ids));
    } catch (const std::exception &) {
        if (self)
            emitState(ClientsFailure {noConnection()});
    }
    if (self)
        emitState(ClientsLoaded {});
}

QCoro::Task<> ClientsCubit::receiveDelete(QList<qint64> ids)
{
    QPointer<ClientsCubit> self(this);
    const ServiceResult reply = co_await ClientsApi().deleteClient(std::move(ids));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, {}, noConnection());
    if (!outcome.isAccepted()) {
        emitState(ClientsFailure {outcome.text});
    } else {
        emitState(ClientsSuccess {outcome.text});
        // The fetch also empties the selection, so deleted records do not stay ticked; after a
        // failure the ticks remain.
        fetchClient();
    }
}

void ClientsCubit::showSuppliers(bool suppliers)
{
    // Set before switchFilters, which emits the state on which listeners read showsSuppliers().
    _showSuppliers = suppliers;
    switchFilters(allFilter(), suppliers);
}

const ClientsCubit::Summary &ClientsCubit::summary(bool suppliers)
{
    const ClientList all = AppGlobals::clients();
    // The list handle is the cache key: a fetch installs another list and so forces a new count.
    // One pass fills both kinds, so changing tabs costs nothing.
    if (_summaryOf.isNull() || _summaryOf != all) {
        _summaryOf = all;
        for (Summary &s : _summaries)
            s = {};
        for (const Client &c : all.records()) {
            Summary &s = _summaries[c.isSupplier() ? 1 : 0];
            ++s.records;
            // A record without a transaction list counts in records but adds to no other figure.
            if (!c.transactions)
                continue;
            if (c.isDebit())
                ++s.debtors;
            // The sum is signed. A total of 500 with 200 paid adds 300; a total of 100 with 150
            // paid would take 50 off again.
            s.owed += c.totalPrice() - c.totalPaid();
            s.transactions += int(c.transactions->size());
        }
    }
    return _summaries[suppliers ? 1 : 0];
}

void ClientsCubit::switchFilters(const QString &filter, bool suppliers)
{
    // Stored as well as applied, because getMatch tests names against the same filter later.
    _statusFilter = filter;
    const ClientList all = AppGlobals::clients();
    // Statuses are stored by record position, so index i must refer to the same list in both.
    const QList<ClientStatus::Id> &statuses = all.keys().statuses;
    const StatusTest test(filter);
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).isSupplier() == suppliers && test.passes(statuses.at(i)))
            rows.append(i);
    }
    (suppliers ? _suppliers : _clients) = ClientRows(all, std::move(rows));
    emitState(ClientsInitial {});
}

void ClientsCubit::getMatch(bool suppliers)
{
    // Dropped first, so an empty search text leaves no matches behind.
    _matched = {};
    const QString text = searchController.text();
    if (text.isEmpty()) {
        emitState(ClientsInitial {});
        return;
    }
    const QString needle = text.toLower();
    const StatusTest test(_statusFilter);
    const ClientList all = AppGlobals::clients();
    const ClientKeys &keys = all.keys();
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A phone match skips the kind and status tests, so a supplier's number is found from the
        // clients' tab too. The else keeps a record that matches by both phone and name from being
        // listed twice.
        if (keys.phones.at(i).contains(needle))
            rows.append(i);
        else if (keys.names.at(i).contains(needle) && all.at(i).isSupplier() == suppliers
                 && test.passes(keys.statuses.at(i)))
            rows.append(i);
    }
    _matched = ClientRows(all, std::move(rows));
    emitState(ClientsInitial {});
}

void ClientsCubit::onCheck(const ClientRecord &record)
{
    const auto ticked = std::find_if(_selected.cbegin(), _selected.cend(),
                                     [&record](const ClientRecord &r) { return r.get() == record.get(); });
    // An empty record is neither found nor appended, yet the state is still emitted.
    if (ticked != _selected.cend())
        _selected.erase(ticked);
    else if (record)
        _selected.append(record);
    emitState(ClientsInitial {});
}

void ClientsCubit::onCheck(const Client *record)
{
    onCheck(recordOf(record));
}

void ClientsCubit::onCheckAll(bool suppliers)
{
    // Any tick at all counts, even one made on the other tab. With 1 of 10 rows ticked, the first
    // call empties the selection and the second selects all 10.
    if (!_selected.isEmpty()) {
        _selected.clear();
    } else {
        const ClientRows &tab = suppliers ? _suppliers : _clients;
        _selected.reserve(tab.size());
        for (qsizetype row = 0; row < tab.size(); ++row)
            _selected.append(tab.record(row));
    }
    emitState(ClientsInitial {});
}

void ClientsCubit::clearControllers()
{
    _selected.clear();
    nameController.clear();
    phoneController.clear();
    phone2Controller.clear();
    emailController.clear();
    addressController.clear();
    balanceController.setText(u"0"_s);
}

void ClientsCubit::refreshState()
{
    emitState(ClientsInitial {});
}
