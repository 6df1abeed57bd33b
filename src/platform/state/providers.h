/*
 * Turns provider descriptions into live elements that hold values in a container. A provider keeps
 * a builder; its createElement hands that builder, or an override, to detail::makeElement, which
 * makes the element type the provider names. The element's build then runs the builder: a plain
 * element stores the result, while an owning element keeps the notifier it got and refreshes its
 * value at each changed signal. Family makes such providers on demand, one for each key.
 */
#pragma once

#include "platform/state/notifier.h"
#include "platform/state/provider_container.h"

#include <type_traits>
#include <utility>

namespace kv {

namespace detail {

// Holds its own copy of the builder, so that a rebuild can run it again and overwrite m_value with
// the new result.
template<typename T> class PlainElement : public Element<T>
{
public:
    using Builder = std::function<T(Ref)>;
    PlainElement(ProviderContainer &c, const ProviderBase &p, Builder builder)
        : Element<T>(c, p)
        , m_builder(std::move(builder))
    {
    }

protected:
    void build(Ref ref) override { this->m_value = m_builder(std::move(ref)); }

private:
    Builder m_builder;
};

// Owns the notifier of its current build; a rebuild makes a new one.
template<typename N, typename V> class OwningElement : public Element<V>
{
public:
    using Builder = std::function<std::unique_ptr<N>(Ref)>;
    OwningElement(ProviderContainer &c, const ProviderBase &p, Builder builder)
        : Element<V>(c, p)
        , m_builder(std::move(builder))
    {
    }
    // The lambda connected in build holds this element, and the notifier lives on until its
    // deferred delete, so the connection must be cut before the element goes.
    ~OwningElement() override { retire(); }

    // Null when its build failed.
    N *notifier()
    {
        this->ensureBuilt();
        return m_notifier.get();
    }

protected:
    void build(Ref ref) override
    {
        // The old notifier is detached before the builder runs, so its signals cannot write into
        // the value while the new one is made. If the builder throws, m_notifier stays null.
        retire();
        m_notifier = m_builder(std::move(ref));
        // A NotifierElement reads its state through m_notifier, so a null result must stop here;
        // m_value is left as it was and nothing is connected.
        if (!m_notifier)
            return;
        this->m_value = current();
        // The notifier is also the context object, so the connection ends with it at the latest;
        // m_connection lets retire end it sooner.
        m_connection = QObject::connect(m_notifier.get(), &NotifierBase::changed, m_notifier.get(),
                                        [this] { this->setValue(current(), forceNotify()); });
    }
    // Gives the element's value after a build and after each change. It is called only while
    // m_notifier is set, so overrides may use it unchecked.
    virtual V current() const = 0;
    virtual bool forceNotify() const = 0;

    std::unique_ptr<N> m_notifier;

private:
    // The old notifier may be the one whose change caused the rebuild, still on the stack:
    // it goes after the current event.
    void retire()
    {
        if (!m_notifier)
            return;
        QObject::disconnect(m_connection);
        // N must be a QObject for this. Releasing leaves m_notifier null, so a second retire does
        // nothing, and the event loop now owns the delete.
        m_notifier.release()->deleteLater();
    }

    Builder m_builder;
    QMetaObject::Connection m_connection;
};

// Its value is a copy of the state taken at each change, so old and new can be compared and the
// notification need not be forced.
template<typename N> class NotifierElement : public OwningElement<N, typename N::State>
{
public:
    using OwningElement<N, typename N::State>::OwningElement;

protected:
    typename N::State current() const override { return this->m_notifier->state(); }
    bool forceNotify() const override { return false; }
};

// Its value is the same pointer before and after a change, so comparing values could not show one;
// hence forceNotify is true. Readers get a bare pointer that the element owns: after a rebuild the
// old object is deleted, so the pointer must not be kept across one.
template<typename N> class ChangeNotifierElement : public OwningElement<N, N *>
{
public:
    using OwningElement<N, N *>::OwningElement;

protected:
    N *current() const override { return this->m_notifier.get(); }
    bool forceNotify() const override { return true; }
};

// A null overrideBuilder means the provider's own builder. Otherwise the std::any must hold
// exactly the Builder type of P: a bare lambda stored in it, not wrapped in that std::function,
// makes any_cast throw std::bad_any_cast.
template<typename P, typename Builder>
std::unique_ptr<ElementBase> makeElement(ProviderContainer &c, const P &provider,
                                         const Builder &own, const std::any *overrideBuilder)
{
    return std::make_unique<typename P::ElementType>(
        c, provider, overrideBuilder ? std::any_cast<Builder>(*overrideBuilder) : own);
}

// The choice is made when N is compiled in: a constructor that accepts a Ref wins over one without
// arguments, and the branch not taken need not compile.
template<typename N> std::function<std::unique_ptr<N>(Ref)> defaultNotifierBuilder()
{
    return [](Ref ref) {
        if constexpr (std::is_constructible_v<N, Ref>)
            return std::make_unique<N>(std::move(ref));
        else
            return std::make_unique<N>();
    };
}

} // namespace detail

// A value built on first use from other providers.
template<typename T> class Provider : public ProviderBase
{
public:
    using Value = T;
    using Result = T;
    using Builder = std::function<T(Ref)>;
    using ElementType = detail::PlainElement<T>;

    Provider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_builder(std::move(builder))
    {
    }

    // An override replaces the builder alone; the element still belongs to this provider, with its
    // name and lifetime.
    std::unique_ptr<ElementBase> createElement(ProviderContainer &c,
                                               const std::any *overrideBuilder) const override
    {
        return detail::makeElement(c, *this, m_builder, overrideBuilder);
    }

private:
    Builder m_builder;
};

// A holder of one value that readers replace (ProviderContainer::setState).
template<typename T> class StateProvider : public Provider<T>
{
public:
    using Provider<T>::Provider;
};

// Owns a Notifier; its value is the notifier's state.
template<typename N> class NotifierProvider : public ProviderBase
{
public:
    using Value = typename N::State;
    using Result = std::unique_ptr<N>;
    using Builder = std::function<std::unique_ptr<N>(Ref)>;
    using ElementType = detail::NotifierElement<N>;

    NotifierProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_builder(std::move(builder))
    {
    }
    // Makes N from a Ref when it takes one, else with no arguments.
    explicit NotifierProvider(QString name, Lifetime lifetime = Lifetime::KeepAlive)
        : NotifierProvider(std::move(name), detail::defaultNotifierBuilder<N>(), lifetime)
    {
    }

    // An override here returns a std::unique_ptr<N>, not the state that readers see.
    std::unique_ptr<ElementBase> createElement(ProviderContainer &c,
                                               const std::any *overrideBuilder) const override
    {
        return detail::makeElement(c, *this, m_builder, overrideBuilder);
    }

private:
    Builder m_builder;
};

// Owns an object that announces its own changes; its value is the object.
template<typename N> class ChangeNotifierProvider : public ProviderBase
{
public:
    using Value = N *;
    using Result = std::unique_ptr<N>;
    using Builder = std::function<std::unique_ptr<N>(Ref)>;
    using ElementType = detail::ChangeNotifierElement<N>;

    ChangeNotifierProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_builder(std::move(builder))
    {
    }
    explicit ChangeNotifierProvider(QString name, Lifetime lifetime = Lifetime::KeepAlive)
        : ChangeNotifierProvider(std::move(name), detail::defaultNotifierBuilder<N>(), lifetime)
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

// One provider of kind P per key; keys are compared with ==. The providers of the keys in
// use are kept by the family, their elements by each container.
template<typename P, typename Key> class Family
{
public:
    using KeyedBuilder = std::function<typename P::Result(Ref, const Key &)>;

    Family(QString name, KeyedBuilder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : m_name(std::move(name))
        , m_builder(std::move(builder))
        , m_lifetime(lifetime)
    {
    }
    Family(const Family &) = delete;
    Family &operator=(const Family &) = delete;

    // Searches the members in order and adds one for an unknown key, so the cost grows with the
    // number of keys used. It changes m_members although const, and without a lock, so concurrent
    // calls need ordering from outside.
    const P &operator()(const Key &key) const
    {
        for (const auto &member : m_members) {
            if (member.first == key)
                return *member.second;
        }
        // The builder and the key are copied into the closure, so the provider does not depend on
        // the caller's key staying alive.
        auto builder = [b = m_builder, key](Ref ref) { return b(std::move(ref), key); };
        m_members.emplace_back(key, std::make_unique<P>(m_name, std::move(builder), m_lifetime));
        return *m_members.back().second;
    }

private:
    QString m_name;
    KeyedBuilder m_builder;
    Lifetime m_lifetime;
    // The unique_ptr keeps each provider at a fixed address while the vector grows, so references
    // handed out earlier stay valid as long as the family. Members are not removed.
    mutable std::vector<std::pair<Key, std::unique_ptr<P>>> m_members;
};

} // namespace kv
