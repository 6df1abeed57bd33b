/*
 * Checks how settings are read from a JSON preferences file, which defaults and limits apply, and
 * how a damaged file is replaced from its backup. A test writes raw bytes into a temporary folder,
 * opens a store on them, and compares the typed loaders or the process-wide SettingValues with
 * what it expects. loadPreferencesSafely is the start-up path with backup and repair, while
 * freshSettings opens the file directly. Reading back goes through a second store or the raw
 * bytes, so a value held only in memory does not pass.
 */
#include "core/app_settings.h"
#include "core/app_settings_auth.h"
#include "core/app_settings_file.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "platform/prefs/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using Loader = std::function<QVariant(AppSettings &)>;

// Every key with its own loader; the tables below name them.
const std::map<QString, Loader> &loaders()
{
    // Built on the first call and then shared. Each loader wraps its result in a QVariant, so one
    // test body can compare booleans, numbers and texts alike. The theme colour goes in as qint64
    // because a value such as 4280391411 is beyond the range of int.
    static const std::map<QString, Loader> table = {
        {u"themecolor"_s, [](AppSettings &s) { return QVariant(qint64(s.loadThemeColor())); }},
        {u"companyName"_s, [](AppSettings &s) { return QVariant(s.loadCompanyName()); }},
        {u"darkMode"_s, [](AppSettings &s) { return QVariant(s.loadDarkMode()); }},
        {u"useRandomThemeColor"_s,
         [](AppSettings &s) { return QVariant(s.loadUseRandomThemeColor()); }},
        {u"workMode"_s, [](AppSettings &s) { return QVariant(s.loadWorkMode()); }},
        {u"unitMode"_s, [](AppSettings &s) { return QVariant(s.loadUnitMode()); }},
        {u"invoiceRemoteSettingOnOff"_s,
         [](AppSettings &s) { return QVariant(s.loadInvoiceRemoteSettingOnOff()); }},
        {u"enableNotify"_s, [](AppSettings &s) { return QVariant(s.loadEnableNotify()); }},
        {u"showCustomerListPicture"_s,
         [](AppSettings &s) { return QVariant(s.loadShowCustomerListPicture()); }},
        {u"showProductListPicture"_s,
         [](AppSettings &s) { return QVariant(s.loadShowProductListPicture()); }},
        {u"ordersQueue"_s, [](AppSettings &s) { return QVariant(s.loadOrdersQueue()); }},
        {u"productListSort"_s, [](AppSettings &s) { return QVariant(s.loadProductListSort()); }},
        {u"productListView"_s, [](AppSettings &s) { return QVariant(s.loadProductListView()); }},
        {u"softwareMode"_s, [](AppSettings &s) { return QVariant(s.readSoftwareMode()); }},
        {u"lang"_s, [](AppSettings &s) { return QVariant(s.readLanguageCode()); }},
        {u"showNegativeProduct"_s,
         [](AppSettings &s) { return QVariant(s.loadShowNegativeProduct()); }},
        {u"trackInBackground"_s,
         [](AppSettings &s) { return QVariant(s.loadTrackInBackground()); }},
        {u"moneyCompact"_s, [](AppSettings &s) { return QVariant(s.loadMoneyCompact()); }},
        {u"numberCompact"_s, [](AppSettings &s) { return QVariant(s.loadNumberCompact()); }},
        {u"selectDefaultCustomer"_s,
         [](AppSettings &s) { return QVariant(s.loadSelectDefaultCustomer()); }},
        {u"selectDefaultCustomerId"_s,
         [](AppSettings &s) { return QVariant(s.loadSelectDefaultCustomerId()); }},
        {u"customertminiform"_s, [](AppSettings &s) { return QVariant(s.loadCustomerMiniForm()); }},
        {u"productminiform"_s, [](AppSettings &s) { return QVariant(s.loadProductMiniForm()); }},
        {u"server"_s, [](AppSettings &s) { return QVariant(readServerUrl(s)); }},
        {u"customerLastCacheDate"_s,
         [](AppSettings &s) {
             // Dates are compared as milliseconds since the epoch, so the time zone of the
             // returned value plays no part and a missing date shows as 0.
             return QVariant(s.readCustomerLastCacheDate().toMSecsSinceEpoch());
         }},
        {u"productLastCacheDate"_s,
         [](AppSettings &s) { return QVariant(s.readProductLastCacheDate().toMSecsSinceEpoch()); }},
        {u"forceLocationManager"_s,
         [](AppSettings &s) { return QVariant(s.loadForceLocationManager()); }},
        {u"numberOfRecordPerPageList"_s,
         [](AppSettings &s) { return QVariant(s.loadRecordsPerPage()); }},
        {u"tablePrintFont"_s, [](AppSettings &s) { return QVariant(s.loadTablePrintFont()); }},
        {u"showProductSubImage"_s,
         [](AppSettings &s) { return QVariant(s.loadShowProductSubImage()); }},
        {u"scale"_s, [](AppSettings &s) { return QVariant(s.readScale()); }},
    };
    return table;
}

// Replaces the whole content, and the file is closed on return, so a store opened next sees all of
// it. A failed QVERIFY here marks the test as failed but leaves only this helper, not the calling
// test.
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// A missing or unreadable file gives the same empty result as an empty one. A check that some text
// is absent therefore needs a second check that the file has content.
QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test function, and each data row, gets a folder of its own and default process values from
// init(), so none depends on the order of the others.
class TestAppSettings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can put a new folder in its place; the old one is deleted
    // from disk with its object.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path(); }
    // Opens another store at each call, so a test that writes through one and reads through the
    // next checks what reached the file. It does not go through loadPreferencesSafely, so it
    // neither refreshes nor restores the backup.
    AppSettings freshSettings()
    {
        return AppSettings(PreferencesStore::open(preferencesFilePath(folder())));
    }
    // To be called before a store is opened on the folder. The bytes are written as given, so they
    // may also be damaged JSON.
    void storeJson(const QByteArray &json) { writeRaw(preferencesFilePath(folder()), json); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // These values belong to the process and outlive a test. A server address set by one test,
        // for example, would otherwise answer for the missing key in the next.
        settingValues() = SettingValues();
    }

    // What each loader gives when nothing is stored. A new loader needs an entry in the table
    // above and a row here.
    void defaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // 4280391411 is 0xFF2196F3, an opaque colour with the alpha in the top byte.
        QTest::newRow("themecolor") << u"themecolor"_s << QVariant(qint64(4280391411LL));
        QTest::newRow("companyName") << u"companyName"_s << QVariant(QString());
        QTest::newRow("darkMode") << u"darkMode"_s << QVariant(false);
        QTest::newRow("useRandomThemeColor") << u"useRandomThemeColor"_s << QVariant(true);
        QTest::newRow("workMode Both") << u"workMode"_s << QVariant(0);
        QTest::newRow("unitMode all") << u"unitMode"_s << QVariant(0);
        QTest::newRow("invoiceRemoteSettingOnOff")
            << u"invoiceRemoteSettingOnOff"_s << QVariant(true);
        QTest::newRow("enableNotify") << u"enableNotify"_s << QVariant(true);
        QTest::newRow("showCustomerListPicture") << u"showCustomerListPicture"_s << QVariant(false);
        QTest::newRow("showProductListPicture") << u"showProductListPicture"_s << QVariant(false);
        QTest::newRow("ordersQueue") << u"ordersQueue"_s << QVariant(false);
        QTest::newRow("productListSort updateDate") << u"productListSort"_s << QVariant(0);
        QTest::newRow("productListView TABLE") << u"productListView"_s << QVariant(4);
        QTest::newRow("softwareMode VISITORY") << u"softwareMode"_s << QVariant(1);
        // Taken from the current profile and not written out, so the row holds for whichever
        // profile is in force.
        QTest::newRow("lang") << u"lang"_s << QVariant(currentProfile().localeCode);
        QTest::newRow("showNegativeProduct") << u"showNegativeProduct"_s << QVariant(true);
        QTest::newRow("trackInBackground") << u"trackInBackground"_s << QVariant(false);
        QTest::newRow("moneyCompact") << u"moneyCompact"_s << QVariant(false);
        QTest::newRow("numberCompact") << u"numberCompact"_s << QVariant(false);
        QTest::newRow("selectDefaultCustomer") << u"selectDefaultCustomer"_s << QVariant(false);
        QTest::newRow("selectDefaultCustomerId")
            << u"selectDefaultCustomerId"_s << QVariant(qint64(0));
        QTest::newRow("customertminiform") << u"customertminiform"_s << QVariant(true);
        QTest::newRow("productminiform") << u"productminiform"_s << QVariant(true);
        // The default address is a macro that must expand to a string literal, as QStringLiteral
        // takes nothing else.
        QTest::newRow("server") << u"server"_s << QVariant(QStringLiteral(KV_DEFAULT_SERVER));
        QTest::newRow("customerLastCacheDate") << u"customerLastCacheDate"_s << QVariant(qint64(0));
        QTest::newRow("productLastCacheDate") << u"productLastCacheDate"_s << QVariant(qint64(0));
        QTest::newRow("forceLocationManager") << u"forceLocationManager"_s << QVariant(false);
        QTest::newRow("numberOfRecordPerPageList")
            << u"numberOfRecordPerPageList"_s << QVariant(20);
        QTest::newRow("tablePrintFont") << u"tablePrintFont"_s << QVariant(9.0);
        QTest::newRow("showProductSubImage") << u"showProductSubImage"_s << QVariant(true);
        QTest::newRow("scale") << u"scale"_s << QVariant(1.1);
    }

    // No file is written first, so this also shows that a store opens on an empty folder. The
    // lookup uses at(), which throws for a key without a loader instead of adding an empty one.
    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        AppSettings settings = freshSettings();
        QCOMPARE(loaders().at(key)(settings), expected);
    }

    // Stored values win over the defaults; out-of-range indices fall back.
    void storedValues_data()
    {
        // The json column is the bare value as it stands after the colon in the file, so texts
        // carry their own quotes.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        // 4278190335 is 0xFF0000FF, opaque blue, and differs from the default.
        QTest::newRow("themecolor")
            << u"themecolor"_s << QByteArray("4278190335") << QVariant(qint64(4278190335LL));
        QTest::newRow("companyName")
            << u"companyName"_s << QByteArray("\"فروشگاه\"") << QVariant(u"فروشگاه"_s);
        QTest::newRow("darkMode") << u"darkMode"_s << QByteArray("true") << QVariant(true);
        QTest::newRow("workMode Offline") << u"workMode"_s << QByteArray("1") << QVariant(1);
        QTest::newRow("workMode Online") << u"workMode"_s << QByteArray("2") << QVariant(2);
        // Accepted work modes end at 2, so 3 gives the default 0 and is not cut down to 2.
        QTest::newRow("workMode out of range") << u"workMode"_s << QByteArray("3") << QVariant(0);
        QTest::newRow("unitMode max") << u"unitMode"_s << QByteArray("2") << QVariant(2);
        QTest::newRow("productListSort name")
            << u"productListSort"_s << QByteArray("2") << QVariant(2);
        // The highest accepted sort index is 2, tested above. The values 3, -1 and 99 lie just
        // above, just below and far outside the range, and each gives the default 0.
        QTest::newRow("productListSort 3")
            << u"productListSort"_s << QByteArray("3") << QVariant(0);
        QTest::newRow("productListSort -1")
            << u"productListSort"_s << QByteArray("-1") << QVariant(0);
        QTest::newRow("productListSort 99")
            << u"productListSort"_s << QByteArray("99") << QVariant(0);
        QTest::newRow("productListView ITEM")
            << u"productListView"_s << QByteArray("0") << QVariant(0);
        // The fallback is the default of the key and not always 0: here an index that is too high
        // gives 4.
        QTest::newRow("productListView 5")
            << u"productListView"_s << QByteArray("5") << QVariant(4);
        QTest::newRow("softwareMode POS") << u"softwareMode"_s << QByteArray("2") << QVariant(2);
        // The stored 10 gives the default 1, which shows that the value is not clamped to the
        // nearest accepted index.
        QTest::newRow("softwareMode 10") << u"softwareMode"_s << QByteArray("10") << QVariant(1);
        QTest::newRow("lang") << u"lang"_s << QByteArray("\"ku\"") << QVariant(u"ku"_s);
        QTest::newRow("selectDefaultCustomerId")
            << u"selectDefaultCustomerId"_s << QByteArray("77") << QVariant(qint64(77));
        QTest::newRow("server") << u"server"_s << QByteArray("\"http://shop:4000\"")
                                << QVariant(u"http://shop:4000"_s);
        QTest::newRow("scale") << u"scale"_s << QByteArray("1.5") << QVariant(1.5);
        QTest::newRow("scale whole") << u"scale"_s << QByteArray("2") << QVariant(2.0);
        // Numbers no integer holds, and scales that would make the font vanish or explode.
        QTest::newRow("themecolor 1e300")
            << u"themecolor"_s << QByteArray("1e300") << QVariant(qint64(4280391411LL));
        // 1099511627776 is 2 to the power of 40, whose low 32 bits are all zero. Cutting it to 32
        // bits would give colour 0, so the default shows that the range is checked first.
        QTest::newRow("themecolor wider than 32 bits")
            << u"themecolor"_s << QByteArray("1099511627776") << QVariant(qint64(4280391411LL));
        // Far below what a 64-bit integer can hold, so the loader gives the default 0.
        QTest::newRow("selectDefaultCustomerId -1e300")
            << u"selectDefaultCustomerId"_s << QByteArray("-1e300") << QVariant(qint64(0));
        // Unlike the indices, a scale is clamped to the range 0.5 to 2.0 and does not return to
        // its default 1.1: 1e-300 and -3 become 0.5, and 1e300 becomes 2.0.
        QTest::newRow("scale 1e-300") << u"scale"_s << QByteArray("1e-300") << QVariant(0.5);
        QTest::newRow("scale 1e300") << u"scale"_s << QByteArray("1e300") << QVariant(2.0);
        QTest::newRow("scale below 0") << u"scale"_s << QByteArray("-3") << QVariant(0.5);
        // A text where a boolean belongs is treated like a missing key, even though it reads like
        // a yes.
        QTest::newRow("wrong type gives default")
            << u"ordersQueue"_s << QByteArray("\"yes\"") << QVariant(false);
    }

    void storedValues()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        // Builds a file with a single key, for example {"workMode": 3}, for which the loader must
        // give 0.
        storeJson("{\"" + key.toUtf8() + "\": " + json + "}");
        AppSettings settings = freshSettings();
        QCOMPARE(loaders().at(key)(settings), expected);
    }

    void loadAllSettingsWithNoPreferences()
    {
        AppSettings settings = loadPreferencesSafely(folder());
        // Set to something other than the default, so the 0 expected below can only come from
        // loadAllSettings writing the field.
        settingValues().workMode = 2;
        loadAllSettings(settings);
        const SettingValues &v = settingValues();
        QCOMPARE(v.workMode, 0);
        QCOMPARE(v.productListView, 4);
        QCOMPARE(v.productListSort, 0);
        QCOMPARE(v.themeColor, 4280391411u);
        QCOMPARE(v.ordersQueue, false);
        QCOMPARE(v.useRandomThemeColor, true);
        QCOMPARE(v.enableNotify, true);
        QCOMPARE(v.factorSplit, FactorSplitSetting());
        QCOMPARE(settings.readScale(), 1.1);
        QCOMPARE(settings.loadRecordsPerPage(), 20);
    }

    void loadAllSettingsFillsProcessValues()
    {
        // Each value here differs from its default, so a field that loadAllSettings left out would
        // show up. The factorSplit entry is JSON text inside a JSON string, which is why its
        // quotes are escaped twice: once for C++ and once for the file.
        storeJson("{\"themecolor\": 4278190335, \"companyName\": \"Shop\", \"darkMode\": true, "
                  "\"useRandomThemeColor\": false, \"workMode\": 1, \"unitMode\": 1, "
                  "\"invoiceRemoteSettingOnOff\": false, \"enableNotify\": false, "
                  "\"showCustomerListPicture\": true, \"showProductListPicture\": true, "
                  "\"ordersQueue\": true, \"productListSort\": 1, \"productListView\": 2, "
                  "\"showNegativeProduct\": false, \"trackInBackground\": true, "
                  "\"moneyCompact\": true, \"numberCompact\": true, "
                  "\"selectDefaultCustomer\": true, \"selectDefaultCustomerId\": 9, "
                  "\"customertminiform\": false, \"productminiform\": false, "
                  "\"factorSplit\": \"{\\\"key\\\": 600.5, \\\"value\\\": 200}\"}");
        AppSettings settings = freshSettings();
        loadAllSettings(settings);
        const SettingValues &v = settingValues();
        QCOMPARE(v.themeColor, 0xFF0000FFu);
        QCOMPARE(v.companyName, u"Shop"_s);
        QVERIFY(v.darkMode && !v.useRandomThemeColor && !v.invoiceRemoteSettingOnOff);
        QVERIFY(!v.enableNotify && v.showCustomerListPicture && v.showProductListPicture);
        QVERIFY(v.ordersQueue && !v.showNegativeProduct && v.trackInBackground);
        QVERIFY(v.moneyCompact && v.numberCompact && v.selectDefaultCustomer);
        QVERIFY(!v.customerMiniForm && !v.productMiniForm);
        QCOMPARE(v.workMode, 1);
        QCOMPARE(v.unitMode, 1);
        QCOMPARE(v.productListSort, 1);
        QCOMPARE(v.productListView, 2);
        QCOMPARE(v.selectDefaultCustomerId, 9);
        // The free functions used for number formatting must answer with the loaded values as
        // well.
        QVERIFY(numberCompact() && moneyCompact());
        QCOMPARE(v.factorSplit.key, std::optional<double>(600.5));
        QCOMPARE(v.factorSplit.value, std::optional<double>(200));
    }

    // Both views are written as TABLE at every start, whatever was stored.
    void listViewsWrittenAtEveryStart_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("absent") << QByteArray("{}");
        QTest::newRow("ITEM") << QByteArray("{\"customerListView\": 0, \"transListView\": 0}");
        QTest::newRow("TILE1") << QByteArray("{\"customerListView\": 3, \"transListView\": 1}");
    }

    void listViewsWrittenAtEveryStart()
    {
        QFETCH(QByteArray, json);
        storeJson(json);
        // Start from 0 so that the 4 below proves a write, whatever the initial process value is.
        settingValues().customerListView = 0;
        settingValues().transListView = 0;
        AppSettings settings = loadPreferencesSafely(folder());
        loadAllSettings(settings);
        QCOMPARE(settingValues().customerListView, 4);
        QCOMPARE(settingValues().transListView, 4);
        // Read through a new store, because the two keys must be in the file and not just in the
        // process values. The optional also tells a stored number from a missing key.
        auto reread = PreferencesStore::open(preferencesFilePath(folder()));
        QCOMPARE(reread->getInt(u"customerListView"_s), std::optional<qint64>(4));
        QCOMPARE(reread->getInt(u"transListView"_s), std::optional<qint64>(4));
    }

    void cacheMarksKeepMilliseconds()
    {
        AppSettings settings = freshSettings();
        // The 999 milliseconds would be lost if the mark were kept in whole seconds: the stored
        // number must be 1704067200999 and not 1704067200000.
        const QDateTime instant(QDate(2024, 1, 1), QTime(0, 0, 0, 999), Qt::UTC);
        QVERIFY(settings.setCustomerLastCacheDate(instant));
        // The epoch itself is a legal mark and is stored as 0. The fallback -1 in the reads below
        // tells this stored 0 from a key that was never written.
        QVERIFY(settings.setProductLastCacheDate(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
        AppSettings reread = freshSettings();
        QCOMPARE(reread.readInt(u"customerLastCacheDate"_s, -1), 1704067200999LL);
        QCOMPARE(reread.readCustomerLastCacheDate(), instant);
        QCOMPARE(reread.readCustomerLastCacheDate().timeSpec(), Qt::UTC);
        QCOMPARE(reread.readInt(u"productLastCacheDate"_s, -1), 0);
        QCOMPARE(reread.readProductLastCacheDate().toMSecsSinceEpoch(), 0);
        // A record date with microseconds: rounded down to the millisecond.
        const DateTime recordDate = DateTime::fromQDateTime(instant.toLocalTime(), 999);
        // The record date is the same instant in local time with 999 microseconds more. Rounding
        // up would carry to 1704067201000, and a slip in the time zone would shift the number by
        // the local offset.
        QVERIFY(reread.setProductLastCacheDate(recordDate));
        QCOMPARE(reread.readInt(u"productLastCacheDate"_s, -1), 1704067200999LL);
    }

    void transLastCacheDate_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected"); // -1: a minute before the call
        QTest::newRow("absent") << QByteArray("{}") << qint64(-1);
        // A stored 0 counts as no mark here, so the result is a minute ago and not the epoch,
        // unlike the customer and product marks above.
        QTest::newRow("zero") << QByteArray("{\"transLastCacheDate\": 0}") << qint64(-1);
        QTest::newRow("stored") << QByteArray("{\"transLastCacheDate\": 1704067200999}")
                                << qint64(1704067200999LL);
    }

    void transLastCacheDate()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        storeJson(json);
        AppSettings settings = freshSettings();
        // The loader reads the clock itself, so its result cannot be known exactly. Taking the
        // time before and after the call gives the two limits it must lie between.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QDateTime got = settings.readTransLastCacheDate();
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(-60);
        if (expected < 0) {
            QVERIFY(got >= before);
            QVERIFY(got <= after);
        } else {
            QCOMPARE(got.toMSecsSinceEpoch(), expected);
        }
    }

    void resetTransLastCacheIdStoresZero()
    {
        storeJson("{\"transLastCacheId\": 812}");
        AppSettings settings = freshSettings();
        QVERIFY(settings.resetTransLastCacheId());
        // With the fallback -1, the 0 shows that the key is still there and holds zero; a removed
        // key would give -1.
        QCOMPARE(freshSettings().readInt(u"transLastCacheId"_s, -1), 0);
    }

    void jsonSettings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("expected");
        // A missing key is no error: the result is an empty object.
        QTest::newRow("absent") << QByteArray("{}") << true << QByteArray("{}");
        QTest::newRow("object") << QByteArray(
            "{\"state.grid\": \"{\\\"a\\\": {\\\"width\\\": 80}}\"}")
                                << true << QByteArray("{\"a\":{\"width\":80}}");
        // The file itself is valid JSON; only the text stored under the key is cut short, so the
        // error arises in the inner parse.
        QTest::newRow("not json") << QByteArray("{\"state.grid\": \"{\\\"a\\\": \"}") << false
                                  << QByteArray();
        // An array is valid JSON but still refused, since the setting must be an object.
        QTest::newRow("array") << QByteArray("{\"state.grid\": \"[1]\"}") << false << QByteArray();
    }

    void jsonSettings()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QByteArray, expected);
        storeJson(json);
        AppSettings settings = freshSettings();
        QString error;
        const auto map = settings.readJsonSetting(u"state.grid"_s, &error);
        QCOMPARE(map.has_value(), ok);
        // Both sides are compared as parsed objects, so spacing and key order do not matter. On
        // failure the caller gets no value and must find an error text.
        if (ok)
            QCOMPARE(*map, QJsonDocument::fromJson(expected).object());
        else
            QVERIFY(!error.isEmpty());
    }

    void jsonSettingRoundTrip()
    {
        AppSettings settings = freshSettings();
        // Mixes a number, a boolean and a Persian key with a Persian text, so the round trip also
        // covers the encoding of names outside ASCII.
        const QJsonObject map {{u"width"_s, 120}, {u"show"_s, true}, {u"عنوان"_s, u"نام"_s}};
        QVERIFY(settings.writeJsonSetting(u"state.products"_s, map));
        QCOMPARE(freshSettings().readJsonSetting(u"state.products"_s), std::optional(map));
    }

    void factorSplit_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An invalid QVariant stands for a half that must stay without a value, which a plain
        // number column could not express.
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("absent") << QByteArray("{}") << QVariant() << QVariant();
        QTest::newRow("both") << QByteArray(
            "{\"factorSplit\": \"{\\\"key\\\": 0.7, \\\"value\\\": 0.3}\"}")
                              << QVariant(0.7) << QVariant(0.3);
        // The two halves are independent: one may be set while the other stays empty.
        QTest::newRow("key only") << QByteArray("{\"factorSplit\": \"{\\\"key\\\": 500}\"}")
                                  << QVariant(500.0) << QVariant();
        // Damaged text, or JSON that is not an object, leaves both halves empty and reports no
        // error, the same result as a missing key.
        QTest::newRow("damaged") << QByteArray("{\"factorSplit\": \"{\\\"key\\\": \"}")
                                 << QVariant() << QVariant();
        QTest::newRow("not an object")
            << QByteArray("{\"factorSplit\": \"3\"}") << QVariant() << QVariant();
    }

    void factorSplit()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, key);
        QFETCH(QVariant, value);
        storeJson(json);
        const FactorSplitSetting split = loadFactorSplit(freshSettings());
        // The name is filled in for every row, also when nothing usable was stored.
        QCOMPARE(split.name, u"factorSplit"_s);
        QCOMPARE(split.key.has_value(), key.isValid());
        QCOMPARE(split.value.has_value(), value.isValid());
        // The presence checks above end the test on a mismatch, so the optional certainly holds a
        // value when it is read here.
        if (key.isValid())
            QCOMPARE(*split.key, key.toDouble());
        if (value.isValid())
            QCOMPARE(*split.value, value.toDouble());
    }

    // The order of precedence: a stored address wins over the process value, and the process value
    // answers while the key is missing.
    void serverUrlFollowsProcessValue()
    {
        AppSettings settings = freshSettings();
        settingValues().serverUrl = u"http://set-at-start"_s;
        QCOMPARE(readServerUrl(settings), u"http://set-at-start"_s);
        settings.writeString(u"server"_s, u"http://stored"_s);
        QCOMPARE(readServerUrl(settings), u"http://stored"_s);
    }

    // The backup is a copy of the file as it was at the last good start. It is made by
    // loadPreferencesSafely and not by later writes, so a file damaged during a run still has a
    // good copy beside it.
    void goodLoadRefreshesBackup()
    {
        storeJson("{\"companyName\": \"Shop\", \"workMode\": 1}");
        loadPreferencesSafely(folder());
        QCOMPARE(readRaw(preferencesBackupPath(folder())), readRaw(preferencesFilePath(folder())));
        // Writes during the run leave the backup as it was at start.
        AppSettings settings = freshSettings();
        // Kept as bytes, to be compared once after the write and once after the next start.
        const QByteArray backup = readRaw(preferencesBackupPath(folder()));
        settings.writeBool(u"darkMode"_s, true);
        QCOMPARE(readRaw(preferencesBackupPath(folder())), backup);
        // The next start finds them changed and copies them again.
        loadPreferencesSafely(folder());
        QCOMPARE(readRaw(preferencesBackupPath(folder())), readRaw(preferencesFilePath(folder())));
        // Without this, the equality above would also hold if the change had never reached the
        // file.
        QVERIFY(readRaw(preferencesBackupPath(folder())) != backup);
        // A copy that others may read is made again, for the owner alone.
        const QString copy = preferencesBackupPath(folder());
        // The content already matches the file at this point, so the permissions alone must cause
        // the copy to be made again.
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadOther));
        loadPreferencesSafely(folder());
        QVERIFY(!(QFileInfo(copy).permissions() & QFileDevice::ReadOther));
    }

    void cutShortFileRestoredFromBackup()
    {
        storeJson("{\"companyName\": \"فروشگاه\", \"workMode\": 2, \"productListSort\": 2}");
        loadPreferencesSafely(folder()); // the good start that makes the backup
        AppSettings running = freshSettings();
        running.writeBool(u"darkMode"_s, true);
        // Brings the change to disk before the file is cut, so the damaged file really is newer
        // than its backup.
        QVERIFY(running.store().flush());
        const QByteArray whole = readRaw(preferencesFilePath(folder()));
        // Half of a JSON object lacks its closing brace and cannot parse, wherever the cut falls.
        writeRaw(preferencesFilePath(folder()), whole.left(whole.size() / 2));

        AppSettings settings = loadPreferencesSafely(folder());
        loadAllSettings(settings);
        QCOMPARE(settingValues().companyName, u"فروشگاه"_s);
        QCOMPARE(settingValues().workMode, 2);
        QCOMPARE(settingValues().productListSort, 2);
        // The change after the last good start is lost with the damaged file.
        QCOMPARE(settingValues().darkMode, false);
        // Opening the path directly succeeds again, so the repair replaced the file itself and did
        // not only fill the values in memory.
        QVERIFY(PreferencesStore::open(preferencesFilePath(folder())));
    }

    // The quick test a backup must pass before it is copied: it needs a quote and a letter. It
    // does not parse the content.
    void restoreTest_data()
    {
        QTest::addColumn<bool>("hasBackup");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<bool>("restored");
        QTest::newRow("no backup") << false << QByteArray() << false;
        // Valid JSON but without a quote or a letter. Copying it would gain nothing over starting
        // empty.
        QTest::newRow("empty object") << true << QByteArray("{}") << false;
        QTest::newRow("no letter") << true << QByteArray("{\"1\": 2}") << false;
        QTest::newRow("no quote") << true << QByteArray("{abc}") << false;
        // In ASCII the bracket comes right after Z and before a, so a range running from A to z
        // takes it in.
        QTest::newRow("bracket counts as letter") << true << QByteArray("{\"[\": 1}") << true;
        QTest::newRow("ordinary") << true << QByteArray("{\"darkMode\": true}") << true;
    }

    void restoreTest()
    {
        QFETCH(bool, hasBackup);
        QFETCH(QByteArray, backup);
        QFETCH(bool, restored);
        storeJson("{\"damaged");
        if (hasBackup)
            writeRaw(preferencesBackupPath(folder()), backup);
        // The return value tells whether a copy was made, and the file content below must agree
        // with it.
        QCOMPARE(restorePreferencesBackup(folder()), restored);
        // The damaged file stays until a copy replaces it, so a cut never leaves none.
        QCOMPARE(readRaw(preferencesFilePath(folder())),
                 restored ? backup : QByteArray("{\"damaged"));
    }

    void emptyBackupGivesEveryDefault()
    {
        storeJson("{\"workMode\": 1, \"darkMode\": tr");
        // The backup is refused by the quick test, so neither file gives any value.
        writeRaw(preferencesBackupPath(folder()), "{}");
        AppSettings settings = loadPreferencesSafely(folder());
        // The readable beginning of the damaged file, workMode 1, is not salvaged: the run starts
        // with no keys at all.
        QVERIFY(settings.store().keys().isEmpty());
        loadAllSettings(settings);
        QCOMPARE(settingValues().workMode, 0);
        QCOMPARE(settingValues().darkMode, false);
        QCOMPARE(settingValues().productListView, 4);
    }

    void damagedBackupStartsEmpty()
    {
        // Passes the quote-and-letter test yet does not parse either.
        storeJson("{\"workMode\": 1, \"da");
        // The restore takes this backup, because it holds quotes and letters, but the copy does
        // not parse. The start must then go on with an empty store and not fail.
        writeRaw(preferencesBackupPath(folder()), "{\"workMode\": 2, \"da");
        AppSettings settings = loadPreferencesSafely(folder());
        QVERIFY(settings.store().keys().isEmpty());
        // The empty store has to stay usable: a write succeeds and leaves a file that parses in
        // place of the damaged one.
        QVERIFY(settings.writeBool(u"darkMode"_s, true));
        QVERIFY(PreferencesStore::open(preferencesFilePath(folder())));
    }

    // Whatever stands in the file's place (nothing, a FIFO, a link to a device, a directory, a
    // dangling link, a link to another file), the run starts with the backup's values at once
    // and never writes through a link.
    void unusableFileStartsWithTheBackup_data()
    {
        QTest::addColumn<QString>("kind");
        // No branch below handles this kind: the path simply stays empty.
        QTest::newRow("missing") << u"missing"_s;
        // Opening a FIFO for reading normally blocks until a writer comes, so a start that opened
        // it that way would hang.
        QTest::newRow("FIFO") << u"fifo"_s;
        // Reading this device never reaches an end, so it cannot be read whole.
        QTest::newRow("link to /dev/zero") << u"device"_s;
        QTest::newRow("directory") << u"directory"_s;
        QTest::newRow("dangling link") << u"dangling"_s;
        QTest::newRow("link to a file") << u"linked"_s;
    }
    void unusableFileStartsWithTheBackup()
    {
        QFETCH(QString, kind);
        const QString file = preferencesFilePath(folder());
        const QString target = QDir(folder()).filePath(u"elsewhere.json"_s);
        const QByteArray backup = "{\"companyName\": \"Backup shop\", \"workMode\": 2}";
        writeRaw(preferencesBackupPath(folder()), backup);
        // Written for every kind, so the check that this file is unchanged can run without a
        // branch.
        writeRaw(target, "{\"companyName\": \"Elsewhere\"}");
        if (kind == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == u"device"_s)
            QVERIFY(QFile::link(u"/dev/zero"_s, file));
        else if (kind == u"directory"_s)
            QVERIFY(QDir().mkdir(file));
        else if (kind == u"dangling"_s)
            QVERIFY(QFile::link(QDir(folder()).filePath(u"nowhere.json"_s), file));
        else if (kind == u"linked"_s)
            QVERIFY(QFile::link(target, file));

        // The values must come from the backup even for a link to a readable, valid file: with
        // that link followed, the name would be Elsewhere.
        AppSettings settings = loadPreferencesSafely(folder());
        QCOMPARE(settings.store().getString(u"companyName"_s), std::optional(u"Backup shop"_s));
        QCOMPARE(settings.store().getInt(u"workMode"_s), std::optional<qint64>(2));
        // The start must not refresh the backup from what stands in the place of the file, or the
        // only good copy would be lost.
        QCOMPARE(readRaw(preferencesBackupPath(folder())), backup);
        settings.writeBool(u"darkMode"_s, true);
        // Kept and not checked at once, because the result is required only where a plain file can
        // take the place of what is there; a directory is the exception.
        const bool written = settings.store().flush();
        QCOMPARE(readRaw(target), QByteArray("{\"companyName\": \"Elsewhere\"}"));
        if (kind != u"directory"_s) {
            QVERIFY(written);
            // The write puts a regular file where the link was, and leaves the target of the link
            // as it is.
            QVERIFY(!QFileInfo(file).isSymLink());
            QVERIFY(QFileInfo(file).isFile());
            QCOMPARE(PreferencesStore::open(file)->getBool(u"darkMode"_s), std::optional(true));
        }
    }

    // A token an older version left goes before the backup is made from the file.
    void legacyTokenNeverReachesTheBackup()
    {
        storeJson("{\"CurrentToken\": \"eyJold\", \"companyName\": \"Shop\"}");
        AppSettings settings = loadPreferencesSafely(folder());
        // Shows that the file was loaded and the other keys survived; only the token is taken out.
        QCOMPARE(settings.store().getString(u"companyName"_s), std::optional(u"Shop"_s));
        QVERIFY(!readRaw(preferencesFilePath(folder())).contains("eyJold"));
        // A missing backup reads as empty and would pass the next check by itself, so this line
        // first shows that it has content.
        QVERIFY(readRaw(preferencesBackupPath(folder())).contains("Shop"));
        QVERIFY(!readRaw(preferencesBackupPath(folder())).contains("eyJold"));
    }

    void tokenNeverStored()
    {
        storeJson("{\"CurrentToken\": \"eyJold\", \"jalali\": true}");
        auto store = PreferencesStore::open(preferencesFilePath(folder()));
        // Constructing the object is enough to remove the stored token: the file is checked before
        // any method is called.
        AuthPreferences auth(store);
        QVERIFY(!readRaw(preferencesFilePath(folder())).contains("eyJold"));
        // The old token is dropped, not taken over as the current one.
        QVERIFY(auth.token().isEmpty());
        // From here the token lives in memory alone, for as long as this object does.
        auth.setToken(u"eyJnew"_s);
        QCOMPARE(auth.token(), u"eyJnew"_s);
        QVERIFY(auth.jalali());
        // This write comes after the token was set, so the check below reads a file saved while a
        // token was held.
        QVERIFY(auth.setJalali(false));
        QVERIFY(!readRaw(preferencesFilePath(folder())).contains("eyJnew"));
        QCOMPARE(PreferencesStore::open(preferencesFilePath(folder()))->getBool(u"jalali"_s),
                 std::optional<bool>(false));
    }

    void settingsProviderUsesTheLoadedStore()
    {
        AppSettings loaded = loadPreferencesSafely(folder());
        ProviderContainer container;
        container.overrideWithValue(preferencesStoreProvider, loaded.storePtr());
        const auto settings = container.read(appSettingsProvider);
        QVERIFY(settings);
        // Compares addresses: the provider must hand on the very store that was loaded at start,
        // not a second one opened on the same file.
        QCOMPARE(&settings->store(), &loaded.store());
        QCOMPARE(container.read(preferencesStoreProvider), loaded.storePtr());

        // Without the override there is no store to fall back on. The settings come back null, and
        // the reason is kept as an error on the store provider.
        ProviderContainer withoutOverride;
        QVERIFY(!withoutOverride.read(appSettingsProvider));
        QVERIFY(!withoutOverride.errorOf(preferencesStoreProvider).isEmpty());
    }

    void jalaliDefaultsOff()
    {
        AuthPreferences auth(PreferencesStore::open(preferencesFilePath(folder())));
        QVERIFY(!auth.jalali());
    }
};

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
