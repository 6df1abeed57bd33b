/*
 * Exercises reading codes from pictures and the scanner page built on it. Images are drawn in
 * memory, as QR codes by ZXing and as EAN-13 by a shared helper, then given to the decoder
 * directly, to a page through a saved file or its feed, and to the modal route opened by
 * openQrScanPage. The page tests follow one rule: a page reports the first code it reads and
 * closes, and the route hands back that text, or an empty optional when the user closes it.
 */
#include "code_images.h"
#include "widgets/code_scanner_page.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Stands before the ZXing includes because a macro affects just the headers read after it.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QImage qrImage(const QString &text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    const ZXing::BitMatrix matrix = writer.setMargin(4).encode(text.toStdString(), 240, 240);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    // Set modules become black (0) and the rest white (255). Writing goes through scanLine because
    // QImage pads each row to a multiple of four bytes.
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.scanLine(y)[x] = matrix.get(x, y) ? 0 : 255;
    return image;
}

} // namespace

class TestCodeScannerPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("QR code") << qrImage(u"INV-2024-00017"_s)
                                 << std::optional<QString>(u"INV-2024-00017"_s);
        // Twelve digits go in and thirteen come out: the check digit is 7, since 17 + 3 * 22 = 83
        // and 90 - 83 = 7.
        QTest::newRow("EAN-13") << test::ean13Image("590123412345")
                                << std::optional<QString>(u"5901234123457"_s);
        QImage blank(200, 200, QImage::Format_Grayscale8);
        blank.fill(255);
        QTest::newRow("no code") << blank << std::optional<QString>();
    }
    void decodes()
    {
        QFETCH(QImage, image);
        QFETCH(std::optional<QString>, text);
        QVERIFY(!image.isNull());
        QCOMPARE(decodeCodeImage(image), text);
    }

    void firstCodeClosesPageFromFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"code.png"_s);
        QVERIFY(qrImage(u"first"_s).save(path));
        QrScanPage page;
        QSignalSpy scanned(&page, &QrScanPage::codeScanned);
        QSignalSpy closed(&page, &QrScanPage::closed);
        page.pauseButton()->click();
        QVERIFY(!page.scanImageFile(path)); // paused: nothing is read
        page.resumeButton()->click();
        QVERIFY(page.scanImageFile(path));
        page.feedImage(qrImage(u"second"_s)); // only the first code counts
        QCOMPARE(scanned.count(), 1);
        QCOMPARE(scanned.first().first().toString(), u"first"_s);
        QCOMPARE(closed.count(), 1);
        if (!page.hasCamera())
            QCOMPARE(page.cameraButton()->text(), u"Camera facing loading"_s);
        QVERIFY(page.flashButton()->text().startsWith(u"Flash: "_s));
    }

    void routeResults_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::addColumn<std::optional<QString>>("result");
        QTest::newRow("close returns nothing") << false << std::optional<QString>();
        QTest::newRow("a code returns its text")
            << true << std::optional<QString>(u"4006381333931"_s);
    }
    void routeResults()
    {
        QFETCH(bool, scan);
        QFETCH(std::optional<QString>, result);
        QWidget window;
        window.show();
        // Needed beside got, which starts out empty and so looks the same before the route ends as
        // after a close without a code.
        bool done = false;
        std::optional<QString> got;
        QCoro::connect(openQrScanPage(&window), &window, [&](const std::optional<QString> &r) {
            got = r;
            done = true;
        });
        QrScanPage *page = nullptr;
        // Retried because the dialog may open a little later; the condition also stores the page
        // pointer used below.
        QTRY_VERIFY(QApplication::activeModalWidget()
                    && (page = QApplication::activeModalWidget()->findChild<QrScanPage *>()));
        if (scan)
            page->feedImage(test::ean13Image("400638133393"));
        else
            page->closeButton()->click();
        QTRY_VERIFY(done);
        QCOMPARE(got, result);
    }
};

QTEST_MAIN(TestCodeScannerPage)
#include "test_code_scanner_page.moc"
