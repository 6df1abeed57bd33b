#pragma once

// The small rules of the customer screens that hold no widget: the price types, the map link
// and the telephone address (and what of a record's data may be handed to the system at all),
// a customer's balance class, whether a visit was made at the customer's door, the day texts
// of the selection list, and the opening-balance lines of a customer's first-balance document.

#include "core/texts.h"
#include "models/account_doc.h"
#include "models/address.h"
#include "models/customer.h"
#include "models/market.h"

#include <QUrl>
#include <functional>
#include <optional>

namespace kv {

// ---- Price types ----

struct CustomerPriceType
{
    qint64 number;
    Tr text;
};
// 0 "Price", 2 "Price Back", 4 "Wholesale Price ": the number a customer stores in priceType,
// the one the invoice prices a line by (the unit's salePrice, salePrice2, salePrice3), the
// server's customers carry and the spreadsheet's "pricetype" column holds. Any other number,
// such as the 1 of older records, prices at "Price".
QList<CustomerPriceType> customerPriceTypes();

// ---- Launching ----

// The public map's search page of a position: https, path "/maps/search/", "api" 1 and
// "query" the latitude, a comma and the longitude, each in its shortest form that reads back
// the same (0 is "0.0").
QUrl buildMapSearchLink(double latitude, double longitude);
// "35.5,0.0" for (35.5, 0).
QString mapQueryValue(double latitude, double longitude);

// The "tel:" address of a stored number: the digits (any script, read as Latin) and one
// leading "+" kept, everything else dropped. None when no digit is left.
std::optional<QUrl> phoneDialAddress(const QString &number);

// Whether an address taken from data may be opened: only https with a host, and "tel:" with
// digits and one leading "+". A "file:", "javascript:" or any other address is refused.
bool isLaunchableAddress(const QUrl &address);

// How the system opens an address; the program's is QDesktopServices::openUrl. Tests set one
// that records.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
// Opens the address only when isLaunchableAddress allows it; false otherwise, or when the
// system could not open it.
bool launchExternalUrl(const QUrl &address);
// Dials the number through the system; the failure's text ("Could not launch " and the
// address) when it was refused or could not be opened, empty on success.
QString callPhoneNumber(const QString &number);
// Opens the position's map link; a position off the globe (or no number) opens nothing.
bool openMapAt(double latitude, double longitude);

// A copy of the address with the city replaced.
Address withAddressCity(const Address &address, const QString &city);

// ---- Cards ----

enum class BalanceClass { untold, debtor, creditor };
// From the account's remain: 0 untold, below 0 debtor, above 0 creditor.
BalanceClass balanceClassOf(double remain);
Tr balanceClassText(BalanceClass kind);
// The amount a card shows: the remain without its sign, in the profile's number format,
// without the currency sign.
QString balanceAmountText(double remain);

// A customer is near its last visit when it has one, neither of its coordinates is 0, and
// the visit's position lies under 100 m from the customer's.
bool isNearLastVisit(const Customer &customer);

// Whole days between two instants, truncated toward zero.
qint64 wholeDaysBetween(const DateTime &from, const DateTime &to);

// The day chip of a card in selection mode: the last message's date and the days since, or
// in the visit list mode the last visit's date and the days to it plus one; empty otherwise.
QString customerDayText(const Customer &customer, bool selectionMode, bool lastVisitMode,
                        const DateTime &now);

// Whether a card's box shows ticked: for administrators and managers whether the customer is
// chosen; for the others whether the last visit's status is not 0 (no last visit: not ticked).
bool customerCardTicked(const Customer &customer, bool administrator,
                        const QMap<qint64, Customer> &chosen);

// ---- Opening balances ----

inline constexpr qint64 firstBalanceCoding = 310105;

// The account of a customer's balance in a currency: (customer + 110300000) × 10 + currency.
qint64 customerCurrencyAccount(qint64 customerId, qint64 currencyId);

enum class BalanceSide { none, creditor, debtor };

// The line of a currency in the document: the first whose currencyRef is the currency's and
// whose account lies above 110399999; -1 when none.
int firstBalanceLineIndex(const Doc &document, qint64 currencyId);
// The side and amount a row shows for its line (no line: none, 0).
std::pair<BalanceSide, double> firstBalanceSideOf(const Doc &document, qint64 currencyId);
// Sets the currency's line to the amounts and the side, appending a new first-balance line
// when the document has none for it.
void updateFirstBalanceLine(Doc &document, qint64 currencyId, double creditor, double debtor,
                            std::optional<bool> side);
// A side chosen for a row that shows `amount`: none zeroes both, creditor puts the amount on
// the creditor side, debtor on the debtor side.
void chooseFirstBalanceSide(Doc &document, qint64 currencyId, BalanceSide side, double amount);
// An amount typed for a row: one number on the row's side (nothing for none). False, with the
// document unchanged, when the text is not one number.
bool takeFirstBalanceAmount(Doc &document, qint64 currencyId, const QString &text);

} // namespace kv
