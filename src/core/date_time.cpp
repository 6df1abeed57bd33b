#include "core/date_time.h"
#include "core/local_zone.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr qint64 usecPerDay = 86'400'000'000LL;
constexpr qint64 msecPerDay = 86'400'000LL;
constexpr qint64 julianDayOfEpoch = 2'440'588;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// What the local zone answers for the quarter hour holding a time, remembered: asking the C
// library reads the zone file's status every time, and a store reads thousands of dates a page;
// zones change their offset only at whole quarter hours.
template<typename T, typename Ask> T rememberedPerQuarter(QHash<qint64, T> &known, qint64 msecs, Ask ask)
{
    constexpr qint64 quarterHour = 15 * 60 * 1000;
    const qint64 quarter = floorDiv(msecs, quarterHour);
    if (const auto it = known.constFind(quarter); it != known.constEnd())
        return *it;
    if (known.size() >= 4096)
        known.clear();
    T value = ask(quarter * quarterHour);
    known.insert(quarter, value);
    return value;
}

// The local zone's offset from UTC at an instant, in seconds.
int localOffsetAt(qint64 msecs)
{
    thread_local QHash<qint64, int> offsets;
    return rememberedPerQuarter(offsets, msecs, [](qint64 start) {
        return QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc();
    });
}

// The local zone's abbreviation at an instant.
QString localAbbreviationAt(qint64 msecs)
{
    thread_local QHash<qint64, QString> names;
    return rememberedPerQuarter(names, msecs, [](qint64 start) {
        return QDateTime::fromMSecsSinceEpoch(start).timeZoneAbbreviation();
    });
}

// The same for a local wall time (milliseconds as if the wall clock ran in UTC), as Qt turns
// it into an instant: the wall clock's offset changes at whole quarter hours of the wall time
// too, so Qt's answer for the quarter's start holds for the whole quarter, a time the clocks
// skip or repeat included.
int wallOffsetAt(qint64 wallMsecs)
{
    thread_local QHash<qint64, int> offsets;
    return rememberedPerQuarter(offsets, wallMsecs, [](qint64 start) {
        const qint64 day = floorDiv(start, msecPerDay);
        const QDateTime wall(QDate::fromJulianDay(julianDayOfEpoch + day),
                             QTime::fromMSecsSinceStartOfDay(int(start - day * msecPerDay)));
        return int((start - wall.toMSecsSinceEpoch()) / 1000);
    });
}

} // namespace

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
    return fromUSecsSinceEpoch(msecs * 1000);
}

int localZoneOffsetAt(qint64 msecs)
{
    return localOffsetAt(msecs);
}

QString localZoneAbbreviationAt(qint64 msecs)
{
    return localAbbreviationAt(msecs);
}

DateTime DateTime::fromUSecsSinceEpoch(qint64 usecs)
{
    const qint64 ms = floorDiv(usecs, 1000);
    const qint64 local = ms + qint64(localOffsetAt(ms)) * 1000;
    const qint64 day = floorDiv(local, msecPerDay);
    return DateTime(QDate::fromJulianDay(julianDayOfEpoch + day),
                    (local - day * msecPerDay) * 1000 + (usecs - ms * 1000));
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
    if (!isValid() || m_usecOfDay < 0 || m_usecOfDay >= usecPerDay)
        return toQDateTime().toMSecsSinceEpoch();
    const qint64 wall = (m_date.toJulianDay() - julianDayOfEpoch) * msecPerDay
        + m_usecOfDay / 1000;
    return wall - qint64(wallOffsetAt(wall)) * 1000;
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
