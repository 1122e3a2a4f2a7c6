#pragma once

#include "blocs/state_holder.h"
#include "models/treasury_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

struct TreasuryInitial {};
struct TreasuryFailure {};

// The cash-box movements: all of them, and those within the date range.
class TreasuryCubit : public Cubit<TreasuryInitial, TreasuryFailure>
{
    Q_OBJECT
public:
    explicit TreasuryCubit(QObject *parent = nullptr);

    // Completes once the reply has been handled; never fails.
    QCoro::Task<> fetchTreasury();

    const QList<Treasury> &all() const { return _all; }
    const QList<Treasury> &inRange() const { return _inRange; }

private:
    void clearForm();

    QDateTime _start;
    QDateTime _end;
    QList<Treasury> _all;
    QList<Treasury> _inRange;
};
