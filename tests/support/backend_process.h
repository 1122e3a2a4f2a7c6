#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

// The stand-in backend as a child process on an ephemeral loopback port, with its data in a
// temporary folder; the request frame is pointed at it. It dies with the test program.
class BackendProcess
{
public:
    // Demo shop: owner@demo.shop with the password demoPassword.
    static constexpr const char *demoOwnerEmail = "owner@demo.shop";
    static constexpr const char *demoPassword = "demo-shop-2025";

    ~BackendProcess();

    // Starts the server (with the demo shop when seedDemo) and points the frame and the
    // currency-rate address at it; extra arguments go to the server. False when it did not start.
    bool start(bool seedDemo = false, const QStringList &extraArguments = {});
    void stop();

    QUrl baseUrl() const { return m_base; }
    int port() const { return m_base.port(); }

    // Signs in through the application's own service class and keeps the token as the frame's
    // token source; returns the token.
    std::optional<QString> signIn(const QString &email, const QString &password);
    // A new shop with its owner, signed up through the application's own service class; the
    // frame's token source is left as it was. False when the backend refused it.
    bool addOwner(const QString &email, const QString &password);
    // The token the frame sends (set by signIn or by hand); none sends no token.
    static std::optional<QString> token;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QUrl m_base;
};
