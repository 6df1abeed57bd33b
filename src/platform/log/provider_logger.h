#pragma once

#include "platform/log/logger.h"
#include "platform/state/provider_observer.h"

namespace kv {

// The provider observer that writes provider events to the logger: creations, updates and
// disposals at the debug level, failures at the error level. Only names and failure texts
// are written, never values.
class ProviderLogger : public ProviderObserver
{
public:
    explicit ProviderLogger(AppLogger &logger = AppLogger::instance(),
                            ProviderEvents enabled = allEvents)
        : ProviderObserver(enabled)
        , m_logger(logger)
    {
    }

    void didAddProvider(const ProviderBase &provider, ProviderContainer &) override;
    void didUpdateProvider(const ProviderBase &provider, ProviderContainer &) override;
    void didDisposeProvider(const ProviderBase &provider, ProviderContainer &) override;
    void providerDidFail(const ProviderBase &provider, const QString &error,
                         ProviderContainer &) override;

private:
    AppLogger &m_logger;
};

} // namespace kv
