/*
 * Keeps a list of event times per key under one mutex and drops those that have left the window
 * before it counts. expire() and sweep() take no lock themselves: their callers hold it, and the
 * mutex is not recursive.
 */
#include "backend/http/attempt_limiter.h"

namespace backend {

namespace {
// Above this many keys the expired ones are swept, so that many addresses cannot fill memory.
constexpr qsizetype sweepAbove = 4096;
} // namespace

void AttemptLimiter::expire(QList<Clock::time_point> &events, Clock::time_point now) const
{
    // Times are appended in order, so the oldest is first and the loop can stop at one still
    // inside the window.
    while (!events.isEmpty() && now - events.first() >= m_window)
        events.removeFirst();
}

bool AttemptLimiter::allows(const QString &key)
{
    const std::lock_guard<std::mutex> g(m_lock);
    // Looked up with find() so that asking about an unknown key does not create an entry.
    auto it = m_events.find(key);
    if (it == m_events.end())
        return true;
    expire(*it, Clock::now());
    return it->size() < m_max;
}

void AttemptLimiter::sweep(Clock::time_point now)
{
    if (m_events.size() <= sweepAbove)
        return;
    for (auto it = m_events.begin(); it != m_events.end();) {
        expire(*it, now);
        it = it->isEmpty() ? m_events.erase(it) : std::next(it);
    }
}

void AttemptLimiter::record(const QString &key)
{
    const std::lock_guard<std::mutex> g(m_lock);
    const auto now = Clock::now();
    // Must run before the reference below is taken, since erasing entries can invalidate it.
    sweep(now);
    QList<Clock::time_point> &events = m_events[key];
    expire(events, now);
    events.append(now);
    // Only the newest m_max times matter for the limit, so the list stays bounded.
    while (events.size() > m_max)
        events.removeFirst();
}

bool AttemptLimiter::take(const QString &key)
{
    const std::lock_guard<std::mutex> g(m_lock);
    const auto now = Clock::now();
    sweep(now);
    QList<Clock::time_point> &events = m_events[key];
    expire(events, now);
    // A refused attempt is not stored, so retrying does not prolong the wait.
    if (events.size() >= m_max)
        return false;
    events.append(now);
    return true;
}

void AttemptLimiter::clear(const QString &key)
{
    const std::lock_guard<std::mutex> g(m_lock);
    m_events.remove(key);
}

} // namespace backend
