// Prints what an application shows, as a screen reader reads it from the session's accessibility bus,
// as JSON: a list of its windows, each element {"role", "name", "description", "focusable", "enabled",
// "children"}, the role as the application names it. Elements that are not showing are left out with
// what they hold, so the output is what the window shows.
//   pos_read_window [PID]
// With PID, the windows of the application of that process (waited for up to 10 s); without, those of
// every application of the session. The application must have its accessibility on
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for Qt's).
//   pos_read_window --probe STATE PID [MS] [--expect FILE]
// Asks every element of the application of that process, as a screen reader whose counts are out of
// date does, for what lies past what it counts, asking each only what it offers: the child at -1, at
// its child count and past it, text past its end at every boundary, a selected child, table cells,
// extents and headers and an action past their counts (never an action it has). First it asks again
// the elements of the previous pass (kept in the file STATE) whose counts have changed since, with the
// old counts; then it walks the tree anew and keeps its counts there; with MS, passes follow one
// another for that long while the application changes. A call that times out (3 s) or finds the
// application gone ends the probe. An error reply is no answer: it is counted apart, and on a single
// pass (no MS) an error to what an element listed (its role, name, interfaces and children, the counts
// of an interface it offers) or a child listed that is no element is a fault; errors to the old counts
// and past the counts are expected. With FILE ({"elements": N, "names": [...]}), the last pass must
// reach at least N elements and meet an element of each name. Prints the calls asked, answered and
// erred, and the elements reached; exits 1 on a call left unanswered, a fault or an expectation
// missed, naming them.
//   pos_read_window --focus PID [MS]
// Listens to the application's focus events (focus: and object:state-changed:focused, registered with
// the registry) and prints a JSON line for each, {"event", "path", "role", "name"}, the element's role
// and name read over the bus as the event arrives; {"event": "listening"} first. Ends when its standard
// input closes, or after MS (default 120000).
#include "read_window_element.h"
#include "read_window_focus.h"
#include "read_window_probe.h"
#include "read_window_reader.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace readwindow;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = !args.isEmpty() && args.first().startsWith(u"--"_s) ? args.takeFirst() : QString();
    std::optional<Expected> expected;
    bool ok = mode.isEmpty() || mode == u"--probe"_s || mode == u"--focus"_s;
    if (ok && mode == u"--probe"_s) {
        if (const qsizetype at = args.indexOf(u"--expect"_s); at >= 0) {
            ok = at + 1 < args.size() && (expected = readExpected(args.at(at + 1))).has_value();
            if (!ok)
                std::fprintf(stderr, "cannot read what to expect from %s\n", qPrintable(args.value(at + 1)));
            args.remove(at, qMin<qsizetype>(2, args.size() - at));
        }
    }
    // The arguments after the mode's first ones: STATE for a probe.
    const int fixed = mode == u"--probe"_s ? 1 : 0;
    ok = ok && (mode.isEmpty() ? args.size() <= 1 : args.size() == fixed + 1 || args.size() == fixed + 2);
    uint pid = 0;
    int forMs = mode == u"--focus"_s ? 120000 : 0;
    if (ok && args.size() > fixed)
        pid = args.at(fixed).toUInt(&ok);
    if (ok && !mode.isEmpty() && args.size() == fixed + 2)
        forMs = args.at(fixed + 1).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr,
                     "usage: pos_read_window [PID]\n"
                     "       pos_read_window --probe STATE PID [MS] [--expect FILE]\n"
                     "       pos_read_window --focus PID [MS]\n");
        return 2;
    }
    qDBusRegisterMetaType<Element>();
    qDBusRegisterMetaType<QList<Element>>();
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s,
                                       u"GetAddress"_s),
        QDBus::Block, timeoutMs);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) {
        std::fprintf(stderr, "no accessibility bus on the session: %s\n", qPrintable(address.errorMessage()));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().first().toString(), u"a11y"_s);
    if (!bus.isConnected()) {
        std::fprintf(stderr, "the accessibility bus does not answer\n");
        return 1;
    }
    if (mode == u"--probe"_s)
        return probe(bus, args.at(0), pid, forMs, expected);
    if (mode == u"--focus"_s)
        return listenForFocus(app, bus, pid, forMs);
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
