/*
 * Turns coroutine tasks into AsyncValue state, either as a provider that starts its builder on
 * each build or as a notifier that is handed tasks to run. Both show loading with the last data,
 * then await the task in a detached coroutine that catches what it throws and stores data or
 * error. Such a coroutine can outlive its owner, so each form checks that the result is still
 * wanted before storing it.
 */
#pragma once

#include "platform/state/async_value.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <exception>

namespace kv {

namespace detail {

// An exception_ptr can only be examined by throwing it again. Call this from a catch block with
// current_exception(), since rethrowing a null pointer is undefined.
inline QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

template<typename T> class FutureElement : public Element<AsyncValue<T>>
{
public:
    using Builder = std::function<QCoro::Task<T>(Ref)>;
    FutureElement(ProviderContainer &c, const ProviderBase &p, Builder builder)
        : Element<AsyncValue<T>>(c, p)
        , m_builder(std::move(builder))
    {
    }

protected:
    void build(Ref ref) override
    {
        std::optional<T> previous = this->m_value.value();
        this->m_value = AsyncValue<T>::loading(previous);
        try {
            // The coroutine runs at once up to its first suspension, so a task that is already
            // finished completes inside this build. setValue then only stores the value, and
            // rebuildNow compares it with the old one afterwards.
            drive(m_builder(std::move(ref)), this->link(), this, std::move(previous));
        } catch (...) {
            // Reached when the builder throws before it returns a task; a throw inside the task is
            // caught in drive.
            complete(AsyncValue<T>::error(exceptionText(std::current_exception()), previous));
        }
    }

private:
    // Runs detached; a result that arrives after the build was invalidated or the provider
    // disposed is dropped.
    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<RefLink> link,
                               FutureElement *self, std::optional<T> previous)
    {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await task);
        } catch (...) {
            result = AsyncValue<T>::error(exceptionText(std::current_exception()),
                                          std::move(previous));
        }
        // endBuild clears this build's link and the next build gets a new one, so an old run stays
        // cut off even while the element lives on. self is used only after this test, because the
        // element may be gone.
        if (link->element == self)
            self->complete(std::move(result));
    }

    void complete(AsyncValue<T> result)
    {
        const QString error = result.hasError() ? result.error() : QString();
        this->setValue(std::move(result));
        if (!error.isEmpty())
            this->reportFailure(error);
    }

    Builder m_builder;
};

} // namespace detail

// Runs an asynchronous builder; its value is loading, then data or error. Invalidating it
// runs the builder again, keeping the last data readable while it loads.
template<typename T> class FutureProvider : public ProviderBase
{
public:
    using Value = AsyncValue<T>;
    using Result = QCoro::Task<T>;
    using Builder = std::function<QCoro::Task<T>(Ref)>;
    using ElementType = detail::FutureElement<T>;

    FutureProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_builder(std::move(builder))
    {
    }

    std::unique_ptr<ElementBase> createElement(ProviderContainer &c,
                                               const std::any *overrideBuilder) const override
    {
        return detail::makeElement(c, *this, m_builder, overrideBuilder);
    }

private:
    Builder m_builder;
};

// A notifier whose state is an asynchronous value; run() shows loading, then the outcome.
// When runs overlap, the last one started wins.
template<typename T> class AsyncNotifier : public Notifier<AsyncValue<T>>
{
public:
    AsyncNotifier()
        : Notifier<AsyncValue<T>>(AsyncValue<T>::loading())
    {
    }

    void setLoading() { this->setState(AsyncValue<T>::loading(this->state().value())); }
    void setData(T value) { this->setState(AsyncValue<T>::data(std::move(value))); }
    void setError(QString message)
    {
        this->setState(AsyncValue<T>::error(std::move(message), this->state().value()));
    }

    void run(QCoro::Task<T> task)
    {
        setLoading();
        follow(std::move(task), QPointer<AsyncNotifier>(this), ++m_generation);
    }

private:
    static QCoro::Task<> follow(QCoro::Task<T> task, QPointer<AsyncNotifier> self,
                                quint64 generation)
    {
        std::optional<T> value;
        QString error;
        try {
            value = co_await task;
        } catch (...) {
            error = detail::exceptionText(std::current_exception());
        }
        // The notifier may be destroyed during the await, hence the QPointer. With two runs on a
        // new notifier, the first holds 1 and the second 2; if the first ends late, m_generation
        // is 2 and its outcome is dropped.
        if (!self || self->m_generation != generation)
            co_return;
        if (value)
            self->setData(std::move(*value));
        else
            self->setError(error);
    }

    quint64 m_generation = 0;
};

} // namespace kv
