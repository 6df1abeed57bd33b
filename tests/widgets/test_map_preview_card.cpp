#include "widgets/map_preview_card.h"
#include "../support/event_turns.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

class TestMapPreviewCard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cache;

private Q_SLOTS:
    void init()
    {
        // No internet here: an address nothing answers on.
        mapTileSource() = {u"http://127.0.0.1:9/{z}/{x}/{y}.png"_s, m_cache.path()};
    }

    void zoomStaysInLimits()
    {
        MapPreviewCard card({36.19, 44.01}, u"Erbil"_s);
        QCOMPARE(card.zoom(), 15);
        for (int i = 0; i < 20; ++i)
            card.zoomOut();
        QCOMPARE(card.zoom(), 5);
        for (int i = 0; i < 20; ++i)
            card.zoomIn();
        QCOMPARE(card.zoom(), 18);
    }

    void placeholderThenCachedTiles()
    {
        const QGeoCoordinate where(35.6892, 51.3890);
        {
            MapPreviewCard card(where, u"Tehran"_s);
            card.resize(400, 300);
            card.grab();
            QVERIFY(card.showsPlaceholder());
            QCOMPARE(card.placeholderText(), u"35.689200, 51.389000"_s);
        }
        // A tile kept on disk is drawn without the network.
        const QPointF t = tilePosition(where, 15);
        const QString dir = u"%1/15/%2"_s.arg(m_cache.path()).arg(int(t.x()));
        QVERIFY(QDir().mkpath(dir));
        QPixmap tile(256, 256);
        tile.fill(Qt::green);
        QVERIFY(tile.save(u"%1/%2.png"_s.arg(dir).arg(int(t.y()))));
        MapPreviewCard card(where, u"Tehran"_s);
        card.resize(400, 300);
        card.grab();
        QCOMPARE(card.tilesFromDisk(), 1);
        QVERIFY(!card.showsPlaceholder());
    }

    // A tile that failed is asked for again after a while, not at every paint and not never.
    void failedTileIsRetriedLater()
    {
        // Long enough that a busy machine's repaint still falls inside it.
        mapTileSource().retryAfterMs = 1500;
        MapPreviewCard card({36.19, 44.01}, u"Erbil"_s);
        card.resize(256, 300);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTRY_VERIFY(card.tileRequests() > 0);
        const int first = card.tileRequests();
        // Repaints right after the failures, well inside the retry delay, ask for nothing.
        kv::test::letTurnsPass();
        QTest::qWait(30); // a moment for the failures to come back, far inside the retry delay
        card.repaint();
        QCOMPARE(card.tileRequests(), first);
        // After the wait the same tiles are asked for again, by themselves.
        QTRY_VERIFY_WITH_TIMEOUT(card.tileRequests() >= 2 * first, 10000);
        mapTileSource().retryAfterMs = 30000;
    }

    // The disk cache keeps under its bound by dropping the oldest tiles.
    void cacheIsBounded()
    {
        QTemporaryDir dir;
        const QDateTime start = QDateTime::currentDateTime().addSecs(-100);
        for (int i = 0; i < 5; ++i) {
            const QString path = u"%1/15/%2/1.png"_s.arg(dir.path()).arg(i);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1000, 'x'));
            file.flush();
            file.setFileTime(start.addSecs(i), QFileDevice::FileModificationTime);
            file.close();
        }
        QCOMPARE(pruneTileCache(dir.path(), 10000), 0);
        QCOMPARE(pruneTileCache(dir.path(), 2500), 3);
        QVERIFY(!QFile::exists(dir.filePath(u"15/0/1.png"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"15/2/1.png"_s)));
        QVERIFY(QFile::exists(dir.filePath(u"15/3/1.png"_s)));
        QVERIFY(QFile::exists(dir.filePath(u"15/4/1.png"_s)));
    }

    void tilePositions()
    {
        const QPointF origin = tilePosition({0, 0}, 1);
        QCOMPARE(origin, QPointF(1, 1));
        const QPointF northWest = tilePosition({85.05112878, -180}, 3);
        QVERIFY(qAbs(northWest.x()) < 1e-9 && qAbs(northWest.y()) < 1e-6);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("elided");
        QTest::newRow("empty") << QString() << 14 << false;
        QTest::newRow("short") << u"Main street"_s << 14 << false;
        QTest::newRow("too long even at 10")
            << u"Building 12, Floor 3, Unit 7, Gulan Street, Near the old bazaar, Erbil, Iraq"_s
            << 10 << true;
    }
    void captions()
    {
        QFETCH(QString, caption);
        QFETCH(int, size);
        QFETCH(bool, elided);
        QFont font;
        const auto [fitted, text] = fitCaption(caption, font, 84);
        QCOMPARE(fitted, size);
        QCOMPARE(text.endsWith(u'…'), elided);
        QVERIFY(text.count(u'\n') <= 1);
    }

    void closeButtonClosesDialog()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *card = new MapPreviewCard({36.19, 44.01}, u"Erbil"_s, &dialog);
        layout->addWidget(card);
        dialog.open();
        QSignalSpy finished(&dialog, &QDialog::finished);
        card->closeButton()->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestMapPreviewCard)
#include "test_map_preview_card.moc"
