#pragma once

#include "blocs/date_range.h"
#include "blocs/state_holder.h"

#include <QCoroTask>

#include <chrono>

struct ReportsInitial
{
};
struct ReportsLoading
{
};
struct ReportsLoaded
{
};
struct ReportsFailure
{
};

// The shop's figures over the 30 days before its creation and the day after; nothing stores them.
class ReportsCubit : public Cubit<ReportsInitial, ReportsLoading, ReportsLoaded, ReportsFailure>
{
    Q_OBJECT
public:
    explicit ReportsCubit(QObject *parent = nullptr);

    // Loading, then the outcome, then Loaded; waits at most 7 s and never fails. A reply that comes
    // later is still handled, so its state follows Loaded.
    QCoro::Task<> fetchReports();
    void refreshState() { emitState(ReportsInitial {}); }

    // Fixed at creation.
    const DateRange dateRange;

    static inline std::chrono::milliseconds timeLimit {7000}; // tests shorten it

private:
    QCoro::Task<> receiveReports();
};
