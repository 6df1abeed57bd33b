// The two-step kind choice driven by clicks: each chip rewrites the filter's kinds at once, the
// Type section follows the group, and the selected chip changes nothing.

#include "core/texts.h"
#include "widgets/colored_label.h"
#include "widgets/trans_type_filter_panel.h"

#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

using M = MainFilterType;
using S = SubFilterType;
using T = TransType;

Q_DECLARE_METATYPE(kv::MainFilterType)

class TestTransTypeFilterPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kv::loadLocalizedTexts(u"fa"_s)); }

    void clicksRewriteTheKinds()
    {
        TransTypeSelection selection;
        TransListFilter filter;
        filter.typerefs = {T::Sell}; // kept until a chip is tapped
        TransTypeFilterPanel panel(&selection, &filter);
        panel.show();
        QVERIFY(panel.typeSection()->isHidden());
        QCOMPARE(filter.typerefs, QList<T> {T::Sell});

        QTest::mouseClick(panel.groupChip(M::RECPAY), Qt::LeftButton);
        QCOMPARE(selection, (TransTypeSelection {M::RECPAY, S::ALL}));
        QCOMPARE(filter.typerefs.size(), 12);
        QVERIFY(panel.typeSection()->isVisible());
        QVERIFY(panel.typeChip(S::ALL)->isChecked());
        QVERIFY(!panel.typeChip(S::Sell));
        QTest::mouseClick(panel.typeChip(S::Pay), Qt::LeftButton);
        QCOMPARE(filter.typerefs, (QList<T> {T::CashPay, T::CardPay, T::CardPayDoc, T::CashPayDoc,
                                             T::FishPay, T::FishPayDoc}));
        QVERIFY(panel.typeChip(S::Pay)->isChecked() && !panel.typeChip(S::ALL)->isChecked());
        // The selected chip again: nothing changes, and it stays selected.
        QTest::mouseClick(panel.typeChip(S::Pay), Qt::LeftButton);
        QCOMPARE(selection.sub, S::Pay);
        QVERIFY(panel.typeChip(S::Pay)->isChecked());
        QTest::mouseClick(panel.groupChip(M::RECPAY), Qt::LeftButton);
        QCOMPARE(selection, (TransTypeSelection {M::RECPAY, S::Pay}));
        QVERIFY(panel.groupChip(M::RECPAY)->isChecked());

        // From Sell among the invoices to income and expense: the type starts at All again.
        QTest::mouseClick(panel.groupChip(M::FACTORS), Qt::LeftButton);
        QCOMPARE(panel.typeChip(S::RevertBuy)->text(), u"برگشت از خرید"_s);
        QTest::mouseClick(panel.typeChip(S::Sell), Qt::LeftButton);
        QCOMPARE(filter.typerefs, QList<T> {T::Sell});
        QTest::mouseClick(panel.groupChip(M::INOUT), Qt::LeftButton);
        QCOMPARE(selection, (TransTypeSelection {M::INOUT, S::ALL}));
        QCOMPARE(filter.typerefs, (QList<T> {T::Income, T::Outgo}));

        // Back to all: no Type section and no restriction.
        QTest::mouseClick(panel.groupChip(M::ALL), Qt::LeftButton);
        QVERIFY(panel.typeSection()->isHidden());
        QVERIFY(filter.typerefs.isEmpty());
        for (int i = 0; i <= int(M::INOUT); ++i)
            QCOMPARE(panel.groupChip(M(i))->isChecked(), M(i) == M::ALL);
    }

    // The cheque groups offer the single type All and always ask for their one kind.
    void chequeGroups_data()
    {
        QTest::addColumn<MainFilterType>("group");
        QTest::addColumn<QList<TransType>>("kinds");
        QTest::addColumn<QString>("label");
        QTest::newRow("received") << M::CHEQUEREC << QList<T> {T::ChequeRec} << u"چکهای دریافتی"_s;
        QTest::newRow("paid") << M::CHEQUEPAY << QList<T> {T::ChequePay} << u"چکهای پرداختی"_s;
    }
    void chequeGroups()
    {
        QFETCH(MainFilterType, group);
        QFETCH(QList<TransType>, kinds);
        QFETCH(QString, label);
        TransTypeSelection selection;
        TransListFilter filter;
        TransTypeFilterPanel panel(&selection, &filter);
        panel.show();
        QCOMPARE(panel.groupChip(group)->text(), label);
        QTest::mouseClick(panel.groupChip(group), Qt::LeftButton);
        QCOMPARE(filter.typerefs, kinds);
        QVERIFY(panel.typeChip(S::ALL));
        QCOMPARE(panel.typeSection()->findChildren<QToolButton *>().size(), 1);
        QTest::mouseClick(panel.typeChip(S::ALL), Qt::LeftButton);
        QCOMPARE(filter.typerefs, kinds);
    }

    // The labels in the language of the moment.
    void labels()
    {
        const QList<std::tuple<QString, QString, QString>> expected {
            {u"ku"_s, u"وەسڵه کان"_s, u"وەرگرتن"_s},
            {u"fa"_s, u"فاکتورها"_s, u"دریافت"_s},
        };
        for (const auto &[language, invoices, receive] : expected) {
            QVERIFY(kv::loadLocalizedTexts(language));
            QCOMPARE(transTypeFilterGroupLabel(M::FACTORS), invoices);
            QCOMPARE(transTypeFilterOptionLabel(S::Rec), receive);
        }
        QVERIFY(kv::loadLocalizedTexts(u"fa"_s));
    }
};

QTEST_MAIN(TestTransTypeFilterPanel)
#include "test_trans_type_filter_panel.moc"
