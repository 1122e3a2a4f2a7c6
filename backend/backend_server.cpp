#include "backend/backend_server.h"

#include "backend/app_endpoints.h"
#include "backend/auth_endpoints.h"
#include "backend/bounded_tcp_server.h"
#include "backend/cashier_endpoints.h"
#include "backend/clients_endpoints.h"
#include "backend/employees_endpoints.h"
#include "backend/products_endpoints.h"
#include "backend/public_files.h"
#include "backend/reports_endpoints.h"
#include "backend/secrets.h"
#include "backend/treasury_endpoints.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTimer>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

constexpr char publicPrefix[] = "/backend/public/";

QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &h : request.headers())
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    default:
        return "OTHER";
    }
}

} // namespace

BackendServer::BackendServer(BackendOptions options, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_options(std::move(options))
    , m_db(m_options.dataFile)
    , m_ledger(m_db)
    , m_context {m_db, m_ledger, m_options, QString()}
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
              S::S0,
              {},
              defaultBodyLimit,
              bind(m_auth.get(), &AuthEndpoints::tokenChecker)});
    addRoute(
        u"auth"_s, u"login"_s,
        {"POST", K::Form, false, S::S0, {}, defaultBodyLimit, bind(m_auth.get(), &AuthEndpoints::login)});
    addRoute(u"auth"_s, u"reset_password"_s,
             {"POST",
              K::Form,
              false,
              S::S0,
              {},
              defaultBodyLimit,
              bind(m_auth.get(), &AuthEndpoints::resetPassword)});
    addRoute(u"auth"_s, u"register"_s,
             {"POST",
              K::Multipart,
              false,
              S::S2,
              {},
              3 * 1024 * 1024,
              bind(m_auth.get(), &AuthEndpoints::registerShop)});
    // The configuration is read before sign-in too (maintenance and update notices).
    addRoute(
        u"app"_s, u"configs"_s,
        {"POST", K::Form, false, S::S0, {}, defaultBodyLimit, bind(m_app.get(), &AppEndpoints::configs)});
    addRoute(
        u"app"_s, u"send_ticket"_s,
        {"POST", K::Form, true, S::S0, {}, defaultBodyLimit, bind(m_app.get(), &AppEndpoints::sendTicket)});

    // The till's client picker and the transactions page's client cards read the clients list too.
    addRoute(u"clients"_s, u"show_clients"_s,
             {"GET",
              K::None,
              true,
              S::S1,
              {u"clients"_s, u"cashier"_s, u"transactions"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::show)});
    addRoute(u"clients"_s, u"add_client"_s,
             {"POST",
              K::Multipart,
              true,
              S::S2,
              {u"clients_add"_s, u"cashier"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::add)});
    addRoute(u"clients"_s, u"edit_client"_s,
             {"POST",
              K::Multipart,
              true,
              S::S2,
              {u"clients_edit"_s},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::edit)});
    addRoute(u"clients"_s, u"delete_client"_s,
             {"POST",
              K::JsonText,
              true,
              S::S1,
              {},
              defaultBodyLimit,
              bind(m_clients.get(), &ClientsEndpoints::remove)});

    addRoute(u"employees"_s, u"show_employees"_s,
             {"GET",
              K::None,
              true,
              S::S1,
              {u"employees"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::show)});
    addRoute(u"employees"_s, u"create_employee"_s,
             {"POST",
              K::Multipart,
              true,
              S::S0,
              {u"employees_add"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::create)});
    addRoute(u"employees"_s, u"update_employee"_s,
             {"POST",
              K::Multipart,
              true,
              S::S0,
              {u"employees_edit"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::update)});
    addRoute(u"employees"_s, u"pay_employee"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"employees_hr"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::pay)});
    addRoute(u"employees"_s, u"attend_employee"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"employees_hr"_s},
              defaultBodyLimit,
              bind(m_employees.get(), &EmployeesEndpoints::attend)});

    // The till searches the catalogue, so the cashier key reads it as well.
    addRoute(u"products"_s, u"show_products"_s,
             {"GET",
              K::None,
              true,
              S::S1,
              {u"products"_s, u"cashier"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::show)});
    addRoute(u"products"_s, u"add_product"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"products_add"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::add)});
    addRoute(u"products"_s, u"add_product_bulk"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"products_add"_s},
              largeBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::addBulk)});
    addRoute(u"products"_s, u"update_product"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"products_edit"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::update)});
    addRoute(u"products"_s, u"add_category"_s,
             {"POST",
              K::Form,
              true,
              S::S0,
              {u"products_add"_s, u"products_edit"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::addCategory)});
    addRoute(u"products"_s, u"delete_product"_s,
             {"POST",
              K::JsonText,
              true,
              S::S0,
              {u"products_edit"_s},
              defaultBodyLimit,
              bind(m_products.get(), &ProductsEndpoints::remove)});

    // A client's profile lists his transactions from this list, so the clients key reads it too.
    addRoute(u"cashier"_s, u"show_transactions"_s,
             {"GET",
              K::None,
              true,
              S::S1,
              {u"transactions"_s, u"clients"_s},
              defaultBodyLimit,
              bind(m_cashier.get(), &CashierEndpoints::show)});
    addRoute(u"cashier"_s, u"create_transaction"_s,
             {"POST",
              K::JsonText,
              true,
              S::S1,
              {u"cashier"_s},
              4 * 1024 * 1024,
              bind(m_cashier.get(), &CashierEndpoints::create)});
    addRoute(u"cashier"_s, u"alter_transaction"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"transactions"_s},
              defaultBodyLimit,
              bind(m_cashier.get(), &CashierEndpoints::alter)});

    addRoute(u"reports"_s, u"show_reports"_s,
             {"POST",
              K::Form,
              true,
              S::S1,
              {u"reports"_s},
              defaultBodyLimit,
              bind(m_reports.get(), &ReportsEndpoints::show)});
    addRoute(u"treasury"_s, u"show_treasury"_s,
             {"GET",
              K::None,
              true,
              S::S1,
              {u"treasury"_s},
              defaultBodyLimit,
              bind(m_treasury.get(), &TreasuryEndpoints::show)});
}

BackendServer::~BackendServer() = default;

void BackendServer::addRoute(const QString &area, const QString &script, Route route)
{
    m_routes.insert(area + u'/' + script, std::move(route));
}

bool BackendServer::start(QString *error)
{
    if (!Secrets::init()) {
        *error = u"libsodium could not start"_s;
        return false;
    }
    if (!m_db.open(error))
        return false;
    auto *tcp = new BoundedTcpServer(largeBodyLimit + 64 * 1024, this);
    if (!tcp->listen(QHostAddress::LocalHost, m_options.port)) {
        *error = tcp->errorString();
        delete tcp;
        return false;
    }
    bind(tcp);
    m_port = tcp->serverPort();
    m_context.publicBase = u"http://127.0.0.1:%1"_s.arg(m_port);
    return true;
}

std::optional<AuthUser> BackendServer::authenticate(const QHttpServerRequest &request, const QDateTime &)
{
    const QByteArray header = headerValue(request, "authorization").trimmed();
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    const QByteArray token = header.mid(7).trimmed();
    if (token.size() != 64)
        return std::nullopt;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    QSqlQuery q = m_db.exec(u"SELECT u.id, u.shop_id, u.type, u.name, u.permissions FROM tokens t "
                            "JOIN users u ON u.id = t.user_id JOIN shops s ON s.id = u.shop_id "
                            "WHERE t.digest = ? AND u.status = 'active' AND s.status = 'active'"_s,
                            {Secrets::tokenDigest(token)});
    if (!q.next())
        return std::nullopt;
    AuthUser user;
    user.id = q.value(0).toLongLong();
    user.shopId = q.value(1).toLongLong();
    user.type = q.value(2).toString();
    user.name = q.value(3).toString();
    user.permissions = AuthUser::splitKeys(q.value(4).toString());
    return user;
}

Reply BackendServer::dispatch(const QString &endpoint, const Route &route, const QHttpServerRequest &request)
{
    Q_UNUSED(endpoint);
    if (methodName(request.method()) != route.method)
        return Reply::refusal(405, u"طريقة الطلب غير مدعومة"_s);

    Call call;
    call.now = m_clock.now();
    call.body = request.body();
    call.contentType = headerValue(request, "content-type");
    if (call.body.size() > route.maxBody)
        return Reply::refusal(413, u"حجم الطلب أكبر من المسموح"_s);

    const QByteArray type = call.contentType.toLower();
    const Refusal unsupported {415, u"نوع محتوى الطلب غير مدعوم"_s};
    const Refusal malformed {400, u"بيانات الطلب غير صالحة"_s};
    switch (route.body) {
    case BodyKind::None:
        break;
    case BodyKind::Form:
        if (!call.body.isEmpty() && !type.startsWith("application/x-www-form-urlencoded"))
            return Reply::refusal(unsupported);
        if (call.fields.readUrlEncoded(call.body))
            return Reply::refusal(malformed);
        break;
    case BodyKind::JsonText:
        if (!type.startsWith("text/plain") && !type.startsWith("application/json"))
            return Reply::refusal(unsupported);
        if (!RequestFields::strictUtf8(call.body))
            return Reply::refusal(malformed);
        break;
    case BodyKind::Multipart:
        if (!type.startsWith("multipart/form-data"))
            return Reply::refusal(unsupported);
        if (call.fields.readMultipart(call.body, call.contentType))
            return Reply::refusal(malformed);
        break;
    }

    if (route.token) {
        const auto user = authenticate(request, call.now);
        if (!user)
            return Reply::refusal(401, u"انتهت الجلسة، برجاء تسجيل الدخول مرة أخرى"_s);
        call.user = *user;
        call.signedIn = true;
        if (!user->hasAny(route.anyOf))
            return Reply::refusal(403, u"ليس لديك صلاحية لهذا الإجراء"_s);
    }
    return route.handler(call);
}

bool BackendServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    QString endpoint;
    const Route *route = nullptr;
    if (path.startsWith(QLatin1String(publicPrefix)) && path.endsWith(u".php"_s)) {
        endpoint = path.mid(int(qstrlen(publicPrefix)), path.size() - int(qstrlen(publicPrefix)) - 4);
        const auto it = m_routes.constFind(endpoint);
        if (it != m_routes.cend())
            route = &it.value();
    }

    // Faults for tests: chosen on the command line, never by a request.
    const FaultPlan &faults = m_options.faults;
    const QString faultName
        = route ? endpoint : (path.startsWith(u"/v1/currencies/"_s) ? u"v1/currencies"_s : endpoint);
    if (!faultName.isEmpty()) {
        if (FaultPlan::names(faults.drop, faultName)) {
            socket->abort();
            return true;
        }
        if (FaultPlan::names(faults.status500, faultName)) {
            Reply r = Reply::refusal(500, u"عطل تجريبي في الخادم"_s);
            send(request, socket, faultName, r);
            return true;
        }
        if (FaultPlan::names(faults.malformed, faultName)) {
            Reply r;
            r.body = QByteArrayLiteral("{\"success\": true, \"message\": \"");
            send(request, socket, faultName, r);
            return true;
        }
    }

    Reply reply;
    try {
        if (route) {
            reply = dispatch(endpoint, *route, request);
            // Under S1 and S2 a status above 299 hides the message from the user.
            if (reply.refused && route->rule != StatusRule::S0 && reply.status != 500)
                reply.status = 200;
        } else if (auto file = m_files->serve(path, m_clock.now().date(), &endpoint)) {
            reply = std::move(*file);
        } else {
            reply = Reply::refusal(404, u"المسار غير موجود"_s);
        }
    } catch (const std::exception &fault) {
        // A fault of the store: the request is rolled back; the client learns nothing of it, the
        // operator finds the statement's failure (never a bound value) on standard error.
        qWarning("pos_backend: %s: %s", qUtf8Printable(endpoint), fault.what());
        reply = Reply::refusal(500, u"حدث خلل في الخادم، حاول مرة أخرى"_s);
    }
    send(request, socket, endpoint, std::move(reply));
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    send(request, socket, QString(), Reply::refusal(404, u"المسار غير موجود"_s));
}

void BackendServer::send(const QHttpServerRequest &request, QTcpSocket *socket, const QString &endpoint,
                         Reply reply)
{
    Q_UNUSED(endpoint);
    auto write = [](QHttpServerResponder &responder, const Reply &r) {
        responder.write(r.body, {{"Content-Type", r.contentType}, {"Cache-Control", "no-store"}},
                        QHttpServerResponder::StatusCode(r.status));
    };
    BoundedTcpServer::resetCount(socket);
    if (m_options.faults.delayMs <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        write(responder, reply);
        return;
    }
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(m_options.faults.delayMs, this, [responder, alive, reply = std::move(reply), write] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            write(*responder, reply);
    });
}

} // namespace backend
