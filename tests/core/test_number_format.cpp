/*
 * Checks how numbers and amounts are formatted, read from typed text, put into Persian words and
 * converted between currencies, along with a few small helpers. Much of this depends on settings
 * shared by the whole process: the profile, the compact switches, the currency signs, the default
 * currency and the lookup of market rates. init sets them all to known values before each test and
 * each table row, and a test then changes only what it needs. Conversions go through the default
 * currency, which is 1 throughout.
 */
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/number_words.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestNumberFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row as well as each test, so a row starts from the same state whichever
    // rows ran before it. Any new shared setting a test changes needs its reset here.
    void init()
    {
        selectLanguageProfile(u"fa"_s);
        loadNumberCompact(false);
        loadMoneyCompact(false);
        setMultiCurrency(false);
        setCurrencySigns({});
        setDefaultCurrencyId(1);
        setMarketRateLookup({});
    }

    void pattern_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("persian amount") << 1234567.0 << u"#,###$"_s << u"1,234,567$"_s;
        // A half is rounded away from zero; rounding to the nearest even number would give 1,234.
        QTest::newRow("persian rounds") << 1234.5 << u"#,###"_s << u"1,235"_s;
        // The pattern demands no digit, yet zero still prints as 0 and not as an empty text.
        // Compare "optional integer" below, where a fraction follows and the leading zero is
        // dropped.
        QTest::newRow("zero") << 0.0 << u"#,###"_s << u"0"_s;
        QTest::newRow("kurdish decimals") << 1234.5 << u"#,##0.####$"_s << u"1,234.5$"_s;
        QTest::newRow("four decimals") << 0.123456 << u"#,##0.####"_s << u"0.1235"_s;
        QTest::newRow("negative") << -9876543.25 << u"#,##0.####"_s << u"-9,876,543.25"_s;
        // The value rounds to zero and must lose its minus sign with it.
        QTest::newRow("negative zero") << -0.0001 << u"#,###"_s << u"0"_s;
        QTest::newRow("no group") << 1234.0 << u"0"_s << u"1234"_s;
        QTest::newRow("optional integer") << 0.5 << u"#,###.####"_s << u".5"_s;
        QTest::newRow("required fraction") << 2.0 << u"0.00"_s << u"2.00"_s;
    }
    void pattern()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatWithPattern(value, pattern), expected);
    }

    // One decimal is kept while the scaled number has a single digit before the point, so 1234
    // gives 1.2K but 12345 gives 12K. A zero decimal is dropped, as in 1K.
    void compact_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1234") << 1234.0 << u"1.2K"_s;
        QTest::newRow("12345") << 12345.0 << u"12K"_s;
        QTest::newRow("123456") << 123456.0 << u"123K"_s;
        QTest::newRow("1234567") << 1234567.0 << u"1.2M"_s;
        QTest::newRow("1000") << 1000.0 << u"1K"_s;
        // Rounding 999.999 thousands gives 1000K, which must move up to the next unit.
        QTest::newRow("999999") << 999999.0 << u"1M"_s;
        QTest::newRow("small") << 5.678 << u"5.7"_s;
        QTest::newRow("hundreds") << 123.4 << u"123"_s;
        QTest::newRow("billions") << -2.5e9 << u"-2.5B"_s;
    }
    void compact()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatCompact(value), expected);
    }

    void formatNumberTexts()
    {
        // At most three decimals, rounded, with no trailing zeros added.
        QCOMPARE(formatNumber(2.3456), u"2.346"_s);
        QCOMPARE(formatNumber(1000), u"1,000"_s);
        QCOMPARE(formatNumber(0.5), u"0.5"_s);
        // The switch shortens plain numbers only after it is turned on; the checks above ran with
        // it off.
        loadNumberCompact(true);
        QCOMPARE(formatNumber(1234567), u"1.2M"_s);
    }

    // Each row gives the text three ways: with the default options, without the currency sign and
    // without shortening. The money column is the compact switch and multi turns on several
    // currencies.
    void amounts_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("money");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("noSymbol");
        QTest::addColumn<QString>("noCompact");
        // With a single currency the sign is $, even though the amount names currency 2, whose
        // sign is IQD.
        QTest::newRow("fa one currency") << u"fa"_s << false << false << 1234567.0
                                         << u"1,234,567$"_s << u"1,234,567"_s << u"1,234,567$"_s;
        QTest::newRow("ku one currency") << u"en"_s << false << false << 1234.5 << u"1,234.5$"_s
                                         << u"1,234.5"_s << u"1,234.5$"_s;
        // Shortened amounts in a single currency carry the sign in front, with a space; in full it
        // follows the number directly.
        QTest::newRow("fa compact")
            << u"fa"_s << true << false << 1234567.0 << u"$ 1.2M"_s << u"1.2M"_s << u"1,234,567$"_s;
        QTest::newRow("ku several currencies")
            << u"en"_s << false << true << 1234.5 << u"1,234.5 IQD"_s << u"1,234.5"_s
            << u"1,234.5 IQD"_s;
        QTest::newRow("compact several currencies")
            << u"en"_s << true << true << 1234567.0 << u"1.2M IQD"_s << u"1.2M"_s
            << u"1,234,567 IQD"_s;
    }
    void amounts()
    {
        QFETCH(QString, profile);
        QFETCH(bool, money);
        QFETCH(bool, multi);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QFETCH(QString, noSymbol);
        QFETCH(QString, noCompact);
        selectLanguageProfile(profile);
        loadMoneyCompact(money);
        setMultiCurrency(multi);
        // The sign brings its own leading space. The formatter adds none when several currencies
        // are on, as the joined sign in amountCurrencyEdges shows.
        setCurrencySigns({{2, u"Dinar"_s, u" IQD"_s}});
        const std::optional<qint64> currency = 2;
        QCOMPARE(formatAmount(value, {.currency = currency}), expected);
        QCOMPARE(formatAmount(value, {.currency = currency, .symbol = false}), noSymbol);
        QCOMPARE(formatAmount(value, {.currency = currency, .allowCompact = false}), noCompact);
    }

    void amountCurrencyEdges()
    {
        setMultiCurrency(true);
        setCurrencySigns({{2, u"Dinar"_s, u"د.ع"_s}});
        // An unknown currency, or none, shows no sign.
        QCOMPARE(formatAmount(1500, {.currency = 9}), u"1,500"_s);
        QCOMPARE(formatAmount(1500), u"1,500"_s);
        // forceCompact wins over allowCompact = false and over the switch, which init left off:
        // 1500 becomes 1.5K.
        QCOMPARE(formatAmountWithCurrency(
                     1500, {.currency = 2, .allowCompact = false, .forceCompact = true}),
                 u"1.5Kد.ع"_s);
        QCOMPARE(currencyLabelOf(2), u"Dinar"_s);
        QCOMPARE(currencyLabelOf(9), QString());
        setMultiCurrency(false);
        // Without several currencies a label is empty even for a currency that is known.
        QCOMPARE(currencyLabelOf(2), QString());
    }

    // Reading is wider than toLatinDigits: digits of all three scripts are taken under both
    // profiles and may be mixed in one number. Text without a digit is refused, and the 0.0 in
    // refused rows is only a filler that parse() does not compare.
    void parse_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("persian digits") << u"fa"_s << u"۱٬۲۳۴.۵"_s << true << 1234.5;
        // Never read as another number than the one typed.
        QTest::newRow("minus inside") << u"fa"_s << u"12-3"_s << false << 0.0;
        QTest::newRow("second point") << u"fa"_s << u"-12.5.3"_s << false << 0.0;
        QTest::newRow("negative") << u"fa"_s << u"-12.5"_s << true << -12.5;
        QTest::newRow("grouped") << u"fa"_s << u"1,234,567"_s << true << 1234567.0;
        QTest::newRow("arabic decimal separator") << u"en"_s << u"١٢٫٥"_s << true << 12.5;
        QTest::newRow("persian decimal separator") << u"fa"_s << u"۱۲٫۵"_s << true << 12.5;
        // Every script's digits under every profile: a user types what the keyboard gives.
        QTest::newRow("arabic-indic under persian") << u"fa"_s << u"٣4"_s << true << 34.0;
        QTest::newRow("persian whole") << u"fa"_s << u"۱۲۳"_s << true << 123.0;
        QTest::newRow("persian under kurdish") << u"en"_s << u"۱۲۳"_s << true << 123.0;
        QTest::newRow("kurdish digits") << u"en"_s << u"٣٤"_s << true << 34.0;
        QTest::newRow("mixed scripts") << u"en"_s << u"1۲٣.۵"_s << true << 123.5;
        // A number still being typed may end in its point and already counts as 5.
        QTest::newRow("trailing point") << u"fa"_s << u"5."_s << true << 5.0;
        QTest::newRow("letters") << u"fa"_s << u"abc"_s << false << 0.0;
        QTest::newRow("empty") << u"fa"_s << QString() << false << 0.0;
        QTest::newRow("minus alone") << u"fa"_s << u"-"_s << false << 0.0;
        QTest::newRow("point alone") << u"fa"_s << u"."_s << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, profile);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        selectLanguageProfile(profile);
        const auto value = parseAmountText(text);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QCOMPARE(*value, expected);
    }

    // The number is read in groups of three digits joined by the word for "and". A group of zeros
    // is left out, so 1000001 is one million and one, with no thousands.
    void words_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << u"صفر"_s;
        QTest::newRow("7") << qint64(7) << u"هفت"_s;
        QTest::newRow("15") << qint64(15) << u"پانزده"_s;
        QTest::newRow("20") << qint64(20) << u"بیست"_s;
        QTest::newRow("110") << qint64(110) << u"یکصد و ده"_s;
        QTest::newRow("200") << qint64(200) << u"دویست"_s;
        QTest::newRow("999") << qint64(999) << u"نهصد و نود و نه"_s;
        QTest::newRow("1000") << qint64(1000) << u"یک هزار"_s;
        QTest::newRow("1234") << qint64(1234) << u"یک هزار و دویست و سی و چهار"_s;
        QTest::newRow("1000001") << qint64(1000001) << u"یک میلیون و یک"_s;
        QTest::newRow("2000015") << qint64(2000015) << u"دو میلیون و پانزده"_s;
        QTest::newRow("-42") << qint64(-42) << u"منفی چهل و دو"_s;
        QTest::newRow("-1000") << qint64(-1000) << u"منفی یک هزار"_s;
        QTest::newRow("milliard") << qint64(3000000000) << u"سه میلیارد"_s;
        // The smallest 64-bit value has no positive counterpart in qint64, so simply negating it
        // would overflow. Its words must still spell out all seven groups, from 9 down to 808.
        QTest::newRow("smallest")
            << std::numeric_limits<qint64>::min()
            << u"منفی نه تریلیون و دویست و بیست و سه بیلیارد و سیصد و هفتاد و دو بیلیون و سی و شش میلیارد و هشتصد و پنجاه و چهار میلیون و هفتصد و هفتاد و پنج هزار و هشتصد و هشت"_s;
    }
    void words()
    {
        QFETCH(qint64, number);
        QFETCH(QString, expected);
        QCOMPARE(persianNumberToWords(number), expected);
    }

    void convert()
    {
        // Equal currencies: unchanged, even with an empty ratio pair.
        QCOMPARE(convertCurrency(3, 3, 250, 0, 0).value_or(-1), 250.0);
        // A missing source currency counts as the default one, here equal to the target, so the
        // ratio pair of zeros is not used. value_or(-1) turns a refusal into a failed comparison
        // instead of reading an empty optional.
        QCOMPARE(convertCurrency(std::nullopt, 1, 250, 0, 0).value_or(-1), 250.0);
        // From the default currency by the document's pair: ÷ M × D.
        QCOMPARE(convertCurrency(1, 2, 1500, 1500, 1).value_or(-1), 1.0);
        // Into the default currency by the source's market rate: × M ÷ D.
        setMarketRateLookup([](qint64 id) -> std::optional<std::pair<double, double>> {
            // Currency 2 stands at 1500 to 1, so 2 units make 2 × 1500 ÷ 1 = 3000 in the default
            // currency. The pair 7, 7 passed with that call plays no part.
            if (id == 2)
                return std::pair {1500.0, 1.0};
            // The last conversion first turns 2 units of currency 2 into 3000, then goes on to
            // currency 3 with ÷ 1 × 2 = 6000. This rate and the pair passed in that call are the
            // same.
            if (id == 3)
                return std::pair {1.0, 2.0};
            return std::nullopt;
        });
        QCOMPARE(convertCurrency(2, 1, 2, 7, 7).value_or(-1), 3000.0);
        // Between two others: through the default currency.
        QCOMPARE(convertCurrency(2, 3, 2, 1, 2).value_or(-1), 6000.0);
    }

    // A rate of 0 or below, or none at all, is refused rather than giving infinity or the
    // amount unconverted.
    void convertRefusesUnusableRates_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<double>("ratioM");
        QTest::addColumn<double>("ratioD");
        QTest::addColumn<QString>("reason");
        // Leaving the default currency divides by the first number of the pair, so a 0 there would
        // give infinity.
        QTest::newRow("document ratio 0")
            << qint64(1) << qint64(2) << 0.0 << 1.0 << u"not above 0"_s;
        QTest::newRow("document ratio below 0")
            << qint64(1) << qint64(2) << 1500.0 << -1.0 << u"not above 0"_s;
        // The lookup below knows only currencies 4 and 5, so 9 has no rate. The usable pair 1, 1
        // must not stand in for it.
        QTest::newRow("no market rate")
            << qint64(9) << qint64(1) << 1.0 << 1.0 << u"no exchange rate"_s;
        QTest::newRow("market rate 0") << qint64(4) << qint64(1) << 1.0 << 1.0 << u"not above 0"_s;
        // Neither side is the default currency, so the first leg uses the market rate of currency
        // 5, which is 1 to -2, and must already fail there.
        QTest::newRow("market rate below 0")
            << qint64(5) << qint64(2) << 1.0 << 1.0 << u"not above 0"_s;
    }
    void convertRefusesUnusableRates()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(double, ratioM);
        QFETCH(double, ratioD);
        QFETCH(QString, reason);
        setMarketRateLookup([](qint64 id) -> std::optional<std::pair<double, double>> {
            if (id == 4)
                return std::pair {0.0, 1.0};
            if (id == 5)
                return std::pair {1.0, -2.0};
            return std::nullopt;
        });
        QString error;
        QVERIFY(!convertCurrency(from, to, 100, ratioM, ratioD, &error));
        // Compares only a part of the message, so its wording around the reason may change.
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void small()
    {
        const DateTime now(2024, 3, 20, 12, 0);
        // 86,399 seconds is one second short of a day, and it counts before and after now alike.
        // Exactly 24 hours is already too far.
        QVERIFY(isWithinOneDay(now.addUSecs(-86'399'000'000LL), now));
        QVERIFY(isWithinOneDay(now.addUSecs(86'399'000'000LL), now));
        QVERIFY(!isWithinOneDay(now.addDays(1), now));
        QVERIFY(!isWithinOneDay(now.addDays(-2), now));
        // These long ids share their first nine digits and match, while the next pair shares only
        // seven and does not. Short ids must be equal in full: 42 does not match 421, although it
        // begins it.
        QVERIFY(compareIdPrefixes(1234567891234, 1234567890000));
        QVERIFY(!compareIdPrefixes(1234567991234, 1234567890000));
        QVERIFY(compareIdPrefixes(42, 42));
        QVERIFY(!compareIdPrefixes(42, 421));
    }

    void units()
    {
        // unitsByRatio accepts this local type, so it is a template and not tied to one unit
        // class.
        struct Unit
        {
            QString name;
            double ratio;
        };
        // Largest ratio first, with the ratio of 0 left out. The two units of 12 keep their given
        // order, box before pack, and the NaN, which compares false with any number, has a fixed
        // place at the front.
        const QList<Unit> in = {{u"piece"_s, 1},          {u"none"_s, 0},  {u"box"_s, 12},
                                {u"odd"_s, std::nan("")}, {u"pack"_s, 12}, {u"crate"_s, 144}};
        QStringList names;
        for (const Unit &u : unitsByRatio(in))
            names << u.name;
        QCOMPARE(names, (QStringList {u"odd"_s, u"crate"_s, u"box"_s, u"pack"_s, u"piece"_s}));
    }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "test_number_format.moc"
