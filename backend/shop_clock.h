#pragma once

#include <QDateTime>

#include <functional>

namespace backend {

// The server's one source of the current local time; tests and the demo data set it.
class ShopClock
{
public:
    QDateTime now() const { return m_source ? m_source() : QDateTime::currentDateTime(); }
    void setSource(std::function<QDateTime()> source) { m_source = std::move(source); }

    // The stored form of a moment: YYYY-MM-DD HH:MM:SS, local time.
    static QString stamp(const QDateTime &moment);

private:
    std::function<QDateTime()> m_source;
};

} // namespace backend
