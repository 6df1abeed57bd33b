// The places a server page brings in Both mode are written over the stored ones: they keep
// their order and description.

#include "../../api/repository_fixture.h"

#include "api/field_repositories.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestPlaces : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init() { m_server.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    void aServerPageKeepsOrderAndDescription()
    {
        const PlacesRepository repo;
        Place place;
        place.name = u"Old Bazaar"_s;
        place.parentID = 91;
        place.orderNumber = 7;
        place.description = u"by the citadel"_s;
        const ApiResult<Place> made = QCoro::waitFor(repo.remote().create(place));
        QVERIFY(apiResultHasNoError(made) && made.data());
        const qint64 id = made.data()->id;

        ListQueryArgs args(20);
        const ApiResult<QList<Place>> page = QCoro::waitFor(repo.list(args));
        QVERIFY(apiResultHasNoError(page));
        const ApiResult<Place> stored = repo.local().get(id);
        QVERIFY(stored.data());
        QCOMPARE(stored.data()->orderNumber, qint64(7));
        QCOMPARE(stored.data()->description, u"by the citadel"_s);
        QCOMPARE(repo.local().get(91).data()->orderNumber, qint64(1));
    }
};

QTEST_MAIN(TestPlaces)
#include "test_places.moc"
