// The gallery's images against the development server: picks that replace or add, removals of
// picked images by position and of server images by their own record, and uploads that go on
// past a refused one.

#include "../../api/repository_fixture.h"

#include "api/error_decoding.h"
#include "api/media_repository.h"
#include "features/events/files/gallery_maker_state.h"
#include "features/events/files/gallery_media.h"
#include "models/enum_names.h"

#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Sets only the kind, owner and flag, so the image list starts out empty unless a test fills it.
// The flag decides whether picks add up or replace each other, as picks() shows.
UploadRequest request(MediaFieldname kind, qint64 owner, bool many)
{
    UploadRequest r;
    r.kind = kind;
    r.ownerId = owner;
    r.flag = many;
    return r;
}

// Keeps the list's order, so one comparison checks both which images are there and where they
// stand. An image on the server would add its localAddress too, so this is used only where the
// images are all picked ones.
QStringList localPaths(const GalleryMakerState &state)
{
    QStringList paths;
    for (const Imagex &i : state.images())
        paths << i.localAddress;
    return paths;
}
} // namespace

// Drives GalleryMakerState without any widget, waiting for each of its coroutines to end, then
// checks both the state's own list and what the development server holds or was asked. One server
// runs for the whole class, and its database is renewed before each test. Most server checks go
// through files(), which lists a kind's records through the repository, so an outcome reported by
// the state is compared with what was really stored.
class TestGalleryMaker : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;
    QTemporaryDir m_dir;
    QString m_image;

    // A listing without data comes back as an empty list, not as a failed check. Callers therefore
    // compare with a count or with ids they gathered themselves.
    QList<MediaFile> files(MediaFieldname kind)
    {
        const auto listed = QCoro::waitFor(
            MediaRepository().list(MediaQueryKey {mediaEntityRef(kind), enumName(kind)}));
        return listed.data().value_or(QList<MediaFile>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so they can take a
        // running server for granted.
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        m_image = m_dir.filePath(u"picked.png"_s);
        // The uploads need a real image file on disk. Tests that only pick or remove images get by
        // with made-up paths such as "/a.png".
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_image));
    }
    // The exact request counts below rely on a new start here too: reorder() sends fileUpdate
    // requests, and addresses(), which runs after it, expects none at first.
    void init() { m_server.freshDatabase(); }

    void picks()
    {
        GalleryMakerState one(request(MediaFieldname::customer, 4, false));
        QVERIFY(!one.offersSeveral());
        // With the flag false the second pick takes the place of the first, so only "/b.png" is
        // left.
        one.pickOne(u"/a.png"_s);
        one.pickOne(u"/b.png"_s);
        QCOMPARE(localPaths(one), QStringList {u"/b.png"_s});
        QVERIFY(one.images().first().isLocal);
        // Id 0 marks an image that has no record on the server yet.
        QCOMPARE(one.images().first().id, 0);

        GalleryMakerState many(request(MediaFieldname::productgallery, 12, true));
        QVERIFY(many.offersSeveral());
        // With the flag true both kinds of pick append to the list, so a single pick followed by
        // two more gives a, b, c in that order.
        many.pickOne(u"/a.png"_s);
        many.pickSeveral({u"/b.png"_s, u"/c.png"_s});
        QCOMPARE(localPaths(many), (QStringList {u"/a.png"_s, u"/b.png"_s, u"/c.png"_s}));
    }

    // One of three picked images leaves alone, and nothing is sent.
    void removingAPickedImage()
    {
        GalleryMakerState state(request(MediaFieldname::productgallery, 12, true));
        state.pickSeveral({u"/a.png"_s, u"/b.png"_s, u"/c.png"_s});
        // Position 1 is "/b.png". The removal is a coroutine even for a picked image, so it is
        // waited for before the list is compared.
        const GalleryOutcome outcome = QCoro::waitFor(state.remove(1));
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(localPaths(state), (QStringList {u"/a.png"_s, u"/c.png"_s}));
        QCOMPARE(m_server.peer.requestCount(u"fileRemove"_s), 0);
    }

    // A customer's avatar shown without its record's id: that customer's record goes, no other.
    void avatarWithoutItsRecord()
    {
        // Filled in the order of the owners: the first id belongs to customer 4 and the last to
        // customer 5, which the checks at the end depend on.
        QList<qint64> ids;
        for (qint64 owner : {4, 5}) {
            const UploadRequest r = request(MediaFieldname::customer, owner, false);
            Imagex none;
            const auto up = QCoro::waitFor(MediaRepository().upload(
                buildGalleryMediaFile(r, 0, none, 70, false), m_image));
            QVERIFY2(apiResultHasNoError(up), qPrintable(errorMessageOf(up)));
            ids << up.data()->id;
        }
        // Counted instead of assumed, so files of other customers already in the database don't
        // disturb the comparison.
        const qsizetype before = files(MediaFieldname::customer).size();
        UploadRequest shown = request(MediaFieldname::customer, 5, false);
        // Id 0 with an empty local path: the image is not a picked one, yet it names no record.
        // The state has to find the record itself, from the owner or the filename, which are both
        // 5 here.
        shown.images = {initImagex(0, QString(), u"5"_s)};
        GalleryMakerState state(shown);
        const GalleryOutcome outcome = QCoro::waitFor(state.remove(0));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join(u'\n')));
        QCOMPARE(outcome.successes.size(), 1);
        QVERIFY(state.images().isEmpty());
        QList<qint64> left;
        for (const MediaFile &f : files(MediaFieldname::customer))
            left << f.id;
        QCOMPARE(left.size(), before - 1);
        // The count alone would also fit if customer 4's record had gone instead, so the ids are
        // checked as well.
        QVERIFY(left.contains(ids.first()) && !left.contains(ids.last()));

        // A customer without a record is told, and the image stays.
        UploadRequest other = request(MediaFieldname::customer, 9, false);
        other.images = {initImagex(0, QString(), u"9"_s)};
        GalleryMakerState none(other);
        QCOMPARE(QCoro::waitFor(none.remove(0)).errors.size(), 1);
        QCOMPARE(none.images().size(), 1);
        // Still one below the first count, from the removal above: the failed one took no other
        // record with it.
        QCOMPARE(files(MediaFieldname::customer).size(), before - 1);
    }

    // Three uploaded images: a drop past the end moves the first last, a drop on the first
    // swaps them, and the server's files read the new order back.
    void reorder()
    {
        GalleryMakerState state(request(MediaFieldname::productgallery, 12, true));
        // The same file three times, so paths can't tell the images apart. After the upload their
        // ids do.
        state.pickSeveral({m_image, m_image, m_image});
        QCOMPARE(QCoro::waitFor(state.upload()).successes.size(), 3);
        QList<qint64> ids;
        for (const Imagex &i : state.images())
            ids << i.id;
        // Only this test's files: others of the kind may be on the server.
        const auto serverOrder = [this, &ids] {
            // A record's position is its stored index, so the files are sorted by it and the order
            // of the listing doesn't matter.
            QList<MediaFile> stored = files(MediaFieldname::productgallery);
            stored.removeIf([&ids](const MediaFile &f) { return !ids.contains(f.id); });
            std::sort(stored.begin(), stored.end(),
                      [](const MediaFile &a, const MediaFile &b) { return a.index < b.index; });
            QList<qint64> order;
            for (const MediaFile &f : stored)
                order << f.id;
            return order;
        };
        // With the images called A, B, C, position 3 lies past the last one, so A goes to the end:
        // B, C, A.
        QVERIFY(QCoro::waitFor(state.move(0, 3)).errors.isEmpty());
        QList<qint64> expected {ids.at(1), ids.at(2), ids.at(0)};
        QCOMPARE(serverOrder(), expected);
        // A, now at position 2, is dropped on B at 0 and the two swap: A, C, B. Inserting A before
        // B would give A, B, C, so the expected order tells the two rules apart.
        QVERIFY(QCoro::waitFor(state.move(2, 0)).errors.isEmpty());
        expected = {ids.at(0), ids.at(2), ids.at(1)};
        QCOMPARE(serverOrder(), expected);

        // A refused update is told and the list shows the server's order again.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"fileUpdate"_s},
                                             {u"message"_s, u"refused"_s}}}});
        // One refused request gives one error. Both the shown list and the server's order must
        // still be A, C, B afterwards, so neither image of the swap may be left with a new index.
        QCOMPARE(QCoro::waitFor(state.move(0, 1)).errors.size(), 1);
        QList<qint64> shown;
        for (const Imagex &i : state.images())
            shown << i.id;
        QCOMPARE(shown, expected);
        QCOMPARE(serverOrder(), expected);
    }

    void addresses()
    {
        // Only addresses with an http or https scheme open. A bare host name is refused as well,
        // since it has no scheme.
        QVERIFY(galleryAddressOpens(u"https://example.com/a"_s));
        QVERIFY(galleryAddressOpens(u"http://example.com"_s));
        QVERIFY(!galleryAddressOpens(u"file:///etc/passwd"_s));
        QVERIFY(!galleryAddressOpens(u"javascript:alert(1)"_s));
        QVERIFY(!galleryAddressOpens(u"example.com"_s));

        GalleryMakerState state(request(MediaFieldname::banner, 0, true));
        state.pickOne(m_image);
        // The banner is still a picked one, so its address is kept in the list and no update is
        // sent. Once uploaded it has a record, and the next change of address sends exactly one.
        QVERIFY(QCoro::waitFor(state.setAddress(0, u"https://shop.example/a"_s)).errors.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"fileUpdate"_s), 0);
        QVERIFY(QCoro::waitFor(state.upload()).errors.isEmpty());
        QVERIFY(QCoro::waitFor(state.setAddress(0, u"https://shop.example/b"_s)).errors.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"fileUpdate"_s), 1);
        QCOMPARE(state.images().first().address, u"https://shop.example/b"_s);
        const QList<MediaFile> stored = files(MediaFieldname::banner);
        // The banner's address is stored in the record's path. last() counts on the banner just
        // uploaded standing at the end of the listing.
        QCOMPARE(stored.last().path, u"https://shop.example/b"_s);
    }

    // The first upload refused: one error, the second uploaded and shown as a server image.
    void uploadsGoOnPastARefusal()
    {
        const qsizetype before = files(MediaFieldname::productgallery).size();
        GalleryMakerState state(request(MediaFieldname::productgallery, 12, true));
        state.pickSeveral({m_image, m_image});
        // The fault hits one uploadGallery request. The first image uses it up and the second goes
        // through.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"uploadGallery"_s},
                                             {u"message"_s, u"refused"_s}}}});
        const GalleryOutcome outcome = QCoro::waitFor(state.upload());
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(outcome.successes.size(), 1);
        // The refused image keeps its place and stays a picked one, while the second becomes a
        // server image with a real id at the same position.
        QVERIFY(state.images().at(0).isLocal);
        QVERIFY(!state.images().at(1).isLocal);
        QVERIFY(state.images().at(1).id > 0);
        // The refused request counts too, so two requests stand against a single new file.
        QCOMPARE(m_server.peer.requestCount(u"uploadGallery"_s), 2);
        QCOMPARE(files(MediaFieldname::productgallery).size(), before + 1);
        // Nothing picked: nothing sent.
        GalleryMakerState server(request(MediaFieldname::productgallery, 12, true));
        QVERIFY(QCoro::waitFor(server.upload()).successes.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"uploadGallery"_s), 2);
    }
};

// The include of the .moc file that follows is needed because the Q_OBJECT class is declared in
// this .cpp: without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestGalleryMaker)
#include "test_gallery_maker.moc"
