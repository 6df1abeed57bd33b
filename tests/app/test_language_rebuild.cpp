// A language switch rebuilds every open page; the pages read their state from the scope
// again, so what the user typed or chose and had not yet saved is still there.

#include "../support/feature_fixture.h"
#include "app/main_window.h"
#include "app/route_table.h"
#include "app/theme.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "features/access/access_editor.h"
#include "features/accounts/profile_form.h"
#include "features/accounts/sign_up_pages.h"
#include "features/app_state.h"
#include "features/history/history_filters.h"
#include "features/history/history_tab.h"
#include "features/home/home_page.h"
#include "features/more/more_menu.h"
#include "features/navigation.h"
#include "features/routes.h"
#include "features/settings/settings_page.h"
#include "models/user.h"
#include "widgets/setting_tiles.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTest>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;
using namespace kv;

class TestLanguageRebuild : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Lets a waiting action of the "more" menu end.
    void gateOpened();

private Q_SLOTS:
    void init()
    {
        test::useProfile(u"fa"_s);
        Profile user = guestProfile();
        user.username = u"manager"_s;
        user.appRole = AppRoles::MANAGER;
        setCurrentUser(user);
        setAuthenticated();
    }
    void cleanup()
    {
        setSignedOut();
        setCurrentUser(guestProfile());
        test::useProfile(u"fa"_s);
    }

    // The profile form half filled, a setting typed and not yet taken, and the history's
    // filter: all as they were after the switch, on the pages built anew.
    void typedValuesOutliveALanguageSwitch()
    {
        test::FeatureFixture f;
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The history pane of the home page: kinds and "Offline" chosen in its filter dialog.
        setCurrentPage(*f.scope, u"history"_s);
        auto *history = window.currentPage()->findChild<HistoryTab *>();
        QVERIFY(history);
        TransListPage *all = history->linesPage(TabTransList::ALL);
        QVERIFY(all);
        all->openFilters();
        HistoryFilterView *view = nullptr;
        QTRY_VERIFY((view = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *v = w->findChild<HistoryFilterView *>())
                    return v;
            return static_cast<HistoryFilterView *>(nullptr);
        }()));
        view->chooseKinds(MainFilterType::INOUT, SubFilterType::Income);
        view->findChild<SwitchSettingTile *>(u"offline"_s)->toggle()->click();
        qobject_cast<QDialog *>(view->window())->reject();

        // The new account's form, half filled.
        pushRoute(*router, routes::signUp);
        auto *form = window.currentPage()->findChild<ProfileForm *>();
        QVERIFY(form);
        QTest::keyClicks(form->field(u"full_name"_s), u"Rojan Ahmad"_s);
        QTest::keyClicks(form->addressField(), u"Street 4"_s);

        // Settings, over the form: a text typed, its edit not ended.
        pushRoute(*router, routes::setting);
        auto *settings = qobject_cast<SettingsPage *>(window.currentPage());
        QVERIFY(settings);
        auto *phone = qobject_cast<QLineEdit *>(settings->tile(u"factor_tel"_s));
        QVERIFY(phone);
        const QString typedPhone = phone->text() + u"0750"_s;
        phone->setFocus();
        QTest::keyClicks(phone, u"0750"_s);

        QVERIFY(switchLanguage(*f.scope, QLocale(u"en_US"_s)));
        QCoreApplication::processEvents();

        auto *settingsAfter = qobject_cast<SettingsPage *>(window.currentPage());
        QVERIFY(settingsAfter);
        QVERIFY(settingsAfter != settings);
        QCOMPARE(qobject_cast<QLineEdit *>(settingsAfter->tile(u"factor_tel"_s))->text(),
                 typedPhone);

        router->pop();
        auto *formAfter = window.currentPage()->findChild<ProfileForm *>();
        QVERIFY(formAfter);
        QVERIFY(formAfter != form);
        QCOMPARE(formAfter->field(u"full_name"_s)->text(), u"Rojan Ahmad"_s);
        QCOMPARE(formAfter->addressField()->toPlainText(), u"Street 4"_s);

        router->pop();
        auto *historyAfter = window.currentPage()->findChild<HistoryTab *>();
        QVERIFY(historyAfter);
        QVERIFY(historyAfter != history);
        const TransListFilter &filter
            = historyAfter->linesPage(TabTransList::ALL)->state().filter();
        QCOMPARE(filter.typerefs, QList<TransType> {TransType::Income});
        QVERIFY(filter.localOnly);
    }

    // The history's pages of lines keep their states in the scope: the pages built after the
    // switch page on with the same ones, the receipts-and-payments filter as it was set.
    // The home page's state outlives the switch; its pane names are read in the new language.
    void homePaneNamesFollowTheLanguage()
    {
        test::FeatureFixture f;
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        auto *home = qobject_cast<HomePage *>(window.currentPage());
        QVERIFY(home);
        const QString before = home->state()->destinations().at(1).label;
        QVERIFY(switchLanguage(*f.scope, QLocale(u"en_US"_s)));
        QCoreApplication::processEvents();
        auto *after = qobject_cast<HomePage *>(window.currentPage());
        QVERIFY(after && after != home);
        QCOMPARE(after->state(), home->state());
        QVERIFY(after->state()->destinations().at(1).label != before);
    }

    // The new profile's theme comes with the switch: its script size, and its font family
    // first where that is installed.
    void themeFollowsTheLanguage()
    {
        test::FeatureFixture f;
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        for (const QString &locale : {u"en_US"_s, u"fa_IR"_s}) {
            QVERIFY(switchLanguage(*f.scope, QLocale(locale)));
            QCoreApplication::processEvents();
            double scale = kDefaultScale;
            if (auto settings = f.scope->read(appSettingsProvider))
                scale = settings->readScale();
            QCOMPARE(QApplication::font().pointSizeF(), interfacePointSize(scale));
            const QString family
                = QFontDatabase::families().contains(currentProfile().fontFamily, Qt::CaseInsensitive)
                ? currentProfile().fontFamily
                : interfaceFontFamily();
            QCOMPARE(QApplication::font().families().value(0), family);
        }
    }

    void historyPagesKeepTheirState()
    {
        test::FeatureFixture f;
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        setCurrentPage(*f.scope, u"history"_s);
        auto *history = window.currentPage()->findChild<HistoryTab *>();
        QVERIFY(history);
        HistoryPageState *allState = &history->linesPage(TabTransList::ALL)->state();
        HistoryPageState *recPayState = &history->linesPage(TabTransList::RECPAY)->state();
        QVERIFY(allState != recPayState);
        recPayState->filter().localOnly = true;
        recPayState->filter().take = 20;

        QVERIFY(switchLanguage(*f.scope, QLocale(u"en_US"_s)));
        QCoreApplication::processEvents();

        auto *historyAfter = window.currentPage()->findChild<HistoryTab *>();
        QVERIFY(historyAfter && historyAfter != history);
        QCOMPARE(&historyAfter->linesPage(TabTransList::ALL)->state(), allState);
        HistoryPageState &recPayAfter = historyAfter->linesPage(TabTransList::RECPAY)->state();
        QCOMPARE(&recPayAfter, recPayState);
        QVERIFY(recPayAfter.filter().localOnly);
        QCOMPARE(recPayAfter.filter().take, 20);
    }

    // The "more" menu's state is the scope's: the menu built after the switch has the same
    // one, with the action that runs, and starts no second action until it ends.
    void moreMenuKeepsTheActionThatRuns()
    {
        test::FeatureFixture f;
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MoreMenuPage *more = nullptr;
        QTRY_VERIFY((more = window.currentPage()->findChild<MoreMenuPage *>()));
        MoreMenuState *menuState = &more->state();
        // An action that runs until the gate opens.
        QCoro::Task<MoreActionOutcome> running
            = menuState->runAlone([](TestLanguageRebuild *test) -> QCoro::Task<MoreActionOutcome> {
                  co_await qCoro(test, &TestLanguageRebuild::gateOpened);
                  co_return MoreActionOutcome {true, u"done"_s, {}};
              }(this));
        QVERIFY(menuState->running());

        QVERIFY(switchLanguage(*f.scope, QLocale(u"en_US"_s)));
        MoreMenuPage *moreAfter = nullptr;
        QTRY_VERIFY((moreAfter = window.currentPage()->findChild<MoreMenuPage *>())
                    && moreAfter != more);
        QCOMPARE(&moreAfter->state(), menuState);
        // A tap on the rebuilt menu starts nothing while the action runs.
        QVERIFY(moreAfter->state().running());
        moreAfter->activate(MoreEntry::update);
        QVERIFY(moreAfter->lastMessage().isEmpty());
        Q_EMIT gateOpened();
        const MoreActionOutcome outcome = QCoro::waitFor(running);
        QCOMPARE(outcome.message, u"done"_s);
        QVERIFY(!moreAfter->state().running());
        // Once it has ended the menu acts again (here: no updater beside the test).
        moreAfter->activate(MoreEntry::update);
        QVERIFY(!moreAfter->lastMessage().isEmpty());
    }

    // The access editor stays on the step, role and part the administrator had reached.
    void accessEditorKeepsItsStep()
    {
        Profile owner = guestProfile();
        owner.username = u"owner"_s;
        owner.appRole = AppRoles::ADMIN;
        setCurrentUser(owner);
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services);
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        pushRoute(*router, routes::roles);
        auto *editor = qobject_cast<AccessEditorPage *>(window.currentPage());
        QVERIFY(editor);
        editor->state()->chooseRole(AppRoles::CASHER);
        editor->state()->choosePart(TransType::Income);
        const int step = editor->state()->step();
        QVERIFY(switchLanguage(*f.scope, QLocale(u"en_US"_s)));
        auto *after = qobject_cast<AccessEditorPage *>(window.currentPage());
        QVERIFY(after && after != editor);
        QCOMPARE(after->state()->step(), step);
        QCOMPARE(after->state()->role(), AppRoles::CASHER);
        QCOMPARE(after->state()->part(), TransType::Income);
    }

    // Two pages of one route keep a state each: the second form starts empty.
    void twoPagesKeepTheirOwnState()
    {
        test::FeatureFixture f;
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        pushRoute(*router, routes::signUp);
        auto *first = window.currentPage()->findChild<ProfileForm *>();
        QTest::keyClicks(first->field(u"full_name"_s), u"First"_s);
        pushRoute(*router, routes::signUp);
        auto *second = window.currentPage()->findChild<ProfileForm *>();
        QVERIFY(second != first);
        QCOMPARE(second->field(u"full_name"_s)->text(), QString());
        QCOMPARE(first->field(u"full_name"_s)->text(), u"First"_s);
    }
};

QTEST_MAIN(TestLanguageRebuild)
#include "test_language_rebuild.moc"
