#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The profile sidebar's avatar: the initial on a primary gradient, with today's attendance dot
// ringed in the surface colour.
class BigAvatar : public QWidget
{
public:
    BigAvatar(const QString &initial, QWidget *parent);
    void setColours(const QColor &dot, const QColor &ring);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_dot, m_ring;
};
