// Reads an application as a screen reader that keeps a cache does: through libatspi, at-spi2-core's
// own client library, with its event loop running, so that each element's name, description, role
// and states are kept once read and follow only the events heard, from the listeners Orca registers.
//   pos_cached_reader PID
// Waits up to 10 s for the application of that process on the accessibility bus, registers the
// listeners and prints {"event": "listening"}. Then takes commands on its standard input, a line
// each, and answers each with one JSON line:
//   read    every element of the application, hidden ones too, read through the cache
//           {"reply": "read", "elements": N}
//   check   after a round trip to the application (the events it sent before answering are heard
//           first), every element reached is read through the cache and asked afresh over the bus;
//           one that differs again after a second round trip is stale
//           {"reply": "check", "elements": N, "stale": [{"path", "role", "name", "what", "cached",
//           "fresh"}...]}
//   quit    ends it (so does the end of its input)
// States compared are those the listeners follow; names, descriptions and roles always. Beside the
// replies it prints what it hears, read as the event arrives:
//   {"event": "shown", "role", "name", "labels": [...], "path"} an element of the notification or
//       alert role that becomes showing, with the texts of the labels under it that are showing and
//       not in its name (what a screen reader speaks after the name)
//   {"event": "focus", "role", "name", "description", "path"} the element that takes the focus
// With POS_READER_TIMES set, each check's walk and comparison times go to standard error.
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <glib-unix.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using json = nlohmann::json;

constexpr int findForMs = 10000;
constexpr int maxDepth = 60;
constexpr std::size_t maxElements = 40000;
constexpr int callTimeoutMs = 5000;

// Orca's own listeners.
const char *const listenedEvents[] = {"focus:",
                                      "document:reload",
                                      "document:load-complete",
                                      "document:load-stopped",
                                      "mouse:button",
                                      "object:property-change:accessible-name",
                                      "object:property-change:accessible-description",
                                      "object:text-caret-moved",
                                      "object:text-changed:delete",
                                      "object:text-changed:insert",
                                      "object:active-descendant-changed",
                                      "object:children-changed:add",
                                      "object:children-changed:remove",
                                      "object:state-changed:active",
                                      "object:state-changed:busy",
                                      "object:state-changed:focused",
                                      "object:state-changed:showing",
                                      "object:state-changed:checked",
                                      "object:state-changed:pressed",
                                      "object:state-changed:indeterminate",
                                      "object:state-changed:expanded",
                                      "object:state-changed:selected",
                                      "object:state-changed:sensitive",
                                      "object:text-attributes-changed",
                                      "object:text-selection-changed",
                                      "object:selection-changed",
                                      "object:property-change:accessible-value",
                                      "object:value-changed",
                                      "object:column-reordered",
                                      "object:row-reordered",
                                      "window:activate",
                                      "window:deactivate",
                                      "window:create",
                                      "window:destroy"};

// The states those listeners follow.
const AtspiStateType followedStates[]
    = {ATSPI_STATE_ACTIVE,   ATSPI_STATE_BUSY,     ATSPI_STATE_FOCUSED,       ATSPI_STATE_SHOWING,
       ATSPI_STATE_CHECKED,  ATSPI_STATE_PRESSED,  ATSPI_STATE_INDETERMINATE, ATSPI_STATE_EXPANDED,
       ATSPI_STATE_SELECTED, ATSPI_STATE_SENSITIVE};

void say(const json &line)
{
    std::cout << line.dump() << '\n' << std::flush;
}

std::string owned(gchar *text)
{
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string stateName(AtspiStateType state)
{
    static GEnumClass *states = static_cast<GEnumClass *>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
    const GEnumValue *value = g_enum_get_value(states, state);
    return value ? value->value_nick : std::to_string(int(state));
}

std::string roleName(AtspiRole role)
{
    return owned(atspi_role_get_name(role));
}

// What an element says of itself.
struct Look
{
    std::string name;
    std::string description;
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::vector<AtspiStateType> states; // the followed ones it has
};

// Read through libatspi: from its cache where it holds them.
std::optional<Look> cachedLook(AtspiAccessible *e)
{
    GError *error = nullptr;
    Look look;
    look.role = atspi_accessible_get_role(e, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    look.name = owned(atspi_accessible_get_name(e, nullptr));
    look.description = owned(atspi_accessible_get_description(e, nullptr));
    AtspiStateSet *set = atspi_accessible_get_state_set(e);
    for (AtspiStateType s : followedStates)
        if (atspi_state_set_contains(set, s))
            look.states.push_back(s);
    g_object_unref(set);
    return look;
}

// Asked over the bus, past the cache.
class Fresh
{
public:
    explicit Fresh(AtspiAccessible *e)
        : m_bus(e->parent.app ? e->parent.app->bus : nullptr)
        , m_service(e->parent.app ? e->parent.app->bus_name : nullptr)
        , m_path(e->parent.path)
    { }

    std::optional<Look> look()
    {
        if (!m_bus || !m_service || !m_path)
            return std::nullopt;
        Look look;
        std::optional<std::string> name = property("Name");
        std::optional<std::string> description = property("Description");
        std::optional<dbus_uint32_t> role = role_();
        std::optional<std::pair<dbus_uint32_t, dbus_uint32_t>> states = states_();
        if (!name || !description || !role || !states)
            return std::nullopt;
        look.name = *name;
        look.description = *description;
        look.role = AtspiRole(*role);
        const guint64 bits = guint64(states->first) | (guint64(states->second) << 32);
        for (AtspiStateType s : followedStates)
            if (bits & (guint64(1) << s))
                look.states.push_back(s);
        return look;
    }

private:
    DBusMessage *call(const char *interface, const char *method, const char *argument1 = nullptr,
                      const char *argument2 = nullptr)
    {
        DBusMessage *m = dbus_message_new_method_call(m_service, m_path, interface, method);
        if (argument1)
            dbus_message_append_args(m, DBUS_TYPE_STRING, &argument1, DBUS_TYPE_STRING, &argument2,
                                     DBUS_TYPE_INVALID);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage *reply = dbus_connection_send_with_reply_and_block(m_bus, m, callTimeoutMs, &error);
        dbus_message_unref(m);
        if (dbus_error_is_set(&error))
            dbus_error_free(&error);
        return reply;
    }

    std::optional<std::string> property(const char *name)
    {
        DBusMessage *reply = call(DBUS_INTERFACE_PROPERTIES, "Get", "org.a11y.atspi.Accessible", name);
        if (!reply)
            return std::nullopt;
        std::optional<std::string> out;
        DBusMessageIter iter;
        DBusMessageIter variant;
        if (dbus_message_iter_init(reply, &iter)
            && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&iter, &variant);
            if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
                const char *text = nullptr;
                dbus_message_iter_get_basic(&variant, &text);
                out = text ? text : "";
            }
        }
        dbus_message_unref(reply);
        return out;
    }

    std::optional<dbus_uint32_t> role_()
    {
        DBusMessage *reply = call("org.a11y.atspi.Accessible", "GetRole");
        if (!reply)
            return std::nullopt;
        dbus_uint32_t role = 0;
        const bool ok = dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID);
        dbus_message_unref(reply);
        return ok ? std::optional(role) : std::nullopt;
    }

    std::optional<std::pair<dbus_uint32_t, dbus_uint32_t>> states_()
    {
        DBusMessage *reply = call("org.a11y.atspi.Accessible", "GetState");
        if (!reply)
            return std::nullopt;
        std::optional<std::pair<dbus_uint32_t, dbus_uint32_t>> out;
        DBusMessageIter iter;
        DBusMessageIter array;
        if (dbus_message_iter_init(reply, &iter)
            && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY) {
            dbus_message_iter_recurse(&iter, &array);
            dbus_uint32_t words[2] = {0, 0};
            for (int i = 0; i < 2 && dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_UINT32; ++i) {
                dbus_message_iter_get_basic(&array, &words[i]);
                dbus_message_iter_next(&array);
            }
            out = std::pair(words[0], words[1]);
        }
        dbus_message_unref(reply);
        return out;
    }

    DBusConnection *m_bus;
    const char *m_service;
    const char *m_path;
};

// The first difference between what the cache holds and what the element answers: what, cached and
// fresh; none where they agree.
std::optional<std::tuple<std::string, std::string, std::string>> difference(const Look &cached,
                                                                            const Look &fresh)
{
    if (cached.role != fresh.role)
        return std::tuple(std::string("role"), roleName(cached.role), roleName(fresh.role));
    if (cached.name != fresh.name)
        return std::tuple(std::string("name"), cached.name, fresh.name);
    if (cached.description != fresh.description)
        return std::tuple(std::string("description"), cached.description, fresh.description);
    for (AtspiStateType s : followedStates) {
        const bool had = std::find(cached.states.begin(), cached.states.end(), s) != cached.states.end();
        const bool has = std::find(fresh.states.begin(), fresh.states.end(), s) != fresh.states.end();
        if (had != has)
            return std::tuple(stateName(s), had ? "1" : "0", has ? "1" : "0");
    }
    return std::nullopt;
}

class Reader
{
public:
    explicit Reader(AtspiAccessible *app)
        : m_app(app)
    { }

    // Every element under the application, each read through the cache as it is met.
    std::vector<AtspiAccessible *> walk()
    {
        std::vector<AtspiAccessible *> out;
        std::unordered_set<AtspiAccessible *> seen;
        walk(m_app, 0, out, seen);
        return out;
    }

    static void release(std::vector<AtspiAccessible *> &elements)
    {
        for (AtspiAccessible *e : elements)
            g_object_unref(e);
        elements.clear();
    }

    // A call the application answers after every event it sent before it.
    void roundTrip() { (void)Fresh(m_app).look(); }

    AtspiAccessible *app() const { return m_app; }

private:
    void walk(AtspiAccessible *e, int depth, std::vector<AtspiAccessible *> &out,
              std::unordered_set<AtspiAccessible *> &seen)
    {
        if (out.size() >= maxElements || !seen.insert(e).second)
            return;
        if (!cachedLook(e))
            return;
        out.push_back(static_cast<AtspiAccessible *>(g_object_ref(e)));
        if (depth >= maxDepth)
            return;
        GError *error = nullptr;
        const int count = atspi_accessible_get_child_count(e, &error);
        if (error) {
            g_error_free(error);
            return;
        }
        for (int i = 0; i < count; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(e, i, &error);
            if (error) {
                g_clear_error(&error);
                continue;
            }
            if (child) {
                walk(child, depth + 1, out, seen);
                g_object_unref(child);
            }
        }
    }

    AtspiAccessible *m_app;
};

json staleEntry(AtspiAccessible *e, const Look &fresh,
                const std::tuple<std::string, std::string, std::string> &d)
{
    return {{"path", e->parent.path ? e->parent.path : ""},
            {"role", roleName(fresh.role)},
            {"name", fresh.name},
            {"what", std::get<0>(d)},
            {"cached", std::get<1>(d)},
            {"fresh", std::get<2>(d)}};
}

Reader *reader = nullptr;

// A check in three steps, each a turn of the loop after the events that came before it.
struct Check
{
    std::vector<AtspiAccessible *> elements;
    std::vector<AtspiAccessible *> suspects;
    int step = 0;
};

bool eventsPending()
{
    DBusConnection *bus = reader->app()->parent.app ? reader->app()->parent.app->bus : nullptr;
    return bus && dbus_connection_get_dispatch_status(bus) == DBUS_DISPATCH_DATA_REMAINS;
}

gboolean checkStep(gpointer data)
{
    auto *check = static_cast<Check *>(data);
    if (eventsPending())
        return G_SOURCE_CONTINUE;
    if (check->step == 0) {
        const auto t0 = std::chrono::steady_clock::now();
        check->elements = reader->walk();
        const auto t1 = std::chrono::steady_clock::now();
        for (AtspiAccessible *e : check->elements) {
            const std::optional<Look> cached = cachedLook(e);
            const std::optional<Look> fresh = Fresh(e).look();
            if (cached && fresh && difference(*cached, *fresh))
                check->suspects.push_back(e);
        }
        if (std::getenv("POS_READER_TIMES"))
            std::fprintf(stderr, "walk %lld ms, compare %lld ms\n",
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()),
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - t1)
                                                    .count()));
        check->step = 1;
        // What changed while the elements were read is heard before they are read again.
        reader->roundTrip();
        return G_SOURCE_CONTINUE;
    }
    json stale = json::array();
    for (AtspiAccessible *e : check->suspects) {
        const std::optional<Look> cached = cachedLook(e);
        const std::optional<Look> fresh = Fresh(e).look();
        if (cached && fresh)
            if (const auto d = difference(*cached, *fresh))
                stale.push_back(staleEntry(e, *fresh, *d));
    }
    say({{"reply", "check"}, {"elements", check->elements.size()}, {"stale", stale}});
    Reader::release(check->elements);
    delete check;
    return G_SOURCE_REMOVE;
}

// Labels under e that are showing and say something its name does not, in the order met.
void unrelatedLabels(AtspiAccessible *e, const std::string &rootName, std::vector<std::string> &out,
                     int depth)
{
    GError *error = nullptr;
    const int count = atspi_accessible_get_child_count(e, &error);
    if (error) {
        g_error_free(error);
        return;
    }
    for (int i = 0; i < count && depth < maxDepth; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(e, i, nullptr);
        if (!child)
            continue;
        const std::optional<Look> look = cachedLook(child);
        AtspiStateSet *set = atspi_accessible_get_state_set(child);
        const bool showing = atspi_state_set_contains(set, ATSPI_STATE_SHOWING);
        g_object_unref(set);
        if (look && showing) {
            if ((look->role == ATSPI_ROLE_LABEL || look->role == ATSPI_ROLE_STATIC) && !look->name.empty()
                && rootName.find(look->name) == std::string::npos)
                out.push_back(look->name);
            unrelatedLabels(child, rootName, out, depth + 1);
        }
        g_object_unref(child);
    }
}

bool ofApplication(AtspiAccessible *e)
{
    return e && e->parent.app && reader->app()->parent.app
        && std::strcmp(e->parent.app->bus_name, reader->app()->parent.app->bus_name) == 0;
}

void heard(AtspiEvent *event, void *)
{
    if (!ofApplication(event->source))
        return;
    const std::string type = event->type;
    if (type == "object:state-changed:showing" && event->detail1 == 1) {
        const std::optional<Look> look = cachedLook(event->source);
        if (!look || (look->role != ATSPI_ROLE_NOTIFICATION && look->role != ATSPI_ROLE_ALERT))
            return;
        std::vector<std::string> labels;
        unrelatedLabels(event->source, look->name, labels, 0);
        say({{"event", "shown"},
             {"role", roleName(look->role)},
             {"name", look->name},
             {"labels", labels},
             {"path", event->source->parent.path}});
    } else if (type == "object:state-changed:focused" && event->detail1 == 1) {
        const std::optional<Look> look = cachedLook(event->source);
        if (!look)
            return;
        say({{"event", "focus"},
             {"role", roleName(look->role)},
             {"name", look->name},
             {"description", look->description},
             {"path", event->source->parent.path}});
    }
}

gboolean command(gint fd, GIOCondition condition, gpointer)
{
    if (!(condition & G_IO_IN)) {
        atspi_event_quit();
        return G_SOURCE_REMOVE;
    }
    static std::string pending;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
        atspi_event_quit();
        return G_SOURCE_REMOVE;
    }
    pending.append(buffer, std::size_t(got));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line == "read") {
            std::vector<AtspiAccessible *> elements = reader->walk();
            say({{"reply", "read"}, {"elements", elements.size()}});
            Reader::release(elements);
        } else if (line == "check") {
            reader->roundTrip();
            g_idle_add_full(G_PRIORITY_LOW, checkStep, new Check, nullptr);
        } else if (line == "quit") {
            atspi_event_quit();
            return G_SOURCE_REMOVE;
        } else if (!line.empty()) {
            say({{"reply", "error"}, {"unknown", line}});
        }
    }
    return G_SOURCE_CONTINUE;
}

AtspiAccessible *applicationOf(guint pid)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(findForMs);
    while (std::chrono::steady_clock::now() < until) {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < count; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (app && atspi_accessible_get_process_id(app, nullptr) == pid) {
                g_object_unref(desktop);
                return app;
            }
            if (app)
                g_object_unref(app);
        }
        g_object_unref(desktop);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pos_cached_reader PID\n");
        return 2;
    }
    const guint pid = guint(std::strtoul(argv[1], nullptr, 10));
    if (atspi_init() < 0) {
        std::fprintf(stderr, "pos_cached_reader: no accessibility bus\n");
        return 1;
    }
    AtspiAccessible *app = applicationOf(pid);
    if (!app) {
        std::fprintf(stderr, "pos_cached_reader: no application of process %u on the bus\n", pid);
        return 1;
    }
    Reader appReader(app);
    reader = &appReader;
    AtspiEventListener *listener = atspi_event_listener_new(heard, nullptr, nullptr);
    for (const char *type : listenedEvents) {
        GError *error = nullptr;
        if (!atspi_event_listener_register(listener, type, &error)) {
            std::fprintf(stderr, "pos_cached_reader: cannot listen to %s: %s\n", type,
                         error ? error->message : "no reason given");
            return 1;
        }
    }
    g_unix_fd_add(0, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), command, nullptr);
    say({{"event", "listening"}});
    atspi_event_main();
    for (const char *type : listenedEvents)
        atspi_event_listener_deregister(listener, type, nullptr);
    g_object_unref(listener);
    g_object_unref(app);
    return 0;
}
