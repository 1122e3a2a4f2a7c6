/*
 * Fetches the report figures for a period fixed at construction and tells the outcome through
 * states. fetchReports wraps receiveReports in the time limit and ends with the loaded state,
 * while receiveReports emits success or failure itself.
 */
#include "blocs/reports_bloc/reports_cubit.h"

#include "blocs/reply_outcome.h"
#include "blocs/time_limit.h"
#include "models/app_clock.h"
#include "models/reports_model.h"
#include "services/apis/reports_api.h"

#include <QPointer>

namespace {

DateRange reportsPeriod()
{
    const QDateTime now = AppClock::now();
    // The period keeps the time of day: at noon UTC on 31 March it runs from noon on 1 March to
    // noon on 1 April.
    return {now.addSecs(-30 * 86400), now.addSecs(86400)};
}

} // namespace

ReportsCubit::ReportsCubit(QObject *parent)
    : Cubit(parent)
    , dateRange(reportsPeriod())
{ }

QCoro::Task<> ReportsCubit::receiveReports()
{
    QPointer<ReportsCubit> self(this);
    // Handles its own failures: past the time limit nobody else is left to.
    try {
        const ServiceResult reply = co_await ReportsApi().fetchReports(dateRange.start, dateRange.end);
        // The holder may be destroyed during the wait, so no member is touched before this test.
        if (!self)
            co_return;
        // Tested for "error" exactly; "error <description>" is no reply object either.
        const ReplyOutcome outcome = ReplyOutcome::of(reply, {.failures = ReplyRule::plainErrorOnly}, {});
        // The rule also accepts replies that are not objects, such as a list, hence the second
        // test.
        if (!outcome.isAccepted() || !reply.json().is_object()) {
            emitState(ReportsFailure {});
            co_return;
        }
        emitState(ReportsInitial {});
        static_cast<void>(ReportsModel::fromJson(reply.json()));
    } catch (const std::exception &) {
        if (self)
            emitState(ReportsFailure {});
    }
}

QCoro::Task<> ReportsCubit::fetchReports()
{
    QPointer<ReportsCubit> self(this);
    emitState(ReportsLoading {});
    try {
        co_await withTimeLimit(receiveReports(), timeLimit);
    } catch (const std::exception &) {
        if (self)
            emitState(ReportsFailure {});
    }
    if (self)
        emitState(ReportsLoaded {});
}
