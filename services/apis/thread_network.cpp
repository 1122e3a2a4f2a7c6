#include "services/apis/thread_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QThread>

namespace {

// Nothing is stored from one request for the next.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

QNetworkAccessManager *newThreadNetwork()
{
    auto *manager = new QNetworkAccessManager;
    manager->setCookieJar(new NoCookieJar);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        manager->setParent(app);
    else
        QObject::connect(QThread::currentThread(), &QThread::finished, manager, &QObject::deleteLater);
    return manager;
}
