/*
 * Turns events from four GraphQL subscriptions into short localised notices and publishes them.
 * One index, 0 to 3, ties the parts together: it picks the operation name, the selected fields,
 * the reader and the wording, so these have to change together. Opening a set subscribes once per
 * index; each event then passes through onEvent and noticeOfEvent and, if it reads well, ends in
 * serverNotices(). One set serves the session: it is created on the first listen, follows a
 * rebuilt client while a token exists, and is destroyed on stop.
 */
#include "api/change_notices.h"

#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/trans_type.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Has to stand before docSel, which joins it in twice: constants like these are initialised in the
// order they are written. The same holds for personSel and orderSel.
const QString accountSel = u"id refID codingRef name creditor debtor remain"_s;
const QString docSel = u"id date subject info refID refTable rateM rateD statusRef accountFromRef "_s
                       u"accountToRef creatorRef confirmerRef AccountFrom { "_s
    + accountSel + u" } AccountTo { "_s + accountSel
    + u" } Creator { id name } Confirmer { id name } Transactions { id accountRef date "_s
      u"codingRef CodingType docRef typeRef iDRef creditorReserved debtorReserved debtor "_s
      u"creditor creditorRemain debtorRemain currencyRef currencyRatioD currencyRatioM "_s
      u"description ownerRef }"_s;
const QString personSel = u"id name code addresses addressPrintFormat tel mobile"_s;
const QString orderSel = u"id date settlementDate customerRef customer { "_s + personSel
    + u" accountRef account { id name debtor creditor remain codingRef refID } } "_s
      u"orderstatus { id name } orderstatusID distributorRef Distributor { id name } OwnerRef "_s
      u"type docID sumPrice tax taxPercent discount discountPercent realsum recAmount "_s
      u"remainAmount profit Visitor { "_s
    + personSel
    + u" } visitorRef currencyRef visitorAmount visitorPercent currencyRatioM currencyRatioD "_s
      u"description info items { row id expireDate productRef product { id name value } "_s
      u"quantity per unitName sum discount discountPercent unitRatio profit sellPrice "_s
      u"visitorPrice visitorPercent description }"_s;
// A removed order is asked for by flat fields only: customer, Visitor and items are not selected,
// so the record carries their refs but no names.
const QString removedSel = u"id date customerRef OwnerRef type docID sumPrice tax discount "_s
                           u"realsum taxPercent discountPercent recAmount remainAmount profit "_s
                           u"visitorRef distributorRef currencyRef visitorAmount visitorPercent "_s
                           u"currencyRatioM currencyRatioD description settlementDate "_s
                           u"orderstatusID taxstate info taxinfo"_s;

const QString lineBreak = u" \r\n "_s;

// A type without an entry in the table gives an empty text, so the notice is still built, just
// without a type name.
QString typeNameOf(TransType type)
{
    return transTypeNames().value(type).value_or(QString());
}

Tr operationText(OrderChange change)
{
    switch (change) {
    case OrderChange::Added:
        return {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s};
    case OrderChange::Updated:
        return {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s};
    // Leaves the switch for the return below, which thus serves Removed and also ends the function
    // for a value outside the enumeration.
    case OrderChange::Removed:
        break;
    }
    return {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s};
}

// Ids, dates and amounts of a notice in the profile's digits, as every figure on the screen.
QString local(const QString &figure)
{
    return toLocalDigits(currentProfile(), figure);
}

// For the order subscriptions only: 1 is Added, 2 is Updated, anything else Removed. Index 0, the
// documents, would come out as Removed, so noticeOfEvent branches off before calling this.
OrderChange changeOf(int index)
{
    return index == 1 ? OrderChange::Added
                      : (index == 2 ? OrderChange::Updated : OrderChange::Removed);
}

} // namespace

ServerNoticeNotifier &serverNotices()
{
    static ServerNoticeNotifier notices;
    return notices;
}

QString orderChangeOperationName(int index)
{
    // The order here gives the index its meaning; orderChangeOperationText, changeOf and
    // noticeOfEvent rely on it.
    static const QString names[] = {u"DocAdded"_s, u"OrderAdded"_s, u"OrderUpdated"_s,
                                    u"OrderRemoved"_s};
    return index >= 0 && index < orderChangeSubscriptionCount ? names[index] : QString();
}

// The operation and its one field share a name, which lets noticeOfEvent find the record under the
// operation name. Index 3, for example, gives "subscription OrderRemoved { OrderRemoved { id date
// ... } }" with the fields of removedSel. An index out of range gives an empty text.
QString orderChangeOperationText(int index)
{
    const QString name = orderChangeOperationName(index);
    if (name.isEmpty())
        return {};
    const QString &selection = index == 0 ? docSel : (index == 3 ? removedSel : orderSel);
    return u"subscription "_s + name + u" {\n  "_s + name + u" { "_s + selection + u" }\n}\n"_s;
}

ServerNotice orderChangeNotice(OrderChange change, const Order &order)
{
    ServerNotice notice;
    notice.title = operationText(change).str() + u" : "_s + typeNameOf(order.type);
    // Only the figures go through local(); the customer's and visitor's names are joined in as
    // they are, so digits within a name keep their form.
    notice.body = local(QString::number(order.id) + u" - "_s + formatDateTime(order.date)) + lineBreak
        + Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str() + u":"_s
        + order.customer.name + lineBreak + Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}.str()
        + u":"_s + order.Visitor.name + lineBreak
        + Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s}.str() + u":"_s
        + local(formatAmount(order.realsum)) + u" "_s;
    return notice;
}

// Zero and negative amounts are both passed over: creditor 0, debtor -20 and creditorReserved 30
// give 30.
double docLineAmount(const Trans &line)
{
    for (const double amount :
         {line.creditor, line.debtor, line.creditorReserved, line.debtorReserved}) {
        if (amount > 0)
            return amount;
    }
    return 0;
}

ServerNotice docAddedNotice(const Doc &doc)
{
    const QString type = typeNameOf(doc.type);
    ServerNotice notice;
    notice.title = type;
    // Each side reads its amount from its own line, doc.from for the debtor and doc.to for the
    // creditor, so the two figures are found independently.
    notice.body = u"#"_s + local(QString::number(doc.id)) + u" : "_s + type + u"  \r\n "_s
        + Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str() + u" : "_s + doc.AccountFrom.name
        + u"  ( "_s + local(formatAmount(docLineAmount(doc.from))) + u" ) \r\n "_s
        + Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str() + u" : "_s + doc.AccountTo.name
        + u" ( "_s + local(formatAmount(docLineAmount(doc.to))) + u" )"_s;
    return notice;
}

std::optional<ServerNotice> noticeOfEvent(int index, const GraphQLResponse &event)
{
    if (event.exception || !event.data || event.data->isEmpty())
        return std::nullopt;
    const QString name = orderChangeOperationName(index);
    const QJsonValue record = event.data->value(name);
    // A missing record and a null one both stop here, without a log entry; only an object that
    // fails to read is logged.
    if (!record.isObject())
        return std::nullopt;
    QString error;
    if (index == 0) {
        if (const std::optional<Doc> doc = docFromJson(record.toObject(), &error))
            return docAddedNotice(*doc);
    } else if (const std::optional<Order> order
               = orderFromJson(record.toObject(), nullptr, &error)) {
        return orderChangeNotice(changeOf(index), *order);
    }
    // Reached only when the reader gave no record, as both branches above return on success; error
    // then holds what the reader reported.
    logError(name + u": "_s + error);
    return std::nullopt;
}

OrderChangeSubscriptions::OrderChangeSubscriptions(QObject *parent)
    : QObject(parent)
{
    // A client rebuilt without a token ends the session's set; with one, the set follows it.
    connect(&graphQLClientNotifier(), &GraphQLClientNotifier::clientChanged, this, [this] {
        // Without this test, a client rebuilt before the first open or after a close would start a
        // set nobody asked for.
        if (!isOpen())
            return;
        // open() is called without a client, so a set that was opened on a particular client also
        // moves to the process-wide one.
        if (sessionToken().accessToken().isEmpty())
            close();
        else
            open();
    });
}

// Closing here ends the subscriptions while m_client is still held, since members are destroyed
// only after this body has run.
OrderChangeSubscriptions::~OrderChangeSubscriptions()
{
    close();
}

void OrderChangeSubscriptions::open(std::shared_ptr<GraphQLClient> client)
{
    // Drops the old subscriptions first, otherwise each event would arrive twice. The client
    // argument is held by value, so releasing m_client here cannot destroy it, even when both are
    // the same client.
    close();
    m_client = client ? std::move(client) : currentGraphQLClient();
    for (int index = 0; index < orderChangeSubscriptionCount; ++index) {
        const QString name = orderChangeOperationName(index);
        GraphQLSubscription *subscription
            = m_client->subscribe({orderChangeOperationText(index), {}, name, {}}, this);
        // The index is captured by copy, so each subscription reports its own number, whatever the
        // loop does afterwards.
        connect(subscription, &GraphQLSubscription::next, this,
                [this, index](const GraphQLResponse &event) { onEvent(index, event); });
        m_subscriptions.append(subscription);
    }
}

// May be called repeatedly: a closed set has an empty list and no client. The QPointer turns null
// when its subscription was deleted elsewhere, which prevents a second delete. The client is
// released last, after the subscriptions that run on it, and from then on isOpen() is false.
void OrderChangeSubscriptions::close()
{
    for (const QPointer<GraphQLSubscription> &subscription : std::as_const(m_subscriptions)) {
        if (subscription)
            delete subscription.data(); // stops the operation on the server
    }
    m_subscriptions.clear();
    m_client.reset();
}

void OrderChangeSubscriptions::onEvent(int index, const GraphQLResponse &event)
{
    if (std::optional<ServerNotice> notice = noticeOfEvent(index, event))
        serverNotices().setState(std::move(*notice));
}

namespace {
std::unique_ptr<OrderChangeSubscriptions> &sessionSubscriptions()
{
    static std::unique_ptr<OrderChangeSubscriptions> set;
    return set;
}
} // namespace

// A set can exist and yet be closed, after a client rebuild without a token. It is then opened
// again rather than replaced.
void listenOrderChangeSubscriptions()
{
    std::unique_ptr<OrderChangeSubscriptions> &set = sessionSubscriptions();
    if (set && set->isOpen())
        return;
    if (!set)
        set = std::make_unique<OrderChangeSubscriptions>();
    set->open();
}

// Destroying the set closes it through its destructor; without a set this does nothing.
void stopOrderChangeSubscriptions()
{
    sessionSubscriptions().reset();
}

bool orderChangeSubscriptionsOpen()
{
    return sessionSubscriptions() && sessionSubscriptions()->isOpen();
}

} // namespace kv
