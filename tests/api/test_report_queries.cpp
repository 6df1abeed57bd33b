// The daily history, the monthly account statement and the stock ledger against the
// development server.

#include "repository_fixture.h"

#include "api/catalogue_repositories.h"
#include "api/report_queries.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// QTest keeps the values of a data table by metatype, so this declaration lets WorkMode be the
// type of the mode column further down. It stands outside the class because the macro specialises
// a template at global scope.
Q_DECLARE_METATYPE(kv::WorkMode)

class TestReportQueries : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        m_fixture.peer.reset();
        // Runs before each test and each data row. Two tests below change the road and don't put
        // it back, so the tests after them rely on this line.
        m_fixture.setRoad(WorkMode::Both, true);
    }

    // The chosen currency reaches the server inside the statement's filter.
    void monthlyStatementOfOneCurrency_data()
    {
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<QList<qint64>>("accounts");
        // The account id is the person's account 110300001 with the currency's digit appended:
        // 110300001 * 10 + 2 = 1103000012. In currency 1 the account keeps its bare number.
        QTest::newRow("currency 2") << qint64(2) << QList<qint64> {1103000012};
        QTest::newRow("currency 1") << qint64(1) << QList<qint64> {110300001};
    }
    void monthlyStatementOfOneCurrency()
    {
        QFETCH(qint64, currency);
        QFETCH(QList<qint64>, accounts);
        const auto rows = QCoro::waitFor(accountMonthlyReport({.currencyRef = currency}));
        // A failed QVERIFY2 returns from the test here, so the loop below doesn't dereference the
        // data of a failed result.
        QVERIFY2(apiResultHasNoError(rows), qPrintable(rows.errorText().value_or(QString())));
        QList<qint64> ids;
        for (const MonthlyAccountRow &r : *rows.data())
            ids << r.accountId;
        // Length and order count too, so a row of the other currency's account would fail the
        // comparison.
        QCOMPARE(ids, accounts);
        if (currency == 2) {
            QCOMPARE(rows.data()->first().debit[5], 7.0);
            QCOMPARE(rows.data()->first().credit[5], 3.0);
        }
    }

    void monthlyStatementNeedsTheServer_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<bool>("reachable");
        // Each row takes away one condition only: here the server could answer but the mode
        // forbids asking, in the next the mode allows it but nothing answers.
        QTest::newRow("Offline mode, reachable") << WorkMode::Offline << true;
        QTest::newRow("Both mode, unreachable") << WorkMode::Both << false;
    }
    void monthlyStatementNeedsTheServer()
    {
        QFETCH(WorkMode, mode);
        QFETCH(bool, reachable);
        m_fixture.setRoad(mode, reachable);
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::En));
        const auto rows = QCoro::waitFor(accountMonthlyReport({.currencyRef = 1}));
        // The Persian texts return before the first check, because a failing QCOMPARE leaves the
        // function and would keep English in force for later tests. The error text is read only
        // after this switch.
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
        QCOMPARE(rows.variant(), ApiResult<QList<MonthlyAccountRow>>::Variant::Failure);
        QCOMPARE(rows.errorText(), u"گزارش ماهانه فقط در حالت آنلاین در دسترس است."_s);
        // The refusal has to come before any request goes out, not from a failed answer.
        QCOMPARE(m_fixture.peer.requestCount(u"accountMonthlyReport"_s), 0);
    }

    void dailyHistoryOfARange()
    {
        StatisticsQuery query;
        query.range = DateRange(DateTime::fromIso(u"2026-03-02T00:00:00"_s),
                                DateTime::fromIso(u"2026-03-31T00:00:00"_s));
        const auto rows = QCoro::waitFor(dailyHistory(query));
        QVERIFY2(apiResultHasNoError(rows), qPrintable(rows.errorText().value_or(QString())));
        QCOMPARE(rows.data()->size(), 1);
        QCOMPARE(rows.data()->first().sell, 800000.0);
    }

    // The ledger of one product, newest first: a movement out has no unit and no customer, a
    // movement in carries both and its matchings' ids; a line without a date is dated
    // 2000-01-01.
    void stockLedgerOfAProduct()
    {
        CardexFilter filter;
        filter.productRef = 1;
        const auto rows = QCoro::waitFor(ProductRepository().repoListCardex(filter));
        QVERIFY2(apiResultHasNoError(rows), qPrintable(rows.errorText().value_or(QString())));
        // Checked ahead of at(0) and at(1), which need both rows to exist.
        QCOMPARE(rows.data()->size(), 2);
        const CardexRow out = rows.data()->at(0);
        const CardexRow in = rows.data()->at(1);
        QCOMPARE(out.id, qint64(502));
        QVERIFY(!out.incDec);
        QCOMPARE(out.productItem.productQuantity.unitName, QString());
        QVERIFY(!out.customer && !out.productItemRef);
        QCOMPARE(out.matchingsSell.size(), 1);
        QCOMPARE(in.productItem.productQuantity.unitName, u"Box"_s);
        QCOMPARE(in.productItem.productQuantity.unitRatio, 12.0);
        QCOMPARE(in.customer->name, u"Karwan"_s);
        // The expected id is wrapped in an optional, so an empty productItemRef fails the
        // comparison instead of being dereferenced.
        QCOMPARE(in.productItemRef, std::optional<qint64>(7));
        QCOMPARE(in.matchingsBuy.first().id, qint64(601));
        QCOMPARE(in.sumR, 9000.0);

        filter.productRef = 2;
        const auto undated = QCoro::waitFor(ProductRepository().repoListCardex(filter));
        QCOMPARE(undated.data()->first().date, *dateFromIso(u"2000-01-01"_s));
    }

    // Without the server the ledger is empty, and no error is shown.
    void stockLedgerNeedsTheServer()
    {
        // The server stays reachable, so the mode alone must keep the ledger from asking it.
        m_fixture.setRoad(WorkMode::Offline, true);
        CardexFilter filter;
        filter.productRef = 1;
        const auto rows = QCoro::waitFor(ProductRepository().repoListCardex(filter));
        // Unlike the monthly statement, which gives a Failure in this mode, the ledger gives a
        // Data result with an empty list.
        QCOMPARE(rows.variant(), ApiResult<QList<CardexRow>>::Variant::Data);
        QVERIFY(rows.data()->isEmpty());
        QCOMPARE(m_fixture.peer.requestCount(u"Cardexs"_s), 0);
    }
};

QTEST_GUILESS_MAIN(TestReportQueries)
#include "test_report_queries.moc"
