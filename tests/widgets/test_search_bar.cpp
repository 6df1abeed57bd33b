/*
 * Checks the search bar, the button row and the network image by sending key presses and clicks to
 * the widgets and comparing the signals and states that come out. Signal handlers append to local
 * lists, so one comparison covers both the content and the number of reports. The scan test goes
 * through the most steps: it draws a QR code in memory, feeds it to the scanner page the bar
 * opens, and waits for the text to reach the field. Persian texts are loaded once up front, and
 * the placeholder check relies on them.
 */
#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/button_row.h"
#include "widgets/code_scanner_page.h"
#include "widgets/network_image.h"
#include "widgets/search_app_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// Has to stand before the ZXing headers, because a macro they test has no effect once they have
// been included.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Builds the picture from the matrix's own width and height, not from the requested 200, so each
// matrix cell becomes one pixel. A set cell turns black (0) and a clear one white (255); the
// margin leaves the light border a QR reader needs around the code.
QImage qrImage(const QString &text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    const ZXing::BitMatrix matrix = writer.setMargin(4).encode(text.toStdString(), 200, 200);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.scanLine(y)[x] = matrix.get(x, y) ? 0 : 255;
    return image;
}
} // namespace

class TestSearchBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void reports()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QStringList searched, changed;
        auto *bar = new SearchAppBar(&window);
        connect(bar, &SearchAppBar::textEdited, this, [&](const QString &t) { changed.append(t); });
        connect(bar, &SearchAppBar::searchRequested, this,
                [&](const QString &t) { searched.append(t); });
        layout->addWidget(bar);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus exists only in an active window, so without this wait the focus check
        // after Return would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(bar->field()->placeholderText(), u"جستجو"_s);

        bar->leadingButton()->click(); // a plain search icon: nothing
        QVERIFY(searched.isEmpty());

        bar->field()->setFocus();
        QTest::keyClicks(bar->field(), u"ab"_s);
        // One report per key, each with the whole text so far: "a", then "ab".
        QCOMPARE(changed, (QStringList {u"a"_s, u"ab"_s}));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(searched, QStringList {u"ab"_s});
        QVERIFY(!bar->field()->hasFocus());

        bar->searchButton()->click();
        bar->clearButton()->click();
        bar->clearButton()->click(); // already empty: still reported
        // Return and the search button each report "ab", and the two clear clicks each report an
        // empty text, which makes four.
        QCOMPARE(searched, (QStringList {u"ab"_s, u"ab"_s, u""_s, u""_s}));
    }

    void backButton()
    {
        SearchAppBar bar;
        QSignalSpy backs(&bar, &SearchAppBar::backRequested);
        bar.leadingButton()->click(); // the search icon: nothing
        QCOMPARE(backs.size(), 0);
        bar.setOptions({true, false});
        // The bar is never shown here, so isVisible() would be false in any case; isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(bar.searchButton()->isHidden());
        bar.leadingButton()->click();
        QCOMPARE(backs.size(), 1);
    }

    // An empty "searched" list is also what makes scanPath() take its branch for a search that
    // must not happen.
    void scanPath_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("searched");
        QTest::newRow("a code fills the field and searches")
            << true << u"P-778"_s << QStringList {u"P-778"_s};
        QTest::newRow("closed without a code empties the field")
            << false << u""_s << QStringList {};
    }
    void scanPath()
    {
        QFETCH(bool, scan);
        QFETCH(QString, field);
        QFETCH(QStringList, searched);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QStringList got;
        auto *bar = new SearchAppBar(&window);
        connect(bar, &SearchAppBar::searchRequested, this,
                [&](const QString &t) { got.append(t); });
        layout->addWidget(bar);
        window.show();
        // Text is put in first so that the row without a code proves the field is emptied, and not
        // just that it started empty.
        bar->field()->setText(u"old"_s);
        bar->qrButton()->click();
        QrScanPage *page = nullptr;
        // The condition also assigns page. It is tried again while events run, and the null test
        // comes first because no modal widget may be active on the early tries.
        QTRY_VERIFY(QApplication::activeModalWidget()
                    && (page = QApplication::activeModalWidget()->findChild<QrScanPage *>()));
        if (scan)
            page->feedImage(qrImage(u"P-778"_s));
        else
            page->closeButton()->click();
        QTRY_COMPARE(bar->field()->text(), field);
        if (!searched.isEmpty()) {
            // A search that should come can be polled for. For an empty list the same polling
            // would succeed on its first try, before a late signal could arrive, so the other
            // branch lets event turns pass and compares once.
            QTRY_COMPARE(got, searched);
        } else {
            kv::test::letTurnsPass(); // a closed scan must search nothing
            QCOMPARE(got, searched);
        }
    }

    // The two widths sit on either side of the limit: at 700 the second label stays hidden, at 701
    // both are shown.
    void buttonRowLabels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("700 wide: own flags only") << 700 << QList<bool> {true, false};
        QTest::newRow("701 wide: all") << 701 << QList<bool> {true, true};
    }
    void buttonRowLabels()
    {
        QFETCH(int, width);
        QFETCH(QList<bool>, shown);
        QWidget window;
        window.resize(width, 200);
        auto *layout = new QVBoxLayout(&window);
        QList<int> taps;
        // The entries differ in their last value, true for the first and false for the second, and
        // that is the {true, false} expected at 700.
        MenuEntry first {QIcon(), u"One"_s, 1, false, true};
        MenuEntry second {QIcon(), u"Two"_s, 2, false, false};
        auto *row = new ButtonRow(&window);
        row->setOptions({.labelsOnWide = true});
        row->setEntries({first, second});
        connect(row, &ButtonRow::tapped, this, [&](int entry) { taps.append(entry); });
        layout->addWidget(row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(row->labels().at(i)->isVisible(), shown.at(i));
        row->buttons().at(1)->click();
        // The signal carries the position in the row: the second button gives 1, although its
        // entry was built with the number 2.
        QCOMPARE(taps, QList<int> {1});
        QVERIFY(row->entries().at(1).selected);
        QCOMPARE(row->labels().at(1)->font().weight(), QFont::Bold);
    }

    void imagePlaceholders()
    {
        NetworkImage asset;
        asset.setImage(placeholderImage());
        QCOMPARE(asset.state(), NetworkImage::State::Asset);
        QCOMPARE(asset.size(), QSize(125, 135));
        QVERIFY(!asset.pixmap().isNull());

        Imagex remote;
        remote.address = u"http://127.0.0.1:9/public/avatar/product/none.png"_s;
        NetworkImage failing;
        failing.setOptions({.width = 80, .height = 90});
        failing.setImage(remote);
        // Checked before any events run, so the request cannot have failed yet; the next line then
        // runs the event loop until it has.
        QCOMPARE(failing.state(), NetworkImage::State::Loading);
        QTRY_COMPARE(failing.state(), NetworkImage::State::Failed);
        // Even a failed image has a pixmap, in the 80 by 90 asked for and not the 125 by 135 seen
        // above.
        QCOMPARE(failing.pixmap().size(), QSize(80, 90));
    }
};

QTEST_MAIN(TestSearchBar)
#include "test_search_bar.moc"
