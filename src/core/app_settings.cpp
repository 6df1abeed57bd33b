/*
 * Reads and writes the device's preferences with their defaults and mirrors many of them in one
 * process-wide SettingValues object. AppSettings fetches a key from the shared store, replaces an
 * absent or unusable value by a default, and its loaders copy the result into settingValues(),
 * where other code can read it without the store. On/off preferences go through a table instead: a
 * loader finds its row by key, and loadSwitch reads the value and passes it to
 * applySwitchPreference. loadAllSettings runs the start-up loaders in sequence, so before it the
 * fields hold their initial values. The plain write methods change the store alone.
 */
#include "core/app_settings.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Index of TABLE, the last of the list views. The count is the exclusive upper bound given to
// loadIndex, so the two have to move together with that list.
constexpr int listViewTable = 4;
constexpr int listViewCount = 5;
constexpr qint64 oneMinuteMs = 60 * 1000;
} // namespace

QString SettingValues::defaultServerUrl()
{
    // QStringLiteral builds the string at compile time, so KV_DEFAULT_SERVER has to be defined as
    // a string literal.
    return QStringLiteral(KV_DEFAULT_SERVER);
}

SettingValues &settingValues()
{
    // Built on the first call and shared from then on, so a reference taken from here stays valid
    // and sees later changes.
    static SettingValues values;
    return values;
}

const QList<SwitchPreference> &switchPreferences()
{
    using V = SettingValues;
    using E = SettingEditor;
    // The key is both the stored name and what the loaders below look up: renaming one here loses
    // the saved choice and makes that loader's search return null. Where a row feeds a field, its
    // default equals that field's initial value in SettingValues, so code running before the load
    // sees the same state as a fresh device. A null last member means that no field is fed.
    static const QList<SwitchPreference> table = {
        {u"showNegativeProduct"_s, true,
         Tr {u"نیشاندانی کاڵاکان بە بونی سفر بۆ بەڕێوەبەر"_s, u"نمایش کالاهای ناموجود برای خودم"_s,
             u"Show Negative Product"_s},
         E::notCustomer, &V::showNegativeProduct},
        {u"showCustomerListPicture"_s, false,
         Tr {u"نیشاندانی وێنە لە لیستی کڕیاران"_s, u"نمایش عکس در لیست مشتریان"_s,
             u"Show Customer List Picture"_s},
         E::anyone, &V::showCustomerListPicture},
        {u"showProductListPicture"_s, false,
         Tr {u"نیشاندانی وێنە لە لیستی کاڵاکان"_s, u"نمایش عکس در لیست کالا"_s,
             u"show Picture List Picture"_s},
         E::anyone, &V::showProductListPicture},
        {u"enableNotify"_s, true, Tr {u"Enable Notify"_s, u"دریافت اعلان"_s, u"Enable Notify"_s},
         E::anyone, &V::enableNotify},
        {u"moneyCompact"_s, false, Tr {u"money compact"_s, u"money compact"_s, u"money compact"_s},
         E::anyone, &V::moneyCompact},
        {u"numberCompact"_s, false,
         Tr {u"number compact"_s, u"number compact"_s, u"number compact"_s}, E::anyone,
         &V::numberCompact},
        {u"ordersQueue"_s, false, Tr {u"Queue Orders"_s, u"صف کردن درخواستها"_s, u"Queue Orders"_s},
         E::notCustomer, &V::ordersQueue},
        {u"showProductSubImage"_s, true,
         Tr {u"نیشاندانی وێنەی گروپەکانی کاڵا"_s, u"نمایش عکس گروههای کالا"_s,
             u"Show Product Sub Image"_s},
         E::anyone, nullptr},
        {u"selectDefaultCustomer"_s, false,
         Tr {u"کەس/کۆمپانیا بنەڕەت لە وەسڵی فرۆش"_s, u"انتخاب طرف حساب پیش فرض در فاکتور فروش"_s,
             u"Select Default Customer"_s},
         E::notCustomer, &V::selectDefaultCustomer},
        {u"trackInBackground"_s, false,
         Tr {u"tracking In Background"_s, u"tracking In Background"_s, u"tracking In Background"_s},
         E::notCustomer, &V::trackInBackground},
        {u"forceLocationManager"_s, false,
         Tr {u"force LocationManager"_s, u"force LocationManager"_s, u"force LocationManager"_s},
         E::notCustomer, &V::forceLocationManager},
        // On the print settings screen, which titles it by its state.
        {u"invoiceRemoteSettingOnOff"_s, true,
         Tr {u"ڕێکخستنەکان Online"_s, u"تنظیمات آنلاین"_s, u"Settings Online"_s}, E::anyone,
         &V::invoiceRemoteSettingOnOff},
    };
    return table;
}

// The result points into the static table and needs no freeing. Loaders that pass a fixed key
// dereference it unchecked, which holds as long as their key has a row; a caller with a key from
// elsewhere must test for null.
const SwitchPreference *findSwitchPreference(const QString &key)
{
    for (const SwitchPreference &preference : switchPreferences())
        if (preference.key == key)
            return &preference;
    return nullptr;
}

void applySwitchPreference(const SwitchPreference &preference, bool on)
{
    // A row without a field has a null member pointer, and writing through that would be undefined
    // behaviour.
    if (preference.value)
        settingValues().*preference.value = on;
    // The amount texts read a flag of their own, so setting the field alone would leave them in
    // the former format.
    if (preference.value == &SettingValues::moneyCompact)
        loadMoneyCompact(on); // the flag the amount texts read
    if (preference.value == &SettingValues::numberCompact)
        loadNumberCompact(on);
}

// The accessors dereference m_store without a check, so the pointer passed in must hold a store.
AppSettings::AppSettings(std::shared_ptr<PreferencesStore> store)
    : m_store(std::move(store))
{
}

bool AppSettings::readBool(const QString &key, bool defaultValue) const
{
    // The default stands in for an empty optional, not for false: a stored false with a default of
    // true still reads as false.
    return m_store->getBool(key).value_or(defaultValue);
}

qint64 AppSettings::readInt(const QString &key, qint64 defaultValue) const
{
    return m_store->getInt(key).value_or(defaultValue);
}

double AppSettings::readDouble(const QString &key, double defaultValue) const
{
    return m_store->getDouble(key).value_or(defaultValue);
}

QString AppSettings::readString(const QString &key, const QString &defaultValue) const
{
    return m_store->getString(key).value_or(defaultValue);
}

// The write methods return the store's result and leave settingValues() as it was. A caller that
// changes a switch while the program runs also needs applySwitchPreference for the change to show.
bool AppSettings::writeBool(const QString &key, bool value)
{
    return m_store->setBool(key, value);
}
bool AppSettings::writeInt(const QString &key, qint64 value)
{
    return m_store->setInt(key, value);
}
bool AppSettings::writeDouble(const QString &key, double value)
{
    return m_store->setDouble(key, value);
}
bool AppSettings::writeString(const QString &key, const QString &value)
{
    return m_store->setString(key, value);
}

std::optional<QJsonObject> AppSettings::readJsonSetting(const QString &key, QString *error) const
{
    // An absent key becomes an empty object, so it counts as success and leaves error untouched.
    const QString text = readString(key, u"{}"_s);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    // Valid JSON can still be the wrong shape: "[1,2]" parses without an error but is an array,
    // and object() would turn it into an empty map that hides the damage.
    if (!doc.isObject()) {
        if (error)
            *error = u"not a JSON object"_s;
        return std::nullopt;
    }
    return doc.object();
}

bool AppSettings::writeJsonSetting(const QString &key, const QJsonObject &map)
{
    // An empty map is stored as "{}", the same text readJsonSetting assumes for an absent key, so
    // both read back alike.
    return writeString(key, QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
}

int AppSettings::loadIndex(const QString &key, int count, int defaultIndex) const
{
    // The range test is made on the 64-bit value, before the cast to int; a huge number could
    // otherwise wrap into the list. With a count of 3 and a default of 0, a stored 2 stays 2,
    // while 3 and -1 give 0.
    const qint64 index = readInt(key, defaultIndex);
    // The program never stores an index outside the list; one that is there anyway (an
    // edited file, a later version) falls back to the default rather than past the list.
    return index >= 0 && index < count ? int(index) : defaultIndex;
}

quint32 AppSettings::loadThemeColor() const
{
    // A colour is 32 bits, stored signed or unsigned; anything wider is not one.
    qint64 stored = readInt(u"themecolor"_s, 0xFF2196F3);
    // The bounds are the lowest signed and the highest unsigned 32-bit number, so both ways of
    // storing a colour pass.
    if (stored < -0x80000000LL || stored > 0xFFFFFFFFLL)
        stored = 0xFF2196F3;
    // The cast works modulo 2^32, which makes the two forms equal: -14575885 and 4280391411 both
    // become 0xFF2196F3.
    return settingValues().themeColor = quint32(stored);
}

QString AppSettings::loadCompanyName() const
{
    return settingValues().companyName = readString(u"companyName"_s);
}

bool AppSettings::loadDarkMode() const
{
    return settingValues().darkMode = readBool(u"darkMode"_s, false);
}

bool AppSettings::loadUseRandomThemeColor() const
{
    return settingValues().useRandomThemeColor = readBool(u"useRandomThemeColor"_s, true);
}

int AppSettings::loadWorkMode() const
{
    // An absent key gives 0 (Both), which differs from the field's initial 2 (Online); the mode
    // can therefore change when this runs.
    return settingValues().workMode = loadIndex(u"workMode"_s, 3, 0);
}

int AppSettings::loadUnitMode() const
{
    return settingValues().unitMode = loadIndex(u"unitMode"_s, 3, 0);
}

bool AppSettings::loadInvoiceRemoteSettingOnOff() const
{
    return loadSwitch(*findSwitchPreference(u"invoiceRemoteSettingOnOff"_s));
}

bool AppSettings::loadEnableNotify() const
{
    return loadSwitch(*findSwitchPreference(u"enableNotify"_s));
}

bool AppSettings::loadShowCustomerListPicture() const
{
    return loadSwitch(*findSwitchPreference(u"showCustomerListPicture"_s));
}

bool AppSettings::loadShowProductListPicture() const
{
    return loadSwitch(*findSwitchPreference(u"showProductListPicture"_s));
}

bool AppSettings::loadOrdersQueue() const
{
    return loadSwitch(*findSwitchPreference(u"ordersQueue"_s));
}

int AppSettings::loadProductListSort() const
{
    return settingValues().productListSort = loadIndex(u"productListSort"_s, 3, 0);
}

int AppSettings::loadProductListView() const
{
    // The default is the last valid index: a stored 5 falls back to 4, the table.
    return settingValues().productListView
        = loadIndex(u"productListView"_s, listViewCount, listViewTable);
}

int AppSettings::readSoftwareMode() const
{
    // Indexes 0 to 9 are accepted; an absent or other value gives 1, not 0.
    return loadIndex(u"softwareMode"_s, 10, 1);
}

QString AppSettings::readLanguageCode() const
{
    return readString(u"lang"_s, currentProfile().localeCode);
}

bool AppSettings::loadShowNegativeProduct() const
{
    return loadSwitch(*findSwitchPreference(u"showNegativeProduct"_s));
}

bool AppSettings::loadTrackInBackground() const
{
    return loadSwitch(*findSwitchPreference(u"trackInBackground"_s));
}

bool AppSettings::loadMoneyCompact() const
{
    return loadSwitch(*findSwitchPreference(u"moneyCompact"_s));
}

bool AppSettings::loadNumberCompact() const
{
    return loadSwitch(*findSwitchPreference(u"numberCompact"_s));
}

bool AppSettings::loadSelectDefaultCustomer() const
{
    return loadSwitch(*findSwitchPreference(u"selectDefaultCustomer"_s));
}

qint64 AppSettings::loadSelectDefaultCustomerId() const
{
    return settingValues().selectDefaultCustomerId = readInt(u"selectDefaultCustomerId"_s, 0);
}

bool AppSettings::loadCustomerMiniForm() const
{
    return settingValues().customerMiniForm = readBool(u"customertminiform"_s, true);
}

bool AppSettings::loadProductMiniForm() const
{
    return settingValues().productMiniForm = readBool(u"productminiform"_s, true);
}

bool AppSettings::loadForceLocationManager() const
{
    return loadSwitch(*findSwitchPreference(u"forceLocationManager"_s));
}

int AppSettings::loadRecordsPerPage() const
{
    return int(readInt(u"numberOfRecordPerPageList"_s, 20));
}

double AppSettings::loadTablePrintFont() const
{
    return readDouble(u"tablePrintFont"_s, 9);
}

// Being const covers the store pointer alone: the call still overwrites the process-wide field
// and, for the compact switches, the number format flags. The result is returned as well, which is
// how a row without a field delivers its value.
bool AppSettings::loadSwitch(const SwitchPreference &preference) const
{
    const bool on = readBool(preference.key, preference.defaultValue);
    applySwitchPreference(preference, on);
    return on;
}

bool AppSettings::loadShowProductSubImage() const
{
    return loadSwitch(*findSwitchPreference(u"showProductSubImage"_s));
}

double AppSettings::readScale() const
{
    // The settings offer 0.7 to 1.4; an edited file may hold anything, and the font size is
    // divided by this.
    const double scale = readDouble(u"scale"_s, 1.1);
    // Finiteness is tested first because std::clamp hands a NaN back unchanged. So 3.0 becomes 2.0
    // and 0.1 becomes 0.5, but an infinity gives 1.1 rather than a limit.
    return std::isfinite(scale) ? std::clamp(scale, minimumScale, maximumScale) : 1.1;
}

// The field changes before the write, so the new view holds for this run even if the store reports
// failure; the result tells about the write alone. The mode is taken as it comes, with no range
// check.
bool AppSettings::setCustomerListView(int mode)
{
    settingValues().customerListView = mode;
    return writeInt(u"customerListView"_s, mode);
}

bool AppSettings::setTransListView(int mode)
{
    settingValues().transListView = mode;
    return writeInt(u"transListView"_s, mode);
}

bool AppSettings::setCustomerLastCacheDate(const QDateTime &date)
{
    // Milliseconds since the epoch do not depend on the date's time zone, so a local and a UTC
    // QDateTime for the same moment leave the same mark.
    return writeInt(u"customerLastCacheDate"_s, date.toMSecsSinceEpoch());
}

bool AppSettings::setProductLastCacheDate(const QDateTime &date)
{
    return writeInt(u"productLastCacheDate"_s, date.toMSecsSinceEpoch());
}

bool AppSettings::setCustomerLastCacheDate(const DateTime &date)
{
    return writeInt(u"customerLastCacheDate"_s, date.toMSecsSinceEpoch());
}

bool AppSettings::setProductLastCacheDate(const DateTime &date)
{
    return writeInt(u"productLastCacheDate"_s, date.toMSecsSinceEpoch());
}

QDateTime AppSettings::readCustomerLastCacheDate() const
{
    // Without a mark this is the start of 1970, so records dated after that count as newer than
    // the cache.
    return QDateTime::fromMSecsSinceEpoch(readInt(u"customerLastCacheDate"_s, 0), Qt::UTC);
}

QDateTime AppSettings::readProductLastCacheDate() const
{
    return QDateTime::fromMSecsSinceEpoch(readInt(u"productLastCacheDate"_s, 0), Qt::UTC);
}

QDateTime AppSettings::readTransLastCacheDate() const
{
    const qint64 ms = readInt(u"transLastCacheDate"_s, 0);
    // An absent key and a stored 0 both arrive here as 0. At 12:00:00 UTC the result is 11:59:00,
    // and since it is not stored, it moves on with the clock at the next call.
    if (ms == 0)
        return QDateTime::currentDateTimeUtc().addMSecs(-oneMinuteMs);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

bool AppSettings::setTransLastCacheDate(const QDateTime &date)
{
    return writeInt(u"transLastCacheDate"_s, date.toMSecsSinceEpoch());
}

bool AppSettings::resetTransLastCacheId()
{
    // Resets the id mark alone; the date mark under transLastCacheDate keeps its value.
    return writeInt(u"transLastCacheId"_s, 0);
}

FactorSplitSetting loadFactorSplit(const AppSettings &settings)
{
    FactorSplitSetting split;
    QString error;
    const std::optional<QJsonObject> map = settings.readJsonSetting(u"factorSplit"_s, &error);
    if (!map) {
        // A damaged value must not stop the start: the areas take their default sizes.
        logError(u"Preference factorSplit unreadable: %1"_s.arg(error));
        return split;
    }
    // The two sizes are taken independently, and one that is missing or not a number stays empty:
    // {"key":600,"value":"x"} gives a key of 600 and no value. Empty is what tells the screen to
    // use its default share.
    if (const QJsonValue key = map->value(u"key"_s); key.isDouble())
        split.key = key.toDouble();
    if (const QJsonValue value = map->value(u"value"_s); value.isDouble())
        split.value = value.toDouble();
    return split;
}

// The settings come in non-const because the two list view setters below also write to the store,
// replacing the saved view.
void loadAllSettings(AppSettings &settings)
{
    settings.loadThemeColor();
    settings.loadCompanyName();
    settings.loadDarkMode();
    settings.loadUseRandomThemeColor();
    settings.loadWorkMode();
    settings.loadUnitMode();
    settings.loadInvoiceRemoteSettingOnOff();
    settings.loadEnableNotify();
    settings.loadShowCustomerListPicture();
    settings.loadShowProductListPicture();
    settings.loadOrdersQueue();
    settings.loadProductListSort();
    settings.loadProductListView();
    // Both views start as a table at every start, whatever was stored.
    settings.setCustomerListView(listViewTable);
    settings.setTransListView(listViewTable);
    settings.readSoftwareMode();
    settings.readLanguageCode();
    settings.loadShowNegativeProduct();
    settings.loadTrackInBackground();
    settings.loadMoneyCompact();
    settings.loadNumberCompact();
    settings.loadSelectDefaultCustomer();
    settings.loadSelectDefaultCustomerId();
    settings.loadCustomerMiniForm();
    settings.loadProductMiniForm();
    // loadFactorSplit returns its result without touching settingValues(), unlike the loaders
    // above, so it has to be assigned here.
    settingValues().factorSplit = loadFactorSplit(settings);
}

QString readServerUrl(const AppSettings &settings)
{
    // The fallback is the address of the current run, which can differ from the built-in default
    // once serverUrl has been changed. The text read is returned without updating that field.
    return settings.readString(u"server"_s, settingValues().serverUrl);
}

} // namespace kv
