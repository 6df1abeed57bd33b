#include "app/main_window.h"
#include "api/api_environment.h"
#include "api/sign_in.h"
#include "app/route_table.h"
#include "app/service_slots.h"
#include "app/startup.h"
#include "app/theme.h"
#include "app/window_exit.h"
#include "code_images.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/signin/sign_in_state.h"
#include "first_frame_watch.h"
#include "localdb/local_database.h"
#include "localdb/stores/user_stores.h"
#include "platform/log/logger.h"
#include "platform/camera_feed.h"
#include "platform/code_reader.h"
#include "platform/pdf_pages.h"
#include "platform/printing.h"
#include "platform/state/provider_container.h"
#include "platform/window/window_manager.h"
#include "start_options_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
QDateTime atMillisecond(int ms)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, ms));
}

QByteArray mappedFiles()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
    }

    // First, while this process has loaded nothing yet: the first frame waits for nothing it
    // does not show. The credential store (the saved password), libsodium (the offline
    // digest) and the local database come after it, each when first wanted; the code reader
    // and printing wait for their first use. The page's icons come from the renderings made at
    // build time, without Qt Svg.
    void firstFrameComesBeforeWhatItDoesNotShow()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        const QString database = QDir(dir.path()).filePath(LocalDatabase::fileName());
        QByteArray maps;
        bool databaseThere = false;
        bool signInStarted = true;
        std::unique_ptr<StartedApp> app;
        test::FirstFrameWatch watch([&] {
            maps = mappedFiles();
            databaseThere = QFile::exists(database);
            signInStarted = !app || app->scope->read(signInStateProvider)->started();
        });
        app = startApplication(options);
        QTRY_VERIFY(watch.painted);
        QVERIFY(!maps.contains("libsecret"));
        QVERIFY(!maps.contains("libqt6keychain"));
        QVERIFY(!maps.contains("libsodium"));
        QVERIFY(!maps.contains("libZXing"));
        QVERIFY(!maps.contains("libQt6PrintSupport"));
        QVERIFY(!maps.contains("libQt6Svg"));
        QVERIFY(!databaseThere);
        // The sign-in screen's start (its server calls) comes after the frame too.
        QVERIFY(!signInStarted);
        QTRY_VERIFY(app->scope->read(signInStateProvider)->started());
        QTRY_VERIFY(QFile::exists(database));
        QVERIFY(hasLocalDatabase());
        // The saved password, read after the frame, loads the credential store's module.
        QTRY_VERIFY(mappedFiles().contains("kv_keyring"));
        QVERIFY(mappedFiles().contains("libqt6keychain"));
        QVERIFY(!mappedFiles().contains("libsodium"));
        QVERIFY(passwordMatches(passwordDigest(u"رمز"_s), u"رمز"_s));
        QVERIFY(mappedFiles().contains("libsodium"));
    }

    // The database opens after the first frame; one that cannot be opened still ends the run.
    void unopenableDatabaseEndsTheRun()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        QFile notAFolder(dir.filePath(u"file"_s));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        options.databaseFolder = notAFolder.fileName();
        int exitCode = 0;
        options.endRun = [&exitCode](int code) { exitCode = code; };
        auto app = startApplication(options);
        QVERIFY(app);
        QTRY_COMPARE(exitCode, 1);
        QVERIFY(!hasLocalDatabase());
    }

    void themeColourFromTheClock_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("0") << 0 << 0xFF000000u;
        QTest::newRow("999") << 999 << 0xFFFFBE75u;
        QTest::newRow("500") << 500 << quint32(0xFF000000u + quint32(500LL * 16777215 / 1000));
    }
    void themeColourFromTheClock()
    {
        QFETCH(int, ms);
        QFETCH(quint32, colour);
        QCOMPARE(quint32(themeColorFromMillisecond(ms)), colour);
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        options.clock = [ms] { return atMillisecond(ms); };
        auto app = startApplication(options);
        QCOMPARE(quint32(themeColor()), colour);
    }

    void firstStartIsPersianAtSignIn()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        QVERIFY(app);
        QVERIFY(!app->updaterStarted); // no updater here, and still started
        QCOMPARE(currentProfile().editionCode, u"fa"_s);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app->router->current().location, u"/login"_s);
        QCOMPARE(app->window->windowTitle(), QString());
        QVERIFY(app->window->isVisible());
        const auto *login = app->window->currentPage()->findChild<QPushButton *>(u"login"_s);
        QVERIFY(login);
        QCOMPARE(login->text(), u"ورود"_s);
        // The camera's libraries wait for the first scanner: the start does not load them.
        QFile maps(u"/proc/self/maps"_s);
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt6Multimedia"));
    }

    // The first window is 1 280 × 800, or the screen's available area where that is smaller.
    void firstWindowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("window");
        QTest::newRow("full HD") << QSize(1920, 1040) << QSize(1280, 800);
        QTest::newRow("1366 x 768 less its panel") << QSize(1366, 728) << QSize(1280, 728);
        QTest::newRow("narrow") << QSize(1024, 900) << QSize(1024, 800);
        QTest::newRow("unknown") << QSize() << QSize(1280, 800);
    }
    void firstWindowFitsTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, window);
        QCOMPARE(firstWindowSize(available), window);
        // The program as main starts it, on this run's screen (800 × 600 here).
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        QVERIFY(app->window->isVisible());
        const QRect screen = app->window->screen()->availableGeometry();
        QVERIFY2(screen.contains(app->window->frameGeometry()),
                 qPrintable(u"%1x%2 on %3x%4"_s.arg(app->window->frameGeometry().width())
                                .arg(app->window->frameGeometry().height())
                                .arg(screen.width()).arg(screen.height())));
    }

    // A scanner loads the camera module; on a machine without a camera the page offers a
    // picture file instead.
    void cameraModuleLoadsWithTheScanner()
    {
        QVERIFY(cameraModuleLoaded());
        QWidget parent;
        const std::unique_ptr<CameraFeed> feed = openCameraFeed(&parent);
        QVERIFY(!feed || feed->view()->parent() == &parent);
    }

    // Qt PDF waits for the first PDF read or shown: the start does not load it, and drawing a
    // page loads the PDF module and Qt PDF under it.
    void pdfModuleLoadsWithTheFirstPage()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        QVERIFY(app->window->isVisible());
        QVERIFY(!mappedFiles().contains("libQt6Pdf"));
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QSizeF(144, 72), QPageSize::Point));
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            painter.fillRect(QRectF(0, 0, writer.width(), writer.height()), Qt::black);
        }
        const QImage page = renderPdfPage(pdf, 0, 144);
        QCOMPARE(page.size(), QSize(288, 144));
        QCOMPARE(QColor(page.pixel(144, 72)), QColor(Qt::black));
        QVERIFY(renderPdfPage(pdf, 1, 144).isNull());
        QVERIFY(renderPdfPage("no pdf", 0, 144).isNull());
        QVERIFY(mappedFiles().contains("kv_pdf"));
        QVERIFY(mappedFiles().contains("libQt6Pdf"));
    }

    // Reading a code loads the code reader's module and ZXing under it, and asking for the
    // printers loads the printing module and Qt PrintSupport; neither loads the other.
    void codeReaderAndPrintingLoadWhenFirstUsed()
    {
        QVERIFY(!mappedFiles().contains("libZXing"));
        QVERIFY(!mappedFiles().contains("libQt6PrintSupport"));
        QCOMPARE(decodeCodeImage(test::ean13Image("590123412345")), u"5901234123457"_s);
        QVERIFY(mappedFiles().contains("kv_code_reader"));
        QVERIFY(mappedFiles().contains("libZXing"));
        QVERIFY(!mappedFiles().contains("libQt6PrintSupport"));
        printerNames(); // the machine may have none: the settings screens compare the list
        QVERIFY(mappedFiles().contains("kv_printing"));
        QVERIFY(mappedFiles().contains("libQt6PrintSupport"));
    }

    // The program fills every service slot itself; one left empty stops the start, named.
    void everyServiceSlotIsSet()
    {
        QTemporaryDir dir;
        auto app = startApplication(temporaryStartOptions(dir));
        const FeatureServices services = app->scope->read(featureServicesProvider);
        const ServiceSlots wired {&apiEnvironment(), &signInServices(), &services,
                                  app->session.get(), &windowExitHooks()};
        QCOMPARE(unsetServiceSlots(wired), QStringList());

        SignInServices missing = signInServices();
        missing.clearLocalDatabase = nullptr;
        ServiceSlots broken = wired;
        broken.signIn = &missing;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, requireServiceSlots(broken));
        const QList<LogEntry> log = AppLogger::instance().history();
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.last().level, LogLevel::Error);
        QCOMPARE(log.last().message,
                 u"Start-up failed: service slot not set: SignInServices.clearLocalDatabase"_s);
    }

    void scopeGivesTheLoadedStore()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        QCOMPARE(app->scope->read(preferencesStoreProvider).get(), &app->settings->store());
        const auto settings = app->scope->read(appSettingsProvider);
        QVERIFY(settings);
        QCOMPARE(&settings->store(), &app->settings->store());
    }

    void scaleShrinksTheInterface()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        double defaultSize = 0;
        {
            auto app = startApplication(options);
            defaultSize = QApplication::font().pointSizeF();
            app->settings->writeDouble(u"scale"_s, 1.0);
        }
        auto app = startApplication(options);
        // 1.1 by default shows the interface at about 91 % of its natural size.
        QVERIFY(qAbs(defaultSize * 1.1 - QApplication::font().pointSizeF()) < 0.01);
    }

    void savedKurdishIsApplied()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        {
            auto first = startApplication(options);
            first->settings->writeString(u"lang"_s, u"en"_s);
            first->settings->writeString(u"companyName"_s, u"فروشگاه نمونه"_s);
        }
        selectLanguageProfile(u"fa"_s);
        auto app = startApplication(options);
        QCOMPARE(currentProfile().editionCode, u"ku"_s);
        QCOMPARE(currentTexts().kind(), AppLocalizations::Kind::En);
        QCOMPARE(app->window->windowTitle(), u"فروشگاه نمونه"_s);
    }

    void closeWithoutInterceptionEndsAtOnce()
    {
        QTemporaryDir dir;
        StartOptions options = temporaryStartOptions(dir);
        auto app = startApplication(options);
        QVERIFY(!WindowManager::instance().isPreventClose());
        QVERIFY(app->window->close());
        QVERIFY(!app->window->isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
