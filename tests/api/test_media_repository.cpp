// File records and uploads against the development server.

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/media_repository.h"
#include "api/session_token.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Needed for the "use" column of the upload table, which QFETCH reads back by its meta-type.
Q_DECLARE_METATYPE(kv::MediaFieldname)

class TestMediaRepository : public QObject
{
    Q_OBJECT

private:
    // One server and one folder serve the whole run. The address callback set in initTestCase()
    // captures this object, so it mustn't be called after the object is gone.
    test::PeerServer m_peer;
    QTemporaryDir m_dir;
    QString m_image;
    // The eight bytes of the PNG signature and 64 filler bytes, 72 in all: enough to be recognised
    // as PNG by content, though not a picture that can be decoded.
    const QByteArray m_bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');

    // Fetches a path from the server and blocks in a local event loop until the reply is finished.
    // deleteLater() only queues the deletion, so the reply can still be read on the next line.
    QByteArray download(const QString &path)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(m_peer.address() + path)));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->readAll();
    }

    // Fills only the use, the type and the entity; file name, path, size and content type are
    // expected back from the server.
    static MediaFile record(MediaFieldname use, qint64 entity)
    {
        MediaFile file;
        file.fieldname = use;
        file.type = MediaFileType::image;
        file.entityRef = entity;
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server has to run before its address is used, and the address and token are in place
        // before the client is built.
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
        m_image = m_dir.filePath(u"photo of shop.png"_s);
        QFile f(m_image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bytes reach the disk at the latest when f is destroyed at the end of this function,
        // before the first upload reads the file.
        f.write(m_bytes);
    }

    // QtTest calls this before each test function and each data row, so the request counts below
    // start afresh every time.
    void init() { m_peer.reset(); }

    // Three mutations share the uses: the gallery has its own, banner and brand go through
    // uploadPhoto, customer and inout through uploadAvatar. Each one stores under its own public
    // folder.
    void uploadReachesTheMutationOfItsUse_data()
    {
        QTest::addColumn<MediaFieldname>("use");
        QTest::addColumn<QString>("rootField");
        QTest::addColumn<QString>("folder");
        QTest::newRow("productgallery")
            << MediaFieldname::productgallery << u"uploadGallery"_s << u"/public/gallery/"_s;
        QTest::newRow("banner") << MediaFieldname::banner << u"uploadPhoto"_s
                                << u"/public/media/"_s;
        QTest::newRow("brand") << MediaFieldname::brand << u"uploadPhoto"_s << u"/public/media/"_s;
        QTest::newRow("customer") << MediaFieldname::customer << u"uploadAvatar"_s
                                  << u"/public/avatar/"_s;
        QTest::newRow("inout") << MediaFieldname::inout << u"uploadAvatar"_s
                               << u"/public/avatar/"_s;
    }
    void uploadReachesTheMutationOfItsUse()
    {
        QFETCH(MediaFieldname, use);
        QFETCH(QString, rootField);
        QFETCH(QString, folder);
        // Checks the chosen route by itself first, so a wrong mapping shows up before any request
        // is made.
        QCOMPARE(uploadRouteFor(use).rootField, rootField);
        const auto result = QCoro::waitFor(MediaRepository().upload(record(use, 2), m_image));
        QVERIFY2(apiResultHasNoError(result), qPrintable(result.errorText().value_or(QString())));
        // Exactly one request: a repeated upload would fail here even if its result were right.
        QCOMPARE(m_peer.requestCount(rootField), 1);
        const MediaFile &stored = *result.data();
        QCOMPARE(stored.fieldname, use);
        QVERIFY(stored.path.startsWith(folder));
        // The base name travels, not the local path; the content type is the file's own.
        QVERIFY2(stored.filename.endsWith(u"-photo of shop.png"_s), qPrintable(stored.filename));
        QVERIFY(!stored.filename.contains(m_dir.path()));
        QCOMPARE(stored.mimeText, u"image/png"_s);
        QCOMPARE(stored.size, m_bytes.size());
        // Reading the file back from the returned path shows that the content went through the
        // multipart body unchanged.
        QCOMPARE(download(stored.path), m_bytes);
    }

    // A file name with a quote, a backslash and line breaks stays inside its one header: the
    // server sees no header of its making and the real content type.
    void fileNameCannotAddPartHeaders()
    {
        // The quote would end the quoted file name and the line breaks would start new headers,
        // here a second Content-Type. They are expected back as %22, %5C and %0D%0A, while spaces
        // and colons stay as they are.
        const QString name = u"evil\"\\\r\nContent-Type: evil\r\nX: y.png"_s;
        const QString path = m_dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_bytes);
        // Closed by hand because the upload below opens the same path while f is still in scope,
        // and unwritten bytes would be absent from it.
        f.close();
        const auto result
            = QCoro::waitFor(MediaRepository().upload(record(MediaFieldname::photo, 2), path));
        QVERIFY2(apiResultHasNoError(result), qPrintable(result.errorText().value_or(QString())));
        const MediaFile &stored = *result.data();
        QCOMPARE(stored.mimeText, u"image/png"_s);
        QVERIFY2(
            stored.filename.endsWith(u"-evil%22%5C%0D%0AContent-Type: evil%0D%0AX: y.png"_s),
            qPrintable(stored.filename));
    }

    void emptyAnswerIsAFailure()
    {
        // Makes the server answer uploadPhoto with null data and no error list, a well-formed
        // reply that carries no record.
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {{u"kind"_s, u"answer"_s},
                           {u"operation"_s, u"uploadPhoto"_s},
                           {u"body"_s,
                            QJsonObject {{u"data"_s,
                                          QJsonObject {{u"uploadPhoto"_s, QJsonValue::Null}}}}}}}});
        const auto result
            = QCoro::waitFor(MediaRepository().upload(record(MediaFieldname::photo, 2), m_image));
        // An answer without a record counts as Failure, and its text names the mutation. A refusal
        // by the server, as in uploadWithoutSessionIsRefused(), is an Error instead.
        QCOMPARE(result.variant(), ApiResult<MediaFile>::Variant::Failure);
        QCOMPARE(*result.errorText(), u"No data returned from uploadPhoto"_s);
        QVERIFY(!result.data());
    }

    void unreadableFileSendsNothing()
    {
        const auto result = QCoro::waitFor(MediaRepository().upload(
            record(MediaFieldname::photo, 2), m_dir.filePath(u"missing.png"_s)));
        QCOMPARE(result.variant(), ApiResult<MediaFile>::Variant::Failure);
        QVERIFY(result.errorText()->contains(u"missing.png"_s));
        // The file is read before anything is sent, so the server counts no request and the error
        // text names the file.
        QCOMPARE(m_peer.requestCount(u"uploadPhoto"_s), 0);
    }

    void uploadWithoutSessionIsRefused()
    {
        sessionToken().setAccessToken(u"stale"_s);
        const auto result
            = QCoro::waitFor(MediaRepository().upload(record(MediaFieldname::photo, 2), m_image));
        // The token is shared by the whole run. It is put back before the check, because a failing
        // QCOMPARE returns at once and would leave the stale token to the tests that follow.
        sessionToken().setAccessToken(test::PeerServer::token());
        QCOMPARE(result.variant(), ApiResult<MediaFile>::Variant::Error);
    }

    void listUpdateAndRemove()
    {
        const MediaQueryKey key {2, u"customer"_s};
        const auto before = QCoro::waitFor(MediaRepository().list(key));
        QVERIFY2(apiResultHasNoError(before), qPrintable(before.errorText().value_or(QString())));
        const qsizetype count = before.data()->size();
        // Relies on the server's starting data holding at least one file for customer 2; first()
        // below needs a list that isn't empty.
        QVERIFY(count >= 1);

        // A copy of the record, so it can still be sent after the server has deleted its own.
        MediaFile file = before.data()->first();
        file.index = 4;
        const auto updated = QCoro::waitFor(MediaRepository().update(file));
        QVERIFY(apiResultHasNoError(updated));
        QCOMPARE(updated.data()->index, 4);

        const auto removed = QCoro::waitFor(MediaRepository().remove(file));
        QVERIFY(apiResultHasNoError(removed));
        // A successful removal has no error and no data either, so callers can't take the lack of
        // an error as proof that data is there.
        QVERIFY(!removed.data());
        // Asks the server again, which shows that the record is really gone and that only one was
        // removed.
        QCOMPARE(QCoro::waitFor(MediaRepository().list(key)).data()->size(), count - 1);

        // Removing the same record twice isn't treated as success: the second call gets an Error.
        const auto again = QCoro::waitFor(MediaRepository().remove(file));
        QCOMPARE(again.variant(), ApiResult<MediaFile>::Variant::Error);
    }
};

QTEST_GUILESS_MAIN(TestMediaRepository)
#include "test_media_repository.moc"
