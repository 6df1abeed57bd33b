#pragma once

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

namespace kv {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

enum class LogLevel { Trace, Debug, Info, Warning, Error, Fatal };

struct LogEntry
{
    QDateTime time;
    LogLevel level = LogLevel::Info;
    QString message;
};

// The process-wide logger: writes through Qt's logging and keeps a bounded history for the
// log viewer. Callers pass texts that are already free of passwords and tokens.
class AppLogger
{
public:
    static AppLogger &instance();

    void log(LogLevel level, const QString &message);
    QList<LogEntry> history() const;
    void clearHistory();
    qsizetype historyLimit() const { return m_limit; }

private:
    AppLogger() = default;
    QList<LogEntry> m_history;
    qsizetype m_limit = 2000;
};

// Hands a failure to the logger at the error level; never fails.
void logError(const QString &message);
void logInfo(const QString &message);

} // namespace kv
