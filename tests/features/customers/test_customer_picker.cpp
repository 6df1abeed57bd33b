// The customer picker against the development server, driven by keys: typing searches, the
// arrows move, Enter picks and Escape or "Cancel" dismiss, from the server and from the local
// copy; the screens that ask for a customer get it through the program's own services; and its
// look under the Persian and the Kurdish profile.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "app/route_table.h"
#include "features/customers/customer_picker.h"
#include "features/history/history_filters.h"
#include "features/session_data.h"
#include "features/home/home_menu.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_state.h"
#include "features/shared_providers.h"
#include "widgets/menu_tile.h"
#include "widgets/paged_list.h"
#include "widgets/widget_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The picker over a window once it shows its first rows.
CustomerPicker *waitForPicker(QWidget *window)
{
    CustomerPicker *picker = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            picker = window->findChild<CustomerPicker *>();
            return picker && picker->isVisible() && picker->list()->model()->rowCount() > 0;
        },
        10000);
    return picker;
}

// Types a text of any script, one key at a time (keyClicks takes Latin letters only).
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types the text into the search field of the picker over the window and presses Enter at
// once, as a quick typist does.
void typeAndPick(QWidget *window, const QString &typed)
{
    CustomerPicker *picker = waitForPicker(window);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowActive(picker));
    QCOMPARE(QApplication::focusWidget(), picker->searchField());
    typeText(picker->searchField(), typed);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
}

// What a picker opened on the window answers; set once it has closed.
struct Answer
{
    bool done = false;
    std::optional<Customer> customer;
};

std::shared_ptr<Answer> open(QCoro::Task<std::optional<Customer>> picking, QObject *context)
{
    auto answer = std::make_shared<Answer>();
    QCoro::connect(std::move(picking), context, [answer](const std::optional<Customer> &c) {
        answer->customer = c;
        answer->done = true;
    });
    return answer;
}

Profile userOf(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"someone"_s;
    user.appRole = role;
    return user;
}

} // namespace

class TestCustomerPicker : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }

    void init()
    {
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Online, true);
        setCurrentUser(userOf(AppRoles::ADMIN));
    }

    void pickByKeys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("serverLists"); // Customers requests while the picker is open
        const int online = int(WorkMode::Online);
        // Found among the customers already shown: no second request.
        QTest::newRow("name") << online << true << u"Cab"_s << 0 << u"Cab Traders"_s << 1;
        QTest::newRow("mobile") << online << true << u"0912"_s << 0 << u"مریم رضایی"_s << 1;
        // The customer the arrows reached.
        QTest::newRow("arrows") << online << true << QString() << 2 << QString() << 1;
        // The local copy answers in Both mode and without a connection; the server is not asked.
        QTest::newRow("local copy")
            << int(WorkMode::Both) << true << u"کاوە"_s << 0 << u"کاوە ئەحمەد"_s << 0;
        QTest::newRow("offline, by code")
            << int(WorkMode::Offline) << false << u"XAB1"_s << 0 << u"Cab Traders"_s << 0;
    }
    void pickByKeys()
    {
        QFETCH(int, mode);
        QFETCH(bool, reachable);
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(QString, expected);
        QFETCH(int, serverLists);
        if (WorkMode(mode) != WorkMode::Online) {
            const auto all = QCoro::waitFor(CustomerRemoteSource().list(CustomerListFilter()));
            QVERIFY(all.data() && all.data()->size() == 5);
            CustomersLocalService().save(*all.data());
        }
        m_server.setRoad(WorkMode(mode), reachable);
        const int before = m_server.peer.requestCount(u"Customers"_s);
        test::FeatureFixture f;
        f.window->show();
        const auto answer = open(showCustomerPicker(f.window.get()), f.window.get());
        CustomerPicker *picker = waitForPicker(f.window.get());
        QVERIFY(picker);
        QCOMPARE(picker->list()->model()->rowCount(), 5);
        if (downs > 0) {
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(picker->searchField(), Qt::Key_Down);
            const QModelIndex reached = picker->list()->currentIndex();
            QCOMPARE(reached.row(), downs);
            expected = reached.data(SelectorTileModel::NameRole).toString();
            QTest::keyClick(picker->searchField(), Qt::Key_Return);
        } else {
            typeAndPick(f.window.get(), typed);
        }
        QTRY_VERIFY(answer->done);
        QVERIFY(answer->customer);
        QCOMPARE(answer->customer->name, expected);
        QVERIFY(answer->customer->id > 0);
        QTRY_VERIFY(!f.window->findChild<CustomerPicker *>());
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s) - before, serverLists);
    }

    // The program's own services open the picker; Escape and "Cancel" answer nothing, and the
    // next opening starts without the text typed before.
    void dismissed_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Cancel") << false;
    }
    void dismissed()
    {
        QFETCH(bool, escape);
        const FeatureServices services = appFeatureServices(false);
        QVERIFY(services.pickCustomer);
        QWidget window;
        window.show();
        const auto answer = open(services.pickCustomer(&window), &window);
        CustomerPicker *picker = waitForPicker(&window);
        QVERIFY(picker);
        typeText(picker->searchField(), u"Cab"_s);
        QTRY_COMPARE(picker->list()->model()->rowCount(), 1);
        if (escape)
            QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        else
            picker->view()->cancelButton()->click();
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->customer);
        QTRY_VERIFY(!window.findChild<CustomerPicker *>());

        const auto again = open(services.pickCustomer(&window), &window);
        picker = waitForPicker(&window);
        QVERIFY(picker);
        QVERIFY(picker->searchField()->text().isEmpty());
        QCOMPARE(picker->list()->model()->rowCount(), 5);
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(again->done);
    }

    // Both mode lists from the device's copy, which the session's cache may still be filling
    // when the picker opens: the picker that found it empty shows the customers once the cache
    // has stored them, with the text typed meanwhile.
    void filledWhileOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("nothing typed") << QString() << 5;
        QTest::newRow("typed before the fill") << u"Cab"_s << 1;
    }
    void filledWhileOpen()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        m_server.setRoad(WorkMode::Both, true);
        test::FeatureFixture f;
        SessionData session(f.settings, *f.scope);
        f.window->show();
        const auto answer = open(showCustomerPicker(f.window.get()), f.window.get());
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY((picker = f.window->findChild<CustomerPicker *>()) && picker->isVisible());
        typeText(picker->searchField(), typed);
        // The empty copy has answered.
        QLabel *status = picker->view()->statusLabel();
        QTRY_VERIFY(status->isVisible() && status->text() == noMoreItemsText());
        QCOMPARE(picker->list()->model()->rowCount(), 0);

        QCoro::waitFor(session.cacheTimer()->tick());
        QCOMPARE(CustomersLocalService().count(), qint64(5));
        QTRY_COMPARE(picker->list()->model()->rowCount(), rows);
        QCOMPARE(picker->searchField()->text(), typed);
        if (rows == 1) {
            QTest::keyClick(picker->searchField(), Qt::Key_Return);
            QTRY_VERIFY(answer->done);
            QVERIFY(answer->customer);
            QCOMPARE(answer->customer->name, u"Cab Traders"_s);
        } else {
            QTest::keyClick(picker->searchField(), Qt::Key_Escape);
            QTRY_VERIFY(answer->done);
        }
    }

    // "NONE" then "All" head the list, are searched by their names and come back by their ids.
    void addedEntries()
    {
        QWidget window;
        window.show();
        const auto answer = open(showCustomerPicker(&window, CustomerListFilter(),
                                                    {.showAllEntry = true, .showNoneEntry = true}),
                                 &window);
        CustomerPicker *picker = waitForPicker(&window);
        QVERIFY(picker);
        QAbstractItemModel *rows = picker->list()->model();
        QTRY_COMPARE(rows->rowCount(), 7);
        QCOMPARE(rows->index(0, 0).data(SelectorTileModel::IdRole).toLongLong(), -1);
        QCOMPARE(rows->index(0, 0).data(SelectorTileModel::NameRole).toString(), u"هیچکدام"_s);
        QCOMPARE(rows->index(1, 0).data(SelectorTileModel::IdRole).toLongLong(), 0);
        typeAndPick(&window, u"همه"_s);
        QTRY_VERIFY(answer->done);
        QVERIFY(answer->customer);
        QCOMPARE(answer->customer->id, qint64(0));
        QCOMPARE(answer->customer->name, u"همه"_s);
    }

    // A refused page shows the list's error; Enter then picks nothing from the rows before.
    void failedPage()
    {
        QWidget window;
        window.show();
        const auto answer = open(showCustomerPicker(&window), &window);
        CustomerPicker *picker = waitForPicker(&window);
        QVERIFY(picker);
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"status"_s},
                                             {u"status"_s, 500},
                                             {u"operation"_s, u"Customers"_s}}}});
        // Three letters that none of the loaded customers hold go to the server.
        typeText(picker->searchField(), u"zzz"_s);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QLabel *status = picker->view()->statusLabel();
        QTRY_VERIFY(status->isVisible() && status->text().startsWith(pageErrorText()));
        QVERIFY(!answer->done);
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->customer);
    }

    // Each screen that asks for a customer gets the one picked by keys.
    void callersGetTheCustomer_data()
    {
        QTest::addColumn<QString>("caller");
        for (const char *caller : {"history filter", "type bar", "default customer", "tracking"})
            QTest::newRow(caller) << QString::fromLatin1(caller);
    }
    void callersGetTheCustomer()
    {
        QFETCH(QString, caller);
        test::FeatureFixture f(appFeatureServices(false));
        TransListFilter history;
        QWidget *tile = nullptr;
        if (caller == u"history filter") {
            auto *view = f.show(new HistoryFilterView(f.context(), &history));
            tile = view->findChild<MenuTile *>(u"customer"_s);
        } else if (caller == u"type bar") {
            auto *bar = f.show(new HistoryTypeFilterBar(f.context(), &history, TabTransList::ALL));
            tile = bar->findChild<MenuTile *>(u"customer"_s);
        } else if (caller == u"default customer") {
            auto *page = f.show(new SettingsPage(f.context()));
            tile = page->tile(u"selectDefaultCustomerId"_s)->findChild<MenuTile *>();
        } else {
            auto *menu = f.show(new HomeMenu(f.scope.get(), f.router.get(), false));
            for (int i = 0; i < menu->entries().size(); ++i) {
                if (menu->entries()[i].target.kind == MenuTarget::Kind::Tracking)
                    tile = menu->tiles()[i];
            }
        }
        QVERIFY(tile);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTest::mouseClick(tile, Qt::LeftButton);
        typeAndPick(f.window.get(), u"Cab"_s);
        QTRY_VERIFY(!f.window->findChild<CustomerPicker *>());

        if (caller == u"history filter" || caller == u"type bar") {
            QTRY_COMPARE(history.accountName, u"Cab Traders"_s);
            QCOMPARE(history.accountRef, qint64(4));
        } else if (caller == u"default customer") {
            QTRY_COMPARE(settingValues().selectDefaultCustomerId, qint64(4));
            QCOMPARE(f.settings.readInt(u"selectDefaultCustomerId"_s, 0), qint64(4));
            QCOMPARE(defaultInvoiceCustomer().name, u"Cab Traders"_s);
        } else {
            QTRY_COMPARE(f.router->current().name, u"trackmap"_s);
            QCOMPARE(f.router->current().extra.value<Customer>().id, qint64(4));
            const TrackingFilter &tracking = f.scope->notifier(trackingFilterProvider)->value;
            QCOMPARE(tracking.accountRef, qint64(4)); // the person, whom his points name
            QCOMPARE(tracking.page, 0);
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        test::applyApplicationLook();
        QWidget window;
        window.resize(900, 700);
        applyProfileLook(&window);
        window.show();
        const auto answer = open(appFeatureServices(false).pickCustomer(&window), &window);
        CustomerPicker *picker = waitForPicker(&window);
        QVERIFY(picker);
        QTRY_COMPARE(picker->list()->model()->rowCount(), 5);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QCOMPARE(picker->layoutDirection(), Qt::RightToLeft);
        // The tiles are read from the right: the first stands right of the second.
        QListView *list = picker->list();
        QVERIFY(list->visualRect(list->model()->index(0, 0)).left()
                > list->visualRect(list->model()->index(1, 0)).left());
        QCOMPARE(picker->searchField()->placeholderText(),
                 profile == u"fa"_s ? u"جستجو"_s : u"گەڕان"_s);
        if (profile == u"en"_s) {
            const QStringList persian = test::persianTextsShown(picker);
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u", "_s)));
        }
        QVERIFY(picker->grab().save(test::screenshotPath(u"customer_picker_"_s + profile)));
        KV_VERIFY_LOOK(picker);
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(answer->done);
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestCustomerPicker)
#include "test_customer_picker.moc"
