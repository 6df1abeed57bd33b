// The gallery maker on screen against the development server: picks shown at once, the camera
// never offered, a picked tile removed by its control, and an upload that makes the picked
// tile a server one.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "features/events/files/gallery_maker_page.h"
#include "features/events/files/gallery_media.h"
#include "features/products/product_providers.h"
#include "models/user.h"
#include "widgets/floating_message.h"
#include "widgets/network_image.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// A gallery that takes several images. Tests that need a single pick or images already stored
// change their own copy.
UploadRequest productGallery()
{
    UploadRequest r;
    r.kind = MediaFieldname::productgallery;
    r.ownerId = 12;
    r.flag = true;
    return r;
}
} // namespace

// Works the page through its real buttons, with the file dialog, the address dialog, the
// confirmation and the browser replaced by functions set on the page. Each test shows a page in a
// FeatureFixture, clicks, and then compares page->state() with the tiles on screen and the
// requests counted by the server. Changes that pass through a coroutine or a rebuild of the tiles
// are waited for with the QTRY macros, and buttons are looked up anew after such a change.
class TestGalleryMakerPage : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;
    QTemporaryDir m_dir;
    QStringList m_images;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        // Each file is named after its colour without the leading "#", dark green giving
        // "008000.png". The paths are therefore distinct, and the tests can tell the images apart
        // by path.
        for (const QColor &colour : {QColor(Qt::darkGreen), QColor(Qt::darkBlue), QColor(Qt::darkRed)}) {
            const QString path = m_dir.filePath(colour.name().mid(1) + u".png"_s);
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(path));
            m_images << path;
        }
    }
    // Runs before each data row as well, so screenshots() has to choose its own profile after this
    // one.
    void init()
    {
        m_server.freshDatabase();
        setCurrentUser(profileCopyWith(guestProfile(), {.appRole = AppRoles::MANAGER}));
        test::useProfile(u"en"_s);
    }

    void picksAndRemoval()
    {
        test::FeatureFixture f;
        auto *page = f.show(new GalleryMakerPage(f.context(), productGallery()));
        QVERIFY(page->findChild<QLabel *>(u"galleryEmpty"_s));
        // findChild() gives null when there is no such button, so this checks that the camera
        // button was never made, not merely hidden.
        QVERIFY(!page->findChild<QPushButton *>(u"camera"_s));
        QVERIFY(page->pickSeveralButton()->isVisible());
        // Takes the place of the file dialog. The argument tells which button was clicked, and the
        // result holds the paths and an error text, which is empty here.
        page->setChooser([this](bool several) {
            return GalleryMakerPage::Chosen {several ? m_images : QStringList {m_images.first()}, {}};
        });
        QTest::mouseClick(page->pickSeveralButton(), Qt::LeftButton);
        // The list has grown by the time the click returns, so it is compared directly. The tiles
        // are waited for in the next line.
        QCOMPARE(page->state().images().size(), 3);
        QTRY_VERIFY(page->deleteButton(2));
        QTest::mouseClick(page->deleteButton(1), Qt::LeftButton);
        QTRY_COMPARE(page->state().images().size(), 2);
        // The middle image is gone and the third has moved up to position 1.
        QCOMPARE(page->state().images().at(1).localAddress, m_images.at(2));
        QCOMPARE(m_server.peer.requestCount(u"fileRemove"_s), 0);
        // The tiles must follow the list: with two images left there may be no control for a
        // third.
        QTRY_VERIFY(!page->deleteButton(2));

        // A failed dialog is shown in place of the empty list.
        test::FeatureFixture g;
        // A second page whose flag is false, for which the button for several picks is hidden. The
        // lambda is called at once and only serves to change the flag before the page is built.
        GalleryMakerPage *other = g.show(new GalleryMakerPage(g.context(), [] {
            UploadRequest r = productGallery();
            r.flag = false;
            return r;
        }()));
        QVERIFY(!other->pickSeveralButton()->isVisible());
        // No paths and an error text is how a failed dialog reports itself.
        other->setChooser([](bool) { return GalleryMakerPage::Chosen {{}, u"denied"_s}; });
        QTest::mouseClick(other->pickOneButton(), Qt::LeftButton);
        // Looked up after the click, so it is the label shown now, with the dialog's error at the
        // end of its text.
        QLabel *empty = other->findChild<QLabel *>(u"galleryEmpty"_s);
        QVERIFY(empty);
        QVERIFY(empty->text().endsWith(u" denied"_s));
    }

    void upload()
    {
        test::FeatureFixture f;
        auto *page = f.show(new GalleryMakerPage(f.context(), productGallery()));
        page->setChooser([this](bool) { return GalleryMakerPage::Chosen {{m_images.first()}, {}}; });
        QTest::mouseClick(page->pickOneButton(), Qt::LeftButton);
        QTest::mouseClick(page->uploadButton(), Qt::LeftButton);
        // The click only starts the upload. The tile counts as a server one once its image is no
        // longer local, so this is waited for.
        QTRY_VERIFY(!page->state().images().first().isLocal);
        QCOMPARE(m_server.peer.requestCount(u"uploadGallery"_s), 1);
        // The upload button must be usable again afterwards, which may happen a little later than
        // the change of the tile.
        QTRY_VERIFY(page->uploadButton()->isEnabled());
    }

    // A tile dropped past the end goes last; one dropped on the first swaps with it.
    void drops()
    {
        test::FeatureFixture f;
        auto *page = f.show(new GalleryMakerPage(f.context(), productGallery()));
        page->setChooser([this](bool) { return GalleryMakerPage::Chosen {m_images, {}}; });
        QTest::mouseClick(page->pickSeveralButton(), Qt::LeftButton);
        // With the images called A, B, C, target 3 lies past the end and gives B, C, A. The next
        // drop, from 2 onto 0, swaps A and B to A, C, B, so B, the second file, ends up last.
        QCoro::waitFor(page->dropTile(0, 3));
        QCOMPARE(page->state().images().last().localAddress, m_images.first());
        QCoro::waitFor(page->dropTile(2, 0));
        QCOMPARE(page->state().images().first().localAddress, m_images.first());
        QCOMPARE(page->state().images().last().localAddress, m_images.at(1));
        // Each move must leave a tile for all three images.
        QVERIFY(page->deleteButton(2));

        // The drop itself: the last tile dropped on the first one's place.
        auto *box = page->findChild<QScrollArea *>(u"galleryTiles"_s)->widget();
        QWidget *first = box->findChild<QWidget *>(u"tile0"_s);
        QVERIFY(first);
        QMimeData data;
        // The data carries the dragged tile's position as text: "2" is B in the present order A,
        // C, B.
        data.setData(u"application/x-kelvoran-gallery-tile"_s, QByteArray("2"));
        // The drop point is the middle of the first tile. geometry() is relative to the tile's
        // parent, so the point fits the box as long as the tile is its direct child. The event is
        // handed over through QObject because QWidget::event() is protected.
        QDropEvent drop(QPointF(first->geometry().center()), Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        // Given to the box itself: the application hands drops only to a running drag's target.
        static_cast<QObject *>(box)->event(&drop);
        // The drop swaps B and A, giving B, C, A. Nothing here can wait for the move that the
        // event starts, so the list is polled.
        QTRY_COMPARE(page->state().images().first().localAddress, m_images.at(1));
        QCOMPARE(page->state().images().last().localAddress, m_images.first());
    }

    // A cancelled address dialog sends nothing; a "file:" address is not opened, a web one
    // is, once confirmed.
    void addresses()
    {
        UploadRequest banners;
        banners.kind = MediaFieldname::banner;
        banners.flag = true;
        // Only a start value. The block below replaces it with the record the server gave back.
        Imagex stored = initImagex(0, QString(), u"b.webp"_s);
        {
            // Uploaded through the repository, not the page, so the page opens with an image that
            // already has a record and a change of address has to reach the server.
            const auto up = QCoro::waitFor(MediaRepository().upload(
                buildGalleryMediaFile(banners, 0, Imagex {}, 70, false), m_images.first()));
            QVERIFY(apiResultHasNoError(up));
            stored = imagexFromMediaFile(*up.data());
        }
        banners.images = {stored};
        test::FeatureFixture f;
        auto *page = f.show(new GalleryMakerPage(f.context(), banners));
        QList<QUrl> opened;
        // Gathers the addresses in place of opening them, and the confirmer agrees to each one. An
        // address missing from the list was therefore stopped by the page itself.
        page->setOpener([&opened](const QUrl &url) { opened << url; });
        page->setOpenConfirmer([](const QString &) { return true; });
        QString offered;
        // An empty optional means the dialog was cancelled. The lambda also notes which address it
        // was offered, which must be the image's present one.
        page->setAddressAsker([&offered](const QString &current) -> std::optional<QString> {
            offered = current;
            return std::nullopt;
        });
        QTest::mouseClick(page->editButton(0), Qt::LeftButton);
        QCOMPARE(offered, stored.address);
        QCOMPARE(m_server.peer.requestCount(u"fileUpdate"_s), 0);

        // A "file:" address can be saved, as the single update shows. It is held back only when it
        // is to be opened.
        page->setAddressAsker([](const QString &) -> std::optional<QString> {
            return u"file:///etc/passwd"_s;
        });
        QTest::mouseClick(page->editButton(0), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"fileUpdate"_s), 1);
        QTRY_VERIFY(page->addressButton(0));
        QTRY_COMPARE(page->state().images().first().address, u"file:///etc/passwd"_s);
        // The button is fetched again in each attempt because the tiles may have been rebuilt
        // after the update. It must also be enabled, since a click on a disabled button does
        // nothing.
        QTRY_VERIFY(page->addressButton(0) && page->addressButton(0)->isEnabled());
        QTest::mouseClick(page->addressButton(0), Qt::LeftButton);
        // Nothing was opened, and the user is told so by a floating message over the window.
        QVERIFY(opened.isEmpty());
        QVERIFY(FloatingMessage::shownOver(page->window()));

        page->setAddressAsker([](const QString &) -> std::optional<QString> {
            return u"https://shop.example/sale"_s;
        });
        QTest::mouseClick(page->editButton(0), Qt::LeftButton);
        QTRY_COMPARE(page->state().images().first().address, u"https://shop.example/sale"_s);
        QTRY_VERIFY(page->editButton(0) && page->editButton(0)->isEnabled());
        QTest::mouseClick(page->addressButton(0), Qt::LeftButton);
        // The whole list is compared: one entry means the earlier "file:" address never got
        // through, not even late.
        QCOMPARE(opened, (QList<QUrl> {QUrl(u"https://shop.example/sale"_s)}));
    }

    // A new product begun in the form drops what was picked here; a product saved or loaded
    // keeps it.
    void newProductStartsAnew()
    {
        UploadRequest request = productGallery();
        // The request brings one server image with id 5. The pick below adds a second one, so the
        // two can be told apart when the picks are dropped.
        request.images = {initImagex(5, QString(), u"12-0.webp"_s)};
        test::FeatureFixture f;
        auto *page = f.show(new GalleryMakerPage(f.context(), request));
        page->setChooser([this](bool) {
            return GalleryMakerPage::Chosen {{m_images.first()}, {}};
        });
        QTest::mouseClick(page->pickOneButton(), Qt::LeftButton);
        QCOMPARE(page->state().images().size(), 2);
        // The page is never called directly here: it has to react to what is published on this
        // provider.
        auto *products = f.scope->notifier(productResultProvider);
        // The product is the same empty one each time, so only the action type can make the page
        // act differently.
        for (const ActionType kept : {ActionType::ADD, ActionType::UPDATE}) {
            products->publish(ApiResultData<Product>(Product {}, kept));
            test::letTurnsPass();
            QTest::qWait(120); // a while in which the images may not change
            QCOMPARE(page->state().images().size(), 2);
        }
        products->publish(ApiResultData<Product>(Product {}, ActionType::NEW));
        QTRY_COMPARE(page->state().images().size(), 1);
        // NEW removes the picked image alone. The one with id 5 came with the request and stays,
        // with a single tile on screen.
        QCOMPARE(page->state().images().first().id, 5);
        QTRY_VERIFY(page->deleteButton(0) && !page->deleteButton(1));
    }

    // The profile string also becomes part of the screenshot's file name, so the two rows don't
    // overwrite each other's picture.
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
        // The look is applied before the window is built, and the profile's own look is then
        // applied to the finished window.
        test::applyApplicationLook();
        test::FeatureFixture f({}, 1200);
        applyProfileLook(f.window.get());
        // One image on the server beside two picked ones.
        UploadRequest request = productGallery();
        // The last file goes to the server and the first two are picked below, so the three tiles
        // show three colours.
        const auto up = QCoro::waitFor(MediaRepository().upload(
            buildGalleryMediaFile(request, 0, Imagex {}, 70, false), m_images.last()));
        QVERIFY(apiResultHasNoError(up));
        // Points the page at the running server's own folder, from which the stored image is
        // loaded.
        request.folder = m_server.peer.address() + u"/public/gallery/"_s;
        request.images = {imagexFromMediaFile(*up.data())};
        auto *page = f.show(new GalleryMakerPage(f.context(), request));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        page->setChooser([this](bool) {
            return GalleryMakerPage::Chosen {m_images.mid(0, 2), {}};
        });
        QTest::mouseClick(page->pickSeveralButton(), Qt::LeftButton);
        QTRY_VERIFY(page->deleteButton(2));
        // The server image arrives.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // An empty list would satisfy none_of at once, so at least one image widget must
                // be there. Only the Loading state is waited out.
                const QList<NetworkImage *> shown = page->findChildren<NetworkImage *>();
                return !shown.isEmpty()
                    && std::ranges::none_of(shown, [](const NetworkImage *i) {
                           return i->state() == NetworkImage::State::Loading;
                       });
            }(),
            10000);
        // Saved before the look is checked, so the picture is there to inspect when that check
        // fails.
        QVERIFY(f.window->grab().save(test::screenshotPath(u"gallery_maker_"_s + profile)));
        KV_VERIFY_LOOK(f.window.get());
    }
};

QTEST_MAIN(TestGalleryMakerPage)
#include "test_gallery_maker_page.moc"
