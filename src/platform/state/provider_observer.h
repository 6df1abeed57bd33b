#pragma once

#include <QFlags>
#include <QString>

namespace kv {

class ProviderBase;
class ProviderContainer;

enum class ProviderEvent { Added = 0x1, Updated = 0x2, Disposed = 0x4, Failed = 0x8 };
Q_DECLARE_FLAGS(ProviderEvents, ProviderEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderEvents)

// Told of the life of every provider of the containers it is added to. Each of the four
// event kinds can be switched off; the container does not call a switched-off kind. Values
// are not passed on: they may hold what no log should see.
class ProviderObserver
{
public:
    static constexpr ProviderEvents allEvents = ProviderEvents(ProviderEvent::Added)
        | ProviderEvent::Updated | ProviderEvent::Disposed | ProviderEvent::Failed;

    explicit ProviderObserver(ProviderEvents enabled = allEvents)
        : m_enabled(enabled)
    {
    }
    virtual ~ProviderObserver() = default;

    bool isEnabled(ProviderEvent event) const { return m_enabled.testFlag(event); }
    void setEnabled(ProviderEvent event, bool on) { m_enabled.setFlag(event, on); }
    ProviderEvents enabledEvents() const { return m_enabled; }

    virtual void didAddProvider(const ProviderBase &, ProviderContainer &) { }
    virtual void didUpdateProvider(const ProviderBase &, ProviderContainer &) { }
    virtual void didDisposeProvider(const ProviderBase &, ProviderContainer &) { }
    virtual void providerDidFail(const ProviderBase &, const QString &, ProviderContainer &) { }

private:
    ProviderEvents m_enabled;
};

} // namespace kv
