#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

class QAbstractItemView;

// Fades what a delegate paints for a row (a background, or an opacity kept as a colour's alpha)
// to its new value over a short time. The delegate asks for the value to paint with now, given
// the value the row should settle at; a change of that value starts a fade from what was shown.
class RowFade : public QObject
{
public:
    RowFade(QAbstractItemView *view, int durationMs);

    QColor colour(int row, const QColor &target);
    // The rows were replaced: nothing fades, the next paint shows each row as it is.
    void clear();

    // Between two colours, share t of the way, in premultiplied form (so a fade from or to
    // transparent never passes through a darker colour).
    static QColor mix(const QColor &from, const QColor &to, double t);

private:
    struct Row
    {
        QColor from;
        QColor to;
        qint64 start = -1; // when the fade began; -1 once settled
    };
    QColor shown(Row &row, qint64 now) const;

    QAbstractItemView *m_view;
    int m_duration;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QHash<int, Row> m_rows;
};
