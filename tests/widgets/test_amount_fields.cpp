#include "core/language_profile.h"
#include "core/texts.h"
#include "form_support.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/icons.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::Form;
using kv::test::keySheet;

namespace {

void typeInto(QLineEdit *entry, const QString &text)
{
    entry->setFocus();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, text);
}

} // namespace

class TestAmountFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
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
        QList<double> reports;
        AmountField::Options options;
        options.icon = materialIcon(IconCode::Add);
        auto *field = new AmountField(
            true, u"amount"_s, [&](double v) { reports.append(v); }, false, u"Amount"_s, 10,
            options, &form.window);
        form.layout->addWidget(field);
        form.show();
        QVERIFY(field->entry()->isVisible());
        QCOMPARE(field->entry()->text(), u"10"_s);
        QCOMPARE(field->entry()->layoutDirection(), Qt::LeftToRight);

        typeInto(field->entry(), u"1234567"_s);
        QVERIFY(reports.isEmpty()); // nothing while typing
        QCOMPARE(field->entry()->text(), u"1,234,567"_s);
        if (trigger == u"focus"_s)
            form.other->setFocus();
        else if (trigger == u"enter"_s)
            QTest::keyClick(field->entry(), Qt::Key_Return);
        else
            field->iconButton()->click();
        QCOMPARE(reports, QList<double> {1234567});
        QCOMPARE(field->value(), 1234567.0);
    }

    void amountReportsOnlyChanges()
    {
        Form form(1200);
        QList<double> reports;
        auto *field = new AmountField(
            false, u"rate"_s, [&](double v) { reports.append(v); }, false, u""_s, 25, &form.window);
        form.layout->addWidget(field);
        form.show();
        field->entry()->setFocus();
        form.other->setFocus(); // unchanged: nothing
        QVERIFY(reports.isEmpty());
        typeInto(field->entry(), u""_s);
        QCOMPARE(field->entry()->text(), u""_s);
        form.other->setFocus(); // emptied: 0
        QCOMPARE(reports, QList<double> {0});
    }

    void kurdishGrouping()
    {
        selectLanguageProfile(u"en"_s);
        Form form(1200);
        QList<double> reports;
        auto *field = new AmountField(
            true, u"amount"_s, [&](double v) { reports.append(v); }, false, u""_s, 0, &form.window);
        form.layout->addWidget(field);
        form.show();
        typeInto(field->entry(), u"1234.56789"_s);
        QCOMPARE(field->entry()->text(), u"1,234.5678"_s);
        QTest::keyClick(field->entry(), Qt::Key_Return);
        QCOMPARE(reports, QList<double> {1234.5678});
    }

    void readOnlyTakesNoInput()
    {
        Form form(800);
        QList<double> reports;
        auto *field = new AmountField(
            true, u"amount"_s, [&](double v) { reports.append(v); }, true, u""_s, 5, &form.window);
        form.layout->addWidget(field);
        form.show();
        QTest::mouseClick(field->sheetButton(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(CalculatorSheet::current() == nullptr);
        QVERIFY(reports.isEmpty());
    }

    void amountNarrowUsesSheet_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("reported");
        QTest::newRow("closed at once reports the value") << QStringList {} << 20.0;
        QTest::newRow("keyed value") << QStringList {u"AC"_s, u"5"_s, u"0"_s, u"0"_s} << 500.0;
        QTest::newRow("sum") << QStringList {u"+"_s, u"5"_s, u"="_s} << 25.0;
    }
    void amountNarrowUsesSheet()
    {
        QFETCH(QStringList, keys);
        QFETCH(double, reported);
        Form form(1099);
        QList<double> reports;
        auto *field = new AmountField(
            true, u"amount"_s, [&](double v) { reports.append(v); }, false, u""_s, 20,
            &form.window);
        form.layout->addWidget(field);
        form.show();
        QVERIFY(field->sheetButton()->isVisible());
        QVERIFY(!field->entry()->isVisible());
        field->sheetButton()->click();
        keySheet(keys);
        QCOMPARE(reports, QList<double> {reported});
        QCOMPARE(field->sheetButton()->text(), plainAmountText(reported));
    }

    void layoutFollowsWindowWidth()
    {
        Form form(1100);
        auto *field = new AmountField(true, u"amount"_s, {}, false, u""_s, 1, &form.window);
        form.layout->addWidget(field);
        form.show();
        QVERIFY(field->entry()->isVisible());
        form.window.resize(1099, 600);
        QTRY_VERIFY(field->sheetButton()->isVisible());
        QVERIFY(!field->entry()->isVisible());
    }

    void percentWide_data()
    {
        QTest::addColumn<QString>("percentText");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("percent");
        QTest::newRow("percent recomputes the amount") << u"15"_s << QString() << 30.0 << 15.0;
        QTest::newRow("typed amount wins") << QString() << u"50"_s << 50.0 << 0.0;
        QTest::newRow("nothing changed still reports") << QString() << QString() << 20.0 << 10.0;
    }
    void percentWide()
    {
        QFETCH(QString, percentText);
        QFETCH(QString, amountText);
        QFETCH(double, amount);
        QFETCH(double, percent);
        Form form(1200);
        QList<QPair<double, double>> reports;
        auto *field = new PercentField(
            u"discount"_s,
            [&](double a, double p) {
                reports.append({a, p});
            },
            false, u"Discount"_s, 16, 10, 200, 20, Qt::blue, &form.window);
        form.layout->addWidget(field);
        form.show();
        QCOMPARE(field->percentEntry()->objectName(), u"discountpercent"_s);
        field->percentEntry()->setFocus();
        if (!percentText.isNull())
            typeInto(field->percentEntry(), percentText);
        // Moving between the two entries commits nothing.
        field->amountEntry()->setFocus();
        QVERIFY(reports.isEmpty());
        if (!amountText.isNull())
            typeInto(field->amountEntry(), amountText);
        form.other->setFocus();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first(), qMakePair(amount, percent));
        QCOMPARE(field->amountEntry()->text(), plainAmountText(amount));
    }

    void percentValidation()
    {
        Form form(1200);
        auto *field
            = new PercentField(u"tax"_s, {}, false, u""_s, 16, 10, 200, 20, Qt::blue, &form.window);
        form.layout->addWidget(field);
        form.show();
        QVERIFY(!field->validatePercent());
        for (const QString &bad : {u""_s, u"101"_s}) {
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
        QTest::newRow("percent keypad") << true << QStringList {u"AC"_s, u"5"_s} << 10.0 << 5.0;
        QTest::newRow("amount keypad")
            << false << QStringList {u"AC"_s, u"3"_s, u"0"_s} << 30.0 << 0.0;
        QTest::newRow("percent keyed to 0") << true << QStringList {u"AC"_s} << 0.0 << 0.0;
    }
    void percentNarrow()
    {
        QFETCH(bool, onPercent);
        QFETCH(QStringList, keys);
        QFETCH(double, amount);
        QFETCH(double, percent);
        Form form(900);
        QList<QPair<double, double>> reports;
        auto *field = new PercentField(
            u"discount"_s,
            [&](double a, double p) {
                reports.append({a, p});
            },
            false, u""_s, 16, 10, 200, 20, Qt::blue, &form.window);
        form.layout->addWidget(field);
        form.show();
        (onPercent ? field->percentButton() : field->amountButton())->click();
        keySheet(keys);
        QCOMPARE(reports, (QList<QPair<double, double>> {{amount, percent}}));
    }
};

QTEST_MAIN(TestAmountFields)
#include "test_amount_fields.moc"
