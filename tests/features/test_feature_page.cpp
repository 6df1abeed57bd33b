// The page base: the way back, the busy state and the error with "Retry".

#include "../support/feature_fixture.h"
#include "features/feature_page.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Stands in for a real page: refresh() loads nothing and only counts, so a test can tell how often
// a Retry reached it.
class CountingPage : public FeaturePage
{
public:
    using FeaturePage::FeaturePage;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace

class TestFeaturePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::useProfile(u"fa"_s); }

    void backControlAndEscapeLeave()
    {
        test::FeatureFixture f;
        // Gives the back click a route to leave: root, then about, then root again after the
        // click.
        f.router->pushNamed(u"about"_s);
        auto *page = f.show(new CountingPage(f.context(), u"p"_s, u"Title"_s));
        QCOMPARE(page->title(), u"Title"_s);
        auto *back = page->findChild<QToolButton *>(u"back"_s);
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(f.router->current().name, u"root"_s);
        // The main window sends Escape to the page's handleBack; with nothing below, home.
        page->handleBack();
        QCOMPARE(f.router->current().name, u"root"_s);
    }

    void busyKeepsTheFocusAndBlocksInput()
    {
        test::FeatureFixture f;
        auto *page = f.show(new CountingPage(f.context(), u"p"_s, u"Title"_s));
        auto *body = new QWidget;
        auto *edit = new QLineEdit(body);
        page->setBody(body);
        // A widget has focus only in the active window, so the window is exposed and activated
        // before the field takes the focus.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->activateWindow();
        edit->setFocus();
        QTest::keyClicks(edit, u"ab"_s);
        page->setBusy(true);
        QVERIFY(page->findChild<QProgressBar *>(u"busy"_s)->isVisible());
        QTest::keyClicks(edit, u"cd"_s);
        QCOMPARE(edit->text(), u"ab"_s);
        // Leaving the busy state must restore the focus by itself, as the test does not set it
        // again. The text goes from "ab" to "abe", so "cd" was dropped and not held back for
        // later.
        page->setBusy(false);
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, u"e"_s);
        QCOMPARE(edit->text(), u"abe"_s);
        // A body set while busy takes no input either.
        page->setBusy(true);
        auto *next = new QLineEdit;
        page->setBody(next);
        QVERIFY(!next->isEnabled());
    }

    void errorRetryLoadsAgain()
    {
        test::FeatureFixture f;
        auto *page = f.show(new CountingPage(f.context(), u"p"_s, u"Title"_s));
        page->showError(u"server gone"_s);
        QCOMPARE(page->errorText(), u"server gone"_s);
        QVERIFY(page->errorPanel()->isVisible());
        QTest::mouseClick(page->errorPanel()->retryButton(), Qt::LeftButton);
        // One click makes exactly one refresh. The override only counts, so the error text checked
        // next is cleared by the page and not by a load.
        QCOMPARE(page->refreshes, 1);
        QVERIFY(page->errorText().isEmpty());

        // A loaded value's failure shows its own Retry, which also loads again.
        auto *view = page->loadView<int>([](const int &, QWidget *) { return new QWidget; });
        page->setBody(view);
        view->setValue(AsyncValue<int>::error(u"no"_s));
        QVERIFY(view->isShowingError());
        QTest::mouseClick(view->errorPanel()->retryButton(), Qt::LeftButton);
        // The count runs on through the test: 1 from the page's own panel and 1 from the view's
        // panel.
        QCOMPARE(page->refreshes, 2);
    }
};

QTEST_MAIN(TestFeaturePage)
#include "test_feature_page.moc"
