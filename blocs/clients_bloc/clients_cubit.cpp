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

QString searchForm(const std::optional<QString> &field)
{
    return ClientsCubit::shown(field).trimmed().toLower();
}

// Whether a record of status passes the filter: "الكل" every record, a status's text that
// status, any other text none.
struct StatusTest
{
    explicit StatusTest(const QString &filter)
        : any(filter == ClientsCubit::allFilter())
        , wanted(ClientStatus::withText(filter))
    { }
    bool passes(ClientStatus::Id status) const { return any || (wanted && wanted->id == status); }

    bool any;
    const ClientStatus::Status *wanted;
};

} // namespace

// One reading of the shared list with what the filters and the search look at, worked out once.
struct ClientsCubit::Snapshot
{
    QList<Client> records;
    QList<QString> names; // trimmed, lower case; empty when absent
    QList<QString> phones; // likewise
    QList<ClientStatus::Id> statuses;

    bool holds(const Client *record) const
    {
        const Client *first = records.constData();
        return record >= first && record < first + records.size();
    }
};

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
    if (!field || *field == "null"_L1)
        return {};
    return *field;
}

QString ClientsCubit::initial(const std::optional<QString> &name)
{
    const QString text = shown(name);
    return text.isEmpty() ? u"?"_s : text.left(1);
}

const ClientsCubit::Snapshot &ClientsCubit::shared()
{
    const QList<Client> *list = AppGlobals::clientsModel && AppGlobals::clientsModel->clients
        ? &*AppGlobals::clientsModel->clients
        : nullptr;
    const qsizetype size = list ? list->size() : 0;
    if (!_snapshots.isEmpty()) {
        const Snapshot &last = *_snapshots.constLast();
        if (last.records.size() == size && (size == 0 || last.records.constData() == list->constData()))
            return last;
    }
    auto snapshot = std::make_shared<Snapshot>();
    if (list)
        snapshot->records = *list; // shares the records, copies nothing
    snapshot->names.reserve(size);
    snapshot->phones.reserve(size);
    snapshot->statuses.reserve(size);
    for (const Client &c : std::as_const(snapshot->records)) {
        snapshot->names.append(searchForm(c.clientName));
        snapshot->phones.append(searchForm(c.clientPhone));
        snapshot->statuses.append(c.status());
    }
    // Drop the snapshots no list points into any more.
    QList<std::shared_ptr<const Snapshot>> kept;
    for (const auto &old : std::as_const(_snapshots)) {
        const auto inOld = [&old](const Client *r) {
            return old->holds(r);
        };
        if (std::any_of(_matched.cbegin(), _matched.cend(), inOld)
            || std::any_of(_clients.cbegin(), _clients.cend(), inOld)
            || std::any_of(_suppliers.cbegin(), _suppliers.cend(), inOld)
            || std::any_of(_selected.cbegin(), _selected.cend(), inOld))
            kept.append(old);
    }
    kept.append(std::move(snapshot));
    _snapshots = std::move(kept);
    return *_snapshots.constLast();
}

QCoro::Task<> ClientsCubit::fetchClient()
{
    _matched.clear();
    _clients.clear();
    _suppliers.clear();
    _selected.clear();
    // Not awaited: the fetch counts as done once its request is on its way.
    receiveClients();
    co_return;
}

QCoro::Task<> ClientsCubit::receiveClients()
{
    QPointer<ClientsCubit> self(this);
    const ServiceResult reply = co_await orNone(ClientsApi().fetchClients());
    if (!self)
        co_return;
    if (const ReplyOutcome outcome = ReplyOutcome::of(reply, {}, noConnection()); !outcome.isAccepted()) {
        emitState(ClientsFailure {outcome.text});
        co_return;
    }
    std::optional<ClientsModel> model;
    try {
        model = ClientsModel::fromJson(reply.json());
    } catch (const std::exception &) {
        emitState(ClientsFailure {noConnection()});
        co_return;
    }
    AppGlobals::clientsModel = std::move(model);
    const Snapshot &all = shared();
    _clients.clear();
    _suppliers.clear();
    for (const Client &c : all.records)
        (c.isSupplier() ? _suppliers : _clients).append(&c);
    emitState(ClientsInitial {});
}

QCoro::Task<> ClientsCubit::manageClient(std::optional<QString> clientId, bool edit, bool supplier)
{
    QPointer<ClientsCubit> self(this);
    emitState(ClientsLoading {});
    try {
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
        for (const Client *c : std::as_const(_selected))
            ids.append(c->clientId.value_or(QString()).toLongLong());
    }
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    for (const Client &c : shared().records) {
        if (c.transactions && !c.transactions->isEmpty()
            && wanted.contains(c.clientId.value_or(QString()).toLongLong())) {
            emitState(ClientsFailure {u"لا يمكن الحذف, يوجد معاملات"_s});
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
        fetchClient();
    }
}

void ClientsCubit::showSuppliers(bool suppliers)
{
    _showSuppliers = suppliers;
    switchFilters(allFilter(), suppliers);
}

const ClientsCubit::Summary &ClientsCubit::summary(bool suppliers)
{
    shared();
    if (_summaryOf != _snapshots.constLast()) {
        _summaryOf = _snapshots.constLast();
        for (Summary &s : _summaries)
            s = {};
        for (const Client &c : _summaryOf->records) {
            Summary &s = _summaries[c.isSupplier() ? 1 : 0];
            ++s.records;
            if (!c.transactions)
                continue;
            if (c.isDebit())
                ++s.debtors;
            s.owed += c.totalPrice() - c.totalPaid();
            s.transactions += int(c.transactions->size());
        }
    }
    return _summaries[suppliers ? 1 : 0];
}

void ClientsCubit::switchFilters(const QString &filter, bool suppliers)
{
    _statusFilter = filter;
    const Snapshot &all = shared();
    QList<const Client *> &list = suppliers ? _suppliers : _clients;
    list.clear();
    const StatusTest test(filter);
    for (qsizetype i = 0; i < all.records.size(); ++i) {
        const Client &c = all.records.at(i);
        if (c.isSupplier() == suppliers && test.passes(all.statuses.at(i)))
            list.append(&c);
    }
    emitState(ClientsInitial {});
}

void ClientsCubit::getMatch(bool suppliers)
{
    _matched.clear();
    const QString text = searchController.text();
    if (text.isEmpty()) {
        emitState(ClientsInitial {});
        return;
    }
    const QString needle = text.toLower();
    const StatusTest test(_statusFilter);
    const Snapshot &all = shared();
    for (qsizetype i = 0; i < all.records.size(); ++i) {
        const Client &c = all.records.at(i);
        if (all.phones.at(i).contains(needle))
            _matched.append(&c);
        else if (all.names.at(i).contains(needle) && c.isSupplier() == suppliers
                 && test.passes(all.statuses.at(i)))
            _matched.append(&c);
    }
    emitState(ClientsInitial {});
}

void ClientsCubit::onCheck(const Client *record)
{
    if (!_selected.removeOne(record))
        _selected.append(record);
    emitState(ClientsInitial {});
}

void ClientsCubit::onCheckAll(bool suppliers)
{
    if (!_selected.isEmpty())
        _selected.clear();
    else
        _selected = suppliers ? _suppliers : _clients;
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
