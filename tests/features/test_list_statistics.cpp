// The statistics the customer and history lists start with: debtors and creditors; today's
// receipts and payments, whatever the history filter holds.

#include "features/history/history_state.h"
#include "features/list_statistics.h"
#include "platform/state/provider_container.h"

#include <QTest>

using namespace kv;

class TestListStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void customerList()
    {
        const StatisticsFilter f = customerListStatisticsFilter();
        QCOMPARE(f.types, (QList<InfoType> {InfoType::Debtor, InfoType::Creditor}));
        QCOMPARE(f.range, DateRange());
    }

    void historyListIsTodaysOwn()
    {
        ProviderContainer scope;
        TransListFilter &history = historyFilter(scope);
        history.dateRange = DateRange({}, {}, DateRangeArgsType::thisMonth);
        history.typerefs = {TransType::Sell};
        const StatisticsFilter f = historyStatisticsFilter();
        QCOMPARE(f.types, (QList<InfoType> {InfoType::Recive, InfoType::Pay}));
        QCOMPARE(f.range, DateRange::thisDay());
        QCOMPARE(historyStatisticsFilter(), f);
    }
};

QTEST_MAIN(TestListStatistics)
#include "test_list_statistics.moc"
