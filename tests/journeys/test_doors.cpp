// Every door of the program, under every role it admits: each entry of the home menu, the
// rail and the side menu is clicked, and every route of the route table is opened with the
// value its screen takes. Each opens its screen, the page that says the screen comes later, or
// the refusal page: never the error page, and never nothing at all (a click that pushes no
// page, opens no dialog, popup or window and leaves the same pane counts as an error). One
// line per door and role:
//   door ROLE ROUTE screen|pending|refused|error
// and last the totals, so that each later screen shows as it leaves "pending".

#include "app/route_error_page.h"
#include "app/route_table.h"
#include "features/access_refused_page.h"
#include "features/home/home_menu.h"
#include "features/navigation.h"
#include "features/pending_page.h"
#include "features/route_extras.h"
#include "journey.h"
#include "models/customer.h"
#include "models/order.h"
#include "models/product.h"
#include "platform/notify/received_action.h"

#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QMap>
#include <QSet>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QString kindOf(QWidget *w)
{
    if (!w)
        return u"error"_s;
    if (qobject_cast<RouteErrorPage *>(w) || w->findChild<RouteErrorPage *>())
        return u"error"_s;
    if (qobject_cast<AccessRefusedPage *>(w))
        return u"refused"_s;
    if (qobject_cast<PendingPage *>(w))
        return u"pending"_s;
    return u"screen"_s;
}

// The value each route's screen opens with, where it needs one.
QVariant sampleExtra(const QString &route)
{
    static const QHash<QString, QVariant> extras = {
        {u"printViewer"_s, QVariant::fromValue(PrintRequest {})},
        {u"imagePicker"_s, QVariant::fromValue(UploadRequest {})},
        {u"catalog"_s, QVariant::fromValue(QList<Product> {})},
        {u"barcode"_s, QVariant::fromValue(QList<Product> {})},
        {u"sms"_s, QVariant::fromValue(QList<Customer> {})},
        {u"trackmap"_s, QVariant::fromValue(createCustomer({.id = 1}))},
        {u"productDetail"_s, QVariant::fromValue(Product {})},
        {u"productForm"_s, QVariant::fromValue(Product {})},
        {u"orderDetail"_s, QVariant::fromValue(createOrder({}))},
        {u"notificationPage"_s, QVariant::fromValue(ReceivedAction {})},
        {u"signUpInfo"_s, QVariant::fromValue(currentUser().customer)},
        {u"galleryViewer"_s, QVariant::fromValue(QList<Imagex> {})},
    };
    return extras.value(route);
}

struct Tally
{
    QMap<QString, int> kinds;
    QStringList errors;
    QStringList pending;
};

} // namespace

class TestDoors : public QObject
{
    Q_OBJECT

    Tally m_tally;

    void record(const QString &role, const QString &door, const QString &kind)
    {
        std::printf("door %s %s %s\n", qPrintable(role), qPrintable(door), qPrintable(kind));
        ++m_tally.kinds[kind];
        if (kind == u"error"_s)
            m_tally.errors << role + u' ' + door;
        if (kind == u"pending"_s)
            m_tally.pending << role + u' ' + door;
    }

    // Closes whatever a click opened over the home page: a dialog, then pushed pages.
    static void backToHome(test::Journey &j, qsizetype depth)
    {
        for (int i = 0; i < 5; ++i) {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                const QPointer<QWidget> closing = modal;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
                QTRY_VERIFY(!closing || QApplication::activeModalWidget() != closing);
            }
        }
        while (j.window()->router()->stack().size() > depth)
            j.window()->router()->pop();
        setCurrentPage(*j.window()->scope(), u"home"_s);
        QTRY_VERIFY(j.pageAs<HomePage>());
    }

    // What stood before a click, to tell a door that opens nothing.
    struct Before
    {
        QWidget *pane = nullptr;
        QSet<QWidget *> windows;
    };
    static Before before(test::Journey &j)
    {
        Before b;
        if (auto *home = j.pageAs<HomePage>())
            b.pane = home->currentPane();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                b.windows.insert(w);
        return b;
    }
    static QWidget *newWindow(const Before &b)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !b.windows.contains(w))
                return w;
        return nullptr;
    }

    // What a click led to: a pushed route, another home pane, a dialog or a window. Given what
    // stood before, a click that leaves the same pane and opens nothing is a dead door.
    void recordClick(test::Journey &j, const QString &role, const QString &door, qsizetype depth,
                     const std::optional<Before> &was = std::nullopt)
    {
        // What the click opens, waited for; a dead door shows nothing within the bound. With no
        // "before" (a route pushed, the home the user stands on) the turns are enough.
        test::letTurnsPass();
        if (was) {
            (void)QTest::qWaitFor(
                [&] {
                    if (j.window()->router()->stack().size() > depth || QApplication::activeModalWidget()
                        || QApplication::activePopupWidget() || newWindow(*was))
                        return true;
                    auto *home = j.pageAs<HomePage>();
                    return !home || home->currentPane() != was->pane;
                },
                5000);
        }
        Router *router = j.window()->router();
        if (router->stack().size() > depth) {
            QTRY_VERIFY(j.page());
            record(role, door + u"->"_s + router->current().name, kindOf(j.page()));
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            record(role, door + u"->dialog"_s, modal->isVisible() ? u"screen"_s : u"error"_s);
        } else if (QWidget *popup = QApplication::activePopupWidget()) {
            record(role, door + u"->popup"_s, popup->isVisible() ? u"screen"_s : u"error"_s);
            popup->close();
        } else if (QWidget *window = was ? newWindow(*was) : nullptr) {
            record(role, door + u"->window"_s, kindOf(window));
            window->close();
        } else if (auto *home = j.pageAs<HomePage>()) {
            const bool dead = was && home->currentPane() == was->pane;
            record(role, door + (dead ? u"->nothing"_s : u"->pane"_s),
                   dead ? u"error"_s : kindOf(home->currentPane()));
        } else {
            record(role, door, kindOf(j.page()));
        }
        backToHome(j, depth);
    }

private Q_SLOTS:
    void everyDoorOpens_data()
    {
        QTest::addColumn<QString>("user");
        for (const char *role : {"admin", "manager", "visitor", "seller", "storekeeper", "casher"})
            QTest::newRow(role) << QString::fromLatin1(role);
    }

    void everyDoorOpens()
    {
        QFETCH(QString, user);
        const QString role = user.toUpper();
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(user, user + u"-pass-26"_s, &error), qPrintable(error));
        const qsizetype depth = j.window()->router()->stack().size();
        const qsizetype errorsBefore = m_tally.errors.size();
        const qsizetype pendingBefore = m_tally.pending.size();

        // The rail.
        auto *home = j.pageAs<HomePage>();
        QVERIFY(home);
        QStringList destinations;
        for (QToolButton *b : home->findChildren<QToolButton *>()) {
            if (b->objectName().startsWith(u"destination_"_s) && b->isCheckable() && b->isVisible())
                destinations << b->objectName();
        }
        QVERIFY(!destinations.isEmpty());
        for (const QString &name : std::as_const(destinations)) {
            // The home destination is where the user stands: it has nothing to open.
            const std::optional<Before> was
                = name == u"destination_home"_s ? std::nullopt : std::optional(before(j));
            QVERIFY(j.click(name));
            recordClick(j, role, u"rail:"_s + name.mid(12), depth, was);
        }

        // The home menu.
        QVERIFY(j.click(u"destination_home"_s));
        HomeMenu *menu = j.page()->findChild<HomeMenu *>();
        QVERIFY(menu);
        const int tiles = int(menu->findChildren<QWidget *>(QRegularExpression(u"^menuTile\\d+$"_s)).size());
        QVERIFY(tiles > 0);
        for (int i = 0; i < tiles; ++i) {
            const Before was = before(j);
            QVERIFY(j.click(u"menuTile%1"_s.arg(i)));
            recordClick(j, role, u"menu:%1"_s.arg(i), depth, was);
        }

        // The side menu's doors (its other entries are actions, not screens).
        for (MoreEntry entry : {MoreEntry::settings, MoreEntry::account, MoreEntry::access,
                                MoreEntry::market, MoreEntry::about, MoreEntry::databaseLog}) {
            const Before was = before(j);
            if (!j.clickMore(entry))
                continue; // not offered to this role
            recordClick(j, role, u"more:"_s + moreEntryLabel(entry).simplified().replace(u' ', u'_'),
                        depth, was);
        }

        // Every route of the table, with the value its screen takes.
        for (const RouteDef &route : appRouteTable()) {
            if (route.name == u"root"_s || route.name == u"login"_s)
                continue; // where the user stands, and the page signing in leaves
            QHash<QString, QString> params;
            if (route.name == u"home"_s)
                params.insert(u"tab"_s, u"history"_s);
            j.window()->router()->pushNamed(route.name, params, sampleExtra(route.name));
            recordClick(j, role, u"route:"_s + route.name, depth);
        }
        QVERIFY2(m_tally.errors.size() == errorsBefore,
                 qPrintable(m_tally.errors.mid(errorsBefore).join(u", "_s)));
        // Every door leads to its screen: none is a page saying the screen comes later.
        QVERIFY2(m_tally.pending.size() == pendingBefore,
                 qPrintable(m_tally.pending.mid(pendingBefore).join(u", "_s)));
    }

    void cleanupTestCase()
    {
        std::printf("doors: %d screen, %d pending, %d refused, %d error\n",
                    m_tally.kinds.value(u"screen"_s), m_tally.kinds.value(u"pending"_s),
                    m_tally.kinds.value(u"refused"_s), m_tally.kinds.value(u"error"_s));
        std::fflush(stdout);
    }
};

QTEST_MAIN(TestDoors)
#include "test_doors.moc"
