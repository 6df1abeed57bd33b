/*
 * Runs the life of provider elements: the container creates one on first use, the element builds
 * when its value is needed, and a changed value invalidates the elements that watch it. A build
 * collects its dependencies, its own listens and its disposers, and endBuild undoes them before
 * the next build or the disposal. Auto-dispose elements leave through a queued check once nothing
 * listens to or depends on them.
 */
#include "platform/state/provider_container.h"

#include <QMetaObject>
#include <exception>

using namespace Qt::StringLiterals;

namespace kv {

void Ref::invalidate(const ProviderBase &provider) const
{
    if (mounted())
        m_link->container->invalidate(provider);
}

void Ref::invalidateSelf() const
{
    if (mounted())
        m_link->element->invalidate();
}

void Ref::onDispose(std::function<void()> callback) const
{
    if (mounted())
        m_link->element->addDisposer(std::move(callback));
}

ElementBase::~ElementBase()
{
    if (m_link)
        m_link->element = nullptr;
}

void ElementBase::ensureBuilt()
{
    // Reached when a builder reads its way back here, as when A watches B and B watches A.
    // Returning leaves the caller with the value A holds at that moment.
    if (m_building) {
        reportFailure(u"%1 depends on itself"_s.arg(m_provider.name()));
        return;
    }
    if (!m_dirty)
        return;
    m_building = true;
    m_dirty = false;
    // A fresh link for each build: Ref copies kept from an earlier build hold the old one and stay
    // unmounted.
    m_link = std::make_shared<detail::RefLink>(detail::RefLink {this, &m_container});
    m_error.clear();
    QString error;
    try {
        build(Ref(m_link));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = u"unknown error"_s;
    }
    m_building = false;
    const bool first = !m_built;
    m_built = true;
    if (!error.isEmpty())
        resetValue();
    if (first)
        m_container.notifyObservers(ProviderEvent::Added, m_provider);
    if (!error.isEmpty())
        reportFailure(error);
}

void ElementBase::invalidate()
{
    // A second invalidation before the next build has nothing left to end, and one made during the
    // build is ignored.
    if (m_dirty || m_building)
        return;
    endBuild();
    m_dirty = true;
    // An element that is not listened to has no dependents either, so it can stay dirty until its
    // next read.
    if (isListened())
        rebuildNow();
}

void ElementBase::dispose()
{
    endBuild();
    m_dirty = true;
    if (m_built)
        m_container.notifyObservers(ProviderEvent::Disposed, m_provider);
}

void ElementBase::endBuild()
{
    // Cut first, so a disposer that uses a kept Ref finds it unmounted. The lists below are
    // swapped out before use, because a callback may reach this element again.
    if (m_link)
        m_link->element = nullptr;
    const auto disposers = std::exchange(m_disposers, {});
    for (const auto &disposer : disposers)
        disposer();
    const auto listens = std::exchange(m_ownListens, {});
    for (ListenId id : listens)
        m_container.close(id);
    const auto dependencies = std::exchange(m_dependencies, {});
    for (ElementBase *dependency : dependencies) {
        dependency->m_dependents.erase(this);
        // When the rebuild follows at once and watches the same provider again, the queued check
        // finds it in use and leaves it.
        m_container.scheduleDisposeCheck(dependency->provider());
    }
}

void ElementBase::addDependency(ElementBase *dependency)
{
    if (dependency == this)
        return;
    m_dependencies.insert(dependency);
    dependency->m_dependents.insert(this);
}

void ElementBase::valueChanged()
{
    m_container.notifyObservers(ProviderEvent::Updated, m_provider);
    // Loops over a copy, because invalidate() ends the dependent's build, which erases it from
    // m_dependents, and a rebuild may insert it again.
    const auto dependents = m_dependents;
    for (ElementBase *dependent : dependents)
        dependent->invalidate();
}

void ElementBase::listenerRemoved()
{
    --m_listenerCount;
    if (!isListened())
        m_container.scheduleDisposeCheck(m_provider);
}

void ElementBase::reportFailure(const QString &error)
{
    m_error = error;
    m_container.notifyObservers(ProviderEvent::Failed, m_provider, error);
}

ProviderContainer::ProviderContainer(QObject *parent)
    : QObject(parent)
{
}

ProviderContainer::~ProviderContainer()
{
    // Turns close() and the dispose checks into no-ops. Elements stay in the map until the loop
    // has ended, since endBuild follows raw pointers to the elements they watched.
    m_closing = true;
    // Newest first, so the order of the disposal events does not depend on hashing.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        const auto element = m_elements.find(*it);
        if (element != m_elements.end())
            element->second->dispose();
    }
    m_elements.clear();
}

void ProviderContainer::addObserver(std::shared_ptr<ProviderObserver> observer)
{
    m_observers.push_back(std::move(observer));
}

ElementBase &ProviderContainer::elementForBase(const ProviderBase &provider)
{
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        return *it->second;
    // An override counts only at creation: it leaves an existing element alone, but applies again
    // when a disposed provider is recreated.
    const auto over = m_overrides.find(&provider);
    auto element
        = provider.createElement(*this, over == m_overrides.end() ? nullptr : &over->second);
    ElementBase &ref = *element;
    // Stored before it is built, so a builder that leads back to its own provider finds this
    // element and its m_building flag instead of creating a second one.
    m_elements.emplace(&provider, std::move(element));
    std::erase(m_creationOrder, &provider);
    m_creationOrder.push_back(&provider);
    return ref;
}

void ProviderContainer::close(ListenId id)
{
    if (m_closing)
        return;
    const auto owner = m_listenOwners.find(id);
    if (owner == m_listenOwners.end())
        return;
    const ProviderBase *provider = owner->second;
    m_listenOwners.erase(owner);
    const auto it = m_elements.find(provider);
    if (it != m_elements.end())
        it->second->removeListener(id);
}

void ProviderContainer::registerListen(ListenId id, ElementBase *element, QObject *context)
{
    m_listenOwners.emplace(id, &element->provider());
    if (context)
        connect(context, &QObject::destroyed, this, [this, id] { close(id); });
}

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    const auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        it->second->invalidate();
}

QString ProviderContainer::errorOf(const ProviderBase &provider) const
{
    const auto it = m_elements.find(&provider);
    return it == m_elements.end() ? QString() : it->second->error();
}

void ProviderContainer::notifyObservers(ProviderEvent event, const ProviderBase &provider,
                                        const QString &error)
{
    for (const auto &observer : m_observers) {
        if (!observer->isEnabled(event))
            continue;
        switch (event) {
        case ProviderEvent::Added:
            observer->didAddProvider(provider, *this);
            break;
        case ProviderEvent::Updated:
            observer->didUpdateProvider(provider, *this);
            break;
        case ProviderEvent::Disposed:
            observer->didDisposeProvider(provider, *this);
            break;
        case ProviderEvent::Failed:
            observer->providerDidFail(provider, error, *this);
            break;
        }
    }
}

void ProviderContainer::scheduleDisposeCheck(const ProviderBase &provider)
{
    if (m_closing || !provider.isAutoDispose())
        return;
    // After the current event, so a screen that replaces another watching the same
    // provider takes it over instead of starting it again.
    QMetaObject::invokeMethod(
        this, [this, p = &provider] { disposeIfUnused(p); }, Qt::QueuedConnection);
}

void ProviderContainer::disposeIfUnused(const ProviderBase *provider)
{
    const auto it = m_elements.find(provider);
    if (it == m_elements.end() || it->second->isListened())
        return;
    // Taken out of the map before dispose(), whose callbacks may use the container. Disposing
    // schedules checks for the providers this one watched, so an unused chain goes one link at a
    // time.
    std::unique_ptr<ElementBase> element = std::move(it->second);
    m_elements.erase(it);
    std::erase(m_creationOrder, provider);
    element->dispose();
}

} // namespace kv
