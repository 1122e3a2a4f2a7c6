#include "services/apis/thread_network.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <utility>

#include <QtNetwork/private/qnetworkaccessmanager_p.h>

namespace {

// Nothing is stored from one request for the next.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool postRoutineAdded = false;

QList<QPointer<QNetworkAccessManager>> &closedAtTheEnd()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

// Qt does not export the private class's type information that UBSan's vptr check looks up.
__attribute__((no_sanitize("vptr"))) QThread *httpThread(QNetworkAccessManager *manager)
{
    return static_cast<QNetworkAccessManagerPrivate *>(QObjectPrivate::get(manager))->thread;
}

void closeAll()
{
    postRoutineAdded = false;
    const auto managers = std::exchange(closedAtTheEnd(), {});
    for (const QPointer<QNetworkAccessManager> &manager : managers)
        if (manager)
            closeNetwork(manager);
}

} // namespace

QNetworkAccessManager *newThreadNetwork()
{
    auto *manager = new QNetworkAccessManager;
    manager->setCookieJar(new NoCookieJar);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        manager->setParent(app);
        closeWithTheApplication(manager);
    } else {
        // finished comes on the thread itself, before its event loop's last deletions.
        QObject::connect(
            QThread::currentThread(), &QThread::finished, manager, [manager] { closeNetwork(manager); },
            Qt::DirectConnection);
    }
    return manager;
}

void closeNetwork(QNetworkAccessManager *manager)
{
    // As the manager's destructor would, without telling anyone waiting on them.
    qDeleteAll(manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly));
    // Qt's HTTP thread queues the deletion of a finished request's parts to itself just after it
    // tells the reply; a manager deleted before that thread's next turn stops it with them still
    // queued, and they are never freed. A call queued now runs after them.
    if (QThread *http = httpThread(manager); http && http->isRunning() && http != QThread::currentThread()) {
        auto *turn = new QObject;
        turn->moveToThread(http);
        QMetaObject::invokeMethod(
            turn, [turn] { turn->deleteLater(); }, Qt::BlockingQueuedConnection);
    }
    delete manager;
}

void closeWithTheApplication(QNetworkAccessManager *manager)
{
    if (!postRoutineAdded) {
        postRoutineAdded = true;
        qAddPostRoutine(closeAll);
    }
    closedAtTheEnd().append(manager);
}
