/*
 * Composes the GraphQL texts for cheques, inouts, instalments, visits, places and trackings, one
 * function for each operation. The functions return text alone; variables are supplied separately
 * when it is sent. Shared selections, variable declarations and input objects are constants, which
 * byId, write and visitList join into whole operations. A variable that is not supplied takes the
 * default in its declaration, so the defaults here are real values that reach the operation.
 * Declarations and the inputs that use them come in pairs and must name the same variables.
 */
#include "api/field_operations.h"

namespace kv::gql {

using namespace Qt::StringLiterals;

namespace {

// Shared by the chequePays and Chequerecs lists. $page has no default, while $take falls back to
// 100. Spellings such as expireyDate are names in the server's schema and cannot be changed here
// alone.
const QString chequeListVars
    = u"$page: Int, $take: Int = 100, $orderbyType: OrderDirection = ASC, "
      u"$orderbyField: ChequeField = ExpireyDate, $customerRef: Int = 0, $systemState: Int = 0, "
      u"$contain: String = \"\", $lastActRef: [Int!] = [], $expireyDateFrom: DateTime2 = null, "
      u"$expireyDateTo: DateTime2 = null, $exportDateFrom: DateTime2 = null, "
      u"$exportDateTo: DateTime2 = null, $dateLastActFrom: DateTime2 = null, "
      u"$dateLastActTo: DateTime2 = null"_s;
// Uses each variable that chequeListVars declares. GraphQL rejects a declared variable that is not
// used, as well as a used one that is not declared, so a filter is added to or removed from both
// constants.
const QString chequeListArgs
    = u"orderby: {field: $orderbyField, sortType: $orderbyType}, "
      u"pagination: {page: $page, take: $take}, "
      u"filter: {expireyDate: {from: $expireyDateFrom, to: $expireyDateTo}, "
      u"exportDate: {from: $exportDateFrom, to: $exportDateTo}, "
      u"dateLastAct: {from: $dateLastActFrom, to: $dateLastActTo}, lastActRef: $lastActRef, "
      u"customerRef: $customerRef, systemState: $systemState, contain: $contain}"_s;
const QString payFields
    = u"id serial exportDate expireyDate customerRef accountRef lastActRef dateLastAct amount "
      u"description currentYear toPerson sayadNo systemState"_s;
// Constants in one file are initialised from top to bottom, so this has to stay below payFields,
// and likewise for the other constants built from earlier ones.
const QString payRow = payFields + u" Customer { name } Bankaccount { name }"_s;
// The record without joined names, which the create and update answers use; recRow adds the names
// of the four linked records for the reads.
const QString recRecord
    = u"id serial exportDate expireyDate amount bankName customerRef lastActRef dateLastAct "
      u"description toPerson accountNumber accountOwner bankAccountRef personRef cashboxRef "
      u"sayadNo systemState"_s;
const QString recRow = recRecord
    + u" Customer { id name } Bankaccount { name } Person { name } Cashbox { name }"_s;

const QString inoutSel
    = u"id docID date amount recPayAmount description type customerRef projectRef subRef "
      u"currencyRef currencyRatioD currencyRatioM Customer { name id } Category { name id }"_s;
// $id is not declared here, so that inoutCreate can use the list as it is; inoutUpdate puts $id in
// front. The visit, place and instalment lists follow the same pattern.
const QString inoutVars
    = u"$subRef: Int = 7302, $customerRef: Int = 1, $projectRef: Int = 1, "
      u"$date: DateTime2 = \"2022-01-01\", $type: Boolean = true, $description: String = \"\", "
      u"$amount: Float = 0, $recPayAmount: Float = 0, $currencyRef: Int = 0, "
      u"$currencyRatioD: Float = 0, $currencyRatioM: Float = 0"_s;
const QString inoutInput
    = u"amount: $amount, recPayAmount: $recPayAmount, description: $description, type: $type, "
      u"date: $date, subRef: $subRef, customerRef: $customerRef, projectRef: $projectRef, "
      u"currencyRef: $currencyRef, currencyRatioD: $currencyRatioD, "
      u"currencyRatioM: $currencyRatioM"_s;

const QString itemSel
    = u"id amount amountRecive expireDate recive docRef recDate instalmentRef description"_s;
const QString planHead
    = u"id code type totalAmount preAmount discount amount receivedAmount itemCount itemAmount "
      u"countPay periodCount periodType startDate"_s;
const QString planTail = u"completed docRef description info"_s;
// The single space matters: planHead ends and planTail begins without one, so the join would
// otherwise read "startDatecompleted" and ask for a field of that name.
const QString planSel = planHead + u' ' + planTail
    + u" customerRef Customer { id name } items { "_s + itemSel + u" }"_s;
// Asks for the same fields as planSel, with the customer part before planTail instead of after it.
const QString planReadSel = planHead + u" customerRef Customer { id name } "_s + planTail
    + u" items { "_s + itemSel + u" }"_s;
const QString planListVars
    = u"$page: Int, $take: Int = 10, $orderbyType: OrderDirection = ASC, $contain: String, "
      u"$from: DateTime2, $to: DateTime2, $fromItemExpire: DateTime2, $toItemExpire: DateTime2, "
      u"$fromItemRecive: DateTime2, $toItemRecive: DateTime2, $customerRef: Int = 0, "
      u"$userid: Int = 0, $statusRefs: [Int!]"_s;
// Where a variable has no default and is not supplied, such as $from or $contain, GraphQL leaves
// that field out of the filter object. The cheque lists differ: their dates default to null, so an
// explicit null is passed.
const QString planListArgs
    = u"pagination: {page: $page, take: $take}, orderby: {sortType: $orderbyType}, "
      u"filter: {contain: $contain, range: {from: $from, to: $to}, "
      u"rangeItemExpire: {from: $fromItemExpire, to: $toItemExpire}, "
      u"rangeItemRecive: {from: $fromItemRecive, to: $toItemRecive}, "
      u"customerId: $customerRef, statusRefs: $statusRefs, userid: $userid}"_s;
// $Items is the one variable here that must be supplied: its type is non-null and it has no
// default. An empty list is accepted by the type, a null list or null element is not. The name has
// a capital I, although the input field is items.
const QString planVars
    = u"$code: String = \"\", $amount: Float = 0, $type: Int = 0, $discount: Float = 0, "
      u"$totalAmount: Float = 0, $preAmount: Float = 0, $receivedAmount: Float = 0, "
      u"$itemCount: Int = 1, $itemAmount: Float = 0, $countPay: Int = 0, $periodCount: Int = 0, "
      u"$periodType: Int = 0, $completed: Boolean = false, $docRef: Int, $customerRef: Int = 3, "
      u"$description: String = \"\", $info: String = \"\", $startDate: DateTime2 = \"2024-02-01\", "
      u"$Items: [CreateInstalmentItem!]!"_s;
const QString planInput
    = u"type: $type, discount: $discount, amount: $amount, itemCount: $itemCount, "
      u"itemAmount: $itemAmount, countPay: $countPay, code: $code, totalAmount: $totalAmount, "
      u"preAmount: $preAmount, receivedAmount: $receivedAmount, periodCount: $periodCount, "
      u"periodType: $periodType, completed: $completed, docRef: $docRef, "
      u"customerRef: $customerRef, description: $description, info: $info, "
      u"startDate: $startDate, items: $Items"_s;

const QString visitSel
    = u"id date dateNext description stayingTime visitorRef Visitor { id name } customerRef "
      u"Customer { id name } typeRef status Type { id name } latitudes longitudes position"_s;
// The idempotency key is not part of this list, because visitUpdate uses it too and does not send
// one; visitCreate appends the key to both the declaration and the input.
const QString visitVars
    = u"$visitorRef: Int = 4, $customerRef: Int = 4, $typeRef: Int = 1, $status: Int = 0, "
      u"$date: DateTime2 = \"2022-01-01\", $dateNext: DateTime2 = \"2022-01-01\", "
      u"$description: String = \"\", $stayingTime: Int = 0, $latitudes: Float = 0, "
      u"$longitudes: Float = 0, $position: String = \"\""_s;
const QString visitInput
    = u"date: $date, dateNext: $dateNext, visitorRef: $visitorRef, customerRef: $customerRef, "
      u"typeRef: $typeRef, status: $status, stayingTime: $stayingTime, "
      u"description: $description, latitudes: $latitudes, longitudes: $longitudes, "
      u"position: $position"_s;
// Visits and VisitLasts differ in the root name and in where $status is declared. The order of
// declarations has no meaning in GraphQL, so both take the same variables.
QString visitList(const QString &root, bool statusLast)
{
    // Carries its own comma and space, so it fits before $state or before $from without further
    // punctuation.
    const QString status = u"$status: Int, "_s;
    // Without $from and $to the range is 2020-01-01 to 2023-11-03, so a caller that wants later
    // visits must send $to. Variables typed like Int! = 0 may be left out but may not be null.
    // $customerRef and $visitorRef feed filter fields named customerId and visitorId.
    return u"query "_s + root + u"($page: Int, $take: Int, $orderbyField: VisitField! = id, "_s
        + u"$orderbyType: OrderDirection = ASC, $visitorRef: Int! = 0, $customerRef: Int! = 0, "_s
        + u"$typeRef: Int! = 0, "_s + (statusLast ? QString() : status)
        + u"$state: Int! = 0, $contain: String, "_s + (statusLast ? status : QString())
        + u"$from: DateTime2 = \"2020-01-01\", $to: DateTime2 = \"2023-11-03\") {\n  "_s + root
        + u"(pagination: {page: $page, take: $take}, "_s
          u"orderby: {field: $orderbyField, sortType: $orderbyType}, "_s
          u"filter: {customerId: $customerRef, visitorId: $visitorRef, typeRef: $typeRef, "_s
          u"status: $status, state: $state, contain: $contain, range: {from: $from, to: $to}}) "_s
          u"{ "_s
        + visitSel + u" }\n}\n"_s;
}

const QString placeSel = u"id name isParent parentID orderNumber childCount description"_s;
// These defaults are sent like any other value: a PlaceCreate without $name asks for a place named
// "545" under parent 1.
const QString placeVars
    = u"$parentID: Int = 1, $name: String = \"545\", $isParent: Boolean = true, "
      u"$childCount: Int = 0, $orderNumber: Int = 0, $description: String = \"545\""_s;
const QString placeInput
    = u"name: $name, isParent: $isParent, parentID: $parentID, childCount: $childCount, "
      u"orderNumber: $orderNumber, description: $description"_s;

// Has no description; trackings and trackingCreate append it, while tracking reads the record
// without it.
const QString trackingSel
    = u"id date visitorRef Visitor { id name } typeRef distance latitudes longitudes"_s;

// Builds an operation with one $id variable. idType holds the type and its default: "query",
// "inout" and "Int = 4" give query inout($id: Int = 4) { inout(id: $id) { ... } }. Because of that
// default a forgotten id is not refused but means record 4, so the caller has to send $id.
// argument renames the field's argument while the variable stays $id.
QString byId(const QString &kind, const QString &root, const QString &idType,
             const QString &selection, const QString &argument = u"id"_s)
{
    return kind + u' ' + root + u"($id: "_s + idType + u") {\n  "_s + root + u'(' + argument
        + u": $id) { "_s + selection + u" }\n}\n"_s;
}

// A write whose input object is built from the declared variables.
QString write(const QString &root, const QString &vars, const QString &inputName,
              const QString &input, const QString &selection)
{
    // root is both the operation name and the field, so the answer's key equals the operation
    // name. With PlaceCreate and newPlaceData the text is mutation PlaceCreate(vars) {
    // PlaceCreate(newPlaceData: {input}) { selection } }. vars and input must name the same
    // variables.
    return u"mutation "_s + root + u'(' + vars + u") {\n  "_s + root + u'(' + inputName + u": {"_s
        + input + u"}) { "_s + selection + u" }\n}\n"_s;
}

} // namespace

QString chequePays()
{
    return u"query chequePays("_s + chequeListVars + u") {\n  chequePays("_s + chequeListArgs
        + u") { "_s + payRow + u" }\n}\n"_s;
}
QString chequePay()
{
    return byId(u"query"_s, u"chequePay"_s, u"Int = 0"_s, payRow);
}
QString chequePayCreate()
{
    // lastActRef and dateLastAct are not part of a create; the update adds them. $systemState is a
    // String here, although the list filter declares it as Int.
    return write(u"chequePayCreate"_s,
                 u"$serial: String = \"18\", $exportDate: DateTime2 = \"2023-01-01\", "_s
                 u"$expireyDate: DateTime2 = \"2023-01-01\", $amount: Float = 12, "_s
                 u"$accountRef: Int = 1, $customerRef: Int = 2, $description: String = \"nothing\", "_s
                 u"$toPerson: String = \"me\", $currentYear: Boolean = true, "_s
                 u"$sayadNo: String = \"125\", $systemState: String = \"-\""_s,
                 u"newChequePayData"_s,
                 u"serial: $serial, exportDate: $exportDate, expireyDate: $expireyDate, "_s
                 u"amount: $amount, accountRef: $accountRef, customerRef: $customerRef, "_s
                 u"description: $description, toPerson: $toPerson, currentYear: $currentYear, "_s
                 u"sayadNo: $sayadNo, systemState: $systemState"_s,
                 payFields);
}
QString chequePayUpdate()
{
    // Each variable has a default and each one is put in the input, so a field the caller leaves
    // out is not kept as it was: without $amount the update sends 12, and without $lastActRef it
    // sends 7. The caller must therefore send the full record.
    return write(u"chequePayUpdate"_s,
                 u"$id: Int = 16, $serial: String = \"166\", $exportDate: DateTime2 = \"2023-01-01\", "_s
                 u"$expireyDate: DateTime2 = \"2023-01-01\", $amount: Float = 12, "_s
                 u"$accountRef: Int = 1, $customerRef: Int = 2, $description: String = \"nothing\", "_s
                 u"$toPerson: String = \"me\", $currentYear: Boolean = true, "_s
                 u"$sayadNo: String = \"125\", $systemState: String = \"-\", $lastActRef: Int = 7, "_s
                 u"$dateLastAct: DateTime2 = \"2023-07-25\""_s,
                 u"updateChequePayData"_s,
                 u"id: $id, serial: $serial, exportDate: $exportDate, expireyDate: $expireyDate, "_s
                 u"amount: $amount, accountRef: $accountRef, customerRef: $customerRef, "_s
                 u"description: $description, toPerson: $toPerson, currentYear: $currentYear, "_s
                 u"sayadNo: $sayadNo, systemState: $systemState, lastActRef: $lastActRef, "_s
                 u"dateLastAct: $dateLastAct"_s,
                 payFields);
}
QString chequePayRemove()
{
    // The default applies to removal as well: without $id this asks to remove cheque 15.
    return byId(u"mutation"_s, u"chequePayRemove"_s, u"Int = 15"_s, payRow);
}

QString chequeRecs()
{
    // The root is spelled Chequerecs, with a capital C and a small r, unlike chequePays. GraphQL
    // names are case-sensitive, and the answer comes under this same key.
    return u"query Chequerecs("_s + chequeListVars + u") {\n  Chequerecs("_s + chequeListArgs
        + u") { "_s + recRow + u" }\n}\n"_s;
}
QString chequeRec()
{
    return byId(u"query"_s, u"Chequerec"_s, u"Int = 0"_s, recRow);
}
QString chequeRecCreate()
{
    // $currentYear is sent, but recRecord does not select it, so the answer does not give it back.
    return write(u"ChequerecCreate"_s,
                 u"$serial: String = \"123\", $exportDate: DateTime2 = \"2022-01-01\", "_s
                 u"$expireyDate: DateTime2 = \"2022-01-01\", $amount: Float = 0, "_s
                 u"$bankName: String = \"\", $customerRef: Int = 2, $toPerson: String = \"\", "_s
                 u"$description: String = \"\", $accountNumber: String = \"\", "_s
                 u"$accountOwner: String = \"\", $currentYear: Boolean = true, "_s
                 u"$sayadNo: String = \"\", $systemState: String = \"\""_s,
                 u"newChequerecData"_s,
                 u"serial: $serial, exportDate: $exportDate, expireyDate: $expireyDate, "_s
                 u"amount: $amount, bankName: $bankName, customerRef: $customerRef, "_s
                 u"description: $description, toPerson: $toPerson, accountNumber: $accountNumber, "_s
                 u"accountOwner: $accountOwner, currentYear: $currentYear, sayadNo: $sayadNo, "_s
                 u"systemState: $systemState"_s,
                 recRecord);
}
QString chequeRecUpdate()
{
    // $lastActRef, $dateLastAct, $bankAccountRef, $personRef and $cashboxRef have no defaults:
    // left out, they are absent from the input, while an explicit null is passed on as null. The
    // other fields fall back to their defaults, for example an amount of 0.
    return write(u"ChequerecUpdate"_s,
                 u"$id: Int = 2, $serial: String = \"87\", $exportDate: DateTime2 = \"2022-01-01\", "_s
                 u"$expireyDate: DateTime2 = \"2022-01-01\", $amount: Float = 0, "_s
                 u"$bankName: String = \"\", $customerRef: Int = 2, $toPerson: String = \"\", "_s
                 u"$description: String = \"\", $accountNumber: String = \"\", "_s
                 u"$accountOwner: String = \"\", $currentYear: Boolean = true, $lastActRef: Int, "_s
                 u"$dateLastAct: DateTime2, $bankAccountRef: Int, $personRef: Int, "_s
                 u"$cashboxRef: Int, $sayadNo: String = \"\", $systemState: String = \"\""_s,
                 u"updateChequerecData"_s,
                 u"id: $id, serial: $serial, exportDate: $exportDate, expireyDate: $expireyDate, "_s
                 u"amount: $amount, bankName: $bankName, customerRef: $customerRef, "_s
                 u"description: $description, toPerson: $toPerson, accountNumber: $accountNumber, "_s
                 u"accountOwner: $accountOwner, currentYear: $currentYear, lastActRef: $lastActRef, "_s
                 u"dateLastAct: $dateLastAct, bankAccountRef: $bankAccountRef, "_s
                 u"personRef: $personRef, cashboxRef: $cashboxRef, sayadNo: $sayadNo, "_s
                 u"systemState: $systemState"_s,
                 recRecord);
}
QString chequeRecRemove()
{
    return byId(u"mutation"_s, u"ChequerecRemove"_s, u"Int = 0"_s,
                recRecord + u" Customer { id name }"_s);
}

QString inouts()
{
    // Two variables differ from those of the writes: $subref has a small r, where inoutVars has
    // $subRef, and $type is an Int here but a Boolean there. A variables map made for one does not
    // fit the other. The sort field is fixed to date, newest first unless $orderbyType says
    // otherwise.
    return u"query inouts($page: Int, $take: Int = 100, $from: DateTime2, $to: DateTime2, "_s
           u"$orderbyType: OrderDirection = DESC, $projectRef: Int = 0, $subref: Int = 0, "_s
           u"$contain: String, $ownerRef: Int = 0, $customerRef: Int = 0, $currencyRef: Int = 0, "_s
           u"$type: Int) {\n  inouts(filter: {range: {from: $from, to: $to}, "_s
           u"projectRef: $projectRef, type: $type, subRef: $subref, contain: $contain, "_s
           u"ownerRef: $ownerRef, customerRef: $customerRef, currencyRef: $currencyRef}, "_s
           u"pagination: {page: $page, take: $take}, orderby: {sortType: $orderbyType, "_s
           u"field: date}) { "_s
        + inoutSel + u" }\n}\n"_s;
}
QString inout()
{
    return byId(u"query"_s, u"inout"_s, u"Int = 4"_s, inoutSel);
}
// Declares the amount received too, so that it reaches the server when a document is made.
QString inoutCreate()
{
    return write(u"inoutCreate"_s, inoutVars, u"newInOutData"_s, inoutInput, inoutSel);
}
QString inoutUpdate()
{
    return write(u"inoutUpdate"_s, u"$id: Int = 0, "_s + inoutVars, u"updateInOutData"_s,
                 u"id: $id, "_s + inoutInput, inoutSel);
}
QString inoutRemove()
{
    // A shorter selection than inoutSel: no received amount, currency fields or joined names, so
    // the removed record comes back incomplete.
    return byId(u"mutation"_s, u"inoutRemove"_s, u"Int = 0"_s,
                u"id docID date amount description type customerRef projectRef subRef"_s);
}

QString instalment()
{
    // $id is a String for this read, whereas InstalmentUpdate and InstalmentRemove declare an Int.
    // The id has to be sent as text here, since a GraphQL String variable does not accept a
    // number.
    return byId(u"query"_s, u"Instalment"_s, u"String = \"0\""_s, planReadSel);
}
QString instalments()
{
    return u"query Instalments("_s + planListVars + u") {\n  Instalments("_s + planListArgs
        + u") { "_s + planSel + u" }\n}\n"_s;
}
QString instalmentItems()
{
    // Takes the same filter as Instalments but returns the items themselves, without the plan's
    // own fields; instalmentRef is part of each row.
    return u"query InstalmentItems("_s + planListVars + u") {\n  InstalmentItems("_s
        + planListArgs + u") { "_s + itemSel + u" }\n}\n"_s;
}
QString instalmentCreate()
{
    return write(u"InstalmentCreate"_s, planVars, u"newInstalmentData"_s, planInput, planSel);
}
QString instalmentUpdate()
{
    // planVars brings the required $Items along, so an update must send the item list even when
    // just another field of the plan changes.
    return write(u"InstalmentUpdate"_s, u"$id: Int = 1, "_s + planVars,
                 u"updateInstalmentData"_s, u"id: $id, "_s + planInput, planSel);
}
QString instalmentRemove()
{
    return byId(u"mutation"_s, u"InstalmentRemove"_s, u"Int = 1"_s, planSel);
}

QString visit()
{
    return byId(u"query"_s, u"Visit"_s, u"Int = 0"_s, visitSel);
}
QString visits()
{
    return visitList(u"Visits"_s, false);
}
QString visitLasts()
{
    return visitList(u"VisitLasts"_s, true);
}
QString visitLast()
{
    // The variable is still $id, but it is passed as idCustomer: the caller sends a customer's id,
    // not the id of a visit.
    return byId(u"query"_s, u"VisitLast"_s, u"Int = 3"_s, visitSel, u"idCustomer"_s);
}
// The idempotency key lets a push that is cut off and run again create nothing twice.
QString visitCreate()
{
    return write(u"VisitCreate"_s, visitVars + u", $idempotencyKey: String"_s,
                 u"newVisitData"_s, visitInput + u", idempotencyKey: $idempotencyKey"_s,
                 visitSel);
}
QString visitUpdate()
{
    return write(u"VisitUpdate"_s, u"$id: Int = 0, "_s + visitVars, u"updateVisitData"_s,
                 u"id: $id, "_s + visitInput, visitSel);
}
QString visitRemove()
{
    return byId(u"mutation"_s, u"VisitRemove"_s, u"Int = 2"_s, visitSel);
}

QString place()
{
    return byId(u"query"_s, u"Place"_s, u"Int = 2"_s, placeSel);
}
QString places()
{
    // $typerefs, in small letters, is a single Int despite its plural name and feeds the filter's
    // categoryId. It may be left out, which gives 0, but may not be null.
    return u"query Places($page: Int, $take: Int, $orderbyField: PlaceField! = id, "_s
           u"$orderbyType: OrderDirection = ASC, $typerefs: Int! = 0, $contain: String) {\n  "_s
           u"Places(pagination: {page: $page, take: $take}, "_s
           u"orderby: {field: $orderbyField, sortType: $orderbyType}, "_s
           u"filter: {categoryId: $typerefs, contain: $contain}) { "_s
           // Both fields too: in Both mode the page is written over the stored places.
           u"id name isParent parentID childCount orderNumber description }\n}\n"_s;
}
QString placeCreate()
{
    return write(u"PlaceCreate"_s, placeVars, u"newPlaceData"_s, placeInput, placeSel);
}
QString placeUpdate()
{
    return write(u"PlaceUpdate"_s, u"$id: Int = 1, "_s + placeVars, u"updatePlaceData"_s,
                 u"id: $id, "_s + placeInput, placeSel);
}
QString placeRemove()
{
    return byId(u"mutation"_s, u"PlaceRemove"_s, u"Int = 32"_s, placeSel);
}

QString tracking()
{
    return byId(u"query"_s, u"Tracking"_s, u"Int = 0"_s, trackingSel);
}
QString trackings()
{
    // $from and $to default to null, unlike the fixed dates of the visit lists, so leaving them
    // out sets no dates in the range.
    return u"query Trackings($page: Int, $take: Int, $orderbyField: TrackingField! = id, "_s
           u"$orderbyType: OrderDirection = ASC, $accountRef: Int, $contain: String, "_s
           u"$from: DateTime2 = null, $to: DateTime2 = null) {\n  "_s
           u"Trackings(pagination: {page: $page, take: $take}, "_s
           u"orderby: {field: $orderbyField, sortType: $orderbyType}, "_s
           u"filter: {accountRef: $accountRef, contain: $contain, range: {from: $from, to: $to}}) { "_s
        + trackingSel + u" description }\n}\n"_s;
}
QString trackingCreate()
{
    // The key has no default: when the caller supplies none, the field is left out of the input
    // and the server gets nothing to recognise a repeated create by.
    return write(u"TrackingCreate"_s,
                 u"$visitorRef: Int = 1, $typeRef: Int = 1, $distance: Int = 0, "_s
                 u"$date: DateTime2 = \"2022-01-01\", $latitudes: Float = 0, $longitudes: Float = 0, "_s
                 u"$description: String = \"\", $idempotencyKey: String"_s,
                 u"newTrackingData"_s,
                 u"date: $date, visitorRef: $visitorRef, typeRef: $typeRef, latitudes: $latitudes, "_s
                 u"longitudes: $longitudes, distance: $distance, description: $description, "_s
                 u"idempotencyKey: $idempotencyKey"_s,
                 trackingSel + u" description"_s);
}

} // namespace kv::gql
