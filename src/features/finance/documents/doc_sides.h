#pragma once

// The two sides of a money document: the kinds a user may start, their labels, what changing
// the kind does to the lines, what each side is called and lists, the account a side fills in
// by itself, what choosing an account does, and the rate between the two line currencies.
// Plain functions over a Doc: the form calls them and shows what they return.

#include "core/texts.h"
#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/list_filters.h"
#include "models/market.h"

namespace kv {

enum class DocSide { From, To };

// The six receipts and payments, in families: cash, card, voucher.
bool isMoneyDocKind(TransType kind);
// The ten kinds the form makes, in the order they are offered.
QList<TransType> docFormKinds();
// "Cash receipts", "Cash pay", … "Addition" in the profile's language.
QString docKindLabel(TransType kind);
// The kinds this user may start here: a money kind with Create on it (no card or voucher
// kind in the Kurdish edition), Transfer, Capitals, Deduction and Addition for ADMIN and
// MANAGER; never a cheque kind.
QList<TransType> allowedDocKinds(const UserAccess &user);

// The lines and sides after a change of kind, then the money account of the new kind on its
// side (docWithPaymentAccount, in the default currency).
Doc docWithKind(const Doc &doc, TransType kind);

// "Customer", "Cashbox", "Bank Accounts", "withdraw", "deposit", "From Account", "To Account".
QString docSideLabel(TransType kind, DocSide side);
// Whether the side lists accounts (cash boxes, bank accounts, any account): only for a money
// role (ADMIN, MANAGER, CASHER) on the money side of its kind, or on both sides of a transfer
// or a capital movement; otherwise the customers.
bool sideListsAccounts(TransType kind, DocSide side, AppRoles role);
// The account list's filter before the side's list opens: its kinds and currency.
void prepareSideFilter(AccountListFilter &filter, const Doc &doc, DocSide side);
// The money account a kind fills in by itself: the cash box of the party line's currency in
// the Kurdish edition, the default cash box otherwise; the default bank account for the card
// and voucher kinds; none for other kinds.
std::optional<Account> moneyAccountOfKind(TransType kind, qint64 currencyRef, bool kurdishEdition);
// The document after the account is chosen on the side (the rates read, the party side of a
// money kind keeping its currency, the money side filled in when it is empty). Without a rate
// between two currencies the document's rate is left at 0, for the user to type.
Doc docWithChosenAccount(const Doc &doc, DocSide side, const Account &account, bool kurdishEdition);

// The document's rate from the one currency to the other: 1 : 1 within one currency, the
// stored row between them, else through their rates into the default currency (a stored row
// turned round where only the other direction is stored); none when a rate is missing.
std::optional<Market> docRateBetween(qint64 fromCurrency, qint64 toCurrency);
// Whether converting from the one currency to the other multiplies (the stored rate row, or
// the two currencies' rates against the default one).
bool conversionMultiplies(qint64 fromCurrency, qint64 toCurrency);
// One amount on the line's side, 0 on the other.
Trans lineWithAmount(const Trans &line, bool debtorSide, double amount);
// Both lines take the amount (the form's Amount field and keypad).
Doc docWithAmount(const Doc &doc, double amount);
// The to-line's amount typed in its own currency: the document's rate follows.
Doc docWithToLineAmount(const Doc &doc, double amount);
// The from-line's amount typed: the to-line follows by the rate.
Doc docWithFromLineAmount(const Doc &doc, double amount);
// A new rate value: the multiplier or the divisor, as the pair converts; the to-line follows.
Doc docWithRateValue(const Doc &doc, double rate);
// What the rate field shows: rateM unless it is 1, then rateD.
double docRateShown(const Doc &doc);
// Whether the form shows the two line currencies and the rate row: a transfer or capital
// movement whose lines differ in currency.
bool showsLineCurrencies(const Doc &doc);

} // namespace kv
