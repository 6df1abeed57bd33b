#pragma once

// The server's change notices: invoices that other users add, change or remove and journal
// documents they add arrive over the web socket and become short notices (a title and a body)
// that the home page shows as toasts.
//
// One set of the four subscriptions is open per session: a second sign-in does not open a
// second set (each event would then be told twice), and signing out closes it. When the main
// client is rebuilt while the set is open, the set moves to the new client.

#include "models/account_doc.h"
#include "models/order.h"
#include "platform/graphql/graphql_client.h"
#include "platform/state/notifier.h"

#include <QPointer>
#include <memory>

namespace kv {

struct ServerNotice
{
    QString title;
    QString body;
    bool isEmpty() const { return title.isEmpty() && body.isEmpty(); }
};

// The latest notice of the run. ServerNotice has no equality on purpose: every publication
// tells the listeners, also one equal to the previous notice.
using ServerNoticeNotifier = Notifier<ServerNotice>;
ServerNoticeNotifier &serverNotices();

enum class OrderChange { Added, Updated, Removed };

// The operation names and texts of the four subscriptions, in the order they are opened.
inline constexpr int orderChangeSubscriptionCount = 4;
QString orderChangeOperationName(int index); // "DocAdded", "OrderAdded", "OrderUpdated", "OrderRemoved"
QString orderChangeOperationText(int index);

// The notices, in the language of the moment.
ServerNotice orderChangeNotice(OrderChange change, const Order &order);
ServerNotice docAddedNotice(const Doc &doc);
// The amount of a document line: the first of creditor, debtor, creditorReserved and
// debtorReserved that is above 0, else 0.
double docLineAmount(const Trans &line);

// What one event publishes: nothing for an event with an exception, without data or with a
// record that does not read (the reading error is logged).
std::optional<ServerNotice> noticeOfEvent(int index, const GraphQLResponse &event);

// The four subscriptions on one client, publishing on serverNotices().
class OrderChangeSubscriptions : public QObject
{
    Q_OBJECT

public:
    explicit OrderChangeSubscriptions(QObject *parent = nullptr);
    ~OrderChangeSubscriptions() override;

    // Opens the set on the client (the process-wide main client when none is given); an open
    // set is closed first.
    void open(std::shared_ptr<GraphQLClient> client = {});
    void close();
    bool isOpen() const { return m_client != nullptr; }

private:
    void onEvent(int index, const GraphQLResponse &event);

    std::shared_ptr<GraphQLClient> m_client; // kept alive while its subscriptions run
    QList<QPointer<GraphQLSubscription>> m_subscriptions;
};

// The set of the session: opened once, whatever the number of calls, until
// stopOrderChangeSubscriptions.
void listenOrderChangeSubscriptions();
void stopOrderChangeSubscriptions();
bool orderChangeSubscriptionsOpen();

} // namespace kv
