#pragma once

#include "blocs/state_holder.h"
#include "models/reports_model.h"

#include <QCoroTask>
#include <QDateTime>

struct ReportsInitial {};
struct ReportsLoading {};
struct ReportsLoaded {};
struct ReportsFailure {};

// The shop's figures for a date range; nothing stores them.
class ReportsCubit : public Cubit<ReportsInitial, ReportsLoading, ReportsLoaded, ReportsFailure>
{
    Q_OBJECT
public:
    explicit ReportsCubit(QObject *parent = nullptr);

    // Waits at most 7 s for the reply; never fails.
    QCoro::Task<> fetchReports();

    static constexpr std::chrono::milliseconds timeLimit{7000};

private:
    QCoro::Task<> receiveReports();

    QDateTime _start;
    QDateTime _end;
};
