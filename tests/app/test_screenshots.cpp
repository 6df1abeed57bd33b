#include "app/main_window.h"
#include "app/startup.h"
#include "app/window_exit.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "start_options_fixture.h"
#include "widgets/choice_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Grabs what a person sees to PNG files under the build folder, so they can be looked at, and
// checks that the pictures hold the right-to-left Persian page.
class TestScreenshots : public QObject
{
    Q_OBJECT

    static QString shotPath(const QString &name)
    {
        const QString dir = QStringLiteral(KV_BINARY_DIR) + u"/screenshots"_s;
        QDir().mkpath(dir);
        return dir + u'/' + name;
    }

private Q_SLOTS:
    void mainWindow()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        app->window->resize(1100, 700);
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        const QImage shot = app->window->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(shotPath(u"main_window_fa.png"_s)));

        QWidget *page = app->window->currentPage();
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        auto *home = page->findChild<QPushButton *>(u"home"_s);
        QVERIFY(home);
        QCOMPARE(home->text(), u"داشبورد"_s);
        // The page's text is drawn: the picture is not one flat colour.
        const QRgb corner = shot.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; y += 4)
            for (int x = 0; x < shot.width() && !drawn; x += 4)
                drawn = shot.pixel(x, y) != corner;
        QVERIFY(drawn);
    }

    void exitDialog()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        auto task = windowExitHooks().askExit(app->window.get());
        ChoiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app->window->findChild<ChoiceDialog *>()));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        const bool asksExit = std::any_of(labels.begin(), labels.end(),
                                          [](QLabel *l) { return l->text() == u"خروج"_s; })
            || dialog->windowTitle() == u"خروج"_s;
        QVERIFY(asksExit);
        QVERIFY(dialog->grab().toImage().save(shotPath(u"exit_dialog_fa.png"_s)));
        dialog->button(ChoiceDialog::No)->click();
        QTRY_VERIFY(task.isReady());
    }
};

QTEST_MAIN(TestScreenshots)
#include "test_screenshots.moc"
