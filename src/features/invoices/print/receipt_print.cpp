/*
 * Builds roll receipts as HTML, lays them out as paged PDF, and decides what the print of a
 * journal line comes to. printTransactionSource shows a wait dialog while transactionPrint loads
 * the order or document, then acts on the kind returned: an invoice request goes to the preview
 * route, a receipt to a modal dialog, an error to a message. A RollPrintBody carries a receipt
 * through the rest: its kind picks the header, the body and whether line or doc is read, and the
 * request made from it builds the PDF on demand.
 */
#include "features/invoices/print/receipt_print.h"
#include "widgets/signal_answer.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/order_repository.h"
#include "api/server_settings.h"
#include "core/date_format.h"
#include "core/texts.h"
#include "features/document_kinds.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/print/print_values.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/routes.h"
#include "models/trans_type.h"
#include "widgets/error_message_dialog.h"
#include "widgets/print_assets.h"
#include "widgets/wait_dialog.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString esc(const QString &text)
{
    return printEscaped(text);
}

// html goes in as markup, so callers escape plain text first. The three values are filled in by
// one arg() call, which does not look for place markers in what it has inserted: a name holding
// "%3" prints as it is.
QString sized(const QString &html, double size, const QString &align = u"right"_s)
{
    return u"<p align=\"%1\" style=\"margin:0; font-size:%2px;\">%3</p>"_s.arg(
        align, QString::number(size), html);
}

// One receipt row: the label at the start, the value at the end, boxed or not.
QString rowHtml(const LabelValueRow &row)
{
    // The receipt reads from right to left, so the label goes into the right cell and the value
    // into the left. Unlike sized, boxHtml and spreadRow, this helper escapes its texts itself.
    return u"<table width=\"100%\" border=\"%1\" cellspacing=\"0\" cellpadding=\"5\" "
           "style=\"margin-top:5px; border-color:#000000; border-style:solid;\"><tr>"
           "<td align=\"left\" style=\"font-size:10px\">%2</td>"
           "<td align=\"right\" style=\"font-size:10px\">%3</td></tr></table>"_s
        .arg(row.boxed ? u"1"_s : u"0"_s, esc(row.value), esc(row.label));
}

// inner is markup already. A border of 0 keeps the padding without a frame, as for the status line
// of a transaction receipt.
QString boxHtml(const QString &inner, double padding, double border = 1)
{
    return u"<table width=\"100%\" border=\"%1\" cellspacing=\"0\" cellpadding=\"%2\" "
           "style=\"margin-top:5px; border-color:#000000; border-style:solid;\"><tr><td>%3</td></tr></table>"_s
        .arg(QString::number(border), QString::number(padding), inner);
}

// Ties the img tag in the document header to the picture put into print.images; both are left out
// when there is no logo.
const QString kReceiptLogo = u"kv-receipt-logo"_s;

// A row of cells spread to both ends of the box: the first at the start (the right).
QString spreadRow(const QString &start, const QString &end, double size)
{
    // end fills %2, the left cell, and start fills %3, the right one. Both are taken as markup.
    return u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
           "<td align=\"left\" style=\"font-size:%1px\">%2</td>"
           "<td align=\"right\" style=\"font-size:%1px\">%3</td></tr></table>"_s
        .arg(QString::number(size), end, start);
}

QString receiptWord()
{
    return Tr {u"پسوڵە"_s, u"رسید"_s, u"receipt"_s};
}

QString receiptKindName(TransType type)
{
    const QString choice = transTypeChoice(type);
    return choice.isEmpty() ? transTypeName(type) : choice;
}

QString documentReceiptHeader(const Doc &doc, double size, const QDateTime &printedAt)
{
    const ServerSettings &settings = serverSettings();
    const QString reference = doc.attachRef.value_or(QString());
    // With id 12 and reference A7 the English line is "ID :12 (A7)"; a missing or empty reference
    // leaves "ID :12". The whole line is escaped at once, the reference included.
    const QString id = esc(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u" :"_s + QString::number(doc.id)
                           + (reference.isEmpty() ? QString() : u" ("_s + reference + u')'));
    const QString column = sized(u"<b>"_s + esc(settings.companyName) + u"</b>"_s, size + 2)
        + sized(esc(settings.factorTel), size)
        + sized(esc(receiptWord() + u' ' + receiptKindName(doc.type)), size) + sized(id, size);
    const QString logo = printAssets().logo.isNull()
        ? QString()
        : u"<img src=\"%1\" width=\"80\" height=\"60\">"_s.arg(kReceiptLogo);
    const QString head = u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                         "<td align=\"left\" valign=\"middle\">%1</td>"
                         "<td align=\"right\" valign=\"middle\">%2</td></tr></table>"_s
                             .arg(logo, column);
    const QString created = currentPrintTemplate().showTimeinDate ? formatDateTime(doc.date)
                                                                  : formatDate(doc.date);
    const QString printed = Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str() + u' '
        + Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}.str() + u" :"_s;
    // The creation row follows size, while the time of printing is held at 7 px.
    const QString dates
        = spreadRow(esc(Tr {u"بەرواری دروستکردن"_s, u"تاریخ ایجاد"_s, u"Date Create"_s}.str() + u':'),
                    esc(created + u' '), size)
        + spreadRow(esc(printed), esc(u'(' + formatPrintDateTime(printedAt) + u')'), 7);
    return boxHtml(head, 2) + u"<div style=\"font-size:3px\">&nbsp;</div>"_s + boxHtml(dates, 5);
}

QString transactionReceiptHeader(const Trans &line, double size)
{
    const QString gap = u"<div style=\"font-size:10px\">&nbsp;</div>"_s;
    return boxHtml(sized(esc(serverSettings().companyName), size, u"center"_s) + gap
                       + sized(esc(receiptWord() + u' ' + transTypeName(line.type)), size,
                               u"center"_s)
                       + gap + sized(esc(formatDateTime(line.date)), size, u"center"_s),
                   15);
}

// These kinds are printed from the journal line itself; transactionPrint prints the other cash
// kinds from their document.
bool isCashOrCardLine(TransType type)
{
    using T = TransType;
    return type == T::CashPay || type == T::CashRec || type == T::CardPay || type == T::CardRec;
}

QString notImplemented()
{
    return u" not impelement "_s;
}

} // namespace

// printedAt shows only in a document's header; a line's header carries the line's own date. The
// default argument is evaluated at each call, so a header made without it shows the time it was
// laid out.
QString buildRollReceiptHeader(const RollPrintBody &body, const QDateTime &printedAt)
{
    if (body.kind == RollPrintBody::Kind::DocumentReceiptPrint)
        return documentReceiptHeader(body.doc, body.fontSize, printedAt);
    return transactionReceiptHeader(body.line, body.fontSize);
}

RollPrintBody receiptPrintJob(const Trans &line)
{
    RollPrintBody body;
    body.kind = RollPrintBody::Kind::ReceiptPrintJob;
    body.pageHeight = 500;
    body.fontSize = 15;
    body.line = line;
    return body;
}

RollPrintBody documentReceiptPrint(const Doc &doc)
{
    RollPrintBody body;
    body.kind = RollPrintBody::Kind::DocumentReceiptPrint;
    body.pageHeight = 380;
    body.fontSize = 10;
    body.doc = doc;
    return body;
}

PagedPrint rollReceiptPagedPrint(const RollPrintBody &body)
{
    PageFormat format = pageFormatOf(PrintPageSize::roll8cm);
    format.height = body.pageHeight;
    PagedPrint print;
    print.theme.format = format;
    print.theme.marginLeft = format.marginLeft;
    print.theme.marginTop = format.marginTop;
    print.theme.marginRight = format.marginRight;
    print.theme.marginBottom = format.marginBottom;
    print.theme.regularFont = printRegularFont();
    print.theme.boldFont = printBoldFont();
    print.creator = u"KelvoranApp"_s;
    if (body.kind == RollPrintBody::Kind::DocumentReceiptPrint) {
        const Doc &doc = body.doc;
        print.title = transTypeName(doc.type);
        // body is captured by copy because the header is called during layout, when the caller's
        // body may be gone.
        print.header = [body](int, int) { return buildRollReceiptHeader(body); };
        if (!printAssets().logo.isNull())
            print.images.insert(kReceiptLogo, printAssets().logo);
        const DocumentReceiptBody content = buildDocumentReceiptBody(doc);
        QString html;
        for (const LabelValueRow &row : content.rows)
            html += rowHtml(row);
        // This box is added even when the description is empty.
        html += boxHtml(sized(esc(content.description), 8, u"center"_s), 5);
        print.body = html;
    } else {
        const Trans &line = body.line;
        print.title = transTypeName(line.type);
        print.header = [body](int, int) { return buildRollReceiptHeader(body); };
        const TransactionReceiptBody content = buildTransactionReceiptBody(line);
        const QString inner = sized(esc(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u": "_s + content.id), 15)
            + sized(esc(Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}.str() + u": "_s + content.amount), 15)
            + sized(esc(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str() + u": "_s
                        + content.customer),
                    15)
            + sized(esc(content.description), 15);
        print.body = boxHtml(inner, 20)
            + boxHtml(sized(esc(Tr {u"دۆخی کەس"_s, u"صورت حساب"_s, u"Customer Status"_s}.str()
                                + u": "_s + content.status),
                            15),
                      10, 0);
    }
    // One slip: where the header and body outgrow the receipt's paper height, the roll
    // page grows to hold them rather than cut the receipt in two (bounded, a page at most).
    for (int step = 0; step < 40 && pagedPrintPageCount(print) > 1; ++step) {
        // A document slip of 380 points that needs 415 grows to 400, then to 420, and stops there.
        // The 40 steps add 800 points at most, giving 1180 from 380 or 1300 from 500; a receipt
        // longer than that stays on several pages. Each step counts the pages again, header
        // included.
        print.theme.format.height += 20;
    }
    return print;
}

QByteArray buildRollPrintPdf(const RollPrintBody &body)
{
    return renderPagedPrintPdf(rollReceiptPagedPrint(body));
}

// The closure holds its own copy of the body, so the request can be built again and again after
// the caller's body is gone, each time giving a new PDF.
PrintRequest rollReceiptRequest(const RollPrintBody &body)
{
    PrintRequest request;
    request.pageSize = PrintPageSize::roll8cm;
    request.kind = TransTypePrint::report8cm;
    // The receipt keeps its own paper whatever the preview asks.
    request.build = [body](const PageFormat &) { return buildRollPrintPdf(body); };
    return request;
}

QCoro::Task<void> showPrintSettingsDialog(RollPrintBody body, QWidget *context, PageContext page)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(u"receiptPrintDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->resize(460, 640);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog's page has a key of its own, so that its state is not a routed page's.
    page.state.pageKey = u"receiptPrintDialog"_s;
    PrintViewerOptions options;
    // The dialog deletes itself on close, so the callback holds a guarded pointer and does nothing
    // once the dialog is gone.
    QPointer<QDialog> held(dialog);
    options.onBack = [held] {
        if (held)
            held->close();
    };
    layout->addWidget(new PrintViewerPage(page, rollReceiptRequest(body), options));
    // open() returns at once, so the wait is for finished. close() from onBack leads to that
    // signal too, since a visible QDialog is rejected when closed.
    dialog->open();
    co_await answerOf(dialog, &QDialog::finished);
}

TransactionSources repositorySources(ProviderContainer &scope)
{
    const std::shared_ptr<const DocRepository> documents = scope.read(featureServicesProvider).documents;
    TransactionSources sources;
    sources.order = [](qint64 id) { return OrderRepository().get(id); };
    // This lambda is a coroutine whose captures live in the closure, not in the coroutine's frame,
    // so the TransactionSources must outlive the task. transactionPrint sees to that by holding
    // its own copy. The shared pointer keeps the repository alive during the load.
    sources.doc = [documents](qint64 id) -> QCoro::Task<ApiResult<Doc>> {
        if (!documents)
            co_return ApiResultFailure<Doc>(u"No journal documents"_s, ActionType::GET);
        co_return co_await documents->get(id);
    };
    return sources;
}

QCoro::Task<TransactionPrint> transactionPrint(Trans line, TransactionSources sources)
{
    TransactionPrint print;
    // The starting answer, kept for a kind no branch takes or a source left empty. It is not
    // cleared on success, so read kind first: error has a meaning only with Kind::Error.
    print.error = notImplemented();
    if (isTradeKind(line.type) && sources.order) {
        const ApiResult<Order> order = co_await sources.order(line.idRef);
        // A load without an error can still carry no data; both are tested before *order.data() is
        // read. A trade line finds its order by idRef, the cash kinds their document by docRef.
        if (!apiResultHasNoError(order) || !order.data()) {
            print.error = errorMessageOf(order);
            co_return print;
        }
        print.kind = TransactionPrint::Kind::Invoice;
        print.request = co_await prepareInvoicePrint(*order.data());
        co_return print;
    }
    if ((isCashDocument(line.type) || isCashOrCardKind(line.type)) && sources.doc) {
        if (isCashOrCardLine(line.type)) {
            // The line itself is printed; its document is only checked to exist.
            print.kind = TransactionPrint::Kind::Receipt;
            // Filled in before the check and taken back if that fails. Unlike the branch below, a
            // load that succeeds without data is accepted here, since nothing of the document is
            // printed.
            print.receipt = receiptPrintJob(line);
            const ApiResult<Doc> doc = co_await sources.doc(line.docRef);
            if (!apiResultHasNoError(doc)) {
                print.kind = TransactionPrint::Kind::Error;
                print.receipt.reset();
                print.error = errorMessageOf(doc);
            }
            co_return print;
        }
        const ApiResult<Doc> doc = co_await sources.doc(line.docRef);
        if (!apiResultHasNoError(doc) || !doc.data()) {
            print.error = errorMessageOf(doc);
            co_return print;
        }
        print.kind = TransactionPrint::Kind::Receipt;
        print.receipt = documentReceiptPrint(*doc.data());
    }
    co_return print;
}

QCoro::Task<TransactionPrint> printTransactionSource(QWidget *context, PageContext page, Trans line,
                                                     std::optional<TransactionSources> sources)
{
    QPointer<QWidget> guard(context);
    WaitDialogHandle wait = showWaitDialog(context);
    // Named, not a temporary of the awaited call: the compiler destroyed that one twice.
    const TransactionSources chosen = sources ? *sources : repositorySources(*page.scope);
    const TransactionPrint print = co_await transactionPrint(std::move(line), chosen);
    // Closed before the guard is tested, so the wait dialog goes away even when the context was
    // destroyed during the load. Nothing is shown in that case, but the result is still returned.
    wait.close();
    if (!guard)
        co_return print;
    switch (print.kind) {
    case TransactionPrint::Kind::Invoice:
        // Without a router no preview opens, yet the result still says Invoice.
        if (page.router)
            pushRoute(*page.router, routes::printViewer, *print.request);
        break;
    case TransactionPrint::Kind::Receipt:
        // The dialog is not awaited: this coroutine returns while it is still open, so its
        // completion does not mean that the receipt was printed or the dialog closed.
        QCoro::connect(showPrintSettingsDialog(*print.receipt, guard, page), guard.data(), [] {});
        break;
    case TransactionPrint::Kind::Error:
        openErrorMessageDialog(guard, print.error);
        break;
    }
    co_return print;
}

} // namespace kv
