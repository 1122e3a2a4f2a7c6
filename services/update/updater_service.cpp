/*
 * Fetches an installer and its detached signature, checks one against the other and hands over to
 * the installer. downloadAndInstall is a coroutine that takes these stages in a fixed order: the
 * file goes to disk, the signature into memory, and the file is then read back from disk for the
 * check, so nothing is launched before verify has accepted it. Both transfers go through get,
 * which applies isAllowedUrl to redirects as well. The temporary folder is a local of the
 * coroutine, so a thrown UpdateError also cleans up the download.
 */
#include "services/update/updater_service.h"

#include "services/apis/thread_network.h"

#include "build_settings.h"
#include "components/general/app_exit.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sodium.h>

#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A download that stalls this long without a byte fails instead of hanging the dialog.
constexpr int stallTimeoutMs = 60'000;
// A longer reply is cut here and still refused, since verify accepts exactly crypto_sign_BYTES
// (64) bytes.
constexpr qsizetype signatureReadLimit = 4096;

// Built on first use, so it does not depend on the order in which statics are set up. An empty
// function means no override.
UpdaterService::ProcessStarter &starterOverride()
{
    static UpdaterService::ProcessStarter starter;
    return starter;
}

// Frees a reply through the event loop, because the owner may go out of scope while the reply is
// still delivering a signal.
struct ReplyDeleter
{
    void operator()(QNetworkReply *r) const
    {
        if (r)
            r->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Never abort inside one of the reply's own signals: the finished signal would resume the waiting
// coroutine, which ends and frees what the running handler still uses.
void abortLater(QNetworkReply *reply)
{
    // With the reply as its context, the timer is dropped if the reply is destroyed first.
    QTimer::singleShot(0, reply, [guard = QPointer<QNetworkReply>(reply)] {
        if (guard)
            guard->abort();
    });
}

// One manager for the application's lifetime: replies must never outlive theirs.
QNetworkAccessManager &network()
{
    // Turns null when the application object deletes the manager, so no dangling pointer is kept
    // here.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        closeWithTheApplication(manager);
    }
    return *manager;
}

// Under this redirect policy the transfer waits at each redirect until redirectAllowed is emitted,
// so a target that isAllowedUrl refuses is never requested.
ReplyPtr get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(stallTimeoutMs);
    ReplyPtr reply(network().get(request));
    QNetworkReply *r = reply.get();
    // Every hop of a redirect must pass the same address rule as the link itself.
    QObject::connect(r, &QNetworkReply::redirected, r, [r](const QUrl &target) {
        if (UpdaterService::isAllowedUrl(target))
            emit r->redirectAllowed();
        else
            abortLater(r);
    });
    return reply;
}

// Gives 0 when no HTTP answer arrived, as an absent attribute converts to 0; comparing with 200
// covers that case too.
int status(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// False on any misfit, including a key that cannot be decoded. sodium_init gives 1 when it has
// already run, so only a negative result is a failure. A short hex text decodes without error,
// which is why the decoded length is compared as well.
bool verify(const QByteArray &signature, const uchar *data, qint64 size)
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    size_t length = 0;
    const char *hex = BuildSettings::updaterPublicKey;
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES
        || sodium_hex2bin(publicKey, sizeof publicKey, hex, std::char_traits<char>::length(hex), nullptr,
                          &length, nullptr)
            != 0
        || length != sizeof publicKey)
        return false;
    // An empty file has no mapped data; this gives the call a valid pointer, of which 0 bytes are
    // read.
    static const unsigned char empty = 0;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       size > 0 ? data : &empty, quint64(size), publicKey)
        == 0;
}

} // namespace

bool UpdaterService::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https"_s)
        return true;
    return BuildSettings::updaterAllowsLoopbackHttp && url.scheme() == u"http"_s
        && url.host() == u"127.0.0.1"_s;
}

void UpdaterService::setProcessStarterForTesting(ProcessStarter starter)
{
    starterOverride() = std::move(starter);
}

// The parameters are taken by value: they then live in the coroutine's frame across every
// co_await, where references to the caller's objects could dangle.
QCoro::Task<> UpdaterService::downloadAndInstall(QString link, ProgressCallback onProgress,
                                                 StatusCallback onStatus)
{
    // Private to this user (0700) and new for every run; removed with everything in it on failure.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw UpdateError("no temporary folder");
    const QString installerPath = folder.filePath(u"sorvanta_setup.exe"_s);

    onStatus(u"جاري تحميل التحديث..."_s);

    // StrictMode makes a malformed link invalid, where the default mode would try to repair it.
    const QUrl url(link, QUrl::StrictMode);
    const QUrl signatureUrl(link + u".sig"_s, QUrl::StrictMode);
    if (!isAllowedUrl(url) || !isAllowedUrl(signatureUrl))
        throw UpdateError("the link is not an allowed address");

    QFile file(installerPath);
    {
        ReplyPtr reply = get(url);
        QNetworkReply *r = reply.get();
        qint64 total = 0;
        qint64 received = 0;
        bool failed = false;
        bool started = false;
        QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
            // abortLater only queues the abort, so more data can be signalled before it runs; that
            // data is ignored.
            if (failed)
                return;
            if (!started) {
                // No file is written for a reply that is not 200.
                started = true;
                if (status(r) != 200 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    failed = true;
                    abortLater(r);
                    return;
                }
                bool ok = false;
                // A missing length leaves total at 0, which means unknown: no progress is reported
                // and the final length test is skipped.
                total = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
                if (!ok || total < 0)
                    total = 0;
            }
            const QByteArray chunk = r->readAll();
            received += chunk.size();
            // With a total of 1000, chunks of 400 and 600 bytes report 0.4 and then 1.0.
            if (total > 0)
                onProgress(double(received) / double(total));
            if (file.write(chunk) != chunk.size()) {
                failed = true;
                abortLater(r);
            }
        });
        co_await r;
        if (!failed && r->error() == QNetworkReply::NoError && status(r) == 200 && !started) {
            // An empty body never signals readyRead.
            failed = !file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            started = true;
        }
        // The length test catches a body that ended early, such as 900 bytes of an announced 1000.
        if (failed || r->error() != QNetworkReply::NoError || status(r) != 200
            || (total > 0 && received != total))
            throw UpdateError("the download failed");
        // close() returns nothing, so a failure to write out buffered data has to be noticed here.
        if (!file.flush())
            throw UpdateError("the file could not be written");
        file.close();
    }

    QByteArray signature;
    {
        ReplyPtr reply = get(signatureUrl);
        co_await reply.get();
        if (reply->error() != QNetworkReply::NoError || status(reply.get()) != 200)
            throw UpdateError("no signature");
        signature = reply->read(signatureReadLimit);
    }

    if (!file.open(QIODevice::ReadOnly))
        throw UpdateError("the file could not be read");
    const qint64 size = file.size();
    // Zero bytes cannot be mapped, so an empty file keeps a null pointer. For a larger size, null
    // means that mapping failed and the file counts as not authentic.
    const uchar *data = size > 0 ? file.map(0, size) : nullptr;
    const bool authentic = (size == 0 || data) && verify(signature, data, size);
    file.close();
    if (!authentic) {
        file.remove();
        throw UpdateError("the signature does not match");
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    onProgress(1.0);
    onStatus(u"جاري فتح المثبّت..."_s);
    // The event loop runs during this wait, so the status text can be painted before the
    // application ends.
    co_await QCoro::sleepFor(500ms);

    const QStringList arguments {u"/VERYSILENT"_s, u"/NORESTART"_s};
    // The installer runs on after this process ends, so its folder stays.
    folder.setAutoRemove(false);
    const bool launched = starterOverride() ? starterOverride()(installerPath, arguments)
                                            : QProcess::startDetached(installerPath, arguments);
    if (!launched) {
        // Nothing runs from the folder now, so the throw below may remove it.
        folder.setAutoRemove(true);
        throw UpdateError("the installer did not start");
    }
    AppExit::exit(0);
}
