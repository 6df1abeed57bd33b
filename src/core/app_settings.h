#pragma once

#include "core/date_time.h"
#include "core/texts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace kv {

class PreferencesStore;

// The sizes of the two resizable areas of the invoice screen. Absent key: three quarters of
// the available width; absent value: one quarter.
struct FactorSplitSetting
{
    QString name = QStringLiteral("factorSplit");
    std::optional<double> key;
    std::optional<double> value;

    bool operator==(const FactorSplitSetting &) const = default;
};

// The process-wide values that loadAllSettings fills at start and the settings screens
// change later. Enumerations of the models layer are kept as their index:
// workMode [Both, Offline, Online], unitMode [all, min, max], productListSort
// [updateDate, id, name], list views [ITEM, TILE, TILE2, TILE1, TABLE].
struct SettingValues
{
    quint32 themeColor = 0xFF2196F3;
    QString companyName;
    bool darkMode = false;
    bool useRandomThemeColor = true;
    // Online until loadAllSettings has read the stored mode.
    int workMode = 2;
    int unitMode = 0;
    bool invoiceRemoteSettingOnOff = true;
    bool enableNotify = true;
    bool showCustomerListPicture = false;
    bool showProductListPicture = false;
    bool ordersQueue = false;
    int productListSort = 0;
    int productListView = 4;
    int customerListView = 4;
    int transListView = 4;
    bool showNegativeProduct = true;
    bool trackInBackground = false;
    bool moneyCompact = false;
    bool numberCompact = false;
    bool selectDefaultCustomer = false;
    qint64 selectDefaultCustomerId = 0;
    bool customerMiniForm = true;
    bool productMiniForm = true;
    FactorSplitSetting factorSplit;
    bool forceLocationManager = false;
    // The server address of the run; the built-in default until start-up reads "server".
    QString serverUrl = defaultServerUrl();

    static QString defaultServerUrl();
};

SettingValues &settingValues();

// Who may change a setting on the settings screens.
enum class SettingEditor { anyone, notCustomer, manager };

// An on/off preference of this device, declared once: its loader, the settings screen's tile
// and the screen's writer all read it from here.
struct SwitchPreference
{
    QString key;
    bool defaultValue = false;
    Tr title;
    SettingEditor editor = SettingEditor::anyone;
    // The process-wide value it feeds; none for a key read where it is used.
    bool SettingValues::*value = nullptr;
};

// In the order of the settings screen, then the print settings screen's.
const QList<SwitchPreference> &switchPreferences();
const SwitchPreference *findSwitchPreference(const QString &key);
// Sets the process-wide values the preference feeds (for the two compact switches also the
// flags the number texts read).
void applySwitchPreference(const SwitchPreference &preference, bool on);

// The settings object: typed access to the preferences with every key's default. Copies
// share one store. The loaders read a key, apply its default and, where the key feeds a
// process-wide value, store it in settingValues() as well.
class AppSettings
{
public:
    explicit AppSettings(std::shared_ptr<PreferencesStore> store);

    PreferencesStore &store() const { return *m_store; }
    const std::shared_ptr<PreferencesStore> &storePtr() const { return m_store; }

    bool readBool(const QString &key, bool defaultValue) const;
    qint64 readInt(const QString &key, qint64 defaultValue) const;
    double readDouble(const QString &key, double defaultValue) const;
    QString readString(const QString &key, const QString &defaultValue = {}) const;
    bool writeBool(const QString &key, bool value);
    bool writeInt(const QString &key, qint64 value);
    bool writeDouble(const QString &key, double value);
    bool writeString(const QString &key, const QString &value);

    // The map stored as JSON text under key ("{}" when absent); nullopt, with the reason in
    // error, when the text is not JSON or not an object.
    std::optional<QJsonObject> readJsonSetting(const QString &key, QString *error = nullptr) const;
    bool writeJsonSetting(const QString &key, const QJsonObject &map);

    quint32 loadThemeColor() const;
    QString loadCompanyName() const;
    bool loadDarkMode() const;
    bool loadUseRandomThemeColor() const;
    int loadWorkMode() const;
    int loadUnitMode() const;
    bool loadInvoiceRemoteSettingOnOff() const;
    bool loadEnableNotify() const;
    bool loadShowCustomerListPicture() const;
    bool loadShowProductListPicture() const;
    bool loadOrdersQueue() const;
    // updateDate (0) also for an index outside the list.
    int loadProductListSort() const;
    int loadProductListView() const;
    // Read only: the settings screen shows it; loading changes nothing.
    int readSoftwareMode() const;
    // The chosen profile's locale code, else the current profile's.
    QString readLanguageCode() const;
    bool loadShowNegativeProduct() const;
    bool loadTrackInBackground() const;
    bool loadMoneyCompact() const;
    bool loadNumberCompact() const;
    bool loadSelectDefaultCustomer() const;
    qint64 loadSelectDefaultCustomerId() const;
    bool loadCustomerMiniForm() const;
    bool loadProductMiniForm() const;
    bool loadForceLocationManager() const;
    int loadRecordsPerPage() const;
    double loadTablePrintFont() const;
    bool loadShowProductSubImage() const;
    // The stored value of a switch preference, or its default; its process-wide values set.
    bool loadSwitch(const SwitchPreference &preference) const;
    // Clamped to [minimumScale, maximumScale].
    double readScale() const;
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;

    bool setCustomerListView(int mode);
    bool setTransListView(int mode);

    // Cache marks, kept as milliseconds since 1970-01-01 UTC.
    bool setCustomerLastCacheDate(const QDateTime &date);
    bool setProductLastCacheDate(const QDateTime &date);
    // Record dates carry microseconds: those below the millisecond are dropped.
    bool setCustomerLastCacheDate(const DateTime &date);
    bool setProductLastCacheDate(const DateTime &date);
    QDateTime readCustomerLastCacheDate() const;
    QDateTime readProductLastCacheDate() const;
    // The stored mark, or the present time less one minute when it is absent or 0.
    QDateTime readTransLastCacheDate() const;
    bool setTransLastCacheDate(const QDateTime &date);
    bool resetTransLastCacheId();

private:
    int loadIndex(const QString &key, int count, int defaultIndex) const;

    std::shared_ptr<PreferencesStore> m_store;
};

// Copies every start-up key into settingValues(), in their fixed order; customerListView and
// transListView are set back to TABLE.
void loadAllSettings(AppSettings &settings);

// The text of "server", else the process-wide server address.
QString readServerUrl(const AppSettings &settings);

// The invoice screen's split; a damaged value gives the defaults and is logged.
FactorSplitSetting loadFactorSplit(const AppSettings &settings);

} // namespace kv
