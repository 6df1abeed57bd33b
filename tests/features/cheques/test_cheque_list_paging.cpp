// The card list of the cheque reports against the development server: pages of 20 asked in
// turn, the end of the list at a short or empty page, a page asked once per list, and a failed
// page that keeps what came before; the report's grid with all its rows shown asks pages of 1000.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"

#include "api/field_repositories.h"
#include "features/cheques/cheque_paging.h"
#include "features/cheques/cheque_providers.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/cheques/cheque_states.h"

#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void storeReceived(int count, const QString &prefix)
{
    for (int i = 0; i < count; ++i) {
        ChequeRec c = initChequeRec();
        c.serial = prefix + QString::number(i);
        c.customerRef = 4;
        c.amount = 1000 + i;
        QVERIFY(QCoro::waitFor(ChequeRecRepository().create(c)).data());
    }
}

// The cheques of one case only: each case searches its own serials.
QString casePrefix()
{
    static int run = 0;
    return u"PG%1-"_s.arg(++run);
}

void fetch(ChequeRecPagedNotifier &list, int page)
{
    QCoro::waitFor(list.fetchChequePage(page, 20));
}

} // namespace

class TestChequeListPaging : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init() { m_server.freshDatabase(); }

    // (stored, pages asked in turn, cheques then, next page, pages fetched)
    void pages_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<int>("cheques");
        QTest::addColumn<int>("next"); // 0: none
        QTest::addColumn<QList<int>>("fetched");
        QTest::newRow("a full first page") << 20 << QList<int> {1} << 20 << 2
                                           << QList<int> {1};
        QTest::newRow("an empty second page ends it")
            << 20 << QList<int> {1, 2} << 20 << 0 << QList<int> {1, 2};
        QTest::newRow("a short first page ends it")
            << 7 << QList<int> {1} << 7 << 0 << QList<int> {1};
        QTest::newRow("a short second page")
            << 22 << QList<int> {1, 2} << 22 << 0 << QList<int> {1, 2};
        QTest::newRow("page 1 again is not asked")
            << 22 << QList<int> {1, 2, 1} << 22 << 0 << QList<int> {1, 2};
    }
    void pages()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, asked);
        const QString prefix = casePrefix();
        storeReceived(stored, prefix);
        ChequeRecListFilter filter;
        filter.contain = prefix;
        filter.take = 1000;
        ChequeRecPagedNotifier list(&filter, chequeRecListCall());
        QVERIFY(!list.state().cheques && !list.state().nextPage && list.state().fetchedPages.isEmpty());
        int told = 0;
        connect(&list, &NotifierBase::changed, this, [&told] { ++told; });
        for (int page : asked)
            fetch(list, page);
        QCOMPARE(told, asked.size());
        QFETCH(int, cheques);
        QFETCH(int, next);
        QFETCH(QList<int>, fetched);
        QCOMPARE(list.state().cheques.value_or(QList<ChequeRec>()).size(), cheques);
        QCOMPARE(list.state().nextPage.value_or(0), next);
        QCOMPARE(list.state().fetchedPages, fetched);
        QVERIFY(!list.state().failure);
        // The list's page size went into the shared filter, over the 1000 it held.
        QCOMPARE(filter.take, 20);
    }

    // A fresh list asks page 1 again and holds that page alone.
    void restartedListAsksAgain()
    {
        const QString prefix = casePrefix();
        storeReceived(7, prefix);
        ChequeRecListFilter filter;
        filter.contain = prefix;
        auto list = std::make_unique<ChequeRecPagedNotifier>(&filter, chequeRecListCall());
        fetch(*list, 1);
        storeReceived(2, prefix + u"x"_s);
        fetch(*list, 1);
        QCOMPARE(list->state().cheques->size(), 7);
        list = std::make_unique<ChequeRecPagedNotifier>(&filter, chequeRecListCall());
        fetch(*list, 1);
        QCOMPARE(list->state().cheques->size(), 9);
        QCOMPARE(list->state().fetchedPages, QList<int> {1});
    }

    // All rows shown: the grid starts again in pages of 1000, the page after the rows it holds,
    // and the report's fetcher sends that page and take, so 2 500 cheques come once each.
    void allRowsComeInPagesOfAThousand()
    {
        const QString prefix = casePrefix();
        m_server.peer.control({{u"cheques"_s,
                                QJsonObject {{u"grow"_s, QJsonObject {{u"count"_s, 2500},
                                                                      {u"prefix"_s, prefix}}}}}});
        test::FeatureFixture f;
        f.scope->read(chequeRecListFilter)->contain = prefix;
        auto *page = f.show(new ChequeRecReportPage(f.context()));
        QTRY_VERIFY(page->frame()->loadedRows() >= 20);
        QTRY_VERIFY(!page->frame()->isFetching());
        // Each press of load-all goes to the end of the rows, where the next page comes.
        for (int press = 0; press < 4 && !page->frame()->reachedLastPage(); ++press) {
            QTest::mouseClick(page->frame()->loadAllButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!page->frame()->isFetching(), 30000);
        }
        QVERIFY(page->frame()->reachedLastPage());
        QCOMPARE(page->frame()->loadedRows(), 2500);
        QList<ReportPageRequest> all;
        for (const ReportPageRequest &r : page->frame()->requests())
            if (r.take == reportLoadAllTake)
                all << r;
        QCOMPARE(all, (QList<ReportPageRequest> {{1, 1000}, {2, 1000}, {3, 1000}}));
        QSet<qint64> ids;
        for (const ChequeRec &c : page->state().loaded) {
            QVERIFY(c.serial.startsWith(prefix));
            ids.insert(c.id);
        }
        QCOMPARE(ids.size(), 2500);
    }

    // Kept last: it stops the server.
    void failedPageKeepsWhatCameBefore()
    {
        const QString prefix = casePrefix();
        storeReceived(45, prefix);
        ChequeRecListFilter filter;
        filter.contain = prefix;
        ChequeRecPagedNotifier list(&filter, chequeRecListCall());
        fetch(list, 1);
        fetch(list, 2);
        QCOMPARE(list.state().nextPage.value_or(0), 3);
        m_server.setRoad(WorkMode::Online, true);
        m_server.peer.stop();
        fetch(list, 3);
        QCOMPARE(list.state().cheques->size(), 40);
        QCOMPARE(list.state().fetchedPages, (QList<int> {1, 2}));
        QVERIFY(list.state().failure && !list.state().failure->isEmpty());
        QVERIFY(!list.state().nextPage);
    }
};

QTEST_MAIN(TestChequeListPaging)
#include "test_cheque_list_paging.moc"
