#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A session bus of the test's own, without service activation, so nothing is started on it but
// what the test starts: gnome-keyring's Secret Service, and a prompter that plays the user.
// Set up before anything in the process talks to a session bus.
class KeyringSession
{
public:
    ~KeyringSession();

    // Starts the bus and points this process at it.
    bool startBus(QString *problem);
    // Starts gnome-keyring on it, its login keyring unlocked with password.
    bool startKeyring(const QByteArray &password, QString *problem);
    void stopKeyring();
    // Locks the default collection, as a keyring locked since the last log-in is.
    bool lockDefault(QString *problem);

private:
    QTemporaryDir _dir;
    QProcess _bus;
    QProcess _keyring;
};

// Stands in for gcr's system prompter (the name org.gnome.keyring.SystemPrompter): answers the
// keyring's password prompts as the user would, at a time the test chooses. The password crosses
// the bus through gcr's own secret exchange (libgcr-base-3, loaded at run time).
class FakePrompter : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    enum class Answer { Password, Cancel, Never };

    FakePrompter();
    ~FakePrompter() override;

    bool start(QString *problem);
    // How the next prompts are answered, after delayMs.
    void setAnswer(Answer answer, int delayMs, const QByteArray &password = {});
    int prompts() const { return _prompts; }

public slots:
    void BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message);
    void PerformPrompt(const QDBusObjectPath &callback, const QString &type, const QVariantMap &properties,
                       const QString &exchange, const QDBusMessage &message);
    void StopPrompting(const QDBusObjectPath &callback, const QDBusMessage &message);

private:
    struct Exchange;
    void ready(const QString &caller, const QString &path, const QString &reply, const QString &exchange);

    QDBusConnection _bus;
    std::unique_ptr<Exchange> _exchange;
    Answer _answer = Answer::Never;
    int _delayMs = 0;
    QByteArray _password;
    int _prompts = 0;
};
