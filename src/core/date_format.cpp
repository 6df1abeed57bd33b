#include "core/date_format.h"

#include "core/jalali_date.h"
#include "core/language_profile.h"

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
    if (persianEdition())
        return formatJalaliPhpStyle(jalaliFromDateTime(date), u"Y/m/d H:i"_s);
    return formatDate(date) + u" %1:%2"_s.arg(date.hour()).arg(padTwoDigits(date.minute()));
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
