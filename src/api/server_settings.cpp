#include "api/server_settings.h"

#include "api/setting_repository.h"
#include "core/setting_text.h"
#include "core/shared_ops.h"
#include "core/texts.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

ServerSettings defaultServerSettings()
{
    ServerSettings s;
    s.companyName = Tr {u"ناوی کۆمپانیا"_s, u"نام شرکت شما"_s, u"Your Company Name"_s}.str();
    s.factorTel = Tr {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s}.str();
    return s;
}

namespace {
void logRefused(const QString &key, const QString &value)
{
    logWarning(u"Setting %1: \"%2\" is not a value of its kind; the default is kept"_s.arg(key, value));
}

class RowReader
{
public:
    explicit RowReader(const QList<Setting> &rows)
        : m_rows(rows)
    {
    }

    void text(const QString &key, QString &target) const
    {
        target = findInMap(m_rows, key, target);
    }

    void yesNo(const QString &key, bool &target) const
    {
        if (const auto value = row(key)) {
            if (const auto parsed = parseYesNo(*value))
                target = *parsed;
            else
                logRefused(key, *value);
        }
    }

    void integer(const QString &key, qint64 &target) const
    {
        if (const auto value = row(key)) {
            if (const auto parsed = parseSettingInteger(*value))
                target = *parsed;
            else
                logRefused(key, *value);
        }
    }

    void decimal(const QString &key, double &target) const
    {
        if (const auto value = row(key)) {
            if (const auto parsed = parseSettingDecimal(*value))
                target = *parsed;
            else
                logRefused(key, *value);
        }
    }

    std::optional<QString> row(const QString &key) const
    {
        for (const Setting &r : m_rows)
            if (r.name == key)
                return r.value;
        return std::nullopt;
    }

private:
    const QList<Setting> &m_rows;
};
} // namespace

ServerSettings parseServerSettings(const QList<Setting> &rows)
{
    ServerSettings s = defaultServerSettings();
    const RowReader in(rows);
    in.text(u"company_name"_s, s.companyName);
    in.text(u"update_link"_s, s.updateLink);
    in.text(u"factor_tel"_s, s.factorTel);
    in.text(u"companyTelegram"_s, s.companyTelegram);
    in.text(u"companyWhatsapp"_s, s.companyWhatsapp);
    in.yesNo(u"software_allowNegativeProductSell"_s, s.allowNegativeProductSell);
    in.yesNo(u"software_showNegativeProductClient"_s, s.showNegativeProductClient);
    in.text(u"SoftWare_UseLastSellPrice"_s, s.useLastSellPrice);
    if (s.useLastSellPrice.toLower() == u"esc"_s)
        s.useLastSellPrice = u"Esc"_s;
    in.yesNo(u"needActivatingUser"_s, s.needActivatingUser);
    in.yesNo(u"openStore"_s, s.openStore);
    in.yesNo(u"sell_productReservedMode"_s, s.productReservedMode);
    in.yesNo(u"sell_visitorCustomerLimit"_s, s.visitorCustomerLimit);
    in.yesNo(u"sell_visitorProductLimit"_s, s.visitorProductLimit);
    in.yesNo(u"factorVisitorByCustomerVisitor"_s, s.factorVisitorByCustomerVisitor);
    in.yesNo(u"visitorTracking"_s, s.visitorTracking);
    in.integer(u"CurrencyDefualtID"_s, s.currencyDefaultId);
    in.text(u"CurrencyDefualt"_s, s.currencyDefault);
    in.integer(u"CashBoxDefualtID"_s, s.cashBoxDefaultId);
    in.integer(u"visitorTrackingPeriod"_s, s.visitorTrackingPeriod);
    in.integer(u"visitorTrackingInterval"_s, s.visitorTrackingInterval);
    in.decimal(u"factor_tax"_s, s.factorTax);
    in.decimal(u"price_tax"_s, s.priceTax);
    in.integer(u"PrintInvoiceDefualtTemplate"_s, s.printInvoiceDefaultTemplate);
    for (int i = 0; i < 4; ++i)
        in.text(u"invoicePrintTemplate_%1"_s.arg(i + 1), s.invoicePrintTemplates[size_t(i)]);
    if (const auto mode = in.row(u"visitorCommissionMode"_s)) {
        const auto parsed = enumFromName<VisitorCommissionMode>(*mode, VisitorCommissionMode(-1));
        if (int(parsed) >= 0)
            s.visitorCommissionMode = parsed;
        else
            logRefused(u"visitorCommissionMode"_s, *mode);
    }
    return s;
}

ServerSettings &serverSettings()
{
    static ServerSettings settings = defaultServerSettings();
    return settings;
}

SettingSource repositorySettingSource()
{
    SettingSource source;
    source.allRows = [] { return SettingRepository().repoGetAllSettings(); };
    source.getOne = [](QString name) { return SettingRepository().repoGetSetting(name); };
    return source;
}

QCoro::Task<QString> readSettingValue(SettingSource source, QString name, QString fallback)
{
    if (!source.getOne)
        source.getOne = repositorySettingSource().getOne;
    try {
        QCoro::Task<ApiResult<Setting>> task = source.getOne(name);
        const ApiResult<Setting> result = co_await task;
        if (!apiResultHasNoError(result))
            co_return fallback;
        if (result.data())
            co_return result.data()->value;
        logError(u"Setting %1: no row and no error"_s.arg(name));
    } catch (...) {
        logError(u"Setting %1 could not be read"_s.arg(name));
    }
    co_return fallback;
}

QCoro::Task<void> loadServerSettings(SettingSource source)
{
    if (!source.allRows)
        source.allRows = repositorySettingSource().allRows;
    QCoro::Task<ApiResult<QList<Setting>>> read = source.allRows();
    const ApiResult<QList<Setting>> rows = co_await read;
    if (!apiResultHasNoError(rows))
        logError(u"The setting rows could not be read; the defaults apply"_s);
    ServerSettings settings = parseServerSettings(
        apiResultHasNoError(rows) ? rows.data().value_or(QList<Setting>()) : QList<Setting>());
    QCoro::Task<QString> title = readSettingValue(source, u"titelReport"_s, QString());
    settings.titelReport = co_await title;
    serverSettings() = settings;
}

} // namespace kv
