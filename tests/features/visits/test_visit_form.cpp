// The visit form driven by keys under offscreen, against the development server and the real
// local database: what it shows of the visit edited, what each field stores, and what a save
// does when it goes through, when the server refuses it and when the form cannot send it.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "widgets/widget_style.h"
#include "features/visits/visit_data.h"
#include "features/visits/visit_form.h"
#include "widgets/date_field.h"
#include "widgets/filter_dialog.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The id 2 and the name return in visitOfShop(), so the visit and the customer handed to the form
// agree; firstSaveOffersNew() looks for the same 2 in the row the server stored.
Customer shop()
{
    Customer c;
    c.id = 2;
    c.name = u"کاوە ئەحمەد"_s;
    return c;
}

// Builds an unsaved visit for shop() with a stay of 5 and type 3 unless told otherwise. Tests
// change single fields on the result, and the stay tests count on the 5 as the value that must
// survive bad input.
Visit visitOfShop(std::optional<qint64> type = 3)
{
    Visit v = copyVisitWith(initVisitRecord(), {.stayingTime = 5,
                                                .typeRef = type,
                                                .status = 1,
                                                .typeName = u"Call"_s,
                                                .visitorRef = 2,
                                                .visitorName = u"Visitor"_s,
                                                .customerRef = 2,
                                                .customerName = shop().name});
    // copyVisitWith() reads a missing type as "keep the old one", so passing nullopt above cannot
    // clear it. Without this reset the visit meant to have no type would carry the type of the
    // initial record.
    if (!type)
        v.typeRef.reset();
    return v;
}

// Sends each character as the text of a key event with no key code, so Persian digits and letters
// reach the field as typed input. It goes by UTF-16 unit, so a character outside the basic plane
// would arrive in two halves.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the text through key events instead of setText(), so the field sees an edit by the
// user. The focus stays in the field afterwards; a test that wants the value stored has to move it
// away.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// The wait dialogs open over the window.
int openWaitDialogs()
{
    // Counts over the whole process, not one window. The visit dialog is itself a DialogRoute and
    // is left out, so 0 means no other dialog is showing even while the form's own dialog is open.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits("QDialog") && !w->inherits("kv::DialogRoute"))
            ++n;
    }
    return n;
}

// Gives an empty string while no bar is shown, so a test can poll it from the moment of the click
// until the message appears.
QString snackText(QWidget *context)
{
    SnackBar *bar = Messenger::of(context)->currentSnackBar();
    return bar ? bar->text() : QString();
}

} // namespace

// The tests share one server, and each builds its own FeatureFixture with a window and a provider
// scope. A visit enters either through showForm(), as a plain form, or through showVisitDialog(),
// whose coroutine yields an answer once the dialog closes. Saves run asynchronously, so results
// are polled with QTRY macros, while "nothing happened" is checked after a fixed wait.
class TestVisitForm : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

    VisitForm *showForm(test::FeatureFixture &f, const Visit &visit)
    {
        // The constructor gets the shop but not the visit, which reaches the form through this
        // provider. It is set first so that the form is built on the visit under test.
        f.scope->notifier(visitEditProvider)->set(visit);
        auto *form = f.show(new VisitForm(f.scope.get(), shop(), false));
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    // Runs before each test and each data row. The request counts compared below are absolute, so
    // they hold only when a test starts with none counted.
    void init() { m_server.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    void editStateStartsWithTypeThree()
    {
        // A bare container without a form shows the provider's own starting state: type 3, and id
        // 0 for a visit not saved yet.
        ProviderContainer scope;
        QCOMPARE(scope.notifier(visitEditProvider)->state().typeRef, std::optional<qint64>(3));
        QCOMPARE(scope.notifier(visitEditProvider)->state().id, 0);
        // A copy without a type or a next visit keeps them.
        Visit v = visitOfShop(7);
        v.dateNext = DateTime(2026, 5, 1);
        // Type 7 differs from the starting 3, so a copy that fell back to the default instead of
        // keeping the source's type would fail here.
        const Visit copy = copyVisitWith(v, {.description = u"x"_s});
        QCOMPARE(copy.typeRef, std::optional<qint64>(7));
        QCOMPARE(copy.dateNext, v.dateNext);
        QCOMPARE(copy.description, u"x"_s);
    }

    // A visit of type 3 saves as it is; after its first good save it is the server's, and New
    // is offered.
    void firstSaveOffersNew()
    {
        test::FeatureFixture f;
        VisitForm *form = showForm(f, visitOfShop());
        // isHidden() reads the button's own hide state, so the answer does not depend on whether
        // the window around it is on screen yet.
        QVERIFY(form->newButton()->isHidden());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The id turns from 0 to the server's when the reply has been handled, which makes it the
        // sign that the save is over.
        QTRY_VERIFY(form->visit().id > 0);
        QVERIFY(!form->newButton()->isHidden());
        QCOMPARE(m_server.peer.requestCount(u"VisitCreate"_s), 1);
        // Reads the row back from the server, so the check covers what was sent and not just what
        // the form holds.
        const QJsonObject stored = test::serverRows(m_server.peer, u"visits"_s).last().toObject();
        QCOMPARE(stored[u"typeRef"_s].toInt(), 3);
        QCOMPARE(stored[u"customerRef"_s].toInt(), 2);
        QCOMPARE(openWaitDialogs(), 0);
        // A second save updates the same visit.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"VisitUpdate"_s), 1);
        QCOMPARE(m_server.peer.requestCount(u"VisitCreate"_s), 1);
    }

    // Offline the visit is kept in the local store, Added, with the next local id.
    void offlineSaveIsKeptLocally()
    {
        m_server.setRoad(WorkMode::Offline, true);
        test::FeatureFixture f;
        VisitForm *form = showForm(f, visitOfShop());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Any id but 0 will do here, where the online save asks for a positive one.
        QTRY_VERIFY(form->visit().id != 0);
        // Asks the local store directly, past the form, so the visit is shown to be stored and not
        // just held in the edit state.
        const ApiResult<Visit> kept = VisitsLocalService().get(form->visit().id);
        QVERIFY(kept.data());
        QCOMPARE(kept.data()->syncFlag, SyncFlag::Added);
        QCOMPARE(m_server.peer.requestCount(u"VisitCreate"_s), 0);
        // The server fixture outlives this test, so the road is put back for the tests that save
        // online.
        m_server.setRoad(WorkMode::Both, true);
    }

    void nextVisitDate()
    {
        test::FeatureFixture f;
        Visit v = visitOfShop();
        v.dateNext.reset();
        VisitForm *form = showForm(f, v);
        QCOMPARE(form->nextDateField()->value()->date(), QDate::currentDate());
        // Today is only what the field displays for an empty date. The visit keeps no next date
        // until a day is committed, so opening the form alone plans nothing.
        QCOMPARE(form->visit().dateNext, std::nullopt);
        // A day picked at any time of it is stored at 00:00.
        Q_EMIT form->nextDateField()->valueCommitted(DateTime(2026, 7, 9, 15, 37, 12));
        QCOMPARE(form->visit().dateNext, std::optional(DateTime(2026, 7, 9)));
    }

    // Each row starts from the stay of 5 set by visitOfShop(). Leading digits count and the
    // letters after them are dropped, so "12abc" gives 12, but "1.5" is not cut to 1: it is turned
    // down like "abc" and the 5 remains.
    void lengthOfStay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("digits then letters") << u"12abc"_s << qint64(12);
        QTest::newRow("Persian digits") << u"۳۴"_s << qint64(34);
        QTest::newRow("a fraction leaves it") << u"1.5"_s << qint64(5);
        QTest::newRow("no digits leave it") << u"abc"_s << qint64(5);
    }
    void lengthOfStay()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        test::FeatureFixture f;
        VisitForm *form = showForm(f, visitOfShop());
        // The value is stored on a focus change, and that needs a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        retype(form->stayField(), typed);
        QCOMPARE(form->visit().stayingTime, qint64(5)); // nothing until the field is left
        // Moving the focus to another field is what makes the form read the stay; typing alone has
        // not changed the visit.
        form->descriptionField()->setFocus();
        QCOMPARE(form->visit().stayingTime, stored);
    }

    // "abc" at Save: the field's error, nothing sent, no wait dialog left behind.
    void stayThatIsNoNumberStopsTheSave()
    {
        test::FeatureFixture f;
        VisitForm *form = showForm(f, visitOfShop());
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        retype(form->stayField(), u"abc"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        test::letTurnsPass();
        QTest::qWait(200); // a while in which nothing may be sent
        // The error shows only that Save noticed the text. The checks after it make sure that the
        // save ended there: no wait dialog, no request, and the typed text still in place to be
        // corrected.
        QVERIFY(form->stayError()->isVisible());
        QCOMPARE(openWaitDialogs(), 0);
        QCOMPARE(m_server.peer.requestCount(u"VisitCreate"_s), 0);
        QCOMPARE(form->stayField()->text(), u"abc"_s);
    }

    // A refused save says why and keeps what was typed; the dialog stays open.
    void refusedSaveKeepsTheDialogOpen()
    {
        test::FeatureFixture f;
        // The fault hits the first VisitCreate and is not lifted by the test, yet the second save
        // below succeeds, so it has to be used up by one request.
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"VisitCreate"_s},
                                                         {u"message"_s, u"visit refused"_s}}}});
        // The outer optional tells whether the dialog has closed, the inner one what it answered.
        // A dialog closed without an answer is thus distinct from one still open.
        std::optional<std::optional<bool>> answer;
        auto dialog = showVisitDialog(f.window.get(), f.scope.get(), shop(), visitOfShop());
        QCoro::connect(std::move(dialog), f.window.get(),
                       [&answer](std::optional<bool> a) { answer = a; });
        VisitForm *form = nullptr;
        // The dialog opens asynchronously and may be a child of the host window or a top-level
        // window of its own, so both places are searched until the form turns up.
        QTRY_VERIFY((form = f.window->window()->findChild<VisitForm *>())
                    || (form = [] {
                           for (QWidget *w : QApplication::topLevelWidgets())
                               if (auto *v = w->findChild<VisitForm *>())
                                   return v;
                           return static_cast<VisitForm *>(nullptr);
                       }()));
        QVERIFY(form->inDialog());
        retype(form->descriptionField(), u"door closed"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(snackText(form).contains(u"visit refused"_s));
        QCOMPARE(openWaitDialogs(), 0);
        QVERIFY(!answer);
        QVERIFY(form->isVisible());
        QCOMPARE(form->descriptionField()->text(), u"door closed"_s);
        QCOMPARE(form->visit().description, u"door closed"_s);
        // The id is still 0 after the refusal, so the next Save is again a create and not an
        // update of a visit the server never stored.
        QCOMPARE(form->visit().id, 0);
        // Sent again, it goes through and closes the dialog with true.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<bool>(true));
        QCOMPARE(test::serverRows(m_server.peer, u"visits"_s).last()[u"description"_s].toString(),
                 u"door closed"_s);
    }

    // Without a visit type nothing is sent, and the dialog stays open with the message.
    void noTypeKeepsTheDialogOpen()
    {
        test::FeatureFixture f;
        std::optional<std::optional<bool>> answer;
        QCoro::connect(showVisitDialog(f.window.get(), f.scope.get(), shop(), visitOfShop(std::nullopt)),
                       f.window.get(), [&answer](std::optional<bool> a) { answer = a; });
        VisitForm *form = nullptr;
        QTRY_VERIFY([&form] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((form = w->findChild<VisitForm *>()))
                    return true;
            return false;
        }());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The text is compared whole, including the space at either end.
        QTRY_COMPARE(snackText(form), u" وضعیت تعیین گردد "_s);
        test::letTurnsPass();
        QTest::qWait(100); // a while in which the form may not close
        QVERIFY(!answer);
        QVERIFY(form->isVisible());
        QCOMPARE(openWaitDialogs(), 0);
        QCOMPARE(m_server.peer.requestCount(u"VisitCreate"_s), 0);
        // The refused save left the dialog open, so the test closes it and waits for the coroutine
        // to deliver its answer before the locals it refers to go away. Only the outer optional
        // matters here.
        DialogRoute::closeWith(form, QVariant());
        QTRY_VERIFY(answer.has_value());
    }

    // The profile name also ends the picture's file name, so the two rows write separate files.
    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f({}, 900);
        applyProfileLook(f.window.get());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        Visit v = visitOfShop();
        v.description = u"دوکان داخرابوو"_s;
        QCoro::connect(showVisitDialog(f.window.get(), f.scope.get(), shop(), v), f.window.get(),
                       [](std::optional<bool>) {});
        DialogRoute *dialog = nullptr;
        // Being found is not enough: the dialog must be visible before it can be waited for and
        // grabbed.
        QTRY_VERIFY([&dialog] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<DialogRoute *>(w)) && dialog->isVisible())
                    return true;
            return false;
        }());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        test::letTurnsPass();
        // Holds for both rows, "en" included: the form runs right to left in either profile.
        QCOMPARE(dialog->content()->layoutDirection(), Qt::RightToLeft);
        QVERIFY(dialog->grab().save(test::screenshotPath(u"visit_form_dialog_"_s + profile)));
        // These two texts come from the visit and not from the form's own wording, so the look
        // check is told that they are data.
        KV_VERIFY_LOOK(dialog->content(), {.dataTexts = {u"Visitor"_s, u"Call"_s}});
        // Ends the dialog while the window and scope it was opened with still exist.
        dialog->reject();
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestVisitForm)
#include "test_visit_form.moc"
