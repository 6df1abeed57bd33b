#include "app/startup.h"

#include "api/change_notices.h"
#include "api/connection_health.h"
#include "api/currency_table.h"
#include "api/graphql_clients.h"
#include "api/offline_sync.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "api/update_check.h"
#include "app/main_window.h"
#include "app/notification_controller.h"
#include "app/route_table.h"
#include "app/service_slots.h"
#include "app/theme.h"
#include "app/window_exit.h"
#include "core/app_settings.h"
#include "core/app_settings_auth.h"
#include "core/app_settings_file.h"
#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/feature_pages.h"
#include "features/invoices/print/grid_printout.h"
#include "features/location_tracking.h"
#include "features/session_data.h"
#include "localdb/backup.h"
#include "localdb/local_database.h"
#include "models/model_context.h"
#include "platform/log/logger.h"
#include "platform/log/provider_logger.h"
#include "platform/notify/local_notifications.h"
#include "platform/prefs/preferences_store.h"
#include "platform/state/provider_container.h"
#include "platform/window/window_manager.h"
#include "widgets/choice_dialog.h"
#include "widgets/map_preview_card.h"
#include "widgets/messages.h"
#include "widgets/report_page.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The more menu's "Clean Data": the session owns the caches it starts again.
QCoro::Task<QString> refreshLocalData(StartedApp *app)
{
    if (!app->session)
        co_return u"the session has not started"_s;
    QCoro::Task<QString> refreshed = app->session->backupAndClearLocalData();
    co_return co_await refreshed;
}

} // namespace

StartedApp::~StartedApp()
{
    signInServices() = SignInServices();
    stopLocationTracking();
    session.reset();
    window.reset();
    closeLocalDatabase();
    // Every end of the event loop (the window closed, an exit) comes here before the process
    // goes; the sign-in keeps the store beyond it, so its last writes are waited for now.
    if (settings)
        settings->store().flush();
}

namespace {

const QString updaterProgram = u"rizivurazarored.exe"_s;

NotificationChannel buildAlertsChannel()
{
    NotificationChannel channel;
    channel.key = u"alerts"_s;
    channel.name = u"Alerts"_s;
    channel.description = u"Notification tests as alerts"_s;
    channel.importance = NotificationChannel::Importance::High;
    channel.playSound = true;
    channel.ledColor = QColor::fromRgba(0xFF2196F3);
    channel.defaultColor = QColor::fromRgba(0xFF2196F3);
    channel.groupAlertBehavior = NotificationChannel::GroupAlert::Children;
    channel.onlyAlertOnce = true;
    channel.defaultPrivacy = NotificationChannel::Privacy::Private;
    return channel;
}

// The saved language, applied before the first page is built; a bad code keeps the default.
void applySavedLanguage(const AppSettings &settings)
{
    const QString code = settings.readLanguageCode();
    if (!selectLanguageProfile(code))
        return;
    loadLocalizedTexts(currentProfile().localeCode, currentProfile().countryCode);
}

void installExitHooks(const AppSettings &settings, const QString &backupFolder)
{
    WindowExitHooks &hooks = windowExitHooks();
    hooks.askExit = [](QWidget *context) -> QCoro::Task<std::optional<int>> {
        ChoiceDialogOptions options;
        options.yesNo = true;
        const QString title = Tr {u"چونەدەر"_s, u"خروج"_s, u"Exit"_s}.str();
        const QString message
            = Tr {u"پشتڕاست کردنەوەی چوونهدهر?"_s, u"تاییدیه خروج؟"_s, u"Confirm Exit?"_s}.str();
        // The task is named: g++ 12 mishandles temporaries inside a co_await expression.
        auto question = showChoiceDialog(context, title, message, options);
        co_return co_await question;
    };
    hooks.backup = [backupFolder](QString serverAddress) -> QCoro::Task<bool> {
        const BackupOutcome outcome = backupLocalDatabase(
            serverAddress,
            backupFolder.isEmpty() ? std::nullopt : std::optional<QString>(backupFolder));
        co_return outcome.written;
    };
    // The settings object shares the loaded store, so a server address saved later is used.
    hooks.serverAddress = [settings] { return readServerUrl(settings); };
}

// The sign-in's links to the preferences, the local database and the connection watch.
void installSignIn(AppSettings &settings, const QString &backupFolder)
{
    SignInServices &services = signInServices();
    services.settings = &settings;
    services.deviceId = [] { return QString::fromLatin1(QSysInfo::machineUniqueId()); };
    // Every sign-in, the silent one when the server comes back included, loads the currencies.
    services.loadCurrencies = [](QCoro::Task<qint64> defaultCurrencyId) {
        return loadCurrencyTable(std::move(defaultCurrencyId));
    };
    services.clearLocalDatabase = [&settings, backupFolder](const QString &server) {
        // Rows that wait to be sent were refused before; should one appear meanwhile, it stays.
        const auto keepWaiting = [](qint64) { return false; };
        const ClearResult result = backupFolder.isEmpty()
            ? clearLocalDatabase(server, &settings, keepWaiting)
            : clearLocalDatabase(localDatabase(), server, &settings, keepWaiting,
                                 backupFolder, QDateTime::currentDateTime());
        return result.outcome == ClearOutcome::Cleared;
    };
    ApiEnvironment &environment = apiEnvironment();
    environment.isSignedIn = [] { return AuthStatusNotifier::instance().isAuthenticated(); };
    environment.autoSignIn = [] { return autoSignInWithSavedSecret(); };
    // Back online, what was saved meanwhile is sent without the user asking.
    environment.syncQueued = [] { return runOfflineSync(); };
    moveSavedPasswordToSecretStore(settings);
    static bool noticeConnected = false;
    if (!noticeConnected) {
        noticeConnected = true;
        QObject::connect(&Session::instance(), &Session::secretStoreUnavailable,
                         [] { showLongSnackBar(sessionOnlyText()); });
        // The server refused the saved sign-in on reconnecting: the user is told and taken to
        // the sign-in page; the documents waiting to be sent stay and go after the sign-in.
        QObject::connect(&reconnectWatch(), &ReconnectWatch::signInNeeded, [] {
            if (!AuthStatusNotifier::instance().isAuthenticated())
                return;
            Session::instance().clearToken(true);
            AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
            showLongSnackBar(signInAgainText());
        });
    }
}

// The notices of the server and of the synchronisation, each as a toast of the window.
void showServerNotices(MainWindow *window)
{
    QObject::connect(&syncNotices(), &NotifierBase::changed, window, [] {
        const SyncNotice notice = syncNotices().state();
        if (!notice.title.isEmpty() || !notice.message.isEmpty())
            serverNotices().setState({notice.title, notice.message});
    });
    QObject::connect(&serverNotices(), &NotifierBase::changed, window, [window] {
        const ServerNotice notice = serverNotices().state();
        if (!notice.isEmpty())
            ToastHost::of(window)->show(notice.title, notice.body);
    });
}

// A database that cannot be opened ends the run: nothing could be saved.
QCoro::Task<void> openDatabaseAfterFirstFrame(QPointer<QWidget> window,
                                              std::function<void(int)> endRun)
{
    QCoro::Task<void> shown = WindowManager::instance().firstFrameShown();
    co_await shown;
    if (!window)
        co_return; // the run ended first
    try {
        openPendingLocalDatabase();
    } catch (const std::exception &e) {
        logError(u"Start-up failed: %1"_s.arg(QString::fromUtf8(e.what())));
    }
    if (hasLocalDatabase())
        co_return;
    if (endRun)
        endRun(1);
    else
        QCoreApplication::exit(1);
}

void startServerContact()
{
    buildGraphQLClient();
    static bool watching = false;
    if (!watching) {
        reconnectWatch().attach();
        startAppInfoWatch();
        // Each flip of the queue flag sends what was saved locally.
        rerunOfflineSync(QCoreApplication::instance());
        watching = true;
    }
}

// The first calls to the server (and the network thread they start) wait for the first frame.
QCoro::Task<void> contactServerAfterFirstFrame(QPointer<QWidget> window)
{
    QCoro::Task<void> shown = WindowManager::instance().firstFrameShown();
    co_await shown;
    if (window)
        startServerContact();
}

} // namespace

bool startUpdater(const QStringList &arguments, const QString &folder)
{
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const QString path = QDir(dir).absoluteFilePath(updaterProgram);
    if (!QFileInfo(path).isFile())
        return false;
    return QProcess::startDetached(path, arguments, dir);
}

std::unique_ptr<StartedApp> startApplication(const StartOptions &options)
{
    auto app = std::make_unique<StartedApp>();

    // Every HTTP client of the process checks server certificates by the platform's rules:
    // that is Qt's own default for client connections (AutoVerifyPeer verifies the peer of a
    // client socket against the system's certificates), so nothing is set here. Touching the
    // default TLS configuration would load the TLS library at start-up, not at the first
    // https call.

    app->settings = std::make_unique<AppSettings>(loadPreferencesSafely(options.preferencesFolder));
    loadAllSettings(*app->settings);
    settingValues().serverUrl = readServerUrl(*app->settings);
    // The records read these settings too; the layer below them keeps only the indexes.
    ModelContext &records = modelContext();
    records.serverAddress = settingValues().serverUrl;
    records.unitMode = enumFromIndex<UnitMode>(settingValues().unitMode, UnitMode::all);
    records.productListView
        = enumFromIndex<ListViewMode>(settingValues().productListView, ListViewMode::TABLE);

    // Start-up runs under the default profile; the saved one follows before the first page.
    const QString localeCode = currentProfile().localeCode;
    const QString countryCode = currentProfile().countryCode;

    setThemeColor(settingValues().themeColor);
    if (settingValues().useRandomThemeColor)
        setThemeColor(themeColorFromMillisecond(options.clock().time().msec()));
    loadLocalizedTexts(localeCode, countryCode);

    applySavedLanguage(*app->settings);
    QApplication::setLayoutDirection(currentProfile().textDirection);
    applyTheme(settingValues().darkMode ? buildDarkTheme() : buildLightTheme(),
               app->settings->readScale());
    loadMapTileSource(*app->settings);

    app->scope = std::make_unique<ProviderContainer>();
    app->scope->overrideWith(preferencesStoreProvider,
                             [store = app->settings->storePtr()](Ref) { return store; });
    app->scope->addObserver(
        std::make_shared<ProviderLogger>(AppLogger::instance(), ProviderEvents()));

    app->router = buildAppRouter();
    FeatureServices services = appFeatureServices(options.contactServer);
    services.backupAndClearLocalData = [started = app.get()] { return refreshLocalData(started); };
    const FeatureServices checked = services;
    app->scope->overrideWithValue(featureServicesProvider, std::move(services));
    app->scope->overrideWithValue(homePanesProvider, appHomePanes());
    app->window = std::make_unique<MainWindow>(app->router, app->scope.get(), appPages());
    if (options.contactServer)
        app->window->setClientBuilder([] { buildGraphQLClient(); });
    app->router->setParent(app->window.get());
    WindowManager::instance().initialise(app->window.get());
    // The application's message area: snack bars shown without a screen of their own.
    Messenger::setApp(Messenger::of(app->window.get()));
    WindowManager::instance().setTitle(settingValues().companyName);

    installExitHooks(*app->settings, options.backupFolder);

    app->updaterStarted = startUpdater({u" start "_s}, options.updaterFolder);

    // Opened after the first frame (or at its first use before that): the sign-in page shows
    // nothing of it.
    openLocalDatabaseLater(options.databaseFolder.isEmpty()
                               ? std::nullopt
                               : std::optional<QString>(options.databaseFolder));

    LocalNotifications::instance().initialise({buildAlertsChannel()}, true);
    LocalNotifications::instance().launchAction(false);
    // A click on a notification opens its page over the window's pages.
    installNotificationActions(app->window.get(), app->router);
    // A report's Print: its grid through the print preview, over the window's pages.
    setReportGridPrinter([scope = app->scope.get(), router = app->router,
                          window = app->window.get()](QPointer<DataGrid> grid, const QString &title,
                                                      bool portrait) {
        if (!grid)
            return;
        [[maybe_unused]] QCoro::Task<void> run = printGridReportPdf(
            grid, PageContext {scope, router, router->current(), window}, title, portrait);
    });

    storeAuthPreferences(app->settings->storePtr());
    // The calendar's titles, month pages and repeating entries follow the saved preference.
    setJalaliCalendarFlag(authPreferences()->jalali());
    installSignIn(*app->settings, options.backupFolder);
    app->session = std::make_unique<SessionData>(*app->settings, *app->scope);
    showServerNotices(app->window.get());
    signInServices().preloadAfterLogin = [session = app->session.get()](const Credential &c) {
        [[maybe_unused]] QCoro::Task<void> run = session->preloadAfterLogin(c);
    };
    app->session->startLocationTracking = [] {
        [[maybe_unused]] QCoro::Task<void> run = startLocationTracking(TrackingRepository());
    };
    app->session->stopLocationTracking = [] { stopLocationTracking(); };
    signInServices().ensureGpsForTracking = [window = app->window.get()] {
        return ensureGpsForTracking(window);
    };

    requireServiceSlots({&apiEnvironment(), &signInServices(), &checked, app->session.get(),
                         &windowExitHooks()});

    app->window->show();
    if (WindowManager::instance().awaitsFirstFrame()) {
        [[maybe_unused]] QCoro::Task<void> opening
            = openDatabaseAfterFirstFrame(app->window.get(), options.endRun);
    } else {
        openPendingLocalDatabase(); // throws when it cannot be opened
    }

    if (options.contactServer) {
        if (WindowManager::instance().awaitsFirstFrame()) {
            [[maybe_unused]] QCoro::Task<void> contacting
                = contactServerAfterFirstFrame(app->window.get());
        } else {
            startServerContact();
        }
    }
    return app;
}

int runApplication(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Kelvoran"_s);
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    std::unique_ptr<StartedApp> started;
    try {
        started = startApplication();
    } catch (const std::exception &e) {
        logError(u"Start-up failed: %1"_s.arg(QString::fromUtf8(e.what())));
        return 1;
    }
    if (!started)
        return 1;
    return QApplication::exec();
}

} // namespace kv
