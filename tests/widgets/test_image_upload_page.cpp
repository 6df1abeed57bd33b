// The image upload page driven by clicks, against the development server's media address.

#include "../support/event_turns.h"
#include "../support/other_origin.h"
#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/session_token.h"
#include "platform/log/logger.h"
#include "widgets/image_upload_page.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// The slots share one peer server, one image file and the global address, token and log. QtTest
// runs initTestCase() once and init() before each test slot. A typical test gives the page an
// image picker, clicks browse and then upload, and reads the outcome from uploadFinished, the log
// and the peer.
class TestImageUploadPage : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    QTemporaryDir m_dir;
    QString m_image;

    // Counts matching entries, not occurrences, so a message that holds the text twice adds 1.
    // init() clears the history, so a count covers the current test alone.
    static int logCount(const QString &text)
    {
        int n = 0;
        for (const LogEntry &e : AppLogger::instance().history())
            n += e.message.contains(text) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        sessionToken().setAccessToken(test::PeerServer::token());
        m_image = m_dir.filePath(u"shelf.png"_s);
        QFile f(m_image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A PNG signature of 8 bytes and 100 filler bytes: enough to upload, but not a picture
        // that could be decoded. f is closed, and its bytes flushed, when it goes out of scope
        // here.
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p'));
    }

    void init()
    {
        m_peer.reset();
        AppLogger::instance().clearHistory();
    }

    void cancelledChoiceKeepsTheEarlierOne()
    {
        ImageUploaderPage page;
        QCOMPARE(page.uploadAddress(), m_peer.address() + u"/api/medias"_s);
        QString next;
        // The picker reads next by reference at each click, so assigning next decides what the
        // following click picks. An empty string plays a cancelled dialog.
        page.setImagePicker([&next] { return next; });
        page.show();

        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QCOMPARE(logCount(u"No image selected."_s), 1);
        QVERIFY(!page.uploadButton()->isEnabled()); // nothing chosen: nothing to send

        next = m_image;
        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QCOMPARE(page.chosenFile(), m_image);
        QVERIFY(page.uploadButton()->isEnabled());

        next.clear();
        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QCOMPARE(logCount(u"No image selected."_s), 2);
        QCOMPARE(page.chosenFile(), m_image);
    }

    void uploadingTwiceSendsTwice()
    {
        ImageUploaderPage page;
        page.setImagePicker([this] { return m_image; });
        page.show();
        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QSignalSpy done(&page, &ImageUploaderPage::uploadFinished);
        QTest::mouseClick(page.uploadButton(), Qt::LeftButton);
        // The first upload has to finish before the second click, so that the second starts a
        // fresh upload and does not land in a running one. QTRY_COMPARE runs the event loop while
        // it waits.
        QTRY_COMPARE(done.count(), 1);
        QTest::mouseClick(page.uploadButton(), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(done.at(0).first().toInt(), 201);
        QCOMPARE(done.at(1).first().toInt(), 201);
        QCOMPARE(m_peer.requestCount(u"api/medias"_s), 2);
        QCOMPARE(logCount(u"status 201"_s), 2);
        QCOMPARE(logCount(u"shelf.png"_s), 0); // the answer body is not logged
    }

    void withoutSessionTheServerRefuses()
    {
        // init() does not set the token again, so the last line of this test puts it back for the
        // slots that run after it.
        sessionToken().clear();
        ImageUploaderPage page;
        page.setImagePicker([this] { return m_image; });
        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QSignalSpy done(&page, &ImageUploaderPage::uploadFinished);
        QTest::mouseClick(page.uploadButton(), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toInt(), 401);
        sessionToken().setAccessToken(test::PeerServer::token());
    }

    // The upload follows no redirect to another origin: the image and the token stay here.
    void redirectElsewhereIsNotFollowed()
    {
        test::OtherOrigin other;
        QVERIFY(other.isListening());
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"redirect"_s},
                                      {u"operation"_s, u"api/medias"_s},
                                      {u"location"_s, other.url(u"/api/medias"_s)}}}});
        ImageUploaderPage page;
        // The 3 second limit lies inside the 5 seconds QTRY_COMPARE waits by default, so an upload
        // that ended only at its limit would still be seen below.
        page.setReplyLimits({std::chrono::seconds(3), 1024 * 1024});
        page.setImagePicker([this] { return m_image; });
        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QSignalSpy done(&page, &ImageUploaderPage::uploadFinished);
        QTest::mouseClick(page.uploadButton(), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 1);
        kv::test::letTurnsPass();
        QTest::qWait(300); // a while in which the redirect must not be followed
        QCOMPARE(done.first().first().toInt(), 0);
        QVERIFY2(other.received().isEmpty(), other.received().constData());
    }

    // A server that answers a byte at a time still ends the upload at its deadline.
    void dripFedAnswerEndsAtTheDeadline()
    {
        // 100 spaces at 200 ms each take 20 seconds, far beyond the 1.5 second limit set below.
        // Bytes keep arriving all the while, so a timeout that restarted with each byte would not
        // fire.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"drip"_s},
                                      {u"operation"_s, u"api/medias"_s},
                                      {u"everyMs"_s, 200},
                                      {u"spaces"_s, 100}}}});
        ImageUploaderPage page;
        page.setReplyLimits({std::chrono::milliseconds(1500), 1024 * 1024});
        page.setImagePicker([this] { return m_image; });
        QTest::mouseClick(page.browseButton(), Qt::LeftButton);
        QSignalSpy done(&page, &ImageUploaderPage::uploadFinished);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(page.uploadButton(), Qt::LeftButton);
        // The wait exceeds the 10 second bound checked next, so an upload that ends late is caught
        // by the elapsed time. That bound leaves room for a slow machine yet stays below the 20
        // seconds of the full answer.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(done.first().first().toInt(), 0);
        QCOMPARE(logCount(u"timed out"_s), 1);
    }
};

// Expands to main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp.
QTEST_MAIN(TestImageUploadPage)
#include "test_image_upload_page.moc"
