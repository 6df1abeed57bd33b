/*
 * Turns each provider event into one line of text with the provider's name and hands it to the
 * logger, which applies its own level check and masking.
 */
#include "platform/log/provider_logger.h"

#include "platform/state/provider_container.h"

using namespace Qt::StringLiterals;

namespace kv {

void ProviderLogger::didAddProvider(const ProviderBase &provider, ProviderContainer &)
{
    m_logger.log(LogLevel::Debug, u"Provider added: %1"_s.arg(provider.name()));
}

void ProviderLogger::didUpdateProvider(const ProviderBase &provider, ProviderContainer &)
{
    m_logger.log(LogLevel::Debug, u"Provider updated: %1"_s.arg(provider.name()));
}

void ProviderLogger::didDisposeProvider(const ProviderBase &provider, ProviderContainer &)
{
    m_logger.log(LogLevel::Debug, u"Provider disposed: %1"_s.arg(provider.name()));
}

void ProviderLogger::providerDidFail(const ProviderBase &provider, const QString &error,
                                     ProviderContainer &)
{
    // One arg() call fills both places, so a "%2" within the name is not replaced by the error
    // text.
    m_logger.log(LogLevel::Error, u"Provider failed: %1: %2"_s.arg(provider.name(), error));
}

} // namespace kv
