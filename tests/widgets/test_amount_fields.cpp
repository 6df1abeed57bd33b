/*
 * Drives the amount and percent fields with key, mouse and focus events and checks what they show,
 * what they report and when. Each field test puts a Form on the stack, adds one field to it and
 * steers the field's layout by the window width: from 1100 up the entries show, and below that the
 * buttons that open the calculator sheet. Where reports matter, a signal spy is attached after the
 * starting values are set, so it counts only what the test itself causes. The language profile and
 * the two compact settings are shared by all tests, so a test that needs others selects them
 * before it builds its field.
 */
#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "form_support.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/icons.h"
#include "widgets/percent_field.h"
#include "widgets/widget_style.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::Form;
using kv::test::keySheet;
using kv::test::shownDigits;
using kv::test::typeInto;

namespace {

// The field is a child of the form's window and is deleted with it, so the returned pointer must
// not outlive the form. With money false the field holds a plain number, which has a compact
// setting of its own; tests over compact therefore load both settings.
AmountField *amountField(Form &form, double value, bool money = true)
{
    auto *field = new AmountField(&form.window);
    field->setMoney(money);
    field->setName(u"amount"_s);
    field->setValue(value);
    form.layout->addWidget(field);
    return field;
}

// The three values are set as given, so callers pass a matching set such as 10 % of 200 = 20. Mind
// the order: setValues takes percent, base, amount, while valuesCommitted reports the amount first
// and the percent second. The name set here is the prefix of the inner entries' object names, as
// in "discountpercent".
PercentField *percentField(Form &form, double percent, double base, double amount)
{
    auto *field = new PercentField(&form.window);
    field->setName(u"discount"_s);
    field->setLabel(u"Discount"_s);
    field->setValues(percent, base, amount);
    form.layout->addWidget(field);
    return field;
}

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration. A slot whose name ends in
// _data is not a test but fills the table for the slot of the same name, which then runs once per
// row.
class TestAmountFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every row of a table. Tests switch the profile or turn compact on
    // without switching back, so the expectations written in Persian digits and full numbers
    // depend on this reset. The texts are loaded as well because one test compares a Persian
    // notice word for word.
    void init()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
        loadMoneyCompact(false);
        loadNumberCompact(false);
    }
    // init() only runs ahead of a test, so compact settings left on by the last one are put back
    // here.
    void cleanupTestCase()
    {
        loadMoneyCompact(false);
        loadNumberCompact(false);
    }

    void amountCommitsOnEachTrigger_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("focus loss") << u"focus"_s;
        QTest::newRow("enter") << u"enter"_s;
        QTest::newRow("icon button") << u"icon"_s;
    }
    void amountCommitsOnEachTrigger()
    {
        QFETCH(QString, trigger);
        Form form(1200);
        auto *field = amountField(form, 10);
        AmountField::Options options;
        // Without an icon in the options there would be nothing for the "icon button" row to
        // click.
        options.icon = materialIcon(IconCode::Add);
        field->setOptions(options);
        field->setLabel(u"Amount"_s);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        QVERIFY(field->entry()->isVisible());
        QCOMPARE(field->entry()->text(), u"۱۰"_s);
        QCOMPARE(field->entry()->layoutDirection(), Qt::LeftToRight);

        typeInto(field->entry(), u"1234567"_s);
        QCOMPARE(reports.size(), 0); // nothing while typing
        QCOMPARE(field->entry()->text(), u"۱,۲۳۴,۵۶۷"_s);
        // click() on a button does not move the focus, so the icon row proves that the button
        // commits by itself and not through the entry losing the focus.
        if (trigger == u"focus"_s)
            form.other->setFocus();
        else if (trigger == u"enter"_s)
            QTest::keyClick(field->entry(), Qt::Key_Return);
        else
            field->iconButton()->click();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first().toDouble(), 1234567.0);
        QCOMPARE(field->value(), 1234567.0);
        // Enter and then leaving is one edit, one report.
        form.other->setFocus();
        // In the focus row the second entry already has the focus and the call above changes
        // nothing. In the other two rows it is a real focus loss after a commit, which must stay
        // silent.
        QCOMPARE(reports.size(), 1);
    }

    void amountReportsOnlyChanges()
    {
        Form form(1200);
        auto *field = amountField(form, 25, false);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        field->entry()->setFocus();
        form.other->setFocus(); // unchanged: nothing
        QCOMPARE(reports.size(), 0);
        // An emptied entry commits as 0. That differs from the 25 the field started with, so it
        // counts as a change and is reported.
        typeInto(field->entry(), u""_s);
        QCOMPARE(field->entry()->text(), u""_s);
        form.other->setFocus(); // emptied: 0
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first().toDouble(), 0.0);
    }

    // Entering and leaving a field without typing keeps its value exactly, whatever its text
    // shows (compact, rounded to the profile's decimals).
    void focusPassKeepsTheValue_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("money");
        QTest::addColumn<double>("value");
        for (const QString &profile : {u"fa"_s, u"en"_s}) {
            for (bool compact : {false, true}) {
                const QByteArray tag = profile.toLatin1() + (compact ? " compact " : " full ");
                QTest::newRow(tag + "amount 1,234,567") << profile << compact << true << 1234567.0;
                QTest::newRow(tag + "number 1500") << profile << compact << false << 1500.0;
                // No entry text can hold this value: typed amounts have no decimals under "fa" and
                // at most four under "en". A field that read its own text back on leaving would
                // change the value, and this row would catch it.
                QTest::newRow(tag + "amount 1234.56789")
                    << profile << compact << true << 1234.56789;
            }
        }
    }
    void focusPassKeepsTheValue()
    {
        QFETCH(QString, profile);
        QFETCH(bool, compact);
        QFETCH(bool, money);
        QFETCH(double, value);
        selectLanguageProfile(profile);
        loadMoneyCompact(compact);
        loadNumberCompact(compact);
        Form form(1200);
        auto *field = amountField(form, value, money);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        // Taken after the window shows and before the first focus, so the last comparison also
        // catches a text that is reformatted on entry and not restored on leaving.
        const QString shown = field->entry()->text();
        field->entry()->setFocus();
        form.other->setFocus();
        field->entry()->setFocus();
        // Enter commits an edited entry; without an edit it must be as silent as a focus loss.
        QTest::keyClick(field->entry(), Qt::Key_Return);
        form.other->setFocus();
        QCOMPARE(reports.size(), 0);
        QCOMPARE(field->value(), value);
        QCOMPARE(field->entry()->text(), shown);
    }

    // Digits of the three scripts, and both decimal signs, under both profiles.
    void digitsOfEveryScript_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("latinShown");
        QTest::addColumn<double>("committed");
        for (const QString &profile : {u"fa"_s, u"en"_s}) {
            const QByteArray tag = profile.toLatin1() + ": ";
            // The expected text is written in Latin digits and turned into the profile's own by
            // shownDigits(), so the same row serves both profiles.
            QTest::newRow(tag + "latin") << profile << u"1234"_s << u"1,234"_s << 1234.0;
            QTest::newRow(tag + "persian") << profile << u"۱۲۳۴"_s << u"1,234"_s << 1234.0;
            QTest::newRow(tag + "arabic-indic") << profile << u"١٢٣٤"_s << u"1,234"_s << 1234.0;
            QTest::newRow(tag + "mixed") << profile << u"1۲٣4"_s << u"1,234"_s << 1234.0;
        }
        // The Persian entries take whole amounts; the Kurdish ones both decimal signs.
        QTest::newRow("en: point") << u"en"_s << u"١٢.٥"_s << u"12.5"_s << 12.5;
        QTest::newRow("en: arabic decimal sign") << u"en"_s << u"۱۲٫۵"_s << u"12.5"_s << 12.5;
        // Only the sign is refused and the digit after it is still taken, so 12.5 ends up as 125,
        // ten times what was meant. That is why the field has to show a notice.
        QTest::newRow("fa: point refused") << u"fa"_s << u"۱۲٫۵"_s << u"125"_s << 125.0;
        QTest::newRow("fa: latin point refused") << u"fa"_s << u"12.5"_s << u"125"_s << 125.0;
    }
    void digitsOfEveryScript()
    {
        QFETCH(QString, profile);
        QFETCH(QString, typed);
        QFETCH(QString, latinShown);
        QFETCH(double, committed);
        selectLanguageProfile(profile);
        Form form(1200);
        // Starts at 0 because a field reports only changes: every row commits another number, so
        // exactly one report can be expected.
        auto *field = amountField(form, 0);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        typeInto(field->entry(), typed);
        QCOMPARE(field->entry()->text(), shownDigits(latinShown));
        // A refused decimal sign is said beside the field until the value is committed.
        const bool refused = profile == u"fa"_s
            && (typed.contains(u'.') || typed.contains(u'٫'));
        QCOMPARE(field->notice()->isVisible(), refused);
        if (refused)
            QCOMPARE(field->notice()->text(), u"فقط عدد صحیح؛ ممیز پذیرفته نمی‌شود"_s);
        form.other->setFocus();
        // The notice goes with the commit, here caused by the focus loss, and not with the next
        // accepted key.
        QVERIFY(!field->notice()->isVisible());
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first().toDouble(), committed);
    }

    // Keys that would leave a text that reads back as another number are refused.
    void refusedKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("latinShown");
        // The refused letters leave the point standing at the end; "1." must stay as it is, since
        // decimals may still follow.
        QTest::newRow("letters after the point") << u"1.ab"_s << u"1."_s;
        // The minus is dropped and the 5 still lands behind the point, giving 1.5 and not a
        // negative number.
        QTest::newRow("minus after the point") << u"1.-5"_s << u"1.5"_s;
        QTest::newRow("space after the point") << u"1. 5"_s << u"1.5"_s;
        // The first 19 digits are 9223372036854775807, the largest signed 64-bit number. The
        // twentieth would go past it and is refused, leaving the number before it unchanged.
        QTest::newRow("past 64 bits")
            << u"92233720368547758079"_s << u"9,223,372,036,854,775,807"_s;
    }
    void refusedKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, latinShown);
        selectLanguageProfile(u"en"_s);
        Form form(1200);
        auto *field = amountField(form, 0);
        form.show();
        typeInto(field->entry(), typed);
        QCOMPARE(field->entry()->text(), shownDigits(latinShown));
        // Checked without a commit: what the entry reads from its own text must equal what the
        // parser reads from the expected one, grouping commas included.
        QCOMPARE(field->entry()->typedValue(), parseDecimalText(latinShown));
    }

    void kurdishGrouping()
    {
        selectLanguageProfile(u"en"_s);
        Form form(1200);
        auto *field = amountField(form, 0);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        typeInto(field->entry(), u"1234.56789"_s);
        // The fifth decimal is cut, not rounded: rounding 1234.56789 to four places would show
        // 1,234.5679. The committed value below is the cut one too.
        QCOMPARE(field->entry()->text(), shownDigits(u"1,234.5678"_s));
        QTest::keyClick(field->entry(), Qt::Key_Return);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first().toDouble(), 1234.5678);
    }

    // Numbers stand at the trailing edge of their column: the left in a right-to-left form.
    void amountsAlignToTheTrailingEdge()
    {
        Form form(1200);
        form.window.setLayoutDirection(Qt::RightToLeft);
        auto *field = amountField(form, 5);
        form.show();
        // The entry itself always lays out left to right, as amountCommitsOnEachTrigger checks, so
        // the side has to come from the form around it. The mask removes the vertical flags that
        // alignment() also returns.
        QCOMPARE(field->entry()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        Form ltr(1200);
        auto *other = amountField(ltr, 5);
        ltr.show();
        QCOMPARE(other->entry()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    // At 800 the field shows its sheet button instead of the entry, so a click on that button is
    // the way in that read-only has to close.
    void readOnlyTakesNoInput()
    {
        Form form(800);
        auto *field = amountField(form, 5);
        field->setReadOnly(true);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        QTest::mouseClick(field->sheetButton(), Qt::LeftButton);
        kv::test::letTurnsPass(); // the turns in which a sheet would open
        QVERIFY(CalculatorSheet::current() == nullptr);
        QCOMPARE(reports.size(), 0);
    }

    void amountNarrowUsesSheet_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("reported");
        // Closing the sheet reports even an unchanged value, unlike the entry of the wide layout,
        // which stays silent without an edit.
        QTest::newRow("closed at once reports the value") << QStringList {} << 20.0;
        // AC clears the 20 the sheet opens with. No "=" is pressed, so closing alone must commit
        // what was keyed.
        QTest::newRow("keyed value") << QStringList {u"AC"_s, u"5"_s, u"0"_s, u"0"_s} << 500.0;
        // The sheet starts from the field's value: 20 + 5 = 25.
        QTest::newRow("sum") << QStringList {u"+"_s, u"5"_s, u"="_s} << 25.0;
    }
    void amountNarrowUsesSheet()
    {
        QFETCH(QStringList, keys);
        QFETCH(double, reported);
        // One pixel below the width at which the entry appears.
        Form form(1099);
        auto *field = amountField(form, 20);
        QSignalSpy reports(field, &AmountField::valueCommitted);
        form.show();
        QVERIFY(field->sheetButton()->isVisible());
        QVERIFY(!field->entry()->isVisible());
        field->sheetButton()->click();
        keySheet(keys);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first().toDouble(), reported);
        QCOMPARE(field->sheetButton()->text(), shownDigits(plainAmountText(reported)));
    }

    // The keypad's operator keys are drawn on a tint of the theme's highlight, whose hue
    // follows the theme's seed: their text reads at 4.5:1 on a dark hue as on a light one.
    void keypadOperatorsReadOnEveryHighlight_data()
    {
        QTest::addColumn<QColor>("highlight");
        QTest::newRow("dark blue") << QColor(0, 0, 139);
        QTest::newRow("blue") << QColor(0x1a, 0x3c, 0xc8);
        QTest::newRow("purple") << QColor(0x6b, 0x2f, 0xa0);
        QTest::newRow("yellow") << QColor(0xf0, 0xd0, 0x20);
        QTest::newRow("black") << QColor(Qt::black);
    }
    void keypadOperatorsReadOnEveryHighlight()
    {
        QFETCH(QColor, highlight);
        QWidget context;
        QPalette palette = context.palette();
        palette.setColor(QPalette::Highlight, highlight);
        // Both theme builders are handed this widget, so the highlight reaches them through its
        // palette and must be set before the loop.
        context.setPalette(palette);
        for (const CalculatorTheme &theme :
             {buildCalculatorTheme(&context), buildFormKeypadTheme(&context)})
            QVERIFY2(contrastRatio(theme.operatorText, theme.operatorBackground) >= 4.5,
                     qPrintable(theme.operatorBackground.name()));
    }

    void layoutFollowsWindowWidth()
    {
        Form form(1100);
        auto *field = amountField(form, 1);
        form.show();
        QVERIFY(field->entry()->isVisible());
        form.window.resize(1099, 600);
        // The switch may come some event turns after the resize, so the button is waited for; once
        // it shows, the entry must already be gone.
        QTRY_VERIFY(field->sheetButton()->isVisible());
        QVERIFY(!field->entry()->isVisible());
    }

    void percentWide_data()
    {
        QTest::addColumn<QString>("percentText");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QList<double>>("report");
        // Reports list the amount first: 15 % of the base 200 is 30, hence {30, 15}. A null text
        // in a row means that the entry is not typed into at all.
        QTest::newRow("percent recomputes the amount")
            << u"15"_s << QString() << QList<double> {30, 15};
        // A typed amount stands on its own, so the percent falls to 0 and is not worked out
        // backwards as 25.
        QTest::newRow("typed amount wins") << QString() << u"50"_s << QList<double> {50, 0};
        QTest::newRow("untouched commits nothing") << QString() << QString() << QList<double> {};
    }
    void percentWide()
    {
        QFETCH(QString, percentText);
        QFETCH(QString, amountText);
        QFETCH(QList<double>, report);
        Form form(1200);
        auto *field = percentField(form, 10, 200, 20);
        QSignalSpy reports(field, &PercentField::valuesCommitted);
        form.show();
        QCOMPARE(field->percentEntry()->objectName(), u"discountpercent"_s);
        field->percentEntry()->setFocus();
        if (!percentText.isNull())
            typeInto(field->percentEntry(), percentText);
        // Moving between the two entries commits nothing.
        field->amountEntry()->setFocus();
        QCOMPARE(reports.size(), 0);
        if (!amountText.isNull())
            typeInto(field->amountEntry(), amountText);
        form.other->setFocus();
        QCOMPARE(reports.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty()) {
            QCOMPARE(reports.first().at(0).toDouble(), report.at(0));
            QCOMPARE(reports.first().at(1).toDouble(), report.at(1));
        }
        QCOMPARE(field->amountEntry()->text(), shownDigits(plainAmountText(field->amount())));
    }

    // Base 12345 at 7 % shows the rounded 864; passing through keeps (864.15, 7), under both
    // profiles and both compact settings.
    void percentFocusPassKeepsThePercent_data() { kv::test::profileAndCompactRows(); }
    void percentFocusPassKeepsThePercent()
    {
        QFETCH(QString, profile);
        QFETCH(bool, compact);
        selectLanguageProfile(profile);
        loadMoneyCompact(compact);
        loadNumberCompact(compact);
        Form form(1200);
        auto *field = percentField(form, 7, 12345, 864.15);
        QSignalSpy reports(field, &PercentField::valuesCommitted);
        form.show();
        field->percentEntry()->setFocus();
        field->amountEntry()->setFocus();
        form.other->setFocus();
        // Had the shown 864 been read back as a typed amount, the field would have reported it and
        // dropped the percent to 0.
        QCOMPARE(reports.size(), 0);
        QCOMPARE(field->percent(), 7.0);
        QCOMPARE(field->amount(), 864.15);
    }

    void percentEnterThenLeaveReportsOnce()
    {
        Form form(1200);
        auto *field = percentField(form, 10, 200, 20);
        QSignalSpy reports(field, &PercentField::valuesCommitted);
        form.show();
        typeInto(field->percentEntry(), u"۲۵"_s);
        QTest::keyClick(field->percentEntry(), Qt::Key_Return);
        form.other->setFocus();
        QCOMPARE(reports.size(), 1);
        // 25 % of the base 200; the amount is the first argument.
        QCOMPARE(reports.first().at(0).toDouble(), 50.0);
        QCOMPARE(reports.first().at(1).toDouble(), 25.0);
    }

    // validatePercent() returns true when the percent is not acceptable: the starting 10 gives
    // false, 101 gives true in Latin and in Arabic-Indic digits. The texts are set through
    // setProgramText(), not typed key by key.
    void percentValidation()
    {
        Form form(1200);
        auto *field = percentField(form, 10, 200, 20);
        form.show();
        QVERIFY(!field->validatePercent());
        for (const QString &bad : {u""_s, u"101"_s, u"١٠١"_s}) {
            field->percentEntry()->setProgramText(bad);
            QVERIFY(field->validatePercent());
        }
    }

    void percentNarrow_data()
    {
        QTest::addColumn<bool>("onPercent");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("percent");
        // 5 % of the base 200 is 10. As in the wide layout, the row below shows that a keyed
        // amount sets the percent to 0.
        QTest::newRow("percent keypad") << true << QStringList {u"AC"_s, u"5"_s} << 10.0 << 5.0;
        QTest::newRow("amount keypad")
            << false << QStringList {u"AC"_s, u"3"_s, u"0"_s} << 30.0 << 0.0;
        // AC alone leaves 0, which is a valid entry: both values are reported as 0, and the old 10
        // % does not come back.
        QTest::newRow("percent keyed to 0") << true << QStringList {u"AC"_s} << 0.0 << 0.0;
    }
    void percentNarrow()
    {
        QFETCH(bool, onPercent);
        QFETCH(QStringList, keys);
        QFETCH(double, amount);
        QFETCH(double, percent);
        Form form(900);
        auto *field = percentField(form, 10, 200, 20);
        QSignalSpy reports(field, &PercentField::valuesCommitted);
        form.show();
        (onPercent ? field->percentButton() : field->amountButton())->click();
        keySheet(keys);
        // The sheet reports once, on closing, and not for each key.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().at(0).toDouble(), amount);
        QCOMPARE(reports.first().at(1).toDouble(), percent);
    }
};

// The class with Q_OBJECT stands in a source file and not in a header, so the moc output has to be
// included after it.
QTEST_MAIN(TestAmountFields)
#include "test_amount_fields.moc"
