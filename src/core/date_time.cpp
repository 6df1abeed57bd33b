#include "core/date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr qint64 usecPerDay = 86'400'000'000LL;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   int microsecond)
    : m_date(year, month, day)
    , m_usecOfDay(((qint64(hour) * 60 + minute) * 60 + second) * 1'000'000LL
                  + qint64(millisecond) * 1000 + microsecond)
{
}

DateTime DateTime::fromQDateTime(const QDateTime &dt, int extraMicroseconds)
{
    if (!dt.isValid())
        return {};
    const QDateTime local = dt.toLocalTime();
    return DateTime(local.date(),
                    qint64(local.time().msecsSinceStartOfDay()) * 1000 + extraMicroseconds);
}

DateTime DateTime::currentDateTime()
{
    // The clock has no finer grain than a millisecond, and turning it into local time asks
    // the C library for the time zone each time (a file status read per call). Readers stamp
    // every record they make, so the local time is made once per millisecond and thread.
    thread_local qint64 madeAt = std::numeric_limits<qint64>::min();
    thread_local DateTime made;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now != madeAt) {
        made = fromQDateTime(QDateTime::fromMSecsSinceEpoch(now));
        madeAt = now;
    }
    return made;
}

DateTime DateTime::fromMSecsSinceEpoch(qint64 msecs)
{
    return fromQDateTime(QDateTime::fromMSecsSinceEpoch(msecs));
}

DateTime DateTime::fromUSecsSinceEpoch(qint64 usecs)
{
    const qint64 ms = usecs >= 0 ? usecs / 1000 : -((-usecs + 999) / 1000);
    return fromQDateTime(QDateTime::fromMSecsSinceEpoch(ms), int(usecs - ms * 1000));
}

std::optional<DateTime> DateTime::fromIso(QStringView text)
{
    static const QRegularExpression re(
        uR"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?\s*(Z|[+-]\d\d(?::?\d\d)?)?$)"_s);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    QString fraction = m.captured(7);
    fraction = fraction.left(6).leftJustified(6, u'0');
    const int micros = fraction.toInt();
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    DateTime result(date, ((qint64(hour) * 60 + minute) * 60 + second) * 1'000'000LL + micros);
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return result;
    int offsetSeconds = 0;
    if (zone != u"Z") {
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        QString digits = zone.mid(1);
        digits.remove(u':');
        const int oh = digits.left(2).toInt();
        const int om = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    // The text names a zone: turn the instant into local time.
    const QDateTime instant(date, QTime::fromMSecsSinceStartOfDay(int(result.m_usecOfDay / 1000)),
                            QTimeZone(offsetSeconds));
    return fromQDateTime(instant, micros % 1000);
}

QString DateTime::toIso() const
{
    if (!isValid())
        return {};
    QString text = u"%1-%2-%3T%4:%5:%6.%7"_s.arg(m_date.year(), 4, 10, QChar(u'0'))
                       .arg(m_date.month(), 2, 10, QChar(u'0'))
                       .arg(m_date.day(), 2, 10, QChar(u'0'))
                       .arg(hour(), 2, 10, QChar(u'0'))
                       .arg(minute(), 2, 10, QChar(u'0'))
                       .arg(second(), 2, 10, QChar(u'0'))
                       .arg(millisecond(), 3, 10, QChar(u'0'));
    if (microsecond() != 0)
        text += u"%1"_s.arg(microsecond(), 3, 10, QChar(u'0'));
    return text;
}

QDateTime DateTime::toQDateTime() const
{
    if (!isValid())
        return {};
    return QDateTime(m_date, QTime::fromMSecsSinceStartOfDay(int(m_usecOfDay / 1000)));
}

qint64 DateTime::toMSecsSinceEpoch() const
{
    return toQDateTime().toMSecsSinceEpoch();
}

qint64 DateTime::toUSecsSinceEpoch() const
{
    return toMSecsSinceEpoch() * 1000 + microsecond();
}

DateTime DateTime::addUSecs(qint64 usecs) const
{
    qint64 total = m_usecOfDay + usecs;
    qint64 days = total / usecPerDay;
    total %= usecPerDay;
    if (total < 0) {
        total += usecPerDay;
        --days;
    }
    return DateTime(m_date.addDays(days), total);
}

} // namespace kv
