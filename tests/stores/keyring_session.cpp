/*
 * Runs a private D-Bus daemon and a gnome-keyring daemon as child processes, and answers the
 * keyring's password prompts over that bus. The bus has to start first: its address goes into this
 * process's environment, from which the keyring and the prompter's connection take it. A prompt
 * then runs as a conversation: BeginPrompting and PerformPrompt return at once, and ready() later
 * calls back into the keyring with the answer. One exchange object holds the key state for the
 * whole conversation, so a new BeginPrompting discards the previous one.
 */
#include "tests/stores/keyring_session.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString prompterName = u"org.gnome.keyring.SystemPrompter"_s;
const QString callbackInterface = u"org.gnome.keyring.internal.Prompter.Callback"_s;

} // namespace

// The keyring stops while its bus is still up. Waiting here lets both processes end before _dir,
// declared first and so destroyed last, removes their files.
KeyringSession::~KeyringSession()
{
    stopKeyring();
    _bus.kill();
    _bus.waitForFinished(2000);
}

bool KeyringSession::startBus(QString *problem)
{
    // A session bus with no service directories: nothing is activated on demand.
    const QString config = _dir.filePath(u"bus.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        *problem = u"cannot write the bus configuration"_s;
        return false;
    }
    // The daemon picks its own socket name inside the temporary directory. D-Bus denies what no
    // policy allows, so without own="*" neither the keyring nor the prompter could claim its name.
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
               + _dir.path().toUtf8()
               + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                 "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    // Without forking, the daemon stays the direct child that the destructor kills. It prints its
    // address to standard output, which is read below.
    _bus.start(u"dbus-daemon"_s, {u"--config-file="_s + config, u"--nofork"_s, u"--print-address=1"_s});
    if (!_bus.waitForStarted(5000) || !_bus.waitForReadyRead(5000)) {
        *problem = u"dbus-daemon did not start"_s;
        return false;
    }
    const QByteArray address = _bus.readLine().trimmed();
    // Both later child processes and QtDBus read this variable. QtDBus keeps its shared session
    // connection once made, so a connection opened earlier would stay on the other bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return !address.isEmpty();
}

bool KeyringSession::startKeyring(const QByteArray &password, QString *problem)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir(_dir.path()).mkpath(u"data"_s);
    QDir(_dir.path()).mkpath(u"run"_s);
    // The XDG base directory specification wants the runtime directory open to its owner alone.
    QFile::setPermissions(_dir.filePath(u"run"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Keyring files land in the temporary directory, not among those of the user running the test.
    env.insert(u"XDG_DATA_HOME"_s, _dir.filePath(u"data"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, _dir.filePath(u"run"_s));
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    _keyring.setProcessEnvironment(env);
    _keyring.start(u"gnome-keyring-daemon"_s, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!_keyring.waitForStarted(5000)) {
        *problem = u"gnome-keyring-daemon did not start"_s;
        return false;
    }
    _keyring.write(password);
    // With --unlock the daemon reads the password from standard input until it ends, so the
    // channel has to be closed.
    _keyring.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    auto *bus = QDBusConnection::sessionBus().interface();
    // A started process has not yet claimed its name, so this polls every 50 ms for up to 10 s.
    // The loop also ends on timeout, hence the second check.
    while (!bus->isServiceRegistered(u"org.freedesktop.secrets"_s) && clock.elapsed() < 10000)
        QTest::qWait(50);
    if (!bus->isServiceRegistered(u"org.freedesktop.secrets"_s)) {
        *problem = u"gnome-keyring did not take the Secret Service name"_s;
        return false;
    }
    return true;
}

// Does nothing if the keyring never started or has already stopped. Otherwise it asks politely for
// 3 s, then kills, so it takes about 5 s at worst.
void KeyringSession::stopKeyring()
{
    if (_keyring.state() == QProcess::NotRunning)
        return;
    _keyring.terminate();
    if (!_keyring.waitForFinished(3000))
        _keyring.kill();
    _keyring.waitForFinished(2000);
}

bool KeyringSession::lockDefault(QString *problem)
{
    QDBusInterface service(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                           u"org.freedesktop.Secret.Service"_s);
    // Lock takes an array of object paths, so the list is passed with its exact type. The alias
    // path reaches the default collection whatever its own name is.
    const QDBusMessage reply = service.call(u"Lock"_s,
                                            QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(
                                                u"/org/freedesktop/secrets/aliases/default"_s)}));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *problem = reply.errorMessage();
        return false;
    }
    return true;
}

// gcr's GcrSecretExchange, the prompter's end of it.
struct FakePrompter::Exchange
{
    using New = void *(*)(const char *);
    using Begin = char *(*)(void *);
    using Receive = int (*)(void *, const char *);
    using Send = char *(*)(void *, const char *, long);
    using Unref = void (*)(void *);
    using Free = void (*)(void *);

    QLibrary gcr {u"gcr-base-3"_s, 1};
    QLibrary gobject {u"gobject-2.0"_s, 0};
    QLibrary glib {u"glib-2.0"_s, 0};
    New create = nullptr;
    Begin begin = nullptr;
    Receive receive = nullptr;
    Send send = nullptr;
    Unref unref = nullptr;
    Free free = nullptr;
    void *state = nullptr;

    // resolve() loads the library on demand and gives null for a missing library or symbol alike.
    // The other members may be used only after this returned true.
    bool load()
    {
        create = reinterpret_cast<New>(gcr.resolve("gcr_secret_exchange_new"));
        begin = reinterpret_cast<Begin>(gcr.resolve("gcr_secret_exchange_begin"));
        receive = reinterpret_cast<Receive>(gcr.resolve("gcr_secret_exchange_receive"));
        send = reinterpret_cast<Send>(gcr.resolve("gcr_secret_exchange_send"));
        unref = reinterpret_cast<Unref>(gobject.resolve("g_object_unref"));
        free = reinterpret_cast<Free>(glib.resolve("g_free"));
        return create && begin && receive && send && unref && free;
    }
    void reset()
    {
        if (state)
            unref(state);
        state = create(nullptr);
    }
    // Takes ownership of a string allocated by GLib: it is copied, then released with g_free, not
    // delete. Null gives an empty string.
    QString take(char *text)
    {
        const QString out = QString::fromUtf8(text);
        free(text);
        return out;
    }
    ~Exchange()
    {
        if (state && unref)
            unref(state);
    }
};

FakePrompter::FakePrompter()
    : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-prompter"_s))
    , _exchange(std::make_unique<Exchange>())
{ }

FakePrompter::~FakePrompter()
{
    _bus.unregisterService(prompterName);
    // Forgets the connection's name, so that a later FakePrompter opens a fresh connection instead
    // of getting this one back.
    QDBusConnection::disconnectFromBus(u"fake-prompter"_s);
}

bool FakePrompter::start(QString *problem)
{
    if (!_exchange->load()) {
        *problem = u"libgcr-base-3 has no secret exchange: "_s + _exchange->gcr.errorString();
        return false;
    }
    // The object is exported before the name is claimed, so whoever sees the name already finds
    // the slots behind it.
    if (!_bus.registerObject(u"/org/gnome/keyring/Prompter"_s, this, QDBusConnection::ExportAllSlots)
        || !_bus.registerService(prompterName)) {
        *problem = u"cannot take the prompter's name: "_s + _bus.lastError().message();
        return false;
    }
    return true;
}

// A prompt already waiting keeps the answer and delay it arrived with, but sends the password set
// when its timer fires.
void FakePrompter::setAnswer(Answer answer, int delayMs, const QByteArray &password)
{
    _answer = answer;
    _delayMs = delayMs;
    _password = password;
}

void FakePrompter::BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
{
    // Ready once the reply to this call has gone out, as gcr's prompter does.
    _exchange->reset();
    const QString caller = message.service();
    const QString path = callback.path();
    QTimer::singleShot(0, this, [this, caller, path] {
        // No question has been asked yet, so the answer is empty; only the opening half of the key
        // exchange is passed on.
        ready(caller, path, QString(), _exchange->take(_exchange->begin(_exchange->state)));
    });
}

void FakePrompter::PerformPrompt(const QDBusObjectPath &callback, const QString &type, const QVariantMap &,
                                 const QString &exchange, const QDBusMessage &message)
{
    ++_prompts;
    // The keyring's half has to be taken in before send(), which encrypts with the key derived
    // from it.
    _exchange->receive(_exchange->state, exchange.toUtf8().constData());
    if (_answer == Answer::Never)
        return;
    const QString caller = message.service();
    const QString path = callback.path();
    const bool yes = _answer == Answer::Password;
    // Only a password prompt answered yes carries a secret. With Cancel and 300 ms, the keyring
    // hears "no" 300 ms later, along with an exchange text that holds no password.
    QTimer::singleShot(_delayMs, this, [this, caller, path, yes, type] {
        const QString sent = yes && type == u"password"_s
            ? _exchange->take(
                _exchange->send(_exchange->state, _password.constData(), long(_password.size())))
            : _exchange->take(_exchange->begin(_exchange->state));
        ready(caller, path, yes ? u"yes"_s : u"no"_s, sent);
    });
}

void FakePrompter::StopPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
{
    QDBusMessage done = QDBusMessage::createMethodCall(message.service(), callback.path(), callbackInterface,
                                                       u"PromptDone"_s);
    _bus.asyncCall(done);
}

void FakePrompter::ready(const QString &caller, const QString &path, const QString &reply,
                         const QString &exchange)
{
    QDBusMessage call = QDBusMessage::createMethodCall(caller, path, callbackInterface, u"PromptReady"_s);
    call << reply << QVariantMap() << exchange;
    // Sent without waiting for a reply, so the event loop stays free for the keyring's next call.
    _bus.asyncCall(call);
}
