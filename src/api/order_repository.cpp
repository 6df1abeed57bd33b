/*
 * Builds the GraphQL texts for orders and their lines, sends them through OrderRemoteSource, and
 * lets OrderRepository choose between that source and the local invoice store. The choice rests on
 * serverRoad, on whether an id is local and, for creates and updates, on the ordersQueue
 * preference. Ids of this database are replaced or cleared before a create is sent. Local creates
 * and updates wait for flushLocalWrites before they answer, and a queued create flips the sync
 * trigger only after that.
 */
#include "api/order_repository.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "api/order_lines.h"
#include "core/app_settings.h"
#include "localdb/local_database.h"
#include "localdb/stores/sync_marks.h"

#include <QCoroFuture>

namespace kv {

using namespace Qt::StringLiterals;

namespace gql {

namespace {

// Part of orderSel below, so it must stay above it: constants of one file are initialised from top
// to bottom, and orderSel would otherwise be built from a string not yet constructed.
const QString customerSel
    = u"customer { id name code addresses addressPrintFormat tel mobile "
      u"accountRef account { id name debtor creditor remain codingRef refID } }"_s;
const QString orderSel = u"id date settlementDate customerRef "_s + customerSel
    + u" orderstatus { id name } orderstatusID distributorRef Distributor { id name } OwnerRef "
      u"type docID sumPrice tax taxPercent discount discountPercent realsum recAmount "
      u"remainAmount profit Visitor { id name code addresses addressPrintFormat tel mobile } "
      u"visitorRef currencyRef visitorAmount visitorPercent currencyRatioM currencyRatioD "
      u"description info items { row id expireDate productRef product { id name value } "
      u"quantity per unitName sum discount discountPercent unitRatio profit sellPrice "
      u"visitorPrice visitorPercent description }"_s;
// Used for the answer to OrderRemove: customer, visitor and products come with id and name only,
// without the addresses, accounts and product values of orderSel.
const QString shortOrderSel
    = u"id date settlementDate customerRef customer { id name } orderstatus { id name } "
      u"orderstatusID OwnerRef type docID sumPrice tax discount realsum recAmount remainAmount "
      u"profit Visitor { id name } visitorRef currencyRef visitorAmount visitorPercent "
      u"currencyRatioM currencyRatioD description info items { row id productRef product { id "
      u"name } quantity per unitName sum discount discountPercent unitRatio profit sellPrice }"_s;
// Also the beginning of fullLineSel, so a field added here is asked for in both forms of
// OrderItems.
const QString shortLineSel = u"id quantity per productRef discount sum unitName description "
                             u"unitRatio sellPrice visitorPrice profit"_s;
const QString fullLineSel = shortLineSel
    + u" product { id name code } order { id date customerRef customer { id name } type "
      u"visitorRef Visitor { id name } orderstatus { id name } }"_s;
// Leaves the filter's brace open on purpose. The user of the text closes it: orders() first adds
// the items argument and then "}", orderSum() adds "})" straight away.
const QString orderFilterArgs
    = u"filter: {range: {from: $from, to: $to}, customerId: $customerRef, typeRef: $typeRefs, "
      u"userid: $userid, visitorId: $visitorRef"_s;
// Goes together with lineArgs: GraphQL refuses a query that uses an undeclared variable or
// declares an unused one, so a change to either text needs the same change in the other.
const QString lineVariables
    = u"$page: Int, $take: Int = 100, $from: DateTime2 = \"2020-01-01\", $to: DateTime2 = "
      u"\"2023-11-03\", $orderbyType: OrderDirection = ASC, $customerRef: Int = 0, $visitorRef: "
      u"Int = 0, $productRef: Int = 0, $aggregation: Int = 0, $factorType: [Int!], $factorIds: "
      u"[Int!]"_s;
const QString lineArgs
    = u"(filter: {range: {from: $from, to: $to}, customerId: $customerRef, aggregation: "
      u"$aggregation, factorType: $factorType, productId: $productRef, visitorId: $visitorRef, "
      u"factorIds: $factorIds}, pagination: {page: $page, take: $take}, orderby: {sortType: "
      u"$orderbyType})"_s;

} // namespace

QString order()
{
    return u"query Order($id: Int!) { Order(id: $id) { "_s + orderSel + u" } }"_s;
}
QString orders()
{
    return u"query Orders($page: Int, $take: Int, $from: DateTime2, $to: DateTime2, $orderbyType: "
           u"OrderDirection, $customerRef: Int!, $visitorRef: Int, $userid: Int, $typeRefs: "
           u"[Int!], $items: Boolean) { Orders("_s
        + orderFilterArgs
        + u", items: $items}, pagination: {page: $page, take: $take}, orderby: {sortType: "
          u"$orderbyType}) { "_s
        + orderSel + u" } }"_s;
}
QString orderCreate()
{
    return u"mutation OrderCreate($Order: CreateOrderDto!) { OrderCreate(newOrderData: $Order) { "_s
        + orderSel + u" } }"_s;
}
QString orderUpdate()
{
    return u"mutation OrderUpdate($Order: UpdateOrderDto!) { OrderUpdate(updateOrderData: $Order) "
           u"{ "_s
        + orderSel + u" } }"_s;
}
QString orderRemove()
{
    return u"mutation OrderRemove($id: Int!) { OrderRemove(id: $id) { "_s + shortOrderSel
        + u" } }"_s;
}
QString orderSum()
{
    // Asks for plain fields only, with no customer, lines or paging, since the totals come back in
    // the shape of a single order.
    return u"query Sum($from: DateTime2, $to: DateTime2, $customerRef: Int!, $visitorRef: Int, "
           u"$userid: Int, $typeRefs: [Int!]) { Sum("_s
        + orderFilterArgs
        + u"}) { id date customerRef orderstatusID OwnerRef type docID sumPrice tax discount "
          u"realsum recAmount remainAmount profit visitorRef currencyRef visitorAmount "
          u"visitorPercent currencyRatioM currencyRatioD description } }"_s;
}
QString orderItems(int aggregation)
{
    // For example, aggregation 0 asks for each row's product and order as well, while 2 asks for
    // the row's own fields alone.
    return u"query OrderItems("_s + lineVariables + u") { OrderItems"_s + lineArgs + u" { "_s
        + (aggregation == 0 ? fullLineSel : shortLineSel) + u" } }"_s;
}

} // namespace gql

std::optional<Order> orderReader(const QJsonObject &json, QString *error)
{
    return orderFromJson(json, nullptr, error);
}

namespace {

QJsonObject idVariables(qint64 id)
{
    return {{u"id"_s, id}};
}

QJsonObject orderVariables(const Order &order)
{
    return wrapOrderJson(order).toObject();
}

// The server can be asked: reachable and not Offline.
bool serverRoad()
{
    // Holds for the moment of the call only. A request sent after a true answer can still fail,
    // and the repository then returns that failure instead of turning to the local store.
    return connectionState().serverReachable.value() && currentWorkMode() != WorkMode::Offline;
}

} // namespace

QCoro::Task<ApiResult<Order>> OrderRemoteSource::get(qint64 id) const
{
    // Not a coroutine: the text and variables are built during the call, and the runner's task is
    // handed on to the caller.
    return runGraphQLOperation(u"Order"_s, gql::order(), idVariables(id), &orderReader);
}
QCoro::Task<ApiResult<QList<Order>>> OrderRemoteSource::list(OrderListFilter filter) const
{
    return runGraphQLListOperation(u"Orders"_s, gql::orders(),
                                   orderListVariables(filter).toObject(), &orderReader);
}
namespace {

// A customer made here and sent since is named by the id the server gave it.
void nameServerCustomer(Order &order)
{
    // A customer id that is not local goes out as it is, and without a local database there is
    // nothing to translate with.
    if (!isLocalId(order.customerRef) || !hasLocalDatabase())
        return;
    order.customerRef = toServerId(localDatabase(), idKinds::customer, order.customerRef);
    // The nested customer must name the same record as customerRef, so it takes the id translated
    // just above. One that already has a server id is left alone.
    if (isLocalId(order.customer.id))
        order.customer.id = order.customerRef;
}

} // namespace

QCoro::Task<ApiResult<Order>> OrderRemoteSource::create(Order order) const
{
    // No id of this database goes to the server.
    nameServerCustomer(order);
    // The order is this function's own copy, so clearing its ids leaves the caller's order, and
    // what is stored locally, unchanged.
    order.id = 0;
    // A docRef that is not local is kept, as it means something to the server.
    if (isLocalId(order.docRef))
        order.docRef = 0;
    // The lines pointed to the order by the id cleared above, so they are cleared with it.
    for (OrderItem &item : order.items)
        item.orderId = 0;
    return runGraphQLOperation(u"OrderCreate"_s, gql::orderCreate(), orderVariables(order),
                               &orderReader);
}
QCoro::Task<ApiResult<Order>> OrderRemoteSource::update(Order order) const
{
    // Unlike create, the id stays, as it tells the server which order to change.
    // OrderRepository::update sends only orders whose id is not local this way.
    nameServerCustomer(order);
    return runGraphQLOperation(u"OrderUpdate"_s, gql::orderUpdate(), orderVariables(order),
                               &orderReader);
}
QCoro::Task<ApiResult<Order>> OrderRemoteSource::remove(qint64 id) const
{
    return runGraphQLOperation(u"OrderRemove"_s, gql::orderRemove(), idVariables(id), &orderReader);
}
QCoro::Task<ApiResult<Order>> OrderRemoteSource::sum(OrderListFilter filter) const
{
    // The totals are read by the same orderReader as an invoice, so callers find them in the
    // fields of an Order.
    return runGraphQLOperation(u"Sum"_s, gql::orderSum(), orderListVariables(filter).toObject(),
                               &orderReader);
}
QCoro::Task<ApiResult<QList<OrderItem>>>
OrderRemoteSource::items(OrderItemsReportFilter filter) const
{
    // The aggregation picks the selection here and the filter also supplies the variables, so both
    // come from the same filter.
    return runGraphQLListOperation(u"OrderItems"_s, gql::orderItems(filter.aggregation),
                                   orderItemListVariables(filter).toObject(), &orderItemReader);
}

QCoro::Task<ApiResult<Order>> OrderRepository::get(qint64 id) const
{
    ApiResult<Order> result;
    // A local id is looked up here even with the server reachable, because the server does not
    // know orders by such ids.
    if (!serverRoad() || isLocalId(id)) {
        result = m_local.get(id);
    } else {
        QCoro::Task<ApiResult<Order>> task = m_remote.get(id);
        result = co_await task;
    }
    // Set for both sources, so a screen sees the same action wherever the order came from.
    result.actionType = ActionType::GET;
    co_return result;
}

QCoro::Task<ApiResult<QList<Order>>> OrderRepository::list(OrderListFilter filter) const
{
    if (!serverRoad())
        co_return m_local.gets(filter);
    QCoro::Task<ApiResult<QList<Order>>> task = m_remote.list(filter);
    ApiResult<QList<Order>> result = co_await task;
    // An answer with neither error nor list becomes a failure, so it cannot pass for "no
    // invoices". An empty list is a valid answer and goes through.
    if (apiResultHasNoError(result) && !result.data())
        co_return ApiResultFailure<QList<Order>>(u"Orders: the server answered without a list"_s,
                                                 ActionType::GET);
    co_return result;
}

QCoro::Task<ApiResult<Order>> OrderRepository::create(Order order) const
{
    // Read once, before anything is awaited, so that the route and the later flip follow the same
    // value even if the preference changes meanwhile. With the queue on and the server reachable,
    // the order is stored and the trigger flips; with the queue off and the server unreachable, it
    // is stored without a flip.
    const bool queued = settingValues().ordersQueue;
    if (serverRoad() && !queued) {
        QCoro::Task<ApiResult<Order>> task = m_remote.create(order);
        co_return co_await task;
    }
    // Set only on the local path: remove() later reads this flag to tell whether an order made
    // here may also be on the server.
    order.syncFlag = SyncFlag::Added;
    // Stored once it is on the disk: the commit leaves its flush to the database's thread.
    ApiResult<Order> stored = [&] {
        // Must be a named object: it lives until the lambda returns and so covers the add, and it
        // is gone before the await below.
        const DeferredFlush later;
        return m_local.add(order);
    }();
    co_await flushLocalWrites();
    // The synchronisation must find the invoice: the flip comes after its commit.
    if (queued && apiResultHasNoError(stored))
        detail::flipSyncTrigger();
    co_return stored;
}

QCoro::Task<ApiResult<Order>> OrderRepository::update(Order order) const
{
    // All three conditions must hold. An order with a local id is changed in the local store even
    // when the server is reachable, since the server could not find it by that id.
    if (serverRoad() && !settingValues().ordersQueue && !isLocalId(order.id)) {
        QCoro::Task<ApiResult<Order>> task = m_remote.update(order);
        co_return co_await task;
    }
    // Same order as in create: the deferred flush ends with the lambda, and the answer waits for
    // the flush.
    ApiResult<Order> stored = [&] {
        const DeferredFlush later;
        return m_local.update(order);
    }();
    co_await flushLocalWrites();
    co_return stored;
}

QCoro::Task<ApiResult<Order>> OrderRepository::remove(qint64 id) const
{
    // ordersQueue is not asked here: a server invoice is removed on the server at once when it can
    // be reached, even while creates and updates are queued.
    if (serverRoad() && !isLocalId(id)) {
        QCoro::Task<ApiResult<Order>> task = m_remote.remove(id);
        co_return co_await task;
    }
    // Reached with a local id, or with a server id while the server cannot be asked.
    const ApiResult<Order> stored = m_local.get(id);
    if (!stored.data()) {
        // Nothing kept here: in Offline mode that is the delete's own failure.
        co_return currentWorkMode() == WorkMode::Offline ? m_local.delByID(id) : stored;
    }
    // Refers into stored, which must outlive its use below. A local order still marked Added that
    // mayBeOnServer confirms is kept for removal there; if mayBeOnServer says no, it goes to
    // delSafe.
    const Order &order = *stored.data();
    // Made here and maybe on the server already (sent, its acceptance not yet written, or its
    // settlement not yet moved): the server's invoice must go too.
    if (isLocalId(id) && (order.syncFlag == SyncFlag::Added || m_local.pendingRelink(id))
        && mayBeOnServer(m_local.database(), idKinds::order, id))
        co_return m_local.keepRemovalForServer(order);
    // One made here goes at once; a server invoice (also one changed here) is kept Deleted,
    // in the Offline mode too, until the synchronisation has removed it on the server.
    co_return m_local.delSafe(order);
}

QCoro::Task<ApiResult<QList<OrderItem>>>
OrderRepository::listItems(OrderItemsReportFilter filter) const
{
    // The same answer as for a filter that matches nothing, so a caller that must tell the two
    // apart has to check the connection itself.
    if (!serverRoad())
        co_return ApiResultData<QList<OrderItem>>(QList<OrderItem>());
    QCoro::Task<ApiResult<QList<OrderItem>>> task = m_remote.items(filter);
    co_return co_await task;
}

QCoro::Task<ApiResult<Order>> OrderRepository::sum(OrderListFilter filter) const
{
    QCoro::Task<ApiResult<Order>> task = m_remote.sum(filter);
    co_return co_await task;
}

} // namespace kv
