#pragma once

#include "platform/state/provider_observer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv {

class ElementBase;
class ProviderContainer;
template<typename T> class StateProvider;

using ListenId = quint64;

// KeepAlive: lives as long as its container once created. AutoDispose: disposed once nothing
// watches or listens to it any more (checked after the current event).
enum class Lifetime { KeepAlive, AutoDispose };

namespace detail {
// What a builder's Ref points to; cut off when the build it belongs to is invalidated or
// disposed, so work that finishes late sees it is no longer wanted.
struct RefLink
{
    ElementBase *element = nullptr;
    ProviderContainer *container = nullptr;
};

template<typename V> bool differs(const V &a, const V &b)
{
    if constexpr (std::equality_comparable<V>)
        return !(a == b);
    else
        return true;
}
} // namespace detail

// The definition of a provider: a name for the log and how its value is built. One
// definition serves any number of containers; its address is its identity.
class ProviderBase
{
public:
    ProviderBase(QString name, Lifetime lifetime)
        : m_name(std::move(name))
        , m_lifetime(lifetime)
    {
    }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    const QString &name() const { return m_name; }
    bool isAutoDispose() const { return m_lifetime == Lifetime::AutoDispose; }

    // overrideBuilder, when set, holds a builder of the provider's own Builder type.
    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer &container,
                                                       const std::any *overrideBuilder) const = 0;

private:
    QString m_name;
    Lifetime m_lifetime;
};

// Handed to a builder: reads and watches other providers on behalf of the provider being
// built. A copy may be kept by asynchronous work; once the build is invalidated or
// disposed, mounted() turns false and the reads give empty values.
class Ref
{
public:
    explicit Ref(std::shared_ptr<detail::RefLink> link)
        : m_link(std::move(link))
    {
    }

    bool mounted() const { return m_link->element != nullptr; }
    ProviderContainer *container() const { return m_link->container; }

    // The value, and a rebuild of this provider whenever it changes.
    template<typename P> typename P::Value watch(const P &provider) const;
    template<typename P> typename P::Value read(const P &provider) const;
    // Called on each change of provider until this build ends.
    template<typename P, typename F> void listen(const P &provider, F &&onChange) const;
    void invalidate(const ProviderBase &provider) const;
    void invalidateSelf() const;
    // Runs when this build is invalidated or the provider disposed.
    void onDispose(std::function<void()> callback) const;

private:
    std::shared_ptr<detail::RefLink> m_link;
};

// The live state of one provider in one container.
class ElementBase
{
public:
    ElementBase(ProviderContainer &container, const ProviderBase &provider)
        : m_container(container)
        , m_provider(provider)
    {
    }
    virtual ~ElementBase();

    const ProviderBase &provider() const { return m_provider; }
    ProviderContainer &container() const { return m_container; }
    const QString &error() const { return m_error; }
    bool isBuilt() const { return m_built && !m_dirty; }
    bool isListened() const { return m_listenerCount > 0 || !m_dependents.empty(); }

    void ensureBuilt();
    // Ends the current build; a watched provider is built again at once, an unwatched one at
    // its next read.
    void invalidate();
    // The final end, before the container drops the element.
    void dispose();

    void addDependency(ElementBase *dependency);
    void addDisposer(std::function<void()> callback) { m_disposers.push_back(std::move(callback)); }
    void addOwnListen(ListenId id) { m_ownListens.push_back(id); }
    virtual void removeListener(ListenId id) = 0;

protected:
    virtual void build(Ref ref) = 0;
    // Builds again and tells listeners and dependents when the value changed.
    virtual void rebuildNow() = 0;
    // Clears the value after a failed build.
    virtual void resetValue() = 0;
    void valueChanged();
    void listenerAdded() { ++m_listenerCount; }
    void listenerRemoved();
    bool isBuilding() const { return m_building; }
    void reportFailure(const QString &error);
    const std::shared_ptr<detail::RefLink> &link() const { return m_link; }

private:
    void endBuild();

    ProviderContainer &m_container;
    const ProviderBase &m_provider;
    std::shared_ptr<detail::RefLink> m_link;
    std::unordered_set<ElementBase *> m_dependencies;
    std::unordered_set<ElementBase *> m_dependents;
    std::vector<std::function<void()>> m_disposers;
    std::vector<ListenId> m_ownListens;
    QString m_error;
    int m_listenerCount = 0;
    bool m_built = false;
    bool m_dirty = true;
    bool m_building = false;
};

// An element holding a value of type V, with its listeners.
template<typename V> class Element : public ElementBase
{
public:
    using ElementBase::ElementBase;
    using Listener = std::function<void(const V &previous, const V &next)>;

    const V &value()
    {
        ensureBuilt();
        return m_value;
    }

    // Replaces the value; listeners hear of it when it differs.
    void setValue(V value, bool force = false)
    {
        if (isBuilding()) {
            m_value = std::move(value);
            return;
        }
        V previous = std::exchange(m_value, std::move(value));
        if (force || detail::differs(previous, m_value))
            notify(previous);
    }

    void addListener(ListenId id, QObject *context, Listener listener)
    {
        m_listeners.push_back({id, context, context != nullptr, std::move(listener)});
        listenerAdded();
    }
    void removeListener(ListenId id) override
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->id == id) {
                m_listeners.erase(it);
                listenerRemoved();
                return;
            }
        }
    }

protected:
    void rebuildNow() override
    {
        V previous = m_value;
        ensureBuilt();
        if (detail::differs(previous, m_value))
            notify(previous);
    }
    void resetValue() override { m_value = V {}; }

    V m_value {};

private:
    struct Entry
    {
        ListenId id;
        QPointer<QObject> context;
        bool hasContext;
        Listener listener;
    };

    void notify(const V &previous)
    {
        valueChanged();
        // A listener may add or remove listeners: call the ones present now, by id.
        std::vector<ListenId> ids;
        for (const Entry &e : m_listeners)
            ids.push_back(e.id);
        const V next = m_value;
        for (ListenId id : ids) {
            for (const Entry &e : m_listeners) {
                if (e.id != id)
                    continue;
                if (!e.hasContext || e.context) {
                    Listener call = e.listener;
                    call(previous, next);
                }
                break;
            }
        }
    }

    std::vector<Entry> m_listeners;
};

// Holds the elements of the providers that are in use. Screens watch or listen with
// themselves as context: their subscriptions end when they are destroyed, and an
// AutoDispose provider goes with its last subscription.
class ProviderContainer : public QObject
{
    Q_OBJECT

public:
    explicit ProviderContainer(QObject *parent = nullptr);
    ~ProviderContainer() override;

    void addObserver(std::shared_ptr<ProviderObserver> observer);

    // Replaces how a provider is built in this container; set before its first use.
    template<typename P> void overrideWith(const P &provider, typename P::Builder builder)
    {
        m_overrides[&provider] = std::any(std::move(builder));
    }
    template<typename P> void overrideWithValue(const P &provider, typename P::Value value)
    {
        overrideWith(provider, typename P::Builder([value](Ref) { return value; }));
    }

    template<typename P> typename P::Value read(const P &provider)
    {
        auto &element = elementFor(provider);
        typename P::Value value = element.value();
        scheduleDisposeCheck(provider);
        return value;
    }

    // The value now; onChange gets each new value while watcher lives.
    template<typename P, typename F>
    typename P::Value watch(const P &provider, QObject *watcher, F &&onChange)
    {
        using V = typename P::Value;
        auto &element = elementFor(provider);
        V value = element.value();
        subscribe(element, watcher,
                  [f = std::forward<F>(onChange)](const V &, const V &next) { f(next); });
        return value;
    }

    // onChange(previous, next) on each change while context lives (no context: until close).
    template<typename P, typename F>
    ListenId listen(const P &provider, QObject *context, F &&onChange)
    {
        using V = typename P::Value;
        auto &element = elementFor(provider);
        element.value();
        return subscribe(element, context,
                         typename Element<V>::Listener(std::forward<F>(onChange)));
    }
    void close(ListenId id);

    void invalidate(const ProviderBase &provider);
    template<typename P> typename P::Value refresh(const P &provider)
    {
        invalidate(provider);
        return read(provider);
    }

    template<typename T> void setState(const StateProvider<T> &provider, T value)
    {
        auto &element = elementFor(provider);
        // Built first, so a later first read does not put the initial value back.
        element.ensureBuilt();
        element.setValue(std::move(value));
        scheduleDisposeCheck(provider);
    }
    template<typename P> auto *notifier(const P &provider)
    {
        return elementFor(provider).notifier();
    }

    bool contains(const ProviderBase &provider) const { return m_elements.count(&provider) > 0; }
    // The reason the last build failed, empty when it did not.
    QString errorOf(const ProviderBase &provider) const;

    // For elements and Ref.
    template<typename P> typename P::ElementType &elementFor(const P &provider)
    {
        return static_cast<typename P::ElementType &>(elementForBase(provider));
    }
    ElementBase &elementForBase(const ProviderBase &provider);
    void notifyObservers(ProviderEvent event, const ProviderBase &provider,
                         const QString &error = {});
    void scheduleDisposeCheck(const ProviderBase &provider);
    ListenId nextListenId() { return m_nextListenId++; }

private:
    template<typename V>
    ListenId subscribe(Element<V> &element, QObject *context, typename Element<V>::Listener fn)
    {
        const ListenId id = nextListenId();
        element.addListener(id, context, std::move(fn));
        registerListen(id, &element, context);
        return id;
    }
    void registerListen(ListenId id, ElementBase *element, QObject *context);
    void disposeIfUnused(const ProviderBase *provider);

    std::unordered_map<const ProviderBase *, std::unique_ptr<ElementBase>> m_elements;
    std::vector<const ProviderBase *> m_creationOrder;
    std::unordered_map<const ProviderBase *, std::any> m_overrides;
    std::unordered_map<ListenId, const ProviderBase *> m_listenOwners;
    std::vector<std::shared_ptr<ProviderObserver>> m_observers;
    ListenId m_nextListenId = 1;
    bool m_closing = false;
};

template<typename P> typename P::Value Ref::watch(const P &provider) const
{
    if (!mounted())
        return typename P::Value {};
    auto &element = m_link->container->elementFor(provider);
    m_link->element->addDependency(&element);
    return element.value();
}

template<typename P> typename P::Value Ref::read(const P &provider) const
{
    if (!mounted())
        return typename P::Value {};
    return m_link->container->read(provider);
}

template<typename P, typename F> void Ref::listen(const P &provider, F &&onChange) const
{
    if (!mounted())
        return;
    const ListenId id = m_link->container->listen(provider, nullptr, std::forward<F>(onChange));
    m_link->element->addOwnListen(id);
}

} // namespace kv
