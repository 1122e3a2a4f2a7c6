#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <mutex>

namespace backend {

// Counts events per key (an address, an e-mail) over a sliding window; safe from any thread.
class AttemptLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    AttemptLimiter(int maxEvents, std::chrono::seconds window)
        : m_max(maxEvents)
        , m_window(window)
    { }

    // True while the key has had fewer than the most events allowed in the window.
    bool allows(const QString &key);
    void record(const QString &key);
    // allows() and record() at once: false, and nothing recorded, when the key is at its limit.
    bool take(const QString &key);
    void clear(const QString &key);

private:
    void expire(QList<Clock::time_point> &events, Clock::time_point now) const;
    void sweep(Clock::time_point now);

    const int m_max;
    const std::chrono::seconds m_window;
    std::mutex m_lock;
    QHash<QString, QList<Clock::time_point>> m_events;
};

} // namespace backend
