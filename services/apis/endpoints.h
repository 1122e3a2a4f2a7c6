#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Every request the application sends, with the rules that apply to it. The service classes name a
// row by its EndpointId and the request frame does the rest.

enum class EndpointId {
    TokenChecker,
    Login,
    ResetPassword,
    Register,
    Configs,
    SendTicket,
    ShowClients,
    AddClient,
    EditClient,
    DeleteClient,
    ShowEmployees,
    CreateEmployee,
    UpdateEmployee,
    PayEmployee,
    AttendEmployee,
    ShowProducts,
    AddProduct,
    AddProductBulk,
    UpdateProduct,
    AddCategory,
    DeleteProduct,
    ShowTransactions,
    CreateTransaction,
    AlterTransaction,
    ShowReports,
    ShowTreasury,
    CurrencyRates,
    Count
};

enum class HttpMethod { Get, Post };

// Which host a request goes to: the backend, or the public currency-rate service.
enum class Host { Backend, Currency };

enum class BodyKind {
    None, // GET
    Form, // application/x-www-form-urlencoded
    JsonText, // JSON text sent as text/plain; charset=utf-8
    JsonTextJsonType, // JSON text with "Content-Type: application/json"
    Multipart // multipart/form-data, replies read as strict UTF-8 before the status rule
};

// What a status above 299 gives: DecodeAny reads the reply whatever its status, PlainError gives
// "error", ErrorWithStatus gives "error: <status>".
enum class StatusRule { DecodeAny, PlainError, ErrorWithStatus };

// What a failure of a guarded step gives: Described "error <description>", Plain "error" (the
// description logged), NoValue nothing; under DecodingOnly only the decoding is guarded (as
// Described, the description logged) and other failures are thrown.
enum class FailureRule { Described, Plain, NoValue, DecodingOnly };

// Debug-log lines an endpoint writes (category "pos.backend").
namespace LogFlag {
inline constexpr unsigned None = 0;
inline constexpr unsigned ErrorOnStatusRule = 1u << 0; // "error" when PlainError fires
inline constexpr unsigned ReplyBeforeStatus = 1u << 1; // the reply text, before the status rule
inline constexpr unsigned FailureDescription = 1u << 2; // the failure's description
inline constexpr unsigned ReplyLowerCase = 1u << 3; // the reply text lower-cased, before parsing
inline constexpr unsigned ReplyOnErrorStatus = 1u << 4; // the reply text when the status is > 299
inline constexpr unsigned RequestBody = 1u << 5; // the JSON text sent
inline constexpr unsigned ReplyText = 1u << 6; // the reply text, before parsing
inline constexpr unsigned ErrorOnFailure = 1u << 7; // "error" when the call ends in a failure text
inline constexpr unsigned AnyReply = ReplyBeforeStatus | ReplyLowerCase | ReplyOnErrorStatus | ReplyText;
} // namespace LogFlag

struct Endpoint
{
    EndpointId id;
    Host host;
    std::u16string_view area; // backend only; path "/backend/public/<area>/<script>.php"
    std::u16string_view script;
    HttpMethod method;
    BodyKind body;
    bool token; // sends "authorization: Bearer <token>"
    StatusRule status;
    FailureRule failure;
    unsigned log; // LogFlag bits
};

// clang-format off
inline constexpr std::array<Endpoint, static_cast<std::size_t>(EndpointId::Count)> endpointTable{{
    // id                           host            area          script                 method            body                        token  status                       failure                    log
    {EndpointId::TokenChecker,      Host::Backend,  u"auth",      u"token_checker",      HttpMethod::Get,  BodyKind::None,             true,  StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::Login,             Host::Backend,  u"auth",      u"login",              HttpMethod::Post, BodyKind::Form,             false, StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::ResetPassword,     Host::Backend,  u"auth",      u"reset_password",     HttpMethod::Post, BodyKind::Form,             false, StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::Register,          Host::Backend,  u"auth",      u"register",           HttpMethod::Post, BodyKind::Multipart,        false, StatusRule::ErrorWithStatus, FailureRule::Described,    LogFlag::None},
    {EndpointId::Configs,           Host::Backend,  u"app",       u"configs",            HttpMethod::Post, BodyKind::Form,             true,  StatusRule::DecodeAny,       FailureRule::NoValue,      LogFlag::None},
    {EndpointId::SendTicket,        Host::Backend,  u"app",       u"send_ticket",        HttpMethod::Post, BodyKind::Form,             true,  StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::ShowClients,       Host::Backend,  u"clients",   u"show_clients",       HttpMethod::Get,  BodyKind::None,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::ErrorOnStatusRule},
    {EndpointId::AddClient,         Host::Backend,  u"clients",   u"add_client",         HttpMethod::Post, BodyKind::Multipart,        true,  StatusRule::ErrorWithStatus, FailureRule::Described,    LogFlag::ReplyBeforeStatus},
    {EndpointId::EditClient,        Host::Backend,  u"clients",   u"edit_client",        HttpMethod::Post, BodyKind::Multipart,        true,  StatusRule::ErrorWithStatus, FailureRule::Described,    LogFlag::ReplyBeforeStatus},
    {EndpointId::DeleteClient,      Host::Backend,  u"clients",   u"delete_client",      HttpMethod::Post, BodyKind::JsonText,         true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::ShowEmployees,     Host::Backend,  u"employees", u"show_employees",     HttpMethod::Get,  BodyKind::None,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::CreateEmployee,    Host::Backend,  u"employees", u"create_employee",    HttpMethod::Post, BodyKind::Multipart,        true,  StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::UpdateEmployee,    Host::Backend,  u"employees", u"update_employee",    HttpMethod::Post, BodyKind::Multipart,        true,  StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::PayEmployee,       Host::Backend,  u"employees", u"pay_employee",       HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::AttendEmployee,    Host::Backend,  u"employees", u"attend_employee",    HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::ShowProducts,      Host::Backend,  u"products",  u"show_products",      HttpMethod::Get,  BodyKind::None,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::FailureDescription},
    {EndpointId::AddProduct,        Host::Backend,  u"products",  u"add_product",        HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::DecodingOnly, LogFlag::ReplyLowerCase},
    {EndpointId::AddProductBulk,    Host::Backend,  u"products",  u"add_product_bulk",   HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::DecodingOnly, LogFlag::ReplyLowerCase},
    {EndpointId::UpdateProduct,     Host::Backend,  u"products",  u"update_product",     HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::Plain,        LogFlag::ReplyOnErrorStatus},
    {EndpointId::AddCategory,       Host::Backend,  u"products",  u"add_category",       HttpMethod::Post, BodyKind::Form,             true,  StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
    {EndpointId::DeleteProduct,     Host::Backend,  u"products",  u"delete_product",     HttpMethod::Post, BodyKind::JsonTextJsonType, true,  StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::RequestBody | LogFlag::ReplyText | LogFlag::ErrorOnFailure},
    {EndpointId::ShowTransactions,  Host::Backend,  u"cashier",   u"show_transactions",  HttpMethod::Get,  BodyKind::None,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::CreateTransaction, Host::Backend,  u"cashier",   u"create_transaction", HttpMethod::Post, BodyKind::JsonText,         true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::AlterTransaction,  Host::Backend,  u"cashier",   u"alter_transaction",  HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::ShowReports,       Host::Backend,  u"reports",   u"show_reports",       HttpMethod::Post, BodyKind::Form,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    {EndpointId::ShowTreasury,      Host::Backend,  u"treasury",  u"show_treasury",      HttpMethod::Get,  BodyKind::None,             true,  StatusRule::PlainError,      FailureRule::Described,    LogFlag::None},
    // Path "/v1/currencies/<code>.min.json" on the currency host; the code is the call's path argument.
    {EndpointId::CurrencyRates,     Host::Currency, u"",          u"",                   HttpMethod::Get,  BodyKind::None,             false, StatusRule::DecodeAny,       FailureRule::Described,    LogFlag::None},
}};
// clang-format on

constexpr const Endpoint &endpoint(EndpointId id)
{
    return endpointTable[static_cast<std::size_t>(id)];
}

namespace EndpointChecks {
constexpr bool rowsInOrder()
{
    for (std::size_t i = 0; i < endpointTable.size(); ++i) {
        if (static_cast<std::size_t>(endpointTable[i].id) != i)
            return false;
    }
    return true;
}
// The replies of sign-in and sign-up carry the token: the endpoints that send no token header
// must never write a reply to the log.
constexpr bool tokenRepliesNeverLogged()
{
    for (const Endpoint &e : endpointTable) {
        if (!e.token && (e.log & LogFlag::AnyReply) != 0)
            return false;
    }
    return true;
}
constexpr bool getsHaveNoBody()
{
    for (const Endpoint &e : endpointTable) {
        if ((e.method == HttpMethod::Get) != (e.body == BodyKind::None))
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "endpointTable rows must follow the order of EndpointId");
static_assert(tokenRepliesNeverLogged());
static_assert(getsHaveNoBody());
} // namespace EndpointChecks
