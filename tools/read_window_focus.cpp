/*
 * Turns the focus signals one application sends on the accessibility bus into JSON lines on
 * standard output. The entry function finds the application by its process id and gives its bus
 * name to a listener, which subscribes first and then registers the events. From then on the event
 * loop drives everything: each signal arrives in a slot, the element it came from is asked for its
 * role and name, and one line goes out.
 */
#include "read_window_focus.h"

#include "read_window_reader.h"

#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <utility>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace readwindow {

namespace {

// Prints the application's focus events as they come, with the role and name of the element each
// names, read over the bus.
class FocusListener : public QObject
{
    Q_OBJECT
public:
    FocusListener(QDBusConnection bus, QString service)
        : m_bus(std::move(bus))
        , m_service(std::move(service))
        , m_reader(m_bus)
    { }

    // Listens to the application's signals and registers the events with the registry, so that
    // the application sends them; the error, or empty.
    QString listen()
    {
        // The empty path matches signals from every object of the application. Subscribing comes
        // before registering, so an event sent right after the registration is not lost.
        if (!m_bus.connect(m_service, QString(), u"org.a11y.atspi.Event.Focus"_s, u"Focus"_s, this,
                           SLOT(focus(QDBusMessage)))
            || !m_bus.connect(m_service, QString(), u"org.a11y.atspi.Event.Object"_s, u"StateChanged"_s, this,
                              SLOT(stateChanged(QDBusMessage))))
            return u"cannot listen to the application's signals: "_s + m_bus.lastError().message();
        for (const QString &event : {u"focus:"_s, u"object:state-changed:focused"_s}) {
            QDBusMessage m
                = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/registry"_s,
                                                 u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s);
            m.setArguments({event});
            const QDBusMessage reply = m_bus.call(m, QDBus::Block, timeoutMs);
            if (reply.type() != QDBusMessage::ReplyMessage)
                return u"the registry refuses %1: %2 %3"_s.arg(event, reply.errorName(),
                                                               reply.errorMessage());
        }
        // Printed only once both registrations have succeeded, so a caller that waits for this
        // line can move the focus and expect to see it reported.
        print(QJsonObject {{u"event"_s, u"listening"_s}});
        return {};
    }

public slots:
    void focus(const QDBusMessage &signal) { report(u"focus"_s, signal); }
    // The first argument names the state and the second is 1 when it is gained: "focused", 1 is
    // reported, while "focused", 0, the element losing focus, is dropped.
    void stateChanged(const QDBusMessage &signal)
    {
        const QVariantList args = signal.arguments();
        if (args.size() >= 2 && args[0].toString() == u"focused"_s && args[1].toInt() == 1)
            report(u"focused"_s, signal);
    }

private:
    void report(const QString &event, const QDBusMessage &signal)
    {
        const auto [role, name] = m_reader.roleAndName(m_service, signal.path());
        print(QJsonObject {
            {u"event"_s, event}, {u"path"_s, signal.path()}, {u"role"_s, role}, {u"name"_s, name}});
    }

    static void print(const QJsonObject &line)
    {
        const QByteArray json = QJsonDocument(line).toJson(QJsonDocument::Compact);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fputc('\n', stdout);
        // Standard output to a pipe is buffered in blocks; without the flush a reader would get
        // the events late.
        std::fflush(stdout);
    }

    QDBusConnection m_bus;
    QString m_service;
    // Built from m_bus, so it must stay declared after it.
    Reader m_reader;
};

} // namespace

int listenForFocus(QCoreApplication &app, QDBusConnection bus, uint pid, int forMs)
{
    Reader reader(bus);
    const std::optional<Element> application = findApplication(reader, pid);
    if (!application)
        return 1;
    FocusListener listener(bus, application->service);
    if (const QString error = listener.listen(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    // Ends when the standard input closes, or after forMs.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // Reading also discards the input, which would otherwise keep the notifier firing; 0 is
        // the end of input, -1 an error.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(forMs, &app, [&] {
        std::fprintf(stderr, "listened for %d ms\n", forMs);
        app.quit();
    });
    // Either way of quitting returns 0.
    return app.exec();
}

} // namespace readwindow

#include "read_window_focus.moc"
