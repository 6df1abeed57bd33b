// The shared entry fields as the customer screens use them: a typed Jalali date that is no
// date, the customer filter's range pickers within their bounds and a start after the end
// moving the end, and a balance side with its amount.

#include "../../support/feature_fixture.h"
#include "../../widgets/modal_dialog_support.h"
#include "core/jalali_date.h"
#include "features/customers/customer_filter_panel.h"
#include "widgets/account_state_field.h"
#include "widgets/date_field.h"
#include "widgets/date_range_filter.h"
#include "widgets/jalali_picker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(w, c.toLatin1() ? c.toLatin1() : 'x', Qt::NoModifier);
}

} // namespace

class TestCustomerFieldPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::useProfile(u"fa"_s); }

    // The field reads the typed text itself: month 13 is no date (the core reader would carry
    // it into the next year); the typed text stays for the user to mend.
    void typedDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QDate>("day");
        QTest::newRow("1402/13/01") << u"14021301"_s << false << QDate();
        QTest::newRow("1402/01/15") << u"14020115"_s << true << QDate(2023, 4, 4);
        QTest::newRow("1402/12/30, not a leap year") << u"14021230"_s << false << QDate();
    }
    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isDate);
        QFETCH(QDate, day);
        test::FeatureFixture f;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new MaskedDateField(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(field->isJalali());
        field->entry()->setFocus();
        typeText(field->entry(), typed);
        other->setFocus();
        QTRY_VERIFY(!field->entry()->hasFocus());
        QCOMPARE(field->value().has_value(), isDate);
        if (isDate) {
            QCOMPARE(field->value()->date(), day);
            QVERIFY(field->errorText().isEmpty());
        } else {
            QCOMPARE(field->errorText(), u"مقدار نامعتبر"_s);
            QCOMPARE(field->entry()->text().isEmpty(), false);
        }
    }

    // The customer filter's range: each picker opens from 1 Farvardin 1360 to 1 Farvardin
    // 1450; a start after the end moves the end to it, and the filter takes both.
    void filterRange()
    {
        test::FeatureFixture f;
        CustomerFilterPanelState state;
        CustomerFilterPanel panel(f.context(), &state);
        panel.show();
        DateRangeFilter *range = panel.rangeField()->filter();
        range->selectType(DateRangeType::range);
        QVERIFY(range->fromButton() && range->toButton());

        // From the 1st to the 3rd of this Jalali month, as the owner sets it.
        const QDate today = QDate::currentDate();
        const YearMonthDay j = gregorianToJalali(today.year(), today.month(), today.day());
        const auto day = [&j](int d) { return jalaliToQDate(j.year, j.month, d); };
        range->setRange(DateTime(day(1), 0), DateTime(day(3), 0), DateRangeType::range);
        const auto pick = [](int d, JalaliPickOptions *seen) {
            test::onNextDialog([d, seen](QDialog *dialog) {
                auto *picker = qobject_cast<JalaliPickerDialog *>(dialog);
                QVERIFY(picker);
                *seen = picker->options();
                QTest::mouseClick(picker->grid()->dayButton(d), Qt::LeftButton);
                QTest::mouseClick(picker->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton);
            });
        };
        JalaliPickOptions seen;
        pick(20, &seen);
        QTest::mouseClick(range->toButton(), Qt::LeftButton);
        QCOMPARE(seen.last, (YearMonthDay {1450, 1, 1}));
        QCOMPARE(range->state().rangeTo->date(), day(20));
        pick(10, &seen);
        QTest::mouseClick(range->fromButton(), Qt::LeftButton);
        QCOMPARE(seen.first, (YearMonthDay {1360, 1, 1}));
        QCOMPARE(seen.last, (YearMonthDay {1450, 1, 1}));
        QCOMPARE(range->state().rangeFrom->date(), day(10));
        QCOMPARE(range->state().rangeTo->date(), day(20)); // a start before the end keeps it

        pick(25, &seen);
        QTest::mouseClick(range->fromButton(), Qt::LeftButton);
        const QDate later = day(25);
        QCOMPARE(range->state().rangeFrom->date(), later);
        QCOMPARE(range->state().rangeTo->date(), later); // the end moved to the start
        QCOMPARE(state.filter.dateRange.from->date(), later);
        QCOMPARE(state.filter.dateRange.to->date(), later);
        QCOMPARE(state.filter.dateRange.to->toQDateTime().time(), QTime(23, 59, 59, 999));
    }

    // A balance side and its amount: the amount goes to the chosen side, the other is 0.
    void balanceSide_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("creditor");
        QTest::addColumn<double>("debtor");
        QTest::newRow("DEBTOR 500") << int(AccountStateType::DEBTOR) << 0.0 << 500.0;
        QTest::newRow("CREDITOR 500") << int(AccountStateType::CREDITOR) << 500.0 << 0.0;
    }
    void balanceSide()
    {
        QFETCH(int, state);
        QFETCH(double, creditor);
        QFETCH(double, debtor);
        test::FeatureFixture f;
        AccountStateAmountField field;
        field.setValues(500, AccountStateType::UNTOLD);
        QSignalSpy spy(&field, &AccountStateAmountField::changed);
        field.show();
        field.stateList()->setFocus();
        for (int i = 0; i < state; ++i)
            QTest::keyClick(field.stateList(), Qt::Key_Down);
        QCOMPARE(spy.count(), state);
        QCOMPARE(spy.last().at(0).toDouble(), creditor);
        QCOMPARE(spy.last().at(1).toDouble(), debtor);
        QCOMPARE(spy.last().at(2).value<AccountStateType>(), AccountStateType(state));
    }
};

QTEST_MAIN(TestCustomerFieldPickers)
#include "test_customer_field_pickers.moc"
