/*
 * Turns products into grid rows and edited rows back into products, and builds the columns that
 * show them. The field names tie the parts together: productToGridRow stores each value under a
 * name, a column finds it by the same name, and gridRowToProduct reads the edited ones back by it,
 * so a name must change in all of these at once. On the way back a row is laid over the loaded,
 * stored or empty product, so what the grid does not edit is kept. fitProductColumnWidths then
 * adjusts a finished column list to a font.
 */
#include "features/products/product_grid_rows.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "localdb/stores/product_catalog.h"
#include "models/market.h"
#include "widgets/grid_columns.h"

using namespace Qt::StringLiterals;

namespace kv {

QString enterNameText()
{
    return Tr {u"تکایە ناوی هەڵبژێرە."_s, u"لطفا نام را تعیین کنید"_s, u"Plase Enter Name"_s};
}

QString noItemsFoundText()
{
    return Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s};
}

QString notANumberText(const QString &title)
{
    return Tr {u"%1: ژمارە نییە"_s, u"%1: عدد نیست"_s, u"%1: not a number"_s}.str().arg(title);
}

bool seesPurchasePrices(AppRoles role)
{
    return isManagerRole(role);
}

GridRowData productToGridRow(const Product &p, double priceTax)
{
    // Reckoned once, for the default currency price, the price with tax and the stock value, so
    // these three agree with each other.
    const double converted = amountInDefaultCurrency(p.sellCurrencyRef, p.price);
    GridRowData row;
    // An empty text is left out: a missing cell reads, shows, filters and exports as an empty
    // one, and a pane over a whole catalogue holds a row for each product.
    const auto text = [&row](const QString &field, const QString &value) {
        if (!value.isEmpty())
            row.insert(field, value);
    };
    row.insert(u""_s, p.id);
    row.insert(u"id"_s, p.id);
    row.insert(u"name"_s, p.name);
    row.insert(u"price"_s, p.price);
    row.insert(u"defaultPrice"_s, converted);
    // priceTax is a percent: a converted price of 200 and a tax of 10 give 200 + 200 * 10 / 100 =
    // 220.
    row.insert(u"taxPrice"_s, converted + converted * priceTax / 100.0);
    row.insert(u"priceBack"_s, p.priceBack);
    row.insert(u"priceWholesale"_s, p.priceWholesale);
    text(u"code"_s, p.code);
    row.insert(u"value"_s, p.value);
    row.insert(u"firstValue"_s, p.firstValue);
    // Uses the converted price, so the footer sum of this column adds amounts in one currency.
    row.insert(u"stock"_s, converted * p.value);
    row.insert(u"lastPurchasePrice"_s, p.lastPurchasePrice);
    row.insert(u"firstPurchasePrice"_s, p.firstPurchasePrice);
    row.insert(u"stockpurchasePrice"_s, p.value * p.lastPurchasePrice);
    row.insert(u"firstPurchasePricestock"_s, p.firstValue * p.firstPurchasePrice);
    text(u"group"_s, p.category.name);
    text(u"barcode"_s, p.barcode);
    row.insert(u"reservedValue"_s, p.reservedValue);
    row.insert(u"curPrice"_s, p.curPrice);
    row.insert(u"curValue"_s, p.curValue);
    text(u"curExpireDate"_s, p.curExpireDate ? formatDate(*p.curExpireDate) : QString());
    row.insert(u"check"_s, p.check);
    row.insert(u"active"_s, p.active);
    row.insert(u"saleInApp"_s, p.saleInApp);
    text(u"brand"_s, p.brand ? p.brand->name : QString());
    text(u"property2"_s, p.property2);
    text(u"property3"_s, p.property3);
    text(u"description"_s, p.description);
    return row;
}

namespace {

// Ties a field name to the member it fills, so one loop reads and checks all the edited numbers.
struct NumberCell
{
    const char16_t *field;
    double Product::*member;
};

const QList<NumberCell> &editedNumbers()
{
    // Holds the number cells that are read back from a row. A number column made editable in
    // productGridColumns needs a line here too, or what is typed in it is lost.
    static const QList<NumberCell> cells {
        {u"price", &Product::price},
        {u"priceBack", &Product::priceBack},
        {u"priceWholesale", &Product::priceWholesale},
        {u"lastPurchasePrice", &Product::lastPurchasePrice},
        {u"value", &Product::value},
        {u"firstValue", &Product::firstValue},
        {u"firstPurchasePrice", &Product::firstPurchasePrice},
    };
    return cells;
}

} // namespace

// Finds the product behind a row, lays the row's cells over a copy and returns it; on failure the
// result has no product but a message for the user. storedOnly skips the name check and the cells,
// so it gives the product just as found.
GridRowProduct gridRowToProduct(const GridRowData &row, const QList<Product> &loaded,
                                const ProductCatalog *catalog, bool storedOnly,
                                const QHash<qint64, qsizetype> *loadedAt)
{
    if (!storedOnly && row.value(u"name"_s).toString().trimmed().isEmpty())
        return {std::nullopt, enterNameText()};
    const qint64 id = qint64(gridCellNumber(row.value(u"id"_s)));
    // loadedAt gives the place of an id in loaded without a search of the list. An index past the
    // end counts as not found, and the catalogue, if there is one, is asked next.
    const auto loadedOne = [&]() -> const Product * {
        if (!loadedAt)
            return findGridRecordForRow(loaded, row, [](const Product &x) { return x.id; });
        const qsizetype at = loadedAt->value(id, -1);
        return at >= 0 && at < loaded.size() ? &loaded.at(at) : nullptr;
    };
    std::optional<Product> found;
    // Id 0 is a row not stored yet. Any other id is looked for among the loaded products before
    // the catalogue, and a row found in neither is refused.
    if (id == 0) {
        found = createEmptyProduct();
    } else if (const Product *p = loadedOne()) {
        found = *p;
    } else if (catalog) {
        const ApiResult<Product> stored = catalog->get(id);
        if (apiResultHasNoError(stored) && stored.data() && stored.data()->id == id)
            found = *stored.data();
    }
    if (!found)
        return {std::nullopt, noItemsFoundText()};
    if (storedOnly)
        return {found, {}};
    Product p = *found;
    // Built as for an administrator, because for other roles the purchase columns may be missing
    // and the message would show the bare field name.
    const QList<GridColumn> titles = productGridColumns(false, AppRoles::ADMIN);
    for (const NumberCell &cell : editedNumbers()) {
        const QString field = QString::fromUtf16(cell.field);
        const QVariant value = row.value(field);
        // A cell that is missing keeps the product's own number and does not set it to 0.
        if (!value.isValid() || value.isNull())
            continue;
        // A number cell keeps what was typed when it is not a number: refuse it.
        if (value.typeId() == QMetaType::QString
            && gridCellFromText(GridColumnType::Number, value.toString()).typeId()
                   != QMetaType::Double) {
            QString title = field;
            for (const GridColumn &c : titles)
                if (c.field == field)
                    title = c.title;
            // The first bad cell ends it; p is a copy, so the numbers already laid over it are
            // dropped.
            return {std::nullopt, notANumberText(title)};
        }
        p.*cell.member = gridCellNumber(value);
    }
    p.name = row.value(u"name"_s).toString().trimmed();
    // productToGridRow leaves empty texts out, so a missing cell falls back to the product's own
    // text. A cell that is there but empty clears it.
    p.code = row.value(u"code"_s, p.code).toString();
    p.barcode = row.value(u"barcode"_s, p.barcode).toString();
    p.description = row.value(u"description"_s, p.description).toString();
    // The first unit sells at the prices of the row, in the product's own currency.
    if (!p.units.isEmpty()) {
        // Runs after the loop, so these are the checked prices of the row. Without it the unit
        // would keep the old prices beside the product's new ones.
        p.units[0].salePrice = p.price;
        p.units[0].salePrice2 = p.priceBack;
        p.units[0].salePrice3 = p.priceWholesale;
    }
    return {p, {}};
}

namespace {

GridColumn textColumn(const QString &field, const Tr &title)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.formatter = [](const QVariant &v) { return toLocalDigits(currentProfile(), v.toString()); };
    return c;
}

// amount chooses between the money format and the plain number format. The pattern is fixed when
// the column is built, but the formatter asks for the profile at each call.
GridColumn numberColumn(const QString &field, const QString &title, bool amount)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.type = GridColumnType::Number;
    c.numberPattern = currentProfile().numberPattern;
    // Narrow, so that the sums of stock stand in sight on a 1 280 window; the pane measures
    // them again in its font (fitProductColumnWidths).
    c.width = 95;
    c.minWidth = 60;
    if (amount)
        c.formatter = [](const QVariant &v) {
            return toLocalDigits(currentProfile(), formatAmount(gridCellNumber(v)));
        };
    else
        c.formatter = [](const QVariant &v) {
            return toLocalDigits(currentProfile(), formatNumber(gridCellNumber(v)));
        };
    return c;
}

// Starts as a text column and replaces its formatter with a box sign. Editing is off, so the box
// only shows the value.
GridColumn checkColumn(const QString &field, const Tr &title)
{
    GridColumn c = textColumn(field, title);
    c.formatter = [](const QVariant &v) { return v.toBool() ? u"☑"_s : u"☐"_s; };
    c.editable = false;
    c.hidden = true;
    return c;
}

} // namespace

// The order of append is the order of the columns. compact hides most of them and leaves the name,
// the value, the price and, for a role that sees purchases, curPrice in sight.
QList<GridColumn> productGridColumns(bool compact, AppRoles role)
{
    const bool purchases = seesPurchasePrices(role);
    const QString stockWord = Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s};
    const QString valueTitle = Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s};
    const QString firstPurchaseTitle
        = Tr {u"نرخی کڕینی سهرهتا"_s, u"قیمت خرید اولیه"_s, u"firstPurchasePrice"_s};
    QList<GridColumn> out;

    GridColumn row = buildRowActionsGridColumn(GridRowAction::Edit | GridRowAction::View);
    row.title = Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s};
    row.width = 175;
    row.minWidth = 175;
    row.rowCheckBox = true;
    row.rowDragHandle = true;
    row.editable = false;
    row.hidden = compact;
    buildGridRowCountFooter(row);
    out.append(row);

    GridColumn id = numberColumn(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}, false);
    id.numberPattern = u"#,###"_s;
    id.width = 70;
    id.editable = false;
    id.hidden = compact;
    // Written as a whole number without group signs, so id 12345 does not look like an amount.
    id.formatter = [](const QVariant &v) {
        return toLocalDigits(currentProfile(), QString::number(qint64(gridCellNumber(v))));
    };
    out.append(id);

    GridColumn name = textColumn(u"name"_s, Tr {u"ناو"_s, u"نام"_s, u"Name"_s});
    // Stays in place while the other columns scroll sideways, so each row can be told apart.
    name.frozen = true;
    name.width = 180;
    name.editable = !compact;
    out.append(name);

    out.append(numberColumn(u"value"_s, valueTitle, false));
    GridColumn first = numberColumn(
        u"firstValue"_s,
        Tr {u"مانگەکانی سەرەتا"_s, u"مانده اول"_s, u"Opening"_s, u"الافتتاح"_s}.str() + u' '
            + valueTitle,
        false);
    first.hidden = true;
    out.append(first);
    GridColumn code = textColumn(u"code"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s});
    code.width = 100;
    code.hidden = compact;
    out.append(code);
    out.append(numberColumn(u"price"_s, Tr {u"نرخی فروش"_s, u"قیمت فروش"_s, u"Price"_s}, true));
    // The price in the default currency, reckoned from the product's own: not edited.
    GridColumn converted = numberColumn(
        u"defaultPrice"_s,
        Tr {u"نرخی فروش (دراوی سەرەکی)"_s, u"قیمت فروش (ارز پیش‌فرض)"_s,
            u"Price (default currency)"_s},
        true);
    converted.editable = false;
    converted.hidden = true;
    out.append(converted);
    GridColumn tax = numberColumn(
        u"taxPrice"_s, Tr {u"نرخی خستنەسەر"_s, u"قیمت با ارزش افزوده"_s, u"tax Price"_s}, true);
    tax.hidden = true;
    // Worked out in productToGridRow and not read back, so an edit would be lost.
    tax.editable = false;
    out.append(tax);
    GridColumn back = numberColumn(
        u"priceBack"_s, Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s}, true);
    back.hidden = compact;
    out.append(back);
    GridColumn wholesale = numberColumn(
        u"priceWholesale"_s,
        Tr {u"نرخی فرۆشی سێیەم"_s, u"قیمت عمده"_s, u"Wholesale Price "_s}, true);
    wholesale.hidden = compact;
    out.append(wholesale);
    GridColumn stock = numberColumn(
        u"stock"_s, stockWord + u' ' + Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s}.str(), true);
    stock.hidden = compact;
    stock.editable = false;
    stock.footer = GridFooterKind::Sum;
    out.append(stock);
    // For a role without purchases these columns are left out of the list and not just hidden, so
    // there is no hidden column to switch on.
    if (purchases) {
        GridColumn last = numberColumn(
            u"lastPurchasePrice"_s, Tr {u"نرخی کڕین"_s, u"قیمت خرید"_s, u"Purchase Price"_s}, true);
        last.hidden = compact;
        out.append(last);
        GridColumn firstPrice = numberColumn(u"firstPurchasePrice"_s, firstPurchaseTitle, true);
        firstPrice.hidden = true;
        out.append(firstPrice);
        GridColumn stockBuy = numberColumn(
            u"stockpurchasePrice"_s,
            stockWord + u' ' + Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s}.str(), true);
        stockBuy.hidden = true;
        stockBuy.editable = false;
        stockBuy.footer = GridFooterKind::Sum;
        out.append(stockBuy);
        GridColumn stockFirst = numberColumn(u"firstPurchasePricestock"_s,
                                             stockWord + u' ' + firstPurchaseTitle, true);
        stockFirst.hidden = compact;
        stockFirst.editable = false;
        stockFirst.footer = GridFooterKind::Sum;
        out.append(stockFirst);
    }
    GridColumn group = textColumn(u"group"_s, Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s});
    group.hidden = compact;
    group.editable = false;
    out.append(group);
    GridColumn barcode = textColumn(u"barcode"_s, Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s});
    barcode.hidden = compact;
    out.append(barcode);
    GridColumn reserved = numberColumn(
        u"reservedValue"_s, Tr {u"تەرخانکراو"_s, u"رزرو"_s, u"Reserved"_s}, false);
    reserved.hidden = compact;
    reserved.editable = false;
    out.append(reserved);
    if (purchases) {
        GridColumn cur = numberColumn(
            u"curPrice"_s, Tr {u"نرخی کڕێنی ئێستایی"_s, u"قیمت خرید جاری"_s, u"curPrice"_s}, true);
        cur.editable = false;
        out.append(cur);
    }
    GridColumn curValue = numberColumn(
        u"curValue"_s, Tr {u"ڕادەی ئێستا"_s, u"مقدار جاری"_s, u"curValue"_s}, false);
    curValue.hidden = compact;
    curValue.editable = false;
    out.append(curValue);
    GridColumn expire = textColumn(
        u"curExpireDate"_s,
        Tr {u"کاتی بەسەرچونی ئێستایی"_s, u"تاریخ انقضای جاری"_s, u"curExpireDate"_s});
    expire.width = 120;
    expire.hidden = true;
    expire.editable = false;
    out.append(expire);
    out.append(checkColumn(u"check"_s, Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Select"_s}));
    GridColumn brand = textColumn(u"brand"_s, Tr {u"brand"_s, u"برند"_s, u"brand"_s});
    brand.hidden = compact;
    brand.editable = false;
    out.append(brand);
    for (const QString &f : {u"property2"_s, u"property3"_s}) {
        GridColumn info = textColumn(f, Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s});
        info.hidden = true;
        info.editable = false;
        out.append(info);
    }
    GridColumn description
        = textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    description.hidden = true;
    out.append(description);
    out.append(checkColumn(u"active"_s, Tr {u"ئەکتیڤ"_s, u"فعال"_s, u"Active"_s}));
    out.append(checkColumn(u"saleInApp"_s, Tr {u"فرۆشی ئەپ"_s, u"فروش در اپ"_s, u"saleInApp"_s}));
    // Comes last, so that it overrides the editable setting each column was given above.
    for (GridColumn &c : out)
        if (compact)
            c.editable = false;
    return out;
}

// Needs the finished list, since it tells columns apart by rowActions, field and type. Text
// columns keep the width they were built with.
void fitProductColumnWidths(QList<GridColumn> &columns, const QFontMetrics &metrics)
{
    const auto textWidth = [&metrics](const QString &text) {
        // Measured in the profile's digits, as these can differ in width from the Latin ones.
        return metrics.horizontalAdvance(toLocalDigits(currentProfile(), text));
    };
    // Room for a seven-digit amount plus padding; widest below adds four more digits.
    const int amount = textWidth(formatAmount(9999999.0)) + 20;
    const int widest = amount + textWidth(u"0000"_s);
    for (GridColumn &c : columns) {
        if (c.rowActions) {
            c.width = c.minWidth = rowActionsColumnWidth(c, metrics, 5);
        } else if (c.field == u"id") {
            // Tested before the number type: the id column is a number too and would otherwise be
            // as wide as an amount.
            c.width = qMax(textWidth(u"000000"_s), textWidth(c.title)) + 24;
        } else if (c.type == GridColumnType::Number) {
            // The header's title with its sort mark and padding.
            c.width = qBound(amount, textWidth(c.title) + 28, widest);
        }
    }
}

} // namespace kv
