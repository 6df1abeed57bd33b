#pragma once

// The document behind a journal line (a settlement line, a row of the settlement's line
// picker, a line of an invoice's settlement), opened for editing or removed whatever its kind:
// an invoice, a cash record, an income or expense document, a cheque or a journal document.
// What cannot be done is posted to transResultProvider with the asking screen's tag, and so is
// every removal's outcome. A removal needs the Delete right on the document's kind; refused,
// nothing is removed.

#include "features/shared_providers.h"
#include "models/account_doc.h"
#include "models/api_result.h"

#include <QCoroTask>

class QWidget;

namespace kv {

class Router;
class ScreenState;
struct PageContext;

// The kind whose rights cover the line's document: a cash record's are its receipt's or
// payment's, any other kind its own.
TransType lineDocumentRightKind(TransType kind);

// Opens the line's document: an invoice on the desk ("entry"), a journal document, income or
// expense in the settlement screen's form. Posts (GET, " not impelement ") only when it cannot:
// a kind without a form there, or an invoice that could not be loaded.
QCoro::Task<void> openTransDocument(ProviderContainer &scope, Trans line, SourceType tag);

// Removes the line's document (journal kinds by docRef, the others by iDRef) after checking
// the Delete right on its kind, and always posts the outcome (DEL) with the tag.
QCoro::Task<ApiResult<Trans>> deleteTransDocument(const ScreenState &state, Trans line,
                                                  SourceType tag);

// The settlement lines grid's open command: a cheque line opens its own cheque (the route
// checks the right to read it), an invoice line the invoice on the desk, a journal line its
// document in a sheet, an income, expense or cash line its form.
void openSettlementLineDocument(const PageContext &context, QWidget *host, const Trans &line);

// The settlement line picker's open command: in the settlement screen's tabs on the wide
// layout, on their own pages (or the document sheet) on the narrow one.
void openPickedTransDocument(const PageContext &context, QWidget *host, const Trans &line,
                             bool wide);

// The journal document of that id in its form, in a sheet over the host.
QWidget *showDocumentSheet(const PageContext &context, QWidget *host, qint64 docId);

} // namespace kv
