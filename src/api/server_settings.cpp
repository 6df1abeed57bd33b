/*
 * Describes the server's settings in one table and turns their stored texts into a ServerSettings
 * value. Each row carries its key, kind, fallback and a pair of functions that show and take the
 * value as text, so defaults and stored rows go through the same conversion. loadServerSettings
 * fetches the rows, lays them over the defaults and replaces the process-wide settings in one
 * assignment. The company title and contact are the exception: their rows work on companyInfo()
 * and are left out of that path.
 */
#include "api/server_settings.h"

#include "api/setting_repository.h"
#include "api/update_check.h"
#include "core/setting_text.h"
#include "core/shared_ops.h"
#include "core/texts.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using S = ServerSettings;
using Show = std::function<QString(const ServerSettings &)>;
using Take = std::function<bool(ServerSettings &, const QString &)>;

// A text the same in every language: the stored forms and the titles without a translation.
Tr same(const QString &text)
{
    return Tr {text, text, text};
}

QString numberText(double value)
{
    // Fifteen significant digits hide the binary rounding of a double: 0.1 gives "0.1", where 17
    // digits would give 0.10000000000000001. Trailing zeros are dropped, so 9.0 gives "9".
    return QString::number(value, 'g', 15);
}

// A text member accepts whatever it is given, an empty text included, so a stored empty row
// replaces the default.
std::pair<Show, Take> textIn(QString S::*member)
{
    return {[member](const S &s) { return s.*member; },
            [member](S &s, const QString &text) {
                s.*member = text;
                return true;
            }};
}

// The accessors of a member read from the row's text by `read` and shown by `write`.
template<typename V, typename Read, typename Write>
std::pair<Show, Take> valueIn(V S::*member, Read read, Write write)
{
    return {[member, write](const S &s) { return write(s.*member); },
            [member, read](S &s, const QString &text) {
                const std::optional<V> value = read(text);
                // A text that `read` refuses leaves the member as it was, so the default set
                // earlier stands; the false returned below lets parseServerSettings log it.
                if (value)
                    s.*member = *value;
                return value.has_value();
            }};
}

// The stored spelling is not kept: a flag read as on is shown as "Yes", however its row wrote it.
std::pair<Show, Take> flagIn(bool S::*member)
{
    return valueIn(
        member, [](const QString &text) { return parseYesNo(text); },
        [](bool on) { return on ? u"Yes"_s : u"No"_s; });
}

std::pair<Show, Take> wholeIn(qint64 S::*member)
{
    return valueIn(member, parseSettingInteger, [](qint64 n) { return QString::number(n); });
}

std::pair<Show, Take> decimalIn(double S::*member)
{
    return valueIn(member, parseSettingDecimal, numberText);
}

std::optional<VisitorCommissionMode> commissionModeNamed(const QString &text)
{
    // The cast -1 stands for "no such name", so an unknown text becomes an empty optional and not
    // one of the real modes.
    const auto mode = enumFromName<VisitorCommissionMode>(text, VisitorCommissionMode(-1));
    return int(mode) >= 0 ? std::optional(mode) : std::nullopt;
}

// What a row has beyond its key, kind and texts. The defaults are the narrow case, a manager's
// setting with no tile, so buildRows names just what differs; designated initializers must follow
// the order of declaration here.
struct RowOptions
{
    SettingEditor editor = SettingEditor::manager;
    SettingTile tile = SettingTile::none;
    QStringList choices = {};
    bool hiddenFromOthers = false;
    // When false, defaultServerSettings and parseServerSettings both pass the row over.
    // titelReport is then fetched on its own by loadServerSettings.
    bool readAtSignIn = true;
};

ServerSettingRow row(const QString &key, SettingKind kind, const Tr &fallback, const Tr &title,
                     RowOptions options, std::pair<Show, Take> access)
{
    // The list goes by position: swapping hiddenFromOthers and readAtSignIn, both bool, would
    // still compile. access.first shows the value, access.second takes it.
    return {key,
            kind,
            fallback,
            title,
            options.editor,
            options.tile,
            options.choices,
            options.hiddenFromOthers,
            options.readAtSignIn,
            std::move(access.first),
            std::move(access.second)};
}

QList<ServerSettingRow> buildRows()
{
    using K = SettingKind;
    using E = SettingEditor;
    using T = SettingTile;
    // As a fallback it makes defaultServerSettings skip the row, so the member keeps the value it
    // was constructed with.
    const Tr none;
    const Tr companyWord {u"کۆمپانیا"_s, u"شرکت"_s, u"Company"_s};
    const Tr trackingWord {u"چاودێری"_s, u"ردیابی"_s, u"Tracking"_s};
    const Tr taxWord {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s};
    // A title of two words: each in the language of the moment, one blank between them.
    const auto twoWords = [](const Tr &a, const Tr &b) {
        return Tr {a.ku + u' ' + b.ku, a.fa + u' ' + b.fa, a.en + u' ' + b.en};
    };
    const Tr phone {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s};
    const Tr companyName {u"ناوی کۆمپانیا"_s, u"نام شرکت شما"_s, u"Your Company Name"_s};
    // Ignores the ServerSettings it is handed and works on the shared companyInfo(). Taking a text
    // therefore acts at once, even on a temporary settings object, which is why the row must keep
    // readAtSignIn false: building the defaults or parsing rows must not touch the company texts.
    std::pair<Show, Take> companyTitle {[](const S &) { return companyInfo().title(); },
                                        [](S &, const QString &text) {
                                            // set() takes both texts, so the contact is passed
                                            // back unchanged; companyContact does the same with
                                            // the title.
                                            companyInfo().set(text, companyInfo().contact());
                                            return true;
                                        }};
    std::pair<Show, Take> companyContact {[](const S &) { return companyInfo().contact(); },
                                          [](S &, const QString &text) {
                                              companyInfo().set(companyInfo().title(), text);
                                              return true;
                                          }};
    std::pair<Show, Take> sellPrice = textIn(&S::useLastSellPrice);
    // Only the taking half is replaced. "esc" or "ESC" becomes "Esc", the spelling among the row's
    // choices; any other text is kept as it came.
    sellPrice.second = [](S &s, const QString &text) {
        s.useLastSellPrice = text.toLower() == u"esc"_s ? u"Esc"_s : text;
        return true;
    };
    const std::pair<Show, Take> commission
        = valueIn(&S::visitorCommissionMode, commissionModeNamed,
                  [](VisitorCommissionMode mode) { return enumName(mode); });

    // Keys are compared exactly with the names of the stored rows, letter case included, so odd
    // spellings such as company_titel or CurrencyDefualt must stay as they are. A changed key
    // finds no row, and the default applies without a log line.
    QList<ServerSettingRow> rows = {
        // ---- The settings screen's "Common" section ----
        row(u"company_name"_s, K::text, companyName, companyName, {.tile = T::line},
            textIn(&S::companyName)),
        row(u"company_titel"_s, K::text, none,
            twoWords(Tr {u"ناونیشان"_s, u"عنوان"_s, u"Titel"_s}, companyWord),
            {.tile = T::line, .readAtSignIn = false}, companyTitle),
        row(u"company_contact"_s, K::text, none,
            twoWords(Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s}, companyWord),
            {.tile = T::lines, .readAtSignIn = false}, companyContact),
        row(u"factor_tel"_s, K::text, phone, phone, {.tile = T::line}, textIn(&S::factorTel)),
        row(u"companyTelegram"_s, K::text, none, same(u"Telegram"_s), {.tile = T::line},
            textIn(&S::companyTelegram)),
        row(u"companyWhatsapp"_s, K::text, none, same(u"Whatsapp"_s), {.tile = T::line},
            textIn(&S::companyWhatsapp)),
        row(u"titelReport"_s, K::text, none, same(u"Titel Report"_s),
            {.tile = T::lines, .readAtSignIn = false}, textIn(&S::titelReport)),
        row(u"CurrencyDefualt"_s, K::text, none, Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s},
            {.tile = T::line}, textIn(&S::currencyDefault)),
        row(u"software_allowNegativeProductSell"_s, K::yesNo, same(u"true"_s),
            Tr {u"رێگەپێدانی فرۆشی کاڵا بونی سفر"_s, u"اجازه فروش کالای ناموجود"_s,
                u"Allow Negative Product Sell"_s},
            {.tile = T::toggle}, flagIn(&S::allowNegativeProductSell)),
        row(u"software_showNegativeProductClient"_s, K::yesNo, same(u"true"_s),
            Tr {u"نیشاندانی کاڵاکان بە بونی سفر بۆ بەکارهێنەران"_s,
                u"نمایش کالاهای ناموجود برای کاربر"_s, u"Show Negative Product Client"_s},
            {.tile = T::toggle}, flagIn(&S::showNegativeProductClient)),
        row(u"SoftWare_UseLastSellPrice"_s, K::text, same(u"Esc"_s), same(u"Sell Price Change"_s),
            {.tile = T::choice, .choices = {u"Esc"_s, u"Yes"_s, u"No"_s}}, sellPrice),
        row(u"factor_tax"_s, K::decimal, same(u"0"_s),
            twoWords(taxWord, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}),
            {.editor = E::notCustomer, .tile = T::number}, decimalIn(&S::factorTax)),
        row(u"price_tax"_s, K::decimal, same(u"0"_s),
            twoWords(taxWord, Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}),
            {.editor = E::notCustomer, .tile = T::number}, decimalIn(&S::priceTax)),
        row(u"sell_productReservedMode"_s, K::yesNo, same(u"true"_s),
            Tr {u"حاڵەتی تەرخانکراوی کاڵا بۆ فرۆش"_s, u"مد رزرو در فروش"_s, u"Reserved Mode"_s},
            {.tile = T::toggle}, flagIn(&S::productReservedMode)),
        row(u"needActivatingUser"_s, K::yesNo, same(u"false"_s),
            Tr {u"پشتڕاستکردنەوەی بەکارهێنەر دوای تۆمارکردن"_s, u"تایید کاربر بعد از ثبت نام"_s,
                u"Need Activating User"_s},
            {.tile = T::toggle, .hiddenFromOthers = true}, flagIn(&S::needActivatingUser)),
        row(u"openStore"_s, K::yesNo, same(u"false"_s),
            Tr {u"open Store"_s, u"فروشگاه باز"_s, u"open Store"_s},
            {.tile = T::toggle, .hiddenFromOthers = true}, flagIn(&S::openStore)),
        row(u"visitorCommissionMode"_s, K::commissionMode, same(u"non"_s),
            same(u"Visitor Commission Mode"_s),
            {.editor = E::anyone,
             .tile = T::choice,
             .choices = {u"non"_s, u"visitorCommission"_s, u"productCommission"_s}},
            commission),
        // ---- "Visitory" ----
        row(u"visitorTracking"_s, K::yesNo, same(u"false"_s),
            twoWords(trackingWord, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}),
            {.tile = T::toggle}, flagIn(&S::visitorTracking)),
        row(u"visitorTrackingPeriod"_s, K::wholeAtLeastOne, same(u"15"_s),
            twoWords(Tr {u"دەورە"_s, u"دوره"_s, u"Period"_s}, trackingWord), {.tile = T::number},
            wholeIn(&S::visitorTrackingPeriod)),
        row(u"visitorTrackingInterval"_s, K::whole, same(u"50"_s),
            twoWords(Tr {u"مەودا"_s, u"فاصله"_s, u"Interval"_s}, trackingWord), {.tile = T::number},
            wholeIn(&S::visitorTrackingInterval)),
        row(u"sell_visitorCustomerLimit"_s, K::yesNo, same(u"true"_s),
            Tr {u"مەندوبی تایبەت بە کڕیار"_s, u"محدود کردن ویزیتور به مشتریهای خودش"_s,
                u"Visitor Customer Limit"_s},
            {.tile = T::toggle}, flagIn(&S::visitorCustomerLimit)),
        row(u"sell_visitorProductLimit"_s, K::yesNo, same(u"yes"_s),
            Tr {u"مەندوبی تایبەت بۆ کاڵا"_s, u"محدود کردن ویزیتور به گروه کالا "_s,
                u"Visitor Product Limit"_s},
            {.tile = T::toggle}, flagIn(&S::visitorProductLimit)),
        row(u"factorVisitorByCustomerVisitor"_s, K::yesNo, same(u"false"_s),
            Tr {u"دیاریکردنی سەردانکەری فاکتۆر بەپێی سەردانکەری کڕیار"_s,
                u"تعیین ویزیتور فاکتور بر اساس ویزیتور مشتری"_s,
                u"تعيين زائر الفاتورة حسب زائر العميل"_s},
            {.tile = T::toggle}, flagIn(&S::factorVisitorByCustomerVisitor)),
        // ---- Read by the system only ----
        row(u"update_link"_s, K::text, none, none, {}, textIn(&S::updateLink)),
        row(u"CurrencyDefualtID"_s, K::whole, same(u"1"_s), none, {},
            wholeIn(&S::currencyDefaultId)),
        row(u"CashBoxDefualtID"_s, K::whole, same(u"1"_s), none, {}, wholeIn(&S::cashBoxDefaultId)),
        row(u"PrintInvoiceDefualtTemplate"_s, K::whole, same(u"0"_s), none, {},
            wholeIn(&S::printInvoiceDefaultTemplate)),
    };
    // Keys count from 1 and the array from 0: invoicePrintTemplate_1 is kept in
    // invoicePrintTemplates[0], invoicePrintTemplate_4 in [3].
    for (int i = 0; i < 4; ++i) {
        // Captured by value below, since the accessors live on in the table after the loop has
        // ended. An array element has no member pointer of its own, so textIn cannot serve here.
        const size_t at = size_t(i);
        rows.append(row(u"invoicePrintTemplate_%1"_s.arg(i + 1), K::text, none, none, {},
                        {[at](const S &s) { return s.invoicePrintTemplates[at]; },
                         [at](S &s, const QString &text) {
                             s.invoicePrintTemplates[at] = text;
                             return true;
                         }}));
    }
    return rows;
}

void logRefused(const QString &key, const QString &value)
{
    logWarning(
        u"Setting %1: \"%2\" is not a value of its kind; the default is kept"_s.arg(key, value));
}

// With duplicate names the first row wins. An empty optional means that no row exists, which
// differs from a row holding an empty text: that one is still handed to the row's take.
std::optional<QString> firstValue(const QList<Setting> &rows, const QString &key)
{
    for (const Setting &r : rows)
        if (r.name == key)
            return r.value;
    return std::nullopt;
}

} // namespace

const QList<ServerSettingRow> &serverSettingRows()
{
    // Built on the first call and constant from then on, so the pointers findServerSettingRow
    // gives out stay valid for the run.
    static const QList<ServerSettingRow> rows = buildRows();
    return rows;
}

// Null when the table has no such key; callers must check before using the row.
const ServerSettingRow *findServerSettingRow(QStringView key)
{
    for (const ServerSettingRow &r : serverSettingRows())
        if (r.key == key)
            return &r;
    return nullptr;
}

// Checks a typed text against the row's kind and gives the text to store, or nothing when it does
// not fit. It changes no settings. An accepted text is returned as typed, not in a normal form,
// except for wholeAtLeastOne.
std::optional<QString> storedSettingText(const ServerSettingRow &row, const QString &typed)
{
    // There is no default label, so a compiler can warn when a new kind has no case; the return at
    // the end refuses a value outside the enumerators.
    switch (row.kind) {
    case SettingKind::text:
        return typed;
    case SettingKind::yesNo:
        return parseYesNo(typed) ? std::optional(typed) : std::nullopt;
    case SettingKind::whole:
        return parseSettingInteger(typed) ? std::optional(typed) : std::nullopt;
    case SettingKind::wholeAtLeastOne: {
        const auto whole = parseSettingInteger(typed);
        // Too small a number is raised, not refused: "0" is stored as "1", while "20" stays "20".
        return whole ? std::optional(QString::number(qMax<qint64>(*whole, 1))) : std::nullopt;
    }
    case SettingKind::decimal:
        return parseSettingDecimal(typed) ? std::optional(typed) : std::nullopt;
    case SettingKind::commissionMode:
        return commissionModeNamed(typed) ? std::optional(typed) : std::nullopt;
    }
    return std::nullopt;
}

bool mayEditSetting(SettingEditor editor, AppRoles role)
{
    switch (editor) {
    case SettingEditor::anyone:
        return true;
    case SettingEditor::notCustomer:
        return role != AppRoles::CUSTOMER;
    case SettingEditor::manager:
        return isManagerRole(role);
    }
    // A value outside the enumerators gives no right to edit.
    return false;
}

ServerSettings defaultServerSettings()
{
    ServerSettings s;
    // Fallbacks pass through the same take as stored texts, so each must be valid for its row; a
    // refused one is not logged here. The emptiness test looks at the English text, but the text
    // taken is that of the current language, which matters for the company name and the phone,
    // whose fallbacks are translated.
    for (const ServerSettingRow &r : serverSettingRows())
        if (r.readAtSignIn && !r.fallback.en.isEmpty())
            r.take(s, r.fallback.str());
    return s;
}

// Starts from fresh defaults each time, not from the settings in force: a setting whose row is
// gone, or whose text is refused, goes back to its default and not to its last value.
ServerSettings parseServerSettings(const QList<Setting> &rows)
{
    ServerSettings s = defaultServerSettings();
    for (const ServerSettingRow &r : serverSettingRows()) {
        // Also keeps the company rows from writing to companyInfo() during a parse.
        if (!r.readAtSignIn)
            continue;
        // A missing row is normal and passes silently; only a row whose text is refused gets
        // logged.
        if (const auto value = firstValue(rows, r.key); value && !r.take(s, *value))
            logRefused(r.key, *value);
    }
    return s;
}

ServerSettings &serverSettings()
{
    // Holds the defaults until loadServerSettings assigns over it. The object stays the same, so a
    // reference sees the new values after a load, while a copied value does not.
    static ServerSettings settings = defaultServerSettings();
    return settings;
}

SettingSource repositorySettingSource()
{
    SettingSource source;
    // The repository is a temporary, gone once it has returned its task, so its coroutines must
    // work on copies and not on their object.
    source.allRows = [] { return SettingRepository().repoGetAllSettings(); };
    source.getOne = [](QString name) { return SettingRepository().repoGetSetting(name); };
    return source;
}

// Reads one setting by name as plain text, without the table: no kind is checked and no table
// fallback is used. The caller's fallback comes back for an error result, a missing row and an
// exception alike. Parameters are taken by value because the coroutine may outlive the caller's
// arguments.
QCoro::Task<QString> readSettingValue(SettingSource source, QString name, QString fallback)
{
    // Calling an empty std::function throws, so a source may leave this one out and get the
    // repository's; loadServerSettings does the same for allRows.
    if (!source.getOne)
        source.getOne = repositorySettingSource().getOne;
    // Covers the await as well as the call, since an exception inside the task is rethrown at
    // co_await.
    try {
        QCoro::Task<ApiResult<Setting>> task = source.getOne(name);
        const ApiResult<Setting> result = co_await task;
        // An error result is not logged here, unlike the two cases below.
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

// Reads all rows and puts the result in force. keepInForce decides what a failed read does: true
// leaves the current settings untouched, false replaces them with the defaults, so that nothing
// from before stays behind.
QCoro::Task<void> loadServerSettings(SettingSource source, bool keepInForce)
{
    if (!source.allRows)
        source.allRows = repositorySettingSource().allRows;
    QCoro::Task<ApiResult<QList<Setting>>> read = source.allRows();
    const ApiResult<QList<Setting>> rows = co_await read;
    if (!apiResultHasNoError(rows) && keepInForce) {
        logError(u"The setting rows could not be read again; the last ones stay"_s);
        co_return;
    }
    if (!apiResultHasNoError(rows))
        logError(u"The setting rows could not be read; the defaults apply"_s);
    // A success without data counts as an empty list, which gives the defaults just as a failed
    // read does.
    ServerSettings settings = parseServerSettings(
        apiResultHasNoError(rows) ? rows.data().value_or(QList<Setting>()) : QList<Setting>());
    // parseServerSettings skips titelReport, so it is asked for by name through the same source.
    QCoro::Task<QString> title = readSettingValue(source, u"titelReport"_s, QString());
    settings.titelReport = co_await title;
    // Assigned after both awaits: code that runs while this coroutine is suspended sees the
    // earlier settings whole, not a half-filled mix.
    serverSettings() = settings;
}

} // namespace kv
