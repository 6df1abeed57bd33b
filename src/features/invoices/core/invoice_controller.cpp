/*
 * Keeps one open invoice as a state value: a change copies it, lets the invoice arithmetic work
 * out the totals where they are affected, publishes the copy and then, where lines are concerned,
 * sends a line event. The event comes second so that its listeners read the new state. Beside the
 * state stand the snapshot that stock checks start from and the invoices set aside by key, and
 * opening another invoice moves all three together. Loads and price lookups wait on a repository,
 * so the code after such a wait first checks that the controller still lives. Without a scope the
 * tabs, the line events and the stock store are skipped.
 */
#include "features/invoices/core/invoice_controller.h"
#include "api/repository_rule.h"
#include "localdb/local_database.h"
#include "localdb/stores/sync_marks.h"
#include "api/offline_sync.h"

#include "api/order_lines.h"
#include "api/server_settings.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/number_format.h"
#include "features/invoices/core/invoice_payment.h"
#include "features/session_data.h"
#include "features/shared_providers.h"
#include "platform/state/provider_container.h"
#include "widgets/error_message_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

const NotifierProvider<OrderLineEventNotifier> orderLineEventProvider(u"orderLineEventProvider"_s);
const NotifierProvider<OrderResultNotifier> orderResultProvider(u"orderResultProvider"_s);
const NotifierProvider<InvoiceController>
    invoiceControllerProvider(u"invoiceControllerProvider"_s, [](Ref ref) {
        return std::make_unique<InvoiceController>(ref.container());
    });

InvoiceRules currentInvoiceRules()
{
    // Read anew at each call: a controller without rules of its own follows a changed setting from
    // its next calculation on.
    const ServerSettings &s = serverSettings();
    return {s.visitorCommissionMode, multiCurrency(), s.factorVisitorByCustomerVisitor};
}

QString invoiceGridKey(TransType type)
{
    return type == TransType::Buy || type == TransType::RevertSell ? u"cartListinc"_s
                                                                   : u"cartListdec"_s;
}

InvoiceController &invoiceController(ProviderContainer &scope)
{
    return *scope.notifier(invoiceControllerProvider);
}

namespace {

// The invoice the preload prepared (with the default customer when asked for), else a new one.
Order startingOrder()
{
    // A tempID of 0 counts as nothing prepared.
    const Order &prepared = newOrderState().state();
    return prepared.tempID != 0 ? prepared : createOrder();
}

// A trade line opened from the history: the stored invoice behind it.
std::optional<qint64> invoiceOfLine(const ApiResult<Trans> &posted)
{
    // Only a load without an error and with data counts, so the saves and removals published by
    // the same notifier never open an invoice.
    if (posted.actionType != ActionType::GET || !apiResultHasNoError(posted) || !posted.data())
        return std::nullopt;
    const Trans &line = *posted.data();
    if (!isTradeKind(line.type))
        return std::nullopt;
    // idRef goes first and docRef serves only when idRef is 0: idRef 0 with docRef 41 opens 41,
    // and two zeros open nothing.
    const qint64 id = line.idRef != 0 ? line.idRef : line.docRef;
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

// The base is built first, so the snapshot starts equal to the invoice already in the state. The
// scope is a plain pointer that is not owned here; with none, nothing is subscribed to and the
// controller works by itself.
InvoiceController::InvoiceController(ProviderContainer *scope)
    : Notifier<Order>(startingOrder())
    , m_scope(scope)
    , m_snapshot(state())
{
    if (!m_scope)
        return;
    // The cart of the list screens counts the open invoice's lines.
    const auto publishLines = [this] {
        // This runs at every change of the invoice, and the comparison keeps a change of totals or
        // text from setting the same count again.
        const int lines = int(state().items.size());
        if (m_scope->read(openInvoiceLinesProvider) != lines)
            m_scope->setState(openInvoiceLinesProvider, lines);
    };
    publishLines();
    connect(this, &NotifierBase::changed, this, publishLines);
    // The history tab opens an invoice line by posting it and showing the desk; the desk may
    // be made by that very showing, so a line posted just before counts too.
    TransResultNotifier *posted = m_scope->notifier(transResultProvider);
    const auto open = [this](const ApiResult<Trans> &result) {
        if (const std::optional<qint64> id = invoiceOfLine(result))
            loadOrderForEdit(*id);
    };
    open(posted->state());
    connect(posted, &NotifierBase::changed, this, [posted, open] { open(posted->state()); });
    // Each invoice the synchronisation sends publishes a notice; what it sent is recorded as
    // the run ends.
    connect(&syncNotices(), &NotifierBase::changed, this, [this] { followSentInvoiceAfterRun(); });
    // The settlement screens publish every outcome there; the open invoice follows its own.
    SettlementResultNotifier *settled = m_scope->notifier(currentSettlementResultProvider);
    connect(settled, &NotifierBase::changed, this,
            [this, settled] { syncReceivedFromSettlement(settled->state()); });
}

// True means that the received amount did change. A settlement that agrees with the invoice also
// answers false and publishes nothing.
bool InvoiceController::syncReceivedFromSettlement(const ApiResult<Settle> &result)
{
    if (!apiResultHasNoError(result) || result.actionType == ActionType::GET || !result.data())
        return false;
    const Settle &settle = *result.data();
    const Order &open = state();
    // An id below 1 is refused first, since invoices that were never stored share id 0 and could
    // match a settlement that refers to none.
    if (open.id < 1 || settle.type != open.type || settle.refID != open.id)
        return false;
    // Goods in with sumDebtor 500 and recAmount 300 become 500 received, and the totals follow in
    // setOrderReceived.
    const double received = open.inc() ? settle.sumDebtor : settle.sumCreditor;
    if (received == open.recAmount)
        return false;
    setOrderReceived(received);
    return true;
}

const ProductStockStore *InvoiceController::stockStore() const
{
    if (!m_scope)
        return nullptr;
    // Read each time, so that the scope's store of the moment is the one asked.
    m_stock = m_scope->read(productStockStoreProvider);
    // The pointer is borrowed: m_stock keeps the store alive until the next call reads the
    // provider again, so callers use it at once and do not keep it.
    return m_stock.get();
}

void InvoiceController::reportShortage(const QString &text)
{
    // Kept before the dialog opens, so lastShortage() already answers this text while it is shown.
    m_lastShortage = text;
    openErrorMessageDialog(QApplication::activeWindow(), text);
}

OpenTabsNotifier *InvoiceController::tabs() const
{
    // Null without a scope, so each caller tests the pointer before use.
    return m_scope ? m_scope->notifier(openTabsProvider) : nullptr;
}

void InvoiceController::publishLine(const std::optional<OrderItem> &line, ActionType action)
{
    if (m_scope)
        m_scope->notifier(orderLineEventProvider)
            ->publish(ApiResult<OrderItem>(line, std::nullopt, std::nullopt, action));
}

void InvoiceController::setLastCustomerPrices(QHash<QString, std::optional<double>> prices)
{
    // Replaces the whole hash; a caller that adds one price passes a copy of the old hash with the
    // new entry in it.
    m_lastPrices = std::move(prices);
}

std::optional<double> InvoiceController::cardLastPrice(qint64 customer, qint64 product) const
{
    // Nothing means that no figure was kept for this pair yet, which differs from a kept 0.
    const auto at = m_cardPrices.constFind({customer, product});
    return at == m_cardPrices.cend() ? std::nullopt : std::optional<double>(*at);
}

void InvoiceController::keepCardLastPrice(qint64 customer, qint64 product, double per)
{
    m_cardPrices.insert({customer, product}, per);
}

void InvoiceController::setOrderAndRefresh(const Order &order, bool force)
{
    // The kept figures belong to the invoice being left; the one set now has its cards ask again.
    m_cardPrices.clear();
    // Two never-stored invoices both have id 0: moving between them keeps the snapshot.
    if (force || m_snapshot.id != order.id)
        m_snapshot = order;
    // The snapshot above took the order as given, while the sums worked out here go only into the
    // shown copy.
    Order shown = order;
    shown.sumPrice = sumOrderItems(order);
    shown.realsum = orderRealSum(order);
    shown.remainAmount = orderRemainAmount(order);
    publish(shown);
    publishLine(std::nullopt, ActionType::REFRESH);
}

// Takes one of three ways: another key leaves the open invoice and then restores a set-aside one
// or loads, the same key with reload fetches it again, and the same key without reload does
// nothing. Restoring and doing nothing both answer a result without data, so a caller reads the
// invoice from the state. When a load fails the open invoice stays open.
QCoro::Task<ApiResult<Order>> InvoiceController::loadOrderForEdit(qint64 id, bool reload,
                                                                  bool local)
{
    QPointer<InvoiceController> alive(this);
    ApiResult<Order> result;
    const Order current = state();
    const qint64 key = invoiceKey(current);
    // Money being recorded on the open invoice keeps it open until the recording ends.
    if (id != key && m_scope && paymentRunning(*m_scope))
        co_return ApiResultFailure<Order>(
            Tr {u"تکایە چاوەڕوان بن..."_s, u"صبور باشید..."_s, u"Plase wait..."_s}.str());
    if (id != key) {
        // An invoice left without changes needs no entry aside, so one remaining from an earlier
        // visit goes; otherwise coming back would bring up that old state instead of the stored
        // invoice.
        if (!current.change) {
            m_unsaved.remove(key);
            if (OpenTabsNotifier *t = tabs())
                t->updateOpenTab(key, std::nullopt, std::nullopt, false);
        } else if (!current.items.isEmpty()) {
            setOpenOrderAside();
        }
        // The entry stays in the hash while its invoice is open. It goes when the invoice is left
        // unchanged, reloaded, replaced by the server's copy or closed.
        if (m_unsaved.contains(id)) {
            // Back with its unsaved state, and with the snapshot it was stored with.
            const SetAside kept = m_unsaved.value(id);
            // Set before the call below: with the ids already equal, the unforced call leaves this
            // snapshot alone. Otherwise the edited order would become the base of the stock
            // checks.
            m_snapshot = kept.snapshot;
            setOrderAndRefresh(kept.order, false);
            co_return result;
        }
        const OrderRepository repository;
        if (local) {
            result = repository.local().get(id);
        } else {
            ApiResult<Order> fetched = co_await repository.get(id);
            result = fetched;
        }
        // The controller may have been destroyed during the wait; from here on its members are
        // used again.
        if (!alive)
            co_return result;
        if (apiResultHasNoError(result) && result.data()) {
            Order loaded = *result.data();
            // The copy from the local store counts as changed, so leaving it sets it aside if it
            // has lines.
            if (local)
                loaded.change = true;
            setOrderAndRefresh(loaded, true);
            if (OpenTabsNotifier *t = tabs())
                t->upsertInvoiceTab(loaded);
        }
    } else if (reload) {
        const OrderRepository repository;
        ApiResult<Order> fetched = co_await repository.get(id);
        result = fetched;
        if (!alive)
            co_return result;
        // The edits are dropped only once the stored invoice has arrived; a failed reload leaves
        // both the open invoice and its entry aside as they were.
        if (apiResultHasNoError(result) && result.data()) {
            Order loaded = *result.data();
            loaded.change = false;
            if (OpenTabsNotifier *t = tabs())
                t->addInvoiceTab(loaded);
            m_unsaved.remove(id);
            setOrderAndRefresh(loaded, true);
        }
    }
    co_return result;
}

// Waits for the end of the run, because the server id looked up next is recorded only then. It
// tries again every 200 ms up to 300 times, about one minute, and then gives up until another
// notice comes. The timer is bound to this object and does not fire after its destruction.
void InvoiceController::followSentInvoiceAfterRun(int tries)
{
    if (offlineSyncRunning()) {
        if (tries < 300)
            QTimer::singleShot(200, this, [this, tries] { followSentInvoiceAfterRun(tries + 1); });
        return;
    }
    followSentInvoice();
}

QCoro::Task<void> InvoiceController::followSentInvoice()
{
    // A copy, not a reference: it is compared with the state after the wait, when another invoice
    // may be open.
    const Order current = state();
    if (!isLocalId(current.id) || current.change || !hasLocalDatabase())
        co_return;
    const std::optional<qint64> serverId = serverIdOf(localDatabase(), idKinds::order, current.id);
    if (!serverId)
        co_return;
    QPointer<InvoiceController> alive(this);
    const OrderRepository repository;
    const ApiResult<Order> fetched = co_await repository.get(*serverId);
    // Moved on meanwhile, or edited: the open invoice stays as the user has it.
    if (!alive || invoiceKey(state()) != invoiceKey(current) || state().change)
        co_return;
    if (!apiResultHasNoError(fetched) || !fetched.data())
        co_return;
    Order loaded = *fetched.data();
    loaded.change = false;
    if (OpenTabsNotifier *t = tabs()) {
        // The tab stands under the local key, so it is removed before the server's copy brings its
        // own; without this the invoice would have two tabs.
        t->removeOpenTab(invoiceKey(current));
        t->addInvoiceTab(loaded);
    }
    m_unsaved.remove(invoiceKey(current));
    // Forced, so that later stock checks start from the server's copy.
    setOrderAndRefresh(loaded, true);
}

void InvoiceController::setOpenOrderAside()
{
    const Order current = state();
    // An earlier entry of the same key is replaced. The snapshot goes along, since the stock
    // checks need it when the invoice comes back.
    m_unsaved.insert(invoiceKey(current), {current, m_snapshot});
    if (OpenTabsNotifier *t = tabs())
        t->upsertInvoiceTab(current);
}

void InvoiceController::setOrderFields(const Order &copy, bool recalc)
{
    publish(recalc ? recalcOrderTotals(copy, rules()) : copy);
}

void InvoiceController::updateOrder()
{
    publish(recalcOrderTotals(state(), rules()));
}

void InvoiceController::setOrderTax(double amount, double percent)
{
    publish(orderWithTax(state(), amount, percent, rules()));
}

void InvoiceController::setOrderDiscount(double amount, double percent)
{
    publish(orderWithDiscount(state(), amount, percent, rules()));
}

void InvoiceController::setOrderReceived(double amount)
{
    publish(orderWithReceived(state(), amount, rules()));
}

void InvoiceController::setOrderCustomer(const Customer &customer)
{
    publish(orderWithCustomer(state(), customer, rules()));
    // Comes after the publishing, since the tab is made from the current state.
    refreshOpenTab();
}

bool InvoiceController::changeOrderCurrency(qint64 currencyId, double m, double d, QString *error)
{
    // Works on a copy, so a refused currency leaves the invoice untouched and only fills in the
    // reason.
    const std::optional<Order> moved = orderInCurrency(state(), currencyId, m, d, rules(), error);
    if (!moved)
        return false;
    publish(*moved);
    publishLine(std::nullopt, ActionType::REFRESH);
    return true;
}

void InvoiceController::setOrderDate(const DateTime &date)
{
    // Neither the date nor the description goes through the totals again.
    publish(orderCopyWith(state(), {.date = date, .change = true}));
}

void InvoiceController::setOrderDescription(const QString &text)
{
    publish(orderCopyWith(state(), {.description = text, .change = true}));
}

bool InvoiceController::checkStockForOrderLines()
{
    // The check runs on a copy typed as a sale, because the open invoice may still be a
    // pre-invoice at this point; its own type stays as it is.
    Order asSale = state();
    asSale.type = TransType::Sell;
    const std::optional<QString> shortage
        = orderLinesShortage(asSale, m_snapshot, stockStore(), currentStockRules());
    if (!shortage)
        return true;
    reportShortage(*shortage);
    return false;
}

bool InvoiceController::setOrderType(TransType type, std::optional<double> received)
{
    // Only the step from PreSell to Sell asks the stock; other changes of type pass without it. A
    // refusal returns before anything is published.
    if (state().type == TransType::PreSell && type == TransType::Sell && !checkStockForOrderLines())
        return false;
    Order next = orderCopyWith(state(), {.type = type, .change = true});
    if (received)
        next.recAmount = *received;
    // The cost of every line is its product's, whatever the type was: a sale keeps its cost.
    QString reason;
    // A failure here does not stop the change: the type is still published, the answer is still
    // true and the reason goes to the log.
    if (!resetOrderLineCosts(next, rules(), &reason))
        qWarning("invoice type change kept the line costs: %s", qPrintable(reason));
    publish(recalcOrderTotals(next, rules()));
    publishLine(std::nullopt, ActionType::REFRESH);
    refreshOpenTab();
    return true;
}

void InvoiceController::addOrderLine(OrderItem line)
{
    Order next = state();
    if (!appendOrderLine(next, line, rules()))
        return;
    // Read back from the copy, so the event carries the line as the invoice now holds it and not
    // as it was handed in.
    line = next.items.last();
    publish(recalcOrderTotals(next, rules()));
    publishLine(line, ActionType::ADD);
}

bool InvoiceController::addFreeUnit(const OrderItem &of)
{
    const Order &open = state();
    std::optional<ProductUnit> unit;
    // The unit is found by its name; if two share the name the last one counts, and with no match
    // it stays empty.
    for (const ProductUnit &u : of.product.units)
        if (u.name == of.productQuantity.unitName)
            unit = u;
    QString reason;
    const std::optional<OrderItem> line
        = newOrderLine(open, of.product, 1, 0.0, unit, rules(), &reason);
    if (!line) {
        qWarning("free unit of product %lld not added: %s", qlonglong(of.product.id),
                 qPrintable(reason));
        return false;
    }
    // Not in the invoice yet: a raise from nothing to one unit.
    OrderItem probe = *line;
    // The quantity goes to 0 on the probe only; the line that is added keeps its 1.
    probe.productQuantity.quantity = 0;
    Product product = of.product;
    // A line may carry its product without an id; productRef then tells the stock store which
    // product to look up.
    if (product.id == 0)
        product.id = of.productRef;
    const std::optional<QString> shortage = quantityChangeShortage(
        open, m_snapshot, probe, 1, line->productQuantity.unitRatio,
        currentProduct(stockStore(), product), currentStockRules());
    if (shortage) {
        reportShortage(*shortage);
        return false;
    }
    addOrderLine(*line);
    return true;
}

InvoiceController::LinesLookup InvoiceController::linesLookup() const
{
    return m_lookup ? m_lookup : LinesLookup(&repoGetOrderItem);
}

void InvoiceController::commitLineQuantityChange(OrderItem line)
{
    // The line is replaced in a copy by its key. If no line has that key, nothing is published.
    Order next = state();
    if (!replaceOrderLine(next, line))
        return;
    // Takes the line as it was written, so the event and the invoice agree.
    for (const OrderItem &written : next.items)
        if (written.key == line.key)
            line = written;
    // The lines and their totals together: a save or a payment that comes before the next
    // turn of the event loop (a scanner's Enter, then F3) reads the totals of these lines.
    Order lines = state();
    lines.items = next.items;
    lines.change = true;
    publish(recalcOrderTotals(lines, rules()));
    publishLine(line, ActionType::UPDATE);
}

void InvoiceController::removeOrderLine(const OrderItem &line)
{
    Order next = state();
    // The size tells whether a line had this key; when none did, there is neither a new state nor
    // an event.
    const qsizetype before = next.items.size();
    next.items.removeIf([&line](const OrderItem &i) { return i.key == line.key; });
    if (next.items.size() == before)
        return;
    // Rows count from 1 without gaps: taking the second of three lines away leaves rows 1 and 2.
    for (qsizetype i = 0; i < next.items.size(); ++i)
        next.items[i].row = i + 1;
    publish(recalcOrderTotals(next, rules()));
    publishLine(line, ActionType::DEL);
}

void InvoiceController::moveOrderLine(int from, int to)
{
    Order next = state();
    const int count = int(next.items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Moving 0 to 2 turns A, B, C into B, C, A, numbered 1, 2, 3. Only the order differs, so the
    // totals are published as they were.
    next.items.move(from, to);
    for (qsizetype i = 0; i < next.items.size(); ++i)
        next.items[i].row = i + 1;
    next.change = true;
    publish(next);
    publishLine(std::nullopt, ActionType::REFRESH);
}

// Changes only the caller's line; the invoice follows when that line is given to
// commitLineQuantityChange. The ratio r serves the stock check alone and is not written to the
// line.
bool InvoiceController::setItemQuantity(OrderItem &line, double x, double r, bool checkOnly)
{
    Product product = line.product;
    if (product.id == 0)
        product.id = line.productRef;
    const std::optional<QString> shortage
        = quantityChangeShortage(state(), m_snapshot, line, x, r,
                                 currentProduct(stockStore(), product), currentStockRules());
    if (shortage) {
        reportShortage(*shortage);
        return false;
    }
    if (!checkOnly)
        setLineQuantity(line.productQuantity, x);
    return true;
}

QCoro::Task<void> InvoiceController::addProduct(Product product, bool decrease, bool separate)
{
    QPointer<InvoiceController> alive(this);
    const Order &open = state();
    // Finds the first line of the product. A product on several lines is therefore raised or
    // lowered on the earliest one.
    const auto same = std::find_if(open.items.begin(), open.items.end(),
                                   [&](const OrderItem &i) { return i.product.id == product.id; });
    if (same != open.items.end() && !separate) {
        OrderItem first = *same;
        setItemQuantity(first, first.productQuantity.quantity + (decrease ? -1 : 1),
                        first.productQuantity.unitRatio);
        commitLineQuantityChange(first);
        co_return;
    }
    // Reached when the product is not on the invoice or a separate line was asked for; a decrease
    // does nothing in both cases.
    if (decrease)
        co_return;
    QString reason;
    const std::optional<OrderItem> line
        = newOrderLine(open, product, 1, std::nullopt, std::nullopt, rules(), &reason);
    if (!line) {
        qWarning("product %lld not added: %s", qlonglong(product.id), qPrintable(reason));
        co_return;
    }
    // Goods out need the stock for the new line, whatever the type.
    const double base = line->productQuantity.quantity * line->productQuantity.unitRatio;
    if (!newLineStockAllowed(open, currentProduct(stockStore(), product).value, base,
                             currentStockRules())) {
        reportShortage(stockShortageTitle());
        co_return;
    }
    addOrderLine(*line);

    // Read again, as addOrderLine has published a new state. The earlier price is asked for only
    // with a customer set, a date within one day and the column shown.
    const Order &now = state();
    if (now.customerRef == 0 || !isWithinOneDay(now.date) || !isLastPriceColumnShown())
        co_return;
    const qint64 customer = now.customerRef;
    ++m_lookups;
    // Held in a local for the length of the wait: a coroutine lambda reads its captures from the
    // function object, which must outlive it.
    const LinesLookup lookup = linesLookup();
    const ApiResult<QList<OrderItem>> lines
        = co_await lookup(OrderItemsReportFilter(customer, product.id));
    if (!alive)
        co_return;
    // Stays empty after an error or when there are no earlier lines, and is stored all the same,
    // so an older figure for the pair does not remain.
    std::optional<double> price;
    if (apiResultHasNoError(lines) && lines.data() && !lines.data()->isEmpty())
        price = lines.data()->first().productQuantity.per;
    QHash<QString, std::optional<double>> prices = m_lastPrices;
    // Customer 12 and product 7 give the key "12_7".
    prices.insert(u"%1_%2"_s.arg(customer).arg(product.id), price);
    setLastCustomerPrices(prices);
    // The invoice may have changed during the wait, so the line is looked up anew, from the end,
    // where new lines are added. If the product is gone, no event is sent.
    const QList<OrderItem> &items = state().items;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->product.id == product.id) {
            publishLine(*it, ActionType::UPDATE);
            break;
        }
}

void InvoiceController::refreshOpenTab()
{
    if (OpenTabsNotifier *t = tabs())
        t->addInvoiceTab(state());
}

void InvoiceController::closeInvoiceTab(qint64 key)
{
    if (OpenTabsNotifier *t = tabs())
        t->removeOpenTab(key);
    // The unsaved state goes with the tab; the open invoice itself is not changed here.
    m_unsaved.remove(key);
}

bool InvoiceController::isLastPriceColumnShown() const
{
    if (!m_scope)
        return true;
    const std::shared_ptr<AppSettings> settings = m_scope->read(appSettingsProvider);
    if (!settings)
        return true;
    // The layout depends on the type of the open invoice, for instance "state.cartListinc" for a
    // purchase, so a change of type can change the answer.
    const std::optional<QJsonObject> layout
        = settings->readJsonSetting(u"state."_s + invoiceGridKey(state().type));
    if (!layout || !layout->contains(u"lastCustomerPer"_s))
        return true;
    // The stored "show" is the column's hidden flag.
    return !layout->value(u"lastCustomerPer"_s).toObject().value(u"show"_s).toBool(false);
}

QCoro::Task<void> addProductToOrder(ProviderContainer &scope, Product product, bool decrease)
{
    // Asks for the keys held at this moment, not those of the last event handled, and before any
    // wait, when Shift may have been let go.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    co_await invoiceController(scope).addProduct(std::move(product), decrease, shift);
}

} // namespace kv
