/*
 * Walks the accessibility tree of another process with blocking D-Bus calls and turns its showing
 * elements into nested JSON. findApplication looks again and again through Reader::application
 * until a listed application's bus connection belongs to the wanted process; windowsOf then takes
 * that element's children and read descends from them. The small getters go through call, and an
 * error reply or one without arguments becomes an empty value or 0. A failed query therefore looks
 * the same as an element with nothing to tell.
 */
#include "read_window_reader.h"

#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace readwindow {

namespace {

// How long the application is looked for on the bus, and how long between looks.
constexpr int findForMs = 10000;
// With 10000 ms in all this allows about 50 looks, fewer when the calls themselves are slow.
constexpr int findPauseMs = 200;
// Bits of the element's states.
constexpr uint enabledState = 8;
// These are bit positions, not masks: 11 is tested as 1u << 11.
constexpr uint focusableState = 11;
// All three positions must stay below 32, as statesOf returns a single 32-bit word.
constexpr uint showingState = 25;

} // namespace

std::optional<Element> Reader::application(uint pid, qsizetype *seen)
{
    const QList<Element> apps = applications();
    if (seen)
        *seen = apps.size();
    // The registry knows applications by bus name only, so the bus daemon is asked which process
    // owns each name. An application whose owner cannot be told is passed over.
    for (const Element &app : apps) {
        QDBusMessage m
            = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                             u"org.freedesktop.DBus"_s, u"GetConnectionUnixProcessID"_s);
        m.setArguments({app.service});
        const QDBusMessage owner = m_bus.call(m, QDBus::Block, timeoutMs);
        if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty()
            && owner.arguments().first().toUInt() == pid)
            return app;
    }
    return std::nullopt;
}

std::pair<QString, QString> Reader::roleAndName(const QString &service, const QString &path)
{
    const Element e {service, QDBusObjectPath(path)};
    return {roleOf(e), property(e, u"Name"_s)};
}

std::optional<QJsonObject> Reader::read(const Element &e, int depth)
{
    const uint states = statesOf(e);
    // A hidden child is dropped with all below it. A failed state query gives 0 and so counts as
    // hidden too.
    if (depth > 0 && !(states & (1u << showingState)))
        return std::nullopt;
    QJsonArray children;
    // The limit ends the recursion even if the tree loops back on itself; an element at maxDepth
    // is still reported, with no children.
    if (depth < maxDepth) {
        for (const Element &child : childrenOf(e)) {
            if (auto kid = read(child, depth + 1))
                children.append(*kid);
        }
    }
    return QJsonObject {{u"role"_s, roleOf(e)},
                        {u"name"_s, property(e, u"Name"_s)},
                        {u"description"_s, property(e, u"Description"_s)},
                        {u"focusable"_s, bool(states & (1u << focusableState))},
                        {u"enabled"_s, bool(states & (1u << enabledState))},
                        {u"children"_s, children}};
}

QJsonArray Reader::windowsOf(const Element &app)
{
    QJsonArray windows;
    // Taking the value unchecked relies on depth 0: read gives none only at greater depths.
    for (const Element &window : childrenOf(app))
        windows.append(*read(window, 0));
    return windows;
}

Element Reader::root()
{
    return {u"org.a11y.atspi.Registry"_s, QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s)};
}

QDBusMessage Reader::call(const Element &e, const QString &interface, const QString &method,
                          const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(e.service, e.path.path(), interface, method);
    m.setArguments(args);
    return m_bus.call(m, QDBus::Block, timeoutMs);
}

QList<Element> Reader::childrenOf(const Element &e)
{
    const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s, {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QList<Element>>(reply.arguments().first());
}

QString Reader::property(const Element &e, const QString &name)
{
    const QDBusMessage reply
        = call(e, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {u"org.a11y.atspi.Accessible"_s, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

QString Reader::roleOf(const Element &e)
{
    const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetRoleName"_s, {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().toString();
}

uint Reader::statesOf(const Element &e)
{
    const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetState"_s, {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    // The states come as a list of 32-bit words, of which the first holds bits 0 to 31.
    const auto states = qdbus_cast<QList<uint>>(reply.arguments().first());
    return states.isEmpty() ? 0 : states.first();
}

std::optional<Element> findApplication(Reader &reader, uint pid)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype seen = 0;
    for (;;) {
        if (std::optional<Element> application = reader.application(pid, &seen))
            return application;
        // Checked after a look, so at least one is made, and a slow look can carry the search past
        // the limit.
        if (clock.elapsed() >= findForMs)
            break;
        QThread::msleep(findPauseMs);
    }
    std::fprintf(stderr,
                 "no accessible application with process %u on the accessibility bus after %lld ms "
                 "(it lists %lld applications)\n",
                 pid, qlonglong(clock.elapsed()), qlonglong(seen));
    return std::nullopt;
}

} // namespace readwindow
