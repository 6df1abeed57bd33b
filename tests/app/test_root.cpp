// The window as the root of the interface: the first page, a language switch that rebuilds
// the open pages, the theme switched at run time, the back key, and the sign-in stand-in.

#include "app/main_window.h"
#include "app/route_table.h"
#include "app/startup.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/home/about_page.h"
#include "features/home/home_page.h"
#include "features/home/sign_in_page.h"
#include "features/home/sign_in_sheets.h"
#include "features/home/sign_in_state.h"
#include "features/navigation.h"
#include "models/connection_state.h"
#include "platform/state/provider_container.h"
#include "platform/window/window_manager.h"
#include "start_options_fixture.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;
using namespace kv;

class TestRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { connectionState().serverReachable.setValue(true); }
    void cleanup()
    {
        setSignedOut();
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void languageSwitchRebuildsOpenPages()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        auto *signIn = qobject_cast<SignInPage *>(app->window->currentPage());
        QVERIFY(signIn);
        QCOMPARE(signIn->loginButton()->text(), u"ورود"_s);
        QTRY_VERIFY(signIn->state()->started());
        signIn->passwordField()->setFocus();
        QTest::keyClicks(signIn->passwordField(), u"typed1"_s);
        const int builds = app->window->rootBuilds();

        chooseLanguage(*app->scope, u"en"_s);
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
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), u"چسباندن"_s);
    }

    void themeSwitchesAtRunTime()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        const QColor light = QApplication::palette().color(QPalette::Window);
        QVERIFY(light.lightness() > 128);
        const int builds = app->window->rootBuilds();
        setDarkMode(*app->scope, true);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
        QVERIFY(app->settings->readBool(u"darkMode"_s, false));
        QCOMPARE(app->window->rootBuilds(), builds + 1);
        // Dark again writes the preference and changes nothing else.
        setDarkMode(*app->scope, true);
        QCOMPARE(app->window->rootBuilds(), builds + 1);
        setDarkMode(*app->scope, false);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 128);
    }

    void colourDialogCancelPutsTheStartingColourBack()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        const quint32 start = settingValues().themeColor;
        auto pick = pickThemeColor(app->scope.get(), app->window.get());
        QColorDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app->window->findChild<QColorDialog *>()));
        dialog->setCurrentColor(QColor(0xFF, 0x57, 0x22));
        QCOMPARE(settingValues().themeColor, QColor(0xFF, 0x57, 0x22).rgba());
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->reject();
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(pick.isReady());
        QCOMPARE(QCoro::waitFor(pick), false);
        QCOMPARE(settingValues().themeColor, start);
        QCOMPARE(app->settings->readInt(u"themecolor"_s, 0), qint64(start));
    }

    void sheetsChooseThemeAndLanguage()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        auto *sheet = new ThemeSheet(app->scope.get(), app->window.get());
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        sheet->findChild<QPushButton *>(u"dark"_s)->click();
        QVERIFY(app->scope->read(themeSettingsProvider).mode == ThemeMode::dark);
        setDarkMode(*app->scope, false);

        auto *language = new LanguageSheet(app->scope.get(), app->window.get());
        language->open();
        QVERIFY(QTest::qWaitForWindowExposed(language));
        QList<QPushButton *> entries = language->findChildren<QPushButton *>();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first()->text(), u"کوردی"_s);
        entries.first()->setFocus();
        QTest::keyClick(entries.first(), Qt::Key_Return);
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        QCOMPARE(app->settings->readString(u"lang"_s), u"en"_s);
    }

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
        QTRY_VERIFY((error = app->window->findChild<ErrorMessageDialog *>()));
        QVERIFY(!AuthStatusNotifier::instance().isAuthenticated());
        error->close();
    }

    void signedInShowsHomeAndEscapeBacksOut()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        setAuthenticated();
        auto *home = qobject_cast<HomePage *>(app->window->currentPage());
        QVERIFY(home);
        QVERIFY(WindowManager::instance().isPreventClose());
        app->router->pushNamed(u"about"_s);
        QVERIFY(qobject_cast<AboutPage *>(app->window->currentPage()));
        QTest::keyClick(app->window.get(), Qt::Key_Escape);
        QCOMPARE(app->window->currentPage(), home);
        setCurrentPage(*app->scope, u"history"_s);
        QTest::keyClick(app->window.get(), Qt::Key_Escape);
        QCOMPARE(home->state()->tabName(), u"home"_s);
        // A language switch rebuilds the home page too, on the pane it showed.
        setCurrentPage(*app->scope, u"products"_s);
        chooseLanguage(*app->scope, u"en"_s);
        auto *rebuilt = qobject_cast<HomePage *>(app->window->currentPage());
        QVERIFY(rebuilt && rebuilt != home);
        QCOMPARE(rebuilt->state()->selectedIndex(), 1);
        QVERIFY(WindowManager::instance().isPreventClose());
        // The about page's Home goes back to the root.
        app->router->pushNamed(u"about"_s);
        app->window->currentPage()->findChild<QPushButton *>(u"home"_s)->click();
        QCOMPARE(app->router->stack().size(), 1);
        setSignedOut();
        QVERIFY(qobject_cast<SignInPage *>(app->window->currentPage()));
        QTRY_VERIFY(!WindowManager::instance().isPreventClose());
    }
};

QTEST_MAIN(TestRoot)
#include "test_root.moc"
