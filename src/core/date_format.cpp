#include "core/date_format.h"

#include "core/jalali_date.h"
#include "core/language_profile.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
bool jalaliFlag = false;

bool persianEdition()
{
    return currentProfile().editionCode == u"fa";
}
} // namespace

QString padTwoDigits(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

QString formatDate(const DateTime &date)
{
    if (!date.isValid())
        return {};
    if (persianEdition())
        return formatJalaliPhpStyle(jalaliFromDateTime(date), u"Y/m/d"_s);
    const QDate d = date.date();
    return u"%1-%2-%3"_s.arg(d.year(), 4, 10, QChar(u'0'))
        .arg(padTwoDigits(d.month()), padTwoDigits(d.day()));
}

QString formatDate(const QDateTime &date)
{
    return formatDate(DateTime::fromQDateTime(date));
}

QString formatDateTime(const DateTime &date)
{
    if (!date.isValid())
        return {};
    // A report shows thousands of lines, a day's lines under one date and a document's lines
    // at one minute: the day's text is made once, the last minute's text is handed out again
    // (shared), and the time is written digit by digit. The Jalali form is "Y/m/d H:i", the
    // other the date, a space, the hour unpadded and the minute in two digits.
    struct Remembered
    {
        qint64 day = std::numeric_limits<qint64>::min();
        bool persian = false;
        QString dayText;
        int minute = -1; // of the day, for `text`
        QString text;
    };
    thread_local Remembered last;
    const bool persian = persianEdition();
    const int hour = date.hour();
    if (date.usecOfDay() < 0 || date.usecOfDay() >= 86'400'000'000LL) { // outside the day: as it is
        if (persian)
            return formatJalaliPhpStyle(jalaliFromDateTime(date), u"Y/m/d H:i"_s);
        return formatDate(date) + u" %1:%2"_s.arg(hour).arg(padTwoDigits(date.minute()));
    }
    const qint64 day = date.date().toJulianDay();
    const int minuteOfDay = hour * 60 + date.minute();
    if (day != last.day || persian != last.persian) {
        last.day = day;
        last.persian = persian;
        last.dayText = formatDate(date);
        last.minute = -1;
    } else if (minuteOfDay == last.minute) {
        return last.text;
    }
    const int minute = date.minute();
    const bool padHour = persian || hour >= 10;
    QString text(last.dayText.size() + (padHour ? 6 : 5), Qt::Uninitialized);
    QChar *out = text.data();
    std::copy(last.dayText.cbegin(), last.dayText.cend(), out);
    out += last.dayText.size();
    *out++ = u' ';
    if (padHour)
        *out++ = QChar(char16_t(u'0' + hour / 10));
    *out++ = QChar(char16_t(u'0' + hour % 10));
    *out++ = u':';
    *out++ = QChar(char16_t(u'0' + minute / 10));
    *out++ = QChar(char16_t(u'0' + minute % 10));
    last.minute = minuteOfDay;
    last.text = text;
    return text;
}

QString formatDateTime(const QDateTime &date)
{
    return formatDateTime(DateTime::fromQDateTime(date));
}

QString formatPrintDateTime(const QDateTime &time)
{
    if (currentProfile().editionCode == u"fa"_s)
        return formatJalaliPhpStyle(jalaliFromDateTime(time), u"Y/m/d H:i:s"_s);
    return time.toString(u"yyyy-MM-dd H:m:s"_s);
}

QString formatDayMonthYear(const DateTime &date)
{
    if (!date.isValid())
        return {};
    const QDate d = date.date();
    return u"%1/%2/%3"_s.arg(padTwoDigits(d.day()), padTwoDigits(d.month()))
        .arg(d.year(), 4, 10, QChar(u'0'));
}

QString formatTime12h(const DateTime &date)
{
    if (!date.isValid())
        return {};
    const int h = date.hour() % 12 == 0 ? 12 : date.hour() % 12;
    return u"%1:%2 %3"_s.arg(h).arg(padTwoDigits(date.minute()),
                                    date.hour() < 12 ? u"AM"_s : u"PM"_s);
}

bool jalaliCalendarFlag()
{
    return jalaliFlag;
}
void setJalaliCalendarFlag(bool on)
{
    jalaliFlag = on;
}

} // namespace kv
