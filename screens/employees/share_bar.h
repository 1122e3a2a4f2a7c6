#pragma once

#include <QWidget>

// A rounded bar: green filled to a share over an amber track.
class ShareBar : public QWidget
{
public:
    ShareBar(double fill, int height, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fill;
};
