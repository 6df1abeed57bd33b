#pragma once

// Awaiting a dialog's one answer. qCoro(sender, &signal) delivers the signal through an event
// posted to the sender itself, so a sender deleted just after answering (deleteLater, or
// WA_DeleteOnClose before QDialog::finished) can take the pending answer with it, and the
// waiting coroutine never resumes. Here the answer is taken at once, the resumption is posted
// to an object of the waiter's own, and a sender destroyed unanswered gives the default value
// (no choice, Rejected, false).

#include <QObject>

#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

namespace kv {

template<typename Result>
class SignalAnswer
{
public:
    template<typename Sender, typename Owner, typename Arg>
    SignalAnswer(Sender *sender, void (Owner::*signal)(Arg))
        : m_state(std::make_shared<State>())
    {
        State *state = m_state.get();
        if (!sender) {
            state->done = true;
            return;
        }
        state->answer = QObject::connect(sender, signal, &state->context,
                                         [state](const Result &value) { state->finish(value); });
        state->gone = QObject::connect(sender, &QObject::destroyed, &state->context,
                                       [state] { state->finish(Result {}); });
    }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
    Result await_resume() { return std::move(m_state->result); }

private:
    // Shared, so that the awaiter may be moved or copied (g++ 12 copies an awaited lvalue)
    // while the connections point at it.
    struct State
    {
        void finish(const Result &value)
        {
            if (done)
                return;
            done = true;
            result = value;
            QObject::disconnect(answer);
            QObject::disconnect(gone);
            // Resumed from the event loop, not inside the sender's emission.
            QMetaObject::invokeMethod(
                &context,
                [this] {
                    if (waiting)
                        std::exchange(waiting, nullptr).resume();
                },
                Qt::QueuedConnection);
        }

        QObject context;
        QMetaObject::Connection answer;
        QMetaObject::Connection gone;
        std::coroutine_handle<> waiting;
        Result result {};
        bool done = false;
    };
    std::shared_ptr<State> m_state;
};

// co_await answerOf(dialog, &QDialog::finished) and the like, for signals of one argument.
template<typename Sender, typename Owner, typename Arg>
SignalAnswer<std::decay_t<Arg>> answerOf(Sender *sender, void (Owner::*signal)(Arg))
{
    return SignalAnswer<std::decay_t<Arg>>(sender, signal);
}

} // namespace kv
