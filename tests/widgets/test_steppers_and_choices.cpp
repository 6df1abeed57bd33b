/*
 * Checks the form fields that step, choose or switch a value, each by the signals it sends and the
 * value it then holds. A form 1200 wide gives the stepper a text entry, and one 800 wide gives it
 * a button that opens the calculator sheet, so both ways of entering a number are covered.
 * Language, profile and compact numbers are settings shared by the whole process: initTestCase()
 * sets English, and a test that changes them has to put them back for the ones that follow.
 */
#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "form_support.h"
#include "widgets/account_state_field.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/quantity_stepper.h"
#include "widgets/searchable_dropdown.h"
#include "widgets/setting_tiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::Form;
using kv::test::keySheet;
using kv::test::typeInto;

namespace {

// Makes a stepper in the form's window, which owns it. The range is set before the value, so the
// value meets its real bounds.
QuantityStepper *stepper(Form &form, double minimum, double maximum, double value,
                         const QString &label = {})
{
    auto *stepper = new QuantityStepper(&form.window);
    stepper->setName(u"rowheight"_s);
    stepper->setLabel(label);
    stepper->setRange(minimum, maximum);
    stepper->setValue(value);
    form.layout->addWidget(stepper);
    return stepper;
}

// Takes the first argument of each signal in order, so one comparison checks the values, their
// order and that none was sent twice.
QList<double> reported(const QSignalSpy &spy)
{
    QList<double> values;
    for (const QList<QVariant> &args : spy)
        values.append(args.first().toDouble());
    return values;
}

} // namespace

class TestSteppersAndChoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        selectLanguageProfile(u"en"_s);
        loadLocalizedTexts(u"en"_s);
    }

    // A null "typed" leaves the entry untouched. "enter" commits with Return and "leave" by moving
    // the focus away.
    void stepperWide_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<double>>("reports");
        QTest::newRow("plus from the shown 5") << QString() << u"plus"_s << QList<double> {6};
        QTest::newRow("minus from the shown 5") << QString() << u"minus"_s << QList<double> {4};
        // Clamping happens on commit, so one report of 100 is expected and 150 is never sent.
        QTest::newRow("150 is clamped to the maximum")
            << u"150"_s << u"leave"_s << QList<double> {100};
        QTest::newRow("1000 is clamped to the maximum")
            << u"1000"_s << u"enter"_s << QList<double> {100};
        QTest::newRow("0 is clamped to the minimum") << u"0"_s << u"leave"_s << QList<double> {1};
        // Persian and Arabic-Indic digits look alike but are different characters; both have to be
        // read as 42.
        QTest::newRow("persian digits") << u"۴۲"_s << u"leave"_s << QList<double> {42};
        QTest::newRow("arabic-indic digits") << u"٤٢"_s << u"enter"_s << QList<double> {42};
        QTest::newRow("100 is accepted") << u"100"_s << u"enter"_s << QList<double> {100};
        // The button takes over the typed text and steps in one go: 99 becomes 100 with a single
        // report, not 99 followed by 100.
        QTest::newRow("plus on the typed 99") << u"99"_s << u"plus"_s << QList<double> {100};
        // The step would give 101 and is held at 100. It is still reported, because the value was
        // 5 before.
        QTest::newRow("plus on the typed 100 stays at 100")
            << u"100"_s << u"plus"_s << QList<double> {100};
        // Passing through the entry without typing must not count as a change.
        QTest::newRow("unchanged") << QString() << u"leave"_s << QList<double> {};
    }
    void stepperWide()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QList<double>, reports);
        Form form(1200);
        auto *field = stepper(form, 1, 100, 5, u"Row"_s);
        QSignalSpy got(field, &QuantityStepper::valueCommitted);
        form.show();
        // The entry shows the value in Arabic-Indic digits here, so the last check converts its
        // expected text with shownDigits() as well.
        QCOMPARE(field->entry()->text(), u"٥"_s);
        if (!typed.isNull())
            typeInto(field->entry(), typed);
        if (action == u"plus"_s)
            field->plusButton()->click();
        else if (action == u"minus"_s)
            field->minusButton()->click();
        else if (action == u"enter"_s)
            QTest::keyClick(field->entry(), Qt::Key_Return);
        else {
            // The entry must have the focus before it can lose it, and losing it is what commits
            // the text.
            field->entry()->setFocus();
            form.other->setFocus();
        }
        QCOMPARE(reported(got), reports);
        if (!reports.isEmpty()) {
            QCOMPARE(field->value(), reports.last());
            QCOMPARE(field->entry()->text(), kv::test::shownDigits(formatNumber(reports.last())));
        }
    }

    // A compact text is never read back: 1500 shown as 1.5K steps to 1501.
    void stepperStepsFromTheValue_data() { kv::test::profileAndCompactRows(); }
    // Runs for each profile with compact numbers on and off, and the result must be the same for
    // all of them.
    void stepperStepsFromTheValue()
    {
        QFETCH(QString, profile);
        QFETCH(bool, compact);
        selectLanguageProfile(profile);
        loadNumberCompact(compact);
        Form form(1200);
        auto *field = stepper(form, 0, 10000, 1500);
        QSignalSpy got(field, &QuantityStepper::valueCommitted);
        form.show();
        field->entry()->setFocus();
        form.other->setFocus();
        // Focus has gone in and out with nothing typed. Reading the shown text back at this point
        // could have replaced 1500 by whatever the short form says.
        QCOMPARE(got.size(), 0);
        field->plusButton()->click();
        // The settings outlive this test, and a failing QCOMPARE returns at once, so they are
        // restored before the last comparison.
        loadNumberCompact(false);
        selectLanguageProfile(u"en"_s);
        QCOMPARE(reported(got), QList<double> {1501});
    }

    void stepperNarrowBounds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QList<double>>("reports");
        QTest::addColumn<double>("after");
        // At a bound the step changes nothing, and so nothing is reported; a report of the same
        // 100 would fail.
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
        auto *field = stepper(form, 1, 100, value);
        QSignalSpy got(field, &QuantityStepper::valueCommitted);
        form.show();
        // Confirms that the form is narrow enough for the button layout, since otherwise the wide
        // layout would be tested a second time.
        QVERIFY(field->valueButton()->isVisible());
        (plus ? field->plusButton() : field->minusButton())->click();
        QCOMPARE(reported(got), reports);
        QCOMPARE(field->value(), after);
    }

    void stepperNarrowSheet_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<double>>("reports");
        // AC clears the 10 the field starts with, then the keys make 1000, which is clamped only
        // when it reaches the field.
        QTest::newRow("1000 is clamped to 100")
            << QStringList {u"AC"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s} << QList<double> {100};
        QTest::newRow("closed at once") << QStringList {} << QList<double> {};
        QTest::newRow("100") << QStringList {u"AC"_s, u"1"_s, u"0"_s, u"0"_s}
                             << QList<double> {100};
    }
    void stepperNarrowSheet()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<double>, reports);
        Form form(800);
        auto *field = stepper(form, 1, 100, 10);
        QSignalSpy got(field, &QuantityStepper::valueCommitted);
        form.show();
        field->valueButton()->click();
        keySheet(keys);
        QCOMPARE(reported(got), reports);
        // Without a report the field must still hold its first value, 10.
        QCOMPARE(field->value(), reports.isEmpty() ? 10.0 : reports.last());
    }

    void stepperLongLabelStandsAbove()
    {
        Form form(800);
        // 24 and 23 characters stand on either side of the limit: the longer label goes above the
        // buttons, the shorter one stays level with them.
        auto *longLabel = stepper(form, 0, 10, 1, QString(24, u'x'));
        auto *shortLabel = stepper(form, 0, 10, 1, QString(23, u'x'));
        form.show();
        QVERIFY(longLabel->caption()->geometry().bottom()
                < longLabel->plusButton()->geometry().top());
        QCOMPARE(shortLabel->caption()->geometry().center().y(),
                 shortLabel->plusButton()->geometry().center().y());
    }

    // Every change reports, a change of the state alone included.
    void accountStateReportsEveryChange()
    {
        Form form(800);
        // Keeps the three arguments of each signal together, so the amounts can be checked against
        // the state they came with.
        struct Report
        {
            double creditor, debtor;
            AccountStateType state;
        };
        QList<Report> got;
        auto *field = new AccountStateAmountField(&form.window);
        // The amount is kept although the state is UNTOLD. It is not shown yet, and it comes out
        // as the debtor's 250 after the first key.
        field->setValues(250, AccountStateType::UNTOLD);
        field->setLabel(u"Bank Account First Balance"_s);
        field->setLabelAbove(true);
        connect(field, &AccountStateAmountField::changed, this,
                [&](double c, double d, AccountStateType s) {
                    got.append({c, d, s});
                });
        form.layout->addWidget(field);
        form.show();
        QVERIFY(!field->amountButton()->isVisible());
        // A label above the field makes it 100 high; the read-only test below, without that
        // setting, expects 50.
        QCOMPARE(field->height(), 100);

        field->stateList()->setFocus();
        QTest::keyClick(field->stateList(), Qt::Key_Down); // DEBTOR
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.last().state, AccountStateType::DEBTOR);
        QCOMPARE(got.last().debtor, 250.0);
        // The amount stands on the side the state names, and the other side is zero.
        QCOMPARE(got.last().creditor, 0.0);
        QVERIFY(field->amountButton()->isVisible());

        field->amountButton()->click();
        keySheet({u"AC"_s, u"5"_s, u"0"_s, u"0"_s});
        // A new amount alone reports once more and goes to the same side, as the state is still
        // DEBTOR.
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.last().debtor, 500.0);

        QTest::keyClick(field->stateList(), Qt::Key_Down); // CREDITOR
        QCOMPARE(got.size(), 3);
        // Changing sides moves the 500 over without it being entered again.
        QCOMPARE(got.last().creditor, 500.0);
        QCOMPARE(got.last().debtor, 0.0);

        QTest::keyClick(field->stateList(), Qt::Key_Home); // UNTOLD
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.last().state, AccountStateType::UNTOLD);
        // With UNTOLD neither side gets an amount, whatever was entered before.
        QCOMPARE(got.last().creditor + got.last().debtor, 0.0);
    }

    void accountStateReadOnly()
    {
        Form form(800);
        auto *field = new AccountStateAmountField(&form.window);
        field->setValues(10, AccountStateType::DEBTOR);
        field->setLabel(u"the last situation"_s);
        field->setReadOnly(true);
        QSignalSpy changes(field, &AccountStateAmountField::changed);
        form.layout->addWidget(field);
        form.show();
        QCOMPARE(field->height(), 50);
        QTest::mouseClick(field->amountButton(), Qt::LeftButton);
        kv::test::letTurnsPass(); // the turns in which a sheet would open
        // Checked after the turns have passed, because a sheet that opens later would be missed
        // straight after the click.
        QVERIFY(CalculatorSheet::current() == nullptr);
        QVERIFY(!field->stateList()->isEnabled());
        QCOMPARE(changes.size(), 0);
    }

    // The state texts follow a change of language: none is kept from the first one.
    void accountStateTextsFollowTheLanguage()
    {
        loadLocalizedTexts(u"fa"_s);
        selectLanguageProfile(u"fa"_s);
        // Read once in Persian before the change, so that texts kept from the first call would
        // come back below in place of the Kurdish ones.
        const QStringList persian = accountStateTexts();
        loadLocalizedTexts(u"ku"_s);
        // Profile and texts are chosen separately: the list must follow the loaded texts, Kurdish
        // here, and not the English profile.
        selectLanguageProfile(u"en"_s);
        Form form(800);
        auto *field = new AccountStateAmountField(&form.window);
        const QStringList kurdish = accountStateTexts();
        QCOMPARE(field->stateList()->itemText(1), kurdish.at(1));
        // No Persian text may be left among the Kurdish ones; an empty text may be in both and is
        // let through.
        for (const QString &text : persian)
            QVERIFY2(!kurdish.contains(text) || text.isEmpty(), qPrintable(text));
        // Later tests expect English texts, as initTestCase() loaded them.
        loadLocalizedTexts(u"en"_s);
    }

    void dropdownSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Letter case is ignored: "CL" finds "Closed" but not "Cancelled", while "c" finds both,
        // in the order of the items.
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
        auto *dropdown = new SearchableDropdown(&form.window);
        dropdown->setItems({u"Open"_s, u"Closed"_s, u"Cancelled"_s});
        dropdown->setSearchBoxShown(true);
        dropdown->setCaption(u"Status"_s);
        connect(dropdown, &SearchableDropdown::picked, this,
                [&](const QString &v) { chosen.append(v); });
        form.layout->addWidget(dropdown);
        form.show();
        dropdown->button()->click();
        QVERIFY(dropdown->searchBox());
        // For the row with nothing typed this sends no keys, and the whole list must stay.
        QTest::keyClicks(dropdown->searchBox(), typed);
        QCOMPARE(dropdown->shownItems(), shown);
        QTest::keyClick(dropdown->searchBox(), Qt::Key_Return);
        // Return in the search box picks the first item shown, so "c" gives "Closed" even though
        // "Cancelled" matches too.
        QCOMPARE(chosen, QStringList {shown.first()});
        QCOMPARE(dropdown->value(), std::optional<QString>(shown.first()));
        // The menu goes away some event turns after the pick, so this waits before opening it
        // again.
        QTRY_VERIFY(!dropdown->menu());
        // The next opening shows the whole list again.
        dropdown->openMenu();
        // The text typed before must not still filter the new menu.
        QCOMPARE(dropdown->shownItems().size(), 3);
        dropdown->menu()->close();
    }

    void twoDropdownsKeepTwoValues()
    {
        Form form(800);
        auto *status = new SearchableDropdown(&form.window);
        status->setItems({u"Open"_s, u"Closed"_s});
        status->setValue(u"Open"_s);
        auto *kind = new SearchableDropdown(&form.window);
        kind->setItems({u"Sell"_s, u"Buy"_s});
        form.layout->addWidget(status);
        form.layout->addWidget(kind);
        form.show();
        // Neither dropdown was given a name here, and the two must still be told apart.
        QVERIFY(status->objectName() != kind->objectName());
        kind->openMenu();
        // With no value set, the list starts on "Sell", so one Down reaches "Buy".
        QTest::keyClick(kind->menuList(), Qt::Key_Down);
        QTest::keyClick(kind->menuList(), Qt::Key_Return);
        QCOMPARE(kind->value(), std::optional<QString>(u"Buy"_s));
        // A pick in one dropdown must not reach the other, as it would if they shared their state.
        QCOMPARE(status->value(), std::optional<QString>(u"Open"_s));
    }

    // From the search box, Down moves into the list and on through it.
    void dropdownDownMovesIntoTheList()
    {
        Form form(800);
        auto *dropdown = new SearchableDropdown(&form.window);
        dropdown->setItems({u"Open"_s, u"Closed"_s, u"Cancelled"_s});
        dropdown->setSearchBoxShown(true);
        QSignalSpy picked(dropdown, &SearchableDropdown::picked);
        form.layout->addWidget(dropdown);
        form.show();
        dropdown->openMenu();
        // The focus arrives some turns after opening, so each move is waited for before the next
        // key is sent.
        QTRY_VERIFY(dropdown->searchBox()->hasFocus());
        QTest::keyClick(dropdown->searchBox(), Qt::Key_Down);
        QTRY_VERIFY(dropdown->menuList()->hasFocus());
        // The first Down entered the list on "Open", so this second one reaches "Closed".
        QTest::keyClick(dropdown->menuList(), Qt::Key_Down);
        QTest::keyClick(dropdown->menuList(), Qt::Key_Return);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toString(), u"Closed"_s);
    }

    void choiceAndSwitchTilesReport()
    {
        Form form(800);
        QStringList choices;
        QList<bool> switches;
        auto *choice = new ChoiceSettingTile(&form.window);
        choice->setLabel(u"Visit type"_s);
        // The value is set before the items that contain it, and it has to be selected once they
        // arrive.
        choice->setValue(u"B"_s);
        choice->setItems({u"A"_s, u"B"_s, u"C"_s});
        connect(choice, &ChoiceSettingTile::picked, this,
                [&](const QString &v) { choices.append(v); });
        auto *toggle = new SwitchSettingTile(&form.window);
        toggle->setLabel(u"Direct Print"_s);
        toggle->setOptions({true, Qt::gray});
        connect(toggle, &SwitchSettingTile::toggled, this, [&](bool v) { switches.append(v); });
        form.layout->addWidget(choice);
        form.layout->addWidget(toggle);
        form.show();
        QCOMPARE(choice->list()->currentText(), u"B"_s);
        choice->list()->setFocus();
        // The list stands on "B", so one Down gives "C" and one report.
        QTest::keyClick(choice->list(), Qt::Key_Down);
        QCOMPARE(choices, QStringList {u"C"_s});
        QTest::mouseClick(toggle->toggle(), Qt::LeftButton);
        toggle->toggle()->setFocus();
        QTest::keyClick(toggle->toggle(), Qt::Key_Space);
        // The switch starts off, so the mouse turns it on and Space turns it off again, each with
        // its own report.
        QCOMPARE(switches, (QList<bool> {true, false}));
    }
};

QTEST_MAIN(TestSteppersAndChoices)
#include "test_steppers_and_choices.moc"
