/*
 * Holds the print setup of invoices: paper sizes, captions, the default columns and info entries,
 * and their JSON form. Captions feed the catalogue definitions, and defaultPrintSettings copies
 * those into a full set of settings. readPrintSettings then lays saved values over such a set, and
 * writePrintSettings produces the same members again. Four sets live in one static vector, with a
 * static index marking the current one, and callers edit them through references. The catalogues,
 * the sets and the index are shared without a lock, so use them from one thread.
 */
#include "models/invoice_print_settings.h"

#include "core/texts.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kv {

PageFormat pageFormatOf(PrintPageSize size)
{
    // Sizes are in points, 72 to the inch of 25.4 mm, so the A4 width of 210 mm becomes about
    // 595.3.
    constexpr double mm = 72.0 / 25.4;
    // Roll paper has no page end. Layout code must expect an infinite height and not calculate a
    // position from the bottom edge.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    switch (size) {
    case PrintPageSize::roll8cm:
        return {80 * mm, unbounded, 5 * mm, 5 * mm, 5 * mm, 5 * mm};
    case PrintPageSize::roll57:
        return {57 * mm, unbounded, 5 * mm, 5 * mm, 5 * mm, 5 * mm};
    case PrintPageSize::a4:
        return {210 * mm, 297 * mm, 20 * mm, 20 * mm, 20 * mm, 20 * mm};
    case PrintPageSize::a5:
        // Leaves the switch for the return below, which also serves a value outside the enum; such
        // a value prints as A5.
        break;
    }
    return {148 * mm, 210 * mm, 20 * mm, 20 * mm, 20 * mm, 20 * mm};
}

namespace {

// Both parts are turned into plain text at once, so the result no longer depends on the Tr
// objects.
QString joined(const Tr &a, const QString &between, const Tr &b)
{
    return a.str() + between + b.str();
}

// Texts stand in the order Kurdish, Persian, English. These words are shared by several captions,
// so a change here shows in each of them. They are set up at program start, so static initialisers
// in other source files must not ask for captions.
const Tr phoneWord {u"تەلەفۆن"_s, u"تلفن"_s, u"Phone"_s};
const Tr visitorWord {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s};
const Tr descriptionWord {u"تێبینی"_s, u"توضیح"_s, u"Description"_s};
const Tr settlementWord {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s};

} // namespace

QString printInfoLabel(InfoPrintNames key)
{
    // There is no default case, which lets a compiler warn about an enumerator without a caption;
    // a number outside the enum ends in the empty text below.
    switch (key) {
    case InfoPrintNames::customerName:
        return Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    case InfoPrintNames::distributorName:
        return Tr {u"دابەشکەر"_s, u"توزیع کننده"_s, u"Distributor"_s};
    case InfoPrintNames::phone:
        return phoneWord;
    case InfoPrintNames::address:
        return Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s};
    case InfoPrintNames::visitorphone:
        // The caption begins with a space: " Phone Visitor" in English.
        return u" "_s + joined(phoneWord, u" "_s, visitorWord);
    case InfoPrintNames::visitorname:
        return joined(Tr {u"ناو"_s, u"نام"_s, u"Name"_s}, u" "_s, visitorWord);
    case InfoPrintNames::factorDescription:
        return descriptionWord;
    case InfoPrintNames::sumPrice:
        return Tr {u"کۆی گشتی نرخ"_s, u"جمع فاکتور"_s, u"Sum Price"_s};
    case InfoPrintNames::sumPriceWithsumDiscountItems:
        return Tr {u"کۆی گشتی نرخ بەرهەم"_s, u"جمع مبلغ کالا"_s, u"Produc Sum Price"_s};
    case InfoPrintNames::discountFactor:
        return Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s};
    case InfoPrintNames::sumDiscountItems:
        return Tr {u"داشکاندن ایتم"_s, u"جمع تخفیف سطری"_s, u"items Discount"_s};
    case InfoPrintNames::tax:
        return Tr {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s};
    case InfoPrintNames::realsum:
        return Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s};
    case InfoPrintNames::recAmount:
        return Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s};
    case InfoPrintNames::remainAmount:
        return Tr {u"بڕی ماوە"_s, u"باقیمانده"_s, u"Remain"_s};
    case InfoPrintNames::deliveryMethod:
        return Tr {u"شێوازی گەیاندن"_s, u"نحوه تحویل"_s, u"Delivery Method"_s};
    case InfoPrintNames::paymentMethod:
        return Tr {u"شێوازی پارەدان"_s, u"نحوه تسویه"_s, u"Payment Method"_s};
    case InfoPrintNames::settlementDate:
        return joined(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, u" "_s, settlementWord);
    case InfoPrintNames::settlementDescription:
        return joined(descriptionWord, u" "_s, settlementWord);
    case InfoPrintNames::previousAccountStatus:
        return Tr {u"دۆخی پێشو"_s, u"حساب قبلی"_s, u"previous Account Status"_s};
    case InfoPrintNames::customerstatus:
        return Tr {u"کۆتا حێساب"_s, u"حساب فعلی"_s, u"customer status"_s};
    }
    return {};
}

QString printColumnTitle(ColumnsPrintNames key)
{
    // Go by the key and not by the caption: the count column is headed "Value / unit", while the
    // unit column is headed "Count".
    switch (key) {
    case ColumnsPrintNames::description:
        return descriptionWord;
    case ColumnsPrintNames::price:
        return Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s};
    case ColumnsPrintNames::taxPrice:
        return Tr {u"نرخی خستنەسەر"_s, u"قیمت با ارزش افزوده"_s, u"tax Price"_s};
    case ColumnsPrintNames::rowIndex:
        return Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s};
    case ColumnsPrintNames::unitsStr:
        return Tr {u"unitsStr"_s, u"واحد بسته بندی"_s, u"unitsStr"_s};
    case ColumnsPrintNames::unitPrice:
        return Tr {u"نرخى يەكە"_s, u"قیمت واحد"_s, u"unitprice"_s};
    case ColumnsPrintNames::code:
        return Tr {u"کۆد"_s, u"کد"_s, u"Code"_s};
    case ColumnsPrintNames::count:
        return joined(Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, u" / "_s,
                      Tr {u"یەکە"_s, u"واحد"_s, u"unit"_s});
    case ColumnsPrintNames::unit:
        return Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s};
    case ColumnsPrintNames::name:
        return Tr {u"ناو"_s, u"نام"_s, u"Name"_s};
    case ColumnsPrintNames::per:
        return Tr {u"نرخ"_s, u"فی"_s, u"fe"_s};
    case ColumnsPrintNames::discountPercent:
        return Tr {u"داشکاندن لەسەدا"_s, u"تخفیف %"_s, u"Discount Percent"_s};
    case ColumnsPrintNames::discount:
        return Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s};
    case ColumnsPrintNames::sum:
        return Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s};
    }
    return {};
}

namespace {

PositionType infoPosition(InfoPrintNames key)
{
    switch (key) {
    case InfoPrintNames::customerName:
    case InfoPrintNames::address:
    case InfoPrintNames::factorDescription:
        return PositionType::row;
    case InfoPrintNames::distributorName:
    case InfoPrintNames::visitorphone:
    case InfoPrintNames::deliveryMethod:
    case InfoPrintNames::paymentMethod:
    case InfoPrintNames::settlementDate:
    case InfoPrintNames::settlementDescription:
    case InfoPrintNames::previousAccountStatus:
    case InfoPrintNames::customerstatus:
        return PositionType::right;
    // Covers phone, visitorname and the money entries such as tax and realsum. A newly added key
    // lands on the left too, without a warning, unless it is listed above.
    default:
        return PositionType::left;
    }
}

} // namespace

PrintTemplateSettings printInfoDefinition(InfoPrintNames key)
{
    // An entry is built on the first request for its key, label text included, and later requests
    // get a copy of it. Changing the returned copy, as a template does with its show flag, leaves
    // the catalogue alone.
    static QHash<int, PrintTemplateSettings> catalogue;
    auto found = catalogue.constFind(int(key));
    if (found != catalogue.constEnd())
        return *found;
    PrintTemplateSettings item;
    item.key = key;
    item.label = printInfoLabel(key);
    item.id = int(key);
    // The distributor is the one info entry hidden by default; a saved show flag can turn it on.
    item.show = key != InfoPrintNames::distributorName;
    // Compares enum numbers, so it depends on the order in which InfoPrintNames is declared.
    // Moving an enumerator across visitorphone changes its alignment, and its id as well.
    const bool rightAligned = int(key) <= int(InfoPrintNames::visitorphone)
        && key != InfoPrintNames::phone;
    item.alignment = rightAligned ? PrintAlignment {1, 0} : PrintAlignment {-1, 0};
    item.position = infoPosition(key);
    catalogue.insert(int(key), item);
    return item;
}

PrintColumn printColumnDefinition(ColumnsPrintNames key)
{
    // Works like the catalogue of info entries: built once for a key, then handed out as copies.
    static QHash<int, PrintColumn> catalogue;
    auto found = catalogue.constFind(int(key));
    if (found != catalogue.constEnd())
        return *found;
    static const QHash<int, double> widths
        = {{int(ColumnsPrintNames::description), 20}, {int(ColumnsPrintNames::rowIndex), 5},
           {int(ColumnsPrintNames::unitsStr), 12},    {int(ColumnsPrintNames::count), 8},
           {int(ColumnsPrintNames::name), 30}};
    PrintColumn column;
    column.key = key;
    column.title = printColumnTitle(key);
    column.id = int(key);
    // Columns missing from the table get 10, for example code and sum. The fourteen default
    // columns come to 165 together, so the widths are not percentages of a page.
    column.width = widths.value(int(key), 10);
    // The discount percent starts hidden, while the discount amount is shown.
    column.show = key != ColumnsPrintNames::discountPercent;
    switch (key) {
    case ColumnsPrintNames::description:
    case ColumnsPrintNames::rowIndex:
    case ColumnsPrintNames::unitsStr:
    case ColumnsPrintNames::code:
    case ColumnsPrintNames::unit:
    case ColumnsPrintNames::name:
        column.alignment = {1, 0};
        break;
    // Amounts and prices end up here, and so does count, although unit is aligned with the texts.
    default:
        column.alignment = {-1, 0};
    }
    catalogue.insert(int(key), column);
    return column;
}

QStringList templateLayoutNames()
{
    return {u"Template 1"_s, u"Template 2"_s};
}

InvoicePrintSettings defaultPrintSettings(ServerSettingKeys key)
{
    InvoicePrintSettings s;
    s.templateKey = key;
    using C = ColumnsPrintNames;
    // The list order is the order of the columns in the settings, and reading saved settings does
    // not change it. A new column has to be added here, or a saved show flag for it finds no
    // entry.
    for (C c : {C::rowIndex, C::code, C::name, C::count, C::unit, C::unitPrice, C::per, C::price,
                C::taxPrice, C::unitsStr, C::discountPercent, C::discount, C::sum, C::description})
        s.printColumns.append(printColumnDefinition(c));
    using I = InfoPrintNames;
    // An info key belongs to one of the two lists, the details here or the header below. Saved
    // flags are stored apart for the two, so moving a key to the other list loses its saved flag.
    for (I i : {I::factorDescription, I::sumPriceWithsumDiscountItems, I::sumDiscountItems,
                I::sumPrice, I::discountFactor, I::tax, I::realsum, I::recAmount, I::remainAmount,
                I::deliveryMethod, I::paymentMethod, I::settlementDate, I::settlementDescription,
                I::previousAccountStatus, I::customerstatus})
        s.printInfosDetails.append(printInfoDefinition(i));
    for (I i : {I::customerName, I::phone, I::address, I::visitorphone, I::visitorname,
                I::distributorName})
        s.printInfosHeader.append(printInfoDefinition(i));
    return s;
}

void setPrintPageSize(InvoicePrintSettings &settings, PrintPageSize size)
{
    // The number may come straight from saved JSON. The bound 3 counts on the four sizes being
    // numbered from 0; anything else, such as 7, becomes A5.
    const int index = int(size);
    settings.pageSize = index >= 0 && index <= 3 ? size : PrintPageSize::a5;
    // Size and format have to change together, so set the size through this function and not
    // through the field.
    settings.pageFormat = pageFormatOf(settings.pageSize);
}

namespace {

// Entry can be any type with a key that enumName accepts and a bool show, which lets columns and
// info entries share the code.
template<typename Entry>
void readShows(QList<Entry> &entries, const QJsonValue &value)
{
    if (!value.isObject())
        return;
    const QJsonObject members = value.toObject();
    // Goes through the entries that exist, not through the JSON: unknown names are ignored, and an
    // entry with a missing or malformed member keeps its flag.
    for (Entry &entry : entries) {
        const QJsonValue member = members.value(enumName(entry.key));
        if (!member.isObject())
            continue;
        const QJsonValue show = member.toObject().value(u"show"_s);
        if (show.isBool())
            entry.show = show.toBool();
    }
}

// Just the show flag is saved, under the entry's enumName. Captions, widths and order come from
// the code at the next start, and renaming an enumName would cut entries off from their saved
// flags.
template<typename Entry> QJsonObject writeShows(const QList<Entry> &entries)
{
    QJsonObject members;
    for (const Entry &entry : entries)
        members.insert(enumName(entry.key), QJsonObject {{u"show"_s, entry.show}});
    return members;
}

void readReal(const QJsonObject &json, const QString &key, double &field)
{
    // An absent key gives an undefined value, which fails the type test, so the field keeps what
    // it had. The text and flag readers below work the same way.
    if (json.value(key).isDouble())
        field = json.value(key).toDouble();
}

void readText(const QJsonObject &json, const QString &key, QString &field)
{
    if (json.value(key).isString())
        field = json.value(key).toString();
}

void readFlag(const QJsonObject &json, const QString &key, bool &field)
{
    if (json.value(key).isBool())
        field = json.value(key).toBool();
}

void readWhole(const QJsonObject &json, const QString &key, int &field)
{
    const QJsonValue v = json.value(key);
    // Accepts a number only if cutting off its fraction changes nothing: 2.0 is stored as 2, while
    // 2.5 leaves the field alone.
    if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())))
        field = int(v.toDouble());
}

} // namespace

// Expects settings whose lists are already filled, as defaultPrintSettings leaves them, because
// flags are only set on existing entries. A partial object is fine.
void readPrintSettings(InvoicePrintSettings &s, const QJsonObject &json)
{
    readReal(json, u"heightCalibration"_s, s.heightCalibration);
    readReal(json, u"rowheight"_s, s.rowheight);
    readReal(json, u"headerfontSize"_s, s.headerfontSize);
    readReal(json, u"footerfontSize"_s, s.footerfontSize);
    readReal(json, u"cellfontSize"_s, s.cellfontSize);
    readReal(json, u"inviceMarginR"_s, s.inviceMarginR);
    readReal(json, u"inviceMarginL"_s, s.inviceMarginL);
    readText(json, u"headerText"_s, s.headerText);
    readText(json, u"bodyText"_s, s.bodyText);
    readText(json, u"signtureText"_s, s.signtureText);
    readText(json, u"footerText"_s, s.footerText);
    readText(json, u"printername"_s, s.printername);
    readText(json, u"printerlable"_s, s.printerlable);
    readWhole(json, u"printDirect"_s, s.printDirect);
    readWhole(json, u"show"_s, s.show);
    readText(json, u"headerTemplate"_s, s.headerTemplate);
    readText(json, u"footerTemplate"_s, s.footerTemplate);
    readFlag(json, u"imageHeaderActive"_s, s.imageHeaderActive);
    readFlag(json, u"printInstalmentOnOff"_s, s.printInstalmentOnOff);
    readFlag(json, u"showTimeinDate"_s, s.showTimeinDate);
    // Unlike the other fields, a missing page size does not keep the present one but goes back to
    // A5.
    int size = int(PrintPageSize::a5);
    readWhole(json, u"pageSize"_s, size);
    setPrintPageSize(s, PrintPageSize(size));
    readShows(s.printColumns, json.value(u"printColumns"_s));
    readShows(s.printInfosDetails, json.value(u"printInfosDetails"_s));
    readShows(s.printInfosHeader, json.value(u"printInfosHeader"_s));
}

// Member names must match those in readPrintSettings, or a value is written and then ignored on
// reading. pageFormat is left out because it follows from pageSize, and templateKey because it
// names the slot the settings belong to.
QJsonObject writePrintSettings(const InvoicePrintSettings &s)
{
    return {
        {u"heightCalibration"_s, s.heightCalibration},
        {u"rowheight"_s, s.rowheight},
        {u"headerfontSize"_s, s.headerfontSize},
        {u"footerfontSize"_s, s.footerfontSize},
        {u"cellfontSize"_s, s.cellfontSize},
        {u"inviceMarginR"_s, s.inviceMarginR},
        {u"inviceMarginL"_s, s.inviceMarginL},
        {u"headerText"_s, s.headerText},
        {u"bodyText"_s, s.bodyText},
        {u"signtureText"_s, s.signtureText},
        {u"footerText"_s, s.footerText},
        {u"printername"_s, s.printername},
        {u"printerlable"_s, s.printerlable},
        {u"printDirect"_s, s.printDirect},
        {u"show"_s, s.show},
        {u"headerTemplate"_s, s.headerTemplate},
        {u"footerTemplate"_s, s.footerTemplate},
        {u"imageHeaderActive"_s, s.imageHeaderActive},
        {u"printInstalmentOnOff"_s, s.printInstalmentOnOff},
        {u"showTimeinDate"_s, s.showTimeinDate},
        {u"pageSize"_s, int(s.pageSize)},
        {u"printColumns"_s, writeShows(s.printColumns)},
        {u"printInfosDetails"_s, writeShows(s.printInfosDetails)},
        {u"printInfosHeader"_s, writeShows(s.printInfosHeader)},
    };
}

namespace {
// Returns a reference so that the getters and the setter below share one number; it starts at the
// first template.
int &currentIndex()
{
    static int index = 0;
    return index;
}
} // namespace

std::vector<InvoicePrintSettings> &invoicePrintTemplates()
{
    // Built on the first call, with template 1 at index 0 and template 4 at index 3. Edits last
    // for the rest of the run. Don't add or remove elements through the reference: that can
    // invalidate references callers already hold.
    static std::vector<InvoicePrintSettings> templates = [] {
        std::vector<InvoicePrintSettings> all;
        for (ServerSettingKeys key :
             {ServerSettingKeys::invoicePrintTemplate_1, ServerSettingKeys::invoicePrintTemplate_2,
              ServerSettingKeys::invoicePrintTemplate_3, ServerSettingKeys::invoicePrintTemplate_4})
            all.push_back(defaultPrintSettings(key));
        return all;
    }();
    return templates;
}

InvoicePrintSettings &currentPrintTemplate()
{
    // The setter keeps the index within 0 to 3; at() would throw if the vector had been made
    // shorter.
    return invoicePrintTemplates().at(size_t(currentIndex()));
}

int currentPrintTemplateIndex()
{
    return currentIndex();
}

void setCurrentPrintTemplate(int index)
{
    // An index outside the range is ignored and the current template stays. The 4 must match the
    // number of keys listed in invoicePrintTemplates.
    if (index >= 0 && index < 4)
        currentIndex() = index;
}

} // namespace kv
