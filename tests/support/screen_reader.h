#pragma once

#include <QAccessible>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

class QWidget;

// A screen reader on the accessibility bus, offscreen: it switches accessibility on as the bus's
// bridge does when a reader starts, answers every accessibility event the way the bridge does (the
// interface the event names, its place, its parent, and for a reorder every child), and keeps the
// id of every interface it met, as the bus keeps object paths, to ask each of them again later.
// An interface left in Qt's cache after its object, view, model or row has gone is asked then, as
// the bus would ask it.
class ScreenReader
{
public:
    // Accessibility on and the events answered while the reader lives (one at a time).
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // Walks the whole tree under root as a reader browsing it does, keeping every id; the number read.
    int read(QWidget *root);
    // Asks again every interface met so far that the cache still holds (the ids it dropped are
    // forgotten), after the validity check the bridge makes; the number asked.
    int revisit();
    // From now on revisits every few milliseconds, at a turn of the event loop where the bus's
    // requests arrive, and reads root again now and then, until stopped.
    void keepReading(QWidget *root);
    void stopReading();

    // The interfaces met that the cache still holds although their object, view or row has gone
    // (invalid ones), described; empty when every interface left the cache with its object.
    QStringList stale() const;
    qsizetype known() const { return m_known.size(); }
    // The name of what the last focus event said has the focus, as a screen reader speaks it.
    QString lastFocus() const { return m_lastFocus; }
    int events() const { return m_events; }

    // The events heard since the last call, by type, and the objects they named; objects an event
    // named that are gone by now (destroyed after their event, before a reader could ask) are
    // described by heardGone(). ObjectDestroyed events themselves are counted, not followed.
    void startCounting();
    QMap<QAccessible::Event, int> heard() const { return m_heard; }
    int heard(QAccessible::Event type) const { return m_heard.value(type); }
    int heardTotal() const;
    QStringList heardGone() const;
    // Each event heard since startCounting, in turn, with the object it named (null once gone).
    struct Heard
    {
        QPointer<QObject> object;
        QString description;
        QAccessible::Event type;
        // What a text event says was inserted and removed.
        QString inserted;
        QString removed;
    };
    const QList<Heard> &heardEach() const { return m_named; }

    // Accessibility on (off), as a screen reader's start (end) turns it on (offscreen there is no bus).
    static void activate(bool active = true);

private:
    static void onEvent(QAccessibleEvent *event);
    void answer(QAccessibleEvent *event);
    void keep(QAccessibleInterface *iface);
    void ask(QAccessibleInterface *iface);
    void walk(QAccessibleInterface *iface, int depth);

    QSet<QAccessible::Id> m_known;
    int m_events = 0;
    QString m_lastFocus;
    QMap<QAccessible::Event, int> m_heard;
    QList<Heard> m_named;
    bool m_counting = false;
    QTimer m_timer;
};
