/*
 * Turns the states a CashierCubit emits into plain strings, so a test can compare a whole run with
 * one list: the recorder names states through cashierStateName, and messages() walks the recorded
 * values for the outcome texts.
 */
#pragma once

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "tests/support/state_recorder.h"

#include <QStringList>

#include <variant>

inline QString cashierStateName(const CashierCubit::State &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // The last branch names whatever type is left "failure", so a state type added to the
            // variant would compile without complaint and be logged under that name.
            if constexpr (std::is_same_v<S, CashierInitial>)
                return QStringLiteral("initial");
            else if constexpr (std::is_same_v<S, CashierLoading>)
                return QStringLiteral("loading");
            else if constexpr (std::is_same_v<S, CashierLoaded>)
                return QStringLiteral("loaded");
            else if constexpr (std::is_same_v<S, CashierSuccess>)
                return QStringLiteral("success");
            else
                return QStringLiteral("failure");
        },
        state);
}

// The names of the states a till emits, in order, and the messages of its outcomes.
struct StateLog : StateRecorder<CashierCubit>
{
    explicit StateLog(CashierCubit *cubit)
        : StateRecorder(cubit, cashierStateName)
    { }

    // Loading, initial and loaded states add nothing, so index 0 is the first outcome, not the
    // first state.
    QStringList messages() const
    {
        QStringList out;
        for (const CashierCubit::State &s : values) {
            if (const auto *f = std::get_if<CashierFailure>(&s))
                out.append(f->message);
            if (const auto *ok = std::get_if<CashierSuccess>(&s))
                out.append(ok->message);
        }
        return out;
    }
};
