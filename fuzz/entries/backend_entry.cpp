#include "fuzz/entries/fuzz_entries.h"

#include "backend/backend_context.h"
#include "backend/backend_server.h"
#include "backend/endpoints/json_input.h"
#include "backend/http/http_request_reader.h"

#include <array>
#include <string_view>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace FuzzEntries {

namespace {

using backend::BackendServer;

// What the handlers read of a JSON body: texts, amounts and whole numbers, and a value sent either
// as such or as a JSON text holding it (a sale's lines), copied and walked as the sale walks it.
void useJson(const QByteArray &body)
{
    const auto read = backend::JsonInput::read(body);
    if (!read.value || !read.value->is_object())
        return;
    const nlohmann::json &json = *read.value;
    for (const auto &[key, value] : json.items()) {
        backend::JsonInput::text(json, key.c_str());
        backend::JsonInput::amount(value);
        backend::JsonInput::whole(value);
        const auto lines = backend::JsonInput::embedded(value);
        if (!lines.value || !lines.value->is_array())
            continue;
        for (const auto &item : *lines.value) {
            backend::JsonInput::amount(item);
            backend::JsonInput::whole(item);
            if (item.is_object() && item.contains("item_quantity"))
                backend::JsonInput::whole(item["item_quantity"]);
        }
    }
}

} // namespace

// Input: one byte for the route's body kind (form, JSON text, multipart), then the bytes of one
// request, read as the server reads it: the door's framing and limits, the route's check of the
// content type, then the body by its kind as the handler receives it.
void backendRequest(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return;
    struct Route
    {
        BackendServer::BodyKind kind;
        qint64 bodyLimit;
    };
    constexpr std::array routes {Route {BackendServer::BodyKind::Form, BackendServer::defaultBodyLimit},
                                 Route {BackendServer::BodyKind::JsonText, BackendServer::saleBodyLimit},
                                 Route {BackendServer::BodyKind::Multipart, BackendServer::signUpBodyLimit}};
    const Route &route = routes[data[0] % routes.size()];
    const auto read = backend::readHttpRequest(
        std::string_view(reinterpret_cast<const char *>(data + 1), size - 1), std::size_t(route.bodyLimit));
    const auto *request = std::get_if<backend::HttpRequest>(&read);
    if (!request || !BackendServer::bodyTypeFits(route.kind, request->head))
        return;
    backend::Call call;
    call.body = request->body;
    call.contentType = request->head.contentType;
    if (BackendServer::readBody(route.kind, call))
        return;
    if (route.kind == BackendServer::BodyKind::JsonText)
        useJson(call.body);
    for (const QString &name : {u"user_name"_s, u"product_name"_s, u"logo"_s})
        call.field(name);
    // The bulk import's rows arrive as a JSON text in a form field.
    backend::JsonInput::read(call.field(u"products"_s).toUtf8());
    call.fields.file(u"logo"_s);
}

} // namespace FuzzEntries
