// The device's position where a form or a save asks for it, over the real location service
// replaying an NMEA log: a tracked visitor's invoice save without a location service shows
// "GPS Required" and stores nothing, on either layout, and saves with one; the customer
// form's Get Location and the profile form's position fill from the replayed fix.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/nmea_log.h"
#include "../../support/screen_look.h"
#include "api/server_settings.h"
#include "features/accounts/profile_form_state.h"
#include "features/customers/customer_form.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/order_stock.h"
#include "features/invoices/screens/invoice_commands.h"
#include "features/location_tracking.h"
#include "features/navigation.h"
#include "models/user.h"
#include "widgets/choice_dialog.h"
#include "widgets/widget_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Finds the dialog among the application's top-level widgets, since the save under test opens it
// itself and returns no pointer to it. Hidden dialogs are passed over, so one that was answered
// but still exists does not count as open; null means no question is on the screen.
ChoiceDialog *openChoice()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ChoiceDialog *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// Every product is held, in any amount: the stock checks are not what is looked at here.
class AmpleStock : public ProductStockStore
{
public:
    std::optional<Product> product(qint64 id) const override
    {
        Product p;
        p.id = id;
        p.value = 1000;
        return p;
    }
    // Hands the product back as a success without changing it, whatever the flag and the amount,
    // so an adjustment can neither fail nor run the stock down.
    ApiResult<Product> adjust(const Product &product, bool, double) const override
    {
        return ApiResultData<Product>(product);
    }
};

} // namespace

// The server is started once and its database renewed before each test, while the location service
// is a process-wide setting. Each test makes its own services, one replaying a written log and one
// pointed at a log that is never written, and switches between them with setDeviceLocation. The
// signed-in user is a visitor again at the start of each test.
class TestPositionChecks : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    QTemporaryDir m_logs;

    // Reads the row from the server's own data, not from the form, so it proves what was stored.
    // An unknown id gives an empty object, whose numbers read as 0, so a comparison with a real
    // coordinate fails instead of crashing.
    QJsonObject serverCustomer(qint64 id) const
    {
        for (const QJsonValue &row : test::serverRows(m_server.peer, u"customers"_s))
            if (row[u"id"_s].toInteger() == id)
                return row.toObject();
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        // Set once for the whole class and not renewed in init(), so a test that turns tracking
        // off has to turn it on again.
        serverSettings().visitorTracking = true;
    }
    void init()
    {
        m_server.freshDatabase();
        test::useProfile(u"fa"_s);
        Profile visitor = guestProfile();
        visitor.username = u"visitor"_s;
        visitor.customerId = 7;
        // The role is what makes the GPS check apply: the invoice test shows that a distributor
        // passes with the same tracking setting.
        visitor.appRole = AppRoles::VISITOR;
        setCurrentUser(visitor);
    }
    void cleanup()
    {
        setDeviceLocation(nullptr);
        closeLocalDatabase();
    }

    // Without a location service the dialog stops the save before anything is stored; with
    // the replayed fix the same save reaches the server without a dialog.
    void invoiceSaveOfATrackedVisitor()
    {
        // The named log is never written into the temporary directory, so this service has nothing
        // to replay and stands for a device without a position.
        LocationService off({.source = LocationService::SourceKind::NmeaSimulation,
                             .nmeaPath = m_logs.filePath(u"no-receiver.nmea"_s)});
        LocationService on({.source = LocationService::SourceKind::NmeaSimulation,
                            .nmeaPath = test::writeNmeaLog(m_logs, {{35.56, 45.43}})});
        FeatureServices services;
        // The access rights are an administrator's while the current user stays a visitor, so a
        // missing right cannot be what stops the save.
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        // Placed in the scope before the invoice controller is first asked for, so the controller
        // finds this store from the start.
        f.scope->overrideWithValue(productStockStoreProvider,
                                   std::shared_ptr<const ProductStockStore>(std::make_shared<AmpleStock>()));
        InvoiceController &controller = invoiceController(*f.scope);
        controller.setRules({});
        setCurrentPage(*f.scope, u"entry"_s);
        f.window->show();
        Customer customer;
        customer.id = 1;
        customer.name = u"Walk-in customer"_s;
        customer.accountRef = 110300001;
        Product product;
        product.id = 1;
        product.name = u"Tea"_s;
        product.price = 10;
        product.value = 100;
        // Later checks compare with this number, so requests counted earlier do not matter.
        const int creates = m_server.peer.requestCount(u"OrderCreate"_s);

        setDeviceLocation(&off);
        // Each pass starts a new sale with one line, so the narrow layout is not tested on what
        // the wide one left behind.
        for (bool wide : {true, false}) {
            controller.setOrderAndRefresh(
                createOrder({.customer = customer, .type = TransType::Sell}), true);
            QCoro::waitFor(controller.addProduct(product, false, true));
            // Started but not yet waited for: the task runs until it needs the dialog's answer,
            // and waiting here would block the very code that has to press the button.
            QCoro::Task<void> saving = saveOpenInvoice({f.scope.get(), f.window.get(), wide, {}});
            QTRY_VERIFY_WITH_TIMEOUT(openChoice(), 10000);
            QCOMPARE(openChoice()->title(), u"GPS Required"_s);
            QCOMPARE(openChoice()->message(),
                     u"Visitor tracking is enabled. Please turn on GPS to continue."_s);
            // The answer lets the suspended save run to its end, which the next line waits for.
            openChoice()->button(ChoiceDialog::Yes)->click();
            QCoro::waitFor(std::move(saving));
            test::letTurnsPass();
            QTest::qWait(200); // a while in which no second question may open
            QVERIFY(!openChoice());
            // Id 0 marks an order that was not stored. The line is still in it, so the refused
            // save costs the user nothing he typed.
            QCOMPARE(controller.order().id, qint64(0));
            QCOMPARE(controller.order().items.size(), 1);
            QCOMPARE(m_server.peer.requestCount(u"OrderCreate"_s), creates);
        }

        setDeviceLocation(&on);
        // Saves the order left open by the last refused pass, line included. Only the location
        // service differs, so the fix is what lets it through.
        QCoro::Task<void> saving = saveOpenInvoice({f.scope.get(), f.window.get(), true, {}});
        QTRY_VERIFY_WITH_TIMEOUT(controller.order().id > 0, 10000);
        QCoro::waitFor(std::move(saving));
        // One more request than at the start: the refused saves sent none, and this one was sent
        // once and not repeated.
        QCOMPARE(m_server.peer.requestCount(u"OrderCreate"_s), creates + 1);

        // Another role, or tracking off, meets no check at all.
        setDeviceLocation(&off);
        serverSettings().visitorTracking = false;
        // The service without a position is set again, so a yes can only mean that the check was
        // passed over.
        QVERIFY(QCoro::waitFor(visitorGpsAllowsSave({f.scope.get(), f.window.get(), true, {}})));
        serverSettings().visitorTracking = true;
        // Tracking is back on before the role changes, which leaves the role as the only reason
        // for the second yes.
        setCurrentUser(profileCopyWith(currentUser(), {.appRole = AppRoles::DISTRIBUTOR}));
        QVERIFY(QCoro::waitFor(visitorGpsAllowsSave({f.scope.get(), f.window.get(), true, {}})));
        QVERIFY(!openChoice());
    }

    // Get Location puts the replayed fix into the customer, which a save then stores; without
    // a location service the button returns to its idle text and the customer keeps his place.
    void customerFormPosition()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 900);
        f.settings.writeBool(u"customertminiform"_s, false);
        auto *page = f.show(new CustomerPage(f.context(), 2, false));
        // The page fills itself from the server after it is shown, so the button may not exist yet
        // when show returns.
        QTRY_VERIFY_WITH_TIMEOUT(page->getLocationButton(), 10000);
        const double latitude = page->state().customer->latitudes;
        QVERIFY(page->getLocationButton()->text().startsWith(u"ثبت موقعیت"_s));

        LocationService off({.source = LocationService::SourceKind::NmeaSimulation,
                             .nmeaPath = m_logs.filePath(u"no-receiver.nmea"_s)});
        setDeviceLocation(&off);
        QTest::mouseClick(page->getLocationButton(), Qt::LeftButton);
        QTRY_COMPARE(page->state().locating, CustomerFormState::Locating::idle);
        QCOMPARE(page->state().customer->latitudes, latitude);

        LocationService on({.source = LocationService::SourceKind::NmeaSimulation,
                            .nmeaPath = test::writeNmeaLog(m_logs, {{36.191, 44.009}})});
        setDeviceLocation(&on);
        QTest::mouseClick(page->getLocationButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->state().locating, CustomerFormState::Locating::success,
                                  10000);
        QCOMPARE(page->getLocationButton()->text(), u"موفق"_s);
        const Customer located = *page->state().customer;
        // The log writes degrees and decimal minutes, 36.191 becoming 36° 11.46', so the value
        // read back may differ in the last binary digits and is compared with a tolerance.
        QVERIFY(qAbs(located.latitudes - 36.191) < 1e-6);
        QVERIFY(qAbs(located.longitudes - 44.009) < 1e-6);
        // The position is optional and has to be checked before it is read; a failed QVERIFY
        // leaves the test here.
        QVERIFY(located.position);
        QVERIFY(qAbs(located.position->latitude - 36.191) < 1e-6);
        QVERIFY(!page->showLocationButton()->isHidden());

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The click returns before the save is done, so the server's row is read again and again
        // until it holds the new latitude or the time is up.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(serverCustomer(2)[u"latitudes"_s].toDouble() - 36.191) < 1e-6,
                                 10000);
        QVERIFY(qAbs(serverCustomer(2)[u"longitudes"_s].toDouble() - 44.009) < 1e-6);
    }

    // The address part of the form, idle with the coordinates and after a good fix.
    void getLocationLooks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        // The Kurdish look is kept under the profile key "en". Both rows are laid out from right
        // to left, which the test checks.
        QTest::newRow("kurdish") << u"en"_s;
    }
    void getLocationLooks()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        test::applyApplicationLook();
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 900);
        applyProfileLook(f.window.get());
        f.settings.writeBool(u"customertminiform"_s, false);
        auto *page = f.show(new CustomerPage(f.context(), 2, false));
        QTRY_VERIFY_WITH_TIMEOUT(page->getLocationButton(), 10000);
        // Looks for the tab that contains the button instead of using a fixed index, so the order
        // of the tabs may change without breaking the pictures.
        const auto showAddress = [page] {
            for (int i = 0; i < page->tabs()->count(); ++i)
                if (page->tabs()->widget(i)->isAncestorOf(page->getLocationButton()))
                    page->tabs()->setCurrentIndex(i);
        };
        showAddress();
        QTRY_VERIFY(page->getLocationButton()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        // Only the part around the button is pictured. The profile key ends the name, as in
        // customer_get_location_idle_fa, so the two rows do not overwrite each other's files.
        QVERIFY(page->getLocationButton()->parentWidget()->grab().save(
            test::screenshotPath(u"customer_get_location_idle_"_s + profile)));
        LocationService on({.source = LocationService::SourceKind::NmeaSimulation,
                            .nmeaPath = test::writeNmeaLog(m_logs, {{36.191, 44.009}})});
        setDeviceLocation(&on);
        QTest::mouseClick(page->getLocationButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->state().locating, CustomerFormState::Locating::success,
                                  10000);
        showAddress();
        test::letTurnsPass();
        QVERIFY(page->getLocationButton()->parentWidget()->grab().save(
            test::screenshotPath(u"customer_get_location_done_"_s + profile)));
    }

    // The profile form's position request, left to the form, is the checked fix.
    void profileFormPosition()
    {
        LocationService on({.source = LocationService::SourceKind::NmeaSimulation,
                            .nmeaPath = test::writeNmeaLog(m_logs, {{35.4681, 44.3922}})});
        setDeviceLocation(&on);
        Customer person;
        person.id = 7;
        // The form's state is used without any window, so the request is waited for directly
        // instead of being started by a click.
        ProfileFormState state(currentUser(), person, AppRoles::ADMIN);
        QCoro::waitFor(state.requestLocation());
        QVERIFY(qAbs(state.latitude() - 35.4681) < 1e-6);
        QVERIFY(qAbs(state.longitude() - 44.3922) < 1e-6);
        // Unlike the customer form, which stays on success, this state is idle again after a good
        // fix.
        QCOMPARE(state.locationState(), ProfileFormState::LocationState::idle);

        LocationService off({.source = LocationService::SourceKind::NmeaSimulation,
                             .nmeaPath = m_logs.filePath(u"no-receiver.nmea"_s)});
        setDeviceLocation(&off);
        QCoro::waitFor(state.requestLocation());
        // A request that finds no position leaves the earlier latitude standing instead of
        // clearing it to 0.
        QVERIFY(qAbs(state.latitude() - 35.4681) < 1e-6);
    }
};

// Makes the QApplication that the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPositionChecks)
#include "test_position_checks.moc"
