#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The floating message bar of a page: 350 pixels wide, 20 pixels above the window's bottom edge,
// green with a check for a success and red with an error sign for a failure, shown for 3 s. Bars
// queue per window and show one at a time.
class MessageBar
{
public:
    MessageBar() = delete;

    static constexpr int durationMs = 3000;
    static constexpr int width = 350;
    static constexpr int margin = 20;

    static void show(QWidget *context, const QString &message, bool success);

    // The bar on screen (first) and the ones waiting, as "+text" for a success and "-text" for a
    // failure; what tests and the accessibility walk look at.
    static QStringList queued(const QWidget *context);
};
