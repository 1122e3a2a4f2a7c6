/*
 * Drives a ClientsCubit against a backend process and checks what it emits, lists, selects and
 * stores. Tests of filters, search and selection put a hand-made list in AppGlobals::clientsModel,
 * from which the holder builds its rows; those that fetch, save or delete go through the backend
 * and read the result back with a separate request. A Recorder made just before an action collects
 * the states from that point on. Saves and deletions finish before the refetch they start has been
 * answered, so tests wait for a fourth state before they rely on refilled lists. The process is
 * shared by the whole run, so records added by one test are still there for later ones.
 */
#include "blocs/clients_bloc/clients_cubit.h"
#include "services/apis/clients_api.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns a state into text so that whole sequences can be compared as string lists. Success and
// failure carry their message after the prefix, while the other states are the bare word.
QString stateName(const ClientsCubit::State &state)
{
    // std::visit needs an overload for each alternative of the state, so a new state type without
    // one here stops the build rather than passing unnamed.
    struct Namer
    {
        QString operator()(const ClientsInitial &) const { return u"initial"_s; }
        QString operator()(const ClientsLoading &) const { return u"loading"_s; }
        QString operator()(const ClientsLoaded &) const { return u"loaded"_s; }
        QString operator()(const ClientsSuccess &s) const { return u"success: "_s + s.message; }
        QString operator()(const ClientsFailure &f) const { return u"failure: "_s + f.message; }
    };
    return std::visit(Namer {}, state);
}

// Every state the holder emits, as text.
struct Recorder : StateRecorder<ClientsCubit>
{
    explicit Recorder(ClientsCubit &cubit)
        : StateRecorder(cubit, stateName)
    { }
};

// The names of the records of a holder's rows or selection.
template<class Records> QStringList names(const Records &list)
{
    // Elements are reached with ->, so the list must hold pointers to records. A record without a
    // name shows as "?" and still takes its place in the comparison.
    QStringList out;
    for (const auto &c : list)
        out << c->clientName.value_or(u"?"_s);
    return out;
}

// Builds a transaction whose unpaid part is price minus paid: the bank amount is set to zero, so
// the cash alone counts as payment.
Transactions tx(double price, double paid, const QString &type = u"sale"_s)
{
    Transactions t;
    t.transactionType = type;
    t.transactionPrice = price;
    t.transactionCashAmount = paid;
    t.transactionBankAmount = 0.0;
    return t;
}

// name|phone|type, with the status given by the embedded transactions: "none" (no list), "due"
// or "paid".
Client party(const QString &spec, const QString &status)
{
    // The first three parts are required, though each may be empty: "x|012|" gives an empty type,
    // not an unset one. An optional fourth part is the id, and without it the id is "0", so
    // records built this way share one id unless told otherwise.
    const QStringList f = spec.split(u'|');
    Client c;
    c.clientId = f.value(3, u"0"_s);
    c.clientName = f.at(0);
    c.clientPhone = f.at(1);
    c.clientType = f.at(2);
    // "due" leaves 300 - 100 = 200 to pay and "paid" leaves 300 - 300 = 0. Other text leaves the
    // transactions unset, which is different from an empty list.
    if (status == u"due"_s)
        c.transactions = QList<Transactions> {tx(300, 100)};
    else if (status == u"paid"_s)
        c.transactions = QList<Transactions> {tx(300, 300)};
    return c;
}

// Replaces the shared list as a whole. A holder shows the new records once switchFilters has
// rebuilt its rows.
void useList(const QList<Client> &clients)
{
    ClientsModel m;
    m.success = true;
    m.clients = clients;
    AppGlobals::clientsModel = m;
}

// The shop's list as the backend has it now.
QList<Client> storedClients()
{
    // Asks the backend directly instead of reading the shared list, so a check does not depend on
    // what the holder believes. A reply without a value gives an empty list, as does one without
    // clients.
    const ServiceResult reply = waitTask(ClientsApi().fetchClients());
    if (!reply.hasValue())
        return {};
    return ClientsModel::fromJson(reply.json()).clients.value_or(QList<Client>());
}

// Returns a copy, since the fetched list lives only for the duration of the loop. The first record
// of that name wins, so tests use names of their own.
std::optional<Client> stored(const QString &name)
{
    for (const Client &c : storedClients())
        if (c.clientName == name)
            return c;
    return std::nullopt;
}

// Returns the row's own pointer, not a copy, because onCheck selects by record. Take it again
// after a fetch, which replaces the rows.
const Client *byName(const ClientRows &list, const QString &name)
{
    for (const Client *c : list)
        if (c->clientName == name)
            return c;
    return nullptr;
}

// Fills the form as a user would. The second phone is typed with blanks around it, so a stored
// "0155" shows that fields are trimmed; the remaining fixed values are there to be found again in
// the stored record.
void fill(ClientsCubit &cubit, const QString &name, const QString &phone, const QString &balance)
{
    cubit.nameController.setText(name);
    cubit.phoneController.setText(phone);
    cubit.phone2Controller.setText(u" 0155 "_s);
    cubit.emailController.setText(u"a@b.example"_s);
    cubit.addressController.setText(u"طنطا"_s);
    cubit.balanceController.setText(balance);
}

// Adds a record with the holder's fields and waits for the refetch that follows, so that its reply
// comes before the states a test records next.
void addSettled(ClientsCubit &cubit, bool supplier)
{
    // The recorder must exist before the save starts, or the early states would be missed. The
    // four states are Loading, Success, Loaded and the Initial of the refetch.
    Recorder settled(cubit);
    waitTask(cubit.manageClient(std::nullopt, false, supplier));
    settled.after(4);
}

} // namespace

// Qt Test runs the slots in the order they are declared, against one backend process. Counts are
// therefore compared with a number read within the same test, not with a fixed total.
class TestClientsCubit : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;

    // Signs in on the running backend. Tests also call it midway to change user and so change what
    // the backend permits.
    bool signIn(const char *email) { return openShop(m_shop, {}, email); }

private slots:
    // Runs once before the tests; if a check fails here, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(m_shop.start(true));
        QVERIFY(signIn(BackendProcess::demoOwnerEmail));
    }

    // Runs before each test and each data row. It drops the shared list, which outlives the
    // holders, and signs the owner in again after a test that ended as the cashier.
    void init()
    {
        AppGlobals::clientsModel.reset();
        QVERIFY(signIn(BackendProcess::demoOwnerEmail));
    }

    // The fetch is done once its request is on its way: lists empty, shared list and state as they
    // were; its reply brings one Initial and both kinds, whatever the filter.
    void fetchEmptiesListsUntilItsReply()
    {
        // The single record has no transactions, so the "due" filter hides it. Ticking all then
        // selects nothing, and a search by its name finds nothing.
        useList({party(u"قديم|1|client"_s, u"none"_s)});
        ClientsCubit cubit;
        cubit.switchFilters(u"مستحق المدفوعات"_s, false);
        cubit.onCheckAll(false);
        QCOMPARE(cubit.selectedClients().size(), 0);
        cubit.searchController.setText(u"قد"_s);
        cubit.getMatch(false);
        QCOMPARE(cubit.matchedClients().size(), 0);
        // With the filter lifted, the same search text and the same tick do take the record. The
        // fetch thus has a match and a selection to empty, and "due" is set again to see whether
        // it survives.
        cubit.switchFilters(ClientsCubit::allFilter(), false);
        cubit.getMatch(false);
        cubit.onCheckAll(false);
        QCOMPARE(cubit.selectedClients().size(), 1);
        cubit.switchFilters(u"مستحق المدفوعات"_s, false);

        // At this point the request has been sent but not answered: no state was emitted, the
        // holder's own lists are empty, and the shared list still has its one record.
        Recorder recorder(cubit);
        waitTask(cubit.fetchClient());
        QVERIFY(recorder.states.isEmpty());
        QVERIFY(cubit.clientsList().isEmpty() && cubit.suppliersList().isEmpty());
        QVERIFY(cubit.matchedClients().isEmpty() && cubit.selectedClients().isEmpty());
        QCOMPARE(AppGlobals::clientsModel->clients->size(), 1);

        // Waiting for one state lets the reply arrive. The shared list is replaced by then, so its
        // size can be compared with a fresh fetch.
        QCOMPARE(recorder.after(1), QStringList {u"initial"_s});
        const QList<Client> all = storedClients();
        QVERIFY(all.size() > 2);
        QCOMPARE(AppGlobals::clientsModel->clients->size(), all.size());
        // The two lists together hold as many records as the backend although the filter is still
        // "due", so the refetch does not apply it.
        QCOMPARE(cubit.clientsList().size() + cubit.suppliersList().size(), all.size());
        QVERIFY(!cubit.suppliersList().isEmpty());
        for (const Client *c : cubit.suppliersList())
            QCOMPARE(c->clientType, std::optional<QString>(u"supplier"_s));
        // Clients are tested as "not a supplier" rather than by the type "client", so a record
        // with another type or none belongs on this side.
        for (const Client *c : cubit.clientsList())
            QVERIFY(!c->isSupplier());
        QCOMPARE(cubit.statusFilter(), u"مستحق المدفوعات"_s);
    }

    // Each row switches the filter of one kind and states the rows of both, so that a change
    // leaking into the other list is caught. The record without a type is expected among the
    // clients.
    void filtersListTheirRecords_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QStringList>("clients");
        QTest::addColumn<QStringList>("suppliersListed");

        const QStringList allClients {u"سعيد"_s, u"هدى"_s, u"بلا نوع"_s};
        const QStringList allSuppliers {u"مصنع"_s, u"مخزن"_s};
        QTest::newRow("clients, all") << u"الكل"_s << false << allClients << allSuppliers;
        QTest::newRow("clients, due")
            << u"مستحق المدفوعات"_s << false << QStringList {u"سعيد"_s} << allSuppliers;
        QTest::newRow("clients, paid, suppliers untouched")
            << u"مكتمل المدفوعات"_s << false << QStringList {u"هدى"_s} << allSuppliers;
        QTest::newRow("clients, none")
            << u"لا توجد معاملات"_s << false << QStringList {u"بلا نوع"_s} << allSuppliers;
        QTest::newRow("suppliers, due")
            << u"مستحق المدفوعات"_s << true << allClients << QStringList {u"مخزن"_s};
        // A filter text that is none of the known ones empties the list instead of falling back to
        // the full one.
        QTest::newRow("unknown text keeps nothing") << u"شيء"_s << true << allClients << QStringList();
    }
    void filtersListTheirRecords()
    {
        QFETCH(QString, filter);
        QFETCH(bool, suppliers);
        QFETCH(QStringList, clients);
        QFETCH(QStringList, suppliersListed);
        // Clients and suppliers are interleaved on purpose: the expected rows keep the order of
        // the shared list within their kind.
        useList({party(u"سعيد|010|client"_s, u"due"_s), party(u"مصنع|020|supplier"_s, u"paid"_s),
                 party(u"هدى|011|client"_s, u"paid"_s), party(u"مخزن|021|supplier"_s, u"due"_s),
                 party(u"بلا نوع|012|"_s, u"none"_s)});
        ClientsCubit cubit;
        // Both kinds are listed in full first, so the one that is not switched has known rows to
        // keep. The recorder comes after these calls, so the single Initial belongs to the switch
        // under test.
        cubit.switchFilters(u"الكل"_s, false);
        cubit.switchFilters(u"الكل"_s, true);
        Recorder recorder(cubit);
        cubit.switchFilters(filter, suppliers);
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QCOMPARE(cubit.statusFilter(), filter);
        QCOMPARE(names(cubit.clientsList()), clients);
        QCOMPARE(names(cubit.suppliersList()), suppliersListed);
    }

    // A name counts only if the record is of the tab's kind and passes the filter, while a phone
    // counts whatever the kind or filter. Case does not matter, and part of a text is enough.
    void searchFindsWithinTheFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("name, any case") << u"الكل"_s << false << u"SAMI"_s << QStringList {u"Sami Adel"_s};
        QTest::newRow("name of the other kind") << u"الكل"_s << false << u"factory"_s << QStringList();
        // "0222" belongs to a supplier yet is found on the clients tab, whereas "factory" in the
        // row before is not, as it matches by name only.
        QTest::newRow("a supplier's phone on the clients tab")
            << u"الكل"_s << false << u"0222"_s << QStringList {u"Factory One"_s};
        QTest::newRow("phone ignores the filter")
            << u"مكتمل المدفوعات"_s << false << u"0100"_s << QStringList {u"Sami Adel"_s};
        QTest::newRow("name must pass the filter")
            << u"مكتمل المدفوعات"_s << false << u"sami"_s << QStringList();
        // The typed blank is not trimmed and matches inside "Sami Adel". The record " ليلى " is
        // not found, because its own text is trimmed before comparing and has no blank left.
        QTest::newRow("a blank is searched as typed")
            << u"الكل"_s << false << u" "_s << QStringList {u"Sami Adel"_s};
        QTest::newRow("absent fields match nothing") << u"الكل"_s << false << u"nul"_s << QStringList();
        QTest::newRow("part of a phone") << u"الكل"_s << true << u"22"_s << QStringList {u"Factory One"_s};
        // Only the comparison uses trimmed text; the record found keeps its name with the blanks.
        QTest::newRow("record text trimmed") << u"الكل"_s << false << u"ليلى"_s << QStringList {u" ليلى "_s};
    }
    void searchFindsWithinTheFilter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, suppliers);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // Name and phone hold the literal text "null", which the search treats as no value, so
        // "nul" finds nothing.
        Client absent;
        absent.clientId = u"9"_s;
        absent.clientName = u"null"_s;
        absent.clientPhone = u"null"_s;
        absent.clientType = u"client"_s;
        useList({party(u"Sami Adel|0100 5|client"_s, u"due"_s),
                 party(u"Factory One|0222|supplier"_s, u"paid"_s), party(u" ليلى |0123|client"_s, u"none"_s),
                 absent});
        ClientsCubit cubit;
        cubit.switchFilters(filter, suppliers);
        cubit.searchController.setText(text);
        Recorder recorder(cubit);
        cubit.getMatch(suppliers);
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QCOMPARE(names(cubit.matchedClients()), found);

        // Searching with an empty text clears the matches instead of listing all records.
        cubit.searchController.clear();
        cubit.getMatch(suppliers);
        QVERIFY(cubit.matchedClients().isEmpty());
    }

    // The selection is by record; ticking all on a partly ticked tab empties it instead.
    void selectionIsByRecord()
    {
        // The three records share the id "0", so ticking one without the others can work only if
        // the selection compares records, not ids.
        useList({party(u"a|1|client"_s, u"none"_s), party(u"b|2|client"_s, u"none"_s),
                 party(u"c|3|supplier"_s, u"none"_s)});
        ClientsCubit cubit;
        cubit.switchFilters(u"الكل"_s, false);
        cubit.switchFilters(u"الكل"_s, true);
        Recorder recorder(cubit);
        // With b ticked, the first tick-all finds the tab partly ticked and empties the selection;
        // the second starts from nothing and takes a and b.
        cubit.onCheck(cubit.clientsList().at(1));
        QCOMPARE(names(cubit.selectedClients()), QStringList {u"b"_s});
        cubit.onCheckAll(false);
        QVERIFY(cubit.selectedClients().isEmpty());
        cubit.onCheckAll(false);
        QCOMPARE(names(cubit.selectedClients()), (QStringList {u"a"_s, u"b"_s}));
        // Selections of both kinds live together: c is added, and the second call on a removes it,
        // leaving b and c. The five calls so far emitted one state each.
        cubit.onCheck(cubit.suppliersList().at(0));
        cubit.onCheck(cubit.clientsList().at(0));
        QCOMPARE(names(cubit.selectedClients()), (QStringList {u"b"_s, u"c"_s}));
        QCOMPARE(recorder.states.size(), 5);

        // Another holder's fetch replaces the shared list: the selection still holds its records.
        useList({party(u"new|7|client"_s, u"none"_s)});
        // The rows now come from the new list, yet the names of b and c can still be read through
        // the selection, so replacing the shared list must not destroy records that are selected.
        cubit.switchFilters(u"الكل"_s, false);
        QCOMPARE(names(cubit.clientsList()), QStringList {u"new"_s});
        QCOMPARE(names(cubit.selectedClients()), (QStringList {u"b"_s, u"c"_s}));

        // Clearing the form also drops the selection and puts the balance back to "0", not to
        // empty. The search text is not part of the form and stays.
        cubit.nameController.setText(u"x"_s);
        cubit.balanceController.setText(u"50"_s);
        cubit.searchController.setText(u"y"_s);
        cubit.clearControllers();
        QVERIFY(cubit.selectedClients().isEmpty());
        QVERIFY(cubit.nameController.text().isEmpty());
        QCOMPARE(cubit.balanceController.text(), u"0"_s);
        QCOMPARE(cubit.searchController.text(), u"y"_s);
    }

    // An add goes Loading, Success, Loaded while the lists are empty, then the refetch's Initial;
    // the form is reset and the record stored with trimmed fields, its kind and its opening balance.
    void addStoresTrimmedRecordAndResetsForm_data()
    {
        // The opening balance is stored as a transaction whose type depends on the kind: "sale"
        // for a client, "inventory" for a supplier.
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("openingType");
        QTest::newRow("client") << false << u"تم إضافة العميل بنجاح"_s << u"sale"_s;
        QTest::newRow("supplier") << true << u"تم إضافة المورد بنجاح"_s << u"inventory"_s;
    }
    void addStoresTrimmedRecordAndResetsForm()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, message);
        QFETCH(QString, openingType);
        const QString name = supplier ? u"مورد الاختبار"_s : u"عميل الاختبار"_s;
        ClientsCubit cubit;
        // The blanks around the name and balance must go, while the one inside "0109 Abc" must
        // stay.
        fill(cubit, u"  "_s + name + u" "_s, u"0109 Abc"_s, u" 250 "_s);
        Recorder recorder(cubit);
        waitTask(cubit.manageClient(std::nullopt, false, supplier));
        // When the save finishes, the refetch is still unanswered: three states are out, the lists
        // are empty and the form is already reset. The fourth state marks their refilling.
        QCOMPARE(recorder.states, (QStringList {u"loading"_s, u"success: "_s + message, u"loaded"_s}));
        QVERIFY(cubit.clientsList().isEmpty() && cubit.suppliersList().isEmpty());
        QVERIFY(cubit.nameController.text().isEmpty() && cubit.phone2Controller.text().isEmpty());
        QCOMPARE(cubit.balanceController.text(), u"0"_s);
        QCOMPARE(recorder.after(4).last(), u"initial"_s);

        const auto record = stored(name);
        QVERIFY(record);
        QCOMPARE(record->clientType, std::optional<QString>(supplier ? u"supplier"_s : u"client"_s));
        QCOMPARE(record->clientPhone, std::optional<QString>(u"0109 Abc"_s));
        QCOMPARE(record->clientPhone2, std::optional<QString>(u"0155"_s));
        QCOMPARE(record->clientAddress, std::optional<QString>(u"طنطا"_s));
        // The form helper sets no gender, so "male" is the value the holder sends when none is
        // chosen.
        QCOMPARE(record->clientGender, std::optional<QString>(u"male"_s));
        // The typed " 250 " becomes one transaction with 250.0 left to pay, which shows that the
        // balance was parsed after trimming and that nothing of it counts as paid.
        QVERIFY(record->transactions && record->transactions->size() == 1);
        QCOMPARE(record->transactions->at(0).transactionType, std::optional<QString>(openingType));
        QCOMPARE(record->totalLeft(), 250.0);
        QVERIFY(byName(supplier ? cubit.suppliersList() : cubit.clientsList(), name));
    }

    // An edit changes the record and keeps its kind; the balance it sends opens nothing.
    void editKeepsKindAndOpensNoBalance()
    {
        ClientsCubit cubit;
        // A zero balance matters here: the supplier starts without transactions, so one found
        // after the edit could only come from the edit.
        fill(cubit, u"للتعديل"_s, u"1"_s, u"0"_s);
        addSettled(cubit, true);
        // The id is read from the backend, as the edit needs it to address the record.
        const auto before = stored(u"للتعديل"_s);
        QVERIFY(before);
        // The form has to be filled again because the add reset it. The balance of 999 is typed to
        // show that an edit ignores it.
        fill(cubit, u"بعد التعديل"_s, u"0123"_s, u"999"_s);
        Recorder recorder(cubit);
        waitTask(cubit.manageClient(before->clientId, true, true));
        QCOMPARE(
            recorder.after(4),
            (QStringList {u"loading"_s, u"success: تم تعديل البيانات بنجاح"_s, u"loaded"_s, u"initial"_s}));
        QVERIFY(!stored(u"للتعديل"_s));
        const auto after = stored(u"بعد التعديل"_s);
        QVERIFY(after);
        // The same id under the new name, with the old name gone, shows the record was changed in
        // place and not added anew.
        QCOMPARE(after->clientId, before->clientId);
        QVERIFY(after->isSupplier());
        QCOMPARE(after->clientPhone, std::optional<QString>(u"0123"_s));
        // No list and an empty list both mean that the 999 opened no transaction.
        QVERIFY(!after->transactions || after->transactions->isEmpty());
    }

    // A refused save fails with the server's message and keeps what was typed.
    void refusedSaveKeepsWhatWasTyped_data()
    {
        // The first two rows are adds refused for their content with the owner signed in; the last
        // is an edit refused because of the user.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("balance");
        QTest::newRow("empty name") << QByteArray(BackendProcess::demoOwnerEmail) << false << QString()
                                    << u"0"_s;
        QTest::newRow("negative balance")
            << QByteArray(BackendProcess::demoOwnerEmail) << false << u"سالب"_s << u"-5"_s;
        QTest::newRow("no clients_edit") << QByteArray("cashier@demo.shop") << true << u"ممنوع"_s << u"0"_s;
    }
    void refusedSaveKeepsWhatWasTyped()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, edit);
        QFETCH(QString, name);
        QFETCH(QString, balance);
        // Replaces the owner signed in by init(). The list is read afterwards as this user, so
        // both counts are taken with the same rights.
        QVERIFY(signIn(user.constData()));
        const QList<Client> all = storedClients();
        QVERIFY(!all.isEmpty());
        ClientsCubit cubit;
        fill(cubit, name, u"0100"_s, balance);
        Recorder recorder(cubit);
        // An add passes no id. An edit needs an existing one, so that the refusal concerns the
        // right to edit and not a missing record.
        waitTask(cubit.manageClient(edit ? all.first().clientId : std::nullopt, edit, false));
        // A refused save emits three states and ends with Loaded.
        QCOMPARE(recorder.states.size(), 3);
        QCOMPARE(recorder.states.at(0), u"loading"_s);
        // The prefix "failure: " has 9 characters, so more than 12 means a message of at least 4.
        QVERIFY2(recorder.states.at(1).startsWith(u"failure: "_s) && recorder.states.at(1).size() > 12,
                 qPrintable(recorder.states.at(1)));
        QVERIFY(!recorder.states.at(1).contains(u"error"_s));
        QCOMPARE(recorder.states.at(2), u"loaded"_s);
        // The form is reset on success only, so the user can correct the entry and save again.
        QCOMPARE(cubit.nameController.text(), name);
        QCOMPARE(cubit.balanceController.text(), balance);
        QCOMPARE(storedClients().size(), all.size());
    }

    // A deletion of records of which one has transactions sends nothing and keeps the selection;
    // the others alone go through and the refetch empties the selection.
    void deletionWithTransactionsSendsNothing()
    {
        ClientsCubit cubit;
        // Both records get a zero balance and so no transactions, which makes them deletable.
        for (const QString &name : {u"حذف أ"_s, u"حذف ب"_s}) {
            fill(cubit, name, QString(), u"0"_s);
            addSettled(cubit, false);
        }
        Recorder fetched(cubit);
        waitTask(cubit.fetchClient());
        fetched.after(1);
        // Rows are looked up only after the last fetch, since the pointers ticked below must
        // belong to the holder's present lists.
        const Client *withTransactions = nullptr;
        for (const Client *c : cubit.clientsList())
            if (c->transactions && !c->transactions->isEmpty())
                withTransactions = c;
        QVERIFY(withTransactions);
        // The name is copied because the refetch after the accepted deletion replaces the rows,
        // and it is needed after that.
        const QString kept = *withTransactions->clientName;
        cubit.onCheck(byName(cubit.clientsList(), u"حذف أ"_s));
        cubit.onCheck(withTransactions);
        cubit.onCheck(byName(cubit.clientsList(), u"حذف ب"_s));
        const qsizetype before = storedClients().size();

        // A new recorder starts with no states, so those of the fetch do not mix with those of the
        // deletion.
        Recorder refused(cubit);
        waitTask(cubit.deleteClient());
        QCOMPARE(refused.states,
                 (QStringList {u"loading"_s, u"failure: لا يمكن الحذف, يوجد معاملات"_s, u"loaded"_s}));
        // One record with transactions stops the whole deletion: the other two stay both ticked
        // and stored.
        QCOMPARE(cubit.selectedClients().size(), 3);
        QCOMPARE(storedClients().size(), before);

        // Calling onCheck on a ticked record unticks it, which leaves the two deletable ones; the
        // success message counts them.
        cubit.onCheck(withTransactions);
        Recorder accepted(cubit);
        waitTask(cubit.deleteClient());
        // Only the first three states are compared here; the Initial of the refetch is waited for
        // below.
        QCOMPARE(accepted.states.mid(0, 3),
                 (QStringList {u"loading"_s, u"success: تم حذف 2 سجلات بنجاح"_s, u"loaded"_s}));
        QVERIFY(cubit.selectedClients().isEmpty());
        QCOMPARE(accepted.after(4).last(), u"initial"_s);
        QVERIFY(!stored(u"حذف أ"_s) && !stored(u"حذف ب"_s) && stored(kept));
    }

    // One id deletes that record alone, whatever is ticked; the backend refuses what the holder
    // lets through when its list is out of date, and a user without clients_edit.
    void deleteOneRemovesThatRecordAlone()
    {
        ClientsCubit cubit;
        fill(cubit, u"واحد"_s, QString(), u"0"_s);
        addSettled(cubit, false);
        Recorder fetched(cubit);
        waitTask(cubit.fetchClient());
        fetched.after(1);
        const Client *one = byName(cubit.clientsList(), u"واحد"_s);
        QVERIFY(one);
        // The id is kept as a number, so the later deletions do not depend on the row pointer
        // after the lists change.
        const qint64 id = one->clientId->toLongLong();
        // Ticks some other client, whichever comes first, so that a deletion which followed the
        // selection instead of the id would remove the wrong record.
        cubit.onCheck(cubit.clientsList().at(0) == one ? cubit.clientsList().at(1)
                                                       : cubit.clientsList().at(0));

        // The shared list no longer knows the record's transactions: the backend refuses.
        const QList<Client> all = storedClients();
        // Taken from the backend's own list, so the record surely has transactions there. It is a
        // copy and outlives the loop.
        Client withSales;
        for (const Client &c : all)
            if (c.transactions && !c.transactions->isEmpty())
                withSales = c;
        // The holder checks transactions in the shared list; without that list it lets the request
        // through, and the same message now comes from the backend.
        AppGlobals::clientsModel.reset();
        Recorder refused(cubit);
        waitTask(cubit.deleteClient(withSales.clientId->toLongLong()));
        QCOMPARE(refused.states,
                 (QStringList {u"loading"_s, u"failure: لا يمكن الحذف, يوجد معاملات"_s, u"loaded"_s}));

        // The cashier may not delete even a record without transactions; it must still be stored
        // for the owner's attempt below.
        QVERIFY(signIn("cashier@demo.shop"));
        Recorder forbidden(cubit);
        waitTask(cubit.deleteClient(id));
        QCOMPARE(forbidden.states.size(), 3);
        QVERIFY(forbidden.states.at(1).startsWith(u"failure: "_s));
        QVERIFY(stored(u"واحد"_s));

        QVERIFY(signIn(BackendProcess::demoOwnerEmail));
        Recorder accepted(cubit);
        waitTask(cubit.deleteClient(id));
        QCOMPARE(accepted.after(4),
                 (QStringList {u"loading"_s, u"success: تم الحذف بنجاح"_s, u"loaded"_s, u"initial"_s}));
        QVERIFY(!stored(u"واحد"_s));
        // The count was taken while the record still existed, so exactly one less shows that
        // neither the ticked client nor the refused one went with it.
        QCOMPARE(storedClients().size(), all.size() - 1);
    }

    // A client named "terror" with a comment holding "error" loads and saves like any other.
    void errorLettersInData()
    {
        // The letters are in both the name and the phone, so a reply searched for "error" as plain
        // text would be taken for a failure.
        ClientsCubit cubit;
        fill(cubit, u"terror"_s, u"error 1"_s, u"0"_s);
        Recorder recorder(cubit);
        waitTask(cubit.manageClient(std::nullopt, false, false));
        QCOMPARE(
            recorder.after(4),
            (QStringList {u"loading"_s, u"success: تم إضافة العميل بنجاح"_s, u"loaded"_s, u"initial"_s}));
        QVERIFY(byName(cubit.clientsList(), u"terror"_s));
        // The upper-case search fits both the name "terror" and the phone "error 1", yet the
        // record is listed once.
        cubit.searchController.setText(u"ERROR"_s);
        cubit.getMatch(false);
        QCOMPARE(names(cubit.matchedClients()), QStringList {u"terror"_s});
    }
};

// Runs the tests with a QCoreApplication: there is an event loop for the requests but no GUI, so
// the holder must work without widgets. The moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestClientsCubit)
#include "clients_cubit_test.moc"
