// The window as the root of the interface: the first page, a language switch that rebuilds
// the open pages, the theme and the scale switched at run time, the route error page, the back
// key, and the sign-in stand-in.

#include "app/main_window.h"
#include "app/route_table.h"
#include "app/startup.h"
#include "app/theme.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/about/about_page.h"
#include "features/home/home_page.h"
#include "features/accounts/profile_form.h"
#include "features/settings/settings_page.h"
#include "features/signin/sign_in_page.h"
#include "features/preference_sheets.h"
#include "features/signin/sign_in_state.h"
#include "features/accounts/sign_up_pages.h"
#include "features/navigation.h"
#include "models/connection_state.h"
#include "platform/state/provider_container.h"
#include "platform/window/window_manager.h"
#include "start_options_fixture.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;
using namespace kv;

// The tests start a whole application over a temporary directory and work on its real window,
// router and settings. The directory is declared before the application in each test, so the
// application is destroyed first and its settings still have a place on disk while it shuts down.
// Sign-in status, language and connection state are reached through free functions, not through
// the application object, so init() and cleanup() put them into a known state between tests.
class TestRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starts the test from a reachable server, whatever the test before left in the connection
    // state.
    void init() { connectionState().serverReachable.setValue(true); }
    // Several tests end in another language or still signed in: sheetsChooseThemeAndLanguage()
    // stops in Kurdish, for example. The next test expects the sign-in page with its Persian label
    // at start, so both are put back here and not at the end of each test.
    void cleanup()
    {
        setSignedOut();
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
        // The language takes two calls: one selects the profile, the other loads the texts that go
        // with it.
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    // Switches the language on the open sign-in page and back. The page must be a new widget with
    // the new texts, yet still hold what was typed into the old one.
    void languageSwitchRebuildsOpenPages()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        auto *signIn = qobject_cast<SignInPage *>(app->window->currentPage());
        QVERIFY(signIn);
        QCOMPARE(signIn->loginButton()->text(), u"ورود"_s);
        // Runs the event loop until the page's state has started, so the typing below meets a page
        // that has finished starting.
        QTRY_VERIFY(signIn->state()->started());
        signIn->passwordField()->setFocus();
        QTest::keyClicks(signIn->passwordField(), u"typed1"_s);
        // Taken before the switch, so the later check counts the rebuilds of this switch alone and
        // does not depend on how many the start-up made.
        const int builds = app->window->rootBuilds();

        chooseLanguage(*app->scope, u"en"_s);
        // The stored language key is "en" while the profile it selects has the edition code "ku".
        // The two values differ and belong together, and the Kurdish labels below come from this
        // pair.
        QCOMPARE(app->settings->readString(u"lang"_s), u"en"_s);
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        auto *rebuilt = qobject_cast<SignInPage *>(app->window->currentPage());
        QVERIFY(rebuilt && rebuilt != signIn);
        QCOMPARE(rebuilt->loginButton()->text(), u"چونەژور"_s);
        QCOMPARE(rebuilt->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(rebuilt->passwordField()->text(), u"typed1"_s);
        QCOMPARE(app->window->rootBuilds(), builds + 1);
        // The standard controls' labels follow the Kurdish words.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"پاشگەزبوونەوە"_s);

        chooseLanguage(*app->scope, u"fa"_s);
        QCOMPARE(qobject_cast<SignInPage *>(app->window->currentPage())->loginButton()->text(),
                 u"ورود"_s);
        // Switching back has to change the words of Qt's own controls too, not just the
        // application's texts.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), u"چسباندن"_s);
    }

    // A message in the language left behind (a snack bar, a toast) does not stay over the pages
    // built in the new one.
    void snackBarOfTheOldLanguageGoes()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        Messenger *messenger = Messenger::app();
        QVERIFY(messenger);
        // Two messages are given so that one can be on show while the other waits. After the
        // switch there must be no current snack bar and also an empty queue, or the waiting one
        // would still appear in the old language.
        messenger->showSnackBar(QIcon(), u"ذخیره شد"_s, 60'000);
        messenger->showSnackBar(QIcon(), u"بعدی"_s, 60'000);
        // A QPointer becomes null when the toast is deleted, so the check after the switch can
        // accept a toast that is gone as well as one that is only hidden.
        QPointer<Toast> toast = ToastHost::of(app->window.get())->show(u"موفق"_s, u"ذخیره شد"_s);
        QTRY_VERIFY(messenger->currentSnackBar() && messenger->currentSnackBar()->isVisible());
        QVERIFY(toast && toast->isVisible());
        chooseLanguage(*app->scope, u"en"_s);
        QVERIFY(!messenger->currentSnackBar());
        QCOMPARE(messenger->queuedCount(), 0);
        QVERIFY(!toast || !toast->isVisible());
        chooseLanguage(*app->scope, u"fa"_s);
    }

    // Goes from light to dark and back, reading the result from the application's palette, the
    // stored preference and the number of rebuilds.
    void themeSwitchesAtRunTime()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        const QColor light = QApplication::palette().color(QPalette::Window);
        // Lightness runs from 0 to 255, so 128 splits light from dark without tying the test to an
        // exact theme colour.
        QVERIFY(light.lightness() > 128);
        const int builds = app->window->rootBuilds();
        setDarkMode(*app->scope, true);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
        // The fallback is false, so a preference that was not written fails here.
        QVERIFY(app->settings->readBool(u"darkMode"_s, false));
        QCOMPARE(app->window->rootBuilds(), builds + 1);
        // Dark again writes the preference and changes nothing else.
        setDarkMode(*app->scope, true);
        QCOMPARE(app->window->rootBuilds(), builds + 1);
        // Leaves the light theme behind: the palette belongs to QApplication, which lives on for
        // the tests after this one.
        setDarkMode(*app->scope, false);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 128);
    }

    // The dialog previews its colour by changing the setting at once, so cancelling has to write
    // the starting colour back, both to the live value and to the stored one.
    void colourDialogCancelPutsTheStartingColourBack()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        const quint32 start = settingValues().themeColor;
        // The task is kept and not waited for yet: it ends with the dialog, and the dialog is
        // still to be operated below.
        auto pick = pickThemeColor(app->scope.get(), app->window.get());
        QColorDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app->window->findChild<QColorDialog *>()));
        dialog->setCurrentColor(QColor(0xFF, 0x57, 0x22));
        // The preview reaches the setting before anything is accepted. rgba() adds full opacity,
        // so the expected value is 0xFFFF5722.
        QCOMPARE(settingValues().themeColor, QColor(0xFF, 0x57, 0x22).rgba());
        // The spy has to be in place before reject(), which emits finished() while it runs.
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->reject();
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(pick.isReady());
        // A cancelled choice ends the task with false.
        QCOMPARE(QCoro::waitFor(pick), false);
        QCOMPARE(settingValues().themeColor, start);
        // The stored colour is read as a signed 64-bit number. Widening the unsigned 32-bit value
        // keeps it positive: 0xFFFF5722 stays 4294924066.
        QCOMPARE(app->settings->readInt(u"themecolor"_s, 0), qint64(start));
    }

    // Chooses through the sheets themselves, with a click in one and the keyboard in the other,
    // and checks that the choice reaches the application's state.
    void sheetsChooseThemeAndLanguage()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        auto *sheet = new ThemeSheet(app->scope.get(), app->window.get());
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        sheet->findChild<QPushButton *>(u"dark"_s)->click();
        QVERIFY(app->scope->read(themeSettingsProvider).mode == ThemeMode::dark);
        // Back to light, so the language part and later tests do not run in the dark theme.
        setDarkMode(*app->scope, false);

        auto *language = new LanguageSheet(app->scope.get(), app->window.get());
        language->open();
        QVERIFY(QTest::qWaitForWindowExposed(language));
        QList<QPushButton *> entries = language->findChildren<QPushButton *>();
        // Counts all push buttons of the sheet, so a further button of another kind would also
        // change this number.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first()->text(), u"کوردی"_s);
        entries.first()->setFocus();
        // The entry has to take Return while it has the focus, not just a mouse click.
        QTest::keyClick(entries.first(), Qt::Key_Return);
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        QCOMPARE(app->settings->readString(u"lang"_s), u"en"_s);
    }

    // A sign-in that fails must show its error in a dialog over the window and leave the user
    // unauthenticated.
    void failedSignInShowsTheError()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        auto *page = qobject_cast<SignInPage *>(app->window->currentPage());
        QTRY_VERIFY(page->state()->started());
        // Nothing is filled in for the user: both fields are typed.
        page->userNameField()->setText(u"manager"_s);
        page->passwordField()->setText(u"123456"_s);
        page->submit();
        ErrorMessageDialog *error = nullptr;
        // The dialog comes once the attempt has ended, so the search is repeated while the event
        // loop runs. The assignment inside the condition keeps the pointer that was found.
        QTRY_VERIFY((error = app->window->findChild<ErrorMessageDialog *>()));
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());
        error->close();
    }

    // A route that cannot take what it was opened with says so in the user's language.
    void routeErrorPageGivesTheRoutesReason_data()
    {
        // The extra is what the route is opened with, and the reason is the full Persian text, so
        // a message in another language fails too.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("reason");
        QTest::newRow("an id for a customer") << u"signUpInfo"_s << QVariant::fromValue(qint64(3))
                                              << u"این صفحه Customer لازم دارد: signUpInfo"_s;
        QTest::newRow("nothing for a print request")
            << u"printViewer"_s << QVariant() << u"این صفحه PrintRequest لازم دارد: printViewer"_s;
    }
    void routeErrorPageGivesTheRoutesReason()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, extra);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        // Signed out, the router would lead signUpInfo to the sign-in page and the error page
        // would not be reached.
        setAuthenticated();
        app->router->pushNamed(route, {}, extra);
        QWidget *page = app->window->currentPage();
        QCOMPARE(page->objectName(), u"routeErrorPage"_s);
        QCOMPARE(page->findChild<QLabel *>(u"error"_s)->text(), reason);
    }

    // A new scale shows on the open pages at once, the one below included, and nothing typed
    // there is lost.
    void scaleTakesEffectAtOnce()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        setAuthenticated();
        app->window->show();
        // The window must be active, not just visible, for the fields to take the focus and for
        // the hasFocus() check further down.
        QVERIFY(QTest::qWaitForWindowActive(app->window.get()));
        app->router->pushNamed(u"signUp"_s);
        auto *signUp = qobject_cast<SignUpPage *>(app->window->currentPage());
        QVERIFY(signUp);
        QLineEdit *name = signUp->form()->field(u"full_name"_s);
        name->setFocus();
        QTest::keyClicks(name, u"Sara K"_s);
        auto *title = signUp->findChild<QLabel *>(u"title"_s);
        const double before = QApplication::font().pointSizeF();
        QCOMPARE(before, interfacePointSize(kDefaultScale));
        // A page title is 1.3 times the interface font. The small tolerance covers rounding of the
        // floating-point sizes.
        QVERIFY(qAbs(title->font().pointSizeF() - before * 1.3) < 0.01);

        app->router->pushNamed(u"setting"_s);
        auto *settings = qobject_cast<SettingsPage *>(app->window->currentPage());
        QVERIFY(settings);
        auto *slider = settings->findChild<QSlider *>(u"scaleSlider"_s);
        slider->setFocus();
        // End moves the slider to its maximum, value 7, which stands for the scale 1.4.
        QTest::keyClick(slider, Qt::Key_End);
        QTRY_COMPARE(app->settings->readScale(), 1.4);
        const double after = interfacePointSize(1.4);
        QTRY_COMPARE(QApplication::font().pointSizeF(), after);
        // A larger scale value gives a smaller font: 1.4 yields fewer points than the default
        // scale.
        QVERIFY(after < before);
        // The open pages: the same widgets, at the new sizes, their own proportions kept.
        QCOMPARE(app->window->currentPage(), settings);
        QVERIFY(qAbs(settings->findChild<QLabel *>(u"title"_s)->font().pointSizeF() - after * 1.3)
                < 0.01);
        // This title is on the sign-up page, which lies below the settings page and is not on
        // show, and it must follow the scale as well.
        QVERIFY(qAbs(title->font().pointSizeF() - after * 1.3) < 0.01);
        QCOMPARE(name->font().pointSizeF(), after);
        QCOMPARE(name->text(), u"Sara K"_s);
        QCOMPARE(slider->value(), 7);
        // Changing the fonts must not take the focus away, or the keys sent next by a user would
        // miss the slider.
        QVERIFY(slider->hasFocus());

        // Back to the default: the sizes come back with it.
        QTest::keyClick(slider, Qt::Key_PageDown);
        QTest::keyClick(slider, Qt::Key_PageDown);
        QTest::keyClick(slider, Qt::Key_PageDown);
        // Three page steps down from value 7 end on the default scale. Another range or step of
        // the slider would end elsewhere and fail here.
        QTRY_COMPARE(app->settings->readScale(), kDefaultScale);
        QTRY_COMPARE(QApplication::font().pointSizeF(), before);
        QVERIFY(qAbs(title->font().pointSizeF() - before * 1.3) < 0.01);
        app->router->pop();
        QCOMPARE(app->window->currentPage(), signUp);
        QCOMPARE(name->text(), u"Sara K"_s);
    }

    // Follows one session through the window: home after signing in, what Escape does at each
    // depth, a language switch while signed in, and signing out.
    void signedInShowsHomeAndEscapeBacksOut()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        setAuthenticated();
        auto *home = qobject_cast<HomePage *>(app->window->currentPage());
        QVERIFY(home);
        // While the home page is open the window manager holds back the closing of the window.
        QVERIFY(WindowManager::instance().isPreventClose());
        app->router->pushNamed(u"about"_s);
        QVERIFY(qobject_cast<AboutPage *>(app->window->currentPage()));
        QTest::keyClick(app->window.get(), Qt::Key_Escape);
        QCOMPARE(app->window->currentPage(), home);
        setCurrentPage(*app->scope, u"history"_s);
        // With no page above home, Escape goes from another pane to the home pane instead of
        // taking a page off.
        QTest::keyClick(app->window.get(), Qt::Key_Escape);
        QCOMPARE(home->state()->tabName(), u"home"_s);
        // A language switch rebuilds the home page too, on the pane it showed.
        setCurrentPage(*app->scope, u"products"_s);
        chooseLanguage(*app->scope, u"en"_s);
        auto *rebuilt = qobject_cast<HomePage *>(app->window->currentPage());
        QVERIFY(rebuilt && rebuilt != home);
        // Index 1 is the products pane chosen before the switch.
        QCOMPARE(rebuilt->state()->selectedIndex(), 1);
        // The old home page gives way to the new one during the switch, and the close guard must
        // still be on afterwards.
        QVERIFY(WindowManager::instance().isPreventClose());
        // The about page's Home goes back to the root.
        app->router->pushNamed(u"about"_s);
        app->window->currentPage()->findChild<QPushButton *>(u"home"_s)->click();
        // The button goes to the root and does not push it: one page is left, not a second home on
        // top.
        QCOMPARE(app->router->stack().size(), 1);
        setSignedOut();
        QVERIFY(qobject_cast<SignInPage *>(app->window->currentPage()));
        // Polled, since the guard may be lifted in a later turn of the event loop than the one
        // that changes the page.
        QTRY_VERIFY(!WindowManager::instance().isPreventClose());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The .moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestRoot)
#include "test_root.moc"
