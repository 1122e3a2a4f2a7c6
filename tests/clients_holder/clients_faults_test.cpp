// The clients holder against a failing backend: each fault ends in the failure state with its
// message, the list already held stays, and the form keeps what was typed.
#include "blocs/clients_bloc/clients_cubit.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/records.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Faults = BackendFaults::HolderFaults<ClientsCubit, ClientsLoading, ClientsLoaded, ClientsFailure,
                                           ClientsSuccess>;
using Operation = Faults::Operation;

} // namespace

// QTest data columns can hold only types known to the meta-type system, so the function type is
// registered here. The macro specialises a Qt template, which has to happen at global scope,
// outside the unnamed namespace above.
Q_DECLARE_METATYPE(Operation)

class ClientsFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BackendFaults::signInOwner(); }

    void eachFaultFailsAndKeepsWhatIsHeld_data()
    {
        Faults::addColumns();
        const auto rows = &Faults::addRows;
        // The save and the delete announce loading and come back to loaded after the failure; the
        // fetch row below expects the failure alone.
        const QStringList change {u"loading"_s, u"failure"_s, u"loaded"_s};
        const QString connection = u"تحقق من الإتصال."_s;
        rows(u"fetch, "_s, {.all = connection}, false, u"/clients/show_clients.php"_s,
             [](ClientsCubit &c) { return c.fetchClient(); }, {u"failure"_s});
        // The save reads every status: "error: 500" under its status rule, other failure texts as they are.
        rows(
            u"save, "_s, {.all = u"error …"_s, .serverError = u"error: 500"_s}, false,
            u"/clients/add_client.php"_s,
            [](ClientsCubit &c) { return c.manageClient(std::nullopt, false, false); }, change);
        // Id 9 is the one client the test holds, so a delete that dropped the row before the
        // backend agreed would leave the held list empty and fail the size check.
        rows(
            u"delete, "_s, {.all = connection}, false, u"/clients/delete_client.php"_s,
            [](ClientsCubit &c) { return c.deleteClient(9); }, change);
    }

    void eachFaultFailsAndKeepsWhatIsHeld()
    {
        const auto [fault, message, path, operation, states] = Faults::row();
        FaultyBackend backend(fault, {path});
        ClientsModel held;
        held.clients = QList<Client> {makeParty(u"9"_s, u"سمير"_s, u"0100"_s, u"client"_s)};
        AppGlobals::clientsModel = held;
        ClientsCubit cubit;
        const QList<std::pair<TextField *, QString>> typed {
            {&cubit.nameController, u"نادية"_s},     {&cubit.phoneController, u"0111"_s},
            {&cubit.phone2Controller, u"0122"_s},    {&cubit.emailController, u"n@shop.example"_s},
            {&cubit.addressController, u"المنيا"_s}, {&cubit.balanceController, u"150"_s}};
        for (const auto &[field, text] : typed)
            field->setText(text);
        // The recorder is created once the form is filled and before the operation starts, so the
        // states compared are those of the operation.
        StateRecorder<ClientsCubit> recorder(cubit, Faults::StateName());

        waitTask(operation(cubit));

        QCOMPARE(recorder.after(states.size()), states);
        // With no failure recorded, value(0) yields a default-built state, and the case ends in a
        // message mismatch instead of an access out of range.
        const QString shown = recorder.all<ClientsFailure>().value(0).message;
        QVERIFY2(BackendFaults::matches(shown, message), qPrintable(shown));
        // Proves that the operation reached the faulty path; a failure raised before sending would
        // otherwise look the same.
        QVERIFY(backend.faultyRequests() >= 1);
        for (const auto &[field, text] : typed)
            QCOMPARE(field->text(), text);
        QCOMPARE(AppGlobals::clientsModel->clients->size(), 1);
    }
};

// The guiless main creates a QCoreApplication: enough for the event loop the task needs, but a
// widget could not be created here.
QTEST_GUILESS_MAIN(ClientsFaultsTest)
#include "clients_faults_test.moc"
