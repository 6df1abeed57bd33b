#include "platform/log/logger.h"

namespace kv {

Q_LOGGING_CATEGORY(lcApp, "kelvoran")

AppLogger &AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

void AppLogger::log(LogLevel level, const QString &message)
{
    switch (level) {
    case LogLevel::Trace:
    case LogLevel::Debug:
        qCDebug(lcApp).noquote() << message;
        break;
    case LogLevel::Info:
        qCInfo(lcApp).noquote() << message;
        break;
    case LogLevel::Warning:
        qCWarning(lcApp).noquote() << message;
        break;
    case LogLevel::Error:
    case LogLevel::Fatal:
        qCCritical(lcApp).noquote() << message;
        break;
    }
    m_history.append({QDateTime::currentDateTime(), level, message});
    if (m_history.size() > m_limit)
        m_history.remove(0, m_history.size() - m_limit);
}

QList<LogEntry> AppLogger::history() const { return m_history; }
void AppLogger::clearHistory() { m_history.clear(); }

void logError(const QString &message) { AppLogger::instance().log(LogLevel::Error, message); }
void logInfo(const QString &message) { AppLogger::instance().log(LogLevel::Info, message); }

} // namespace kv
