#include "services/apis/thread_network.h"
#include "tests/support/fake_backend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// What went with the application, read after it is deleted (see main).
struct AtTheEnd
{
    bool managerMade = false;
    bool managerGone = false;
    bool applicationThere = false; // when the manager went
    bool replyGoneFirst = false;
};
AtTheEnd atTheEnd;

} // namespace

class TestThreadNetwork : public QObject
{
    Q_OBJECT

private slots:
    void closesWithItsThread_data();
    void closesWithItsThread();
    void closesWithTheApplication();

private:
    FakeBackend m_backend;
};

void TestThreadNetwork::closesWithItsThread_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("reply finished") << true;
    QTest::newRow("reply still running") << false;
}

// The thread's manager and its replies go on that thread as it finishes, whether or not a reply
// has come.
void TestThreadNetwork::closesWithItsThread()
{
    QFETCH(bool, answered);
    m_backend.setDefaultReply(answered ? ScriptedReply::json("{}")
                                       : ScriptedReply::json("{}").delayed(60000));
    const QUrl url = m_backend.url();

    QThread *managerGoneOn = nullptr;
    QThread *replyGoneOn = nullptr;
    bool finished = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QNetworkAccessManager *manager = newThreadNetwork();
        QNetworkReply *reply = manager->get(QNetworkRequest(url));
        QObject::connect(manager, &QObject::destroyed, [&] { managerGoneOn = QThread::currentThread(); });
        QObject::connect(reply, &QObject::destroyed, [&] { replyGoneOn = QThread::currentThread(); });
        if (answered) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
            finished = reply->isFinished();
        }
    }));
    worker->start();
    // The backend answers on this thread.
    QVERIFY(QTest::qWaitFor([&] { return worker->isFinished(); }, 15000));
    QVERIFY(worker->wait(5000));

    QCOMPARE(finished, answered);
    QCOMPARE(managerGoneOn, worker.get());
    QCOMPARE(replyGoneOn, worker.get());
}

// Managers of the application's thread go as the application ends, while it is still there, with
// a reply still running on a connection the backend has closed. One deleted before is skipped.
void TestThreadNetwork::closesWithTheApplication()
{
    QNetworkAccessManager *deletedBefore = newThreadNetwork();
    delete deletedBefore;

    m_backend.setDefaultReply(ScriptedReply::json("{}").delayed(60000));
    QNetworkAccessManager *manager = newThreadNetwork();
    atTheEnd.managerMade = true;
    QNetworkReply *reply = manager->get(QNetworkRequest(m_backend.url()));
    auto replyGone = std::make_shared<bool>(false);
    connect(reply, &QObject::destroyed, [replyGone] { *replyGone = true; });
    connect(manager, &QObject::destroyed, [replyGone] {
        atTheEnd.managerGone = true;
        atTheEnd.applicationThere = QCoreApplication::instance() != nullptr;
        atTheEnd.replyGoneFirst = *replyGone;
    });
    QVERIFY(QTest::qWaitFor([&] { return !m_backend.requests().isEmpty(); }, 10000));
    QVERIFY(!reply->isFinished());
}

// The application is deleted here, after the tests and their backend, so that what goes with it can
// be checked.
int main(int argc, char **argv)
{
    auto *app = new QCoreApplication(argc, argv);
    int failures = 0;
    {
        TestThreadNetwork test;
        failures = QTest::qExec(&test, argc, argv);
    }
    delete app;

    if (!atTheEnd.managerMade)
        return failures;
    const auto check = [&](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL!  : at the application's end: %s\n", what);
            ++failures;
        }
    };
    check(atTheEnd.managerGone, "the manager is deleted");
    check(atTheEnd.applicationThere, "the manager goes while the application is still there");
    check(atTheEnd.replyGoneFirst, "its running reply goes before it");
    return failures;
}

#include "thread_network_test.moc"
