#pragma once

#include "blocs/state_holder.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <functional>

// Every state a holder emits, in order: as the state itself (values) and as the test's own text for it
// (states), where describe returning a null QString leaves a state out of the texts.
template<class Holder> class StateRecorder : public QObject
{
public:
    using State = typename Holder::State;
    using Describe = std::function<QString(const State &)>;

    StateRecorder(Holder &holder, Describe describe)
        : m_describe(std::move(describe))
    {
        connect(&holder, &StateHolder::changed, this, [this, &holder] {
            values.append(holder.state());
            if (const QString text = m_describe(holder.state()); !text.isNull())
                states.append(text);
        });
    }
    StateRecorder(Holder *holder, Describe describe)
        : StateRecorder(*holder, std::move(describe))
    { }

    // Waits until count states have come, then a little longer for any that should not.
    QStringList after(qsizetype count, int timeoutMs = 10000, int settleMs = 30)
    {
        (void)QTest::qWaitFor([&] { return states.size() >= count; }, timeoutMs);
        QTest::qWait(settleMs);
        return states;
    }

    // The recorded states of one kind.
    template<class S> QList<S> all() const
    {
        QList<S> out;
        for (const State &s : values)
            if (const auto *found = std::get_if<S>(&s))
                out.append(*found);
        return out;
    }

    void clear()
    {
        states.clear();
        values.clear();
    }

    QStringList states;
    QList<State> values;

private:
    Describe m_describe;
};
