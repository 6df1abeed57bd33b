/*
 * Opens or removes the document behind a journal line by branching on the line's kind. Opening
 * fills a shared form and switches the current page, pushes a route with the document's id, or
 * shows a sheet; the choice depends on the caller and, for picked lines, on the wide flag.
 * Deletion first checks the removable id and the user's right, then hands over to
 * removeLineDocument. Both coroutines of the public interface yield to the event loop once before
 * acting and hold the container by QPointer across their waits.
 */
#include "features/finance/trans_document_actions.h"

#include "core/texts.h"
#include "features/cheques/cheque_providers.h"
#include "features/feature_pages.h"
#include "features/finance/documents/doc_form.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/finance/inout/inout_records.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "features/routes.h"
#include "features/screen_states.h"
#include "models/user.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "widgets/error_message_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

bool isInOutKind(TransType kind)
{
    return kind == TransType::Income || kind == TransType::Outgo;
}
bool isChequeKind(TransType kind)
{
    return kind == TransType::ChequeRec || kind == TransType::ChequePay;
}
bool isCashKind(TransType kind)
{
    return kind == TransType::CashRec || kind == TransType::CashPay;
}
// docRef is the fallback for a missing idRef: idRef 12 with docRef 40 gives 12, idRef 0 with
// docRef 40 gives 40. The journal branches below do not use this and take docRef directly.
qint64 documentIdOf(const Trans &line)
{
    return line.idRef != 0 ? line.idRef : line.docRef;
}

void postNotImplemented(ProviderContainer &scope, const Trans &line, SourceType tag)
{
    const ApiResult<Trans> posted(line, std::nullopt, notImplementedText(), ActionType::GET, tag);
    scope.notifier(transResultProvider)->publish(posted);
}

// The journal document of that id into the process-wide form's holder, as a load.
void handDocumentToForm(ProviderContainer &scope, qint64 docId)
{
    Doc doc;
    doc.id = docId;
    const std::shared_ptr<DocFormProviders> holder = scope.read(docFormProvidersProvider);
    if (holder) {
        // The id goes in before the result, so code that reacts to setResult already reads the new
        // id from the holder.
        holder->id = docId;
        holder->result().setResult(ApiResultData<Doc>(doc, ActionType::LOAD));
    }
}

void loadInOutIntoForm(ProviderContainer &scope, qint64 id)
{
    // The pointer and the id are parameters, not captures: a coroutine copies its parameters into
    // its frame, while captures would die with the temporary lambda at the first suspension.
    [](QPointer<ProviderContainer> scope, qint64 id) -> QCoro::Task<void> {
        if (!scope)
            co_return;
        QCoro::Task<ApiResult<InOut>> load = loadInOutAction(*scope, id);
        co_await load;
    }(QPointer<ProviderContainer>(&scope), id);
}

} // namespace

TransType lineDocumentRightKind(TransType kind)
{
    if (kind == TransType::CashRec)
        return TransType::CashRecDoc;
    if (kind == TransType::CashPay)
        return TransType::CashPayDoc;
    return kind;
}

namespace {

// The cheque of that id into the cheque form the settlement's tab shows; a failed load leaves
// the form to say so.
QCoro::Task<void> loadChequeIntoForm(QPointer<ProviderContainer> scope, TransType kind, qint64 id)
{
    if (!scope)
        co_return;
    if (kind == TransType::ChequeRec)
        co_await loadChequeRec(scope.data(), id);
    else
        co_await loadChequePay(scope.data(), id);
}

} // namespace

QCoro::Task<void> openTransDocument(ProviderContainer &scope, Trans line, SourceType tag)
{
    QPointer<ProviderContainer> alive(&scope);
    // Answers are given after the asking build, never inside it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive)
        co_return;
    const TransType kind = line.type;
    if (isTradeKind(kind)) {
        QCoro::Task<ApiResult<Order>> load = invoiceController(*alive).loadOrderForEdit(
            line.idRef, false, line.syncFlag != SyncFlag::NON);
        const ApiResult<Order> loaded = co_await load;
        if (!alive)
            co_return;
        // A result without an error can still lack data, so both are tested. Either way the
        // failure is posted and the current page stays.
        if (!apiResultHasNoError(loaded) || !loaded.data()) {
            postNotImplemented(*alive, line, tag);
            co_return;
        }
        setCurrentPage(*alive, u"entry"_s);
        co_return;
    }
    if (isJournalDocKind(kind)) {
        // The form is filled before the page is switched. The kind passed on is CashRecDoc
        // whichever journal kind the line has, whereas a picked line passes its own kind.
        handDocumentToForm(*alive, line.docRef);
        setCurrentPage(*alive, u"settlement"_s, TransType::CashRecDoc);
        co_return;
    }
    if (isInOutKind(kind)) {
        // The load is only started here, so the page is switched without waiting for it; the
        // edited document is replaced when the load succeeds.
        loadInOutIntoForm(*alive, documentIdOf(line));
        setCurrentPage(*alive, u"settlement"_s, TransType::Outgo);
        co_return;
    }
    if (isChequeKind(kind)) {
        // The cheque tab shows the line's own cheque, loaded before the tab is chosen.
        co_await loadChequeIntoForm(alive, kind, documentIdOf(line));
        if (alive)
            setCurrentPage(*alive, u"settlement"_s, kind);
        co_return;
    }
    postNotImplemented(*alive, line, tag);
}

QCoro::Task<ApiResult<Trans>> deleteTransDocument(const ScreenState &state, Trans line,
                                                  SourceType tag)
{
    QPointer<ProviderContainer> alive(state.reference());
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // With the container gone there is nowhere to publish, so the outcome goes to the caller
    // alone.
    if (!alive)
        co_return ApiResult<Trans>(line, std::nullopt, notImplementedText(), ActionType::DEL, tag);
    // The id is tested first, so a line without a removable document never reaches the rights
    // check. The same test then picks the message: no id gives the not-implemented text, an id
    // without the right gives access denied.
    if (!removedDocumentId(line)
        || !currentUserAccess(*alive).mayDelete(lineDocumentRightKind(line.type), line.ownerRef,
                                                 currentUser().id)) {
        // Refused or not served: the document stays, and so does its line.
        const QString why = removedDocumentId(line)
            ? QString(Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s})
            : notImplementedText();
        const ApiResult<Trans> posted(line, std::nullopt, why, ActionType::DEL, tag);
        alive->notifier(transResultProvider)->publish(posted);
        co_return posted;
    }
    QCoro::Task<ApiResult<Trans>> removal = removeLineDocument(state, line, tag);
    co_return co_await removal;
}

// Returns without waiting for the sheet to close, since open() only shows it window-modally.
// WA_DeleteOnClose frees it on closing, so a caller must not use the plain pointer after that.
QWidget *showDocumentSheet(const PageContext &context, QWidget *host, qint64 docId)
{
    auto *sheet = new QDialog(host ? host->window() : nullptr);
    sheet->setObjectName(u"documentSheet"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    PageContext inner = context;
    inner.parent = sheet;
    layout->addWidget(new DocPage(inner, docId, std::nullopt, sheet));
    // At most 720 wide and nine tenths of the window's height, but at least 480 high: a 1000 by
    // 800 window gives 720 by 720, a 600 by 500 one gives 600 by 480. Without a host the sheet
    // keeps its default size.
    if (QWidget *window = host ? host->window() : nullptr)
        sheet->resize(qMin(window->width(), 720), qMax(480, window->height() * 9 / 10));
    sheet->open();
    return sheet;
}

void openSettlementLineDocument(const PageContext &context, QWidget *host, const Trans &line)
{
    ProviderContainer &scope = *context.scope;
    const TransType kind = line.type;
    const qint64 id = documentIdOf(line);
    if (kind == TransType::ChequeRec) {
        if (context.router)
            pushRoute(*context.router, routes::chequeRec, RecordId(id));
        return;
    }
    if (kind == TransType::ChequePay) {
        if (context.router)
            pushRoute(*context.router, routes::chequePay, RecordId(id));
        return;
    }
    if (isTradeKind(kind)) {
        // Not awaited: the coroutine keeps its own copy of the line and a QPointer to the
        // container, so this function may return before it has finished.
        openTransDocument(scope, line, SourceType::NON);
        return;
    }
    if (isJournalDocKind(kind)) {
        showDocumentSheet(context, host, line.docRef);
        return;
    }
    // Without a router an income, expense or cash line falls through to the post at the end,
    // whereas a cheque line just returns.
    if (isInOutKind(kind) && context.router) {
        pushRoute(*context.router, routes::inout, RecordId(id));
        return;
    }
    if (isCashKind(kind) && context.router) {
        pushRoute(*context.router, routes::cash, RecordId(id));
        return;
    }
    postNotImplemented(scope, line, SourceType::NON);
}

// The wide flag matters only for cheque and journal kinds. Income and expense lines go to the
// settlement page in both layouts, and invoices go through openTransDocument.
void openPickedTransDocument(const PageContext &context, QWidget *host, const Trans &line,
                             bool wide)
{
    ProviderContainer &scope = *context.scope;
    const TransType kind = line.type;
    const qint64 id = documentIdOf(line);
    if (isInOutKind(kind)) {
        loadInOutIntoForm(scope, id);
        setCurrentPage(scope, u"settlement."_s, kind);
        return;
    }
    if (isChequeKind(kind)) {
        if (!mayAct(scope, kind, Act::Create)) {
            openErrorMessageDialog(host, notImplementedText());
            return;
        }
        if (wide) {
            QPointer<ProviderContainer> alive(&scope);
            // The container is the context object, so the callback is tied to its life. The page
            // is switched only when the cheque load has ended.
            QCoro::connect(loadChequeIntoForm(alive, kind, id), &scope, [alive, kind] {
                if (alive)
                    setCurrentPage(*alive, u"settlement."_s, kind);
            });
        } else if (context.router) {
            // The row's own cheque, not a blank one.
            if (kind == TransType::ChequeRec)
                pushRoute(*context.router, routes::chequeRec, RecordId(id));
            else
                pushRoute(*context.router, routes::chequePay, RecordId(id));
        }
        return;
    }
    if (isTradeKind(kind)) {
        openTransDocument(scope, line, SourceType::Settle);
        return;
    }
    // A kind that no branch above took and that is not a journal kind is reported in a dialog
    // here, not through transResultProvider.
    if (!isJournalDocKind(kind)) {
        openErrorMessageDialog(host, notImplementedText());
        return;
    }
    if (wide) {
        // The form gets docRef and not the id computed above: with idRef 12 and docRef 40 it is
        // journal document 40 that opens.
        handDocumentToForm(scope, line.docRef);
        setCurrentPage(scope, u"settlement."_s, kind);
        return;
    }
    showDocumentSheet(context, host, line.docRef);
}

} // namespace kv
