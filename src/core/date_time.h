#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

namespace kv {

// A local date and time with microsecond precision, as the server and the local store keep
// it. QDateTime alone would drop the last three digits.
class DateTime
{
public:
    DateTime() = default;
    DateTime(QDate date, qint64 usecOfDay)
        : m_date(date)
        , m_usecOfDay(usecOfDay)
    {
    }
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0, int microsecond = 0);

    static DateTime fromQDateTime(const QDateTime &dt, int extraMicroseconds = 0);
    static DateTime currentDateTime();
    static DateTime fromMSecsSinceEpoch(qint64 msecs);
    static DateTime fromUSecsSinceEpoch(qint64 usecs);

    // Accepts "yyyy-MM-dd", with " " or "T" and "HH:mm[:ss[.fraction]]", and an optional "Z"
    // or "+hh:mm"/"-hh:mm" (converted to local time). Nothing else is a date.
    static std::optional<DateTime> fromIso(QStringView text);

    // "yyyy-MM-ddTHH:mm:ss.mmm", with three more digits only when the microseconds are not
    // zero, and no zone.
    QString toIso() const;

    bool isValid() const { return m_date.isValid(); }
    QDate date() const { return m_date; }
    int hour() const { return int(m_usecOfDay / 3'600'000'000LL); }
    int minute() const { return int(m_usecOfDay / 60'000'000LL % 60); }
    int second() const { return int(m_usecOfDay / 1'000'000LL % 60); }
    int millisecond() const { return int(m_usecOfDay / 1000 % 1000); }
    int microsecond() const { return int(m_usecOfDay % 1000); }
    qint64 usecOfDay() const { return m_usecOfDay; }

    QDateTime toQDateTime() const;
    qint64 toMSecsSinceEpoch() const;
    qint64 toUSecsSinceEpoch() const;

    DateTime addUSecs(qint64 usecs) const;
    DateTime addDays(qint64 days) const { return DateTime(m_date.addDays(days), m_usecOfDay); }

    bool operator==(const DateTime &) const = default;
    std::strong_ordering operator<=>(const DateTime &other) const
    {
        if (auto c = m_date.toJulianDay() <=> other.m_date.toJulianDay(); c != 0)
            return c;
        return m_usecOfDay <=> other.m_usecOfDay;
    }

private:
    QDate m_date;
    qint64 m_usecOfDay = 0;
};

} // namespace kv
