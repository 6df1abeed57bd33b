// The monthly statement's filter held for the run: every currency at first, and the statement
// (its grid and its cards) asks the server for the currency the holder names.

#include "../api/repository_fixture.h"
#include "../support/feature_fixture.h"

#include "features/monthly_report_filter.h"
#include "features/reports/monthly_report.h"
#include "platform/state/provider_container.h"
#include "widgets/report_page.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestMonthlyReportFilter : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }

    // Currency 0 until someone sets another; a value set is what the next reader gets.
    void holderStartsOnEveryCurrency()
    {
        ProviderContainer scope;
        QCOMPARE(scope.read(monthlyAccountReportFilter).currencyRef, 0);
        scope.setState(monthlyAccountReportFilter, MonthlyReportFilter {2});
        QCOMPARE(scope.read(monthlyAccountReportFilter).currencyRef, 2);
    }

    // The development server holds a statement row in currency 1 (account 110300001) and one
    // in currency 2 (1103000012): every currency gives both, currency 2 the second only.
    void statementAsksTheHeldCurrency_data()
    {
        QTest::addColumn<int>("currency");
        QTest::addColumn<QList<qint64>>("accounts");
        QTest::newRow("every currency") << 0 << QList<qint64> {110300001, 1103000012};
        QTest::newRow("currency 2") << 2 << QList<qint64> {1103000012};
        QTest::newRow("currency 1") << 1 << QList<qint64> {110300001};
    }
    void statementAsksTheHeldCurrency()
    {
        QFETCH(int, currency);
        QFETCH(QList<qint64>, accounts);
        test::FeatureFixture fixture;
        fixture.scope->setState(monthlyAccountReportFilter, MonthlyReportFilter {currency});
        auto *page = fixture.show(new MonthlyAccountReportPage(fixture.context()));
        PagedGridView *frame = page->frame();
        QTRY_VERIFY_WITH_TIMEOUT(frame->reachedLastPage() && !frame->isFetching(), 10000);
        QCOMPARE(frame->loadedRows(), int(accounts.size()));
        page->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!page->cardRows().isEmpty(), 10000);
        QList<qint64> shown;
        for (const MonthlyAccountRow &row : page->cardRows())
            shown.append(row.accountId);
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, accounts);
    }
};

QTEST_MAIN(TestMonthlyReportFilter)
#include "test_monthly_report_filter.moc"
