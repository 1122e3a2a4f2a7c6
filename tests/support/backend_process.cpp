/*
 * Runs the backend program as a child process and signs test users in to it over real HTTP. start
 * launches it, learns its port from the first line it prints and points the request frame there;
 * only after that can signIn and addOwner reach it. The token is static, shared by every instance
 * and read by the frame's token source.
 */
#include "tests/support/backend_process.h"

#include "models/users_model.h"
#include "services/apis/auth_api.h"
#include "services/apis/request_frame.h"
#include "tests/support/wait_task.h"

#include <QElapsedTimer>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

std::optional<QString> BackendProcess::token;

BackendProcess::~BackendProcess()
{
    // The process is stopped before the members go, so the server is no longer using the temporary
    // folder when that is removed.
    stop();
}

bool BackendProcess::start(bool seedDemo, const QStringList &extraArguments)
{
    // Port 0 lets the system choose a free one, so test programs running side by side don't
    // collide.
    QStringList args {u"--port"_s, u"0"_s, u"--data"_s, m_dir.filePath(u"shop.sqlite"_s)};
    if (seedDemo)
        args << u"--seed-demo"_s;
    args << extraArguments;
    m_server.setProgram(QStringLiteral(POS_BACKEND_BINARY));
    m_server.setArguments(args);
    // Only the error output is passed through; standard output stays readable here because the
    // port arrives on it.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before the server program is loaded. Linux sends the signal when the
    // thread that called start ends, so that thread must outlive the server's use.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server.start();
    if (!m_server.waitForStarted() || !m_server.waitForReadyRead(60000))
        return false;
    bool isNumber = false;
    const int port = m_server.readLine().trimmed().toInt(&isNumber);
    if (!isNumber || port <= 0)
        return false;
    // The demo sign-in lines follow once the shop is filled; requests before them only wait, and
    // on a loaded machine that wait would eat into each test's own time limit.
    if (seedDemo) {
        QElapsedTimer waited;
        waited.start();
        QByteArray printed;
        while (!printed.contains("demo employee")) {
            // Lines already buffered are used up before waiting again. Each wait lasts at most a
            // second, so a server that has died or passed the 120 seconds is soon noticed.
            if (m_server.canReadLine()) {
                printed += m_server.readLine();
                continue;
            }
            if (waited.elapsed() > 120000 || m_server.state() != QProcess::Running)
                return false;
            m_server.waitForReadyRead(1000);
        }
    }
    m_base = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
    RequestFrame::setBaseUrlForTesting(m_base);
    RequestFrame::setCurrencyUrlForTesting(m_base);
    RequestFrame::setTokenSourceForTesting([]() -> QCoro::Task<std::optional<QString>> {
        // Read afresh at each call, so a token changed later counts from the next request on.
        std::optional<QString> t = token;
        co_return t;
    });
    return true;
}

void BackendProcess::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

std::optional<QString> BackendProcess::signIn(const QString &email, const QString &password)
{
    Users login;
    login.userEmail = email;
    login.userPassword = password;
    // A sign-in waits for the password hash, and for the demo shop's hashes at first: slow on a
    // loaded machine under the sanitizers.
    const ServiceResult r = waitTask(AuthApi().loginUser(login), std::chrono::minutes(2));
    // On failure the token kept from an earlier sign-in stays as it was.
    if (!r.hasValue() || r.successIsFalse() || !r.json().contains("user_token"))
        return std::nullopt;
    token = QString::fromStdString(r.json()["user_token"].get<std::string>());
    return token;
}

bool BackendProcess::addOwner(const QString &email, const QString &password)
{
    Users owner;
    owner.userName = u"Owner"_s;
    owner.userEmail = email;
    owner.userPassword = password;
    owner.userCountry = u"egypt"_s;
    const ServiceResult r
        = waitTask(AuthApi().createOwner(u"Giza"_s, u"Shop"_s, std::nullopt, owner), std::chrono::minutes(2));
    // The new owner's token only proves the sign-up; call signIn to send requests as that owner.
    return r.hasValue() && !r.successIsFalse() && r.json().contains("user_token");
}
