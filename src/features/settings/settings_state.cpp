#include "features/settings/settings_state.h"

#include "api/error_decoding.h"
#include "api/repository_rule.h"
#include "api/server_settings.h"
#include "api/update_check.h"
#include "core/setting_text.h"
#include "core/shared_ops.h"
#include "core/texts.h"
#include "models/market.h"
#include "models/model_context.h"
#include "platform/log/logger.h"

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

enum class RowKind { text, yesNo, decimal, wholeAtLeastOne, wholeAsTyped, commissionMode };

struct RowSpec
{
    QString name;
    RowKind kind;
    SettingEditor editor;
};

const QList<RowSpec> &rowSpecs()
{
    static const QList<RowSpec> specs = {
        {u"company_name"_s, RowKind::text, SettingEditor::manager},
        {u"company_titel"_s, RowKind::text, SettingEditor::manager},
        {u"company_contact"_s, RowKind::text, SettingEditor::manager},
        {u"factor_tel"_s, RowKind::text, SettingEditor::manager},
        {u"companyTelegram"_s, RowKind::text, SettingEditor::manager},
        {u"companyWhatsapp"_s, RowKind::text, SettingEditor::manager},
        {u"titelReport"_s, RowKind::text, SettingEditor::manager},
        {u"CurrencyDefualt"_s, RowKind::text, SettingEditor::manager},
        {u"software_allowNegativeProductSell"_s, RowKind::yesNo, SettingEditor::manager},
        {u"software_showNegativeProductClient"_s, RowKind::yesNo, SettingEditor::manager},
        {u"SoftWare_UseLastSellPrice"_s, RowKind::text, SettingEditor::manager},
        {u"factor_tax"_s, RowKind::decimal, SettingEditor::notCustomer},
        {u"price_tax"_s, RowKind::decimal, SettingEditor::notCustomer},
        {u"sell_productReservedMode"_s, RowKind::yesNo, SettingEditor::manager},
        {u"needActivatingUser"_s, RowKind::yesNo, SettingEditor::manager},
        {u"openStore"_s, RowKind::yesNo, SettingEditor::manager},
        {u"visitorCommissionMode"_s, RowKind::commissionMode, SettingEditor::anyone},
        {u"visitorTracking"_s, RowKind::yesNo, SettingEditor::manager},
        {u"visitorTrackingPeriod"_s, RowKind::wholeAtLeastOne, SettingEditor::manager},
        {u"visitorTrackingInterval"_s, RowKind::wholeAsTyped, SettingEditor::manager},
        {u"sell_visitorCustomerLimit"_s, RowKind::yesNo, SettingEditor::manager},
        {u"sell_visitorProductLimit"_s, RowKind::yesNo, SettingEditor::manager},
        {u"factorVisitorByCustomerVisitor"_s, RowKind::yesNo, SettingEditor::manager},
    };
    return specs;
}

const RowSpec *findRow(const QString &name)
{
    for (const RowSpec &spec : rowSpecs())
        if (spec.name == name)
            return &spec;
    return nullptr;
}

bool *rowFlag(ServerSettings &s, const QString &name)
{
    if (name == u"software_allowNegativeProductSell")
        return &s.allowNegativeProductSell;
    if (name == u"software_showNegativeProductClient")
        return &s.showNegativeProductClient;
    if (name == u"sell_productReservedMode")
        return &s.productReservedMode;
    if (name == u"needActivatingUser")
        return &s.needActivatingUser;
    if (name == u"openStore")
        return &s.openStore;
    if (name == u"visitorTracking")
        return &s.visitorTracking;
    if (name == u"sell_visitorCustomerLimit")
        return &s.visitorCustomerLimit;
    if (name == u"sell_visitorProductLimit")
        return &s.visitorProductLimit;
    if (name == u"factorVisitorByCustomerVisitor")
        return &s.factorVisitorByCustomerVisitor;
    return nullptr;
}

QString *rowString(ServerSettings &s, const QString &name)
{
    if (name == u"company_name")
        return &s.companyName;
    if (name == u"factor_tel")
        return &s.factorTel;
    if (name == u"companyTelegram")
        return &s.companyTelegram;
    if (name == u"companyWhatsapp")
        return &s.companyWhatsapp;
    if (name == u"titelReport")
        return &s.titelReport;
    if (name == u"CurrencyDefualt")
        return &s.currencyDefault;
    if (name == u"SoftWare_UseLastSellPrice")
        return &s.useLastSellPrice;
    return nullptr;
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

// Sets the process-wide value of an accepted row, and the copies other layers read.
void applyRow(const QString &name, const QString &value)
{
    ServerSettings &s = serverSettings();
    if (bool *flag = rowFlag(s, name)) {
        *flag = parseYesNo(value).value_or(*flag);
    } else if (QString *text = rowString(s, name)) {
        *text = value;
    } else if (name == u"company_titel") {
        companyInfo().set(value, companyInfo().contact());
    } else if (name == u"company_contact") {
        companyInfo().set(companyInfo().title(), value);
    } else if (name == u"factor_tax") {
        s.factorTax = parseSettingDecimal(value).value_or(s.factorTax);
    } else if (name == u"price_tax") {
        s.priceTax = parseSettingDecimal(value).value_or(s.priceTax);
    } else if (name == u"visitorTrackingPeriod") {
        s.visitorTrackingPeriod = parseSettingInteger(value).value_or(s.visitorTrackingPeriod);
    } else if (name == u"visitorTrackingInterval") {
        s.visitorTrackingInterval = parseSettingInteger(value).value_or(s.visitorTrackingInterval);
    } else if (name == u"visitorCommissionMode") {
        s.visitorCommissionMode = enumFromName<VisitorCommissionMode>(value, s.visitorCommissionMode);
    }
    ModelContext &records = modelContext();
    records.allowNegativeProductSell = s.allowNegativeProductSell;
    records.productReservedMode = s.productReservedMode;
    records.factorTax = s.factorTax;
    if (name == u"company_name")
        settingValues().companyName = value;
}

bool *preferenceValue(const QString &key)
{
    SettingValues &v = settingValues();
    if (key == u"showNegativeProduct")
        return &v.showNegativeProduct;
    if (key == u"showCustomerListPicture")
        return &v.showCustomerListPicture;
    if (key == u"showProductListPicture")
        return &v.showProductListPicture;
    if (key == u"enableNotify")
        return &v.enableNotify;
    if (key == u"moneyCompact")
        return &v.moneyCompact;
    if (key == u"numberCompact")
        return &v.numberCompact;
    if (key == u"ordersQueue")
        return &v.ordersQueue;
    if (key == u"selectDefaultCustomer")
        return &v.selectDefaultCustomer;
    if (key == u"trackInBackground")
        return &v.trackInBackground;
    if (key == u"forceLocationManager")
        return &v.forceLocationManager;
    if (key == u"invoiceRemoteSettingOnOff")
        return &v.invoiceRemoteSettingOnOff;
    return nullptr;
}

} // namespace

SettingsState::SettingsState(std::shared_ptr<AppSettings> settings, AppRoles role,
                             RowWriter writer)
    : m_settings(std::move(settings))
    , m_role(role)
    , m_writer(std::move(writer))
{
    if (!m_writer)
        m_writer = [](Setting setting) { return SettingRepository().repoUpdateSetting(setting); };
}

bool SettingsState::isManager() const
{
    return m_role == AppRoles::ADMIN || m_role == AppRoles::MANAGER;
}

bool SettingsState::mayEdit(SettingEditor editor) const
{
    switch (editor) {
    case SettingEditor::anyone:
        return true;
    case SettingEditor::notCustomer:
        return m_role != AppRoles::CUSTOMER;
    case SettingEditor::manager:
        return isManager();
    }
    return false;
}

SettingEditor SettingsState::rowEditor(const QString &name)
{
    const RowSpec *spec = findRow(name);
    return spec ? spec->editor : SettingEditor::manager;
}

QString SettingsState::rowText(const QString &name)
{
    ServerSettings &s = serverSettings();
    if (const QString *text = rowString(s, name))
        return *text;
    if (name == u"company_titel")
        return companyInfo().title();
    if (name == u"company_contact")
        return companyInfo().contact();
    if (name == u"factor_tax")
        return numberText(s.factorTax);
    if (name == u"price_tax")
        return numberText(s.priceTax);
    if (name == u"visitorTrackingPeriod")
        return QString::number(s.visitorTrackingPeriod);
    if (name == u"visitorTrackingInterval")
        return QString::number(s.visitorTrackingInterval);
    if (name == u"visitorCommissionMode")
        return enumName(s.visitorCommissionMode);
    return {};
}

bool SettingsState::rowSwitch(const QString &name)
{
    ServerSettings &s = serverSettings();
    const bool *flag = rowFlag(s, name);
    return flag && *flag;
}

QCoro::Task<QString> SettingsState::saveRowText(QString name, QString text)
{
    const RowSpec *spec = findRow(name);
    if (!spec)
        co_return settingNotAllowedText();
    if (!mayEdit(spec->editor))
        co_return settingNotAllowedText();
    QString value = text;
    switch (spec->kind) {
    case RowKind::decimal:
        if (!parseSettingDecimal(text))
            co_return settingNotANumberText();
        break;
    case RowKind::wholeAtLeastOne: {
        const auto whole = parseSettingInteger(text);
        if (!whole)
            co_return settingNotANumberText();
        value = QString::number(qMax<qint64>(*whole, 1));
        break;
    }
    case RowKind::wholeAsTyped:
        if (!parseSettingInteger(text))
            co_return settingNotANumberText();
        break;
    case RowKind::commissionMode:
        if (int(enumFromName<VisitorCommissionMode>(text, VisitorCommissionMode(-1))) < 0)
            co_return settingNotAllowedText();
        break;
    case RowKind::yesNo:
        if (!parseYesNo(text))
            co_return settingNotAllowedText();
        break;
    case RowKind::text:
        break;
    }
    Setting setting;
    setting.name = name;
    setting.value = value;
    setting.syncFlag = SyncFlag::NON;
    RowWriter writer = m_writer;
    QCoro::Task<ApiResult<Setting>> task = writer(setting);
    const ApiResult<Setting> result = co_await task;
    if (!apiResultHasNoError(result)) {
        const QString message = errorMessageOf(result);
        logError(u"Setting %1 was not saved: %2"_s.arg(name, message));
        co_return message.isEmpty() ? preferenceNotSavedText() : message;
    }
    applyRow(name, value);
    co_return QString();
}

QCoro::Task<QString> SettingsState::saveRowSwitch(QString name, bool on)
{
    return saveRowText(std::move(name), on ? u"Yes"_s : u"No"_s);
}

QString SettingsState::saveBool(const QString &key, bool on)
{
    if (!m_settings->writeBool(key, on)) {
        logError(u"Preference %1 was not saved"_s.arg(key));
        return preferenceNotSavedText();
    }
    if (bool *value = preferenceValue(key))
        *value = on;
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
    const int index = qBound(0, settingValues().workMode, 2);
    return workModeChoices().at(index);
}

QString SettingsState::saveWorkMode(const QString &text)
{
    const QStringList words = workModeChoices();
    const int index = text == words.at(2) ? 2 : text == words.at(1) ? 1 : 0;
    if (!m_settings->writeInt(u"workMode"_s, index))
        return preferenceNotSavedText();
    settingValues().workMode = index;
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
    return stored >= 0 && stored < texts.size() ? texts.at(stored) : texts.at(1);
}

QString SettingsState::saveSoftwareMode(const QString &text)
{
    const int position = softwareModeChoices().indexOf(text);
    if (position < 0)
        return preferenceNotSavedText();
    // The six texts stand for the first six values of SoftwareMode, in its order.
    if (!m_settings->writeInt(u"softwareMode"_s, int(SoftwareMode(position))))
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
    if (!m_settings->writeInt(u"unitMode"_s, index))
        return preferenceNotSavedText();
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
    const int step = qBound(0, position, int(scaleSteps().size()) - 1);
    if (!m_settings->writeDouble(u"scale"_s, scaleSteps().at(step)))
        return preferenceNotSavedText();
    return {};
}

QString SettingsState::saveRecordsPerPage(const QString &text)
{
    const auto whole = parseSettingInteger(text);
    if (!whole || *whole < 1)
        return settingNotANumberText();
    if (!m_settings->writeInt(u"numberOfRecordPerPageList"_s, *whole))
        return preferenceNotSavedText();
    return {};
}

QString SettingsState::saveTablePrintFont(double size)
{
    if (!m_settings->writeDouble(u"tablePrintFont"_s, qBound(1.0, size, 100.0)))
        return preferenceNotSavedText();
    return {};
}

Customer &defaultInvoiceCustomer()
{
    static Customer customer;
    return customer;
}

QString SettingsState::saveDefaultCustomer(const Customer &customer)
{
    if (!m_settings->writeInt(u"selectDefaultCustomerId"_s, customer.id))
        return preferenceNotSavedText();
    settingValues().selectDefaultCustomerId = customer.id;
    defaultInvoiceCustomer() = customer;
    return {};
}

bool SettingsState::dashboardItemShown(const QString &kindName) const
{
    return m_settings->readBool(u"InfoType."_s + kindName, true);
}

QString SettingsState::saveDashboardItem(const QString &kindName, bool shown)
{
    if (!isManager())
        return settingNotAllowedText();
    if (!m_settings->writeBool(u"InfoType."_s + kindName, shown))
        return preferenceNotSavedText();
    return {};
}

bool SettingsState::isMultiCurrency()
{
    return currencyTable().size() > 1;
}

} // namespace kv
