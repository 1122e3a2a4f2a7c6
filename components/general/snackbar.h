#pragma once

#include <QString>

class QWidget;

// A dark banner that drops in at the top centre with a 4 s countdown; closed by a tap or an upward
// drag. Every call adds its own banner.
class MySnackBar
{
public:
    MySnackBar() = delete;
    static void show(QWidget *context, bool failure, const QString &message);
};
