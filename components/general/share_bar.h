#pragma once

#include <QColor>
#include <QWidget>

// A bar with rounded ends, filled from the start side to a share (0 to 1, also its property "fill")
// over a track. Pages pass their height and colours (employees: green over amber at 20 %; client
// profile: green over red at 20 %; product panel: green over a track that follows the theme).
class ShareBar : public QWidget
{
public:
    ShareBar(double share, int height, const QColor &fill, const QColor &track, QWidget *parent);

    double share() const { return m_share; }
    void setShare(double share);
    void setTrack(const QColor &track);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share = 0;
    QColor m_fill;
    QColor m_track;
};
