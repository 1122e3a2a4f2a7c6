// Prints what the applications of the session show, as a screen reader reads it: the accessibility
// tree from the session's accessibility bus, one element a line, indented by its depth, its role
// and its name; only elements that are showing.
//   pos_read_window
// The application must have its accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for Qt's).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTextStream>

#include <cstdio>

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
// The "showing" bit of the element's states.
constexpr uint showingState = 25;

class Reader
{
public:
    explicit Reader(QDBusConnection bus) : m_bus(std::move(bus)) {}

    void walk(const Element &e, int depth, QTextStream &out)
    {
        if (depth > 64)
            return;
        if (depth > 0) {
            if (!showing(e))
                return;
            out << QString(depth * 2 - 2, u' ') << roleOf(e) << u'\t' << nameOf(e) << u'\n';
        }
        const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s, {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const auto children = qdbus_cast<QList<Element>>(reply.arguments().first());
        for (const Element &child : children)
            walk(child, depth + 1, out);
    }

private:
    QDBusMessage call(const Element &e, const QString &interface, const QString &method, const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(e.service, e.path.path(), interface, method);
        m.setArguments(args);
        return m_bus.call(m, QDBus::Block, timeoutMs);
    }

    QString nameOf(const Element &e)
    {
        const QDBusMessage reply = call(e, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                        {u"org.a11y.atspi.Accessible"_s, u"Name"_s});
        if (reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    }

    QString roleOf(const Element &e)
    {
        const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetRoleName"_s, {});
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }

    bool showing(const Element &e)
    {
        const QDBusMessage reply = call(e, u"org.a11y.atspi.Accessible"_s, u"GetState"_s, {});
        if (reply.arguments().isEmpty())
            return false;
        const auto states = qdbus_cast<QList<uint>>(reply.arguments().first());
        return !states.isEmpty() && (states.first() & (1u << showingState));
    }

    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Element>();
    qDBusRegisterMetaType<QList<Element>>();
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s),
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
    QTextStream out(stdout);
    Reader(bus).walk({u"org.a11y.atspi.Registry"_s, QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s)}, 0, out);
    return 0;
}
