/*
 * Builds the GraphQL texts of the accounting operations and the variable maps of their list
 * queries; nothing is sent from here. The functions in gql join shared selections, variable
 * declarations and arguments into one text, and a key in a map must equal the $name that its text
 * declares. A variable left out of a request takes the default in the text, while one sent as null
 * stays null. The shared pieces are constants initialised from top to bottom, so each must stand
 * below those it is made of.
 */
#include "api/accounting_operations.h"

#include "api/list_variables.h"

namespace kv {

using namespace Qt::StringLiterals;

// The keys match the variables declared by transactions() and transactionLogs(), of which only the
// log declares $action. Each key set here goes in whatever the filter holds, so the defaults in
// the texts do not apply to them.
JsonMap transListVariables(const TransListFilter &f)
{
    JsonMap m;
    m.insert(u"page"_s, f.page);
    m.insert(u"take"_s, f.take);
    // Fixed to the date, where the text alone would sort by id.
    m.insert(u"orderbyField"_s, u"date"_s);
    m.insert(u"orderbyType"_s, f.orderbyType);
    m.insert(u"accountRef"_s, f.accountRef);
    m.insert(u"ownerRef"_s, f.ownerRef);
    m.insert(u"currencyRef"_s, f.currencyRef);
    m.insert(u"codingRefNot"_s, f.codingRefNot);
    m.insert(u"codingRefNots"_s, detail::indexList(f.codingRefNots));
    m.insert(u"codingRef"_s, f.codingRef);
    m.insert(u"idRef"_s, f.idRef);
    m.insert(u"contain"_s, f.contain);
    m.insert(u"type"_s, f.type);
    // The text declares $typerefs as a list of Int, so the enums have to go out as numbers.
    m.insert(u"typerefs"_s, detail::enumIndexList(f.typerefs));
    detail::insertRangeBounds(m, f.dateRange);
    // A default node goes out whatever the filter holds; docListVariables() passes on f.fromId
    // instead.
    m.insert(u"fromId"_s, JsonNode());
    // The log's action letters; none chosen (or an empty text) asks for every kind.
    if (f.action && !f.action->isEmpty())
        m.insert(u"action"_s, *f.action);
    else
        m.insert(u"action"_s, JsonNode());
    return m;
}

// The variables of docs(). The newest documents come first: DESC is fixed here and overrides the
// ASC in the text, and the filter has no say in the order.
JsonMap docListVariables(const DocListFilter &f)
{
    JsonMap m;
    m.insert(u"page"_s, f.page);
    m.insert(u"take"_s, f.take);
    m.insert(u"orderbyField"_s, u"date"_s);
    m.insert(u"orderbyType"_s, u"DESC"_s);
    m.insert(u"creatorRef"_s, f.creatorRef);
    m.insert(u"confirmerRef"_s, f.confirmerRef);
    m.insert(u"contain"_s, f.contain);
    m.insert(u"typerefs"_s, detail::enumIndexList(f.typerefs));
    m.insert(u"statusRefs"_s, detail::indexList(f.statusRefs));
    detail::insertRangeBounds(m, f.dateRange);
    m.insert(u"fromId"_s, f.fromId);
    return m;
}

JsonMap codingListVariables(const ListQueryArgs &f)
{
    JsonMap m;
    m.insert(u"page"_s, f.page);
    m.insert(u"take"_s, f.take);
    m.insert(u"orderbyField"_s, u"id"_s);
    m.insert(u"orderbyType"_s, u"ASC"_s);
    // Reaches the server as categoryId, the name the filter in codings() gives to $type.
    m.insert(u"type"_s, f.type);
    return m;
}

// These are the two variables that bankUpdate() declares.
JsonMap bankVariables(const QString &name, qint64 id)
{
    JsonMap m;
    m.insert(u"id"_s, id);
    m.insert(u"name"_s, name);
    return m;
}

namespace {

// With the owner, which the offline lists filter on.
const QString lineSel = u"id date codingRef accountRef typeRef iDRef docRef ownerRef description creditor "
                        u"debtor creditorRemain debtorRemain creditorReserved debtorReserved "
                        u"currencyRef currencyRatioD currencyRatioM"_s;
const QString accountSel
    = u"id name codingRef currencyRef debtor creditor first remain refID refTable"_s;
const QString codingSel = u"id name type account"_s;
// The same ten fields as accountSel in another order, for the account nested in a bank account or
// a cash box.
const QString ledgerSel
    = u"id name first creditor debtor remain currencyRef codingRef refTable refID"_s;
// Brings its own braces, unlike the other selections, so it can directly follow a field name such
// as AccountFrom.
const QString shortAccount = u"{ id refID codingRef name creditor debtor remain }"_s;
// Nests the ledger account and the first transaction, so one reply holds the whole bank account. A
// field added to lineSel is asked for here, in cash boxes, in documents and in both transaction
// lists.
const QString bankAccountSel = u"id bankRef Bank { id name } type name description cardNumber "
                               u"date account { "_s
    + ledgerSel + u" } FirstTransaction { "_s + lineSel + u" }"_s;
const QString cashBoxSel = u"id name type date currencyRef description account { "_s + ledgerSel
    + u" } FirstTransaction { "_s + lineSel + u" }"_s;
const QString docSel = u"id date refTable refID statusRef accountFromRef accountToRef creatorRef "
                       u"confirmerRef rateM rateD subject info AccountFrom "_s
    + shortAccount + u" AccountTo "_s + shortAccount
    + u" Creator { id name } Confirmer { id name } creditor debtor Transactions { "_s + lineSel
    + u" }"_s;
// Field names go to the server as spelled here, recived included, so they must match its schema
// and not the dictionary.
const QString cashSel = u"id date amount description type cashboxRef currencyRef currencyRatioD "
                        u"currencyRatioM customerRef visitorRef recived Customer { name id }"_s;

// The flag adds the account's id and name inside each settlement's Transaction. The queries ask
// for them; the create, update and remove mutations do not. The closing braces end Transaction and
// then Settlements.
QString settleSel(bool withAccount)
{
    return u"id date refTable refID statusRef accountFromRef accountToRef creatorRef "
           u"confirmerRef sumCreditor sumDebtor rateM rateD subject AccountFrom "_s
        + shortAccount + u" AccountTo "_s + shortAccount
        + u" Creator { id name } Confirmer { id name } Settlements { id row "
          u"settlementHeaderRef statusRef debtor creditor transactionRef Transaction { id date "
          u"docRef accountRef codingRef typeRef iDRef debtor creditor currencyRef description"_s
        + (withAccount ? u" Account { id name }"_s : QString()) + u" } }"_s;
}

const QString transVariables
    = u"$page: Int, $take: Int, $orderbyField: TransactionField! = id, $orderbyType: "
      u"OrderDirection = ASC"_s;
// Every variable declared here is used by transArguments except $from and $to, which the two
// callers place in the range they add. GraphQL rejects a text that declares a variable and does
// not use it.
const QString transFilterVariables
    = u"$accountRef: Int, $codingRef: Int, $codingRefNot: Int, $codingRefNots: [Int!], "
      u"$ownerRef: Int, $idRef: Int, $fromId: Int, $type: Int, $currencyRef: Int, $contain: "
      u"String, $typerefs: [Int!], $from: DateTime2 = null, $to: DateTime2 = null"_s;
// Ends with the filter's brace still open so that a caller can add more filter fields. Whoever
// uses it must close the filter and the argument list.
const QString transArguments
    = u"pagination: {page: $page, take: $take}, orderby: {field: $orderbyField, sortType: "
      u"$orderbyType}, filter: {accountRef: $accountRef, codingRef: $codingRef, codingRefNots: "
      u"$codingRefNots, codingRefNot: $codingRefNot, ownerRef: $ownerRef, idRef: $idRef, type: "
      u"$type, currencyRef: $currencyRef, fromId: $fromId, contain: $contain, typeRef: "
      u"$typerefs"_s;

// Leaves out $subject and $date because their defaults differ between create and update. The
// accounts, the creator and the confirmer have no default, so when left out their fields are
// simply absent from the input.
const QString docHeaderVariables
    = u"$refTable: Int = 1, $refID: Int = 1, $statusRef: Int = 0, $accountFromRef: Int, "
      u"$accountToRef: Int, $creatorRef: Int, $confirmerRef: Int, $rateM: Float = 1, $rateD: "
      u"Float = 1"_s;
// Uses $subject and $date, which docHeaderVariables does not declare, so each text built on it has
// to declare both. The surrounding braces are the caller's as well.
const QString docHeaderArguments
    = u"refID: $refID, statusRef: $statusRef, accountFromRef: $accountFromRef, accountToRef: "
      u"$accountToRef, creatorRef: $creatorRef, confirmerRef: $confirmerRef, rateM: $rateM, "
      u"rateD: $rateD, refTable: $refTable, subject: $subject, date: $date"_s;

const QString listVariables
    = u"$page: Int, $take: Int, $orderbyType: OrderDirection = ASC, $contain: String"_s;
// Closed on all sides, unlike transArguments. It sends a sort direction without a field, so the
// order's field is left to the server.
const QString listArguments = u"pagination: {page: $page, take: $take}, orderby: {sortType: "
                              u"$orderbyType}, filter: {contain: $contain}"_s;

// Builds an operation with an id as its only variable. The name serves as both operation name and
// root field, and so is the key of the result in the reply's data.
QString byId(const QString &name, const QString &defaultId, const QString &selection,
             const QString &kind = u"query"_s)
{
    // For Cashbox with default 1 this gives query Cashbox($id: Int = 1) { Cashbox(id: $id) { ... }
    // }. The default id applies whenever a request carries none, in the remove mutations too, so
    // callers have to send the id.
    return kind + u' ' + name + u"($id: Int = "_s + defaultId + u") { "_s + name
        + u"(id: $id) { "_s + selection + u" } }"_s;
}

} // namespace

namespace gql {

QString accounts()
{
    // The sort field's variable is called $AccountField here and not $orderbyField as in the other
    // lists, so a map for this text needs that key.
    return u"query Accounts($page: Int, $take: Int = 200, $contain: String, $orderbyType: "
           u"OrderDirection = ASC, $AccountField: AccountField = id, $refID: Int = 0, "
           u"$codingRef: Int = 0, $groupRef: Int = 0, $refTable: [Int!] = [], "
           u"$firstSupplyCustomer: Int = 0, $currencyRef: Int = 0) { Accounts(orderby: {field: "
           u"$AccountField, sortType: $orderbyType}, pagination: {page: $page, take: $take}, "
           u"filter: {contain: $contain, refTable: $refTable, refID: $refID, codingRef: "
           u"$codingRef, groupRef: $groupRef, firstSupplyCustomer: $firstSupplyCustomer, "
           u"currencyRef: $currencyRef}) { "_s
        + accountSel + u" } }"_s;
}
QString account()
{
    return byId(u"Account"_s, u"1103000011"_s, accountSel);
}
QString codings()
{
    // $type filters the field categoryId. A request without $take gets at most 1000 codings asked
    // for.
    return u"query Codings($page: Int = 1, $take: Int = 1000, $orderbyField: CodingField! = id, "
           u"$orderbyType: OrderDirection = ASC, $type: Int = 7) { Codings(pagination: {page: "
           u"$page, take: $take}, orderby: {field: $orderbyField, sortType: $orderbyType}, "
           u"filter: {categoryId: $type}) { "_s
        + codingSel + u" } }"_s;
}
// One coding under the data key "Codings".
QString coding()
{
    // Here $id is required and has no default, so a request without it is refused where one built
    // by byId() would run on its default.
    return u"query Codings($id: Int!) { Codings: Coding(id: $id) { "_s + codingSel + u" } }"_s;
}
QString codingCreate()
{
    return u"mutation CodingCreate($type: Int = 7, $account: Int = 73, $name: String = \"\") { "
           u"CodingCreate(newCodingData: {type: $type, account: $account, name: $name}) { "_s
        + codingSel + u" } }"_s;
}
QString codingUpdate()
{
    // All fields are sent on every update. A variable left out does not mean unchanged: a request
    // with only id and name also writes type 7 and account 73.
    return u"mutation CodingUpdate($id: Int = 7304, $type: Int = 7, $account: Int = 73, $name: "
           u"String = \"\") { CodingUpdate(updateCodingData: {id: $id, type: $type, account: "
           u"$account, name: $name}) { "_s
        + codingSel + u" } }"_s;
}
QString codingRemove()
{
    return byId(u"CodingRemove"_s, u"73"_s, codingSel, u"mutation"_s);
}
QString transactions()
{
    // The text added after transArguments closes, in order, the range, the filter, the pending
    // argument list, and then opens the selection.
    return u"query transactions("_s + transVariables + u", "_s + transFilterVariables
        + u") { transactions("_s + transArguments + u", range: {from: $from, to: $to}}) { "_s
        + lineSel + u" Account { id name } } }"_s;
}
QString transactionLogs()
{
    // Works on a copy, since lineSel is shared. The cut of three characters relies on lineSel
    // starting with "id ": "id date codingRef" becomes "date codingRef". The text below asks for
    // id itself, right after key, so it is requested once.
    QString lineFromDate = lineSel;
    lineFromDate.remove(0, 3); // the log's lines carry `key` in place of their own id first
    return u"query transactionLogs("_s + transVariables + u", $action: String, "_s
        + transFilterVariables + u") { transactionLogs("_s + transArguments
        + u", action: $action, range: {from: $from, to: $to}}) { key id dateAct userAct action "_s
        + lineFromDate + u" Account { id name } } }"_s;
}
QString docs()
{
    // The list variables $typerefs and $statusRefs feed the filter fields typeRef and statusRef.
    // The date range is part of the filter, so the two braces after $to close both.
    return u"query Docs($page: Int, $take: Int = 200, $orderbyField: DocField! = date, "
           u"$orderbyType: OrderDirection = ASC, $contain: String, $creatorRef: Int, "
           u"$confirmerRef: Int, $fromId: Int, $typerefs: [Int!], $statusRefs: [Int!], $from: "
           u"DateTime2 = null, $to: DateTime2 = null) { Docs(pagination: {page: $page, take: "
           u"$take}, orderby: {field: $orderbyField, sortType: $orderbyType}, filter: "
           u"{creatorRef: $creatorRef, confirmerRef: $confirmerRef, fromId: $fromId, contain: "
           u"$contain, typeRef: $typerefs, statusRef: $statusRefs, range: {from: $from, to: "
           u"$to}}) { "_s
        + docSel + u" } }"_s;
}
QString doc()
{
    return byId(u"Doc"_s, u"108"_s, docSel);
}
QString docCreate()
{
    // Adds to the shared header an $idempotencyKey, which docUpdate() has no place for.
    // $Transactions is required and may not hold null, but an empty list is valid.
    return u"mutation DocCreate("_s + docHeaderVariables
        + u", $subject: String = \"\", $date: DateTime2 = \"\", $idempotencyKey: String, "
          u"$Transactions: [CreateTransactionInput!]!, $info: JSONObject) { "
          u"DocCreate(newdocData: {"_s
        + docHeaderArguments
        + u", idempotencyKey: $idempotencyKey, Transactions: $Transactions, info: $info}) { "_s
        + docSel + u" } }"_s;
}
QString docUpdate()
{
    // Differs from create in its id, in the lines' input type and in $addTransactionOnly, which is
    // false unless sent. A subject or date left out is sent as the default written here, so
    // callers should pass both.
    return u"mutation DocUpdate($id: Int = 145, "_s + docHeaderVariables
        + u", $subject: String = \"test\", $date: DateTime2 = \"2022-01-01\", "
          u"$addTransactionOnly: Boolean = false, $Transactions: [UpdateTransactionInput!]!, "
          u"$info: JSONObject) { DocUpdate(updatedocData: {id: $id, "_s
        + docHeaderArguments
        + u", addTransactionOnly: $addTransactionOnly, Transactions: $Transactions, info: "
          u"$info}) { "_s
        + docSel + u" } }"_s;
}
QString docRemove()
{
    return byId(u"DocRemove"_s, u"135"_s, docSel, u"mutation"_s);
}
QString banks()
{
    return u"query Banks("_s + listVariables + u") { Banks("_s + listArguments
        + u") { id name } }"_s;
}
QString bank()
{
    // Like coding(), it insists on an id.
    return u"query Bank($id: Int!) { Bank(id: $id) { id name } }"_s;
}
QString bankCreate()
{
    // A request without $description sends an empty one.
    return u"mutation BankCreate($name: String = \"test\", $description: String = \"\") { "
           u"BankCreate(newBankData: {name: $name, description: $description}) { id name } }"_s;
}
QString bankUpdate()
{
    // The record holds no description: one sent would overwrite the server's.
    return u"mutation BankUpdate($id: Int = 2, $name: String = \"445sf\") { "
           u"BankUpdate(updateBankData: {id: $id, name: $name}) { id name } }"_s;
}
QString bankRemove()
{
    return byId(u"BankRemove"_s, u"3"_s, u"id name"_s, u"mutation"_s);
}
QString bankAccounts()
{
    // The field names in the reply follow the root field, so the list arrives under Bankaccounts,
    // with a lower-case a.
    return u"query Bankaccounts("_s + listVariables + u") { Bankaccounts("_s + listArguments
        + u") { "_s + bankAccountSel + u" } }"_s;
}
QString bankAccount()
{
    return byId(u"Bankaccount"_s, u"1"_s, bankAccountSel);
}
namespace {
QString bankAccountWrite(bool update)
{
    // Create and update share one text and differ in five places: the name, the $id variable, the
    // input type, the argument name and the id inside it. With false it gives BankaccountCreate,
    // CreateTransactionInput and newBankaccountData; with true BankaccountUpdate,
    // UpdateTransactionInput and updateBankaccountData with id: $id. The variable is named
    // $transaction while the input field is FirstTransaction.
    const QString name = update ? u"BankaccountUpdate"_s : u"BankaccountCreate"_s;
    return u"mutation "_s + name + u'(' + (update ? u"$id: Int = 1, "_s : QString())
        + u"$bankRef: Int = 1, $type: String = \"\", $name: String = \"\", $date: DateTime2 = "
          u"\"2022-01-01\", $description: String = \"\", $cardNumber: String = \"\", "
          u"$transaction: "_s
        + (update ? u"Update"_s : u"Create"_s) + u"TransactionInput!) { "_s + name + u'('
        + (update ? u"updateBankaccountData: {id: $id, "_s : u"newBankaccountData: {"_s)
        + u"bankRef: $bankRef, type: $type, name: $name, date: $date, description: "
          u"$description, cardNumber: $cardNumber, FirstTransaction: $transaction}) { "_s
        + bankAccountSel + u" } }"_s;
}
QString cashBoxWrite(bool update)
{
    // Built like bankAccountWrite(), with a currency in place of the bank and card. $transaction
    // has no default, so an update must send the first transaction as well.
    const QString name = update ? u"CashboxUpdate"_s : u"CashboxCreate"_s;
    return u"mutation "_s + name + u'(' + (update ? u"$id: Int = 0, "_s : QString())
        + u"$currencyRef: Int = 1, $type: Int = 0, $name: String = \"\", $date: DateTime2 = "
          u"\"2022-01-01\", $description: String = \"\", $transaction: "_s
        + (update ? u"Update"_s : u"Create"_s) + u"TransactionInput!) { "_s + name + u'('
        + (update ? u"updateCashboxData: {id: $id, "_s : u"newCashboxData: {"_s)
        + u"name: $name, currencyRef: $currencyRef, type: $type, date: $date, description: "
          u"$description, FirstTransaction: $transaction}) { "_s
        + cashBoxSel + u" } }"_s;
}
QString cashWrite(bool update)
{
    // Carries no transaction, only an amount with its currency and ratios. $type is a Boolean
    // here, where the cash box has an Int under the same name. The ratios default to 1.
    const QString name = update ? u"CashUpdate"_s : u"CashCreate"_s;
    return u"mutation "_s + name + u'(' + (update ? u"$id: Int = 0, "_s : QString())
        + u"$visitorRef: Int = 3, $customerRef: Int = 3, $date: DateTime2 = \"2022-01-01\", "
          u"$type: Boolean = true, $description: String = \"\", $amount: Float = 0, "
          u"$cashboxRef: Int = 1, $currencyRef: Int = 1, $currencyRatioM: Float = 1, "
          u"$currencyRatioD: Float = 1) { "_s
        + name + u'(' + (update ? u"updateCashData: {id: $id, "_s : u"newCashData: {"_s)
        + u"amount: $amount, description: $description, type: $type, date: $date, customerRef: "
          u"$customerRef, visitorRef: $visitorRef, cashboxRef: $cashboxRef, currencyRef: "
          u"$currencyRef, currencyRatioM: $currencyRatioM, currencyRatioD: $currencyRatioD}) "
          u"{ "_s
        + cashSel + u" } }"_s;
}
QString settlementWrite(bool update)
{
    // Shares the document header and supplies the $subject and $date that it needs. The defaults
    // are pasted between escaped quotes: create gets "" for both, update gets "test" and
    // "2022-01-01". The items are SettlementDto inputs with the prefix Create or Update, and the
    // list itself is required.
    const QString name = update ? u"SettlementUpdate"_s : u"SettlementCreate"_s;
    return u"mutation "_s + name + u'(' + (update ? u"$id: Int = 145, "_s : QString())
        + docHeaderVariables + u", $subject: String = \""_s + (update ? u"test"_s : QString())
        + u"\", $date: DateTime2 = \""_s + (update ? u"2022-01-01"_s : QString())
        + u"\", $SettlementItems: ["_s + (update ? u"Update"_s : u"Create"_s)
        + u"SettlementDto!]!) { "_s + name + u'('
        + (update ? u"updateSettlementData: {id: $id, "_s : u"newSettlementData: {"_s)
        + docHeaderArguments + u", SettlementItems: $SettlementItems}) { "_s + settleSel(false)
        + u" } }"_s;
}
} // namespace
QString bankAccountCreate()
{
    return bankAccountWrite(false);
}
QString bankAccountUpdate()
{
    return bankAccountWrite(true);
}
QString bankAccountRemove()
{
    return byId(u"BankaccountRemove"_s, u"5"_s, bankAccountSel, u"mutation"_s);
}
QString cashBoxes()
{
    // Cashboxs is the server's field name and the key of the reply's data, so the spelling has to
    // stay.
    return u"query Cashboxs("_s + listVariables + u") { Cashboxs("_s + listArguments + u") { "_s
        + cashBoxSel + u" } }"_s;
}
QString cashBox()
{
    return byId(u"Cashbox"_s, u"1"_s, cashBoxSel);
}
QString cashBoxCreate()
{
    return cashBoxWrite(false);
}
QString cashBoxUpdate()
{
    return cashBoxWrite(true);
}
QString cashBoxRemove()
{
    return byId(u"CashboxRemove"_s, u"0"_s, cashBoxSel, u"mutation"_s);
}
QString cash()
{
    return byId(u"Cash"_s, u"0"_s, cashSel);
}
QString cashCreate()
{
    return cashWrite(false);
}
QString cashUpdate()
{
    return cashWrite(true);
}
QString cashRemove()
{
    return byId(u"CashRemove"_s, u"0"_s, cashSel, u"mutation"_s);
}
QString settlement()
{
    // Asks for the accounts of the settled transactions, which the replies to the write mutations
    // leave out.
    return byId(u"Settlement"_s, u"402"_s, settleSel(true));
}
QString settlementByRef()
{
    // Finds a settlement by the record it belongs to, not by its own id. Both parts are required,
    // since refID alone does not say which table it points into. The selection is that of
    // settlement(), so both replies have the same shape.
    return u"query SettlementByRef($refTable: Int!, $refID: Int!) { SettlementByRef(refTable: "
           u"$refTable, refID: $refID) { "_s
        + settleSel(true) + u" } }"_s;
}
QString settlementCreate()
{
    return settlementWrite(false);
}
QString settlementUpdate()
{
    return settlementWrite(true);
}
QString settlementRemove()
{
    // Uses the selection without accounts, as create and update do, so the replies of all three
    // mutations have one shape.
    return byId(u"SettlementRemove"_s, u"135"_s, settleSel(false), u"mutation"_s);
}

} // namespace gql

} // namespace kv
