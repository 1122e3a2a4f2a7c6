// Asks an application's elements for what lies past their counts: pos_read_window --probe.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

namespace readwindow {

// What the last pass must reach: at least this many elements, an element of each name.
struct Expected
{
    qsizetype elements = 0;
    QStringList names;
};

std::optional<Expected> readExpected(const QString &path);

int probe(QDBusConnection bus, const QString &statePath, uint pid, int forMs,
          const std::optional<Expected> &expected);

} // namespace readwindow
