/*
 * Computes how a money document changes when the user picks a kind, an account, an amount or a
 * rate. The functions that change a document take a Doc and return a new one, leaving their
 * argument alone; default accounts, currencies and market rates are read from shared lookups.
 * Nearly everything depends on the kind: in a receipt the party is the from side and the money
 * account the to side, in a payment the reverse. The rate is the pair rateM / rateD, and
 * conversionMultiplies decides which of the two carries a typed value while the other is 1.
 */
#include "features/finance/documents/doc_sides.h"

#include "models/cash_bank.h"
#include "models/market.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using T = TransType;

// None covers every kind outside the six receipts and payments, including transfers, capital
// movements, deductions and additions.
enum class KindFamily { None, Cash, Card, Voucher };

KindFamily familyOf(TransType kind)
{
    switch (kind) {
    case T::CashRecDoc:
    case T::CashPayDoc:
        return KindFamily::Cash;
    case T::CardRecDoc:
    case T::CardPayDoc:
        return KindFamily::Card;
    case T::FishRecDoc:
    case T::FishPayDoc:
        return KindFamily::Voucher;
    default:
        return KindFamily::None;
    }
}

// True means the party stands on the from side. It is also false for kinds that are no payment, so
// callers settle isMoneyDocKind first where that matters.
bool isReceipt(TransType kind)
{
    return kind == T::CashRecDoc || kind == T::CardRecDoc || kind == T::FishRecDoc;
}

// A line whose debtor and creditor exchange their values, of the new kind.
Trans swapped(const Trans &line, TransType kind)
{
    Trans out = transCopyWith(line, {.type = kind, .creditor = line.debtor, .debtor = line.creditor});
    // The reserved values are exchanged as well, read from the untouched original so that neither
    // overwrites the other.
    out.creditorReserved = line.debtorReserved;
    out.debtorReserved = line.creditorReserved;
    return out;
}

// Carries over the kind and the amounts only; account, currency and coding start as createTrans
// leaves them.
Trans newLine(TransType kind, double creditor = 0, double debtor = 0)
{
    return createTrans({.type = kind, .creditor = creditor, .debtor = debtor});
}

bool isMoneyRole(AppRoles role)
{
    return role == AppRoles::ADMIN || role == AppRoles::MANAGER || role == AppRoles::CASHER;
}

} // namespace

bool isMoneyDocKind(TransType kind)
{
    return familyOf(kind) != KindFamily::None;
}

QList<TransType> docFormKinds()
{
    return {T::CashRecDoc, T::CashPayDoc, T::CardRecDoc, T::CardPayDoc, T::FishRecDoc,
            T::FishPayDoc, T::Transfer,   T::Capitals,   T::Deduction,  T::Addition};
}

// A kind outside the ten gets an empty text. prepareDocSave also stores this label as the
// document's subject, so a change here reaches saved documents too.
QString docKindLabel(TransType kind)
{
    switch (kind) {
    case T::CashRecDoc:
        return Tr {u".وەرگرتنی نەقدی"_s, u".دریافت نقد"_s, u"Cash receipts"_s};
    case T::CashPayDoc:
        return Tr {u".پێدانی نهقدی"_s, u".پرداخت نقد"_s, u"Cash pay"_s};
    case T::CardRecDoc:
        return Tr {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s};
    case T::CardPayDoc:
        return Tr {u".پێدان به کارت"_s, u".پرداخت کارت"_s, u"Card Pay"_s};
    case T::FishRecDoc:
        return Tr {u".فیشی وەرگرتنی"_s, u".دریافت فیش"_s, u"Receipt Receive"_s};
    case T::FishPayDoc:
        return Tr {u".فیشی پێدان"_s, u".پرداخت فیش"_s, u"Payment Receipt"_s};
    case T::Transfer:
        return Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s};
    case T::Capitals:
        return Tr {u"ڕژاندن و ههڵگرتنی شەریکەکان"_s, u"واریز و برداشت شرکاء"_s, u"Capital"_s};
    case T::Deduction:
        return Tr {u"داشکاندن"_s, u"کاهش بدهی | تخفیف فروش"_s, u"Deduction"_s};
    case T::Addition:
        return Tr {u"خستنەسەر"_s, u"افزایش بدهی | تخفیف خرید"_s, u"Addition"_s};
    default:
        return {};
    }
}

QList<TransType> allowedDocKinds(const UserAccess &user)
{
    const bool kurdish = user.editionCode == u"ku"_s;
    const bool manager = isManagerRole(user.role);
    QList<TransType> out;
    for (TransType kind : docFormKinds()) {
        const KindFamily family = familyOf(kind);
        // Transfer, Capitals, Deduction and Addition go by role alone; the Create right is not
        // asked for them.
        if (family == KindFamily::None) {
            if (manager)
                out.append(kind);
            continue;
        }
        if (kurdish && family != KindFamily::Cash)
            continue;
        if (user.holds(kind, Act::Create))
            out.append(kind);
    }
    return out;
}

// Between two receipt or payment kinds the party's line is kept and moved to the side the new kind
// needs. The money side is kept only when the direction turns within one family, such as cash
// receipt to cash payment; otherwise it gets a fresh line and an empty account. If either kind is
// outside the six, both lines start again with zero amounts.
Doc docWithKind(const Doc &doc, TransType kind)
{
    const TransType old = doc.type;
    DocChanges c;
    c.type = kind;
    if (isMoneyDocKind(old) && isMoneyDocKind(kind)) {
        const bool oldReceipt = isReceipt(old);
        const bool newReceipt = isReceipt(kind);
        // Direction turned within one family: the sides trade places whole, and each line's debtor
        // becomes its creditor. A to line with debtor 100 becomes a from line with creditor 100.
        if (familyOf(old) == familyOf(kind) && oldReceipt != newReceipt) {
            c.from = swapped(doc.to, kind);
            c.to = swapped(doc.from, kind);
            c.AccountFrom = doc.AccountTo;
            c.AccountTo = doc.AccountFrom;
            c.accountFromRef = doc.accountToRef;
            c.accountToRef = doc.accountFromRef;
        } else if (oldReceipt && !newReceipt) {
            // The party moves to the to side; the from side waits for its money account.
            c.to = swapped(doc.from, kind);
            c.AccountTo = doc.AccountFrom;
            c.accountToRef = doc.accountFromRef;
            // The old money line's debtor is passed as creditor and its creditor as debtor, so the
            // amount survives the move to the other side.
            c.from = newLine(kind, doc.to.debtor, doc.to.creditor);
            c.AccountFrom = createAccount();
        } else if (!oldReceipt && newReceipt) {
            c.from = swapped(doc.to, kind);
            c.AccountFrom = doc.AccountTo;
            c.accountFromRef = doc.accountToRef;
            c.to = newLine(kind, doc.from.debtor, doc.from.creditor);
            c.AccountTo = createAccount();
        } else if (newReceipt) {
            // Same direction, another family: the party's line stays.
            c.from = transCopyWith(doc.from, {.type = kind});
            // The side does not change here, so creditor and debtor keep their places, unlike in
            // the two branches above.
            c.to = newLine(kind, doc.to.creditor, doc.to.debtor);
            c.AccountTo = createAccount();
        } else {
            c.to = transCopyWith(doc.to, {.type = kind});
            c.from = newLine(kind, doc.from.creditor, doc.from.debtor);
            c.AccountFrom = createAccount();
        }
    } else {
        c.from = newLine(kind);
        c.to = newLine(kind);
    }
    // The payment account is filled in last because it depends on the new kind and lines.
    return docWithPaymentAccount(docCopyWith(doc, c));
}

QString docSideLabel(TransType kind, DocSide side)
{
    const Tr cashbox {u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s};
    const Tr bank {u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s};
    const Tr party {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    const bool from = side == DocSide::From;
    switch (kind) {
    case T::CashRecDoc:
        return from ? party : cashbox;
    case T::CashPayDoc:
        return from ? cashbox : party;
    case T::CardRecDoc:
    case T::FishRecDoc:
        return from ? party : bank;
    case T::CardPayDoc:
    case T::FishPayDoc:
        return from ? bank : party;
    case T::Transfer:
    case T::Capitals:
        return from ? Tr {u"withdraw"_s, u"برداشت"_s, u"withdraw"_s}
                    : Tr {u"deposit"_s, u"واریز"_s, u"deposit"_s};
    case T::Deduction:
    case T::Addition:
        return party;
    default:
        return from ? Tr {u"هەڵگرتن له حیساب"_s, u"حساب مبدا"_s, u"From Account"_s}
                    : Tr {u"ڕژاندن به حیساب"_s, u"حساب مقصد"_s, u"To Account"_s};
    }
}

// The role is tested first, so without a money role even a transfer lists no accounts. Deduction
// and Addition give false on both sides, since both are parties.
bool sideListsAccounts(TransType kind, DocSide side, AppRoles role)
{
    if (!isMoneyRole(role))
        return false;
    if (kind == T::Transfer || kind == T::Capitals)
        return true;
    if (side == DocSide::From)
        return kind == T::CashPayDoc || kind == T::CardPayDoc || kind == T::FishPayDoc;
    return kind == T::CashRecDoc || kind == T::CardRecDoc || kind == T::FishRecDoc;
}

void prepareSideFilter(AccountListFilter &filter, const Doc &doc, DocSide side)
{
    // The filter belongs to the caller and may still hold the limits of an earlier list, so they
    // are cleared before the kind sets its own.
    filter.firstSupplyCustomer = 0;
    filter.currencyRef = 0;
    filter.refTable.clear();
    // The from line's currency serves for either side, because the lines of a receipt or payment
    // must share one currency to pass prepareDocSave. The voucher kinds leave currencyRef at 0.
    const qint64 currency = doc.from.currencyRef;
    const bool from = side == DocSide::From;
    switch (doc.type) {
    case T::CashPayDoc:
    case T::CashRecDoc:
        filter.refTable = {T::CashBox};
        filter.currencyRef = currency;
        break;
    case T::CardPayDoc:
    case T::CardRecDoc:
        filter.refTable = {T::BankAccounts};
        filter.currencyRef = currency;
        break;
    case T::FishPayDoc:
        filter.refTable = {T::BankAccounts, T::CashBox};
        break;
    case T::FishRecDoc:
        filter.refTable = {T::BankAccounts};
        break;
    default:
        break;
    }
    Q_UNUSED(from);
    filter.refreshFromServer = true;
    // An old search text or page number would otherwise apply to the new list, which might then
    // open on a page it does not have.
    filter.contain.clear();
    filter.page = 1;
}

std::optional<Account> moneyAccountOfKind(TransType kind, qint64 currencyRef, bool kurdishEdition)
{
    switch (familyOf(kind)) {
    case KindFamily::Cash:
        // In the Kurdish edition the currency id is used directly as the cash box id, so currency
        // 3 looks up cash box 3.
        return kurdishEdition ? findCashboxById(currencyRef).account : defaultCashBox().account;
    case KindFamily::Card:
    case KindFamily::Voucher:
        return defaultBankAccount().account;
    case KindFamily::None:
        break;
    }
    return std::nullopt;
}

namespace {

// A currency's rate into the default one as a multiplier and a divisor: 1 : 1 for the default
// currency itself, else its stored row into the default currency, or the stored row from the
// default currency into it turned round; none without either.
std::optional<std::pair<double, double>> rateIntoDefault(qint64 currency)
{
    const qint64 def = defaultCurrency().id;
    if (currency == 0 || currency == def)
        return std::pair {1.0, 1.0};
    // Both factors must be positive, which keeps the divisions in docRateBetween defined.
    const auto usable = [](const Market &m) {
        return m.id > 0 && m.currencyRatioM > 0 && m.currencyRatioD > 0;
    };
    for (const Market &m : marketRates())
        if (usable(m) && m.currencyFromRef == currency && m.currencyToRef == def)
            return std::pair {m.currencyRatioM, m.currencyRatioD};
    // A second pass, so that a direct row wins wherever it stands in the list. A row from the
    // default currency with 1 : 1500 comes back as 1500 : 1.
    for (const Market &m : marketRates())
        if (usable(m) && m.currencyFromRef == def && m.currencyToRef == currency)
            return std::pair {m.currencyRatioD, m.currencyRatioM};
    return std::nullopt;
}

} // namespace

std::optional<Market> docRateBetween(qint64 fromCurrency, qint64 toCurrency)
{
    const qint64 def = defaultCurrency().id;
    // Currency 0 is read as the default currency, so 0 against the default's own id is also 1 : 1.
    if ((fromCurrency == 0 ? def : fromCurrency) == (toCurrency == 0 ? def : toCurrency))
        return initMarket(1.0, 1.0);
    const Market looked = findExchangeRate(fromCurrency, toCurrency);
    // Only a row with a positive id is a stored rate.
    if (looked.id > 0)
        return looked;
    // The lookup's made-up answer is one to one whenever the default currency is a side:
    // the rate goes through the two currencies' rates into the default one instead.
    const auto from = rateIntoDefault(fromCurrency);
    const auto to = rateIntoDefault(toCurrency);
    if (!from || !to)
        return std::nullopt;
    // Converts into the default currency by the first rate and out of it by the second, turned
    // round. With 1 : 1500 for the from currency and 4 : 1 for the to currency, over is 1 and
    // under is 6000, so rateD becomes 6000: 6000 units make 4 in the default currency, which is 1
    // unit of the other.
    const double over = from->first * to->second;
    const double under = from->second * to->first;
    Market rate = initMarket(1.0, 1.0);
    rate.currencyFromRef = fromCurrency;
    rate.currencyToRef = toCurrency;
    // One of the two is 1, as every rate is written.
    if (over >= under)
        rate.currencyRatioM = over / under;
    else
        rate.currencyRatioD = under / over;
    return rate;
}

Doc docWithChosenAccount(const Doc &doc, DocSide side, const Account &account, bool kurdishEdition)
{
    const bool from = side == DocSide::From;
    const TransType kind = doc.type;
    const Trans &chosenLine = from ? doc.from : doc.to;
    const Trans &otherLine = from ? doc.to : doc.from;
    // True for the from side of a receipt and the to side of a payment. For the other kinds it is
    // false, so the chosen line takes the account's currency.
    const bool partySide = isMoneyDocKind(kind) && (from == isReceipt(kind));

    // The chosen line's currency: the account's, except on the party side of a money kind.
    const qint64 currency = partySide ? chosenLine.currencyRef : account.currencyRef;
    const Market own = findExchangeRate(account.currencyRef, std::nullopt);
    const qint64 fromCurrency = from ? account.currencyRef : otherLine.currencyRef;
    const qint64 toCurrency = from ? otherLine.currencyRef : account.currencyRef;
    const std::optional<Market> between = docRateBetween(fromCurrency, toCurrency);

    Account other = from ? doc.AccountTo : doc.AccountFrom;
    const qint64 otherRef = from ? doc.accountToRef : doc.accountFromRef;
    Trans otherOut = otherLine;
    // Choosing the party also fills in the money side, but only while that side has no reference;
    // an account picked earlier stays. An account with id 0 counts as not found.
    if (partySide && otherRef == 0) {
        if (const std::optional<Account> money
            = moneyAccountOfKind(kind, chosenLine.currencyRef, kurdishEdition);
            money && money->id != 0) {
            other = *money;
            otherOut = transCopyWith(otherLine, {.type = kind,
                                                 .idRef = 0,
                                                 .account = *money,
                                                 .accountRef = money->id,
                                                 .codingRef = money->codingRef,
                                                 .currencyRef = money->currencyRef,
                                                 .currencyRatioM = own.currencyRatioM,
                                                 .currencyRatioD = own.currencyRatioD});
        }
    }
    const Trans chosenOut = transCopyWith(chosenLine, {.type = kind,
                                                       .idRef = 0,
                                                       .account = account,
                                                       .accountRef = account.id,
                                                       .codingRef = account.codingRef,
                                                       .currencyRef = currency,
                                                       .currencyRatioM = own.currencyRatioM,
                                                       .currencyRatioD = own.currencyRatioD});
    DocChanges c;
    c.from = from ? chosenOut : otherOut;
    c.to = from ? otherOut : chosenOut;
    // No rate known between the two: none is made up; the form asks for it.
    c.rateM = between ? between->currencyRatioM : 0.0;
    // 0 over 1 keeps the division in converted defined: the to line becomes 0, and docRateShown
    // shows 0 until a rate is typed.
    c.rateD = between ? between->currencyRatioD : 1.0;
    // If the other side's account has no id, its previous reference is kept, so choosing one side
    // does not wipe the other's reference.
    if (from) {
        c.AccountFrom = account;
        c.accountFromRef = account.id;
        c.AccountTo = other;
        c.accountToRef = other.id != 0 ? other.id : otherRef;
    } else {
        c.AccountTo = account;
        c.accountToRef = account.id;
        c.AccountFrom = other;
        c.accountFromRef = other.id != 0 ? other.id : otherRef;
    }
    return docCopyWith(doc, c);
}

// The first row stored in exactly this direction decides: a multiplier other than 1 means
// multiply, so 1 : 1500 divides. Without such a row the two currencies' own rates are compared.
bool conversionMultiplies(qint64 fromCurrency, qint64 toCurrency)
{
    for (const Market &row : marketRates())
        if (row.currencyFromRef == fromCurrency && row.currencyToRef == toCurrency)
            return row.currencyRatioM != 1.0;
    const Market a = marketRateOf(fromCurrency);
    const Market b = marketRateOf(toCurrency);
    // With both multipliers at 1 the smaller divisor belongs to the currency worth more, and going
    // from it to the other multiplies. Divisors 1 and 1500 give true, 1500 and 1 give false.
    if (a.currencyRatioM == 1.0 && b.currencyRatioM == 1.0)
        return a.currencyRatioD < b.currencyRatioD;
    return a.currencyRatioM > b.currencyRatioM;
}

// Writes both sides, so an amount left on the opposite side is cleared: 250 on the debtor side
// gives debtor 250 and creditor 0.
Trans lineWithAmount(const Trans &line, bool debtorSide, double amount)
{
    return transCopyWith(line, {.creditor = debtorSide ? 0.0 : amount,
                                .debtor = debtorSide ? amount : 0.0});
}

// Both lines get the same number and the rate plays no part, which fits lines in one currency.
Doc docWithAmount(const Doc &doc, double amount)
{
    return docCopyWith(doc, {.from = lineWithAmount(doc.from, isFromLineDebtor(doc.type), amount),
                             .to = lineWithAmount(doc.to, isToLineDebtor(doc.type), amount)});
}

namespace {

// With 1 : 1500, an amount of 3000 becomes 2. Zero returns early, so an empty amount gives 0 even
// when the rate cannot be divided by.
double converted(const Doc &doc, double fromAmount)
{
    return fromAmount == 0 ? 0.0 : fromAmount * doc.rateM / doc.rateD;
}

} // namespace

// The from amount stays and the rate is worked out from the two amounts. From 3000 to 2 gives 1 :
// 1500 when the pair divides; from 2 to 3000 gives 1500 : 1 when it multiplies. If the amount that
// would be divided by is 0, the rate falls back to 1 : 1.
Doc docWithToLineAmount(const Doc &doc, double amount)
{
    const double fromAmount = docFromLineAmount(doc);
    DocChanges c;
    c.to = lineWithAmount(doc.to, isToLineDebtor(doc.type), amount);
    if (conversionMultiplies(doc.from.currencyRef, doc.to.currencyRef)) {
        c.rateM = fromAmount > 0 ? amount / fromAmount : 1.0;
        c.rateD = 1.0;
    } else {
        c.rateM = 1.0;
        c.rateD = amount > 0 ? fromAmount / amount : 1.0;
    }
    return docCopyWith(doc, c);
}

Doc docWithFromLineAmount(const Doc &doc, double amount)
{
    return docCopyWith(doc, {.from = lineWithAmount(doc.from, isFromLineDebtor(doc.type), amount),
                             .to = lineWithAmount(doc.to, isToLineDebtor(doc.type),
                                                  converted(doc, amount))});
}

Doc docWithRateValue(const Doc &doc, double rate)
{
    // Zero or a negative value leaves the document unchanged, so neither factor can become 0 here.
    if (rate <= 0)
        return doc;
    Doc out = doc;
    if (conversionMultiplies(doc.from.currencyRef, doc.to.currencyRef)) {
        out.rateM = rate;
        out.rateD = 1.0;
    } else {
        out.rateM = 1.0;
        out.rateD = rate;
    }
    // Must follow the new factors, since converted reads them from out. The items hold copies of
    // the lines and are therefore rebuilt afterwards.
    out.to = lineWithAmount(out.to, isToLineDebtor(out.type), converted(out, docFromLineAmount(out)));
    out.items = {out.from, out.to};
    return out;
}

// 1500 : 1 and 1 : 1500 both show 1500. This relies on one factor being 1, as docWithRateValue and
// docWithToLineAmount write it; for 3 : 2 only the 3 would show.
double docRateShown(const Doc &doc)
{
    return doc.rateM != 1.0 ? doc.rateM : doc.rateD;
}

// Other kinds never show the rate row, even with differing currencies; prepareDocSave refuses
// those lines.
bool showsLineCurrencies(const Doc &doc)
{
    return (doc.type == T::Transfer || doc.type == T::Capitals)
        && doc.from.currencyRef != doc.to.currencyRef;
}

} // namespace kv
