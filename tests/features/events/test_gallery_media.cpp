// The records the gallery sends, against the development server: the naming rule, the upload
// mutation of each kind, an update through its provider, a removal by id alone, and an
// entity's files in ascending order.

#include "../../api/repository_fixture.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "features/events/files/gallery_media.h"
#include "platform/state/provider_container.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Leaves the flag at its default, since these tests build records and never pick images.
UploadRequest request(MediaFieldname kind, qint64 owner)
{
    UploadRequest r;
    r.kind = kind;
    r.ownerId = owner;
    return r;
}

// An empty filename stands for an image without a name of its own, for which
// buildGalleryMediaFile() has to make one up.
Imagex named(qint64 id, const QString &filename)
{
    Imagex i;
    i.id = id;
    i.filename = filename;
    i.address = u"assets/placeholder.png"_s;
    return i;
}

// Asks the server for the mutations it received and keeps the variables of those that contain the
// field. A mutation can hold several fields, hence the search in an array. The order is kept, so
// the callers take last() as the most recent one.
QList<QJsonObject> sentVariables(const test::PeerServer &peer, const QString &field)
{
    QList<QJsonObject> sent;
    const QJsonArray all = peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray();
    for (const QJsonValue &m : all) {
        const QJsonObject o = m.toObject();
        if (o.value(u"fields"_s).toArray().contains(field))
            sent.append(o.value(u"variables"_s).toObject());
    }
    return sent;
}
} // namespace

Q_DECLARE_METATYPE(kv::MediaFieldname)

class TestGalleryMedia : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;
    QTemporaryDir m_dir;
    QString m_image;

    // Sends the same picture each time. Which mutation is used and which name is sent depends on
    // the record alone.
    ApiResult<MediaFile> upload(const MediaFile &record)
    {
        return QCoro::waitFor(MediaRepository().upload(record, m_image));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        m_image = m_dir.filePath(u"picked.png"_s);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(m_image));
    }
    // The uploads are counted from one in the tests below, so each starts from a new database.
    void init() { m_server.freshDatabase(); }

    void names_data()
    {
        QTest::addColumn<MediaFieldname>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("withExtension");
        QTest::addColumn<QString>("name");
        // A gallery image is named by owner and position, here owner 12 and index 3. The ".webp"
        // is added only when the extension is asked for.
        QTest::newRow("gallery upload") << MediaFieldname::productgallery << 3 << QString() << false << u"12-3"_s;
        QTest::newRow("gallery update") << MediaFieldname::productgallery << 3 << QString() << true << u"12-3.webp"_s;
        // The first profile image takes the owner's number and ignores both its own name and the
        // wish for an extension. The second one, in the next row, keeps the name it has.
        QTest::newRow("first profile image, named") << MediaFieldname::profile << 0 << u"x.webp"_s << true << u"12"_s;
        QTest::newRow("second profile image, named") << MediaFieldname::profile << 1 << u"x.webp"_s << true << u"x.webp"_s;
        // Without a name of its own the second profile image falls back to the owner's number,
        // with no index added, unlike a gallery image or a banner.
        QTest::newRow("second profile image") << MediaFieldname::profile << 1 << QString() << false << u"12"_s;
        QTest::newRow("banner") << MediaFieldname::banner << 2 << QString() << false << u"12-2"_s;
        // A customer's image has no index in its name: owner 12 at position 0 gives "12.webp", not
        // "12-0.webp".
        QTest::newRow("customer") << MediaFieldname::customer << 0 << QString() << true << u"12.webp"_s;
    }
    void names()
    {
        QFETCH(MediaFieldname, kind);
        QFETCH(int, index);
        QFETCH(QString, own);
        QFETCH(bool, withExtension);
        // The owner is 12 in each row, which is where the "12" in the expected names comes from.
        const MediaFile f = buildGalleryMediaFile(request(kind, 12), index, named(0, own), 0,
                                                  withExtension);
        QTEST(f.filename, "name");
        QCOMPARE(f.entityRef, mediaEntityRef(kind));
        QCOMPARE(f.idRef, 12);
        QCOMPARE(f.index, index);
        QCOMPARE(f.type, MediaFileType::image);
        // The MIME type is the same for all rows and does not follow the ".webp" in the name.
        QCOMPARE(f.mimetype, MimeType::image_jpeg);
    }

    void entityRefs()
    {
        // Written out as numbers because names() only compares a record with mediaEntityRef()
        // itself and would not notice a changed mapping.
        QCOMPARE(mediaEntityRef(MediaFieldname::productgallery), 1);
        QCOMPARE(mediaEntityRef(MediaFieldname::customer), 2);
        QCOMPARE(mediaEntityRef(MediaFieldname::banner), 8);
        QCOMPARE(mediaEntityRef(MediaFieldname::profile), 10);
    }

    // A product's new gallery image at position 3 goes up as "12-3" through UploadGallery and
    // is updated as "12-3.webp"; customer and banner images take their own mutations.
    void uploadsAndUpdate()
    {
        const UploadRequest gallery = request(MediaFieldname::productgallery, 12);
        const ApiResult<MediaFile> up = upload(buildGalleryMediaFile(gallery, 3, named(0, {}), 70, false));
        QVERIFY2(apiResultHasNoError(up), qPrintable(errorMessageOf(up)));
        QCOMPARE(m_server.peer.requestCount(u"uploadGallery"_s), 1);
        // Read from the server's own rows, not through the repository, so the name is the one that
        // really arrived.
        const QJsonArray files = test::serverRows(m_server.peer, u"files"_s);
        const QJsonObject stored = files.last().toObject();
        QCOMPARE(stored.value(u"sentFilename"_s).toString(), u"12-3"_s);
        QCOMPARE(stored.value(u"index"_s).toInt(), 3);

        // The image now has its record's id but still no name, so the update has to derive
        // "12-3.webp" from owner and position.
        Imagex listed = named(up.data()->id, QString());
        ProviderContainer scope;
        const MediaUpdateKey key {buildGalleryMediaFile(gallery, 3, listed, 0, true)};
        // The provider is listened to for the whole wait, and then read until it has data.
        scope.listen(mediaUpdateProvider(key), nullptr, [](const auto &, const auto &) {});
        QTRY_VERIFY(scope.read(mediaUpdateProvider(key)).hasData());
        // Having data only means that the request has ended. The result inside can still carry an
        // error, so that is checked separately.
        const ApiResult<MediaFile> updated = *scope.read(mediaUpdateProvider(key)).value();
        QVERIFY(apiResultHasNoError(updated));
        QCOMPARE(updated.actionType, ActionType::UPDATE);
        QCOMPARE(sentVariables(m_server.peer, u"fileUpdate"_s).last().value(u"updateMediaData"_s)
                     .toObject().value(u"filename"_s).toString(), u"12-3.webp"_s);
        // The same image at another position is another update, not the cached one.
        const MediaUpdateKey moved {buildGalleryMediaFile(gallery, 4, listed, 0, true)};
        // The position is part of the key's equality. If it were not, moving an image from 3 to 4
        // would find the result of the earlier update and send nothing.
        QVERIFY(!(moved == key));

        // Each kind goes through its own mutation: the customer's image raises the count of
        // uploadAvatar, the banner below that of uploadPhoto.
        QVERIFY(apiResultHasNoError(upload(buildGalleryMediaFile(request(MediaFieldname::customer, 4), 0, named(0, {}), 70, false))));
        QCOMPARE(m_server.peer.requestCount(u"uploadAvatar"_s), 1);
        QVERIFY(apiResultHasNoError(upload(buildGalleryMediaFile(request(MediaFieldname::banner, 0), 0, named(0, {}), 70, false))));
        QCOMPARE(m_server.peer.requestCount(u"uploadPhoto"_s), 1);
    }

    // A removal sends the id alone; the banner list is the lowest ids first.
    void removalAndBannerList()
    {
        const UploadRequest banners = request(MediaFieldname::banner, 0);
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i) {
            const ApiResult<MediaFile> up = upload(buildGalleryMediaFile(banners, i, named(0, {}), 70, false));
            QVERIFY(apiResultHasNoError(up));
            ids << up.data()->id;
        }
        // The middle one of three is removed, so a neighbour on either side can be checked. The
        // record is filled in completely to show that its other fields are not sent.
        MediaFile full = buildGalleryMediaFile(banners, 1, named(ids.at(1), u"0-1"_s), 70, true);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(MediaRepository().remove(full))));
        // The whole object is compared, so one extra variable beside the id would fail the test.
        QCOMPARE(sentVariables(m_server.peer, u"fileRemove"_s).last(),
                 (QJsonObject {{u"id"_s, ids.at(1)}}));

        ProviderContainer scope;
        const MediaQueryKey key {mediaEntityRef(MediaFieldname::banner), u"banner"_s};
        scope.listen(entityFilesProvider(key), nullptr, [](const auto &, const auto &) {});
        QTRY_VERIFY(scope.read(entityFilesProvider(key)).hasData());
        const ApiResult<QList<MediaFile>> listed = *scope.read(entityFilesProvider(key)).value();
        QVERIFY(apiResultHasNoError(listed));
        QList<qint64> shown;
        for (const MediaFile &f : *listed.data())
            shown << f.id;
        // Checked by id and not by count, so other banners in the database do no harm.
        QVERIFY(shown.contains(ids.at(0)) && shown.contains(ids.at(2)) && !shown.contains(ids.at(1)));
        // The ids themselves must ascend across the whole list, whatever banners it holds besides
        // these.
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
    }
};

QTEST_MAIN(TestGalleryMedia)
#include "test_gallery_media.moc"
