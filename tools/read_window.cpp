// Prints what an application shows, as a screen reader reads it from the session's accessibility bus,
// as JSON: a list of its windows, each element {"role", "name", "description", "focusable", "enabled",
// "children"}, the role as the application names it. Elements that are not showing are left out with
// what they hold, so the output is what the window shows.
//   pos_read_window [PID]
// With PID, the windows of the application of that process (waited for up to 10 s); without, those of
// every application of the session. The application must have its accessibility on
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for Qt's).
//   pos_read_window --probe STATE PID [MS]
// Asks every element of the application of that process, as a screen reader whose counts are out of
// date does, for what lies past what it counts, asking each only what it offers: the child at -1, at
// its child count and past it, text past its end at every boundary, a selected child, a table cell
// and an action past their counts (never an action it has). First it asks again the elements of the
// previous pass (kept in the file STATE) whose counts have changed since, with the old counts; then
// it walks the tree anew and keeps its counts there; with MS, passes follow one another for that long.
// An error reply is an answer; a call that times out (3 s) or finds the application gone is not, and
// ends the probe. Prints how many calls it asked and how many were answered; exits 1 on a call left
// unanswered, naming it and its element (by the roles, places and names from the application down).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <optional>
#include <utility>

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

// What a probe pass counted of an element, for the next pass to ask with; -1 where the element
// offers no such interface.
struct Counted
{
    QString path;
    QString where;
    int children = 0;
    int characters = -1;
    int selections = -1;
    int actions = -1;
    int rows = -1;
    int columns = -1;
    int selected = -1;
};

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
const QString textInterface = u"org.a11y.atspi.Text"_s;
const QString actionInterface = u"org.a11y.atspi.Action"_s;
const QString tableInterface = u"org.a11y.atspi.Table"_s;
const QString tableCellInterface = u"org.a11y.atspi.TableCell"_s;
const QString selectionInterface = u"org.a11y.atspi.Selection"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

// Offsets and a count a screen reader may ask beyond the end.
constexpr int farBeyond = 1000;
// AT-SPI's text boundaries: character, word start and end, sentence start and end, line start and end.
constexpr uint boundaryTypes = 7;
constexpr qsizetype maxElements = 20000;
// Roles whose children a screen reader asks about their selection, whether or not they say they offer it.
const QStringList choosingRoles
    = {u"list"_s,     u"table"_s,      u"tree"_s,          u"tree table"_s, u"combo box"_s,
       u"menu bar"_s, u"popup menu"_s, u"page tab list"_s, u"list box"_s};

QJsonArray toJson(const QList<Counted> &elements)
{
    QJsonArray out;
    for (const Counted &c : elements)
        out.append(QJsonObject {{u"path"_s, c.path},
                                {u"where"_s, c.where},
                                {u"children"_s, c.children},
                                {u"characters"_s, c.characters},
                                {u"selections"_s, c.selections},
                                {u"actions"_s, c.actions},
                                {u"rows"_s, c.rows},
                                {u"columns"_s, c.columns},
                                {u"selected"_s, c.selected}});
    return out;
}

QList<Counted> fromJson(const QJsonArray &in)
{
    QList<Counted> out;
    for (const QJsonValue &v : in) {
        const QJsonObject o = v.toObject();
        out.append({o[u"path"_s].toString(), o[u"where"_s].toString(), o[u"children"_s].toInt(),
                    o[u"characters"_s].toInt(-1), o[u"selections"_s].toInt(-1), o[u"actions"_s].toInt(-1),
                    o[u"rows"_s].toInt(-1), o[u"columns"_s].toInt(-1), o[u"selected"_s].toInt(-1)});
    }
    return out;
}

// One call of the probe, to the element on.
struct Call
{
    const Counted *on;
    QString interface;
    QString method;
    QVariantList args;
};

// Asks an application's elements over the bus for what lies past their counts, a level of the tree
// at a time. Calls go out in groups and are waited for in order; the application answers them in
// that order, so the first one left unanswered is the one that stopped it.
class Prober
{
public:
    Prober(QDBusConnection bus, QString service)
        : m_bus(std::move(bus))
        , m_service(std::move(service))
    { }

    int asked() const { return m_asked; }
    int answered() const { return m_answered; }
    // The first call left unanswered, described; empty while every call was answered.
    QString failure() const { return m_failure; }

    // Asks again, with its old counts, every element a previous pass counted whose counts have
    // changed since: the indexes it knew, those past them and the last of them. An element gone
    // answers with errors and is asked nothing more.
    void replay(const QList<Counted> &previous)
    {
        QList<Call> calls;
        QList<qsizetype> starts;
        for (const Counted &old : previous) {
            starts.append(calls.size());
            countCalls(old, calls);
        }
        const QList<QDBusMessage> replies = ask(calls);
        QList<Call> stale;
        for (qsizetype k = 0; k < previous.size() && m_failure.isEmpty(); ++k) {
            Counted now = previous[k];
            readCounts(now, replies.mid(starts[k]));
            if (now.children >= 0)
                pastCalls(previous[k], &now, stale);
        }
        ask(stale);
    }

    // Walks the application's tree from its root, a level at a time, counting and asking every
    // element; what it counted.
    QList<Counted> pass(const QString &rootPath)
    {
        QList<Counted> out;
        QSet<QString> seen {rootPath};
        QList<Counted> level(1);
        level[0].path = rootPath;
        QList<int> places {-1};
        for (int depth = 0; !level.isEmpty() && depth <= maxDepth; ++depth) {
            // What each element is and holds.
            QList<Call> calls;
            for (const Counted &c : std::as_const(level))
                calls << Call {&c, accessibleInterface, u"GetRoleName"_s, {}}
                      << get(c, accessibleInterface, u"Name"_s)
                      << Call {&c, accessibleInterface, u"GetInterfaces"_s, {}}
                      << Call {&c, accessibleInterface, u"GetChildren"_s, {}};
            const QList<QDBusMessage> about = ask(calls);
            if (!m_failure.isEmpty())
                return out;
            // What each counts.
            calls.clear();
            QList<qsizetype> starts;
            for (qsizetype k = 0; k < level.size(); ++k) {
                Counted &c = level[k];
                const QString role = first(about[4 * k]).toString();
                const QString name
                    = qvariant_cast<QDBusVariant>(first(about[4 * k + 1])).variant().toString();
                c.where += (places[k] < 0 ? QString() : u" > %1 "_s.arg(places[k])) + role
                    + (name.isEmpty() ? QString() : u" \""_s + name + u'"');
                const QStringList interfaces = first(about[4 * k + 2]).toStringList();
                // 0 marks an interface to count.
                if (interfaces.contains(textInterface))
                    c.characters = 0;
                if (interfaces.contains(actionInterface))
                    c.actions = 0;
                if (interfaces.contains(tableInterface))
                    c.rows = c.columns = 0;
                if (interfaces.contains(selectionInterface) || choosingRoles.contains(role))
                    c.selected = 0;
                starts.append(calls.size());
                countCalls(c, calls);
                if (interfaces.contains(tableCellInterface)) {
                    for (const QString &field : {u"Table"_s, u"Position"_s, u"RowSpan"_s, u"ColumnSpan"_s})
                        calls << get(c, tableCellInterface, field);
                    for (const QString &method :
                         {u"GetRowHeaderCells"_s, u"GetColumnHeaderCells"_s, u"GetRowColumnSpan"_s})
                        calls << Call {&c, tableCellInterface, method, {}};
                }
            }
            const QList<QDBusMessage> counts = ask(calls);
            if (!m_failure.isEmpty())
                return out;
            // Past what each counts.
            calls.clear();
            for (qsizetype k = 0; k < level.size(); ++k) {
                readCounts(level[k], counts.mid(starts[k]));
                level[k].children = qMax(0, level[k].children);
                pastCalls(level[k], nullptr, calls);
            }
            ask(calls);
            if (!m_failure.isEmpty())
                return out;
            // The next level: the children of this one.
            QList<Counted> next;
            QList<int> nextPlaces;
            for (qsizetype k = 0; k < level.size(); ++k) {
                const QDBusMessage &reply = about[4 * k + 3];
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                    continue;
                const QList<Element> children = qdbus_cast<QList<Element>>(reply.arguments().first());
                for (int i = 0; i < children.size(); ++i) {
                    const QString path = children[i].path.path();
                    if (children[i].service != m_service || seen.contains(path)
                        || out.size() + level.size() + next.size() >= maxElements)
                        continue;
                    seen.insert(path);
                    Counted child;
                    child.path = path;
                    child.where = level[k].where;
                    next.append(child);
                    nextPlaces.append(i);
                }
            }
            out << level;
            level = next;
            places = nextPlaces;
        }
        return out;
    }

private:
    // Calls sent at once: few enough that the last is answered well within its time.
    static constexpr qsizetype groupSize = 64;

    static QString shortName(const QString &interface)
    {
        return interface.startsWith(u"org.a11y.atspi."_s) ? interface.mid(15) : interface;
    }

    // The errors a caller gets when no answer came: the call timed out or the application is gone.
    static bool unanswered(const QDBusMessage &reply)
    {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return false;
        if (reply.type() != QDBusMessage::ErrorMessage)
            return true;
        static const QStringList lost = {
            u"org.freedesktop.DBus.Error.NoReply"_s,        u"org.freedesktop.DBus.Error.Timeout"_s,
            u"org.freedesktop.DBus.Error.TimedOut"_s,       u"org.freedesktop.DBus.Error.Disconnected"_s,
            u"org.freedesktop.DBus.Error.ServiceUnknown"_s, u"org.freedesktop.DBus.Error.NameHasNoOwner"_s};
        return lost.contains(reply.errorName());
    }

    static Call get(const Counted &c, const QString &interface, const QString &name)
    {
        return {&c, propertiesInterface, u"Get"_s, {interface, name}};
    }

    // The replies to calls, in their order; empty from the first one left unanswered on, and all of
    // them once a call went unanswered before.
    QList<QDBusMessage> ask(const QList<Call> &calls)
    {
        QList<QDBusMessage> replies(calls.size());
        for (qsizetype from = 0; from < calls.size() && m_failure.isEmpty(); from += groupSize) {
            const qsizetype to = qMin(calls.size(), from + groupSize);
            QList<QDBusPendingCall> pending;
            for (qsizetype i = from; i < to; ++i) {
                QDBusMessage m = QDBusMessage::createMethodCall(m_service, calls[i].on->path,
                                                                calls[i].interface, calls[i].method);
                m.setArguments(calls[i].args);
                pending.append(m_bus.asyncCall(m, timeoutMs));
            }
            m_asked += int(to - from);
            for (qsizetype i = from; i < to; ++i) {
                QDBusPendingCall &call = pending[i - from];
                call.waitForFinished();
                if (unanswered(call.reply())) {
                    fail(calls[i], call.reply());
                    break;
                }
                ++m_answered;
                replies[i] = call.reply();
            }
        }
        return replies;
    }

    void fail(const Call &call, const QDBusMessage &reply)
    {
        QStringList shown;
        for (const QVariant &a : call.args)
            shown << a.toString();
        const QDBusReply<bool> present = m_bus.interface()->isServiceRegistered(m_service);
        m_failure = u"no answer to %1.%2(%3) on %4, %5: %6 (%7)"_s.arg(
            shortName(call.interface), call.method, shown.join(u", "_s), call.on->path, call.on->where,
            present.isValid() && present.value() ? u"no reply within 3 s"_s : u"the application is gone"_s,
            reply.errorName());
    }

    static QVariant first(const QDBusMessage &reply)
    {
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? reply.arguments().first()
            : QVariant();
    }

    // A count a property reply gives, or -1.
    static int count(const QDBusMessage &reply)
    {
        bool ok = false;
        const int n = qvariant_cast<QDBusVariant>(first(reply)).variant().toInt(&ok);
        return ok ? n : -1;
    }

    // The calls that read what c counts, for the interfaces c has.
    static void countCalls(const Counted &c, QList<Call> &calls)
    {
        calls << get(c, accessibleInterface, u"ChildCount"_s);
        if (c.characters >= 0)
            calls << get(c, textInterface, u"CharacterCount"_s)
                  << Call {&c, textInterface, u"GetNSelections"_s, {}};
        if (c.actions >= 0)
            calls << get(c, actionInterface, u"NActions"_s);
        if (c.rows >= 0)
            calls << get(c, tableInterface, u"NRows"_s) << get(c, tableInterface, u"NColumns"_s);
        if (c.selected >= 0)
            calls << get(c, selectionInterface, u"NSelectedChildren"_s);
    }

    // Reads the counts into c from the replies to its countCalls; children -1 when c is gone.
    static void readCounts(Counted &c, const QList<QDBusMessage> &replies)
    {
        qsizetype i = 0;
        c.children = count(replies.value(i++));
        if (c.characters >= 0) {
            c.characters = qMax(0, count(replies.value(i++)));
            c.selections = first(replies.value(i++)).toInt();
        }
        if (c.actions >= 0)
            c.actions = qMax(0, count(replies.value(i++)));
        if (c.rows >= 0) {
            c.rows = qMax(0, count(replies.value(i++)));
            c.columns = qMax(0, count(replies.value(i++)));
        }
        if (c.selected >= 0)
            c.selected = qMax(0, count(replies.value(i++)));
    }

    // Every index from -1 to just past count when asking again (the old indexes), else -1, count and
    // count + 1.
    static QList<int> indexes(int count, bool again)
    {
        QList<int> out;
        if (again) {
            for (int i = -1; i <= count + 1; ++i)
                out << i;
        } else {
            out << -1 << count << count + 1;
        }
        return out;
    }

    // The calls for everything past the element's counts c. Asked again (now: its counts today),
    // only the counts that changed, with every index they allowed and the last of them too.
    static void pastCalls(const Counted &c, const Counted *now, QList<Call> &calls)
    {
        const bool again = now;
        if (!again || now->children != c.children)
            for (const int i : indexes(c.children, again))
                calls << Call {&c, accessibleInterface, u"GetChildAtIndex"_s, {i}};
        if (c.characters >= 0
            && (!again || now->characters != c.characters || now->selections != c.selections))
            textCalls(c, again, calls);
        if (c.actions >= 0 && (!again || now->actions != c.actions)) {
            for (int i = again ? 0 : c.actions; i <= c.actions; ++i)
                for (const QString &method : {u"GetName"_s, u"GetDescription"_s, u"GetKeyBinding"_s})
                    calls << Call {&c, actionInterface, method, {i}};
            // Only ever an action the element does not have.
            if (!again)
                calls << Call {&c, actionInterface, u"DoAction"_s, {c.actions}};
        }
        if (c.rows >= 0 && (!again || now->rows != c.rows || now->columns != c.columns))
            tableCalls(c, again, calls);
        if (c.selected >= 0 && (!again || now->selected != c.selected || now->children != c.children)) {
            for (int i = again ? 0 : c.selected; i <= c.selected + 1; ++i)
                calls << Call {&c, selectionInterface, u"GetSelectedChild"_s, {i}};
            for (const int i : {c.children, c.children + 1})
                calls << Call {&c, selectionInterface, u"IsChildSelected"_s, {i}};
        }
    }

    static void textCalls(const Counted &c, bool again, QList<Call> &calls)
    {
        const int n = c.characters;
        QList<int> offsets {n, n + 1, n + farBeyond};
        if (again && n > 0)
            offsets.prepend(n - 1);
        const auto text = [&](const QString &method, const QVariantList &args) {
            calls << Call {&c, textInterface, method, args};
        };
        for (const int o : offsets) {
            text(u"GetText"_s, {o, o + 1});
            text(u"GetText"_s, {o, -1});
            for (const QString &method :
                 {u"GetTextBeforeOffset"_s, u"GetTextAtOffset"_s, u"GetTextAfterOffset"_s})
                for (uint type = 0; type < boundaryTypes; ++type)
                    text(method, {o, type});
            text(u"GetCharacterAtOffset"_s, {o});
            for (const uint coords : {0u, 1u})
                text(u"GetCharacterExtents"_s, {o, coords});
            text(u"GetRangeExtents"_s, {o, o + 1, 0u});
            text(u"GetAttributes"_s, {o});
            text(u"GetAttributeRun"_s, {o, false});
            text(u"GetAttributeValue"_s, {o, u"font-family"_s});
        }
        text(u"GetText"_s, {0, n + 1});
        text(u"GetRangeExtents"_s, {0, n + farBeyond, 0u});
        if (c.selections >= 0)
            for (const int i : {c.selections, c.selections + 1})
                text(u"GetSelection"_s, {i});
    }

    static void tableCalls(const Counted &c, bool again, QList<Call> &calls)
    {
        const int rows = c.rows, columns = c.columns;
        QList<std::pair<int, int>> cells {{rows, 0}, {0, columns}};
        QList<int> childIndexes {c.children};
        if (again && rows > 0 && columns > 0)
            cells.prepend({rows - 1, columns - 1});
        if (again && c.children > 0)
            childIndexes.prepend(c.children - 1);
        const auto table = [&](const QString &method, const QVariantList &args) {
            calls << Call {&c, tableInterface, method, args};
        };
        for (const auto &[row, column] : cells)
            for (const QString &method : {u"GetAccessibleAt"_s, u"GetIndexAt"_s, u"GetRowExtentAt"_s,
                                          u"GetColumnExtentAt"_s, u"IsSelected"_s})
                table(method, {row, column});
        for (const int i : childIndexes)
            for (const QString &method :
                 {u"GetRowAtIndex"_s, u"GetColumnAtIndex"_s, u"GetRowColumnExtentsAtIndex"_s})
                table(method, {i});
        for (const QString &method : {u"GetRowHeader"_s, u"GetRowDescription"_s, u"IsRowSelected"_s})
            table(method, {rows});
        for (const QString &method : {u"GetColumnHeader"_s, u"GetColumnDescription"_s, u"IsColumnSelected"_s})
            table(method, {columns});
    }

    QDBusConnection m_bus;
    QString m_service;
    int m_asked = 0;
    int m_answered = 0;
    QString m_failure;
};

std::optional<Element> findApplication(Reader &reader, uint pid)
{
    std::optional<Element> application;
    for (int i = 0; i < findAttempts && !application; ++i) {
        if (i > 0)
            QThread::msleep(findPauseMs);
        application = reader.application(pid);
    }
    if (!application)
        std::fprintf(stderr, "no accessible application with process %u\n", pid);
    return application;
}

int probe(QDBusConnection bus, const QString &statePath, uint pid, int forMs)
{
    Reader reader(bus);
    const std::optional<Element> application = findApplication(reader, pid);
    if (!application)
        return 1;
    QList<Counted> previous;
    QFile state(statePath);
    if (state.open(QIODevice::ReadOnly))
        previous = fromJson(QJsonDocument::fromJson(state.readAll()).array());
    state.close();
    Prober prober(bus, application->service);
    QElapsedTimer clock;
    clock.start();
    int passes = 0;
    qsizetype elements = 0;
    do {
        prober.replay(previous);
        const QList<Counted> counted = prober.pass(application->path.path());
        if (!prober.failure().isEmpty())
            break;
        previous = counted;
        elements += counted.size();
        ++passes;
        QSaveFile out(statePath);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statePath));
            return 2;
        }
        out.write(QJsonDocument(toJson(counted)).toJson(QJsonDocument::Compact));
        out.commit();
    } while (clock.elapsed() < forMs);
    std::printf("%d passes in %lld ms, %lld elements, %d calls asked, %d answered\n", passes,
                qlonglong(clock.elapsed()), qlonglong(elements), prober.asked(), prober.answered());
    if (prober.failure().isEmpty())
        return 0;
    std::fprintf(stderr, "%s\n", prober.failure().toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool probing = !args.isEmpty() && args.first() == u"--probe"_s;
    bool ok = probing ? args.size() == 3 || args.size() == 4 : args.size() <= 1;
    uint pid = 0;
    int forMs = 0;
    if (ok && args.size() > (probing ? 2 : 0))
        pid = args.at(probing ? 2 : 0).toUInt(&ok);
    if (ok && probing && args.size() == 4)
        forMs = args.at(3).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "usage: pos_read_window [PID]\n       pos_read_window --probe STATE PID [MS]\n");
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
    if (probing)
        return probe(bus, args.at(1), pid, forMs);
    Reader reader(bus);
    QJsonArray windows;
    if (pid == 0) {
        for (const Element &application : reader.applications()) {
            for (const QJsonValue &window : reader.windowsOf(application))
                windows.append(window);
        }
    } else {
        const std::optional<Element> application = findApplication(reader, pid);
        if (!application)
            return 1;
        windows = reader.windowsOf(*application);
    }
    const QByteArray json = QJsonDocument(windows).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
