/*
 * Turns customer data into what the screens show and launch: map and dial links, balance classes,
 * day texts, card ticks and the first balance line of a document. Links are built here and pass
 * one check in launchExternalUrl before a shared, replaceable opener receives them. Reading and
 * changing a first balance both find their line through firstBalanceLineIndex, so they agree on
 * which line holds a currency's balance.
 */
#include "features/customers/customer_rules.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/location_tracking.h"
#include "models/person_account.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

// The ids are not list positions: id 4 stands at index 2.
QList<CustomerPriceType> customerPriceTypes()
{
    return {
        {0, Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}},
        {2, Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s}},
        {4, Tr {u"نرخی فرۆشی سێیەم"_s, u"قیمت عمده"_s, u"Wholesale Price "_s}},
    };
}

namespace {

// The shortest text that reads back the same number, with ".0" on whole numbers.
QString shortestNumber(double value)
{
    // The tests for 'n' and 'i' keep "nan" and "inf" without a suffix. 36 becomes "36.0", while
    // 36.5 stays as it is.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += u".0"_s;
    return text;
}

// One opener for the whole program, made on first use; setUrlOpener writes through this reference
// and launchExternalUrl calls through it.
UrlOpener &opener()
{
    static UrlOpener open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

} // namespace

// Latitude comes first: 36.5 and 45 give "36.5,45.0".
QString mapQueryValue(double latitude, double longitude)
{
    return shortestNumber(latitude) + u',' + shortestNumber(longitude);
}

QUrl buildMapSearchLink(double latitude, double longitude)
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"www.google.com"_s);
    url.setPath(u"/maps/search/"_s);
    QUrlQuery query;
    query.addQueryItem(u"api"_s, u"1"_s);
    // The comma is written encoded, as a query value is.
    query.addQueryItem(u"query"_s, QString::fromLatin1(QUrl::toPercentEncoding(
                                       mapQueryValue(latitude, longitude))));
    url.setQuery(query);
    return url;
}

// Digits of any script become ASCII digits, a plus counts only before the first digit, and
// everything else is dropped: "+98 (21) 12" gives "tel:+982112". Without a digit there is no
// address.
std::optional<QUrl> phoneDialAddress(const QString &number)
{
    QString digits;
    bool plus = false;
    for (const QChar c : number) {
        if (c == u'+' && digits.isEmpty() && !plus)
            plus = true;
        else if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    }
    if (digits.isEmpty())
        return std::nullopt;
    return QUrl(u"tel:"_s + (plus ? u"+"_s : QString()) + digits);
}

// Only two schemes pass: https with a host and no user info, and tel with digits after an optional
// plus. A new kind of link needs its own branch here, or launchExternalUrl refuses it.
bool isLaunchableAddress(const QUrl &address)
{
    if (!address.isValid())
        return false;
    if (address.scheme() == u"https"_s)
        return !address.host().isEmpty() && address.userInfo().isEmpty();
    if (address.scheme() == u"tel"_s) {
        const QString path = address.path();
        static const QRegularExpression dial(u"^\\+?[0-9]+$"_s);
        return dial.match(path).hasMatch();
    }
    return false;
}

// An empty function restores the desktop's opener, so the stored one can always be called.
void setUrlOpener(UrlOpener open)
{
    opener() = open ? std::move(open) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

bool launchExternalUrl(const QUrl &address)
{
    if (!isLaunchableAddress(address))
        return false;
    return opener()(address);
}

// An empty answer means the call was launched; otherwise the text is the message to show. A number
// without digits is shown as a bare "tel:".
QString callPhoneNumber(const QString &number)
{
    const std::optional<QUrl> address = phoneDialAddress(number);
    const QString shown = address ? address->toString() : u"tel:"_s;
    if (!address || !launchExternalUrl(*address))
        return u"Could not launch "_s + shown;
    return {};
}

// The finite test must stay beside the range test: comparisons with NaN are false, so the range
// test alone would let it through. The limits 90 and 180 themselves are accepted.
bool openMapAt(double latitude, double longitude)
{
    // A stored customer without a position holds no number in its latitude.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90
        || std::abs(longitude) > 180)
        return false;
    return launchExternalUrl(buildMapSearchLink(latitude, longitude));
}

Address withAddressCity(const Address &address, const QString &city)
{
    Address out = address;
    out.city = city;
    return out;
}

// A negative balance is a debt. Zero falls through both tests, and so does NaN.
BalanceClass balanceClassOf(double remain)
{
    if (remain < 0)
        return BalanceClass::debtor;
    if (remain > 0)
        return BalanceClass::creditor;
    return BalanceClass::untold;
}

Tr balanceClassText(BalanceClass kind)
{
    switch (kind) {
    case BalanceClass::debtor:
        return Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
    case BalanceClass::creditor:
        return Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
    case BalanceClass::untold:
        break;
    }
    return Tr {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s};
}

// The sign is dropped, so -1500 and 1500 read the same; balanceClassOf tells them apart.
QString balanceAmountText(double remain)
{
    AmountOptions options;
    options.symbol = false;
    options.allowCompact = false;
    return toLocalDigits(currentProfile(), formatAmount(std::abs(remain), options));
}

// A customer coordinate of exactly 0 counts as not set. The distance must be strictly below 100.
bool isNearLastVisit(const Customer &customer)
{
    if (!customer.VisitLast || customer.longitudes == 0 || customer.latitudes == 0)
        return false;
    const Visit &visit = *customer.VisitLast;
    return haversineDistance(customer.latitudes, customer.longitudes, visit.latitudes,
                             visit.longitudes)
        < 100.0;
}

// Part days are dropped on both sides of zero: 36 hours give 1, -36 hours give -1.
qint64 wholeDaysBetween(const DateTime &from, const DateTime &to)
{
    const qint64 micros = to.toUSecsSinceEpoch() - from.toUSecsSinceEpoch();
    return micros / 86'400'000'000LL; // C++ division truncates toward zero
}

namespace {

DateTime startOfDay(const DateTime &instant)
{
    return DateTime::fromQDateTime(instant.toQDateTime().date().startOfDay());
}

QString dayWord()
{
    return Tr {u"رۆژ"_s, u"روز"_s, u"day"_s};
}

} // namespace

// Outside visit mode the count runs from the start of the message's day to now: sent on the 1st at
// 18:00 and read on the 3rd at 09:00 gives 2. In visit mode it runs from the start of today to the
// visit, plus one, so a visit today gives 1 and one tomorrow at 10:00 gives 2.
QString customerDayText(const Customer &customer, bool selectionMode, bool lastVisitMode,
                        const DateTime &now)
{
    if (!selectionMode)
        return {};
    if (!lastVisitMode) {
        const qint64 days = wholeDaysBetween(startOfDay(customer.dateSendSms), now);
        return formatDate(customer.dateSendSms) + u" ("_s + QString::number(days) + u' '
            + dayWord() + u" )"_s;
    }
    if (!customer.VisitLast)
        return {};
    const DateTime &date = customer.VisitLast->date;
    const qint64 days = wholeDaysBetween(startOfDay(now), date) + 1;
    return formatDate(date) + u" ( "_s + QString::number(days) + u' ' + dayWord() + u" )"_s;
}

// Administrators see their own choice, keyed by customer id; for others the last visit's status
// decides, and no visit means no tick.
bool customerCardTicked(const Customer &customer, bool administrator,
                        const QMap<qint64, Customer> &chosen)
{
    if (administrator)
        return chosen.contains(customer.id);
    return customer.VisitLast && customer.VisitLast->status != 0;
}

// The last digit carries the currency: customer 5 with currency 2 gives 1103000052. Currency ids
// must stay below 10, since currency 12 would give 1103000062, the account of customer 6 with
// currency 2.
qint64 customerCurrencyAccount(qint64 customerId, qint64 currencyId)
{
    return (customerId + 110300000) * 10 + currencyId;
}

// The first match wins. The account limit passes over lines of the same currency on lower account
// numbers; those from customerCurrencyAccount lie above it.
int firstBalanceLineIndex(const Doc &document, qint64 currencyId)
{
    for (int i = 0; i < document.items.size(); ++i) {
        const Trans &line = document.items.at(i);
        if (line.currencyRef == currencyId && line.accountRef > 110399999)
            return i;
    }
    return -1;
}

std::pair<BalanceSide, double> firstBalanceSideOf(const Doc &document, qint64 currencyId)
{
    const int index = firstBalanceLineIndex(document, currencyId);
    if (index < 0)
        return {BalanceSide::none, 0};
    const Trans &line = document.items.at(index);
    if (line.creditor > 0)
        return {BalanceSide::creditor, line.creditor};
    if (line.debtor > 0)
        return {BalanceSide::debtor, line.debtor};
    // With both amounts at zero, tempType still tells which side was chosen: true for creditor,
    // false for debtor.
    if (line.tempType)
        return {*line.tempType ? BalanceSide::creditor : BalanceSide::debtor, 0};
    return {BalanceSide::none, 0};
}

void updateFirstBalanceLine(Doc &document, qint64 currencyId, double creditor, double debtor,
                            std::optional<bool> side)
{
    const int index = firstBalanceLineIndex(document, currencyId);
    // The account is derived from refID, so the document must already carry the customer's id
    // there.
    if (index < 0) {
        document.items.append(createTrans({
            .type = TransType::CustomerAccountFirstBalance,
            .idRef = document.refID,
            .accountRef = customerCurrencyAccount(document.refID, currencyId),
            .codingRef = firstBalanceCoding,
            .creditor = creditor,
            .debtor = debtor,
            .docRef = document.id,
            .currencyRef = currencyId,
            .tempType = side,
        }));
        return;
    }
    Trans &line = document.items[index];
    line = transCopyWith(line, {.creditor = creditor, .debtor = debtor, .tempType = side});
}

// The opposite side is written as zero, so a switch of side leaves no old amount behind. With no
// side, the amount is ignored.
void chooseFirstBalanceSide(Doc &document, qint64 currencyId, BalanceSide side, double amount)
{
    switch (side) {
    case BalanceSide::none:
        updateFirstBalanceLine(document, currencyId, 0, 0, std::nullopt);
        break;
    case BalanceSide::creditor:
        updateFirstBalanceLine(document, currencyId, amount, 0, true);
        break;
    case BalanceSide::debtor:
        updateFirstBalanceLine(document, currencyId, 0, amount, false);
        break;
    }
}

// False means the text was refused and the document is untouched, as for "1.2.3" or "-5". Blank
// text counts as zero.
bool takeFirstBalanceAmount(Doc &document, qint64 currencyId, const QString &text)
{
    const QString trimmed = text.trimmed();
    double amount = 0;
    if (!trimmed.isEmpty()) {
        // One number: digits of any script, one point, thousands separators; nothing else.
        static const QRegularExpression oneNumber(u"^[\\d,٬]*[.٫]?\\d*$"_s,
                                                 QRegularExpression::UseUnicodePropertiesOption);
        const std::optional<double> parsed = parseAmountText(trimmed);
        if (!oneNumber.match(trimmed).hasMatch() || !parsed || *parsed < 0)
            return false;
        amount = *parsed;
    }
    // Without a chosen side the amount is not stored, yet the text is still accepted.
    const BalanceSide side = firstBalanceSideOf(document, currencyId).first;
    if (side != BalanceSide::none)
        chooseFirstBalanceSide(document, currencyId, side, amount);
    return true;
}

} // namespace kv
