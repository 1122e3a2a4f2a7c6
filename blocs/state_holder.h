#pragma once

#include <QObject>

#include <utility>
#include <variant>

// The one signal every state holder has; moc cannot put it in a template.
class StateHolder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A new state was emitted; equal states are emitted again all the same.
    void changed();
};

// A state holder with a typed current state, one of S...
template<class... S> class Cubit : public StateHolder
{
public:
    using State = std::variant<S...>;
    using StateHolder::StateHolder;

    const State &state() const { return m_state; }
    template<class T> bool is() const { return std::holds_alternative<T>(m_state); }

protected:
    void emitState(State s)
    {
        m_state = std::move(s);
        emit changed();
    }

private:
    State m_state;
};
