// The pieces of the preload that need no server: the print templates from their two homes,
// and what a silent sign-in or switched-off notices leave unstarted.

#include "api/change_notices.h"
#include "api/server_settings.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "features/session_data.h"
#include "platform/state/provider_container.h"
#include "localdb/local_database.h"
#include "models/invoice_print_settings.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestSessionData : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QString rowHeight(double value)
    {
        return u"{\"rowheight\": %1}"_s.arg(value);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<PreloadStep>();
        openDatabaseInstance(m_dir.path(), localCollectionSchemas());
    }

    void printTemplatesFromTheirTwoHomes_data()
    {
        QTest::addColumn<bool>("remoteOn");
        QTest::addColumn<double>("first"); // template 1: a server row and a local copy
        QTest::addColumn<double>("second"); // template 2: an empty server row, a local copy
        QTest::newRow("remote on: the server's row wins") << true << 33.0 << 22.0;
        QTest::newRow("remote off: the rows are ignored") << false << 11.0 << 22.0;
    }
    void printTemplatesFromTheirTwoHomes()
    {
        QFETCH(bool, remoteOn);
        QFETCH(double, first);
        QFETCH(double, second);
        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        settings.writeBool(u"invoiceRemoteSettingOnOff"_s, remoteOn);
        settings.writeString(u"invoicePrintTemplate_1"_s, rowHeight(11));
        settings.writeString(u"invoicePrintTemplate_2"_s, rowHeight(22));
        serverSettings().invoicePrintTemplates = {rowHeight(33), QString(), u"not json"_s, {}};
        invoicePrintTemplates()[2].rowheight = 20;

        loadPrintSettings(settings);
        QCOMPARE(invoicePrintTemplates()[0].rowheight, first);
        QCOMPARE(invoicePrintTemplates()[1].rowheight, second);
        // The local copy follows what was used.
        QCOMPARE(settings.readJsonSetting(u"invoicePrintTemplate_1"_s)->value(u"rowheight"_s).toDouble(),
                 first);
        // A damaged row leaves its template as it was, the others load.
        if (remoteOn)
            QCOMPARE(invoicePrintTemplates()[2].rowheight, 20.0);
        QCOMPARE(currentPrintTemplateIndex(), 0);
        serverSettings().invoicePrintTemplates = {};
    }

    // A silent sign-in loads the lists and the catalogue only; with notices switched off the
    // rest starts without them.
    void whatEachPreloadStarts_data()
    {
        QTest::addColumn<bool>("tryOnline");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QList<PreloadStep>>("steps");
        using S = PreloadStep;
        QTest::newRow("silent sign-in") << true << true
                                        << QList<S> {S::listsLoaded, S::catalogueFilled,
                                                     S::printAssetsLoaded, S::finished};
        QTest::newRow("notices off")
            << false << false
            << QList<S> {S::listsLoaded,       S::invoicePrepared, S::catalogueFilled,
                         S::cacheMarksChecked, S::syncStarted,     S::cacheTimerStarted,
                         S::printAssetsLoaded, S::finished};
    }
    void whatEachPreloadStarts()
    {
        QFETCH(bool, tryOnline);
        QFETCH(bool, notify);
        QFETCH(QList<PreloadStep>, steps);
        QTemporaryDir prefs;
        AppSettings settings = loadPreferencesSafely(prefs.path());
        settings.writeBool(u"enableNotify"_s, notify);
        settingValues().workMode = 0; // Both: the timer would start
        ProviderContainer scope;
        SessionData session(settings, scope);
        QSignalSpy done(&session, &SessionData::stepDone);
        Credential credential;
        credential.tryOnline = tryOnline;
        QCoro::waitFor(session.preloadAfterLogin(credential));
        QList<PreloadStep> seen;
        for (const QList<QVariant> &args : done)
            seen << args.at(0).value<PreloadStep>();
        QCOMPARE(seen, steps);
        QCOMPARE(session.cacheTimer()->running(), !tryOnline);
        QVERIFY(!orderChangeSubscriptionsOpen());
        session.endSession();
        QVERIFY(!session.cacheTimer()->running());
    }
};

QTEST_MAIN(TestSessionData)
#include "test_session_data.moc"
