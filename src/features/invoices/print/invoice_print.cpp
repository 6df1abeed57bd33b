/*
 * Takes an order from a print press to paper or to the preview. The print-only data is loaded
 * first, and only what the current template shows; then the order is put in currentPrintOrder and
 * a request is made whose builder lays it out on demand. An 80 mm roll template has the PDF built
 * and sent to a printer here, with the preview offered on failure, while other papers go to the
 * preview at once. The current template is shared state read at nearly every step, so it has to be
 * chosen before anything is loaded.
 */
#include "features/invoices/print/invoice_print.h"

#include "core/texts.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/print_viewer_page.h"
#include "models/api_result.h"
#include "platform/log/logger.h"
#include "platform/printing.h"
#include "widgets/choice_dialog.h"
#include "widgets/messages.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The first entry with the key decides; a key the template does not list counts as not shown.
bool detailShown(InfoPrintNames key)
{
    for (const PrintTemplateSettings &item : currentPrintTemplate().printInfosDetails)
        if (item.key == key)
            return item.show;
    return false;
}

// One list for the whole run, returned by reference so that availablePrinters can fill it in
// place.
QStringList &knownPrinters()
{
    static QStringList printers;
    return printers;
}

} // namespace

// The order is held by reference across the await, so the caller must keep it alive until the task
// ends.
QCoro::Task<std::optional<Trans>> loadOrderTransaction(Order &order, TransRepository repository)
{
    // Cleared before any early return, so a line the order arrived with is never printed as if it
    // had just been found.
    order.linkedTrans.reset();
    if (!detailShown(InfoPrintNames::previousAccountStatus))
        co_return std::nullopt;
    TransListFilter filter;
    filter.take = 1;
    filter.accountRef = order.customer.accountRef;
    // No start date is given; the order's own date is the end.
    filter.dateRange = DateRange(std::nullopt, order.date);
    filter.type = 2;
    filter.idRef = order.id;
    filter.typerefs.clear();
    filter.codingRef.reset();
    filter.codingRefNot.reset();
    filter.codingRefNots.clear();
    const ApiResult<QList<Trans>> result = co_await repository.list(filter);
    if (!apiResultHasNoError(result) || !result.data() || result.data()->isEmpty())
        co_return std::nullopt;
    order.linkedTrans = result.data()->first();
    co_return order.linkedTrans;
}

QCoro::Task<std::optional<QList<InstalmentItem>>>
loadOrderInstalmentItems(const Order &order, InstalmentRepository repository)
{
    // Only a printout that shows instalments under its previous balance needs them.
    if (!currentPrintTemplate().printInstalmentOnOff
        || !detailShown(InfoPrintNames::previousAccountStatus))
        co_return std::nullopt;
    // A customer without items yields an empty list, which differs from the nullopt of a template
    // that does not ask.
    const QList<InstalmentItem> items = co_await repository.customerItems(order.customerRef);
    co_return items;
}

QCoro::Task<PrintRequest> prepareInvoicePrint(Order order)
{
    co_await loadOrderTransaction(order);
    // With instalments off, the items the order came with stay untouched; with them on, they are
    // replaced or reset.
    if (currentPrintTemplate().printInstalmentOnOff) {
        const std::optional<QList<InstalmentItem>> items = co_await loadOrderInstalmentItems(order);
        if (items)
            order.instalmentItems = *items;
        else
            order.instalmentItems.reset();
    }
    currentPrintOrder() = order;
    PrintRequest request;
    request.pageSize = currentPrintTemplate().pageSize;
    request.kind = TransTypePrint::order;
    request.templatePaper = true;
    // Captures nothing: the order is read from currentPrintOrder when the builder runs, so a later
    // prepareInvoicePrint changes what an earlier request builds.
    request.build = [](const PageFormat &format) { return buildInvoicePdf(format); };
    co_return request;
}

DirectPrinter systemDirectPrinter()
{
    return {[] { return printerNames(); },
            [](const QByteArray &pdf, const QString &printer, const QString &job, QString *error) {
                return printPdf(pdf, printer, job, error);
            }};
}

QStringList availablePrinters(const DirectPrinter &printer)
{
    // An empty answer is not kept, so the next call asks again; once filled, the list is returned
    // whichever DirectPrinter is passed.
    if (knownPrinters().isEmpty() && printer.printerNames)
        knownPrinters() = printer.printerNames();
    return knownPrinters();
}

QString directPrinterName(const QStringList &printers, const QString &wanted)
{
    // With printers A and B known, a wanted B gives B, while a wanted C or an empty name gives A.
    if (!wanted.isEmpty() && printers.contains(wanted))
        return wanted;
    return printers.value(0);
}

QCoro::Task<InvoicePrintOutcome> printInvoiceRollDirect(QWidget *parent, PageContext context,
                                                        Order order, DirectPrinter printer)
{
    // The parent may be destroyed while the coroutine is suspended; the guard then turns null.
    QPointer<QWidget> guard(parent);
    const PrintRequest request = co_await prepareInvoicePrint(std::move(order));
    const QString name = directPrinterName(availablePrinters(printer), currentPrintTemplate().printername);
    QString error;
    bool printed = false;
    if (name.isEmpty()) {
        error = Tr {u"هیچ چاپکەرێک نەدۆزرایەوە"_s, u"هیچ چاپگری پیدا نشد"_s, u"No printer was found"_s};
    } else {
        const QByteArray pdf = request.build(currentPrintTemplate().pageFormat);
        // A missing print function counts as a failure, and the general message below stands in
        // when no reason was given.
        printed = printer.print && printer.print(pdf, name, u"Document"_s, &error);
        if (!printed && error.isEmpty())
            error = Tr {u"چاپ نەکرا"_s, u"چاپ نشد"_s, u"The document was not printed"_s};
    }
    if (printed) {
        if (guard)
            showResultToast(guard, Tr {u"چاپکردن بە دروستی ئەنجامدرا"_s, u"چاپ  شد"_s,
                                       u"Document Printed Successfully"_s});
        co_return InvoicePrintOutcome::Printed;
    }
    logError(u"The invoice was not printed: %1"_s.arg(error));
    // Without the parent there is nothing to carry the dialog, so the failure is only logged.
    if (!guard)
        co_return InvoicePrintOutcome::Failed;
    ChoiceDialogOptions options;
    options.yesNo = true;
    options.yesText = Tr {u"پێشبینین"_s, u"پیش نمایش"_s, u"Preview"_s};
    options.noText = Tr {u"داخستن"_s, u"بستن"_s, u"Close"_s};
    const std::optional<int> answer
        = co_await showChoiceDialog(guard, Tr {u"چاپ"_s, u"چاپ"_s, u"Print"_s}, error, options);
    // A dialog closed without an answer holds no value and so counts as a refusal.
    if (answer != ChoiceDialog::Yes)
        co_return InvoicePrintOutcome::Failed;
    // The request already prepared is reused, so the order's data is not loaded a second time.
    co_await openPrintViewer(context, request);
    co_return InvoicePrintOutcome::Previewed;
}

QCoro::Task<InvoicePrintOutcome> printInvoiceWithTemplate(QWidget *parent, PageContext context,
                                                          Order order, int templateIndex,
                                                          DirectPrinter printer)
{
    // Out of range indexes are clamped: -1 becomes 0 and 7 becomes 3.
    setCurrentPrintTemplate(qBound(0, templateIndex, 3));
    if (currentPrintTemplate().pageFormat == pageFormatOf(PrintPageSize::roll8cm))
        co_return co_await printInvoiceRollDirect(parent, std::move(context), std::move(order),
                                                  std::move(printer));
    const PrintRequest request = co_await prepareInvoicePrint(std::move(order));
    co_await openPrintViewer(context, request);
    co_return InvoicePrintOutcome::Previewed;
}

QCoro::Task<bool> TemplatePrintCommand::press(QWidget *parent, PageContext context, Order order,
                                              int templateIndex, DirectPrinter printer)
{
    if (*m_busy)
        co_return false;
    // The coroutine's own share of the flag keeps it alive if the command is destroyed during the
    // print; no member is touched after the await.
    const std::shared_ptr<bool> busy = m_busy;
    *busy = true;
    // Cleared however the print ends.
    struct Clear
    {
        std::shared_ptr<bool> flag;
        ~Clear() { *flag = false; }
    } clear {busy};
    co_await printInvoiceWithTemplate(parent, std::move(context), std::move(order), templateIndex,
                                      std::move(printer));
    co_return true;
}

} // namespace kv
