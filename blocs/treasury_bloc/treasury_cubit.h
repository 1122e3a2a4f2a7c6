#pragma once

#include "blocs/date_range.h"
#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/treasury_model.h"

#include <QCoroTask>
#include <QList>

struct TreasuryInitial
{
};
struct TreasuryFailure
{
};

// The cash-box movements: all of them, and those of the days around its date range.
class TreasuryCubit : public Cubit<TreasuryInitial, TreasuryFailure>
{
    Q_OBJECT
public:
    explicit TreasuryCubit(QObject *parent = nullptr);

    // Stores the reply in AppGlobals::treasuryModel and sorts its movements; never fails.
    QCoro::Task<> fetchTreasury();
    // Rebuilds the label and both lists from AppGlobals::treasuryModel, then emits Initial. False
    // when it stopped at a movement without a readable date or at a model without movements; the
    // lists keep what came before the stop.
    bool filterByDate();
    void clearControllers();
    void refreshState() { emitState(TreasuryInitial {}); }

    // Both ends are the moment of creation; fixed.
    const DateRange dateRange;
    TextField dateLabelController;
    TextField amountController;
    TextField commentController;
    QList<Treasury> rangeMovements;
    QList<Treasury> allMovements;
};
