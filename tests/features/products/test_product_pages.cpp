// The product's detail page (loaded by its id from the development server) and the catalogue
// page with its buttons and swipes.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "features/events/files/gallery_viewer.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/invoice_desk.h"
#include "features/invoices/screens/product_order_quantity.h"
#include "features/products/product_detail_page.h"
#include "features/products/product_images.h"
#include "widgets/amount_field.h"
#include "models/market.h"
#include "models/model_context.h"
#include "widgets/icon_text_tile.h"
#include "widgets/swipe_detector.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The access is built once and captured by value, so the lambda stays valid after this function
// returns and gives the same rights at each call. The other services stay at their defaults, and a
// test that needs one sets it on the returned copy.
FeatureServices servicesWith(AppRoles role, QList<std::pair<TransType, Act>> rights)
{
    FeatureServices s;
    const UserAccess access = test::accessOf({}, role, rights);
    s.userAccess = [access] { return access; };
    return s;
}

// The tests count on these values: a price of 20 becomes 20,000 at a rate of 1000, and two
// default-made pictures give the page two tiles before the server has answered.
Product shown(qint64 id, const QString &name)
{
    Product p = createProductWith(id, name);
    p.price = 20;
    p.lastPurchasePrice = 11;
    p.rating = 3.5;
    p.images = {Imagex {}, Imagex {}};
    return p;
}

// Three products give the indexes 0 to 2, so a test can run into both ends, or start at 1 and have
// a neighbour on each side.
QList<Product> three()
{
    return {shown(1, u"یک"_s), shown(2, u"دو"_s), shown(3, u"سه"_s)};
}

} // namespace

// All tests share one development server, whose database is made anew before each of them. The
// profile, market rates and signed-in server address live outside the class, so a test that
// changes one of them sets it back for those that follow.
class TestProductPages : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    // QtTest runs no test function once this one has failed, so a server that does not start is
    // reported once, with its own error text. The "fa" profile is what the Persian digits and
    // right-to-left checks below expect.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    // Runs before each test and each data row, so no row sees what an earlier one stored.
    void init()
    {
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Online, true);
    }

    void ratingStars_data()
    {
        // A half star rounds up: 3.5 gives four filled stars and one empty. The number in brackets
        // is 5 in each row, so it does not follow the rating.
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("stars");
        QTest::newRow("3.5") << 3.5 << u"★★★★☆ (5)"_s;
        QTest::newRow("0") << 0.0 << u"☆☆☆☆☆ (5)"_s;
        QTest::newRow("5") << 5.0 << u"★★★★★ (5)"_s;
    }
    void ratingStars()
    {
        QFETCH(double, rating);
        QFETCH(QString, stars);
        QCOMPARE(ratingStarsText(rating), stars);
    }

    // The page shows what the opener had at once, then the stored product of that id.
    void loadsTheStoredProduct()
    {
        // The expected name is read from the server's own rows, so the test does not depend on
        // particular sample data. The emptiness check must come before the first row is used.
        const QJsonArray rows = test::serverRows(m_server.peer, u"products"_s);
        QVERIFY(!rows.isEmpty());
        const qint64 id = rows[0][u"id"_s].toInteger();
        const QString name = rows[0][u"name"_s].toString();
        test::FeatureFixture fixture(servicesWith(AppRoles::SELLER, {{TransType::Product, Act::Read}}));
        // The page opens with the real id but another name, so the wait ends only when the stored
        // product has replaced the opener's. The label is looked up again at each try, which still
        // works if the view is rebuilt meanwhile.
        auto *page = fixture.show(new ProductDetailPage(fixture.context(), shown(id, u"قدیم"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<QLabel *>(u"productName"_s)->text(), name, 10000);
        // No full access: the purchase price is not shown.
        QVERIFY(!page->findChild<QLabel *>(u"purchasePrice"_s));
        // The count is written in the profile's digits and joined to the word without a space.
        QCOMPARE(page->findChild<QLabel *>(u"relatedCount"_s)->text(), u"۰آیتمها"_s);
    }

    // The product's pictures from the server: the detail page's tiles load them (a missing
    // one keeps the placeholder) and a tap shows them all full screen; the list paints the
    // first, asked once; the catalogue shows the product's picture.
    void picturesOfTheProduct()
    {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(red.save(&buffer, "PNG"));
        // The same bytes are published under two paths, and the product list's address uses the
        // avatar one. Nothing is published for "gone.png", so loading it has to fail.
        for (const QString &path : {u"gallery/tea.png"_s, u"avatar/product/tea.png"_s})
            m_server.peer.control({{u"publicFile"_s,
                                    QJsonObject {{u"path"_s, path},
                                                 {u"base64"_s, QString::fromLatin1(png.toBase64())},
                                                 {u"mimetype"_s, u"image/png"_s}}}});
        // Product 1 gets two picture names in this order: the one with a file first, the one
        // without last. The tile checks and the removal of the first picture below rely on that
        // order.
        m_server.peer.control(
            {{u"catalogue"_s,
              QJsonObject {{u"images"_s, QJsonObject {{u"1"_s, QJsonArray {u"tea.png"_s, u"gone.png"_s}}}}}}});

        // The server signed in to, as the sign-in leaves it.
        modelContext().serverAddress = m_server.peer.address();
        // A failed check returns from the test early, and the guard clears the address on that
        // path too.
        const auto signedOut = qScopeGuard([] { modelContext().serverAddress.clear(); });
        test::FeatureFixture fixture(servicesWith(AppRoles::SELLER, {{TransType::Product, Act::Read}}));
        // The tap on a tile goes to a named route, so the gallery's route is added to the
        // fixture's table and the router is replaced before the page is made.
        QList<RouteDef> table = test::fixtureRoutes();
        table.append({u"galleryViewer"_s, u"/galleryViewer"_s});
        fixture.router = std::make_unique<Router>(table);
        fixture.router->go(u"/"_s);
        auto *page = fixture.show(new ProductDetailPage(fixture.context(), shown(1, u"چای"_s)));
        // The view is built again when the stored product arrives: the tiles are looked up anew.
        const auto tiles = [page] { return page->findChildren<QToolButton *>(u"productImage"_s); };
        // The opener's product already has two pictures, so the number of tiles alone could be
        // right too early. The first tile having loaded shows that the stored names are in use.
        // The product is tested before it is dereferenced, as it may not be there yet.
        QTRY_VERIFY_WITH_TIMEOUT(tiles().size() == 2 && page->state().product.value()
                                     && page->state().product.value()->images.size() == 2
                                     && tiles().first()->property("loaded").toBool(),
                                 10000);
        test::letTurnsPass();
        // That something does not happen cannot be waited for, so a fixed time is given before
        // checking that the last tile is still without its picture.
        QTest::qWait(300); // a while in which the last tile may not load
        QVERIFY(!tiles().last()->property("loaded").toBool());
        QTest::mouseClick(tiles().first(), Qt::LeftButton);
        QTRY_COMPARE(fixture.router->current().name, u"galleryViewer"_s);
        // The gallery receives both pictures, including the one that could not be loaded.
        QCOMPARE(fixture.router->current().extra.value<QList<Imagex>>().size(), 2);
        const Product stored = *page->state().product.value();

        // The cache answers at once: the first request for an address returns a null pixmap and
        // starts the load, "arrived" tells that it ended, and the next request returns the
        // picture.
        ProductImageCache cache;
        QSignalSpy arrived(&cache, &ProductImageCache::arrived);
        const QString first = productListImageAddress(stored);
        QVERIFY(first.endsWith(u"/public/avatar/product/tea.png"_s));
        // This call starts the load that the next line waits for, so it cannot be moved below the
        // wait.
        QVERIFY(cache.pixmap(first).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 10000);
        QCOMPARE(cache.pixmap(first).size(), QSize(40, 30));
        Product none = stored;
        none.images = {};
        QVERIFY(productListImageAddress(none).isEmpty());
        // Without its first picture the product's list address points to "gone.png", which the
        // server does not have.
        Product gone = stored;
        gone.images.removeFirst();
        const QString missing = productListImageAddress(gone);
        QVERIFY(cache.pixmap(missing).isNull());
        // A failed load is announced by "arrived" as well, so the count goes from 1 to 2, and only
        // failed() tells the two outcomes apart.
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 2, 10000);
        QVERIFY(cache.failed(missing));
        const int asked = arrived.size();
        // Asking again for a failed address gives null and starts no new load: the count must
        // still be 2 after the wait.
        QVERIFY(cache.pixmap(missing).isNull());
        test::letTurnsPass();
        QTest::qWait(200); // a while in which nothing may be asked again
        QCOMPARE(arrived.size(), asked);

        // The catalogue pages through the shown product's pictures, stopping at both ends; the
        // next product opens on the page it has nearest to the one shown.
        auto *catalog = fixture.show(new CatalogPage(fixture.context(), {stored, none}));
        // The pager is asked for at each use, so no pointer to it is kept across a change of
        // product.
        const auto pager = [catalog] { return catalog->slider()->pager(); };
        QCOMPARE(pager()->pageCount(), 2);
        QCOMPARE(pager()->currentPage(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pager()->pageView(0)->hasPicture(), 10000);
        // Button 3 pages back, which at page 0 changes nothing.
        QTest::mouseClick(catalog->button(3), Qt::LeftButton);
        QCOMPARE(pager()->currentPage(), 0);
        // Button 2 pages forward: with two pages the first click goes from 0 to 1 and the second
        // stays at 1.
        QTest::mouseClick(catalog->button(2), Qt::LeftButton);
        QTest::mouseClick(catalog->button(2), Qt::LeftButton);
        QCOMPARE(pager()->currentPage(), 1);
        QCOMPARE(catalog->state().imageIndex, 1);
        // The second product has no pictures but still gets one page with something to show. Page
        // 1 does not exist there, so the nearest one, 0, is opened.
        catalog->showProduct(1);
        QCOMPARE(pager()->pageCount(), 1);
        QCOMPARE(pager()->currentPage(), 0);
        QVERIFY(pager()->pageView(0)->hasPicture());
        // Back on the first product both pages return, but the index stays at 0, the page just
        // shown, and not the 1 it had before.
        catalog->showProduct(-1);
        QCOMPARE(pager()->pageCount(), 2);
        QCOMPARE(catalog->state().imageIndex, 0);
    }

    void detailTexts()
    {
        // Currency 1 is the default and one unit of currency 2 is worth 1000 of it, so a dollar
        // price of 20 has to be shown as 20,000 in Persian digits.
        setCurrencyTable({{1, u"ریال"_s, u"IRR"_s, u"﷼"_s}, {2, u"دلار"_s, u"USD"_s, u"$"_s}});
        setDefaultCurrencyById(1);
        Market rate;
        rate.currencyFromRef = 2;
        rate.currencyToRef = 1;
        rate.currencyRatioM = 1000;
        setMarketRates({rate});
        // With the FULL right the purchase price label exists; the seller with Read alone in
        // loadsTheStoredProduct has none.
        test::FeatureFixture fixture(servicesWith(
            AppRoles::MANAGER, {{TransType::Product, Act::Read}, {TransType::Product, Act::FULL}}));
        Product dollar = shown(987654, u"دلاری"_s);
        dollar.sellCurrencyRef = 2;
        auto *page = fixture.show(new ProductDetailPage(fixture.context(), dollar));
        QVERIFY(page->findChild<QLabel *>(u"purchasePrice"_s));
        QVERIFY(page->findChild<QLabel *>(u"salePrice"_s)->text().contains(u"۲۰,۰۰۰"_s));
        // Each title opens its own line: shipping over shipping, support over support.
        auto *shipping = page->findChild<QLabel *>(u"shippingDetail"_s);
        auto *support = page->findChild<QLabel *>(u"supportDetail"_s);
        QVERIFY(!shipping->isVisible() && !support->isVisible());
        QTest::mouseClick(page->findChild<QToolButton *>(u"shippingTitle"_s), Qt::LeftButton);
        QVERIFY(shipping->isVisible());
        // Both texts are set whether or not their line is open, so a swap of the two would show
        // here even though only shipping was clicked.
        QCOMPARE(shipping->text(), u"اطلاعات تحویل"_s);
        QCOMPARE(support->text(), u"اطلاعات پشتیبانی"_s);
        // The rates are shared by the whole program, so they are emptied for the tests that
        // follow.
        setMarketRates({});
    }

    // "ADD TO CART" puts the product on the open invoice only on a wide window; the order sheet
    // opens on every width with the editor of the product's line; "Order" closes it.
    void addToCartSheet_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        // The second number serves twice: as the count of invoice lines after the tap and as the
        // quantity the sheet's editor shows, 1 on the wide window and 0 on the narrow one.
        QTest::newRow("wide") << 1200 << 1;
        QTest::newRow("narrow") << 800 << 0;
    }
    void addToCartSheet()
    {
        QFETCH(int, width);
        QFETCH(int, lines);
        FeatureServices services = servicesWith(AppRoles::SELLER, {{TransType::Product, Act::Read}});
        // The page reaches the invoice only through its services, so the invoice feature's real
        // functions are plugged in here.
        services.addToInvoice = &addProductToInvoice;
        services.productOrderQuantity = &buildProductOrderQuantity;
        test::FeatureFixture fixture(services, width);
        invoiceController(*fixture.scope).setRules({});
        auto *page = fixture.show(new ProductDetailPage(fixture.context(), shown(987655, u"x"_s)));
        auto *cart = page->findChild<IconTextTile *>(u"addToCart"_s);
        QVERIFY(cart);
        Q_EMIT cart->tapped();
        // The sheet is looked up without waiting, so it has to be open by the time the tap's
        // signal returns.
        QDialog *sheet = page->findChild<QDialog *>(u"productOrderSheet"_s);
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->layoutDirection(), Qt::RightToLeft);
        QTRY_COMPARE(invoiceController(*fixture.scope).order().items.size(), lines);
        auto *editor = sheet->findChild<ProductOrderQuantity *>();
        QVERIFY(editor);
        // The editor has one row even when the product is not on the invoice; its quantity is then
        // 0.
        QTRY_COMPARE(editor->rows().size(), 1);
        QCOMPARE(editor->rows().first()->quantity()->value(), double(lines));
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"orderSheetOrder"_s), Qt::LeftButton);
        // findChild also finds hidden dialogs, so this waits until the sheet is really gone and
        // not merely closed.
        QTRY_VERIFY(!page->findChild<QDialog *>(u"productOrderSheet"_s));
    }

    // The buttons stop at both ends; with no product the page shows an empty one.
    void catalogueEnds()
    {
        test::FeatureFixture fixture;
        auto *page = fixture.show(new CatalogPage(fixture.context(), three()));
        QTest::mouseClick(page->button(4), Qt::LeftButton);
        QCOMPARE(page->state().index, 0);
        Q_EMIT page->swipes()->swipedDown();
        QCOMPARE(page->state().index, 0);
        // Button 5 goes forward: three clicks from 0 give 1, 2 and again 2.
        QTest::mouseClick(page->button(5), Qt::LeftButton);
        QTest::mouseClick(page->button(5), Qt::LeftButton);
        QTest::mouseClick(page->button(5), Qt::LeftButton);
        QCOMPARE(page->state().index, 2);
        // Swiping up goes forward and swiping down goes back, with the same stops as the buttons.
        Q_EMIT page->swipes()->swipedUp();
        QCOMPARE(page->state().index, 2);
        Q_EMIT page->swipes()->swipedDown();
        QCOMPARE(page->state().index, 1);
        test::FeatureFixture other;
        auto *empty = other.show(new CatalogPage(other.context(), {}));
        QTest::mouseClick(empty->button(5), Qt::LeftButton);
        QCOMPARE(empty->state().index, 0);
        // An empty list gives a default product with id 0 and leaves the index at 0, so callers
        // need not check for emptiness first.
        QCOMPARE(empty->shownProduct().id, 0);
    }

    void swipes_data()
    {
        QTest::addColumn<QPointF>("travel");
        QTest::addColumn<int>("swipe");
        // The y axis points down, so -80 is upwards. 80 is long enough and 40 is not; a drift of
        // 10 sideways is allowed, while 350 cancels the swipe.
        QTest::newRow("350 sideways, 80 up") << QPointF(350, -80) << int(SwipeTracker::Swipe::None);
        QTest::newRow("40 up") << QPointF(0, -40) << int(SwipeTracker::Swipe::None);
        QTest::newRow("80 up") << QPointF(10, -80) << int(SwipeTracker::Swipe::Up);
        QTest::newRow("80 down") << QPointF(-10, 80) << int(SwipeTracker::Swipe::Down);
    }
    void swipes()
    {
        QFETCH(QPointF, travel);
        QFETCH(int, swipe);
        SwipeTracker tracker;
        tracker.press({100, 300}, 0);
        // The travel comes in two moves, half and then whole: for "80 up" the points are (105,
        // 260) and (110, 220).
        tracker.move(QPointF(100, 300) + travel / 2, 40);
        tracker.move(QPointF(100, 300) + travel, 80);
        QCOMPARE(int(tracker.release(100)), swipe);
    }

    // Real drags over the catalogue: only a vertical swipe long enough and not drifting
    // sideways moves, one product a swipe.
    void catalogueSwipes_data()
    {
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<int>("index");
        // The test starts at product 1, so 1 means that nothing moved, 2 one step forward and 0
        // one step back.
        QTest::newRow("350 sideways, 80 up") << QPoint(350, -80) << 1;
        QTest::newRow("40 up") << QPoint(0, -40) << 1;
        QTest::newRow("80 up") << QPoint(10, -80) << 2;
        QTest::newRow("80 down") << QPoint(-10, 80) << 0;
    }
    void catalogueSwipes()
    {
        QFETCH(QPoint, travel);
        QFETCH(int, index);
        test::FeatureFixture fixture;
        auto *page = fixture.show(new CatalogPage(fixture.context(), three()));
        // The drag starts at the centre of the surface, which has its final size only after the
        // window is laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        page->showProduct(1);
        QCOMPARE(page->state().index, 1);
        QWidget *surface = page->swipes()->child();
        QVERIFY(surface);
        const QPoint start = surface->rect().center();
        QTest::mousePress(surface, Qt::LeftButton, {}, start);
        // The last argument is a delay in milliseconds before the event, so the whole drag takes
        // at least 120 ms, like one made by hand.
        QTest::mouseMove(surface, start + travel / 2, 40);
        QTest::mouseMove(surface, start + travel, 40);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, start + travel, 40);
        QCOMPARE(page->state().index, index);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        // The Kurdish look is chosen by the code "en", which also ends the names of its pictures.
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        test::applyApplicationLook();
        {
            // Each screen has its own block, so the first window is destroyed before the second
            // one is made.
            test::FeatureFixture fixture(servicesWith(
                AppRoles::MANAGER, {{TransType::Product, Act::Read}, {TransType::Product, Act::FULL}}));
            Product p = shown(987656, u"چای سبز"_s);
            p.description = u"چای سبز ایرانی"_s;
            auto *page = fixture.show(new ProductDetailPage(fixture.context(), p));
            QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
            test::letTurnsPass();
            QVERIFY(fixture.window->grab().save(test::screenshotPath(u"product_detail_"_s + profile)));
            KV_VERIFY_LOOK(fixture.window.get());
            Q_UNUSED(page);
        }
        {
            test::FeatureFixture fixture;
            fixture.show(new CatalogPage(fixture.context(), three()));
            QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
            QVERIFY(fixture.window->grab().save(test::screenshotPath(u"product_catalog_"_s + profile)));
            KV_VERIFY_LOOK(fixture.window.get());
        }
        // The profile is shared by the whole program, so the one set in initTestCase is put back.
        test::useProfile(u"fa"_s);
    }
};

} // namespace kv

QTEST_MAIN(kv::TestProductPages)
#include "test_product_pages.moc"
