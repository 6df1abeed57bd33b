#pragma once

// The one open invoice of the run and the only way the screens change it: lines added,
// changed, moved and removed, the invoice's own values set, another invoice opened (one left
// with unsaved changes is kept aside with the snapshot it was stored with), and the type
// changed. Every change is recomputed by the invoice arithmetic and published as a new Order;
// the item grid follows the line events, the pages the order results.

#include "api/order_repository.h"
#include "features/invoices/core/open_tabs.h"
#include "features/invoices/core/order_stock.h"
#include "features/settlement_state.h"
#include "models/api_result.h"
#include "models/invoice_math.h"
#include "models/list_filters.h"
#include "models/order.h"
#include "models/settle.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <QHash>
#include <functional>

namespace kv {

class ProviderContainer;

// What the line events carry: the line, and ADD, UPDATE, DEL or REFRESH (the whole invoice).
using OrderLineEventNotifier = Notifier<ApiResult<OrderItem>>;
extern const NotifierProvider<OrderLineEventNotifier> orderLineEventProvider;
// The outcome of the last save (ADD, UPDATE), removal (DEL), load (GET) or new invoice (NEW).
extern const NotifierProvider<OrderResultNotifier> orderResultProvider;

// The settings the arithmetic follows, as loaded at sign-in.
InvoiceRules currentInvoiceRules();

// The item grid's layout key: "cartListinc" while goods come in, else "cartListdec".
QString invoiceGridKey(TransType type);

class InvoiceController : public Notifier<Order>
{
    Q_OBJECT

public:
    using LinesLookup
        = std::function<QCoro::Task<ApiResult<QList<OrderItem>>>(OrderItemsReportFilter)>;

    explicit InvoiceController(ProviderContainer *scope);

    ProviderContainer *scope() const { return m_scope; }
    const Order &order() const { return state(); }
    // The open invoice as it was loaded or last saved: the base of the stock checks.
    const Order &savedOrderSnapshot() const { return m_snapshot; }
    // Invoices left with unsaved changes, by key.
    bool holdsUnsaved(qint64 key) const { return m_unsaved.contains(key); }
    QList<qint64> unsavedKeys() const { return m_unsaved.keys(); }

    InvoiceRules rules() const { return m_rules ? *m_rules : currentInvoiceRules(); }
    void setRules(const InvoiceRules &rules) { m_rules = rules; }
    // The earlier lines of a customer and product; the server's order-lines query unless set.
    void setLinesLookup(LinesLookup lookup) { m_lookup = std::move(lookup); }
    int linesLookups() const { return m_lookups; }
    // What the grid's "lastCustomerPer" column shows, by "customer_product".
    const QHash<QString, std::optional<double>> &lastCustomerPrices() const { return m_lastPrices; }
    void setLastCustomerPrices(QHash<QString, std::optional<double>> prices);
    // The last prices the line cards of the open invoice were given, by customer and product
    // (0 when there was none): a card built again for the same line (the narrow page builds
    // its cards after every change, a language switch the whole page) shows the figure at
    // once and does not ask again. Forgotten when an invoice is set open.
    std::optional<double> cardLastPrice(qint64 customer, qint64 product) const;
    void keepCardLastPrice(qint64 customer, qint64 product, double per);

    // Makes the invoice the open one; with force, or another id, the snapshot follows it.
    void setOrderAndRefresh(const Order &order, bool force);
    // Opens the invoice of that key: the one set aside, else the stored one (from the local
    // store when local); with reload, the stored invoice replaces the open one's edits.
    QCoro::Task<ApiResult<Order>> loadOrderForEdit(qint64 id, bool reload = false,
                                                   bool local = false);
    // The open invoice, saved here while the server was away and sent by the synchronisation
    // since, becomes the server's copy (its id and settlement), so that a later save updates it
    // rather than sending it again. An invoice with unsaved edits is left as it is.
    QCoro::Task<void> followSentInvoice();
    void followSentInvoiceAfterRun(int tries = 0);
    // The received amount of the open invoice from a settlement result that refers to it (its
    // type and id): the debtor sum on goods in, else the creditor sum. A result with an
    // error, a load (GET) or another invoice's settlement changes nothing; false then.
    bool syncReceivedFromSettlement(const ApiResult<Settle> &result);

    // Keeps the open invoice aside with its changes and its snapshot (the "Temp" answer).
    void setOpenOrderAside();

    // The totals again, after a change of lines.
    void updateOrder();
    // The open invoice's fields replaced by those of the copy (its lines as they are), with
    // its totals computed again or as given.
    void setOrderFields(const Order &copy, bool recalc);
    void setOrderTax(double amount, double percent);
    void setOrderDiscount(double amount, double percent);
    void setOrderReceived(double amount);
    void setOrderCustomer(const Customer &customer);
    // False, with the reason, when a ratio pair is missing or not usable.
    bool changeOrderCurrency(qint64 currencyId, double m, double d, QString *error = nullptr);
    void setOrderDate(const DateTime &date);
    void setOrderDescription(const QString &text);
    // The type; each line's cost is taken again from its product for the new type. A
    // pre-invoice becomes a sale only when its lines fit the stock; false when refused.
    bool setOrderType(TransType type, std::optional<double> received = std::nullopt);
    // Whether the lines fit the stock as goods out (checkStockForOrderLines); the shortage is
    // shown when they do not.
    bool checkStockForOrderLines();

    void addOrderLine(OrderItem line);
    // One unit of the line's product at price 0 as a line of its own, in the line's unit;
    // checked against the stock as raising the product by that unit. False when refused (the
    // shortage shown) or the line cannot be priced.
    bool addFreeUnit(const OrderItem &of);
    // The earlier invoice lines of a customer and product, for the last-price figures.
    LinesLookup linesLookup() const;
    // Writes the line back (by its key) and publishes it; the totals follow after a turn.
    void commitLineQuantityChange(OrderItem line);
    void removeOrderLine(const OrderItem &line);
    // Moves a line to another position; rows are numbered again from 1.
    void moveOrderLine(int from, int to);
    // A line's new quantity (x of the unit of r base units), when the stock allows it;
    // refused, the shortage is shown, the line stays as it was and the answer is false.
    bool setItemQuantity(OrderItem &line, double x, double r, bool checkOnly = false);
    // The last stock shortage shown (over the active window).
    QString lastShortage() const { return m_lastShortage; }

    // Adds the product: one more of it when it is on the invoice (with separate, a line of
    // its own), one less with decrease; a decrease of a product not on it does nothing.
    QCoro::Task<void> addProduct(Product product, bool decrease = false, bool separate = false);

    void refreshOpenTab();
    void closeInvoiceTab(qint64 key);

    // The grid's "lastCustomerPer" column is shown (or the grid has no layout yet).
    bool isLastPriceColumnShown() const;

private:
    struct SetAside
    {
        Order order;
        Order snapshot;
    };

    void publishLine(const std::optional<OrderItem> &line, ActionType action);
    OpenTabsNotifier *tabs() const;
    const ProductStockStore *stockStore() const;
    void reportShortage(const QString &text);

    ProviderContainer *m_scope;
    Order m_snapshot;
    QHash<qint64, SetAside> m_unsaved;
    QHash<QString, std::optional<double>> m_lastPrices;
    QHash<std::pair<qint64, qint64>, double> m_cardPrices;
    std::optional<InvoiceRules> m_rules;
    LinesLookup m_lookup;
    int m_lookups = 0;
    QString m_lastShortage;
    mutable std::shared_ptr<const ProductStockStore> m_stock;
};

extern const NotifierProvider<InvoiceController> invoiceControllerProvider;

// The controller of the scope.
InvoiceController &invoiceController(ProviderContainer &scope);

// The product onto the open invoice, a separate line while Shift is held.
QCoro::Task<void> addProductToOrder(ProviderContainer &scope, Product product,
                                    bool decrease = false);

} // namespace kv
