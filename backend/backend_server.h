#pragma once

#include "backend/backend_context.h"
#include "backend/backend_options.h"
#include "backend/http/reply.h"
#include "backend/shop_clock.h"
#include "backend/store/database.h"
#include "backend/store/ledger.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace backend {

class HttpListener;
class WorkerPool;
struct Admission;
struct HttpHead;

class AppEndpoints;
class AuthEndpoints;
class CashierEndpoints;
class ClientsEndpoints;
class EmployeesEndpoints;
class ProductsEndpoints;
class ReportsEndpoints;
class TreasuryEndpoints;
class PublicFiles;

// The stand-in backend: every endpoint under /backend/public/, the rate documents, the installer
// download and the shop logos, on 127.0.0.1 only. Headers are read and checked on one I/O thread;
// handlers run on a pool of workers, password hashing on a small pool of its own.
class BackendServer : public QObject
{
public:
    enum class BodyKind { None, Form, JsonText, Multipart };
    // How the client reads the status of each endpoint: DecodeAny decodes any status, PlainError
    // and ErrorWithStatus read only replies up to 299, so their refusals travel with status 200.
    enum class StatusRule { DecodeAny, PlainError, ErrorWithStatus };
    // Where a handler runs: short requests, whole lists (long and heavy, at a lower CPU priority so
    // that a sale is never held up behind them), or password hashing.
    enum class Pool { Requests, Lists, Hashing };

    static constexpr qint64 defaultBodyLimit = 64 * 1024;
    static constexpr qint64 saleBodyLimit = 4 * 1024 * 1024;
    // A logo of at most 2 MiB and the sign-up's fields.
    static constexpr qint64 signUpBodyLimit = 2 * 1024 * 1024 + 128 * 1024;
    static constexpr qint64 largeBodyLimit = 24 * 1024 * 1024;

    // Whether the content type of a request's header suits a route's body kind (a form may come
    // without a body).
    static bool bodyTypeFits(BodyKind kind, const HttpHead &head);
    // Reads call.body by its kind into call.fields (form, multipart) or checks it is UTF-8 text
    // (JSON); gives the refusal of a malformed body, or none.
    static std::optional<Refusal> readBody(BodyKind kind, Call &call);

    explicit BackendServer(BackendOptions options, QObject *parent = nullptr);
    ~BackendServer() override;

    // Opens the store and listens; the port is the one asked for, or a free one for 0.
    bool start(QString *error);
    // While held, requests are taken in but wait before their handlers run (the demo shop is
    // being filled).
    void hold(bool held);
    quint16 port() const { return m_port; }
    QString baseUrl() const { return m_context.publicBase; }

    void setClock(std::function<QDateTime()> source) { m_clock.setSource(std::move(source)); }
    const ShopClock &clock() const { return m_clock; }
    Database &database() { return m_db; }
    Ledger &ledger() { return m_ledger; }
    BackendContext &context() { return m_context; }

private:
    struct Route
    {
        QByteArray method;
        BodyKind body = BodyKind::None;
        bool token = true;
        StatusRule rule = StatusRule::PlainError;
        QStringList anyOf; // permission keys, any of which lets the user in; empty: any user
        qint64 maxBody = defaultBodyLimit;
        std::function<Reply(Call &)> handler;
        Pool pool = Pool::Requests;
    };
    struct Ticket;

    void addRoute(const QString &area, const QString &script, Route route);
    Admission admit(const HttpHead &head);
    void handle(std::shared_ptr<Ticket> ticket, QByteArray body);
    Reply dispatch(const Route &route, Ticket &ticket, QByteArray body);
    // The token the request carried: its stored digest and when it was last used.
    struct TokenUse
    {
        QByteArray digest;
        QString lastUsed;
    };
    std::optional<AuthUser> authenticate(const QByteArray &authorization, TokenUse *use = nullptr);

    BackendOptions m_options;
    Database m_db;
    Ledger m_ledger;
    ShopClock m_clock;
    AccountGuards m_guards;
    BackendContext m_context;
    quint16 m_port = 0;
    QHash<QString, Route> m_routes;

    std::unique_ptr<AuthEndpoints> m_auth;
    std::unique_ptr<AppEndpoints> m_app;
    std::unique_ptr<ClientsEndpoints> m_clients;
    std::unique_ptr<EmployeesEndpoints> m_employees;
    std::unique_ptr<ProductsEndpoints> m_products;
    std::unique_ptr<CashierEndpoints> m_cashier;
    std::unique_ptr<ReportsEndpoints> m_reports;
    std::unique_ptr<TreasuryEndpoints> m_treasury;
    std::unique_ptr<PublicFiles> m_files;
    // Stopped in this order: no new header, then the workers, then the listener itself.
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<WorkerPool> m_lists;
    std::unique_ptr<WorkerPool> m_hashers;
    std::unique_ptr<HttpListener> m_listener;
    std::mutex m_holdLock;
    std::condition_variable m_holdEnded;
    bool m_held = false;
};

} // namespace backend
