// The network goes while the shop sells: what was saved meanwhile reaches the server by
// itself once it is back, exactly once; and when the server no longer takes the saved
// password, the user is told, signs in again, and loses nothing.

#include "../support/sync_documents.h"
#include "api/accounting_repositories.h"
#include "api/order_repository.h"
#include "api/repository_rule.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "core/language_profile.h"
#include "api/customer_repository.h"
#include "features/app_state.h"
#include "features/feature_pages.h"
#include "localdb/stores/product_catalog.h"
#include "desk_steps.h"
#include "journey.h"
#include "test_paths.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// How many rows of the server carry this value under `key`.
int serverCount(const test::Journey &j, const QString &path, const QString &key,
                const QJsonValue &value)
{
    return test::serverCount(j.peer, path, key, value);
}

// The server's invoice made from the one saved here, by its description.
QJsonObject serverInvoice(const test::Journey &j, const QString &description)
{
    for (const QJsonValue &row : j.serverRows(u"orders"_s)) {
        if (row.toObject().value(u"description"_s).toString() == description)
            return row.toObject();
    }
    return {};
}

// The invoice with a cash payment that the cashier saves while the server is away.
Order saveInvoiceDuringOutage(const QString &tag)
{
    const ApiResult<Order> saved
        = QCoro::waitFor(OrderRepository().create(test::sampleInvoice(1, tag)));
    return saved.data().value_or(Order());
}

// Two of the reconnect watch's checks of 3 seconds, with room for the sign-in and the sends.
constexpr int twoChecksMs = 2 * 3000 + 4000;

// The program's own repositories of journal documents and settlements.
FeatureServices programServices(const test::Journey &j)
{
    return j.window()->scope()->read(featureServicesProvider);
}

// A settlement of a cash receipt, with the line it settles, as the settlement screen saves it.
Settle sampleSettlement(qint64 refID)
{
    Settle s = createSettle({.type = TransType::CashRec, .refID = refID});
    s.subject = u"offline settlement"_s;
    SettleItem item;
    item.row = 1;
    item.debtor = 40;
    item.transactionRef = 1;
    s.items = {item};
    return s;
}

} // namespace

class TestOutageJourneys : public QObject
{
    Q_OBJECT

    // The window as the user sees it, in Persian and in Kurdish, into the screenshots folder;
    // the profile of the run comes back after.
    static void grabUnderBothProfiles(test::Journey &j, const QString &name)
    {
        const QString dir = test::binaryDir() + u"/screenshots"_s;
        QDir().mkpath(dir);
        const QString before = currentProfile().localeCode;
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            switchLanguage(*j.window()->scope(), localeOf(code));
            test::Journey::settleRebuiltPages();
            const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
            QVERIFY(j.window()->grab().save(dir + u'/' + name + u'_' + edition + u".png"_s));
        }
        switchLanguage(*j.window()->scope(), localeOf(before));
        test::Journey::settleRebuiltPages();
    }

    // Signed in as the administrator in the Both work mode, a sale open on the desk for Cab
    // Traders, and the device's catalogue filled after signing in, so that it answers a scan
    // without the server.
    static void openDeskForCab(test::Journey &j, InvoiceFormPage *&page)
    {
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QCOMPARE(settingValues().workMode, int(WorkMode::Both));
        openSaleForCab(j, page);
    }

    // From the home page: a new sale on the desk, Cab Traders picked on its customer bar.
    static void openSaleForCab(test::Journey &j, InvoiceFormPage *&page)
    {
        QVERIFY((page = test::openSaleFor(j, u"Cab"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().customer.name, u"Cab Traders"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(ProductCatalog().findByBarcode(u"00123"_s).data(), 20000);
    }

private Q_SLOTS:
    // The administrator sells on the desk (the cashier sells nothing) in the Both work mode;
    // the invoice is open, its customer picked, when the network goes.
    void theOutage()
    {
        test::Journey j;
        InvoiceFormPage *page = nullptr;
        openDeskForCab(j, page);
        if (QTest::currentTestFailed())
            return;

        // The server goes; the program notices by itself.
        QVERIFY(j.loseServer());

        // A scan and F3: the invoice is kept here; a cash receipt is refused.
        QVERIFY(test::scanAndSave(j, page, u"00123"_s));
        const Order saved = test::desk(j).order();
        QVERIFY(isLocalId(saved.id));
        QCOMPARE(OrdersLocalService().get(saved.id).data()->syncFlag, SyncFlag::Added);
        QVERIFY(test::Journey::documentsWaiting() > 0);
        const ApiResult<Doc> receipt = QCoro::waitFor(
            programServices(j).documents->create(test::sampleCashDoc(2, u"outage-"_s)));
        QVERIFY(!receipt.data());
        QCOMPARE(receipt.errorText().value_or(QString()), connectionRefusalText().str());

        // The server comes back: with no one pressing anything, the invoice is sent once, and
        // the desk holds it under the server's id.
        QVERIFY(j.bringServerBack());
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCount(j, u"orders"_s, u"idempotencyKey"_s, saved.idempotencyKey), 1,
            twoChecksMs);
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, 5000);
        QVERIFY(connectionState().serverReachable.value());
        QJsonObject sent;
        for (const QJsonValue &row : j.serverRows(u"orders"_s))
            if (row.toObject().value(u"idempotencyKey"_s).toString() == saved.idempotencyKey)
                sent = row.toObject();
        const qint64 serverId = sent.value(u"id"_s).toInteger();
        QVERIFY(serverId > 0 && !isLocalId(serverId));
        QCOMPARE(sent.value(u"customerRef"_s).toInteger(), saved.customerRef);
        QCOMPARE(sent.value(u"items"_s).toArray().size(), 1);
        QCOMPARE(serverCount(j, u"accounting.settlements"_s, u"refID"_s, serverId), 1);
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().id, serverId, 5000);
        QCOMPARE(serverCount(j, u"accounting.docs"_s, u"subject"_s,
                             test::sampleName(2, u"outage-"_s)),
                 0);
        // The session was read again from the server, and its token kept.
        QVERIFY(AuthStatusNotifier::instance().isAuthenticated());
        const std::optional<QString> stored = QCoro::waitFor(secretStore().read(secretTokenKey()));
        QCOMPARE(stored.value_or(QString()), Session::instance().token().accessToken);
    }

    // The shop works in the Offline work mode, where customers, settlements and removals are
    // kept here: a new customer, its invoice made on the desk (by the administrator: the
    // cashier sells nothing), a settlement, and the removal of a journal document that was on
    // the server. Meanwhile the network goes; back in
    // Both mode with the server up, each reaches the server once, and nothing waits here.
    void theOutageInOfflineMode()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        const FeatureServices services = programServices(j);
        QVERIFY(services.documents && services.settlements);
        const ApiResult<Doc> onServer
            = QCoro::waitFor(services.documents->create(test::sampleCashDoc(3, u"offline-"_s)));
        QVERIFY2(onServer.data(), qPrintable(onServer.errorText().value_or(QString())));
        const qint64 removedId = onServer.data()->id;
        QVERIFY(!isLocalId(removedId));

        settingValues().workMode = int(WorkMode::Offline);
        const auto backToBoth
            = qScopeGuard([] { settingValues().workMode = int(WorkMode::Both); });
        j.peer.reset();
        Customer made = createCustomer();
        made.name = u"offline-customer"_s;
        made.mobile = u"07501234567"_s;
        const ApiResult<Customer> customer
            = QCoro::waitFor(CustomerRepository().repoCreateCustomer(made));
        QVERIFY2(customer.data(), qPrintable(customer.errorText().value_or(QString())));
        QVERIFY(isLocalId(customer.data()->id));
        // The invoice for that customer, made on the desk: the "Sell" tile, the customer
        // picked on the customer bar by typing, a scan, F3.
        InvoiceFormPage *page = test::openSaleFor(j, u"offline-cust"_s);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().customer.id, customer.data()->id, 5000);
        // The device's catalogue, filled after signing in, answers the scan.
        QTRY_VERIFY_WITH_TIMEOUT(ProductCatalog().findByBarcode(u"00123"_s).data(), 20000);
        QVERIFY(test::scanAndSave(j, page, u"00123"_s));
        const Order saved = test::desk(j).order();
        QVERIFY(isLocalId(saved.id));
        QCOMPARE(saved.customerRef, customer.data()->id);
        const ApiResult<Settle> settled
            = QCoro::waitFor(services.settlements->create(sampleSettlement(8871)));
        QVERIFY(settled.data() && isLocalId(settled.data()->id));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(services.documents->remove(removedId))));
        for (const char *operation : {"CustomerCreate", "OrderCreate", "SettlementCreate", "DocRemove"})
            QCOMPARE(j.peer.requestCount(QString::fromLatin1(operation)), 0);
        QVERIFY(test::Journey::documentsWaiting() >= 4);

        // The network goes (the server keeps what it holds); the cashier goes back to Both
        // mode, and the program notices.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"drop"_s}, {u"count"_s, -1}}}});
        settingValues().workMode = int(WorkMode::Both);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 30000);

        // The network comes back: what was kept is sent by itself, each record once.
        j.peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(serverCount(j, u"customers"_s, u"name"_s, made.name), 1,
                                  twoChecksMs);
        QTRY_COMPARE_WITH_TIMEOUT(serverCount(j, u"accounting.settlements"_s, u"refID"_s, 8871), 1,
                                  5000);
        QTRY_COMPARE_WITH_TIMEOUT(serverCount(j, u"accounting.docs"_s, u"id"_s, removedId), 0, 5000);
        qint64 customerId = 0;
        for (const QJsonValue &row : j.serverRows(u"customers"_s)) {
            if (row.toObject().value(u"name"_s).toString() == made.name)
                customerId = row.toObject().value(u"id"_s).toInteger();
        }
        QVERIFY(customerId != 0 && !isLocalId(customerId));
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCount(j, u"orders"_s, u"idempotencyKey"_s, saved.idempotencyKey), 1, 5000);
        QJsonObject sent;
        for (const QJsonValue &row : j.serverRows(u"orders"_s))
            if (row.toObject().value(u"idempotencyKey"_s).toString() == saved.idempotencyKey)
                sent = row.toObject();
        // Under the customer's server id; the desk holds the invoice under the server's id,
        // and nothing stays queued under the local one.
        QCOMPARE(sent.value(u"customerRef"_s).toInteger(), customerId);
        const qint64 sentId = sent.value(u"id"_s).toInteger();
        QVERIFY(sentId > 0 && !isLocalId(sentId));
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().id, sentId, 5000);
        QVERIFY(!OrdersLocalService().get(saved.id).data());
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, 5000);
        QCOMPARE(serverCount(j, u"customers"_s, u"name"_s, made.name), 1);
        QCOMPARE(serverCount(j, u"accounting.settlements"_s, u"refID"_s, 8871), 1);
        QCOMPARE(j.peer.requestCount(u"CustomerCreate"_s), 1);
        // Another synchronisation sends nothing again.
        const int creates = j.peer.requestCount(u"OrderCreate"_s);
        test::letTurnsPass();
        QTest::qWait(3500); // longer than a connection check's interval, which must send nothing
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), creates);
        QCOMPARE(serverCount(j, u"orders"_s, u"idempotencyKey"_s, saved.idempotencyKey), 1);
    }

    // The network is cut the way a shop's line fails: the connection closes under the request,
    // before the server acted or after it (the answer lost). The first F3 cannot know whether
    // its sale arrived; the program counts the server gone from it, the next F3 keeps the sale
    // here, and once the network is back the sale is on the server once.
    void aCutMetByTheSaveItself_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::newRow("connection dropped") << u"drop"_s;
        QTest::newRow("answer lost") << u"lose"_s;
    }
    void aCutMetByTheSaveItself()
    {
        QFETCH(QString, cut);
        test::Journey j;
        InvoiceFormPage *page = nullptr;
        openDeskForCab(j, page);
        if (QTest::currentTestFailed())
            return;
        QWidget *grid = page->itemGrid()->grid()->view();
        grid->setFocus();
        test::typeText(grid, u"00123"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().items.size(), 1, 10000);
        const QString key = test::desk(j).order().idempotencyKey;
        QVERIFY(!key.isEmpty());

        // The cut meets the save and the connection checks; the lists the desk refreshes in the
        // meantime pass, so that no failure but the save's tells the program the server is gone.
        j.peer.control({{u"chaos"_s,
                         QJsonObject {{cut, 1.0},
                                      {u"operations"_s,
                                       QJsonArray {u"OrderCreate"_s, u"health"_s, u"login"_s}}}}});
        QTest::keyClick(grid, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(j.peer.requestCount(u"OrderCreate"_s) > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 10000);
        QVERIFY(test::desk(j).order().id == 0 || test::desk(j).order().change);
        QCOMPARE(serverCount(j, u"orders"_s, u"idempotencyKey"_s, key), cut == u"lose"_s ? 1 : 0);

        QTest::keyClick(grid, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(
            test::desk(j).order().id != 0 && !test::desk(j).order().change, 10000);
        const Order saved = test::desk(j).order();
        QVERIFY(isLocalId(saved.id));
        QCOMPARE(saved.idempotencyKey, key);

        j.peer.control({{u"chaos"_s, QJsonValue::Null}});
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, twoChecksMs);
        QCOMPARE(serverCount(j, u"orders"_s, u"idempotencyKey"_s, key), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!isLocalId(test::desk(j).order().id), 5000);
    }

    // The shop's power fails while its network is cut: started again, the program lets the
    // cashier in from the device's copy, the sale made then is kept here, and once the
    // network is back it is on the server once.
    void aRestartDuringACut()
    {
        test::Journey j;
        InvoiceFormPage *page = nullptr;
        openDeskForCab(j, page);
        if (QTest::currentTestFailed())
            return;
        j.peer.control({{u"chaos"_s, QJsonObject {{u"drop"_s, 0.6}, {u"lose"_s, 0.4},
                                                   {u"seed"_s, 9}}}});
        j.peer.control({{u"dropSockets"_s, true}});
        QString error;
        QVERIFY2(j.restart(&error), qPrintable(error));
        SignInPage *signIn = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((signIn = j.pageAs<SignInPage>()) && signIn->state()->started(),
                                 30000);
        QTRY_COMPARE_WITH_TIMEOUT(signIn->passwordField()->text(), u"admin-pass-26"_s, 10000);
        // The page asks to sign in offline only once the program knows the line is down; a
        // Login pressed before that goes out, fails and is shown as an error, as the cashier
        // would see it, and the question comes with the next press.
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 60000);
        QVERIFY(j.signInOfflineIfAsked(signIn));
        QVERIFY(!connectionState().serverReachable.value());

        openSaleForCab(j, page);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(test::scanAndSave(j, page, u"00123"_s));
        const Order saved = test::desk(j).order();
        QVERIFY(isLocalId(saved.id));
        QCOMPARE(serverCount(j, u"orders"_s, u"idempotencyKey"_s, saved.idempotencyKey), 0);

        j.peer.control({{u"chaos"_s, QJsonValue::Null}});
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, twoChecksMs);
        QCOMPARE(serverCount(j, u"orders"_s, u"idempotencyKey"_s, saved.idempotencyKey), 1);
        QVERIFY(connectionState().serverReachable.value());
        QTRY_VERIFY_WITH_TIMEOUT(!isLocalId(test::desk(j).order().id), 5000);
    }

    // The line comes back for a moment: the program signs the visitor (who sells, not as a
    // manager) in again, and the rights' read of the session anew fails. The rights of the
    // session stay and the next sale is saved; before, every right was refused until the next
    // sign-in, the desk hid its save and F3 did nothing.
    void aLineBackForAMomentKeepsTheSellersRights()
    {
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("signing in again needs the saved password in the credential store");
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"visitor"_s, u"visitor-pass-26"_s, &error), qPrintable(error));
        QCOMPARE(settingValues().workMode, int(WorkMode::Both));
        InvoiceFormPage *page = nullptr;
        openSaleForCab(j, page);
        if (QTest::currentTestFailed())
            return;

        j.peer.control({{u"chaos"_s, QJsonObject {{u"drop"_s, 1.0}}}});
        j.peer.control({{u"dropSockets"_s, true}});
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), twoChecksMs);
        const int readsBefore = j.peer.requestCount(u"Accesses"_s);
        j.peer.control({{u"chaos"_s, QJsonObject {{u"fail"_s, 1.0},
                                                   {u"operations"_s, QJsonArray {u"Accesses"_s}}}}});
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value()
                                     && j.peer.requestCount(u"Accesses"_s) > readsBefore
                                     && !connectionState().offlineFlag.value(),
                                 twoChecksMs);
        QVERIFY(AuthStatusNotifier::instance().isAuthenticated());

        const QString key = test::desk(j).order().idempotencyKey;
        QVERIFY(!key.isEmpty());
        QVERIFY(test::scanAndSave(j, page, u"00123"_s));
        j.peer.control({{u"chaos"_s, QJsonValue::Null}});
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, twoChecksMs);
        QCOMPARE(serverCount(j, u"orders"_s, u"idempotencyKey"_s, key), 1);
    }

    void credentialsChangedElsewhere()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"seller"_s, u"seller-pass-26"_s, &error), qPrintable(error));

        QVERIFY(j.loseServer());
        const Order local = saveInvoiceDuringOutage(u"changed-"_s);
        QVERIFY(local.id != 0);
        const qint64 waiting = test::Journey::documentsWaiting();
        QVERIFY(waiting > 0);

        // Meanwhile the seller's password was changed at the server.
        const QString seed = test::seedWithPassword(j.dir, u"seller"_s, u"seller-new-pass-27"_s);
        QVERIFY(!seed.isEmpty());
        QVERIFY(j.bringServerBack(seed));

        // The user is told and taken to the sign-in page; nothing queued is lost.
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<SignInPage>(), twoChecksMs);
        QCOMPARE(j.snackBarText(), signInAgainText());
        QCOMPARE(test::Journey::documentsWaiting(), waiting);
        const QString description = test::sampleName(1, u"changed-"_s);
        QVERIFY(serverInvoice(j, description).isEmpty());
        grabUnderBothProfiles(j, u"journey_sign_in_refused"_s);

        // Signed in with the new password, what waited is sent.
        QVERIFY(j.signInThroughPage(QString(), u"seller-new-pass-27"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!serverInvoice(j, description).isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(test::Journey::documentsWaiting(), 0, 5000);
        QCOMPARE(serverCount(j, u"orders"_s, u"description"_s, description), 1);
    }
};

QTEST_MAIN(TestOutageJourneys)
#include "test_outage_journeys.moc"
