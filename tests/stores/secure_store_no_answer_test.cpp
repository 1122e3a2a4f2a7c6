/*
 * Puts a mute local socket in place of the session bus, so that secure store operations run into
 * their time limit, then connects it to the real bus to see the store recover. The tests depend on
 * their order: the wipe begun by the first run and the save of "late" time out in the middle
 * tests, and the last one expects both to have been carried out. The bus address has to be swapped
 * before anything connects.
 */
#include "src/app_secured.h"
#include "src/app_shared.h"

#include "tests/support/wait_task.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A session bus that accepts connections and never answers; once told to, it passes every
// connection, with what was said on it so far, on to the real bus.
class SilentBus : public QObject
{
public:
    bool listen(const QString &path)
    {
        connect(&_server, &QLocalServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (auto *client = _server.nextPendingConnection())
                accept(client);
        });
        return _server.listen(path);
    }

    // The name is stored first, so connections accepted from now on are relayed at once; those
    // already held are attached here.
    void relayTo(const QString &name, bool abstract)
    {
        _upstreamName = name;
        _abstract = abstract;
        for (const auto &link : _links)
            attach(link);
    }

    int connections() const { return int(_links.size()); }

private:
    // One client connection and its counterpart on the real bus. What the client says before that
    // counterpart is connected collects in pending.
    struct Link
    {
        QLocalSocket *client = nullptr;
        QLocalSocket *upstream = nullptr;
        QByteArray pending;
    };

    void accept(QLocalSocket *client)
    {
        auto link = std::make_shared<Link>();
        link->client = client;
        connect(client, &QLocalSocket::readyRead, this, [link] {
            // The state is checked as well as the pointer: while the upstream socket is still
            // connecting, bytes have to join pending to keep their order.
            if (link->upstream && link->upstream->state() == QLocalSocket::ConnectedState)
                link->upstream->write(link->client->readAll());
            else
                link->pending += link->client->readAll();
        });
        _links.push_back(link);
        if (!_upstreamName.isEmpty())
            attach(link);
    }

    void attach(const std::shared_ptr<Link> &link)
    {
        if (link->upstream)
            return;
        link->upstream = new QLocalSocket(this);
        if (_abstract)
            link->upstream->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        connect(link->upstream, &QLocalSocket::connected, this, [link] {
            // Older bytes go first. The real bus then hears the conversation from its first byte,
            // including the authentication that opens every D-Bus connection.
            link->upstream->write(link->pending + link->client->readAll());
            link->pending.clear();
        });
        connect(link->upstream, &QLocalSocket::readyRead, this,
                [link] { link->client->write(link->upstream->readAll()); });
        connect(link->upstream, &QLocalSocket::disconnected, link->client,
                &QLocalSocket::disconnectFromServer);
        connect(link->client, &QLocalSocket::disconnected, link->upstream,
                &QLocalSocket::disconnectFromServer);
        // Comes last because a local connection can complete at once, and the handlers above have
        // to be in place by then.
        link->upstream->connectToServer(_upstreamName);
    }

    QLocalServer _server;
    std::vector<std::shared_ptr<Link>> _links;
    QString _upstreamName;
    bool _abstract = false;
};

QString shown(const std::optional<QString> &token)
{
    return token.value_or(u"<none>"_s);
}

// Short, to keep the tests quick. The lower bounds below use 450 rather than 500 to allow for
// timers that fire slightly early.
constexpr auto limit = 500ms;

} // namespace

class TestSecureStoreNoAnswer : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    SilentBus _bus;
    QString _realBus;
    bool _realBusAbstract = false;

private slots:
    void initTestCase()
    {
        // Before anything in this process has talked to the session bus.
        const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        // Only the first address of the list is used. For example, "unix:path=/tmp/bus,guid=1f"
        // loses its transport, splits into "path=/tmp/bus" and "guid=1f", and gives "/tmp/bus".
        // With neither key present _realBus stays empty, and the last test is skipped.
        for (const auto &part : address.section(u';', 0, 0).section(u':', 1).split(u',')) {
            if (part.startsWith(u"path="_s))
                _realBus = part.mid(5);
            else if (part.startsWith(u"abstract="_s))
                _realBus = part.mid(9), _realBusAbstract = true;
        }
        const QString socket = _dir.filePath(u"bus"_s);
        QVERIFY(_bus.listen(socket));
        qputenv("DBUS_SESSION_BUS_ADDRESS", (u"unix:path="_s + socket).toUtf8());

        AppSecured::setServiceName(u"sorvanta_test_no_answer"_s);
        AppSecured::setTimeLimit(limit);
    }

    void givesUpAfterTheTimeLimit()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitTask(AppSecured::readString()));
        QCOMPARE_GE(clock.elapsed(), 450);
        QCOMPARE_LT(clock.elapsed(), 5000);
        // Without this, a store that failed for some other reason after a delay could pass.
        QVERIFY2(_bus.connections() > 0, "the store never tried the bus");
    }

    void firstRunDoesNotWaitForTheWipe()
    {
        const QString file = _dir.filePath(u"prefs.ini"_s);
        AppShared::useSettingsFile(file);
        QElapsedTimer clock;
        clock.start();
        waitTask(AppShared::init());
        // 400 ms is less than the 500 ms limit, so init() cannot have sat out the wipe's timeout.
        QCOMPARE_LT(clock.elapsed(), 400);
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(u"showcased"_s).toString(), u"false"_s);
    }

    void laterOperationsFailInTurnInsteadOfHanging()
    {
        QElapsedTimer clock;
        clock.start();
        auto save = AppSecured::saveString(u"late"_s);
        auto read = AppSecured::readString();
        // Queued behind the first-run wipe, which is still waiting for its own answer.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitTask(std::move(read)));
        // At least 900 ms is more than one limit, so the read waited its turn instead of timing
        // out from the moment it was called.
        QCOMPARE_GE(clock.elapsed(), 2 * 450);
        // The save started before the read; its task holds the exception until it is awaited here.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitTask(std::move(save)));
    }

    void keepsWorkingWhenTheKeyringAnswersAgain()
    {
        if (_realBus.isEmpty())
            QSKIP("no real session bus to relay to: run through ./test.sh");
        // A real keyring may need longer than the 500 ms that suited a silent bus.
        AppSecured::setTimeLimit(AppSecured::defaultTimeLimit);
        _bus.relayTo(_realBus, _realBusAbstract);

        // The operations that gave up are still carried out, late and in their order: the
        // wipe, then the save. Nothing crashes when their answers finally come.
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"late"_s);
        waitTask(AppSecured::clear());
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"<none>"_s);
        waitTask(AppSecured::saveString(u"again"_s));
        QCOMPARE(shown(waitTask(AppSecured::readString())), u"again"_s);
        // Leaves no test token behind in the real keyring.
        waitTask(AppSecured::clear());
    }
};

QTEST_GUILESS_MAIN(TestSecureStoreNoAnswer)
#include "secure_store_no_answer_test.moc"
