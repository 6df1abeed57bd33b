// Money in several currencies with the program as main starts it: the manager signs in
// against a shop with three currencies, opens the market screen from the home page's menu,
// adds a rate by keys, a rate typed wrong is refused on screen, and a stock correction is
// booked on the wastage screen.

#include "features/events/markets/market_pages.h"
#include "features/events/wastage/wastage_page.h"
#include "features/routes.h"
#include "widgets/entity_picker_field.h"
#include "desk_steps.h"
#include "journey.h"
#include "models/market.h"
#include "core/number_format.h"
#include "widgets/error_message_dialog.h"
#include "widgets/selector_list_view.h"

#include <QJsonArray>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
QJsonObject currencyRow(qint64 id, const QString &name)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"golobalName"_s, u"C%1"_s.arg(id)}};
}

// Typed as a keyboard of that script would: one key event per letter.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

SelectorPickerDialog *openPicker()
{
    return qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget());
}
} // namespace

class TestCurrencyJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managerKeepsRates()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY2(test::Journey::keyringAvailable(), "the credential store is not reachable");
        j.peer.control({{u"catalogue"_s,
                         QJsonObject {{u"currencies"_s,
                                       QJsonArray {currencyRow(1, u"dinar"_s),
                                                   currencyRow(2, u"dollar"_s),
                                                   currencyRow(3, u"euro"_s)}}}}});
        j.peer.setSettingRow(u"CurrencyDefualtID"_s, u"3"_s);

        // The sign-in loads the currencies with the default the server names.
        QVERIFY(j.signInThroughPage(u"manager"_s, u"manager-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QCOMPARE(currencyTable().size(), 3);
        QCOMPARE(defaultCurrency().id, 3);
        QCOMPARE(defaultCurrency().name, u"euro"_s);
        QVERIFY(multiCurrency());

        // More → "Market": the rates as cards.
        QVERIFY(j.clickMore(MoreEntry::market));
        QTRY_VERIFY(j.pageAs<MarketListPage>());
        auto *market = j.pageAs<MarketListPage>();
        QTRY_VERIFY(market->ratioField(1, false));

        // A rate typed as "1.5.2" is refused on screen and nothing is sent.
        QLineEdit *divisor = market->ratioField(1, false);
        divisor->setFocus();
        divisor->selectAll();
        QTest::keyClicks(divisor, u"1.5.2"_s);
        QTest::mouseClick(market->cardButton(1, true), Qt::LeftButton);
        ErrorMessageDialog *refusal = nullptr;
        QTRY_VERIFY((refusal = j.window()->findChild<ErrorMessageDialog *>()) != nullptr);
        QVERIFY(refusal->findChildren<QLabel *>().size() > 0);
        refusal->close();
        QCOMPARE(j.peer.requestCount(u"MarketUpdate"_s), 0);

        // "Add Market": dollar to euro, chosen in the currency picker by keys, 1 ÷ 0.92.
        QTest::mouseClick(market->addButton(), Qt::LeftButton);
        QTRY_VERIFY(market->openForm());
        auto *form = qobject_cast<MarketFormDialog *>(market->openForm());
        QVERIFY(form);
        const auto pick = [&](QPushButton *box, int row) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            SelectorPickerDialog *picker = nullptr;
            QTRY_VERIFY((picker = openPicker()) != nullptr);
            QTRY_COMPARE(picker->view()->list()->model()->rowCount(), 3);
            QListView *tiles = picker->view()->list();
            tiles->setFocus();
            tiles->setCurrentIndex(tiles->model()->index(row, 0));
            QTest::keyClick(tiles, Qt::Key_Return);
            QTRY_VERIFY(!openPicker());
        };
        pick(form->fromButton(), 1);
        QTRY_COMPARE(form->fromButton()->text(), u"dollar"_s);
        pick(form->toButton(), 2);
        QTRY_COMPARE(form->toButton()->text(), u"euro"_s);
        QLineEdit *d = form->ratioField(false);
        d->setFocus();
        d->selectAll();
        QTest::keyClicks(d, u"0.92"_s);
        QTest::keyClick(d, Qt::Key_Return);
        QTRY_COMPARE(j.serverRows(u"markets"_s).size(), 2);
        const QJsonObject added = j.serverRows(u"markets"_s).last().toObject();
        QCOMPARE(added.value(u"currencyFromRef"_s).toInt(), 2);
        QCOMPARE(added.value(u"currencyToRef"_s).toInt(), 3);
        QCOMPARE(added.value(u"currencyRatioD"_s).toDouble(), 0.92);
        QTRY_VERIFY(std::any_of(marketRates().cbegin(), marketRates().cend(), [&](const Market &m) {
            return m.id == added.value(u"id"_s).toInteger();
        }));

        // Closed with Escape, the list shows the new rate.
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_VERIFY(market->ratioField(added.value(u"id"_s).toInteger(), false));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // The wastage screen from the home page: 2 cartons (12 each) of the green tea, picked
        // by typing, booked as a surplus.
        QVERIFY(test::tapHomeTile(j, Tr {u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s}));
        QTRY_VERIFY(j.pageAs<WastagePage>());
        auto *wastage = j.pageAs<WastagePage>();
        QLineEdit *bar = wastage->productField()->bar();
        bar->setFocus();
        typeText(bar, u"چای"_s);
        QTRY_VERIFY(wastage->productField()->panelList()->model()->rowCount() > 0);
        QTRY_COMPARE(wastage->productField()->panelList()->model()->index(0, 0).data().toString(),
                     u"چای سبز"_s);
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(wastage->productField()->panelList(), Qt::Key_Return);
        QTRY_COMPARE(wastage->state()->product.id, 1);
        const double stock = wastage->state()->stockNow();
        QTest::keyClick(bar, Qt::Key_Tab); // Tab leaves the product field
        QComboBox *unit = wastage->unitChoice();
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Down);
        QTRY_COMPARE(wastage->state()->unitName, u"کارتن"_s);
        wastage->quantityField()->setFocus();
        QTest::keyClicks(wastage->quantityField(), u"2"_s);
        QComboBox *kind = wastage->kindChoice();
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Down);
        QTest::keyClick(kind, Qt::Key_Down);
        QTRY_COMPARE(wastage->state()->type, std::optional<qint64>(21));
        QCOMPARE(wastage->state()->stockAfter(), stock + 24);
        QTest::mouseClick(wastage->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(j.serverRows(u"wastages"_s).size(), 1);
        const QJsonObject booked = j.serverRows(u"wastages"_s).first().toObject();
        QCOMPARE(booked.value(u"productRef"_s).toInt(), 1);
        QCOMPARE(booked.value(u"value"_s).toDouble(), 2.0);
        QCOMPARE(booked.value(u"unitRatio"_s).toInt(), 12);
        QCOMPARE(booked.value(u"type"_s).toInt(), 21);
        QCOMPARE(booked.value(u"currencyRef"_s).toInt(), 3);
    }
};

QTEST_MAIN(TestCurrencyJourneys)
#include "test_currency_journeys.moc"
