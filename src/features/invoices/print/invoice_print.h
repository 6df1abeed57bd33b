#pragma once

// Printing an invoice, for the invoice desk and the order screens: the print-only data loaded
// into the order (its line in the customer's account, the customer's instalment items), the
// request the print preview opens with, and the print by one of the four templates: the 80 mm
// roll straight to its printer, every other paper through the preview.

#include "api/accounting_repositories.h"
#include "api/field_repositories.h"
#include "features/feature_pages.h"
#include "features/route_extras.h"
#include "models/order.h"

#include <QCoroTask>
#include <memory>

namespace kv {

// The order's line in its customer's account (by the account, the order's date and its id),
// stored in the order and returned; none when the template prints no previous balance, when
// nothing is found and on any failure.
QCoro::Task<std::optional<Trans>> loadOrderTransaction(Order &order,
                                                       TransRepository repository = {});
// The instalment items of the order's customer, asked only when the current template prints
// instalments and its previous balance; none otherwise and on any failure.
QCoro::Task<std::optional<QList<InstalmentItem>>>
loadOrderInstalmentItems(const Order &order, InstalmentRepository repository = {});

// Loads the print-only data into the order, makes it the order printed next, and answers the
// preview's request: the current template's paper, kind order, the invoice builder.
QCoro::Task<PrintRequest> prepareInvoicePrint(Order order);

// Where a print that skips the preview goes; the system's printers unless a test sets others.
struct DirectPrinter
{
    std::function<QStringList()> printerNames;
    // Prints the PDF on the printer under the job name; false with the reason on failure.
    std::function<bool(const QByteArray &pdf, const QString &printer, const QString &jobName,
                       QString *error)>
        print;
};
DirectPrinter systemDirectPrinter();
// The printers known to the run, asked of the system the first time the list is empty.
QStringList availablePrinters(const DirectPrinter &printer);
// The template's printer when one of that name is known, else the first; empty when none is.
QString directPrinterName(const QStringList &printers, const QString &wanted);

// What a template print came to.
enum class InvoicePrintOutcome { Printed, Previewed, Failed };

// Prints the order with the template (index 0 to 3), which becomes the current template: an
// 80 mm roll template prints straight to its printer under the job name "Document" (a
// failure, or no printer at all, says so and offers the preview); any other paper opens the
// preview and completes when it closes. `parent` carries the dialogs; `context` the router.
QCoro::Task<InvoicePrintOutcome> printInvoiceWithTemplate(QWidget *parent, PageContext context,
                                                          Order order, int templateIndex,
                                                          DirectPrinter printer = systemDirectPrinter());
// The direct print of the 80 mm roll with the current template, without a preview.
QCoro::Task<InvoicePrintOutcome> printInvoiceRollDirect(QWidget *parent, PageContext context,
                                                        Order order,
                                                        DirectPrinter printer = systemDirectPrinter());

// The template print buttons of a page: a press while a print runs does nothing, and the busy
// flag clears when the print ends, also when it fails.
class TemplatePrintCommand
{
public:
    bool isBusy() const { return *m_busy; }
    // Runs the print unless one runs; false when the press was ignored.
    QCoro::Task<bool> press(QWidget *parent, PageContext context, Order order, int templateIndex,
                            DirectPrinter printer = systemDirectPrinter());

private:
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false); // outlives a closed page
};

} // namespace kv
