#include "core/language_profile.h"
#include "core/texts.h"
#include "form_support.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/quantity_stepper.h"
#include "widgets/selection_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::Form;
using kv::test::keySheet;

class TestSteppersAndChoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        selectLanguageProfile(u"en"_s);
        loadLocalizedTexts(u"en"_s);
    }

    void stepperWide_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<double>>("reports");
        QTest::newRow("plus from the shown 5") << QString() << u"plus"_s << QList<double> {6};
        QTest::newRow("minus from the shown 5") << QString() << u"minus"_s << QList<double> {4};
        QTest::newRow("150 is above the maximum") << u"150"_s << u"leave"_s << QList<double> {};
        QTest::newRow("0 is below the minimum") << u"0"_s << u"leave"_s << QList<double> {};
        QTest::newRow("100 is accepted") << u"100"_s << u"enter"_s << QList<double> {100};
        QTest::newRow("plus on the typed 99") << u"99"_s << u"plus"_s << QList<double> {100};
        QTest::newRow("plus on the typed 100") << u"100"_s << u"plus"_s << QList<double> {};
        QTest::newRow("unchanged") << QString() << u"leave"_s << QList<double> {};
    }
    void stepperWide()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QList<double>, reports);
        Form form(1200);
        QList<double> got;
        auto *stepper = new QuantityStepper(
            u"rowheight"_s, [&](double v) { got.append(v); }, u"Row"_s, 100, 1, 5, &form.window);
        form.layout->addWidget(stepper);
        form.show();
        QCOMPARE(stepper->entry()->text(), u"5"_s);
        if (!typed.isNull()) {
            stepper->entry()->setFocus();
            stepper->entry()->selectAll();
            QTest::keyClicks(stepper->entry(), typed);
        }
        if (action == u"plus"_s)
            stepper->plusButton()->click();
        else if (action == u"minus"_s)
            stepper->minusButton()->click();
        else if (action == u"enter"_s)
            QTest::keyClick(stepper->entry(), Qt::Key_Return);
        else {
            stepper->entry()->setFocus();
            form.other->setFocus();
        }
        QCOMPARE(got, reports);
    }

    void stepperNarrowBounds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QList<double>>("reports");
        QTest::addColumn<double>("after");
        QTest::newRow("plus at the maximum") << 100.0 << true << QList<double> {} << 100.0;
        QTest::newRow("minus at the minimum") << 1.0 << false << QList<double> {} << 1.0;
        QTest::newRow("plus inside") << 50.0 << true << QList<double> {51} << 51.0;
    }
    void stepperNarrowBounds()
    {
        QFETCH(double, value);
        QFETCH(bool, plus);
        QFETCH(QList<double>, reports);
        QFETCH(double, after);
        Form form(800);
        QList<double> got;
        auto *stepper = new QuantityStepper(
            u"cellfontSize"_s, [&](double v) { got.append(v); }, u""_s, 100, 1, value,
            &form.window);
        form.layout->addWidget(stepper);
        form.show();
        QVERIFY(stepper->valueButton()->isVisible());
        (plus ? stepper->plusButton() : stepper->minusButton())->click();
        QCOMPARE(got, reports);
        QCOMPARE(stepper->value(), after);
    }

    void stepperNarrowSheet_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<double>>("reports");
        QTest::newRow("1000 is above 100")
            << QStringList {u"AC"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double> {};
        QTest::newRow("100") << QStringList {u"AC"_s, u"1"_s, u"0"_s, u"0"_s}
                             << QList<double> {100};
    }
    void stepperNarrowSheet()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<double>, reports);
        Form form(800);
        QList<double> got;
        auto *stepper = new QuantityStepper(
            u"headerfontSize"_s, [&](double v) { got.append(v); }, u""_s, 100, 1, 10, &form.window);
        form.layout->addWidget(stepper);
        form.show();
        stepper->valueButton()->click();
        keySheet(keys);
        QCOMPARE(got, reports);
    }

    void stepperLongLabelStandsAbove()
    {
        Form form(800);
        auto *longLabel
            = new QuantityStepper(u"a"_s, {}, QString(24, u'x'), 10, 0, 1, &form.window);
        auto *shortLabel
            = new QuantityStepper(u"b"_s, {}, QString(23, u'x'), 10, 0, 1, &form.window);
        form.layout->addWidget(longLabel);
        form.layout->addWidget(shortLabel);
        form.show();
        QVERIFY(longLabel->label()->geometry().bottom()
                < longLabel->plusButton()->geometry().top());
        QCOMPARE(shortLabel->label()->geometry().center().y(),
                 shortLabel->plusButton()->geometry().center().y());
    }

    // Every change reports, a change of the state alone included.
    void accountStateReportsEveryChange()
    {
        Form form(800);
        struct Report
        {
            double creditor, debtor;
            AccountStateType state;
        };
        QList<Report> got;
        auto *field = new AccountStateAmountField(
            250, AccountStateType::UNTOLD, u"Bank Account First Balance"_s, false, true,
            [&](double c, double d, AccountStateType s) {
                got.append({c, d, s});
            },
            &form.window);
        form.layout->addWidget(field);
        form.show();
        QVERIFY(!field->amountButton()->isVisible());
        QCOMPARE(field->height(), 100);

        field->stateList()->setFocus();
        QTest::keyClick(field->stateList(), Qt::Key_Down); // DEBTOR
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.last().state, AccountStateType::DEBTOR);
        QCOMPARE(got.last().debtor, 250.0);
        QCOMPARE(got.last().creditor, 0.0);
        QVERIFY(field->amountButton()->isVisible());

        field->amountButton()->click();
        keySheet({u"AC"_s, u"5"_s, u"0"_s, u"0"_s});
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.last().debtor, 500.0);

        QTest::keyClick(field->stateList(), Qt::Key_Down); // CREDITOR
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.last().creditor, 500.0);
        QCOMPARE(got.last().debtor, 0.0);

        QTest::keyClick(field->stateList(), Qt::Key_Home); // UNTOLD
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.last().state, AccountStateType::UNTOLD);
        QCOMPARE(got.last().creditor + got.last().debtor, 0.0);
    }

    void accountStateReadOnly()
    {
        Form form(800);
        int reports = 0;
        auto *field = new AccountStateAmountField(
            10, AccountStateType::DEBTOR, u"the last situation"_s, true, false,
            [&](double, double, AccountStateType) { ++reports; }, &form.window);
        form.layout->addWidget(field);
        form.show();
        QCOMPARE(field->height(), 50);
        QTest::mouseClick(field->amountButton(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(CalculatorSheet::current() == nullptr);
        QVERIFY(!field->stateList()->isEnabled());
        QCOMPARE(reports, 0);
    }

    void dropdownSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("capitals") << u"CL"_s << QStringList {u"Closed"_s};
        QTest::newRow("lower-case c") << u"c"_s << QStringList {u"Closed"_s, u"Cancelled"_s};
        QTest::newRow("nothing typed")
            << QString() << QStringList {u"Open"_s, u"Closed"_s, u"Cancelled"_s};
    }
    void dropdownSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Form form(800);
        QStringList chosen;
        auto *dropdown = new SearchableDropdown(
            &SearchableDropdown::containsIgnoringCase, {u"Open"_s, u"Closed"_s, u"Cancelled"_s},
            true, std::nullopt, [&](const QString &v) { chosen.append(v); }, u"Status"_s,
            &form.window);
        form.layout->addWidget(dropdown);
        form.show();
        dropdown->button()->click();
        QVERIFY(dropdown->searchBox());
        QTest::keyClicks(dropdown->searchBox(), typed);
        QCOMPARE(dropdown->shownItems(), shown);
        QTest::keyClick(dropdown->searchBox(), Qt::Key_Return);
        QCOMPARE(chosen, QStringList {shown.first()});
        QCOMPARE(dropdown->value(), std::optional<QString>(shown.first()));
        QTRY_VERIFY(!dropdown->menu());
        // The next opening shows the whole list again.
        dropdown->openMenu();
        QCOMPARE(dropdown->shownItems().size(), 3);
        dropdown->menu()->close();
    }

    void twoDropdownsKeepTwoValues()
    {
        Form form(800);
        auto *status = new SearchableDropdown(&SearchableDropdown::containsIgnoringCase,
                                              {u"Open"_s, u"Closed"_s}, false, u"Open"_s, {}, {},
                                              &form.window);
        auto *kind = new SearchableDropdown(&SearchableDropdown::containsIgnoringCase,
                                            {u"Sell"_s, u"Buy"_s}, false, std::nullopt, {}, {},
                                            &form.window);
        form.layout->addWidget(status);
        form.layout->addWidget(kind);
        form.show();
        QVERIFY(status->objectName() != kind->objectName());
        kind->openMenu();
        QTest::keyClick(kind->menuList(), Qt::Key_Down);
        QTest::keyClick(kind->menuList(), Qt::Key_Return);
        QCOMPARE(kind->value(), std::optional<QString>(u"Buy"_s));
        QCOMPARE(status->value(), std::optional<QString>(u"Open"_s));
    }

    void choiceAndSwitchTilesReport()
    {
        Form form(800);
        QStringList choices;
        QList<bool> switches;
        auto *choice = new ChoiceSettingTile(
            u"B"_s, u"Visit type"_s, {u"A"_s, u"B"_s, u"C"_s}, {},
            [&](const QString &v) { choices.append(v); }, &form.window);
        auto *toggle = new SwitchSettingTile(
            false, u"Direct Print"_s, true, Qt::gray, [&](bool v) { switches.append(v); },
            &form.window);
        form.layout->addWidget(choice);
        form.layout->addWidget(toggle);
        form.show();
        QCOMPARE(choice->list()->currentText(), u"B"_s);
        choice->list()->setFocus();
        QTest::keyClick(choice->list(), Qt::Key_Down);
        QCOMPARE(choices, QStringList {u"C"_s});
        QTest::mouseClick(toggle->toggle(), Qt::LeftButton);
        toggle->toggle()->setFocus();
        QTest::keyClick(toggle->toggle(), Qt::Key_Space);
        QCOMPARE(switches, (QList<bool> {true, false}));
    }
};

QTEST_MAIN(TestSteppersAndChoices)
#include "test_steppers_and_choices.moc"
