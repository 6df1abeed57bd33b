#include "platform/log/logger.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace kv {

Q_LOGGING_CATEGORY(lcApp, "kelvoran")

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace:
        return u"TRACE"_s;
    case LogLevel::Debug:
        return u"DEBUG"_s;
    case LogLevel::Info:
        return u"INFO"_s;
    case LogLevel::Warning:
        return u"WARNING"_s;
    case LogLevel::Error:
        return u"ERROR"_s;
    case LogLevel::Fatal:
        return u"FATAL"_s;
    }
    return {};
}

AppLogger &AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

void AppLogger::log(LogLevel level, const QString &message)
{
    LogEntry entry {QDateTime::currentDateTime(), level, message};
    if (entry.message.size() > maxMessageLength)
        entry.message = message.left(maxMessageLength) + u"…"_s;
    {
        QMutexLocker lock(&m_mutex);
        if (level < m_minimum)
            return;
        m_history.append(entry);
        if (m_history.size() > m_limit)
            m_history.remove(0, m_history.size() - m_limit);
    }
    switch (level) {
    case LogLevel::Trace:
    case LogLevel::Debug:
        qCDebug(lcApp).noquote() << entry.message;
        break;
    case LogLevel::Info:
        qCInfo(lcApp).noquote() << entry.message;
        break;
    case LogLevel::Warning:
        qCWarning(lcApp).noquote() << entry.message;
        break;
    case LogLevel::Error:
    case LogLevel::Fatal:
        qCCritical(lcApp).noquote() << entry.message;
        break;
    }
    Q_EMIT entryAdded(entry);
}

QList<LogEntry> AppLogger::history() const
{
    QMutexLocker lock(&m_mutex);
    return m_history;
}

void AppLogger::clearHistory()
{
    {
        QMutexLocker lock(&m_mutex);
        m_history.clear();
    }
    Q_EMIT historyCleared();
}

qsizetype AppLogger::historyLimit() const
{
    QMutexLocker lock(&m_mutex);
    return m_limit;
}

void AppLogger::setHistoryLimit(qsizetype limit)
{
    QMutexLocker lock(&m_mutex);
    m_limit = qMax<qsizetype>(1, limit);
    if (m_history.size() > m_limit)
        m_history.remove(0, m_history.size() - m_limit);
}

LogLevel AppLogger::minimumLevel() const
{
    QMutexLocker lock(&m_mutex);
    return m_minimum;
}

void AppLogger::setMinimumLevel(LogLevel level)
{
    QMutexLocker lock(&m_mutex);
    m_minimum = level;
}

void logError(const QString &message)
{
    AppLogger::instance().log(LogLevel::Error, message);
}
void logWarning(const QString &message)
{
    AppLogger::instance().log(LogLevel::Warning, message);
}
void logInfo(const QString &message)
{
    AppLogger::instance().log(LogLevel::Info, message);
}
void logDebug(const QString &message)
{
    AppLogger::instance().log(LogLevel::Debug, message);
}

} // namespace kv
