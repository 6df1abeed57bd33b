// The home page: its set-up by width, the selection by page key, the destinations, the
// shortcuts and the back handling; the home tab's two forms and its menu.

#include "../../support/feature_fixture.h"
#include "../../widgets/modal_dialog_support.h"
#include "features/command_menu.h"
#include "features/history/history_tab.h"
#include "features/home/catalogue_fill_bar.h"
#include "features/home/home_menu.h"
#include "features/home/home_page.h"
#include "features/home/home_tab.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/navigation.h"
#include "features/pending_page.h"
#include "features/session_data.h"
#include "features/shared_providers.h"
#include "features/tile_button.h"
#include "models/connection_state.h"
#include "widgets/choice_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

// The paint events each widget receives, counted over the whole application.
class PaintCount : public QObject
{
public:
    PaintCount() { qApp->installEventFilter(this); }
    int of(const QObject *widget) const { return m_counts.value(widget); }
    void clear() { m_counts.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return false;
    }

private:
    QHash<const QObject *, int> m_counts;
};

class TestHomePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::useProfile(u"fa"_s); }

    void destinationsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("destinations");
        QTest::addColumn<bool>("rail");
        QTest::newRow("1099") << 1099 << 5 << false;
        QTest::newRow("1100") << 1100 << 12 << true;
    }
    void destinationsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, destinations);
        QFETCH(bool, rail);
        test::FeatureFixture f({}, width);
        auto *page = f.show(new HomePage(f.context()));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(page->railShown(), rail);
        QCOMPARE(page->destinationCount(), destinations);
        QCOMPARE(page->destinationButtons().first()->text(), u"داشبورد"_s);
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
    }

    void setUpStaysWhenResized()
    {
        // Set up narrow and widened: a rail of the five panes and the live connection item.
        test::FeatureFixture f({}, 900);
        auto *page = f.show(new HomePage(f.context()));
        f.window->resize(1300, 760);
        QTRY_VERIFY(page->railShown());
        QCOMPARE(page->destinationCount(), 6);
        // Set up wide and narrowed: the bar shows all twelve; the connection one does nothing.
        test::FeatureFixture g({}, 1300);
        auto *wide = g.show(new HomePage(g.context()));
        g.window->resize(900, 760);
        QTRY_VERIFY(!wide->railShown());
        QCOMPARE(wide->destinationCount(), 12);
        QToolButton *connection = wide->destinationButtons().last();
        QCOMPARE(connection->text(), u"آنلاین"_s);
        connection->click();
        QCOMPARE(g.scope->notifier(navigationStackProvider)->state(), u"home"_s);
    }

    // The strip of the catalogue's first download: in the very turn it appears, and in the
    // turn its count grows longer, the count has its whole width (a picture taken then, or a
    // frame drawn, shows it whole).
    void fillCountIsWholeTheMomentItShows()
    {
        catalogueFillState().setState(CacheProgress {3, 1, 3, true});
        test::FeatureFixture f({}, 1099);
        auto *page = f.show(new HomePage(f.context()));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        CatalogueFillBar *fill = page->fillBar();
        QVERIFY(!fill->isVisible());
        auto *count = fill->findChild<QLabel *>(u"catalogueFillCount"_s);
        QVERIFY(count);
        const auto whole = [count] {
            const int need = count->fontMetrics().horizontalAdvance(count->text());
            return count->isVisible() && count->contentsRect().width() >= need
                && count->parentWidget()->rect().contains(count->geometry());
        };
        for (const CacheProgress &p :
             {CacheProgress {0, 0, 3, false}, CacheProgress {3, 1, 3, false},
              CacheProgress {0, 0, 100'000, false}, CacheProgress {48'000, 48, 100'000, false}}) {
            catalogueFillState().setState(p); // no turn of the event loop after it
            QVERIFY2(whole(), qPrintable(count->text() + u' '
                                         + QString::number(count->contentsRect().width())));
        }
        catalogueFillState().setState(CacheProgress {100'000, 100, 100'000, true});
        QVERIFY(!fill->isVisible());
    }

    void selectionFollowsThePageKey()
    {
        test::FeatureFixture f({}, 1280);
        auto *page = f.show(new HomePage(f.context()));
        ProviderContainer &scope = *f.scope;
        setCurrentPage(scope, u"history"_s);
        QCOMPARE(page->state()->selectedIndex(), 3);
        QVERIFY(qobject_cast<HistoryTab *>(page->currentPane()));
        // Keys that are no pane key change nothing but are stored.
        setCurrentPage(scope, u"settlement."_s, TransType::CashRec);
        setCurrentPage(scope, u"accounts"_s);
        QCOMPARE(page->state()->selectedIndex(), 3);
        QCOMPARE(page->state()->tabName(), u"history"_s);
        setCurrentPage(scope, u"distribution"_s);
        auto *distribution = qobject_cast<FeaturePage *>(page->currentPane());
        QVERIFY(distribution);
        QCOMPARE(qobject_cast<QLabel *>(distribution->body())->text(), u"Distribution"_s);
        setCurrentPage(scope, u"dashboard"_s);
        QCOMPARE(page->state()->selectedIndex(), 0);
        QVERIFY(qobject_cast<HomeDashboardTab *>(page->currentPane()));
        // A destination tap selects its key; the checked button follows.
        page->destinationButtons().at(1)->click();
        QCOMPARE(scope.notifier(navigationStackProvider)->state(), u"products"_s);
        QVERIFY(page->destinationButtons().at(1)->isChecked());
        QVERIFY(!page->destinationButtons().at(0)->isChecked());
    }

    // A pane shown again is painted once: the tiles, inside the dashboard's scroll area, were
    // painted twice in the same frame when the stack switched back to it.
    void paneShownAgainPaintsEachTileOnce()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        auto *page = f.show(new HomePage(f.context()));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto *menu = page->findChild<HomeMenu *>();
        QVERIFY(menu && !menu->tiles().isEmpty());
        // The side panel fills a step after the tiles.
        QTRY_VERIFY(page->findChild<HomeHeader *>(u"moreMenuHeader"_s));
        PaintCount paints;
        setCurrentPage(*f.scope, u"distribution"_s);
        auto *other = qobject_cast<FeaturePage *>(page->currentPane());
        QVERIFY(other);
        QTRY_VERIFY(paints.of(other->body()) > 0);
        paints.clear();
        setCurrentPage(*f.scope, u"home"_s);
        QTRY_VERIFY(paints.of(menu->tiles().first()) > 0);
        for (QWidget *tile : menu->tiles())
            QCOMPARE(paints.of(tile), 1);
    }

    // The focus on a pane that gives way moves into the pane shown, and comes back to where it
    // was when that pane returns.
    void focusFollowsThePane()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        auto *page = f.show(new HomePage(f.context()));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QWidget *tile = page->findChild<HomeMenu *>()->tiles().at(2);
        tile->setFocus();
        QTRY_VERIFY(tile->hasFocus());
        setCurrentPage(*f.scope, u"history"_s);
        QWidget *history = page->currentPane();
        QVERIFY(qobject_cast<HistoryTab *>(history));
        QVERIFY(history->isAncestorOf(QApplication::focusWidget()));
        setCurrentPage(*f.scope, u"home"_s);
        QCOMPARE(QApplication::focusWidget(), tile);
    }

    void narrowSetUpIgnoresWidePanes()
    {
        test::FeatureFixture f({}, 800);
        auto *page = f.show(new HomePage(f.context()));
        setCurrentPage(*f.scope, u"calendar"_s);
        QCOMPARE(page->state()->selectedIndex(), 0);
        setCurrentPage(*f.scope, u"entry"_s);
        QCOMPARE(page->state()->selectedIndex(), 4);
    }

    void shortcutsSelectPanes()
    {
        test::FeatureFixture f({}, 1280);
        auto *page = f.show(new HomePage(f.context()));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(page->state()->selectedIndex(), 1);
        QTest::keyClick(f.window.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(page->state()->tabName(), u"reportForm"_s);
        QTest::keyClick(f.window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(page->state()->selectedIndex(), 0);
    }

    void backReturnsHomeThenAsksToExit()
    {
        test::FeatureFixture f({}, 1280);
        auto *page = f.show(new HomePage(f.context()));
        setCurrentPage(*f.scope, u"products"_s);
        page->handleBack();
        QCOMPARE(page->state()->tabName(), u"home"_s);
        QVERIFY(!f.window->findChild<ChoiceDialog *>());
        page->handleBack();
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<ChoiceDialog *>(u"exitQuestion"_s)));
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == u"تاییدیه خروج؟"_s; }));
        QVERIFY(dialog->windowTitle() == u"خروج"_s
                || std::any_of(labels.begin(), labels.end(),
                               [](QLabel *l) { return l->text() == u"خروج"_s; }));
        bool quit = false;
        connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { quit = true; });
        dialog->button(ChoiceDialog::No)->click();
        QTRY_VERIFY(!f.window->findChild<ChoiceDialog *>(u"exitQuestion"_s));
        QVERIFY(!quit);
        QCOMPARE(page->state()->tabName(), u"home"_s);
    }

    void homeTabForms()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture wide(services, 1280);
        auto *tab = wide.show(new HomeDashboardTab(wide.context()));
        QVERIFY(tab->wideForm());
        auto *menu = tab->findChild<HomeMenu *>();
        QVERIFY(menu);
        QCOMPARE(menu->tiles().size(), 21);
        QCOMPARE(menu->tiles().first()->size(), QSize(140, 140));
        QVERIFY(tab->findChild<QWidget *>(u"sidePanel"_s));
        QVERIFY(!tab->findChild<QPushButton *>(u"segment0"_s));
        // In the side panel the Menu chip does nothing and the date shows; the panel fills
        // after the tiles are shown.
        HomeHeader *header = nullptr;
        QTRY_VERIFY((header = tab->findChild<HomeHeader *>(u"moreMenuHeader"_s)));
        QVERIFY(header->findChild<QLabel *>(u"dateLine"_s));
        // A tile beside the panes selects the settlement pane on its kind.
        menu->tap(0);
        QCOMPARE(wide.scope->notifier(navigationStackProvider)->state(), u"settlement"_s);
        QCOMPARE(wide.scope->notifier(navigationStackProvider)->type(),
                 std::optional(TransType::CashRec));

        test::FeatureFixture narrow(services, 900);
        auto *small = narrow.show(new HomeDashboardTab(narrow.context()));
        QVERIFY(!small->wideForm());
        auto *narrowMenu = small->findChild<HomeMenu *>();
        QCOMPARE(narrowMenu->tiles().first()->size(), QSize(150, 120));
        small->findChild<QPushButton *>(u"segment2"_s)->click();
        QCOMPARE(small->segment(), 2);
        small->findChild<QPushButton *>(u"segment0"_s)->click();
        QCOMPARE(small->segment(), 0);
        QVERIFY(small->findChild<HomeMenu *>() == narrowMenu);
        // The Menu chip opens the drawer; Escape closes it.
        small->findChild<HomeHeader *>(u"homeHeader"_s)->menuChip()->click();
        QVERIFY(small->drawer()->isVisible());
        QTest::keyClick(small->drawer(), Qt::Key_Escape);
        QVERIFY(!small->drawer()->isVisible());
        // A tile of the narrow form pushes its route.
        narrowMenu->tap(0);
        QCOMPARE(narrow.router->current().name, u"doc"_s);
        // The avatar opens the user's own account.
        small->findChild<HomeHeader *>(u"homeHeader"_s)
            ->findChild<QPushButton *>(u"avatar"_s)
            ->click();
        QCOMPARE(narrow.router->current().name, u"signUpInfo"_s);
    }

    // Every destination and every tile draws its icon, from the bundled symbols where the
    // platform has no icon theme (as here, offscreen).
    void everyDestinationAndTileHasItsIcon()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        auto *page = f.show(new HomePage(f.context()));
        for (QToolButton *button : page->destinationButtons())
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        auto *menu = page->findChild<HomeMenu *>();
        QVERIFY(menu && !menu->tiles().isEmpty());
        for (QWidget *tile : menu->tiles()) {
            auto *mark = tile->findChild<QLabel *>(u"icon"_s);
            QVERIFY2(mark && !mark->pixmap().isNull(),
                     qPrintable(qobject_cast<TileButton *>(tile)->label()));
            // Each word of the name fits the tile, even one with no space to wrap at.
            auto *name = tile->findChild<QLabel *>(u"label"_s);
            const QFontMetrics metrics(name->font());
            for (const QString &word : name->text().split(u' ', Qt::SkipEmptyParts))
                QVERIFY2(metrics.horizontalAdvance(word) <= name->contentsRect().width(),
                         qPrintable(word));
        }
    }

    void headerNamesTheRoleAndFollowsTheConnection()
    {
        Profile user = guestProfile();
        user.username = u"sara"_s;
        user.appRole = AppRoles::NON;
        HomeHeader header(user, false, false);
        QCOMPARE(header.nameLine(), u"sara (طرف حساب)"_s);
        user.appRole = AppRoles::ADMIN;
        QCOMPARE(HomeHeader(user, false, false).nameLine(), u"sara (مالک)"_s);
        // A name from the server shows as it stands, never as markup.
        user.customer.name = u"<b>Sara</b>"_s;
        HomeHeader marked(user, false, false);
        auto *line = marked.findChild<QLabel *>(u"nameLine"_s);
        QVERIFY(line);
        QCOMPARE(line->textFormat(), Qt::PlainText);
        connectionState().serverReachable.setValue(false);
        QCOMPARE(header.connectionChip()->text(), u"آفلاین"_s);
        connectionState().serverReachable.setValue(true);
        QCOMPARE(header.connectionChip()->text(), u"آنلاین"_s);
    }

    // The header's balance line is what the user's own account stands at, in words.
    void headerShowsTheBalanceInWords_data()
    {
        QTest::addColumn<double>("debtor");
        QTest::addColumn<double>("creditor");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing remains") << 0.0 << 0.0 << u"بیحساب"_s;
        QTest::newRow("owes") << 800.0 << 0.0 << u"۸۰۰ بدهکار"_s;
        QTest::newRow("is owed") << 0.0 << 400.0 << u"۴۰۰ بستانکار"_s;
    }
    void headerShowsTheBalanceInWords()
    {
        QFETCH(double, debtor);
        QFETCH(double, creditor);
        QFETCH(QString, line);
        Profile user = guestProfile();
        user.username = u"sara"_s;
        user.customer.account.debtor = debtor;
        user.customer.account.creditor = creditor;
        user.customer.account.remain = debtor - creditor;
        HomeHeader header(user, false, false);
        auto *balance = header.findChild<QLabel *>(u"balanceLine"_s);
        QVERIFY(balance);
        QCOMPARE(balance->text(), line);
    }

    // The home page shows before the sign-in's preload has read the user's own record: both
    // headers take its balance when it comes, and another user's record changes nothing.
    void headersFollowTheUsersRecord()
    {
        Profile user = currentUser();
        const auto restore = qScopeGuard([user] { setCurrentUser(user); });
        Profile sara = guestProfile();
        sara.username = u"sara"_s;
        sara.customerId = 7;
        setCurrentUser(sara);
        test::FeatureFixture narrow({}, 900);
        auto *tab = narrow.show(new HomeDashboardTab(narrow.context()));
        QList<QLabel *> lines;
        QTRY_VERIFY((lines = tab->findChildren<QLabel *>(u"balanceLine"_s)).size() >= 1);
        for (QLabel *line : lines)
            QCOMPARE(line->text(), u"بیحساب"_s);
        Customer other;
        other.id = 8;
        other.account.debtor = 50;
        other.account.remain = 50;
        narrow.scope->notifier(customerFormProvider)->setState(other);
        Customer own;
        own.id = 7;
        own.account.debtor = 800;
        own.account.remain = 800;
        narrow.scope->notifier(customerFormProvider)->setState(own);
        for (QLabel *line : tab->findChildren<QLabel *>(u"balanceLine"_s))
            QCOMPARE(line->text(), u"۸۰۰ بدهکار"_s);
    }

    void commandMenu()
    {
        test::FeatureFixture f({}, 1280);
        CommandMenu::Options collapsed;
        collapsed.expanded = false;
        CommandMenu bare(f.scope.get(), collapsed);
        QVERIFY(!bare.searchBar() && !bare.commands() && !bare.cart() && !bare.backArrow());
        // Collapsed with its back button: the back arrow, where the route can go back.
        collapsed.backButton = true;
        collapsed.router = f.router.get();
        QVERIFY(!CommandMenu(f.scope.get(), collapsed).backArrow()); // the first page
        f.router->push(u"/about"_s);
        CommandMenu pushed(f.scope.get(), collapsed);
        QVERIFY(pushed.backArrow() && !pushed.searchBar());
        pushed.backArrow()->click();
        QCOMPARE(f.router->stack().size(), 1);

        CommandMenu::Options options;
        QStringList searched;
        options.onSearch = [&](const QString &text) { searched.append(text); };
        MenuEntry add;
        add.label = u"Add"_s;
        options.commands = {add};
        options.invoiceBadge = true;
        // The cart counts the lines of the open invoice, changed on the desk while the bar shows.
        InvoiceController &desk = invoiceController(*f.scope);
        Order open = desk.order();
        open.items = {OrderItem(), OrderItem()};
        desk.setOrderAndRefresh(open, true);
        auto *menu = f.show(new CommandMenu(f.scope.get(), options));
        QCOMPARE(menu->cart()->text(), u"۲"_s);
        open.items.append(OrderItem());
        desk.setOrderAndRefresh(open, false);
        QCOMPARE(menu->cart()->text(), u"۳"_s);
        open.items.clear();
        desk.setOrderAndRefresh(open, false);
        QCOMPARE(menu->cart()->text(), u"۰"_s);
        menu->cart()->click();
        QCOMPARE(f.scope->notifier(navigationStackProvider)->state(), u"entry"_s);
        QCOMPARE(menu->commands()->entries().size(), 1);
        menu->searchBar()->field()->setFocus();
        QTest::keyClicks(menu->searchBar()->field(), u"tea"_s);
        QTest::keyClick(menu->searchBar()->field(), Qt::Key_Return);
        QCOMPARE(searched, QStringList {u"tea"_s});
    }

    void tilesPressWithEnter()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::CUSTOMER); };
        test::FeatureFixture f(services, 900);
        auto *menu = f.show(new HomeMenu(f.scope.get(), f.router.get(), false));
        QCOMPARE(menu->tiles().size(), 1);
        auto *chat = qobject_cast<TileButton *>(menu->tiles().first());
        QCOMPARE(chat->label(), u"chat"_s);
        chat->setFocus();
        QTest::keyClick(chat, Qt::Key_Return);
        QCOMPARE(f.router->current().name, u"chat"_s);
    }
};

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
