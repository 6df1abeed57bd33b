/*
 * Changes the settlement being edited, which lives in shared state and is altered through its
 * notifier, and turns its lines into grid rows. A saved document or cheque is first reduced to its
 * line on the party's account, and that line is then added, replaced or removed by its journal
 * line id. Removals run in a fixed order: the document behind the line, then the line, then one
 * save of the header. The coroutines read the header before they wait and check afterwards that
 * the container still exists, because the screen can close in between.
 */
#include "features/cheques/settlements/settlement_commands.h"

#include "api/error_decoding.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/texts.h"
#include "features/cheques/settlements/distribution_lines.h"
#include "features/document_kinds.h"
#include "features/finance/trans_document_actions.h"
#include "features/money_forms.h"
#include "features/screen_states.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "models/person_account.h"
#include "models/trans_type.h"
#include "platform/state/provider_container.h"
#include "widgets/error_message_dialog.h"
#include "widgets/wait_dialog.h"

#include <QDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString accessDeniedText()
{
    return Tr {u"ڕێگەپێنەدراوە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

// Closes the wait dialog however the command ends.
struct WaitGuard
{
    WaitDialogHandle handle;
    ~WaitGuard() { handle.close(); }
};

} // namespace

bool belongsToParty(const Account &party, qint64 accountId)
{
    // Zero stands for no account, so both ids must be positive; otherwise two unset references
    // could match each other.
    return party.id > 0 && accountId > 0 && compareIdPrefixes(party.id, accountId);
}

std::optional<Trans> partyLineOfDoc(const Doc &doc, const Account &party)
{
    // The document's two account references decide first. Without a match there, its lines are not
    // searched at all.
    if (!belongsToParty(party, doc.accountFromRef) && !belongsToParty(party, doc.accountToRef))
        return std::nullopt;
    // The stored lines carry their ids; the two sides are what a document without them has.
    QList<Trans> candidates = doc.items;
    // The stored lines come before the two sides, and the first match wins. A side is therefore
    // used only when no stored line is on the party's account.
    candidates << doc.from << doc.to;
    for (Trans line : std::as_const(candidates))
        if (belongsToParty(party, line.accountRef)) {
            // The line is the document's, whatever it was sent with.
            if (line.type == TransType::NON)
                line.type = doc.type;
            // Works on a copy, so the document itself stays unchanged. The type and document id
            // are filled in because the removal of a document is later asked for with this line
            // alone; a reference already present is kept.
            if (line.docRef == 0)
                line.docRef = doc.id;
            return line;
        }
    return std::nullopt;
}

qint64 chequePersonAccount(qint64 customerRef)
{
    return personAccountId(customerRef);
}

std::optional<Trans> partyLineOfCheque(qint64 customerRef, const QList<Trans> &lines,
                                       const Account &party)
{
    // The person decides before the lines do: a cheque of somebody else gives no line, even if one
    // of its lines is on the party's account.
    if (customerRef <= 0 || !belongsToParty(party, chequePersonAccount(customerRef)))
        return std::nullopt;
    for (const Trans &line : lines)
        if (belongsToParty(party, line.accountRef))
            return line;
    return std::nullopt;
}

void replaceSettleItemsForTrans(SettlementNotifier &settlement, const QList<Trans> &lines)
{
    for (const Trans &line : lines) {
        // The lookup hands out a copy, so the changes below reach the settlement only through
        // updateSettleItem. Journal lines the settlement does not hold are skipped, so an update
        // never adds a line.
        std::optional<SettleItem> held = settlement.findSettleItemOfTrans(line.id);
        if (!held)
            continue;
        held->trans = line;
        // The item keeps amounts of its own beside the journal line, and the grid reads these.
        // Both have to be replaced together or the row would show old amounts.
        held->debtor = line.debtor;
        held->creditor = line.creditor;
        settlement.updateSettleItem(*held);
    }
}

bool applySavedDocument(SettlementNotifier &settlement, ActionType action, const Trans &partyLine,
                        const QList<Trans> &documentLines)
{
    switch (action) {
    case ActionType::ADD:
        settlement.addTransToSettlement({partyLine});
        return true;
    case ActionType::UPDATE:
        // All lines of the document are passed, not just the party's, since the settlement may
        // hold several of them. The answer is true even if none was held.
        replaceSettleItemsForTrans(settlement, documentLines);
        return true;
    case ActionType::DEL:
        settlement.removeSettleItem(partyLine.id);
        return true;
    default:
        return false;
    }
}

Doc newDocumentForParty(TransType kind, TransType settlementKind, const Account &party)
{
    using T = TransType;
    // The settlement's kind alone decides the party's side; the requested kind has no say in it.
    // For example, Buy with kind NON puts the party on the to side and makes a CashPayDoc, while a
    // kind outside these four with NON puts it on the from side and makes a CashRecDoc.
    const bool partyPaid = settlementKind == T::Outgo || settlementKind == T::Buy
        || settlementKind == T::RevertSell || settlementKind == T::PreBuy;
    Doc doc = initDoc();
    doc.type = kind != T::NON ? kind : partyPaid ? T::CashPayDoc : T::CashRecDoc;
    const Trans side = createTrans({.account = party, .accountRef = party.id});
    if (partyPaid) {
        // The side's line, the account reference and the account object describe the same party
        // and are set together.
        doc.to = side;
        doc.accountToRef = party.id;
        doc.AccountTo = party;
    } else {
        doc.from = side;
        doc.accountFromRef = party.id;
        doc.AccountFrom = party;
    }
    // Comes last, because by now the type and the party's side are both settled.
    return docWithPaymentAccount(doc);
}

std::optional<qint64> settlementIdOfText(const QString &text)
{
    // Spaces around the number are dropped and its digits converted before parsing. " 12 " gives
    // 12 and "0" gives 0, while "-5" gives none.
    const std::optional<qint64> id = parseNumberText(toLatinNumberText(text.trimmed()));
    if (!id || *id < 0)
        return std::nullopt;
    return id;
}

QList<GridColumn> settlementLineColumns()
{
    const Tr creditor {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
    const Tr debtor {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
    const Tr remain {u"ماوە"_s, u"باقیمانده"_s, u"Remain"_s};
    const auto amounts = [](const QVariant &v) {
        return toLocalDigits(currentProfile(), formatAmount(v.toDouble()));
    };
    const auto plain
        = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
    QList<GridColumn> columns;
    GridColumn actions;
    // The empty name is a real key: settleItemGridRow stores the item's id under the same empty
    // name.
    actions.field = QString();
    actions.width = 175;
    actions.minWidth = 175;
    actions.editable = false;
    actions.inFilterMenu = false;
    actions.footer = GridFooterKind::Count;
    // Open the document, delete it with its line, take the line out alone.
    actions.rowActions = GridRowAction::View | GridRowAction::Delete | GridRowAction::Edit;
    columns.append(actions);
    // Appends to the list above, so the order of the calls below is the order of the columns in
    // the grid.
    const auto column = [&](const QString &field, const QString &title, GridColumnType type,
                            double width, GridFooterKind footer = GridFooterKind::None) {
        GridColumn c;
        c.field = field;
        c.title = title;
        c.type = type;
        c.width = width;
        // A column can be narrowed to 60, or to its own width if that is smaller.
        c.minWidth = qMin(width, 60.0);
        c.editable = false;
        c.footer = footer;
        c.numberPattern = type == GridColumnType::Number ? u"#,###"_s : QString();
        // Row and id are numbers but not amounts, so they skip the amount format and only have
        // their digits localised.
        c.formatter = type == GridColumnType::Number && field != u"row"_s && field != u"id"_s
            ? std::function<QString(const QVariant &)>(amounts)
            : std::function<QString(const QVariant &)>(plain);
        columns.append(c);
    };
    column(u"row"_s, Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s}, GridColumnType::Number, 70);
    column(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, GridColumnType::Number, 80);
    column(u"date"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, GridColumnType::Text, 120);
    column(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, GridColumnType::Text, 130);
    column(u"creditor"_s, creditor, GridColumnType::Number, 140, GridFooterKind::Sum);
    column(u"debtor"_s, debtor, GridColumnType::Number, 140, GridFooterKind::Sum);
    column(u"creditorRemain"_s, creditor.str() + u' ' + remain.str(), GridColumnType::Number, 140);
    column(u"debtorRemain"_s, debtor.str() + u' ' + remain.str(), GridColumnType::Number, 140);
    column(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, GridColumnType::Text,
           200);
    return columns;
}

GridRowData settleItemGridRow(const SettleItem &item)
{
    GridRowData row;
    row.insert(u"key"_s, u"%1-%2-%3"_s.arg(item.id).arg(item.trans.id).arg(item.row));
    row.insert(QString(), item.id);
    row.insert(u"row"_s, item.row);
    row.insert(u"id"_s, item.id);
    row.insert(u"transid"_s, item.trans.id);
    row.insert(u"date"_s, formatDateTime(item.trans.date));
    const QString kind = transTypeName(item.trans.type);
    // A type without a name leaves the cell without a value instead of with an empty text.
    row.insert(u"type"_s, kind.isEmpty() ? QVariant() : QVariant(kind));
    row.insert(u"creditor"_s, item.creditor);
    row.insert(u"debtor"_s, item.debtor);
    // The remainders are the journal line's, while the debtor and creditor amounts above are the
    // item's own.
    row.insert(u"creditorRemain"_s, item.trans.creditorRemain);
    row.insert(u"debtorRemain"_s, item.trans.debtorRemain);
    row.insert(u"description"_s, item.trans.description);
    return row;
}

QList<GridRowData> settleItemGridRows(const Settle &settle)
{
    QList<GridRowData> rows;
    rows.reserve(settle.items.size());
    // The row column shows the place of the row, counting from 1, whatever the line's row.
    for (const SettleItem &item : settle.items) {
        rows.append(settleItemGridRow(item));
        // The size is taken after the append, so the first row shows 1. The key was built before
        // this and still carries the item's own row number.
        rows.last().insert(u"row"_s, rows.size());
    }
    return rows;
}

std::optional<SettleItem> settleItemOfGridRow(const SettlementNotifier &settlement,
                                              const GridRowData &row)
{
    const QVariant id = row.value(u"transid"_s);
    if (!id.isValid())
        return std::nullopt;
    return settlement.findSettleItemOfTrans(id.toLongLong());
}

PartyLinesQuery partyLinesQuery(ProviderContainer &)
{
    // The lambda captures nothing, so the running coroutine does not depend on the function object
    // that started it.
    return [](qint64 accountId) -> QCoro::Task<ApiResult<QList<Trans>>> {
        TransListFilter filter;
        filter.page = 1;
        filter.orderbyType = u"ASC"_s;
        // The kind and coding restrictions are cleared, so that lines of the account are not left
        // out for their type or coding.
        filter.typerefs.clear();
        filter.accountRef = accountId;
        filter.codingRef.reset();
        filter.codingRefNot.reset();
        filter.codingRefNots.clear();
        QCoro::Task<ApiResult<QList<Trans>>> list = TransRepository().list(filter);
        co_return co_await list;
    };
}

QCoro::Task<ApiResult<QList<SettleItem>>> loadSettlementPanelLines(ProviderContainer &scope,
                                                                   PartyLinesQuery query)
{
    QPointer<ProviderContainer> alive(&scope);
    const Settle header = scope.read(currentSettlementProvider);
    // A stored settlement answers at once from its own lines, without a query.
    if (header.id != 0)
        co_return ApiResultData<QList<SettleItem>>(header.items);
    const Account party = scope.read(selectedPartyAccountProvider);
    if (party.id == 0 || !query)
        co_return ApiResultData<QList<SettleItem>>(QList<SettleItem>());
    QCoro::Task<ApiResult<QList<Trans>>> ask = query(party.id);
    const ApiResult<QList<Trans>> lines = co_await ask;
    // With the container gone there is no state left to update or report on, so the failure
    // carries no message.
    if (!alive)
        co_return ApiResultFailure<QList<SettleItem>>(QString());
    if (!apiResultHasNoError(lines))
        co_return ApiResultFailure<QList<SettleItem>>(errorMessageOf(lines));
    // The header as it is now: another party may have been chosen meanwhile.
    Settle current = scope.read(currentSettlementProvider);
    // If the header was stored or the party changed during the query, the reply belongs to an
    // earlier situation. It is dropped and the current lines are returned.
    if (current.id != 0 || scope.read(selectedPartyAccountProvider).id != party.id)
        co_return ApiResultData<QList<SettleItem>>(current.items);
    // Cleared before filling, so loading the panel again does not double the lines. A success
    // without data counts as an empty list.
    current.items.clear();
    settleItemsFromTrans(current, lines.data().value_or(QList<Trans>()));
    scope.notifier(currentSettlementProvider)->set(current);
    co_return ApiResultData<QList<SettleItem>>(current.items);
}

bool lineDocumentGoes(const SettleItem &item, const Settle &header)
{
    // With header 40, a cash line goes with its document whatever its docRef; a line of another
    // kind keeps its document when its docRef is 40 and loses it when it is anything else.
    return isCashOrCardKind(item.trans.type) || item.docRef != header.id;
}

bool lineStays(const SettleItem &item, const Settle &header)
{
    // Only deleteLineDocument asks this. removeSettleLine and deleteAllLines take out such a line
    // too, though its document may stay.
    return item.docRef == header.id && isTradeKind(item.trans.type);
}

namespace {

// The document of one line, when it goes, with the delete right on its kind.
QCoro::Task<LineRemoval> removeDocumentOfLine(const ScreenState &state, const SettleItem &item,
                                              const Settle &header)
{
    ProviderContainer *scope = state.reference();
    if (!scope)
        co_return LineRemoval {LineRemoval::Status::Failed, QString()};
    // A document that is not due counts as Removed, so the callers go on to take the line out.
    // This is tested before the right, so such a line needs no delete right.
    if (!lineDocumentGoes(item, header))
        co_return LineRemoval {LineRemoval::Status::Removed, QString()};
    if (!mayAct(*scope, lineDocumentRightKind(item.trans.type), Act::Delete))
        co_return LineRemoval {LineRemoval::Status::Refused, accessDeniedText()};
    QCoro::Task<ApiResult<Trans>> removal
        = deleteTransDocument(state, item.trans, SourceType::Settle);
    const ApiResult<Trans> removed = co_await removal;
    if (!apiResultHasNoError(removed))
        co_return LineRemoval {LineRemoval::Status::Failed, errorMessageOf(removed)};
    co_return LineRemoval {LineRemoval::Status::Removed, QString()};
}

} // namespace

QCoro::Task<LineRemoval> removeSettleLine(QWidget *context, const ScreenState &state,
                                          SettleItem item)
{
    QPointer<QWidget> page(context);
    QPointer<ProviderContainer> alive(state.reference());
    if (!alive)
        co_return LineRemoval {LineRemoval::Status::Failed, QString()};
    const Settle header = alive->read(currentSettlementProvider);
    QCoro::Task<LineRemoval> document = removeDocumentOfLine(state, item, header);
    const LineRemoval outcome = co_await document;
    // A refused or failed removal ends here with the line still in the settlement.
    if (!outcome.ok() || !alive)
        co_return outcome;
    alive->notifier(currentSettlementProvider)->removeSettleItem(item.trans.id);
    QCoro::Task<bool> save = saveSettlementIfStored(page, *alive);
    co_await save;
    // The outcome tells of the document; the save is awaited for its completion alone.
    co_return outcome;
}

QCoro::Task<LineRemoval> deleteLineDocument(QWidget *context, const ScreenState &state,
                                            SettleItem item)
{
    QPointer<QWidget> page(context);
    ProviderContainer *scope = state.reference();
    // The default outcome is Nothing. It is not ok() either, but returning here keeps it away from
    // the error dialog below.
    if (!scope || lineStays(item, scope->read(currentSettlementProvider)))
        co_return LineRemoval {};
    QCoro::Task<bool> ask = confirmDeletion(context);
    if (!co_await ask || !page)
        co_return LineRemoval {};
    LineRemoval outcome;
    {
        // The guard lives in this inner block, so the wait dialog is closed before an error dialog
        // can open.
        WaitGuard wait {showWaitDialog(page)};
        QCoro::Task<LineRemoval> removal = removeSettleLine(page, state, item);
        outcome = co_await removal;
    }
    if (!outcome.ok() && page)
        openErrorMessageDialog(page, outcome.message);
    co_return outcome;
}

QCoro::Task<void> removeSettleItemOfRow(QWidget *context, ProviderContainer &scope, qint64 transId,
                                        StoredSave save)
{
    // The line goes first, so that a save reading the current settlement no longer finds it.
    scope.notifier(currentSettlementProvider)->removeSettleItem(transId);
    if (!save) {
        QCoro::Task<bool> update = saveSettlementIfStored(context, scope);
        co_await update;
        co_return;
    }
    // The screen's own save runs only for a header that already has an id; an unsaved one ends
    // here.
    if (scope.read(currentSettlementProvider).id <= 0)
        co_return;
    QCoro::Task<void> saved = save();
    co_await saved;
}

QCoro::Task<LineRemoval> deleteAllLines(QWidget *context, const ScreenState &state)
{
    QPointer<QWidget> page(context);
    QPointer<ProviderContainer> alive(state.reference());
    if (!alive)
        co_return LineRemoval {LineRemoval::Status::Failed, QString()};
    // A copy taken before the removals. The loop walks over it while lines leave the live
    // settlement, and its line count is still the original one further down.
    const Settle header = alive->read(currentSettlementProvider);
    // Starts as Removed so that a settlement without lines passes the checks below and reaches its
    // reference document.
    LineRemoval outcome {LineRemoval::Status::Removed, QString()};
    bool removedAny = false;
    for (const SettleItem &item : header.items) {
        QCoro::Task<LineRemoval> document = removeDocumentOfLine(state, item, header);
        outcome = co_await document;
        if (!alive)
            co_return LineRemoval {LineRemoval::Status::Failed, QString()};
        // Leaves the loop but not the function, so lines already taken out are still saved. If the
        // second of three is refused, the first is gone and saved, the other two stay and the
        // outcome is Refused.
        if (!outcome.ok())
            break;
        alive->notifier(currentSettlementProvider)->removeSettleItem(item.trans.id);
        removedAny = true;
    }
    if (removedAny) {
        QCoro::Task<bool> save = saveSettlementIfStored(page, *alive);
        co_await save;
    }
    if (!outcome.ok() || !alive)
        co_return outcome;
    // A settlement made for one journal document goes with that document's removal.
    if (header.items.size() <= 1 && isJournalDocKind(header.type) && header.refID > 0) {
        const Trans own = createTrans({.type = header.type, .docRef = header.refID});
        SettleItem ownItem;
        ownItem.trans = own;
        // -1 differs from the header's id, so lineDocumentGoes answers yes for whatever kind the
        // document has, and the delete right is still checked.
        ownItem.docRef = -1;
        QCoro::Task<LineRemoval> document = removeDocumentOfLine(state, ownItem, header);
        outcome = co_await document;
    }
    co_return outcome;
}

QCoro::Task<ApiResult<Settle>> saveDistribution(ProviderContainer &scope)
{
    // The header sent is a copy with the distributor filled in; the shared settlement is not
    // changed here.
    const Settle header = distributionToSave(scope.read(currentSettlementProvider),
                                             scope.read(selectedPartyAccountProvider));
    QCoro::Task<ApiResult<Settle>> save = header.id > 0 ? updateSettlementAction(scope, header)
                                                        : createSettlementAction(scope, header);
    co_return co_await save;
}

void addPickedLines(ProviderContainer &scope, const QList<Trans> &lines)
{
    // An empty pick leaves the settlement untouched instead of passing an empty list to the
    // notifier.
    if (!lines.isEmpty())
        scope.notifier(currentSettlementProvider)->addTransToSettlement(lines);
}

QList<qint64> factorIdsOfSettlement(const Settle &settle)
{
    QList<qint64> ids;
    // Nothing is filtered out: two lines of invoice 12 followed by one of 15 give 12, 12, 15.
    for (const SettleItem &item : settle.items)
        ids.append(item.trans.idRef);
    return ids;
}

void prepareOrderItemsFilter(OrderItemsReportFilter &filter, const Settle &settle)
{
    // Replaces the ids the filter held before; its other settings stay as they are.
    filter.factorIds = factorIdsOfSettlement(settle);
}

} // namespace kv
