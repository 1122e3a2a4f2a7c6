// What the parts of pos_read_window share: an element on the accessibility bus and the limits they
// all keep.
#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

namespace readwindow {

// An element: the bus name of its application and its object path.
struct Element
{
    QString service;
    QDBusObjectPath path;
};

inline QDBusArgument &operator<<(QDBusArgument &out, const Element &e)
{
    out.beginStructure();
    out << e.service << e.path;
    out.endStructure();
    return out;
}

inline const QDBusArgument &operator>>(const QDBusArgument &in, Element &e)
{
    in.beginStructure();
    in >> e.service >> e.path;
    in.endStructure();
    return in;
}

constexpr int timeoutMs = 3000;
constexpr int maxDepth = 60;

} // namespace readwindow

Q_DECLARE_METATYPE(readwindow::Element)
