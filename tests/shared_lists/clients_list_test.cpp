/*
 * Checks that records handed out by the clients holder and the clients page stay readable, with
 * their old values, once a refetch has replaced the list. Both tests load firstList from a fake
 * backend, keep copies of what they are given, switch the backend's reply to secondList and fetch
 * again. The new list must then show in the live objects, while the kept copies still give the old
 * names.
 */
#include "blocs/clients_bloc/clients_cubit.h"
#include "screens/clients/client_profile.h"
#include "screens/clients/clients.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "tests/support/backend_faults.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A clients reply: name and type ("client" or "supplier") of each record, phones "0100", "0101"...
ScriptedReply clientsReply(const QList<std::pair<QString, QString>> &namesAndTypes)
{
    // arg(i) fills both places of %1, and the two-argument call then fills %2 and %3 in one pass.
    // The record at index 2 gets id "2" and phone "0102". Names go in unescaped, so they must not
    // hold quotes or backslashes.
    QByteArray body = R"({"success":true,"clients":[)";
    for (qsizetype i = 0; i < namesAndTypes.size(); ++i)
        body += (i ? "," : "")
            + (uR"({"client_id":"%1","client_name":"%2","client_phone":"010%1","client_type":"%3"})"_s)
                  .arg(i)
                  .arg(namesAndTypes.at(i).first, namesAndTypes.at(i).second)
                  .toUtf8();
    body += "]}";
    return ScriptedReply::json(body);
}

const QList<std::pair<QString, QString>> firstList {
    {u"سمير"_s, u"client"_s}, {u"هدى"_s, u"client"_s}, {u"مصنع"_s, u"supplier"_s}};
// Shorter than firstList, with no supplier and no shared name, so a kept record that looked itself
// up by position in the new list would give a wrong name or run past the end.
const QList<std::pair<QString, QString>> secondList {{u"نادية"_s, u"client"_s}};

template<class Records> QStringList names(const Records &records)
{
    // Works for any container whose elements point to a record with clientName. A missing name
    // becomes "?", so it still takes its place in the comparison.
    QStringList out;
    for (const auto &c : records)
        out << c->clientName.value_or(u"?"_s);
    return out;
}

} // namespace

// What the clients holder and page hand out of the clients list reads the records it was taken
// from after a refetch replaced the list (the test build runs under ASan): rows, matches, ticked
// records, the table's rows and a row's buttons.
class ClientsListTest : public QObject
{
    Q_OBJECT

    FakeBackend m_fake;

private slots:
    // Runs before each test function. m_fake is shared by them and each leaves it answering with
    // secondList, so the first reply must be set again.
    void init()
    {
        BackendFaults::signInOwner();
        RequestFrame::setBaseUrlForTesting(m_fake.url());
        m_fake.setDefaultReply(clientsReply(firstList));
    }
    void cleanup() { AppGlobals::forgetAccount(); }

    void holderRecordsOutliveTheirList()
    {
        ClientsCubit cubit;
        waitTask(cubit.fetchClient());
        QTRY_COMPARE(names(cubit.clientsList()), (QStringList {u"سمير"_s, u"هدى"_s}));
        // The phones are 0100, 0101 and 0102, so "010" matches all three records, the supplier
        // included.
        cubit.searchController.setText(u"010"_s);
        cubit.getMatch(false);
        cubit.onCheck(cubit.clientsList().at(1));
        cubit.onCheck(cubit.suppliersList().at(0));
        // Plain auto makes these copies, so they do not follow the cubit when its lists are
        // replaced.
        const auto clients = cubit.clientsList();
        const auto suppliers = cubit.suppliersList();
        const auto matched = cubit.matchedClients();
        const auto selected = cubit.selectedClients();

        m_fake.setDefaultReply(clientsReply(secondList));
        waitTask(cubit.fetchClient());
        QTRY_COMPARE(names(cubit.clientsList()), QStringList {u"نادية"_s});
        QCOMPARE(AppGlobals::clientsModel->clients->size(), 1);
        QVERIFY(cubit.suppliersList().isEmpty() && cubit.selectedClients().isEmpty());
        QCOMPARE(names(clients), (QStringList {u"سمير"_s, u"هدى"_s}));
        QCOMPARE(names(suppliers), QStringList {u"مصنع"_s});
        QCOMPARE(names(matched), (QStringList {u"سمير"_s, u"هدى"_s, u"مصنع"_s}));
        QCOMPARE(names(selected), (QStringList {u"هدى"_s, u"مصنع"_s}));
    }

    // A row's profile button described before the refetch opens the record that row showed.
    void pageRecordsOutliveTheirList()
    {
        PageHarness harness;
        auto *page = new ClientsScreen2(harness.host());
        harness.show(page);
        QTRY_COMPARE(page->tableModel()->rowCount(), 2);
        const auto rows = page->tableModel()->records();
        // press is copied out, since the loop's buttons are gone after it. It stays empty if the
        // row has no profile button, which the check below catches.
        std::function<void()> openFirst;
        for (const RowButton &b : page->rowDelegate()->buttons(page->tableModel()->index(0)))
            if (b.id == ClientRowDelegate::profile)
                openFirst = b.press;
        QVERIFY(openFirst);

        m_fake.setDefaultReply(clientsReply(secondList));
        page->refreshButton()->click();
        QTRY_COMPARE(page->tableModel()->rowCount(), 1);
        QCOMPARE(page->tableModel()->at(0)->clientName, std::optional(u"نادية"_s));
        QCOMPARE(names(rows), (QStringList {u"سمير"_s, u"هدى"_s}));

        // Row 0 now shows the new client, so a button that remembered only its row number would
        // open the wrong profile.
        openFirst();
        auto *profile = qobject_cast<ClientProfileScreen *>(harness.host()->top());
        QVERIFY(profile);
        QCOMPARE(profile->client().clientName, std::optional(u"سمير"_s));
    }
};

QTEST_MAIN(ClientsListTest)
#include "clients_list_test.moc"
