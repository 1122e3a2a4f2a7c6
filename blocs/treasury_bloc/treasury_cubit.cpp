/*
 * Fetches the cash-box movements and splits them into a full list and one limited by the date
 * range. A fetch stores the parsed reply in the shared AppGlobals::treasuryModel, and filterByDate
 * then rebuilds label and lists from that model. Failures surface as an emitted TreasuryFailure.
 */
#include "blocs/treasury_bloc/treasury_cubit.h"

#include "blocs/reply_outcome.h"
#include "models/app_clock.h"
#include "services/apis/treasury_api.h"
#include "src/app_globals.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {

DateRange now()
{
    DateRange range;
    range.start = AppClock::now();
    range.end = AppClock::now();
    return range;
}

QString dayText(const QDateTime &t)
{
    return t.date().toString(Qt::ISODate);
}

constexpr qint64 dayMs = 86'400'000;

} // namespace

TreasuryCubit::TreasuryCubit(QObject *parent)
    : Cubit(parent)
    , dateRange(now())
{ }

void TreasuryCubit::clearControllers()
{
    // Typed amount and comment go too, so each filterByDate call discards them.
    amountController.clear();
    commentController.clear();
    rangeMovements.clear();
    allMovements.clear();
}

bool TreasuryCubit::filterByDate()
{
    // The loop below appends, so without this a second run would list each movement twice.
    clearControllers();
    dateLabelController.setText(dateRange.start == dateRange.end ? u"اليوم"_s
                                                                 : u"من "_s + dayText(dateRange.start)
                                        + u" إلى  "_s + dayText(dateRange.end));
    if (!AppGlobals::treasuryModel || !AppGlobals::treasuryModel->treasury)
        return false;
    // With both ends at 10 May 15:00, the midnights of 10 and 11 May pass and that of 9 May does
    // not.
    const QDateTime after = dateRange.start.addMSecs(-dayMs);
    const QDateTime before = dateRange.end.addMSecs(dayMs);
    for (const Treasury &movement : *AppGlobals::treasuryModel->treasury) {
        const QString created = movement.txDateCreated.value_or(QString());
        // Only the leading yyyy-MM-dd counts; missing or shorter text gives an invalid date.
        const QDate day = created.size() >= 10 ? QDate::fromString(created.left(10), Qt::ISODate) : QDate();
        if (!day.isValid())
            return false;
        const QDateTime midnight(day, QTime(0, 0));
        if (midnight > after && midnight < before)
            rangeMovements.append(movement);
        allMovements.append(movement);
    }
    emitState(TreasuryInitial {});
    return true;
}

QCoro::Task<> TreasuryCubit::fetchTreasury()
{
    // The cubit may be destroyed during the await, so members are touched only after checking
    // this.
    QPointer<TreasuryCubit> self(this);
    try {
        const ServiceResult reply = co_await TreasuryApi().fetchTreasury();
        if (!self)
            co_return;
        // "error <description>" and anything but an object are no reply to read either.
        if (!ReplyOutcome::of(reply, {}, {}).isAccepted() || !reply.json().is_object()) {
            // The stored model and both lists keep their earlier contents here.
            emitState(TreasuryFailure {});
            co_return;
        }
        // Read whole before it replaces the stored model.
        TreasuryModel model = TreasuryModel::fromJson(reply.json());
        AppGlobals::treasuryModel = std::move(model);
        emitState(TreasuryInitial {});
        if (!filterByDate())
            emitState(TreasuryFailure {});
    } catch (const std::exception &) {
        if (self)
            emitState(TreasuryFailure {});
    }
}
