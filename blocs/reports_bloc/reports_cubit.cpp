#include "blocs/reports_bloc/reports_cubit.h"

#include "blocs/time_limit.h"
#include "models/app_clock.h"
#include "services/apis/reports_api.h"

#include <QPointer>

ReportsCubit::ReportsCubit(QObject *parent) : Cubit(parent)
{
    const QDateTime now = AppClock::now();
    _start = now.addDays(-30);
    _end = now.addDays(1);
}

QCoro::Task<> ReportsCubit::receiveReports()
{
    QPointer<ReportsCubit> self(this);
    const ServiceResult reply = co_await ReportsApi().fetchReports(_start, _end);
    if (!self)
        co_return;
    if (reply.isNone() || reply.equalsError() || reply.successIsFalse()) {
        emitState(ReportsFailure{});
        co_return;
    }
    if (reply.isFailure())
        throw std::runtime_error(reply.failureText().toStdString());
    emitState(ReportsInitial{});
    static_cast<void>(ReportsModel::fromJson(reply.json()));
}

QCoro::Task<> ReportsCubit::fetchReports()
{
    QPointer<ReportsCubit> self(this);
    emitState(ReportsLoading{});
    try {
        co_await withTimeLimit(receiveReports(), timeLimit);
    } catch (const std::exception &) {
        if (self)
            emitState(ReportsFailure{});
    }
    if (self)
        emitState(ReportsLoaded{});
}
