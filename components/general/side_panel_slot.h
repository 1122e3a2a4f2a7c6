#pragma once

#include "src/app_navigator.h"

#include <QEasingCurve>
#include <QMargins>
#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;

// A page's side panel slot at the end of its row: 0 wide while closed, its width sliding to the open
// width and back. The page puts its panel in column(). Pages pass their own width, length, curve,
// margins and restart rule (profiles 340, products 370, transactions 360 inside 16 px margins).
class SidePanelSlot : public QWidget
{
    Q_OBJECT
public:
    // What a slide does while the slot is already on its way to that width or stands at it.
    enum class Restart {
        always, // starts again from the slot's width
        unlessAtRest, // starts again unless the slot stands still at that width
        unlessHeading, // a slide to that width runs on; one that has ended there stays
    };
    struct Look
    {
        int width = 340;
        int durationMs = 280;
        QEasingCurve curve = Curves::easeOut();
        Restart restart = Restart::unlessAtRest;
        QMargins margins = {};
    };

    SidePanelSlot(QWidget *parent, const QString &objectName, const Look &look);

    QVBoxLayout *column() const { return m_column; }
    int openWidth() const { return m_look.width; }
    // Slides to the open width or to 0; false where the restart rule left the slot as it was.
    bool slide(bool open);

signals:
    // A slide has ended.
    void slid();

private:
    Look m_look;
    QVBoxLayout *m_column;
    QVariantAnimation *m_width;
};
