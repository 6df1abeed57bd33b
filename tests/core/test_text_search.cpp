/*
 * Checks the letter order used to sort texts and the word search used to filter grid rows. The
 * order ranks each letter, Latin before Persian, with some Arabic forms sharing the rank of their
 * Persian letter, and compares texts rank by rank after trimming and lower-casing. The search
 * wants each of the first six words in the cell, in whatever order, and a single word may also
 * match the row's codes.
 */
#include "core/text_search.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestTextSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("latin before persian") << u"apple"_s << u"ب"_s << -1;
        QTest::newRow("be before pe") << u"ب"_s << u"پ"_s << -1;
        QTest::newRow("che after je") << u"چای"_s << u"جو"_s << 1;
        QTest::newRow("arabic ye folds") << u"يک"_s << u"یک"_s << 0;
        QTest::newRow("arabic kaf folds") << u"كتاب"_s << u"کتاب"_s << 0;
        QTest::newRow("teh marbuta folds") << u"ة"_s << u"ه"_s << 0;
        QTest::newRow("trimmed and lower-cased") << u"Ali"_s << u"ali "_s << 0;
        // Characters without a rank share 999, so these two compare as equal although the texts
        // differ.
        QTest::newRow("digits rank alike") << u"a1"_s << u"a2"_s << 0;
        QTest::newRow("prefix first") << u"ab"_s << u"abc"_s << -1;
        QTest::newRow("unranked last") << u"ڕ"_s << u"ی"_s << 1;
        QTest::newRow("z before alef madda") << u"z"_s << u"آ"_s << -1;
        QTest::newRow("ye last") << u"ی"_s << u"ه"_s << 1;
    }
    void order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = compareByLetterOrder(a, b);
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1: 5 gives 1 - 0 and
        // -5 gives 0 - 1.
        QCOMPARE((c > 0) - (c < 0), sign);
        const int r = compareByLetterOrder(b, a);
        // Swapping the texts must turn the sign round; a sort relies on that.
        QCOMPARE((r > 0) - (r < 0), -sign);
    }

    void ranks()
    {
        QCOMPARE(letterRank(u'a'), 0);
        QCOMPARE(letterRank(u'z'), 25);
        QCOMPARE(letterRank(u'آ'), 26);
        QCOMPARE(letterRank(u'ی'), 58);
        QCOMPARE(letterRank(u'ي'), 58);
        QCOMPARE(letterRank(u'ك'), 51);
        QCOMPARE(letterRank(u'ة'), 57);
        QCOMPARE(letterRank(u'5'), 999);
        QCOMPARE(letterRank(u'A'), 999); // only the comparison lower-cases
    }

    void stableSort()
    {
        // Equal keys ("x1", "x2", "x3" share their ranks) keep their order.
        QStringList texts = {u"x1"_s, u"ب"_s, u"x2"_s, u"apple"_s, u"x3"_s, u"پ"_s, u"Apple "_s};
        sortByLetterOrder(texts);
        QCOMPARE(
            texts,
            (QStringList {u"apple"_s, u"Apple "_s, u"x1"_s, u"x2"_s, u"x3"_s, u"ب"_s, u"پ"_s}));
        // Descending is not the reverse of the list above: x1, x2, x3 and the two apples keep
        // their order among themselves.
        sortByLetterOrder(texts, true);
        QCOMPARE(
            texts,
            (QStringList {u"پ"_s, u"ب"_s, u"x1"_s, u"x2"_s, u"x3"_s, u"apple"_s, u"Apple "_s}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("expected");
        QTest::newRow("words in any order") << u"سیب قرمز"_s << u"قرمز سیب درشت"_s << true;
        QTest::newRow("all words needed") << u"سیب قرمز"_s << u"سیب"_s << false;
        QTest::newRow("spaces around") << u"  سیب  "_s << u"سیب زرد"_s << true;
        QTest::newRow("ignores case") << u"APPLE red"_s << u"Red apple"_s << true;
        QTest::newRow("no words") << u"   "_s << u"anything"_s << false;
        // The letters a to f use up the six words and are all in the cell, so zzz is not looked
        // for; in the next row zzz is the sixth and fails the match.
        QTest::newRow("seventh word ignored") << u"a b c d e f zzz"_s << u"abcdef"_s << true;
        QTest::newRow("sixth word counts") << u"a b c d e zzz"_s << u"abcdef"_s << false;
        QTest::newRow("whole cell") << u"سیب"_s << u"سیب"_s << true;
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QString, cell);
        QFETCH(bool, expected);
        QCOMPARE(matchGridMultiWordFilter(search, cell), expected);
    }

    void searchByCodes()
    {
        const GridRowCells row = [](const QString &name) -> QVariant {
            // The code is stored as a number; as text, 912345 contains 12345.
            if (name == u"barcode")
                return 912345;
            if (name == u"code")
                return QVariant(); // a cell without a value
            return {};
        };
        QVERIFY(matchGridMultiWordFilter(u"12345"_s, u"نان"_s, &row));
        QVERIFY(!matchGridMultiWordFilter(u"12345"_s, u"نان"_s));
        // Two words look at the cell only.
        QVERIFY(!matchGridMultiWordFilter(u"12345 نان"_s, u"نان"_s, &row));
        // A cell without a text matches nothing.
        QVERIFY(!matchGridMultiWordFilter(u"12345"_s, std::nullopt, &row));
        const GridRowCells code = [](const QString &name) -> QVariant {
            return name == u"code" ? QVariant(u"AB-77"_s) : QVariant();
        };
        // Codes are compared by part and without regard to case: ab-7 is found in AB-77.
        QVERIFY(matchGridMultiWordFilter(u"ab-7"_s, u"x"_s, &code));
    }

    void containsIgnoringCase()
    {
        QVERIFY(containsIgnoreCase(u"Hello World"_s, u"WORLD"_s));
        // An empty text counts as contained here, unlike a search without words, which matches
        // nothing.
        QVERIFY(containsIgnoreCase(u"abc"_s, QString()));
        QVERIFY(!containsIgnoreCase(u"abc"_s, u"abd"_s));
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "test_text_search.moc"
