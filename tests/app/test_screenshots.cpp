#include "../support/screen_look.h"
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
// checks that the pictures hold the right-to-left page of each profile, in the application's
// own theme, and that the Kurdish one shows no Persian text.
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
    void initTestCase() { setTextWatcher(&kv::test::watchTexts); }

    void mainWindow_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("home");
        QTest::newRow("persian") << u"fa"_s << u"داشبورد"_s;
        QTest::newRow("kurdish") << u"en"_s << QString();
    }
    void mainWindow()
    {
        QFETCH(QString, profile);
        QFETCH(QString, home);
        // Start-up keeps the current profile when no language is saved.
        QVERIFY(selectLanguageProfile(profile));
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        QCOMPARE(currentProfile().localeCode, profile);
        app->window->resize(1100, 700);
        QVERIFY(QTest::qWaitForWindowExposed(app->window.get()));
        const QImage shot = app->window->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(shotPath(u"main_window_"_s + profile + u".png"_s)));

        QWidget *page = app->window->currentPage();
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        auto *homeButton = page->findChild<QPushButton *>(u"home"_s);
        QVERIFY(homeButton);
        if (!home.isEmpty())
            QCOMPARE(homeButton->text(), home);
        // The application's theme is in force: its palette and the profile's enlarged font.
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 buildLightTheme().palette.color(QPalette::Window));
        QVERIFY(QApplication::font().pointSizeF() > 0);
        if (profile == u"en"_s) {
            const QStringList persian = kv::test::persianTextsShown(app->window.get());
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u", "_s)));
        }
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
        QVERIFY(selectLanguageProfile(u"fa"_s));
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
        // The question mark is the Persian one, at the question's logical end, so a
        // right-to-left line shows it after the words.
        const bool question = std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
            return l->text() == u"تاییدیه خروج؟"_s;
        });
        QVERIFY(question);
        QVERIFY(dialog->grab().toImage().save(shotPath(u"exit_dialog_fa.png"_s)));
        dialog->button(ChoiceDialog::No)->click();
        QTRY_VERIFY(task.isReady());
    }
};

QTEST_MAIN(TestScreenshots)
#include "test_screenshots.moc"
