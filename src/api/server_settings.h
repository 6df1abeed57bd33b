#pragma once

// The server's setting rows as typed process-wide values: read at every sign-in, each key
// with its own default, and read by the rest of the system instead of the rows.

#include "models/api_result.h"
#include "models/enums.h"
#include "models/user.h"

#include <QCoroTask>
#include <array>
#include <functional>

namespace kv {

struct ServerSettings
{
    QString companyName; // company_name
    QString updateLink; // update_link
    QString factorTel; // factor_tel
    QString companyTelegram;
    QString companyWhatsapp;
    QString titelReport;
    bool allowNegativeProductSell = true; // software_allowNegativeProductSell
    bool showNegativeProductClient = true; // software_showNegativeProductClient
    QString useLastSellPrice = QStringLiteral("Esc"); // SoftWare_UseLastSellPrice
    bool needActivatingUser = false;
    bool openStore = false;
    bool productReservedMode = true; // sell_productReservedMode
    bool visitorCustomerLimit = true; // sell_visitorCustomerLimit
    bool visitorProductLimit = true; // sell_visitorProductLimit
    bool factorVisitorByCustomerVisitor = false;
    bool visitorTracking = false;
    qint64 currencyDefaultId = 1; // CurrencyDefualtID
    QString currencyDefault; // CurrencyDefualt
    qint64 cashBoxDefaultId = 1; // CashBoxDefualtID
    qint64 visitorTrackingPeriod = 15;
    qint64 visitorTrackingInterval = 50;
    double factorTax = 0;
    double priceTax = 0;
    qint64 printInvoiceDefaultTemplate = 0; // PrintInvoiceDefualtTemplate
    std::array<QString, 4> invoicePrintTemplates; // invoicePrintTemplate_1 to _4
    VisitorCommissionMode visitorCommissionMode = VisitorCommissionMode::non;

    bool operator==(const ServerSettings &) const = default;
};

// The defaults, the company name and phone in the current texts' language.
ServerSettings defaultServerSettings();

// The values of the rows (the first row of a name wins); titelReport is left at its
// default, since it is read on its own. A value that does not read as its kind is logged
// and the key keeps its default.
ServerSettings parseServerSettings(const QList<Setting> &rows);

// The process-wide values; every sign-in overwrites all of them.
ServerSettings &serverSettings();

// Where the rows come from: every row, and one row by name. Unset functions read through
// the setting repository.
struct SettingSource
{
    std::function<QCoro::Task<ApiResult<QList<Setting>>>()> allRows;
    std::function<QCoro::Task<ApiResult<Setting>>(QString name)> getOne;
};
// The setting repository's every page and single row.
SettingSource repositorySettingSource();

// The value of one row, or the fallback when it cannot be had. Never fails.
QCoro::Task<QString> readSettingValue(SettingSource source, QString name, QString fallback);

// Reads every row and sets serverSettings(); no rows (no server, an error, a page that
// failed: a part of the rows would mix the server's values with unseen defaults) give the
// defaults.
QCoro::Task<void> loadServerSettings(SettingSource source);

} // namespace kv
