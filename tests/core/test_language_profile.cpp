/*
 * Checks what a language profile decides: digits, text direction, font, grid texts and the
 * formatting of amounts while they are typed, and then the texts that follow the loaded language.
 * The chosen profile and the loaded texts are both shared by the whole process. cleanup puts the
 * Persian profile back after each test, while textColumns loads the Persian texts again as its own
 * last step. The formatter and grid checks build their own profile objects and so do not depend on
 * the chosen one.
 */
#include "core/language_profile.h"
#include "core/texts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestLanguageProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // selection() starts by expecting the Persian profile, so the tests before it must not leave
    // another one behind.
    void cleanup() { selectLanguageProfile(u"fa"_s); }

    // Each profile converts one script only: the Persian one knows Persian digits, and the one
    // chosen by "en" knows Arabic-Indic digits. Digits of the other script, letters and commas
    // pass through unchanged, as do digits already in the wanted form.
    void digits_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("toLatin");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fa latin") << u"fa"_s << true << u"۱۲۳,۴۵"_s << u"123,45"_s;
        QTest::newRow("fa latin mixed") << u"fa"_s << true << u"12۳"_s << u"123"_s;
        QTest::newRow("fa latin unchanged") << u"fa"_s << true << u"123"_s << u"123"_s;
        QTest::newRow("fa local") << u"fa"_s << false << u"123"_s << u"۱۲۳"_s;
        QTest::newRow("fa local letters") << u"fa"_s << false << u"abc"_s << u"abc"_s;
        QTest::newRow("fa local mixed") << u"fa"_s << false << u"۱23"_s << u"۱۲۳"_s;
        // The Arabic-Indic three looks much like the Persian one but is another character, and
        // this profile leaves it alone. The next row is the same case the other way round.
        QTest::newRow("fa keeps arabic-indic") << u"fa"_s << true << u"٣"_s << u"٣"_s;
        QTest::newRow("ku keeps persian") << u"en"_s << true << u"۳"_s << u"۳"_s;
        QTest::newRow("ku latin") << u"en"_s << true << u"٣٤"_s << u"34"_s;
        QTest::newRow("empty") << u"fa"_s << true << QString() << QString();
    }
    void digits()
    {
        QFETCH(QString, profile);
        QFETCH(bool, toLatin);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QVERIFY(selectLanguageProfile(profile));
        const QString out = toLatin ? toLatinDigits(currentProfile(), input)
                                    : toLocalDigits(currentProfile(), input);
        QCOMPARE(out, expected);
    }

    // The locale code "en" leads to the Kurdish profile: its edition code is "ku" although its
    // locale code stays "en". Code that compares editions must therefore look for "ku".
    void selection()
    {
        QCOMPARE(currentProfile().editionCode, u"fa"_s);
        QVERIFY(selectLanguageProfile(u"en"_s));
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        QCOMPARE(currentProfile().localeCode, u"en"_s);
        QCOMPARE(currentProfile().textDirection, Qt::RightToLeft);
        QCOMPARE(reverseTextDirection(), Qt::LeftToRight);
        QCOMPARE(pdfFontPath(), u"assets/fonts/NotoNaskhArabic-Regular.ttf"_s);
        // Nothing leads to the English profile, and a bad code changes nothing.
        QVERIFY(!selectLanguageProfile(u"us"_s));
        // A refused code leaves the profile chosen before it in place.
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        QCOMPARE(buildProfilesByLocaleCode().size(), 2);
        // The list has a fixed order, with "en" first.
        QCOMPARE(buildProfilesByLocaleCode().at(0).key, u"en"_s);
    }

    void gridTexts()
    {
        const KurdishProfile ku;
        const PersianProfile fa;
        // The texts are looked up by GridText value, so both profiles need exactly as many as the
        // enum has. A value added to the enum without its texts fails here.
        QCOMPARE(ku.gridTexts.size(), int(GridText::Count));
        QCOMPARE(fa.gridTexts.size(), int(GridText::Count));
        QCOMPARE(ku.gridText(GridText::Loading), u"سەرقاڵی لۆود"_s);
        QCOMPARE(ku.gridText(GridText::Filter), u"Filter"_s);
        QCOMPARE(fa.gridText(GridText::InvalidValue), u"مقدار نامعتبر"_s);
    }

    // The formatter gets the text before and after an edit. It returns the new text regrouped, or
    // the previous one when the edit is refused.
    void amountFormatter_data()
    {
        QTest::addColumn<bool>("integerOnly");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("expected");
        QTest::newRow("groups") << false << u""_s << u"1234567"_s << u"1,234,567"_s;
        // Commas in the input carry no meaning: 1,2345 is read as 12345 and grouped afresh.
        QTest::newRow("regroups") << false << u"1,234"_s << u"1,2345"_s << u"12,345"_s;
        QTest::newRow("two dots refused") << false << u"1.2"_s << u"1.2."_s << u"1.2"_s;
        // Decimals past the fourth are cut, not rounded; rounding would give 1.2346.
        QTest::newRow("cuts decimals") << false << u""_s << u"1.234567"_s << u"1.2345"_s;
        // The point must survive although no digit follows yet, or a fraction could not be typed.
        QTest::newRow("keeps trailing dot") << false << u"12"_s << u"12."_s << u"12."_s;
        QTest::newRow("empty integer") << false << u""_s << u".5"_s << u"0.5"_s;
        QTest::newRow("letters refused") << false << u"5"_s << u"5a"_s << u"5"_s;
        QTest::newRow("letter after point refused") << false << u"1."_s << u"1.ab"_s << u"1."_s;
        QTest::newRow("minus after point refused") << false << u"1."_s << u"1.-5"_s << u"1."_s;
        QTest::newRow("space after point refused") << false << u"1."_s << u"1. 5"_s << u"1."_s;
        // The digits exceed the largest 64-bit value, 9,223,372,036,854,775,807, so the edit is
        // refused instead of wrapping round to another number.
        QTest::newRow("past 64 bits keeps the text")
            << false << u"922,337,203,685,477,580"_s << u"9,223,372,036,854,775,8077"_s
            << u"922,337,203,685,477,580"_s;
        // Local digits come out as Latin ones, and the Arabic decimal separator becomes a point.
        QTest::newRow("persian digits") << false << u""_s << u"۱۲۳۴٫۵"_s << u"1,234.5"_s;
        QTest::newRow("arabic-indic digits") << false << u""_s << u"١٢٣٤.٥"_s << u"1,234.5"_s;
        QTest::newRow("empty accepted") << false << u"12"_s << u""_s << u""_s;
        QTest::newRow("int groups") << true << u""_s << u"1234"_s << u"1,234"_s;
        QTest::newRow("int negative") << true << u""_s << u"-1234"_s << u"-1,234"_s;
        QTest::newRow("int refuses dot") << true << u"12"_s << u"12."_s << u"12"_s;
        QTest::newRow("int takes persian digits") << true << u"1"_s << u"1۲"_s << u"12"_s;
        QTest::newRow("int takes arabic-indic digits") << true << u""_s << u"١٢٣٤"_s << u"1,234"_s;
        QTest::newRow("int past 64 bits keeps the text")
            << true << u"1"_s << u"99999999999999999999"_s << u"1"_s;
        // Once the comma is dropped nothing is left, which counts as clearing the field and not as
        // a refused edit.
        QTest::newRow("int empty") << true << u"1"_s << u","_s << u""_s;
    }
    void amountFormatter()
    {
        QFETCH(bool, integerOnly);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QString, expected);
        const PersianProfile fa;
        const KurdishProfile ku;
        // The Persian formatter takes whole numbers only, while the Kurdish one allows decimals,
        // so the flag selects the profile as well.
        const auto &formatter = integerOnly ? *fa.amountInputFormatter : *ku.amountInputFormatter;
        QCOMPARE(formatter.format(previous, next), expected);
    }

    void textColumns()
    {
        // The columns are Kurdish, Persian and English, in that order. The loaded language picks
        // the column, and the first check counts on Persian being loaded.
        const Tr save {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s};
        QCOMPARE(save.str(), u"ذخیره"_s);
        QVERIFY(loadLocalizedTexts(u"en"_s));
        // As with the profiles, the code "en" gives the Kurdish column.
        QCOMPARE(save.str(), u"هەڵگرتن"_s);
        QCOMPARE(currentTexts().title(), u"سەردێڕ"_s);
        // The sign-in texts stay with the sign-in's language.
        QCOMPARE(save.signInStr(), u"ذخیره"_s);
        QVERIFY(loadLocalizedTexts(u"ar"_s));
        QCOMPARE(currentTexts().title(), u"العنوان"_s);
        // Arabic has texts of its own for currentTexts() but no column here, so the English one is
        // used.
        QCOMPARE(save.str(), u"Save"_s);
        QString error;
        // An unknown language fails and names the code in the error text.
        QVERIFY(!loadLocalizedTexts(u"de"_s, {}, &error));
        QVERIFY(error.contains(u"de"_s));
        // cleanup restores only the profile, so the texts are put back here.
        QVERIFY(loadLocalizedTexts(u"fa"_s));
    }
};

QTEST_GUILESS_MAIN(TestLanguageProfile)
#include "test_language_profile.moc"
