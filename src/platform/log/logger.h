#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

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

// The secret values in force (a session's token, the passwords of a sign-in), each under a
// name of its holder's choosing. The logger masks every one of them wherever it stands in a
// message, in the shapes a server or a log line gives it: as it is, escaped for JSON (once or
// twice, with non-ASCII letters as they are or as escapes), percent-encoded, in any letter
// case. A value shorter than minimumLength is not kept: masking it would blot out ordinary
// words and numbers. Safe to use from any thread.
class LogSecrets
{
public:
    static constexpr qsizetype minimumLength = 4;
    static constexpr char16_t mask[] = u"***";

    static LogSecrets &instance();

    // Puts the value in force under the name, in place of the one before; an empty or too
    // short value takes the name out of force.
    void set(const QString &name, const QString &value);
    void clear(const QString &name) { set(name, QString()); }
    QStringList names() const;
    // The text with every shape of every value in force replaced by the mask.
    QString redact(const QString &text) const;

private:
    LogSecrets() = default;
    void rebuildForms();

    mutable QMutex m_mutex;
    QHash<QString, QString> m_values;
    // Every shape of every value, longest first, so that a secret holding another is masked
    // whole.
    QStringList m_forms;
};

// The process-wide logger: writes through Qt's logging and keeps a bounded history for the
// log viewer. Callers pass texts already free of secrets by their keys (redaction.h); the
// logger masks the values in force (LogSecrets) in every message before it reaches the
// history, Qt's logging or a listener. A message longer than maxMessageLength is cut after
// that, so no whole response body is kept and no secret is cut in half. Safe to call from
// any thread; entryAdded is emitted on the calling thread.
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
