// Prints what an application shows, as a screen reader reads it from the session's accessibility bus,
// as JSON: a list of its windows, each element {"role", "name", "description", "focusable", "enabled",
// "children"}, the role as the application names it. Elements that are not showing are left out with
// what they hold, so the output is what the window shows.
//   pos_read_window [PID]
// With PID, the windows of the application of that process (waited for up to 10 s); without, those of
// every application of the session. The application must have its accessibility on
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for Qt's).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// An element: the bus name of its application and its object path.
struct Element
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &out, const Element &e)
{
    out.beginStructure();
    out << e.service << e.path;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, Element &e)
{
    in.beginStructure();
    in >> e.service >> e.path;
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(Element)

namespace {

constexpr int timeoutMs = 3000;
constexpr int maxDepth = 60;
constexpr int findAttempts = 50;
constexpr int findPauseMs = 200;
// Bits of the element's states.
constexpr uint enabledState = 8;
constexpr uint focusableState = 11;
constexpr uint showingState = 25;

class Reader
{
public:
    explicit Reader(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    QList<Element> applications() { return childrenOf(root()); }

    // The application of that process, or none.
    std::optional<Element> application(uint pid)
    {
        for (const Element &app : applications()) {
            const QDBusReply<uint> owner = m_bus.interface()->servicePid(app.service);
            if (owner.isValid() && owner.value() == pid)
                return app;
        }
        return std::nullopt;
    }

    // The element and what it holds; none when it is not showing, except the window itself (depth 0).
    std::optional<QJsonObject> read(const Element &e, int depth)
    {
        const uint states = statesOf(e);
        if (depth > 0 && !(states & (1u << showingState)))
            return std::nullopt;
        QJsonArray children;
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

    QJsonArray windowsOf(const Element &app)
    {
        QJsonArray windows;
        for (const Element &window : childrenOf(app))
            windows.append(*read(window, 0));
        return windows;
    }

private:
    static Element root()
    {
        return {u"org.a11y.atspi.Registry"_s, QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s)};
    }

    QDBusMessage call(const Element &e, const QString &interface, const QString &method,
                      const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(e.service, e.path.path(), interface, method);
        m.setArguments(args);
        return m_bus.call(m, QDBus::Block, timeoutMs);
    }

    QList<Element> childrenOf(const Element &e)
    {
        const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s, {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QList<Element>>(reply.arguments().first());
    }

    QString property(const Element &e, const QString &name)
    {
        const QDBusMessage reply
            = call(e, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {u"org.a11y.atspi.Accessible"_s, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    }

    QString roleOf(const Element &e)
    {
        const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetRoleName"_s, {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().toString();
    }

    // The first 32 bits of the states; the ones read here are all among them.
    uint statesOf(const Element &e)
    {
        const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetState"_s, {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        const auto states = qdbus_cast<QList<uint>>(reply.arguments().first());
        return states.isEmpty() ? 0 : states.first();
    }

    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool ok = argc == 1;
    const uint pid = argc == 2 ? QByteArray(argv[1]).toUInt(&ok) : 0;
    if (!ok || argc > 2) {
        std::fprintf(stderr, "usage: pos_read_window [PID]\n");
        return 2;
    }
    qDBusRegisterMetaType<Element>();
    qDBusRegisterMetaType<QList<Element>>();
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s,
                                       u"GetAddress"_s),
        QDBus::Block, timeoutMs);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) {
        std::fprintf(stderr, "no accessibility bus on the session\n");
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().first().toString(), u"a11y"_s);
    if (!bus.isConnected()) {
        std::fprintf(stderr, "the accessibility bus does not answer\n");
        return 1;
    }
    Reader reader(bus);
    QJsonArray windows;
    if (pid == 0) {
        for (const Element &application : reader.applications()) {
            for (const QJsonValue &window : reader.windowsOf(application))
                windows.append(window);
        }
    } else {
        std::optional<Element> application;
        for (int i = 0; i < findAttempts && !application; ++i) {
            if (i > 0)
                QThread::msleep(findPauseMs);
            application = reader.application(pid);
        }
        if (!application) {
            std::fprintf(stderr, "no accessible application with process %u\n", pid);
            return 1;
        }
        windows = reader.windowsOf(*application);
    }
    const QByteArray json = QJsonDocument(windows).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
