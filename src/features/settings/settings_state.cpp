/*
 * Reads settings and saves changed ones, where a save yields an empty string on success and
 * otherwise the message to show. A server row goes through saveRowText(), which applies it only
 * after the server has accepted it. Preferences are written through stored(), and process-wide
 * copies are updated after that, so a failed save leaves those copies alone. Work, software and
 * unit modes are shown as texts but stored as positions, which ties the order of their lists to
 * the stored numbers.
 */
#include "features/settings/settings_state.h"

#include "api/connection_health.h"
#include "api/error_decoding.h"
#include "api/repository_rule.h"
#include "api/server_settings.h"
#include "core/setting_text.h"
#include "core/shared_ops.h"
#include "core/texts.h"
#include "models/market.h"
#include "models/model_context.h"
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

QString settingNotANumberText()
{
    return Tr {u"ژمارەیەک بنووسە"_s, u"یک عدد وارد کنید"_s, u"Enter a number"_s};
}

QString settingNotAllowedText()
{
    return Tr {u"دەستپێگەیشتنت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s};
}

QString preferenceNotSavedText()
{
    return Tr {u"ڕێکخستنەکە هەڵنەگیرا"_s, u"تنظیم ذخیره نشد"_s, u"The setting was not saved"_s};
}

namespace {

// Sets the process-wide value of an accepted row, and the copies other layers read.
void applyRow(const ServerSettingRow &row, const QString &value)
{
    ServerSettings &s = serverSettings();
    row.take(s, value);
    // These copies are renewed whichever row was taken, so a row needs no knowledge of whether it
    // has one.
    ModelContext &records = modelContext();
    records.allowNegativeProductSell = s.allowNegativeProductSell;
    records.productReservedMode = s.productReservedMode;
    records.factorTax = s.factorTax;
    if (row.key == u"company_name")
        settingValues().companyName = value;
}

} // namespace

SettingsState::SettingsState(std::shared_ptr<AppSettings> settings, AppRoles role, RowWriter writer)
    : m_settings(std::move(settings))
    , m_role(role)
    , m_writer(std::move(writer))
{
    // An empty writer means the real repository; a caller that passes its own replaces the server
    // call.
    if (!m_writer)
        m_writer = [](Setting setting) { return SettingRepository().repoUpdateSetting(setting); };
}

bool SettingsState::isManager() const
{
    return isManagerRole(m_role);
}

bool SettingsState::mayEdit(SettingEditor editor) const
{
    return mayEditSetting(editor, m_role);
}

// An unknown name is treated as a manager's row.
SettingEditor SettingsState::rowEditor(const QString &name)
{
    const ServerSettingRow *row = findServerSettingRow(name);
    return row ? row->editor : SettingEditor::manager;
}

QString SettingsState::rowText(const QString &name)
{
    const ServerSettingRow *row = findServerSettingRow(name);
    return row ? row->show(serverSettings()) : QString();
}

bool SettingsState::rowSwitch(const QString &name)
{
    return parseYesNo(rowText(name)).value_or(false);
}

// Rights and form are checked before anything is sent. The arguments are taken by value because
// the coroutine outlives the call, and references could dangle across the await.
QCoro::Task<QString> SettingsState::saveRowText(QString name, QString text)
{
    const ServerSettingRow *row = findServerSettingRow(name);
    // Only the rows the screens show are written from them.
    if (!row || row->tile == SettingTile::none || !mayEdit(row->editor))
        co_return settingNotAllowedText();
    const std::optional<QString> value = storedSettingText(*row, text);
    if (!value) {
        const bool number = row->kind == SettingKind::decimal || row->kind == SettingKind::whole
            || row->kind == SettingKind::wholeAtLeastOne;
        co_return number ? settingNotANumberText() : settingNotAllowedText();
    }
    Setting setting;
    setting.name = name;
    setting.value = *value;
    setting.syncFlag = SyncFlag::NON;
    // The copy lives in the coroutine's frame, so the callable lasts through the await even if
    // this object does not. After the await no member is used, for the same reason.
    RowWriter writer = m_writer;
    QCoro::Task<ApiResult<Setting>> task = writer(setting);
    const ApiResult<Setting> result = co_await task;
    if (!apiResultHasNoError(result)) {
        const QString message = errorMessageOf(result);
        logError(u"Setting %1 was not saved: %2"_s.arg(name, message));
        co_return message.isEmpty() ? preferenceNotSavedText() : message;
    }
    applyRow(*row, *value);
    co_return QString();
}

QCoro::Task<QString> SettingsState::saveRowSwitch(QString name, bool on)
{
    return saveRowText(std::move(name), on ? u"Yes"_s : u"No"_s);
}

// A write counts only when it was accepted and also flushed. After a refused write the flush is
// not tried.
bool SettingsState::stored(bool asked) const
{
    return asked && m_settings->store().flush();
}

QString SettingsState::saveBool(const QString &key, bool on)
{
    if (!stored(m_settings->writeBool(key, on))) {
        logError(u"Preference %1 was not saved"_s.arg(key));
        return preferenceNotSavedText();
    }
    // A key outside the preference table is stored all the same and has nothing to apply.
    if (const SwitchPreference *preference = findSwitchPreference(key))
        applySwitchPreference(*preference, on);
    return {};
}

bool SettingsState::readBool(const QString &key, bool defaultValue) const
{
    return m_settings->readBool(key, defaultValue);
}

QStringList SettingsState::workModeChoices()
{
    return {Tr {u"Both"_s, u"هردو"_s, u"Both"_s}, Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s},
            Tr {u"Online"_s, u"آنلاین"_s, u"Online"_s}};
}

QString SettingsState::workModeText() const
{
    // A stored number out of range is drawn to the nearest end: 5 shows the text at position 2.
    const int index = qBound(0, settingValues().workMode, 2);
    return workModeChoices().at(index);
}

QString SettingsState::saveWorkMode(const QString &text)
{
    const QStringList words = workModeChoices();
    // A text that matches neither of the later two choices is saved as 0, the first one.
    const int index = text == words.at(2) ? 2 : text == words.at(1) ? 1 : 0;
    if (!stored(m_settings->writeInt(u"workMode"_s, index)))
        return preferenceNotSavedText();
    // The new mode has to be in force before the watch is asked to start.
    settingValues().workMode = index;
    // A connection lost before or during Offline is looked for again once the mode allows it.
    reconnectWatch().startIfNeeded();
    return {};
}

QStringList SettingsState::softwareModeChoices()
{
    return {Tr {u"بەڕیوەبەردن"_s, u"مدیریت"_s, u"Managment"_s},
            Tr {u"سەردانکەر"_s, u"ویزیتوری"_s, u"Visitory"_s},
            Tr {u"پی سی پاز"_s, u"پاز"_s, u"POS mode"_s},
            Tr {u"سفارشگیر"_s, u"سفارشگیر"_s, u"Resturant mode"_s},
            Tr {u"خەرجی داهات"_s, u"هزینه و درآمد"_s, u"Expense Tracker"_s},
            Tr {u"گەیاندن"_s, u"تحویل"_s, u"Delivery"_s}};
}

QString SettingsState::softwareModeText() const
{
    const int stored = m_settings->readSoftwareMode();
    const QStringList texts = softwareModeChoices();
    // Unlike the other modes, a number out of range is not clamped: both -1 and 6 show the text at
    // position 1.
    return stored >= 0 && stored < texts.size() ? texts.at(stored) : texts.at(1);
}

QString SettingsState::saveSoftwareMode(const QString &text)
{
    // The text must be in the current language's list; one that is not found is refused, not
    // replaced by a default.
    const int position = softwareModeChoices().indexOf(text);
    if (position < 0)
        return preferenceNotSavedText();
    // The six texts stand for the first six values of SoftwareMode, in its order.
    if (!stored(m_settings->writeInt(u"softwareMode"_s, int(SoftwareMode(position)))))
        return preferenceNotSavedText();
    return {};
}

QStringList SettingsState::unitModeChoices()
{
    return {u"all"_s, u"min"_s, u"max"_s};
}

QString SettingsState::unitModeText() const
{
    return unitModeChoices().at(qBound(0, settingValues().unitMode, 2));
}

QString SettingsState::saveUnitMode(const QString &text)
{
    const int index = text == u"max" ? 2 : text == u"min" ? 1 : 0;
    if (!stored(m_settings->writeInt(u"unitMode"_s, index)))
        return preferenceNotSavedText();
    // The unit mode is held in two places, and both must change together.
    settingValues().unitMode = index;
    modelContext().unitMode = UnitMode(index);
    return {};
}

QStringList SettingsState::visitorCommissionChoices()
{
    return {u"non"_s, u"visitorCommission"_s, u"productCommission"_s};
}

QStringList SettingsState::sellPriceChoices()
{
    return {u"Esc"_s, u"Yes"_s, u"No"_s};
}

const QList<double> &SettingsState::scaleSteps()
{
    static const QList<double> steps = {0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4};
    return steps;
}

// Finds the step nearest to the stored scale. A scale of 1.04 lies 0.04 from 1.0 and 0.06 from
// 1.1, which gives position 3. With nothing stored, 1.1 gives position 4.
int SettingsState::scalePosition() const
{
    const double scale = m_settings->readDouble(u"scale"_s, 1.1);
    int best = 0;
    for (int i = 1; i < scaleSteps().size(); ++i)
        if (std::abs(scaleSteps().at(i) - scale) < std::abs(scaleSteps().at(best) - scale))
            best = i;
    return best;
}

QString SettingsState::saveScale(int position)
{
    // A position of 9 is taken as 7, the last step, 1.4.
    const int step = qBound(0, position, int(scaleSteps().size()) - 1);
    if (!stored(m_settings->writeDouble(u"scale"_s, scaleSteps().at(step))))
        return preferenceNotSavedText();
    return {};
}

QString SettingsState::saveRecordsPerPage(const QString &text)
{
    const auto whole = parseSettingInteger(text);
    // A text that is no whole number and a number below 1 get the same message.
    if (!whole || *whole < 1)
        return settingNotANumberText();
    if (!stored(m_settings->writeInt(u"numberOfRecordPerPageList"_s, *whole)))
        return preferenceNotSavedText();
    return {};
}

QString SettingsState::saveTablePrintFont(double size)
{
    if (!stored(m_settings->writeDouble(u"tablePrintFont"_s, qBound(1.0, size, 100.0))))
        return preferenceNotSavedText();
    return {};
}

// One record shared by the whole process, blank until it is assigned. Callers get a reference and
// can change it.
Customer &defaultInvoiceCustomer()
{
    static Customer customer;
    return customer;
}

QString SettingsState::saveDefaultCustomer(const Customer &customer)
{
    // Only the id goes into the preferences; the full record is kept in memory.
    if (!stored(m_settings->writeInt(u"selectDefaultCustomerId"_s, customer.id)))
        return preferenceNotSavedText();
    settingValues().selectDefaultCustomerId = customer.id;
    defaultInvoiceCustomer() = customer;
    return {};
}

bool SettingsState::dashboardItemShown(const QString &kindName) const
{
    // An item is shown until it has been switched off.
    return m_settings->readBool(u"InfoType."_s + kindName, true);
}

QString SettingsState::saveDashboardItem(const QString &kindName, bool shown)
{
    // The page disables the switch for others, and the role is checked here too, so the rule holds
    // for other callers.
    if (!isManager())
        return settingNotAllowedText();
    if (!stored(m_settings->writeBool(u"InfoType."_s + kindName, shown)))
        return preferenceNotSavedText();
    return {};
}

bool SettingsState::isMultiCurrency()
{
    return currencyTable().size() > 1;
}

} // namespace kv
