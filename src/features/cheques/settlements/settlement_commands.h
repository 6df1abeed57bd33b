#pragma once

// What the settlement screen does to the settlement being edited, apart from its widgets:
// which saved document or cheque belongs to the party and which of its lines joins, the new
// document for the party, the removal of a line with the document behind it (the document
// first: a line goes only once its document is gone), the removal of all lines, the rows of
// the lines grid, and the distribution sheet's save and report filter.

#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/list_filters.h"
#include "models/settle.h"
#include "widgets/data_grid.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class QWidget;

namespace kv {

class ProviderContainer;
class ScreenState;
class SettlementNotifier;

// The screen lays out its two columns above 700 logical pixels.
constexpr bool isWideSettlement(int width)
{
    return width > 700;
}

// An account is the party's when the two ids agree in their first nine characters (a
// person's account with its currency digit is the person's).
bool belongsToParty(const Account &party, qint64 accountId);

// The line of a saved document on the party's account, none when the document is not the
// party's: the party's own line joins, never the cash box's.
std::optional<Trans> partyLineOfDoc(const Doc &doc, const Account &party);
// The account of a cheque's person.
qint64 chequePersonAccount(qint64 customerRef);
// The line of a cheque on the party's account, when the cheque's person is the party.
std::optional<Trans> partyLineOfCheque(qint64 customerRef, const QList<Trans> &lines,
                                       const Account &party);

// What a saved document or cheque does to the edited header: ADD adds the party's line,
// UPDATE replaces the lines held for the document's lines, DEL removes the party's line.
// False when the action is none of these (nothing changed, nothing to save).
bool applySavedDocument(SettlementNotifier &settlement, ActionType action, const Trans &partyLine,
                        const QList<Trans> &documentLines);
// For each line held for one of the journal lines: its plain amounts and the journal line.
void replaceSettleItemsForTrans(SettlementNotifier &settlement, const QList<Trans> &lines);

// A new document for the party: on the to side for a settlement of Outgo, Buy, RevertSell or
// PreBuy (the party is paid), on the from side otherwise; then its money side. A kind NON
// becomes the payment or the receipt that side makes.
Doc newDocumentForParty(TransType kind, TransType settlementKind, const Account &party);

// The id text of the settlement field as an id; none for a text that is not a number.
std::optional<qint64> settlementIdOfText(const QString &text);

// The lines grid: its columns and one row per line (key "line id-journal line id-row", the
// hidden "transid" cell the row actions read).
QList<GridColumn> settlementLineColumns();
GridRowData settleItemGridRow(const SettleItem &item);
QList<GridRowData> settleItemGridRows(const Settle &settle);
// The line of the edited header for a grid row, by its "transid" cell.
std::optional<SettleItem> settleItemOfGridRow(const SettlementNotifier &settlement,
                                              const GridRowData &row);

// The lines the panel shows: a stored header's own lines; for an unsaved one the party's
// journal lines (oldest first) become its lines (the header's lines replaced, unpublished);
// none without a party, without a query. A failed query answers its failure and changes
// nothing.
using PartyLinesQuery = std::function<QCoro::Task<ApiResult<QList<Trans>>>(qint64 accountId)>;
QCoro::Task<ApiResult<QList<SettleItem>>> loadSettlementPanelLines(ProviderContainer &scope,
                                                                   PartyLinesQuery query);
// The party's lines through the line repository, the settlement filter at page 1 ascending.
PartyLinesQuery partyLinesQuery(ProviderContainer &scope);

// Whether the document behind a line goes with it: cash and card documents always, any other
// only when the line is not of the header (a line added since the header was saved).
bool lineDocumentGoes(const SettleItem &item, const Settle &header);
// A stored invoice line of the header stays in the settlement.
bool lineStays(const SettleItem &item, const Settle &header);

// The outcome of removing lines.
struct LineRemoval
{
    enum class Status {
        Nothing, // no line, a line that stays, or the question answered no
        Refused, // the user may not delete the document: the document and its line stay
        Failed, // the document could not be removed: its line stays
        Removed
    };
    Status status = Status::Nothing;
    QString message;
    bool ok() const { return status == Status::Removed; }
};

// Removes the document behind a line when it is due (with the delete right on its kind),
// and only once it is gone takes the line out and saves a stored header once. The outcome
// is posted to the journal-line results tagged Settle as well.
QCoro::Task<LineRemoval> removeSettleLine(QWidget *context, const ScreenState &state,
                                          SettleItem item);
// The delete-document command of a grid row: a stored invoice line does nothing; otherwise
// the question, then removeSettleLine behind the wait dialog (closed on every outcome) and a
// failure shown.
QCoro::Task<LineRemoval> deleteLineDocument(QWidget *context, const ScreenState &state,
                                            SettleItem item);
// Takes the line of the journal line out without its document; a stored header is then saved,
// by the screen's own save when it gives one (the distribution's), else as a settlement update
// behind the wait dialog. An unsaved header sends nothing.
using StoredSave = std::function<QCoro::Task<void>()>;
QCoro::Task<void> removeSettleItemOfRow(QWidget *context, ProviderContainer &scope, qint64 transId,
                                        StoredSave save = {});

// Every line's document that is due, each awaited, then its line; the first failure stops
// and leaves that line and the following ones. Once all are gone, the settlement's own
// reference document when it is a journal document (its refTable and refID). Saved once.
QCoro::Task<LineRemoval> deleteAllLines(QWidget *context, const ScreenState &state);

// The distribution sheet: created as a Distribution with the party (its distributor) in
// creatorRef at its first save, updated once stored.
QCoro::Task<ApiResult<Settle>> saveDistribution(ProviderContainer &scope);
// Lines picked elsewhere (the sold invoices' lines) join the edited header.
void addPickedLines(ProviderContainer &scope, const QList<Trans> &lines);
// The invoices of the lines, in line order, for the order-items reports.
QList<qint64> factorIdsOfSettlement(const Settle &settle);
void prepareOrderItemsFilter(OrderItemsReportFilter &filter, const Settle &settle);

} // namespace kv
