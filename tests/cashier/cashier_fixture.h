/*
 * Records what a CashierCubit emits, so that a test can compare the sequence with an expected
 * list. On each change signal the log reads the cubit's current state and appends its name, and
 * for a failure or success its message too. clear() lets a test look at one step alone.
 */
#pragma once

#include "blocs/cashier_bloc/cashier_cubit.h"

#include <QObject>
#include <QStringList>

#include <variant>

// The names of the states a till emits, in order.
class StateLog : public QObject
{
public:
    explicit StateLog(CashierCubit *cubit) : m_cubit(cubit)
    {
        // The log is the context object, so the connection ends with it and a longer-lived cubit
        // does not call into a destroyed log.
        connect(cubit, &StateHolder::changed, this, [this] {
            names.append(nameOf(m_cubit->state()));
            if (const auto *f = std::get_if<CashierFailure>(&m_cubit->state()))
                messages.append(f->message);
            if (const auto *s = std::get_if<CashierSuccess>(&m_cubit->state()))
                messages.append(s->message);
        });
    }

    static QString nameOf(const CashierCubit::State &state)
    {
        return std::visit(
            [](const auto &s) -> QString {
                using S = std::decay_t<decltype(s)>;
                // Types not named here fall through to "failure", so a new state needs its own
                // branch.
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

    void clear()
    {
        names.clear();
        messages.clear();
    }

    QStringList names;
    QStringList messages;

private:
    CashierCubit *m_cubit;
};
