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
    delete manager;
}

void closeWithTheApplication(QNetworkAccessManager *manager)
{
    if (!postRoutineAdded) {
        postRoutineAdded = true;
        // Post routines run first in the application's destructor, before it clears itself.
        qAddPostRoutine(closeAll);
    }
    closedAtTheEnd().append(manager);
}
