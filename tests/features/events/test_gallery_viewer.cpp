// The gallery viewer's pages: the zoom limits of each page, the placeholder page when there is
// no image, paging by keys, and the tile's press.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "features/events/files/gallery_media.h"
#include "widgets/widget_style.h"

#include "features/events/files/gallery_viewer.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Checks the viewer from its arithmetic up to the screen: the scale limits as plain functions,
// then the same limits in ZoomImageView, then whole pages, the product slider and a single tile.
// Most tests use a base address that is not expected to answer, because page counts, paging and
// presses need no loaded picture. Only screenshots() starts a server, uploads a picture and waits
// until the viewer shows it.
class TestGalleryViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scales()
    {
        // The arguments are the contained scale, the covering scale and the page's position. The
        // minimum grows with the position, from 2.0 x 0.5 on the first page to 2.0 x 0.7 on the
        // third, and on pages 6 and 9 it is the contained scale itself.
        QCOMPARE(viewerScales(2.0, 3.0, 0).minimum, 1.0);
        QCOMPARE(viewerScales(2.0, 3.0, 2).minimum, 1.4);
        QCOMPARE(viewerScales(2.0, 3.0, 6).minimum, 2.0);
        QCOMPARE(viewerScales(2.0, 3.0, 9).minimum, 2.0);
        QCOMPARE(viewerScales(2.0, 3.0, 4).initial, 2.0);
        // The maximum comes from the covering scale: 3.0 x 4.1 = 12.3. The initial scale above is
        // the contained one.
        QCOMPARE(viewerScales(2.0, 3.0, 4).maximum, 12.3);
        // A 200 x 100 image in a 400 x 400 view: contained 2, covering 4.
        const ViewerScales s = viewerScales(QSize(200, 100), QSize(400, 400), 0);
        // Worked out from the sizes, 400 / 200 = 2 is the smaller ratio and 400 / 100 = 4 the
        // larger. The image starts at 2, may shrink to half of that and grow to 4 x 4.1 = 16.4.
        QCOMPARE(s.initial, 2.0);
        QCOMPARE(s.minimum, 1.0);
        QCOMPARE(s.maximum, 4.0 * 4.1);
        QCOMPARE(galleryImageAddress(u"http://s"_s, u"12-3.webp"_s),
                 u"http://s/public/gallery/12-3.webp"_s);
    }

    void placeholderPage()
    {
        const QList<Imagex> none = viewerImages({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.first().address, u"assets/placeholder.png"_s);
        QCOMPARE(none.first().id, 0);
        test::FeatureFixture f;
        auto *page = f.show(new GalleryViewerPage(f.context(), {}, u"http://127.0.0.1:1"_s));
        QCOMPARE(page->pageCount(), 1);
    }

    // Pages opened at the first; the arrow keys turn them; the zoom keeps to each page's limits.
    void pagingAndZoom()
    {
        QList<Imagex> images;
        for (int i = 1; i <= 7; ++i)
            images << initImagex(i, QString(), u"g%1.webp"_s.arg(i));
        test::FeatureFixture f;
        auto *page = f.show(new GalleryViewerPage(f.context(), images, u"http://127.0.0.1:1"_s));
        QCOMPARE(page->pageCount(), 7);
        QCOMPARE(page->currentPage(), 0);
        // In a right-to-left layout the next page lies to the left, so the key that turns forward
        // depends on the direction.
        const bool rtl = page->layoutDirection() == Qt::RightToLeft;
        QTest::keyClick(page, rtl ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(page->currentPage(), 1);

        // Position 2 is the third page, with the minimum factor 0.7. The view gets its size before
        // the picture because the scales depend on both.
        ZoomImageView view(2);
        view.resize(400, 400);
        QPixmap picture(200, 100);
        picture.fill(Qt::gray);
        view.setPixmap(picture);
        QCOMPARE(view.scale(), 2.0);
        // Far below and then far above the limits: the view holds the scale at 2.0 x 0.7 = 1.4 and
        // at 4.0 x 4.1 = 16.4.
        view.setScale(0.1);
        QCOMPARE(view.scale(), 2.0 * 0.7);
        view.setScale(100);
        QCOMPARE(view.scale(), 4.0 * 4.1);
        // From this position on the picture can't become smaller than the contained scale, so 0.1
        // ends at 2.0.
        ZoomImageView seventh(6);
        seventh.resize(400, 400);
        seventh.setPixmap(picture);
        seventh.setScale(0.1);
        QCOMPARE(seventh.scale(), 2.0);
    }

    // The order sheet's slider: no image gives one placeholder page, three give three.
    void productSlider()
    {
        // The slider follows the same rule as the viewer: an empty list still gives one page.
        ProductImageSlider none({}, u"http://127.0.0.1:1"_s);
        QCOMPARE(none.pager()->pageCount(), 1);
        QList<Imagex> images;
        for (int i = 1; i <= 3; ++i)
            images << initImagex(i, QString(), u"g%1.webp"_s.arg(i));
        ProductImageSlider three(images, u"http://127.0.0.1:1"_s);
        QCOMPARE(three.pager()->pageCount(), 3);
    }

    // The viewer with a picture the server holds.
    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        test::RepositoryFixture server;
        QVERIFY2(server.start(), qPrintable(server.peer.errorText()));
        QTemporaryDir dir;
        QImage picture(480, 320, QImage::Format_RGB32);
        picture.fill(QColor(0x2e7d32));
        // The painter is a temporary that ends with this statement, so the rectangle is finished
        // before the picture is saved.
        QPainter(&picture).fillRect(60, 60, 200, 120, QColor(0xfbc02d));
        const QString path = dir.filePath(u"tea.png"_s);
        QVERIFY(picture.save(path));
        UploadRequest request;
        request.kind = MediaFieldname::productgallery;
        request.ownerId = 1;
        const auto up = QCoro::waitFor(
            MediaRepository().upload(buildGalleryMediaFile(request, 0, Imagex {}, 0, false), path));
        QVERIFY(apiResultHasNoError(up));
        // The image is made from the record the server returned, so the viewer asks for the name
        // under which it was stored.
        const Imagex stored = imagexFromMediaFile(*up.data());

        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f({}, 900);
        applyProfileLook(f.window.get());
        auto *viewer = f.show(new GalleryViewerPage(f.context(), {stored}, server.peer.address()));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The picture comes over the network, so the page is polled until it has it. Grabbing the
        // window earlier would save an empty page.
        QTRY_VERIFY(viewer->pageView(0)->hasPicture());
        test::letTurnsPass();
        // Expected for both profiles, "en" included.
        QCOMPARE(viewer->layoutDirection(), Qt::RightToLeft);
        QVERIFY(
            viewer->window()->grab().save(test::screenshotPath(u"gallery_viewer_"_s + profile)));
    }

    void tilePress()
    {
        int pressed = 0;
        // The callback counts its calls, so a press reported twice would fail as well as one that
        // is lost.
        GalleryImageTile tile(initImagex(4, QString(), u"g.webp"_s), u"http://127.0.0.1:1"_s,
                              [&pressed] { ++pressed; });
        // The size is fixed so that the click at 50, 50 lands in the middle of the tile.
        tile.resize(100, 100);
        tile.show();
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(pressed, 1);
    }
};

QTEST_MAIN(TestGalleryViewer)
#include "test_gallery_viewer.moc"
