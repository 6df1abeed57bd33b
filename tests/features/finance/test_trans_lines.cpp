// Journal-line lists over the real local store and the development server: the lines of one
// document and of no other of its kind, the pages of the store without the server, the
// history's "Offline" switch that reads the store while the server is there, and the log list
// that asks the server's logs.

#include "../../api/repository_fixture.h"

#include "api/accounting_repositories.h"
#include "features/finance/accounts/trans_lines.h"

#include <QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

Trans line(T kind, qint64 idRef, int minutes)
{
    Trans t = createTrans();
    t.id = 0;
    t.type = kind;
    t.idRef = idRef;
    t.accountRef = 1101001;
    t.debtor = minutes;
    t.date = DateTime::fromQDateTime(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(60 * minutes));
    return t;
}

QList<qint64> idsOf(const ApiResult<QList<Trans>> &result)
{
    QList<qint64> ids;
    for (const Trans &t : result.data().value_or(QList<Trans>()))
        ids.append(t.id);
    return ids;
}

} // namespace

class TestTransLines : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init() { m_server.freshDatabase(); }

    // Offline: the lines of receipt 5 and none of receipt 6 or of payment 5.
    void linesOfOneDocument()
    {
        const TranssLocalService local;
        QList<qint64> mine;
        int minute = 0;
        for (const auto &[kind, ref] :
             QList<std::pair<T, qint64>> {{T::CashRecDoc, 5}, {T::CashRecDoc, 6}, {T::CashRecDoc, 5},
                                          {T::CashPayDoc, 5}, {T::CashRecDoc, 5}}) {
            const ApiResult<Trans> stored = local.add(line(kind, ref, ++minute));
            QVERIFY(stored.data());
            if (kind == T::CashRecDoc && ref == 5)
                mine.append(stored.data()->id);
        }
        const TransListFilter filter = transFilterForReference(T::CashRecDoc, 5);
        QCOMPARE(filter.typerefs, QList<T> {T::CashRecDoc});
        QCOMPARE(filter.idRef, 5);
        QVERIFY(!filter.codingRef && !filter.codingRefNot && filter.codingRefNots.isEmpty());
        m_server.setRoad(WorkMode::Offline, true);
        QList<qint64> got = idsOf(QCoro::waitFor(TransRepository().list(filter)));
        std::sort(got.begin(), got.end());
        QCOMPARE(got, mine);
    }

    // Offline, page 3 of 20 is the 41st to the 60th line in the list's order.
    void offlinePagesOfTwenty()
    {
        const TranssLocalService local;
        for (int m = 1; m <= 70; ++m)
            QVERIFY(local.add(line(T::CashRecDoc, 100 + m, m)).data());
        m_server.setRoad(WorkMode::Offline, true);
        TransListFilter all;
        all.take = 100;
        const QList<qint64> order = idsOf(QCoro::waitFor(TransRepository().list(all)));
        QCOMPARE(order.size(), 70);
        TransListFilter third;
        third.page = 3;
        third.take = 20;
        QCOMPARE(idsOf(QCoro::waitFor(TransRepository().list(third))), order.mid(40, 20));
    }

    // The history's "Offline" switch reads the store although the server is there; the log
    // list asks the server's logs, the others its lines.
    void localOnlyAndLogs()
    {
        const TranssLocalService local;
        QVERIFY(local.add(line(T::CashRecDoc, 9, 1)).data());
        TransListFilter history;
        history.localOnly = true;
        const ApiResult<QList<Trans>> kept = QCoro::waitFor(TransRepository().list(history));
        QCOMPARE(kept.data()->size(), 1);
        QCOMPARE(m_server.peer.requestCount(u"transactions"_s), 0);
        history.localOnly = false;
        QVERIFY(apiResultHasNoError(QCoro::waitFor(TransRepository().list(history))));
        QCOMPARE(m_server.peer.requestCount(u"transactions"_s), 1);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(TransRepository().logs(TransListFilter()))));
        QCOMPARE(m_server.peer.requestCount(u"transactionLogs"_s), 1);
        QCOMPARE(m_server.peer.requestCount(u"transactions"_s), 1);
    }
};

QTEST_MAIN(TestTransLines)
#include "test_trans_lines.moc"
