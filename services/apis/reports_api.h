#pragma once

#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QDateTime>

// The shop's figures for a date range. Stateless: create one for each call.
class ReportsApi
{
public:
    // Sends only the date part of each bound, in the bound's own time zone.
    QCoro::Task<ServiceResult> fetchReports(const QDateTime &start, const QDateTime &end) const;
};
