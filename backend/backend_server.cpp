/*
 * Serves HTTP requests in two stages. admit sees the header alone and either refuses or issues a
 * Ticket; once the body is there, the callback set in start posts both to one of three pools,
 * where handle waits out a hold, runs dispatch or the public files and sends the reply. The route
 * table is filled in the constructor and only read afterwards, so threads share it without a lock
 * and a Ticket may point into it. The pools must exist before the listener starts and be stopped
 * before it is destroyed.
 */
#include "backend/backend_server.h"

#include "backend/endpoints/app_endpoints.h"
#include "backend/endpoints/auth_endpoints.h"
#include "backend/endpoints/cashier_endpoints.h"
#include "backend/endpoints/clients_endpoints.h"
#include "backend/endpoints/employees_endpoints.h"
#include "backend/endpoints/products_endpoints.h"
#include "backend/endpoints/public_files.h"
#include "backend/endpoints/reports_endpoints.h"
#include "backend/endpoints/treasury_endpoints.h"
#include "backend/http/http_listener.h"
#include "backend/http/worker_pool.h"
#include "backend/shop_clock.h"
#include "backend/store/secrets.h"

#include <QSqlQuery>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

constexpr char publicPrefix[] = "/backend/public/";

// Sent for a missing, malformed, unknown or expired token alike, since authenticate gives the same
// empty result for each.
const QString sessionEnded = u"انتهت الجلسة، برجاء تسجيل الدخول مرة أخرى"_s;

} // namespace

// What the door learnt of a request, carried to the worker that runs it.
struct BackendServer::Ticket
{
    // Points into m_routes, so the table must not change once requests arrive. A .php path under
    // the prefix that has no route leaves it null as well.
    const Route *route = nullptr; // null: a path outside /backend/public/
    QString endpoint;
    QString path;
    QByteArray contentType;
    QString peer;
    // Set only when the route asks for a token and the token was accepted; the field token below
    // has meaning only together with it.
    std::optional<AuthUser> user;
    TokenUse token;
    // Empty at the door: the body callback in start fills it, and handle moves it out to answer.
    HttpListener::Respond respond;
};

// Members are built in the order the header declares them. m_context binds references to the
// options, store, ledger and guards, so these must stay declared before it, and the endpoint
// objects after it. The store takes its file from m_options because the parameter has already been
// moved from. publicBase stays empty until start knows the port.
BackendServer::BackendServer(BackendOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_db(m_options.dataFile)
    , m_ledger(m_db)
    , m_context {m_db, m_ledger, m_options, QString(), m_guards}
    , m_auth(std::make_unique<AuthEndpoints>(m_context))
    , m_app(std::make_unique<AppEndpoints>(m_context))
    , m_clients(std::make_unique<ClientsEndpoints>(m_context))
    , m_employees(std::make_unique<EmployeesEndpoints>(m_context))
    , m_products(std::make_unique<ProductsEndpoints>(m_context))
    , m_cashier(std::make_unique<CashierEndpoints>(m_context))
    , m_reports(std::make_unique<ReportsEndpoints>(m_context))
    , m_treasury(std::make_unique<TreasuryEndpoints>(m_context))
    , m_files(std::make_unique<PublicFiles>(m_context))
{
    using K = BodyKind;
    using S = StatusRule;
    // Joins an endpoint object and one of its methods into a route handler. The pointer is not
    // owned: the handler may run only while the unique_ptr member behind it lives, which is why
    // the destructor stops the pools first.
    auto bind = [](auto *target, Reply (std::remove_pointer_t<decltype(target)>::*method)(Call &)) {
        return [target, method](Call &c) {
            return (target->*method)(c);
        };
    };
    // area, script: method, body, token, status rule, permission keys (any of), body limit, handler.
    addRoute(u"auth"_s, u"token_checker"_s,
             {"GET",
              K::None,
              true,
              S::DecodeAny,
              {},
              defaultBodyLimit,
              bind(m_auth.get(), &AuthEndpoints::tokenChecker)});
    // Needs no token and runs on the hashing pool. admit also counts each arrival by address
    // before the body is read.
    addRoute(u"auth"_s, u"login"_s,
             {"POST",
              K::Form,
              false,
              S::DecodeAny,
              {},
              defaultBodyLimit,
              bind(m_auth.get(), &AuthEndpoints::login),
              Pool::Hashing});
    addRoute(u"auth"_s, u"reset_password"_s,
             {"POST",
              K::Form,
              false,
              S::DecodeAny,
              {},
              defaultBodyLimit,
              bind(m_auth.get(), &AuthEndpoints::resetPassword)});
    // The limit is 2 MiB plus 128 KiB, 2228224 bytes in all, checked on the whole multipart body
    // and not on the logo alone.
    addRoute(u"auth"_s, u"register"_s,
             {"POST",
              K::Multipart,
              false,
              S::ErrorWithStatus,
              {},
              signUpBodyLimit,
              bind(m_auth.get(), &AuthEndpoints::registerShop),
              Pool::Hashing});
    // The configuration is read before sign-in too (maintenance and update notices).
    addRoute(u"app"_s, u"configs"_s,
             {"POST",
              K::Form,
              false,
              S::DecodeAny,
              {},
              defaultBodyLimit,
              bind(m_app.get(), &AppEndpoints::configs)});
    // An empty key list still asks for a token, but then hasAny lets every signed-in user through.
    addRoute(u"app"_s, u"send_ticket"_s,
             {"POST",
              K::Form,
              true,
              S::DecodeAny,
              {},
              defaultBodyLimit,
              bind(m_app.get(), &AppEndpoints::sendTicket)});

    // The till's client picker and the transactions page's client cards read the clients list too.
    addRoute(u"clients"_s, u"show_clients"_s,
             {"GET",
              K::None,
              true,
              S::PlainError,
              {u"clients"_s, u"cashier"_s, u"transactions"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::show)});
    addRoute(u"clients"_s, u"add_client"_s,
             {"POST",
              K::Multipart,
              true,
              S::ErrorWithStatus,
              {u"clients_add"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::add)});
    addRoute(u"clients"_s, u"edit_client"_s,
             {"POST",
              K::Multipart,
              true,
              S::ErrorWithStatus,
              {u"clients_edit"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::edit)});
    // With JsonText the handler gets the raw text in call.body and call.fields stays empty.
    // Deleting has no key of its own and goes with clients_edit.
    addRoute(u"clients"_s, u"delete_client"_s,
             {"POST",
              K::JsonText,
              true,
              S::PlainError,
              {u"clients_edit"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::remove)});

    addRoute(u"employees"_s, u"show_employees"_s,
             {"GET",
              K::None,
              true,
              S::PlainError,
              {u"employees"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::show)});
    addRoute(u"employees"_s, u"create_employee"_s,
             {"POST",
              K::Multipart,
              true,
              S::DecodeAny,
              {u"employees_add"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::create)});
    addRoute(u"employees"_s, u"update_employee"_s,
             {"POST",
              K::Multipart,
              true,
              S::DecodeAny,
              {u"employees_edit"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::update)});
    // Pay and attendance open with employees_hr alone; employees_edit does not include it. An
    // owner passes every key check.
    addRoute(u"employees"_s, u"pay_employee"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"employees_hr"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::pay)});
    addRoute(u"employees"_s, u"attend_employee"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"employees_hr"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::attend)});

    // The till searches the catalogue, so the cashier key reads it as well.
    addRoute(u"products"_s, u"show_products"_s,
             {"GET",
              K::None,
              true,
              S::PlainError,
              {u"products"_s, u"cashier"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::show)});
    addRoute(u"products"_s, u"add_product"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"products_add"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::add)});
    // A whole batch arrives in one form, so the limit is 24 MiB instead of the default 64 KiB.
    addRoute(u"products"_s, u"add_product_bulk"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"products_add"_s},
              largeBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::addBulk)});
    addRoute(u"products"_s, u"update_product"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"products_edit"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::update)});
    // Either key is enough: a user who may only add products, or only edit them, can create a
    // category.
    addRoute(u"products"_s, u"add_category"_s,
             {"POST",
              K::Form,
              true,
              S::DecodeAny,
              {u"products_add"_s, u"products_edit"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::addCategory)});
    addRoute(u"products"_s, u"delete_product"_s,
             {"POST",
              K::JsonText,
              true,
              S::DecodeAny,
              {u"products_edit"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::remove)});

    // A client's profile lists his transactions from this list, so the clients key reads it too.
    addRoute(u"cashier"_s, u"show_transactions"_s,
             {"GET",
              K::None,
              true,
              S::PlainError,
              {u"transactions"_s, u"clients"_s},
              defaultBodyLimit,
              bind(m_cashier.get(), &CashierEndpoints::show)});
    addRoute(u"cashier"_s, u"create_transaction"_s,
             {"POST",
              K::JsonText,
              true,
              S::PlainError,
              {u"cashier"_s},
              saleBodyLimit,
              bind(m_cashier.get(), &CashierEndpoints::create)});
    addRoute(u"cashier"_s, u"alter_transaction"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"transactions"_s},
              defaultBodyLimit,
              bind(m_cashier.get(), &CashierEndpoints::alter)});

    addRoute(u"reports"_s, u"show_reports"_s,
             {"POST",
              K::Form,
              true,
              S::PlainError,
              {u"reports"_s},
              defaultBodyLimit,
              bind(m_reports.get(), &ReportsEndpoints::show)});
    addRoute(u"treasury"_s, u"show_treasury"_s,
             {"GET",
              K::None,
              true,
              S::PlainError,
              {u"treasury"_s},
              defaultBodyLimit,
              bind(m_treasury.get(), &TreasuryEndpoints::show)});

    // Whole lists: megabytes of rows read and text built, without the write lock (a writer at a lower
    // priority would hold the sales up behind it).
    for (const QString &name :
         {u"products/show_products"_s, u"cashier/show_transactions"_s, u"clients/show_clients"_s,
          u"employees/show_employees"_s, u"reports/show_reports"_s, u"treasury/show_treasury"_s})
        m_routes[name].pool = Pool::Lists;
}

// Ends a hold first, because a worker waiting in handle could not finish its task otherwise. The
// listener object is kept until the pools have stopped, since their tasks still answer through its
// Respond callbacks. The pointers are null when start was not called or failed early.
BackendServer::~BackendServer()
{
    hold(false);
    if (m_listener)
        m_listener->stop();
    if (m_workers)
        m_workers->stop();
    if (m_lists)
        m_lists->stop();
    if (m_hashers)
        m_hashers->stop();
    m_listener.reset();
}

// The key has the form "auth/login", the same that admit cuts from a path and that the fault lists
// use. A second route with the same key would silently replace the first.
void BackendServer::addRoute(const QString &area, const QString &script, Route route)
{
    m_routes.insert(area + u'/' + script, std::move(route));
}

void BackendServer::hold(bool held)
{
    {
        // The flag changes under the lock so that a worker between its test and its sleep cannot
        // miss the wake-up. A handler already past the wait in handle is not stopped by a new
        // hold.
        const std::lock_guard<std::mutex> g(m_holdLock);
        m_held = held;
    }
    m_holdEnded.notify_all();
}

// Works from the inside out: the crypto library, the store, the pools, then the listener, because
// a request can arrive as soon as it listens and needs all the others. error must not be null, as
// failures write through it.
bool BackendServer::start(QString *error)
{
    if (!Secrets::init()) {
        *error = u"libsodium could not start"_s;
        return false;
    }
    if (!m_db.open(error))
        return false;
    // hardware_concurrency may give 0 when the number is unknown, hence the floor of one. Two
    // cores give four workers, sixteen give sixteen; a positive option wins even below four.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = m_options.workers > 0 ? m_options.workers : std::max(4, cores);
    auto release = [this] {
        m_db.releaseThread();
    };
    m_workers = std::make_unique<WorkerPool>(workers, release);
    // Lists take at most half the cores, each thread ten steps nicer than the rest of the program.
    m_lists = std::make_unique<WorkerPool>(std::max(2, workers / 2), release, [] {
        // On Linux a thread id given with PRIO_PROCESS changes that thread alone, so this has to
        // run on the pool's own thread.
        const auto tid = id_t(::syscall(SYS_gettid));
        // -1 is a valid priority as well as the failure value, so only errno, cleared beforehand,
        // tells the two apart. 19 is the weakest level: a thread at 12 ends at 19, not 22.
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, tid);
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, tid, std::min(19, current + 10));
    });
    // Each hash takes 64 MB for a moment; two at a time bound what a sign-in flood costs.
    m_hashers = std::make_unique<WorkerPool>(2, release);

    // Works on a copy, so the test delay reaches the listener while m_options stays as it was
    // parsed.
    HttpLimits limits = m_options.limits;
    if (m_options.faults.delayMs > 0)
        limits.replyDelay = std::chrono::milliseconds(m_options.faults.delayMs);
    m_listener = std::make_unique<HttpListener>(
        limits, [this](const HttpHead &head) { return admit(head); },
        [this](std::shared_ptr<void> ticket, QByteArray body, HttpListener::Respond respond) {
            // The listener carries the ticket as a void pointer. The cast back holds because admit
            // puts nothing but a Ticket there.
            auto t = std::static_pointer_cast<Ticket>(std::move(ticket));
            t->respond = std::move(respond);
            // A path without a route, such as a download, runs with the ordinary requests.
            const Pool pool = t->route ? t->route->pool : Pool::Requests;
            WorkerPool &runner
                = pool == Pool::Hashing ? *m_hashers : (pool == Pool::Lists ? *m_lists : *m_workers);
            // The task shares the ticket, which keeps the user, path and reply callback alive
            // until handle is done. mutable lets the body be moved on instead of copied.
            runner.post([this, t, body = std::move(body)]() mutable { handle(t, std::move(body)); });
        });
    if (!m_listener->listen(m_options.port, error))
        return false;
    // Read back from the listener, because an asked port of 0 is not the one it really got.
    m_port = m_listener->port();
    m_context.publicBase = u"http://127.0.0.1:%1"_s.arg(m_port);
    return true;
}

// Finds the user behind a bearer token. The form is checked first, so a malformed header costs no
// query; the lookup then goes by the token's digest. User and shop must both be active, so
// disabling either ends access with the next request. A store fault is not handled here but in
// admit.
std::optional<AuthUser> BackendServer::authenticate(const QByteArray &authorization, TokenUse *use)
{
    const QByteArray header = authorization.trimmed();
    // The match is exact, "bearer " in small letters is refused; the 7 below is the length of this
    // prefix.
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    const QByteArray token = header.mid(7).trimmed();
    // A token is 64 hex digits in lower case. Capitals are refused, not converted.
    if (token.size() != 64)
        return std::nullopt;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    // A token left unused too long is refused like one that never existed.
    const QByteArray digest = Secrets::tokenDigest(token);
    // Stamps are compared as text, here in SQL and again in dispatch, so ShopClock::stamp must
    // keep a form that sorts by time. With 30 days, noon on 31 March gives a cutoff of noon on 1
    // March, and a token last used exactly then still passes.
    const QString oldest = ShopClock::stamp(m_clock.now().addDays(-m_options.tokenIdleDays));
    QSqlQuery q
        = m_db.exec(u"SELECT u.id, u.shop_id, u.type, u.name, u.permissions, t.last_used FROM tokens t "
                    "JOIN users u ON u.id = t.user_id JOIN shops s ON s.id = u.shop_id "
                    "WHERE t.digest = ? AND t.last_used >= ? AND u.status = 'active' "
                    "AND s.status = 'active'"_s,
                    {digest, oldest});
    if (!q.next())
        return std::nullopt;
    AuthUser user;
    user.id = q.value(0).toLongLong();
    user.shopId = q.value(1).toLongLong();
    user.type = q.value(2).toString();
    user.name = q.value(3).toString();
    user.permissions = AuthUser::splitKeys(q.value(4).toString());
    // Hands over what dispatch needs to renew the token's last use without another query.
    if (use)
        *use = {digest, q.value(5).toString()};
    return user;
}

bool BackendServer::bodyTypeFits(BodyKind kind, const HttpHead &head)
{
    // Lower case and a prefix match let parameters through, as in "Multipart/Form-Data;
    // boundary=x".
    const QByteArray type = head.contentType.toLower();
    switch (kind) {
    case BodyKind::None:
        return true;
    case BodyKind::Form:
        // Without a body there is no type to judge. The JSON and multipart kinds have no such
        // exception and always need a fitting type.
        return !head.hasBody || type.startsWith("application/x-www-form-urlencoded");
    case BodyKind::JsonText:
        return type.startsWith("text/plain") || type.startsWith("application/json");
    case BodyKind::Multipart:
        return type.startsWith("multipart/form-data");
    }
    // Reached only by a value outside the enum, which is refused.
    return false;
}

std::optional<Refusal> BackendServer::readBody(BodyKind kind, Call &call)
{
    bool read = true;
    switch (kind) {
    case BodyKind::None:
        break;
    case BodyKind::Form:
        // The two field readers give a value on failure, hence the negation; strictUtf8 below
        // gives one on success and is not negated.
        read = !call.fields.readUrlEncoded(call.body);
        break;
    case BodyKind::JsonText:
        // Checks the encoding only, not whether the text is well-formed JSON.
        read = RequestFields::strictUtf8(call.body).has_value();
        break;
    case BodyKind::Multipart:
        read = !call.fields.readMultipart(call.body, call.contentType);
        break;
    }
    if (read)
        return std::nullopt;
    return Refusal {400, u"بيانات الطلب غير صالحة"_s};
}

// At the door, on the I/O thread, before any body is read: faults for tests, the route, the method,
// the announced size, the content type, the token and the permission keys.
Admission BackendServer::admit(const HttpHead &head)
{
    auto ticket = std::make_shared<Ticket>();
    ticket->path = head.path;
    ticket->contentType = head.contentType;
    ticket->peer = head.peer;
    const QString &path = head.path;
    if (path.startsWith(QLatin1String(publicPrefix)) && path.endsWith(u".php"_s)) {
        // Cuts the prefix of 16 characters and the 4 of ".php": "/backend/public/auth/login.php"
        // has 30, which leaves the 10 of "auth/login".
        ticket->endpoint = path.mid(int(qstrlen(publicPrefix)), path.size() - int(qstrlen(publicPrefix)) - 4);
        const auto it = m_routes.constFind(ticket->endpoint);
        // The address stays valid because the table no longer changes and constFind does not
        // detach it.
        if (it != m_routes.cend())
            ticket->route = &it.value();
    }
    const Route *route = ticket->route;

    Admission a;
    // Unless the client decodes any status, a status above 299 hides the message from the user.
    auto refuse = [route](int status, const QString &message) {
        Reply r = Reply::refusal(status, message);
        // A 403 for products/show_products (PlainError) leaves as 200, while a 401 for
        // auth/token_checker (DecodeAny) stays 401. A 500 is kept for every route, and so is any
        // status without a route.
        if (route && route->rule != StatusRule::DecodeAny && status != 500)
            r.status = 200;
        return r;
    };

    // Faults for tests: chosen on the command line, never by a request.
    const FaultPlan &faults = m_options.faults;
    const QString faultName = route
        ? ticket->endpoint
        : (path.startsWith(u"/v1/currencies/"_s) ? u"v1/currencies"_s : ticket->endpoint);
    // Other paths without an endpoint, such as a download, have an empty name here, so even "*"
    // leaves them alone. When one endpoint is in several lists, drop goes before 500 and 500
    // before malformed.
    if (!faultName.isEmpty()) {
        if (FaultPlan::names(faults.drop, faultName)) {
            a.reply = HttpListener::dropConnection();
            return a;
        }
        if (FaultPlan::names(faults.status500, faultName)) {
            a.reply = Reply::refusal(500, u"عطل تجريبي في الخادم"_s);
            return a;
        }
        if (FaultPlan::names(faults.malformed, faultName)) {
            Reply r;
            r.body = QByteArrayLiteral("{\"success\": true, \"message\": \"");
            a.reply = r;
            return a;
        }
    }

    // No route means no method, token or key check: handle looks for a public file and otherwise
    // answers 404.
    if (!route) {
        a.bodyLimit = std::size_t(defaultBodyLimit);
        a.ticket = ticket;
        return a;
    }
    // A length announced in the header is refused below; for a body without one, the listener gets
    // the limit and the ready reply.
    a.bodyLimit = std::size_t(route->maxBody);
    a.tooLarge = refuse(413, u"حجم الطلب أكبر من المسموح"_s);
    if (head.method != route->method) {
        a.reply = refuse(405, u"طريقة الطلب غير مدعومة"_s);
        return a;
    }
    if (head.contentLength && *head.contentLength > std::uint64_t(route->maxBody)) {
        a.reply = a.tooLarge;
        return a;
    }
    const bool typeFits = bodyTypeFits(route->body, head);
    if (!typeFits) {
        a.reply = refuse(415, u"نوع محتوى الطلب غير مدعوم"_s);
        return a;
    }
    // Comes after the method, size and type checks, so a request refused by those uses up no
    // attempt. take both counts the arrival and tells whether it is still within the limit of five
    // in five minutes.
    if (ticket->endpoint == u"auth/login"_s && !m_guards.signInAttempts.take(head.peer)) {
        a.reply = refuse(429, AuthEndpoints::tooManySignIns());
        return a;
    }
    // The token lookup queries the store on the I/O thread; a fault there must become a reply here
    // and not reach the listener.
    try {
        if (route->token) {
            // A route that needs no token leaves the user empty even if the request carries one,
            // and its handler then sees signedIn as false.
            ticket->user = authenticate(head.authorization, &ticket->token);
            if (!ticket->user) {
                a.reply = refuse(401, sessionEnded);
                return a;
            }
            // 401 means no valid session, 403 a valid one whose user holds none of the route's
            // keys.
            if (!ticket->user->hasAny(route->anyOf)) {
                a.reply = refuse(403, u"ليس لديك صلاحية لهذا الإجراء"_s);
                return a;
            }
        }
    } catch (const std::exception &fault) {
        qWarning("pos_backend: %s: %s", qUtf8Printable(ticket->endpoint), fault.what());
        a.reply = Reply::refusal(500, u"حدث خلل في الخادم، حاول مرة أخرى"_s);
        return a;
    }
    a.ticket = ticket;
    return a;
}

// Runs on a pool thread: builds the Call from ticket and body, reads the body by its kind and
// calls the handler. A malformed body ends it before the token's last use is written, so such a
// request does not keep a token alive. Exceptions go on to handle.
Reply BackendServer::dispatch(const Route &route, Ticket &ticket, QByteArray body)
{
    Call call;
    // Taken once, so that the handler and the token's stamp work with the same moment.
    call.now = m_clock.now();
    call.body = std::move(body);
    call.contentType = ticket.contentType;
    call.peer = ticket.peer;
    if (const auto refusal = readBody(route.body, call))
        return Reply::refusal(*refusal);
    if (ticket.user) {
        call.user = *ticket.user;
        call.signedIn = true;
        // Written at most once an hour per token, on a worker, so requests do not queue on the lock.
        const QString stamp = ShopClock::stamp(call.now);
        // A token last used at 10:00 is not written at 10:59 but is at 11:01, so the stored time
        // may lag behind by up to an hour.
        if (ticket.token.lastUsed < ShopClock::stamp(call.now.addSecs(-3600)))
            m_db.exec(u"UPDATE tokens SET last_used = ? WHERE digest = ?"_s, {stamp, ticket.token.digest});
    }
    return route.handler(call);
}

// The last stage of each request. Every way through it, a store fault included, ends in one call
// of respond, without which the client would get no answer.
void BackendServer::handle(std::shared_ptr<Ticket> ticket, QByteArray body)
{
    {
        std::unique_lock<std::mutex> g(m_holdLock);
        // The test is repeated after each wake-up. During a hold each waiting request occupies one
        // pool thread. The lock is given up before the handler starts, so handlers run side by
        // side.
        m_holdEnded.wait(g, [this] { return !m_held; });
    }
    Reply reply;
    try {
        if (const Route *route = ticket->route) {
            // The status is rewritten below for refusals only; a handler's other replies keep the
            // status they set.
            reply = dispatch(*route, *ticket, std::move(body));
            // Unless the client decodes any status, a status above 299 hides the message from the user.
            if (reply.refused && route->rule != StatusRule::DecodeAny && reply.status != 500)
                reply.status = 200;
        } else if (auto file = m_files->serve(ticket->path, m_clock.now().date(), &ticket->endpoint)) {
            reply = std::move(*file);
        } else {
            reply = Reply::refusal(404, u"المسار غير موجود"_s);
        }
    } catch (const std::exception &fault) {
        // A fault of the store: the request is rolled back; the client learns nothing of it, the
        // operator finds the statement's failure (never a bound value) on standard error.
        qWarning("pos_backend: %s: %s", qUtf8Printable(ticket->endpoint), fault.what());
        reply = Reply::refusal(500, u"حدث خلل في الخادم، حاول مرة أخرى"_s);
    }
    // The callback is moved out first because the ticket that owns it is released before the reply
    // goes out.
    HttpListener::Respond respond = std::move(ticket->respond);
    ticket.reset();
    respond(std::move(reply));
}

} // namespace backend
