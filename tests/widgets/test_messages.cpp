#include "../support/event_turns.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "platform/router/router.h"
#include "widgets/async_value_view.h"
#include "widgets/data_grid.h"
#include "widgets/in_sight.h"
#include "widgets/messages.h"
#include "widgets/wide_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using kv::Messenger;
using kv::SnackBar;
using kv::Toast;
using kv::ToastHost;

class TestMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    QWidget *windowOfWidth(int width)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 700);
        m_window->show();
        return m_window.get();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(kv::loadLocalizedTexts(u"fa"_s)); }

    void cleanup()
    {
        Messenger::setApp(nullptr);
        m_window.reset();
    }

    void wideLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1099") << 1099 << false;
        QTest::newRow("1100") << 1100 << true;
        QTest::newRow("1920") << 1920 << true;
        QTest::newRow("360") << 360 << false;
    }
    void wideLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QCOMPARE(kv::isWideLayout(width), wide);
        QWidget *window = windowOfWidth(width);
        auto *child = new QWidget(window);
        child->setFixedWidth(200);
        QCOMPARE(kv::isWideLayout(child), wide);
        // A small dialog of the window measures the window, not itself.
        auto *dialog = new QDialog(window);
        dialog->resize(300, 200);
        QCOMPARE(kv::isWideLayout(dialog), wide);
        QCOMPARE(kv::isWideLayout(static_cast<const QWidget *>(nullptr)), false);
    }

    // Narrow: a snack bar of the given duration; a new message replaces the one shown
    // instead of waiting behind it.
    void narrowToastReplacesBar()
    {
        QWidget *window = windowOfWidth(1099);
        kv::showResultToast(window, u"ذخیره شد"_s);
        Messenger *messenger = Messenger::of(window);
        QPointer<SnackBar> first = messenger->currentSnackBar();
        QVERIFY(first);
        QCOMPARE(first->text(), u"ذخیره شد"_s);
        QCOMPARE(first->durationMs(), 4000);
        QVERIFY(first->isVisible());
        QCOMPARE(first->actionButton()->text(), u"تایید"_s);

        kv::showResultToast(window, u"حذف شد"_s, 10'000);
        SnackBar *second = messenger->currentSnackBar();
        QVERIFY(second && second != first);
        QCOMPARE(second->text(), u"حذف شد"_s);
        QCOMPARE(second->durationMs(), 10'000);
        QCOMPARE(messenger->queuedCount(), 0);
        QVERIFY(!first || !first->isVisible());
        QVERIFY(ToastHost::of(window)->toasts().isEmpty());
        // The bar sits at the bottom of the window.
        QCOMPARE(second->geometry().bottom() < window->height(), true);
        QVERIFY(second->geometry().top() > window->height() / 2);
    }

    // Wide: a toast that keeps its own 3 seconds whatever duration is asked for.
    void wideToastCapsDuration()
    {
        QWidget *window = windowOfWidth(1100);
        kv::showResultToast(window, u"ذخیره شد"_s, 10'000);
        QVERIFY(!Messenger::of(window)->currentSnackBar());
        const QList<Toast *> toasts = ToastHost::of(window)->toasts();
        QCOMPARE(toasts.size(), 1);
        QPointer<Toast> toast = toasts.first();
        QCOMPARE(toast->title(), u"موفق"_s);
        QCOMPARE(toast->message(), u"ذخیره شد"_s);
        QCOMPARE(toast->lifetimeMs(), 3000);
        QCOMPARE(toast->width(), 360);
        QTRY_COMPARE(toast->slideOffset(), 0);
        // Top-right corner.
        QVERIFY(toast->geometry().right() < window->width());
        QVERIFY(toast->geometry().left() > window->width() - 400);
        QVERIFY(toast->geometry().top() < 50);
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 8000);
    }

    // From a dialog over a wide window the toast goes on the application window.
    void toastFromDialogGoesOnAppWindow()
    {
        QWidget *window = windowOfWidth(1400);
        Messenger::setApp(Messenger::of(window));
        auto *dialog = new QDialog(window);
        dialog->resize(300, 200);
        dialog->show();
        kv::showResultToast(dialog, u"ثبت شد"_s);
        QCOMPARE(ToastHost::of(window)->toasts().size(), 1);
    }

    void toastSwipedAway()
    {
        QWidget *window = windowOfWidth(1200);
        kv::showResultToast(window, u"ثبت شد"_s);
        QPointer<Toast> toast = ToastHost::of(window)->toasts().value(0);
        QVERIFY(toast);
        QTRY_COMPARE(toast->slideOffset(), 0);
        const QPoint start(100, 20);
        QTest::mousePress(toast, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(120, 0)),
                         toast->mapToGlobal(QPointF(start + QPoint(120, 0))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(toast, &move);
        QTest::mouseRelease(toast, Qt::LeftButton, {}, start + QPoint(120, 0));
        QVERIFY(ToastHost::of(window)->toasts().isEmpty());
    }

    // The long bar waits for a messenger, stays a minute and queues behind the shown bar.
    void longSnackBar()
    {
        kv::showLongSnackBar(
            u"بدون پیام‌رسان"_s); // no messenger yet: nothing, no crash
        QWidget *window = windowOfWidth(800);
        QVERIFY(!window->findChild<SnackBar *>());

        Messenger *messenger = Messenger::of(window);
        Messenger::setApp(messenger);
        kv::showLongSnackBar(u"اول"_s);
        QCOMPARE(messenger->currentSnackBar()->text(), u"اول"_s);
        QCOMPARE(messenger->currentSnackBar()->durationMs(), 60'000);
        kv::showLongSnackBar(u"دوم"_s);
        QCOMPARE(messenger->currentSnackBar()->text(), u"اول"_s);
        QCOMPARE(messenger->queuedCount(), 1);
        // OK closes the bar; the waiting one follows.
        QTest::mouseClick(messenger->currentSnackBar()->actionButton(), Qt::LeftButton);
        QCOMPARE(messenger->currentSnackBar()->text(), u"دوم"_s);
        QCOMPARE(messenger->queuedCount(), 0);
        QTest::mouseClick(messenger->currentSnackBar()->actionButton(), Qt::LeftButton);
        QVERIFY(!messenger->currentSnackBar());
    }

    // Loading shows progress, data the builder's widget.
    void asyncViewLoadingAndData()
    {
        QWidget *window = windowOfWidth(800);
        auto *view = new kv::AsyncValueView<QString>(
            [](const QString &text, QWidget *parent) { return new QLabel(text, parent); }, window);
        QVERIFY(view->isShowingProgress());
        view->setValue(kv::AsyncValue<QString>::data(u"داده"_s));
        QVERIFY(!view->isShowingProgress());
        auto *label = qobject_cast<QLabel *>(view->content());
        QVERIFY(label);
        QCOMPARE(label->text(), u"داده"_s);
        view->setValue(kv::AsyncValue<QString>::loading());
        QVERIFY(view->isShowingProgress());
    }

    // An error is reported once per error value: a snack bar of 4 seconds on the page's
    // window and one pop of the route that holds the view, through the router, only while
    // that route is current.
    void asyncViewErrorLeavesOwnRouteOnce()
    {
        QWidget *window = windowOfWidth(800);
        kv::Router router(
            {{u"home"_s, u"/"_s}, {u"report"_s, u"/report"_s}, {u"detail"_s, u"/detail"_s}});
        router.go(u"/"_s);
        router.push(u"/report"_s);
        const QString reportKey = router.current().pageKey;

        auto *view = new kv::AsyncValueView<int>(
            [](const int &, QWidget *parent) { return new QWidget(parent); }, window);
        view->setLeaveRoute([&router, reportKey] { router.popIfCurrent(reportKey); });
        QSignalSpy reported(view, &kv::AsyncValueViewBase::errorReported);

        view->setValue(kv::AsyncValue<int>::error(u"خطای سرور"_s));
        view->setValue(kv::AsyncValue<int>::error(u"خطای سرور"_s)); // a rebuild
        QTRY_COMPARE(reported.size(), 1);
        kv::test::letTurnsPass(); // the rebuild's turns, which must report nothing more
        QCOMPARE(reported.size(), 1);
        QCOMPARE(router.stack().size(), 1); // the report left, home stays
        QCOMPARE(router.current().name, u"home"_s);
        SnackBar *bar = Messenger::of(window)->currentSnackBar();
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"پیام خطاخطای سرور"_s);
        QCOMPARE(bar->durationMs(), 4000);

        // Reached anew after a reload, the error is reported again; with another page on
        // top, the one below is not touched.
        router.push(u"/report"_s);
        const QString secondKey = router.current().pageKey;
        view->setLeaveRoute([&router, secondKey] { router.popIfCurrent(secondKey); });
        router.push(u"/detail"_s);
        view->setValue(kv::AsyncValue<int>::loading());
        view->setValue(kv::AsyncValue<int>::error(u"خطای سرور"_s));
        QTRY_COMPARE(reported.size(), 2);
        QCOMPARE(router.stack().size(), 3);
        QCOMPARE(router.current().name, u"detail"_s);
    }

    // With a retry, an error stays in the view as its reason and "Retry", which loads again;
    // nothing is left and no snack bar shows.
    void asyncViewErrorWithRetryLoadsAgain()
    {
        QWidget *window = windowOfWidth(800);
        auto *view = new kv::AsyncValueView<int>(
            [](const int &, QWidget *parent) { return new QLabel(u"ok"_s, parent); }, window);
        view->resize(600, 400);
        view->show();
        int retried = 0;
        view->setRetry([view, &retried] {
            ++retried;
            view->setValue(kv::AsyncValue<int>::loading());
        });
        QSignalSpy reported(view, &kv::AsyncValueViewBase::errorReported);
        view->setValue(kv::AsyncValue<int>::error(u"خطای سرور"_s));
        QVERIFY(view->isShowingError());
        QCOMPARE(view->errorText(), u"خطای سرور"_s);
        QVERIFY(view->errorPanel()->retryButton()->isVisible());
        QTest::mouseClick(view->errorPanel()->retryButton(), Qt::LeftButton);
        QCOMPARE(retried, 1);
        QVERIFY(view->isShowingProgress());
        QVERIFY(view->errorText().isEmpty());
        view->setValue(kv::AsyncValue<int>::data(1));
        QVERIFY(qobject_cast<QLabel *>(view->content()));
        kv::test::letTurnsPass(); // the turns in which an error would be reported
        QCOMPARE(reported.size(), 0);
        QVERIFY(!Messenger::of(window)->currentSnackBar());
    }

    // Inside a dialog without a router, the error closes that dialog.
    void asyncViewErrorClosesItsDialog()
    {
        QWidget *window = windowOfWidth(800);
        auto *dialog = new QDialog(window);
        auto *view = new kv::AsyncValueView<int>(
            [](const int &, QWidget *parent) { return new QWidget(parent); }, dialog);
        dialog->open();
        QSignalSpy rejected(dialog, &QDialog::rejected);
        view->setValue(kv::AsyncValue<int>::error(u"خطا"_s));
        QTRY_COMPARE(rejected.size(), 1);
        QVERIFY(Messenger::of(window)->currentSnackBar());
    }

    // A bar leaves by itself when its time is up.
    void barExpires()
    {
        QWidget *window = windowOfWidth(800);
        Messenger *messenger = Messenger::of(window);
        messenger->showSnackBar(QIcon(), u"کوتاه"_s, 50);
        messenger->showSnackBar(QIcon(), u"بعدی"_s, 60'000);
        QTRY_COMPARE(messenger->currentSnackBar()->text(), u"بعدی"_s);
    }

    // A bar that would stand over a command row takes a strip of its own at the window's
    // bottom: the row moves up above it while it shows and back down when it goes; cleared,
    // the waiting ones go too.
    // A bar that would stand over what the screen is for (the desk's command keys, a grid's
    // sums) takes a strip of its own and the content moves up; over anything else (a grid
    // without sums) it lies over the page, which keeps its place.
    void barTakesItsOwnPlace_data()
    {
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<bool>("moves");
        QTest::newRow("command key") << u"command"_s << true;
        QTest::newRow("grid sums") << u"sums"_s << true;
        QTest::newRow("grid without sums") << u"grid"_s << false;
    }
    void barTakesItsOwnPlace()
    {
        QFETCH(QString, bottom);
        QFETCH(bool, moves);
        QWidget *window = windowOfWidth(800);
        auto *column = new QVBoxLayout(window);
        auto *content = new QWidget;
        column->addWidget(content, 1);
        QWidget *figure = nullptr;
        if (bottom == u"command"_s) {
            auto *commands = new QPushButton(u"ذخیره F3"_s);
            kv::markInSight(commands);
            figure = commands;
            column->addWidget(commands);
        } else {
            auto *grid = new kv::DataGrid;
            kv::GridColumn amount {.field = u"amount"_s, .title = u"Amount"_s,
                                   .type = kv::GridColumnType::Number};
            if (bottom == u"sums"_s)
                amount.footer = kv::GridFooterKind::Sum;
            grid->setColumns({amount});
            grid->model()->setRows({{{u"amount"_s, 1250.0}}});
            column->addWidget(grid);
            figure = grid->findChild<QWidget *>(u"gridFooter"_s);
            QVERIFY(figure);
        }
        const auto bottomOf = [&] { return figure->mapTo(window, figure->rect().bottomLeft()).y(); };
        QTRY_VERIFY(bottomOf() > window->height() - 20);
        const int before = bottomOf();
        Messenger *messenger = Messenger::of(window);
        SnackBar *bar = messenger->showSnackBar(QIcon(), u"کمبود موجودی"_s, 60'000);
        messenger->showSnackBar(QIcon(), u"بعدی"_s, 60'000);
        QTRY_VERIFY(bar->isVisible());
        if (moves) {
            QTRY_VERIFY(bottomOf() < bar->geometry().top());
        } else {
            QApplication::processEvents();
            QCOMPARE(bottomOf(), before);
        }
        messenger->clear();
        QVERIFY(!messenger->currentSnackBar());
        QCOMPARE(messenger->queuedCount(), 0);
        QTRY_COMPARE(bottomOf(), before);
    }
};

QTEST_MAIN(TestMessages)
#include "test_messages.moc"
