#include "blocs/treasury_bloc/treasury_cubit.h"

#include "models/app_clock.h"
#include "services/apis/treasury_api.h"
#include "src/app_globals.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

TreasuryCubit::TreasuryCubit(QObject *parent) : Cubit(parent)
{
    _start = _end = AppClock::now();
}

void TreasuryCubit::clearForm()
{
    AppGlobals::selectedCategory = QString();
}

QCoro::Task<> TreasuryCubit::fetchTreasury()
{
    QPointer<TreasuryCubit> self(this);
    try {
        const ServiceResult reply = co_await TreasuryApi().fetchTreasury();
        if (!self)
            co_return;
        if (reply.isNone() || reply.equalsError() || reply.successIsFalse()) {
            emitState(TreasuryFailure{});
            co_return;
        }
        if (reply.isFailure())
            throw std::runtime_error(reply.failureText().toStdString());
        AppGlobals::treasuryModel = TreasuryModel::fromJson(reply.json());
        emitState(TreasuryInitial{});
        clearForm();
        _all = AppGlobals::treasuryModel->treasury.value_or(QList<Treasury>());
        _inRange.clear();
        const QDate from = _start.date(), to = _end.date();
        for (const Treasury &t : _all) {
            const QDate day = QDate::fromString(t.txDateCreated.value_or(QString()).left(10), u"yyyy-MM-dd"_s);
            if (day.isValid() && day >= from && day <= to)
                _inRange.append(t);
        }
        emitState(TreasuryInitial{});
    } catch (const std::exception &) {
        if (self)
            emitState(TreasuryFailure{});
    }
}
