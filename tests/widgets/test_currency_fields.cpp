/*
 * Checks the fields that let a user pick a currency or cash box and edit the exchange rate tied to
 * it. Each test fills the shared currency table, and the cash boxes where needed, before it builds
 * a field, because the fields take their choices and rates from there. It then puts the field in a
 * fresh window, drives it by clicks and keys, and compares what the changed signal reported. A
 * rate is a pair of multiplier and divisor of which the field shows one side, and much of the
 * checking is about which side is shown and edited. Language profile, compact money and the tables
 * are shared state that outlives a test, so tests that alter the profile set it back.
 */
#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "form_support.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/currency_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::keySheet;
using kv::test::shownDigits;
using kv::test::typeInto;

namespace {

// One report of a changed signal: the two sides of the rate, and the id of the currency or cash
// box that came with them.
struct Report
{
    double m, d;
    qint64 id;
};

// Replaces the shared currency table with currencies 1 to count; count may be at most 3, the
// number of names. Currency 1 is the default. The single stored rate runs from 1 to 2 as (1,
// 1300), so there is no row for the way back and none for currency 3, which tests about missing
// rates rely on.
void useCurrencies(int count)
{
    QList<Currency> list;
    const QStringList names {u"دینار"_s, u"دولار"_s, u"یورو"_s};
    for (int i = 0; i < count; ++i)
        list.append(initCurrency(i + 1, names.at(i)));
    setCurrencyTable(list);
    setDefaultCurrencyById(1);
    setMultiCurrency(count > 1);
    Market toDollar = initMarket(1, 1300);
    toDollar.id = 7;
    toDollar.currencyFromRef = 1;
    toDollar.currencyToRef = 2;
    setMarketRates({toDollar});
}

} // namespace

// Lets the options travel through a test data column, which stores its values by meta type. The
// macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(kv::CurrencyAmountOptions)

class TestCurrencyFields : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;

private Q_SLOTS:
    // The expected captions and digits below are Persian, so this profile is the one in force
    // unless a test selects another.
    void initTestCase()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }
    // Qt Test calls this before every data row as well as every plain test, so no row sees the
    // widgets of the one before.
    void init()
    {
        m_window = new QWidget;
        m_window->resize(800, 600);
        new QVBoxLayout(m_window);
    }
    // Fields are created with new and added to the window's layout, which makes the window their
    // parent; deleting it frees them too.
    void cleanup() { delete m_window; }

    void variants_data()
    {
        QTest::addColumn<int>("currencies");
        QTest::addColumn<int>("buttons");
        QTest::newRow("one currency: one button") << 1 << 1;
        QTest::newRow("two currencies: two buttons") << 2 << 2;
        QTest::newRow("three: the list") << 3 << 0;
    }
    void variants()
    {
        QFETCH(int, currencies);
        QFETCH(int, buttons);
        useCurrencies(currencies);
        auto *field = new CurrencyAmountField;
        field->setLabel(u"ارز"_s);
        m_window->layout()->addWidget(field);
        m_window->show();
        // Up to two currencies are offered as buttons; with three the buttons give way to a list,
        // which the data marks as 0 buttons.
        QCOMPARE(field->isButtonVariant(), buttons > 0);
        QCOMPARE(field->currencyButtons().size(), buttons);
        if (buttons) {
            QVERIFY(!field->rateRow()->isVisible()); // the default currency has no rate
            QVERIFY(field->currencyButtons().first()->property("chosen").toBool());
        } else {
            // Three currencies plus a closing entry for all of them, so that entry sits at index
            // 3.
            QCOMPARE(field->currencyList()->count(), 4);
            QCOMPARE(field->currencyList()->itemText(3), u"همه"_s);
            QVERIFY(!field->rateButton()->isVisible());
        }
    }

    // What the field shows when built with its options, before any setter runs.
    void optionsSetTheStart_data()
    {
        QTest::addColumn<int>("currencies");
        QTest::addColumn<CurrencyAmountOptions>("options");
        QTest::addColumn<int>("chosen"); // the chosen button or list entry
        QTest::addColumn<QString>("rate"); // "" when the rate is hidden
        QTest::addColumn<QString>("caption"); // "" when none shows
        // Looks the currency up when a row is built, so the table has to be filled first. That is
        // why useCurrencies runs here in the data function, and again with 3 before currency 3 is
        // looked up.
        const auto dollar = [] { return *currencyTable().find(2); };
        useCurrencies(2);
        QTest::newRow("nothing given: the default currency")
            << 2 << CurrencyAmountOptions {} << 0 << QString() << QString();
        QTest::newRow("dollar: its divisor")
            << 2 << CurrencyAmountOptions {.currency = dollar(), .ratioD = 1300} << 1
            << u"۱,۳۰۰"_s << QString();
        QTest::newRow("the multiplier when it is the rate")
            << 2
            << CurrencyAmountOptions {.rateIsMultiplier = true, .currency = dollar(),
                                      .ratioD = 1, .ratioM = 1300}
            << 1 << u"۱,۳۰۰"_s << QString();
        // Same pair as the row above but without rateIsMultiplier, so the field shows the divisor
        // 1 and not 1300: the flag picks the side, not the values.
        QTest::newRow("the divisor when the multiplier is not the rate")
            << 2 << CurrencyAmountOptions {.currency = dollar(), .ratioD = 1, .ratioM = 1300}
            << 1 << u"۱"_s << QString();
        QTest::newRow("rate hidden")
            << 2
            << CurrencyAmountOptions {.currency = dollar(), .ratioD = 1300, .showRate = false}
            << 1 << QString() << QString();
        useCurrencies(3);
        QTest::newRow("the list with its label")
            << 3
            << CurrencyAmountOptions {.currency = *currencyTable().find(3), .label = u"ارز"_s,
                                      .ratioD = 1500}
            << 2 << u"۱,۵۰۰"_s << u"ارز:"_s;
        QTest::newRow("the list without a label: no lone colon")
            << 3 << CurrencyAmountOptions {} << 0 << QString() << QString();
    }
    void optionsSetTheStart()
    {
        QFETCH(int, currencies);
        QFETCH(CurrencyAmountOptions, options);
        QFETCH(int, chosen);
        QFETCH(QString, rate);
        QFETCH(QString, caption);
        // The data function has run to its end before the first row starts and left three
        // currencies in the table, so each row sets its own count again.
        useCurrencies(currencies);
        auto *field = new CurrencyAmountField(options);
        m_window->layout()->addWidget(field);
        m_window->show();
        // Without a currency in the options the field falls back to the default, whose id is 1.
        QCOMPARE(field->currency().id, options.currency ? options.currency->id : 1);
        QCOMPARE(field->label(), options.label);
        // The same index is read as a button or as a list entry, depending on which variant the
        // currency count gives.
        if (field->isButtonVariant()) {
            QVERIFY(field->currencyButtons().at(chosen)->property("chosen").toBool());
            QCOMPARE(field->rateRow()->isVisible(), !rate.isEmpty());
        } else {
            QCOMPARE(field->currencyList()->currentIndex(), chosen);
            QCOMPARE(field->rateButton()->isVisible(), !rate.isEmpty());
        }
        if (!rate.isEmpty())
            QCOMPARE(field->rateButton()->text(), rate);
        // A caption that was not created and one that is hidden both count as no caption, so the
        // test does not depend on how the field leaves it out.
        const auto *label = field->findChild<QLabel *>(u"kvCaption"_s);
        QCOMPARE(label && label->isVisible() ? label->text() : QString(), caption);
    }

    // The direction the options give decides which stored rate a choice reads.
    void optionsDirectionReadsTheRate_data()
    {
        QTest::addColumn<bool>("fromDefault");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("d");
        // useCurrencies stores 1 to 2 as (1, 1300). Asked the other way, 2 to 1, the lookup finds
        // no row and the field reports (1, 1) instead of turning the stored rate round.
        QTest::newRow("from the default: the stored row") << true << 1.0 << 1300.0;
        QTest::newRow("to the default: no row, the neutral rate") << false << 1.0 << 1.0;
    }
    void optionsDirectionReadsTheRate()
    {
        QFETCH(bool, fromDefault);
        QFETCH(double, m);
        QFETCH(double, d);
        useCurrencies(2);
        QList<Report> got;
        auto *field = new CurrencyAmountField({.rateDirection = fromDefault});
        QVERIFY(field->rateDirection() == fromDefault);
        connect(field, &CurrencyAmountField::changed, this,
                [&](double rm, double rd, const Currency &c) { got.append({rm, rd, c.id}); });
        m_window->layout()->addWidget(field);
        m_window->show();
        field->currencyButtons().at(1)->click();
        // One click has to give exactly one report; a second would make the owner handle the same
        // choice twice.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().id, 2);
        QCOMPARE(got.first().m, m);
        QCOMPARE(got.first().d, d);
    }

    // Follows a full round with the owner: the click reports the new currency with its stored
    // rate, and the owner passes these back through setValues, after which the rate row shows.
    void choosingSecondReportsItsRate()
    {
        useCurrencies(2);
        QList<Report> got;
        auto *field = new CurrencyAmountField;
        connect(field, &CurrencyAmountField::changed, this,
                [&](double m, double d, const Currency &c) {
                    got.append({m, d, c.id});
                });
        m_window->layout()->addWidget(field);
        m_window->show();
        field->currencyButtons().at(1)->click();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().id, 2);
        QCOMPARE(got.first().d, 1300.0);
        QVERIFY(field->currencyButtons().at(1)->property("chosen").toBool());
        // The owner rebuilds with the new currency: the rate row shows.
        field->setValues(*currencyTable().find(2), 1, 1300);
        QVERIFY(field->rateRow()->isVisible());
        QCOMPARE(field->rateButton()->text(), u"۱,۳۰۰"_s);
    }

    void rateEditsTheShownSide_data()
    {
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("d");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("endM");
        QTest::addColumn<double>("endD");
        QTest::newRow("(1, 1000) edits the divisor")
            << 1.0 << 1000.0 << QStringList {u"AC"_s, u"9"_s} << 1.0 << 9.0;
        // The sheet opens with the current rate in it, so the key 5 is appended: 1300 becomes
        // 13005. The first row clears with AC before typing and therefore ends on 9 alone.
        QTest::newRow("(1300, 1) edits the multiplier")
            << 1300.0 << 1.0 << QStringList {u"5"_s} << 13005.0 << 1.0;
        // AC leaves 0, which cannot serve as a rate, so the field reports the pair it had before.
        QTest::newRow("0 is ignored") << 1300.0 << 1.0 << QStringList {u"AC"_s} << 1300.0 << 1.0;
        QTest::newRow("closed at once") << 1.0 << 1000.0 << QStringList {} << 1.0 << 1000.0;
    }
    void rateEditsTheShownSide()
    {
        QFETCH(double, m);
        QFETCH(double, d);
        QFETCH(QStringList, keys);
        QFETCH(double, endM);
        QFETCH(double, endD);
        useCurrencies(2);
        QList<Report> got;
        auto *field = new CurrencyAmountField;
        // The last argument says that the multiplier is the shown side. A multiplier of 1 means
        // the rate sits in the divisor, so (1, 1000) is edited as a divisor and (1300, 1) as a
        // multiplier.
        field->setValues(*currencyTable().find(2), m, d, m != 1);
        connect(field, &CurrencyAmountField::changed, this,
                [&](double rm, double rd, const Currency &c) {
                    got.append({rm, rd, c.id});
                });
        m_window->layout()->addWidget(field);
        m_window->show();
        // Compared with the same side that setValues was told to show, put into the digits of the
        // current profile.
        QCOMPARE(field->rateButton()->text(), shownDigits(formatNumber(m != 1 ? m : d)));
        field->rateButton()->click();
        keySheet(keys);
        // Holds for every row, also for those that leave the rate as it was: one use of the sheet
        // gives one report, with the side not shown untouched.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().m, endM);
        QCOMPARE(got.first().d, endD);
    }

    // From (1300, 1), keying the rate down to 1 and then up to 1250 stays on the multiplier.
    void cashBoxRateKeepsItsSide()
    {
        useCurrencies(2);
        CashBox dinar = createCashBox();
        dinar.id = 1, dinar.name = u"صندوق"_s, dinar.currencyRef = 1;
        CashBox dollar = createCashBox();
        dollar.id = 2, dollar.name = u"صندوق دلار"_s, dollar.currencyRef = 2;
        // The known boxes and the default are shared state and are filled before the field is
        // built, so that it finds them.
        knownCashBoxes() = {{1, dinar}, {2, dollar}};
        defaultCashBox() = dinar;
        QList<Report> got;
        auto *field = new AmountWithRatesField;
        field->setValues(100, 1300, 1, dollar);
        connect(field, &AmountWithRatesField::changed, this,
                [&](double, double m, double d, const CashBox &b) {
                    got.append({m, d, b.id});
                });
        m_window->layout()->addWidget(field);
        m_window->show();
        QVERIFY(field->rateButton()->isVisible());
        field->rateButton()->click();
        // After the 1 the pair reads (1, 1), where the values no longer tell which side is the
        // rate. A field that chose the side afresh at each key would go on in the divisor and end
        // on (1, 1250).
        keySheet({u"AC"_s, u"1"_s, u"2"_s, u"5"_s, u"0"_s});
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().m, 1250.0);
        QCOMPARE(got.first().d, 1.0);
    }

    void cashBoxZeroShowsDefault()
    {
        useCurrencies(2);
        CashBox dinar = createCashBox();
        dinar.id = 1, dinar.name = u"صندوق"_s, dinar.currencyRef = 1;
        CashBox dollar = createCashBox();
        dollar.id = 2, dollar.name = u"صندوق دلار"_s, dollar.currencyRef = 2;
        knownCashBoxes() = {{1, dinar}, {2, dollar}};
        defaultCashBox() = dinar;
        CashBox unnamed = createCashBox();
        // A box that was not stored: it has a currency but its id matches none of the known boxes.
        unnamed.currencyRef = 2; // id 0
        QList<Report> got;
        auto *field = new AmountWithRatesField;
        field->setValues(100, 1, 1300, unnamed);
        connect(field, &AmountWithRatesField::changed, this,
                [&](double, double m, double d, const CashBox &b) {
                    got.append({m, d, b.id});
                });
        m_window->layout()->addWidget(field);
        m_window->show();
        // The list falls back to the default box for the unknown id, while the rate still follows
        // the currency of the box that was given, here 2.
        QCOMPARE(field->cashBoxList()->currentText(), u"صندوق"_s);
        QVERIFY(field->rateButton()->isVisible()); // by the given box's currency
        field->cashBoxList()->setFocus();
        // One step down from the default box reaches the dollar box, so the report carries id 2
        // and the rate the field was given.
        QTest::keyClick(field->cashBoxList(), Qt::Key_Down);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().id, 2);
        QCOMPARE(got.first().d, 1300.0);
    }

    // The amount commits what was typed, once; a pass without typing keeps the exact amount,
    // whatever its text shows (compact, rounded).
    void ratioFieldCommitsOnlyEdits_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("reports");
        // Two profiles, each with full and compact amounts, times three ways of using the field
        // make twelve rows. The tag keeps their names apart.
        for (const QString &profile : {u"fa"_s, u"en"_s}) {
            for (bool compact : {false, true}) {
                const QByteArray tag = profile.toLatin1() + (compact ? " compact: " : " full: ");
                QTest::newRow(tag + "typed 250")
                    << profile << compact << 10.0 << u"250"_s << QList<double> {250};
                QTest::newRow(tag + "typed in persian digits")
                    << profile << compact << 10.0 << u"۲۵۰"_s << QList<double> {250};
                // The amount has more decimals and digits than a rounded or compact text can hold,
                // so a field that read its own text back would lose part of it. The null text
                // means that nothing is typed.
                QTest::newRow(tag + "passed through")
                    << profile << compact << 1234567.891 << QString() << QList<double> {};
            }
        }
    }
    void ratioFieldCommitsOnlyEdits()
    {
        QFETCH(QString, profile);
        QFETCH(bool, compact);
        QFETCH(double, amount);
        QFETCH(QString, typed);
        QFETCH(QList<double>, reports);
        selectLanguageProfile(profile);
        loadMoneyCompact(compact);
        useCurrencies(2);
        m_window->resize(1200, 600);
        auto *field = new CurrencyRatioField;
        field->setName(u"from"_s);
        field->setRate(*currencyTable().find(2), 1, 1300, false);
        field->setAmount(amount);
        QSignalSpy got(field, &CurrencyRatioField::changed);
        // Takes the focus later, so that the entry goes through a focus loss as well as Return.
        auto *other = new QLineEdit;
        m_window->layout()->addWidget(field);
        m_window->layout()->addWidget(other);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        // Focus changes take effect in an active window, and the commit under test depends on
        // them.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(!field->currencyList()->isEnabled());
        QVERIFY(field->rateButton()->isVisible());
        field->entry()->setFocus();
        // Tests for null, not for empty, since the data uses a null string for the row without
        // typing.
        if (!typed.isNull())
            typeInto(field->entry(), typed);
        // Return and the loss of focus below are both moments to commit. Typing 250 must still
        // give one report, {250}, and passing through must give none.
        QTest::keyClick(field->entry(), Qt::Key_Return);
        other->setFocus();
        // Put back before the comparisons below, because a failing QCOMPARE leaves the function at
        // once and the following rows would inherit these settings.
        loadMoneyCompact(false);
        selectLanguageProfile(u"fa"_s);
        QList<double> amounts;
        for (const QList<QVariant> &args : got)
            amounts.append(args.first().toDouble());
        QCOMPARE(amounts, reports);
        // Without a report the amount must equal the number that was set, 1234567.891, and not
        // what the entry displayed.
        QCOMPARE(field->amount(), reports.isEmpty() ? amount : reports.last());
    }

    // A long currency name is shown whole in the ratio field's currency, under both profiles
    // and in a window of the narrow layout as of the wide one; the pictures are kept.
    void ratioFieldShowsLongCurrencyNames_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        for (const QString &profile : {u"fa"_s, u"en"_s}) {
            // The profile selected by "en" is labelled "ku" in the row names, and in the picture
            // names further down.
            const QByteArray edition = profile == u"fa"_s ? "fa" : "ku";
            QTest::newRow(edition + " wide") << profile << 1200;
            QTest::newRow(edition + " narrow") << profile << 420;
        }
    }
    void ratioFieldShowsLongCurrencyNames()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        selectLanguageProfile(profile);
        // Fonts and margins decide whether a name fits, so the application's look is applied
        // before anything is measured.
        kv::test::applyApplicationLook();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const QString longest = u"دۆلاری ئەمریکی"_s;
        // Replaces the usual table with one that holds the long name; the end of the test puts the
        // usual one back.
        setCurrencyTable({initCurrency(1, u"دینار عێراقی"_s), initCurrency(2, longest)});
        setDefaultCurrencyById(1);
        m_window->resize(width, 200);
        auto *field = new CurrencyRatioField;
        field->setRate(*currencyTable().find(2), 1, 1300, false);
        field->setAmount(250);
        m_window->layout()->addWidget(field);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QComboBox *list = field->currencyList();
        QCOMPARE(list->currentText(), longest);
        // The style is asked for the part of the box left for the text once frame and arrow are
        // taken off. The box's own width would be too generous a measure.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.currentText = list->currentText();
        const QRect text = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, list);
        // The text area has to be at least as wide as the name drawn in the list's font; one pixel
        // less and the name would no longer fit whole.
        QVERIFY2(text.width() >= QFontMetrics(list->font()).horizontalAdvance(longest),
                 qPrintable(u"%1 px for the name"_s.arg(text.width())));
        QVERIFY(field->rateButton()->isVisible());
        // The field's rectangle is moved into window coordinates, so a field pushed past either
        // edge of the 420 pixel window fails here.
        QVERIFY(m_window->rect().contains(QRect(field->mapTo(m_window, QPoint()), field->size())));
        const QString edition = profile == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(m_window->grab().save(
            kv::test::screenshotPath(u"currency_ratio_field_%1_%2"_s.arg(width).arg(edition))));
        // Profile and currency table are shared with the other tests, so both return to what those
        // expect.
        selectLanguageProfile(u"fa"_s);
        useCurrencies(2);
    }
};

QTEST_MAIN(TestCurrencyFields)
#include "test_currency_fields.moc"
