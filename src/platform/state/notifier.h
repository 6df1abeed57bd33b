#pragma once

#include <QObject>
#include <concepts>
#include <utility>

namespace kv {

// What a notifier provider watches: any object that says when it changed.
class NotifierBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// A notifier that keeps one state value. Setting an equal value tells nobody.
template<typename S> class Notifier : public NotifierBase
{
public:
    using State = S;

    explicit Notifier(S initial = S {})
        : m_state(std::move(initial))
    {
    }

    const S &state() const { return m_state; }
    void setState(S state)
    {
        if constexpr (std::equality_comparable<S>) {
            if (state == m_state)
                return;
        }
        m_state = std::move(state);
        Q_EMIT changed();
    }
    // For states that are events (the outcome of the last action): every one is told, even one
    // equal to the state before.
    void publish(S state)
    {
        m_state = std::move(state);
        Q_EMIT changed();
    }
    template<typename F> void update(F &&change)
    {
        S next = m_state;
        std::forward<F>(change)(next);
        setState(std::move(next));
    }

private:
    S m_state;
};

// An object that announces its own changes (for state that is not one value).
class ChangeNotifier : public NotifierBase
{
public:
    using NotifierBase::NotifierBase;
    void notifyListeners() { Q_EMIT changed(); }
};

} // namespace kv
