// The transaction-log grid's page loader: it asks the page that holds the first row it lacks
// and keeps only the rows it does not hold yet, so a change of the page size leaves no gap and
// no row twice; a failed page is an error that the next request retries.

#include "repository_fixture.h"

#include "api/trans_log_pages.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QList<qint64> idsOf(const QList<Trans> &lines)
{
    QList<qint64> ids;
    for (const Trans &t : lines)
        ids << t.id;
    return ids;
}

QList<qint64> count(qint64 from, qint64 to)
{
    QList<qint64> ids;
    for (qint64 i = from; i <= to; ++i)
        ids << i;
    return ids;
}

} // namespace

class TestTransLogPages : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;

    void storeLines(int n)
    {
        QList<Trans> lines;
        for (int i = 1; i <= n; ++i) {
            Trans t = createTrans({.id = i,
                                   .type = TransType::Sell,
                                   .idRef = i,
                                   .date = DateTime(2026, 1, 1, 10, 0),
                                   .accountRef = 7});
            lines << t;
        }
        QVERIFY(apiResultHasNoError(TranssLocalService().save(lines)));
    }

    static void failNextCall(test::PeerServer &peer)
    {
        peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s}, {u"status"_s, 500}}}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        m_fixture.freshDatabase();
        m_fixture.setRoad(WorkMode::Offline, true);
    }
    void cleanup() { closeLocalDatabase(); }

    void pagesInTurn()
    {
        storeLines(79);
        TransLogPageLoader loader;
        loader.filter().take = 40;
        const TransLogPage first = QCoro::waitFor(loader.loadNext());
        QCOMPARE(first.rows.size(), 40);
        QVERIFY(!first.last);
        QCOMPARE(loader.nextPage(), 2);
        const TransLogPage second = QCoro::waitFor(loader.loadNext());
        QCOMPARE(loader.filter().page, 2);
        QCOMPARE(second.rows.size(), 39);
        QVERIFY(second.last);
        QCOMPARE(loader.loaded().size(), 79);
        QCOMPARE(second.rows.first().value(u"id"_s).toLongLong(), loader.loaded()[40].id);
    }

    // A first page of one size, then pages of another: the page asked is rows held / size + 1,
    // and the rows of it already held are not shown again.
    void pageSizeChanges_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("firstTake");
        QTest::addColumn<int>("thenTake"); // 0: "load all"
        QTest::addColumn<int>("askedPage");
        QTest::addColumn<int>("newRows");
        QTest::newRow("40, then load all") << 1200 << 40 << 0 << 1 << 960;
        QTest::newRow("40, then 50") << 120 << 40 << 50 << 1 << 10;
        QTest::newRow("45, then 40: page 2 again") << 120 << 45 << 40 << 2 << 35;
        QTest::newRow("40, then 20") << 120 << 40 << 20 << 3 << 20;
    }
    void pageSizeChanges()
    {
        QFETCH(int, stored);
        QFETCH(int, firstTake);
        QFETCH(int, thenTake);
        QFETCH(int, askedPage);
        QFETCH(int, newRows);
        storeLines(stored);
        TransLogPageLoader loader;
        loader.filter().take = firstTake;
        QCoro::waitFor(loader.loadNext());
        if (thenTake == 0)
            loader.setLoadAll(true);
        else
            loader.filter().take = thenTake;
        const TransLogPage page = QCoro::waitFor(loader.loadNext());
        QCOMPARE(loader.filter().page, askedPage);
        QCOMPARE(page.rows.size(), newRows);
        QCOMPARE(page.rows.first().value(u"id"_s).toLongLong(), qint64(firstTake + 1));
        QCOMPARE(idsOf(loader.loaded()), count(1, firstTake + newRows));

        // To the end, every row once.
        while (!loader.atEnd())
            QCoro::waitFor(loader.loadNext());
        QCOMPARE(idsOf(loader.loaded()), count(1, stored));
    }

    // The same against the server: a first page of 40 of its lines, then "load all".
    void loadAllAfterAFirstPageFromTheServer()
    {
        m_fixture.setRoad(WorkMode::Both, true);
        TransLogPageLoader all;
        all.setLoadAll(true);
        const TransLogPage everything = QCoro::waitFor(all.loadNext());
        QVERIFY(everything.last);
        QVERIFY2(all.loaded().size() > 40, "the sample data has more than one page of 40");

        TransLogPageLoader loader;
        loader.filter().take = 40;
        QCOMPARE(QCoro::waitFor(loader.loadNext()).rows.size(), 40);
        loader.setLoadAll(true);
        const TransLogPage rest = QCoro::waitFor(loader.loadNext());
        QCOMPARE(loader.filter().page, 1);
        QCOMPARE(rest.rows.size(), all.loaded().size() - 40);
        QVERIFY(rest.last);
        QCOMPARE(idsOf(loader.loaded()), idsOf(all.loaded()));
    }

    void loadAllAsksForAThousand()
    {
        storeLines(3);
        TransLogPageLoader loader;
        loader.setLoadAll(true);
        const TransLogPage page = QCoro::waitFor(loader.loadNext());
        QCOMPARE(loader.filter().take, 1000);
        QCOMPARE(page.rows.size(), 3);
        QVERIFY(page.last);
    }

    // A failed call is an error, not an empty last page; asking again retries that page.
    void failedPageIsAnErrorWithRetry()
    {
        m_fixture.setRoad(WorkMode::Both, true);
        TransLogPageLoader loader;
        loader.filter().take = 10;
        QCOMPARE(QCoro::waitFor(loader.loadNext()).rows.size(), 10);
        failNextCall(m_fixture.peer);
        const TransLogPage failed = QCoro::waitFor(loader.loadNext());
        QVERIFY(!failed.error.isEmpty());
        QCOMPARE(loader.error(), failed.error);
        QVERIFY(failed.rows.isEmpty());
        QVERIFY(!failed.last);
        QVERIFY(!loader.atEnd());
        QCOMPARE(loader.loaded().size(), 10);

        const TransLogPage retried = QCoro::waitFor(loader.loadNext());
        QVERIFY(retried.error.isEmpty());
        QVERIFY(loader.error().isEmpty());
        QCOMPARE(loader.filter().page, 2);
        QCOMPARE(retried.rows.size(), 10);
        QCOMPARE(retried.rows.first().value(u"id"_s).toLongLong(), loader.loaded()[10].id);
    }

    // An empty answer (the local store holding nothing) ends the paging without an error.
    void emptyAnswerEndsThePaging()
    {
        TransLogPageLoader loader;
        const TransLogPage page = QCoro::waitFor(loader.loadNext());
        QVERIFY(page.rows.isEmpty());
        QVERIFY(page.error.isEmpty());
        QVERIFY(page.last);
        QVERIFY(loader.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestTransLogPages)
#include "test_trans_log_pages.moc"
