#pragma once

// The server's setting rows as typed process-wide values: read at every sign-in, each key
// with its own default, and read by the rest of the system instead of the rows. Every row is
// declared once, in serverSettingRows(): the reader at sign-in, the settings screens and
// their writer all work from that table.

#include "core/app_settings.h"
#include "models/api_result.h"
#include "models/enums.h"
#include "models/user.h"

#include <QCoroTask>
#include <QStringList>
#include <array>
#include <functional>

namespace kv {

// The values of the rows; their keys and defaults are those of serverSettingRows().
struct ServerSettings
{
    QString companyName; // company_name
    QString updateLink; // update_link
    QString factorTel; // factor_tel
    QString companyTelegram;
    QString companyWhatsapp;
    QString titelReport;
    bool allowNegativeProductSell = false; // software_allowNegativeProductSell
    bool showNegativeProductClient = false; // software_showNegativeProductClient
    QString useLastSellPrice; // SoftWare_UseLastSellPrice
    bool needActivatingUser = false;
    bool openStore = false;
    bool productReservedMode = false; // sell_productReservedMode
    bool visitorCustomerLimit = false; // sell_visitorCustomerLimit
    bool visitorProductLimit = false; // sell_visitorProductLimit
    bool factorVisitorByCustomerVisitor = false;
    bool visitorTracking = false;
    qint64 currencyDefaultId = 0; // CurrencyDefualtID
    QString currencyDefault; // CurrencyDefualt
    qint64 cashBoxDefaultId = 0; // CashBoxDefualtID
    qint64 visitorTrackingPeriod = 0;
    qint64 visitorTrackingInterval = 0;
    double factorTax = 0;
    double priceTax = 0;
    qint64 printInvoiceDefaultTemplate = 0; // PrintInvoiceDefualtTemplate
    std::array<QString, 4> invoicePrintTemplates; // invoicePrintTemplate_1 to _4
    VisitorCommissionMode visitorCommissionMode = VisitorCommissionMode::non;

    bool operator==(const ServerSettings &) const = default;
};

// How a row's text reads, and what a write of a typed text stores.
enum class SettingKind {
    text,
    yesNo, // stored "Yes" or "No"; true, false, yes and no in any case read
    whole, // a whole number; a write stores the text as typed
    wholeAtLeastOne, // a whole number; a write stores it raised to at least 1
    decimal, // a write stores the text as typed
    commissionMode, // a VisitorCommissionMode by its name
};

// How the settings screen shows a row.
enum class SettingTile {
    none, // no tile: read by the system only
    line, // a one-line text field
    lines, // a text box of two to five lines
    number, // a one-line field with a number keyboard
    toggle, // a switch
    choice, // a drop-down list of the row's choices
};

struct ServerSettingRow
{
    QString key;
    SettingKind kind = SettingKind::text;
    // The value without a row, in the row's stored form; the empty text is a fresh
    // ServerSettings' own.
    Tr fallback;
    Tr title; // the settings screen's; empty without a tile
    SettingEditor editor = SettingEditor::manager;
    SettingTile tile = SettingTile::none;
    QStringList choices;
    // The tile is left out, not only disabled, for a user who may not change the row.
    bool hiddenFromOthers = false;
    // Read by parseServerSettings. titelReport is read on its own; the company's title and
    // contact come from the application information and are only written here.
    bool readAtSignIn = true;
    // The value in force as the row's text ("Yes"/"No" for a switch), and the setting of it
    // from a text: false, and nothing changed, when the text does not read as the kind.
    std::function<QString(const ServerSettings &)> show;
    std::function<bool(ServerSettings &, const QString &)> take;
};

// Every row the system knows, those with a tile in the settings screen's order.
const QList<ServerSettingRow> &serverSettingRows();
// The row of that key; none for a key the system does not know.
const ServerSettingRow *findServerSettingRow(QStringView key);
// What a write of the typed text stores, or nothing when the text does not read as the
// row's kind.
std::optional<QString> storedSettingText(const ServerSettingRow &row, const QString &typed);
// Whether a user of that role may change a setting of that editor.
bool mayEditSetting(SettingEditor editor, AppRoles role);

// The defaults, the company name and phone in the current texts' language.
ServerSettings defaultServerSettings();

// The values of the rows (the first row of a name wins) for every row read at sign-in. A
// value that does not read as its kind is logged and the key keeps its default.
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
// defaults. A read again within a session (`keepInForce`) that fails leaves the settings in force:
// the line dropping again as the session is read anew must not change the tax or the rules of
// the invoices being made.
QCoro::Task<void> loadServerSettings(SettingSource source, bool keepInForce = false);

} // namespace kv
