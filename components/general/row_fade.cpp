/*
 * Keeps, by row number, the colours a row fades between and when it began. Painting drives it:
 * colour() records a new target and starts the timer, whose repaints ask colour() again until no
 * fade is left.
 */
#include "components/general/row_fade.h"

#include <QAbstractItemView>

#include <algorithm>

RowFade::RowFade(QAbstractItemView *view, int durationMs)
    : QObject(view)
    , m_view(view)
    , m_duration(std::max(1, durationMs))
{
    m_clock.start();
    m_tick.setInterval(16);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        // Judged by time, not by start alone: a row scrolled out of view is not painted, so its
        // start is never reset.
        const bool fading = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Row &r) {
            return r.start >= 0 && now - r.start < m_duration;
        });
        // Repaints before stopping, so the last tick shows the final colours.
        m_view->viewport()->update();
        if (!fading)
            m_tick.stop();
    });
}

QColor RowFade::colour(int row, const QColor &target)
{
    const qint64 now = m_clock.elapsed();
    auto it = m_rows.find(row);
    if (it == m_rows.end()) {
        // Rows first painted show at once; the record is only of rows painted since the last clear.
        if (m_rows.size() > 4096)
            m_rows.clear();
        m_rows.insert(row, Row {target, target});
        return target;
    }
    const QColor current = shown(*it, now);
    // A target that changes midway starts from the colour now shown, without a jump.
    if (it->to != target) {
        *it = Row {current, target, now};
        if (!m_tick.isActive())
            m_tick.start();
    }
    return current;
}

void RowFade::clear()
{
    m_rows.clear();
}

QColor RowFade::shown(Row &row, qint64 now) const
{
    if (row.start < 0)
        return row.to;
    const qint64 elapsed = now - row.start;
    if (elapsed >= m_duration) {
        row.start = -1;
        row.from = row.to;
        return row.to;
    }
    return mix(row.from, row.to, double(elapsed) / double(m_duration));
}

QColor RowFade::mix(const QColor &from, const QColor &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const double a0 = from.alphaF(), a1 = to.alphaF();
    const double a = a0 + (a1 - a0) * t;
    // Also keeps the division by a below from dividing by zero.
    if (a <= 0)
        return QColor(to.red(), to.green(), to.blue(), 0);
    const auto channel = [&](double c0, double c1) {
        // From transparent to opaque red, halfway: a is 0.5 and red is 0.5 / 0.5 = 1, so only the
        // opacity changes.
        return std::clamp((c0 * a0 + (c1 * a1 - c0 * a0) * t) / a, 0.0, 1.0);
    };
    QColor c;
    c.setRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
              float(channel(from.blueF(), to.blueF())), float(a));
    return c;
}
