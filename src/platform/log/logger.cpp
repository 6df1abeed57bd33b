/*
 * Takes messages from any thread, masks the secret values in them, keeps a bounded history and
 * writes them through Qt's logging. log() drops blank messages and those below the minimum level,
 * then masks, shortens, stores, writes and finally announces the entry. LogSecrets works out the
 * shapes of each value when it is set, so that masking a message only has to replace text. Each of
 * the two singletons guards its state with its own mutex, and AppLogger releases its mutex before
 * it emits a signal.
 */
#include "platform/log/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUrl>
#include <algorithm>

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

namespace {

QString jsonEscaped(const QString &value)
{
    // The value is wrapped in an array to get Qt's own escaping, then two characters are cut from
    // each end. For a"b the JSON is ["a\"b"], 8 bytes, of which the middle 4 are kept: a\"b.
    const QByteArray json = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(2, json.size() - 4)); // inside ["…"]
}

// JSON as encoders that keep to ASCII write it: every other character as its hex escape.
QString jsonAsciiEscaped(const QString &value)
{
    QString out;
    for (const QChar c : jsonEscaped(value)) {
        if (c.unicode() < 0x80)
            out += c;
        else
            out += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
    }
    return out;
}

// The shapes in which a value reaches a message.
QStringList formsOf(const QString &value)
{
    const QString json = jsonEscaped(value);
    const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(value));
    // Form encoding writes a space as a plus sign: "a b&c" is a%20b%26c in percent form and
    // a+b%26c here.
    QString form = percent;
    form.replace(u"%20"_s, u"+"_s);
    // The JSON text escaped once more is how the value looks in JSON that is itself quoted inside
    // a JSON string. For plain letters and digits all the shapes are equal, and rebuildForms()
    // removes the repeats.
    return {value, json, jsonAsciiEscaped(value), jsonEscaped(json), percent, form};
}

} // namespace

LogSecrets &LogSecrets::instance()
{
    static LogSecrets secrets;
    return secrets;
}

void LogSecrets::set(const QString &name, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    // clear() ends up here too, with an empty value. The shapes are rebuilt only if the name was
    // in force.
    if (value.size() < minimumLength) {
        if (m_values.remove(name) > 0)
            rebuildForms();
        return;
    }
    if (m_values.value(name) == value)
        return;
    m_values.insert(name, value);
    rebuildForms();
}

QStringList LogSecrets::names() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out = m_values.keys();
    out.sort();
    return out;
}

// The caller must hold m_mutex. The mutex is not recursive, so locking it again here would
// deadlock.
void LogSecrets::rebuildForms()
{
    QStringList forms;
    for (const QString &value : std::as_const(m_values))
        forms += formsOf(value);
    forms.removeDuplicates();
    // With "pass" and "password1" both in force, replacing the shorter first would leave
    // "***word1" in the text.
    std::sort(forms.begin(), forms.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    m_forms = forms;
}

QString LogSecrets::redact(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    if (m_forms.isEmpty())
        return text;
    QString out = text;
    // Ignoring case also covers escapes with either case of hex digits, such as %2F and %2f.
    for (const QString &form : std::as_const(m_forms))
        out.replace(form, QString::fromUtf16(mask), Qt::CaseInsensitive);
    return out;
}

AppLogger &AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

void AppLogger::log(LogLevel level, const QString &message)
{
    // A line with nothing after the category says nothing and hides the lines that do.
    if (message.trimmed().isEmpty())
        return;
    {
        // Held only to read the level, so the masking below, which takes the mutex of LogSecrets,
        // runs without this one.
        QMutexLocker lock(&m_mutex);
        if (level < m_minimum)
            return;
    }
    LogEntry entry {QDateTime::currentDateTime(), level, LogSecrets::instance().redact(message)};
    // A message of 2500 characters ends up with 2001: the first 2000 and the ellipsis.
    if (entry.message.size() > maxMessageLength)
        entry.message = entry.message.left(maxMessageLength) + u"…"_s;
    {
        QMutexLocker lock(&m_mutex);
        m_history.append(entry);
        if (m_history.size() > m_limit)
            m_history.remove(0, m_history.size() - m_limit);
    }
    // From here on the mutex is free: a message handler or a slot may call the logger again, which
    // would deadlock if it were still held.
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
    // Fatal is written as critical because Qt's own fatal level would end the process.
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
        // Released before the signal, since a directly connected slot may call history(), as the
        // log viewer's model does.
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
    // At least one entry is kept: a limit of 0 or below becomes 1.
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
    // Applies to messages logged from now on; entries already in the history stay.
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
