// The entity picker field over a real picker list, the search field in its two modes, and
// the floating message, driven by keys under offscreen.

#include "api/picker_notifier.h"
#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/entity_picker_field.h"
#include "widgets/floating_message.h"
#include "widgets/search_field.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
struct Thing
{
    qint64 id = 0;
    QString name;
    qint64 count = 0;
};

// A picker list over records in memory; it counts the pages asked and keeps their texts.
class ThingList : public PickerNotifierBase<Thing>
{
public:
    // The list callback captures this, so the object must stay at one address for as long as the
    // base holds it. Each call logs the text first and filters afterwards, so asked also shows
    // requests that find nothing.
    explicit ThingList(QList<Thing> things)
        : PickerNotifierBase(PickerCalls<Thing> {
              .list = [this](ListQueryArgs args) -> QCoro::Task<ApiResult<QList<Thing>>> {
                  asked.append(args.contain);
                  QList<Thing> found;
                  for (const Thing &t : std::as_const(m_things)) {
                      // An empty text matches every record, and QString::contains is
                      // case-sensitive by default. So "te" finds "Green tea" but not "Tea", while
                      // an empty text gives all three records of Form.
                      if (args.contain.isEmpty() || t.name.contains(args.contain))
                          found.append(t);
                  }
                  // The body has no co_await, so one page is answered in a single pass, without
                  // waiting for the event loop.
                  co_return ApiResultData<QList<Thing>>(found);
              }})
        , m_things(std::move(things))
    {
    }
    QStringList asked;

protected:
    PickerEntry entryOf(const Thing &t) const override
    {
        PickerEntry e;
        e.id = t.id;
        e.name = t.name;
        e.itemCount = t.count;
        return e;
    }
    bool searchesLoaded() const override { return false; }

private:
    QList<Thing> m_things;
};

struct Form
{
    QWidget window;
    // The counts differ on purpose for the titles: 3 shows as "Tea (3)", while 0 leaves "Coffee"
    // without brackets.
    ThingList list {{{1, u"Tea"_s, 3}, {2, u"Coffee"_s, 0}, {3, u"Green tea"_s, 0}}};
    EntityPickerField *field = nullptr;
    // A plain neighbour after the picker, so that Tab has a place to go and keysPass can see focus
    // arrive there.
    QLineEdit *next = nullptr;

    explicit Form(bool readOnly = false)
    {
        auto *column = new QVBoxLayout(&window);
        EntityPickerOptions options;
        options.label = u"Goods"_s;
        options.readOnly = readOnly;
        field = new EntityPickerField(&list, options);
        next = new QLineEdit;
        next->setObjectName(u"next"_s);
        column->addWidget(field);
        column->addWidget(next);
        column->addStretch();
        window.resize(600, 700);
        window.show();
        // The focus checks in the tests need a window that is really on screen, so the constructor
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};
} // namespace

class TestFormPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The profile and its texts are set once for all tests here; numericSearchField compares
        // against a label in this language.
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void titles()
    {
        QCOMPARE(entityPickerTitle({.id = 1, .name = u"Name"_s, .itemCount = 3}), u"Name (3)"_s);
        QCOMPARE(entityPickerTitle({.id = 1, .name = u"Name"_s, .itemCount = 0}), u"Name"_s);
    }

    void readOnlyOpensNothing()
    {
        // Three ways to open the panel are tried in turn: the button, the Down key and typing. The
        // empty asked list also proves that no page was requested behind a closed panel.
        Form f(true);
        QTest::mouseClick(f.field->searchButton(), Qt::LeftButton);
        f.field->bar()->setFocus();
        QTest::keyClick(f.field->bar(), Qt::Key_Down);
        QTest::keyClicks(f.field->bar(), u"te"_s);
        QVERIFY(!f.field->isPanelOpen());
        QVERIFY(f.list.asked.isEmpty());
    }

    // Typing opens the panel and asks page 1 again with the text; Enter chooses, and the
    // choice is reported once, 100 ms after the panel closed.
    void typeAndChoose()
    {
        Form f;
        QSignalSpy chosen(f.field, &EntityPickerField::entityChosen);
        f.field->bar()->setFocus();
        QTest::keyClicks(f.field->bar(), u"te"_s);
        QVERIFY(f.field->isPanelOpen());
        QTRY_COMPARE(f.list.asked.last(), u"te"_s);
        // The count is polled because the filtered rows may arrive after the request has been
        // logged.
        QTRY_COMPARE(f.field->panelList()->model()->rowCount(), 1); // "Green tea"
        // Two Backspaces remove "te" again, and the empty text must bring back all three records.
        QTest::keyClick(f.field->bar(), Qt::Key_Backspace);
        QTest::keyClick(f.field->bar(), Qt::Key_Backspace);
        QTRY_COMPARE(f.field->panelList()->model()->rowCount(), 3);
        QCOMPARE(f.field->panelList()->model()->index(0, 0).data().toString(), u"Tea (3)"_s);
        // The first Down only moves focus from the bar into the list. The second, sent to the list
        // itself, steps from "Tea" to "Coffee", the record with id 2 checked below.
        QTest::keyClick(f.field->bar(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f.field->panelList());
        QTest::keyClick(f.field->panelList(), Qt::Key_Down);
        QElapsedTimer sinceClosed;
        // Minus one means that nothing was reported yet. Elapsed time is never negative, so the
        // lambda can use the sign to keep the first report's time and ignore a later one.
        qint64 reportedAfter = -1;
        connect(f.field, &EntityPickerField::entityChosen, this, [&] {
            if (reportedAfter < 0)
                reportedAfter = sinceClosed.elapsed();
        });
        // Started before the key press, so the time taken by closing counts too and the measured
        // delay cannot come out too short.
        sinceClosed.start();
        QTest::keyClick(f.field->panelList(), Qt::Key_Return);
        QVERIFY(!f.field->isPanelOpen());
        QCOMPARE(f.field->text(), u"Coffee"_s);
        // The field shows the new text at once, while the signal is still pending. No event loop
        // runs between the key press and this check.
        QCOMPARE(chosen.count(), 0);
        // The report is held back a while: it came no sooner than half its delay after the close.
        QTRY_COMPARE(chosen.count(), 1);
        // With a delay of 100 ms the bound is 50 ms. That tolerates an early timer but still fails
        // a report sent at the moment of closing.
        QVERIFY2(reportedAfter >= EntityPickerField::reportDelayMs / 2,
                 qPrintable(QString::number(reportedAfter)));
        QCOMPARE(chosen.first().first().value<PickerEntry>().id, 2);
        kv::test::letTurnsPass();
        QTest::qWait(EntityPickerField::reportDelayMs * 2); // and given once only: two delays more
        QCOMPARE(chosen.count(), 1);
    }

    // Tab leaves the field, also with the panel open; Escape closes the panel only.
    void keysPass()
    {
        Form f;
        f.field->bar()->setFocus();
        QTest::keyClick(f.field->bar(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.next);
        f.field->bar()->setFocus();
        QTest::keyClicks(f.field->bar(), u"c"_s);
        QVERIFY(f.field->isPanelOpen());
        QTest::keyClick(f.field->bar(), Qt::Key_Escape);
        QVERIFY(!f.field->isPanelOpen());
        // Focus must stay in the bar after Escape, since the next typed letter is expected to open
        // the panel again.
        QCOMPARE(QApplication::focusWidget(), f.field->bar());
        QTest::keyClicks(f.field->bar(), u"o"_s);
        QVERIFY(f.field->isPanelOpen());
        QTest::keyClick(f.field->bar(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.next);
        // Focus moves with the key press, but the panel may close a little later, hence the
        // polling.
        QTRY_VERIFY(!f.field->isPanelOpen());
    }

    void numericSearchField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("isNew");
        // Text that is no number and empty text both fall back to "0", and zero is the case that
        // shows the label for a new entry.
        QTest::newRow("letters") << u"abc"_s << u"0"_s << true;
        QTest::newRow("empty") << QString() << u"0"_s << true;
        QTest::newRow("number") << u"125"_s << u"125"_s << false;
    }
    void numericSearchField()
    {
        QFETCH(QString, text);
        SearchField field;
        field.setText(text);
        QTEST(field.text(), "shown");
        // The field is never shown here, so isVisible would be false in every row. isHidden tells
        // only whether the label itself was hidden.
        QTEST(!field.newLabel()->isHidden(), "isNew");
        QCOMPARE(field.newLabel()->text(), u"جدید"_s);
    }

    void numericFieldReportsWholePart()
    {
        SearchField field;
        field.show();
        QSignalSpy searched(&field, &SearchField::searched);
        field.entry()->setFocus();
        // Typing replaces the selection, so the starting content does not end up in front of
        // "12.7".
        field.entry()->selectAll();
        QTest::keyClicks(field.entry(), u"12.7"_s);
        QVERIFY(!searched.isEmpty());
        // The fraction is cut off, not rounded: "12.7" gives "12" and not "13". Only the last
        // report is compared, since typing may send several.
        QCOMPARE(searched.last().first().toString(), u"12"_s);
        QVERIFY(field.newLabel()->isHidden());
    }

    void textSearchField()
    {
        SearchField field({.textMode = true});
        field.show();
        QSignalSpy searched(&field, &SearchField::searched);
        // In text mode a click searches even with nothing typed, and passes on an empty text.
        QTest::mouseClick(field.searchButton(), Qt::LeftButton);
        QCOMPARE(searched.count(), 1);
        QCOMPARE(searched.first().first().toString(), QString());
        QTest::keyClicks(field.entry(), u"inv 4"_s);
        QTest::keyClick(field.entry(), Qt::Key_Return);
        QCOMPARE(searched.last().first().toString(), u"inv 4"_s);
    }

    // A new message takes the place of the one shown; each stays 8 seconds unless closed.
    void floatingMessage()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        FloatingMessage *first = showFloatingMessage(&window, u"first"_s);
        // QPointer turns null when its object is deleted, so the test can wait for the first
        // message to go without touching freed memory.
        QPointer<FloatingMessage> gone(first);
        FloatingMessage *second = showFloatingMessage(&window, u"second"_s);
        QTRY_VERIFY(!gone);
        QCOMPARE(FloatingMessage::shownOver(&window), second);
        QCOMPARE(second->text(), u"second"_s);
        // The lower bound leaves up to a second for the wait above; the upper bound shows that the
        // time did not start beyond 8 seconds.
        QVERIFY2(second->remainingMs() > 7000 && second->remainingMs() <= 8000,
                 qPrintable(QString::number(second->remainingMs())));
        // A wide window: a quarter of its width at each side, 100 below.
        QCOMPARE(second->geometry().left(), 200);
        // QRect::bottom() is top + height - 1, so one is added to get the true lower edge, here
        // 500.
        QCOMPARE(second->geometry().bottom() + 1, 600 - 100);
        QPointer<FloatingMessage> closing(second);
        QTest::mouseClick(second->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!closing);
    }
};

QTEST_MAIN(TestFormPickers)
#include "test_form_pickers.moc"
