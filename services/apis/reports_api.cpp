/*
 * Requests the reports between two dates, sending both as form fields built inside the guarded
 * steps, so a bad date follows the endpoint's failure rule.
 */
#include "services/apis/reports_api.h"

#include "services/apis/request_frame.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// YYYY-MM-DD: the ISO 8601 text of the bound up to the "T".
QString datePart(const QDateTime &bound)
{
    // An invalid bound gives an empty text and throws below; 2024-03-05T10:20:00 gives 2024-03-05.
    const QString text = bound.isValid() ? bound.toString(Qt::ISODate) : QString();
    if (text.isEmpty())
        throw std::invalid_argument("the date range is not valid");
    return text.section(u'T', 0, 0);
}

} // namespace

QCoro::Task<ServiceResult> ReportsApi::fetchReports(const QDateTime &start, const QDateTime &end) const
{
    return RequestFrame::send(EndpointId::ShowReports, [start, end] {
        return RequestBody(FormFields {{u"start_date"_s, datePart(start)}, {u"end_date"_s, datePart(end)}});
    });
}
