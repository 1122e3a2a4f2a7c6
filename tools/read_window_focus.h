// Prints an application's focus events as they come: pos_read_window --focus.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>

namespace readwindow {

// Listens to the focus events of the application of that process until the standard input closes,
// or for forMs.
int listenForFocus(QCoreApplication &app, QDBusConnection bus, uint pid, int forMs);

} // namespace readwindow
