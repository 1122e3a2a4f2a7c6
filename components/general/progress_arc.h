#pragma once

#include <QColor>
#include <QWidget>

// A small turning arc, the loading mark of pages and top bars; it turns only while shown.
class ProgressArc : public QWidget
{
    Q_OBJECT
public:
    ProgressArc(int side, qreal stroke, QColor colour, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    qreal m_stroke;
    QColor m_colour;
    int m_angle = 0;
    int m_timer = 0;
};
