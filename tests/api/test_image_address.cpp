// Image addresses under the server's public folders.

#include "api/api_environment.h"
#include "api/image_address.h"
#include "models/model_context.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

using OptName = std::optional<QString>;
// QFETCH and addColumn pass values through Qt's meta-type system, so the column types that Qt
// doesn't know are declared here. The optional lets a row hold no file name at all.
Q_DECLARE_METATYPE(OptName)
Q_DECLARE_METATYPE(kv::MediaFieldname)
Q_DECLARE_METATYPE(kv::ListViewMode)

class TestImageAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs before the first row. The expected addresses in this class repeat this host and
        // port, so a change here needs the same change in them.
        apiEnvironment().serverAddress = [] { return u"http://127.0.0.1:4000"_s; };
    }

    void buildImageRef_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<OptName>("filename");
        QTest::addColumn<MediaFieldname>("kind");
        QTest::addColumn<ListViewMode>("view");
        QTest::addColumn<QString>("address");

        const QString s = u"http://127.0.0.1:4000"_s;
        using K = MediaFieldname;
        using V = ListViewMode;
        QTest::newRow("customer") << qint64(12) << OptName(u"c12.jpg"_s) << K::customer << V::TABLE
                                  << s + u"/public/avatar/customer/c12.jpg"_s;
        QTest::newRow("profile") << qint64(1) << OptName(u"me.png"_s) << K::profile << V::TABLE
                                 << s + u"/public/avatar/profile/me.png"_s;
        QTest::newRow("brand") << qint64(1) << OptName(u"b.png"_s) << K::brand << V::TABLE
                               << s + u"/public/media/brand/b.png"_s;
        QTest::newRow("product category")
            << qint64(1) << OptName(u"x.png"_s) << K::productcategory << V::TABLE
            << s + u"/public/avatar/productcategory/x.png"_s;
        QTest::newRow("product group") << qint64(1) << OptName(u"x.png"_s) << K::productgroup
                                       << V::TABLE << s + u"/public/avatar/productgroup/x.png"_s;
        // The folder of a product depends on the list view: the same p.webp comes from gallery in
        // TILE1 and from avatar/product in TABLE.
        QTest::newRow("product in TILE1") << qint64(3) << OptName(u"p.webp"_s) << K::product
                                          << V::TILE1 << s + u"/public/gallery/p.webp"_s;
        QTest::newRow("product in TABLE") << qint64(3) << OptName(u"p.webp"_s) << K::product
                                          << V::TABLE << s + u"/public/avatar/product/p.webp"_s;
        // The given name is dropped and the id makes the file name, so id 7 gives 7.webp in the
        // product avatar folder, even in TILE1.
        QTest::newRow("kind without folder: id and .webp")
            << qint64(7) << OptName(u"ignored.png"_s) << K::banner << V::TILE1
            << s + u"/public/avatar/product/7.webp"_s;
        // The placeholder is a relative asset path without the server address, yet the row still
        // expects isLocal to be false.
        QTest::newRow("no file name")
            << qint64(5) << OptName() << K::customer << V::TABLE << u"assets/placeholder.png"_s;
        // A slash in the name becomes %2F, so "../" can't leave the customer folder, and # and ?
        // are escaped so that they don't start a fragment or a query. The two Persian letters
        // become their four UTF-8 bytes.
        QTest::newRow("server-given name is one escaped segment")
            << qint64(5) << OptName(u"../a b/گل#1?.jpg"_s) << K::customer << V::TABLE
            << s + u"/public/avatar/customer/..%2Fa%20b%2F%DA%AF%D9%84%231%3F.jpg"_s;
    }
    void buildImageRef()
    {
        QFETCH(qint64, id);
        QFETCH(OptName, filename);
        QFETCH(MediaFieldname, kind);
        QFETCH(ListViewMode, view);
        QFETCH(QString, address);
        // The view isn't an argument but shared state, so it has to be set before the call.
        modelContext().productListView = view;
        const Imagex image = kv::buildImageRef(id, filename, kind);
        QCOMPARE(image.address, address);
        QCOMPARE(image.id, id);
        // The record keeps the name as given even where the address ignores it: the banner row
        // expects ignored.png here and 7.webp above.
        QCOMPARE(image.filename, filename.value_or(QString()));
        QCOMPARE(image.localAddress, QString());
        QCOMPARE(image.altText, u"no image"_s);
        QVERIFY(!image.isLocal);
    }

    void productImageRef()
    {
        // Set again because the rows of buildImageRef leave their last view in the shared context.
        modelContext().productListView = ListViewMode::TABLE;
        // Only the first of the two names reaches the address.
        const Imagex first = kv::productImageRef(9, {u"a.webp"_s, u"b.webp"_s});
        QCOMPARE(first.address, u"http://127.0.0.1:4000/public/avatar/product/a.webp"_s);
        QVERIFY(!first.isLocal);
        // An empty list gives id 0 instead of the 9 passed in, with the placeholder in both
        // addresses and isLocal true.
        const Imagex none = kv::productImageRef(9, {});
        QCOMPARE(none.id, 0);
        QCOMPARE(none.address, u"assets/placeholder.png"_s);
        QCOMPARE(none.localAddress, u"assets/placeholder.png"_s);
        QVERIFY(none.isLocal);
    }
};

QTEST_GUILESS_MAIN(TestImageAddress)
#include "test_image_address.moc"
