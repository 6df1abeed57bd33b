// The transaction-log grid's page loader: the page it asks for is counted, so a page is never
// asked for twice, and an empty or failed answer ends the paging.

#include "repository_fixture.h"

#include "api/trans_log_pages.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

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

    // After the page size grows, the next request asks for the next page, not the first
    // again (40 loaded / 50 + 1 would be page 1).
    void pageSizeChangeAsksNoPageTwice()
    {
        storeLines(120);
        TransLogPageLoader loader;
        loader.filter().take = 40;
        QCoro::waitFor(loader.loadNext());
        loader.filter().take = 50;
        QCoro::waitFor(loader.loadNext());
        QCOMPARE(loader.filter().page, 2);
        QCOMPARE(loader.loaded()[40].id, loader.loaded()[39].id + 11);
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

    void failedAnswerEndsThePaging()
    {
        m_fixture.setRoad(WorkMode::Both, true);
        m_fixture.peer.control(
            {{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s}, {u"status"_s, 500}}}});
        TransLogPageLoader loader;
        const TransLogPage page = QCoro::waitFor(loader.loadNext());
        QVERIFY(page.rows.isEmpty());
        QVERIFY(page.last);
        QVERIFY(loader.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestTransLogPages)
#include "test_trans_log_pages.moc"
