#pragma once

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QString>

namespace kv {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

enum class LogLevel { Trace, Debug, Info, Warning, Error, Fatal };

// The level's name as the log writes it ("TRACE" ... "FATAL").
QString logLevelName(LogLevel level);

struct LogEntry
{
    QDateTime time;
    LogLevel level = LogLevel::Info;
    QString message;

    bool operator==(const LogEntry &) const = default;
};

// The process-wide logger: writes through Qt's logging and keeps a bounded history for the
// log viewer. Callers pass texts that are already free of passwords and tokens; a message
// longer than maxMessageLength is cut, so no whole response body is kept. Safe to call
// from any thread; entryAdded is emitted on the calling thread.
class AppLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxMessageLength = 2000;

    static AppLogger &instance();

    void log(LogLevel level, const QString &message);
    QList<LogEntry> history() const;
    void clearHistory();
    qsizetype historyLimit() const;
    // Drops the oldest entries beyond the new limit at once.
    void setHistoryLimit(qsizetype limit);
    // Entries below this level are neither written nor kept.
    LogLevel minimumLevel() const;
    void setMinimumLevel(LogLevel level);

Q_SIGNALS:
    void entryAdded(const kv::LogEntry &entry);
    void historyCleared();

private:
    AppLogger() = default;
    mutable QMutex m_mutex;
    QList<LogEntry> m_history;
    qsizetype m_limit = 2000;
    LogLevel m_minimum = LogLevel::Trace;
};

// Hand a text to the logger at their level; never fail.
void logError(const QString &message);
void logWarning(const QString &message);
void logInfo(const QString &message);
void logDebug(const QString &message);

} // namespace kv
