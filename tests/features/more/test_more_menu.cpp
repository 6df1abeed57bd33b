// The "more" menu: its entries by role and connection, the backups, the clean-ups that ask,
// back up and refuse while documents wait, and the sign-out.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/session.h"
#include "api/setting_repository.h"
#include "features/accounts/accounts_routes.h"
#include "features/more/more_menu.h"
#include "localdb/local_database.h"
#include "models/market.h"
#include "platform/prefs/preferences_store.h"
#include "widgets/menu_tile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;
using namespace kv;

// Drives MoreMenuState directly, and through MoreMenuPage, against a server peer started once and
// a local database made fresh for each test. Most tests build a state from preferences in a
// temporary directory, a user's access, services and hooks, wait for the action, then check its
// MoreActionOutcome together with the files, settings or request counts behind it. Recorder plays
// the user: hooksOf() turns its fields into answers and logs what was asked and shared. The two
// page tests also change process-wide connection state, which they put back at their end.
Q_DECLARE_METATYPE(kv::MoreEntry)
Q_DECLARE_METATYPE(QList<kv::MoreEntry>)

namespace {

// The user's side of the hooks. The fields are read when a hook runs, not when it is made, so a
// test can change an answer between two actions of the same state.
struct Recorder
{
    QStringList questions;
    bool answer = true;
    // No value means the user cancelled the folder choice; backupMini() then expects the copy in
    // the default folder.
    std::optional<QString> folder;
    std::optional<QString> saveFile;
    QStringList shared;
};

// The hooks keep a reference to r, so the recorder must outlive the state or page that holds them;
// the tests declare it first for that reason. The default folder is copied.
MoreMenuHooks hooksOf(Recorder &r, const QString &defaultFolder)
{
    MoreMenuHooks hooks;
    // The question is taken by value so that the coroutine owns its text. Nothing is awaited here,
    // so the answer is ready as soon as the hook is called.
    hooks.confirm = [&r](QString question) -> QCoro::Task<bool> {
        r.questions << question;
        co_return r.answer;
    };
    hooks.chooseFolder = [&r] { return r.folder; };
    hooks.chooseSaveFile = [&r](QString) { return r.saveFile; };
    hooks.share = [&r](QString path) { r.shared << path; };
    hooks.defaultBackupFolder = defaultFolder;
    return hooks;
}

// Counts stand for "was a backup made": a refused or declined action must leave this empty, and
// each clean-up that goes through adds one file.
QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({u"*.bak"_s}, QDir::Files);
}

} // namespace

class TestMoreMenu : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.peer.errorText())); }
    void init()
    {
        // Every test and every data row starts from a new database and an empty currency table, so
        // none depends on rows or currencies left by the one before.
        m_fixture.freshDatabase();
        test::useProfile(u"fa"_s);
        setCurrencyTable({});
    }
    // Runs after a failed test too, so the next init() does not meet a database still open.
    void cleanup() { closeLocalDatabase(); }

    // "extra" lists entries that must be shown and "absent" those that must not. An entry named in
    // neither list is not checked, so a new menu entry that a row ought to pin down has to be
    // added to it.
    void entries_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QList<MoreEntry>>("extra");
        QTest::addColumn<QList<MoreEntry>>("absent");
        using E = MoreEntry;
        QTest::newRow("admin, ku")
            << u"ku"_s << int(AppRoles::ADMIN) << true
            << QList<E> {E::access, E::market, E::databaseLog, E::backupFull} << QList<E> {};
        QTest::newRow("manager, ku")
            << u"ku"_s << int(AppRoles::MANAGER) << true
            << QList<E> {E::market, E::databaseLog, E::backupFull} << QList<E> {E::access};
        // Same role as the row above but another edition: the market entry moves from "extra" to
        // "absent", while the log and the full backup stay.
        QTest::newRow("manager, fa, one currency")
            << u"fa"_s << int(AppRoles::MANAGER) << true
            << QList<E> {E::databaseLog, E::backupFull} << QList<E> {E::access, E::market};
        QTest::newRow("seller")
            << u"ku"_s << int(AppRoles::SELLER) << true << QList<E> {}
            << QList<E> {E::access, E::market, E::databaseLog, E::backupFull};
        // Without a server the three clean-ups that must go are listed as absent, but resetting
        // the list state has to remain.
        QTest::newRow("unreachable")
            << u"fa"_s << int(AppRoles::SELLER) << false << QList<E> {E::cleanListState}
            << QList<E> {E::cleanImage, E::cleanData, E::clearLocalDatabase};
    }
    void entries()
    {
        QFETCH(QString, edition);
        QFETCH(int, role);
        QFETCH(bool, reachable);
        QFETCH(QList<MoreEntry>, extra);
        QFETCH(QList<MoreEntry>, absent);
        QTemporaryDir dir;
        MoreMenuState state(std::make_shared<AppSettings>(loadPreferencesSafely(dir.path())),
                            test::accessOf(edition, AppRoles(role)), reachable, {});
        const QList<MoreEntry> shown = state.entries();
        for (MoreEntry e : extra)
            QVERIFY(shown.contains(e));
        for (MoreEntry e : absent)
            QVERIFY(!shown.contains(e));
        // Holds for every row: whatever the role or connection hides, settings opens the list and
        // exit ends it.
        QCOMPARE(shown.first(), MoreEntry::settings);
        QCOMPARE(shown.last(), MoreEntry::exit);
    }

    // The small backup waits for its copy and shares the file written, under a safe name.
    void backupMini()
    {
        QTemporaryDir dir;
        QTemporaryDir chosen;
        // Three separate directories, so a copy written to the wrong one shows up in the checks.
        QTemporaryDir fallback;
        auto settings = std::make_shared<AppSettings>(loadPreferencesSafely(dir.path()));
        // The address carries slashes, dots and a colon on purpose: the file name checked below
        // must come out without them.
        settings->writeString(u"server"_s, u"http://shop.example/../x:4000"_s);
        Recorder r;
        r.folder = chosen.path();
        MoreMenuState state(settings, test::accessOf(u"fa"_s, AppRoles::SELLER), true, {},
                            hooksOf(r, fallback.path()));
        const MoreActionOutcome done = QCoro::waitFor(state.backupMini(true));
        QVERIFY2(done.succeeded, qPrintable(done.message));
        QCOMPARE(done.message, u"موفق"_s);
        QVERIFY(QFile::exists(done.path));
        QCOMPARE(QFileInfo(done.path).absolutePath(), QFileInfo(chosen.path()).absoluteFilePath());
        QCOMPARE(r.shared, QStringList {done.path});
        // Before the first "--" of the stamp only letters, digits, "_" and "-" may stand, or
        // nothing at all. The day may have one digit or two, the month always two, and a number
        // such as "-1" may follow the seconds.
        const QRegularExpression safe(u"^[A-Za-z0-9_-]*--\\d{4}-\\d{2}-\\d{1,2}--\\d{2}-\\d{2}-\\d{2}(-\\d+)?\\.bak$"_s);
        QVERIFY2(safe.match(QFileInfo(done.path).fileName()).hasMatch(),
                 qPrintable(QFileInfo(done.path).fileName()));

        // Cancelled: the copy still goes to the default folder, and nothing is shared.
        r.folder.reset();
        // Emptied so that the check below speaks of the second backup alone.
        r.shared.clear();
        const MoreActionOutcome fallbackDone = QCoro::waitFor(state.backupMini(true));
        QVERIFY(fallbackDone.succeeded);
        // Exactly one file also proves that the first backup, which had a chosen folder, left no
        // copy here.
        QCOMPARE(backupsIn(fallback.path()).size(), 1);
        QVERIFY(r.shared.isEmpty());
    }

    // "Clean Data" runs the local data refresh when one is given, and reports how it ended.
    void cleanDataRunsTheRefresh()
    {
        QTemporaryDir dir;
        auto settings = std::make_shared<AppSettings>(loadPreferencesSafely(dir.path()));
        int runs = 0;
        // The refresh reports by text: empty is success, anything else is the reason, which must
        // reappear in the outcome's message.
        QString answer;
        FeatureServices services;
        services.backupAndClearLocalData = [&runs, &answer]() -> QCoro::Task<QString> {
            ++runs;
            co_return answer;
        };
        MoreMenuState state(settings, test::accessOf(u"fa"_s, AppRoles::SELLER), true, services);
        QVERIFY(QCoro::waitFor(state.cleanData()).succeeded);
        answer = u"disk full"_s;
        const MoreActionOutcome failed = QCoro::waitFor(state.cleanData());
        QVERIFY(!failed.succeeded);
        QVERIFY(failed.message.contains(u"disk full"_s));
        // One run for each call; a failed refresh is not tried again by itself.
        QCOMPARE(runs, 2);
    }

    // Clearing asks first, backs up first and never runs while documents wait to be sent.
    void clearLocalDatabase()
    {
        QTemporaryDir dir;
        QTemporaryDir backups;
        auto settings = std::make_shared<AppSettings>(loadPreferencesSafely(dir.path()));
        settings->writeString(u"userName"_s, u"kept"_s);
        Recorder r;
        // Captured by reference below, so setting it to 0 later lifts the refusal without building
        // a new state.
        qint64 waiting = 2;
        FeatureServices services;
        services.documentsWaiting = [&waiting] { return waiting; };
        MoreMenuState state(settings, test::accessOf(u"fa"_s, AppRoles::SELLER), true, services,
                            hooksOf(r, backups.path()));

        MoreActionOutcome refused = QCoro::waitFor(state.clearLocalDatabase());
        QVERIFY(!refused.succeeded);
        QCOMPARE(refused.message, documentsWaitingText(2));
        // The waiting documents are looked at before anything else: no question has been put and
        // no backup written.
        QVERIFY(r.questions.isEmpty());
        QVERIFY(backupsIn(backups.path()).isEmpty());
        refused = QCoro::waitFor(state.cleanListState());
        QCOMPARE(refused.message, documentsWaitingText(2));
        QCOMPARE(settings->readString(u"userName"_s), u"kept"_s);

        waiting = 0;
        r.answer = false;
        const MoreActionOutcome declined = QCoro::waitFor(state.clearLocalDatabase());
        QVERIFY(!declined.succeeded);
        // A user's "no" is not an error to show, so the outcome fails with no message.
        QVERIFY(declined.message.isEmpty());
        // The count is 1 because the two refused calls before it asked nothing.
        QCOMPARE(r.questions.size(), 1);
        QVERIFY(backupsIn(backups.path()).isEmpty());

        r.answer = true;
        const MoreActionOutcome cleared = QCoro::waitFor(state.clearLocalDatabase());
        QVERIFY2(cleared.succeeded, qPrintable(cleared.message));
        QVERIFY(QFileInfo(cleared.path).fileName().startsWith(u"1234"_s));
        QCOMPARE(backupsIn(backups.path()).size(), 1);
        // Clearing the database leaves the preferences alone; it is cleanListState() below that
        // empties them.
        QCOMPARE(settings->readString(u"userName"_s), u"kept"_s);

        const MoreActionOutcome reset = QCoro::waitFor(state.cleanListState());
        QVERIFY2(reset.succeeded, qPrintable(reset.message));
        // The second clean-up writes a backup of its own beside the first, so the count goes from
        // 1 to 2.
        QCOMPARE(backupsIn(backups.path()).size(), 2);
        QVERIFY(settings->store().keys().isEmpty());
        // Loads the directory anew, which shows that the wipe reached the disk and not just the
        // settings object in memory.
        QVERIFY(reread(dir).store().keys().isEmpty());
    }

    // Without the hook, the rows the local database marks for the synchronisation count.
    void waitingRowsOfTheDatabase()
    {
        QTemporaryDir dir;
        MoreMenuState state(std::make_shared<AppSettings>(loadPreferencesSafely(dir.path())),
                            test::accessOf(u"fa"_s, AppRoles::SELLER), true, {});
        // Services are empty here, so the state has to fall back on the database's own count.
        QCOMPARE(state.documentsWaiting(), localDatabase().rowsWaitingToBeSent());
    }

    // The server's backup comes through the signed-in client into the chosen file.
    void backupFull()
    {
        QTemporaryDir dir;
        Recorder r;
        r.saveFile = dir.filePath(u"server.bak"_s);
        MoreMenuState manager(std::make_shared<AppSettings>(loadPreferencesSafely(dir.path())),
                              test::accessOf(u"fa"_s, AppRoles::MANAGER), true, {},
                              hooksOf(r, dir.path()));
        const MoreActionOutcome done = QCoro::waitFor(manager.backupFull());
        QVERIFY2(done.succeeded, qPrintable(done.message));
        QFile file(*r.saveFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("backup of the development server"));
        QCOMPARE(m_fixture.peer.requestCount(u"api/files/backupDownload"_s), 1);

        // A key serves once; without the session's token the server refuses.
        QVERIFY(!QCoro::waitFor(downloadServerBackup(m_fixture.peer.address(), u"used"_s,
                                                     dir.filePath(u"x.bak"_s)))
                     .data());
        // A refused download must leave no file behind under the target name.
        QVERIFY(!QFile::exists(dir.filePath(u"x.bak"_s)));
        // Not over plain http to another host.
        const auto plain = QCoro::waitFor(
            downloadServerBackup(u"http://shop.example"_s, u"k"_s, dir.filePath(u"y.bak"_s)));
        QVERIFY(!apiResultHasNoError(plain));
        // The manager's download and the one with the used key make 2.
        QCOMPARE(m_fixture.peer.requestCount(u"api/files/backupDownload"_s), 2);

        MoreMenuState seller(std::make_shared<AppSettings>(loadPreferencesSafely(dir.path())),
                             test::accessOf(u"fa"_s, AppRoles::SELLER), true, {},
                             hooksOf(r, dir.path()));
        QVERIFY(!QCoro::waitFor(seller.backupFull()).succeeded);
        // Still 1, from the manager's run: a seller is turned away before the server is asked for
        // a key.
        QCOMPARE(m_fixture.peer.requestCount(u"resetbackupkey"_s), 1);
    }

    void updateOnlyStartsTheUpdaterBesideTheProgram()
    {
        QTemporaryDir dir;
        FeatureServices services;
        int started = 0;
        // Returns false as an updater that could not be started would; the outcome must then fail,
        // after a single attempt.
        services.startUpdater = [&started] {
            ++started;
            return false;
        };
        MoreMenuState state(std::make_shared<AppSettings>(loadPreferencesSafely(dir.path())),
                            test::accessOf(u"fa"_s, AppRoles::SELLER), true, services);
        const MoreActionOutcome outcome = state.update();
        QCOMPARE(started, 1);
        QVERIFY(!outcome.succeeded);
        QVERIFY(outcome.message.startsWith(u"ناموفق"_s));
    }

    // The page: its tiles, a clean-up whose message waits for the work, and the sign-out.
    void page()
    {
        Profile user = guestProfile();
        user.username = u"manager"_s;
        user.appRole = AppRoles::MANAGER;
        // The id is set on the profile and on its customer record alike; the account route further
        // down must hand back the same 3.
        user.customerId = 3;
        user.customer.id = 3;
        setCurrentUser(user);
        setAuthenticated();
        // Set before the page is built, because the tiles checked next depend on it: clearing the
        // database is hidden while the full backup stays, as the role allows it.
        connectionState().serverReachable.setValue(false);
        QTemporaryDir backups;
        Recorder r;
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::MANAGER); };
        services.documentsWaiting = [] { return qint64(1); };
        test::FeatureFixture f(services, 900);
        auto *page = f.show(new MoreMenuPage(f.context(), false, hooksOf(r, backups.path())));
        QVERIFY(!page->tile(MoreEntry::clearLocalDatabase));
        QVERIFY(page->tile(MoreEntry::backupFull));
        QCOMPARE(page->tile(MoreEntry::exit)->text().trimmed(), u"خروج"_s);
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);

        QSignalSpy finished(page, &MoreMenuPage::actionFinished);
        QSignalSpy closed(page, &MoreMenuPage::closeRequested);
        page->tile(MoreEntry::cleanListState)->tapped();
        // The action runs as a coroutine, so its end is waited for; the refusal must leave the
        // menu open for the message to be read.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(page->lastMessage(), documentsWaitingText(1));
        QCOMPARE(closed.size(), 0);

        page->tile(MoreEntry::about)->tapped();
        QCOMPARE(f.router->current().name, u"about"_s);
        // An entry that navigates asks the menu to close, unlike the clean-up above.
        QCOMPARE(closed.size(), 1);

        // "Account" opens the user's own account, from the customer record the route takes.
        QTest::mouseClick(page->tile(MoreEntry::account), Qt::LeftButton);
        QCOMPARE(f.router->current().name, u"signUpInfo"_s);
        // Resolves the route as the program would, to show that the arguments the menu passed are
        // enough for the account screen.
        const RouteScreen account = routeScreen(accountRoutes(), f.router->current(), false);
        QCOMPARE(account.outcome, RouteScreen::Outcome::Screen);
        QCOMPARE(account.screen, u"SignUpInfoPage"_s);
        QCOMPARE(account.arguments.value(u"customerId"_s).toLongLong(), 3);

        page->activate(MoreEntry::exit);
        QCOMPARE(AuthStatusNotifier::instance().status(),
                 AuthenticateStatus::unauthenticatedFromSignout);
        QVERIFY(Session::instance().token().accessToken.isEmpty());
        QCOMPARE(currentUser().appRole, guestProfile().appRole);
        QCOMPARE(f.router->current().name, u"login"_s);
        // The connection state outlives the fixture and init() does not reset it, so it is put
        // back for the tests that follow.
        connectionState().serverReachable.setValue(true);
    }

    // An action goes on when its menu goes (a drawer closed while it asks): the state stays
    // in the scope until the action ends, and a menu built meanwhile finds it running.
    void actionOutlivesItsMenu()
    {
        connectionState().serverReachable.setValue(false);
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::MANAGER); };
        // With nothing waiting the action gets past the refusal and reaches the question, where it
        // is held.
        services.documentsWaiting = [] { return qint64(0); };
        test::FeatureFixture f(services, 900);
        MoreMenuHooks hooks;
        // The user cancels, once asked.
        hooks.confirm = [this](QString) -> QCoro::Task<bool> {
            // Suspends until the test emits answered(), which keeps the action running for as long
            // as the test needs.
            co_await qCoro(this, &TestMoreMenu::answered);
            co_return false;
        };
        auto *first = f.show(new MoreMenuPage(f.context(), false, hooks));
        // Kept as a bare address, to compare with the state the second menu finds after the first
        // is gone.
        MoreMenuState *state = &first->state();
        first->activate(MoreEntry::cleanListState);
        QVERIFY(state->running());
        delete first;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        // Built without hooks, so any question asked from here on can only come from those of the
        // first menu.
        auto *again = f.show(new MoreMenuPage(f.context(), false));
        QCOMPARE(&again->state(), state);
        QVERIFY(again->state().running());
        Q_EMIT answered();
        QTRY_VERIFY(!again->state().running());
        // The menu acts again, with the hooks the state was made with.
        QSignalSpy finished(again, &MoreMenuPage::actionFinished);
        again->activate(MoreEntry::cleanListState);
        QVERIFY(again->state().running());
        // Must come after activate(): an emission with nobody waiting for it is lost, and the
        // action would then never end.
        Q_EMIT answered();
        QTRY_COMPARE(finished.size(), 1);
        // The hook answered "no", so the action ends as declined, with no message.
        QVERIFY(again->lastMessage().isEmpty());
        connectionState().serverReachable.setValue(true);
    }

Q_SIGNALS:
    // The user's answer to the question an action asks.
    void answered();

private:
    static AppSettings reread(const QTemporaryDir &dir) { return loadPreferencesSafely(dir.path()); }
};

QTEST_MAIN(TestMoreMenu)
#include "test_more_menu.moc"
