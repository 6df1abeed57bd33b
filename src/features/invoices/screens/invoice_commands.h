#pragma once

// The commands of the desk and their function keys: a new invoice, saving, cancelling the
// edits, and the type menu. A key does what its button does, and nothing while its button is
// not shown.

#include "features/feature_pages.h"
#include "api/error_decoding.h"
#include "features/invoices/core/invoice_rights.h"
#include "models/order.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kv {

// Where a command runs: the scope, the page that asks, and the page's form.
class Router;

struct DeskContext
{
    ProviderContainer *scope = nullptr;
    QPointer<QWidget> page;
    bool wide = true;
    // Ends a cell edit of the item grid, so that a save takes the typed value.
    std::function<void()> endEditing;
    // The window's router: the invoice's settlement opens through it.
    QPointer<Router> router;
};

// The types the menu offers as buttons, then the choice; with askNewOrEdit and lines on the
// invoice, a new invoice of the type or the open one changed to it. False when dismissed.
QCoro::Task<bool> showDocumentTypeMenu(DeskContext desk, bool askNewOrEdit);

// A new invoice of the open one's type (asking first when the open one holds work); only a
// type the menu offers starts at once, else the menu opens.
QCoro::Task<void> newInvoiceCommand(DeskContext desk);
// A new invoice after the one left: of its type when the type menu would offer that type,
// else of the type chosen from the menu. False when the menu is dismissed (nothing starts).
QCoro::Task<bool> startInvoiceLike(DeskContext desk, Order left);
// The question before an invoice that holds work is changed: "Invoice New" (Yes) or
// "Edit Invoice" (No); none when dismissed.
QCoro::Task<std::optional<int>> askNewOrEditInvoice(QWidget *context);
// The customer bar's change of customer: on an invoice with a customer and lines the
// question first ("Save The Invoice." for a new one while it has unsaved changes), then the
// picker; the customer chosen goes to whatever invoice is open by then.
QCoro::Task<void> changeInvoiceCustomer(DeskContext desk);
// The stored invoice again in place of the edits, or a never-stored one closed.
QCoro::Task<void> cancelInvoiceEdits(DeskContext desk);
// Completes what the invoice lacks (a customer, a type), then stores it.
QCoro::Task<void> saveOpenInvoice(DeskContext desk);
// The save's first step: false (after the GPS dialog) for a tracked visitor without location.
QCoro::Task<bool> visitorGpsAllowsSave(DeskContext desk);
// "To Sell": the pre-invoice turned into a sale (when its lines fit the stock), then saved.
QCoro::Task<void> toSellCommand(DeskContext desk);
// F9 and "Delete": the open invoice removed through the one removal (confirmAndDeleteOrder),
// which opens a new invoice of its type in its place.
QCoro::Task<void> deleteInvoiceCommand(DeskContext desk);
// The number field of both pages: the stored invoice of that number opened on the desk, for a
// user who may read its kind; "No items Found!" when there is none. Text that is no number
// does nothing.
QCoro::Task<void> openInvoiceByNumber(DeskContext desk, QString text);
// What a page shows of a result of the order notifier: "Order ID is:" and the id, the
// server's stock shortage in the snack bar, or the error.
void handleOrderResult(const DeskContext &desk, const ApiResult<Order> &result);
// The extensions of the first error of the server's answer; empty for any other failure.
ServerErrorPayload readServerErrorPayload(const ApiResult<Order> &result);
// "lack Of Inventory ( name ) ( Stock : value )" when the server refused for lack of stock.
std::optional<QString> serverShortageMessage(const ApiResult<Order> &result);

// The keys of the wide page, over the window that holds it while the invoice pane is shown.
class DeskKeys : public QObject
{
    Q_OBJECT

public:
    explicit DeskKeys(DeskContext desk);
    ~DeskKeys() override;

    // F6: cash for the whole remainder (the wide page records it); empty: nothing.
    std::function<void()> takeCash;
    // F5: the history pane of the wide page.
    std::function<void()> openHistory;
    // F7: the open invoice printed with the first template.
    std::function<void()> print;

    // The key's command when its button is shown; false when the key did nothing.
    bool press(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DeskContext m_desk;
};

} // namespace kv
