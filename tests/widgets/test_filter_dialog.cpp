/*
 * Checks how large the filter dialog's box is, what its callers get back for each way of closing
 * it, and that an answer survives the dialog that gave it. The tests start a coroutine that opens
 * a dialog over the shared window, close the dialog by button, key or code, and then wait for the
 * result. Every test gets its own window, so a route found among its children comes from that
 * test.
 */
#include "core/texts.h"
#include "widgets/filter_dialog.h"
#include "widgets/signal_answer.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using kv::DialogRoute;
using kv::FilterBoxKind;

class TestFilterDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    // The monthly filter's title and buttons are compared with Persian texts, so these must be
    // loaded first.
    void initTestCase() { QVERIFY(kv::loadLocalizedTexts(u"fa"_s)); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 900);
        m_window->show();
    }
    void cleanup() { m_window.reset(); }

    void boxSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<FilterBoxKind>("kind");
        QTest::addColumn<int>("height");
        // The window is 900 high: below a width of 1100 the responsive box takes all of it, from
        // 1100 on two thirds, which is 600. The TwoThirds kind gives 600 at either side of that
        // limit.
        QTest::newRow("narrow responsive: full") << 1099 << FilterBoxKind::Responsive << 900;
        QTest::newRow("wide responsive: two thirds") << 1100 << FilterBoxKind::Responsive << 600;
        QTest::newRow("narrow two thirds") << 1099 << FilterBoxKind::TwoThirds << 600;
        QTest::newRow("wide two thirds") << 1400 << FilterBoxKind::TwoThirds << 600;
    }
    void boxSize()
    {
        QFETCH(int, width);
        QFETCH(FilterBoxKind, kind);
        QFETCH(int, height);
        // First the calculation alone, then a real dialog over a window of that size, to show that
        // the box follows it.
        QCOMPARE(kv::filterDialogBoxSize(QSize(width, 900), kind), QSize(width, height));

        m_window->resize(width, 900);
        DialogRoute *route = kv::openFilterDialog(m_window.get(), new QWidget, kind);
        auto *box = route->findChild<kv::FilterDialogBox *>();
        QVERIFY(box);
        QCOMPARE(box->height(), height);
        route->reject();
    }

    // The answer is true only when the filter view closes its dialog with true; only then
    // does the report's own reload run.
    void filterAnswer_data()
    {
        QTest::addColumn<int>("close"); // 0 dismiss, 1 true, 2 false
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirmed") << 1 << true;
        QTest::newRow("closed with false") << 2 << false;
        QTest::newRow("dismissed without a value") << 0 << false;
    }
    void filterAnswer()
    {
        QFETCH(int, close);
        QFETCH(bool, expected);
        auto *view = new QWidget;
        // The view sits inside its dialog once this call returns, which is why view->window() and
        // closeWith can reach the dialog from the view.
        auto task = kv::showFilterDialog(m_window.get(), view, FilterBoxKind::Responsive);
        if (close == 0)
            QTest::keyClick(view->window(), Qt::Key_Escape);
        else
            QVERIFY(DialogRoute::closeWith(view, close == 1));
        // The caller gets a plain bool, so a dismissal without a value and a close with false look
        // the same.
        QCOMPARE(QCoro::waitFor(task), expected);
    }

    // Confirming answers true although the dialog changes nothing; Cancel and a dismissal false.
    void monthlyFilters_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("expected");
        QTest::newRow("OK") << u"okButton"_s << true;
        QTest::newRow("Cancel") << u"cancelButton"_s << false;
        QTest::newRow("Escape") << QString() << false;
    }
    void monthlyFilters()
    {
        QFETCH(QString, press);
        QFETCH(bool, expected);
        auto task = kv::showMonthlyFilterDialog(m_window.get());
        auto *route = m_window->findChild<DialogRoute *>();
        QVERIFY(route);
        QCOMPARE(route->findChild<QLabel *>(u"title"_s)->text(), u"فیلتر"_s);
        QCOMPARE(route->findChild<QPushButton *>(u"okButton"_s)->text(), u"تایید"_s);
        QCOMPARE(route->findChild<QPushButton *>(u"cancelButton"_s)->text(), u"لغو"_s);
        QCOMPARE(route->layoutDirection(), Qt::RightToLeft);
        // The empty name of the Escape row means that no button is pressed.
        if (press.isEmpty())
            QTest::keyClick(route, Qt::Key_Escape);
        else
            QTest::mouseClick(route->findChild<QPushButton *>(press), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(task), expected);
    }

    // The answer reaches the waiter although the dialog is deleted before the event loop
    // runs again (QTest::qWait and nested loops send deferred deletions first); a dialog
    // deleted without answering gives no value rather than a waiter that never wakes.
    void answerOutlivesTheDialog()
    {
        // The outer optional says that the waiter woke up, the inner one whether it was given a
        // value.
        std::optional<std::optional<QVariant>> routeAnswer;
        // The closure holds the captured reference, not the coroutine's frame, so it is a named
        // variable that outlives both waits below.
        const auto awaitRoute = [&routeAnswer](QWidget *over) -> QCoro::Task<void> {
            routeAnswer = co_await kv::showDialogRoute(over, new QWidget);
        };
        awaitRoute(m_window.get());
        auto *route = m_window->findChild<DialogRoute *>();
        QVERIFY(route);
        route->closeWithValue(42);
        // Destroys the closed dialog right here, before the event loop could wake the waiter; 42
        // must arrive all the same.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(routeAnswer.has_value());
        QVERIFY(routeAnswer->has_value());
        QCOMPARE(routeAnswer->value().toInt(), 42);
        // The first route must be gone before the second opens, or the lookup below could return
        // the wrong one.
        QTRY_VERIFY(!m_window->findChild<DialogRoute *>());

        // Without the reset the next QTRY_VERIFY would pass at once on the old answer.
        routeAnswer.reset();
        awaitRoute(m_window.get());
        // Deleted without closing, so no answer is ever given; the waiter must still wake, with an
        // empty inner optional.
        delete m_window->findChild<DialogRoute *>();
        QTRY_VERIFY(routeAnswer.has_value());
        QVERIFY(!routeAnswer->has_value());

        std::optional<int> finished;
        auto *dialog = new QDialog(m_window.get());
        // Makes accept() schedule the deletion, so answerOf faces the same race with an ordinary
        // QDialog and its finished signal.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const auto awaitDialog = [&finished](QDialog *d) -> QCoro::Task<void> {
            finished = co_await kv::answerOf(d, &QDialog::finished);
        };
        dialog->open();
        awaitDialog(dialog);
        dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(finished, std::optional<int>(QDialog::Accepted));
    }
};

QTEST_MAIN(TestFilterDialog)
#include "test_filter_dialog.moc"
