// Reads an application's elements over the accessibility bus, as a screen reader does.
#pragma once

#include "read_window_element.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

namespace readwindow {

class Reader
{
public:
    explicit Reader(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    QList<Element> applications() { return childrenOf(root()); }

    // The application of that process, or none; how many applications the bus lists in seen.
    std::optional<Element> application(uint pid, qsizetype *seen = nullptr);

    // The role and name of the element at path of service, empty where it does not answer.
    std::pair<QString, QString> roleAndName(const QString &service, const QString &path);

    // The element and what it holds; none when it is not showing, except the window itself (depth 0).
    std::optional<QJsonObject> read(const Element &e, int depth);

    QJsonArray windowsOf(const Element &app);

private:
    static Element root();

    QDBusMessage call(const Element &e, const QString &interface, const QString &method,
                      const QVariantList &args);

    QList<Element> childrenOf(const Element &e);

    QString property(const Element &e, const QString &name);

    QString roleOf(const Element &e);

    // The first 32 bits of the states; the ones read here are all among them.
    uint statesOf(const Element &e);

    QDBusConnection m_bus;
};

// The application of that process, looked for on the bus for findForMs at most.
std::optional<Element> findApplication(Reader &reader, uint pid);

} // namespace readwindow
