#include "read_window_probe.h"

#include "read_window_reader.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace readwindow {

namespace {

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
// A row, column or child index far past any table's.
constexpr int farCell = 1 << 20;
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

// One call of the probe, to the element on; owed when the element listed what it asks, so that an
// error reply means the element could not answer for it.
struct Call
{
    const Counted *on;
    QString interface;
    QString method;
    QVariantList args;
    bool owed = false;
};

// What the bridge lists in place of a child it has no element for.
const QString nullPath = u"/org/a11y/atspi/null"_s;

// Asks an application's elements over the bus for what lies past their counts, a level of the tree
// at a time. Calls go out in groups and are waited for in order; the application answers them in
// that order, so the first one left unanswered is the one that stopped it.
class Prober
{
public:
    // Strict: the tree holds still, so an error to what an element listed is a fault.
    Prober(QDBusConnection bus, QString service, bool strict)
        : m_bus(std::move(bus))
        , m_service(std::move(service))
        , m_strict(strict)
    {
        m_clock.start();
    }

    int asked() const { return m_asked; }
    int answered() const { return m_answered; }
    int errors() const { return m_errors; }
    // The error replies by call and error name, most frequent first, at most a few.
    QString errorKinds() const
    {
        constexpr qsizetype shownKinds = 6;
        QList<std::pair<int, QString>> kinds;
        for (auto it = m_errorKinds.begin(); it != m_errorKinds.end(); ++it)
            kinds.append({-it.value(), it.key()});
        std::sort(kinds.begin(), kinds.end());
        QStringList shown;
        for (qsizetype i = 0; i < kinds.size() && i < shownKinds; ++i)
            shown << u"%1 x%2"_s.arg(kinds[i].second).arg(-kinds[i].first);
        if (kinds.size() > shownKinds)
            shown << u"%1 more kinds"_s.arg(kinds.size() - shownKinds);
        return shown.join(u"; "_s);
    }
    // The first call left unanswered, described; empty while every call was answered.
    QString failure() const { return m_failure; }
    // Errors to what elements listed, and children listed that are no element; the first few
    // described.
    int faultCount() const { return m_faultCount; }
    const QStringList &faults() const { return m_faults; }
    // The names of the elements of the last pass.
    const QSet<QString> &names() const { return m_names; }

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
        m_names.clear();
        QSet<QString> seen {rootPath};
        QList<Counted> level(1);
        level[0].path = rootPath;
        QList<int> places {-1};
        for (int depth = 0; !level.isEmpty() && depth <= maxDepth; ++depth) {
            // What each element is and holds.
            QList<Call> calls;
            for (const Counted &c : std::as_const(level))
                calls << Call {&c, accessibleInterface, u"GetRoleName"_s, {}, true}
                      << get(c, accessibleInterface, u"Name"_s, true)
                      << Call {&c, accessibleInterface, u"GetInterfaces"_s, {}, true}
                      << Call {&c, accessibleInterface, u"GetChildren"_s, {}, true};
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
                if (!name.isEmpty())
                    m_names.insert(name);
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
                countCalls(c, calls, interfaces.contains(selectionInterface));
                if (interfaces.contains(tableCellInterface)) {
                    for (const QString &field : {u"Table"_s, u"Position"_s, u"RowSpan"_s, u"ColumnSpan"_s})
                        calls << get(c, tableCellInterface, field, true);
                    for (const QString &method :
                         {u"GetRowHeaderCells"_s, u"GetColumnHeaderCells"_s, u"GetRowColumnSpan"_s})
                        calls << Call {&c, tableCellInterface, method, {}, true};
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
                    if (path == nullPath) {
                        fault(u"lists no element as its child %1 of %2"_s.arg(i).arg(children.size()),
                              level[k]);
                        continue;
                    }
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

    static Call get(const Counted &c, const QString &interface, const QString &name, bool owed = false)
    {
        return {&c, propertiesInterface, u"Get"_s, {interface, name}, owed};
    }

    static QString shown(const Call &call)
    {
        QStringList args;
        for (const QVariant &a : call.args)
            args << a.toString();
        return u"%1.%2(%3)"_s.arg(shortName(call.interface), call.method, args.join(u", "_s));
    }

    // A fault of the element c; the first few are kept described.
    void fault(const QString &what, const Counted &c)
    {
        if (!m_strict)
            return;
        ++m_faultCount;
        if (m_faults.size() < 8)
            m_faults << u"%1 on %2, %3"_s.arg(what, c.path, c.where);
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
                const QDBusMessage reply = call.reply();
                if (unanswered(reply)) {
                    fail(calls[i], reply);
                    break;
                }
                replies[i] = reply;
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    ++m_errors;
                    const QString what = calls[i].interface == propertiesInterface
                        ? u"Get %1.%2"_s.arg(shortName(calls[i].args.value(0).toString()),
                                             calls[i].args.value(1).toString())
                        : shortName(calls[i].interface) + u'.' + calls[i].method;
                    ++m_errorKinds[what + u": "_s + reply.errorName().section(u'.', -1)];
                    if (calls[i].owed)
                        fault(u"error to %1: %2 %3"_s.arg(shown(calls[i]), reply.errorName(),
                                                          reply.errorMessage()),
                              *calls[i].on);
                } else {
                    ++m_answered;
                }
            }
            // A long probe says it is alive.
            if (m_clock.elapsed() - m_noted > noteEveryMs) {
                m_noted = m_clock.elapsed();
                std::fprintf(stderr, "still probing after %lld s: %d calls asked, %d answered\n",
                             qlonglong(m_noted / 1000), m_asked, m_answered);
            }
        }
        return replies;
    }

    void fail(const Call &call, const QDBusMessage &reply)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
        m.setArguments({m_service});
        const QDBusMessage present = m_bus.call(m, QDBus::Block, timeoutMs);
        const bool there = present.type() == QDBusMessage::ReplyMessage && !present.arguments().isEmpty()
            && present.arguments().first().toBool();
        m_failure = u"no answer to %1 on %2, %3: %4 (%5)"_s.arg(
            shown(call), call.on->path, call.on->where,
            there ? u"no reply within 3 s"_s : u"the application is gone"_s, reply.errorName());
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

    // The calls that read what c counts, for the interfaces c has; owed on a pass (a fresh
    // element lists them), the selection only where it lists that too.
    static void countCalls(const Counted &c, QList<Call> &calls, std::optional<bool> selectionListed = {})
    {
        const bool owed = selectionListed.has_value();
        calls << get(c, accessibleInterface, u"ChildCount"_s, owed);
        if (c.characters >= 0)
            calls << get(c, textInterface, u"CharacterCount"_s, owed)
                  << Call {&c, textInterface, u"GetNSelections"_s, {}, owed};
        if (c.actions >= 0)
            calls << get(c, actionInterface, u"NActions"_s, owed);
        if (c.rows >= 0)
            calls << get(c, tableInterface, u"NRows"_s, owed) << get(c, tableInterface, u"NColumns"_s, owed);
        if (c.selected >= 0)
            calls << get(c, selectionInterface, u"NSelectedChildren"_s, selectionListed.value_or(false));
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
        // Past the rows, the columns and both, and far past both (a reader's "none" sentinel).
        QList<std::pair<int, int>> cells {
            {rows, 0}, {0, columns}, {rows, columns}, {-1, -1}, {farCell, farCell}};
        QList<int> childIndexes {c.children, farCell};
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
        for (const int row : {rows, farCell})
            for (const QString &method : {u"GetRowHeader"_s, u"GetRowDescription"_s, u"IsRowSelected"_s})
                table(method, {row});
        for (const int column : {columns, farCell})
            for (const QString &method :
                 {u"GetColumnHeader"_s, u"GetColumnDescription"_s, u"IsColumnSelected"_s})
                table(method, {column});
    }

    // How often a long probe says it is alive.
    static constexpr qint64 noteEveryMs = 30000;

    QDBusConnection m_bus;
    QString m_service;
    bool m_strict;
    QElapsedTimer m_clock;
    qint64 m_noted = 0;
    int m_asked = 0;
    int m_answered = 0;
    int m_errors = 0;
    QMap<QString, int> m_errorKinds;
    int m_faultCount = 0;
    QStringList m_faults;
    QSet<QString> m_names;
    QString m_failure;
};

} // namespace

std::optional<Expected> readExpected(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    Expected out;
    out.elements = doc[u"elements"_s].toInteger();
    for (const QJsonValue &name : doc[u"names"_s].toArray())
        out.names << name.toString();
    return out;
}

int probe(QDBusConnection bus, const QString &statePath, uint pid, int forMs,
          const std::optional<Expected> &expected)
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
    Prober prober(bus, application->service, forMs <= 0);
    QElapsedTimer clock;
    clock.start();
    int passes = 0;
    qsizetype elements = 0;
    qsizetype last = 0;
    do {
        prober.replay(previous);
        const QList<Counted> counted = prober.pass(application->path.path());
        if (!prober.failure().isEmpty())
            break;
        previous = counted;
        elements += counted.size();
        last = counted.size();
        ++passes;
        QSaveFile out(statePath);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statePath));
            return 2;
        }
        out.write(QJsonDocument(toJson(counted)).toJson(QJsonDocument::Compact));
        out.commit();
    } while (clock.elapsed() < forMs);
    QStringList missed;
    if (expected && prober.failure().isEmpty()) {
        if (last < expected->elements)
            missed << u"reached %1 elements, fewer than the %2 the application shows"_s.arg(last).arg(
                expected->elements);
        QStringList unmet;
        for (const QString &name : expected->names)
            if (!prober.names().contains(name))
                unmet << u'"' + name + u'"';
        if (!unmet.isEmpty())
            missed << u"met no element named %1"_s.arg(unmet.join(u", "_s));
    }
    QString line
        = u"%1 passes in %2 ms, %3 elements, %4 calls asked, %5 answered, %6 error replies"_s.arg(passes)
              .arg(clock.elapsed())
              .arg(elements)
              .arg(prober.asked())
              .arg(prober.answered())
              .arg(prober.errors());
    if (prober.errors() > 0)
        line += u" ("_s + prober.errorKinds() + u')';
    if (expected)
        line += u"; expected at least %1 elements and %2 names"_s.arg(expected->elements)
                    .arg(expected->names.size());
    // What failed follows the counts; a call left unanswered goes to the standard error, which a
    // caller forwards, in case the application died of it.
    if (prober.faultCount() > 0) {
        line += u"\n%1 faults: the application could not answer what it listed"_s.arg(prober.faultCount());
        for (const QString &f : prober.faults())
            line += u"\n  "_s + f;
    }
    for (const QString &m : std::as_const(missed))
        line += u"\nthe last pass "_s + m;
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    if (!prober.failure().isEmpty())
        std::fprintf(stderr, "%s\n", prober.failure().toUtf8().constData());
    return prober.failure().isEmpty() && prober.faultCount() == 0 && missed.isEmpty() ? 0 : 1;
}

} // namespace readwindow
