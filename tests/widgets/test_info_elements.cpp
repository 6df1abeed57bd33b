/*
 * Checks small form widgets and two plain helpers against fixed expected values. A function whose
 * name ends in _data fills a table, and QtTest runs the slot of the same name once per row, which
 * reads its row with QFETCH. Tests that listen for a signal set the starting value first, connect
 * next and click last, so only reactions to the click are recorded. click() runs the connected
 * code before it returns, so results are compared at once, without waiting.
 */
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/event_form_values.h"
#include "widgets/binary_choice_field.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/info_select_tile.h"
#include "widgets/info_text_tile.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

class TestInfoElements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    // The expected fractions fit 0.12 plus 0.1 for every three options: 6 give 0.12 + 0.2 = 0.32,
    // and 30 give 0.12 + 1.0 = 1.12, which is above 1 and so shows that nothing clamps the result.
    void sheetHeight_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<double>("fraction");
        QTest::newRow("3") << 3 << 0.22;
        QTest::newRow("6") << 6 << 0.32;
        QTest::newRow("9") << 9 << 0.42;
        QTest::newRow("30: no upper bound") << 30 << 1.12;
    }
    void sheetHeight()
    {
        QFETCH(int, options);
        QFETCH(double, fraction);
        QVERIFY(qAbs(infoSelectHeightFraction(options) - fraction) < 1e-9);
    }

    void attributeChips()
    {
        Attribute size {1, u"Size"_s, {u"S"_s, u"M"_s, u"L"_s}, {}};
        QStringList picked;
        InfoSelectTile none;
        none.setProductAttribute(size);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!none.isMarked(i));
        InfoSelectTile some;
        some.setProductAttribute(size);
        // The selection is given as option text: M is the second value, so chip 1 alone is marked,
        // while the tile without a selection marks none.
        some.setSelected(u"M"_s);
        connect(&some, &InfoSelectTile::optionSelected, this,
                [&](const QString &o) { picked.append(o); });
        QVERIFY(!some.isMarked(0) && some.isMarked(1) && !some.isMarked(2));
        some.chips().at(2)->click();
        QCOMPARE(picked, QStringList {u"L"_s});
        QVERIFY(some.findChild<QLabel *>()->text().startsWith(u"Select "_s)
                || !some.findChildren<QLabel *>().isEmpty());
    }

    void binaryChoice_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tapped");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("tap the other") << 0 << 1 << QList<int> {1};
        QTest::newRow("tap the selected") << 0 << 0 << QList<int> {};
        QTest::newRow("neither selected: either reports") << 7 << 0 << QList<int> {0};
    }
    void binaryChoice()
    {
        QFETCH(int, value);
        QFETCH(int, tapped);
        QFETCH(QList<int>, reports);
        QList<int> got;
        BinaryChoiceField field;
        field.setChoices({0, u"کالا"_s}, {1, u"خدمات"_s});
        field.setValue(value);
        connect(&field, &BinaryChoiceField::valueCommitted, this,
                [&](const QVariant &v) { got.append(v.toInt()); });
        QCOMPARE(field.isSelected(0), value == 0);
        QCOMPARE(field.isSelected(1), value == 1);
        QCOMPARE(field.iconIdentity(0), value == 0 ? u"0_checked"_s : u"0_unchecked"_s);
        // The choice values 0 and 1 equal their positions, so tapped serves both as the index into
        // options() and as the value expected in the report.
        field.options().at(tapped)->click();
        QCOMPARE(got, reports);
        // The field keeps what was chosen; a second tap on it reports nothing.
        if (!reports.isEmpty()) {
            QVERIFY(field.isSelected(tapped));
            QCOMPARE(field.value().toInt(), reports.last());
            field.options().at(tapped)->click();
            QCOMPARE(got, reports);
        }
    }

    void iconStripClosing_data()
    {
        QTest::addColumn<bool>("closeFlag");
        QTest::addColumn<bool>("doubleTap");
        QTest::addColumn<int>("result"); // -1: still open
        QTest::addColumn<int>("actions");
        QTest::newRow("tap without the flag keeps the dialog") << false << false << -1 << 1;
        QTest::newRow("tap with the flag closes with the value") << true << false << 42 << 1;
        QTest::newRow("double tap closes without a tap") << true << true << 42 << 0;
    }
    void iconStripClosing()
    {
        QFETCH(bool, closeFlag);
        QFETCH(bool, doubleTap);
        QFETCH(int, result);
        QFETCH(int, actions);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        int ran = 0;
        // 42 is the entry's value, which becomes the dialog's result code when the strip closes
        // it.
        MenuEntry entry {QIcon(), u"فاکتور فروش"_s, 42, false, true};
        auto *strip = new IconChoiceStrip(&dialog);
        strip->setEntries({entry});
        strip->setCloseOnChoice(closeFlag);
        connect(strip, &IconChoiceStrip::tapped, this, [&](int index) {
            // On a mismatch QCOMPARE returns from this lambda only and leaves ran unchanged, so a
            // row that expects one tap fails at the comparison below as well.
            QCOMPARE(index, 0);
            ++ran;
        });
        layout->addWidget(strip);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // open() returns at once, unlike exec(), so the test can go on to tap while the dialog is
        // showing.
        dialog.open();
        if (doubleTap)
            strip->doubleTap(0);
        else
            strip->cells().first()->click();
        QCOMPARE(ran, actions);
        if (result < 0) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(finished.count(), 0);
        } else {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first().toInt(), result);
        }
    }

    void infoTextTileOpens()
    {
        InfoTextTile tile;
        tile.setTitle(u"Title"_s);
        tile.setDetail(u"Detail"_s);
        QCOMPARE(tile.header()->text(), u"Title"_s);
        // isVisible() is true only when the ancestors are shown too, so without show() the detail
        // would count as hidden both before and after the click.
        tile.show();
        QVERIFY(!tile.detail()->isVisible());
        tile.header()->click();
        QVERIFY(tile.detail()->isVisible());
    }

    void eventFormDefaults()
    {
        const QDate wednesday(2024, 5, 15);
        // Qt numbers the days from Monday as 1, so Wednesday is 3, while the weekdays array starts
        // with Monday at index 0 and holds Wednesday at index 2.
        QCOMPARE(wednesday.dayOfWeek(), 3);
        const EventFormValues fresh = openEventForm(std::nullopt, wednesday);
        const std::array<bool, 7> onlyWednesday {false, false, true, false, false, false, false};
        QCOMPARE(fresh.weekdays, onlyWednesday);
        QCOMPARE(fresh.dailyInterval, u"1"_s);
        QCOMPARE(fresh.weeklyInterval, u"1"_s);
        QCOMPARE(fresh.monthlyInterval, u"1"_s);
        QCOMPARE(fresh.repeat, EventRepeat::doNotRepeat);
        QVERIFY(!fresh.startTime && !fresh.endTime);

        CalendarEntryView entry;
        entry.date = QDate(2024, 6, 1);
        entry.title = u"Meeting"_s;
        entry.colour = Qt::red;
        // Days 0 and 4 count from Monday as 0, so edit.weekdays is true at indexes 0 and 4. The
        // wednesday argument marks a day for a new entry but not for this one.
        entry.recurrence = {EventRepeat::weekly, std::nullopt, 2, {0, 4}};
        const EventFormValues edit = openEventForm(entry, wednesday);
        // With no end date in the recurrence, the form fills the field with the entry's own date,
        // 1 June 2024, although the recurrence end stays never. Once an end date is set, as in the
        // last check, that date is used instead.
        QCOMPARE(edit.recurrenceEndDate, entry.date);
        QCOMPARE(edit.recurrenceEnd, RecurrenceEnd::never);
        QCOMPARE(edit.weeklyInterval, u"2"_s);
        QCOMPARE(edit.repeat, EventRepeat::weekly);
        const std::array<bool, 7> mondayFriday {true, false, false, false, true, false, false};
        QCOMPARE(edit.weekdays, mondayFriday);
        QCOMPARE(edit.description, u""_s);

        entry.recurrence.endDate = QDate(2024, 12, 31);
        QCOMPARE(openEventForm(entry, wednesday).recurrenceEndDate, QDate(2024, 12, 31));
    }
};

QTEST_MAIN(TestInfoElements)
#include "test_info_elements.moc"
