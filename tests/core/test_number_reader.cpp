#include "core/language_profile.h"
#include "core/number_text.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Makes the enumeration known to the meta-type system, through which addColumn() stores it in the
// data table and QFETCH hands it back.
Q_DECLARE_METATYPE(kv::NumberRefusal)

namespace {

// The text with its Latin digits in another script, and optionally its signs in the Arabic
// forms ("٫" for the point, "٬" for grouping).
QString mirrored(const QString &latin, char16_t zero, bool arabicSigns)
{
    QString out = latin;
    // Digits keep their distance from the zero of their script, so with U+06F0 as zero the digit 5
    // becomes U+06F5. Characters that are neither Latin digits nor, when asked for, Latin signs
    // stay as they are.
    for (QChar &c : out) {
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(zero + (c.unicode() - u'0')));
        else if (arabicSigns && c == u'.')
            c = QChar(u'\u066B');
        else if (arabicSigns && c == u',')
            c = QChar(u'\u066C');
    }
    return out;
}

// What the property compares with: the grouping signs out, the digits Latin, the point ".".
QString normalised(const QString &text)
{
    QString out;
    // Grouping is dropped without a look at where it stands, so "1,50" would become "150". That is
    // enough here, since only texts the reader has already taken, or ones built with
    // groupThousands(), are compared.
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'\u066C')
            continue;
        if (u >= u'\u06F0' && u <= u'\u06F9')
            out += QChar(char16_t(u'0' + (u - u'\u06F0')));
        else if (u >= u'\u0660' && u <= u'\u0669')
            out += QChar(char16_t(u'0' + (u - u'\u0660')));
        else if (u == u'\u066B')
            out += u'.';
        else
            out += c;
    }
    return out;
}

} // namespace

class TestNumberReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<bool>("wholeOnly");
        QTest::addColumn<double>("value");
        QTest::addColumn<NumberRefusal>("refusal");
        struct Case
        {
            const char *name;
            QString text;
            bool negative, whole;
            double value;
            NumberRefusal refusal;
        };
        const NumberRefusal none = NumberRefusal::None;
        const NumberRefusal bad = NumberRefusal::NotANumber;
        // Refused rows carry 0 as a value that read() does not compare. The 400 nines stand for
        // about 1e400, past the double limit of about 1.8e308, and must be refused instead of read
        // as infinity.
        const QList<Case> cases {
            {"plain", u"125"_s, false, false, 125, none},
            {"decimal", u"12.5"_s, false, false, 12.5, none},
            {"grouped", u"1,500"_s, false, false, 1500, none},
            {"grouped twice with decimals", u"1,250,000.75"_s, false, false, 1250000.75, none},
            {"grouped with arabic signs", u"1٬250٫5"_s, false, false, 1250.5, none},
            {"blanks around", u"  42 \t"_s, false, false, 42, none},
            {"leading point", u".5"_s, false, false, 0.5, none},
            {"trailing point", u"5."_s, false, false, 5, none},
            {"leading zeros", u"007"_s, false, false, 7, none},
            {"negative allowed", u"-3.25"_s, true, false, -3.25, none},
            {"grouped negative", u"-1,000"_s, true, false, -1000, none},
            {"comma as a decimal sign", u"12,5"_s, false, false, 0, bad},
            {"group of two", u"1,50"_s, false, false, 0, bad},
            {"group of four", u"1,5000"_s, false, false, 0, bad},
            {"first group of four", u"1000,000"_s, false, false, 0, bad},
            {"grouping after the point", u"1.500,5"_s, false, false, 0, bad},
            {"grouping at the start", u",500"_s, false, false, 0, bad},
            {"grouping at the end", u"500,"_s, false, false, 0, bad},
            {"two grouping signs", u"1,,500"_s, false, false, 0, bad},
            {"two points", u"1.5.2"_s, false, false, 0, bad},
            {"point and arabic point", u"1.5٫2"_s, false, false, 0, bad},
            {"percent sign", u"5%"_s, false, false, 0, bad},
            {"unit", u"12 kg"_s, false, false, 0, bad},
            {"blank inside", u"1 500"_s, false, false, 0, bad},
            {"minus inside", u"12-3"_s, true, false, 0, bad},
            {"plus", u"+5"_s, false, false, 0, bad},
            {"exponent", u"1e5"_s, false, false, 0, bad},
            {"letters", u"abc"_s, false, false, 0, bad},
            {"infinity", u"inf"_s, false, false, 0, bad},
            {"minus alone", u"-"_s, true, false, 0, bad},
            {"point alone", u"."_s, false, false, 0, bad},
            {"past the largest double", QString(400, u'9'), false, false, 0, bad},
            {"empty", QString(), false, false, 0, NumberRefusal::Empty},
            {"blanks only", u"   "_s, false, false, 0, NumberRefusal::Empty},
            {"negative refused", u"-5"_s, false, false, 0, NumberRefusal::Negative},
            {"fraction refused", u"12.5"_s, false, true, 0, NumberRefusal::Fraction},
            {"whole taken where fractions are not", u"1,250"_s, false, true, 1250, none},
        };
        for (const Case &c : cases) {
            QTest::addRow("%s", c.name) << c.text << c.negative << c.whole << c.value << c.refusal;
            // The Arabic signs replace the Latin ones too, so "1,50" must be refused in this form
            // as well; a case that holds Arabic signs already keeps them.
            QTest::addRow("%s, Persian digits and signs", c.name)
                << mirrored(c.text, u'\u06F0', true) << c.negative << c.whole << c.value
                << c.refusal;
            QTest::addRow("%s, Kurdish digits", c.name)
                << mirrored(c.text, u'\u0660', false) << c.negative << c.whole << c.value
                << c.refusal;
        }
        QTest::addRow("scripts mixed") << u"1۲٣٫5"_s << false << false << 123.5 << none;
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowNegative);
        QFETCH(bool, wholeOnly);
        QFETCH(double, value);
        QFETCH(NumberRefusal, refusal);
        const NumberRead read
            = readTypedNumber(text, {.allowNegative = allowNegative, .wholeOnly = wholeOnly});
        // The reason is compared first, because the value is only there to be read when nothing
        // was refused.
        QCOMPARE(read.refusal, refusal);
        QCOMPARE(read.ok(), refusal == NumberRefusal::None);
        if (read.ok())
            QCOMPARE(*read.value, value);
        // A refusal must have words to show, and a number that was taken must have none.
        QCOMPARE(numberRefusalText(read.refusal).isEmpty(), read.ok());
    }

    // Random texts of digits, signs and letters of the three scripts: whatever is taken reads
    // as the number its digits say.
    void randomTextsReadAsTheirDigitsSay()
    {
        // Repeated characters are drawn more often: the extra digits, commas, points and minus
        // signs raise the share of texts that come near to being numbers.
        const QString alphabet = u"0123456789۰۱۲۳۴۵۶۷۸۹٠١٢٣٤٥٦٧٨٩0123,,,..٫٬-- +eE%aبێ"_s;
        // A fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(20240917);
        const int inputs = 1000000;
        int taken = 0;
        for (int n = 0; n < inputs; ++n) {
            QString text;
            // Lengths run from 0 to 11, so empty texts are among the inputs.
            const int length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(qsizetype(random.bounded(int(alphabet.size()))));
            const NumberRead read = readTypedNumber(text, {.allowNegative = true});
            if (!read.ok())
                continue;
            ++taken;
            bool ok = false;
            const double expected = normalised(text).toDouble(&ok);
            // The doubles must be exactly equal, as both sides should round the same digits alike;
            // 17 significant digits in the message tell any two doubles apart.
            if (!ok || expected != *read.value)
                QFAIL(qPrintable(u"\"%1\" read as %2"_s.arg(text).arg(*read.value, 0, 'g', 17)));
        }
        // The texts taken are numbers of every shape, not a handful of digits.
        QVERIFY2(taken > inputs / 100, qPrintable(QString::number(taken)));
    }

    // The other side: every number written grouped in threes, in any script, is taken.
    void groupedNumbersAreTaken()
    {
        QRandomGenerator random(7);
        for (int n = 0; n < 20000; ++n) {
            const qint64 whole = qint64(random.bounded(1'000'000'000));
            QString latin = groupThousands(whole);
            const int decimals = int(random.bounded(5));
            // The point goes in front of the first decimal only, and no decimals means no point;
            // 1234 with the decimals 5 and 0 gives "1,234.50".
            for (int i = 0; i < decimals; ++i)
                latin += (i == 0 ? u"."_s : QString()) + QString::number(random.bounded(10));
            const char16_t zero = std::array {u'0', u'\u06F0', u'\u0660'}[random.bounded(3)];
            const QString text = mirrored(latin, zero, random.bounded(2) == 1);
            const NumberRead read = readTypedNumber(text);
            QVERIFY2(read.ok(), qPrintable(text));
            QCOMPARE(*read.value, normalised(latin).toDouble());
        }
    }
};

QTEST_APPLESS_MAIN(TestNumberReader)
#include "test_number_reader.moc"
