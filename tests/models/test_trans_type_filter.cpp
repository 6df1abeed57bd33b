// The kinds of journal line each choice of the type filter asks for.

#include "models/trans_type_filter.h"

#include <QTest>

using namespace kv;
using T = TransType;
using M = MainFilterType;
using S = SubFilterType;

// Lets a list of kinds be a column of the data table, whose cells are stored and fetched by meta
// type.
Q_DECLARE_METATYPE(QList<kv::TransType>)

class TestTransTypeFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        // Both filters travel as int and are cast back in kinds(), so only the list of kinds needs
        // a meta type of its own.
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QList<TransType>>("kinds");
        // QCOMPARE compares lists element by element, so the order inside these lists is part of
        // what is expected.
        const QList<T> rec {T::CashRec, T::CardRec, T::CardRecDoc, T::CashRecDoc, T::FishRec, T::FishRecDoc};
        const QList<T> pay {T::CashPay, T::CardPay, T::CardPayDoc, T::CashPayDoc, T::FishPay, T::FishPayDoc};
        const QList<T> invoices {T::PreBuy, T::Buy, T::Sell, T::PreSell, T::RevertBuy, T::RevertSell};
        const auto row = [](const char *name, M m, S s, QList<T> k) {
            QTest::newRow(name) << int(m) << int(s) << k;
        };
        // The group ALL gives an empty list, not a list of every kind, even with Sell as the sub
        // type.
        row("ALL any", M::ALL, S::Sell, {});
        row("RECPAY Rec", M::RECPAY, S::Rec, rec);
        row("RECPAY Pay", M::RECPAY, S::Pay, pay);
        row("RECPAY ALL", M::RECPAY, S::ALL, rec + pay);
        // A sub type from another group narrows nothing: Income under RECPAY gives the same 12
        // kinds as ALL.
        row("RECPAY other", M::RECPAY, S::Income, rec + pay);
        for (const auto &[s, t] : QList<std::pair<S, T>> {{S::Buy, T::Buy}, {S::Sell, T::Sell},
                                                           {S::PreSell, T::PreSell}, {S::PreBuy, T::PreBuy},
                                                           {S::RevertBuy, T::RevertBuy},
                                                           {S::RevertSell, T::RevertSell}})
            QTest::addRow("FACTORS %d", int(s)) << int(M::FACTORS) << int(s) << QList<T> {t};
        row("FACTORS ALL", M::FACTORS, S::ALL, invoices);
        row("FACTORS other", M::FACTORS, S::Rec, invoices);
        row("CHEQUEREC any", M::CHEQUEREC, S::Pay, {T::ChequeRec});
        row("CHEQUEPAY any", M::CHEQUEPAY, S::ALL, {T::ChequePay});
        row("INOUT Income", M::INOUT, S::Income, {T::Income});
        row("INOUT Outgo", M::INOUT, S::Outgo, {T::Outgo});
        row("INOUT other", M::INOUT, S::ALL, {T::Income, T::Outgo});
    }
    void kinds()
    {
        QFETCH(int, main);
        QFETCH(int, sub);
        QFETCH(QList<TransType>, kinds);
        QCOMPARE(transTypesForFilter(MainFilterType(main), SubFilterType(sub)), kinds);
        // The overload for TabTransList is cast from the same int as the main filter, so the
        // numbers of the two enums must agree for the groups tested here.
        if (SubFilterType(sub) == S::ALL)
            QCOMPARE(transTypesForFilter(TabTransList(main)), kinds);
    }

    void typesOfEachGroup()
    {
        QCOMPARE(subFilterTypesOf(M::ALL), QList<S> {S::ALL});
        QCOMPARE(subFilterTypesOf(M::RECPAY), (QList<S> {S::ALL, S::Rec, S::Pay}));
        // The order is checked too, with ALL first. The outer parentheses keep the commas inside
        // the braces from splitting the macro's arguments.
        QCOMPARE(subFilterTypesOf(M::FACTORS),
                 (QList<S> {S::ALL, S::Sell, S::PreSell, S::RevertSell, S::Buy, S::RevertBuy, S::PreBuy}));
        QCOMPARE(subFilterTypesOf(M::CHEQUEREC), QList<S> {S::ALL});
        QCOMPARE(subFilterTypesOf(M::CHEQUEPAY), QList<S> {S::ALL});
        QCOMPARE(subFilterTypesOf(M::INOUT), (QList<S> {S::ALL, S::Income, S::Outgo}));
    }
};

QTEST_MAIN(TestTransTypeFilter)
#include "test_trans_type_filter.moc"
