/*
 * Serves a fixed table of three payment states; lookups by id index it directly, so its rows must
 * stay in the order of Id, while lookups by text scan it.
 */
#include "enums/client_status.h"

using namespace Qt::Literals::StringLiterals;

namespace ClientStatus {

const std::array<Status, 3> &all()
{
    using enum Accent;
    static const std::array<Status, 3> table {{
        // id, text, accent
        {due, u"مستحق المدفوعات"_s, error},
        {paid, u"مكتمل المدفوعات"_s, success},
        {none, u"لا توجد معاملات"_s, secondaryText},
    }};
    return table;
}

const Status &status(Id id)
{
    // An id past none, the last, throws std::out_of_range.
    return all().at(id);
}

const Status *withText(const QString &text)
{
    for (const Status &s : all())
        if (s.text == text)
            return &s;
    return nullptr;
}

QStringList texts()
{
    QStringList out;
    for (const Status &s : all())
        out.append(s.text);
    return out;
}

} // namespace ClientStatus
